// The surface commands of the 3D-lines page in the running program without
// a display: each pressed on the page and driven by clicks and its boxes on
// flat hand-made surfaces whose answers are known. Each result is one undo
// step; input that gives nothing adds nothing and says why. The client
// pixel (x, y) is the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/LineBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/curves/Lines3DPage.h"
#include "app/surfaces/Lines3DSurfaceCommands.h"
#include "app/surfaces/SurfaceEditBoxes.h"
#include "app/surfaces/SurfacePageBoxes.h"
#include "curves/figures/apoint3d.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "surfaces/freesurf.h"
#include "surfaces/net.h"
#include "view3d/window/View3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class Lines3DSurface : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        view->UpdatePickTolerance();
        page = GetLine3DModellPage();
        ASSERT_NE(page, nullptr);
        page->Activate();
    }
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        if (CPlaneBox* box = GetPlaneBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        if (CLineBox* box = GetLineBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    int Figures() { return static_cast<int>(doc->m_Figures.GetSize()); }
    CFigure* Last() { return Figures() ? static_cast<CFigure*>(doc->m_Figures[Figures() - 1]) : nullptr; }
    void ClickAt(double x, double y) { Click(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(600 - y))); }
    // A flat n x n surface over [x0, x1] x [y0, y1] at height z.
    CFreeSurface* AddFlat(double x0, double x1, double y0, double y1, double z, int n = 3)
    {
        auto* s = new CFreeSurface;
        s->Create(n, n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                s->GetNodeAt(i, j)->SetPoint(
                    CPoint3d(x0 + (x1 - x0) * i / (n - 1), y0 + (y1 - y0) * j / (n - 1), z));
        s->Rebuild(1);
        EXPECT_EQ(doc->AddFigure(s), 0);
        return s;
    }
    CCubSpline* AddSpline(std::vector<CPoint3d> pts)
    {
        auto* s = new CCubSpline(pts.data(), static_cast<int>(pts.size()));
        EXPECT_EQ(doc->AddFigure(s, 0), 0);
        return s;
    }
    void TypePlane(const char* text)
    {
        CPlaneBox* box = GetPlaneBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, text);
        box->ClickDlgButton(IDOK);
    }
    // The surface boxes answered with their own window (the whole grid).
    void AcceptSurfaceBoxes(int* count = nullptr)
    {
        SetModalBoxScript([count](CDialog& box) -> INT_PTR {
            if (!dynamic_cast<CSurfaceBox*>(&box)) return IDCANCEL;
            if (count) ++*count;
            box.ClickDlgButton(IDOK);
            return IDOK;
        });
    }
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> out;
        for (int i = 0; i < Figures(); ++i)
            if (auto* f = dynamic_cast<T*>(static_cast<CFigure*>(doc->m_Figures[i]))) out.push_back(f);
        return out;
    }
    // Every node of a spline.
    static std::vector<CPoint3d> Nodes(CCubSpline* s)
    {
        std::vector<CPoint3d> out;
        for (int i = 0; i < s->NodeCount(); ++i) out.push_back(*s->GetPoint(i));
        return out;
    }

    CLine3DModellPage* page = nullptr;
};

}  // namespace

// The buttons of the commands here are enabled with a document.
TEST_F(Lines3DSurface, ButtonsOfTheSurfaceCommands)
{
    for (UINT id : {1224u, 1513u, 1216u, 1217u, 1218u, 1197u, 1196u, 1622u, 1203u})
        EXPECT_TRUE(page->IsButtonEnabled(id)) << id;
    // "Params" (the equal-parameter lines of a surface) waits for a surface.
    EXPECT_FALSE(page->IsButtonEnabled(1033));
    AddFlat(0, 100, 0, 100, 0);
    EXPECT_TRUE(page->IsButtonEnabled(1033));
    page->Press(1033);
    EXPECT_EQ(Status(), "Укажите  пожалуйста, Поверхность.");
    page->Press(1216);
    EXPECT_EQ(Status(), "Укажите  пожалуйста, Поверхность.");
    page->Press(1217);
    EXPECT_EQ(Status(), "Укажите 1-ю Поверхность, пожалуйста.");
    EXPECT_TRUE(doc->CanRepeat());
}

