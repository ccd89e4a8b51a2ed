/*
 * Builds known shapes with OpenCASCADE, writes them as IGES, and reads IGES files back to measure
 * what came through. Scene poles become splines in MakeCurve and MakePatch, which serve both the
 * writer and the distance functions, so points are measured against the same geometry that goes to
 * the file. MakeHoled likewise feeds both the shape writer and the exact measures. Each function
 * that reads or writes a file initialises the IGES controller before it creates its reader or
 * writer, and turns an OpenCASCADE exception into a failure result.
 */
#include "iges_oracle.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <TopoDS_Wire.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>

namespace {

gp_Pnt P(const OraclePoint& p) { return gp_Pnt(p[0], p[1], p[2]); }

// Needs at least four poles. The multiplicities must add up to poles + degree + 1: five poles give
// two spans, knots 0, 1, 2 with multiplicities 4, 1, 4, and 9 = 5 + 3 + 1. Four poles leave one
// span, a Bezier curve.
Handle(Geom_BSplineCurve) MakeCurve(const std::vector<OraclePoint>& poles)
{
    const int n = static_cast<int>(poles.size());
    TColgp_Array1OfPnt pts(1, n);
    for (int i = 0; i < n; ++i) pts.SetValue(i + 1, P(poles[i]));
    const int spans = n - 3;
    TColStd_Array1OfReal knots(1, spans + 1);
    TColStd_Array1OfInteger mults(1, spans + 1);
    for (int i = 0; i <= spans; ++i) {
        knots.SetValue(i + 1, i);
        // Multiplicity 4 at both ends makes the cubic start and finish exactly on its first and
        // last pole.
        mults.SetValue(i + 1, i == 0 || i == spans ? 4 : 1);
    }
    return new Geom_BSplineCurve(pts, knots, mults, 3);
}

// Clamped uniform knots of a cubic with n poles, step apart.
void ClampedKnots(int n, double step, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults)
{
    const int spans = n - 3;
    // The arrays arrive with a placeholder size; false drops their old contents, since every entry
    // is set below.
    knots.Resize(1, spans + 1, false);
    mults.Resize(1, spans + 1, false);
    for (int i = 0; i <= spans; ++i) {
        knots.SetValue(i + 1, step * i);
        mults.SetValue(i + 1, i == 0 || i == spans ? 4 : 1);
    }
}

// The row count is the pole count divided by the columns, so the grid must be full and at least 4
// by 4. With 4 columns, 20 poles make 5 rows, and pole 9 (j = 2, i = 1) lands at OpenCASCADE's
// one-based place (2, 3).
Handle(Geom_BSplineSurface) MakePatch(const IgesOracleScene& scene)
{
    const int nu = scene.patchColumns;
    const int nv = static_cast<int>(scene.patchPoles.size()) / nu;
    TColgp_Array2OfPnt pts(1, nu, 1, nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) pts.SetValue(i + 1, j + 1, P(scene.patchPoles[j * nu + i]));
    TColStd_Array1OfReal knotsU(1, 1), knotsV(1, 1);
    TColStd_Array1OfInteger multsU(1, 1), multsV(1, 1);
    ClampedKnots(nu, scene.patchKnotStep, knotsU, multsU);
    ClampedKnots(nv, scene.patchKnotStep, knotsV, multsV);
    return new Geom_BSplineSurface(pts, knotsU, knotsV, multsU, multsV, 3, 3);
}

// The shapes with holes: a plate face and a block, each pierced by a round
// hole of radius 10 about (30, 20).
bool MakeHoled(const std::string& kind, TopoDS_Shape& shape)
{
    const gp_Circ rim(gp_Ax2(gp_Pnt(30, 20, 0), gp_Dir(0, 0, 1)), 10);
    if (kind == "holed face") {
        const TopoDS_Face plate = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 60, 0, 40).Face();
        TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(rim).Edge()).Wire();
        // An inner boundary has to run against the outer one so that the material lies outside the
        // circle. The face's area is then 2400 - 100 pi, about 2085.84.
        hole.Reverse();
        BRepBuilderAPI_MakeFace face(plate);
        face.Add(hole);
        if (!face.IsDone()) return false;
        shape = face.Face();
        return true;
    }
    if (kind == "holed box") {
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(60, 40, 20).Shape();
        // The drill spans z = -5 to 25 and so passes 5 beyond the block's bottom and top; ending
        // flush would leave coincident faces for the cut to resolve.
        const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(30, 20, -5), gp_Dir(0, 0, 1)), 10, 30).Shape();
        BRepAlgoAPI_Cut cut(block, drill);
        if (!cut.IsDone()) return false;
        shape = cut.Shape();
        return true;
    }
    // Callers try this function last, so a kind nobody knows ends here and makes them return
    // false.
    return false;
}

}  // namespace

