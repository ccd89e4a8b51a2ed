// Offsets (equidistant lines) of plan polylines, their cleaning (sharp
// reversals, loops) and the chamfer of one corner. Everything here works in
// plan: results lie in z = 0. A positive distance goes to the left of the
// direction.
#include "curves/pointlist/line.h"

#include "curves/pointlist/lineutil.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

using namespace lineutil;

namespace {


void NoMemory() { CurveErrorId(323, "Проблемма с памятью!"); }
void Degenerate() { CurveErrorId(362, "Вырожденная прямая."); }

// The unmoved ends of a plan segment moved d along its left normal.
CPoint3d MovedLeft(const LINE_2P& l, const CPoint3d& p, double d) { return {p.x + d * l.a, p.y + d * l.b, 0.0}; }

// A line record moved d to its left: c decreased by d, ends moved along the
// normal.
LINE_2P MovedLine(const LINE_2P& l, double d)
{
    // For a segment from (0,0) to (10,0) the left normal is (0,1). With d = 2, c goes from 0 to -2
    // and the ends become (0,2) and (10,2). The ends and the coefficients must move together,
    // because MakeOffset uses both.
    LINE_2P m = l;
    m.c -= d;
    m.p1 = MovedLeft(l, l.p1, d);
    m.p2 = MovedLeft(l, l.p2, d);
    return m;
}

// Arc points around a centre from a to b the short way round, without a, at
// the modelling tolerance.
void ArcPoints(const CPoint3d& centre, const CPoint3d& a, const CPoint3d& b, std::vector<CPoint3d>& out)
{
    const double r = Dist2d(centre.x, centre.y, a.x, a.y);
    const double a0 = std::atan2(a.y - centre.y, a.x - centre.x);
    const double ux = a.x - centre.x, uy = a.y - centre.y, vx = b.x - centre.x, vy = b.y - centre.y;
    // The signed angle from the cross and dot products lies between -pi and pi, which is what
    // makes the arc go the short way in either direction of turn.
    const double sweep = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    int count = 1;
    if (r > 1e-9) {
        const double t = std::min(CurveModelTolerance(), r);
        // A chord spanning the angle h stays within t of the circle when r * (1 - cos(h / 2)) = t.
        // With r = 10 and t = 0.05, h is about 0.2, so a quarter turn of 1.571 gives 7.85, rounded
        // up to 8 chords. Limiting t to r keeps h at no more than half a turn.
        const double h = 2 * std::acos(std::clamp(1.0 - t / r, -1.0, 1.0));
        // The cap of 10000 is applied before the cast to int, so a tiny tolerance on a huge radius
        // can neither overflow the count nor flood the list.
        if (h > 1e-9) count = std::max(1, static_cast<int>(std::min(10000.0, std::ceil(std::fabs(sweep) / h))));
    }
    for (int k = 1; k < count; ++k) {
        const double ang = a0 + sweep * k / count;
        out.emplace_back(centre.x + r * std::cos(ang), centre.y + r * std::sin(ang), 0.0);
    }
    // The end goes in exactly as given, not recomputed from the angle, so the arc meets the next
    // offset segment without a rounding gap. With a count of 1 it is the only point added.
    out.push_back(b);
}

// The offset under construction: a plan polyline with the joins of the
// segment-and-arc contour the offset is made of.
class OffsetPath {
public:
    CLine S;

