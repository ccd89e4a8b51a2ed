// Conditions on the nodes of a smart line: smooth nodes, and ends that
// touch another figure of the document.
#include "architecture/smartline.h"

#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"
#include "sketch/constraint_kinds.h"

#include <memory>

namespace {

constexpr UINT IDS_NOT_A_JOINT = 429;    // "Только точки стыка звеньев!"
constexpr UINT IDS_MIRROR_COPY = 428;    // "Зеркальную копию не меняют!"
constexpr double kTouchTolerance = 0.0003;

bool IsTangencyKind(short kind) { return kind == CONSTR_SMOOTH || kind == CONSTR_TANTO_CR; }

// Knots of the mirror copy (and its fillet points) are drawn, never edited.
bool NamesMirrorCopy(const CSelectPrim& node) { return node.Kind == 11 || node.Kind == 13; }

// A fillet or a fillet point names no segment end.
bool NamesFillet(const CSelectPrim& node) { return node.Kind == 1 || node.Kind == 12; }

int LastIndex(const CLinkLine* link) { return link->m_num - 1; }

// Plane mode for the length of one edit, left only by who entered it.
struct PlaneScope {
    CSmartLine* line;
    bool entered;
    CSystemCoord frame;
    explicit PlaneScope(CSmartLine* l) : line(l), entered(l->m_PlaneMode == 0) { line->EnterPlaneMode(frame); }
    ~PlaneScope()
    {
        if (entered) line->LeavePlaneMode();
    }
    PlaneScope(const PlaneScope&) = delete;
    PlaneScope& operator=(const PlaneScope&) = delete;
};

}  // namespace

CConstraint* CSmartLine::FindTangencyAtNode(CLinkLine* link, int point)
{
    if (!link) return nullptr;
    auto at = [&](const CLinkLine* l, int p) -> CConstraint* {
        for (CConstraint* c : m_Constraints) {
            if (c->m_Prim.SubIndex != l->m_id) continue;
            const short kind = c->GetKind();
            if (IsTangencyKind(kind) && c->m_Prim.Index == p) return c;
            // A tangency to both neighbours holds at either end.
            if (kind == CONSTR_TANTO2 && (p == 0 || p == LastIndex(l))) return c;
        }
        return nullptr;
    };
    if (CConstraint* c = at(link, point)) return c;
    if (point == 0) {
        CLinkLine* prev = GetPrevLink(link);
        if (prev && prev != link) return at(prev, LastIndex(prev));
    } else if (point == LastIndex(link)) {
        CLinkLine* next = GetNextLink(link);
        if (next && next != link) return at(next, 0);
    }
    return nullptr;
}

CLinkLine* CSmartLine::ResolveNodeRef(CSelectPrim& node)
{
    CLinkLine* link = GetLinkById(node.SubIndex);
    if (!link) return nullptr;
    const int type = link->GetType();
    if (type == LINK_BEZIER) return link;
    CLinkLine* prev = GetPrevLink(link);
    CLinkLine* next = GetNextLink(link);
    if (prev == link) prev = nullptr;
    if (next == link) next = nullptr;
    auto moveTo = [&](CLinkLine* l, int index) {
        node.SubIndex = l->m_id;
        node.Index = index;
        return l;
    };
    if (type == LINK_ARC) {
        if (node.Index != 0) {
            if (!next) return nullptr;
            return next->GetType() == LINK_ARC ? link : moveTo(next, 0);
        }
        if (!prev) return nullptr;
        return prev->GetType() == LINK_ARC ? link : moveTo(prev, LastIndex(prev));
    }
    // A straight segment hands its node to a Bezier neighbour that shares
    // it (the Bezier bends to the straight segment, not the other way).
    if (node.Index == 0) {
        if (prev && prev->GetType() == LINK_BEZIER) return moveTo(prev, LastIndex(prev));
    } else if (next && next->GetType() == LINK_BEZIER) {
        return moveTo(next, 0);
    }
    return link;
}

int CSmartLine::AddTangencyAtNode(const CSelectPrim& ref)
{
    CLinkLine* link = GetLinkById(ref.SubIndex);
    if (!link) return 1;
    if (NamesMirrorCopy(ref)) {
        ErrorBoxId(IDS_MIRROR_COPY);
        return 1;
    }
    if (NamesFillet(ref) || (ref.Index != 0 && ref.Index != LastIndex(link))) {
        ErrorBoxId(IDS_NOT_A_JOINT);
        return 1;
    }
    CSelectPrim node = ref;
    CLinkLine* segment = ResolveNodeRef(node);
    if (!segment || FindTangencyAtNode(segment, node.Index)) return 1;
    PlaneScope plane(this);
    std::unique_ptr<CLinkConstraint> made(segment->MakeTangentToPrevArc(node));
    auto* c = dynamic_cast<CConstraint*>(made.get());
    if (!c) return 1;
    made.release();
    AddConstraint(c);
    if (segment->GetType() == LINK_BEZIER) return 0;
    // Smooth at both ends: one condition of tangency to both neighbours
    // takes the place of the two.
    auto endCondition = [&](int p) -> CConstraint* {
        for (CConstraint* k : m_Constraints)
            if (k->m_Prim.SubIndex == segment->m_id && k->m_Prim.Index == p && IsTangencyKind(k->GetKind()))
                return k;
        return nullptr;
    };
    CConstraint* first = endCondition(0);
    CConstraint* last = endCondition(LastIndex(segment));
    if (!first || !last) return 0;
    std::unique_ptr<CLinkConstraint> both(segment->AddTangentConstraint());
    auto* combined = dynamic_cast<CConstraint*>(both.get());
    if (!combined) return 0;
    both.release();
    // Both are the line's own: a condition held with the dimensions goes too.
    for (CConstraint* old : {first, last})
        if (DeleteConstraint(old) != 0 && TakeConstraint(old)) delete old;
    return AddConstraint(combined);
}

