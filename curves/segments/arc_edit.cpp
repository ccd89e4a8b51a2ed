// The arc inside its sketch: solving against its constraints, tangency to
// straight and arc neighbours, fillets with the next segment and plane
// sections.
#include "curves/figures/contour.h"
#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/arcmath.h"
#include "curves/segments/bezier.h"
#include "curves/segments/segbuffer.h"
#include "curves/segments/spline.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/plane.h"
#include "geometry/report.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Both ids go to GeoErrorId: 363 when a tangency construction has no solution, 377 when a fillet
// of the asked radius does not fit between two segments.
constexpr UINT kStrImpossible = 363;  // "Невозможная геометрия"
constexpr UINT kStrNoRadius = 377;    // "Невозможно построить Радиус!"
const char* const kNoTangencyPair = "Not found link of tanto!";

bool IsArcLink(const CLinkLine* l) { return l && l->GetType() == LINK_ARC; }

// A vector too short to normalise gives a default point instead of a division by nearly zero.
CPoint3d Unit(const CPoint3d& v)
{
    const double len = v.Length();
    return IsUsableLength(len) ? v * (1.0 / len) : CPoint3d();
}

// The plan line through a straight segment's two points.
LINE_2P LineOf(const CLinkLine* l) { return LINE_2P(l->PointXYZ(0), l->PointXYZ(l->GetPointCount() - 1)); }

// Centres of circles of radius R touching two circles; each locus radius
// is |Ri - R| from inside, Ri + R from outside. Of two solutions the one on
// the given side of the line c1 -> c2, else the other.
bool TangentCircleCentre(const CPoint3d& c1, double r1, bool inside1, const CPoint3d& c2, double r2,
                         bool inside2, double R, int side, CPoint3d& centre)
{
    // A centre at distance l1 from c1 puts the new circle in touch with the first one. With r1 =
    // 10 and R = 3 that is 7 from inside and 13 from outside. The absolute value covers a new
    // circle larger than the old: r1 = 3 and R = 10 also give 7, and the new circle then surrounds
    // the old one.
    const double l1 = inside1 ? std::fabs(r1 - R) : r1 + R;
    const double l2 = inside2 ? std::fabs(r2 - R) : r2 + R;
    CPoint3d pts[2];
    const int n = CircleCrossCircle(c1, l1, c2, l2, pts);
    if (n == 0) return false;
    centre = pts[0];
    if (n == 2) {
        LINE_2P axis(c1, c2);
        // The second solution is taken only when the first is off the asked side and the second is
        // on it. If neither matches, the first stays, so a side value that fits no candidate still
        // gives a centre.
        if (axis.Side(pts[0]) != side && axis.Side(pts[1]) == side) centre = pts[1];
    }
    return true;
}

// The centre of the circle of radius R touching the circle (c1, r1) (from
// inside when inside is set) and the line on the given side (1 left of it);
// the second of two solutions when second is set.
bool CentreTouchingCircleAndLine(const CPoint3d& c1, double r1, bool inside, const LINE_2P& line, int side,
                                 bool second, double R, CPoint3d& centre)
{
    // Only x and y count here. The vector (-dy, dx) points to the left of p1 -> p2: for a line
    // (0,0) -> (10,0) with R = 2 and side 1, k is 0.2 and the shift is (0, 2). Any side other than
    // 1 shifts to the right.
    CPoint3d a = line.p1, b = line.p2;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (!IsUsableLength(len)) {
        GeoErrorId(362);
        return false;
    }
    // Shift the line by R towards the chosen side.
    const double k = (side == 1 ? R : -R) / len;
    const CPoint3d shift(-dy * k, dx * k, 0);
    CPoint3d pts[2];
    // The wanted centre lies R away from the line, thus on the shifted line, and at the touching
    // distance from c1. Crossing that line with that circle meets both conditions at once.
    const int n = CircleCrossLine(c1, inside ? std::fabs(r1 - R) : r1 + R, a + shift, b + shift, pts);
    if (n == 0) {
        GeoErrorId(kStrImpossible);
        return false;
    }
    // A single solution is used whatever the flag says, so asking for the second one does not fail
    // when the shifted line just touches the circle.
    centre = (second && n == 2) ? pts[1] : pts[0];
    return true;
}

// The line is taken as endless: f may be negative or exceed the length of the segment, and the
// foot then lies beyond its end points.
CPoint3d FootOnLine(const LINE_2P& line, const CPoint3d& p)
{
    CPoint3d u;
    UnitDirection(line.p1, line.p2, u);
    const double f = (p - line.p1).Dot(u);
    return line.p1 + u * f;
}

}  // namespace

// ---- Solving ----------------------------------------------------------------------------

