/*
 * Carries out figure operations on groups that name their members by part path and id. An
 * operation usually handles the group's own data through CFigure, then goes through ForEachMember,
 * which looks the members up in the document and shares its depth count and set of reached figures
 * with nested walks on the same thread. Clones of members wait in m_MemberCopies until
 * RestoreMemberCopies hands them to a document; until then the copied group owns them.
 * CGroupDynamic adds a turn about a line or a slide along it: SetMotion records it, Animate plays
 * it and flips the open state.
 */
#include "document/group.h"
#include "document/member_refs.h"

#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

IMPLEMENT_SERIAL(CGroup, CFigure, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGroupDynamic, CGroup, VERSIONABLE_SCHEMA | 1)

namespace {
GroupAnimationFrameHook g_FrameHook = nullptr;
// Nested groups are walked recursively; a crafted file can make groups
// contain each other, so every walk stops at this depth.
constexpr int kMaxGroupDepth = 64;
// Counts the walks now nested on this thread; ForEachMember and RestoreMemberCopies both raise it
// through DepthGuard.
thread_local int g_GroupDepth = 0;

// The count goes up even when the walk is refused, because the destructor takes it down in either
// case. The 64th nested walk still runs; the 65th gets ok == false.
struct DepthGuard {
    bool ok;
    DepthGuard() : ok(++g_GroupDepth <= kMaxGroupDepth) {}
    ~DepthGuard() { --g_GroupDepth; }
};
}  // namespace

CArchive& operator<<(CArchive& ar, const CElementGroup& e) { return ar << e.PartID << e.ID; }
CArchive& operator>>(CArchive& ar, CElementGroup& e) { return ar >> e.PartID >> e.ID; }

void SetGroupAnimationFrameHook(GroupAnimationFrameHook hook) { g_FrameHook = hook; }

CGroup::CGroup() : CFigure(FIG_TYPE_GROUP, kDefaultColor) { m_Name.Format("Group %d", static_cast<int>(m_ID)); }

CGroup::~CGroup()
{
    // The element list holds references and the cache borrowed pointers, so both are just emptied;
    // the copies alone are deleted.
    m_Elements.RemoveAll();
    // Copies of the members that never went back into a document (an undo
    // copy whose step was dropped, a copy thrown away) belong to this copy.
    for (CObject* o : m_MemberCopies) delete o;
    m_MemberCopies.RemoveAll();
    m_MemberCache.RemoveAll();
}

namespace {
// A set of figures by address: open addressing in a table that doubles, so
// a walk over thousands of figures allocates a few times, not once a figure
// (under the address sanitizer each allocation records a stack).
class ReachedSet {
public:
    // Returns true when the figure is new to the set. A null slot means free, so callers pass a
    // real figure.
    bool Insert(const CFigure* f)
    {
        // Keeps the table at most half full, so the probe below is sure to meet a free slot. With
        // 64 slots the 32nd figure still fits (64 > 64 fails) and the 33rd doubles the table to
        // 128.
        if ((m_Count + 1) * 2 > m_Slots.size()) Grow();
        // The size starts at 64 and doubles, so it stays a power of two and the mask does the work
        // of a modulo.
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = Hash(f) & mask;; i = (i + 1) & mask) {
            if (m_Slots[i] == f) return false;
            if (!m_Slots[i]) {
                m_Slots[i] = f;
                ++m_Count;
                return true;
            }
        }
    }

private:
    // Aligned addresses share their low bits, and the mask keeps just the low bits; the mixing
    // brings the higher ones down to spread the slots.
    static size_t Hash(const CFigure* f)
    {
        auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(f));
        v ^= v >> 33;
        v *= 0xff51afd7ed558ccdULL;
        v ^= v >> 33;
        return static_cast<size_t>(v);
    }
    // A figure's slot depends on the table size, so the old entries are inserted afresh and
    // counted again from zero. They fill at most a quarter of the new table, so Insert does not
    // call Grow again here.
    void Grow()
    {
        std::vector<const CFigure*> old(std::max<size_t>(64, m_Slots.size() * 2), nullptr);
        old.swap(m_Slots);
        m_Count = 0;
        for (const CFigure* f : old)
            if (f) Insert(f);
    }
    std::vector<const CFigure*> m_Slots;
    size_t m_Count = 0;
};

