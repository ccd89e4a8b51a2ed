// The border edges of a surface: trim lines along its grid borders, built on
// demand, each with an ID by which picks and construction steps find it.
#include "surfaces/surface.h"

#include "geometry/geomfunc.h"
#include "geometry/selectprim.h"
#include "geometry/viewbridge.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>

#include <memory>

namespace {

// A trim line through count points of the surface at (sAt(k), tAt(k)), with
// the unit tangent along the chosen grid direction.
template <class S, class T>
CTrimLine* EdgeThrough(const CSurface& surface, int count, S sAt, T tAt, bool alongS)
{
    // The count is checked before the line is allocated and compared again afterwards, so the loop
    // writes only to nodes the line really has.
    if (count <= 0 || count > CTrimLine::kMaxPoints) return nullptr;
    auto line = std::make_unique<CTrimLine>(count);
    if (line->GetCount() != count) return nullptr;
    for (int k = 0; k < count; ++k) {
        SSurfaceFrame f;
        // One station that cannot be evaluated drops the whole line, and the unique_ptr frees what
        // was filled so far. A border shrunk to a point still passes, with a zero tangent, as
        // EvaluateFrame gives zero for a derivative too short to have a direction.
        if (surface.EvaluateFrame(sAt(k), tAt(k), f, 3)) return nullptr;
        CTrimPoint* p = line->GetNode(k);
        const CPoint3d& tan = alongS ? f.Ts : f.Tt;
        p->x = f.P.x, p->y = f.P.y, p->z = f.P.z;
        p->tx = tan.x, p->ty = tan.y, p->tz = tan.z;
        p->s = sAt(k);
        p->t = tAt(k);
        p->iz = 0;
    }
    line->UpdateSpline();
    return line.release();
}

// False without a view, without a projection hook or for a point that projects to no finite
// position; out may have been written even then.
bool ToWindow(const CView3d* view, const CPoint3d& p, CPoint3d& out)
{
    const ViewProjectionHooks& hooks = GetViewProjectionHooks();
    if (!view || !hooks.project) return false;
    hooks.project(view, p, out);
    return std::isfinite(out.x) && std::isfinite(out.y);
}

CPoint3d PointOf(const CTrimPoint* p) { return {p->x, p->y, p->z}; }

// Screen distance from the cursor to the projected polyline of an edge.
double EdgeDistanceInView(const CTrimLine& edge, const CPoint3d& cursor, const CView3d* view)
{
    // 1e15 stands for nothing found. The picks start from the same value and compare with a strict
    // less-than, so an edge with no visible part never wins.
    double best = 1e15;
    CPoint3d prev;
    bool havePrev = false;
    for (int k = 0; k < edge.GetCount(); ++k) {
        CPoint3d w;
        if (!ToWindow(view, PointOf(edge.GetNode(k)), w)) {
            // A point that does not project breaks the polyline, so no segment is measured across
            // the gap.
            havePrev = false;
            continue;
        }
        if (havePrev) best = std::min(best, DistPointSegment2d(cursor.x, cursor.y, prev.x, prev.y, w.x, w.y));
        else if (edge.GetCount() == 1) best = std::hypot(cursor.x - w.x, cursor.y - w.y);
        prev = w;
        havePrev = true;
    }
    return best;
}

}  // namespace

// Runs along t with s held: with m_nl = 4 the points lie at t = 1, 2, 3 and 4. The caller owns the
// result, which is null on failure.
CTrimLine* CSurface::EdgeAtS(double s) const
{
    return EdgeThrough(*this, m_nl, [s](int) { return s; }, [](int j) { return j + 1.0; }, false);
}

CTrimLine* CSurface::EdgeAtT(double t) const
{
    return EdgeThrough(*this, m_np, [](int i) { return i + 1.0; }, [t](int) { return t; }, true);
}

int CSurface::BuildEdges()
{
    // A surface with cutouts keeps its edge list as it is, so a return of 0 does not promise that
    // the list holds edges.
    if (!m_Cutout.empty()) return 0;
    ClearEdges();
    auto add = [this](CTrimLine* edge) {
        // Caught here because AddEdge would raise a message box for a null edge.
        if (!edge) return 1;
        return AddEdge(edge);
    };
    if (add(EdgeAtT(1.0)) || add(EdgeAtT(m_nl))) return 1;
    // A pipe gets only the two borders of constant t.
    if (m_Type != SURFACE_PIPE && (add(EdgeAtS(1.0)) || add(EdgeAtS(m_np)))) return 1;
    return 0;
}

// The list takes ownership of the edge. The counter runs on through a rebuild: if it stands at 4,
// four new borders get IDs 4 to 7, and an ID kept from before finds nothing.
int CSurface::AddEdge(CTrimLine* edge)
{
    if (!edge) {
        ErrorBox("BAD edge to add!\n=NULL");
        return 1;
    }
    edge->ID = static_cast<int>(m_EdgeCounter++);
    m_Edge.push_back(edge);
    return 0;
}

int CSurface::RemoveEdge(int i)
{
    if (i < 0 || i >= GetEdgeCount()) {
        ErrorBox("Bad Index!");
        return 1;
    }
    // Later edges move down one index but keep their IDs, so an index held across this call may
    // name another edge.
    delete m_Edge[static_cast<size_t>(i)];
    m_Edge.erase(m_Edge.begin() + i);
    return 0;
}

void CSurface::ClearEdges() { DeleteTrimLineList(m_Edge); }

CTrimLine* CSurface::GetEdge(int i)
{
    if (m_Edge.empty()) BuildEdges();
    if (i < 0 || i >= GetEdgeCount()) return nullptr;
    return m_Edge[static_cast<size_t>(i)];
}

