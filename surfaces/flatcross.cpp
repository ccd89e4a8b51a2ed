// Crossings in which one surface is flat: the traced crossing curve with a
// surface whose border may lie in the flat surface's plane, a segment
// against a flat quadrilateral, and two flat surfaces against each other.
#include "surfaces/surface.h"

#include "geometry/geomfunc.h"
#include "geometry/plane.h"
#include "platform/messages.h"
#include "curves/segments/spline.h"
#include "surfaces/paramline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

// A point lies in a plane within this.
constexpr double kInPlane = 0.0003;

// Chord tolerance of the traced crossing curve.
constexpr double kTraceTolerance = 0.01;

// Two crossing points closer than this are one.
constexpr double kSameCrossing = 0.0003;

bool AllInPlane(const CTrimLine& line, const CPlane& plane)
{
    for (int i = 0; i < line.GetCount(); ++i) {
        const CTrimPoint* p = line.GetNode(i);
        if (std::fabs(plane.ValueAt(CPoint3d(p->x, p->y, p->z))) > kInPlane) return false;
    }
    return line.GetCount() > 0;
}

// The plane through the flat surface's grid corners, the widest triangle
// of them; 1 when they lie on a line. Its largest cell lies in the same
// plane, but finding that cell updates every cell of the face, which on a
// face cut by many holes costs more than the crossing itself.
int GridCornerPlane(const CSurface& flat, CPlane& plane)
{
    if (!flat.m_Nodes || flat.m_np < 2 || flat.m_nl < 2) return 1;
    const int np = flat.m_np, nl = flat.m_nl;
    const CPoint3d c[4] = {flat.m_Nodes[0].Point(), flat.m_Nodes[np - 1].Point(),
                           flat.m_Nodes[np * nl - 1].Point(), flat.m_Nodes[np * (nl - 1)].Point()};
    double widest = 0.0;
    int skip = -1;
    for (int k = 0; k < 4; ++k) {
        const CPoint3d& a = c[(k + 1) % 4];
        const double area = (c[(k + 2) % 4] - a).Cross(c[(k + 3) % 4] - a).Length();
        if (area > widest) widest = area, skip = k;
    }
    if (skip < 0 || !(widest > 1e-12)) return 1;
    plane.SetFrom3Points(c[(skip + 1) % 4], c[(skip + 2) % 4], c[(skip + 3) % 4]);
    return 0;
}

}  // namespace

// This surface's window for tracing its crossing with the flat surface: a
// border lying in the flat surface's plane would be met only at the
// window's edge, where the tracing loses it, so the window reaches half a
// cell beyond the first such border. 1 when the plane or a border line
// cannot be made.
static int FlatCrossingWindow(const CSurface& surface, CSurface& flat, SParamRange& range)
{
    CPlane plane;
    if (GridCornerPlane(flat, plane) && flat.GetMainPlane(plane)) return 1;
    // The plane's value is a distance only for a unit normal.
    const double len = CPoint3d(plane.a, plane.b, plane.c).Length();
    if (!(len > 0.0)) return 1;
    plane.a /= len, plane.b /= len, plane.c /= len, plane.d /= len;

    surface.GetParamRange(range, 0);
    for (int which = 0; which < 4; ++which) {
        std::unique_ptr<CTrimLine> border(which == 0   ? surface.EdgeAtT(1.0)
                                          : which == 1 ? surface.EdgeAtT(surface.m_nl)
                                          : which == 2 ? surface.EdgeAtS(1.0)
                                                       : surface.EdgeAtS(surface.m_np));
        if (!border) {
            ErrorBoxId(323);
            return 1;
        }
        if (!AllInPlane(*border, plane)) continue;
        if (which == 0) range.tFrom -= 0.5;
        if (which == 1) range.tTo += 0.5;
        if (which == 2) range.sFrom -= 0.5;
        if (which == 3) range.sTo += 0.5;
        break;
    }
    return 0;
}

int CSurface::IntersectFlat(CSurface* flat, CLineParams* out)
{
    if (!flat || !out || !m_Nodes || !flat->m_Nodes) return 1;
    SParamRange range;
    if (FlatCrossingWindow(*this, *flat, range)) return 1;

    SParamRange flatRange;
    flat->GetParamRange(flatRange, 0);
    std::vector<CPoint7d> nodes;
    std::vector<double> stst;
    out->Resize(0);
    if (CrossingNodes(range, *flat, flatRange, kTraceTolerance, nodes, &stst)) return 0;
    const int n = static_cast<int>(nodes.size());
    if (n == 0 || static_cast<int>(stst.size()) < 4 * n) return 0;
    if (out->Init(n)) return 1;
    for (int k = 0; k < n; ++k) {
        P2_ST* p = out->GetPoint(k);
        p->s1 = stst[4 * k], p->t1 = stst[4 * k + 1];
        p->s2 = stst[4 * k + 2], p->t2 = stst[4 * k + 3];
    }
    return 0;
}