    void AppendPoint(const CPoint3d& p)
    {
        // A point that coincides in plan with the current end is dropped. Callers rely on this
        // when they append a corner whose first point is already the end of the path.
        if (S.np() > 0 && Dist2d(S.GetPoint(S.np() - 1)->x, S.GetPoint(S.np() - 1)->y, p.x, p.y) < 1e-9) return;
        S.AddPoint(p);
    }
    // Cuts the path back at a point: the segments after the nearest one go,
    // and that segment ends at the point.
    void TrimAt(const CPoint3d& p)
    {
        if (S.np() < 2) return;
        int seg = S.NearestSegmentXY(p);
        // Segment seg runs from vertex seg to seg + 1, so seg + 2 points remain. If segment 2 is
        // the nearest, vertices 0 to 3 stay and vertex 3 is then overwritten with p.
        S.Resize(seg + 2);
        *S.GetPoint(seg + 1) = p;
    }
    // The last crossing along the path with a polyline; false when none.
    bool LastCrossing(const CLine& with, CPoint3d& p) const
    {
        if (S.np() < 2 || with.np() < 2) return false;
        CPoint3d* pts = nullptr;
        int k = S.Intersect(&with, pts);
        if (k > 0) p = pts[k - 1];
        // Intersect hands over the array of points, and it is released with free, not delete. The
        // wanted point is copied out first.
        std::free(pts);
        return k > 0;
    }
    // Appends a corner: two points (the outgoing segment), three (incoming
    // end, mitre, outgoing end) or the arc points of a rounded corner
    // followed by the outgoing segment.
    void AppendCorner(const std::vector<CPoint3d>& c, bool mitre)
    {
        if (c.empty()) return;
        if (mitre && c.size() == 3 && S.np() >= 2) {
            const CPoint3d& a = *S.GetPoint(S.np() - 2);
            CPoint3d& last = *S.GetPoint(S.np() - 1);
            LINE_2P l;
            // When the mitre lies on the line of the last path segment, that segment is simply
            // extended to it and no extra vertex appears. A path (0,2)-(10,2) with the corner
            // (10,2), (12,2), (12,-10) becomes (0,2), (12,2), (12,-10).
            if (l.SetLine(a, last) == 0 && std::fabs(l.a * c[1].x + l.b * c[1].y + l.c) < 0.01) {
                last = c[1];
            } else {
                last = c[0];
                AppendPoint(c[1]);
            }
            AppendPoint(c[2]);
            return;
        }
        for (const CPoint3d& p : c) AppendPoint(p);
    }
};

}  // namespace

// ===========================================================================
// Offsets
// ===========================================================================

CLine* CLine::Offset(double d, int joined, int arcs)
{
    // Two points have no corner to shape, and lists above 600 points are done in one pass. Other
    // lists take three passes of d / 3, each starting from the result of the one before, so d = 9
    // is built as 3 + 3 + 3. Fewer than 2 points also reach MakeOffset, which reports them.
    if (m_n == 2 || m_n > 600) return MakeOffset(d, joined, arcs);
    CLine* cur = MakeOffset(d / 3, joined, arcs);
    for (int step = 1; step < 3 && cur; ++step) {
        CLine* next = cur->MakeOffset(d / 3, joined, arcs);
        // Intermediate lines belong to this loop and are deleted once the next one is built. A
        // null from any pass ends the loop and becomes the result, so the caller owns either the
        // final line or nothing.
        delete cur;
        cur = next;
    }
    return cur;
}