int CArc::LinkToNext(const CSystemCoord* cs)
{
    // The first segment of a contour takes the longer route, which also relinks its constrained
    // partner and closes the contour. Other arcs enforce their own constraints and then join their
    // end to the next segment.
    if (m_owner && GetIndexInOwner() == 0) return LinkToNextLine(cs);
    const std::vector<CLinkConstraint*> list = GetConstraints();
    if (list.empty()) {
        m_solved = 1;
        return 0;
    }
    // The first constraint that fails ends the solving before Settle and before the next segment
    // is touched. What earlier constraints in the list have already moved stays moved.
    for (CLinkConstraint* c : list)
        if (c && c->Enforce(cs) != 0) return 1;
    Settle(list);
    const int i = GetIndexInOwner();
    CLinkLine* next = (m_owner && i >= 0) ? m_owner->GetLink(i + 1) : nullptr;
    return next ? JoinTo(next) : 0;
}

// Works in three stages: own constraints, then the segment the owner names as constrained to this
// one, then the closing of the contour. A failure in the first two returns at once, so the closing
// starts from a first segment that has met its constraints.
int CArc::LinkToNextLine(const CSystemCoord* cs)
{
    const std::vector<CLinkConstraint*> list = GetConstraints();
    if (list.empty()) {
        m_solved = 1;
        return 0;
    }
    for (CLinkConstraint* c : list)
        if (c && c->Enforce(cs) != 0) return 1;
    if (m_owner) {
        // The owner may name this very arc; the test keeps it from being relinked again from
        // inside its own solving.
        CLinkLine* q = m_owner->GetConstrainedLink(this);
        if (q && q != this && m_owner->RelinkLink(q, cs) != 0) return 1;
    }
    Settle(list);
    if (!m_owner || !m_owner->IsClosed()) return 0;
    CLinkLine* last = m_owner->GetLastLink();
    int rc = 0;
    // The last segment is brought onto the start of this arc first, with propagation on. The pass
    // below runs without propagation, because it visits the joints itself: with four segments k
    // goes 2, 1, 0. A failed joint is remembered in rc but does not stop the remaining ones.
    if (last && last != this) rc = last->SetEndPoint(PointXYZ(0), 1);
    // From the last segment backwards each end goes onto the next start.
    for (int k = m_owner->GetLinkCount() - 2; k >= 0; --k) {
        CLinkLine* a = m_owner->GetLink(k);
        CLinkLine* b = m_owner->GetLink(k + 1);
        if (a && b && a->SetEndPoint(b->PointXYZ(0), 0) != 0) rc = 1;
    }
    return rc ? 1 : 0;
}

// ---- Tangency at one end ------------------------------------------------------------------

int CArc::MakeTangentToPrev(int k, int choice)
{
    // Here the circle stays as it is. The neighbour keeps its far end, and the joint between the
    // two slides to the point where a line from that far end touches the circle. An arc neighbour
    // needs another construction, in which the centre moves.
    if (m_num < 3) return 1;
    if (k != 0 && k != 2) return 1;
    CLinkLine* n = k == 2 ? GetNextLink() : GetPrevLink();
    if (!n || n == this) return 1;
    if (IsArcLink(n)) return MakeTangentToArcNeighbour(k, choice);
    const int last = n->GetPointCount() - 1;
    const CPoint3d far = k == 2 ? n->PointXYZ(last) : n->PointXYZ(0);
    CPoint3d pts[2];
    // Two touching points exist only when the far end is outside the circle. For a centre at
    // (0,0), radius 3 and a far end at (5,0) they are (1.8, 2.4) and (1.8, -2.4); choice tells
    // which is used.
    if (CircleTangentPoints(PointXYZ(1), m_Radius, far, pts) != 2) {
        GeoErrorId(kStrImpossible);
        return 1;
    }
    const CPoint3d t = choice ? pts[1] : pts[0];
    AssignPoint(k, CPoint3d(t.x, t.y, m_points[k].z));
    // The arc's own point is already moved here, so a refusal by the neighbour returns failure
    // with the arc changed.
    return n->SetPoint(k == 2 ? 0 : last, PointXYZ(k), 1);
}