CTrimLine* CSurface::FindEdgeById(int id)
{
    if (m_Edge.empty()) BuildEdges();
    for (CTrimLine* e : m_Edge)
        if (e->ID == id) return e;
    return nullptr;
}

// Distance in space, to edges of exactly two points. Walking backwards with a strict comparison
// gives a tie to the edge added last; id stays untouched when 1e15 is returned.
double CSurface::PickStraightEdge(const CPoint3d& point, int& id)
{
    if (m_Edge.empty()) BuildEdges();
    double best = 1e15;
    for (auto it = m_Edge.rbegin(); it != m_Edge.rend(); ++it) {
        const CTrimLine* e = *it;
        if (e->GetCount() != 2) continue;
        const CTrimPoint* a = e->GetNode(0);
        const CTrimPoint* b = e->GetNode(1);
        const CPoint3d A(a->x, a->y, a->z), B(b->x, b->y, b->z);
        // Distance to the segment.
        const CPoint3d ab = B - A;
        const double len2 = ab.Dot(ab);
        // The foot of the point as a fraction of the edge, held to its ends. From (0,0,0) to
        // (10,0,0), the point (12,3,0) gives 120 / 100 = 1.2, cut to 1, and a distance of about
        // 3.61 from the end. An edge of no length is measured from its first point.
        double u = len2 > 0.0 ? (point - A).Dot(ab) / len2 : 0.0;
        u = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
        const double d = point.DistanceTo(A + ab * u);
        if (d < best) {
            best = d;
            id = e->ID;
        }
    }
    return best;
}

// Walks forwards, so where two edges share a corner the earlier one is reported.
double CSurface::PickEdgePoint(const CPoint3d& point, int& edgeId, int& pointIndex)
{
    if (m_Edge.empty()) BuildEdges();
    double best = 1e15;
    for (const CTrimLine* e : m_Edge)
        for (int k = 0; k < e->GetCount(); ++k) {
            const CTrimPoint* p = e->GetNode(k);
            const double d = point.DistanceTo(CPoint3d(p->x, p->y, p->z));
            if (d < best) {
                best = d;
                edgeId = e->ID;
                pointIndex = k;
            }
        }
    return best;
}

double CSurface::PickNodeInView(const double* point2d, const CView3d* view, CSelectPrim& prim) const
{
    double best = 1e15;
    for (int k = 0; k < m_np * m_nl; ++k) {
        CPoint3d w;
        if (!ToWindow(view, m_Nodes[k].Point(), w)) continue;
        const double d = std::hypot(point2d[0] - w.x, point2d[1] - w.y);
        if (d < best) {
            best = d;
            // Nodes are stored row by row along s: with m_np = 4, index 6 is the third node of the
            // second row.
            prim.SubIndex = k;
            prim.Kind = 0;
        }
    }
    return best;
}

double CSurface::PickEdgePointInView(const CPoint3d& cursor, const CView3d* view, CSelectPrim& prim)
{
    if (m_Edge.empty()) BuildEdges();
    double best = 1e15;
    for (const CTrimLine* e : m_Edge) {
        // An edge offers its two end points.
        for (int k : {0, e->GetCount() - 1}) {
            if (k < 0) continue;
            CPoint3d w;
            if (!ToWindow(view, PointOf(e->GetNode(k)), w)) continue;
            const double d = std::hypot(cursor.x - w.x, cursor.y - w.y);
            if (d < best) {
                best = d;
                // The ID is stored, not the list position, because GetPrimPoint looks the edge up
                // with FindEdgeById.
                prim.Index = e->ID;
                prim.SubIndex = k;
                prim.Kind = 2;
            }
        }
    }
    return best;
}

double CSurface::PickStraightEdgeInView(const CPoint3d& cursor, const CView3d* view, int& id)
{
    if (m_Edge.empty()) BuildEdges();
    double best = 1e15;
    for (auto it = m_Edge.rbegin(); it != m_Edge.rend(); ++it) {
        if ((*it)->GetCount() != 2) continue;
        const double d = EdgeDistanceInView(**it, cursor, view);
        if (d < best) {
            best = d;
            id = (*it)->ID;
        }
    }
    return best;
}

// Returns a list index, not an ID. It is 0 also when no edge was found, so the caller must tell
// the cases apart by dist, which then stays 1e15.
int CSurface::NearestEdge(const CPoint3d& cursor, const CView3d* view, double& dist)
{
    if (m_Edge.empty()) BuildEdges();
    dist = 1e15;
    int index = 0;
    for (size_t i = 0; i < m_Edge.size(); ++i) {
        const double d = EdgeDistanceInView(*m_Edge[i], cursor, view);
        if (d < dist) {
            dist = d;
            index = static_cast<int>(i);
        }
    }
    return index;
}

// Turns a pick back into a point in space. Any Kind other than 0 is read as a point of an edge; on
// a return of 1, out is left unchanged.
int CSurface::GetPrimPoint(const CSelectPrim& prim, CPoint3d& out)
{
    if (prim.Kind == 0) {
        if (prim.SubIndex < 0 || prim.SubIndex >= m_np * m_nl) return 1;
        out = m_Nodes[prim.SubIndex].Point();
        return 0;
    }
    const CTrimLine* edge = FindEdgeById(prim.Index);
    if (!edge || prim.SubIndex < 0 || prim.SubIndex >= edge->GetCount()) return 1;
    out = PointOf(edge->GetNode(prim.SubIndex));
    return 0;
}