// The figures one group operation has reached so far, however deep: each
// figure is acted on once, even when a (crafted) file lists it twice or
// makes groups contain each other.
thread_local ReachedSet* g_Reached = nullptr;
}  // namespace

// The outermost walk keeps the set of reached figures on its stack, and walks started by fn share
// it through g_Reached. If group A lists f and then group B, and B lists f too, f is handled from
// A and skipped in B. So a second walk over the same members from inside fn finds them already
// reached and does nothing.
template <typename Fn>
void CGroup::ForEachMember(Fn fn)
{
    DepthGuard guard;
    if (!guard.ok) return;
    ReachedSet reached;
    const bool outermost = g_Reached == nullptr;
    if (outermost) {
        g_Reached = &reached;
        // The starting group counts as reached, so a nested group that lists it does not act on it
        // again.
        reached.Insert(this);
    }
    // Clears the pointer to the local set on every way out, exceptions included. Nested walks
    // leave it alone, since the outer walk still needs it.
    struct Reset {
        bool active;
        ~Reset()
        {
            if (active) g_Reached = nullptr;
        }
    } reset{outermost};
    // Copy the references: a member's operation may change this list.
    const CMemberRefs refs(m_Elements);
    for (const CElementGroup& r : refs) {
        CFigure* f = GetElementFigure(r);
        // Insert comes last because it records the figure as well as testing it.
        if (!f || f == this || !g_Reached->Insert(f)) continue;
        fn(f);
    }
}

void CGroup::Serialize(CArchive& ar)
{
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_Elements.GetSize());
        for (const CElementGroup& r : m_Elements) ar << r.PartID << r.ID;
        return;
    }
    DWORD n = 0;
    ar >> n;
    // A reference takes 25 bytes, 21 for the part path and 4 for the id. The count from the file
    // is checked before memory is reserved for it.
    ar.CheckAvailable(n, 25);
    m_Elements.Vector().reserve(m_Elements.Vector().size() + n);
    for (DWORD i = 0; i < n; ++i) {
        CElementGroup r;
        ar >> r.PartID >> r.ID;
        m_Elements.Add(r);
    }
}

// Clone and ShallowCopy create their result through this virtual, so a derived group must override
// it to be copied as its own type.
CGroup* CGroup::CreateNew() { return new CGroup; }

// Clones the members and lists the clones in the copy. The reference is read from the clone, so it
// fits whether or not the clone kept the id. A nested group clones its own members in its Clone,
// and they wait in that clone's m_MemberCopies.
void CGroup::CopyMembersInto(CGroup* copy, BOOL keepId)
{
    ForEachMember([&](CFigure* f) {
        CFigure* c = f->Clone(keepId);
        if (!c) return;
        copy->m_MemberCopies.Add(c);
        CElementGroup r;
        r.PartID = c->m_PartID;
        r.ID = c->m_ID;
        copy->m_Elements.Add(r);
    });
}

CFigure* CGroup::Clone(BOOL keepId)
{
    CGroup* copy = CreateNew();
    if (!copy) return nullptr;
    CopyMembersInto(copy, keepId);
    copy->CopyFrom(this);
    // The group's copy takes this group's id whatever keepId says; the flag reaches the members'
    // clones alone.
    copy->m_ID = m_ID;
    return copy;
}

CGroup* CGroup::ShallowCopy()
{
    CGroup* copy = CreateNew();
    if (!copy) return nullptr;
    copy->CopyFrom(this);
    // Shares the references while m_MemberCopies stays empty, so deleting this copy deletes no
    // member.
    copy->m_Elements = m_Elements;
    copy->m_ID = m_ID;
    copy->m_ShallowCopy = true;
    return copy;
}

// Leaves the member list alone: Clone and ShallowCopy each fill it in their own way. A source that
// is not a group gives a message and 1, with nothing copied.
int CGroup::CopyFrom(const CFigure* src)
{
    if (!DynamicDowncast<CGroup>(src)) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    return CFigure::CopyFrom(src);
}

void CGroup::Show()
{
    CFigure::Show();
    ForEachMember([](CFigure* f) { f->Show(); });
}

void CGroup::Hide()
{
    CFigure::Hide();
    ForEachMember([](CFigure* f) { f->Hide(); });
}

