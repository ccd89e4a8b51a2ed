// Our IGES files against OpenCASCADE's reader, and its files against ours.
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "exchange/iges.h"
#include "iges_oracle.h"
#include "support/message_capture.h"
#include "support/test_folder.h"
#include "surfaces/freesurf.h"
#include "surfaces/trimline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

OraclePoint O(const CPoint3d& p) { return {p.x, p.y, p.z}; }

struct Figures {
    std::vector<CLineFig*> lines;
    std::vector<CCubSpline*> splines;
    std::vector<CFreeSurface*> surfaces;
};

Figures ReadOurs(CVexoDoc& doc, const std::string& path, int* result)
{
    const int before = doc.GetNumFigure(0);
    CIges iges;
    *result = iges.Read(path.c_str(), &doc);
    Figures f;
    for (int i = before; i < doc.GetNumFigure(0); ++i) {
        CFigure* fig = doc.Get_Figure_by_index(i);
        if (auto* l = dynamic_cast<CLineFig*>(fig)) f.lines.push_back(l);
        if (auto* s = dynamic_cast<CCubSpline*>(fig)) f.splines.push_back(s);
        if (auto* s = dynamic_cast<CFreeSurface*>(fig)) f.surfaces.push_back(s);
    }
    return f;
}

std::vector<OraclePoint> NodesOf(const CCubSpline* s)
{
    std::vector<OraclePoint> out;
    for (int i = 0; i < s->NodeCount(); ++i) out.push_back(O(s->Nodes()[i]));
    return out;
}

std::vector<OraclePoint> NodesOf(CFreeSurface* s)
{
    std::vector<OraclePoint> out;
    for (int j = 0; j < s->m_nl; ++j)
        for (int i = 0; i < s->m_np; ++i) out.push_back(O(s->GetNodeAt(i, j)->Point()));
    return out;
}

// Points in the middle of every cell and of every cell edge: where a
// surface that only matched at its nodes would stray.
std::vector<OraclePoint> BetweenNodes(CFreeSurface* s)
{
    std::vector<OraclePoint> out;
    for (int j = 0; j + 1 < s->m_nl; ++j)
        for (int i = 0; i + 1 < s->m_np; ++i)
            for (const auto& [ds, dt] : {std::pair{0.5, 0.0}, {0.0, 0.5}, {0.5, 0.5}, {0.25, 0.75}}) {
                CPoint3d p;
                EXPECT_EQ(s->Evaluate(1.0 + i + ds, 1.0 + j + dt, p, 1), 0);
                out.push_back(O(p));
            }
    return out;
}

}  // namespace

