// The composite figure: everything it does it does through its members.
#include "solids/complexfigure.h"

#include "platform/archive.h"
#include "platform/messages.h"

#include <algorithm>
#include <new>

// Groups figures into one that owns them and passes drawing, moving, measuring and picking on to
// each. Distance queries and picks give the nearest member's result, while bounding boxes are
// merged. A pick record carries the composite's ID and the member's position in the list as Index;
// GetPoint and MoveKnot use that Index to find the member and hand it a record of its own.
// Positions in the list therefore have to stay the same between a pick and its use.
IMPLEMENT_SERIAL(CComplexFigure, CFigure, VERSIONABLE_SCHEMA | 1)

namespace {
constexpr UINT kMemoryText = 323;
}  // namespace

CComplexFigure::CComplexFigure() : CFigure(kFigureType, 0) {}

// Makes a deep copy, so that each composite can delete its own members. A member that is null or
// cannot be cloned is left out, which moves the later ones down one position.
CComplexFigure::CComplexFigure(const CComplexFigure& other) : CFigure(kFigureType, 0)
{
    for (CFigure* m : other.m_Members)
        if (CFigure* copy = m ? m->Clone(FALSE) : nullptr) m_Members.push_back(copy);
    // Taking over the counter lets members added to the copy continue the source's numbering.
    m_NextMemberId = other.m_NextMemberId;
}

CComplexFigure::~CComplexFigure() { DeleteMembers(); }

// Clearing the list after the deletes lets loading reuse the object and keeps the destructor from
// deleting the same members twice.
void CComplexFigure::DeleteMembers()
{
    for (CFigure* m : m_Members) delete m;
    m_Members.clear();
}

void CComplexFigure::Serialize(CArchive& ar)
{
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        // Count, members, then the id counter: loading reads them in this same order.
        ar.WriteCount(m_Members.size());
        for (const CFigure* m : m_Members) ar.WriteObject(m);
        ar << m_NextMemberId;
        return;
    }
    // Loading replaces the contents, so members already held are deleted first.
    DeleteMembers();
    {
        // The composite deletes what it loads: nothing may be shared.
        CRejectSharedObjects owner(ar);
        const ULONGLONG n = ar.ReadCount();
        ar.CheckAvailable(n, 2);
        try {
            for (ULONGLONG i = 0; i < n; ++i)
                if (CObject* o = ar.ReadObject(RUNTIME_CLASS(CFigure))) m_Members.push_back(static_cast<CFigure*>(o));
        } catch (...) {
            // A load that breaks off halfway leaves an empty composite rather than a partial one,
            // and the exception still reaches the caller.
            DeleteMembers();
            throw;
        }
    }
    ar >> m_NextMemberId;
}

CFigure* CComplexFigure::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CComplexFigure(*this);
    if (!copy) {
        ErrorBoxId(kMemoryText);
        return nullptr;
    }
    // Only the composite's own id is kept; the members were cloned with FALSE in either case.
    if (keepId) copy->m_ID = m_ID;
    return copy;
}

// Takes ownership of the figure, which the destructor will delete, and overwrites its id. With the
// counter at 5 the figure gets id 5 and the next one 6. A null figure is ignored and uses up no
// number.
void CComplexFigure::AddMember(CFigure* figure)
{
    if (!figure) return;
    figure->m_ID = m_NextMemberId++;
    m_Members.push_back(figure);
}

CFigure* CComplexFigure::GetMember(int index) const
{
    // Returns null for a position outside the list instead of reading past its end.
    if (index < 0 || index >= GetMemberCount()) return nullptr;
    return m_Members[static_cast<size_t>(index)];
}

// A null record and an Index out of range end the same way: the message is shown and null is
// returned, which callers must test.
CFigure* CComplexFigure::MemberOfPrim(const CSelectPrim* prim) const
{
    CFigure* m = prim ? GetMember(prim->Index) : nullptr;
    if (!m) ErrorBox("Bad index Figure!");
    return m;
}

void CComplexFigure::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2)
{
    // Members are used without a null test here and in the loops below; copying, loading and
    // AddMember all leave null figures out.
    for (CFigure* m : m_Members) m->Draw2D(view, dc, x0, y0, k, k2);
}

void CComplexFigure::Draw3D(CView3d* view)
{
    for (CFigure* m : m_Members) m->Draw3D(view);
}

void CComplexFigure::ToCS(const CSystemCoord& cs)
{
    for (CFigure* m : m_Members) m->ToCS(cs);
}

void CComplexFigure::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    for (CFigure* m : m_Members) m->GeometryToCS(o, X, Y, Z);
}

void CComplexFigure::FromCS(const CSystemCoord& cs)
{
    for (CFigure* m : m_Members) m->FromCS(cs);
}

void CComplexFigure::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    for (CFigure* m : m_Members) m->GeometryFromCS(o, X, Y, Z);
}