void CGroup::Highlight()
{
    CFigure::Highlight();
    ForEachMember([](CFigure* f) { f->Highlight(); });
}

void CGroup::Unhighlight()
{
    CFigure::Unhighlight();
    ForEachMember([](CFigure* f) { f->Unhighlight(); });
}

void CGroup::SetLayer(DWORD layer)
{
    m_Layer = layer;
    ForEachMember([&](CFigure* f) { f->SetLayer(layer); });
}

// Passes the colour to the members and leaves the group's own as it is.
void CGroup::SetColor(COLORREF color)
{
    ForEachMember([&](CFigure* f) { f->SetColor(color); });
}

void CGroup::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    ForEachMember([&](CFigure* f) { f->GeometryToCS(o, X, Y, Z); });
}

void CGroup::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    ForEachMember([&](CFigure* f) { f->GeometryFromCS(o, X, Y, Z); });
}

void CGroup::FrameToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::FrameToCS(o, X, Y, Z);
    ForEachMember([&](CFigure* f) { f->FrameToCS(o, X, Y, Z); });
}

void CGroup::FrameFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::FrameFromCS(o, X, Y, Z);
    ForEachMember([&](CFigure* f) { f->FrameFromCS(o, X, Y, Z); });
}

namespace {
// Widens the six limits and nothing else; corners kept in the box are left for the caller to
// refresh.
void Union(CBoundBox& box, const CBoundBox& b)
{
    box.XMin = std::min(box.XMin, b.XMin);
    box.YMin = std::min(box.YMin, b.YMin);
    box.ZMin = std::min(box.ZMin, b.ZMin);
    box.XMax = std::max(box.XMax, b.XMax);
    box.YMax = std::max(box.YMax, b.YMax);
    box.ZMax = std::max(box.ZMax, b.ZMax);
}
}  // namespace

// Adds to the box as the caller passed it, so the caller must set its starting limits. A group
// with no member to visit leaves it unchanged.
void CGroup::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    ForEachMember([&](CFigure* f) {
        CBoundBox b;
        f->GetBoundBoxCS(X, Y, Z, b);
        Union(box, b);
    });
}

void CGroup::GetBoundBox(CBoundBox& box)
{
    ForEachMember([&](CFigure* f) {
        CBoundBox b;
        f->GetBoundBox(b);
        Union(box, b);
    });
    // Union changed the limits alone, so the corners are brought into line once, after the last
    // member.
    box.UpdateCorners();
}

// One member inside is enough for the group to count as inside. While g_bChangeGroup is off, no
// group is picked this way.
BOOL CGroup::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    if (!g_bChangeGroup) return FALSE;
    BOOL inside = FALSE;
    ForEachMember([&](CFigure* f) {
        if (!inside && f->IsInsideRect(a, b, view)) inside = TRUE;
    });
    return inside;
}

void CGroup::Move(const CPoint3d& dir, double t)
{
    CFigure::Move(dir, t);
    ForEachMember([&](CFigure* f) { f->Move(dir, t); });
}

// Splits the shift into a unit direction and a length for Move: from (0,0,0) to (3,4,0) gives
// (0.6, 0.8, 0) and t = 5.
void CGroup::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d d;
    const double t = d.SetUnitDirectionLen(from, to);
    Move(d, t);
}

void CGroup::Rotate(const CPoint3d& a, const CPoint3d& b, double angle)
{
    // Two points closer than 1e-6 give no usable axis direction, so nothing is turned.
    if (angle == 0.0 || Distance3d(a, b) < 1e-6) return;
    // Own frame and label point only: the members rotate themselves.
    RotateFrame(a, b, angle);
    m_LabelPoint.RotateAboutLine(a, b, angle);
    ForEachMember([&](CFigure* f) { f->Rotate(a, b, angle); });
}

void CGroup::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    ForEachMember([&](CFigure* f) { f->Scale(c, kx, ky, kz); });
}

void CGroup::MirrorLocalZ()
{
    CFigure::MirrorLocalZ();
    ForEachMember([](CFigure* f) { f->MirrorLocalZ(); });
}

