// Cutting the cells of a surface's cell face along trim lines: splitting a
// cell along a grid line, splitting the cells a trim line's points fall in,
// crossing a straight trim stretch with a cell's edges, inserting a trim
// point as a vertex, and refining a coarse net before a trimmed surface is
// tessellated.
#include "surfaces/surface.h"

#include "geometry/geomfunc.h"
#include "platform/messages.h"
#include "surfaces/cell_buckets.h"
#include "surfaces/paramline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kBorder = 0.00001;

CQuadVertex VertexOf(const SSurfacePoint& p) { return CQuadVertex(p.P, p.N, p.s, p.t); }

// The four corners as a triangle written with a repeated first corner.
void SetTriangle(CQuadCell& cell, const CQuadVertex& a, const CQuadVertex& b, const CQuadVertex& c)
{
    cell.SetVertices(a, b, c, a);
}

// Whether the parameter-plane point lies on one of the cell's (proper)
// edge lines.
bool OnEdgeLine(const CQuadCell& cell, double x, double y, double tol)
{
    for (const SCellEdgeLine& e : cell.m_Edge) {
        if (e.a == 0.0 && e.b == 0.0) continue;
        if (std::fabs(e.a * x + e.b * y + e.c) < tol) return true;
    }
    return false;
}

// Whether the grid point lies in the cell (either triangle, in the
// vertices' grid coordinates).
bool CellContains(const CQuadCell& cell, double s, double t)
{
    const double p[2] = {s, t};
    const double A[2] = {cell.V0.s, cell.V0.t};
    const double B[2] = {cell.V1.s, cell.V1.t};
    const double C[2] = {cell.V2.s, cell.V2.t};
    const double D[2] = {cell.V3.s, cell.V3.t};
    if (IsOutsideTriangle2d(p, A, B, C, kBorder) == 0) return true;
    return cell.m_Area2 > 0.0 && IsOutsideTriangle2d(p, A, C, D, kBorder) == 0;
}

// The grid boxes of the cells near a trim line, widened well beyond the
// containment test's reach (it accepts points at most kBorder beyond a
// triangle): a point outside a cell's box cannot lie in the cell, and the
// boxes are read far faster than the cells themselves. Only the cells whose
// box meets the line's box are kept, with the cells split off them, in the
// face's order: a face with many cut-outs then looks at the cells near the
// new line only.
class CNearCells {
public:
    // Cells the surface marks gone are passed over; where it keeps boxes
    // round its cells, a cell whose box misses is not read.
    CNearCells(CSurface& surface, double smin, double smax, double tmin, double tmax)
    {
        const CFace& face = surface.m_Face;
        if (surface.m_BoxCells) surface.BoxNewCells();
        constexpr double kMargin = 100 * kBorder;
        auto visit = [&](size_t i) {
            if (surface.CellGone(i)) return;
            if (surface.m_BoxCells) {
                const double* g = surface.m_CellBoxes[i].grid;
                if (g[0] - kMargin > smax || smin > g[1] + kMargin || g[2] - kMargin > tmax || tmin > g[3] + kMargin)
                    return;
            }
            const Box b = BoxOf(face.m_Cells[i]);
            if (smin <= b.smax && b.smin <= smax && tmin <= b.tmax && b.tmin <= tmax) Add(static_cast<int>(i), b);
        };
        // The cells whose boxes lie near, in their order, where the boxes
        // are filed (asked with twice the margin, so that rounding cannot
        // leave out a cell the test above takes); every cell otherwise.
        std::vector<int> filed;
        const double reach[4] = {smin - 2 * kMargin, smax + 2 * kMargin, tmin - 2 * kMargin, tmax + 2 * kMargin};
        const SCellBuckets* buckets = surface.m_BoxCells ? CellBucketsOf(surface) : nullptr;
        if (buckets && buckets->grid.Gather(reach, filed)) {
            for (const int i : filed) visit(static_cast<size_t>(i));
        } else {
            for (size_t i = 0; i < face.m_Cells.size(); ++i) visit(i);
        }
    }
    size_t Count() const { return m_Index.size(); }
    int Index(size_t k) const { return m_Index[k]; }
    bool Near(size_t k, double s, double t) const
    {
        const Box& b = m_Boxes[k];
        return s >= b.smin && s <= b.smax && t >= b.tmin && t <= b.tmax;
    }
    // After the cell at place k changed and cells from first on were
    // appended to the face.
    void Update(const CFace& face, size_t k, int first)
    {
        m_Boxes[k] = BoxOf(face.m_Cells[static_cast<size_t>(m_Index[k])]);
        for (int i = first; i < face.GetCellCount(); ++i) Add(i, BoxOf(face.m_Cells[static_cast<size_t>(i)]));
    }

private:
    struct Box {
        double smin, smax, tmin, tmax;
    };
    void Add(int i, const Box& b)
    {
        m_Index.push_back(i);
        m_Boxes.push_back(b);
    }
    static Box BoxOf(const CQuadCell& cell)
    {
        constexpr double kMargin = 100 * kBorder;
        return {std::min({cell.V0.s, cell.V1.s, cell.V2.s, cell.V3.s}) - kMargin,
                std::max({cell.V0.s, cell.V1.s, cell.V2.s, cell.V3.s}) + kMargin,
                std::min({cell.V0.t, cell.V1.t, cell.V2.t, cell.V3.t}) - kMargin,
                std::max({cell.V0.t, cell.V1.t, cell.V2.t, cell.V3.t}) + kMargin};
    }
    std::vector<int> m_Index;
    std::vector<Box> m_Boxes;
};

}  // namespace

