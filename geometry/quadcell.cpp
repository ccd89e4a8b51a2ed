/*
 * Stores a cell's corners, derives its plane and bounds, answers geometric queries and cuts it
 * along planes and trim curves. Positions, normals and (s, t) are the source data.
 * UpdateFromSurface maps (s, t) into the parameter plane and calls Update, which derives edge
 * lines, areas, plane, centre and radius. Queries such as ray hits and plane sections read those
 * derived values, so they must be current first. SplitByTrimLine shrinks the cell to one piece,
 * puts the others in the caller's cells and refreshes them all. Transforms other than rotation
 * refresh the derived data only on request or not at all.
 */
#include "geometry/quadcell.h"

#include "geometry/geomfunc.h"
#include "geometry/matrix4x4.h"
#include "platform/archive.h"

#include <algorithm>
#include <cmath>

double g_ModellTolerance = 0.1;

CQuadCell::CQuadCell(CPoint3d p0, CPoint3d p1, CPoint3d p2, CPoint3d p3)
{
    V0.P = p0;
    V1.P = p1;
    V2.P = p2;
    V3.P = p3;
    V0.s = 0.0;
    V0.t = 0.0;
    V1.s = 0.0;
    V1.t = 1.0;
    V2.s = 1.0;
    V2.t = 1.0;
    V3.s = 1.0;
    V3.t = 0.0;
    // Besides the corners, HitRay reads only the centre and radius, so a cell built here can be
    // hit-tested without a call to Update.
    m_Center.SetAverage4(p0, p1, p2, p3);
    m_Radius = std::max({Distance3d(m_Center, p0), Distance3d(m_Center, p1), Distance3d(m_Center, p2),
                         Distance3d(m_Center, p3)});
}

void CQuadCell::Reset() { *this = CQuadCell(); }

void CQuadCell::SetCorners(const CPoint3d& p0, const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3)
{
    CPoint3d u, w, n;
    // The shared normal comes from the two edges meeting at p0; p2 has no part in it. A square
    // with p1 along +X and p3 along +Y gets X x Y = (0, 0, 1).
    u.SetUnitDirection(p0, p1);
    w.SetUnitDirection(p0, p3);
    n.MakeUnitCross(u, w);
    V0 = CQuadVertex(p0, n, 0.0, 0.0);
    V1 = CQuadVertex(p1, n, 1.0, 0.0);
    V2 = CQuadVertex(p2, n, 1.0, 1.0);
    V3 = CQuadVertex(p3, n, 0.0, 1.0);
}

void CQuadCell::SetVertices(const CQuadVertex& v0, const CQuadVertex& v1, const CQuadVertex& v2,
                            const CQuadVertex& v3)
{
    V0 = v0;
    V1 = v1;
    V2 = v2;
    V3 = v3;
}

// Only the corners are stored, in the order ReadVertices expects. After reading, the areas, plane,
// centre, radius and edge lines still belong to the earlier corners until an update runs.
void CQuadCell::WriteVertices(CArchive& ar) const { ar << V0 << V1 << V2 << V3; }

void CQuadCell::ReadVertices(CArchive& ar) { ar >> V0 >> V1 >> V2 >> V3; }

// ---- Derived data ---------------------------------------------------------------