void CGroup::Mirror(const CPlane& given)
{
    CSystemCoord cs;
    CPlane plane;
    // Both tests come before the first change, so a bad plane leaves the group and its members as
    // they were.
    if (!UnitPlane(given, plane) || cs.SetZFromPlane(plane) != 0) {
        ErrorBox("BAD Plane!");
        return;
    }
    // Own frame and label point only: the members mirror themselves. (The
    // whole-figure transform would take the members into the plane's frame
    // and, inside an outer group's pass that has reached them already, not
    // back out of it.)
    CFigure::GeometryToCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
    CFigure::FrameToCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
    // In the plane's system the mirror is a change of sign along Z, so the group is taken in,
    // flipped and taken back out with the same origin and axes.
    CFigure::MirrorLocalZ();
    CFigure::GeometryFromCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
    CFigure::FrameFromCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
    ForEachMember([&](CFigure* f) { f->Mirror(plane); });
}

void CGroup::WriteHeader(std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, " Группа\n");
    CFigure::WriteHeader(file);
    std::fprintf(file, " Число элементов=%d\n", GetNumElements());
}

void CGroup::SetMaterial(CMaterial* material)
{
    ForEachMember([&](CFigure* f) { f->SetMaterial(material); });
}

// Gives the first cell that a member returns, in list order. The index goes to each member
// unchanged; it is not counted on from one member to the next.
CQuadCell* CGroup::GetCell(int index)
{
    CQuadCell* cell = nullptr;
    ForEachMember([&](CFigure* f) {
        if (!cell) cell = f->GetCell(index);
    });
    return cell;
}

// Drops references that no longer lead to a figure before it answers, so a call can change the
// list. It needs m_pDoc: without a document nothing resolves and the whole list is emptied.
BOOL CGroup::IsEmpty()
{
    // Goes from the end, so that a removal shifts just the entries already checked.
    for (INT_PTR i = m_Elements.GetSize() - 1; i >= 0; --i) {
        CFigure* f = GetElementFigure(m_Elements[i]);
        if (!f || f == this) m_Elements.RemoveAt(i);
    }
    return m_Elements.IsEmpty();
}

// Looks up references in the document passed in, not in m_pDoc, and adds a line to told for each
// one it removes.
void CGroup::CheckReferences(CVexoDoc* doc, std::vector<std::string>& told)
{
    CFigure::CheckReferences(doc, told);
    if (!doc) return;
    for (INT_PTR i = m_Elements.GetSize() - 1; i >= 0; --i) {
        const CElementGroup r = m_Elements[i];
        CFigure* f = doc->GetFigure(r.PartID, r.ID);
        if (f && f != this) continue;
        told.push_back(FormatString("%s: member %u is not in the document; the reference is removed",
                                    DescribeFigureForLog(*this).GetString(), static_cast<unsigned>(r.ID))
                           .GetString());
        m_Elements.RemoveAt(i);
    }
}

int CGroup::UpdateByParams()
{
    ForEachMember([](CFigure* f) { f->UpdateByParams(); });
    return 0;
}

void CGroup::InsertIntoTree(CTreeCtrl* tree, HTREEITEM parent, CPartManager* manager)
{
    m_ParentItem = parent;
    ForEachMember([&](CFigure* f) { f->InsertIntoTree(tree, m_TreeItem, manager); });
}

// Changes the stored paths, not the member figures. If the base refuses, no reference is touched;
// a reference that fails does not stop the others, but the result is TRUE.
BOOL CGroup::PushPartLevel(WORD level)
{
    if (CFigure::PushPartLevel(level)) return TRUE;
    BOOL failed = FALSE;
    for (CElementGroup& r : m_Elements)
        if (r.PartID.PushLevel(level) != 0) failed = TRUE;
    return failed;
}

// Takes over the step: once past the null test it belongs to a member or is deleted here, so the
// caller must not free it. The first member visited gets the step itself and later ones get
// copies; with three members that makes two copies. Without a CopyStep service the later members
// are passed over. The first refusal ends the handing out and gives 1.
int CGroup::AddParamFunction(CObject* step)
{
    if (!step) {
        ErrorBox("Bad ParamFunction to Add!");
        return 1;
    }
    const auto& history = GetFigureHistoryServices();
    bool first = true;
    int result = 0;
    bool given = false;
    ForEachMember([&](CFigure* f) {
        if (result) return;
        CObject* s = step;
        if (!first) s = history.CopyStep ? history.CopyStep(step) : nullptr;
        first = false;
        if (!s) return;
        if (f->AddParamFunction(s) != 0) {
            // A refused copy is freed at once; the refused original is left to the test after the
            // walk, which would otherwise free it a second time.
            if (s != step) delete s;
            result = 1;
            return;
        }
        if (s == step) given = true;
    });
    // Nobody took the step: the group does not keep steps, so it frees it.
    if (!given) delete step;
    return result;
}