// The foot of the normal from a typed point: one point figure, one undo
// step that takes it away again.
TEST_F(Lines3DSurface, NormalFromAPoint)
{
    AddFlat(100, 300, 100, 300, 0);
    const int steps = Steps(), figures = Figures();
    page->Press(1224);
    ClickAt(200, 200);
    TypePoint("150 250 80");
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* p = dynamic_cast<CAPoint3d*>(Last());
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->m_Point.x, 150, 1e-3);
    EXPECT_NEAR(p->m_Point.y, 250, 1e-3);
    EXPECT_NEAR(p->m_Point.z, 0, 1e-3);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
    // A click beside every surface asks for no point and adds nothing.
    page->Press(1224);
    ClickAt(600, 500);
    EXPECT_EQ(Figures(), figures);
}

// The section by a plane is a spline on the plane; a plane beside the
// surface adds nothing and says so.
TEST_F(Lines3DSurface, SectionByAPlane)
{
    AddFlat(100, 300, 100, 300, 0);
    const int steps = Steps(), figures = Figures();
    page->Press(1216);
    ClickAt(200, 200);
    TypePlane("1 0 0 -150");
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* spline = dynamic_cast<CCubSpline*>(Last());
    ASSERT_NE(spline, nullptr);
    ASSERT_GE(spline->NodeCount(), 2);
    for (const CPoint3d& q : Nodes(spline)) EXPECT_NEAR(q.x, 150, 1e-3);
    EXPECT_EQ(GetLines3DSurfaceMemory().sectionPlane.d, -150);

    MessageCapture capture;
    page->Press(1216);
    ClickAt(200, 200);
    TypePlane("1 0 0 -500");
    EXPECT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(capture.Saw("Линия пересечения не найдена."));
}

// Two surfaces crossing at x = 200: the crossing curve lies on both; two
// parallel surfaces give message 208 and nothing.
TEST_F(Lines3DSurface, CrossingOfTwoSurfaces)
{
    AddFlat(100, 300, 100, 300, 0);
    // Standing upright on the line x = 200.
    auto* upright = new CFreeSurface;
    upright->Create(3, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) upright->GetNodeAt(i, j)->SetPoint(CPoint3d(200, 50 + 150.0 * i, -50 + 50.0 * j));
    upright->Rebuild(1);
    ASSERT_EQ(doc->AddFigure(upright), 0);
    const int steps = Steps(), figures = Figures();
    int boxes = 0;
    AcceptSurfaceBoxes(&boxes);
    page->Press(1217);
    ClickAt(150, 250);
    EXPECT_EQ(Status(), "Укажите 2-ю Поверхность, пожалуйста.");
    ClickAt(200, 200);
    EXPECT_EQ(boxes, 2);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* curve = dynamic_cast<CCubSpline*>(Last());
    ASSERT_NE(curve, nullptr);
    for (const CPoint3d& q : Nodes(curve)) {
        EXPECT_NEAR(q.x, 200, 0.01);
        EXPECT_NEAR(q.z, 0, 0.01);
        EXPECT_GE(q.y, 100 - 0.01);
        EXPECT_LE(q.y, 300 + 0.01);
    }

    // Cancel in the first box keeps the command at its first pick.
    SetModalBoxScript([](CDialog&) -> INT_PTR { return IDCANCEL; });
    page->Press(1217);
    ClickAt(150, 250);
    EXPECT_EQ(Status(), "Укажите 1-ю Поверхность, пожалуйста.");
    EXPECT_EQ(Figures(), figures + 1);
}

TEST_F(Lines3DSurface, ParallelSurfacesHaveNoCrossing)
{
    AddFlat(100, 300, 100, 300, 0);
    AddFlat(120, 180, 120, 180, 100);
    const int steps = Steps(), figures = Figures();
    AcceptSurfaceBoxes();
    MessageCapture capture;
    page->Press(1217);
    ClickAt(250, 250);
    ClickAt(150, 150);
    EXPECT_EQ(Figures(), figures);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(capture.Saw("Линия пересечения не найдена."));
}