void CQuadCell::Update(int edges)
{
    m_Area1 = TriangleArea(V0.P, V1.P, V2.P);
    bool edge3Degenerate = false;
    // The edge lines come from m_Corner2d, not from the 3D corners, so that array must be filled
    // before a call with edges set.
    if (edges) {
        for (int i = 0; i < 4; ++i) {
            const double* a = m_Corner2d[i];
            const double* b = m_Corner2d[(i + 1) % 4];
            int r = LineEquation2d(a[0], a[1], b[0], b[1], m_Edge[i].a, m_Edge[i].b, m_Edge[i].c);
            if (i == 3 && r) edge3Degenerate = true;
        }
    }
    // A fourth edge of no length in the parameter plane marks a triangle. Its second area is
    // forced to exactly 0 so that rounding in the 3D positions cannot make it look like a
    // quadrilateral.
    m_Area2 = edge3Degenerate ? 0.0 : TriangleArea(V0.P, V2.P, V3.P);

    // The larger of the two triangles fixes the plane because it is the better conditioned one;
    // the corner it leaves out is then checked against that plane.
    if (m_Area2 > 0.0) {
        const CPoint3d* freeCorner;
        if (m_Area2 > m_Area1) {
            PlaneFrom3Points(V3.P, V2.P, V0.P, m_Plane.a, m_Plane.b, m_Plane.c, m_Plane.d);
            freeCorner = &V1.P;
        } else {
            PlaneFrom3Points(V0.P, V1.P, V2.P, m_Plane.a, m_Plane.b, m_Plane.c, m_Plane.d);
            freeCorner = &V3.P;
        }
        CPoint3d foot;
        // A free corner within 0.001 of the plane leaves it as it is. One that lies 1.0 away gives
        // a point q 0.3 away, so the final plane shares the error between the corners.
        if (std::fabs(m_Plane.ValueAt(*freeCorner)) > 0.001 && m_Plane.Project(*freeCorner, foot) == 0) {
            // A warped cell: take the plane through the diagonal and a point
            // 70 % of the way from the free corner to the plane.
            CPoint3d q = *freeCorner + (foot - *freeCorner) * 0.7;
            PlaneFrom3Points(V0.P, V2.P, q, m_Plane.a, m_Plane.b, m_Plane.c, m_Plane.d);
        }
    } else {
        PlaneFrom3Points(V0.P, V1.P, V2.P, m_Plane.a, m_Plane.b, m_Plane.c, m_Plane.d);
    }
    m_Center.SetAverage4(V0.P, V1.P, V2.P, V3.P);
    // The sphere about the centre through the farthest corner encloses the whole cell. HitRay and
    // SectionByPlane rely on that for their early rejection.
    m_Radius = std::max({Distance3d(m_Center, V0.P), Distance3d(m_Center, V1.P), Distance3d(m_Center, V2.P),
                         Distance3d(m_Center, V3.P)});
}

void CQuadCell::UpdateFromSurface(const CCellSurface& surface)
{
    const CQuadVertex* v[4] = {&V0, &V1, &V2, &V3};
    // The parameter-plane corners have to be written before Update(1), which builds the edge lines
    // from them.
    for (int i = 0; i < 4; ++i) surface.CellOf(v[i]->s, v[i]->t, m_Corner2d[i][0], m_Corner2d[i][1]);
    Update(1);
}

// ---- Queries ------------------------------------------------------------------------

double CQuadCell::Area() const { return TriangleArea(V0.P, V1.P, V2.P) + TriangleArea(V0.P, V2.P, V3.P); }

CQuadVertex& CQuadCell::GetVertex(int i)
{
    // An index outside 1 to 3, such as 4 or -1, falls back to V0 rather than failing.
    switch (i) {
    case 1: return V1;
    case 2: return V2;
    case 3: return V3;
    default: return V0;
    }
}

// The cast only lets both overloads share one switch; the other overload writes nothing, so the
// const promise holds.
const CQuadVertex& CQuadCell::GetVertex(int i) const { return const_cast<CQuadCell*>(this)->GetVertex(i); }

CPoint3d& CQuadCell::GetNormal(int i) { return GetVertex(i).D; }

void CQuadCell::GetCenter(CPoint3d& out) const { out.SetAverage4(V0.P, V1.P, V2.P, V3.P); }

void CQuadCell::GetCenterVertex(CQuadVertex& out) const
{
    out.P.SetAverage4(V0.P, V1.P, V2.P, V3.P);
    out.D.SetAverage4(V0.D, V1.D, V2.D, V3.D);
    // The four slots weigh the same, so a triangle counts its repeated corner twice: s values 0,
    // 1, 1, 0 give 0.5, not the centroid's 2/3.
    out.s = (V0.s + V1.s + V2.s + V3.s) * 0.25;
    out.t = (V0.t + V1.t + V2.t + V3.t) * 0.25;
}

void CQuadCell::GetMeanNormal(CPoint3d& out) const { out.SetAverage4(V0.D, V1.D, V2.D, V3.D); }

int CQuadCell::FacesUp() const { return (V0.D.z + V1.D.z + V2.D.z + V3.D.z) * 0.25 >= 0.01 ? 1 : 0; }