CLine* CLine::MakeOffset(double d, int joined, int arcs)
{
    if (m_n < 2) {
        Degenerate();
        return nullptr;
    }
    CPoint3d s0 = m_Points[0];
    // The moved start vertex is remembered before the list is re-started. At the end it picks the
    // vertex where a closed result should begin.
    s0.OffsetFromLine2d(d, m_Points[0], m_Points[1]);
    // A closed source is re-started at the middle of its longest segment
    // for the construction; an offset that is cancelled or fails gives the
    // source back as it was, so a refused command leaves nothing changed.
    struct Restore {
        CLine& line;
        std::vector<CPoint3d> points;
        bool keep = false;
        ~Restore()
        {
            // The destructor runs on every way out. It writes the points back only when the line
            // really differs from the saved copy and the offset did not succeed.
            if (keep || (line.m_n == static_cast<int>(points.size()) &&
                         std::equal(points.begin(), points.end(), line.m_Points, [](const CPoint3d& a, const CPoint3d& b) {
                             return a.x == b.x && a.y == b.y && a.z == b.z;
                         })))
                return;
            if (line.Resize(static_cast<int>(points.size())) == 0)
                std::copy(points.begin(), points.end(), line.m_Points);
        }
    } restore{*this, std::vector<CPoint3d>(m_Points, m_Points + m_n)};
    // With the seam in the middle of a straight run, the first and last segments share one
    // direction, so their moved outer ends fall together and no corner has to be shaped at the
    // seam.
    if (IsClosed()) StartAtLongestSegmentMiddle();
    CLine* R = Clone();
    if (!R) return nullptr;
    R->SetZ(0.0f);
    if (d == 0.0) {
        restore.keep = true;
        return R;
    }
    // The angle is in radians, about 176 degrees, so only near reversals go. The mitre at such a
    // vertex would lie extremely far out.
    R->RemoveSharpTurns(3.07);
    // From here the guard owns the working copy, so the early returns below need no delete.
    std::unique_ptr<CLine> Rguard(R);
    CLine* result = nullptr;
    if (!joined) {
        // Equal distances at both ends turn the tapered construction into a constant offset. It
        // crosses neighbouring lines only and does not trim the path against itself.
        result = R->MakeTaperedOffset(d, d);
    } else {
        if (!CurveHasActiveDocument()) return nullptr;
        if (R->RemoveShortSegmentsXY(0.0003)) return nullptr;
        if (R->m_n < 2) {
            Degenerate();
            return nullptr;
        }
        // This pointer looks into the working copy, so that list must not be resized while the
        // corner loop runs.
        const CPoint3d* P = R->m_Points;
        const int n = R->m_n;
        LINE_2P first;
        // Short segments are gone, so a refusal here means ends too far
        // apart for a normal: moving along a zero normal would hand back
        // the line unshifted.
        if (first.Set(P[0], P[1])) {
            Degenerate();
            return nullptr;
        }
        if (n == 2) {
            result = new (std::nothrow) CLine(MovedLeft(first, P[0], d), MovedLeft(first, P[1], d));
            if (!result) NoMemory();
        } else {
            OffsetPath path;
            path.AppendPoint(MovedLeft(first, P[0], d));
            path.AppendPoint(MovedLeft(first, P[1], d));
            CurveClearStop();
            // Side gives 1 for the left and 0 for the right. A corner turning towards the side of
            // the offset is an inside corner, where the moved segments overlap and have to be cut.
            const int side = d > 0 ? 1 : 0;
            // Set while the path still waits for a crossing after an inside corner. Until a later
            // segment or corner meets the path, nothing is appended, because it would not connect.
            bool pending = false;
            for (int E = 1; E <= n - 2; ++E) {
                if (CurvePollStop()) {
                    CurveInfoId(301, "Процесс построения Эквидистанты прерван.");
                    return nullptr;
                }
                LINE_2P m, o;
                if (m.Set(P[E - 1], P[E]) || o.Set(P[E], P[E + 1])) continue;
                const int turn = m.Side(P[E + 1], 0.001);
                const LINE_2P mm = MovedLine(m, d), om = MovedLine(o, d);
                if (turn == side) {
                    CLine oLine(om.p1, om.p2);
                    CPoint3d X;
                    // Take (0,0), (10,0), (10,10) with d = 2. The path is (0,2)-(10,2) and the
                    // outgoing offset runs from (8,0) to (8,10). They cross at (8,2), so the path
                    // is cut there and continues to (8,10).
                    if (path.LastCrossing(oLine, X)) {
                        path.TrimAt(X);
                        if (Dist2d(X.x, X.y, om.p2.x, om.p2.y) > 0.001) path.AppendPoint(om.p2);
                        pending = false;
                    } else {
                        pending = true;
                    }
                    continue;
                }
                // Outside corner or straight on: shape the corner.
                std::vector<CPoint3d> corner;
                bool mitre = false;
                const double ang = m.AngleTo(o);
                // An angle that is not a number counts as straight on, so the corner becomes just
                // the outgoing segment.
                const double angle = std::isfinite(ang) ? ang : 0.0;
                if (angle < 1e-6) {
                    corner = {om.p1, om.p2};
                } else if (arcs && angle >= 0.5235987755982988) {
                    corner.push_back(mm.p2);
                    ArcPoints(P[E], mm.p2, om.p1, corner);
                    corner.push_back(om.p2);
                } else {
                    CPoint3d X;
                    if (mm.IntersectLines(om, X) == 0) {
                        corner = {mm.p2, X, om.p2};
                        mitre = true;
                    } else {
                        corner = {om.p1, om.p2};
                    }
                }
                if (!pending) {
                    path.AppendCorner(corner, mitre);
                } else {
                    // While the path waits, the whole corner shape is tested against it, not only
                    // the outgoing segment, since an arc or mitre may be the part that meets the
                    // path.
                    CLine cornerLine(corner.data(), static_cast<int>(corner.size()));
                    CPoint3d X;
                    if (path.LastCrossing(cornerLine, X)) {
                        path.TrimAt(X);
                        // The corner now starts where it meets the path.
                        int k = cornerLine.NearestSegmentXY(X);
                        std::vector<CPoint3d> rest{X};
                        for (int q = k + 1; q < cornerLine.np(); ++q) rest.push_back(*cornerLine.GetPoint(q));
                        // TrimAt has already ended the path at X, so AppendPoint drops the leading
                        // X of this list. The mitre flag is off because the list may have three
                        // points without being an incoming end, mitre and outgoing end.
                        path.AppendCorner(rest, false);
                        pending = false;
                    }
                }
            }
            result = new (std::nothrow) CLine(path.S);
            if (!result) NoMemory();
        }
    }
    if (!result) return nullptr;
    // Trimming can consume the whole path, so a result without usable length is reported and
    // deleted, and the source is put back.
    if (result->m_n < 2 || result->GetLength() < 0.0003) {
        CurveInfoId(302, "Длина Эквидистанты=0!");
        delete result;
        return nullptr;
    }
    // The remembered start is snapped to a real vertex of the result before it serves as the start
    // point.
    s0 = *result->GetPoint(result->FindNearestPoint(s0));
    if (result->IsClosed()) {
        if (IsClosed()) SetStartPoint(s0);
        result->SetStartPoint(s0);
    }
    result->RemoveCollinearPoints();
    RemoveCollinearPoints();
    // Set only after the last edit of the source. From here its new start point and the removal of
    // collinear points are meant to stay.
    restore.keep = true;
    return result;
}