// The radius and the opposite end of this arc are kept, and its centre moves. The new centre must
// be m_Radius from the opposite end and the sum of the radii from the neighbour's centre, so the
// two circles touch from outside.
int CArc::MakeTangentToArcNeighbour(int k, int choice)
{
    if (m_num < 3) return 1;
    CLinkLine* n = k == 0 ? GetPrevLink() : GetNextLink();
    if (!n || n == this) return 1;
    const CPoint3d far = PointXYZ(k == 0 ? 2 : 0);
    const CPoint3d c1 = n->PointXYZ(1);
    const double r1 = n->GetRadius();
    CPoint3d cand[2];
    const int count = CircleCrossCircle(c1, r1 + m_Radius, far, m_Radius, cand);
    if (count == 0) {
        GeoErrorId(kStrImpossible);
        return 1;
    }
    const CPoint3d c = (choice && count == 2) ? cand[1] : cand[0];
    m_points[1].x = c.x;
    m_points[1].y = c.y;
    // The touching point divides the line between the centres in the ratio of the radii. With r1 =
    // 6, m_Radius = 4 and centres at (0,0) and (10,0) the factor is 0.6, which gives (6,0).
    const CPoint3d touch = c1 + (c - c1) * (r1 / (r1 + m_Radius));
    AssignPoint(k, CPoint3d(touch.x, touch.y, m_points[k].z));
    // The centre was written straight into its record above, so its plane copies still hold the
    // old position. They are renewed before the neighbour is moved.
    for (int i = 0; i < 3; ++i) {
        m_points[i].s = m_points[i].x;
        m_points[i].t = m_points[i].y;
    }
    return k == 0 ? n->SetEndPoint(PointXYZ(0), 1) : n->SetPoint(0, PointXYZ(2), 1);
}

// Finds the same two candidate centres as MakeTangentToArcNeighbour, with the same arguments in
// the same order, so that the index chosen here means the same solution there. Keep the two calls
// alike.
CLinkConstraint* CArc::MakeArcTangencyConstraint(const CSelectPrim& prim, int k)
{
    if (m_num < 3) return nullptr;
    CLinkLine* n = k == 0 ? GetPrevLink() : GetNextLink();
    if (!n || n == this) return nullptr;
    const CPoint3d far = PointXYZ(k == 0 ? 2 : 0);
    CPoint3d cand[2];
    const int count = CircleCrossCircle(n->PointXYZ(1), n->GetRadius() + m_Radius, far, m_Radius, cand);
    if (count == 0) {
        GeoErrorId(kStrImpossible);
        return nullptr;
    }
    const CPoint3d centre = PointXYZ(1);
    // The candidate nearer to the present centre is chosen, so the arc moves least. This has to be
    // settled before the tangency is applied, since that overwrites the centre. On a tie the first
    // candidate wins.
    const int choice = (count == 2 && Distance3d(cand[1], centre) < Distance3d(cand[0], centre)) ? 1 : 0;
    // Held by a smart pointer so that a tangency that cannot be built destroys the new constraint;
    // on success ownership passes to the caller.
    std::unique_ptr<CLinkConstraint> c(MakeLinkConstraint(CONSTR_TANTO_CR, prim));
    if (c) c->SetSide(static_cast<BYTE>(choice));
    if (MakeTangentToArcNeighbour(k, choice) != 0) return nullptr;
    return c.release();
}

// Despite its name this serves either end: prim.Index picks the start (0) or the end (2), and the
// centre is refused with a message. The geometry is moved here too, not just the constraint
// created.
CLinkConstraint* CArc::MakeTangentToPrevArc(const CSelectPrim& prim)
{
    if (m_num < 3) return nullptr;
    const int k = prim.Index;
    if (k != 0 && k != 2) {
        GeoErrorId(kStrImpossible);
        return nullptr;
    }
    CLinkLine* n = k == 0 ? GetPrevLink() : GetNextLink();
    if (!n || n == this) return nullptr;
    if (IsArcLink(n)) return MakeArcTangencyConstraint(prim, k);
    const int last = n->GetPointCount() - 1;
    const CPoint3d far = k == 2 ? n->PointXYZ(last) : n->PointXYZ(0);
    const CPoint3d nearPoint = k == 2 ? n->PointXYZ(0) : n->PointXYZ(last);
    CPoint3d pts[2];
    if (CircleTangentPoints(PointXYZ(1), m_Radius, far, pts) != 2) {
        GeoErrorId(kStrImpossible);
        return nullptr;
    }
    // Of the two touching points the one nearer to the neighbour's present end at the joint is
    // taken, which keeps the figure close to what is drawn. The index is stored as the
    // constraint's side and follows the numbering MakeTangentToPrev uses for its choice.
    const int choice = Distance3d(pts[1], nearPoint) < Distance3d(pts[0], nearPoint) ? 1 : 0;
    std::unique_ptr<CLinkConstraint> c(MakeLinkConstraint(CONSTR_TANTO_CR, prim));
    if (c) c->SetSide(static_cast<BYTE>(choice));
    AssignPoint(k, CPoint3d(pts[choice].x, pts[choice].y, m_points[k].z));
    if (n->SetPoint(k == 2 ? 0 : last, PointXYZ(k), 1) != 0) return nullptr;
    return c.release();
}

// ---- Tangency to both neighbours ------------------------------------------------------------