int CQuadCell::IsInRect2d(const CPoint3d& a, const CPoint3d& b) const
{
    // Only corners are tested, so a cell that covers the rectangle without a corner inside it
    // gives 0.
    return V0.P.IsInRect2d(a, b) || V1.P.IsInRect2d(a, b) || V2.P.IsInRect2d(a, b) || V3.P.IsInRect2d(a, b) ? 1 : 0;
}

int CQuadCell::IsInViewRect3d(const double* a, const double* b, const CView3d* view) const
{
    return V0.P.IsInViewRect3d(a, b, view) || V1.P.IsInViewRect3d(a, b, view) ||
                   V2.P.IsInViewRect3d(a, b, view) || V3.P.IsInViewRect3d(a, b, view)
               ? 1
               : 0;
}

int CQuadCell::HitRay(const CPoint3d& p, const CPoint3d& dir, CPoint3d& out) const
{
    // Written as a negated comparison so that a NaN distance is also rejected.
    if (!(DistPointLine3d(m_Center, p, dir) <= m_Radius)) return 0;
    // The ray test divides the cell along V1-V3, while the areas use V0-V2. In a triangular cell
    // the first triangle is degenerate (V3 equals V0) and the second one covers the whole cell.
    if (RayHitsTriangle(p, dir, V0.P, V1.P, V3.P, out)) return 1;
    return RayHitsTriangle(p, dir, V3.P, V2.P, V1.P, out);
}

int CQuadCell::HitRayWithTex(const CPoint3d& p, const CPoint3d& dir, CQuadVertex& out) const
{
    // The hit goes to a local first, so out stays untouched on a miss.
    CPoint3d hit;
    if (!HitRay(p, dir, hit)) return 0;
    out.P = hit;
    out.D = m_Center;
    TexCoordsAt(hit, out.s, out.t);
    return 1;
}

void CQuadCell::TexCoordsAt(const CPoint3d& p, double& s, double& t) const
{
    double a = Distance3d(V0.P, V1.P);
    double b = Distance3d(V0.P, V3.P);
    // A triangular cell has V3 equal to V0 and so b = 0; the midpoint values avoid dividing by it.
    if (a == 0.0 || b == 0.0) {
        s = (V0.s + V1.s) / 2.0;
        t = (V0.t + V3.t) / 2.0;
        return;
    }
    // Distances from the two edges at V0 serve as coordinates, which is exact for a rectangle.
    // With a = 4, s running from 0 to 1 and p at 1 from the line V0-V3, s becomes 0.25.
    double e = p.DistToLine(V0.P, V3.P);
    double f = p.DistToLine(V0.P, V1.P);
    s = V0.s + (V1.s - V0.s) / a * e;
    t = V0.t + f * (V3.t - V0.t) / b;
}

// Answers only whether the point lies on an edge, 1 or 0, not which edge. It needs m_Corner2d and
// m_Edge as UpdateFromSurface leaves them.
int CQuadCell::FindEdgeAt2d(double x, double y) const
{
    const int last = m_Area2 >= 1e-7 ? 4 : 3;
    for (int i = 0; i < last; ++i) {
        const SCellEdgeLine& e = m_Edge[i];
        if (!(std::fabs(e.a * x + e.b * y + e.c) < 1e-7)) continue;
        const double* c0 = m_Corner2d[i];
        const double* c1 = m_Corner2d[(i + 1) % 4];
        double len = Distance2d(c0[0], c0[1], c1[0], c1[1]);
        // An edge of no length has an all-zero equation that every point satisfies, so it must be
        // dropped here, before the division by len.
        if (len <= 0.0) continue;
        // Position of the point's projection along the edge. For an edge from (0, 0) to (2, 0) and
        // the point (1.5, 0) it is 3 / 2 = 1.5, which lies within 0 to 2.
        double along = ((x - c0[0]) * (c1[0] - c0[0]) + (y - c0[1]) * (c1[1] - c0[1])) / len;
        if (along >= -1e-7 && along <= len + 1e-7) return 1;
    }
    return 0;
}

