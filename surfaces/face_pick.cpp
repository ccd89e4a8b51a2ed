// Picking the cell face in a 3D view and in drawing views.
#include "surfaces/face.h"

#include "geometry/geomfunc.h"
#include "geometry/selectprim.h"
#include "geometry/viewbridge.h"
#include "surfaces/surfview.h"

#include <algorithm>
#include <cmath>

namespace {

// Smaller wins for distances, so "nothing found" is +kNoHit there; for the depth in a parallel
// view larger wins, so it is -kNoHit.
constexpr double kNoHit = 1e15;

// A null view or an unset hook counts as parallel.
bool IsPerspective(const CView3d* view)
{
    const ViewProjectionHooks& h = GetViewProjectionHooks();
    return view && h.isPerspective && h.isPerspective(view);
}

// Where a world point shows in the units the cursor is given in.
bool Project(const CView3d* view, const CPoint3d& p, CPoint3d& out)
{
    const ViewProjectionHooks& h = GetViewProjectionHooks();
    if (!view || !h.project) return false;
    h.project(view, p, out);
    // Only x and y are checked, since the cursor distances use nothing else.
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// How near a world point lies to the viewer: larger is nearer. Parallel
// views look down their -Z axis; in perspective the window depth grows
// away from the eye.
double Nearness(const CView3d* view, const CPoint3d& p)
{
    CPoint3d q;
    p.ProjectToView3d(view, q);
    return IsPerspective(view) ? -q.z : q.z;
}

}  // namespace

// The meaning of the result depends on mode and view. Modes 0 and 8 give the cursor's distance to
// the closest cell edge; other modes give the distance from p0 in perspective (smaller is nearer)
// or the depth along the view's Z in a parallel view (larger is nearer).
double CFace::DistanceInView(const CPoint3d& cursor, const CView3d* view, int mode) const
{
    if (mode == 0 || mode == 8) {
        CSelectPrim prim;
        return PickEdgeInView(cursor, view, prim);
    }
    const bool perspective = IsPerspective(view);
    CPoint3d p0, p1;
    std::vector<CPoint3d> hits;
    if (m_Cells.empty() || !SurfacePickRay(view, cursor, p0, p1) || RayHits(p0, p1, hits) == 0)
        return perspective ? kNoHit : -kNoHit;
    if (perspective) {
        const CPoint3d sight = p1 - p0;
        double best = kNoHit;
        // Hits behind p0 are dropped; if none lies ahead, the result equals a miss.
        for (const CPoint3d& h : hits)
            if ((h - p0).Dot(sight) > 0.0) best = std::min(best, h.DistanceTo(p0));
        return best;
    }
    double depth = -kNoHit;
    for (const CPoint3d& h : hits) {
        CPoint3d q;
        h.GetInViewAxes(view, q);
        depth = std::max(depth, q.z);
    }
    return depth;
}

// Takes the ray hit nearest the viewer, not a cell corner. Returns 0 with the hit, or 1 with out
// untouched.
int CFace::PickVertexInView(const CPoint3d& cursor, const CView3d* view, CFaceHit& out) const
{
    CPoint3d p0, p1;
    std::vector<CFaceHit> hits;
    if (!SurfacePickRay(view, cursor, p0, p1) || RayHitsWithTex(p0, p1, hits) == 0) return 1;
    // Points into hits, which must not change until the copy below.
    const CFaceHit* best = &hits[0];
    double bestNear = Nearness(view, best->P);
    for (const CFaceHit& h : hits) {
        const double n = Nearness(view, h.P);
        if (n > bestNear) {
            bestNear = n;
            best = &h;
        }
    }
    out = *best;
    return 0;
}

int CFace::PickCellInView(const CPoint3d& cursor, const CView3d* view) const
{
    CPoint3d p0, p1;
    if (m_Cells.empty() || !SurfacePickRay(view, cursor, p0, p1)) return -1;
    const CPoint3d dir = p1 - p0;
    // Cheap rejection by the bounding sphere: a centre or radius that no longer encloses the cells
    // would lose picks. The negated test also rejects a NaN distance.
    if (!(DistPointLine3d(m_Center, p0, dir) <= m_Radius)) return -1;
    int best = -1;
    double bestNear = 0.0;
    for (int i = 0; i < GetCellCount(); ++i) {
        CPoint3d hit;
        if (!m_Cells[static_cast<size_t>(i)].HitRay(p0, dir, hit)) continue;
        const double n = Nearness(view, hit);
        // Nearness may be negative, so the first hit is taken unconditionally: with hits at -5 and
        // then -2, the second wins, while a plain comparison with 0 would refuse both.
        if (best < 0 || n > bestNear) {
            best = i;
            bestNear = n;
        }
    }
    return best;
}

// SubIndex k names the edge from corner k to corner (k + 1) % 4, so 3 closes the cell. With no
// usable cell, prim stays untouched and kNoHit is returned.
double CFace::PickEdgeInView(const CPoint3d& cursor, const CView3d* view, CSelectPrim& prim) const
{
    double best = kNoHit;
    for (int i = 0; i < GetCellCount(); ++i) {
        const CQuadCell& c = m_Cells[static_cast<size_t>(i)];
        CPoint3d w[4];
        bool ok = true;
        for (int k = 0; k < 4 && ok; ++k) ok = Project(view, c.GetVertex(k).P, w[k]);
        // One corner that cannot be projected drops the whole cell, as w is then incomplete.
        if (!ok) continue;
        for (int k = 0; k < 4; ++k) {
            const CPoint3d& a = w[k];
            const CPoint3d& b = w[(k + 1) % 4];
            const double d = DistPointSegment2d(cursor.x, cursor.y, a.x, a.y, b.x, b.y);
            if (d < best) {
                best = d;
                prim.Index = i;
                prim.SubIndex = k;
            }
        }
    }
    return best;
}

double CFace::PickVertexNearCursor(const CPoint3d& cursor, const CView3d* view, CSelectPrim& prim) const
{
    double best = kNoHit;
    for (int i = 0; i < GetCellCount(); ++i)
        for (int k = 0; k < 4; ++k) {
            CPoint3d w;
            // Here a failed corner drops only itself.
            if (!Project(view, m_Cells[static_cast<size_t>(i)].GetVertex(k).P, w)) continue;
            const double d = std::hypot(cursor.x - w.x, cursor.y - w.y);
            if (d < best) {
                best = d;
                prim.Index = i;
                prim.SubIndex = k;
            }
        }
    return best;
}

double CFace::PickVertexInDraftView(const CPoint3d& point, const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y,
                                    const CPoint3d& Z, double scale, CSelectPrim& prim) const
{
    double best = kNoHit;
    for (int i = 0; i < GetCellCount(); ++i)
        for (int k = 0; k < 4; ++k) {
            // A copy, because the change of axes works in place.
            CPoint3d w = m_Cells[static_cast<size_t>(i)].GetVertex(k).P;
            w.ToLocalAxes(o, X, Y, Z);
            // Depth plays no part. A corner at local (30, 40) with scale 0.5 shows at (15, 20), 5
            // away from a point at (18, 24).
            const double d = std::hypot(point.x - w.x * scale, point.y - w.y * scale);
            if (d < best) {
                best = d;
                prim.Index = i;
                prim.SubIndex = k;
            }
        }
    return best;
}