int CSurface::IntersectFlatToNodes(CSurface* flat, CSpline* out)
{
    if (!flat || !out || !m_Nodes || !flat->m_Nodes) return 1;
    SParamRange range;
    if (FlatCrossingWindow(*this, *flat, range)) return 1;
    SParamRange flatRange;
    flat->GetParamRange(flatRange, 0);
    std::vector<CPoint7d> nodes;
    if (CrossingNodes(range, *flat, flatRange, kTraceTolerance, nodes, nullptr) || nodes.empty()) {
        out->Init(0);
        return 0;
    }
    if (out->Init(static_cast<int>(nodes.size()))) return 1;
    for (size_t k = 0; k < nodes.size(); ++k) out->m_p7[k] = nodes[k];
    // The point records follow the nodes.
    if (nodes.size() >= 2 && out->Rebuild()) return 1;
    return 0;
}

int CSurface::CrossSegmentFlat(const CPoint3d* p, const CPoint3d* q, CPoint3d* x) const
{
    if (!p || !q || !x || !m_Nodes || m_np < 2 || m_nl < 2) return 1;
    const CPoint3d N0 = GetNodeAt(0, 0)->Point();
    const CPoint3d N1 = GetNodeAt(1, 0)->Point();
    const CPoint3d N2 = GetNodeAt(0, 1)->Point();
    const CPoint3d N3 = GetNodeAt(1, 1)->Point();
    CPlane plane;
    plane.SetFrom3Points(N0, N1, N2);
    const double len = p->DistanceTo(*q);
    if (len < kInPlane) {
        // A point-like segment counts when the plane passes close to it,
        // inside the quadrilateral or not.
        if (std::fabs(plane.ValueAt(*p)) > 0.02) return 1;
        *x = *p;
        return 0;
    }
    CPoint3d d = (*q - *p) * (1.0 / len);
    CPoint3d hit;
    if (RayHitsTriangle(*p, d, N0, N1, N2, hit) && hit.ProjectsOntoSegment(*p, *q)) {
        *x = hit;
        return 0;
    }
    if (RayHitsTriangle(*p, d, N1, N3, N2, hit) && hit.ProjectsOntoSegment(*p, *q)) {
        *x = hit;
        return 0;
    }
    return 1;
}

namespace {

// The corners of a flat surface's quadrilateral, in order around it.
std::array<CPoint3d, 4> QuadCorners(const CSurface& s)
{
    return {s.GetNodeAt(0, 0)->Point(), s.GetNodeAt(1, 0)->Point(), s.GetNodeAt(1, 1)->Point(),
            s.GetNodeAt(0, 1)->Point()};
}

// The unit normal of the quadrilateral (Newell's sum, so that any three of
// its corners may lie in a line); false for a degenerate one.
bool QuadNormal(const std::array<CPoint3d, 4>& c, CPoint3d& n)
{
    n = CPoint3d();
    for (size_t i = 0; i < 4; ++i) n = n + c[i].Cross(c[(i + 1) % 4]);
    const double len = n.Length();
    if (!(len > 1e-12)) return false;
    n = n * (1.0 / len);
    return true;
}

// Where the quadrilateral meets the plane through `on` with unit normal n,
// as the stretch [from, to] along dir from `origin`, with its end points.
// A corner within kInPlane of the plane counts as lying in it, so a side
// that lies in the plane, or a quadrilateral that only reaches the plane,
// gives its stretch exactly. False when the quadrilateral misses the plane.
struct Stretch {
    double from = 0.0, to = 0.0;
    CPoint3d start, end;
};

bool QuadMeetsPlane(const std::array<CPoint3d, 4>& c, const CPoint3d& on, const CPoint3d& n, const CPoint3d& origin,
                    const CPoint3d& dir, Stretch& out)
{
    double d[4];
    for (size_t i = 0; i < 4; ++i) {
        d[i] = (c[i] - on).Dot(n);
        if (std::fabs(d[i]) <= kInPlane) d[i] = 0.0;
    }
    bool any = false;
    auto take = [&](const CPoint3d& p) {
        const double u = (p - origin).Dot(dir);
        if (!any || u < out.from) out.from = u, out.start = p;
        if (!any || u > out.to) out.to = u, out.end = p;
        any = true;
    };
    for (size_t i = 0; i < 4; ++i) {
        const size_t j = (i + 1) % 4;
        if (d[i] == 0.0) take(c[i]);
        if ((d[i] < 0.0 && d[j] > 0.0) || (d[i] > 0.0 && d[j] < 0.0)) {
            const double k = d[i] / (d[i] - d[j]);
            take(c[i] + (c[j] - c[i]) * k);
        }
    }
    return any;
}

}  // namespace