CLine* CLine::MakeTaperedOffset(double d0, double d1) const
{
    CLine S(*this);
    // A copy with a different number of points means the copying failed, and the source is still
    // untouched.
    if (S.m_n != m_n) return nullptr;
    S.SetZ(0.0f);
    if (S.RemoveShortSegmentsXY(0.0003)) return nullptr;
    const double L = GetLength();
    if (L == 0.0) {
        ErrorBox("Length==0");
        return nullptr;
    }
    const int n = S.m_n;
    if (n < 2) return nullptr;
    CLine* T = S.Clone();
    if (!T) return nullptr;
    if (n == 2) {
        LINE_2P A;
        if (A.Set(S.m_Points[0], S.m_Points[1])) {
            delete T;
            return nullptr;
        }
        T->m_Points[0] = MovedLeft(A, S.m_Points[0], d0);
        T->m_Points[1] = MovedLeft(A, S.m_Points[1], d1);
        return T;
    }
    // Only vertex 0 is kept, as a slot to overwrite when i is 0. The inner vertices and the end
    // are then appended in order.
    T->Resize(1);
    double sum = 0.0;
    LINE_2P B;
    bool haveB = false;
    for (int i = 0; i <= n - 3; ++i) {
        const double v = Dist3d(S.m_Points[i], S.m_Points[i + 1]);
        // The distance at a vertex grows with the length travelled. On a flat line with segments
        // of 10 and 30, d0 = 2 and d1 = 4 give 2 + 2 * 10 / 40 = 2.5 at the middle vertex.
        const double w = d0 + (d1 - d0) * (sum + v) / L;
        sum += v;
        LINE_2P A;
        bool okA = A.Set(S.m_Points[i], S.m_Points[i + 1]) == 0;
        if (okA) {
            // Only c is shifted here and the ends of the record stay behind, so the crossing below
            // has to come from the infinite lines, not from the segments.
            A.c -= w;
            if (i == 0) T->m_Points[0] = MovedLeft(A, S.m_Points[0], d0);
        }
        LINE_2P Bn;
        if (Bn.Set(S.m_Points[i + 1], S.m_Points[i + 2]) == 0) {
            // The unshifted line is saved before Bn.c changes. After the loop its normal moves the
            // final vertex by d1.
            B = Bn;
            haveB = true;
            Bn.c -= w;
            CPoint3d X;
            if (!okA || A.IntersectLines(Bn, X) != 0) {
                // Collinear neighbours have no crossing: the vertex itself
                // moved by the distance keeps its place on the offset.
                X = MovedLeft(Bn, S.m_Points[i + 1], w);
            }
            X.z = 0.0;
            if (T->AddPoint(X)) {
                delete T;
                return nullptr;
            }
        }
    }
    if (!haveB && B.Set(S.m_Points[n - 2], S.m_Points[n - 1])) {
        delete T;
        return nullptr;
    }
    if (T->AddPoint(MovedLeft(B, S.m_Points[n - 1], d1))) {
        delete T;
        return nullptr;
    }
    return T;
}

