// Horizontal and vertical straight segments. One implementation serves both:
// the horizontal segment keeps y (and the 2D copy t) equal at both ends and
// is held by constant-y constraints; the vertical one keeps x (and s) and is
// held by constant-x constraints.
#include "curves/segments/linkline_hv.h"

#include "curves/segments/linkgeom.h"
#include "geometry/line2p.h"
#include "platform/messages.h"

#include <cmath>
#include <memory>
#include <new>

// Carries out point moves, constraint solving and arc tangency for straight segments that hold one
// coordinate constant. The macro at the end generates the members of both classes, and the
// geometric ones build a temporary AxisRules around the segment and forward to it. A propagating
// move writes the point, brings both ends to the same kept coordinate and then makes the
// neighbours meet the segment again. A solving pass places the ends from the constraints, settles
// them and hands the end on to the next segment. Integer results other than 0 mean refusal or
// failure, except in HasAngleConstraint, where 1 means yes.
IMPLEMENT_SERIAL(CLinkLineHor, CLinkLine, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLinkLineVert, CLinkLine, VERSIONABLE_SCHEMA | 1)

namespace {

using List = std::vector<CLinkConstraint*>;

// Accepts null, so the result of GetPrevLink or GetNextLink can be passed straight in.
bool IsArc(const CLinkLine* link) { return link && link->GetType() == LINK_ARC; }

// The axis-parallel rules of one segment.
class AxisRules {
public:
    AxisRules(CLinkLine* link, bool vertical) : m_link(link), m_vert(vertical) {}

    // The kept coordinate of a point and of a record (with its 2D copy).
    double Kept(const CPoint3d& p) const { return m_vert ? p.x : p.y; }
    // The 3D coordinate and its 2D copy are written together so that they cannot drift apart. The
    // index is not checked here.
    void SetKept(int i, double v, double v2d) const
    {
        CPoint5d* r = m_link->GetPoint(i);
        if (m_vert) {
            r->x = v;
            r->s = v2d;
        } else {
            r->y = v;
            r->t = v2d;
        }
    }
    // Both records take the kept coordinate of p (2D copies too).
    void Level(const CPoint3d& p) const
    {
        // The other coordinate of each record is untouched, so the segment shifts sideways as a
        // whole. With a horizontal segment (0,0)-(10,0), a propagating SetPoint(1, (12,5)) first
        // writes the end, then this gives (0,5)-(12,5).
        SetKept(0, Kept(p), Kept(p));
        SetKept(1, Kept(p), Kept(p));
    }
    // Record `to` takes record `from`'s kept coordinate and its 2D copy.
    void Copy(int from, int to) const
    {
        // Unlike Level, this carries the 2D value over from the source record instead of deriving
        // it from the 3D point.
        const CPoint5d* r = m_link->GetPoint(from);
        SetKept(to, m_vert ? r->x : r->y, m_vert ? r->s : r->t);
    }
    short ConstKind() const { return m_vert ? CONSTR_X_CONST : CONSTR_Y_CONST; }

    int SetPoint(int i, const CPoint3d& p, int propagate) const;
    int SetEndPoint(const CPoint3d& p, int propagate) const;
    int SetStartPoint(const CPoint3d& p) const;
    int CheckDirection() const;
    int ApplyConstraints(const CSystemCoord* cs) const;
    int LinkToNext(const CSystemCoord* cs) const;
    int LinkToNextLine(const CSystemCoord* cs) const;
    int MakeTangentToPrev(int end, int side) const;
    CLinkConstraint* MakeTangentToPrevArc(const CSelectPrim& prim) const;

private:
    // The two tangent points of a neighbouring arc for this direction: the
    // positive one (above, or right) first.
    void Candidates(const CLinkLine* arc, CPoint3d& positive, CPoint3d& negative) const
    {
        // Record 1 of an arc is its centre. An axis-parallel line touches a circle where the
        // radius is perpendicular to it: for centre (5,5) and R = 2 the horizontal candidates are
        // (5,7) and (5,3), the vertical ones (7,5) and (3,5).
        const CPoint3d c = arc->PointXYZ(1);
        const double R = arc->GetRadius();
        positive = m_vert ? CPoint3d(c.x + R, c.y, c.z) : CPoint3d(c.x, c.y + R, c.z);
        negative = m_vert ? CPoint3d(c.x - R, c.y, c.z) : CPoint3d(c.x, c.y - R, c.z);
    }

