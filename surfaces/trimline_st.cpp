/*
 * Answers parameter-space questions about one trim line and edits its point array. The segment
 * queries measure against the stored (s, t), while the crossing search first turns both sides into
 * the surface's parameter values. Curve evaluation runs on a private copy of the nodes, which
 * InsertBreak uses to give a new point its tangent. Cutting takes two steps: InsertBreak marks
 * points with iz 2, and SplitAtBreaks later cuts at those marks. The editing functions return 0 on
 * success and 1 when they refuse.
 */
#include "surfaces/trimline_st.h"

#include "geometry/geomfunc.h"
#include "geometry/numeric/numeric.h"
#include "platform/messages.h"
#include "surfaces/surface.h"

#include <cmath>
#include <vector>

namespace {

constexpr UINT kImpossibleGeometryText = 363;

// Reads points i and i + 1 unchecked, so callers keep i + 1 below m_n.
double SegmentDistance(const CTrimLine& line, int i, double s, double t)
{
    const CTrimPoint& a = line.m_p[i];
    const CTrimPoint& b = line.m_p[i + 1];
    return DistPointSegment2d(s, t, a.s, a.t, b.s, b.t);
}

// A private copy of the line's spline nodes: evaluating many times on it
// leaves the shared work table of the trim lines alone.
class CurveNodes {
public:
    explicit CurveNodes(const CTrimLine& line) : m_type(line.m_type)
    {
        m_nodes.reserve(static_cast<size_t>(line.m_n));
        for (int i = 0; i < line.m_n; ++i) {
            const CTrimPoint& p = line.m_p[i];
            m_nodes.push_back(NumCurveNode{p.x, p.y, p.z, p.tx, p.ty, p.tz, p.p});
        }
    }

    int Count() const { return static_cast<int>(m_nodes.size()); }

    int At(double x, CPoint3d& point, CPoint3d& tangent)
    {
        const int n = Count();
        // One node is no curve but still a place: it is returned for any x with a default tangent.
        // An empty line fails and leaves point untouched.
        if (n < 2) {
            if (n == 1) point = CPoint3d(m_nodes[0].x, m_nodes[0].y, m_nodes[0].z);
            tangent = CPoint3d();
            return n == 1 ? 0 : 1;
        }
        int32_t control[7] = {3, 12, 7, n, 0, 0, 0};
        // Callers count nodes from 0, the evaluator from 1: x = 0 is passed as 1, and x = n - 1 as
        // n.
        double param[3] = {x + 1.0, 1.0, static_cast<double>(n)};
        double out[6] = {};
        if (INKM(out, control, param, &m_nodes[0].x)) return 1;
        point = CPoint3d(out[0], out[1], out[2]);
        tangent = CPoint3d(out[3], out[4], out[5]);
        if (m_type != 1) tangent.Normalize();
        return 0;
    }

private:
    std::vector<NumCurveNode> m_nodes;
    short m_type;
};

}  // namespace