// The angle is measured between successive directions in radians: 0 is straight on and pi a full
// reversal. For (0,0), (10,0), (2,0.1) the turn is about 3.129, so with a limit of 3.07 the vertex
// (10,0) goes. Vertex 0 is never removed.
void CLine::RemoveSharpTurns(double angle)
{
    bool again = true;
    while (again) {
        again = false;
        for (int i = 0; i + 2 < m_n; ++i) {
            double l1 = 0.0, l2 = 0.0;
            const CPoint3d u = UnitDir(m_Points[i], m_Points[i + 1], &l1);
            // A zero-length segment has no direction, so its far end is removed before any angle
            // is taken.
            const CPoint3d v = UnitDir(m_Points[i + 1], m_Points[i + 2], &l2);
            int victim = -1;
            if (l1 < 1e-6)
                victim = i + 1;
            else if (l2 < 1e-6)
                victim = i + 2;
            else if (std::acos(std::clamp(u.Dot(v), -1.0, 1.0)) > angle)
                victim = i + 1;
            if (victim < 0) continue;
            if (DeletePoint(victim, 1)) return;
            // Removing a vertex changes the turn at the one before it, so the scan starts over.
            // Each round shortens the list by one point, which makes the loop end.
            again = true;
            break;
        }
    }
}

int CLine::StartAtLongestSegment()
{
    if (!IsClosed()) return 1;
    int best = 0;
    double bestL = -1.0;
    for (int i = 0; i + 1 < m_n; ++i) {
        double L = Dist3d(m_Points[i], m_Points[i + 1]);
        // The strict comparison keeps the first of several equally long segments, so the choice is
        // repeatable.
        if (L > bestL) {
            bestL = L;
            best = i;
        }
    }
    return StartAtVertex(best);
}

int CLine::StartAtLongestSegmentMiddle()
{
    if (StartAtLongestSegment()) return 1;
    const CPoint3d mid = (m_Points[0] + m_Points[1]) * 0.5;
    // After the first step the longest segment is segment 0, so its middle is inserted as vertex 1
    // and becomes the new start. The closed line gains one vertex by this.
    if (InsertPointAfter(0, mid)) return 1;
    return StartAtVertex(1);
}

// d is both input and output: its size is kept and its sign is set from the side of the picked
// segment on which the cursor lies. A cursor exactly on the segment leaves d as it was. Returns 1,
// with d and the arrow untouched, when nothing is picked or an end cannot be projected.
int CLine::ChooseOffsetSide(const CPoint3d& cursor, const CViewProjection& view, double& d, CPoint3d* arrowBase,
                            CPoint3d* arrowDir) const
{
    CSelectPrim prim;
    prim.Index = -1;
    if (PickSegment(cursor, view, prim) >= 1e15 || prim.Index < 0) return 1;
    const CPoint3d& a = m_Points[prim.Index];
    const CPoint3d& b = m_Points[prim.Index + 1];
    CPoint3d pa, pb;
    if (!view.Project(a, pa) || !view.Project(b, pb)) return 1;
    pa.z = pb.z = 0.0;
    LINE_2P seg(pa, pb);
    // The side is judged in window coordinates, with depth cleared, because the cursor is given
    // there. The arrow below is built from the unprojected points.
    int s = seg.Side(CPoint3d(cursor.x, cursor.y, 0.0));
    // Window y grows downwards when counted from the top, which mirrors the
    // sides seen on the screen.
    if (view.flipY && s != 2) s = 1 - s;
    if (s == 1) d = std::fabs(d);
    if (s == 0) d = -std::fabs(d);
    CPoint3d moved = a;
    moved.OffsetFromLine2d(d, a, b);
    if (arrowBase) *arrowBase = a;
    if (arrowDir) *arrowDir = UnitDir(a, moved);
    return 0;
}

// ===========================================================================
// Loops
// ===========================================================================

namespace {

// Inserts a crossing after segment i unless it falls on one of its ends;
// true when a point was added.
bool InsertCrossing(CLine& line, int i, const CPoint3d& X)
{
    const CPoint3d& a = *line.GetPoint(i);
    const CPoint3d& b = *line.GetPoint(i + 1);
    if (Dist2d(a.x, a.y, X.x, X.y) < 1e-6 || Dist2d(b.x, b.y, X.x, X.y) < 1e-6) return false;
    // The result tells the caller whether the indices behind i have moved up by one, so a crossing
    // on an existing vertex must give false.
    return line.InsertPointAfter(i, X) == 0;
}

}  // namespace

