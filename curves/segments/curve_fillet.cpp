#include "curves/segments/curve_fillet.h"

#include "curves/segments/spline.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"

#include <cstdlib>
#include <memory>

int CurveLineFilletCentre(const CSpline& curve, const CPoint3d& S, const CPoint3d& towardsLine,
                          const CPoint3d& curveSide, const CLinkLine& line, double r, CPoint3d& centre)
{
    CPoint3d X, Y, Z;
    if (FrameFrom3Points(S, towardsLine, curveSide, X, Y, Z) != 0) return 1;
    LINE_2P l(line.PointXYZ(0), line.PointXYZ(line.GetPointCount() - 1));
    l.ToLocalAxes(S, X, Y, Z);
    l.Offset(r);
    std::unique_ptr<CSpline> copy(new CSpline(curve));
    copy->m_owner = nullptr;
    copy->m_fillet1 = copy->m_fillet2 = 0;
    copy->PointsToCS(S, X, Y, Z);
    copy->Rebuild();
    copy->Offset(r);
    CPoint3d* pts = nullptr;
    const int n = copy->CrossLine2D(l, &pts);
    if (n <= 0) {
        std::free(pts);
        return 2;
    }
    CPoint3d c = pts[0];
    if (n >= 2 && pts[1].Length() < pts[0].Length()) c = pts[1];
    std::free(pts);
    centre = S + X * c.x + Y * c.y + Z * c.z;
    return 0;
}