void CGroup::AddMirrorFunction(const CPlane& plane)
{
    ForEachMember([&](CFigure* f) { f->AddMirrorFunction(plane); });
}

void CGroup::AddMoveFunction(const CPoint3d& dir, double t)
{
    ForEachMember([&](CFigure* f) { f->AddMoveFunction(dir, t); });
}

int CGroup::Accept(CUndoRedo* undo)
{
    if (!undo) return 1;
    // The group's own attributes are collected before those of its members.
    undo->UndoCollectAttributes(this);
    ForEachMember([&](CFigure* f) { f->Accept(undo); });
    return 0;
}

int CGroup::ResetCS(const CSystemCoord& cs)
{
    ForEachMember([&](CFigure* f) { f->ResetCS(cs); });
    return 0;
}

void CGroup::AfterTransform()
{
    ForEachMember([](CFigure* f) { f->AfterTransform(); });
}

void CGroup::BeforeTransform()
{
    ForEachMember([](CFigure* f) { f->BeforeTransform(); });
}

void CGroup::EndTransform()
{
    ForEachMember([](CFigure* f) { f->EndTransform(); });
}

void CGroup::CollectFaces(CPtrArray* faces)
{
    ForEachMember([&](CFigure* f) {
        // A hidden nested group is skipped whole, whatever the state of its members.
        if (!f->IsHidden()) f->CollectFaces(faces);
    });
}

void CGroup::SolidMembersFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    // The class is found by name at run time, so no solid header is needed here. If it is not
    // registered, no member is touched.
    const CRuntimeClass* solid = CRuntimeClass::FromName("CSolid");
    if (!solid) return;
    ForEachMember([&](CFigure* f) {
        if (f->IsKindOf(solid)) f->GeometryFromCS(o, X, Y, Z);
    });
}

// Rebuilds solid members and goes down into nested groups; other figures are left alone. The first
// failure makes the result nonzero, and the members after it are skipped.
int CGroup::UpdateMembers()
{
    int result = 0;
    const CRuntimeClass* solid = CRuntimeClass::FromName("CSolid");
    ForEachMember([&](CFigure* f) {
        if (result) return;
        if (solid && f->IsKindOf(solid)) {
            int failing = 0;
            result = f->UpdateFunction(&failing) ? 1 : 0;
        } else if (auto* g = DynamicDowncast<CGroup>(f)) {
            result = g->UpdateMembers();
        }
        // Redraws after each member handled, the failing one included, so the view follows the
        // rebuild step by step.
        if (m_pDoc) m_pDoc->RedrawActiveView();
    });
    return result;
}

int CGroup::EditParams() { return 0; }
int CGroup::Relink() { return 0; }
bool CGroup::IsAssemblyKind() { return false; }

// Nested groups are opened through this same virtual, so Draw3D is called just on members that are
// not groups.
void CGroup::Draw3DMembers(CView3d* view)
{
    ForEachMember([&](CFigure* f) {
        if (auto* g = DynamicDowncast<CGroup>(f))
            g->Draw3DMembers(view);
        else
            f->Draw3D(view);
    });
}

// Returns 0 when the figure is added or already listed, 1 when it is refused. With bringTopGroup
// set, a figure that is already grouped brings in its top group instead of itself. Groups must not
// contain each other, so both branches refuse this group itself and any group that holds it.
int CGroup::AddElement(const CElementGroup& ref, BYTE bringTopGroup)
{
    if (HasMember(ref.PartID, ref.ID)) return 0;
    CFigure* f = GetElementFigure(ref);
    if (!f) return 1;
    // A group with no members yet takes its layer from the first figure offered.
    if (m_Elements.IsEmpty()) m_Layer = f->m_Layer;
    if (bringTopGroup && f->Grouped()) {
        CGroup* top = f->GetTopGroup();
        if (!top) {
            ErrorBox("Top_Group==NULL!");
            return 1;
        }
        // The id test also catches a group that stands for this one at another address, as a
        // ShallowCopy does.
        if (top == this || (top->m_ID == m_ID && CPartID::IsEqual(top->m_PartID, m_PartID))) return 1;
        if (Contains(top, this)) return 1;
        if (HasMember(top->m_PartID, top->m_ID)) return 0;
        top->m_Flags |= FIG_GROUPED;
        CElementGroup r;
        r.PartID = top->m_PartID;
        r.ID = top->m_ID;
        m_Elements.Add(r);
        return 0;
    }
    if (f == this || Contains(f, this)) return 1;
    f->m_Flags |= FIG_GROUPED;
    m_Elements.Add(ref);
    return 0;
}

