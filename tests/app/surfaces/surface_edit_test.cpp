// The surfaces page's editing commands in the running program without a
// display: each driven by clicks as the user gives them, each change one
// undo step (none when nothing changed), and the punch, rounding and
// equal-parameter line dialogs with their builders. The view looks straight
// down Z with the client pixel (x, y) at the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/MoveKnotsBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/surfaces/SurfaceEditBoxes.h"
#include "app/surfaces/SurfaceEditCommands.h"
#include "app/surfaces/SurfacePage.h"
#include "app/surfaces/SurfacePageBoxes.h"
#include "curves/figures/cubspline.h"
#include "document/undo.h"
#include "geometry/geomfunc.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "surfaces/freesurf.h"
#include "surfaces/net.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

class SurfaceEdit : public AppViewTest {
protected:
    void TearDown() override
    {
        SetDistBoxScript(nullptr);
        SetModalBoxScript(nullptr);
        if (CPlaneBox* box = GetPlaneBox()) box->ShowWindow(SW_HIDE);
        for (int mode : {1, 2, 3})
            if (CMoveKnotsBox* box = GetSurfaceKnotsBox(mode); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    CSurfaceModellPage* Page()
    {
        CMainFrame* frame = app->GetMainFrame();
        for (int i = 0; i < frame->m_wndTabBar.GetTabCount(); ++i)
            if (auto* page = dynamic_cast<CSurfaceModellPage*>(frame->m_wndTabBar.GetPage(i))) return page;
        return nullptr;
    }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    void ClickAt(double x, double y) { Click(static_cast<int>(x), static_cast<int>(600 - y)); }
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* f = dynamic_cast<T*>(doc->Get_Figure_by_index(i))) out.push_back(f);
        return out;
    }
    // A flat n x m grid in z = 0 from (x0, y0) with the given steps; s runs
    // along x, t along y, so the normals point up.
    CFreeSurface* AddFlat(int n, int m, double x0 = 100, double y0 = 100, double dx = 200, double dy = 200)
    {
        auto* s = new CFreeSurface;
        s->Create(n, m);
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i) s->GetNodeAt(i, j)->SetPoint(CPoint3d(x0 + i * dx, y0 + j * dy, 0));
        s->Rebuild(1);
        EXPECT_EQ(doc->AddFigure(s), 0);
        return s;
    }
    CFreeSurface* OnlySurface()
    {
        auto all = All<CFreeSurface>();
        return all.size() == 1 ? all[0] : nullptr;
    }
    CNet* AddNet(int np, int nl, double y0)
    {
        auto* net = new CNet(np, nl);
        for (int i = 0; i < nl; ++i)
            for (int j = 0; j < np; ++j) net->P(j, i)->P = CPoint3d(100 + j * 100.0, y0 + i * 40.0, 0);
        net->RecomputeNormals();
        EXPECT_EQ(doc->AddFigure(net), 0);
        return net;
    }
    double MaxX(CSurface* s)
    {
        double m = -1e300;
        for (int k = 0; k < s->m_np * s->m_nl; ++k) m = std::max(m, s->GetNode(k)->x);
        return m;
    }
};

}  // namespace

// The buttons of the editing commands follow their commands: a surface
// enables them, the dialogs' buttons are always there, and the commands
// that need what the program does not have stay disabled.
TEST_F(SurfaceEdit, ButtonsFollowTheirCommands)
{
    CSurfaceModellPage* page = Page();
    ASSERT_NE(page, nullptr);
    page->UpdateButtons();
    const UINT onSurface[] = {1409, 1130, 1400, 1624, 1737, 1444, 1291, 1403};
    for (UINT id : onSurface) EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    for (UINT id : {1235u, 1226u, 1305u, 1762u, 1763u}) EXPECT_TRUE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_FALSE(page->GetDlgItem(1222)->IsWindowEnabled());
    AddFlat(3, 3);
    page->UpdateButtons();
    for (UINT id : onSurface) EXPECT_TRUE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    // The rounding needs a second surface.
    EXPECT_FALSE(page->GetDlgItem(1222)->IsWindowEnabled());
    AddFlat(2, 2, 600, 100, 100, 100);
    page->UpdateButtons();
    EXPECT_TRUE(page->GetDlgItem(1222)->IsWindowEnabled());
    // Unfolding and the texture test wait for a solid.
    for (UINT id : {1196u, 1402u}) EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    auto* mesh = new CSolid;
    mesh->MakeCellBox(10, 10, 10);
    ASSERT_EQ(doc->AddFigure(mesh), 0);
    page->UpdateButtons();
    for (UINT id : {1196u, 1402u}) EXPECT_TRUE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
}

