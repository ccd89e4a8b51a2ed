// CLinkLine: re-placing a straight segment against the constraints that bind
// it and against its neighbours. Every routine answers 0 when the segment was
// placed and 1 when it was not; a successful one settles the constraints it
// used (marks updated those that nothing waiting will still move) and marks
// the segment solved when all of them settled.
#include "curves/segments/linkline.h"

#include "curves/segments/linkgeom.h"
#include "geometry/line2p.h"
#include "geometry/systemcoord.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>

namespace {

using List = std::vector<CLinkConstraint*>;

// Accepts null, so a neighbour that doesn't exist simply isn't an arc and callers needn't test
// first.
bool IsArc(const CLinkLine* link) { return link && link->GetType() == LINK_ARC; }

bool HasKind(const List& list, short kind)
{
    return std::any_of(list.begin(), list.end(), [kind](CLinkConstraint* c) { return c->GetKind() == kind; });
}

// The first constraint of a kind in list order, taken out of the list.
CLinkConstraint* TakeFirst(List& list, short kind)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->GetKind() == kind) {
            // The pointer is saved before the erase, which invalidates the iterator. Later
            // constraints of the same kind stay in the list, unlike with TakeOutKind.
            CLinkConstraint* c = *it;
            list.erase(it);
            return c;
        }
    return nullptr;
}

// Where two locus lines meet; false when they are parallel.
bool Meet(const LINE_2P& a, const LINE_2P& b, CPoint3d& x) { return a.IntersectLines(b, &x) == 0; }

// Of one or two crossings, the one nearer to p (the first when equally near).
CPoint3d Nearer(int n, const CPoint3d& x1, const CPoint3d& x2, const CPoint3d& p)
{
    // The count is tested first, so x2 isn't read when there is only one crossing and it may be
    // unset.
    return (n >= 2 && x2.DistanceTo(p) < x1.DistanceTo(p)) ? x2 : x1;
}

}  // namespace

// ---- Settling ----------------------------------------------------------------------

CLinkConstraint* CLinkLine::TakeOutKind(std::vector<CLinkConstraint*>& list, short kind)
{
    // Removes every constraint of the kind but returns only the last: from angle1, length, angle2
    // the list keeps length and the answer is angle2. The constraints themselves are not deleted,
    // as the list only points to them.
    CLinkConstraint* last = nullptr;
    for (auto it = list.begin(); it != list.end();) {
        if ((*it)->GetKind() == kind) {
            last = *it;
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    return last;
}

// Goes through the whole list even after an unsettled constraint, so that every settled one gets
// its mark. An empty list answers 1.
int CLinkLine::SettleList(const std::vector<CLinkConstraint*>& list)
{
    int all = 1;
    for (CLinkConstraint* c : list) {
        if (c->IsSettled())
            c->SetUpdated(1);
        else
            all = 0;
    }
    return all;
}

// Only ever sets m_solved; an unsettled list leaves the flag as it was.
int CLinkLine::Settle(const std::vector<CLinkConstraint*>& list)
{
    const int all = SettleList(list);
    if (all) m_solved = 1;
    return all;
}

namespace {

// The segment's constraints for one link. Touch constraints are enforced
// first and leave the list (their Enforce marks them updated); the result
// is 1 when one of them failed.
int TakeOutTouches(List& list, const CSystemCoord* cs)
{
    // Runs backwards because an erase shifts the entries after it, and those have been visited
    // already. On a failure, the touches enforced before it are already out of the list.
    for (size_t k = list.size(); k-- > 0;) {
        if (list[k]->GetKind() != CONSTR_TOUCH) continue;
        if (list[k]->Enforce(cs) != 0) return 1;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
    }
    return 0;
}

// A touch constraint already enforced in this pass does not take part in
// the locus intersections of the routines the link hands on to.
List SolvingList(const CLinkLine* link)
{
    // This is a copy, so callers can erase from it freely without taking constraints off the
    // segment.
    List list = link->GetConstraints();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](CLinkConstraint* c) { return c->GetKind() == CONSTR_TOUCH && c->IsUpdated(); }),
               list.end());
    return list;
}

}  // namespace

