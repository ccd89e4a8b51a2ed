// Arcs and splines inside the real sketch chain: fillets trim the arc's
// drawn extent to the tangent points, and splitting or solving the chain
// keeps the curved segments whole.
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/spline.h"
#include "sketch/linksketch.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TEST(SketchArc, FilletsTrimTheArcBetweenTheirTangentPoints)
{
    MessageCapture cap;
    CLinkSketch sketch;
    auto* in = new CLinkLine(CPoint3d(-10, 0, 0), CPoint3d(0, 0, 0));
    auto* arc = new CArc(CPoint3d(0, 5, 0), CPoint3d(0, 0, 0), CPoint3d(5, 5, 0));
    arc->m_Sense = 0;  // from the bottom round to the right-hand side
    auto* out = new CLinkLine(CPoint3d(5, 5, 0), CPoint3d(5, 15, 0));
    sketch.AddLink(in);
    sketch.AddLink(arc);
    sketch.AddLink(out);
    const double full = arc->GetLength();
    EXPECT_NEAR(full, M_PI * 5 / 2, 0.01);
    // The arc arrives at (5, 5) going straight up; turn the next straight
    // away so that the vertex is a real corner.
    out->SetPoint(1, CPoint3d(15, 12, 0));
    ASSERT_EQ(sketch.MakeFillet(1, 1.0), 0);
    const CFillet* f = sketch.FindFillet(arc);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(arc->m_fillet2, 1);
    EXPECT_NEAR(std::hypot(f->m_Start.x - 0, f->m_Start.y - 5), 5, 1e-6);
    // The arc now ends at the fillet's tangent point.
    std::unique_ptr<CLine> pts(arc->Approximate(0.01));
    ASSERT_GE(pts->np(), 5);
    EXPECT_LT(Distance3d(*pts->GetPoint(pts->np() - 1), f->m_Start), 1e-6);
    EXPECT_LT(arc->GetLength(), full);
    EXPECT_EQ(sketch.Solve(nullptr), 0);
}

TEST(SketchArc, SplittingASplineInTheChainKeepsItsShape)
{
    CLinkSketch sketch;
    const CPoint3d pts[4] = {{0, 0, 0}, {3, 2, 0}, {6, 0, 0}, {9, -2, 0}};
    auto* spline = new CSpline(pts, 4);
    auto* line = new CLinkLine(CPoint3d(9, -2, 0), CPoint3d(12, 5, 0));
    sketch.AddLink(spline);
    sketch.AddLink(line);
    const double length = spline->GetLength();
    CPoint3d mid;
    ASSERT_EQ(spline->PointAtLength(length / 2, mid), 0);
    ASSERT_EQ(sketch.SplitLinkAt(0, mid), 0);
    ASSERT_EQ(sketch.GetLinkCount(), 3);
    EXPECT_NEAR(sketch.GetLink(0)->GetLength() + sketch.GetLink(1)->GetLength(), length, 0.02);
    EXPECT_LT(Distance3d(sketch.GetLink(0)->PointXYZ(sketch.GetLink(0)->GetPointCount() - 1),
                         sketch.GetLink(1)->PointXYZ(0)),
              1e-9);
}

}  // namespace

namespace {

TEST(SketchArc, FilletAfterASplineTrimsItsDrawing)
{
    MessageCapture cap;
    CLinkSketch sketch;
    const CPoint3d pts[4] = {{-3, 12, 0}, {-1, 8, 0}, {-0.2, 4, 0}, {0, 0, 0}};
    auto* spline = new CSpline(pts, 4);
    auto* line = new CLinkLine(CPoint3d(0, 0, 0), CPoint3d(10, 0, 0));
    sketch.AddLink(spline);
    sketch.AddLink(line);
    ASSERT_EQ(sketch.MakeFillet(0, 1.5), 0);
    const CFillet* f = sketch.FindFillet(spline);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(spline->m_fillet2, 1);
    std::unique_ptr<CLine> drawn(spline->Approximate(0.01));
    ASSERT_NE(drawn, nullptr);
    ASSERT_GE(drawn->np(), 2);
    EXPECT_LT(Distance3d(*drawn->GetPoint(drawn->np() - 1), f->m_Start), 1e-6);
    EXPECT_LT(Distance3d(*drawn->GetPoint(0), pts[0]), 1e-9);
    EXPECT_TRUE(cap.texts.empty());
}

}  // namespace
