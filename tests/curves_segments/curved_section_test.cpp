// Plane sections of the curved segments and their drawing on a device
// context: crossings lie on both the curve and the plane, and the drawn
// chords follow the curve through the offset and scale.
#include "curves/pointlist/lineenv.h"
#include "curves/segments/arc.h"
#include "curves/segments/bezier.h"
#include "curves/segments/spline.h"
#include "geometry/plane.h"
#include "test_owner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

TEST(CurvedSection, SplineCircleCutByAPlane)
{
    CSpline circle(CPoint3d(0, 0, 0), 10, 0.01);
    CPoint3d* pts = nullptr;
    const int n = circle.PlaneSection(CPlane(1, 0, 0, -5), &pts);  // x = 5
    ASSERT_EQ(n, 2);
    std::vector<double> ys;
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(pts[i].x, 5, 1e-4);
        ys.push_back(pts[i].y);
    }
    std::sort(ys.begin(), ys.end());
    EXPECT_NEAR(ys[0], -std::sqrt(75.0), 0.01);
    EXPECT_NEAR(ys[1], std::sqrt(75.0), 0.01);
    std::free(pts);
    pts = nullptr;
    EXPECT_EQ(circle.PlaneSection(CPlane(1, 0, 0, -20), &pts), 0);
    std::free(pts);
}

TEST(CurvedSection, ArcCutByAPlaneInsideItsSpanOnly)
{
    TestOwner owner;
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(-10, 0, 0));
    arc.m_Sense = 0;  // the upper half
    owner.Add(&arc);
    CPoint3d* pts = nullptr;
    const int n = arc.PlaneSection(CPlane(1, 0, 0, -6), &pts);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(pts[0].x, 6, 1e-9);
    EXPECT_NEAR(pts[0].y, 8, 1e-9);
    std::free(pts);
    // A quarter, whose ends and centre fix its plane.
    TestOwner other;
    CArc quarter(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(0, 10, 0));
    quarter.m_Sense = 0;
    other.Add(&quarter);
    pts = nullptr;
    ASSERT_EQ(quarter.PlaneSection(CPlane(0, 1, 0, -6), &pts), 1);  // y = 6
    EXPECT_NEAR(pts[0].x, 8, 1e-9);
    std::free(pts);
}

class SegmentsDC : public CDrawDC {
public:
    void MoveTo(int x, int y) override { pts.push_back({x, y}); }
    void LineTo(int x, int y) override { pts.push_back({x, y}); }
    std::vector<std::pair<int, int>> pts;
};

TEST(CurvedSection, DrawingOnADeviceContext)
{
    TestOwner owner;
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(0, 10, 0));
    arc.m_Sense = 0;
    owner.Add(&arc);
    CBezierSpline bez({0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0});
    CSpline circle(CPoint3d(0, 0, 0), 10, 0.01);
    const CLinkLine* links[3] = {&arc, &bez, &circle};
    for (const CLinkLine* l : links) {
        SegmentsDC dc;
        l->Draw2D(&dc, 5, 5, 10, 10);
        ASSERT_GE(dc.pts.size(), 8u) << l->GetType();
        // Every drawn point is a curve point moved by (5, 5) and scaled by 10.
        for (const auto& p : dc.pts) {
            const CPoint3d q(p.first / 10.0 - 5, p.second / 10.0 - 5, 0);
            EXPECT_LT(l->DistanceToXY(q.x, q.y), 0.25) << l->GetType() << " " << p.first << "," << p.second;
        }
    }
}

}  // namespace

#include "curves/figures/fillet.h"

namespace {

TEST(CurvedSection, CrossingsWithAFilletArc)
{
    // A quarter fillet about (10, 0) from (5, 0) to (10, 5).
    const CFillet fillet(CPoint3d(10, 0, 0), CPoint3d(5, 0, 0), CPoint3d(10, 5, 0));
    TestOwner owner;
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(-10, 0, 0));
    arc.m_Sense = 0;  // the upper half
    owner.Add(&arc);
    CPoint3d* pts = nullptr;
    ASSERT_EQ(arc.CrossFillet(fillet, &pts), 1);
    EXPECT_NEAR(pts[0].x, 8.75, 1e-9);
    EXPECT_NEAR(pts[0].y, std::sqrt(100 - 8.75 * 8.75), 1e-9);
    std::free(pts);
    // A Bezier and a spline along y = 3 meet it once, at x = 10 - 4.
    CBezierSpline bez({0, 3, 0}, {4, 3, 0}, {8, 3, 0}, {12, 3, 0});
    pts = nullptr;
    ASSERT_EQ(bez.CrossFillet(fillet, &pts), 1);
    EXPECT_NEAR(pts[0].x, 6, 1e-6);
    std::free(pts);
    const CPoint3d line[3] = {{0, 3, 0}, {6, 3, 0}, {12, 3, 0}};
    CSpline s(line, 3);
    pts = nullptr;
    ASSERT_EQ(s.CrossFillet(fillet, &pts), 1);
    EXPECT_NEAR(pts[0].x, 6, 1e-6);
    std::free(pts);
}

}  // namespace

#include "geometry/selectprim.h"

namespace {

TEST(CurvedSection, ArcBoxHoldsTheBulgeNotTheCentre)
{
    TestOwner owner;
    CArc arc(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0), CPoint3d(-10, 0, 0));
    arc.m_Sense = 0;  // the upper half
    owner.Add(&arc);
    CBoundBox box;
    arc.GetBoundBox(box);
    EXPECT_NEAR(box.YMax, 10, 0.01);
    EXPECT_NEAR(box.YMin, 0, 1e-9);
    EXPECT_NEAR(box.XMin, -10, 1e-9);
    EXPECT_NEAR(box.XMax, 10, 1e-9);
}

}  // namespace