// ---- Linking -------------------------------------------------------------------------

int CLinkLine::LinkToNext(const CSystemCoord* cs)
{
    // Chooses the routine that suits the position in the chain, the next link and the kinds of
    // constraint. What remains is a segment whose end is bound by one or more loci, and that is
    // placed here.
    if (m_owner && GetIndexInOwner() == 0) return LinkToNextLine(cs);
    CLinkLine* next = GetNextLink();
    if (IsArc(next)) return LinkToNextArc(cs);
    // A Bezier neighbour puts no demand on this end, so the segment counts as solved without
    // looking at its constraints.
    if (next && next->GetType() == LINK_BEZIER) {
        m_solved = 1;
        return 0;
    }
    List list = SolvingList(this);
    if (TakeOutTouches(list, cs) != 0) return 1;
    if (list.empty()) {
        m_solved = 1;
        return 0;
    }
    // The angle is tested before the length, so a segment that has both is handed to LinkToPrev.
    if (HasKind(list, CONSTR_ANGLE_CONST)) return LinkToPrev(cs);
    if (HasKind(list, CONSTR_LENGTH_CONST)) return LinkThroughCircle(cs);

    LINE_2P l1;
    if (list[0]->GetLocusLine(l1, cs) != 0) return 1;
    // Two loci fix the end at their meeting point: x = 5 and y = 2 give (5,2). Parallel loci leave
    // the end where it is without counting as a failure. Constraints after the second aren't used
    // for the position.
    if (list.size() >= 2) {
        LINE_2P l2;
        if (list[1]->GetLocusLine(l2, cs) != 0) return 1;
        CPoint3d x;
        if (Meet(l1, l2, x) && SetPoint(1, x, 1) != 0) return 1;
    } else {
        int r = 0;
        // One locus leaves the end free to slide. If the next segment has a bound direction, that
        // is applied first and the end goes where its line crosses the locus; without a single
        // crossing the constraint is enforced alone.
        if (next && next->HasAngleConstraint()) {
            next->ApplyConstraints(cs);
            CPoint3d x, x2;
            if (next->IntersectLine2D(l1, x, x2) == 1)
                r = SetPoint(1, x, 1);
            else
                r = list[0]->Enforce(cs);
        } else {
            r = list[0]->Enforce(cs);
        }
        if (r != 0) return 1;
    }
    Settle(list);
    return next ? ConnectNext(next) : 0;
}

// Link routine for the first segment of a chain, which LinkToNext sends here. It enforces the
// constraints one after another and then brings the dependent links, the next one and, in a closed
// contour, the last one into line.
int CLinkLine::LinkToNextLine(const CSystemCoord* cs)
{
    CLinkLine* next = GetNextLink();
    if (IsArc(next)) return LinkToArc(cs);
    List list = SolvingList(this);
    if (TakeOutTouches(list, cs) != 0) return 1;
    if (list.empty()) {
        m_solved = 1;
        return 0;
    }
    if (HasKind(list, CONSTR_ANGLE_CONST)) return LinkToPrev(cs);
    // Stops at the first constraint that fails; the effect of those enforced before it remains.
    for (CLinkConstraint* c : list)
        if (c->Enforce(cs) != 0) return 1;
    if (m_owner) {
        CLinkLine* bound = m_owner->GetConstrainedLink(this);
        // The test against this segment keeps the owner from relinking the one being placed.
        if (bound && bound != this && m_owner->RelinkLink(bound, cs) != 0) return 1;
    }
    Settle(list);
    if (next && ConnectNext(next) != 0) return 1;
    if (m_owner && m_owner->IsClosed()) {
        CLinkLine* last = m_owner->GetLastLink();
        // In a closed contour the last segment ends at this start, which may just have moved, so
        // its end has to follow.
        if (last && last != this && last->SetEndPoint(PointXYZ(0), 1) != 0) return 1;
    }
    return 0;
}