namespace {

// The segment is identified by its id, not by its position in the contour. Without an owner or a
// figure the figure ids stay at their defaults.
CSelectPrim PrimOfSegment(const CLinkLine* link)
{
    CSelectPrim prim;
    if (link->m_owner) {
        if (CFigure* figure = link->m_owner->GetOwnerFigure()) prim.SetFigure(figure->m_ID, figure->m_PartID);
    }
    prim.SubIndex = link->m_id;
    return prim;
}

}  // namespace

// Both neighbours are needed and at least one must be an arc. When one of them is not an arc, the
// work goes to the line-and-arc variant.
CLinkConstraint* CArc::AddTangentConstraint()
{
    if (m_num < 3) return nullptr;
    CLinkLine* p = GetPrevLink();
    if (!p) return nullptr;
    if (!IsArcLink(p)) return MakeLineAndArcTangency();
    CLinkLine* n = GetNextLink();
    if (!n) return nullptr;
    if (!IsArcLink(n)) return MakeLineAndArcTangency();
    const CPoint3d c = PointXYZ(1), c1 = p->PointXYZ(1), c2 = n->PointXYZ(1);
    // The three options describe how the arc lies now: its centre inside or outside each
    // neighbour's circle, and on which side of the line between their centres. They are read
    // before the arc moves, and the same values are then stored in the constraint.
    const int first = Distance3d(c, c1) < p->GetRadius() ? 1 : 0;
    const int second = Distance3d(c, c2) < n->GetRadius() ? 1 : 0;
    const int third = LINE_2P(c1, c2).Side(c);
    if (ApplyDoubleTangency(first, second, third) != 0) return nullptr;
    CLinkConstraint* con = MakeLinkConstraint(CONSTR_TANTO2, PrimOfSegment(this));
    if (con) {
        con->SetSide(static_cast<BYTE>(first));
        con->SetOptions(static_cast<BYTE>(second), static_cast<BYTE>(third));
    }
    return con;
}

int CArc::ApplyDoubleTangency(int first, int second, int third)
{
    if (m_num < 3) return 1;
    CLinkLine* p = GetPrevLink();
    if (!p) return 0;
    CLinkLine* n = GetNextLink();
    if (IsArcLink(p) && (!n || IsArcLink(n))) {
        if (!n) return 0;
        const CPoint3d c1 = p->PointXYZ(1), c2 = n->PointXYZ(1);
        CPoint3d centre;
        if (!TangentCircleCentre(c1, p->GetRadius(), first != 0, c2, n->GetRadius(), second != 0, m_Radius, third,
                                 centre)) {
            GeoErrorId(kStrImpossible);
            return 1;
        }
        AssignPoint(1, CPoint3d(centre.x, centre.y, m_points[1].z));
        AssignPoint(0, centre + Unit(c1 - centre) * m_Radius);
        p->SetEndPoint(PointXYZ(0), 1);
        AssignPoint(2, centre + Unit(c2 - centre) * m_Radius);
        n->SetPoint(0, PointXYZ(2), 1);
        return 0;
    }
    return MakeTangentToLineAndArc(first, second, third);
}

// Gives 0 when the tangency holds within 0.0003, 2 when a distance is off by more than that, and 1
// when it cannot be tested because a neighbour is missing.
int CArc::CheckDoubleTangency() const
{
    if (m_num < 3) return 1;
    CLinkLine* p = GetPrevLink();
    CLinkLine* n = GetNextLink();
    if (!p || !n) return 1;
    if (!IsArcLink(p) || !IsArcLink(n)) return CheckLineAndArcTangency();
    const CPoint3d c = PointXYZ(1);
    if (std::fabs(Distance3d(c, p->PointXYZ(1)) - (p->GetRadius() + m_Radius)) > 0.0003) return 2;
    if (std::fabs(Distance3d(c, n->PointXYZ(1)) - (n->GetRadius() + m_Radius)) > 0.0003) return 2;
    return 0;
}

namespace {

// The straight and the arc neighbour of an arc between them; false when the
// pair is not one of each.
bool StraightAndArc(CLinkLine* p, CLinkLine* n, CLinkLine*& straight, CLinkLine*& arc, bool& straightIsNext)
{
    // Whatever is not an arc counts as the straight one, and LineOf then uses just its first and
    // last points. On false the output arguments are left untouched.
    if (!p || !n) return false;
    if (!IsArcLink(p) && IsArcLink(n)) {
        straight = p;
        arc = n;
        straightIsNext = false;
        return true;
    }
    if (IsArcLink(p) && !IsArcLink(n)) {
        straight = n;
        arc = p;
        straightIsNext = true;
        return true;
    }
    return false;
}

}  // namespace