// "Revers" and "UnTrim": a click on the surface changes it with one undo
// step that brings it back; a click that finds no surface ends without a
// step.
TEST_F(SurfaceEdit, ReverseAndUnTrimAreUndoable)
{
    const int none = Steps();
    CmdSurfaceReverse(doc);
    ClickAt(750, 50);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Steps(), none);
    AddFlat(3, 3);
    const int steps = Steps();
    Page()->Press(1291);
    EXPECT_EQ(Status(), "Укажите  пожалуйста, Поверхность.");
    ClickAt(150, 150);
    ASSERT_NE(OnlySurface(), nullptr);
    EXPECT_EQ(OnlySurface()->m_Flip, 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, nullptr);
    doc->GetUndo()->Undo();
    EXPECT_EQ(OnlySurface()->m_Flip, 0);
    const int afterUndo = Steps();

    CFreeSurface* s = OnlySurface();
    ASSERT_EQ(s->CutHole(CPoint3d(300, 300, 0), CPoint3d(0, 0, 1), 50), 0);
    ASSERT_FALSE(s->m_Cutout.empty());
    Page()->Press(1403);
    ClickAt(150, 150);
    EXPECT_TRUE(OnlySurface()->m_Cutout.empty());
    EXPECT_EQ(Steps(), afterUndo + 1);
    doc->GetUndo()->Undo();
    EXPECT_FALSE(OnlySurface()->m_Cutout.empty());
}

// "Extend" grows the surface across the border nearest to the click by the
// typed distance, which is kept; Cancel changes nothing.
TEST_F(SurfaceEdit, ExtendGrowsTheNearestBorder)
{
    AddFlat(3, 3);
    const int steps = Steps();
    SetDistBoxScript([](CDistBox& box) -> INT_PTR {
        box.m_Text = "25";
        return IDOK;
    });
    Page()->Press(1130);
    ClickAt(300, 495);
    CFreeSurface* s = OnlySurface();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->m_nl, 4);
    for (int i = 0; i < s->m_np; ++i) EXPECT_NEAR(s->GetNodeAt(i, 3)->y, 525.0, 1e-6) << i;
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(GetSurfaceEditValues().extendText, CString("25"));

    SetDistBoxScript([](CDistBox&) -> INT_PTR { return IDCANCEL; });
    Page()->Press(1130);
    ClickAt(495, 300);
    EXPECT_EQ(OnlySurface()->m_np, 3);
    EXPECT_EQ(Steps(), steps + 1);
}

// "Slant" turns the second line of a ruled surface about the first by the
// typed degrees and minutes; an edge across the lines is refused.
TEST_F(SurfaceEdit, SlantTiltsTheSecondLine)
{
    EXPECT_NEAR(SlantAngleFromText("30 15"), DmsToRadians(30, 15, 0), 1e-12);
    EXPECT_NEAR(SlantAngleFromText("45"), std::numbers::pi / 4, 1e-12);
    EXPECT_EQ(SlantAngleFromText(""), 0.0);

    AddFlat(3, 2, 100, 100, 100, 300);
    const int steps = Steps();
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        auto* angle = dynamic_cast<CAngleBox*>(&box);
        if (!angle) return IDCANCEL;
        angle->SetDlgItemText(CAngleBox::IDC_ANGLE, "30 15");
        angle->ClickDlgButton(IDOK);
        return IDOK;
    });
    Page()->Press(1409);
    ClickAt(200, 105);
    CFreeSurface* s = OnlySurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Steps(), steps + 1);
    const double a = DmsToRadians(30, 15, 0);
    for (int i = 0; i < s->m_np; ++i) {
        EXPECT_NEAR(std::fabs(s->GetNodeAt(i, 1)->z), 300 * std::sin(a), 1e-6) << i;
        EXPECT_NEAR(s->GetNodeAt(i, 1)->y, 100 + 300 * std::cos(a), 1e-6) << i;
    }
    EXPECT_EQ(GetSurfaceEditValues().slantText, CString("30 15"));

    MessageCapture capture;
    Page()->Press(1409);
    ClickAt(102, 250);
    EXPECT_TRUE(capture.Saw("Невозможная геометрия"));
    EXPECT_EQ(Steps(), steps + 1);
}