int CSurface::IntersectFlatFlat(const CSurface& other, std::vector<CPoint3d>& line) const
{
    line.clear();
    if (!m_Nodes || !other.m_Nodes || m_np < 2 || m_nl < 2 || other.m_np < 2 || other.m_nl < 2) return 1;
    // Each quadrilateral meets the other's plane in a stretch of the line
    // the two planes share; the two stretches overlap where the surfaces
    // meet. Working with stretches along that line rather than with sides
    // hitting triangles keeps a side lying in the other plane, or a corner
    // just reaching it, from being lost to rounding when the surfaces only
    // touch.
    const std::array<CPoint3d, 4> a = QuadCorners(*this), b = QuadCorners(other);
    CPoint3d na, nb;
    if (!QuadNormal(a, na) || !QuadNormal(b, nb)) return 1;
    CPoint3d dir = na.Cross(nb);
    const double sine = dir.Length();
    // Planes in one plane, or parallel: no line (faces lying on each other
    // are split by their neighbours' crossings instead).
    if (sine < 1e-9) return 1;
    dir = dir * (1.0 / sine);
    const CPoint3d origin = a[0];
    Stretch sa, sb;
    if (!QuadMeetsPlane(a, b[0], nb, origin, dir, sa) || !QuadMeetsPlane(b, a[0], na, origin, dir, sb)) return 1;
    const CPoint3d& start = sa.from >= sb.from ? sa.start : sb.start;
    const CPoint3d& end = sa.to <= sb.to ? sa.end : sb.end;
    const double from = std::max(sa.from, sb.from), to = std::min(sa.to, sb.to);
    if (to - from < kSameCrossing) return 1;
    line = {start, end};
    return 0;
}

// ---- Two flat faces of any grid ------------------------------------------------------------
//
// Two planes share one straight line, and where the two faces meet is the
// part of it that lies in both. For faces of a single quadrilateral the
// stretches of the sides give it; a face of many cells (a disc ruled round
// its centre, whose grid closes on a seam and gathers into the centre) is
// followed along the line instead of traced across its grid: a tracing
// stops at the seam and where the line runs along a border of the other
// face, and leaves the rest to be found again in pieces.

namespace {

// The unit normal of the widest triangle of grid nodes through the first
// node, with that node; false when the nodes lie in a line.
bool FlatFrame(const CSurface& s, CPoint3d& origin, CPoint3d& normal)
{
    const int n = s.m_np * s.m_nl;
    if (!s.m_Nodes || n < 3) return false;
    origin = s.m_Nodes[0].Point();
    int far = 0;
    double farthest = 0.0;
    for (int k = 1; k < n; ++k) {
        const double d = s.m_Nodes[k].Point().DistanceTo(origin);
        if (d > farthest) farthest = d, far = k;
    }
    if (!(farthest > 1e-9)) return false;
    const CPoint3d span = s.m_Nodes[far].Point() - origin;
    double widest = 0.0;
    for (int k = 1; k < n; ++k) {
        const CPoint3d c = span.Cross(s.m_Nodes[k].Point() - origin);
        const double area = c.Length();
        if (area > widest) widest = area, normal = c;
    }
    if (!(widest > 1e-9 * farthest * farthest)) return false;
    normal = normal * (1.0 / widest);
    return true;
}

// A stretch [from, to] of the common line.
using Span = std::pair<double, double>;

// Joins overlapping and touching stretches.
std::vector<Span> Merged(std::vector<Span> spans, double gap)
{
    std::sort(spans.begin(), spans.end());
    std::vector<Span> out;
    for (const Span& s : spans) {
        if (!out.empty() && s.first <= out.back().second + gap) out.back().second = std::max(out.back().second, s.second);
        else out.push_back(s);
    }
    return out;
}

// The parameter polylines of the lines below follow them within this chord
// at first, and within a coarser one when that needs more points than a
// trim line holds.
constexpr double kFirstChord = 0.002;
constexpr size_t kMostLinePoints = 500;

// A flat grid whose border gathers into a point (a disc's centre) is pulled
// open there by the grid's fitting, into a ring this small: the common line
// is taken on across such a hole rather than broken at it.
constexpr double kGridHole = 0.5;

// A point lies on a face when its foot on the face is this close to it.
constexpr double kOnFace = 1e-6;
// Points known to lie on a face are placed on it this closely: near a
// point the grid gathers into (a disc's centre) the foot is found less
// exactly.
constexpr double kPlacedOnFace = 1e-4;

class CFlatLine {
public:
    CFlatLine(const CSurface& face, const CPoint3d& origin, const CPoint3d& dir, const CPoint3d& across)
        : m_Face(face), m_Origin(origin), m_Dir(dir), m_Across(across)
    {
        face.GetParamRange(m_Range, 0);
        // A grid that closes on itself (a disc ruled round its centre) is
        // followed across its seam rather than stopped at it.
        auto same = [&](double s0, double t0, double s1, double t1) {
            CPoint3d p, q;
            return face.Evaluate(s0, t0, p, 3) == 0 && face.Evaluate(s1, t1, q, 3) == 0 && p.DistanceTo(q) < 1e-6;
        };
        const double sMid = 0.5 * (m_Range.sFrom + m_Range.sTo), tMid = 0.5 * (m_Range.tFrom + m_Range.tTo);
        m_ClosedS = same(m_Range.sFrom, m_Range.tFrom, m_Range.sTo, m_Range.tFrom) &&
                    same(m_Range.sFrom, tMid, m_Range.sTo, tMid);
        m_ClosedT = same(m_Range.sFrom, m_Range.tFrom, m_Range.sFrom, m_Range.tTo) &&
                    same(sMid, m_Range.tFrom, sMid, m_Range.tTo);
    }