int CSurface::CrossCellWithTrim(const CQuadCell& cell, const CLineSurface* seg, CQuadVertex& P, CQuadVertex& Q,
                                int& edgeP, int& edgeQ) const
{
    if (!seg) return 0;
    short e1 = -1, e2 = -1;
    const int found = CrossCellBySegment(cell, *seg, P, Q, e1, e2);
    edgeP = e1;
    edgeQ = e2;
    return found;
}

// Both grid-line splits share this: the line through the vertices' grid
// coordinates, the order in which edge pairs are tried, and the table of
// what the cell and its new cells become.
namespace {

enum Sym { A, B, C, D, a, b, c, d, None };

struct SplitRow {
    int e1, e2;         // the two crossed edges (0 AB, 1 BC, 2 CD, 3 DA)
    Sym self[4];        // the cell itself (a triangle repeats its first corner)
    Sym fresh1[4];
    Sym fresh2[4];      // None when only one new cell
};

}  // namespace

static int SplitAlongGridLine(CSurface& surface, int index, double la, double lb, double lc,
                              const int (&order)[4], const SplitRow* rows, int rowCount, bool reportUnknown)
{
    CQuadCell* current = surface.m_Face.GetCell(index);
    if (!current) return 1;
    const CQuadCell cell = *current;
    const CQuadVertex* corner[4] = {&cell.V0, &cell.V1, &cell.V2, &cell.V3};
    bool crossed[4] = {};
    double cs[4] = {}, ct[4] = {};
    auto tryEdge = [&](int e) {
        const CQuadVertex& p = *corner[e];
        const CQuadVertex& q = *corner[(e + 1) % 4];
        crossed[e] = IntersectSegmentLine2d(p.s, p.t, q.s, q.t, la, lb, lc, cs[e], ct[e]) == 0;
        return crossed[e];
    };
    const bool first = tryEdge(order[0]);
    const bool second = tryEdge(order[1]);
    if (!first && !second) return 1;
    if (!(first && second)) {
        if (!tryEdge(order[2]) && !tryEdge(order[3])) return 1;
    }
    int e1 = -1, e2 = -1;
    for (int e : order)
        if (crossed[e]) {
            if (e1 < 0) e1 = e;
            else if (e2 < 0) e2 = e;
        }
    const SplitRow* row = nullptr;
    for (int r = 0; r < rowCount; ++r)
        if ((rows[r].e1 == e1 && rows[r].e2 == e2) || (rows[r].e1 == e2 && rows[r].e2 == e1)) row = &rows[r];
    if (!row) {
        if (reportUnknown) std::fputs("insert_FACES_paramT Unknow error\n", stderr);
        return 1;
    }
    CQuadVertex v[8] = {cell.V0, cell.V1, cell.V2, cell.V3};
    for (int e = 0; e < 4; ++e) {
        if (!crossed[e] || (e != e1 && e != e2)) continue;
        SSurfacePoint p;
        if (surface.EvaluateFull(cs[e], ct[e], p, 3)) return 1;
        p.s = cs[e];
        p.t = ct[e];
        v[4 + e] = VertexOf(p);
    }
    auto put = [&](CQuadCell& target, const Sym (&sym)[4]) {
        target.SetVertices(v[sym[0]], v[sym[1]], v[sym[2]], v[sym[3]]);
        target.m_Cut = 1;
        target.m_Tag = cell.m_Tag;
        target.UpdateFromSurface(surface);
    };
    CQuadCell self = cell, n1 = cell, n2 = cell;
    put(self, row->self);
    put(n1, row->fresh1);
    const bool two = row->fresh2[0] != None;
    if (two) put(n2, row->fresh2);
    *surface.m_Face.GetCell(index) = self;
    if (surface.m_Face.AddCellCopy(&n1)) return 1;
    if (two && surface.m_Face.AddCellCopy(&n2)) return 1;
    return 0;
}