// Places a first segment that has an angle constraint. The angle gives the line L; the other
// constraints are divided into A for the start and B for the end, and each end is put on its loci
// and L. Without an angle constraint it answers 1.
int CLinkLine::SolveLinks(const CSystemCoord* cs)
{
    List list = SolvingList(this);
    if (list.empty()) return 1;
    CLinkConstraint* angle = TakeOutKind(list, CONSTR_ANGLE_CONST);
    if (!angle) return 1;
    if (angle->Enforce(cs) != 0) return 1;
    LINE_2P L;
    // The locus is read after Enforce, so L belongs to the segment as the angle has just placed
    // it.
    if (angle->GetLocusLine(L, cs) != 0) return 1;
    // Constraints with any other point index stay in list: they don't take part in the placing but
    // are still counted when settling.
    List A, B;
    for (auto it = list.begin(); it != list.end();) {
        const int index = (*it)->GetPointIndex();
        if (index == 0 || index == 1) {
            (index == 0 ? A : B).push_back(*it);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    const int angleIndex = angle->GetPointIndex();
    CLinkLine* next = GetNextLink();
    CLinkLine* prev = GetPrevLink();
    // An angle held at the end leaves room for a neighbour with a bound direction. If an end has
    // no constraint of its own, it goes where L crosses that neighbour's line; the next segment is
    // tried first, then the previous one.
    if (angleIndex == 1) {
        CPoint3d x, x2;
        if (B.empty() && next && next->HasStartAngleConstraint()) {
            next->ApplyConstraints(cs);
            if (next->IntersectLine2D(L, x, x2) == 1 && SetPoint(1, x, 1) != 0) return 1;
        } else if (A.empty() && prev && prev->HasEndAngleConstraint()) {
            prev->ApplyConstraints(cs);
            if (prev->IntersectLine2D(L, x, x2) == 1 && SetPoint(0, x, 1) != 0) return 1;
        }
    }
    if (A.size() == 1) {
        if (angleIndex == 1) {
            // Enforcing the start constraint may move the segment off its angle, so the angle is
            // enforced again after it. Swapping the two would lose it.
            if (A[0]->Enforce(cs) != 0 || angle->Enforce(cs) != 0) return 1;
        } else {
            LINE_2P la;
            if (A[0]->GetLocusLine(la, cs) != 0) return 1;
            CPoint3d x;
            if (Meet(la, L, x) && SetPoint(0, x, 1) != 0) return 1;
        }
    } else if (A.size() >= 2) {
        LINE_2P l1, l2;
        if (A[0]->GetLocusLine(l1, cs) != 0 || A[1]->GetLocusLine(l2, cs) != 0) return 1;
        CPoint3d x;
        if (Meet(l1, l2, x) && SetPoint(0, x, 1) != 0) return 1;
        // The start was set from its own two loci without regard to L, so the angle must be
        // restored.
        if (angleIndex == 1 && angle->Enforce(cs) != 0) return 1;
    }
    if (!B.empty()) {
        CPoint3d x;
        bool met = false;
        // One end constraint meets L, which keeps the direction. Two of them fix the end by
        // themselves, and an angle held at the start is then enforced again.
        if (B.size() == 1) {
            LINE_2P lb;
            if (B[0]->GetLocusLine(lb, cs) != 0) return 1;
            met = Meet(lb, L, x);
        } else {
            LINE_2P l1, l2;
            if (B[0]->GetLocusLine(l1, cs) != 0 || B[1]->GetLocusLine(l2, cs) != 0) return 1;
            met = Meet(l1, l2, x);
        }
        if (met && SetPoint(1, x, 1) != 0) return 1;
        if (angleIndex == 0 && angle->Enforce(cs) != 0) return 1;
    }
    // The parts are put together again, because the segment is solved only if the angle and both
    // groups have settled, not just what was left over.
    List all = list;
    all.push_back(angle);
    all.insert(all.end(), A.begin(), A.end());
    all.insert(all.end(), B.begin(), B.end());
    Settle(all);
    if (next && JoinTo(next) != 0) return 1;
    if (m_owner && m_owner->IsClosed()) {
        CLinkLine* last = m_owner->GetLastLink();
        if (last && last != this && last->SetEndPoint(PointXYZ(0), 1) != 0) return 1;
    }
    return 0;
}

// Places the end of a segment with an angle constraint and then joins both neighbours to it. The
// first segment has none before it and goes to SolveLinks; an angle together with CONSTR_TANTO_CR
// goes to ApplyAngleAndTangency.
int CLinkLine::LinkToPrev(const CSystemCoord* cs)
{
    if (m_owner && GetIndexInOwner() == 0) return SolveLinks(cs);
    List list = SolvingList(this);
    if (HasKind(list, CONSTR_TANTO_CR)) return ApplyAngleAndTangency(cs);
    if (list.empty()) return 1;
    CLinkConstraint* angle = TakeOutKind(list, CONSTR_ANGLE_CONST);
    if (!angle || angle->Enforce(cs) != 0) return 1;
    LINE_2P L;
    if (angle->GetLocusLine(L, cs) != 0) return 1;
    // With exactly one other constraint the end goes where its locus meets the angle's line.
    // Otherwise the segment stays as Enforce left it.
    if (list.size() == 1) {
        LINE_2P lo;
        if (list[0]->GetLocusLine(lo, cs) != 0) return 1;
        CPoint3d x;
        if (Meet(lo, L, x) && SetPoint(1, x, 1) != 0) return 1;
    }
    int all = 1;
    if (angle->IsSettled())
        angle->SetUpdated(1);
    else
        all = 0;
    // SettleList must stand on the left: behind a false all it would be skipped, and settled
    // constraints would miss their mark.
    if (SettleList(list) && all) m_solved = 1;
    CLinkLine* next = GetNextLink();
    if (next && JoinTo(next) != 0) return 1;
    CLinkLine* prev = GetPrevLink();
    return prev ? prev->JoinTo(this) : 0;
}

namespace {

// The shared tail of the two arc links: settle, then put the end on the
// first constraint's locus where it meets the next arc and join the arc.
int LinkEndToArc(CLinkLine* self, const CSystemCoord* cs, bool checkCount, short stopKind)
{
    // SolvingList drops only touches that are already updated, so a touch still waiting is
    // enforced below along with the others.
    List list = SolvingList(self);
    if (list.empty()) {
        self->m_solved = 1;
        return 0;
    }
    if (HasKind(list, CONSTR_ANGLE_CONST))
        return HasKind(list, CONSTR_TANTO_CR) ? self->ApplyAngleAndTangency(cs) : self->LinkToPrev(cs);
    for (CLinkConstraint* c : list)
        if (c->Enforce(cs) != 0) return 1;
    if (CLinkLine::SettleList(list)) self->m_solved = 1;
    CLinkLine* arc = self->GetNextLink();
    if (self->GetType() == LINK_BEZIER || !arc) return 0;
    // The arc itself already binds the shared point, so two constraints on this end leave no
    // freedom to slide along the arc.
    if (checkCount && self->m_owner && self->m_owner->CountPointConstraints(self, 1) >= 2) {
        ErrorBoxId(424);
        return 1;
    }
    // The two callers pass different kinds: LinkToNextArc stops at CONSTR_TANTO2, LinkToArc at
    // CONSTR_TANTO_CR. Enforcing that constraint was all that was needed.
    if (list[0]->GetKind() == stopKind) return 0;
    LINE_2P L;
    if (list[0]->GetLocusLine(L, cs) != 0) return 1;
    CPoint3d x1, x2;
    const int n = arc->IntersectLine2D(L, x1, x2);
    if (n <= 0) {
        ErrorBoxId(363);
        return 1;
    }
    // Taking the nearer crossing keeps the end from jumping across the arc: with the end at (9,1)
    // and crossings at (10,0) and (-10,0) it moves to (10,0).
    const CPoint3d x = Nearer(n, x1, x2, self->PointXYZ(1));
    if (self->SetPoint(1, x, 1) != 0) return 1;
    // The arc's start gets the same point as the segment's end, which keeps the two joined.
    return arc->SetPoint(0, x, 1);
}

}  // namespace

// Differs from LinkToArc in refusing an end that has two or more point constraints.
int CLinkLine::LinkToNextArc(const CSystemCoord* cs)
{
    if (m_owner && GetIndexInOwner() == 0) return LinkToArc(cs);
    return LinkEndToArc(this, cs, true, CONSTR_TANTO2);
}

int CLinkLine::LinkToArc(const CSystemCoord* cs) { return LinkEndToArc(this, cs, false, CONSTR_TANTO_CR); }

// The length keeps the end on a circle of radius R about the start. A second constraint, or the
// line of a next segment with a bound direction, picks the point on it; without either, the length
// is enforced along the present direction.
int CLinkLine::LinkThroughCircle(const CSystemCoord* cs)
{
    List list = SolvingList(this);
    if (list.empty()) {
        m_solved = 1;
        return 0;
    }
    CLinkConstraint* length = TakeOutKind(list, CONSTR_LENGTH_CONST);
    if (!length) return 1;
    double R = 0.0;
    length->GetTargetValue(R);
    const CPoint3d centre = PointXYZ(0);
    // Remembered before the next segment is adjusted, so the choice between two crossings rests on
    // where the end stood at the outset.
    const CPoint3d end = PointXYZ(1);
    CLinkLine* next = GetNextLink();
    if (!list.empty()) {
        LINE_2P lo;
        if (list[0]->GetLocusLine(lo, cs) != 0) return 1;
        CPoint3d x1, x2;
        const int n = CircleCrossSegment(centre, R, lo, x1, x2);
        // With the start at (0,0), R = 5 and a locus on x = 3 the crossings are (3,4) and (3,-4);
        // an end at (3,1) takes (3,4). If the circle misses the locus, the end isn't moved.
        if (n > 0 && SetPoint(1, Nearer(n, x1, x2, end), 1) != 0) return 1;
    } else {
        bool placed = false;
        if (next && next->HasAngleConstraint()) {
            next->ApplyConstraints(cs);
            LINE_2P nl;
            nl.Set(next->PointXYZ(0), next->PointXYZ(1));
            CPoint3d x1, x2;
            const int n = CircleCrossLine(centre, R, nl, x1, x2);
            if (n > 0) {
                if (SetPoint(1, Nearer(n, x1, x2, end), 1) != 0) return 1;
                placed = true;
            }
        }
        if (!placed && length->Enforce(cs) != 0) return 1;
    }
    // The length constraint is met now, so it counts as settled whatever
    // else waits: asked again, it could keep the segment pending for ever
    // and the whole sketch would end as not determined.
    length->SetUpdated(1);
    // The length was taken out of the list and marked above, so only the others decide. An empty
    // list marks the segment solved.
    Settle(list);
    return next ? ConnectNext(next) : 0;
}

// Places a segment with a given angle that touches a neighbouring arc: the touching end goes to
// the point of the arc where the tangent has that angle, and the other end is squared onto the
// tangent. Both constraints, an owner and an arc on that side are required.
int CLinkLine::ApplyAngleAndTangency(const CSystemCoord* cs)
{
    if (!m_owner || m_num < 2) return 1;
    List list = SolvingList(this);
    CLinkConstraint* angle = TakeFirst(list, CONSTR_ANGLE_CONST);
    CLinkConstraint* tangency = TakeFirst(list, CONSTR_TANTO_CR);
    if (!angle || !tangency) return 1;
    // Index 1 means that the arc follows this segment; any other index counts as the start, where
    // the arc comes before it.
    const int end = tangency->GetPointIndex() == 1 ? 1 : 0;
    CLinkLine* arc = end == 0 ? GetPrevLink() : GetNextLink();
    if (!IsArc(arc)) return 1;
    LINE_2P L;
    if (angle->GetLocusLine(L, cs) != 0) return 1;
    int f = SettleList(list);
    if (angle->IsSettled())
        angle->SetUpdated(1);
    else
        f = 0;
    if (tangency->IsSettled()) {
        tangency->SetUpdated(1);
        // The flag f gathers the other constraints and the angle, so the segment is solved only
        // when these and the tangency have all settled.
        if (f) m_solved = 1;
    }
    const double len = std::hypot(L.p2.x - L.p1.x, L.p2.y - L.p1.y);
    // Guards the division below against a locus whose two points coincide in plan.
    if (len < 1e-9) return 1;
    const double nx = (L.p1.y - L.p2.y) / len, ny = (L.p2.x - L.p1.x) / len;
    // Side 1 reverses the normal and so picks the opposite point of the circle. For L along the x
    // axis, a centre at (4,6) and radius 2, side 1 touches at (4,4) and another side at (4,8).
    const double R = arc->GetRadius() * (tangency->GetSide() == 1 ? -1.0 : 1.0);
    const CPoint3d c = arc->PointXYZ(1);
    const CPoint3d t(c.x + nx * R, c.y + ny * R, c.z);
    // The coordinates are written directly instead of through SetPoint, so nothing spreads to the
    // neighbours yet; the arc is told at the end.
    CPoint5d* touching = GetPoint(end);
    touching->x = t.x;
    touching->y = t.y;
    touching->z = t.z;
    LINE_2P parallel, perp;
    const CPoint3d other = PointXYZ(1 - end);
    // The other end goes to the foot of its perpendicular on the tangent. In the example with side
    // 1, an end at (12,1) moves to (12,4), which gives the segment the angle of L and keeps it
    // near its old place.
    if (L.LineAtAngle(t, 0.0, parallel) == 0 && L.Perpendicular(other, perp) == 0) {
        CPoint3d x;
        if (Meet(parallel, perp, x)) {
            CPoint5d* o = GetPoint(1 - end);
            o->x = x.x;
            o->y = x.y;
            o->z = x.z;
        }
    }
    // The arc holds its start, centre and end as points 0, 1 and 2, so an arc before this segment
    // gets the touching point as its end and one after it as its start.
    return arc->SetPoint(end == 0 ? 2 : 0, t, 1);
}

// ---- Angle constraints -----------------------------------------------------------------

int CLinkLine::HasAngleConstraint() { return HasKind(GetConstraints(), CONSTR_ANGLE_CONST) ? 1 : 0; }

namespace {

// Returns the first angle constraint in list order. The three methods below look at that one only
// and ignore later ones.
CLinkConstraint* FirstAngle(const CLinkLine* link)
{
    for (CLinkConstraint* c : link->GetConstraints())
        if (c->GetKind() == CONSTR_ANGLE_CONST) return c;
    return nullptr;
}

}  // namespace

int CLinkLine::HasStartAngleConstraint()
{
    CLinkConstraint* c = FirstAngle(this);
    return c && c->GetPointIndex() == 0 ? 1 : 0;
}

int CLinkLine::HasEndAngleConstraint()
{
    CLinkConstraint* c = FirstAngle(this);
    return c && c->GetPointIndex() == 1 ? 1 : 0;
}

// Enforces the angle constraint and no other kind, which neighbours rely on to fix this segment's
// line before crossing it. Having none counts as success.
int CLinkLine::ApplyConstraints(const CSystemCoord* cs)
{
    CLinkConstraint* c = FirstAngle(this);
    return c ? c->Enforce(cs) : 0;
}

// A plain segment may run in any direction, so there is nothing to refuse.
int CLinkLine::CheckDirection() const { return 0; }
