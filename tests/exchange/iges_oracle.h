// OpenCASCADE's IGES reader and writer as an independent peer of our IGES
// files. Test-only: only this helper includes or links OpenCASCADE.
#pragma once

#include <array>
#include <string>
#include <vector>

using OraclePoint = std::array<double, 3>;

struct IgesOracleRead {
    bool read = false;        // the file was parsed
    int roots = 0;            // entities it offers for transfer
    int shapes = 0;           // shapes the transfer made
    int bsplineCurves = 0;    // B-spline curves under the edges
    int bsplineSurfaces = 0;  // B-spline surfaces under the faces
    // Per query point: the distance to the nearest of those curves
    // (surfaces); 1e300 when there is none.
    std::vector<double> curveDistance;
    std::vector<double> surfaceDistance;
};

IgesOracleRead OcctReadIges(const std::string& path, const std::vector<OraclePoint>& curvePoints,
                            const std::vector<OraclePoint>& surfacePoints);

// A clamped cubic B-spline curve of the poles (uniform knots) and a clamped
// bicubic B-spline patch of a pole grid of patchColumns columns (first
// index fastest; uniform knots patchKnotStep apart, so 4 x 4 poles make a
// Bezier patch).
struct IgesOracleScene {
    OraclePoint lineFrom, lineTo;
    std::vector<OraclePoint> curvePoles;
    std::vector<OraclePoint> patchPoles;
    int patchColumns = 4;
    double patchKnotStep = 1.0;
};

// The scene's line edge, curve edge and patch face written by
// OpenCASCADE's writer; false when it fails.
bool OcctWriteIges(const std::string& path, const IgesOracleScene& scene);
// Distances of the points from the scene's curve and from its patch.
std::vector<double> OcctCurveDistances(const IgesOracleScene& scene, const std::vector<OraclePoint>& points);
std::vector<double> OcctPatchDistances(const IgesOracleScene& scene, const std::vector<OraclePoint>& points);

// Shapes OpenCASCADE writes the way it writes any model: "circle" (radius
// 25 about (1, 2, 3) in the plane z = 3), "arc" (the same circle from 0.3
// to 2.5 rad), "cylinder" (radius 10, height 30 on the z axis), "sphere"
// (radius 20 about the origin), "torus" (radii 30 and 8 about the z axis)
// and "box" (50 x 50 x 50 from the origin). With nurbs every curve and
// surface is first converted to a B-spline (circles become rational curves
// with repeated knots), else they stay analytic (circular arcs placed by a
// transformation, planes, surfaces of revolution). Two more carry holes:
// "holed face" (the plate 60 x 40 in z = 0 from the origin) and "holed
// box" (the block 60 x 40 x 20 from the origin), each pierced by a round
// hole of radius 10 about (30, 20) along z. False when it fails.
bool OcctWriteShapeIges(const std::string& path, const std::string& kind, bool nurbs);
// The exact area and volume of such a shape ("cylinder", "box" or a holed
// one); false when it cannot be made.
bool OcctShapeMeasures(const std::string& kind, double& area, double& volume);
// The area of every face OpenCASCADE transfers from an IGES file; -1 when
// it cannot read the file.
double OcctIgesArea(const std::string& path);
