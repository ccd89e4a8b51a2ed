// A solid's volume, area and box from its faces' own geometry: what the
// reports and the costing read, the same at every display chord.
#include "solids/solid_measure.h"

#include "solids/solid.h"

#include "surfaces/face_measure.h"

#include <cmath>

namespace {

// The faces' vector areas cancel over a closed skin; what is left, against
// the whole area, says how far the edges of neighbouring faces part. A face
// or an edge missing, or an edge run the wrong way, leaves about the area
// of a face; faces whose common edge each holds as its own curve (a
// revolved side and its end disc) leave parts in ten million.
constexpr double kOpenSkin = 1e-5;

}  // namespace

bool MeasureSolidExactly(CSolid& solid, double& volume, double& area, CBoundBox* box)
{
    volume = area = 0.0;
    if (solid.m_CellFace.GetCellCount() > 0 || solid.m_Surface.empty()) return false;
    // About the middle of the nodes, so that what rounding leaves of the
    // flux does not grow with the solid's distance from the origin.
    CPoint3d origin;
    double count = 0.0;
    for (const CSurface* f : solid.m_Surface) {
        if (!f->m_Nodes) return false;
        for (int k = 0; k < f->m_np * f->m_nl; ++k) {
            origin += f->m_Nodes[k].Point();
            count += 1.0;
        }
    }
    if (count > 0.0) origin *= 1.0 / count;
    CPoint3d vectorArea;
    double v = 0.0, a = 0.0;
    CBoundBox b;
    for (CSurface* f : solid.m_Surface) {
        SFaceMeasure m;
        if (MeasureFaceExactly(*f, origin, m, box != nullptr)) return false;
        v += m.volume;
        a += m.area;
        vectorArea += m.vectorArea;
        for (const CPoint3d& p : m.samples) b.AddPoint(p);
    }
    if (!(a > 0.0) || !std::isfinite(v) || vectorArea.Length() > kOpenSkin * a) return false;
    volume = v;
    area = a;
    if (box) {
        b.UpdateCorners();
        *box = b;
    }
    return true;
}

bool HasOnlyFlatFacesAndStraightEdges(const CSolid& solid)
{
    for (CSurface* f : solid.m_Surface) {
        if (f->m_Type != SURFACE_PLANE && !f->IsFlat()) return false;
        if (f->m_np > 2 && f->m_nl > 2) return false;
        for (const CTrimLine* e : f->m_Cutout) {
            if (e->GetCount() <= 2 || e->m_type == 1) continue;
            // A spline through points on one line runs along it.
            const CTrimPoint& a = *e->GetNode(0);
            const CTrimPoint& b = *e->GetNode(e->GetCount() - 1);
            const CPoint3d A(a.x, a.y, a.z), d = CPoint3d(b.x, b.y, b.z) - A;
            const double len = d.Length();
            if (!(len > 0.0)) return false;
            for (int i = 1; i + 1 < e->GetCount(); ++i) {
                const CTrimPoint& p = *e->GetNode(i);
                if ((CPoint3d(p.x, p.y, p.z) - A).Cross(d).Length() > 1e-9 * len * len) return false;
            }
        }
    }
    return true;
}