// True when the group (or a group nested in it) has the figure as a member:
// adding such a group would make groups contain each other.
bool CGroup::Contains(CFigure* candidate, const CFigure* figure)
{
    // Breadth first over the groups met, each once.
    std::vector<CGroup*> pending;
    // Uses its own set rather than g_Reached, so the answer is complete even when asked during a
    // walk. With a loop in place of recursion it needs no depth limit.
    ReachedSet seen;
    if (auto* g = DynamicDowncast<CGroup>(candidate)) pending.push_back(g);
    while (!pending.empty()) {
        // The vector works as a stack, so the group met last is opened next. The order does not
        // affect the answer, since one path to the figure is enough.
        CGroup* group = pending.back();
        pending.pop_back();
        if (!seen.Insert(group)) continue;
        for (const CElementGroup& r : group->m_Elements) {
            CFigure* member = group->GetElementFigure(r);
            if (!member) continue;
            if (member == figure) return true;
            if (auto* sub = DynamicDowncast<CGroup>(member)) pending.push_back(sub);
        }
    }
    return false;
}

// Asks for the top group, so the reference that is added may name a group holding the figure
// rather than the figure itself.
int CGroup::AddFigure(CFigure* figure)
{
    if (!figure) {
        ErrorBox("Ptr==NULL!");
        return 1;
    }
    CElementGroup r;
    r.PartID = figure->m_PartID;
    r.ID = figure->m_ID;
    if (AddElement(r, 1) != 0) return 1;
    figure->m_Flags |= FIG_GROUPED;
    return 0;
}

// Compares the figures the references lead to and removes the first match. The figure's
// FIG_GROUPED flag stays as it is.
int CGroup::RemoveElement(CFigure* figure)
{
    if (!figure) {
        ErrorBox("fig_remuved==NULL");
        return 1;
    }
    for (INT_PTR i = 0; i < m_Elements.GetSize(); ++i) {
        if (GetElementFigure(m_Elements[i]) == figure) {
            m_Elements.RemoveAt(i);
            return 0;
        }
    }
    ErrorBox("In lists of group is not detected");
    return 1;
}

void CGroup::RemoveAllElements()
{
    // The flags are cleared while the references still exist to find the figures by; the figures
    // stay in the document.
    for (const CElementGroup& r : m_Elements)
        if (CFigure* f = GetElementFigure(r)) f->m_Flags &= ~FIG_GROUPED;
    m_Elements.RemoveAll();
}

void CGroup::DeleteMembers()
{
    if (m_pDoc) {
        // Works on a copy of the list, because deleting figures in the document may change
        // m_Elements.
        std::vector<CElementGroup> refs(m_Elements.begin(), m_Elements.end());
        for (const CElementGroup& r : refs) {
            // Each reference is looked up just before its turn: a member that went away with an
            // earlier one is then skipped instead of being used after its deletion.
            CFigure* f = GetElementFigure(r);
            if (!f || f == this) continue;
            if (auto* g = DynamicDowncast<CGroup>(f))
                m_pDoc->DeleteGroup(g);
            else
                m_pDoc->DeleteFigure(f, 0);
        }
    }
    m_Elements.RemoveAll();
}

CFigure* CGroup::GetElementFigure(const CElementGroup& ref)
{
    if (!m_pDoc) return nullptr;
    return m_pDoc->GetFigure(ref.PartID, ref.ID);
}

// A null result has two meanings: a bad index, which also shows a message, or a reference that
// finds no figure, which does not.
CFigure* CGroup::GetElement(int index)
{
    if (index < 0 || index >= GetNumElements()) {
        ErrorBox("BAD Index of element of Group!");
        return nullptr;
    }
    return GetElementFigure(m_Elements[index]);
}

