// CLinkLine: crossings with other segments, plane segment records, lines,
// circles, fillet arcs, whole sketch lines and planes, and the extension of
// an end onto a boundary contour. Crossings are plan crossings with z = 0;
// the segment is crossed between its trimmed ends.
#include "curves/segments/linkline.h"

#include "curves/figures/fillet.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkgeom.h"
#include "document/figure.h"
#include "geometry/line2p.h"
#include "geometry/plane.h"
#include "platform/messages.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Makes room for n points in the caller's C-heap array; false (message 323,
// array untouched) when memory runs out.
bool Reserve(CPoint3d** out, int n)
{
    if (!out) return false;
    // realloc treats a null *out as a fresh allocation, so a caller may start from a null pointer,
    // but a non-null one must come from the C heap. The floor of one element avoids a zero-size
    // request, which may return null and would then be taken for exhausted memory.
    void* q = std::realloc(*out, sizeof(CPoint3d) * static_cast<size_t>(std::max(n, 1)));
    if (!q) {
        ErrorBoxId(323);
        return false;
    }
    *out = static_cast<CPoint3d*>(q);
    return true;
}

// Returns the crossing count directly, so callers can pass it on: 1 when stored, 0 when out is
// null or the room cannot be had.
int WriteOne(CPoint3d** out, const CPoint3d& p)
{
    if (!Reserve(out, 1)) return 0;
    (*out)[0] = CPoint3d(p.x, p.y, 0.0);
    return 1;
}

}  // namespace

// Works on the raw records 0 and 1, not on the fillet-trimmed ends, because the segment stands for
// its whole line here. A straight segment gives one crossing at most, so out2 is left untouched,
// and out is written only on success.
int CLinkLine::IntersectLine2D(const LINE_2P& line, CPoint3d& out, CPoint3d& /*out2*/)
{
    if (m_num < 2) return 0;
    LINE_2P own;
    own.SetLine(PointXYZ(0), PointXYZ(1));
    CPoint3d x;
    if (own.IntersectLines(line, &x) != 0) return 0;
    out = CPoint3d(x.x, x.y, 0.0);
    return 1;
}

int CLinkLine::Cross(CLinkLine* other, CPoint3d** out)
{
    if (!other || m_num < 2) return 0;
    // An arc needs circle arithmetic, so the pair goes through CrossArc, which turns the call
    // round and lets the arc compute the crossing.
    if (other->GetType() == LINK_ARC) return CrossArc(other, out);
    const LINE_2P mine(GetLinkStart(), GetLinkEnd());
    const LINE_2P theirs(other->GetLinkStart(), other->GetLinkEnd());
    CPoint3d x;
    // The LINE_2P tests answer 0 when they found a crossing, so a nonzero answer becomes a count
    // of 0 here.
    if (mine.IntersectSegments(theirs, x) != 0) return 0;
    return WriteOne(out, x);
}

int CLinkLine::CrossArc(CLinkLine* arc, CPoint3d** out)
{
    if (!arc || arc == this) return 0;
    // The arc answers for the pair; a straight segment handed in by mistake
    // would bounce straight back here.
    if (arc->GetType() != LINK_ARC) return 0;
    return arc->Cross(this, out);
}

int CLinkLine::CrossLine2D(const LINE_2P& segment, CPoint3d** out)
{
    if (m_num < 2) return 0;
    const LINE_2P mine(GetLinkStart(), GetLinkEnd());
    CPoint3d x;
    if (mine.IntersectSegments(segment, x) != 0) return 0;
    return WriteOne(out, x);
}

int CLinkLine::CrossLineRecord(const LINE_2P& line, CPoint3d** out)
{
    if (m_num < 2) return 0;
    const LINE_2P mine(GetLinkStart(), GetLinkEnd());
    CPoint3d x;
    if (mine.CrossLineOnSegment(line, x) != 0) return 0;
    return WriteOne(out, x);
}

int CLinkLine::CrossCircle(const CPoint3d& centre, double radius, CPoint3d** out)
{
    if (m_num < 2) return 0;
    // A radius of 0.0002 is reported and gives no crossings, while 0.0003 is still accepted.
    if (radius < 0.0003) {
        ErrorBox("Радиус Окружности = 0");
        return 0;
    }
    const LINE_2P mine(GetLinkStart(), GetLinkEnd());
    CPoint3d x1, x2;
    const int n = CircleCrossSegment(centre, radius, mine, x1, x2);
    if (n == 0) return 0;
    // Both slots are filled whatever the count. With a single crossing the second slot repeats the
    // first, and the returned 1 tells the caller how many are distinct.
    if (!Reserve(out, 2)) return 0;
    (*out)[0] = x1;
    (*out)[1] = n > 1 ? x2 : x1;
    return n;
}

