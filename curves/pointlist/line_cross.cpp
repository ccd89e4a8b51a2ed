// CLine crossings with lines, planes and other polylines; splitting at the
// crossings, joining and chaining, and the subtraction of closed outlines.
#include "curves/pointlist/line.h"

#include "curves/pointlist/lineutil.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

using namespace lineutil;

namespace {

void NoMemory() { CurveErrorId(323, "Проблемма с памятью!"); }
void BadGeometry() { CurveErrorId(363, "Невозможная геометрия"); }

// Plan bounds of a segment widened by a margin, for a quick rejection that
// never drops a crossing the exact test would accept.
struct Box2 {
    double x0, x1, y0, y1;
};
// The margin widens the box on all four sides; when two boxes are compared, both bring their own
// margin.
inline Box2 SegBox(const CPoint3d& a, const CPoint3d& b, double m)
{
    return {std::min(a.x, b.x) - m, std::max(a.x, b.x) + m, std::min(a.y, b.y) - m, std::max(a.y, b.y) + m};
}
// Boxes that merely touch count as overlapping, so horizontal and vertical segments are not lost
// even with boxes of no thickness.
inline bool Overlap(const Box2& p, const Box2& q)
{
    return p.x0 <= q.x1 && q.x0 <= p.x1 && p.y0 <= q.y1 && q.y0 <= p.y1;
}

// Far end of the inside/outside tests: a segment from here to a point crosses a closed outline an
// odd number of times when the point is inside. This holds only while the outlines stay clear of
// this position.
const CPoint3d kReference(1000000.0, 1000000.0, 0.0);

}  // namespace

// ===========================================================================
// Crossings
// ===========================================================================

int CLine::Intersect(const CLine* other, CPoint3d*& pts) const
{
    // Tests the segments of both lines pairwise in plan, with boxes to skip distant pairs, and
    // gives the hits z = 0 whatever the height of the lines. A line too short on this side shows a
    // message; a missing or short other line just yields 0.
    if (m_n < 2) {
        BadGeometry();
        return 0;
    }
    if (!other || other->m_n < 2) return 0;
    const int m = other->m_n;
    // The exact test accepts a crossing up to 0.0003 beyond a segment's end,
    // so boxes widened by 0.001 keep every pair that test could accept.
    const double margin = 0.001;
    std::vector<Box2> boxes;
    // The vector can throw while the operations of the list must not, so the failure becomes a
    // message and a zero count.
    try {
        boxes.resize(static_cast<size_t>(m - 1));
    } catch (...) {
        NoMemory();
        return 0;
    }
    // Box around the whole other line, started inverted so that the first segment sets it. A
    // segment of ours outside it skips the inner loop.
    Box2 all{1e300, -1e300, 1e300, -1e300};
    for (int j = 0; j + 1 < m; ++j) {
        boxes[j] = SegBox(other->m_Points[j], other->m_Points[j + 1], margin);
        all.x0 = std::min(all.x0, boxes[j].x0);
        all.x1 = std::max(all.x1, boxes[j].x1);
        all.y0 = std::min(all.y0, boxes[j].y0);
        all.y1 = std::max(all.y1, boxes[j].y1);
    }
    HitBuffer hits(pts);
    LINE_2P A, B;
    for (int i = 0; i + 1 < m_n; ++i) {
        const Box2 bi = SegBox(m_Points[i], m_Points[i + 1], margin);
        if (!Overlap(bi, all)) continue;
        // The line record for segment i is set up at the first partner whose box overlaps, then
        // reused for the rest of the row.
        bool lineSet = false;
        for (int j = 0; j + 1 < m; ++j) {
            if (!Overlap(bi, boxes[j])) continue;
            if (!lineSet) {
                A.SetLine(m_Points[i], m_Points[i + 1]);
                lineSet = true;
            }
            B.SetLine(other->m_Points[j], other->m_Points[j + 1]);
            CPoint3d x;
            if (A.IntersectSegments(B, x) == 0) {
                if (!hits.Add(CPoint3d(x.x, x.y, 0.0))) {
                    NoMemory();
                    return 0;
                }
            }
        }
    }
    // A crossing at a shared vertex is found by both segments that meet there, so near-equal hits
    // are merged and the count is the number left. The caller frees pts even when the result is 0,
    // as SplitBy does.
    return RemoveDuplicates(hits.Data(), hits.Count());
}

