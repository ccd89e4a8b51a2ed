// Conic surfaces: lofts through conic sections spanned by three guides. At
// each station the section runs from guide A to guide C with its end
// tangents meeting at guide B; its shape factor goes linearly from f1 at the
// first station to f2 at the last.
#include "surfaces/surface.h"
#include "surfaces/build_sweep.h"

#include "curves/figures/conic.h"
#include "curves/figures/contour.h"
#include "curves/segments/spline.h"
#include "geometry/plane.h"
#include "platform/messages.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using SplinePtr = std::unique_ptr<CSpline>;

constexpr int kMinConicStations = 19;
constexpr int kMinSpineStations = 9;

double ShapeAt(int j, int n, double f1, double f2) { return n > 1 ? f1 + j * (f2 - f1) / (n - 1) : f1; }

SplinePtr ConicSection(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, double f)
{
    CConic conic(a, b, c, f);
    return SplinePtr(conic.ToSpline());
}

int LoftSections(CSurface& surface, std::vector<SplinePtr>& sections)
{
    std::vector<CSpline*> raw;
    raw.reserve(sections.size());
    for (SplinePtr& s : sections) raw.push_back(s.get());
    return surface.MakeRuled(raw, 1);
}

// The crossing of the curve with the plane nearest to the station point;
// 1 when there is none.
int CrossingNear(CContour* curve, const CPlane& plane, const CPoint3d& near, CPoint3d& out)
{
    CPoint3d* points = nullptr;
    const int n = curve->PlaneSection(plane, points);
    int found = 1;
    double best = 0.0;
    for (int k = 0; k < n; ++k) {
        const double d = points[k].DistanceTo(near);
        if (found || d < best) {
            best = d;
            out = points[k];
            found = 0;
        }
    }
    std::free(points);
    return found;
}

}  // namespace

int CSurface::MakeConic(CContour* guideA, CContour* guideB, CContour* guideC, double f1, double f2)
{
    static const char* const kNames[3] = {"GuideA=NULL!", "GuideB=NULL!", "GuideC=NULL!"};
    CContour* guides[3] = {guideA, guideB, guideC};
    SplinePtr splines[3];
    for (int g = 0; g < 3; ++g) {
        if (guides[g]) splines[g].reset(CurveToSpline(guides[g]));
        if (!splines[g] || !(splines[g]->GetLength() > 0.0)) {
            ErrorBox(kNames[g]);
            return 1;
        }
    }
    const int n = std::max(kMinConicStations, splines[0]->m_n7);
    std::vector<SplinePtr> sections;
    for (int j = 0; j < n; ++j) {
        CPoint7d at[3];
        for (int g = 0; g < 3; ++g) {
            const double length = splines[g]->GetLength() * j / (n - 1);
            if (splines[g]->EvaluateAtLength(length, at[g], 3)) return 1;
        }
        sections.push_back(ConicSection(at[0].Point(), at[1].Point(), at[2].Point(), ShapeAt(j, n, f1, f2)));
        if (!sections.back()) return 1;
    }
    return LoftSections(*this, sections);
}

int CSurface::MakeConicAlongSpine(CContour* guideA, CContour* guideB, CContour* guideC, CContour* spine, double f1,
                                  double f2)
{
    static const char* const kNames[3] = {"GuideA=NULL!", "GuideB=NULL!", "GuideC=NULL!"};
    static const char* const kMisses[3] = {"No Crossing Section & Guide A!", "No Crossing Section & Guide B!",
                                           "No Crossing Section & Guide C!"};
    CContour* guides[3] = {guideA, guideB, guideC};
    for (int g = 0; g < 3; ++g)
        if (!guides[g]) {
            ErrorBox(kNames[g]);
            return 1;
        }
    if (!spine) {
        ErrorBox("ConturSp=NULL!");
        return 1;
    }
    SplinePtr splines[3];
    for (int g = 0; g < 3; ++g) {
        splines[g].reset(CurveToSpline(guides[g]));
        if (!splines[g]) {
            ErrorBox(kNames[g]);
            return 1;
        }
    }
    SplinePtr S(CurveToSpline(spine));
    if (!S) {
        ErrorBox("spine=NULL!");
        return 1;
    }
    if (S->ResampleLike(splines[1].get())) return 1;
    const double length = S->GetLength();
    if (!(length > 0.0)) return 1;

    // A spine of fewer nodes than stations gives its stations at equal
    // steps of its length, so that every station lies on the spine and
    // they run in order from its start to its end.
    const bool byNodes = S->m_n7 >= kMinSpineStations;
    const int n = byNodes ? S->m_n7 : kMinSpineStations;
    std::vector<SplinePtr> sections;
    for (int j = 0; j < n; ++j) {
        CPoint7d station;
        if (byNodes)
            station = S->m_p7[j];
        else if (S->EvaluateAtLength(length * j / (n - 1), station, 3))
            return 1;
        const CPlane plane(station.Point(), station.Tangent());
        CPoint3d at[3];
        for (int g = 0; g < 3; ++g)
            if (CrossingNear(guides[g], plane, station.Point(), at[g])) {
                ErrorBox(kMisses[g]);
                return 1;
            }
        sections.push_back(ConicSection(at[0], at[1], at[2], ShapeAt(j, n, f1, f2)));
        if (!sections.back()) return 1;
    }
    return LoftSections(*this, sections);
}