int CArc::MakeTangentToLineAndArc(int first, int second, int third)
{
    if (m_num < 3) return 1;
    CLinkLine *straight = nullptr, *arc = nullptr;
    bool straightIsNext = false;
    if (!StraightAndArc(GetPrevLink(), GetNextLink(), straight, arc, straightIsNext)) {
        GeoError(kNoTangencyPair);
        return 0;
    }
    // The line and the neighbour's centre are copied before any point moves. The calls below shift
    // the neighbours, so reading them later would mix old and new positions.
    const LINE_2P line = LineOf(straight);
    const CPoint3d c1 = arc->PointXYZ(1);
    CPoint3d centre;
    if (!CentreTouchingCircleAndLine(c1, arc->GetRadius(), first != 0, line, third, second != 0, m_Radius, centre))
        return 1;
    AssignPoint(1, CPoint3d(centre.x, centre.y, m_points[1].z));
    // The centre is exactly one radius from the line, so the foot of its perpendicular is where
    // the circle touches that line.
    const CPoint3d foot = FootOnLine(line, centre);
    const CPoint3d touch = centre + Unit(c1 - centre) * m_Radius;
    if (straightIsNext) {
        AssignPoint(2, foot);
        straight->SetPoint(0, foot, 1);
        AssignPoint(0, touch);
        arc->SetEndPoint(touch, 1);
    } else {
        AssignPoint(0, foot);
        straight->SetEndPoint(foot, 1);
        AssignPoint(2, touch);
        arc->SetPoint(0, touch, 1);
    }
    return 0;
}

CLinkConstraint* CArc::MakeLineAndArcTangency()
{
    CLinkLine *straight = nullptr, *arc = nullptr;
    bool straightIsNext = false;
    if (!StraightAndArc(GetPrevLink(), GetNextLink(), straight, arc, straightIsNext)) {
        GeoError(kNoTangencyPair);
        return nullptr;
    }
    const CPoint3d c = PointXYZ(1);
    // As in AddTangentConstraint, the options come from the present position and must be read
    // before the centre moves. The exception is second, which follows from the order of the
    // neighbours: 1 when the straight one comes after the arc.
    const int first = Distance3d(c, arc->PointXYZ(1)) <= arc->GetRadius() + 1e-6 ? 1 : 0;
    const int second = straightIsNext ? 1 : 0;
    const int third = LineOf(straight).Side(c);
    if (MakeTangentToLineAndArc(first, second, third) != 0) return nullptr;
    CLinkConstraint* con = MakeLinkConstraint(CONSTR_TANTO2, PrimOfSegment(this));
    if (con) {
        con->SetSide(static_cast<BYTE>(first));
        con->SetOptions(static_cast<BYTE>(second), static_cast<BYTE>(third));
    }
    return con;
}

int CArc::CheckLineAndArcTangency() const
{
    if (m_num < 3) return 1;
    CLinkLine *straight = nullptr, *arc = nullptr;
    bool straightIsNext = false;
    if (!StraightAndArc(GetPrevLink(), GetNextLink(), straight, arc, straightIsNext)) {
        GeoError(kNoTangencyPair);
        return 1;
    }
    const CPoint3d c = PointXYZ(1);
    const CPoint3d foot = FootOnLine(LineOf(straight), c);
    // The distance to the line is measured in x and y alone, while the one to the neighbour's
    // centre below is a full 3D distance.
    if (std::fabs(std::hypot(foot.x - c.x, foot.y - c.y) - m_Radius) > 0.0003) return 2;
    if (std::fabs(Distance3d(c, arc->PointXYZ(1)) - (arc->GetRadius() + m_Radius)) > 0.0003) return 2;
    return 0;
}

// ---- Fillets -----------------------------------------------------------------------------------