// "Trim": the surface, a closed curve, the side to keep. The cut-out is one
// undo step; a control click beside the surface changes nothing.
TEST_F(SurfaceEdit, TrimKeepsThePickedSide)
{
    AddFlat(3, 3);
    AddLine({CPoint3d(250, 250, 0), CPoint3d(350, 250, 0), CPoint3d(350, 350, 0), CPoint3d(250, 350, 0),
             CPoint3d(250, 250, 0)});
    const int steps = Steps();
    Page()->Press(1400);
    ClickAt(150, 150);
    EXPECT_EQ(Status(), "Укажите Ломаную, пожалуйста.");
    ClickAt(350, 300);
    EXPECT_EQ(Status(), "Укажите что оставить, пожалуйста.");
    {
        MessageCapture capture;
        ClickAt(750, 50);
        EXPECT_TRUE(capture.Saw("Bad control Point"));
    }
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(OnlySurface()->m_Cutout.empty());
    EXPECT_EQ(doc->GetNumSelection(), 1);

    // Two curves selected beforehand: the surface click goes straight on to
    // the side to keep, and both become cut-outs in one undo step.
    CLineFig* second = AddLine({CPoint3d(400, 150, 0), CPoint3d(450, 150, 0), CPoint3d(450, 200, 0),
                                CPoint3d(400, 200, 0), CPoint3d(400, 150, 0)});
    doc->m_Selection.AddFigure(second);
    ASSERT_EQ(doc->GetNumSelection(), 2);
    Page()->Press(1400);
    ClickAt(150, 150);
    EXPECT_EQ(Status(), "Укажите что оставить, пожалуйста.");
    ClickAt(150, 150);
    CFreeSurface* s = OnlySurface();
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->m_Cutout.size(), 2u);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    // Both holes are gone from the kept area.
    EXPECT_NEAR(s->GetKeptArea(80), 400.0 * 400.0 - 100.0 * 100.0 - 50.0 * 50.0, 400.0 * 400.0 * 0.01);
    doc->GetUndo()->Undo();
    EXPECT_TRUE(OnlySurface()->m_Cutout.empty());
}

// "Limit": the surface, the plane typed into the plane box, the side to
// keep; a control click beside the surface waits for another.
TEST_F(SurfaceEdit, LimitByATypedPlane)
{
    // Without a surface to pick the click ends; no plane is asked for.
    CmdSurfaceLimit(doc);
    ClickAt(750, 50);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_TRUE(!GetPlaneBox() || !GetPlaneBox()->IsWindowVisible());
    AddFlat(3, 3);
    const int steps = Steps();

    Page()->Press(1444);
    ClickAt(150, 150);
    CPlaneBox* box = GetPlaneBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, "1 0 0 -300");
    box->ClickDlgButton(IDOK);
    EXPECT_EQ(Status(), "Point part to keep");
    {
        MessageCapture capture;
        ClickAt(750, 50);
        EXPECT_TRUE(capture.Saw("Bad control Point"));
    }
    EXPECT_NE(doc->work_function, nullptr);
    ClickAt(150, 300);
    CFreeSurface* s = OnlySurface();
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(MaxX(s), 300.0, 1e-6);
    EXPECT_EQ(Steps(), steps + 1);
    // The plane is offered again next time.
    EXPECT_EQ(GetSurfaceEditValues().limitPlane.d, -300.0);
    doc->GetUndo()->Undo();
    EXPECT_NEAR(MaxX(OnlySurface()), 500.0, 1e-6);
}