// Projects both ends onto the segment's direction, measured from the point; opposite signs mean
// the foot lies between them. For the segment (0, 0)-(10, 0), x = 4 gives -4 and 6, so 1; x = 12
// gives -12 and -2, so 0; x = 10.0005 gives -0.0005 at the second end and is accepted by the
// tolerance. The distance from the point to the segment plays no part.
int FootWithinSegment2d(double x, double y, double x1, double y1, double x2, double y2)
{
    double L = Dist2d(x1, y1, x2, y2);
    if (!IsUsableLength(L)) return Dist2d(x, y, x1, y1) < 0.001 ? 1 : 0;
    const double ux = (x2 - x1) / L, uy = (y2 - y1) / L;
    double v1 = (x1 - x) * ux + (y1 - y) * uy;
    double v2 = (x2 - x) * ux + (y2 - y) * uy;
    if (std::fabs(v1) < 0.001 || std::fabs(v2) < 0.001) return 1;
    return ((v1 < 0) != (v2 < 0)) ? 1 : 0;
}

// Crosses the polyline with the plan segment from r.p1 to e; the second point of r is ignored.
// Each polyline segment is cut by the unbounded probe line first, and the result is then checked
// against the probe's ends.
int CLine::IntersectSegment2D(const LINE_2P& r, const CPoint3d& e, CPoint3d*& pts) const
{
    if (m_n < 2) {
        BadGeometry();
        return 0;
    }
    const CPoint3d& s = r.p1;
    double pa, pb, pc;
    if (!LineEq(s.x, s.y, e.x, e.y, pa, pb, pc)) return 0;
    HitBuffer hits(pts);
    const double eps = 0.00001;
    for (int i = 0; i + 1 < m_n; ++i) {
        const CPoint3d& p = m_Points[i];
        const CPoint3d& q = m_Points[i + 1];
        double a, b, c;
        if (!LineEq(p.x, p.y, q.x, q.y, a, b, c)) continue;
        double x, y;
        if (!CrossLines(a, b, c, pa, pb, pc, x, y)) continue;
        // Signs of these two values tell on which side of the probe line the segment's ends lie.
        double vi = pa * p.x + pb * p.y + pc;
        double vj = pa * q.x + pb * q.y + pc;
        bool counts = false;
        // A vertex on the probe line is counted by the segment that ends there, not by the one
        // that starts there. Vertex values -1, 0, 1 thus give one crossing, from the first
        // segment. Point 0 has no segment before it, so segment 0 counts it; on a closed line the
        // last segment may find it again and the merge below removes the repeat.
        if (std::fabs(vi) <= eps)
            counts = (i == 0);
        else
            counts = std::fabs(vj) <= eps || ((vi < 0) != (vj < 0));
        if (!counts) continue;
        if (!FootWithinSegment2d(x, y, s.x, s.y, e.x, e.y)) continue;
        // The height is that of the segment's first vertex, not interpolated along it.
        if (!hits.Add(CPoint3d(x, y, p.z))) {
            NoMemory();
            return 0;
        }
    }
    return RemoveDuplicates(hits.Data(), hits.Count());
}

int CLine::IntersectLineRecord(const LINE_2P& r, CPoint3d*& pts) const { return IntersectSegment2D(r, r.p2, pts); }

// Counts how often the other line crosses the segment from r.p1 to the midpoint of this line. When
// r.p1 is outside a closed other line, an odd count means the midpoint is inside it. This line
// contributes nothing but that midpoint.
int CLine::CountCrossings(const LINE_2P& r, const CLine* other) const
{
    if (!other || m_n == 0 || other->m_n < 2) return 0;
    CPoint3d* pts = nullptr;
    int k = other->IntersectSegment2D(r, GetMidPoint(), pts);
    std::free(pts);
    return k;
}

// A null entry adds 0 to the sum, and crossings shared by two of the lines are counted for both.
int CLine::CountCrossingsAll(const LINE_2P& r, CLine* const* lines, int count) const
{
    if (m_n == 0 || !lines || count <= 0) return 0;
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += CountCrossings(r, lines[i]);
    return sum;
}