int CLine::RemoveLoops()
{
    RemoveShortSegmentsXY(0.001);
    if (m_n < 4) return 0;
    if (IsClosed()) {
        RemoveLoopsClosed();
        return 0;
    }
    // The limit grows with the square of the starting size. It is charged for each step of i as
    // well as for each crossing.
    long long budget = static_cast<long long>(m_n) * m_n;
    CurveClearStop();
    for (int i = 0; i + 1 < m_n; ++i) {
        for (int j = 0; j + 1 < m_n; ++j) {
            if (std::abs(i - j) <= 1) continue;
            if (CurvePollStop()) {
                CurveInfoId(298, "Процесс удаления петель прерван.");
                return 1;
            }
            LINE_2P A, B;
            if (A.Set(m_Points[i], m_Points[i + 1]) || B.Set(m_Points[j], m_Points[j + 1])) continue;
            CPoint3d X;
            if (A.IntersectSegments(B, X) != 0) continue;
            // Every crossing handled costs from the budget too: a crossing
            // that keeps coming back must not hold the scan for ever.
            if (--budget < 0) {
                CurveInfoId(299, "Не могу удалить петли!\nI'm sorry!");
                return 1;
            }
            X.z = 0.0;
            bool added = InsertCrossing(*this, i, X);
            // Inserting after i shifts later segments. With i = 1 and j = 4 the crossing becomes
            // vertex 2, old segment 4 becomes 5, and the second copy lands at vertex 6. The run
            // from 3 to 6 is then deleted, and vertex 2 joins the two remaining parts.
            int jj = (added && j > i) ? j + 1 : j;
            InsertCrossing(*this, jj, X);
            int b = FindNearestPoint(X);
            // A crossing nearest to the first vertex is passed over, so the start of the list
            // stays in place.
            if (b == 0) continue;
            int c = FindNearestPointExcept(X, b);
            int lo = std::min(b, c), hi = std::max(b, c);
            if (hi > lo) DeletePoints(lo + 1, hi);
            j = -1;  // the scan of j starts again
            // The deletion may have shortened the list so far that segment i no longer exists, and
            // the next round would read past the end.
            if (i + 1 >= m_n) break;
        }
        if (--budget < 0) {
            CurveInfoId(299, "Не могу удалить петли!\nI'm sorry!");
            return 1;
        }
    }
    return 0;
}

int CLine::RemoveLoopsClosed()
{
    long long budget = static_cast<long long>(m_n) * m_n;
    bool found = true;
    // Each removal renumbers the vertices, so the search starts again from the first segment until
    // a full pass finds nothing to remove.
    while (found) {
        found = false;
        for (int i = 0; i + 1 < m_n && !found; ++i) {
            if (--budget < 0) {
                CurveInfoId(299, "Не могу удалить петли!\nI'm sorry!");
                return 1;
            }
            for (int j = 0; j + 1 < m_n; ++j) {
                if (std::abs(i - j) <= 1) continue;
                // The first and last segments of a closed line are neighbours.
                if ((i == 0 && j == m_n - 2) || (j == 0 && i == m_n - 2)) continue;
                LINE_2P A, B;
                if (A.Set(m_Points[i], m_Points[i + 1]) || B.Set(m_Points[j], m_Points[j + 1])) continue;
                CPoint3d X;
                if (A.IntersectSegments(B, X) != 0) continue;
                X.z = 0.0;
                bool added = InsertCrossing(*this, i, X);
                int jj = (added && j > i) ? j + 1 : j;
                InsertCrossing(*this, jj, X);
                int b = FindNearestPoint(X);
                if (b == 0) continue;
                int c = FindNearestPointExcept(X, b);
                if (b > c) std::swap(b, c);
                if (c <= b) continue;
                // The part between the two copies of the crossing is saved before it is deleted.
                // On a closed line either part may be the loop, so the longer one survives: if 30
                // is cut out and 12 remains, the 30 is copied back.
                CLine loop(m_Points + b, c - b + 1);
                DeletePoints(b + 1, c);
                if (loop.GetLength() > GetLength()) CopyPointsFrom(&loop);
                found = true;
                break;
            }
        }
    }
    return 0;
}

// Compares vertices only, in space, so two lines that cross between their vertices still count as
// having no common point. That is enough for SplitAtSelfCrossings, whose pieces share the vertices
// at the cuts. Null, an empty list and the line itself all give 1.
int CLine::HasNoCommonPoint(const CLine* other, double tol) const
{
    if (!other || other == this || m_n == 0 || other->m_n == 0) return 1;
    for (int i = 0; i < other->m_n; ++i)
        for (int k = 0; k < m_n; ++k)
            if (Dist3d(other->m_Points[i], m_Points[k]) < tol) return 0;
    return 1;
}