// A surface with a hole limited by a plane: the grid is rebuilt and the
// hole keeps its place in space (its points lie where their grid
// coordinates put them on the new grid).
TEST_F(SurfaceEdit, LimitKeepsHolesInPlace)
{
    CFreeSurface* s = AddFlat(3, 3);
    ASSERT_EQ(s->CutHole(CPoint3d(300, 300, 0), CPoint3d(0, 0, 1), 50), 0);
    Page()->Press(1444);
    ClickAt(150, 150);
    CPlaneBox* box = GetPlaneBox();
    ASSERT_NE(box, nullptr);
    box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, "1 0 0 -400");
    box->ClickDlgButton(IDOK);
    ClickAt(150, 300);
    s = OnlySurface();
    ASSERT_NE(s, nullptr);
    ASSERT_NEAR(MaxX(s), 400.0, 1e-3);
    ASSERT_FALSE(s->m_Cutout.empty());
    for (CTrimLine* line : s->m_Cutout)
        for (int i = 0; i < line->GetCount(); ++i) {
            const CTrimPoint* p = line->GetNode(i);
            CPoint3d at;
            ASSERT_EQ(s->Evaluate(p->s, p->t, at, 3), 0);
            EXPECT_NEAR(at.DistanceTo(CPoint3d(p->x, p->y, p->z)), 0.0, 0.05) << i;
        }
    EXPECT_NEAR(s->GetKeptArea(80), 300.0 * 400.0 - std::numbers::pi * 2500.0, 300.0 * 400.0 * 0.01);
}

// "Line": the surface, a curve across it, the side to keep; a click on
// empty space at the curve step ends without a change.
TEST_F(SurfaceEdit, CutAlongACurve)
{
    AddFlat(3, 3);
    const int steps = Steps();
    Page()->Press(1624);
    ClickAt(150, 150);
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
    ClickAt(750, 50);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(OnlySurface()->m_np, 3);
    AddLine({CPoint3d(320, 40, 0), CPoint3d(320, 560, 0)});

    Page()->Press(1624);
    ClickAt(150, 150);
    ClickAt(320, 50);
    EXPECT_EQ(Status(), "Point part to keep");
    ClickAt(150, 300);
    CFreeSurface* s = OnlySurface();
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(MaxX(s), 320.0, 1.0);
    EXPECT_EQ(Steps(), steps + 1);
}

// "Join" appends the second net to the first and takes the second out as
// one undo step, which gives both back; nets of different point counts
// stay as they were. "Simplify" splits a net at the line nearest to the
// cursor, also undoably.
TEST_F(SurfaceEdit, JoinAndSplitNets)
{
    AddNet(4, 3, 100);
    AddNet(4, 2, 300);
    const int steps = Steps();
    Page()->Press(1226);
    ClickAt(250, 140);
    EXPECT_EQ(Status(), "Укажите 2-ю Поверхность, please.");
    ClickAt(250, 320);
    auto nets = All<CNet>();
    ASSERT_EQ(nets.size(), 1u);
    EXPECT_EQ(nets[0]->m_nl, 5);
    EXPECT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    nets = All<CNet>();
    ASSERT_EQ(nets.size(), 2u);
    std::vector<int> lines = {nets[0]->m_nl, nets[1]->m_nl};
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<int>{2, 3}));

    AddNet(5, 2, 500);
    const int before = Steps();
    {
        MessageCapture capture;
        Page()->Press(1226);
        ClickAt(250, 320);
        ClickAt(250, 520);
        EXPECT_TRUE(capture.Saw("Число точек разное!"));
    }
    EXPECT_EQ(All<CNet>().size(), 3u);
    EXPECT_EQ(Steps(), before);

    // Split the three-line net at its middle line.
    Page()->Press(1129);
    ClickAt(150, 140);
    nets = All<CNet>();
    ASSERT_EQ(nets.size(), 4u);
    EXPECT_EQ(Steps(), before + 1);
    for (CNet* n : nets) EXPECT_EQ(n->m_nl, 2);
    EXPECT_NEAR(nets.back()->P(0, 0)->P.y, 140.0, 1e-9);
    doc->GetUndo()->Undo();
    nets = All<CNet>();
    ASSERT_EQ(nets.size(), 3u);
    EXPECT_EQ(std::count_if(nets.begin(), nets.end(), [](CNet* n) { return n->m_nl == 3; }), 1);
}