bool CLine::GetInnerPoint(CPoint3d& out) const
{
    if (!IsClosed()) {
        ErrorBox("Контур не замкнут!");
        return false;
    }
    CSystemCoord cs;
    if (!GetPlane(cs)) return false;
    CLine local(*this);
    // The copy constructor cannot report a failed allocation, so a differing count is the sign of
    // it.
    if (local.m_n != m_n) return false;
    local.ToCS(cs);
    const CPoint3d p0 = local.m_Points[0];
    CPoint3d u = UnitDir(p0, local.m_Points[1]);
    u.z = 0.0;
    double ul = std::hypot(u.x, u.y);
    // Without a usable first edge there is no direction to step off from.
    if (ul < 1e-9) return false;
    u = u * (1.0 / ul);
    const CPoint3d left(-u.y, u.x, 0.0);
    const CPoint3d q = p0 + u * 0.03;
    CPoint3d cand = q + left * 0.02;
    LINE_2P probe;
    probe.p1 = cand;
    probe.p2 = kReference;
    CPoint3d* pts = nullptr;
    int k = local.IntersectLineRecord(probe, pts);
    std::free(pts);
    // An even count means the left side is outside, so the mirror point across the edge is taken.
    // For an edge from (0, 0) to (10, 0) the candidates are (0.03, 0.02) and (0.03, -0.02).
    if (k % 2 == 0) cand = q - left * 0.02;
    cand.ToWorld(cs);
    out = cand;
    return true;
}

// ===========================================================================
// Plane sections
// ===========================================================================

int CLine::PlaneSection(const CPlane& plane, CPoint3d*& pts) const
{
    // Collects vertices lying on the plane and crossings inside segments. A segment counts only
    // when both ends are farther than the tolerance on opposite sides: values 0.0002 and -5 yield
    // the vertex alone, not a second hit beside it.
    HitBuffer hits(pts);
    const double tol = 0.0003;
    for (int i = 0; i < m_n; ++i) {
        double v = plane.ValueAt(m_Points[i]);
        if (std::fabs(v) <= tol && !hits.Add(m_Points[i])) {
            NoMemory();
            return 0;
        }
        // The last point has had its own test but starts no segment.
        if (i + 1 >= m_n) break;
        double w = plane.ValueAt(m_Points[i + 1]);
        if ((v > tol && w < -tol) || (v < -tol && w > tol)) {
            CPoint3d x;
            if (plane.IntersectLine(m_Points[i], m_Points[i + 1], x) == 0 && !hits.Add(x)) {
                NoMemory();
                return 0;
            }
        }
    }
    return RemoveDuplicates(hits.Data(), hits.Count());
}

// Uses the same tests as PlaneSection but merges nothing: a closed line whose start lies on the
// plane counts it twice. The output is the last crossing along the line and stays untouched when
// the count is 0.
int CLine::CrossPlane(const CPlane& plane, CPoint3d& out) const
{
    int count = 0;
    const double tol = 0.0003;
    for (int i = 0; i < m_n; ++i) {
        double v = plane.ValueAt(m_Points[i]);
        if (std::fabs(v) <= tol) {
            out = m_Points[i];
            ++count;
        }
        if (i + 1 >= m_n) break;
        double w = plane.ValueAt(m_Points[i + 1]);
        if ((v > tol && w < -tol) || (v < -tol && w > tol)) {
            CPoint3d x;
            if (plane.IntersectLine(m_Points[i], m_Points[i + 1], x) == 0) {
                out = x;
                ++count;
            }
        }
    }
    return count;
}