    // Not owned. The methods are const only towards this wrapper; they do change the segment
    // behind the pointer.
    CLinkLine* m_link;
    bool m_vert;
};

int AxisRules::SetPoint(int i, const CPoint3d& p, int propagate) const
{
    CLinkLine* l = m_link;
    if (i >= l->m_num) {
        ErrorBox("np>=m_num!");
        return 1;
    }
    if (i < 0) return 1;
    // A point too close to the opposite end is refused before anything is written, so the segment
    // stays as it was.
    if (l->PointXYZ(1 - i).DistanceTo(p) < kLinkMinLength) return 1;
    l->AssignPoint(i, p);
    // Without propagate only record i changes. The other end is not levelled, so CheckDirection
    // may report 2 until a later step levels the segment.
    if (!propagate) return 0;
    Level(p);
    if (!l->m_owner) return 0;
    CLinkLine* next = l->GetNextLink();
    CLinkLine* prev = l->GetPrevLink();
    // Levelling may have moved the start as well, so both neighbours need attention: the next one
    // takes the new end as its start, then the previous one is joined again. The comparisons with
    // l cover a segment that is its own neighbour.
    if (i == 1) {
        if (next && next != l && next->SetStartPoint(l->PointXYZ(1)) != 0) return 1;
        if (prev && prev != l) return prev->JoinTo(l) != 0 ? 1 : 0;
        return 0;
    }
    if (prev && prev != l && prev->SetEndPoint(l->PointXYZ(0), propagate) != 0) return 1;
    if (next && next != l) return l->JoinTo(next) != 0 ? 1 : 0;
    return 0;
}

// Used when the following segment pushes its start back onto this one. The next segment is not
// touched, and the previous one gets the levelled start with propagate 0, which keeps the change
// from running on round the contour.
int AxisRules::SetEndPoint(const CPoint3d& p, int propagate) const
{
    CLinkLine* l = m_link;
    if (l->m_num < 2 || p.DistanceTo(l->PointXYZ(0)) < kLinkMinLength) return 1;
    l->AssignPoint(l->m_num - 1, p);
    if (!propagate) return 0;
    Level(p);
    CLinkLine* prev = l->GetPrevLink();
    return (prev && prev != l) ? prev->SetEndPoint(l->PointXYZ(0), 0) : 0;
}

// Levels unconditionally and calls no neighbour, so a chain started by SetPoint ends here.
int AxisRules::SetStartPoint(const CPoint3d& p) const
{
    CLinkLine* l = m_link;
    if (l->m_num < 2 || p.DistanceTo(l->PointXYZ(1)) < kLinkMinLength) return 1;
    l->AssignPoint(0, p);
    Level(p);
    return 0;
}

int AxisRules::CheckDirection() const
{
    if (m_link->m_num < 2) return 0;
    // Ends at y = 5 and y = 5.00001 differ by 1e-5, which is over the tolerance, so a horizontal
    // segment gives 2. A segment with fewer than two records counts as correct.
    return std::fabs(Kept(m_link->PointXYZ(0)) - Kept(m_link->PointXYZ(1))) > 1e-6 ? 2 : 0;
}

// Without constraints the start decides the kept coordinate; with them the end does, once all have
// been enforced in list order. LinkToNextLine calls this on a neighbour to bring it up to date
// before intersecting it.
int AxisRules::ApplyConstraints(const CSystemCoord* cs) const
{
    const List list = m_link->GetConstraints();
    if (list.empty()) {
        Copy(0, 1);
        m_link->m_solved = 1;
        return 0;
    }
    for (CLinkConstraint* c : list)
        if (c->Enforce(cs) != 0) return 1;
    Copy(1, 0);
    return 0;
}

namespace {

bool HasAngle(const List& list)
{
    for (CLinkConstraint* c : list)
        if (c->GetKind() == CONSTR_ANGLE_CONST) return true;
    return false;
}

}  // namespace

int AxisRules::LinkToNext(const CSystemCoord* cs) const
{
    CLinkLine* l = m_link;
    // The owner's first segment has no solved predecessor to start from, so it takes the fuller
    // route that also looks at the neighbours.
    if (l->m_owner && l->GetIndexInOwner() == 0) return LinkToNextLine(cs);
    const List list = l->GetConstraints();
    if (list.empty()) {
        Copy(0, 1);
        l->m_solved = 1;
        return 0;
    }
    // The segment type already fixes the direction, so an angle constraint is refused with a
    // message before any constraint is enforced.
    if (HasAngle(list)) {
        ErrorBoxId(424);
        return 1;
    }
    for (CLinkConstraint* c : list)
        if (c->Enforce(cs) != 0) return 1;
    Copy(1, 0);
    l->Settle(list);
    CLinkLine* next = l->GetNextLink();
    return next ? l->ConnectNext(next) : 0;
}

// With a constant-coordinate constraint C the carrying line is known and the ends are found as
// crossings with it. Without C each end comes from a neighbour of fixed direction or from the
// segment's own constraint on that end.
int AxisRules::LinkToNextLine(const CSystemCoord* cs) const
{
    CLinkLine* l = m_link;
    List list = l->GetConstraints();
    if (list.empty()) {
        Copy(0, 1);
        l->m_solved = 1;
        return 0;
    }
    if (HasAngle(list)) {
        ErrorBoxId(424);
        return 1;
    }
    if (l->m_owner) {
        CLinkLine* bound = l->m_owner->GetConstrainedLink(l);
        // The associated link is relinked before this segment's ends are worked out, and a failure
        // there stops the pass. Excluding l avoids relinking the segment from within its own
        // solving.
        if (bound && bound != l && l->m_owner->RelinkLink(bound, cs) != 0) return 1;
    }
    CLinkConstraint* C = CLinkLine::TakeOutKind(list, ConstKind());
    List A, B;
    // Constraints on the start go to A and those on the end to B; others stay in list. Only A[0]
    // and B[0] place an end below. The iterator advances only in the else branch because erase
    // already returns the following element.
    for (auto it = list.begin(); it != list.end();) {
        const int index = (*it)->GetPointIndex();
        if (index == 0 || index == 1) {
            (index == 0 ? A : B).push_back(*it);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    CLinkLine* next = l->GetNextLink();
    CLinkLine* prev = l->GetPrevLink();
    if (next == l) next = nullptr;
    if (prev == l) prev = nullptr;
    CPoint3d x, x2;
    if (!C) {
        // The end: along the next segment's fixed direction, or by B.
        if (next && next->HasAngleConstraint()) {
            LINE_2P line;
            if (!B.empty()) {
                if (B[0]->GetLocusLine(line, cs) != 0) return 1;
            } else {
                line.Set(l->PointXYZ(0), l->PointXYZ(1));
            }
            // The neighbour must hold its own direction before it is intersected. If it is
            // vertical at x = 8 and the line here is y = 5, the end goes to (8,5). Any count other
            // than 1 leaves the end in place.
            next->ApplyConstraints(cs);
            if (next->IntersectLine2D(line, x, x2) == 1 && SetPoint(1, x, 1) != 0) return 1;
        } else if (!B.empty() && B[0]->Enforce(cs) != 0) {
            return 1;
        }
        // The start likewise with the previous segment, or by A.
        if (prev && prev->HasAngleConstraint()) {
            LINE_2P line;
            if (!A.empty()) {
                if (A[0]->GetLocusLine(line, cs) != 0) return 1;
            } else {
                // Read after the end was handled, so a move made above is already included in this
                // line.
                line.Set(l->PointXYZ(0), l->PointXYZ(1));
            }
            prev->ApplyConstraints(cs);
            if (prev->IntersectLine2D(line, x, x2) == 1 && SetPoint(0, x, 1) != 0) return 1;
        } else if (!A.empty() && A[0]->Enforce(cs) != 0) {
            return 1;
        }
    } else {
        LINE_2P L;
        if (C->Enforce(cs) != 0 || C->GetLocusLine(L, cs) != 0) return 1;
        if (!A.empty()) {
            LINE_2P la;
            if (A[0]->GetLocusLine(la, cs) != 0) return 1;
            // IntersectLines reports a crossing with 0, whereas IntersectLine2D returns a count.
            // With C at y = 5, A on x = 2 and B on x = 9, the segment becomes (2,5)-(9,5).
            if (la.IntersectLines(L, &x) == 0 && SetPoint(0, x, 1) != 0) return 1;
        }
        if (!B.empty()) {
            LINE_2P lb;
            if (B[0]->GetLocusLine(lb, cs) != 0) return 1;
            if (lb.IntersectLines(L, &x) == 0 && SetPoint(1, x, 1) != 0) return 1;
        }
        // Runs after A and B, so a corner with a neighbour of fixed direction replaces the end
        // they gave. The crossing lies on L already, hence propagate 0: no levelling and no
        // neighbour moved.
        if (next && next->HasStartAngleConstraint()) {
            next->ApplyConstraints(cs);
            if (next->IntersectLine2D(L, x, x2) == 1 && SetPoint(1, x, 0) != 0) return 1;
        }
        if (prev && prev->HasEndAngleConstraint()) {
            prev->ApplyConstraints(cs);
            if (prev->IntersectLine2D(L, x, x2) == 1 && SetPoint(0, x, 0) != 0) return 1;
        }
    }
    // In a closed contour the last segment must end where this one starts. This waits until the
    // start has its final position.
    if (l->m_owner && l->m_owner->IsClosed()) {
        CLinkLine* last = l->m_owner->GetLastLink();
        if (last && last != l && last->SetEndPoint(l->PointXYZ(0), 1) != 0) return 1;
    }
    // The list was taken apart above; it is put together again so that Settle also receives C and
    // the constraints in A and B.
    List all = list;
    if (C) all.push_back(C);
    all.insert(all.end(), A.begin(), A.end());
    all.insert(all.end(), B.begin(), B.end());
    l->Settle(all);
    return next ? l->ConnectNext(next) : 0;
}

// End 0 works with the previous arc and end 1 with the next. Side 1 selects the point above or to
// the right, any other value the opposite one. The segment moves first, then the arc's end (record
// 2) or start (record 0) follows to the same point.
int AxisRules::MakeTangentToPrev(int end, int side) const
{
    CLinkLine* l = m_link;
    if (end != 0 && end != 1) return 1;
    CLinkLine* arc = end == 0 ? l->GetPrevLink() : l->GetNextLink();
    if (!IsArc(arc)) return 1;
    CPoint3d positive, negative;
    Candidates(arc, positive, negative);
    if (SetPoint(end, side == 1 ? positive : negative, 1) != 0) return 1;
    return arc->SetPoint(end == 0 ? 2 : 0, l->PointXYZ(end), 1);
}

CLinkConstraint* AxisRules::MakeTangentToPrevArc(const CSelectPrim& prim) const
{
    CLinkLine* l = m_link;
    const int end = prim.Index == 1 ? 1 : 0;
    CLinkLine* arc = end == 0 ? l->GetPrevLink() : l->GetNextLink();
    if (!IsArc(arc)) return nullptr;
    // Created before any geometry moves, so a failure here changes nothing. Later failures discard
    // the constraint; on success the caller takes ownership.
    std::unique_ptr<CLinkConstraint> c(MakeLinkConstraint(CONSTR_TANTO_CR, prim));
    if (!c) return nullptr;
    CPoint3d positive, negative;
    Candidates(arc, positive, negative);
    const CPoint3d here = l->PointXYZ(end);
    // The nearer candidate wins and a tie goes to the positive one. For a horizontal segment,
    // centre (5,5), R = 2 and an end at (6,6), the distances are about 1.41 to (5,7) and 3.16 to
    // (5,3), so (5,7) is taken.
    const bool takePositive = positive.DistanceTo(here) <= negative.DistanceTo(here);
    if (takePositive) c->SetSide(1);
    if (SetPoint(end, takePositive ? positive : negative, 1) != 0) return nullptr;
    if (arc->SetPoint(end == 0 ? 2 : 0, l->PointXYZ(end), 1) != 0) return nullptr;
    return c.release();
}

}  // namespace

// ---- The two classes ---------------------------------------------------------------------

#define VEXO_AXIS_SEGMENT(Class, Vertical, TypeCode)                                                        \
    Class::Class() = default;                                                                               \
    Class::Class(const CPoint3d& p1, const CPoint3d& p2) : CLinkLine(p1, p2) {}                             \
    Class::Class(const CLinkLine& other) : CLinkLine(other) { m_num = std::min(m_num, 2); }                 \
    CLinkLine* Class::Clone() const                                                                         \
    {                                                                                                       \
        CLinkLine* copy = new (std::nothrow) Class(*this);                                                  \
        if (!copy) ErrorBoxId(323);                                                                         \
        return copy;                                                                                        \
    }                                                                                                       \
    int Class::GetType() const { return TypeCode; }                                                         \
    int Class::SetPoint(int i, const CPoint3d& p, int propagate)                                            \
    {                                                                                                       \
        return AxisRules(this, Vertical).SetPoint(i, p, propagate);                                         \
    }                                                                                                       \
    int Class::SetEndPoint(const CPoint3d& p, int propagate)                                                \
    {                                                                                                       \
        return AxisRules(this, Vertical).SetEndPoint(p, propagate);                                         \
    }                                                                                                       \
    int Class::SetStartPoint(const CPoint3d& p) { return AxisRules(this, Vertical).SetStartPoint(p); }      \
    int Class::LinkToNext(const CSystemCoord* cs) { return AxisRules(this, Vertical).LinkToNext(cs); }      \
    int Class::LinkToNextLine(const CSystemCoord* cs) { return AxisRules(this, Vertical).LinkToNextLine(cs); } \
    int Class::CheckDirection() const { return AxisRules(const_cast<Class*>(this), Vertical).CheckDirection(); } \
    CLinkConstraint* Class::MakeTangentToPrevArc(const CSelectPrim& prim)                                   \
    {                                                                                                       \
        return AxisRules(this, Vertical).MakeTangentToPrevArc(prim);                                        \
    }                                                                                                       \
    int Class::MakeTangentToPrev(int end, int side) { return AxisRules(this, Vertical).MakeTangentToPrev(end, side); } \
    int Class::HasAngleConstraint() { return 1; }                                                           \
    int Class::ApplyConstraints(const CSystemCoord* cs) { return AxisRules(this, Vertical).ApplyConstraints(cs); }

// The flag selects the kept coordinate: false for y, true for x. Construction from another link
// caps the record count at 2. HasAngleConstraint returns 1 even with no constraints, which makes a
// neighbouring axis segment intersect this one in LinkToNextLine. Clone reports a failed
// allocation and returns null.
VEXO_AXIS_SEGMENT(CLinkLineHor, false, LINK_HOR)
VEXO_AXIS_SEGMENT(CLinkLineVert, true, LINK_VERT)