// "Button1" drags a node in the view plane: the surface is rebuilt through
// the moved node with one undo step, and after the release the next press
// drags another node without pressing the button again.
TEST_F(SurfaceEdit, DraggingANodeRebuildsTheSurface)
{
    AddFlat(3, 3);
    const int steps = Steps();
    Page()->Press(1737);
    EXPECT_EQ(Status(), "Укажите и двигайте точку");
    view->OnLButtonDown(MK_LBUTTON, CPoint(302, 600 - 298));
    view->OnMouseMove(MK_LBUTTON, CPoint(310, 600 - 320));
    view->OnMouseMove(MK_LBUTTON, CPoint(330, 600 - 340));
    view->OnLButtonUp(0, CPoint(330, 600 - 340));
    CFreeSurface* s = OnlySurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NEAR((s->GetNodeAt(1, 1)->Point() - CPoint3d(330, 340, 0)).Length(), 0.0, 1e-6);
    // The surface passes through the moved node.
    CPoint3d p;
    ASSERT_EQ(s->Evaluate(2, 2, p, 3), 0);
    EXPECT_NEAR((p - CPoint3d(330, 340, 0)).Length(), 0.0, 1e-6);
    EXPECT_NE(doc->work_function, nullptr);

    view->OnLButtonDown(MK_LBUTTON, CPoint(100, 600 - 100));
    view->OnMouseMove(MK_LBUTTON, CPoint(90, 600 - 80));
    view->OnLButtonUp(0, CPoint(90, 600 - 80));
    s = OnlySurface();
    EXPECT_NEAR((s->GetNodeAt(0, 0)->Point() - CPoint3d(90, 80, 0)).Length(), 0.0, 1e-6);
    EXPECT_EQ(Steps(), steps + 2);
    doc->GetUndo()->Undo();
    EXPECT_NEAR((OnlySurface()->GetNodeAt(0, 0)->Point() - CPoint3d(100, 100, 0)).Length(), 0.0, 1e-9);
    doc->end_scan();
}

// The three knot boxes are boxes of their own, in their modes, for free
// surfaces (the moving one also for solids), and a surface's nodes move by
// a vector as one undo step.
TEST_F(SurfaceEdit, KnotBoxes)
{
    struct Case {
        UINT button;
        int mode;
        DWORD mask;
    };
    const Case cases[] = {{1305, CMoveKnotsBox::MODE_MOVE, 0x10800},
                          {1762, CMoveKnotsBox::MODE_SCALE, 2048},
                          {1763, CMoveKnotsBox::MODE_ROTATE, 2048}};
    for (const Case& c : cases) {
        Page()->Press(c.button);
        CMoveKnotsBox* box = GetSurfaceKnotsBox(c.mode);
        ASSERT_NE(box, nullptr) << c.button;
        EXPECT_TRUE(box->IsWindowVisible()) << c.button;
        EXPECT_EQ(box->m_Mode, c.mode);
        EXPECT_EQ(box->m_Mask, c.mask);
        EXPECT_EQ(box->m_3D, 1);
        EXPECT_EQ(box->m_pDoc, doc);
        box->OnCancel();
    }
    EXPECT_NE(GetSurfaceKnotsBox(1), GetSurfaceKnotsBox(2));

    CFreeSurface* s = AddFlat(3, 3);
    const int steps = Steps();
    CMoveKnotsBox* box = GetSurfaceKnotsBox(CMoveKnotsBox::MODE_MOVE);
    Page()->Press(1305);
    CSelectPrim knot(static_cast<CFigure*>(s));
    knot.SubIndex = 4;
    box->AddKnot(knot);
    box->MoveKnotsWithUndo(CPoint3d(0, 0, 1), 30);
    EXPECT_NEAR(OnlySurface()->GetNodeAt(1, 1)->z, 30.0, 1e-9);
    EXPECT_EQ(Steps(), steps + 1);
}