// Every exported curve and surface is transferred, and the curves and
// surfaces our reader makes of the file lie on OpenCASCADE's, at their
// nodes and between them.
TEST(IgesOracle, ReadsEveryExportedCurveAndSurface)
{
    MessageCapture sink;
    sink.answer = IDOK;
    TestFolder folder("vexo_iges_oracle");
    const std::string path = folder.File("export.igs");
    const std::vector<std::vector<CPoint3d>> splines = {
        {{0, 0, 0}, {10, 5, 0}, {20, 0, 3}},
        {{-5, 2, 1}, {3, 9, -2}, {12, 4, 6}, {18, -7, 2}, {30, 1, -4}},
    };
    const int grids[][2] = {{3, 2}, {4, 3}};
    {
        CVexoDoc doc;
        doc.OnNewDocument();
        for (const auto& nodes : splines)
            ASSERT_EQ(doc.AddFigure(new CCubSpline(nodes.data(), static_cast<int>(nodes.size())), 1), 0);
        for (const auto& g : grids) {
            auto* s = new CFreeSurface();
            ASSERT_EQ(s->Create(g[0], g[1]), 0);
            for (int j = 0; j < g[1]; ++j)
                for (int i = 0; i < g[0]; ++i)
                    s->GetNodeAt(i, j)->SetPoint(CPoint3d(12.0 * i, 9.0 * j, 0.8 * i * j - 0.3 * i * i));
            ASSERT_EQ(s->Rebuild(1), 0);
            ASSERT_EQ(doc.AddFigure(s, 1), 0);
        }
        CIges iges;
        ASSERT_EQ(iges.Write(path.c_str(), &doc), 0);
    }
    CVexoDoc back;
    back.OnNewDocument();
    int result = -1;
    const Figures ours = ReadOurs(back, path, &result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(ours.splines.size(), 2u);
    ASSERT_EQ(ours.surfaces.size(), 2u);
    std::vector<OraclePoint> curvePoints, surfacePoints;
    for (const CCubSpline* s : ours.splines) {
        for (const OraclePoint& p : NodesOf(s)) curvePoints.push_back(p);
        for (int i = 0; i + 1 < s->NodeCount(); ++i) {
            CPoint3d p;
            ASSERT_EQ(s->EvaluateAt(i + 0.5, p), 0);
            curvePoints.push_back(O(p));
        }
    }
    for (CFreeSurface* s : ours.surfaces) {
        for (const OraclePoint& p : NodesOf(s)) surfacePoints.push_back(p);
        for (const OraclePoint& p : BetweenNodes(s)) surfacePoints.push_back(p);
    }
    // The original nodes too, within the file's six decimals.
    std::vector<OraclePoint> original;
    for (const auto& nodes : splines)
        for (const CPoint3d& p : nodes) original.push_back(O(p));
    const size_t ourCurvePoints = curvePoints.size();
    curvePoints.insert(curvePoints.end(), original.begin(), original.end());

    const IgesOracleRead occt = OcctReadIges(path, curvePoints, surfacePoints);
    ASSERT_TRUE(occt.read);
    EXPECT_EQ(occt.roots, 4);
    EXPECT_EQ(occt.bsplineCurves, 2);
    EXPECT_GE(occt.bsplineSurfaces, 2);
    for (size_t k = 0; k < curvePoints.size(); ++k)
        EXPECT_LT(occt.curveDistance[k], k < ourCurvePoints ? 1e-6 : 1e-4) << "curve point " << k;
    for (size_t k = 0; k < surfacePoints.size(); ++k)
        EXPECT_LT(occt.surfaceDistance[k], 1e-6) << "surface point " << k;
}

// A line, a B-spline curve and a B-spline patch written by OpenCASCADE
// import as a polyline, a cubic spline and a free surface on the same
// geometry: one Bezier patch, and a patch of several spans whose knots are
// not a unit apart.
class IgesOracleImport : public ::testing::TestWithParam<int> {};

TEST_P(IgesOracleImport, ImportsItsLinesCurvesAndSurfaces)
{
    MessageCapture sink;
    sink.answer = IDOK;
    TestFolder folder("vexo_iges_oracle");
    const std::string path = folder.File("occt.igs");
    IgesOracleScene scene;
    scene.lineFrom = {1, 2, 3};
    scene.lineTo = {40.5, -5, 6.25};
    scene.curvePoles = {{0, 0, 0}, {5, 8, 1}, {12, 10, -2}, {18, 3, 4}, {25, -6, 2}, {31, 0, 0}};
    if (GetParam() == 0) {
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                scene.patchPoles.push_back({10.0 * i, 7.0 * j, (i == 1 || i == 2) && j > 0 ? 4.0 : 0.0});
    } else {
        // 6 x 5 poles: three spans by two, knots 2.5 apart.
        scene.patchColumns = 6;
        scene.patchKnotStep = 2.5;
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 6; ++i)
                scene.patchPoles.push_back({9.0 * i + 0.6 * j * j, 8.0 * j - 0.4 * i, 3.0 * std::sin(0.9 * i) * std::cos(0.7 * j)});
    }
    ASSERT_TRUE(OcctWriteIges(path, scene));

    CVexoDoc doc;
    doc.OnNewDocument();
    int result = -1;
    const Figures ours = ReadOurs(doc, path, &result);
    ASSERT_EQ(result, 0);

    int lines = 0;
    for (CLineFig* l : ours.lines)
        if (l->np() == 2 && l->GetPoint(0)->DistanceTo(CPoint3d(1, 2, 3)) < 1e-9 &&
            l->GetPoint(1)->DistanceTo(CPoint3d(40.5, -5, 6.25)) < 1e-9)
            ++lines;
    EXPECT_EQ(lines, 1);

    const CCubSpline* curve = nullptr;
    for (const CCubSpline* s : ours.splines)
        if (s->Nodes()[0].DistanceTo(CPoint3d(0, 0, 0)) < 1e-9 &&
            s->Nodes()[s->NodeCount() - 1].DistanceTo(CPoint3d(31, 0, 0)) < 1e-9)
            curve = s;
    ASSERT_NE(curve, nullptr);
    for (double d : OcctCurveDistances(scene, NodesOf(curve))) EXPECT_LT(d, 1e-6);
    // The spline keeps to the curve between its nodes too.
    std::vector<OraclePoint> mids;
    for (int i = 0; i + 1 < curve->NodeCount(); ++i) {
        CPoint3d p;
        ASSERT_EQ(curve->EvaluateAt(i + 0.5, p), 0);
        mids.push_back(O(p));
    }
    for (double d : OcctCurveDistances(scene, mids)) EXPECT_LT(d, 1e-6);

    ASSERT_EQ(ours.surfaces.size(), 1u);
    // The tabulated nodes lie on its patch, and so does the surface between
    // them.
    const auto surfaceNodes = NodesOf(ours.surfaces[0]);
    for (double d : OcctPatchDistances(scene, surfaceNodes)) EXPECT_LT(d, 1e-6);
    const auto between = BetweenNodes(ours.surfaces[0]);
    for (double d : OcctPatchDistances(scene, between)) EXPECT_LT(d, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Patches, IgesOracleImport, ::testing::Values(0, 1));

namespace {

// Every node of a spline and the middle of every stretch between them.
std::vector<CPoint3d> CurvePoints(const CCubSpline* s)
{
    std::vector<CPoint3d> out;
    for (int i = 0; i < s->NodeCount(); ++i) {
        out.push_back(s->Nodes()[i].Point());
        CPoint3d p;
        if (i + 1 < s->NodeCount() && s->EvaluateAt(i + 0.5, p) == 0) out.push_back(p);
    }
    return out;
}

// The distance of a point from the analytic shape OpenCASCADE was given.
double Off(const std::string& kind, const CPoint3d& p)
{
    if (kind == "circle" || kind == "arc")
        return std::hypot(std::hypot(p.x - 1, p.y - 2) - 25, p.z - 3);
    if (kind == "cylinder")
        return std::min({std::fabs(std::hypot(p.x, p.y) - 10), std::fabs(p.z), std::fabs(p.z - 30)});
    if (kind == "sphere") return std::fabs(p.Length() - 20);
    if (kind == "torus") return std::fabs(std::hypot(std::hypot(p.x, p.y) - 30, p.z) - 8);
    // The box: on one of its six planes, and inside its extent.
    double d = 1e300;
    for (double c : {p.x, p.y, p.z}) d = std::min({d, std::fabs(c), std::fabs(c - 50)});
    for (double c : {p.x, p.y, p.z}) d = std::max({d, -c, c - 50});
    return d;
}

}  // namespace

// Circles, arcs and the faces of primitive solids as OpenCASCADE writes
// them, converted to B-splines (rational, with interior knots repeated up
// to the degree, unclamped periodic knots) or left analytic (a circular
// arc placed by a transformation): each comes in on the true shape, its
// boundary curves (in model and parameter space) stay with the faces, and
// what is left out is said once.
TEST(IgesOracle, ImportsCirclesAndPrimitiveFaces)
{
    struct Case {
        const char* kind;
        bool nurbs;
        size_t splines, surfaces;
        double nodes, between;  // how far points may lie off the shape
        const char* report;     // a line the report must hold; null: no report
    } cases[] = {
        {"circle", true, 1, 0, 1e-6, 1e-6, nullptr},
        {"arc", true, 1, 0, 1e-6, 1e-6, nullptr},
        {"circle", false, 1, 0, 1e-6, 1e-6, nullptr},
        {"arc", false, 1, 0, 1e-6, 1e-6, nullptr},
        // The caps are planes cut round by the rim.
        {"cylinder", true, 0, 3, 1e-6, 1e-5, nullptr},
        // Its poles are single points: the grid is refitted there so that
        // it has a normal everywhere, which moves it by a few micrometres.
        {"sphere", true, 0, 1, 5e-3, 5e-3, nullptr},
        {"torus", true, 0, 1, 1e-6, 1e-5, nullptr},
        {"box", true, 0, 6, 1e-6, 1e-6, nullptr},
        // Surfaces of revolution of a line or an arc, and planes cut to
        // their boundaries in model space.
        {"cylinder", false, 0, 3, 1e-6, 1e-5, nullptr},
        {"sphere", false, 0, 1, 5e-3, 5e-3, nullptr},
        {"torus", false, 0, 1, 1e-6, 1e-5, nullptr},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.kind) + (c.nurbs ? " as B-splines" : " analytic");
        MessageCapture sink;
        sink.answer = IDOK;
        TestFolder folder("vexo_iges_oracle");
        const std::string path = folder.File("shape.igs");
        ASSERT_TRUE(OcctWriteShapeIges(path, c.kind, c.nurbs)) << what;
        CVexoDoc doc;
        doc.OnNewDocument();
        int result = -1;
        const Figures ours = ReadOurs(doc, path, &result);
        EXPECT_EQ(result, 0) << what;
        EXPECT_TRUE(ours.lines.empty()) << what;
        EXPECT_EQ(ours.splines.size(), c.splines) << what;
        EXPECT_EQ(ours.surfaces.size(), c.surfaces) << what;
        double nodes = 0, between = 0;
        for (const CCubSpline* s : ours.splines)
            for (const CPoint3d& p : CurvePoints(s)) nodes = std::max(nodes, Off(c.kind, p));
        for (CFreeSurface* s : ours.surfaces) {
            for (const OraclePoint& p : NodesOf(s)) nodes = std::max(nodes, Off(c.kind, {p[0], p[1], p[2]}));
            for (const OraclePoint& p : BetweenNodes(s)) between = std::max(between, Off(c.kind, {p[0], p[1], p[2]}));
        }
        EXPECT_LT(nodes, c.nodes + 1e-300) << what;
        EXPECT_LE(between, c.between) << what;
        if (std::string(c.kind) == "arc" && !ours.splines.empty()) {
            const CCubSpline* s = ours.splines[0];
            const CPoint3d a = s->Nodes()[0].Point(), b = s->Nodes()[s->NodeCount() - 1].Point();
            EXPECT_NEAR(std::atan2(a.y - 2, a.x - 1), 0.3, 1e-9) << what;
            EXPECT_NEAR(std::atan2(b.y - 2, b.x - 1), 2.5, 1e-9) << what;
        }
        const bool reported = sink.Saw("Из файла IGES не всё прочитано");
        EXPECT_EQ(reported, c.report != nullptr) << what;
        if (c.report) {
            EXPECT_TRUE(sink.Saw(c.report)) << what << ": " << sink.texts.back();
        }
    }
}