// Moves one end of the first segment onto the plane. Returns 1 for a refusal and 2 when the
// segment's line gives no crossing point; the points are unchanged in both cases.
int CLine::TrimTwoPointsToPlane(const CPlane& plane, const CPoint3d& control)
{
    if (m_n < 2) return 1;
    double s = plane.ValueAt(control);
    if (std::fabs(s) < 1e-6) {
        CurveErrorId(406, "Контрольная точка на плоскости");
        return 1;
    }
    CPoint3d X;
    if (plane.IntersectLine(m_Points[0], m_Points[1], X) != 0) return 2;
    double v0 = plane.ValueAt(m_Points[0]), v1 = plane.ValueAt(m_Points[1]);
    if ((v0 > 0 && v1 < 0) || (v0 < 0 && v1 > 0)) {
        // The ends are on opposite sides, so the one away from the control point moves. With
        // values 5 and -3 and a control value of 2, the second point is replaced.
        if ((v0 > 0) != (s > 0))
            m_Points[0] = X;
        else
            m_Points[1] = X;
    } else if (std::fabs(v0) < std::fabs(v1)) {
        // No end is clearly beyond the plane, so the end nearer to it is moved there; when both
        // are on one side this lengthens the segment. At equal distances the second end moves.
        m_Points[0] = X;
    } else {
        m_Points[1] = X;
    }
    return 0;
}

// Keeps what lies on the control point's side in one list of points. Where the line leaves that
// side and returns, the two crossings become neighbours and the gap is closed by a segment along
// the plane: values 2, -1, 3 with a positive control keep point 0, both crossings and point 2.
int CLine::CutByPlane(const CPlane& plane, const CPoint3d& control, int twoPoints)
{
    if (m_n <= 1) return 0;
    const double s = plane.ValueAt(control);
    if (std::fabs(s) < 1e-6) {
        CurveErrorId(406, "Контрольная точка на плоскости");
        return 1;
    }
    if (m_n == 2 && twoPoints) return TrimTwoPointsToPlane(plane, control);
    // A value of exactly 0 belongs to neither side, which is why the tests below ask for closeness
    // to the plane separately.
    auto onControlSide = [s](double v) { return (v > 0 && s > 0) || (v < 0 && s < 0); };
    std::vector<CPoint3d> kept;
    try {
        kept.reserve(static_cast<size_t>(m_n) + 8);
        double h = 0.0;
        for (int i = 0; i + 1 < m_n; ++i) {
            double e = plane.ValueAt(m_Points[i]);
            h = plane.ValueAt(m_Points[i + 1]);
            if ((e > 0 && h < 0) || (e < 0 && h > 0)) {
                // The signs differ but one end is practically on the plane, so that vertex serves
                // as the crossing and no extra point is made beside it. If it is the second end,
                // the next pass or the test after the loop keeps it.
                if (std::fabs(e) < 1e-6 || std::fabs(h) < 1e-6) {
                    if (std::fabs(e) < 1e-6 || onControlSide(e)) kept.push_back(m_Points[i]);
                } else {
                    if (onControlSide(e)) kept.push_back(m_Points[i]);
                    CPoint3d x;
                    if (plane.IntersectLine(m_Points[i], m_Points[i + 1], x) == 0) kept.push_back(x);
                }
            } else if (onControlSide(e) || std::fabs(e) < 1e-6) {
                kept.push_back(m_Points[i]);
            }
        }
        // The loop stores first ends only; h still holds the value of the last point, which is
        // decided here.
        if (onControlSide(h) || std::fabs(h) < 1e-6) kept.push_back(m_Points[m_n - 1]);
    } catch (...) {
        NoMemory();
        return 1;
    }
    // The result was gathered aside, so running out of memory up to this point leaves the polyline
    // as it was. Nothing kept means the line becomes empty, which still counts as success.
    int n = static_cast<int>(kept.size());
    if (n == 0) {
        Resize(0);
        return 0;
    }
    if (Resize(n)) return 1;
    std::copy(kept.begin(), kept.end(), m_Points);
    return 0;
}

// Walks two lines of ascending x in step and gives each the vertices it lacks. With x values 0, 10
// here and 0, 4, 10 in the other, i = 1 compares 10 with 4 and inserts a point at x = 4 here; i =
// 2 then finds 10 in both. Both lines may change, and vertices past the end of the shorter one
// stay unmatched.
int CLine::MatchVertices(CLine* other)
{
    if (!other) return 1;
    for (int i = 1; i < m_n && i < other->m_n; ++i) {
        double xa = m_Points[i].x, xb = other->m_Points[i].x;
        if (xa == xb) continue;
        CLine* target = xa > xb ? this : other;
        const CLine* source = xa > xb ? other : this;
        // The plane x = constant through the source's vertex; the line with the larger x at index
        // i is the one missing a vertex there.
        CPlane plane(1.0, 0.0, 0.0, -source->m_Points[i].x);
        CPoint3d hit;
        // A target that does not reach this x ends the matching, with 0 returned all the same.
        if (target->CrossPlane(plane, hit) == 0) break;
        if (target->InsertPointAfter(i - 1, hit)) break;
    }
    return 0;
}

