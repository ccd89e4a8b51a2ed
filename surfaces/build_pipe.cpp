// Pipes: a circle of constant radius carried along a guide. The section is
// moved from guide node to guide node and turned each time by the smallest
// rotation that takes the previous guide tangent into the next, so it stays
// normal to the guide without twisting about it.
#include "surfaces/surface.h"

#include "curves/figures/cubspline.h"
#include "curves/segments/spline.h"
#include "platform/messages.h"

namespace {

// Nodes of the circle section, point and unit tangent, into grid line j.
void StoreSection(CSurface& surface, const CSpline& section, int j)
{
    for (int k = 0; k < section.m_n7; ++k) {
        const CPoint7d& q = section.m_p7[k];
        SSurfaceNode* node = surface.GetNodeAt(k, j);
        node->SetPoint(q.Point());
        CPoint3d t = q.Tangent();
        t.Normalize();
        node->SetTanS(t);
    }
}

int BuildPipe(CSurface& surface, const CPoint7d* guide, int m, double radius)
{
    if (!guide || m < 1) return 1;
    CSpline section(guide[0], radius);
    if (section.m_n7 != 9) return 1;
    section.Reverse();
    if (surface.Create(section.m_n7, m)) return 1;
    StoreSection(surface, section, 0);
    for (int i = 1; i < m; ++i) {
        const CPoint3d P = guide[i].Point();
        section.MoveTo(guide[i - 1].Point(), P);
        CPoint3d a = guide[i - 1].Tangent(), b = guide[i].Tangent();
        a.Normalize();
        b.Normalize();
        CPoint3d D;
        // Parallel or opposite tangents give no axis: the section is only
        // moved at that node.
        if (D.SetUnitCross(a, b) == 0) RotateAboutAxis(section, P, P + D * 100.0, a.AngleTo(b));
        StoreSection(surface, section, i);
    }
    surface.m_Type = SURFACE_PIPE;
    return surface.RebuildKeepTangents(1);
}

}  // namespace

int CSurface::MakePipe(const CCubSpline* guide, double radius)
{
    if (!guide) {
        ErrorBox("Guide=NULL!");
        return 1;
    }
    return BuildPipe(*this, guide->Nodes(), guide->NodeCount(), radius);
}

int CSurface::MakePipeSpline(const CSpline* guide, double radius)
{
    if (!guide) {
        ErrorBox("Guide=NULL!");
        return 1;
    }
    return BuildPipe(*this, guide->m_p7, guide->m_n7, radius);
}