IgesOracleRead OcctReadIges(const std::string& path, const std::vector<OraclePoint>& curvePoints,
                            const std::vector<OraclePoint>& surfacePoints)
{
    IgesOracleRead r;
    // Filled before anything can fail, so even an early return has one entry per query point.
    r.curveDistance.assign(curvePoints.size(), 1e300);
    r.surfaceDistance.assign(surfacePoints.size(), 1e300);
    try {
        IGESControl_Controller::Init();
        IGESControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return r;
        r.read = true;
        r.roots = reader.NbRootsForTransfer();
        reader.TransferRoots();
        r.shapes = reader.NbShapes();
        for (int s = 1; s <= r.shapes; ++s) {
            const TopoDS_Shape shape = reader.Shape(s);
            // Free edges only: the faces' boundaries are curves of their own.
            for (TopExp_Explorer e(shape, TopAbs_EDGE, TopAbs_FACE); e.More(); e.Next()) {
                double f = 0, l = 0;
                Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(e.Current()), f, l);
                // A trimmed curve hides its spline from the cast below. Once unwrapped, the whole
                // basis curve is measured, including what lies outside the trim.
                if (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
                auto b = Handle(Geom_BSplineCurve)::DownCast(c);
                if (b.IsNull()) continue;
                ++r.bsplineCurves;
                for (size_t k = 0; k < curvePoints.size(); ++k) {
                    const gp_Pnt p = P(curvePoints[k]);
                    // Projection finds only perpendicular feet, and a point past an end may have
                    // none. For a straight curve from (0, 0, 0) to (10, 0, 0), the point (13, 4,
                    // 0) has no foot, and the end gives the distance 5.
                    double d = std::min(p.Distance(b->StartPoint()), p.Distance(b->EndPoint()));
                    GeomAPI_ProjectPointOnCurve proj(p, b);
                    if (proj.NbPoints() > 0) d = std::min(d, proj.LowerDistance());
                    r.curveDistance[k] = std::min(r.curveDistance[k], d);
                }
            }
            for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
                Handle(Geom_Surface) sf = BRep_Tool::Surface(TopoDS::Face(e.Current()));
                if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(sf)) sf = t->BasisSurface();
                auto b = Handle(Geom_BSplineSurface)::DownCast(sf);
                if (b.IsNull()) continue;
                ++r.bsplineSurfaces;
                for (size_t k = 0; k < surfacePoints.size(); ++k) {
                    GeomAPI_ProjectPointOnSurf proj(P(surfacePoints[k]), b);
                    // Without a foot the earlier value stays; unlike the curves, no boundary
                    // distance stands in.
                    if (proj.NbPoints() > 0) r.surfaceDistance[k] = std::min(r.surfaceDistance[k], proj.LowerDistance());
                }
            }
        }
    } catch (const Standard_Failure&) {
        // An exception during transfer also clears the flag set after parsing, while counts and
        // distances gathered so far remain. Check read before using them.
        r.read = false;
    }
    return r;
}

bool OcctWriteIges(const std::string& path, const IgesOracleScene& scene)
{
    try {
        IGESControl_Controller::Init();
        // Coordinates go out in millimetres; mode 0 writes faces as separate trimmed surfaces, not
        // as a B-rep solid.
        IGESControl_Writer writer("MM", 0);
        writer.AddShape(BRepBuilderAPI_MakeEdge(P(scene.lineFrom), P(scene.lineTo)).Edge());
        writer.AddShape(BRepBuilderAPI_MakeEdge(Handle(Geom_Curve)(MakeCurve(scene.curvePoles))).Edge());
        writer.AddShape(BRepBuilderAPI_MakeFace(Handle(Geom_Surface)(MakePatch(scene)), 1e-7).Face());
        writer.ComputeModel();
        return writer.Write(path.c_str());
    } catch (const Standard_Failure&) {
        return false;
    }
}