// Crosses the fillet's full circle first, then keeps the points that lie on its sweep. With two
// circle crossings and only the second on the arc, that one moves to slot 0 and the result is 1.
int CLinkLine::CrossFillet(const CFillet& fillet, CPoint3d** out)
{
    if (m_num < 2) return 0;
    const LINE_2P mine(GetLinkStart(), GetLinkEnd());
    CPoint3d x[2];
    const int n = CircleCrossSegment(fillet.m_Center, fillet.GetRadius(), mine, x[0], x[1]);
    if (!Reserve(out, 2)) return 0;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        // The crossing is raised to the centre's height for the sweep test only; the stored point
        // is the one CircleCrossSegment gave.
        CPoint3d probe(x[i].x, x[i].y, fillet.m_Center.z);
        if (fillet.IsInSweep(probe)) (*out)[kept++] = x[i];
    }
    return kept;
}

int CLinkLine::CrossSmartLine(CLinkOwner* line, CPoint3d** out)
{
    if (!line || !out) return 0;
    std::vector<CPoint3d> found;
    // One scratch array serves all the calls below. Each call may reallocate it and overwrites it
    // from the start, so its points must be copied to found before the next call. It is freed
    // once, after both loops.
    CPoint3d* work = nullptr;
    for (int i = 0; i < line->GetLinkCount(); ++i) {
        CLinkLine* other = line->GetLink(i);
        // The line may be this segment's own owner, so the segment skips itself.
        if (!other || other == this) continue;
        const int n = Cross(other, &work);
        for (int k = 0; k < n; ++k) found.push_back(CPoint3d(work[k].x, work[k].y, 0.0));
    }
    for (int i = 0; i < line->GetFilletCount(); ++i) {
        const CFillet* f = line->GetFillet(i);
        if (!f) continue;
        const int n = CrossFillet(*f, &work);
        for (int k = 0; k < n; ++k) found.push_back(CPoint3d(work[k].x, work[k].y, 0.0));
    }
    std::free(work);
    if (found.empty()) return 0;
    // Exactly two crossings are put in order from the segment's start: with record 0 at (0,0),
    // crossings found as (8,0), (3,0) come back as (3,0), (8,0). Any other number keeps the order
    // of discovery, segments before fillets.
    if (found.size() == 2 && found[1].DistanceTo(PointXYZ(0)) < found[0].DistanceTo(PointXYZ(0)))
        std::swap(found[0], found[1]);
    if (!Reserve(out, static_cast<int>(found.size()))) return 0;
    for (size_t k = 0; k < found.size(); ++k) (*out)[k] = found[k];
    return static_cast<int>(found.size());
}

int CLinkLine::PlaneSection(const CPlane& plane, CPoint3d** out)
{
    // The section is taken on a polyline approximated to 0.01, which unique_ptr releases on each
    // way out.
    std::unique_ptr<CLine> poly(Approximate(0.01));
    if (!poly || !out) return 0;
    return poly->PlaneSection(plane, *out);
}

// ---- Extension to a boundary ------------------------------------------------------

namespace {

// The crossing of the contour with the line nearest to p; false when none.
bool NearestCrossing(CFigure* contour, const LINE_2P& line, const CPoint3d& p, CPoint3d& best)
{
    CPoint3d* pts = nullptr;
    const int n = contour->CrossPointsXY(line, &pts);
    double bestD = 1e300;
    for (int i = 0; i < n; ++i) {
        const double d = pts[i].DistanceTo(p);
        // The strict comparison keeps the first of equally near crossings. When there are none,
        // best stays as the caller left it.
        if (d < bestD) {
            bestD = d;
            best = pts[i];
        }
    }
    std::free(pts);
    return n > 0;
}

}  // namespace

// Prolongs the segment backwards past record 0 and moves that record to the contour crossing
// nearest p. So p chooses among several crossings, and record 1 stays in place. On refusal nothing
// has been changed.
int CLinkLine::ExtendStartToBoundary(CFigure* contour, const CPoint3d& p)
{
    if (!contour || m_num < 2) return 1;
    LINE_2P line(PointXYZ(0), PointXYZ(1));
    line.ExtendStart(100000.0);
    line.Set(line.p1, line.p2);
    CPoint3d x;
    if (!NearestCrossing(contour, line, p, x)) return 1;
    // A crossing almost on the other end would collapse the segment, so it is refused.
    if (x.DistanceTo(PointXYZ(1)) < kLinkMinLength) return 1;
    m_points[0].x = x.x;
    m_points[0].y = x.y;
    m_points[0].z = x.z;
    return 0;
}

int CLinkLine::ExtendEndToBoundary(CFigure* contour, const CPoint3d& p)
{
    if (!contour || m_num < 2) return 1;
    // The records are taken in reverse, so that ExtendStart lengthens the line beyond record 1.
    // With records (0,0) and (10,0), contour crossings at x = 25 and x = 40 and p at (24,1), the
    // nearer crossing wins and record 1 becomes (25,0).
    LINE_2P line(PointXYZ(1), PointXYZ(0));
    line.ExtendStart(100000.0);
    line.Set(line.p1, line.p2);
    CPoint3d x;
    if (!NearestCrossing(contour, line, p, x)) return 1;
    if (x.DistanceTo(PointXYZ(0)) < kLinkMinLength) return 1;
    m_points[1].x = x.x;
    m_points[1].y = x.y;
    m_points[1].z = x.z;
    return 0;
}