// Stores the reference as given. The tests for duplicates and loops and the setting of FIG_GROUPED
// are in AddElement, not here.
int CGroup::UpdateElementGroup(int index, const CElementGroup& ref)
{
    if (index < 0 || index >= GetNumElements()) {
        ErrorBox("Bad index! \nUpdateElementGroup");
        return 1;
    }
    m_Elements[index] = ref;
    return 0;
}

// Looks at the direct references alone, without the document; Contains is the one that goes into
// nested groups.
bool CGroup::HasMember(const CPartID& part, DWORD id) const
{
    for (const CElementGroup& r : m_Elements)
        if (r.ID == id && CPartID::IsEqual(r.PartID, part)) return true;
    return false;
}

bool CGroup::HasFigure(const CFigure* figure) const { return figure && HasMember(figure->m_PartID, figure->m_ID); }

// Rebuilds the cache here and in nested groups within one walk, so a figure listed in two of them
// is cached where it is reached first. The pointers are borrowed and must be rebuilt after members
// are deleted.
void CGroup::CacheMembers()
{
    m_MemberCache.RemoveAll();
    ForEachMember([&](CFigure* f) {
        if (auto* g = DynamicDowncast<CGroup>(f)) g->CacheMembers();
        m_MemberCache.Add(f);
    });
}

// Cache positions can differ from list positions. With references to a, a deleted figure and c,
// index 1 gives c here but null from GetElement.
CFigure* CGroup::GetCachedMember(int index)
{
    if (index < 0 || index >= m_MemberCache.GetSize()) return nullptr;
    return static_cast<CFigure*>(m_MemberCache[index]);
}

void CGroup::RestoreMemberCopies(CVexoDoc* doc)
{
    if (!doc) return;
    // This recursion goes over the copies directly, not through ForEachMember, so it needs its own
    // guard.
    DepthGuard guard;
    if (!guard.ok) return;
    for (CObject* o : m_MemberCopies) {
        auto* f = static_cast<CFigure*>(o);
        if (!f) continue;
        // A nested group's members go back before the group itself.
        if (auto* g = DynamicDowncast<CGroup>(f)) g->RestoreMemberCopies(doc);
        doc->RestoreFigure(f);
    }
    // The document has the figures now; left in this list, they would be deleted by the
    // destructor.
    m_MemberCopies.RemoveAll();
}

// ---------------------------------------------------------------------------
// CGroupDynamic

CGroupDynamic::CGroupDynamic() { m_Name.Format("CGroupDynamic %d", static_cast<int>(m_ID)); }

// Takes over the members of the given group that can be found. They are added with bringTopGroup
// 0; with 1, the group they belong to could be added in their place.
CGroupDynamic::CGroupDynamic(CGroup* group) : CGroupDynamic()
{
    if (!group) return;
    // AddElement finds figures through m_pDoc, so the document must be set before the loop.
    if (!m_pDoc) m_pDoc = group->m_pDoc;
    for (const CElementGroup& r : group->m_Elements)
        if (group->GetElementFigure(r)) AddElement(r, 0);
}

void CGroupDynamic::Serialize(CArchive& ar)
{
    CGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(1) << m_MotionKind << m_Axis << m_Value << m_Length << m_Driven << m_Reversed
           << static_cast<BYTE>(m_Open ? 1 : 0);
        return;
    }
    DWORD version = 0;
    ar >> version >> m_MotionKind >> m_Axis >> m_Value >> m_Length >> m_Driven >> m_Reversed;
    // A record of version 0 has no open flag, so the state is set to closed before the version is
    // tested.
    m_Open = 0;
    if (version > 0) ar >> m_Open;
}

CGroup* CGroupDynamic::CreateNew() { return new CGroupDynamic; }

CFigure* CGroupDynamic::Clone(BOOL keepId) { return CGroup::Clone(keepId); }

int CGroupDynamic::CopyFrom(const CFigure* src)
{
    auto* s = DynamicDowncast<CGroupDynamic>(src);
    if (!s) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    CGroup::CopyFrom(src);
    m_MotionKind = s->m_MotionKind;
    m_Axis = s->m_Axis;
    m_Value = s->m_Value;
    m_Length = s->m_Length;
    m_Driven = s->m_Driven;
    m_Open = s->m_Open;
    m_Reversed = s->m_Reversed;
    return 0;
}

