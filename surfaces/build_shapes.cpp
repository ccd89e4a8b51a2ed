// Surfaces made whole from curves or from another surface: ruled surfaces
// between two curves, lofts, surfaces of revolution, offsets, cylinders and
// the flat surface trimmed to a closed polyline.
#include "surfaces/surface.h"

#include "curves/figures/cubspline.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "geometry/selectprim.h"
#include "geometry/systemcoord.h"
#include "surfaces/trimline_curves.h"
#include "platform/messages.h"

#include <cmath>
#include <memory>
#include <new>
#include <numbers>

namespace {

constexpr UINT kMemoryText = 323;
constexpr double kMaxOffset = 100000.0;

// Two lines from the first spline's nodes and the second's, which has been
// brought to the same count; rebuilt keeping the tangents.
void FillRuled(CSurface& surface, const CSpline& a, const CSpline& b)
{
    const int n = a.m_n7;
    if (n < 1 || b.m_n7 != n || surface.Create(n, 2)) return;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < 2; ++j) {
            const CPoint7d& q = (j ? b : a).m_p7[i];
            SSurfaceNode* node = surface.GetNodeAt(i, j);
            node->SetPoint(q.Point());
            node->SetTanS(q.Tangent());
        }
    }
    surface.RebuildKeepTangents(1);
}

void RuledBetween(CSurface& surface, const CSpline* a, const CSpline* b)
{
    if (!a || !b) return;
    CSpline second(*b);
    if (second.m_n7 != a->m_n7 && (second.MatchParameters(a) || second.m_n7 != a->m_n7)) return;
    FillRuled(surface, *a, second);
}

// Distance of p from the line through a along the unit direction d.
double DistanceToAxis(const CPoint3d& p, const CPoint3d& a, const CPoint3d& d)
{
    const CPoint3d v = p - a;
    return (v - d * v.Dot(d)).Length();
}

}  // namespace

CSurface::CSurface(const CCubSpline* a, const CCubSpline* b)
{
    Create(0, 0);
    if (!a || !b) return;
    const CSpline sa(*a), sb(*b);
    RuledBetween(*this, &sa, &sb);
}

CSurface::CSurface(const CSpline* a, const CSpline* b)
{
    Create(0, 0);
    RuledBetween(*this, a, b);
}

CSurface::CSurface(CCubSpline* const* sections, int count, int match)
{
    Create(0, 0);
    if (!sections || count <= 0) return;
    // The sections are worked on as spline copies: the figures they come
    // from stay as the user drew them.
    std::vector<std::unique_ptr<CSpline>> copies;
    std::vector<CSpline*> lines;
    for (int k = 0; k < count; ++k) {
        if (!sections[k]) {
            ErrorBox("Bad line==NULL!");
            return;
        }
        copies.push_back(std::make_unique<CSpline>(*sections[k]));
        lines.push_back(copies.back().get());
    }
    if (count == 1) {
        ErrorBox("Bad Contour !");
        return;
    }
    if (MakeRuled(lines, match)) {
        // A failed loft leaves no half-made grid behind.
        if (m_np && m_nl) Create(0, 0);
    }
}

CSurface::CSurface(const CSpline* profile, const CPoint3d* axisPoint, const CPoint3d* axisDir, double angle)
{
    Create(0, 0);
    if (!profile) {
        ErrorBox("Guide=NULL!");
        return;
    }
    if (!axisPoint || !axisDir || profile->m_n7 < 2) return;
    CPoint3d d = *axisDir;
    if (d.Normalize()) return;
    const CPoint3d A = *axisPoint;
    const int m = angle <= std::numbers::pi / 2 ? 7 : (angle <= std::numbers::pi ? 13 : 25);

    // No grid point may lie on the axis: an end there is pulled a little
    // along the profile.
    CSpline base(*profile);
    const int n = base.m_n7;
    CPoint7d& first = base.m_p7[0];
    CPoint7d& last = base.m_p7[n - 1];
    if (DistanceToAxis(first.Point(), A, d) < 0.02) first.SetPoint(first.Point() + first.Tangent() * 0.01);
    if (DistanceToAxis(last.Point(), A, d) < 0.02) last.SetPoint(last.Point() - last.Tangent() * 0.01);

    if (Create(n, m)) return;
    const CPoint3d B = A + d * 100.0;
    for (int k = 0; k < m; ++k) {
        std::unique_ptr<CSpline> section(new (std::nothrow) CSpline(base));
        if (!section || section->m_n7 != n) {
            ErrorBoxId(kMemoryText);
            Create(0, 0);
            return;
        }
        RotateAboutAxis(*section, A, B, k * angle / (m - 1));
        for (int i = 0; i < n; ++i) {
            const CPoint7d& q = section->m_p7[i];
            SSurfaceNode* node = GetNodeAt(i, k);
            node->SetPoint(q.Point());
            node->SetTanS(q.Tangent());
            node->SetTanT(CPoint3d());
        }
    }
    m_Type = SURFACE_REVOLVED;
    RebuildKeepTangents(1);
}

