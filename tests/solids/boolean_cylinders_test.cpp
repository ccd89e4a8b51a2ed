// Boolean subtraction and union with cylinders: crossing cylinders of equal
// and unequal radius, cylinders through and into blocks, cylinders touching
// a block or each other along a line, standing on a face, one inside
// another. Every result is checked against its analytic volume (or a fine
// numeric integral of the exact solid) and for being closed.
#include "crossing_volume.h"
#include "solids/solid.h"
#include "solids/solid_measure.h"
#include "surfaces/intersect_cylinders.h"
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

// A cylinder of radius r and length h whose axis starts at base and runs
// along +z, +x or +y (axis 2, 0, 1), then turned by `turn` about the z axis.
std::unique_ptr<CSolid> Cylinder(double r, double h, CPoint3d base, int axis = 2, double turn = 0.0)
{
    auto solid = std::make_unique<CSolid>();
    CParametr pd = Param("d", 2 * r), ph = Param("h", h);
    CPoint3d origin;
    if (solid->CreateCylinder(&origin, &pd, &ph, 0)) return nullptr;
    // Turned about the origin so that +z goes to the wanted axis.
    if (axis == 0) solid->Rotate(CPoint3d(), CPoint3d(0, 1, 0), kPi / 2);
    if (axis == 1) solid->Rotate(CPoint3d(), CPoint3d(1, 0, 0), -kPi / 2);
    solid->MoveTo(CPoint3d(), base);
    if (turn != 0.0) solid->Rotate(CPoint3d(), CPoint3d(0, 0, 1), turn);
    return solid;
}

// Volume and closedness from the solid's cells, independent of the
// program's own volume: each triangle is taken with the outward normal its
// vertices carry. A closed surface has no net vector area.
struct SMeasure {
    double volume = 0.0;
    double area = 0.0;
    CPoint3d vectorArea;
    // The box of every cell corner.
    CPoint3d lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
};

SMeasure Measure(CSolid& s, double tolerance)
{
    SMeasure m;
    if (s.Tessellate(tolerance, 1) != 0) return m;
    auto triangle = [&](const CQuadVertex& a, const CQuadVertex& b, const CQuadVertex& c) {
        CPoint3d n = (b.P - a.P).Cross(c.P - a.P);
        const double len = std::sqrt(n.Dot(n));
        if (!(len > 0.0)) return;
        const CPoint3d out = a.D + b.D + c.D;
        const double sign = n.Dot(out) < 0.0 ? -1.0 : 1.0;
        n *= 0.5 * sign;
        m.area += 0.5 * len;
        m.vectorArea += n;
        m.volume += sign * a.P.Dot(b.P.Cross(c.P)) / 6.0;
    };
    for (const CSurface* f : s.m_Surface)
        for (const CQuadCell& c : f->m_Face.m_Cells) {
            triangle(c.V0, c.V1, c.V2);
            triangle(c.V0, c.V2, c.V3);
            for (const CQuadVertex* v : {&c.V0, &c.V1, &c.V2, &c.V3}) {
                m.lo = CPoint3d(std::min(m.lo.x, v->P.x), std::min(m.lo.y, v->P.y), std::min(m.lo.z, v->P.z));
                m.hi = CPoint3d(std::max(m.hi.x, v->P.x), std::max(m.hi.y, v->P.y), std::max(m.hi.z, v->P.z));
            }
        }
    return m;
}

// Simpson's rule on n (even) intervals.
double Integral(const std::function<double(double)>& f, double a, double b, int n = 20000)
{
    const double h = (b - a) / n;
    double sum = f(a) + f(b);
    for (int k = 1; k < n; ++k) sum += f(a + k * h) * (k % 2 ? 4.0 : 2.0);
    return sum * h / 3.0;
}

double Chord(double r, double x) { return x * x < r * r ? 2.0 * std::sqrt(r * r - x * x) : 0.0; }

// The common volume of an infinite cylinder of radius R about the z axis
// and one of radius r about the line x = d parallel to y, both long enough
// to pass each other: at each x the section is a Chord(R) x Chord(r) rectangle.
double CrossingCommon(double R, double r, double d)
{
    return Integral([=](double x) { return Chord(R, x) * Chord(r, x - d); }, d - r, d + r);
}

struct SCase {
    const char* name;
    std::function<std::unique_ptr<CSolid>()> target, tool;
    double subtracted, united;  // analytic volumes
};