namespace trimst {

int FindSegmentAt(const CTrimLine& line, double s, double t, double tol)
{
    for (int i = 0; i + 1 < line.m_n; ++i)
        if (SegmentDistance(line, i, s, t) < tol) return i;
    return -1;
}

int NearestSegment(const CTrimLine& line, double s, double t)
{
    int best = 0;
    double bestD = 0.0;
    for (int i = 0; i + 1 < line.m_n; ++i) {
        const double d = SegmentDistance(line, i, s, t);
        // The first segment is taken unconditionally, so the starting bestD of 0 is never
        // compared.
        if (i == 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

int FarthestSegment(const CTrimLine& line, double s, double t)
{
    int best = 0;
    double bestD = 0.0;
    for (int i = 0; i + 1 < line.m_n; ++i) {
        const double d = SegmentDistance(line, i, s, t);
        if (i == 0 || d > bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

void GetRangeST(const CTrimLine& line, double& smin, double& smax, double& tmin, double& tmax)
{
    smin = tmin = 1e15;
    smax = tmax = -1e15;
    for (int i = 0; i < line.m_n; ++i) {
        smin = std::min(smin, line.m_p[i].s);
        smax = std::max(smax, line.m_p[i].s);
        tmin = std::min(tmin, line.m_p[i].t);
        tmax = std::max(tmax, line.m_p[i].t);
    }
}

int CrossSegment(const CTrimLine& line, const CSurface& surface, double s1, double t1, double s2, double t2,
                 SCrossST* out, int capacity)
{
    if (!out || capacity <= 0) return 0;
    double S1, T1, S2, T2;
    surface.GridToParam(s1, t1, S1, T1);
    surface.GridToParam(s2, t2, S2, T2);
    double la, lb, lc;
    if (LineEquation2d(S1, T1, S2, T2, la, lb, lc)) return 0;
    // The sign of L tells on which side of the path's line a point lies.
    auto L = [&](double x, double y) { return la * x + lb * y + lc; };
    std::vector<CPoint3d> natural(static_cast<size_t>(std::max(line.m_n, 0)));
    for (int i = 0; i < line.m_n; ++i)
        surface.GridToParam(line.m_p[i].s, line.m_p[i].t, natural[i].x, natural[i].y);

    int count = 0;
    if (line.m_n > 0) {
        const CPoint3d& p0 = natural[0];
        // The line's start needs its own test, because the loop below skips a segment that begins
        // on the path.
        if (std::fabs(L(p0.x, p0.y)) < 0.001 && ProjectsOntoSegment2d(p0.x, p0.y, S1, T1, S2, T2, 0.001)) {
            out[0] = SCrossST{0, p0.x, p0.y, 0.0};
            count = 1;
        }
    }
    for (int k = 0; k + 1 < line.m_n; ++k) {
        // Tested before the segment is examined, so a full buffer with segments left raises the
        // message whether or not another crossing follows.
        if (count >= capacity) {
            ErrorBox("Too many POINT!");
            break;
        }
        const CPoint3d& A = natural[k];
        const CPoint3d& B = natural[k + 1];
        double ma, mb, mc;
        if (LineEquation2d(A.x, A.y, B.x, B.y, ma, mb, mc)) continue;
        double x, y;
        if (IntersectLines2d(la, lb, lc, ma, mb, mc, x, y)) continue;
        const double dA = L(A.x, A.y);
        // The segment ending at this point has already dealt with it. With side values 1, 0, -1 at
        // three points, the first segment records the crossing and the second is skipped here,
        // giving one record instead of two.
        if (std::fabs(dA) < 1e-6) continue;
        const double dB = L(B.x, B.y);
        bool counts = false;
        if (std::fabs(dB) < 1e-6) {
            // Touching at point k + 1 and turning back is no crossing.
            if (k + 2 < line.m_n) {
                const double dC = L(natural[k + 2].x, natural[k + 2].y);
                if ((dC > 0.0) == (dA > 0.0) && std::fabs(dC) >= 1e-6) continue;
            }
            counts = ProjectsOntoSegment2d(x, y, S1, T1, S2, T2, 0.002) != 0;
        } else if ((dA > 0.0) != (dB > 0.0)) {
            counts = ProjectsOntoSegment2d(x, y, S1, T1, S2, T2, 0.002) != 0;
        }
        if (counts) out[count++] = SCrossST{k, x, y, 0.0};
    }
    // Until here the records hold surface parameter values; only now do they become grid
    // coordinates.
    for (int i = 0; i < count; ++i) {
        out[i].s = surface.ParamToGridS(out[i].s);
        out[i].t = surface.ParamToGridT(out[i].t);
    }
    return count;
}

// Only the points are shifted and m_n lowered; the spline data are not recomputed here, so a
// caller that evaluates the curve afterwards must see to that.
int DeletePoint(CTrimLine& line, int i, int keepTwo)
{
    if (keepTwo && line.m_n == 2) {
        ErrorBoxId(kImpossibleGeometryText);
        return 1;
    }
    if (i < 0 || i >= line.m_n) {
        ErrorBox("Bad Number point to delete!");
        return 1;
    }
    for (int k = i; k + 1 < line.m_n; ++k) line.m_p[k] = line.m_p[k + 1];
    --line.m_n;
    return 0;
}

int RemoveClosePoints(CTrimLine& line, double distance)
{
    if (line.m_n < 2) return 1;
    auto close = [&](int i) {
        const CTrimPoint& a = line.m_p[i];
        const CTrimPoint& b = line.m_p[i + 1];
        return VectorLength(a.x - b.x, a.y - b.y, a.z - b.z) < distance;
    };
    // A deletion moves the next point into place i, so the same i is tested again. For points at
    // 0, 0.1, 0.2 and 5 with distance 0.15, the first two go and 0.2 and 5 remain. If the last two
    // points are still too close, DeletePoint refuses and the result is 1.
    for (int i = 0; i < line.m_n - 1; ++i)
        while (i < line.m_n - 1 && close(i))
            if (DeletePoint(line, i, 1)) return 1;
    return 0;
}

int AppendPoint(CTrimLine& line, const SSurfacePoint& p, int reset)
{
    if (line.Resize(line.m_n + 1, 1)) return 1;
    CTrimPoint& q = line.m_p[line.m_n - 1];
    q = CTrimPoint();
    q.x = p.P.x, q.y = p.P.y, q.z = p.P.z;
    q.tx = p.N.x, q.ty = p.N.y, q.tz = p.N.z;
    q.s = p.s;
    q.t = p.t;
    if (reset && line.m_n > 1) line.ResetSpline();
    return 0;
}

int CurvePoint(const CTrimLine& line, double x, CPoint3d& point, CPoint3d& tangent)
{
    CurveNodes nodes(line);
    return nodes.At(x, point, tangent);
}

double NearestParam(const CTrimLine& line, const CPoint3d& p)
{
    CurveNodes nodes(line);
    const int n = nodes.Count();
    if (n <= 0) return 0.0;
    auto distAt = [&](double x, double& d) {
        CPoint3d q, tan;
        if (nodes.At(x, q, tan)) return false;
        d = q.DistanceTo(p);
        return true;
    };
    double best = 0.0, bestD = 1e300;
    // The coarse scan in steps of 0.1 picks the stretch to refine, so that a merely local minimum
    // elsewhere is less likely to win. Places that fail to evaluate are passed over; if all fail,
    // 0 is returned.
    for (int k = 0; k < 10 * n; ++k) {
        const double x = k * 0.1;
        double d;
        if (distAt(x, d) && d < bestD) {
            bestD = d;
            best = x;
        }
    }
    double h = 0.15;
    // Each round scans ten places around the best so far, in a window 0.15 times the previous one.
    // From 1.3 the first round covers 1.225 to 1.36 in steps of 0.015; the sixth steps by about
    // 1e-6.
    for (int r = 0; r < 6; ++r) {
        if (r > 0) h *= 0.15;
        const double x0 = best;
        for (int k = 0; k < 10; ++k) {
            const double x = x0 - h / 2 + k * h / 10;
            double d;
            if (distAt(x, d) && d < bestD) {
                bestD = d;
                best = x;
            }
        }
    }
    return best;
}

int InsertBreak(CTrimLine& line, const SSurfacePoint& p)
{
    if (line.m_n <= 0) return 1;
    const int a = NearestSegment(line, p.s, p.t);
    auto near = [&](int i) {
        const CTrimPoint& q = line.m_p[i];
        return VectorLength(q.x - p.P.x, q.y - p.P.y, q.z - p.P.z) < 0.002;
    };
    // The line's start is already an end, so it needs no mark.
    if (near(a) && a == 0) return 0;
    if (a + 1 >= line.m_n) {
        if (near(line.m_n - 1)) return 0;
    }
    if (near(a)) {
        line.m_p[a].iz = 2;
        return 0;
    }
    if (a + 1 < line.m_n && near(a + 1)) {
        line.m_p[a + 1].iz = 2;
        return 0;
    }
    CPoint3d at, tangent;
    // Must come before the resize and shift below, while the nodes still describe the old curve.
    // Type 1 lines keep the default tangent.
    if (line.m_type != 1 && line.m_n > 1) CurvePoint(line, NearestParam(line, p.P), at, tangent);
    if (line.Resize(line.m_n + 1, 1)) return 1;
    // Runs from the end so that no point is overwritten before it has moved. With four points and
    // a = 1, point 3 goes to 4 and point 2 to 3, freeing place 2.
    for (int k = line.m_n - 1; k > a + 1; --k) line.m_p[k] = line.m_p[k - 1];
    CTrimPoint& q = line.m_p[a + 1];
    q = CTrimPoint();
    q.x = p.P.x, q.y = p.P.y, q.z = p.P.z;
    q.tx = tangent.x, q.ty = tangent.y, q.tz = tangent.z;
    q.s = p.s;
    q.t = p.t;
    q.iz = 2;
    return line.UpdateSpline();
}

int SplitAtBreaks(CTrimLine& line, std::vector<CTrimLine*>& out)
{
    if (line.m_n < 3) return 0;
    int first = -1;
    for (int i = 0; i < line.m_n; ++i)
        if (line.m_p[i].iz == 2) {
            first = i;
            break;
        }
    // A mark on an end point cuts nothing off.
    if (first <= 0 || first >= line.m_n - 1) return 0;
    int last = line.m_n - 1;
    // Works from the end towards the first break, and neighbouring parts share the break point.
    // Seven points with breaks at 2 and 4 give parts 4 to 6, then 2 to 4, and the line keeps 0 to
    // 2.
    for (int start = line.m_n - 2; start >= first;) {
        int j = first;
        for (int k = start; k >= first; --k)
            if (line.m_p[k].iz == 2) {
                j = k;
                break;
            }
        auto* part = new CTrimLine(last - j + 1);
        if (part->m_n == last - j + 1) {
            for (int k = j; k <= last; ++k) {
                part->m_p[k - j] = line.m_p[k];
                // The copied marks are cleared so that a part does not carry breaks at its own
                // ends.
                part->m_p[k - j].iz = 0;
            }
            part->m_dir = line.m_dir;
            part->m_type = line.m_type;
        }
        if (part->m_n >= 2 && part->UpdateSpline() == 0 && part->GetLength() > 0.01) out.push_back(part);
        else delete part;
        last = j;
        start = j - 1;
    }
    // Shortening waits until the later points have been copied. If it fails, out already holds
    // parts, which the caller must still delete.
    if (line.Resize(first + 1, 1)) return 1;
    return line.UpdateSpline();
}

}  // namespace trimst