namespace {

// The volume the faces' cells enclose, each cell's pyramid from the origin
// signed by the side its normal faces.
double EnclosedVolume(const std::vector<CFreeSurface*>& faces)
{
    double volume = 0;
    for (CFreeSurface* f : faces) {
        f->GetArea();
        for (const CQuadCell& c : f->m_Face.m_Cells) {
            CPoint3d n = c.V0.D;
            if (n.Normalize()) continue;
            volume += n.Dot(c.V0.P) * (c.m_Area1 + c.m_Area2) / 3.0;
        }
    }
    return volume;
}

}  // namespace

// Faces cut by their boundaries, as OpenCASCADE writes them (trimmed
// B-spline surfaces, or planes and surfaces of revolution under their
// trims): each comes in cut, so the areas add up to the shape's and the
// faces of a solid enclose its volume; nothing is said to be left out.
TEST(IgesOracle, ImportsTrimmedFacesAtTheirArea)
{
    for (const char* kind : {"holed face", "holed box", "cylinder", "box"})
        for (bool nurbs : {true, false}) {
            const std::string what = std::string(kind) + (nurbs ? " as B-splines" : " analytic");
            double area = 0, volume = 0;
            ASSERT_TRUE(OcctShapeMeasures(kind, area, volume)) << what;
            MessageCapture sink;
            sink.answer = IDOK;
            TestFolder folder("vexo_iges_trims");
            const std::string path = folder.File("shape.igs");
            ASSERT_TRUE(OcctWriteShapeIges(path, kind, nurbs)) << what;
            CVexoDoc doc;
            doc.OnNewDocument();
            int result = -1;
            const Figures ours = ReadOurs(doc, path, &result);
            EXPECT_EQ(result, 0) << what;
            double ourArea = 0;
            for (CFreeSurface* s : ours.surfaces) ourArea += s->GetArea();
            EXPECT_NEAR(ourArea, area, 2e-3 * area) << what;
            if (volume > 0) {
                EXPECT_NEAR(std::fabs(EnclosedVolume(ours.surfaces)), volume, 3e-3 * volume) << what;
            }
            EXPECT_FALSE(sink.Saw("Из файла IGES не всё прочитано")) << what << ": " << (sink.texts.empty() ? "" : sink.texts.back());
        }
}