// Measures against a curve rebuilt from the poles, with no file involved. Results follow the order
// of the points, and the ends count as in OcctReadIges.
std::vector<double> OcctCurveDistances(const IgesOracleScene& scene, const std::vector<OraclePoint>& points)
{
    const Handle(Geom_BSplineCurve) c = MakeCurve(scene.curvePoles);
    std::vector<double> out;
    for (const OraclePoint& q : points) {
        const gp_Pnt p = P(q);
        double d = std::min(p.Distance(c->StartPoint()), p.Distance(c->EndPoint()));
        GeomAPI_ProjectPointOnCurve proj(p, c);
        if (proj.NbPoints() > 0) d = std::min(d, proj.LowerDistance());
        out.push_back(d);
    }
    return out;
}

std::vector<double> OcctPatchDistances(const IgesOracleScene& scene, const std::vector<OraclePoint>& points)
{
    const Handle(Geom_BSplineSurface) s = MakePatch(scene);
    std::vector<double> out;
    for (const OraclePoint& q : points) {
        GeomAPI_ProjectPointOnSurf proj(P(q), s);
        // 1e300 marks a point with no projection, the same mark OcctReadIges uses.
        out.push_back(proj.NbPoints() > 0 ? proj.LowerDistance() : 1e300);
    }
    return out;
}

bool OcctWriteShapeIges(const std::string& path, const std::string& kind, bool nurbs)
{
    try {
        IGESControl_Controller::Init();
        const gp_Circ circle(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1)), 25);
        TopoDS_Shape shape;
        if (kind == "circle") shape = BRepBuilderAPI_MakeEdge(circle).Edge();
        else if (kind == "arc") shape = BRepBuilderAPI_MakeEdge(circle, 0.3, 2.5).Edge();
        else if (kind == "cylinder") shape = BRepPrimAPI_MakeCylinder(10, 30).Shape();
        else if (kind == "sphere") shape = BRepPrimAPI_MakeSphere(20).Shape();
        else if (kind == "torus") shape = BRepPrimAPI_MakeTorus(30, 8).Shape();
        else if (kind == "box") shape = BRepPrimAPI_MakeBox(50, 50, 50).Shape();
        else if (!MakeHoled(kind, shape)) return false;
        // Converting after the shape is built lets one step serve every kind.
        if (nurbs) shape = BRepBuilderAPI_NurbsConvert(shape).Shape();
        IGESControl_Writer writer("MM", 0);
        if (!writer.AddShape(shape)) return false;
        writer.ComputeModel();
        return writer.Write(path.c_str());
    } catch (const Standard_Failure&) {
        return false;
    }
}

// Both outputs are set only on success. The holed box should give a volume of 48000 - 2000 pi,
// about 41716.81: the block less a hole 20 deep.
bool OcctShapeMeasures(const std::string& kind, double& area, double& volume)
{
    try {
        TopoDS_Shape shape;
        if (kind == "cylinder") shape = BRepPrimAPI_MakeCylinder(10, 30).Shape();
        else if (kind == "box") shape = BRepPrimAPI_MakeBox(50, 50, 50).Shape();
        else if (!MakeHoled(kind, shape)) return false;
        // Properties accumulate in their object, so area and volume each need their own; at unit
        // density the mass is the measure itself.
        GProp_GProps surface, solid;
        BRepGProp::SurfaceProperties(shape, surface);
        BRepGProp::VolumeProperties(shape, solid);
        area = surface.Mass();
        volume = solid.Mass();
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// A readable file without faces gives 0, which keeps it distinct from the failure value.
double OcctIgesArea(const std::string& path)
{
    try {
        IGESControl_Controller::Init();
        IGESControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return -1;
        reader.TransferRoots();
        double area = 0;
        for (int s = 1; s <= reader.NbShapes(); ++s) {
            // Fresh for each shape, because a reused object would count the earlier areas again.
            GProp_GProps props;
            BRepGProp::SurfaceProperties(reader.Shape(s), props);
            area += props.Mass();
        }
        return area;
    } catch (const Standard_Failure&) {
        return -1;
    }
}
