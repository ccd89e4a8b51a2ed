// Volume, area and box of solids from their faces' own geometry: analytic
// values, the same whatever chord the faces were last drawn or measured at.
#include "solids/solid.h"
#include "solids/solid_measure.h"
#include "curves/segments/spline.h"
#include "geometry/systemcoord.h"
#include "surfaces/face_measure.h"
#include "surfaces/planar_segments.h"
#include "surfaces/surface.h"

#include "architecture/smartline.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

CParametr Param(const char* name, double value) { return CParametr(0, name, value, FormatString("%g", value)); }

std::unique_ptr<CSolid> Block(CPoint3d corner, double x, double y, double z)
{
    auto solid = std::make_unique<CSolid>();
    CParametr dx = Param("dx", x), dy = Param("dy", y), dz = Param("dz", z);
    if (solid->CreateBlock(&corner, &dx, &dy, &dz, 0)) return nullptr;
    return solid;
}

// A cylinder of radius r and length h about the z axis standing on base,
// turned by `tilt` about the line through `pivot` along y.
std::unique_ptr<CSolid> Cylinder(double r, double h, CPoint3d base = CPoint3d(), double tilt = 0.0,
                                 CPoint3d pivot = CPoint3d())
{
    auto solid = std::make_unique<CSolid>();
    CParametr pd = Param("d", 2 * r), ph = Param("h", h);
    if (solid->CreateCylinder(&base, &pd, &ph, 0)) return nullptr;
    if (tilt != 0.0) solid->Rotate(pivot, pivot + CPoint3d(0, 1, 0), tilt);
    return solid;
}

std::unique_ptr<CSolid> Combined(std::unique_ptr<CSolid> a, std::unique_ptr<CSolid> b, bool subtract)
{
    if (!a || !b) return nullptr;
    const int failed = subtract ? a->Subtract(b.get(), 0) : a->Unite(b.get(), 0);
    if (failed) return nullptr;
    b.release();  // the step keeps its tool
    return a;
}

// A closed polygon in the XZ plane revolved once about the z axis.
std::unique_ptr<CSolid> Revolved(std::vector<CPoint3d> points)
{
    points.push_back(points.front());
    CSmartLine line(points.data(), static_cast<int>(points.size()));
    line.RefreshClosed();
    CPoint3d o(0, 0, 0), z(0, 0, 1);
    auto solid = std::make_unique<CSolid>();
    if (solid->Revolve(&line, &o, &z, 0)) return nullptr;
    return solid;
}

struct SCase {
    const char* name;
    std::function<std::unique_ptr<CSolid>()> make;
    double volume;
    double area;  // 0: not checked
    CPoint3d lo, hi;
    // How near the analytic values the faces themselves come. A cylinder's
    // side is cubic between 32 points of its circle and runs up to 4.4e-6
    // of the radius inside it (3.7e-6 of its volume); revolved faces stand
    // on 25 sections. Planes are exact.
    double tolerance;
    bool revolved = false;
};