namespace {

// The crossing of the edge from a to b with the plane: position along the
// edge's unit direction, s and t interpolated by the distance from a.
bool EdgeCrossing(const CPlane& plane, const CQuadVertex& a, const CQuadVertex& b, CQuadVertex& out)
{
    CPoint3d u;
    double L = UnitDirection(a.P, b.P, u);
    CPoint3d q;
    // A nonzero result means there is no crossing point. On success only P, s and t are written;
    // the normal in out keeps its earlier value.
    if (plane.IntersectLineDir(a.P, u, q)) return false;
    double d = Distance3d(a.P, q);
    out.P = q;
    if (L > 0.0) {
        out.s = a.s + d * (b.s - a.s) / L;
        out.t = a.t + d * (b.t - a.t) / L;
    } else {
        out.s = a.s;
        out.t = a.t;
    }
    return true;
}

}  // namespace

// Returns 0 with both ends of the section filled in and 1 when there is none. The outputs may
// already be partly written when 1 is returned.
int CQuadCell::SectionByPlane(const CPlane& plane, CQuadVertex& out1, CQuadVertex& out2) const
{
    constexpr double kCoarse = 0.002;
    constexpr double kFine = 0.0005;
    // The plane must enter the bounding sphere by at least 0.002: with radius 5, a plane at 4.999
    // is rejected since 5.001 > 5. It also means that a cell with a radius below 0.002 has no
    // section.
    if (std::fabs(plane.ValueAt(m_Center)) + kCoarse > m_Radius) return 1;
    const CQuadVertex* V[4] = {&V0, &V1, &V2, &V3};
    double e[4];
    for (int i = 0; i < 4; ++i) e[i] = plane.ValueAt(V[i]->P);

    int offCoarse = 0, off = -1;
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(e[i]) < kCoarse)) {
            ++offCoarse;
            off = i;
        }
    if (offCoarse == 0) return 1;  // the cell lies in the plane
    // Three corners lie in the plane and one is off it, so the section is an edge or a diagonal
    // between corners that do. The areas choose between them: a triangle with V1 off has m_Area2 =
    // 0 and yields V0-V2, its real edge.
    if (offCoarse == 1) {
        switch (off) {
        case 0:
        case 2:
            out1 = V1;
            out2 = V3;
            break;
        case 1:
            out1 = m_Area2 < m_Area1 ? V0 : V3;
            out2 = V2;
            break;
        default:
            if (!(m_Area2 < m_Area1)) {
                out1 = V1;
                out2 = V2;
            } else {
                out1 = V0;
                out2 = V1;
            }
            break;
        }
        return 0;
    }

    bool on[4], above[4], below[4];
    int onCount = 0, aboveCount = 0;
    for (int i = 0; i < 4; ++i) {
        on[i] = std::fabs(e[i]) < kFine;
        above[i] = e[i] > kFine;
        below[i] = e[i] < -kFine;
        onCount += on[i];
        aboveCount += above[i];
    }
    // One corner touches the plane and the rest lie above it.
    if (onCount == 1 && aboveCount == 3) return 1;

    static const int kPairs[4][2] = {{0, 1}, {0, 3}, {1, 2}, {2, 3}};
    // Two neighbouring corners in the fine band are returned as they stand, which avoids
    // intersecting an edge that is almost parallel to the plane.
    for (const auto& pr : kPairs)
        if (on[pr[0]] && on[pr[1]]) {
            out1 = *V[pr[0]];
            out2 = *V[pr[1]];
            return 0;
        }

    int found = 0;
    CQuadVertex* outs[2] = {&out1, &out2};
    // Each corner on the plane is counted once, as the start of its edge, and an edge is
    // intersected only when its ends lie on opposite sides outside the fine band. So a corner is
    // not found again through its neighbouring edge. Values 1, -1, -1, 1 give crossings on edges 0
    // and 2.
    for (int i = 0; i < 4 && found < 2; ++i) {
        if (std::fabs(e[i]) <= kFine) {
            *outs[found++] = *V[i];
            continue;
        }
        int j = (i + 1) % 4;
        bool opposite = (above[i] && below[j]) || (below[i] && above[j]);
        if (opposite && Distance3d(V[i]->P, V[j]->P) > kFine) {
            if (EdgeCrossing(plane, *V[i], *V[j], *outs[found])) ++found;
        }
    }
    return found == 2 ? 0 : 1;
}

// ---- Splitting along a trim curve ---------------------------------------------------