int CSmartLine::RemoveSmoothAt(const CSelectPrim& ref)
{
    if (NamesMirrorCopy(ref)) {
        ErrorBoxId(IDS_MIRROR_COPY);
        return 1;
    }
    CSelectPrim node = ref;
    CLinkLine* segment = ResolveNodeRef(node);
    if (!segment) return 1;
    CConstraint* c = FindTangencyAtNode(segment, node.Index);
    if (!c) return 1;
    CLinkLine* bound = c->GetElement();
    const bool both = c->GetKind() == CONSTR_TANTO2;
    TakeConstraint(c);
    if (m_Unmet == c) m_Unmet = nullptr;
    CSelectPrim other = c->m_Prim;
    delete c;
    // A segment smooth at both ends stays smooth at the end not picked.
    if (both && bound) {
        other.SubIndex = bound->m_id;
        const bool pickedStart = bound == segment ? node.Index == 0 : bound == GetNextLink(segment);
        other.Index = pickedStart ? LastIndex(bound) : 0;
        PlaneScope plane(this);
        std::unique_ptr<CLinkConstraint> kept(bound->MakeTangentToPrevArc(other));
        if (auto* k = dynamic_cast<CConstraint*>(kept.get())) {
            kept.release();
            AddConstraint(k);
        }
    }
    return 0;
}

bool CSmartLine::IsLineEndNode(const CSelectPrim& node)
{
    if (m_Links.empty()) return false;
    const CLinkLine* link = GetLinkById(node.SubIndex);
    if (!link) return false;
    return (link == m_Links.front() && node.Index == 0) ||
           (link == m_Links.back() && node.Index == LastIndex(link));
}

int CSmartLine::AddTouchConstraint(const CSelectPrim& figure, const CSelectPrim& node)
{
    if (NamesMirrorCopy(node) || NamesFillet(node)) return 1;
    CPoint3d p;
    if (GetPoint(&node, p) != 0) return 1;
    const CPoint3d* start = GetPoints();
    const CPoint3d* end = GetEndPoint();
    const bool atStart = start && p.DistanceTo(*start) < kTouchTolerance;
    const bool atEnd = end && p.DistanceTo(*end) < kTouchTolerance;
    if (!atStart && !atEnd) return 1;
    // The line cannot follow itself.
    if (figure.ID == m_ID && figure.PartID == m_PartID) return 1;
    for (CConstraint* c : m_Constraints)
        if (c->GetKind() == CONSTR_TOUCH && SameReference(c->m_Prim, node)) return 1;
    auto touch = std::make_unique<CConstraintTouch>(node, figure);
    {
        PlaneScope plane(this);
        if (touch->Enforce(&plane.frame) != 0) return 1;
    }
    return AddConstraint(touch.release());
}

bool CSmartLine::TouchesAtStart(const CFigure* figure) const
{
    for (size_t k = m_Constraints.size(); k-- > 0;) {
        auto* t = dynamic_cast<const CConstraintTouch*>(m_Constraints[k]);
        if (t && t->m_Prim.Index == 0 && t->IsTouchedFigure(figure)) return true;
    }
    return false;
}

bool CSmartLine::TouchesAtEnd(const CFigure* figure) const
{
    for (size_t k = m_Constraints.size(); k-- > 0;) {
        auto* t = dynamic_cast<const CConstraintTouch*>(m_Constraints[k]);
        if (t && t->m_Prim.Index != 0 && t->IsTouchedFigure(figure)) return true;
    }
    return false;
}

int CSmartLine::OnFigureChanged(CFigure* changed)
{
    if (!changed || changed == this) return 0;
    bool touched = false;
    for (size_t k = m_Constraints.size(); k-- > 0 && !touched;) {
        auto* t = dynamic_cast<const CConstraintTouch*>(m_Constraints[k]);
        touched = t && t->IsTouchedFigure(changed);
    }
    if (!touched) return 0;
    // One re-solve brings every end back onto what it touches.
    const int r = UpdateByParams();
    if (m_Editing) PlaceGrips();
    return r;
}