int CArc::MakeFillet(CLinkLine* next, CFillet& fillet, double r)
{
    if (m_num < 3) return 1;
    if (!m_owner || !next) return 1;
    if (next->GetType() == LINK_BEZIER) return MakeFilletWithBezierNext(next, fillet, r);
    if (IsArcLink(next)) return MakeFilletWithArc(next, fillet, r);
    // The fillet centre must be r away from both segments, so it is sought where the arc and the
    // line, each offset by r, cross. The work is done in a frame with its origin at the corner S;
    // no frame means no fillet.
    const CPoint3d S = PointXYZ(2);
    CPoint3d dir;
    if (GetEndDirection(dir) != 0) return 1;
    CPoint3d X, Y, Z;
    if (FrameFrom3Points(S, next->PointXYZ(1), S - dir * 10.0, X, Y, Z) != 0) return 1;
    // A copy is moved into the frame and given the changed radius, so this arc keeps its records
    // even when the fillet fails.
    CArc clone(*this);
    clone.PointsToCS(S, X, Y, Z);
    // The side of the centre in the local frame decides whether the offset arc grows or shrinks:
    // radius 10 and r = 2 give 12 or 8. When it shrinks, an r of at least the radius leaves
    // nothing to offset and is refused.
    if (clone.PointXYZ(1).x < 0)
        clone.m_Radius += r;
    else
        clone.m_Radius -= r;
    if (!(clone.m_Radius > 0)) {
        GeoErrorId(kStrNoRadius);
        fillet.m_NormalColor = 0;
        return 1;
    }
    LINE_2P line(next->PointXYZ(0), next->PointXYZ(1));
    line.ToLocalAxes(S, X, Y, Z);
    line.Offset(r);
    CPoint3d pts[2];
    const int n = CircleCrossSegment(clone.PointXYZ(1), clone.m_Radius, line.p1, line.p2, pts);
    if (n == 0) {
        GeoErrorId(kStrNoRadius);
        fillet.m_NormalColor = 0;
        return 1;
    }
    CPoint3d c = pts[0];
    // The corner is the local origin, so the plain length of a crossing is its distance from the
    // corner. The nearer crossing is the fillet that belongs to this joint.
    if (n == 2 && std::hypot(pts[1].x, pts[1].y) < std::hypot(pts[0].x, pts[0].y)) c = pts[1];
    c = S + X * c.x + Y * c.y + Z * c.z;
    fillet.m_Center = c;
    // The fillet's ends are the projections of its centre onto the two segments. The flags on both
    // sides of the joint are set only after a centre has been found.
    ProjectPoint(c, fillet.m_Start);
    next->ProjectPoint(c, fillet.m_End);
    next->m_fillet1 = 1;
    m_fillet2 = 1;
    fillet.m_NormalColor = 1;
    return 0;
}

int CArc::MakeFilletWithArc(CLinkLine* arc, CFillet& fillet, double r)
{
    if (m_num < 3) return 1;
    if (!m_owner || !arc) return 1;
    const double R = m_Radius, RN = arc->GetRadius();
    const CPoint3d c = PointXYZ(1), cn = arc->PointXYZ(1);
    // Guide points just before this end and just after the next start.
    CPoint3d gThis = PointXYZ(2), gNext = arc->PointXYZ(0);
    {
        std::unique_ptr<CLine> mine(Approximate(R / 5));
        // The polyline is reversed so that distance is counted from the joint backwards. If no
        // polyline can be made, the guide points stay at the segments' own end points.
        if (mine && mine->np() >= 2) {
            mine->Reverse();
            mine->PointAtDistance(0, R / 5, gThis);
        }
        std::unique_ptr<CLine> theirs(arc->Approximate(RN / 5));
        if (theirs && theirs->np() >= 2) theirs->PointAtDistance(0, R / 5, gNext);
    }
    // Each guide point shows on which side of the other circle its segment runs, and the fillet
    // goes on that side. With R = 10 and r = 2, a guide 10.4 from the centre gives 12, one at 9.7
    // gives 8.
    const double r1 = Distance3d(gNext, c) > R ? R + r : R - r;
    const double r2 = Distance3d(gThis, cn) > RN ? RN + r : RN - r;
    CPoint3d pts[2];
    // An offset radius that is not positive is treated like circles that do not meet, so both
    // cases end in the same message.
    const int n = (r1 > 0 && r2 > 0) ? CircleCrossCircle(c, r1, cn, r2, pts) : 0;
    if (n == 0) {
        GeoErrorId(kStrNoRadius);
        fillet.m_NormalColor = 0;
        return 1;
    }
    const CPoint3d S = PointXYZ(2);
    CPoint3d centre = pts[0];
    if (n == 2 && Distance3d(pts[1], S) < Distance3d(pts[0], S)) centre = pts[1];
    centre.z = c.z;
    fillet.m_Center = centre;
    ProjectPoint(centre, fillet.m_Start);
    arc->ProjectPoint(centre, fillet.m_End);
    arc->m_fillet1 = 1;
    m_fillet2 = 1;
    fillet.m_NormalColor = 1;
    return 0;
}

// ---- Plane section --------------------------------------------------------------------------