std::vector<SCase> Cases()
{
    const double r = 100, h = 1000;
    const double cylinder = kPi * r * r * h, cylinderArea = 2 * kPi * r * h + 2 * kPi * r * r;
    const double steinmetz = 16.0 / 3.0 * r * r * r;
    const double plate = 600.0 * 600 * 100, hole = kPi * r * r * 100;
    // Equal cylinders whose axes cross at an angle a share 16 r^3 / (3 sin a).
    const double a30 = 30.0 * kPi / 180;
    const double longOne = kPi * r * r * 3000;
    auto crossing = [=](double angle) {
        return [=] {
            return Combined(Cylinder(r, 3000), Cylinder(r, 3000, CPoint3d(), angle, CPoint3d(0, 0, 1500)), true);
        };
    };
    return {
        {"block", [] { return Block(CPoint3d(10, 20, 30), 100, 200, 300); }, 6e6,
         2 * (100.0 * 200 + 100.0 * 300 + 200.0 * 300), CPoint3d(10, 20, 30), CPoint3d(110, 220, 330), 1e-12},
        {"a block with a corner notched",
         [] {
             return Combined(Block(CPoint3d(0, 0, 0), 100, 100, 100), Block(CPoint3d(50, 50, 50), 100, 100, 100),
                             true);
         },
         1e6 - 50.0 * 50 * 50, 6e4, CPoint3d(0, 0, 0), CPoint3d(100, 100, 100), 1e-12},
        {"cylinder", [=] { return Cylinder(r, h); }, cylinder, cylinderArea, CPoint3d(-r, -r, 0), CPoint3d(r, r, h),
         5e-6},
        // The box of a tilted cylinder lies between the points of its end
        // circles; no cell corner is asked.
        {"a cylinder tilted by 30 degrees", [=] { return Cylinder(r, h, CPoint3d(), a30, CPoint3d()); }, cylinder,
         cylinderArea, CPoint3d(-r * std::cos(a30), -r, -r * std::sin(a30)),
         CPoint3d(h * std::sin(a30) + r * std::cos(a30), r, h * std::cos(a30) + r * std::sin(a30)), 5e-6},
        {"crossing cylinders, the second taken away",
         [=] { return Combined(Cylinder(r, h), Cylinder(r, h, CPoint3d(), kPi / 2, CPoint3d(0, 0, h / 2)), true); },
         cylinder - steinmetz, 0, CPoint3d(-r, -r, 0), CPoint3d(r, r, h), 5e-6},
        {"crossing cylinders united",
         [=] { return Combined(Cylinder(r, h), Cylinder(r, h, CPoint3d(), kPi / 2, CPoint3d(0, 0, h / 2)), false); },
         2 * cylinder - steinmetz, 0, CPoint3d(-h / 2, -r, 0), CPoint3d(h / 2, r, h), 5e-6},
        {"cylinders crossing at 30 degrees", crossing(a30), longOne - steinmetz / std::sin(a30), 0,
         CPoint3d(-r, -r, 0), CPoint3d(r, r, 3000), 5e-6},
        {"a plate with a hole through",
         [=] { return Combined(Block(CPoint3d(0, 0, 0), 600, 600, 100), Cylinder(r, 300, CPoint3d(300, 300, -100)),
                               true); },
         plate - hole, 2 * (600.0 * 600 - kPi * r * r) + 4 * 600.0 * 100 + 2 * kPi * r * 100, CPoint3d(0, 0, 0),
         CPoint3d(600, 600, 100), 1e-6},
        // The revolved faces are cubic between 25 sections of the circle.
        {"cone cut short", [] { return Revolved({{0, 0, 0}, {30, 0, 0}, {10, 0, 20}, {0, 0, 20}}); },
         kPi * 20 * (900 + 300 + 100) / 3, kPi * 1000 + kPi * 40 * std::hypot(20, 20), CPoint3d(-30, -30, 0),
         CPoint3d(30, 30, 20), 1e-5, true},
        {"ring", [] { return Revolved({{30, 0, 0}, {40, 0, 0}, {40, 0, 20}, {30, 0, 20}}); }, 2 * kPi * 35 * 200,
         2 * kPi * (40 * 40 - 30 * 30) + 2 * kPi * (40 + 30) * 20, CPoint3d(-40, -40, 0), CPoint3d(40, 40, 20), 1e-5,
         true},
    };
}

}  // namespace

// Every solid's volume, area and box from its faces: the analytic values,
// and the very same numbers after its faces were drawn at another chord.
// One case a test, so that none runs long.
class SolidMeasureCases : public ::testing::TestWithParam<int> {};

TEST_P(SolidMeasureCases, AnalyticValuesAtEveryChord)
{
    const SCase c = Cases()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    MessageCapture sink;
    std::unique_ptr<CSolid> solid = c.make();
    ASSERT_NE(solid, nullptr) << (sink.texts.empty() ? "" : sink.texts.back());
    double first = 0.0, firstArea = 0.0;
    for (double chord : {0.1, 0.01, 0.002}) {
        SCOPED_TRACE("chord " + std::to_string(chord));
        // The faces as a view at that chord leaves them.
        if (chord > 0.005) {
            ASSERT_EQ(solid->Tessellate(chord, 1), 0);
        }
        double volume = 0.0, area = 0.0;
        CBoundBox box;
        ASSERT_TRUE(MeasureSolidExactly(*solid, volume, area, &box));
        // The reports take the faces' measure where the cells at the chord
        // bear it out; those of a revolved face at 0.1 fall short by 3.5e-3,
        // and the reports keep the cells' value there.
        const double reported = solid->GetVolume(chord);
        if (!c.revolved) {
            // Solids of flat faces and straight edges keep their cells,
            // which are the faces themselves.
            EXPECT_NEAR(reported, volume, 1e-9 * volume);
            EXPECT_NEAR(solid->GetArea2D(), area, 1e-9 * area);
        }
        EXPECT_NEAR(volume, c.volume, c.tolerance * c.volume);
        if (c.area > 0.0) {
            EXPECT_NEAR(area, c.area, c.tolerance * c.area);
        }
        const double size = (c.hi - c.lo).Length();
        const double got[2][3] = {{box.XMin, box.YMin, box.ZMin}, {box.XMax, box.YMax, box.ZMax}};
        const double want[2][3] = {{c.lo.x, c.lo.y, c.lo.z}, {c.hi.x, c.hi.y, c.hi.z}};
        for (int end = 0; end < 2; ++end)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[end][k], want[end][k], 1e-6 * size) << end << k;
        if (chord == 0.1) first = volume, firstArea = area;
        EXPECT_EQ(volume, first);
        EXPECT_EQ(area, firstArea);
    }
}