int CQuadCell::SplitByTrimLine(const CCellSurface& surface, const CLineSurface* seg, CQuadCell* cells)
{
    if (!cells) return 0;
    CQuadVertex P, Q;
    int eP = -1, eQ = -1;
    int count = surface.CrossCellWithTrim(*this, seg, P, Q, eP, eQ);
    if (count < 2) return 0;
    // Points and edge numbers are swapped together, so the tables below need only the cases with
    // eP less than eQ.
    if (eP > eQ) {
        std::swap(P, Q);
        std::swap(eP, eQ);
    }
    // Symbols of the tables: corners 0..3 of the cell as it was, then P and Q.
    enum { A0, A1, A2, A3, SP, SQ, NONE };
    // These must be copies: put overwrites this cell's corners while the new cells still have to
    // be built from the old ones.
    const CQuadVertex src[6] = {V0, V1, V2, V3, P, Q};
    // A crossing is taken for a corner only when it lies there up to
    // rounding, a small fraction of the cell's size: a trim line passing a
    // corner at the modelling tolerance (a cutter made that much longer than
    // the body) must still cut the cell, or the part beyond it stays.
    const double size = std::max(Distance3d(V0.P, V2.P), Distance3d(V1.P, V3.P));
    // For a diagonal of 10 this is about 1e-5, far below the default 0.1. The 1e-9 term keeps the
    // size-based limit above zero for tiny cells.
    const double tol = std::min(g_ModellTolerance, 1e-6 * size + 1e-9);
    auto pAt = [&](int k) { return Distance3d(P.P, src[k].P) < tol; };
    auto qAt = [&](int k) { return Distance3d(Q.P, src[k].P) < tol; };

    // Corner symbols for this cell, the first new cell and an optional second one. Repeating the
    // first symbol in the fourth slot makes a triangle.
    struct Row {
        int self[4];
        int fresh[4];
        int fresh2[4];
    };
    auto put = [&](CQuadCell& cell, const int (&sym)[4]) {
        cell.V0 = src[sym[0]];
        cell.V1 = src[sym[1]];
        cell.V2 = src[sym[2]];
        cell.V3 = src[sym[3]];
    };
    auto apply = [&](const Row& r, bool quad) -> int {
        // NONE lies past the end of src, so a row with it in fresh2 must not reach put; cells[1]
        // then stays untouched.
        int made = r.fresh2[0] == NONE ? 1 : 2;
        put(*this, r.self);
        put(cells[0], r.fresh);
        if (made == 2) put(cells[1], r.fresh2);
        // Only pieces of a quadrilateral are marked as cut and inherit m_Tag. For a triangle, the
        // new cells keep the m_Cut and m_Tag they already had.
        if (quad) {
            m_Cut = 1;
            for (int i = 0; i < made; ++i) {
                cells[i].m_Cut = 1;
                cells[i].m_Tag = m_Tag;
            }
        }
        // The refresh follows all corner writes and derives the parameter-plane corners from s and
        // t, so P and Q must carry valid values of both.
        UpdateFromSurface(surface);
        for (int i = 0; i < made; ++i) cells[i].UpdateFromSurface(surface);
        return made;
    };
    // Each list needs exactly four symbols: more would overrun the array, and fewer would leave
    // zeros, which mean A0.
    auto row = [&](std::initializer_list<int> s, std::initializer_list<int> n,
                   std::initializer_list<int> n2 = {NONE, NONE, NONE, NONE}) {
        Row r{};
        std::copy(s.begin(), s.end(), r.self);
        std::copy(n.begin(), n.end(), r.fresh);
        std::copy(n2.begin(), n2.end(), r.fresh2);
        return r;
    };

    // Here edge 0 is A-B, edge 1 is B-C and edge 2 is C-A. Edge 3 has no length, so a crossing
    // reported on it leaves the cell uncut.
    if (m_Area2 < 0.0003) {
        // A triangle (A, B, C, A).
        if (eP == 0 && eQ == 1) {
            if (pAt(A0)) return apply(row({A0, SQ, A2, A0}, {A0, A1, SQ, A0}), false);
            if (qAt(A2)) return apply(row({A0, SP, A2, A0}, {SP, A1, A2, SP}), false);
            // The general cut separates the corner between the two edges as a triangle and leaves
            // a quadrilateral, here A, P, Q, C.
            return apply(row({A0, SP, SQ, A2}, {SP, A1, SQ, SP}), false);
        }
        if (eP == 1 && eQ == 2) {
            if (qAt(A0)) return apply(row({A0, A1, SP, A0}, {A0, SP, A2, A0}), false);
            if (pAt(A1)) return apply(row({A0, A1, SQ, A0}, {SQ, A1, A2, SQ}), false);
            return apply(row({A0, A1, SP, SQ}, {SQ, SP, A2, SQ}), false);
        }
        if (eP == 0 && eQ == 2) {
            if (pAt(A1)) return apply(row({A0, A1, SQ, A0}, {SQ, A1, A2, SQ}), false);
            if (qAt(A2)) return apply(row({A0, SP, A2, A0}, {SP, A1, A2, SP}), false);
            return apply(row({SP, A1, A2, SQ}, {A0, SP, SQ, A0}), false);
        }
        return 0;
    }

    // Opposite edges give two pieces. Tests for two corners come before those for one, since a
    // single-corner row would otherwise build a quadrilateral with two coinciding corners.
    if (eP == 0 && eQ == 2) {
        if (pAt(A0) && qAt(A2)) return apply(row({A0, A1, A2, A0}, {A0, A2, A3, A0}), true);
        if (pAt(A0)) return apply(row({A0, A1, A2, SQ}, {A0, SQ, A3, A0}), true);
        if (pAt(A1) && qAt(A3)) return apply(row({A0, A1, A3, A0}, {A1, A2, A3, A1}), true);
        if (pAt(A1)) return apply(row({A0, A1, SQ, A3}, {A1, A2, SQ, A1}), true);
        if (qAt(A2)) return apply(row({A0, SP, A2, A3}, {SP, A1, A2, SP}), true);
        if (qAt(A3)) return apply(row({SP, A1, A2, A3}, {A0, SP, A3, A0}), true);
        return apply(row({A0, SP, SQ, A3}, {SP, A1, A2, SQ}), true);
    }
    if (eP == 1 && eQ == 3) {
        if (qAt(A0) && pAt(A2)) return apply(row({A0, A1, A2, A0}, {A0, A2, A3, A0}), true);
        if (qAt(A0)) return apply(row({A0, SP, A2, A3}, {A0, A1, SP, A0}), true);
        if (pAt(A1) && qAt(A3)) return apply(row({A0, A1, A3, A0}, {A1, A2, A3, A1}), true);
        if (pAt(A1)) return apply(row({SQ, A1, A2, A3}, {A0, A1, SQ, A0}), true);
        if (pAt(A2)) return apply(row({A0, A1, A2, SQ}, {SQ, A2, A3, SQ}), true);
        if (qAt(A3)) return apply(row({A0, A1, SP, A3}, {SP, A2, A3, SP}), true);
        return apply(row({A0, A1, SP, SQ}, {SQ, SP, A2, A3}), true);
    }
    // Adjacent edges cut off a triangle and leave a pentagon, which needs two cells. On a unit
    // square with P = (0.5, 0) and Q = (1, 0.5) the areas are 0.75 for this cell and 0.125 for
    // each new one, 1 in total.
    if (eP == 0 && eQ == 1) {
        if (pAt(A0) && qAt(A2)) return apply(row({A0, A1, A2, A0}, {A0, A2, A3, A0}), true);
        if (pAt(A0)) return apply(row({A0, SQ, A2, A3}, {A0, A1, SQ, A0}), true);
        if (qAt(A2)) return apply(row({A0, SP, A2, A3}, {SP, A1, A2, SP}), true);
        return apply(row({A0, SP, A2, A3}, {SP, A1, SQ, SP}, {SP, SQ, A2, SP}), true);
    }
    if (eP == 1 && eQ == 2) {
        if (pAt(A1) && qAt(A3)) return apply(row({A0, A1, A3, A0}, {A1, A2, A3, A1}), true);
        if (pAt(A1)) return apply(row({A0, A1, SQ, A3}, {A1, A2, SQ, A1}), true);
        if (qAt(A3)) return apply(row({A0, A1, SP, A3}, {SP, A2, A3, SP}), true);
        return apply(row({A0, A1, SP, A3}, {SP, A2, SQ, SP}, {SP, SQ, A3, SP}), true);
    }
    if (eP == 2 && eQ == 3) {
        if (pAt(A2) && qAt(A0)) return apply(row({A0, A1, A2, A0}, {A0, A2, A3, A0}), true);
        if (pAt(A2)) return apply(row({A0, A1, A2, SQ}, {SQ, A2, A3, SQ}), true);
        if (qAt(A0)) return apply(row({A0, A1, A2, SP}, {A0, SP, A3, A0}), true);
        return apply(row({A0, A1, A2, SP}, {SQ, SP, A3, SQ}, {A0, SP, SQ, A0}), true);
    }
    // P lies on edge 0 and Q on edge 3, so the corner cut off is A0. The new cells share the side
    // P-Q, and this cell keeps the rest.
    if (eP == 0 && eQ == 3) {
        if (pAt(A1) && qAt(A3)) return apply(row({A0, A1, A3, A0}, {A1, A2, A3, A1}), true);
        if (pAt(A1)) return apply(row({SQ, A1, A2, A3}, {A0, A1, SQ, A0}), true);
        if (qAt(A3)) return apply(row({SP, A1, A2, A3}, {A0, SP, A3, A0}), true);
        return apply(row({SP, A1, A2, A3}, {A0, SP, SQ, A0}, {SP, A3, SQ, SP}), true);
    }
    // Both crossings on one edge end here, with the cell unchanged.
    return 0;
}

