// Booleans of one set of scenes drawn at every size the kernel answers for,
// from a thousandth of a millimetre to a kilometre, against OpenCASCADE's
// exact Booleans: blocks overlapping by half (flush and not), a hole
// through a plate, cylinders crossing at shallow and steep angles with
// equal and unequal radii. Every operation either gives the true volume
// (the oracle's for the blocks and the plate), measured on its faces, which
// must close on their own edges, or is refused with a message and leaves
// its target as it was; past either end of the range it must be refused.
//
// VEXO_SCALES_VERBOSE=1 prints every operation and its outcome;
// VEXO_SCALES_ONLY=<words> runs the scenes whose name holds the words.
#include "crossing_volume.h"
#include "occt_oracle.h"

#include "solids/solid.h"
#include "solids/solid_measure.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VEXO_SCALES_SAMPLE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_SCALES_SAMPLE 1
#endif
#endif
#ifndef VEXO_SCALES_SAMPLE
#define VEXO_SCALES_SAMPLE 0
#endif

namespace {

constexpr double kPi = std::numbers::pi;

CParametr Param(const char* name, double value) { return CParametr(0, name, value, FormatString("%.17g", value)); }

OracleShape Block(double x, double y, double z, double dx, double dy, double dz)
{
    OracleShape s;
    s.kind = OracleShape::kBlock;
    s.x = x, s.y = y, s.z = z, s.dx = dx, s.dy = dy, s.dz = dz;
    return s;
}

OracleShape Cylinder(double x, double y, double z, int axis, double d, double h)
{
    OracleShape s;
    s.kind = OracleShape::kCylinder;
    s.x = x, s.y = y, s.z = z, s.axis = axis, s.d = d, s.h = h;
    return s;
}

// A turn about the Z axis through the origin.
OracleTurn AboutZ(double degrees)
{
    OracleTurn t;
    t.angle = degrees * kPi / 180.0;
    return t;
}

std::unique_ptr<CSolid> BuildOurs(const OracleShape& s, const OracleTurn& turn)
{
    auto solid = std::make_unique<CSolid>();
    CPoint3d at(s.x, s.y, s.z);
    if (s.kind == OracleShape::kBlock) {
        CParametr dx = Param("dx", s.dx), dy = Param("dy", s.dy), dz = Param("dz", s.dz);
        if (solid->CreateBlock(&at, &dx, &dy, &dz, 0)) return nullptr;
    } else {
        CParametr d = Param("d", s.d), h = Param("h", s.h);
        if (solid->CreateCylinder(&at, &d, &h, 0)) return nullptr;
        // Built up +Z and turned onto its axis about its base, as the
        // oracle's cylinder runs.
        if (s.axis == 0) solid->Rotate(at, at + CPoint3d(0, 1, 0), kPi / 2);
        else if (s.axis == 1) solid->Rotate(at, at + CPoint3d(1, 0, 0), -kPi / 2);
    }
    if (turn.angle != 0.0) {
        const CPoint3d pivot(turn.pivot[0], turn.pivot[1], turn.pivot[2]);
        solid->Rotate(pivot, pivot + CPoint3d(turn.axis[0], turn.axis[1], turn.axis[2]), turn.angle);
    }
    return solid;
}

// The solid's volume from its mesh. The mesh's own lengths are fixed, so a
// copy is measured at a scene size of about 100 mm, scaled there by a power
// of two (which leaves every coordinate's digits as they are), at the
// oracle test's chord; NaN when it cannot be meshed.
double MeshVolume(const CSolid& s, double size)
{
    const int exponent = static_cast<int>(std::lround(std::log2(100.0 / size)));
    CSolid copy(s);
    const double k = std::ldexp(1.0, exponent);
    copy.Scale(CPoint3d(0, 0, 0), k, k, k);
    if (copy.Tessellate(0.01, 1) != 0) return std::nan("");
    return std::ldexp(copy.GetVolume(0.01), -3 * exponent);
}

// The solid's volume from its faces' own geometry (what the reports read);
// a scene under 100 mm is measured on a copy scaled up by a power of two to
// about that size, as the reports measure small solids. A larger one is
// measured as it is: a copy scaled down rebuilds its faces smaller, and a
// cap's opened centre, measured against the fixed lengths, opens further.
// NaN when the faces cannot be measured so.
double ExactVolume(const CSolid& s, double size)
{
    const int exponent = std::max(0, static_cast<int>(std::lround(std::log2(100.0 / size))));
    CSolid copy(s);
    const double k = std::ldexp(1.0, exponent);
    copy.Scale(CPoint3d(0, 0, 0), k, k, k);
    double volume = 0.0, area = 0.0;
    if (!MeasureSolidExactly(copy, volume, area, nullptr)) return std::nan("");
    return std::ldexp(volume, -3 * exponent);
}

// A scene of size L: its name, its two shapes, the second one's turn.
struct SceneCase {
    std::string name;
    OracleShape a, b;
    OracleTurn turnB;
    bool hasCylinder = false;
    // Crossing cylinders: the angle (degrees) and the tool's radius over
    // the target's; 0 for the other scenes.
    double degrees = 0.0, ratio = 0.0;
};

std::vector<SceneCase> ScenesOfSize(double L, bool sample)
{
    std::vector<SceneCase> out;
    out.push_back({"blocks overlapping by half, flush", Block(0, 0, 0, L, L, L), Block(L / 2, 0, 0, L, L, L), {}, false});
    out.push_back({"blocks overlapping by half", Block(0, 0, 0, L, L, L), Block(L / 2, L / 4, L / 4, L, L / 2, L / 2), {},
                   false});
    out.push_back({"hole through a plate", Block(0, 0, 0, L, L, L / 4), Cylinder(L / 2, L / 2, -L / 8, 2, L / 4, L / 2),
                   {}, true});
    // Two cylinders along X through the origin, the second turned about Z.
    const std::vector<double> angles = sample ? std::vector<double>{90} : std::vector<double>{5, 10, 20, 30, 60, 90};
    for (double angle : angles)
        for (double ratio : {1.0, 0.6}) {
            char name[96];
            std::snprintf(name, sizeof name, "cylinders crossing at %g degrees, radii %s", angle,
                          ratio == 1.0 ? "equal" : "3:5");
            out.push_back({name, Cylinder(-L / 2, 0, 0, 0, L / 4, L), Cylinder(-L / 2, 0, 0, 0, ratio * L / 4, L),
                           AboutZ(angle), true, angle, ratio});
        }
    return out;
}

bool Verbose() { return std::getenv("VEXO_SCALES_VERBOSE") != nullptr; }

// The volume's tolerance: blocks are exact up to rounding; a cylinder's side
// stands on a cubic spline through points of its circle, whose spans fall
// inside the circle by up to 4.4e-6 of the radius (at 31 spans), which
// takes 3-4e-6 off a crossing's volume.
double Allowed(const SceneCase& c, double L, double reference)
{
    if (!c.hasCylinder) return 1e-9 * L * L * L;
    return 5e-6 * std::fabs(reference);
}

// The oracle's answer for the scene at size L, worked at about 100 mm and
// scaled back. Its modeller holds lengths to a fixed 1e-7 mm: at 0.001 mm
// the tool of the 5-degree 3:5 crossing comes within that of the target's
// side and the oracle gave the target back whole, 56 % over the true
// volume, while ours (0.0314 L^3 = the target less the tool, bar the tips
// of the tool's ends) was right. A power of two leaves every coordinate's
// digits as they are.
OracleResult OracleAtWorkingSize(const SceneCase& c, bool subtract, double L)
{
    const int exponent = static_cast<int>(std::lround(std::log2(100.0 / L)));
    const double k = std::ldexp(1.0, exponent);
    auto scaled = [k](OracleShape s) {
        s.x *= k, s.y *= k, s.z *= k, s.dx *= k, s.dy *= k, s.dz *= k, s.d *= k, s.h *= k;
        return s;
    };
    OracleTurn turn = c.turnB;
    for (double& p : turn.pivot) p *= k;
    OracleResult r = OracleBooleanChainTurned({scaled(c.a), scaled(c.b)}, {OracleTurn(), turn}, {subtract});
    r.volume = std::ldexp(r.volume, -3 * exponent);
    r.area = std::ldexp(r.area, -2 * exponent);
    return r;
}

// The common volume of two endless cylinders of radii R >= r whose axes
// cross at the angle: 8 / sin(angle) times the integral of sqrt(r^2 - x^2)
// sqrt(R^2 - x^2) over [0, r], with x = r sin(u) (Simpson's rule, exact to
// rounding on the smooth integrand).
double CrossingCommon(double R, double r, double degrees)
{
    const int n = 2000;
    const double h = kPi / 2 / n;
    auto f = [&](double u) {
        const double c = std::cos(u), s = std::sin(u);
        return r * r * c * c * std::sqrt(R * R - r * r * s * s);
    };
    double sum = f(0.0) + f(kPi / 2);
    for (int k = 1; k < n; ++k) sum += f(k * h) * (k % 2 ? 4.0 : 2.0);
    return 8.0 * sum * h / 3.0 / std::sin(degrees * kPi / 180.0);
}

// The true volume of a crossing of cylinders at any angle (the ends of
// each cutting into the other at shallow ones); NaN for the other scenes.
// The oracle's answer is checked against it: at 30 degrees and radii 3:5
// it reads 6e-4 over it at every size, at 10 degrees 3:5 up to 8e-5, and
// ours is right.
double AnalyticVolume(const SceneCase& c, bool subtract, double L)
{
    if (!(c.degrees > 0.0)) return std::nan("");
    const double R = L / 8, r = c.ratio * L / 8;
    const double common = FiniteCrossingCommon(R, r, L, L, c.degrees);
    const double a = kPi * R * R * L, b = kPi * r * r * L;
    return subtract ? a - common : a + b - common;
}

// One operation at one size: what the kernel gave, or why it refused.
struct Outcome {
    bool refused = false;
    std::string message;
    std::string fault;  // empty when right
    // The volume's error against the reference (the true volume where it
    // is known, else the oracle's), relative; NaN when refused.
    double error = std::nan("");
    // The oracle's error against the true volume, where that is known.
    double oracleError = std::nan("");
};

Outcome RunOne(const SceneCase& c, bool subtract, double L)
{
    Outcome out;
    MessageCapture sink;
    const OracleResult oracle = OracleAtWorkingSize(c, subtract, L);
    auto target = BuildOurs(c.a, OracleTurn());
    auto tool = BuildOurs(c.b, c.turnB);
    if (!target || !tool) {
        out.fault = "our solids not built: " + (sink.texts.empty() ? std::string("no message") : sink.texts[0]);
        return out;
    }
    CSolid before(*target);
    const int faces = target->GetSurfaceCount();
    sink.texts.clear();
    const int result = subtract ? target->Subtract(tool.get(), 0) : target->Unite(tool.get(), 0);
    if (result != 0) {
        out.refused = true;
        for (const std::string& t : sink.texts) out.message += (out.message.empty() ? "" : " | ") + t;
        const double was = MeshVolume(before, L), now = MeshVolume(*target, L);
        if (sink.texts.empty()) out.fault = "refused without a message";
        else if (faces != target->GetSurfaceCount() || !(std::fabs(now - was) <= 1e-9 * std::fabs(was)))
            out.fault = "refused but changed its target: faces " + std::to_string(faces) + " -> " +
                        std::to_string(target->GetSurfaceCount()) + ", volume " + std::to_string(was) + " -> " +
                        std::to_string(now);
        return out;
    }
    tool.release();  // the solid keeps its tool
    if (!oracle.ok) {
        out.fault = "the oracle failed: " + oracle.error;
        return out;
    }
    // Where the true volume is known it is the reference, and the oracle is
    // held to it too.
    double reference = oracle.volume;
    const double analytic = AnalyticVolume(c, subtract, L);
    if (!std::isnan(analytic)) {
        out.oracleError = (oracle.volume - analytic) / analytic;
        reference = analytic;
    }
    const double ours = ExactVolume(*target, L);
    if (std::isnan(ours)) {
        // Faces that part by more than the measure's closure allows: an open
        // skin given as success, which the reports would read on its cells
        // (a few thousandths short at shallow crossings). Never right.
        char text[200];
        std::snprintf(text, sizeof text, "success with an open skin: its faces do not close (on its cells %.9g, "
                      "the %s %.9g)", MeshVolume(*target, L), std::isnan(analytic) ? "oracle's" : "true", reference);
        out.fault = text;
        return out;
    }
    out.error = (ours - reference) / reference;
    if (!(std::fabs(ours - reference) <= Allowed(c, L, reference))) {
        char text[200];
        std::snprintf(text, sizeof text, "volume %.9g, the %s %.9g (off by %.3g of it)", ours,
                      std::isnan(analytic) ? "oracle's" : "true", reference, out.error);
        out.fault = text;
    }
    return out;
}

// The sizes: the scenes' largest side, a decade apart.
const double kSizes[] = {1e-3, 1e-2, 1e-1, 1, 10, 100, 1e3, 1e4, 1e5, 1e6};

// Results known to be off by more than the tolerance, by the sizes and the
// scenes they are seen at, with how far off they may be: each is printed
// on every run; one further off, or anything else that goes wrong, fails.
// Each is ours, read against the true volume where it is known.
struct SKnownInexact {
    double from, to;    // sizes
    const char* scene;  // part of the scene's name
    double bound;       // relative
};
const SKnownInexact kKnownInexact[] = {
    // Cylinders under 25 mm across (radii up to 12.5 mm): their sides stand
    // on 16 spans of the circle (the chord's count has a floor, not a share
    // of the radius), 2-6e-5 short.
    // Equal ones crossing at 5 degrees, the tool subtracted: the target's
    // remainder is a tenth of it, and the sides' shortfall, 2-6e-5 of a
    // cylinder, comes to 2e-4 of that (at 1 m, on 31 spans, 1e-5).
    {1e-3, 100.0, "cylinders crossing at 5 degrees, radii equal -", 3e-4},
    {1e-3, 100.0, "cylinders crossing", 1e-4},
    {1e-2, 1.0, "hole through a plate +", 5e-5},
    // From 1 m on: 5e-6 to 2e-5.
    {1e3, 1e6, "cylinders crossing", 1e-4},
};

const SKnownInexact* KnownInexact(double L, const std::string& name)
{
    for (const SKnownInexact& k : kKnownInexact)
        if (L >= k.from * 0.999 && L <= k.to * 1.001 && name.find(k.scene) != std::string::npos)
            return &k;
    return nullptr;
}

// What the kernel refuses inside its range, by "size name op", with the
// first line of its message. Every other refusal fails the test; one of
// these that goes right now is printed (take it off the list). Left are
// the subtractions of equal cylinders crossing at 5 degrees under 20 mm
// (worked on a copy scaled up, with sides on 16 spans), shallow crossings
// of unequal radii whose end discs cut the other's side, and the largest
// size; a tool under 0.001 mm across is refused by the size range.
struct SKnownRefusal {
    const char* label;
    const char* message;
};
const SKnownRefusal kKnownRefused[] = {
    {"0.001 hole through a plate -", "Размер тела вне допустимого диапазона (от 0.001 до 1000000 мм)!"},
    {"0.001 hole through a plate +", "Размер тела вне допустимого диапазона (от 0.001 до 1000000 мм)!"},
    {"0.001 cylinders crossing at 5 degrees, radii equal -", "Результат операции получается незамкнутым!"},
    {"0.001 cylinders crossing at 5 degrees, radii equal +", "Результат операции получается незамкнутым!"},
    {"0.001 cylinders crossing at 10 degrees, radii 3:5 -", "Результат операции получается незамкнутым!"},
    {"0.001 cylinders crossing at 10 degrees, radii 3:5 +", "Результат операции получается незамкнутым!"},
    {"0.01 cylinders crossing at 5 degrees, radii equal -", "Результат операции получается незамкнутым!"},
    {"0.01 cylinders crossing at 10 degrees, radii 3:5 -", "Результат операции получается незамкнутым!"},
    {"0.01 cylinders crossing at 10 degrees, radii 3:5 +", "Результат операции получается незамкнутым!"},
    {"0.1 cylinders crossing at 5 degrees, radii equal -", "Результат операции получается незамкнутым!"},
    {"0.1 cylinders crossing at 10 degrees, radii 3:5 -", "Результат операции получается незамкнутым!"},
    {"0.1 cylinders crossing at 10 degrees, radii 3:5 +", "Результат операции получается незамкнутым!"},
    {"1 cylinders crossing at 5 degrees, radii equal -", "Результат операции получается незамкнутым!"},
    {"1 cylinders crossing at 10 degrees, radii 3:5 -", "Результат операции получается незамкнутым!"},
    {"1 cylinders crossing at 10 degrees, radii 3:5 +", "Результат операции получается незамкнутым!"},
    {"10 cylinders crossing at 5 degrees, radii equal -", "Результат операции получается незамкнутым!"},
    {"10 cylinders crossing at 10 degrees, radii 3:5 -", "Результат операции получается незамкнутым!"},
    {"10 cylinders crossing at 10 degrees, radii 3:5 +", "Результат операции получается незамкнутым!"},
    {"1e+06 cylinders crossing at 5 degrees, radii equal -", "Результат операции получается незамкнутым!"},
    {"1e+06 cylinders crossing at 5 degrees, radii equal +", "Результат операции получается незамкнутым!"},
    {"1e+06 cylinders crossing at 5 degrees, radii 3:5 -", "Результат операции получается незамкнутым!"},
};

// At 1e6 mm the crossings of cylinders come out open in some runs and right
// in others (the kernel's choices there depend on where its pieces lie in
// memory): any of them may be refused so.
const SKnownRefusal kLargestCrossing = {"", "Результат операции получается незамкнутым!"};

const SKnownRefusal* KnownRefusal(const std::string& label)
{
    for (const SKnownRefusal& k : kKnownRefused)
        if (label == k.label) return &k;
    if (label.rfind("1e+06 cylinders crossing", 0) == 0) return &kLargestCrossing;
    return nullptr;
}

class ScenesAtEverySize : public ::testing::TestWithParam<double> {};

TEST_P(ScenesAtEverySize, AgreeOrRefuse)
{
    const double L = GetParam();
#if VEXO_SCALES_SAMPLE
    // Under the sanitizers the right angle at the smallest size and at a
    // metre (the kernel's scaled path and its own); one size costs half a
    // minute there, 1e5 mm three. The release build runs the whole set.
    const bool sample = true;
    const long decade = std::lround(std::log10(L));
    if (decade != -3 && decade != 3) GTEST_SKIP() << "two sizes under the sanitizers";
#else
    const bool sample = false;
#endif
    const char* only = std::getenv("VEXO_SCALES_ONLY");
    for (const SceneCase& c : ScenesOfSize(L, sample))
        for (bool subtract : {true, false}) {
            if (only && c.name.find(only) == std::string::npos) continue;
            char label[160];
            std::snprintf(label, sizeof label, "%g %s %c", L, c.name.c_str(), subtract ? '-' : '+');
            const Outcome out = RunOne(c, subtract, L);
            if (Verbose())
                std::printf("%-60s %s%s\n", label, out.refused ? ("refused: " + out.message + " ").c_str() : "",
                            out.fault.empty() ? "ok" : out.fault.c_str());
            const std::string scene = c.name + (subtract ? " -" : " +");
            const SKnownInexact* inexact = std::isnan(out.error) ? nullptr : KnownInexact(L, scene);
            if (!out.fault.empty() && inexact) {
                EXPECT_LE(std::fabs(out.error), inexact->bound) << label << ": " << out.fault;
                std::printf("known inexact: %s: %s\n", label, out.fault.c_str());
                continue;
            }
            // The oracle against the true volume: within a millionth of it
            // on equal radii, 1e-6 to 2e-5 on 3:5 depending on the size it
            // is worked at, 4-6e-4 over at 30 degrees 3:5 and up to 8e-5
            // at 10 degrees 3:5.
            if (!std::isnan(out.oracleError) && !(std::fabs(out.oracleError) <= 1e-6)) {
                std::printf("the oracle is off the true volume: %s: by %.3g\n", label, out.oracleError);
                const bool known = c.name.find("30 degrees, radii 3:5") != std::string::npos;
                const bool shallow = c.name.find("10 degrees, radii 3:5") != std::string::npos;
                EXPECT_LE(std::fabs(out.oracleError), known ? 1e-3 : shallow ? 1e-4 : 3e-5) << label;
            }
            EXPECT_TRUE(out.fault.empty()) << label << ": " << out.fault;
            const SKnownRefusal* known = KnownRefusal(label);
            if (out.refused && out.fault.empty()) {
                EXPECT_TRUE(known) << label << " refused: " << out.message;
                if (known) {
                    EXPECT_EQ(out.message.rfind(known->message, 0), 0u) << label << " refused: " << out.message;
                }
            } else if (known && out.fault.empty()) {
                std::printf("%s is listed as refused and goes right now: take it off the list\n", label);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(SolidBooleanScales, ScenesAtEverySize, ::testing::ValuesIn(kSizes));

// The finite cylinders' common volume against what is known of it: where
// the ends lie clear of the crossing (30 degrees on at these lengths) it is
// the endless cylinders' one; at right angles and radii equal, the
// Steinmetz solid's 16/3 R^3; and it grows as the angle closes, to the
// whole of the thinner cylinder at nought.
TEST(SolidBooleanScales, CrossingVolumeOfFiniteCylinders)
{
    const double L = 100, R = L / 8;
    for (double ratio : {1.0, 0.6})
        for (double degrees : {30.0, 45.0, 60.0, 90.0}) {
            const double r = ratio * R;
            EXPECT_NEAR(FiniteCrossingCommon(R, r, L, L, degrees), CrossingCommon(R, r, degrees),
                        1e-9 * CrossingCommon(R, r, degrees))
                << ratio << " at " << degrees;
        }
    EXPECT_NEAR(FiniteCrossingCommon(R, R, L, L, 90), 16.0 / 3.0 * R * R * R, 1e-9 * R * R * R);
    double last = 0.0;
    for (double degrees : {60.0, 30.0, 20.0, 10.0, 5.0, 1.0, 0.01}) {
        const double v = FiniteCrossingCommon(R, 0.6 * R, L, L, degrees);
        EXPECT_GT(v, last) << degrees;
        last = v;
    }
    const double thinner = kPi * 0.36 * R * R * L;
    EXPECT_NEAR(last, thinner, 1e-3 * thinner);
}

// Lone primitives at the ends of the range: built, with their volume.
TEST(SolidBooleanScales, LoneShapesAtEveryScale)
{
    MessageCapture sink;
    for (double L : kSizes) {
        SCOPED_TRACE(L);
        auto block = BuildOurs(Block(0, 0, 0, L, L, L), OracleTurn());
        ASSERT_TRUE(block);
        EXPECT_NEAR(MeshVolume(*block, L), L * L * L, 1e-9 * L * L * L);
        auto cylinder = BuildOurs(Cylinder(0, 0, 0, 2, L / 4, L), OracleTurn());
        ASSERT_TRUE(cylinder) << (sink.texts.empty() ? "no message" : sink.texts[0]);
        const double exact = kPi * L * L * L / 64;
        EXPECT_NEAR(MeshVolume(*cylinder, L), exact, 2e-3 * exact);
        // On its faces: the side's circle on 16 spans or more, the caps'
        // never coarser (a cap under 2 mm across had 8 spans, 4e-4 short).
        EXPECT_NEAR(ExactVolume(*cylinder, L), exact, 1e-4 * exact);
    }
}

// A through hole drilled into a plate's top at every size: the plate less
// the hole's cylinder. The hole is drilled at the kernel's working size, as
// the Booleans cut: 0.01 and 0.1 mm plates were refused, a 1e6 mm plate's
// circles outgrew their point lists.
TEST(SolidBooleanScales, DrilledThroughHoleAtEveryScale)
{
    constexpr DWORD kTopFace = (1u << 16) | 1u;
    for (double L : kSizes) {
#if VEXO_SCALES_SAMPLE
        if (L > 1e3) continue;  // the largest plates' holes in the release build only
#endif
        SCOPED_TRACE(L);
        MessageCapture sink;
        auto plate = BuildOurs(Block(0, 0, 0, L, L, L / 4), OracleTurn());
        ASSERT_TRUE(plate);
        CSurface* top = plate->GetSurfaceById(kTopFace);
        ASSERT_TRUE(top);
        CSystemCoord cs;
        // A face of 1e-3 mm has no plane frame a hole could be placed in:
        // the hole step refuses before it drills.
        if (top->GetPlaneCS(&cs) != 0) {
            EXPECT_LT(L, 2e-3);
            continue;
        }
        CPoint3d centre(L / 2, L / 2, L / 4);
        centre.ToLocal(cs);
        const double r = L / 8, before = MeshVolume(*plate, L);
        const int faces = plate->GetSurfaceCount();
        sink.texts.clear();
        ASSERT_EQ(plate->DrillHole(top, &centre, r, L / 4, 1, 0), 0) << (sink.texts.empty() ? "" : sink.texts[0]);
        EXPECT_TRUE(sink.texts.empty()) << sink.texts[0];
        EXPECT_EQ(plate->GetSurfaceCount(), faces + 1);
        // The wall's circles are splines through points on the circle.
        const double exact = L * L * L / 4 - kPi * r * r * L / 4;
        EXPECT_NEAR(MeshVolume(*plate, L), exact, 1e-5 * exact) << "was " << before;
        // Read as the reports read it: a small solid is measured at the
        // kernel's working size too, its cells no longer a fifth short.
        EXPECT_NEAR(plate->GetVolume(L / 100), exact, 1e-5 * exact);
        if (Verbose()) std::printf("%g drilled hole: volume %.9g, exact %.9g\n", L, MeshVolume(*plate, L), exact);
    }
}

// Scaling a solid with a cut face keeps its shape: a plate with a hole
// scaled by an eighth, by three and by a power of two up has its volume
// times the factor cubed (the cut's trim lines once stayed behind and the
// plate lost a sixth of its volume).
TEST(SolidBooleanScales, ScaledCutSolidKeepsItsShape)
{
    MessageCapture sink;
    auto plate = BuildOurs(Block(0, 0, 0, 1000, 1000, 250), OracleTurn());
    auto hole = BuildOurs(Cylinder(500, 500, -125, 2, 250, 500), OracleTurn());
    ASSERT_TRUE(plate && hole);
    ASSERT_EQ(plate->Subtract(hole.release(), 0), 0);
    CSolid copy(*plate);
    ASSERT_EQ(copy.Tessellate(0.1, 1), 0);
    const double volume = copy.GetVolume(0.1);
    for (double k : {0.125, 3.0, 8.0}) {
        SCOPED_TRACE(k);
        CSolid scaled(*plate);
        scaled.Scale(CPoint3d(0, 0, 0), k, k, k);
        ASSERT_EQ(scaled.Tessellate(0.1 * k, 1), 0);
        EXPECT_NEAR(scaled.GetVolume(0.1 * k), volume * k * k * k, 1e-4 * volume * k * k * k);
    }
}

// Past the range's ends a Boolean is refused with a message and changes
// nothing.
TEST(SolidBooleanScales, OutsideTheRangeIsRefused)
{
    for (double L : {1e-4, 5e6}) {
        SCOPED_TRACE(L);
        MessageCapture sink;
        auto target = BuildOurs(Block(0, 0, 0, L, L, L), OracleTurn());
        auto tool = BuildOurs(Block(L / 2, L / 4, L / 4, L, L / 2, L / 2), OracleTurn());
        ASSERT_TRUE(target && tool);
        const int faces = target->GetSurfaceCount();
        sink.texts.clear();
        EXPECT_NE(target->Subtract(tool.get(), 0), 0);
        EXPECT_EQ(sink.texts.size(), 1u);
        EXPECT_EQ(target->GetSurfaceCount(), faces);
        EXPECT_TRUE(target->m_Tools.empty());
    }
}

}  // namespace
