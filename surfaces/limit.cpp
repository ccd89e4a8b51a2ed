// Cutting a surface right across, from one border to the opposite one, by
// a trim line or by a plane. No cut-out is kept: the grid is rebuilt through
// the kept parts of its iso-lines, so that the surface stays a plain grid
// ending at the cut, which the many operations working on whole grids
// (offsets, extrusions, walls, roofs) rely on.
#include "surfaces/surface.h"

#include "curves/figures/contour.h"
#include "curves/segments/spline.h"
#include "geometry/plane.h"
#include "platform/messages.h"
#include "surfaces/cutout_chain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kCrossCapacity = 1024;
constexpr int kMaxBorderCrossings = 1000;
constexpr UINT kImpossibleGeometryText = 363;

// A control point this close to the plane lies on it.
constexpr double kOnPlane = 1e-6;

// The four borders in the order they are examined: Sb, Se, Tb, Te.
enum { kSb, kSe, kTb, kTe };

std::unique_ptr<CTrimLine> MakeBorder(const CSurface& surface, int which)
{
    switch (which) {
    case kSb: return std::unique_ptr<CTrimLine>(surface.EdgeAtS(1.0));
    case kSe: return std::unique_ptr<CTrimLine>(surface.EdgeAtS(surface.m_np));
    case kTb: return std::unique_ptr<CTrimLine>(surface.EdgeAtT(1.0));
    default: return std::unique_ptr<CTrimLine>(surface.EdgeAtT(surface.m_nl));
    }
}

// Iso-lines per grid interval: as many as the cutting line has points per
// grid point, so that the rebuilt grid follows a curved cut.
int IsoLinesPerInterval(int cutPoints, int gridPoints)
{
    if (gridPoints < 1) return 1;
    return std::max(1, (cutPoints + gridPoints - 1) / gridPoints);
}

}  // namespace

int CSurface::CrossTrimWithBorder(const CTrimLine& border, const CTrimLine& trim, std::vector<CPoint3d>& out) const
{
    out.clear();
    struct SAt {
        double s, t;
    };
    std::vector<SAt> at;
    std::vector<SCrossST> buffer(kCrossCapacity);
    for (int k = 0; k + 1 < trim.m_n; ++k) {
        const CTrimPoint& a = trim.m_p[k];
        const CTrimPoint& b = trim.m_p[k + 1];
        const int got = border.CrossSegmentST(*this, a.s, a.t, b.s, b.t, buffer.data(), kCrossCapacity);
        for (int i = 0; i < got; ++i) at.push_back({buffer[i].s, buffer[i].t});
        if (static_cast<int>(at.size()) >= kMaxBorderCrossings) {
            ErrorBox("Too many POINT!");
            return 1;
        }
    }
    if (trim.m_n >= 1) {
        for (int end : {0, trim.m_n - 1}) {
            const CTrimPoint& p = trim.m_p[end];
            if (border.FindSegmentAtST(p.s, p.t) >= 0) at.push_back({p.s, p.t});
            if (trim.m_n == 1) break;
        }
    }
    for (const SAt& a : at) {
        SSurfacePoint p;
        if (EvaluateFull(a.s, a.t, p, 3)) return 1;
        // An end lying on the border is also found as a crossing of the
        // segment it ends: one point, wherever in the list the other is.
        const bool known =
            std::any_of(out.begin(), out.end(), [&](const CPoint3d& q) { return q.DistanceTo(p.P) < 0.001; });
        if (!known) out.push_back(p.P);
    }
    return 0;
}

int CSurface::ClassifyCut(const CTrimLine& trim) const
{
    if (!m_Cuttable) return 2;
    int count[4] = {};
    for (int which = kSb; which <= kTe; ++which) {
        std::unique_ptr<CTrimLine> border = MakeBorder(*this, which);
        if (!border) return 1;
        std::vector<CPoint3d> points;
        if (CrossTrimWithBorder(*border, trim, points)) return 1;
        count[which] = static_cast<int>(points.size());
        if (count[which] > 1) return 2;
    }
    if (count[kSb] == 1 && count[kSe] == 1 && count[kTb] == 0 && count[kTe] == 0) return 3;
    if (count[kSb] == 0 && count[kSe] == 0 && count[kTb] == 1 && count[kTe] == 1) return 4;
    return 2;
}