INSTANTIATE_TEST_SUITE_P(SolidMeasure, SolidMeasureCases,
                         ::testing::Range(0, static_cast<int>(Cases().size())));

namespace {

// How far the point lies from the surface: Newton steps on the distance
// from the surface's own nearest-point search.
double DistanceToFace(const CSurface& face, const CPoint3d& p)
{
    SParamRange range;
    face.GetParamRange(range, 0);
    SSurfacePoint at;
    if (face.ProjectPoint(p, range, 0.001, at)) return 1e300;
    double s = at.s, t = at.t;
    CPoint3d P = at.P;
    for (int it = 0; it < 20; ++it) {
        CPoint3d Ps, Pt;
        if (face.EvaluateD1(s, t, P, Ps, Pt, 3)) return 1e300;
        const CPoint3d r = p - P;
        const double a = Ps.Dot(Ps), b = Ps.Dot(Pt), c = Pt.Dot(Pt), det = a * c - b * b;
        if (!(det > 0.0)) break;
        s = std::clamp(s + (c * Ps.Dot(r) - b * Pt.Dot(r)) / det, 1.0, static_cast<double>(face.m_np));
        t = std::clamp(t + (a * Pt.Dot(r) - b * Ps.Dot(r)) / det, 1.0, static_cast<double>(face.m_nl));
    }
    face.Evaluate(s, t, P, 3);
    return P.DistanceTo(p);
}

}  // namespace

// The caps of an extruded contour, of several extruded at once (an outline
// with a hole) and the flat ends of a part turn are bounded by the curves
// their side faces stand on: every point of a cap's edge, between the
// stored points too, lies on a side face. A cap fitted through the
// contours' polylines left their rounded corners up to the polyline's chord
// off the side faces.
TEST(SolidMeasure, CapsShareTheirSideFacesEdges)
{
    // A rectangle with every corner rounded; the revolved one stands in the
    // XZ plane beside the z axis.
    auto rounded = [](double x0, double w, double h, bool ccw, bool standing, double y0 = 0.0) {
        std::vector<CPoint3d> p = {{x0, y0, 0}, {x0 + w, y0, 0}, {x0 + w, y0 + h, 0}, {x0, y0 + h, 0}};
        if (!ccw) std::swap(p[1], p[3]);
        p.push_back(p.front());
        auto line = std::make_unique<CSmartLine>(p.data(), static_cast<int>(p.size()));
        line->RefreshClosed();
        for (int id = 0; id < 4; ++id)
            if (line->AddFilletByRadius(std::min(w, h) / 5, id, 1)) return std::unique_ptr<CSmartLine>();
        if (standing) line->Rotate(CPoint3d(0, 0, 0), CPoint3d(100, 0, 0), kPi / 2);
        return line;
    };
    enum { kExtrusion, kTurn, kHoled };
    for (int kind : {kExtrusion, kTurn, kHoled})
        for (bool ccw : {true, false}) {
            const bool revolved = kind == kTurn, holed = kind == kHoled;
            SCOPED_TRACE(std::string(revolved ? "a quarter turn" : holed ? "an outline with a hole" : "an extrusion") +
                         (ccw ? ", counter-clockwise" : ", clockwise"));
            MessageCapture sink;
            auto line = revolved ? rounded(30, 10, 20, ccw, true) : rounded(0, 100, 50, ccw, false);
            auto hole = rounded(30, 40, 20, !ccw, false, 15);
            ASSERT_NE(line, nullptr);
            ASSERT_NE(hole, nullptr);
            CSolid s;
            if (revolved) {
                CPoint3d o(0, 0, 0), z(0, 0, 1);
                ASSERT_EQ(s.RevolveBy(line.get(), &o, &z, kPi / 2, 0), 0);
            } else if (holed) {
                CObArray lines;
                lines.Add(line.get());
                lines.Add(hole.get());
                CParametr d1 = Param("d1", 0), d2 = Param("d2", 30);
                ASSERT_EQ(s.ExtrudeLines(&lines, 0, &d1, &d2, 0), 0);
            } else {
                CParametr d1 = Param("d1", 0), d2 = Param("d2", 30);
                ASSERT_EQ(s.ExtrudeContour(line.get(), 0, &d1, &d2, 0), 0);
            }
            std::vector<CSurface*> caps, sides;
            for (CSurface* f : s.m_Surface) (f->m_Cutout.empty() ? sides : caps).push_back(f);
            ASSERT_EQ(caps.size(), 2u);
            ASSERT_EQ(sides.size(), holed ? 16u : 8u);
            for (CSurface* cap : caps) {
                EXPECT_EQ(cap->GetEdgeCount(), holed ? 16 : 8);
                for (int e = 0; e < cap->GetEdgeCount(); ++e) {
                    const CTrimLine* edge = cap->GetEdge(e);
                    for (double x = 0.0; x <= edge->GetCount() - 1.0; x += 0.25) {
                        CPoint7d q;
                        ASSERT_EQ(edge->GetPoint(x, q, 1), 0);
                        double nearest = 1e300;
                        for (const CSurface* side : sides) nearest = std::min(nearest, DistanceToFace(*side, q));
                        EXPECT_LT(nearest, 1e-9) << "edge " << e << " at " << x;
                    }
                }
            }
            if (!revolved) {
                // The plan loses (4 - pi) r^2 at the corners; the arcs are
                // cubic between their points.
                const double volume = 30 * (5000 - (4 - kPi) * 100 - (holed ? 800 - (4 - kPi) * 16 : 0.0));
                EXPECT_NEAR(s.GetVolume(0.1), volume, 1e-5 * volume);
            }
        }
}