int CArc::PlaneSection(const CPlane& plane, CPoint3d** out)
{
    if (!m_owner || !out || m_num < 3) return 0;
    CPlane q;
    q.SetFrom3Points(PointXYZ(0), PointXYZ(1), PointXYZ(2));
    if (!IsUsableLength(CPoint3d(q.a, q.b, q.c).Length())) {
        // A half circle has its ends and centre on one line: its plane is
        // the arc's own plane through the centre.
        CPoint3d nz = m_Plane.m_AxisZ;
        if (!IsUsableLength(nz.Length())) return 0;
        nz = nz * (1.0 / nz.Length());
        q = CPlane(nz.x, nz.y, nz.z, -nz.Dot(PointXYZ(1)));
    }
    CPoint3d L;
    // The cutting line runs along the cross product of the two normals. Parallel planes give no
    // usable direction, which counts as no crossing.
    L.MakeUnitCross(CPoint3d(plane.a, plane.b, plane.c), CPoint3d(q.a, q.b, q.c));
    if (!IsUsableLength(L.Length())) return 0;
    CPoint3d a, b;
    const CPlane endA(L.x, L.y, L.z, -L.Dot(CPoint3d(-100000, -100000, -100000)));
    const CPlane endB(L.x, L.y, L.z, -L.Dot(CPoint3d(100000, 100000, 100000)));
    if (IntersectPlanes3(plane, q, endA, a) != 0 || IntersectPlanes3(plane, q, endB, b) != 0) return 0;
    // The circle is crossed in its own plane, where x and y describe it fully, so the arc may be
    // tilted in space. The results are put back into world axes before the span is tested.
    auto local = [this](const CPoint3d& p) {
        const CPoint3d d = p - m_Plane.m_Origin;
        return CPoint3d(d.Dot(m_Plane.m_AxisX), d.Dot(m_Plane.m_AxisY), d.Dot(m_Plane.m_AxisZ));
    };
    CPoint3d pts[2];
    const int n = CircleCrossLine(local(PointXYZ(1)), m_Radius, local(a), local(b), pts);
    CPoint3d kept[2];
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const CPoint3d w = m_Plane.m_Origin + m_Plane.m_AxisX * pts[i].x + m_Plane.m_AxisY * pts[i].y;
        // The circle was crossed as a whole; points outside the arc's span are dropped, so the
        // count may be 0 even when the plane cuts the circle.
        if (IsAngleInSpan(w)) kept[k++] = w;
    }
    return SegWritePoints(out, kept, k);
}

int CArc::MakeFilletWithBezierNext(CLinkLine* next, CFillet& fillet, double r)
{
    if (m_num < 3) return 1;
    auto* bezier = dynamic_cast<CBezierSpline*>(next);
    if (!m_owner || !bezier) return 1;
    const CPoint3d S = PointXYZ(2);
    CPoint3d dir;
    if (GetEndDirection(dir) != 0) return 1;
    CPoint3d X, Y, Z;
    if (FrameFrom3Points(S, next->PointXYZ(1), S - dir * 10.0, X, Y, Z) != 0) return 1;
    CArc clone(*this);
    clone.PointsToCS(S, X, Y, Z);
    clone.m_Radius += clone.PointXYZ(1).x < 0 ? r : -r;
    std::unique_ptr<CSpline> curve(bezier->ToSplineWhole());
    if (!curve || !(clone.m_Radius > 0)) return 1;
    // The order matters: the spline copy is brought into the corner's frame, rebuilt from its
    // moved points, and only then offset by r. The Bezier segment itself is not changed.
    curve->PointsToCS(S, X, Y, Z);
    curve->Rebuild();
    curve->Offset(r);
    CPoint3d* pts = nullptr;
    const int n = clone.Cross(curve.get(), &pts);
    if (n <= 0) {
        std::free(pts);
        GeoErrorId(kStrNoRadius);
        fillet.m_NormalColor = 0;
        return 1;
    }
    CPoint3d c = pts[0];
    // Lengths are measured in the local frame, so this again picks the crossing nearer to the
    // corner. The array belongs to this method and is freed on both ways out.
    if (n >= 2 && pts[1].Length() < pts[0].Length()) c = pts[1];
    std::free(pts);
    c = S + X * c.x + Y * c.y + Z * c.z;
    fillet.m_Center = c;
    ProjectPoint(c, fillet.m_Start);
    bezier->PointAtFraction(bezier->ParamOfPoint(c), fillet.m_End);
    next->m_fillet1 = 1;
    m_fillet2 = 1;
    fillet.m_NormalColor = 1;
    return 0;
}

// ---- Extension to a boundary ----------------------------------------------------------------

int CArc::ExtendStartToBoundary(CFigure* contour, const CPoint3d& p) { return ExtendPointToBoundary(contour, p, 0); }
int CArc::ExtendEndToBoundary(CFigure* contour, const CPoint3d& p) { return ExtendPointToBoundary(contour, p, 2); }