// A spline through the surface gives the point where it passes; a spline
// above it gives nothing and says so.
TEST_F(Lines3DSurface, SplineThroughASurface)
{
    AddFlat(100, 300, 100, 300, 0);
    AddSpline({CPoint3d(100, 100, -50), CPoint3d(160, 160, -20), CPoint3d(240, 240, 20), CPoint3d(300, 300, 50)});
    const int steps = Steps(), figures = Figures();
    page->Press(1513);
    ClickAt(120, 280);
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
    ClickAt(200, 200);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* p = dynamic_cast<CAPoint3d*>(Last());
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->m_Point.z, 0, 1e-3);
    EXPECT_NEAR(p->m_Point.x, p->m_Point.y, 0.5);
    EXPECT_NEAR(p->m_Point.x, 200, 5);

    AddSpline({CPoint3d(100, 150, 40), CPoint3d(200, 150, 60), CPoint3d(300, 150, 40)});
    MessageCapture capture;
    page->Press(1513);
    ClickAt(120, 280);
    ClickAt(250, 150);
    EXPECT_EQ(Figures(), figures + 2);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(capture.texts.size(), 1u);
}

// A wave crossing the surface three times gives three points, each on the
// surface and on the curve.
TEST_F(Lines3DSurface, CrossingsOfAWave)
{
    CFreeSurface* flat = AddFlat(0, 400, 0, 400, 0);
    std::vector<CPoint3d> pts;
    for (int i = 0; i <= 12; ++i) pts.emplace_back(20 + 30.0 * i, 200, 40 * std::sin(i * M_PI / 4 + 0.3));
    CCubSpline* wave = AddSpline(pts);
    const std::vector<CPoint3d> found = CurveSurfaceCrossings(*flat, *wave, 0.02);
    ASSERT_EQ(found.size(), 3u);
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].z, 0, 1e-3);
        EXPECT_NEAR(found[i].y, 200, 1e-3);
        if (i > 0) {
            EXPECT_GT(found[i].x, found[i - 1].x + 10);
        }
    }
}

// A polyline above the surface, picked after the surface, projected along
// -z: a polyline on the surface, one undo step, the selection emptied and
// the command armed again.
TEST_F(Lines3DSurface, ProjectionOntoASurface)
{
    AddFlat(100, 300, 100, 300, 0);
    AddLine({CPoint3d(150, 150, 50), CPoint3d(250, 150, 70), CPoint3d(250, 250, 60)});
    const int steps = Steps(), figures = Figures();
    page->Press(1218);
    ClickAt(120, 280);
    EXPECT_EQ(Status(), "Укажите Ломаную, пожалуйста.");
    ClickAt(200, 150);
    EXPECT_EQ(doc->GetNumSelection(), 1);
    CLineBox* box = GetLineBox();
    ASSERT_NE(box, nullptr);
    const CPoint3d point(0, 0, 0), down(0, 0, -1);
    box->Deliver(&point, &down);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* result = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(result, nullptr);
    ASSERT_GE(result->np(), 3);
    EXPECT_NEAR(result->GetPoint(0)->x, 150, 1e-3);
    EXPECT_NEAR(result->GetPoint(0)->y, 150, 1e-3);
    for (int i = 0; i < result->np(); ++i) EXPECT_NEAR(result->GetPoint(i)->z, 0, 1e-3);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_EQ(doc->work_function, &WorkProjectLines);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
}

// A net as the target: the polyline drops onto its cells.
TEST_F(Lines3DSurface, ProjectionOntoANet)
{
    auto* net = new CNet(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) net->P(j, i)->P = CPoint3d(100 + 100 * j, 100 + 100 * i, 20);
    net->RecomputeNormals();
    ASSERT_EQ(doc->AddFigure(net), 0);
    AddLine({CPoint3d(150, 200, 80), CPoint3d(250, 200, 90)});
    const int steps = Steps(), figures = Figures();
    page->Press(1218);
    ClickAt(120, 280);
    ClickAt(200, 200);
    const CPoint3d point(0, 0, 0), down(0, 0, -1);
    GetLineBox()->Deliver(&point, &down);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* result = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(result, nullptr);
    for (int i = 0; i < result->np(); ++i) EXPECT_NEAR(result->GetPoint(i)->z, 20, 1e-3);
}