namespace {

template <class Query>
double Smallest(const std::vector<CFigure*>& members, Query&& query)
{
    // NO_HIT is the starting value, so a composite without members answers NO_HIT.
    double best = NO_HIT;
    for (CFigure* m : members) best = std::min(best, query(m));
    return best;
}

}  // namespace

double CComplexFigure::DistanceXYAt(const CPoint3d& p, const CPoint3d& offset)
{
    return Smallest(m_Members, [&](CFigure* m) { return m->DistanceXYAt(p, offset); });
}

double CComplexFigure::DistanceInDraftView(const CPoint3d& p, const CDraftProjection* frame)
{
    return Smallest(m_Members, [&](CFigure* m) { return m->DistanceInDraftView(p, frame); });
}

double CComplexFigure::DistanceXY(const CPoint3d& p)
{
    return Smallest(m_Members, [&](CFigure* m) { return m->DistanceXY(p); });
}

double CComplexFigure::DistanceInView(const CPoint3d& p, CView3d* view)
{
    return Smallest(m_Members, [&](CFigure* m) { return m->DistanceInView(p, view); });
}

void CComplexFigure::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    // The caller's box is reset, not extended. Without members, or with only empty ones, it stays
    // a default box.
    box = CBoundBox();
    for (CFigure* m : m_Members) {
        CBoundBox b;
        m->GetBoundBoxCS(X, Y, Z, b);
        // An empty member box is left out so that its limits do not enter the minimum and maximum.
        if (b.IsEmpty()) continue;
        box.XMin = std::min(box.XMin, b.XMin), box.XMax = std::max(box.XMax, b.XMax);
        box.YMin = std::min(box.YMin, b.YMin), box.YMax = std::max(box.YMax, b.YMax);
        box.ZMin = std::min(box.ZMin, b.ZMin), box.ZMax = std::max(box.ZMax, b.ZMax);
    }
}

BOOL CComplexFigure::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    // One member that meets the box is enough, and the search stops there.
    return std::any_of(m_Members.begin(), m_Members.end(), [&](CFigure* m) { return m->IntersectsBox(a, b); });
}

BOOL CComplexFigure::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    // The composite counts as inside as soon as one member does, not only when all do.
    return std::any_of(m_Members.begin(), m_Members.end(), [&](CFigure* m) { return m->IsInsideRect(a, b, view); });
}

void CComplexFigure::Move(const CPoint3d& dir, double t)
{
    for (CFigure* m : m_Members) m->Move(dir, t);
}

void CComplexFigure::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    for (CFigure* m : m_Members) m->MoveTo(from, to);
}

void CComplexFigure::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    for (CFigure* m : m_Members) m->Scale(c, kx, ky, kz);
}

void CComplexFigure::MirrorLocalZ()
{
    for (CFigure* m : m_Members) m->MirrorLocalZ();
}

template <class Pick>
double CComplexFigure::PickMembers(CSelectPrim* prim, Pick&& pick)
{
    double best = NO_HIT;
    for (size_t i = 0; i < m_Members.size(); ++i) {
        // Each member writes to a fresh record, so a member that loses cannot disturb the best one
        // so far.
        CSelectPrim scratch;
        const double d = pick(m_Members[i], &scratch);
        // The comparison is strict, so the earlier member wins a tie: distances 4, 2, 2 give Index
        // 1. Without a record the smallest distance is still worked out.
        if (d < best && prim) {
            best = d;
            *prim = scratch;
            prim->Index = static_cast<int>(i);
        } else if (d < best) {
            best = d;
        }
    }
    // The record names the composite; its Index the member.
    if (prim) {
        // These replace the winning member's own ids and are written even when nothing was hit, so
        // a hit is told by the returned distance and not by the record.
        prim->ID = m_ID;
        prim->PartID = m_PartID;
    }
    return best;
}

double CComplexFigure::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    return PickMembers(prim, [&](CFigure* m, CSelectPrim* s) { return m->PickPoint(p, s); });
}

double CComplexFigure::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    return PickMembers(prim, [&](CFigure* m, CSelectPrim* s) { return m->PickPointInView(p, view, s); });
}

// Returns 1 when the record leads to no member, otherwise the member's own result.
int CComplexFigure::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    CFigure* m = MemberOfPrim(prim);
    if (!m) return 1;
    // The member reads the record as its own.
    const CSelectPrim own = prim->ForFigure(m);
    return m->GetPoint(&own, out);
}

// A single empty member makes the whole composite count as empty, while a composite with no
// members does not.
BOOL CComplexFigure::IsEmpty()
{
    return std::any_of(m_Members.begin(), m_Members.end(), [](CFigure* m) { return m->IsEmpty() != FALSE; });
}

int CComplexFigure::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view)
{
    CFigure* m = MemberOfPrim(prim);
    if (!m) return 1;
    // The member gets a converted copy; the caller's record keeps naming the composite and stays
    // usable for the next call.
    const CSelectPrim own = prim->ForFigure(m);
    return m->MoveKnot(&own, p, view);
}