std::vector<SCase> Cases()
{
    const double R = 100.0, H = 1000.0;
    const double cyl = kPi * R * R * H;
    // Two equal cylinders whose axes cross at right angles share the
    // Steinmetz solid of 16/3 R^3.
    const double steinmetz = 16.0 / 3.0 * R * R * R;
    const double thin = kPi * 60 * 60 * H;
    const double block = 200.0 * 200 * 100;
    const double peg = kPi * 40 * 40;  // per unit length
    // A cap flush with a block face and the block's corner inside the
    // cap's circle: the part of a circle of radius 100 about (450, 350)
    // beyond x = 500 and below z = 400.
    const double cornerPart = Integral(
        [](double x) {
            const double h = Chord(100, x - 450) / 2;
            return std::max(0.0, std::min(400.0, 350 + h) - (350 - h));
        },
        500, 550);
    // The segment of a circle of radius 150 cut off 100 from its centre.
    const double segment = 150.0 * 150 * std::acos(100.0 / 150) - 100 * std::sqrt(150.0 * 150 - 100 * 100);
    const double big = 1000.0 * 1000 * 1000, post = kPi * 200 * 200 * 1000;
    return {
        {"Apart", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(40, 300, CPoint3d(1000, 100, -100)); }, block, block + peg * 300},
        {"EqualCrossing", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(R, H, CPoint3d(0, -H / 2, H / 2), 1); }, cyl - steinmetz, 2 * cyl - steinmetz},
        // As drawn: a copy of the first turned a quarter about a horizontal
        // line at mid-height. Points of the crossing line a hair off the
        // copy's grid lines once left slivers of cell running out to its ends.
        {"EqualCrossingTurnedCopy", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] {
             auto c = Cylinder(R, H, CPoint3d(0, 0, 0));
             if (c) c->Rotate(CPoint3d(0, 0, H / 2), CPoint3d(100, 0, H / 2), kPi / 2);
             return c;
         },
         cyl - steinmetz, 2 * cyl - steinmetz},
        {"EqualCrossingAlongX", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(R, H, CPoint3d(-H / 2, 0, H / 2), 0); }, cyl - steinmetz, 2 * cyl - steinmetz},
        // Seams and grid nodes of the two away from where they touch.
        {"EqualCrossingTurned", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(R, H, CPoint3d(0, -H / 2, H / 2), 1, 0.5); }, cyl - steinmetz, 2 * cyl - steinmetz},
        {"EqualOffset", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(R, H, CPoint3d(20, -H / 2, H / 2), 1); }, cyl - CrossingCommon(R, R, 20),
         2 * cyl - CrossingCommon(R, R, 20)},
        {"UnequalCrossing", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(60, H, CPoint3d(0, -H / 2, H / 2), 1); }, cyl - CrossingCommon(R, 60, 0),
         cyl + thin - CrossingCommon(R, 60, 0)},
        {"UnequalOffset", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(60, H, CPoint3d(30, -H / 2, H / 2), 1); }, cyl - CrossingCommon(R, 60, 30),
         cyl + thin - CrossingCommon(R, 60, 30)},
        {"NearlyEqualCrossing", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(99, H, CPoint3d(0, -H / 2, H / 2), 1); }, cyl - CrossingCommon(R, 99, 0),
         cyl + kPi * 99 * 99 * H - CrossingCommon(R, 99, 0)},
        {"EqualNearlyCrossing", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(R, H, CPoint3d(1, -H / 2, H / 2), 1); }, cyl - CrossingCommon(R, R, 1),
         2 * cyl - CrossingCommon(R, R, 1)},
        {"InsideTouchingWall", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(50, 600, CPoint3d(50, 0, 200)); }, cyl - kPi * 50 * 50 * 600, cyl},
        {"HalfInBlockFace", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(40, 300, CPoint3d(0, 100, -100)); }, block - peg * 50, block + peg * 250},
        {"EqualCrossingAt60", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] {
             auto c = Cylinder(R, H, CPoint3d(0, -H / 2, 0), 1);
             if (c) c->Rotate(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0), kPi / 6);
             if (c) c->MoveTo(CPoint3d(0, 0, 0), CPoint3d(0, 0, H / 2));
             return c;
         },
         cyl - steinmetz / std::sin(kPi / 3), 2 * cyl - steinmetz / std::sin(kPi / 3)},
        {"TouchingAtAPoint", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(50, H, CPoint3d(150, -H / 2, H / 2), 1); }, cyl, cyl + kPi * 50 * 50 * H},
        {"BlockCornerInCylinder", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(60, 200, CPoint3d(0, 0, -50)); }, block - kPi * 60 * 60 / 4 * 100,
         block + kPi * 60 * 60 * 200 - kPi * 60 * 60 / 4 * 100},
        {"ThroughBlock", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(40, 300, CPoint3d(100, 100, -100)); }, block - peg * 100, block + peg * 200},
        {"BlindInBlock", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(40, 150, CPoint3d(100, 100, 40)); }, block - peg * 60, block + peg * 90},
        {"AcrossBlock", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(40, 400, CPoint3d(-100, 100, 50), 0); }, block - peg * 200, block + peg * 200},
        {"TangentToBlockFace", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(50, 200, CPoint3d(-50, 60, -50)); }, block, block + kPi * 50 * 50 * 200},
        {"LyingOnBlock", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(50, 300, CPoint3d(70, -50, 150), 1); }, block, block + kPi * 50 * 50 * 300},
        {"StandingOnBlock", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(50, 100, CPoint3d(100, 100, 100)); }, block, block + kPi * 50 * 50 * 100},
        {"TangentCylinders", [=] { return Cylinder(R, 300, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(R, 300, CPoint3d(2 * R, 0, 0)); }, kPi * R * R * 300, 2 * kPi * R * R * 300},
        {"TangentCylindersUnequal", [=] { return Cylinder(R, 300, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(50, 300, CPoint3d(0, R + 50, 0)); }, kPi * R * R * 300,
         kPi * R * R * 300 + kPi * 50 * 50 * 300},
        {"TangentCylindersShifted", [=] { return Cylinder(R, 300, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(R, 300, CPoint3d(2 * R, 0, 150)); }, kPi * R * R * 300, 2 * kPi * R * R * 300},
        {"TangentCylindersLying", [=] { return Cylinder(R, 300, CPoint3d(0, 0, 0), 0); },
         [=] { return Cylinder(R, 400, CPoint3d(-50, 0, 2 * R), 0); }, kPi * R * R * 300,
         kPi * R * R * 300 + kPi * R * R * 400},
        {"TangentInsideShorter", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(40, 300, CPoint3d(0, 60, 300)); }, cyl - kPi * 40 * 40 * 300, cyl},
        {"TangentInsideThrough", [=] { return Cylinder(R, 300, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(40, 500, CPoint3d(60, 0, -100)); }, kPi * R * R * 300 - kPi * 40 * 40 * 300,
         kPi * R * R * 300 + kPi * 40 * 40 * 200},
        // Caps flush with the block's bottom and top faces.
        {"CapsFlushHalfIn", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(40, 100, CPoint3d(200, 100, 0)); }, block - peg * 100 / 2, block + peg * 100 / 2},
        {"CapsFlushAtCorner", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(40, 100, CPoint3d(200, 200, 0)); }, block - peg * 100 / 4, block + peg * 100 * 3 / 4},
        {"CapsFlushOverCorner", [=] { return Block(CPoint3d(500, 100, 200), 100, 100, 200); },
         [=] { return Cylinder(100, 100, CPoint3d(450, 100, 350), 1); }, 2e6 - cornerPart * 100,
         2e6 + kPi * 100 * 100 * 100 - cornerPart * 100},
        {"CapsFlushSegment", [=] { return Cylinder(150, 100, CPoint3d(350, 600, 400)); },
         [=] { return Block(CPoint3d(0, 300, 400), 600, 200, 100); }, kPi * 150 * 150 * 100 - segment * 100,
         kPi * 150 * 150 * 100 + 600.0 * 200 * 100 - segment * 100},
        // A post at the corner of a block as tall as it, both standing on
        // one floor.
        {"CapsFlushBigCorner", [=] { return Block(CPoint3d(0, 0, 0), 1000, 1000, 1000); },
         [=] { return Cylinder(200, 1000, CPoint3d(1000, 1000, 0)); }, big - post / 4, big + post * 3 / 4},
        // Then a second post standing on that block's top: the rim of its
        // foot, long at this size, lies in the top face.
        {"PostOnAPostedBlock",
         [=] {
             auto b = Block(CPoint3d(0, 0, 0), 1000, 1000, 1000);
             auto corner = Cylinder(200, 1000, CPoint3d(1000, 1000, 0));
             if (b && corner && b->Unite(corner.release(), 0)) b.reset();
             return b;
         },
         [=] { return Cylinder(200, 1000, CPoint3d(500, 500, 1000)); }, big + post * 3 / 4,
         big + post * 3 / 4 + post},
        // The axis in the plane of a block face: the face cuts the caps
        // through their centres.
        {"AxisInTopFace", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(40, 400, CPoint3d(-100, 100, 100), 0); }, block - peg * 200 / 2,
         block + peg * 400 - peg * 200 / 2},
        {"AxisInTopFaceCapsFlush", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(40, 200, CPoint3d(0, 100, 100), 0); }, block - peg * 200 / 2, block + peg * 200 / 2},
        {"AxisInSideFaceOutAtTop", [=] { return Block(CPoint3d(0, 0, 0), 200, 200, 100); },
         [=] { return Cylinder(40, 200, CPoint3d(200, 100, 50)); }, block - peg * 50 / 2,
         block + peg * 200 - peg * 50 / 2},
        {"CoaxialInside", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(50, 600, CPoint3d(0, 0, 200)); }, cyl - kPi * 50 * 50 * 600, cyl},
        {"CoaxialThrough", [=] { return Cylinder(R, H, CPoint3d(0, 0, 0)); },
         [=] { return Cylinder(50, 1200, CPoint3d(0, 0, -100)); }, cyl - kPi * 50 * 50 * H,
         cyl + kPi * 50 * 50 * 200},
    };
}