int CSurface::insert_FACES_paramS(int cell, double x)
{
    if (x < 1.0 || x > m_np) return 0;
    // Edges AB and CD first, then BC and DA.
    static const SplitRow rows[] = {
        {0, 2, {A, a, c, D}, {a, B, C, c}, {None}},
        {0, 1, {A, a, C, D}, {a, B, b, a}, {a, b, C, a}},
        {0, 3, {A, a, d, A}, {a, B, C, D}, {a, D, d, a}},
        {2, 1, {A, B, c, D}, {b, C, c, b}, {B, b, c, B}},
        {2, 3, {A, B, C, c}, {d, c, D, d}, {d, A, c, d}},
    };
    static const int order[4] = {0, 2, 1, 3};
    return SplitAlongGridLine(*this, cell, 1.0, 0.0, -x, order, rows, 5, false);
}

int CSurface::insert_FACES_paramT(int cell, double x)
{
    if (x < 1.0 || x > m_nl) return 0;
    // Edges DA and BC first, then AB and CD.
    static const SplitRow rows[] = {
        {3, 1, {A, B, b, d}, {d, b, C, D}, {None}},
        {3, 0, {d, B, C, D}, {A, a, d, A}, {d, a, B, d}},
        {3, 2, {A, B, C, d}, {d, c, D, d}, {C, c, d, C}},
        {1, 0, {A, b, C, D}, {a, B, b, a}, {a, b, A, a}},
        {1, 2, {A, B, b, D}, {c, b, C, c}, {D, b, c, D}},
    };
    static const int order[4] = {3, 1, 0, 2};
    return SplitAlongGridLine(*this, cell, 0.0, 1.0, -x, order, rows, 5, true);
}

namespace {

bool IsClosedLine(const CTrimLine& trim)
{
    if (trim.m_n <= 2) return false;
    const CTrimPoint& p = trim.m_p[0];
    const CTrimPoint& q = trim.m_p[trim.m_n - 1];
    return VectorLength(p.x - q.x, p.y - q.y, p.z - q.z) < 0.0001;
}

}  // namespace