int CArc::ExtendPointToBoundary(CFigure* figure, const CPoint3d& p, int k)
{
    auto* boundary = dynamic_cast<CContour*>(figure);
    if (!boundary || !(m_Radius > 0) || m_num < 3) return 1;
    // The full circle as a fine polygon; each crossing is then put back on
    // the circle itself.
    constexpr int kSteps = 720;
    const CPoint3d c = PointXYZ(1);
    std::vector<CPoint3d> ring(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) {
        // The last vertex takes the angle 0 again instead of a full turn, so it equals the first
        // one exactly and rounding leaves no gap in the ring.
        const double a = (i == kSteps ? 0.0 : 2 * M_PI * i / kSteps);
        ring[static_cast<size_t>(i)] = c + CPoint3d(std::cos(a), std::sin(a), 0) * m_Radius;
    }
    CLine circle(ring.data(), kSteps + 1);
    CPoint3d* pts = nullptr;
    const int n = boundary->IntersectLine(&circle, pts);
    if (n <= 0) {
        std::free(pts);
        GeoErrorId(364);  // "Нет пересечения с граничной линией!"
        return 1;
    }
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (Distance3d(pts[i], p) < Distance3d(pts[best], p)) best = i;
    CPoint3d x = pts[best];
    std::free(pts);
    ProjectPoint(CPoint3d(x.x, x.y, c.z), x);
    // The polygon's crossing is close; alternate between the boundary and
    // the circle to settle on the true one.
    for (int i = 0; i < 100; ++i) {
        CPoint3d onBoundary, onCircle;
        boundary->NearestPoint(x, onBoundary);
        onBoundary.z = c.z;
        ProjectPoint(onBoundary, onCircle);
        const double moved = Distance3d(onCircle, x);
        x = onCircle;
        if (moved < 1e-12) break;
    }
    m_points[k].x = x.x;
    m_points[k].y = x.y;
    m_points[k].z = x.z;
    return 0;
}

// ---- Grips -------------------------------------------------------------------------------------

namespace {

// The callback the last AddGrips or AddMiddleGrips of a curved segment was
// given; the segment's own callbacks call it after their work.
LinkGripFn g_chainedSegmentGrip = nullptr;

}  // namespace

// Any failure returns 0 and leaves the chained callback uncalled. After a successful move the
// chained callback's answer is returned, or 1 when there is none.
BYTE ArcKnotGripMoved(CSelectPrim& prim, const CPoint3d& dir, double dist)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) return 0;
    CFigure* figure = doc->GetFigureOfPrim(&prim);
    if (!figure) return 0;
    CPoint3d p;
    if (figure->GetPoint(&prim, p) != 0) return 0;
    if (figure->MoveKnot(&prim, p + dir * dist, nullptr) != 0) return 0;
    return g_chainedSegmentGrip ? g_chainedSegmentGrip(prim, dir, dist) : 1;
}

BYTE SegmentMiddleGripMoved(CSelectPrim& prim, const CPoint3d& dir, double dist)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) return 0;
    auto* owner = dynamic_cast<CLinkOwner*>(doc->GetFigureOfPrim(&prim));
    if (!owner) return 0;
    // The segment is looked up by id, so the grip's SubIndex must be the m_id that AddMiddleGrips
    // stores there.
    CLinkLine* link = owner->GetLinkById(prim.SubIndex);
    if (!link) return 0;
    CPoint3d mid;
    // The middle is taken by length at the moment of the call, and the offset is added to it: with
    // dir (1,0,0) and dist 5 the curve is refitted through a point 5 further along x.
    if (link->PointAtLength(link->GetLength() / 2, mid) != 0) return 0;
    link->ReshapeThroughPoint(0, mid + dir * dist);
    return g_chainedSegmentGrip ? g_chainedSegmentGrip(prim, dir, dist) : 1;
}

int CArc::AddGrips(CLinkGripRequest request)
{
    // There is one chained callback for the whole program, so the latest request replaces the one
    // before it, even for grips that were made earlier.
    g_chainedSegmentGrip = request.chained;
    LinkGripMaker maker = GetLinkGripMaker();
    if (!maker) return 0;
    // The centre record gets no grip. Each grip has its own copy of the request's prim, with the
    // segment id and the knot index filled in.
    for (int i : {0, 2}) {
        CSelectPrim prim = request.prim;
        prim.SubIndex = m_id;
        prim.Index = i;
        prim.Kind = 10;
        maker(PointXYZ(i), ArcKnotGripMoved, prim, request.user);
    }
    AddMiddleGrips(request);
    return 3;
}

void CArc::AddMiddleGrips(CLinkGripRequest request)
{
    // Stored here as well, because this method can be called without AddGrips.
    g_chainedSegmentGrip = request.chained;
    LinkGripMaker maker = GetLinkGripMaker();
    CPoint3d mid;
    if (!maker || PointAtLength(GetLength() / 2, mid) != 0) return;
    CSelectPrim prim = request.prim;
    prim.SubIndex = m_id;
    prim.Index = 0;
    prim.Kind = 11;
    maker(mid, SegmentMiddleGripMoved, prim, request.user);
}