    // Where the point at u along the line lies on the face; false when it
    // lies off the face (beyond its border) or cannot be projected.
    bool On(double u, SSurfacePoint& at, double within = kOnFace) const { return On(Point(u), at, within); }

    // The same for a point in the face's plane.
    bool On(const CPoint3d& P, SSurfacePoint& at, double within = kOnFace) const
    {
        if (m_Face.ProjectPoint(P, m_Range, 1e-8, at)) {
            // The search failed (it may, next to a seam): Newton's steps
            // below start from the nearest node instead.
            double best = -1.0;
            for (int j = 0; j < m_Face.m_nl; ++j)
                for (int i = 0; i < m_Face.m_np; ++i) {
                    const double d = m_Face.GetNodeAt(i, j)->Point().DistanceTo(P);
                    if (best < 0.0 || d < best) best = d, at.s = i + 1.0, at.t = j + 1.0;
                }
            if (m_Face.Evaluate(at.s, at.t, at.P, 3)) return false;
        }
        // The projection stops short of the foot by its search tolerance;
        // a few Newton steps in the plane bring it onto the foot, kept
        // inside the grid.
        double s = at.s, t = at.t;
        CPoint3d Q, Ds, Dt;
        for (int it = 0; it < 12; ++it) {
            if (m_Face.EvaluateD1(s, t, Q, Ds, Dt, 3)) return false;
            const CPoint3d r = P - Q;
            if (r.Length() <= 1e-10) break;
            // Damped a little, so that where the grid gathers into a point
            // (one of the two directions has no length) the step still
            // moves along the other.
            const double damp = 1e-10 * (Ds.Dot(Ds) + Dt.Dot(Dt));
            const double a11 = Ds.Dot(Ds) + damp, a12 = Ds.Dot(Dt), a22 = Dt.Dot(Dt) + damp;
            const double det = a11 * a22 - a12 * a12;
            if (!(det > 0.0)) {
                // No direction to move in, as on the border a grid gathers
                // into: one step in from that border, where there is.
                const double in = 1e-3;
                if (t >= m_Range.tTo) t -= in;
                else if (t <= m_Range.tFrom) t += in;
                else if (s >= m_Range.sTo) s -= in;
                else if (s <= m_Range.sFrom) s += in;
                else break;
                continue;
            }
            const double b1 = Ds.Dot(r), b2 = Dt.Dot(r);
            double ds = (b1 * a22 - b2 * a12) / det, dt = (a11 * b2 - a12 * b1) / det;
            if (!std::isfinite(ds) || !std::isfinite(dt)) break;
            // No step of more than a cell: the grid's spline is only
            // followed near where the step starts.
            const double big = std::max(std::fabs(ds), std::fabs(dt));
            if (big > 1.0) ds /= big, dt /= big;
            s = Within(s + ds, m_Range.sFrom, m_Range.sTo, m_ClosedS);
            t = Within(t + dt, m_Range.tFrom, m_Range.tTo, m_ClosedT);
        }
        if (m_Face.Evaluate(s, t, Q, 3)) return false;
        if (Q.DistanceTo(P) <= at.P.DistanceTo(P)) at.s = s, at.t = t, at.P = Q;
        return at.P.DistanceTo(P) <= within;
    }

