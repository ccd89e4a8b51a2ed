// A dimension in the 3D view: found under the cursor by the lines it draws
// there and by its text, caught by a rubber band by its measured points,
// offering those points to point picks; scaled, described, and moved to the
// layer of what it measures.
#include "annotation/dim_mark.h"
#include "annotation/dim_radial.h"
#include "annotation/dimension.h"
#include "curves/figures/curveview.h"
#include "document/draw_options.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The heads' length the 3D drawing lays the dimension out for, in pixels.
constexpr double kArrowPixels = 12.0;

// A point in the view's plane (view units in parallel projection, pixels in
// perspective: the units of the cursor the picks hand in); false when the
// view cannot project it.
bool InView(CView3d* view, const CPoint3d& p, CPoint3d& out)
{
    out = CPoint3d(NO_HIT, NO_HIT, 0.0);
    p.ProjectToView(view, out);
    return std::isfinite(out.x) && std::isfinite(out.y) && out.x != NO_HIT;
}

double SegmentInView(CView3d* view, const CPoint3d& cursor, const CPoint3d& a, const CPoint3d& b)
{
    CPoint3d pa, pb;
    if (!InView(view, a, pa) || !InView(view, b, pb)) return NO_HIT;
    return DistPointSegment2d(cursor.x, cursor.y, pa.x, pa.y, pb.x, pb.y);
}

// The nearest of the points to the cursor in the view; its index in `at`.
double NearestInView(CView3d* view, const CPoint3d& cursor, const CPoint3d* points, int count, int& at)
{
    double best = NO_HIT;
    at = -1;
    for (int i = 0; i < count; ++i) {
        CPoint3d w;
        if (!InView(view, points[i], w)) continue;
        const double d = std::hypot(cursor.x - w.x, cursor.y - w.y);
        if (d < best) {
            best = d;
            at = i;
        }
    }
    return best;
}

bool AnyInViewRect(CView3d* view, const CPoint3d& a, const CPoint3d& b, const CPoint3d* points, int count)
{
    const double ra[2] = {a.x, a.y}, rb[2] = {b.x, b.y};
    for (int i = 0; i < count; ++i)
        if (points[i].IsInViewRect(ra, rb, view)) return true;
    return false;
}

}  // namespace

double CDimension::DistanceInView(const CPoint3d& p, CView3d* view)
{
    if (!view) return NO_HIT;
    std::vector<std::pair<CPoint3d, CPoint3d>> lines;
    std::vector<Arrow3D> arrows;
    const double L = kArrowPixels * CurvePixelSize(view);
    if (!(L > 0.0) || !Lines3D(L, lines, arrows)) return NO_HIT;
    double best = NO_HIT;
    for (const auto& [a, b] : lines) best = std::min(best, SegmentInView(view, p, a, b));
    // The value stands at the text point: a click on it takes the dimension.
    return std::min(best, SegmentInView(view, p, m_P[6], m_P[6]));
}

BOOL CDimension::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    return view && AnyInViewRect(view, a, b, &m_P[2], 4) ? TRUE : FALSE;
}

double CDimension::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!view || !prim) return NO_HIT;
    int at = -1;
    const double d = NearestInView(view, p, &m_P[2], 4, at);
    if (at < 0) return NO_HIT;
    prim->SetFigure(this);
    prim->Index = at;
    return d;
}

void CDimension::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    if (kx == 0.0 || ky == 0.0 || kz == 0.0) return;
    CFigure::Scale(c, kx, ky, kz);
    for (int i = 2; i <= 6; ++i) m_P[i].ScaleAbout(c, kx, ky, kz);
    m_Offset *= kx;
    Rebuild(1.0);
    SetTextMode(0);
}

void CDimension::WriteInfo(CString, std::FILE* file)
{
    if (!file) return;
    CFigure::WriteInfo("Dimension", file);
}

void CDimension::Update()
{
    if (!GetDraftOptions().layerDimension) return;
    CVexoDoc* doc = GetDocument();
    if (!doc) return;
    CFigure* first = doc->GetFigureOfPrim(&m_Ref1);
    CFigure* second = doc->GetFigureOfPrim(&m_Ref2);
    if (!first || !second || first->m_Layer != second->m_Layer) return;
    if (!m_PartID.IsEqual(first->GetPartID()) || !m_PartID.IsEqual(second->GetPartID())) return;
    SetLayer(first->m_Layer);
}

void CDimensionRound::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    if (kx == 0.0 || ky == 0.0 || kz == 0.0) return;
    CFigure::Scale(c, kx, ky, kz);
    for (int i = 2; i <= 6; ++i) m_P[i].ScaleAbout(c, kx, ky, kz);
    m_Offset *= kx;
    Rebuild(0.0);
}

void CDimensionRound::Update()
{
    if (!GetDraftOptions().layerDimension) return;
    CVexoDoc* doc = GetDocument();
    if (CFigure* circle = doc ? doc->GetFigureOfPrim(&m_Ref1) : nullptr) SetLayer(circle->m_Layer);
}

double CDimensionMark::DistanceInView(const CPoint3d& p, CView3d* view)
{
    if (!view) return NO_HIT;
    return std::min({SegmentInView(view, p, m_P[0], m_P[1]), SegmentInView(view, p, m_P[2], m_P[3]),
                     SegmentInView(view, p, m_P[0], m_P[0])});
}

BOOL CDimensionMark::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    return view && AnyInViewRect(view, a, b, &m_P[0], 4) ? TRUE : FALSE;
}

double CDimensionMark::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!view || !prim) return NO_HIT;
    int at = -1;
    const double d = NearestInView(view, p, &m_P[2], 2, at);
    if (at < 0) return NO_HIT;
    prim->SetFigure(this);
    prim->Index = at;
    return d;
}