static int SplitCellsAlongTrim(CSurface& surface, const CTrimLine& trim, bool tFirst)
{
    const int count = IsClosedLine(trim) ? trim.m_n - 1 : trim.m_n;
    if (count < 1) return 0;
    // A cell that holds one of the line's points has a box that meets the
    // line's box: only those cells, and the cells split off them, are
    // searched, in the order of the face, so the first one found is the
    // one a search of every cell would find.
    double smin = trim.m_p[0].s, smax = smin, tmin = trim.m_p[0].t, tmax = tmin;
    for (int k = 1; k < count; ++k) {
        smin = std::min(smin, trim.m_p[k].s), smax = std::max(smax, trim.m_p[k].s);
        tmin = std::min(tmin, trim.m_p[k].t), tmax = std::max(tmax, trim.m_p[k].t);
    }
    CNearCells near(surface, smin, smax, tmin, tmax);
    for (int k = 0; k < count; ++k) {
        const CTrimPoint& pt = trim.m_p[k];
        int found = -1;
        size_t place = 0;
        for (size_t n = 0; n < near.Count(); ++n)
            if (near.Near(n, pt.s, pt.t) && CellContains(*surface.m_Face.GetCell(near.Index(n)), pt.s, pt.t)) {
                found = near.Index(n);
                place = n;
                break;
            }
        if (found < 0) continue;
        const int before = surface.m_Face.GetCellCount();
        // The edge lines are those of the cell as it lies on the surface now.
        surface.m_Face.GetCell(found)->UpdateFromSurface(surface);
        double x, y;
        surface.GridToParam(pt.s, pt.t, x, y);
        if (OnEdgeLine(*surface.m_Face.GetCell(found), x, y, 1e-7)) continue;
        if (tFirst) {
            if (surface.insert_FACES_paramT(found, pt.t)) surface.insert_FACES_paramS(found, pt.s);
        } else {
            if (surface.insert_FACES_paramS(found, pt.s)) surface.insert_FACES_paramT(found, pt.t);
        }
        near.Update(surface.m_Face, place, before);
    }
    return 0;
}

int CSurface::SplitCellsAlongTrimT(const CTrimLine& trim) { return SplitCellsAlongTrim(*this, trim, true); }

int CSurface::SplitCellsAlongTrimS(const CTrimLine& trim) { return SplitCellsAlongTrim(*this, trim, false); }

int CSurface::CrossCellEdge(double a, double b, double c, double d, const SCellEdgeLine& edge, const CLineSurface& seg,
                            double& s, double& t) const
{
    auto L = [&](double x, double y) { return seg.A * x + seg.B * y + seg.C; };
    const double vStart = L(a, b);
    const double vEnd = L(c, d);
    // A crossing at a shared corner is counted by the edge that ends there.
    if (std::fabs(vStart) < 1e-6) return 1;
    const bool endOn = std::fabs(vEnd) < 1e-6;
    if (!endOn && ((vStart > 0.0) == (vEnd > 0.0))) return 1;
    double x, y;
    if (IntersectLines2d(edge.a, edge.b, edge.c, seg.A, seg.B, seg.C, x, y)) return 1;
    auto E = [&](double px, double py) { return edge.a * px + edge.b * py + edge.c; };
    const double w1 = E(seg.S1, seg.T1);
    const double w2 = E(seg.S2, seg.T2);
    const bool touches = std::fabs(w1) < 0.1 || std::fabs(w2) < 0.1;
    const bool across = (w1 > 1e-6 && w2 < -1e-6) || (w1 < -1e-6 && w2 > 1e-6);
    if (!touches && !across) return 1;
    s = ParamToGridS(x);
    t = ParamToGridT(y);
    return 0;
}