// Our export of trimmed faces (as they come in from OpenCASCADE's files):
// OpenCASCADE reads every face at the area it had, and so does our reader.
// A face whose cut-outs do not close into loops goes out whole, and the
// export says so.
TEST(IgesOracle, ExportsTrimmedFacesAtTheirArea)
{
    for (const char* kind : {"holed face", "holed box", "cylinder"})
        for (bool nurbs : {true, false}) {
            const std::string what = std::string(kind) + (nurbs ? " as B-splines" : " analytic");
            double area = 0, volume = 0;
            ASSERT_TRUE(OcctShapeMeasures(kind, area, volume)) << what;
            MessageCapture sink;
            sink.answer = IDOK;
            TestFolder folder("vexo_iges_trims_out");
            const std::string theirs = folder.File("theirs.igs"), ours = folder.File("ours.igs");
            ASSERT_TRUE(OcctWriteShapeIges(theirs, kind, nurbs)) << what;
            CVexoDoc doc;
            doc.OnNewDocument();
            int result = -1;
            ReadOurs(doc, theirs, &result);
            ASSERT_EQ(result, 0) << what;
            CIges writer;
            ASSERT_EQ(writer.Write(ours.c_str(), &doc), 0) << what;
            EXPECT_TRUE(sink.texts.size() == 1) << what << ": only the read's entry count";
            EXPECT_NEAR(OcctIgesArea(ours), area, 3e-3 * area) << what;
            CVexoDoc again;
            again.OnNewDocument();
            const Figures back = ReadOurs(again, ours, &result);
            EXPECT_EQ(result, 0) << what;
            double backArea = 0;
            for (CFreeSurface* s : back.surfaces) backArea += s->GetArea();
            EXPECT_NEAR(backArea, area, 3e-3 * area) << what;
        }

    // A line of the plate's cut-outs loses its last point: the loop it
    // belongs to no longer closes.
    MessageCapture sink;
    sink.answer = IDOK;
    TestFolder folder("vexo_iges_open_cut");
    const std::string theirs = folder.File("theirs.igs"), ours = folder.File("ours.igs");
    ASSERT_TRUE(OcctWriteShapeIges(theirs, "holed face", true));
    CVexoDoc doc;
    doc.OnNewDocument();
    int result = -1;
    const Figures in = ReadOurs(doc, theirs, &result);
    ASSERT_EQ(in.surfaces.size(), 1u);
    CFreeSurface* plate = in.surfaces[0];
    ASSERT_FALSE(plate->m_Cutout.empty());
    CTrimLine* cut = plate->m_Cutout.front();
    ASSERT_GT(cut->GetCount(), 2);
    ASSERT_EQ(cut->Resize(cut->GetCount() - 1, 0), 0);
    CIges writer;
    EXPECT_EQ(writer.Write(ours.c_str(), &doc), 0);
    EXPECT_TRUE(sink.Saw("поверхностей записано без обрезки: 1")) << (sink.texts.empty() ? "" : sink.texts.back());
    EXPECT_NEAR(OcctIgesArea(ours), 60.0 * 40.0, 1.0) << "the plate whole";
}