// The punch builders: the dome's ten sections (straight ends, arcs rising to
// the profile between), the ellipse's base and top, the flat rectangle; the
// dialog adds what it builds as one undo step and keeps its values.
TEST_F(SurfaceEdit, PunchSurfaces)
{
    std::unique_ptr<CFreeSurface> dome(CPuansonBox::BuildRectangularPunch(800, 500, 40));
    ASSERT_NE(dome, nullptr);
    ASSERT_EQ(dome->m_nl, 10);
    const double zc = (40.0 * 40.0 - 400.0 * 400.0) / 80.0;
    for (int j = 0; j < 10; ++j) {
        const double x = j * 800.0 / 9;
        const double top = j == 0 || j == 9 ? 0.0 : zc + std::sqrt((40 - zc) * (40 - zc) - (x - 400) * (x - 400));
        double highest = -1e9;
        for (int i = 0; i < dome->m_np; ++i) {
            EXPECT_NEAR(dome->GetNodeAt(i, j)->x, x, 1e-6) << j;
            highest = std::max(highest, dome->GetNodeAt(i, j)->z);
        }
        EXPECT_NEAR(highest, top, 0.5) << j;
        EXPECT_NEAR(dome->GetNodeAt(0, j)->y, 500.0, 1e-6);
        EXPECT_NEAR(dome->GetNodeAt(dome->m_np - 1, j)->y, 0.0, 1e-6);
    }

    std::unique_ptr<CFreeSurface> ellipse(CPuansonBox::BuildEllipticPunch(800, 500, 40));
    ASSERT_NE(ellipse, nullptr);
    ASSERT_EQ(ellipse->m_nl, 6);
    for (int i = 0; i < ellipse->m_np; ++i) {
        const SSurfaceNode* n = ellipse->GetNodeAt(i, 0);
        EXPECT_NEAR(std::hypot(n->x / 400, n->y / 250), 1.0, 0.01) << i;
        EXPECT_NEAR(ellipse->GetNodeAt(i, 5)->z, 40.0, 1e-9);
    }

    std::unique_ptr<CFreeSurface> flat(CPuansonBox::BuildFlatRectangle(800, 500));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->m_nl, 2);
    EXPECT_NEAR(flat->GetNodeAt(flat->m_np - 1, 1)->Point().DistanceTo(CPoint3d(800, 500, 0)), 0.0, 1e-9);

    const int steps = Steps();
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        auto* punch = dynamic_cast<CPuansonBox*>(&box);
        if (!punch) return IDCANCEL;
        punch->SetDlgItemText(CPuansonBox::IDC_HEIGHT, "0");
        punch->ClickDlgButton(IDOK);
        return IDOK;
    });
    Page()->Press(1235);
    CFreeSurface* s = OnlySurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nl, 2);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(GetPuansonBox().m_HText, CString("0"));
    EXPECT_EQ(s->m_Name, CString(FormatString("Surface %d", static_cast<int>(s->m_ID))));
}

// The rounding between a floor and a wall meeting at a right angle: every
// arc lies on its ball, the radius follows the law, the normals point to
// the ball centres, and an empty radius is refused.
TEST_F(SurfaceEdit, RoundingBetweenTwoSurfaces)
{
    CSurface floor, wall;
    floor.Create(3, 3);
    wall.Create(3, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            floor.GetNodeAt(i, j)->SetPoint(CPoint3d(i * 100.0, j * 100.0, 0));
            wall.GetNodeAt(i, j)->SetPoint(CPoint3d(0, i * 100.0, j * 100.0));
        }
    floor.Rebuild(1);
    wall.Rebuild(1);
    SParamRange range;
    range.sTo = 3;
    range.tTo = 3;
    CLineFig* centre = AddLine({CPoint3d(10, 20, 10), CPoint3d(10, 60, 10), CPoint3d(10, 100, 10),
                                CPoint3d(10, 140, 10), CPoint3d(10, 180, 10)});

    CRoundBox box;
    std::unique_ptr<CFreeSurface> round(box.BuildRoundingSurface(&floor, range, &wall, range, centre));
    ASSERT_NE(round, nullptr);
    ASSERT_GE(round->m_nl, 5);
    for (int k = 0; k < round->m_np * round->m_nl; ++k) {
        const CPoint3d p = round->GetNode(k)->Point();
        EXPECT_NEAR(std::hypot(p.x - 10, p.z - 10), 10.0, 1e-6) << k;
    }
    SSurfacePoint w;
    ASSERT_EQ(round->EvaluateFull(1.5, 1.5, w, 3), 0);
    EXPECT_GT(w.N.Dot(CPoint3d(10, w.P.y, 10) - w.P), 0.0);

    box.m_RadiusText = "10 20";
    box.m_Law = CRoundBox::LAW_LINEAR;
    round.reset(box.BuildRoundingSurface(&floor, range, &wall, range, centre));
    ASSERT_NE(round, nullptr);
    const CPoint3d first = round->GetNodeAt(0, 0)->Point(), last = round->GetNodeAt(0, round->m_nl - 1)->Point();
    // The contacts close within half the modelling tolerance.
    EXPECT_NEAR(std::max(first.x, first.z), 10.0, 0.05);
    EXPECT_NEAR(std::max(last.x, last.z), 20.0, 0.05);

    MessageCapture capture;
    box.m_RadiusText = "  ";
    EXPECT_EQ(box.BuildRoundingSurface(&floor, range, &wall, range, centre), nullptr);
    EXPECT_TRUE(capture.Saw("Dad value Radius!"));
}

