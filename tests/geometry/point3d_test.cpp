// Points and vectors: unit vectors, angles, tests, transforms and rotations
// against hand-computed values, and the degenerate inputs that must give the
// zero vector or a failure, never a NaN.
#include "geometry/line2p.h"
#include "geometry/point3d.h"
#include "geometry/selectprim.h"
#include "geometry/systemcoord.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr double kEps = 1e-9;

void ExpectPoint(const CPoint3d& p, double x, double y, double z, double eps = kEps)
{
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
    EXPECT_NEAR(p.z, z, eps);
}

bool Finite(const CPoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
}  // namespace

TEST(Point3d, NormalizeAndUnitVectors)
{
    CPoint3d p(3, 0, 4);
    EXPECT_EQ(p.Normalize(), 0);
    ExpectPoint(p, 0.6, 0, 0.8);

    CPoint3d tiny(1e-7, 0, 0);
    EXPECT_EQ(tiny.Normalize(), 1);
    EXPECT_EQ(tiny, CPoint3d());

    CPoint3d u;
    u.SetUnitDirection({1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(u, CPoint3d());
    EXPECT_EQ(u.SetUnitDirectionLen(nullptr, &p), 0.0);
    EXPECT_DOUBLE_EQ(u.SetUnitDirectionLen(CPoint3d(0, 0, 0), CPoint3d(0, 2, 0)), 2.0);
    ExpectPoint(u, 0, 1, 0);

    EXPECT_EQ(u.SetUnitCross({1, 0, 0}, {2, 0, 0}), 1);
    EXPECT_EQ(u, CPoint3d());
    EXPECT_EQ(u.SetUnitCross({2, 0, 0}, {0, 3, 0}), 0);
    ExpectPoint(u, 0, 0, 1);

    CPoint3d m(0, 0, 0);
    m.MirrorZNormalized();
    EXPECT_EQ(m, CPoint3d());
    CPoint3d n(0, 3, 4);
    n.MirrorZNormalized();
    ExpectPoint(n, 0, 0.6, -0.8);
}

TEST(Point3d, NormalOfTwoLines)
{
    CPoint3d n(9, 9, 9);
    EXPECT_EQ(n.SetNormalOf2Lines({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}), 1);
    EXPECT_EQ(n, CPoint3d(9, 9, 9));  // a degenerate line leaves it unchanged
    EXPECT_EQ(n.SetNormalOf2Lines({0, 0, 0}, {5, 0, 0}, {1, 1, 1}, {3, 1, 1}), 1);
    EXPECT_EQ(n, CPoint3d());  // parallel lines give the zero vector
    EXPECT_EQ(n.SetNormalOf2Lines({0, 0, 0}, {5, 0, 0}, {1, 1, 1}, {1, 4, 1}), 0);
    ExpectPoint(n, 0, 0, 1);
}

TEST(Point3d, AnglesClampAndNeverNaN)
{
    CPoint3d x(1, 0, 0);
    EXPECT_NEAR(x.AngleTo({-1, 0, 0}), M_PI, kEps);
    // A dot product that rounds just below -1 is still pi, not NaN.
    CPoint3d a(1.0000000000000002, 0, 0);
    EXPECT_NEAR(a.AngleTo({-1, 0, 0}), M_PI, kEps);
    EXPECT_NEAR(a.AngleTo(a), 0.0, 1e-7);
    EXPECT_EQ(CPoint3d(0.0001, 0.0002, 0).AngleTo(x), 0.0);

    EXPECT_EQ(x.IsSameDirection({0, 1, 0}), 0);
    EXPECT_EQ(x.IsSameDirection({0.1, 1, 0}), 1);
    EXPECT_EQ(x.IsParallel({-1, 0, 0}, 1e-4), 1);
    EXPECT_EQ(CPoint3d(1.0000000000000002, 0, 0).IsParallel({1, 0, 0}, 1e-4), 1);
    EXPECT_EQ(x.IsParallel({0, 1, 0}, 1e-4), 0);

    EXPECT_EQ(x.SideOfPlaneOf({1, 0, 0}, {2, 0, 0}), 2);
    EXPECT_EQ(CPoint3d(0, 0, 1).SideOfPlaneOf({1, 0, 0}, {0, 1, 0}), 0);
    EXPECT_EQ(CPoint3d(0, 0, -1).SideOfPlaneOf({1, 0, 0}, {0, 1, 0}), 1);

    CPoint3d dir;
    dir.SetAngles(M_PI / 2, 0);
    ExpectPoint(dir, 0, 1, 0);
    dir.SetAngles(0, M_PI / 2);
    ExpectPoint(dir, 0, 0, 1);
}

TEST(Point3d, SignedAngle)
{
    CPoint3d n(7, 7, 7);
    EXPECT_NEAR(n.SignedAngle({1, 0, 0}, {0, 1, 0}), M_PI / 2, kEps);
    ExpectPoint(n, 0, 0, 1);
    EXPECT_NEAR(n.SignedAngle({0, 1, 0}, {1, 0, 0}), M_PI / 2, kEps);
    ExpectPoint(n, 0, 0, -1);

    n = {7, 7, 7};
    EXPECT_EQ(n.SignedAngle({1, 0, 0}, {1, 0, 0}), 0.0);
    EXPECT_EQ(n, CPoint3d(7, 7, 7));

    // Opposite directions: the plane comes from a perpendicular of a.
    double angle = n.SignedAngle({1, 0, 0}, {-1, 0, 0});
    EXPECT_NEAR(std::fabs(angle), M_PI, kEps);
    EXPECT_TRUE(Finite(n));
    EXPECT_NEAR(n.Length(), 1.0, kEps);

    // A zero direction fails quietly.
    n = {7, 7, 7};
    EXPECT_EQ(n.SignedAngle({0, 0, 0}, {1, 0, 0}), 0.0);
    EXPECT_TRUE(Finite(n));
}

TEST(Point3d, TurnAngles)
{
    CPoint3d axis;
    double rot = 9, tilt = 9;
    // From X to Y: a quarter turn about Z, no tilt.
    axis.TurnAngles({1, 0, 0}, {0, 1, 0}, rot, tilt);
    EXPECT_NEAR(rot, M_PI / 2, 1e-9);
    EXPECT_NEAR(tilt, 0.0, 1e-7);
    // From X to a direction raised 30 degrees above X: no turn, a tilt of 30.
    CPoint3d b(std::cos(M_PI / 6), 0, std::sin(M_PI / 6));
    axis.TurnAngles({1, 0, 0}, b, rot, tilt);
    EXPECT_NEAR(rot, 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(tilt), M_PI / 6, 1e-7);
    EXPECT_TRUE(std::isfinite(rot) && std::isfinite(tilt));
    // Straight up has no plan direction to turn: no angles at all, not a
    // quarter turn read off two zero plan vectors.
    for (const CPoint3d& other : {CPoint3d(0, 0, 1), CPoint3d(1, 0, 0), CPoint3d(0, 0, -1)}) {
        rot = tilt = 9;
        axis.TurnAngles({0, 0, 1}, other, rot, tilt);
        EXPECT_EQ(rot, 0.0);
        EXPECT_EQ(tilt, 0.0);
    }
}

TEST(Point3d, Perpendicular)
{
    CPoint3d out;
    EXPECT_EQ(CPoint3d(1, 0, 0).GetPerpendicular(out), 0);
    ExpectPoint(out, 0, 1, 0);
    EXPECT_EQ(CPoint3d(0, 0, 1).GetPerpendicular(out), 0);
    ExpectPoint(out, 1, 0, 0);
    CPoint3d keep(5, 5, 5);
    EXPECT_EQ(CPoint3d(0, 0, 0).GetPerpendicular(keep), 1);
    EXPECT_EQ(keep, CPoint3d(5, 5, 5));
    // For a unit d: unit(e - (e.d) d), e = world X.
    CPoint3d d(0, 1, 1);
    d.Normalize();
    EXPECT_EQ(d.GetPerpendicular(out), 0);
    ExpectPoint(out, 1, 0, 0);
    CPoint3d d2(0.6, 0.8, 0);
    EXPECT_EQ(d2.GetPerpendicular(out), 0);
    ExpectPoint(out, 0.8, -0.6, 0);
}

TEST(Point3d, Distances)
{
    CPoint3d p(0, 5, 0);
    EXPECT_NEAR(p.DistToLine({-1, 0, 0}, {4, 0, 0}), 5.0, kEps);
    EXPECT_NEAR(p.DistToLine({1, 1, 0}, {1, 1, 0}), Distance3d(p, {1, 1, 0}), kEps);
    EXPECT_NEAR(p.DistToLineDir({0, 0, 0}, {0, 0, 7}), 5.0, kEps);
    EXPECT_NEAR(p.DistToLineDir({0, 1, 0}, {0, 0, 0}), 4.0, kEps);
    EXPECT_EQ(p.DistanceTo(nullptr), 0.0);
    EXPECT_NEAR(p.DistanceTo(CPoint3d(3, 1, 0)), 5.0, kEps);
    EXPECT_NEAR(VectorLength(2, 3, 6), 7.0, kEps);
}

TEST(Point3d, ArithmeticInPlace)
{
    CPoint3d p(1, 2, 3);
    p.ScaleAbout({1, 2, 3}, 1, 1, 1);
    EXPECT_EQ(p, CPoint3d(1, 2, 3));
    p.ScaleAbout({0, 0, 0}, 2, 3, -1);
    EXPECT_EQ(p, CPoint3d(2, 6, -3));
    p.MoveBy({1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(p, CPoint3d(2, 6, -3));
    p.MoveBy({0, 0, 0}, {1, -1, 3});
    ExpectPoint(p, 3, 5, 0);
    CPoint3d avg;
    avg.SetAverage4({0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 8});
    EXPECT_EQ(avg, CPoint3d(2, 2, 2));

    CPoint3d q(0.5, 0, 7);
    EXPECT_EQ(q.OffsetFromLine2d(1, {0, 0, 0}, {2, 0, 0}), 0);
    ExpectPoint(q, 0.5, 1, 7);  // positive t moves to the left
    EXPECT_EQ(q.OffsetFromLine2d(1, {3, 3, 0}, {3, 3, 9}), 1);
    ExpectPoint(q, 0.5, 1, 7);

    LINE_2P line({0, 0, 0}, {0, 2, 0});  // normal (-1, 0)
    CPoint3d out;
    q.OffsetByLineNormal(line, 2, out);
    ExpectPoint(out, -1.5, 1, 7);
}

TEST(Point3d, PositionTests)
{
    CPoint3d p(1, 1, 1);
    const double box[6] = {0, 1, 0, 2, 1, 1};
    EXPECT_EQ(p.IsInBox(box), 1);
    CBoundBox bb;
    EXPECT_EQ(p.IsInBox(bb), 0);
    EXPECT_EQ(p.IsInRect2d({2, 2, 0}, {1, 0, 9}), 1);
    EXPECT_EQ(p.IsInRect2d({2, 2, 0}, {1.5, 0, 9}), 0);

    EXPECT_EQ(CPoint3d(5, 1, 0).ProjectsOntoSegment({0, 0, 0}, {10, 0, 0}), 1);
    EXPECT_EQ(CPoint3d(10.0005, 1, 0).ProjectsOntoSegment({0, 0, 0}, {10, 0, 0}), 1);
    EXPECT_EQ(CPoint3d(10.005, 1, 0).ProjectsOntoSegment({0, 0, 0}, {10, 0, 0}), 0);
    EXPECT_EQ(CPoint3d(10.005, 1, 0).ProjectsOntoSegmentLoose({0, 0, 0}, {10, 0, 0}), 1);
    EXPECT_EQ(CPoint3d(-3, 1, 0).ProjectsOntoSegment({0, 0, 0}, {10, 0, 0}), 0);
    EXPECT_EQ(CPoint3d(50, 1, 0).ProjectsOntoSegment({2, 2, 2}, {2, 2, 2}), 1);
}

TEST(Point3d, TransformsAreInverse)
{
    CSystemCoord cs;
    ASSERT_EQ(cs.SetFrom3Points({1, 2, 3}, {1, 3, 3}, {0, 2, 3}), 0);
    // X = (0, 1, 0), Z = X x (-1, 0, 0) = (0, 0, 1), Y = Z x X = (-1, 0, 0).
    ExpectPoint(cs.m_AxisY, -1, 0, 0);
    CPoint3d p(4, 6, 8);
    p.ToLocal(cs);
    ExpectPoint(p, 4, -3, 5);
    p.ToWorld(cs);
    ExpectPoint(p, 4, 6, 8);

    CPoint3d d(0, 3, 0);
    EXPECT_EQ(d.DirToLocal(cs), 0);
    ExpectPoint(d, 1, 0, 0);
    EXPECT_EQ(d.DirToWorld(cs), 0);
    ExpectPoint(d, 0, 1, 0);
    CPoint3d z;
    EXPECT_EQ(z.DirToWorld(cs), 1);
}

TEST(Point3d, Rotations)
{
    CPoint3d p(1, 0, 0);
    p.RotateAboutLine({0, 0, 0}, {0, 0, 1}, M_PI / 2);
    ExpectPoint(p, 0, 1, 0);
    // Right-handed about the axis direction, through a point off the origin.
    CPoint3d q(2, 1, 5);
    q.RotateAboutAxis({1, 1, 0}, {0, 0, 2}, M_PI);
    ExpectPoint(q, 0, 1, 5);
    CPoint3d r(0, 1, 0);
    r.RotateAboutAxis({0, 0, 0}, {1, 0, 0}, M_PI / 2);
    ExpectPoint(r, 0, 0, 1);
    // Coinciding axis points change nothing.
    CPoint3d s(3, 4, 5);
    s.RotateAboutLine({1, 1, 1}, {1, 1, 1}, 1.0);
    EXPECT_EQ(s, CPoint3d(3, 4, 5));
    CPoint3d d(1, 0, 0);
    d.RotateDirAboutLine({5, 5, 5}, {5, 5, 6}, M_PI / 2);
    ExpectPoint(d, 0, 1, 0);
}

TEST(Point3d, ParseReadsBothDecimalSeparatorsAndRejectsText)
{
    CPoint3d p(9, 9, 9);
    char t1[] = "1.5";
    EXPECT_EQ(p.Parse(t1), 0);
    EXPECT_EQ(p, CPoint3d(1.5, 0, 0));
    char t2[] = " 1,25\t-2,5  3e2 ";
    EXPECT_EQ(p.Parse(t2), 0);
    EXPECT_EQ(p, CPoint3d(1.25, -2.5, 300));
    char t3[] = "";
    EXPECT_EQ(p.Parse(t3), 0);
    EXPECT_EQ(p, CPoint3d());
    p = {9, 9, 9};
    EXPECT_EQ(p.Parse(nullptr), 0);
    EXPECT_EQ(p, CPoint3d(9, 9, 9));
    for (const char* bad : {"1 abc 3", "1 2x 3", "1.2.3", "nan", "1 inf", "1e999", "1,2,3"}) {
        char buf[32];
        std::strcpy(buf, bad);
        EXPECT_EQ(p.Parse(buf), 1) << bad;
        EXPECT_EQ(p, CPoint3d(9, 9, 9)) << bad;
    }
}

TEST(Point3d, ParseParametricCutsAt179Characters)
{
    std::string text = "1 2";
    text += std::string(176, ' ');  // 179 characters so far
    text += "7";                     // the 180th is dropped
    CPoint3d p;
    EXPECT_EQ(p.ParseParametric(text.c_str()), 0);
    EXPECT_EQ(p, CPoint3d(1, 2, 0));
    EXPECT_EQ(p.ParseParametric("1 2 x"), 1);
}

TEST(Point3d, TextLines)
{
    CMemFile file;
    CPoint3d(1, 2, 3).WriteText("P", &file);
    CPoint3d(1, -2, 3).WriteTextPlain(&file);
    CPoint3d().WriteText("none", nullptr);
    std::string got(file.Data().begin(), file.Data().end());
    EXPECT_EQ(got, "P     1.0000,     2.0000,     3.0000,\r\n"
                   "     1.0000    -2.0000     3.0000\r\n");
}

#include "geometry/report.h"
#include "geometry/textfunc.h"
#include "geometry/viewbridge.h"

namespace {

// A stand-in view: the matrix turns by 90 degrees about Z; perspective views
// "project" by doubling x and y.
struct FakeView {
    bool perspective = false;
    double m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
const FakeView* AsFake(const CView3d* v) { return reinterpret_cast<const FakeView*>(v); }

int g_Errors = 0;
void CountError(const char*) { ++g_Errors; }

int EvalWithParams(const char* expr, double* value)
{
    if (std::strcmp(expr, "W") == 0) {
        *value = 600;
        return 0;
    }
    if (std::strcmp(expr, "bad") == 0) return 1;
    return 2;  // plain number: no parameter of that name
}

}  // namespace

TEST(Point3d, ProjectionThroughTheViewHooks)
{
    ViewProjectionHooks hooks;
    hooks.isView3d = [](const CView3d*) { return true; };
    hooks.isPerspective = [](const CView3d* v) { return AsFake(v)->perspective; };
    hooks.project = [](const CView3d*, const CPoint3d& p, CPoint3d& out) { out = {2 * p.x, 2 * p.y, 0}; };
    hooks.viewMatrix = [](const CView3d* v) { return static_cast<const double*>(AsFake(v)->m); };
    ViewProjectionHooks saved = GetViewProjectionHooks();
    SetViewProjectionHooks(hooks);

    FakeView fv;
    const CView3d* view = reinterpret_cast<const CView3d*>(&fv);
    CPoint3d p(1, 0, 0), out;
    p.ProjectToView(view, out);
    ExpectPoint(out, 0, 1, 0);  // turned into the view axes
    CPoint3d back = out;
    back.FromViewAxes(view);
    ExpectPoint(back, 1, 0, 0);
    const double a[2] = {-0.5, 1.5}, b[2] = {0.5, 0.5};
    EXPECT_EQ(p.IsInViewRectParallel(a, b, view), 1);
    EXPECT_EQ(p.IsInViewRectParallel(b, a, view), 1);
    fv.perspective = true;
    p.ProjectToView(view, out);
    ExpectPoint(out, 2, 0, 0);
    EXPECT_EQ(p.IsInViewRect(a, b, view), 0);

    g_Errors = 0;
    GeoMessageHandler old = SetGeoMessageHandler(CountError);
    out = {7, 7, 7};
    p.ProjectToView(nullptr, out);
    EXPECT_EQ(out, CPoint3d(7, 7, 7));
    EXPECT_EQ(g_Errors, 1);
    SetGeoMessageHandler(old);
    SetViewProjectionHooks(saved);
}

TEST(Point3d, ParseParametricUsesTheDocumentsParameters)
{
    SetParamEvaluator(EvalWithParams);
    CPoint3d p;
    EXPECT_EQ(p.ParseParametric("W 2,5 -1"), 0);
    EXPECT_EQ(p, CPoint3d(600, 2.5, -1));
    EXPECT_EQ(p.ParseParametric("1 bad 3"), 1);
    EXPECT_EQ(p, CPoint3d(600, 2.5, -1));
    SetParamEvaluator(nullptr);
    EXPECT_EQ(p.ParseParametric("W 0 0"), 1);  // no document: plain numbers only
}