int CSurface::CrossCellBySegment(const CQuadCell& cell, const CLineSurface& seg, CQuadVertex& p1, CQuadVertex& p2,
                                 short& e1, short& e2) const
{
    const int edges = cell.m_Area2 > 0.0 ? 4 : 3;
    int found = 0;
    for (int e = 0; e < edges; ++e) {
        const double* from = cell.m_Corner2d[e];
        const double* to = cell.m_Corner2d[(e + 1) % 4];
        double s, t;
        if (CrossCellEdge(from[0], from[1], to[0], to[1], cell.m_Edge[e], seg, s, t)) continue;
        SSurfacePoint p;
        if (EvaluateFull(s, t, p, 3)) return 0;
        p.s = s;
        p.t = t;
        if (found == 0) {
            p1 = VertexOf(p);
            e1 = static_cast<short>(e);
            found = 1;
            continue;
        }
        if (p.P.DistanceTo(p1.P) < 0.0003) continue;
        p2 = VertexOf(p);
        e2 = static_cast<short>(e);
        return 2;
    }
    return found;
}

int CSurface::get_POINTNS_SURFACE(int index, const CTrimPoint& pt)
{
    if (std::fabs(pt.s - 1.0) < kBorder || std::fabs(pt.s - m_np) < kBorder || std::fabs(pt.t - 1.0) < kBorder ||
        std::fabs(pt.t - m_nl) < kBorder)
        return 0;
    CQuadCell* current = m_Face.GetCell(index);
    if (!current) return 1;
    current->UpdateFromSurface(*this);
    double x, y;
    GridToParam(pt.s, pt.t, x, y);
    if (OnEdgeLine(*current, x, y, 1e-7)) return 0;
    SSurfacePoint p;
    if (EvaluateFull(pt.s, pt.t, p, 3)) {
        ErrorBox("Bad work get_POINTNS_SURFACE!");
        return 1;
    }
    p.s = pt.s;
    p.t = pt.t;
    const CQuadVertex X = VertexOf(p);
    if (!(current->m_Area2 > 0.0)) return SplitTriangleAtPoint(index, X);
    const CQuadCell cell = *current;
    CQuadCell parts[4] = {cell, cell, cell, cell};
    SetTriangle(parts[0], cell.V0, cell.V1, X);
    SetTriangle(parts[1], cell.V1, cell.V2, X);
    SetTriangle(parts[2], X, cell.V2, cell.V3);
    SetTriangle(parts[3], cell.V0, X, cell.V3);
    for (CQuadCell& part : parts) {
        part.m_Cut = 1;
        part.m_Tag = cell.m_Tag;
        part.UpdateFromSurface(*this);
    }
    *m_Face.GetCell(index) = parts[0];
    for (int i = 1; i < 4; ++i)
        if (m_Face.AddCellCopy(&parts[i])) return 1;
    return 0;
}

int CSurface::SplitTriangleAtPoint(int index, const CQuadVertex& x)
{
    CQuadCell* current = m_Face.GetCell(index);
    if (!current) return 1;
    const CQuadCell cell = *current;
    CQuadCell parts[3] = {cell, cell, cell};
    SetTriangle(parts[0], cell.V0, cell.V1, x);
    SetTriangle(parts[1], x, cell.V1, cell.V2);
    SetTriangle(parts[2], cell.V0, x, cell.V2);
    for (CQuadCell& part : parts) {
        part.m_Cut = 1;
        part.m_Tag = cell.m_Tag;
        part.UpdateFromSurface(*this);
    }
    *m_Face.GetCell(index) = parts[0];
    for (int i = 1; i < 3; ++i)
        if (m_Face.AddCellCopy(&parts[i])) return 1;
    return 0;
}

int CSurface::RefineNetForCutouts(CNet& net) const
{
    if (m_Cutout.empty() || net.m_nl > 2 || net.m_np > 2) return 0;
    if (!net.HasGrid()) return 1;
    // Quarter steps: a line after 0, after 1 (now the middle), after 0 again.
    for (int k : {0, 1, 0})
        if (net.InsertLine(*this, k)) return 1;
    for (int k : {0, 1, 0})
        if (net.InsertPoint(*this, k)) return 1;
    return 0;
}