// The driven figure alone decides the distance; without one the group counts as not hit.
double CGroupDynamic::DistanceInView(const CPoint3d& p, CView3d* view)
{
    CFigure* driven = GetDrivenFigure();
    if (!driven || driven == this) return NO_HIT_FAR;
    return driven->DistanceToSurface(p, view);
}

void CGroupDynamic::MirrorLocalZ()
{
    CGroup::MirrorLocalZ();
    // A reflection reverses the sense of a turn, so pi/2 becomes -pi/2.
    m_Value = -m_Value;
}

void CGroupDynamic::Mirror(const CPlane& given)
{
    CSystemCoord cs;
    CPlane plane;
    // CGroup::Mirror returns nothing, so the plane is tested here first; otherwise the value would
    // change sign even when no mirror took place.
    if (!UnitPlane(given, plane) || cs.SetZFromPlane(plane) != 0) {
        ErrorBox("BAD Plane!");
        return;
    }
    CGroup::Mirror(plane);
    // CGroup::Mirror calls CFigure::MirrorLocalZ by name, not the override above, so the sign
    // changes once.
    m_Value = -m_Value;
}

// Points the motion at the latest copies of its figures. The driven figure keeps its reference if
// it has no copy, but an axis figure without one gives 1. Just the id in m_Axis changes; the rest
// of the selection stays.
int CGroupDynamic::Relink()
{
    if (!m_pDoc) return 1;
    CFigure* driven = m_pDoc->GetFigureOfPrim(&m_Driven);
    if (!driven) return 1;
    if (driven->m_LastCopy) m_Driven.SetFigure(driven->m_LastCopy);
    CFigure* axis = m_pDoc->GetFigureOfPrim(&m_Axis);
    if (!axis || !axis->m_LastCopy) return 1;
    m_Axis.ID = axis->m_LastCopy->m_ID;
    return 0;
}

int CGroupDynamic::SetMotion(const CSelectPrim& axis, double value, CFigure* driven, DWORD kind)
{
    if (!m_pDoc) return 1;
    CPoint3d p, q;
    // The line is resolved before any field is written, so a failure keeps the previous motion.
    if (m_pDoc->GetLine(&axis, p, q) != 0) return 1;
    m_MotionKind = kind;
    m_Axis = axis;
    m_Value = value;
    m_Driven.SetFigure(driven);
    // The members' present position becomes the closed one, and the next Animate opens from it.
    m_Open = 0;
    if (kind == 1) m_Length = Distance3d(p, q);
    return 0;
}

CFigure* CGroupDynamic::GetDrivenFigure() { return m_pDoc ? m_pDoc->GetFigureOfPrim(&m_Driven) : nullptr; }

int CGroupDynamic::Animate()
{
    if (!m_pDoc) return 1;
    CPoint3d p, q;
    // The end points are read once, so the axis stays fixed during the run even if its line
    // belongs to a moving member. An error returns before m_Open changes.
    if (int err = m_pDoc->GetLine(&m_Axis, p, q)) return err;
    // Opening takes 30 steps and closing 3 steps back over the same total: a value of 90 degrees
    // gives 30 steps of 3 degrees, then 3 of -30.
    double angleStep = m_Value / 30.0;
    double distStep = m_Length / 30.0;
    CPoint3d dir;
    dir.SetUnitDirection(p, q);
    int frames = 30;
    if (m_Open) {
        m_Open = 0;
        angleStep = m_Value / -3.0;
        distStep = m_Length / -3.0;
        frames = 3;
    } else {
        m_Open = 1;
    }
    // Reverses opening and closing alike, so a closing undoes an opening when m_Reversed is the
    // same in both runs.
    if (m_Reversed) {
        angleStep = -angleStep;
        distStep = -distStep;
    }
    for (int i = 0; i < frames; ++i) {
        if (m_MotionKind)
            Move(dir, distStep);
        else
            Rotate(p, q, angleStep);
        // Called after the step is applied, with i from 0 to frames - 1.
        if (g_FrameHook) g_FrameHook(this, i, frames);
    }
    return 0;
}