// "Zaliz" by clicks: a floor, a ramp rising from its edge and a centre line
// between them give one rounding surface and one undo step; Cancel in the
// parameter dialog leaves the step waiting for another surface.
TEST_F(SurfaceEdit, RoundingCommand)
{
    AddFlat(3, 3, 100, 100, 100, 100);
    auto* ramp = new CFreeSurface;
    ramp->Create(3, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) ramp->GetNodeAt(i, j)->SetPoint(CPoint3d(300 + i * 100.0, 100 + j * 100.0, i * 100.0));
    ramp->Rebuild(1);
    ASSERT_EQ(doc->AddFigure(ramp), 0);
    AddLine({CPoint3d(296, 120, 10), CPoint3d(296, 200, 10), CPoint3d(296, 280, 10)});
    const int steps = Steps();
    int boxes = 0;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        ++boxes;
        return dynamic_cast<CSurfaceBox*>(&box) ? IDCANCEL : IDOK;
    });
    Page()->Press(1222);
    EXPECT_EQ(Status(), "Укажите 1-ю Поверхность, пожалуйста");
    ClickAt(200, 200);
    EXPECT_EQ(boxes, 1);
    EXPECT_NE(doc->work_function, nullptr);
    EXPECT_EQ(Status(), "Укажите 1-ю Поверхность, пожалуйста");

    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (auto* range = dynamic_cast<CSurfaceBox*>(&box)) {
            range->ClickDlgButton(IDOK);
            return IDOK;
        }
        return dynamic_cast<CRoundBox*>(&box) ? IDOK : IDCANCEL;
    });
    ClickAt(200, 200);
    EXPECT_EQ(Status(), "Укажите 2-ю Поверхность, please.");
    ClickAt(400, 200);
    EXPECT_EQ(Status(), "Укажите Линию Центров, пожалуйста.");
    EXPECT_EQ(GetRoundingRange(0).sTo, 3.0);
    ClickAt(296, 200);
    auto surfaces = All<CFreeSurface>();
    ASSERT_EQ(surfaces.size(), 3u);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, nullptr);
    // Every arc touches the floor and the ramp.
    CFreeSurface* round = surfaces[2];
    for (int j = 0; j < round->m_nl; ++j) {
        EXPECT_NEAR(round->GetNodeAt(0, j)->z, 0.0, 0.05) << j;
        const CPoint3d last = round->GetNodeAt(round->m_np - 1, j)->Point();
        EXPECT_NEAR(last.z, last.x - 300.0, 0.1) << j;
    }
}

// The equal-parameter line dialog: one line at a typed s as one figure and
// one step, every t line as one undo step.
TEST_F(SurfaceEdit, EqualParameterLines)
{
    CFreeSurface* s = AddFlat(5, 3, 100, 100, 100, 100);
    const int figures = doc->GetNumFigure(0);
    const int steps = Steps();
    CLineST_Box box(s, doc);
    ASSERT_TRUE(box.Create(nullptr));
    EXPECT_EQ(box.GetDlgItemText(CLineST_Box::IDC_S), "1");
    box.SetDlgItemText(CLineST_Box::IDC_S, "2.5");
    box.ClickDlgButton(CLineST_Box::IDC_S_OK);
    auto splines = All<CCubSpline>();
    ASSERT_EQ(splines.size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(splines[0]->NodeCount(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(splines[0]->Nodes()[k].x, 250.0, 1e-6);

    box.ClickDlgButton(CLineST_Box::IDC_ALL_S);
    EXPECT_EQ(doc->GetNumFigure(0), figures + 6);
    EXPECT_EQ(Steps(), steps + 2);
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->GetNumFigure(0), figures + 1);
    box.DestroyWindow();
}