std::string Said(const MessageCapture& sink)
{
    std::string all;
    for (const std::string& t : sink.texts) all += t + "\n";
    return all;
}

}  // namespace

// One test per case, so that the cases spread over the program's shards.
class VolumesAreRightAndResultsClosed : public ::testing::TestWithParam<size_t> {};

TEST_P(VolumesAreRightAndResultsClosed, Case)
{
    MessageCapture sink;
    const SCase c = Cases()[GetParam()];
    // The boxes the results must lie in come from fresh copies of both
    // solids, so that they are measured untouched by any operation.
    SMeasure ma, mb;
    {
        auto a = c.target(), b = c.tool();
        ASSERT_TRUE(a && b);
        ma = Measure(*a, 0.05), mb = Measure(*b, 0.05);
    }
    for (int subtract = 1; subtract >= 0; --subtract) {
        SCOPED_TRACE(std::string(c.name) + (subtract ? " subtracted" : " united"));
        auto target = c.target();
        auto tool = c.tool();
        ASSERT_TRUE(target && tool);
        CSolid* t = tool.release();
        const int failed = subtract ? target->Subtract(t, 0) : target->Unite(t, 0);
        ASSERT_EQ(failed, 0) << Said(sink);
        const double expected = subtract ? c.subtracted : c.united;
        // The cells the report measures, whose box it gives.
        const SMeasure left = Measure(*target, 0.1);
        // Cells at 0.05 follow a circle of radius 40 to about 2e-4 of
        // its area.
        const SMeasure m = Measure(*target, 0.05);
        EXPECT_NEAR(m.volume, expected, expected * 1e-3);
        // A face missing or left over shows as net area of its size;
        // the seams between faces that were cut separately leave a
        // few square millimetres.
        EXPECT_LT(std::sqrt(m.vectorArea.Dot(m.vectorArea)), m.area * 1e-4);
        // No cell reaches out of the box the result must lie in: the
        // target's when subtracting, both solids' when uniting.
        CPoint3d lo = ma.lo, hi = ma.hi;
        if (!subtract) {
            lo = CPoint3d(std::min(lo.x, mb.lo.x), std::min(lo.y, mb.lo.y), std::min(lo.z, mb.lo.z));
            hi = CPoint3d(std::max(hi.x, mb.hi.x), std::max(hi.y, mb.hi.y), std::max(hi.z, mb.hi.z));
        }
        constexpr double kOut = 0.01;
        for (const SMeasure* r : {&left, &m})
            EXPECT_TRUE(r->lo.x >= lo.x - kOut && r->lo.y >= lo.y - kOut && r->lo.z >= lo.z - kOut &&
                        r->hi.x <= hi.x + kOut && r->hi.y <= hi.y + kOut && r->hi.z <= hi.z + kOut)
                << "cells from (" << r->lo.x << ", " << r->lo.y << ", " << r->lo.z << ") to (" << r->hi.x
                << ", " << r->hi.y << ", " << r->hi.z << "), the result's room from (" << lo.x << ", " << lo.y
                << ", " << lo.z << ") to (" << hi.x << ", " << hi.y << ", " << hi.z << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(SolidBooleanCylinders, VolumesAreRightAndResultsClosed,
                         ::testing::Range<size_t>(0, Cases().size()));


namespace {

// Two cylinders whose axes cross at the origin: one of radius 100 along x,
// one of radius r turned about z by the angle, both long enough that the
// crossing lies well inside either.
struct SCrossingCase {
    double degrees, r;
};

std::unique_ptr<CSolid> CentredCylinder(double r, double length, double degrees)
{
    auto s = Cylinder(r, length, CPoint3d(-length / 2, 0, 0), 0);
    if (s && degrees != 0.0) s->Rotate(CPoint3d(), CPoint3d(0, 0, 1), degrees * kPi / 180.0);
    return s;
}

// The common volume of two infinite cylinders of radii R >= r whose axes
// cross at the angle: the right-angled one's, 8 times the integral of
// sqrt(r^2 - x^2) sqrt(R^2 - x^2) over [0, r], stretched by 1 / sin. With x
// = r sin(u) the integrand is smooth and Simpson's rule exact to rounding.
double CrossingCommonAt(double R, double r, double degrees)
{
    const double quarter = Integral(
        [=](double u) { return r * r * std::cos(u) * std::cos(u) * std::sqrt(R * R - r * r * std::sin(u) * std::sin(u)); },
        0.0, kPi / 2, 2000);
    return 8.0 * quarter / std::sin(degrees * kPi / 180.0);
}

}  // namespace

// Crossing cylinders, equal radii included (their crossing curves meet
// where the sides touch), at shallow and steep angles: never refused, and
// the volume of the faces' own geometry as close to the true one as the
// sides' splines follow their circles (5e-6; a lone cylinder's is 3.7e-6
// short) and the same at every display chord.
class CrossingVolumesAreExact : public ::testing::TestWithParam<SCrossingCase> {};

TEST_P(CrossingVolumesAreExact, SubtractedAndUnited)
{
    MessageCapture sink;
    const SCrossingCase c = GetParam();
    const double R = 100.0;
    const double half = std::max(R, c.r) / std::tan(c.degrees * kPi / 360.0);
    const double toolLength = 2 * half + 400, targetLength = toolLength + 1000;
    const double common = CrossingCommonAt(R, c.r, c.degrees);
    const double target = kPi * R * R * targetLength, tool = kPi * c.r * c.r * toolLength;
    for (int subtract = 1; subtract >= 0; --subtract) {
        SCOPED_TRACE(subtract ? "subtracted" : "united");
        auto a = CentredCylinder(R, targetLength, 0.0);
        auto b = CentredCylinder(c.r, toolLength, c.degrees);
        ASSERT_TRUE(a && b);
        CSolid* t = b.release();
        ASSERT_EQ(subtract ? a->Subtract(t, 0) : a->Unite(t, 0), 0) << Said(sink);
        const double expected = subtract ? target - common : target + tool - common;
        double volume = 0.0, area = 0.0;
        ASSERT_TRUE(MeasureSolidExactly(*a, volume, area, nullptr));
        EXPECT_NEAR(volume, expected, 5e-6 * expected);
        for (double chord : {0.5, 0.05}) EXPECT_NEAR(a->GetVolume(chord), volume, 1e-9 * volume) << chord;
    }
}

INSTANTIATE_TEST_SUITE_P(SolidBooleanCylinders, CrossingVolumesAreExact,
                         ::testing::Values(SCrossingCase{10, 100}, SCrossingCase{20, 100}, SCrossingCase{30, 100},
                                           SCrossingCase{60, 100}, SCrossingCase{90, 100}, SCrossingCase{10, 60},
                                           SCrossingCase{30, 60}, SCrossingCase{90, 60}));

// The benchmark's unequal crossing at 10 degrees (radius 100 and length
// 4000 minus radius 60 and length 3000, centred, the tool passing right
// through): the target less the endless cylinders' common volume. There
// OpenCASCADE's own volume reads 1.9e-3 over the true 113 253 771 mm3.
TEST(SolidBooleanCylinders, BenchmarkCrossingAt10DegreesIsExact)
{
    MessageCapture sink;
    auto a = CentredCylinder(100, 4000, 0.0);
    auto b = CentredCylinder(60, 3000, 10.0);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->Subtract(b.release(), 0), 0) << Said(sink);
    const double expected = kPi * 100 * 100 * 4000 - CrossingCommonAt(100, 60, 10);
    double volume = 0.0, area = 0.0;
    ASSERT_TRUE(MeasureSolidExactly(*a, volume, area, nullptr));
    EXPECT_NEAR(volume, expected, 5e-6 * expected);
    EXPECT_NEAR(expected, 113253771.01, 0.01);
}

// A lone cylinder's volume and area from its faces are the true ones, to
// how closely the side's spline follows its circle.
TEST(SolidBooleanCylinders, LoneCylinderIsExact)
{
    for (double r : {100.0, 5000.0}) {
        SCOPED_TRACE(r);
        auto c = Cylinder(r, 4 * r, CPoint3d(0, 0, 0));
        ASSERT_TRUE(c);
        double volume = 0.0, area = 0.0;
        ASSERT_TRUE(MeasureSolidExactly(*c, volume, area, nullptr));
        const double v = kPi * r * r * 4 * r, s = 2 * kPi * r * r + 2 * kPi * r * 4 * r;
        EXPECT_NEAR(volume, v, 5e-6 * v);
        EXPECT_NEAR(area, s, 5e-6 * s);
    }
}

namespace {

// Whether two faces hold the same cells, number for number.
::testing::AssertionResult SameCells(const CFace& a, const CFace& b)
{
    if (a.m_Cells.size() != b.m_Cells.size())
        return ::testing::AssertionFailure() << a.m_Cells.size() << " cells against " << b.m_Cells.size();
    for (size_t i = 0; i < a.m_Cells.size(); ++i) {
        const CQuadCell &x = a.m_Cells[i], &y = b.m_Cells[i];
        const CQuadVertex* const xv[4] = {&x.V0, &x.V1, &x.V2, &x.V3};
        const CQuadVertex* const yv[4] = {&y.V0, &y.V1, &y.V2, &y.V3};
        for (int k = 0; k < 4; ++k) {
            const CQuadVertex &p = *xv[k], &q = *yv[k];
            if (p.P.x != q.P.x || p.P.y != q.P.y || p.P.z != q.P.z || p.D.x != q.D.x || p.D.y != q.D.y ||
                p.D.z != q.D.z || p.s != q.s || p.t != q.t)
                return ::testing::AssertionFailure() << "cell " << i << " vertex " << k << " differs";
        }
        if (x.m_Cut != y.m_Cut || x.m_Area1 != y.m_Area1 || x.m_Area2 != y.m_Area2)
            return ::testing::AssertionFailure() << "cell " << i << " differs in its cut or areas";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// The result's cells, asked for again at the chord the Boolean cut them at
// (with or without texture coordinates), are kept as they are instead of
// being cut again, and they are exactly those a face with no cells of its
// own gets at that chord; at another chord they are made again.
TEST(SolidBooleanCylinders, ResultCellsAreThoseAFreshTessellationGives)
{
    MessageCapture sink;
    struct SAsk {
        double chord;
        int texture;
        bool kept;
    };
    const SAsk asks[] = {{0.5, 0, true}, {0.5, 1, true}, {0.3, 0, false}};
    for (const SCrossingCase c : {SCrossingCase{30, 100}, SCrossingCase{90, 100}, SCrossingCase{30, 60}})
        for (int subtract = 1; subtract >= 0; --subtract)
            for (const SAsk& ask : asks) {
                SCOPED_TRACE(::testing::Message() << c.degrees << " deg, r " << c.r << (subtract ? ", cut" : ", united")
                                                  << ", chord " << ask.chord << ", texture " << ask.texture);
                auto a = CentredCylinder(100.0, 4000.0, 0.0);
                auto b = CentredCylinder(c.r, 3000.0, c.degrees);
                ASSERT_TRUE(a && b);
                CSolid* t = b.release();
                ASSERT_EQ(subtract ? a->Subtract(t, 0) : a->Unite(t, 0), 0) << Said(sink);
                std::vector<const CQuadCell*> blocks;
                for (CSurface* f : a->m_Surface) blocks.push_back(f->m_Face.m_Cells.data());
                ASSERT_EQ(a->Tessellate(ask.chord, ask.texture), 0);
                for (size_t i = 0; i < a->m_Surface.size(); ++i) {
                    SCOPED_TRACE(i);
                    CSurface& f = *a->m_Surface[i];
                    EXPECT_EQ(f.m_Face.m_Cells.data() == blocks[i], ask.kept);
                    std::unique_ptr<CSurface> fresh(f.CloneWithoutCells());
                    ASSERT_TRUE(fresh);
                    ASSERT_EQ(fresh->BuildNet(ask.chord, ask.texture), 0);
                    EXPECT_TRUE(SameCells(f.m_Face, fresh->m_Face));
                }
            }
}

// Two equal cylinders of one length crossing at their middles at a shallow
// angle: the ellipse across the acute angle runs out over both sides' ends
// at the same points, where each side's end circle meets the other's, and
// there four faces meet (the two sides and their end discs).
TEST(SolidBooleanCylinders, EqualEndsMeetOnTheCrossingEllipse)
{
    const double L = 100, r = L / 8;
    for (double degrees : {5.0, 10.0}) {
        SCOPED_TRACE(degrees);
        auto a = CentredCylinder(r, L, 0.0), b = CentredCylinder(r, L, degrees);
        ASSERT_TRUE(a && b);
        std::vector<CPoint3d> corners;
        EqualCylinderCorners(*a->m_Surface[0], *b->m_Surface[0], corners);
        // On the bisector of the acute angle, at either end of either side.
        const double y = L / 2 * std::tan(degrees * kPi / 360.0), z = std::sqrt(r * r - y * y);
        const CPoint3d want[4] = {{L / 2, y, z}, {L / 2, y, -z}, {-L / 2, -y, z}, {-L / 2, -y, -z}};
        ASSERT_EQ(corners.size(), 4u);
        for (const CPoint3d& w : want) {
            double nearest = 1e300;
            for (const CPoint3d& c : corners) nearest = std::min(nearest, c.DistanceTo(w));
            EXPECT_LT(nearest, 1e-9 * L) << w.x << ", " << w.y << ", " << w.z;
        }
        // A longer tool leaves its ends beyond the target's: no such point.
        auto longer = CentredCylinder(r, 1.1 * L, degrees);
        ASSERT_TRUE(longer);
        corners.clear();
        EqualCylinderCorners(*a->m_Surface[0], *longer->m_Surface[0], corners);
        EXPECT_TRUE(corners.empty());
    }
}

// Those crossings cut and united: the lines of the four faces end on the
// one point, and the result closes on its faces' own edges. Found apart
// they missed each other by a thousandth of the radius and both operations
// were refused; at 5 degrees the lines of the sides also start where the
// sides touch, so their first points said nothing of how the sides cross.
// At 40 mm the ellipse's pieces cut short at the ends were single chords,
// and the tool's side kept the wrong piece. The sides of cylinders under
// 25 mm across stand on 16 spans of their circle, which take 2-6e-5 of a
// cylinder's volume off each side: that, not of the result, is the
// tolerance.
TEST(SolidBooleanCylinders, EqualCylindersOfOneLengthCrossAtShallowAngles)
{
    MessageCapture sink;
    for (double L : {40.0, 100.0})
        for (double degrees : {5.0, 10.0}) {
            const double r = L / 8, cylinder = kPi * r * r * L;
            const double common = FiniteCrossingCommon(r, r, L, L, degrees);
            for (int subtract = 1; subtract >= 0; --subtract) {
                SCOPED_TRACE(::testing::Message() << L << " mm at " << degrees
                                                  << (subtract ? " subtracted" : " united"));
                auto a = CentredCylinder(r, L, 0.0), b = CentredCylinder(r, L, degrees);
                ASSERT_TRUE(a && b);
                CSolid* t = b.release();
                ASSERT_EQ(subtract ? a->Subtract(t, 0) : a->Unite(t, 0), 0) << Said(sink);
                double volume = 0.0, area = 0.0;
                ASSERT_TRUE(MeasureSolidExactly(*a, volume, area, nullptr));
                EXPECT_NEAR(volume, subtract ? cylinder - common : 2 * cylinder - common, 5e-5 * cylinder);
            }
        }
}