// Rebuilds the grid through the iso-lines along one direction clipped by
// the cutting line (alongS: lines of constant s). The cutting line is a
// cut-out only while the lines are clipped.
static BOOL CutAcrossIsoLines(CSurface& surface, CTrimLine* trim, bool alongS)
{
    if (!trim || trim->m_n < 2) return TRUE;
    surface.ClearEdges();
    surface.ClearOutline();
    const int n = alongS ? surface.m_np : surface.m_nl;
    const int k = IsoLinesPerInterval(trim->m_n, n);
    CTrimLineList lines;
    auto fail = [&lines] {
        DeleteTrimLineList(lines);
        return TRUE;
    };
    auto iso = [&](double x) { return alongS ? surface.EdgeAtS(x) : surface.EdgeAtT(x); };
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j < k; ++j) {
            CTrimLine* line = iso(i + 1.0 + static_cast<double>(j) / k);
            if (!line) return fail();
            lines.push_back(line);
        }
    if (CTrimLine* last = iso(n)) lines.push_back(last);
    else return fail();

    // The cutting line joins the cut-outs on its own, and leaves them on
    // every way out.
    const short savedNo = trim->m_trimNo;
    trim->m_trimNo = static_cast<short>(surface.m_Cutout.empty() ? 0 : surface.m_Cutout.back()->m_trimNo + 1);
    surface.m_Cutout.push_back(trim);
    auto leave = [&] {
        surface.m_Cutout.pop_back();
        trim->m_trimNo = savedNo;
    };
    CTrimLineList parts;
    for (const CTrimLine* line : lines) {
        // Clipping shortens the line it is given: the iso-lines themselves
        // stay whole for the case that nothing is left of them.
        CTrimLine copy;
        CTrimLineList got;
        if (copy.Copy(line) || surface.ClipLineByTrims(&copy, got)) {
            leave();
            DeleteTrimLineList(got);
            DeleteTrimLineList(parts);
            return fail();
        }
        // Only the portions that are lines and longer than a speck count.
        for (CTrimLine* part : got) {
            if (part->m_n > 1 && part->GetLength() > 0.01) parts.push_back(part);
            else delete part;
        }
    }
    leave();
    if (!parts.empty()) {
        DeleteTrimLineList(lines);
        lines.swap(parts);
    }
    // A grid needs two lines at least.
    if (lines.size() < 2) return fail();
    const BOOL failed = alongS ? surface.RegridAlongS(lines) : (surface.RegridAlongT(lines) != 0);
    DeleteTrimLineList(lines);
    surface.m_Tessellated = 0;
    return failed;
}

BOOL CSurface::CutAcrossS(CTrimLine* trim) { return CutAcrossIsoLines(*this, trim, true); }

BOOL CSurface::CutAcrossT(CTrimLine* trim) { return CutAcrossIsoLines(*this, trim, false); }

BOOL CSurface::CutAcross(CTrimLine* trim)
{
    if (!trim) return TRUE;
    if (!m_Cutout.empty()) {
        ErrorBox("Такая обрезка только для не триммированных поверхностей");
        return TRUE;
    }
    switch (ClassifyCut(*trim)) {
    case 3: return CutAcrossS(trim);
    case 4: return CutAcrossT(trim);
    case 2: ErrorBox("Линия неправильно пересекает границы!"); return TRUE;
    default: return TRUE;
    }
}

BOOL CSurface::CutAlongCurve(CContour* curve, const CPoint3d* inner, double tolerance)
{
    if (!curve || !inner || !m_Nodes) return TRUE;
    std::unique_ptr<CTrimLine> line(curve->TrimOnSurface(this, *inner, tolerance));
    if (!line) return TRUE;
    return CutAcross(line.get());
}

BOOL CSurface::CutAlongSpline(const CSpline* spline, const CPoint3d* inner)
{
    if (!spline || !inner || spline->m_n7 < 2 || !m_Nodes) return TRUE;
    std::unique_ptr<CTrimLine> line(ProjectSplineKeeping(*this, *spline, *inner));
    if (!line) return TRUE;
    return CutAcrossT(line.get());
}

// ---- Limiting by a plane ------------------------------------------------------------------------

int CSurface::LimitByPlane(const CPlane& plane, const CPoint3d& control, int report)
{
    static const char* const kMoreThanOnce[4] = {
        "Line Sb пересекается >1. I'm sorry.", "Line Se пересекается >1. I'm sorry.",
        "Line Tb пересекается >1. I'm sorry.", "Line Te пересекается >1. I'm sorry."};
    if (!m_Nodes) return 1;
    int count[4] = {};
    for (int which = kSb; which <= kTe; ++which) {
        std::unique_ptr<CTrimLine> border = MakeBorder(*this, which);
        if (!border) return 1;
        CPoint3d* list = nullptr;
        count[which] = border->PlaneCrossings(plane, list);
        std::free(list);
        if (count[which] >= 2) {
            ErrorBox(kMoreThanOnce[which]);
            return 1;
        }
    }
    const int sum = count[kSb] + count[kSe] + count[kTb] + count[kTe];
    if (sum != 2) {
        if (!report) return 0;
        ErrorBox("Число пересечений границ поверхности не равно 2.\n I'm sorry.");
        return 1;
    }
    if (count[kSb] + count[kSe] != 2 && count[kTb] + count[kTe] != 2) {
        ErrorBox("Crossing Line T and Line S.\n I'm sorry.");
        return 1;
    }
    return count[kSb] + count[kSe] == 2 ? LimitByPlaneAlongS(plane, control) : LimitByPlaneAlongT(plane, control);
}