int CSurface::Offset(double d, CSurface& target) const
{
    if (std::fabs(d) > kMaxOffset) {
        ErrorBox("Bad offset");
        return 1;
    }
    if (target.m_np != m_np || target.m_nl != m_nl || !m_Nodes || !target.m_Nodes) return 1;
    // The frames are all taken first, so that the target may be this very
    // surface.
    std::vector<SSurfaceFrame> frames(static_cast<size_t>(m_np) * m_nl);
    for (int i = 0; i < m_nl; ++i)
        for (int j = 0; j < m_np; ++j)
            if (EvaluateFrame(j + 1, i + 1, frames[static_cast<size_t>(i) * m_np + j], 3)) return 1;
    for (int i = 0; i < m_nl; ++i)
        for (int j = 0; j < m_np; ++j) {
            const SSurfaceFrame& f = frames[static_cast<size_t>(i) * m_np + j];
            SSurfaceNode* node = target.GetNodeAt(j, i);
            node->SetPoint(f.P + f.N * d);
            node->SetTanS(f.Ts);
            node->SetTanT(f.Tt);
            node->SetTwist(f.N);
        }
    if (target.m_Cutout.empty()) {
        target.BuildEdges();
    } else {
        // The edges' (s, t) are this surface's; its normals there carry
        // them over to the offset.
        for (CTrimLine* edge : target.m_Edge)
            if (edge) OffsetTrimLine(*edge, d);
    }
    return target.RebuildKeepTangents(1);
}

int CSurface::MakeCylinder(const CPoint3d& centre, const CPoint3d& axis, double radius, double height,
                           double tolerance)
{
    CPoint3d dir = axis;
    if (dir.Normalize()) return 1;
    CSpline bottom(CPoint3d(), radius, tolerance);
    CSpline top(CPoint3d(), radius, tolerance);
    top.Move(CPoint3d(0, 0, 1), height);
    if (MakeRuled({&bottom, &top}, 0)) return 1;
    m_Type = SURFACE_CYLINDER;
    const CSystemCoord cs(centre, dir * -1.0);
    for (int k = 0; k < m_np * m_nl; ++k) m_Nodes[k].Frame().ToWorld(cs);
    m_Tessellated = 0;
    return 0;
}

int CSurface::MakePlanarFromPolyline(const CLine* polyline)
{
    if (!polyline) return 1;
    CSystemCoord cs;
    if (!polyline->GetPlane(cs)) return 1;
    CLine local(*polyline);
    local.ToCS(cs);
    CBoundBox box;
    local.GetBoundBox(box);
    const double dx = box.XMax - box.XMin, dy = box.YMax - box.YMin;
    const double x0 = box.XMin - 0.05 * dx, x1 = box.XMax + 0.05 * dx;
    const double y0 = box.YMin - 0.05 * dy, y1 = box.YMax + 0.05 * dy;
    if (Create(2, 2)) return 1;
    GetNodeAt(0, 0)->SetPoint(CPoint3d(x0, y0, 0));
    GetNodeAt(1, 0)->SetPoint(CPoint3d(x1, y0, 0));
    GetNodeAt(0, 1)->SetPoint(CPoint3d(x0, y1, 0));
    GetNodeAt(1, 1)->SetPoint(CPoint3d(x1, y1, 0));
    if (Rebuild(1)) return 1;
    m_Type = SURFACE_PLANE;
    for (int k = 0; k < m_np * m_nl; ++k) m_Nodes[k].Frame().ToWorld(cs);

    CPoint3d inner;
    if (!local.GetInnerPoint(inner)) return 1;
    inner.ToWorld(cs);
    std::unique_ptr<CTrimLine> trim(
        ProjectPointsOnSurface(this, polyline->GetPoint(0), polyline->np(), inner));
    if (!trim) return 1;
    trim->m_trimNo = m_TrimCounter;
    auto edge = std::make_unique<CTrimLine>();
    if (edge->Copy(trim.get()) || AddEdge(edge.get())) return 1;
    edge.release();
    if (AddCutoutLine(trim.get())) return 1;
    ++m_TrimCounter;
    // The cells follow on first use.
    m_Tessellated = 0;
    return 0;
}