// ---- Transforms ------------------------------------------------------------------------

void CQuadCell::Translate(const CPoint3d& dir, double t)
{
    // Only positions move. The plane, centre and radius keep their old values until Update runs,
    // and ray and section tests read them.
    for (CQuadVertex* v : {&V0, &V1, &V2, &V3}) v->P.AddScaled(dir, t);
}

void CQuadCell::ScaleAbout(const CPoint3d& c, double sx, double sy, double sz)
{
    for (CQuadVertex* v : {&V0, &V1, &V2, &V3}) v->P.ScaleAbout(c, sx, sy, sz);
}

void CQuadCell::MirrorZ()
{
    for (CQuadVertex* v : {&V0, &V1, &V2, &V3}) v->MirrorZ();
}

void CQuadCell::FlipNormals()
{
    // Only the corner normals turn; the corner order and m_Plane stay as they are.
    for (CQuadVertex* v : {&V0, &V1, &V2, &V3}) v->D.Negate();
}

void CQuadCell::ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, int flag)
{
    for (CQuadVertex* v : {&V0, &V1, &V2, &V3}) v->ToLocalAxes(o, X, Y, Z);
    if (flag == 1) Update(1);
}

void CQuadCell::ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, int flag)
{
    for (CQuadVertex* v : {&V0, &V1, &V2, &V3}) v->ToWorldAxes(o, X, Y, Z);
    if (flag == 1) Update(1);
}