    CPoint3d Point(double u) const { return m_Origin + m_Dir * u; }
    const CSurface& Face() const { return m_Face; }

    // The stretches of the line over the face: first over triangles of a
    // fine grid of the face (whose border runs inside a curved border by
    // its sag), then each end pushed out onto the face's true border.
    std::vector<Span> Spans() const
    {
        std::vector<Span> coarse;
        const int np = m_Face.m_np, nl = m_Face.m_nl;
        // Finer than the grid, within a bound on the work for big grids.
        const int sub = np * nl > 4000 ? 1 : (np * nl > 1000 ? 2 : 4);
        const int ns = (np - 1) * sub + 1, nt = (nl - 1) * sub + 1;
        std::vector<CPoint3d> grid(static_cast<size_t>(ns) * static_cast<size_t>(nt));
        for (int j = 0; j < nt; ++j)
            for (int i = 0; i < ns; ++i)
                if (m_Face.Evaluate(1.0 + double(i) / sub, 1.0 + double(j) / sub,
                                    grid[static_cast<size_t>(j) * ns + static_cast<size_t>(i)], 3))
                    return {};
        auto at = [&](int i, int j) { return grid[static_cast<size_t>(j) * ns + static_cast<size_t>(i)]; };
        for (int j = 0; j + 1 < nt; ++j)
            for (int i = 0; i + 1 < ns; ++i) {
                const CPoint3d q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                Triangle(q[0], q[1], q[2], coarse);
                Triangle(q[0], q[2], q[3], coarse);
            }
        std::vector<Span> spans = Merged(coarse, 1e-9);
        for (Span& s : spans) {
            s.first = Border(s.first, s.second, -1.0);
            s.second = Border(s.second, s.first, 1.0);
        }
        return Merged(spans, 1e-7);
    }

private:
    // A parameter brought into its range: round a closed grid, or up to
    // its border.
    static double Within(double v, double from, double to, bool closed)
    {
        if (closed && to > from) {
            const double period = to - from;
            while (v < from) v += period;
            while (v > to) v -= period;
            return v;
        }
        return std::clamp(v, from, to);
    }

    // The stretch of the line over a triangle lying in the face's plane.
    void Triangle(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, std::vector<Span>& out) const
    {
        const CPoint3d p[3] = {a, b, c};
        double w[3], u[3];
        for (int k = 0; k < 3; ++k) {
            w[k] = (p[k] - m_Origin).Dot(m_Across);
            if (std::fabs(w[k]) < 1e-9) w[k] = 0.0;
            u[k] = (p[k] - m_Origin).Dot(m_Dir);
        }
        bool any = false;
        Span span;
        auto take = [&](double v) {
            if (!any) span = {v, v};
            span.first = std::min(span.first, v), span.second = std::max(span.second, v);
            any = true;
        };
        for (int k = 0; k < 3; ++k) {
            const int m = (k + 1) % 3;
            if (w[k] == 0.0) take(u[k]);
            if ((w[k] < 0.0 && w[m] > 0.0) || (w[k] > 0.0 && w[m] < 0.0))
                take(u[k] + (u[m] - u[k]) * (w[k] / (w[k] - w[m])));
        }
        if (any && span.second > span.first) out.push_back(span);
    }

    // The face's border near the end `end` of a stretch whose other end is
    // `other`, found outwards (along sign) from the end.
    double Border(double end, double other, double sign) const
    {
        SSurfacePoint at;
        const double length = std::fabs(end - other);
        double in = end - sign * std::min(1e-3, 0.5 * length);
        if (!On(in, at)) return end;
        // The grid's triangles lie inside a convex border, and outside a
        // concave one by up to their sag.
        double out = end;
        double step = 1e-3;
        for (int k = 0; k < 12 && On(out, at); ++k, step *= 2.0) in = out, out = end + sign * step;
        if (On(out, at)) return out;
        for (int k = 0; k < 50 && std::fabs(out - in) > 1e-9; ++k) {
            const double mid = 0.5 * (in + out);
            (On(mid, at) ? in : out) = mid;
        }
        return in;
    }