// ===========================================================================
// Splitting
// ===========================================================================

// Steps 2 to 5 of the split: the crossings become vertices and the polyline
// is cut there, last cut first.
CLine** CLine::CutAtCrossings(const CPoint3d* pts, int k, int& outCount)
{
    CLine* line = this;
    outCount = 0;
    // All insertions come before any index is noted, because an insertion shifts the vertices
    // after it.
    for (int j = 0; j < k; ++j) {
        int s = line->NearestSegmentXY(pts[j]);
        if (line->InsertPoint(s, pts[j], 0)) return nullptr;
    }
    std::vector<std::pair<int, CPoint3d>> cuts;
    cuts.reserve(static_cast<size_t>(k));
    for (int j = 0; j < k; ++j) {
        int v = line->FindNearestPoint(pts[j]);
        // The line's own vertex is copied, not the crossing, since crossings from Intersect have z
        // = 0 while the line may run at another height.
        cuts.emplace_back(v, *line->GetPoint(v));
    }
    // Cutting from the highest index down leaves the remaining cut vertices on the shortened line.
    // With 10 points and cuts at 3 and 7, the part from 7 on comes off first, then the part from 3
    // to 7, and the line keeps the start.
    std::stable_sort(cuts.begin(), cuts.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // k is the upper bound of pieces; outCount tells how many slots are filled. The array itself
    // goes back to free(), the pieces to delete.
    CLine** pieces = static_cast<CLine**>(std::calloc(static_cast<size_t>(k), sizeof(CLine*)));
    if (!pieces) {
        NoMemory();
        return nullptr;
    }
    for (const auto& cut : cuts) {
        int d = line->FindNearestPoint(cut.second);
        // A cut at an end would separate nothing. This also skips a repeated crossing, whose
        // vertex became the end of the line at the first cut.
        if (d == 0 || d == line->np() - 1) continue;
        CLine* tail = line->SplitAt(d);
        if (tail) pieces[outCount++] = tail;
    }
    return pieces;
}

// The line is shortened to its first part. Null covers both no crossing and a refusal, while a
// non-null array can still come with a count of 0, when the crossings fell on the ends.
CLine** CLine::SplitBy(const CLine* other, int& outCount)
{
    outCount = 0;
    CPoint3d* pts = nullptr;
    int k = Intersect(other, pts);
    if (k == 0) {
        std::free(pts);
        return nullptr;
    }
    CLine** pieces = CutAtCrossings(pts, k, outCount);
    std::free(pts);
    return pieces;
}

CLine** CLine::SplitByLines(CLine* const* lines, int count, int& outCount)
{
    outCount = 0;
    if (!lines || count <= 0) return nullptr;
    std::vector<CPoint3d> all;
    // Crossings with every line are gathered on the whole polyline before it is cut; cutting after
    // each line would leave the separated parts untested against the later ones.
    for (int i = 0; i < count; ++i) {
        CPoint3d* pts = nullptr;
        int k = Intersect(lines[i], pts);
        all.insert(all.end(), pts, pts + k);
        std::free(pts);
    }
    if (all.empty()) return nullptr;
    return CutAtCrossings(all.data(), static_cast<int>(all.size()), outCount);
}

// ===========================================================================
// Joining
// ===========================================================================

int CLine::Concat(const CLine* other)
{
    if (other == this) {
        BadGeometry();
        return 1;
    }
    if (!other || other->m_n == 0) return 0;
    // The other line's first point is treated as the shared joint and left out, unless this line
    // is empty. Callers must bring the ends together first, as JoinAll does by reversing.
    const int first = m_n == 0 ? 0 : 1;
    const int add = other->m_n - first;
    if (add <= 0) return 0;
    const int n = m_n;
    if (!Realloc(n + add)) {
        NoMemory();
        return 1;
    }
    std::copy(other->m_Points + first, other->m_Points + other->m_n, m_Points + n);
    return 0;
}

// Unlike Concat this keeps the other line's first point: 3 points plus 4 give 7, and a gap between
// the lines becomes a segment.
int CLine::Append(const CLine* other)
{
    if (other == this) {
        BadGeometry();
        return 1;
    }
    if (!other || other->m_n == 0) return 0;
    const int n = m_n;
    if (!Realloc(n + other->m_n)) {
        NoMemory();
        return 1;
    }
    std::copy(other->m_Points, other->m_Points + other->m_n, m_Points + n);
    return 0;
}

// Ends are compared by their 3D distance here, while the plan polyline CLine2D passes its own plan
// distance to the same routine.
int CLine::Join(CLine* other, double tol, int message)
{
    return JoinAtTouchingEnds(*this, other, tol, message, Dist3d, BadGeometry,
                              [] { CurveErrorId(32821, "Нет общих точек"); });
}

// Joins at most one line, at the first point of this one, and returns how many entries remain in
// the array. Callers can repeat it until the count stops falling. The joined line is dropped from
// the array but not deleted.
int CLine::JoinAll(CLine** lines, int count)
{
    if (!lines || count <= 0 || m_n == 0) return count;
    const CPoint3d f = m_Points[0];
    for (int i = 0; i < count; ++i) {
        CLine* s = lines[i];
        if (!s || s == this || s->m_n == 0) continue;
        bool firstMeets = Dist3d(s->m_Points[0], f) < 0.001;
        bool lastMeets = !firstMeets && Dist3d(s->m_Points[s->m_n - 1], f) < 0.001;
        if (!firstMeets && !lastMeets) continue;
        // The partner is turned to start at the shared point and this line to end there, as Concat
        // needs. With this line A to B and a partner C to A, the result runs B, A, C. The first
        // point is then the opposite end, so the next call extends the other side.
        if (lastMeets) s->Reverse();
        Reverse();
        Concat(s);
        for (int j = i; j + 1 < count; ++j) lines[j] = lines[j + 1];
        return count - 1;
    }
    return count;
}

namespace {

// Both lines must have points, since GetPoint gives null for an empty one; the callers test that
// first.
bool EndsMeet(const CLine* r, const CLine* s, double t)
{
    const CPoint3d& rf = *r->GetPoint(0);
    const CPoint3d& rl = *r->GetPoint(r->np() - 1);
    const CPoint3d& sf = *s->GetPoint(0);
    const CPoint3d& sl = *s->GetPoint(s->np() - 1);
    return Dist3d(sf, rf) < t || Dist3d(sl, rf) < t || Dist3d(sf, rl) < t || Dist3d(sl, rl) < t;
}

}  // namespace

// Takes the first line as a chain and keeps joining whatever touches either of its ends, then
// moves on to the next. Joined lines are removed from the input but not deleted, so the caller
// must hold its own pointers to free them. On a result of 1 the lines not yet handled stay in the
// input.
int CLine::ChainLines(CLineArray& input, CLineArray& output)
{
    const double t = CurveModelTolerance();
    while (input.GetSize() > 0) {
        CLine* r = input.GetAt(0);
        input.RemoveAt(0);
        if (!r) return 1;
        output.Add(r);
        if (r->np() == 0) continue;
        bool found = true;
        while (found) {
            found = false;
            for (INT_PTR j = 0; j < input.GetSize(); ++j) {
                CLine* s = input.GetAt(j);
                if (!s) return 1;
                // An empty line is passed over here and later reaches the output on its own.
                if (s->np() == 0 || !EndsMeet(r, s, t)) continue;
                if (r->Join(s, t, 0) != 0) return 1;
                input.RemoveAt(j);
                found = true;
                // The search restarts from the beginning, because the chain has a new end that may
                // touch a line passed over before.
                break;
            }
        }
    }
    return 0;
}

// The same chaining as ChainLines on linked lists, with a fixed tolerance of 0.001 and true for
// success. Ownership works the same way: Subtract frees the joined lines itself.
bool CLine::ChainLinesList(CLineList& input, CLineList& output)
{
    const double t = 0.001;
    while (!input.IsEmpty()) {
        CLine* r = input.RemoveHead();
        if (!r) return false;
        output.AddTail(r);
        if (r->np() == 0) continue;
        bool found = true;
        while (found) {
            found = false;
            POSITION pos = input.GetHeadPosition();
            while (pos) {
                // GetNext moves pos on to the following entry, so the position of s is kept for
                // its removal.
                POSITION at = pos;
                CLine* s = input.GetNext(pos);
                if (!s) return false;
                if (s->np() == 0 || !EndsMeet(r, s, t)) continue;
                if (r->Join(s, t, 0) != 0) return false;
                input.RemoveAt(at);
                found = true;
                break;
            }
        }
    }
    return true;
}

// Cuts both closed outlines at their crossings, keeps the parts of this one outside the tool and
// the parts of the tool inside this one, and chains them into the new boundary. One chain replaces
// the points of this line and the others go to output, where the caller owns them. Outlines that
// do not cross give false and leave this line unchanged.
bool CLine::Subtract(const CLine* tool, CLineList& output)
{
    if (!tool) {
        ErrorBox("CLine::Subtract\nline_tool=NULL ");
        return false;
    }
    LINE_2P ref;
    ref.p1 = kReference;
    // SplitBy shortens the line it works on, so copies are cut while both originals stay whole for
    // the second split and the parity tests.
    CLine* A = Clone();
    CLine* B = tool->Clone();
    if (!A || !B) {
        delete A;
        delete B;
        return false;
    }
    std::vector<CLine*> kept;
    int na = 0;
    CLine** pa = A->SplitBy(B, na);
    if (!pa) {
        delete A;
        delete B;
        return false;
    }
    // The cut line itself holds the first part, so it is handled as one more piece after the na
    // others.
    for (int i = 0; i <= na; ++i) {
        CLine* piece = i < na ? pa[i] : A;
        // An even count puts the piece's midpoint outside the tool. For squares 0 to 10 and 5 to
        // 15 on both axes, the piece (0, 0)-(10, 0)-(10, 5) has its midpoint at (7.5, 0); the line
        // from there to the reference enters and leaves the tool, giving 2, and the piece is kept.
        if (piece->CountCrossings(ref, tool) % 2 == 0)
            kept.push_back(piece);
        else
            delete piece;
    }
    std::free(pa);
    int nb = 0;
    CLine** pb = B->SplitBy(this, nb);
    if (!pb) {
        // The first copy needs no delete of its own here: the loop above has either put it in kept
        // or freed it.
        for (CLine* p : kept) delete p;
        delete B;
        return false;
    }
    for (int i = 0; i <= nb; ++i) {
        CLine* piece = i < nb ? pb[i] : B;
        if (piece->CountCrossings(ref, this) % 2 == 1)
            kept.push_back(piece);
        else
            delete piece;
    }
    std::free(pb);
    // With nothing to keep, the points of this line are left as they were and the result is still
    // true.
    if (kept.empty()) return true;
    CLine* last = kept.back();
    kept.pop_back();
    // Only the points are taken over, so the object keeps its identity and attributes for whoever
    // holds it.
    CopyPointsFrom(last);
    delete last;
    bool joined = true;
    // A join gives this line a new end, so the remaining pieces are searched again from the start
    // until a full pass joins none.
    while (joined) {
        joined = false;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (Join(kept[i], 0.001, 0) == 0) {
                delete kept[i];
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
                joined = true;
                break;
            }
        }
    }
    CLineList rest;
    for (CLine* p : kept) rest.AddTail(p);
    bool ok = ChainLinesList(rest, output);
    // Pieces joined into a chain left both lists; they are ours to free.
    for (CLine* p : kept) {
        bool listed = false;
        for (POSITION pos = output.GetHeadPosition(); pos && !listed;)
            if (output.GetNext(pos) == p) listed = true;
        // After a failed chaining some pieces are still in rest; they count as listed because they
        // are handed to the output below.
        for (POSITION pos = rest.GetHeadPosition(); pos && !listed;)
            if (rest.GetNext(pos) == p) listed = true;
        if (!listed) delete p;
    }
    // Pieces a failed chaining left behind go to the output too, so nothing
    // is lost.
    while (!rest.IsEmpty()) output.AddTail(rest.RemoveHead());
    return ok;
}