// The z value 2.0 serves as a cut mark, so the list must be flat beforehand or a real height could
// pass for one. A point at an end of the segment marks that vertex and adds no duplicate.
int CLine::InsertMarkedPoint(int i, const CPoint3d& p)
{
    if (i < 0 || i >= m_n - 1) {
        ErrorBox("BAD Number of Point to insert!!");
        return 1;
    }
    CPoint3d& a = m_Points[i];
    CPoint3d& b = m_Points[i + 1];
    if (Dist2d(a.x, a.y, p.x, p.y) < 1e-6) {
        a.z = 2.0;
        return 0;
    }
    if (Dist2d(b.x, b.y, p.x, p.y) < 1e-6) {
        b.z = 2.0;
        return 0;
    }
    return InsertPointAfter(i, CPoint3d(p.x, p.y, 2.0));
}

// Null with outCount 1 means that no set of pieces was made. Otherwise the caller owns the array,
// which comes from calloc, and each line in it. The source is changed too: short segments go, z
// becomes 0 and the crossings stay in it as vertices.
CLine** CLine::SplitAtSelfCrossings(int& outCount, const CLine* reference)
{
    outCount = 1;
    RemoveShortSegmentsXY(0.001);
    if (m_n < 4) return nullptr;
    CurveClearStop();
    struct Record {
        CPoint3d x;
        int seg;
        double dist;
    };
    std::vector<Record> records;
    for (int i = 0; i + 1 < m_n; ++i) {
        LINE_2P A;
        if (A.Set(m_Points[i], m_Points[i + 1])) continue;
        if (CurvePollStop()) {
            CurveInfoId(298, "Процесс удаления петель прерван.");
            return nullptr;
        }
        for (int j = i + 2; j + 1 < m_n; ++j) {
            // The closing point of a closed line is no crossing.
            if (i == 0 && j == m_n - 2 && IsClosed()) continue;
            LINE_2P B;
            if (B.Set(m_Points[j], m_Points[j + 1])) continue;
            CPoint3d X;
            if (A.IntersectSegments(B, X) != 0) continue;
            records.push_back({X, i, Dist2d(m_Points[i].x, m_Points[i].y, X.x, X.y)});
            records.push_back({X, j, Dist2d(m_Points[j].x, m_Points[j].y, X.x, X.y)});
        }
    }
    if (records.empty()) return nullptr;
    // Inserting from the far end keeps the remaining segment numbers valid. On one segment the
    // farther crossing goes first: with distances 2 and 7 on segment 3, the 7 is put after vertex
    // 3, then the 2 after vertex 3 as well, which leaves them in the right order.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (a.seg != b.seg) return a.seg > b.seg;
        return a.dist > b.dist;
    });
    // Flattening comes after the crossings are collected and before any mark is set, so that 2.0
    // can only mean a cut.
    SetZ(0.0f);
    for (const Record& r : records)
        if (InsertMarkedPoint(r.seg, r.x)) return nullptr;
    // Cut at every marked vertex.
    std::vector<CLine*> pieces;
    int prev = 0;
    for (int k = 1; k < m_n; ++k) {
        if (m_Points[k].z != 2.0 && k != m_n - 1) continue;
        if (k - prev >= 1) {
            // Both ends are included, so neighbouring pieces each hold their own copy of the cut
            // vertex. The joining and touching tests below depend on that.
            CLine* piece = CopyRangeFlat(prev, k);
            if (piece) {
                piece->m_Mark = 2;
                pieces.push_back(piece);
            }
        }
        prev = k;
    }
    SetZ(0.0f);
    // The first and last pieces of a closed line are one piece: each ends
    // where the other starts.
    if (pieces.size() >= 2) {
        CLine* f = pieces.front();
        CLine* l = pieces.back();
        if (Dist3d(*l->GetPoint(l->np() - 1), *f->GetPoint(0)) < 0.001 &&
            Dist3d(*f->GetPoint(f->np() - 1), *l->GetPoint(0)) < 0.001) {
            l->Concat(f);
            delete f;
            pieces.erase(pieces.begin());
        }
    }
    // Open pieces meeting at their ends are joined again; the closed ones
    // are the loops cut off at the crossings.
    bool joined = true;
    while (joined && pieces.size() >= 2) {
        joined = false;
        for (size_t i = 0; i < pieces.size() && !joined; ++i) {
            if (pieces[i]->IsClosed()) continue;
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                if (pieces[j]->IsClosed()) continue;
                int r = pieces[i]->Join(pieces[j], 0.001, 0);
                // This result stops the joining altogether, with the pieces left as they are. A 0
                // means piece j is now part of piece i, and any other value moves on to the next
                // pair.
                if (r == 1) {
                    joined = false;
                    i = pieces.size();
                    break;
                }
                if (r == 0) {
                    delete pieces[j];
                    pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                    break;
                }
            }
        }
    }
    if (pieces.size() >= 2) {
        // Seed: the longest piece that does not cross the reference.
        int seed = -1;
        double bestL = -1.0;
        for (size_t k = 0; k < pieces.size(); ++k) {
            int hits = 0;
            // Without a usable reference every piece has 0 hits, so the seed is simply the longest
            // piece. If all of them cross the reference, the first one is taken.
            if (reference && reference->np() >= 2) {
                CPoint3d* pts = nullptr;
                hits = reference->Intersect(pieces[k], pts);
                std::free(pts);
            }
            double L = pieces[k]->GetLength();
            if (hits == 0 && L > bestL) {
                bestL = L;
                seed = static_cast<int>(k);
            }
        }
        if (seed < 0) seed = 0;
        std::vector<int> state(pieces.size(), 0);  // 0 undecided, 1 kept, 2 dropped
        state[seed] = 1;
        // For a chain A-B-C with seed A, B touches A and is dropped, then C touches B and is kept.
        // A piece is marked at most once, so the spreading must end.
        std::vector<int> lastKept{seed};
        // Undecided pieces touching one of `from` take `mark`; returns them.
        auto spread = [&](const std::vector<int>& from, int mark) {
            std::vector<int> marked;
            for (size_t k = 0; k < pieces.size(); ++k) {
                if (state[k]) continue;
                for (int q : from)
                    if (!pieces[q]->HasNoCommonPoint(pieces[k], 0.001)) {
                        state[k] = mark;
                        marked.push_back(static_cast<int>(k));
                        break;
                    }
            }
            return marked;
        };
        // Alternately: what touches the kept pieces goes, what touches the
        // dropped ones stays, until nothing new is kept.
        while (!lastKept.empty()) lastKept = spread(spread(lastKept, 2), 1);
        std::vector<CLine*> result;
        for (size_t k = 0; k < pieces.size(); ++k) {
            // Pieces that were never reached still have state 0 and are deleted along with the
            // dropped ones.
            if (state[k] == 1)
                result.push_back(pieces[k]);
            else
                delete pieces[k];
        }
        pieces.swap(result);
    }
    // At least one slot is requested, so a null here always means that memory ran out.
    CLine** out = static_cast<CLine**>(std::calloc(std::max<size_t>(1, pieces.size()), sizeof(CLine*)));
    if (!out) {
        for (CLine* p : pieces) delete p;
        NoMemory();
        return nullptr;
    }
    std::copy(pieces.begin(), pieces.end(), out);
    outCount = static_cast<int>(pieces.size());
    return out;
}