    const CSurface& m_Face;
    CPoint3d m_Origin, m_Dir, m_Across;
    SParamRange m_Range;
    bool m_ClosedS = false, m_ClosedT = false;
};

// Samples of a stretch: the parameters on both faces at points along it,
// close enough that the parameter polyline follows the line within the
// chord on both, and broken where the parameters jump (a seam, a point the
// grid gathers into).
struct SFlatSample {
    double u;
    SSurfacePoint a, b;
};

class CFlatSampler {
public:
    CFlatSampler(const CSurface& a, const CSurface& b, const CFlatLine& la, const CFlatLine& lb,
                 const std::vector<Span>& holesA, const std::vector<Span>& holesB)
        : m_A(a), m_B(b), m_LA(la), m_LB(lb), m_HolesA(holesA), m_HolesB(holesB)
    {
    }

    // Appends the pieces of [from, to] to lines; false when memory runs out.
    bool Add(double from, double to, CLineParamsList& lines)
    {
        SFlatSample p, q;
        if (!At(from, p) || !At(to, q)) return true;
        for (m_Chord = kFirstChord;; m_Chord *= 4.0) {
            m_Pieces.clear();
            m_Samples = 0;
            m_Pieces.push_back({p});
            Split(p, q, 0);
            size_t most = 0;
            for (const std::vector<SFlatSample>& piece : m_Pieces) most = std::max(most, piece.size());
            if (most <= kMostLinePoints || m_Chord > 10.0) break;
        }
        for (std::vector<SFlatSample>& piece : m_Pieces) {
            if (piece.size() < 2 || std::fabs(piece.back().u - piece.front().u) < kSameCrossing) continue;
            auto* line = new (std::nothrow) CLineParams;
            if (!line || line->Init(static_cast<int>(piece.size()))) {
                delete line;
                return false;
            }
            for (size_t k = 0; k < piece.size(); ++k)
                *line->GetPoint(static_cast<int>(k)) = P2_ST{piece[k].a.s, piece[k].a.t, piece[k].b.s, piece[k].b.t, 0};
            lines.push_back(line);
        }
        return true;
    }

private:
    static constexpr int kDeepest = 26;
    static constexpr long kMostSamples = 1L << 18;

    bool At(double u, SFlatSample& out) const
    {
        out.u = u;
        // The stretch lies on both faces: only the parameters are wanted.
        // Over a hole a grid's fitting left, the nearest place on the
        // hole's rim stands in.
        auto in = [u](const std::vector<Span>& holes) {
            for (const Span& h : holes)
                if (u >= h.first && u <= h.second) return true;
            return false;
        };
        return (m_LA.On(u, out.a, kPlacedOnFace) || (in(m_HolesA) && m_LA.On(u, out.a, kGridHole))) &&
               (m_LB.On(u, out.b, kPlacedOnFace) || (in(m_HolesB) && m_LB.On(u, out.b, kGridHole)));
    }

    // Whether the parameters between two samples follow the line: the mean
    // of their parameters lands near the mean of their points and no
    // parameter moves by more than a cell.
    bool Follows(const CSurface& face, const CFlatLine& line, const SSurfacePoint& p, const SSurfacePoint& q,
                 double pu, double qu) const
    {
        const double u = 0.5 * (pu + qu);
        if (std::fabs(p.s - q.s) > 1.0 || std::fabs(p.t - q.t) > 1.0) return false;
        CPoint3d M;
        if (face.Evaluate(0.5 * (p.s + q.s), 0.5 * (p.t + q.t), M, 3)) return false;
        // Samples standing in on a hole's rim lie off the line: between
        // them the rim stands in too, and only the step is looked at.
        if (p.P.DistanceTo(line.Point(pu)) > kPlacedOnFace || q.P.DistanceTo(line.Point(qu)) > kPlacedOnFace)
            return true;
        return M.DistanceTo(line.Point(u)) <= m_Chord;
    }

    void Split(const SFlatSample& p, const SFlatSample& q, int depth)
    {
        const double mid = 0.5 * (p.u + q.u);
        if (Follows(m_A, m_LA, p.a, q.a, p.u, q.u) && Follows(m_B, m_LB, p.b, q.b, p.u, q.u)) {
            // Points closing in on a jump come one upon another: one stays.
            std::vector<SFlatSample>& piece = m_Pieces.back();
            if (piece.size() > 1 && std::fabs(q.u - piece.back().u) < 1e-6) piece.back() = q;
            else piece.push_back(q);
            return;
        }
        SFlatSample m;
        // A stretch the parameters never follow would be halved down to
        // the deepest level all along; past a bound on the samples the
        // line is broken where it stands instead.
        if (depth >= kDeepest || ++m_Samples > kMostSamples || !At(mid, m)) {
            // The parameters jump here: the line goes on as a new piece.
            m_Pieces.push_back({q});
            return;
        }
        Split(p, m, depth + 1);
        Split(m, q, depth + 1);
    }

