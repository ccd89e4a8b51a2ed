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