// ===========================================================================
// Chamfer
// ===========================================================================

int CLine::MakeChamfer(double size, int i)
{
    if (i < 0 || i >= m_n) {
        ErrorBox("Bad number point!!!");
        return 1;
    }
    // The last vertex of a closed line repeats the first, so both indices name the same corner. On
    // an open line neither end has two neighbours, and it is refused.
    if (i == m_n - 1) i = 0;
    if (i == 0 && !IsClosed()) {
        CurveErrorId(378, "Линия не замкнута!");
        return 1;
    }
    if (size == 0.0) {
        ErrorBox("chamfer==0");
        return 1;
    }
    if (m_n < 3) return 1;
    // The corner and the outgoing direction are taken before the vertex moves, since the second
    // chamfer point is measured from the original corner.
    const CPoint3d C = m_Points[i];
    const CPoint3d u = UnitDir(m_Points[i], m_Points[i + 1]);
    if (i == 0) {
        // Vertex m_n - 1 is a copy of the start, so the neighbour before it is m_n - 2. Both
        // copies must move together or the line would open.
        m_Points[0] += UnitDir(m_Points[0], m_Points[m_n - 2]) * size;
        m_Points[m_n - 1] = m_Points[0];
    } else {
        m_Points[i] += UnitDir(m_Points[i], m_Points[i - 1]) * size;
    }
    // For (0,0), (10,0), (10,10) with size 2 at vertex 1, that vertex moves to (8,0) and (10,2) is
    // inserted after it. The size is thus measured along each leg, not across the cut.
    return InsertPoint(i, C + u * size, 0);
}