    const CSurface& m_A;
    const CSurface& m_B;
    const CFlatLine& m_LA;
    const CFlatLine& m_LB;
    const std::vector<Span>& m_HolesA;
    const std::vector<Span>& m_HolesB;
    std::vector<std::vector<SFlatSample>> m_Pieces;
    double m_Chord = kFirstChord;
    long m_Samples = 0;
};

// The stretches of a face's grid with the small holes its fitting left
// between them bridged; the bridged gaps go to `holes`. The stretches come
// from the untrimmed grid, so a gap this small is no cut-out of the face.
std::vector<Span> Bridged(const std::vector<Span>& spans, std::vector<Span>& holes)
{
    std::vector<Span> out;
    for (const Span& s : spans) {
        if (!out.empty() && s.first - out.back().second < kGridHole) {
            holes.emplace_back(out.back().second, s.first);
            out.back().second = std::max(out.back().second, s.second);
        } else {
            out.push_back(s);
        }
    }
    return out;
}

}  // namespace

int CSurface::IntersectFlatFaces(const CSurface& other, CLineParamsList& lines) const
{
    CPoint3d pa, na, pb, nb;
    if (!FlatFrame(*this, pa, na) || !FlatFrame(other, pb, nb)) return 0;
    CPoint3d dir = na.Cross(nb);
    const double sine = dir.Length();
    // Parallel planes share no line; faces in one plane are split by their
    // neighbours' crossings instead.
    if (sine < 1e-9) return 0;
    // The point of the common line nearest the origin of coordinates.
    const double da = na.Dot(pa), db = nb.Dot(pb);
    const CPoint3d origin = (nb * da - na * db).Cross(dir) * (1.0 / (sine * sine));
    dir = dir * (1.0 / sine);
    const CFlatLine la(*this, origin, dir, na.Cross(dir)), lb(other, origin, dir, nb.Cross(dir));
    std::vector<Span> holesA, holesB;
    const std::vector<Span> sa = Bridged(la.Spans(), holesA), sb = Bridged(lb.Spans(), holesB);
    CFlatSampler sampler(*this, other, la, lb, holesA, holesB);
    for (const Span& x : sa)
        for (const Span& y : sb) {
            const double from = std::max(x.first, y.first), to = std::min(x.second, y.second);
            if (to - from < kSameCrossing) continue;
            if (!sampler.Add(from, to, lines)) {
                ErrorBoxId(323);
                return 1;
            }
        }
    return 0;
}

// ---- A border lying in a flat face's plane ---------------------------------------------------
//
// A curved face whose border lies in a flat face's plane (a cylinder standing
// on a block, its rim in the block's face) meets the flat face along that
// border wherever the border runs over it. Traced, that line is found in
// pieces with gaps between them; it is the border itself, so it is taken
// from the border.

namespace {

// A border of a surface: t fixed (along s) or s fixed (along t).
struct SBorder {
    bool alongS = true;
    double fixed = 1.0, from = 1.0, to = 2.0;
    void Params(double v, double& s, double& t) const
    {
        s = alongS ? v : fixed;
        t = alongS ? fixed : v;
    }
};

class CBorderSampler {
public:
    CBorderSampler(const CSurface& face, const SBorder& border, const CFlatLine& flat)
        : m_Face(face), m_Border(border), m_Flat(flat)
    {
    }

    bool At(double v, SFlatSample& out) const
    {
        out.u = v;
        m_Border.Params(v, out.a.s, out.a.t);
        if (m_Face.Evaluate(out.a.s, out.a.t, out.a.P, 3)) return false;
        return m_Flat.On(out.a.P, out.b);
    }

    // The runs of the border that lie on the flat face, each end found to
    // within a small step of the parameter.
    std::vector<Span> Runs() const
    {
        std::vector<Span> runs;
        const double step = 0.125;
        SFlatSample x;
        bool inside = false;
        double start = 0.0, last = m_Border.from;
        for (double v = m_Border.from;; v = std::min(v + step, m_Border.to)) {
            const bool on = At(v, x);
            if (on && !inside) start = v > m_Border.from ? Edge(last, v) : v;
            if (!on && inside) runs.emplace_back(start, Edge(v, last));
            inside = on;
            last = v;
            if (v >= m_Border.to) break;
        }
        if (inside) runs.emplace_back(start, m_Border.to);
        return runs;
    }