void CQuadCell::RotateAboutLine(const CPoint3d& a, const CPoint3d& b, double angle)
{
    for (CQuadVertex* v : {&V0, &V1, &V2, &V3}) v->RotateAboutLine(a, b, angle);
    // Rotation in space does not touch the parameter plane, so the edge lines remain valid and are
    // not rebuilt.
    Update(0);
}

// The parameter-plane corners and edge lines depend on s and t but are not rebuilt here;
// UpdateFromSurface does that.
void CQuadCell::ScaleTexCoords(double ks, double kt)
{
    for (CQuadVertex* v : {&V0, &V1, &V2, &V3}) {
        v->s *= ks;
        v->t *= kt;
    }
}

void CQuadCell::OffsetTexCoords(double ds, double dt)
{
    for (CQuadVertex* v : {&V0, &V1, &V2, &V3}) {
        v->s += ds;
        v->t += dt;
    }
}

void CQuadCell::TransformTexCoords(const Matrix4x4& matrix)
{
    for (CQuadVertex* v : {&V0, &V1, &V2, &V3}) {
        const double row[4] = {v->s + 1.0, v->t + 1.0, 0.0, 1.0};
        double r[4];
        matrix.MultiplyRow(row, r);
        v->s = r[0];
        v->t = r[1];
    }
}
