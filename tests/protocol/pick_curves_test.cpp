// Picking fillets, radii and crossings of real polyline figures in a
// document, through a view that projects as the 3D view does: the view's
// axes in parallel projection, so the cursor's view point and the figures'
// projections are measured in one space.
#include "protocol_scene.h"

#include "curves/figures/linefig.h"
#include "platform/messages.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace protocoltest;

namespace {

void InstallViewAxesProjection()
{
    ViewProjectionHooks h;
    h.isView3d = [](const CView3d* v) { return v != nullptr; };
    h.isPerspective = [](const CView3d*) { return false; };
    h.project = [](const CView3d* v, const CPoint3d& p, CPoint3d& out) {
        if (!v) return;
        out = p;
        out.ToViewAxes(FromView(v)->m_ViewMatrix);
    };
    h.viewMatrix = [](const CView3d* v) -> const double* { return v ? FromView(v)->m_ViewMatrix : nullptr; };
    SetViewProjectionHooks(h);
}

class CurvePicking : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallViewAxesProjection();
        hooks.Attach(&view);
        SetInteractionHooks(&hooks);
        doc.AddLayerByName("0");
        doc.m_ShowLocalCS = 0;
    }
    void TearDown() override
    {
        SetInteractionHooks(nullptr);
        SetViewProjectionHooks(ViewProjectionHooks());
    }
    // A parallel view along the given axes; the view rectangle is centred
    // on the origin and one unit a pixel.
    void Look(const CPoint3d& X, const CPoint3d& Y)
    {
        view.SetViewAxes(X, Y);
        view.SetViewBox(-400, 400, -300, 300);
        view.CaptureMatrices(-20000, 200000);
    }
    // The cursor over a world point.
    void CursorOver(const CPoint3d& world)
    {
        CPoint3d q = world;
        q.ToViewAxes(view.m_ViewMatrix);
        view.m_DownPos[0] = static_cast<int>(std::lround(q.x + 400));
        view.m_DownPos[1] = static_cast<int>(std::lround(300 - q.y));
    }
    CLineFig* AddPolyline(std::initializer_list<CPoint3d> pts)
    {
        std::vector<CPoint3d> v(pts);
        auto* f = new CLineFig(v.data(), static_cast<int>(v.size()));
        EXPECT_EQ(doc.AddFigure(f), 0);
        return f;
    }
    static CSelectPrim Vertex(int index)
    {
        CSelectPrim p;
        p.Index = index;
        p.Kind = 10;
        return p;
    }
    static void ExpectPoint(const CPoint3d& p, double x, double y, double z, double tol = 1e-9)
    {
        EXPECT_NEAR(p.x, x, tol);
        EXPECT_NEAR(p.y, y, tol);
        EXPECT_NEAR(p.z, z, tol);
    }
    CView3d* V() { return AsView(&view); }

    MessageCapture capture;
    PickView view;
    RecordingInteraction hooks;
    CVexoDoc doc;
};

}  // namespace

// Two filleted corners that coincide in plan and differ only in height: a
// front view tells them apart, a plan measure could not.
TEST_F(CurvePicking, FilletsAndRadiiAreMeasuredInTheView)
{
    Look(CPoint3d(1, 0, 0), CPoint3d(0, 0, 1));
    CLineFig* low = AddPolyline({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}});
    CLineFig* high = AddPolyline({{0, 0, 200}, {100, 0, 200}, {100, 0, 300}});
    const CSelectPrim corner = Vertex(1);
    ASSERT_EQ(low->MakeFillet("10", &corner), 0);
    ASSERT_EQ(high->MakeFillet("10", &corner), 0);
    ExpectPoint(high->m_Fillets[0].m_Center, 90, 0, 210);

    // On the high arc, 45 degrees round from its centre.
    const double s = 10 / std::sqrt(2.0);
    CursorOver(CPoint3d(90 + s, 0, 210 - s));
    int index = 7;
    EXPECT_EQ(doc.PickFillet(V(), &index, 0xFFFFFFFF), high);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(hooks.flashedCircles.size(), 1u);
    ExpectPoint(hooks.flashedCircles[0].first, 90, 0, 210);
    EXPECT_NEAR(hooks.flashedCircles[0].second, 10, 1e-9);

    // The radius pick hands over a record the polyline answers.
    CSelectPrim prim;
    ASSERT_EQ(doc.PickRadius(V(), &prim, 0xFFFFFFFF), 0);
    EXPECT_EQ(prim.ID, high->m_ID);
    CRadiusData circle;
    ASSERT_EQ(doc.GetRadiusOfPrim(&prim, &circle), 0);
    ExpectPoint(circle.m_Center, 90, 0, 210);
    EXPECT_NEAR(circle.m_Radius, 10, 1e-9);
    ASSERT_EQ(hooks.flashedCircles.size(), 2u);

    // Over the low corner the low fillet wins.
    CursorOver(CPoint3d(90 + s, 0, 10 - s));
    EXPECT_EQ(doc.PickFillet(V(), &index, 0xFFFFFFFF), low);

    // Without fillets nothing is found.
    low->DeleteFillet(0);
    high->DeleteFillet(0);
    EXPECT_EQ(doc.PickFillet(V(), &index, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(capture.messages.back().text, "Радиус не найден!");
}

TEST_F(CurvePicking, IntersectionOfTwoPolylines)
{
    Look(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
    // A rising and falling polyline (its peak raised in z) over a flat one:
    // they cross at (-100, 0) and (100, 0).
    AddPolyline({{-200, -100, 0}, {0, 100, 20}, {200, -100, 0}});
    CLineFig* flat = AddPolyline({{-300, 0, 0}, {300, 0, 0}});
    CPoint3d p;
    CursorOver(CPoint3d(-90, 5, 0));
    ASSERT_EQ(doc.PickIntersectionPoint(V(), &p), 0);
    // Halfway up the rising segment: z 10.
    ExpectPoint(p, -100, 0, 10);
    CursorOver(CPoint3d(90, 5, 0));
    ASSERT_EQ(doc.PickIntersectionPoint(V(), &p), 0);
    ExpectPoint(p, 100, 0, 10);

    flat->Move(CPoint3d(0, 1, 0), 250);
    p = CPoint3d(1, 2, 3);
    EXPECT_EQ(doc.PickIntersectionPoint(V(), &p), 1);
    EXPECT_EQ(capture.messages.back().text, "Нет пересечения");
    ExpectPoint(p, 1, 2, 3);
}