    // Appends the run [from, to] as lines; false when memory runs out.
    bool Add(double from, double to, CLineParamsList& lines)
    {
        SFlatSample p, q;
        if (!At(from, p) || !At(to, q)) return true;
        std::vector<SFlatSample> pts;
        for (double chord = kFirstChord;; chord *= 4.0) {
            pts.assign(1, p);
            Split(p, q, 0, chord, pts);
            if (pts.size() <= kMostLinePoints || chord > 10.0) break;
        }
        if (pts.size() < 2) return true;
        auto* line = new (std::nothrow) CLineParams;
        if (!line || line->Init(static_cast<int>(pts.size()))) {
            delete line;
            return false;
        }
        for (size_t k = 0; k < pts.size(); ++k)
            *line->GetPoint(static_cast<int>(k)) = P2_ST{pts[k].a.s, pts[k].a.t, pts[k].b.s, pts[k].b.t, 0};
        lines.push_back(line);
        return true;
    }

private:
    // Between a parameter off the flat face and one on it, the one on it
    // nearest the face's border.
    double Edge(double off, double on) const
    {
        SFlatSample x;
        for (int k = 0; k < 50 && std::fabs(off - on) > 1e-9; ++k) {
            const double mid = 0.5 * (off + on);
            (At(mid, x) ? on : off) = mid;
        }
        return on;
    }

    // Samples close enough that the flat face's parameters follow the
    // border within the chord, and no more than a cell apart.
    void Split(const SFlatSample& p, const SFlatSample& q, int depth, double chord,
               std::vector<SFlatSample>& pts) const
    {
        constexpr int kDeepest = 30;
        const double mid = 0.5 * (p.u + q.u);
        bool follows = std::fabs(p.b.s - q.b.s) <= 1.0 && std::fabs(p.b.t - q.b.t) <= 1.0;
        if (follows) {
            double s, t;
            m_Border.Params(mid, s, t);
            CPoint3d M, F;
            follows = m_Face.Evaluate(s, t, M, 3) == 0 &&
                      m_Flat.Face().Evaluate(0.5 * (p.b.s + q.b.s), 0.5 * (p.b.t + q.b.t), F, 3) == 0 &&
                      F.DistanceTo(M) <= chord;
        }
        SFlatSample m;
        if (follows || depth >= kDeepest || !At(mid, m)) {
            pts.push_back(q);
            return;
        }
        Split(p, m, depth + 1, chord, pts);
        Split(m, q, depth + 1, chord, pts);
    }

    const CSurface& m_Face;
    SBorder m_Border;
    const CFlatLine& m_Flat;
};

}  // namespace

int CSurface::BorderInFlatLines(const CSurface& flat, CLineParamsList& lines, std::vector<int>& borders) const
{
    constexpr double kBorderInPlane = 0.0003;
    borders.clear();
    CPoint3d origin, normal;
    if (!m_Nodes || m_np < 2 || m_nl < 2 || !FlatFrame(flat, origin, normal)) return 0;
    SParamRange range;
    GetParamRange(range, 0);
    const CFlatLine onFlat(flat, origin, CPoint3d(), CPoint3d());
    for (int which = 0; which < 4; ++which) {
        SBorder b;
        b.alongS = which < 2;
        b.fixed = which == 0 ? range.tFrom : which == 1 ? range.tTo : which == 2 ? range.sFrom : range.sTo;
        b.from = b.alongS ? range.sFrom : range.tFrom;
        b.to = b.alongS ? range.sTo : range.tTo;
        // A seam (the border where a closed grid meets itself) is a line
        // inside the surface, traced like any other.
        const double opposite = which == 0 ? range.tTo : which == 1 ? range.tFrom : which == 2 ? range.sTo : range.sFrom;
        bool seam = true;
        for (int k = 0; k <= 4 && seam; ++k) {
            const double v = b.from + (b.to - b.from) * k / 4.0;
            double s, t;
            b.Params(v, s, t);
            CPoint3d P, Q;
            if (Evaluate(s, t, P, 3) || Evaluate(b.alongS ? s : opposite, b.alongS ? opposite : t, Q, 3) ||
                P.DistanceTo(Q) > 1e-6)
                seam = false;
        }
        if (seam) continue;
        bool inPlane = true;
        for (double v = b.from; inPlane; v = std::min(v + 0.5, b.to)) {
            double s, t;
            b.Params(v, s, t);
            CPoint3d P;
            if (Evaluate(s, t, P, 3) || std::fabs((P - origin).Dot(normal)) > kBorderInPlane) inPlane = false;
            if (v >= b.to) break;
        }
        if (!inPlane) continue;
        borders.push_back(which);
        CBorderSampler sampler(*this, b, onFlat);
        for (const Span& run : sampler.Runs())
            if (!sampler.Add(run.first, run.second, lines)) {
                ErrorBoxId(323);
                return 1;
            }
    }
    return 0;
}
