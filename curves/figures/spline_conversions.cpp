// The spline conversions of the curve figures, through the spline segment.
#include "curves/figures/contour.h"
#include "curves/figures/cubspline.h"
#include "curves/segments/spline.h"

#include <new>

namespace {

CSpline* SplineThrough(const CPoint3d* points, int n)
{
    if (!points || n < 2) return nullptr;
    auto* spline = new (std::nothrow) CSpline(points, n);
    // A refused node count leaves an empty segment (the refusal is shown).
    if (spline && spline->m_n7 < 2) {
        delete spline;
        return nullptr;
    }
    return spline;
}

CCubSpline* CubSplineFromSpline(const CSpline* spline)
{
    if (!spline || spline->m_n7 < 2) return nullptr;
    auto* figure = new (std::nothrow) CCubSpline(spline->m_p7, spline->m_n7);
    if (figure && figure->NodeCount() < 2) {
        delete figure;
        return nullptr;
    }
    return figure;
}

void DeleteSpline(CSpline* spline) { delete spline; }

}  // namespace

CurveConversionHooks SplineConversionHooks()
{
    CurveConversionHooks hooks;
    hooks.splineThrough = &SplineThrough;
    hooks.cubSplineFromSpline = &CubSplineFromSpline;
    hooks.deleteSpline = &DeleteSpline;
    return hooks;
}