// Every iso-line of one direction cut by the plane, the control point's
// side kept, and the grid rebuilt through them. A control point on the
// plane tells no side: refused before anything changes, since cutting
// nothing and answering success would pass an unchanged surface off as cut.
// The new grid gives the cut-outs' places new grid coordinates: each point
// of every cut-out is found again on the surface, so a hole stays where it
// was in space instead of sliding with the grid.
static void ReprojectCutouts(CSurface& surface)
{
    if (surface.m_Cutout.empty()) return;
    SParamRange range;
    surface.GetParamRange(range, 1);
    for (CTrimLine* line : surface.m_Cutout) {
        if (!line) continue;
        bool started = false;
        double s0 = 1.0, t0 = 1.0;
        for (int i = 0; i < line->m_n; ++i) {
            CTrimPoint& p = line->m_p[i];
            const CPoint3d at(p.x, p.y, p.z);
            SSurfacePoint sp;
            const int failed = started ? surface.ProjectPointFrom(at, range, 0.01, s0, t0, sp)
                                       : surface.ProjectPoint(at, range, 0.01, sp);
            if (failed) continue;
            p.s = sp.s;
            p.t = sp.t;
            s0 = sp.s;
            t0 = sp.t;
            started = true;
        }
        line->ResetSpline();
        line->m_outlineValid = 0;
    }
}

static int LimitIsoLinesByPlane(CSurface& surface, const CPlane& plane, const CPoint3d& control, bool alongS)
{
    if (std::fabs(plane.ValueAt(control)) < kOnPlane) {
        ErrorBox("Control point on the plat!!!");
        return 1;
    }
    const int n = alongS ? surface.m_np : surface.m_nl;
    CTrimLineList lines;
    for (int i = 1; i <= n; ++i) {
        CTrimLine* line = alongS ? surface.EdgeAtS(i) : surface.EdgeAtT(i);
        if (!line) {
            DeleteTrimLineList(lines);
            return 1;
        }
        lines.push_back(line);
        // An iso-line that cannot be cut leaves the grid as it was.
        if (line->CutByPlane(surface, plane, control)) {
            DeleteTrimLineList(lines);
            return 1;
        }
    }
    surface.ClearEdges();
    surface.ClearOutline();
    const int failed = alongS ? (surface.RegridAlongS(lines) ? 1 : 0) : surface.RegridAlongT(lines);
    DeleteTrimLineList(lines);
    if (!failed) ReprojectCutouts(surface);
    surface.m_Tessellated = 0;
    return failed;
}

int CSurface::LimitByPlaneAlongS(const CPlane& plane, const CPoint3d& control)
{
    return LimitIsoLinesByPlane(*this, plane, control, true);
}

int CSurface::LimitByPlaneAlongT(const CPlane& plane, const CPoint3d& control)
{
    return LimitIsoLinesByPlane(*this, plane, control, false);
}

BOOL CSurface::LimitByPlaneAuto(const CPlane& plane)
{
    if (!m_Nodes || m_np < 1 || m_nl < 2) return TRUE;
    double farthest = 0.0;
    std::vector<CPoint3d> across(static_cast<size_t>(m_np));
    for (int i = 1; i <= m_np; ++i) {
        SSurfaceFrame f;
        CPoint3d hit;
        if (EvaluateFrame(i, 2.0, f, 3) || plane.IntersectLineDir(f.P, f.Tt, hit)) {
            ErrorBoxId(kImpossibleGeometryText);
            return TRUE;
        }
        farthest = std::max(farthest, f.P.DistanceTo(hit));
        across[static_cast<size_t>(i - 1)] = f.Tt;
    }
    if (farthest < 0.02) return FALSE;
    // The last line goes well beyond the plane along the lines' own
    // direction, whichever side the plane lies on; the cut brings it back.
    for (int i = 0; i < m_np; ++i) {
        SSurfaceNode* n = GetNodeAt(i, m_nl - 1);
        n->SetPoint(n->Point() + across[static_cast<size_t>(i)] * (15.0 * farthest));
    }
    for (int k = 0; k < m_np * m_nl; ++k) {
        GetNode(k)->SetTanT(CPoint3d());
        GetNode(k)->SetTwist(CPoint3d());
    }
    if (RebuildKeepTangents(1)) return TRUE;
    ClearEdges();
    ClearOutline();
    m_Tessellated = 0;
    SSurfacePoint keep;
    if (EvaluateFull(1.0, 1.0, keep, 3)) return TRUE;
    return LimitByPlane(plane, keep.P, 1) ? TRUE : FALSE;
}