// The edge nearest to the click becomes a spline along it.
TEST_F(Lines3DSurface, EdgeAsASpline)
{
    AddFlat(100, 300, 100, 300, 0);
    const int steps = Steps(), figures = Figures();
    page->Press(1197);
    EXPECT_EQ(Status(), "Укажите Кромку Поверхности, пожалуйста.");
    ClickAt(103, 200);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* spline = dynamic_cast<CCubSpline*>(Last());
    ASSERT_NE(spline, nullptr);
    for (const CPoint3d& q : Nodes(spline)) EXPECT_NEAR(q.x, 100, 1e-3);
}

// The commands without a button run as document commands: a straight line
// crossing the surface, and the point at typed parameters (the middle of a
// 3 x 3 grid is s = t = 2).
TEST_F(Lines3DSurface, LineCrossingAndPointAtParameters)
{
    AddFlat(100, 300, 100, 300, 10);
    const int steps = Steps(), figures = Figures();
    app->GetMainFrame()->RunCommand(cmd::kLinesSurfaceCommandBase + cmd::kLinesStraightSurface);
    ClickAt(200, 200);
    const CPoint3d from(120, 260, 100), dir(0, 0, -1);
    GetLineBox()->Deliver(&from, &dir);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* p = dynamic_cast<CAPoint3d*>(Last());
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->m_Point.x, 120, 1e-3);
    EXPECT_NEAR(p->m_Point.y, 260, 1e-3);
    EXPECT_NEAR(p->m_Point.z, 10, 1e-3);

    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CParameterST::IDC_S, "2");
        box.SetDlgItemText(CParameterST::IDC_T, "2.5");
        box.ClickDlgButton(IDOK);
        return IDOK;
    });
    app->GetMainFrame()->RunCommand(cmd::kLinesSurfaceCommandBase + cmd::kLinesSurfacePoint);
    ClickAt(200, 200);
    ASSERT_EQ(Figures(), figures + 2);
    EXPECT_EQ(Steps(), steps + 2);
    p = dynamic_cast<CAPoint3d*>(Last());
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->m_Point.x, 200, 1e-3);
    EXPECT_NEAR(p->m_Point.y, 250, 1e-3);
    EXPECT_EQ(GetLines3DSurfaceMemory().paramT, CString("2.5"));
}

// A line on a flat surface unwraps to the node parameter plane: the grid
// starts at (100, 100) with its parameters at 0, so every point moves by
// (-100, -100) and drops to z = 0.
TEST_F(Lines3DSurface, UnwrapALineLyingOnTheSurface)
{
    AddFlat(100, 300, 100, 300, 30);
    AddLine({CPoint3d(150, 200, 30), CPoint3d(250, 250, 30), CPoint3d(280, 120, 30)});
    const int steps = Steps(), figures = Figures();
    page->Press(1196);
    ClickAt(120, 280);
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
    ClickAt(200, 225);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* flat = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(flat, nullptr);
    ASSERT_EQ(flat->np(), 3);
    const CPoint3d expected[] = {CPoint3d(50, 100, 0), CPoint3d(150, 150, 0), CPoint3d(180, 20, 0)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(flat->GetPoint(i)->x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(flat->GetPoint(i)->y, expected[i].y, 1e-3) << i;
        EXPECT_NEAR(flat->GetPoint(i)->z, 0, 1e-9) << i;
    }
}

// On a solid the edge of the face nearest to the click is taken.
TEST_F(Lines3DSurface, EdgeOfASolidFace)
{
    CParametr* dx = doc->AddParam("dx", "200", nullptr, 0);
    CParametr* dy = doc->AddParam("dy", "200", nullptr, 0);
    CParametr* dz = doc->AddParam("dz", "50", nullptr, 0);
    ASSERT_TRUE(dx && dy && dz);
    auto* block = new CSolid;
    CPoint3d corner(100, 100, 0);
    ASSERT_EQ(block->CreateBlock(&corner, dx, dy, dz, 0), 0);
    ASSERT_EQ(doc->AddFigure(block), 0);
    const int steps = Steps(), figures = Figures();
    page->Press(1197);
    ClickAt(101, 200);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* spline = dynamic_cast<CCubSpline*>(Last());
    ASSERT_NE(spline, nullptr);
    for (const CPoint3d& q : Nodes(spline)) EXPECT_NEAR(q.x, 100, 1e-3);
}