// A flat face trimmed by one closed circle spline measures the area inside
// that spline, as near the circle's as the spline keeps to it. With an odd
// count of spans one span has its ends symmetric about a grid line across
// it, so in line in (s, t): it was integrated as a straight run, and a
// circle of radius 100 on 31 spans lost that span's segment, 2.3e-4 of
// its area.
TEST(SolidMeasure, FlatFaceTrimmedByACircleSplineOfAnyCountOfSpans)
{
    for (const auto& [r, chord] : {std::pair{1.0, 0.02}, std::pair{100.0, 0.02}, std::pair{5000.0, 0.1}}) {
        SCOPED_TRACE(r);
        const CSpline circle(CPoint3d(), r, chord);
        ASSERT_GE(circle.m_n7, 17);
        // How far the spline keeps inside the circle.
        double sag = 0.0;
        for (int i = 0; i + 1 < circle.m_n7; ++i)
            for (double x = 0.125; x < 1.0; x += 0.125) {
                CPoint7d q;
                ASSERT_EQ(circle.EvaluateAt(i + x, q), 0);
                sag = std::max(sag, std::fabs(std::hypot(q.x, q.y) - r) / r);
            }
        CSurface face;
        const double w = 1.01 * r;
        ASSERT_EQ(SetFlatGrid(face, -w, w, -w, w, CSystemCoord(), CSystemCoord()), 0);
        CTrimLineList lines;
        // Counter-clockwise: the outside, on the right, goes.
        ASSERT_EQ(ChainTrimLines({&circle}, 1e-9 * r, 1e-9 * r, [](const CPoint3d& p) { return p; }, -w, w, -w, w, 0,
                                 face.m_TrimCounter, lines),
                  0);
        ASSERT_EQ(lines.size(), 1u);
        auto* edge = new CTrimLine;
        ASSERT_EQ(edge->Copy(lines[0]), 0);
        ASSERT_EQ(face.AddEdge(edge), 0);
        ASSERT_EQ(face.AddCutoutLine(lines[0]), 0);
        DeleteTrimLineList(lines);
        SFaceMeasure m;
        ASSERT_EQ(MeasureFaceExactly(face, CPoint3d(), m), 0);
        const double disc = kPi * r * r;
        EXPECT_LT(m.area, disc);
        EXPECT_GT(m.area, disc * (1.0 - 2.0 * sag)) << "sag " << sag << " spans " << circle.m_n7 - 1;
    }
}
