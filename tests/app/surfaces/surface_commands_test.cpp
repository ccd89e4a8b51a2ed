// The surfaces page and its building commands in the running program
// without a display: the page in the tab bar with its pictures and tips,
// buttons that follow their commands, and each command driven by clicks
// as the user gives them, one undo step per figure it adds. The view looks
// straight down Z with the client pixel (x, y) at the world point
// (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/surfaces/SurfaceCommands.h"
#include "app/surfaces/SurfacePage.h"
#include "app/surfaces/SurfacePageBoxes.h"
#include "curves/figures/cubspline.h"
#include "document/undo.h"
#include "platform/picture_button.h"
#include "support/message_capture.h"
#include "surfaces/freesurf.h"
#include "surfaces/net.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class SurfaceCommands : public AppViewTest {
protected:
    void TearDown() override
    {
        SetDistBoxScript(nullptr);
        SetModalBoxScript(nullptr);
        if (CLineBox* box = GetLineBox()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    CSurfaceModellPage* Page()
    {
        for (int i = 0; i < Frame()->m_wndTabBar.GetTabCount(); ++i)
            if (auto* page = dynamic_cast<CSurfaceModellPage*>(Frame()->m_wndTabBar.GetPage(i))) return page;
        return nullptr;
    }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    int Figures() { return doc->GetNumFigure(0); }
    void ClickAt(double x, double y, UINT keys = 0) { Click(static_cast<int>(x), static_cast<int>(600 - y), keys); }
    // A spline along x at the height y (in the plan), its z waving with k.
    CCubSpline* AddSpline(double y, int nodes = 4, double k = 20.0)
    {
        std::vector<CPoint3d> pts;
        for (int i = 0; i < nodes; ++i)
            pts.emplace_back(100.0 + i * 300.0 / (nodes - 1), y, k * std::sin(i * 1.3));
        auto* s = new CCubSpline(pts.data(), nodes);
        EXPECT_EQ(doc->AddFigure(s, 0), 0);
        return s;
    }
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> out;
        for (int i = 0; i < Figures(); ++i)
            if (auto* f = dynamic_cast<T*>(doc->Get_Figure_by_index(i))) out.push_back(f);
        return out;
    }
    void TypeLine(const char* first, const char* second)
    {
        CLineBox* box = GetLineBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CLineBox::IDC_POINT1, first);
        box->SetDlgItemText(CLineBox::IDC_POINT2, second);
        box->ClickDlgButton(IDOK);
    }
};

}  // namespace

// The page is the third tab, its buttons carry pictures and tips, and only
// buttons whose command works are enabled.
TEST_F(SurfaceCommands, PageButtonsPicturesAndTips)
{
    ASSERT_GE(Frame()->m_wndTabBar.GetTabCount(), 3);
    CSurfaceModellPage* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Frame()->m_wndTabBar.GetPage(2), page);
    EXPECT_EQ(page->m_ImagesLoaded, 1);
    for (const CSurfaceModellPage::Button& b : CSurfaceModellPage::kButtons) EXPECT_TRUE(page->HasControl(b.id)) << b.id;
    EXPECT_EQ(GetWindowToolTip(page->GetDlgItem(1233)), "Поверхность по сечениям");
    EXPECT_EQ(GetWindowToolTip(page->GetDlgItem(1109)), "Эквидистанта поверхности");
    EXPECT_EQ(GetWindowToolTip(page->GetDlgItem(1265)), "Surface Modell Page  ");
    EXPECT_EQ(GetWindowToolTip(page->GetDlgItem(1228)), "Surface Modell Page  ");
    // Pictures in place of captions; buttons without one keep the caption.
    EXPECT_EQ(page->GetDlgItemText(1233), "");
    EXPECT_EQ(page->GetDlgItemText(1743), "Pillow");
    for (UINT hidden : {1129u, 1196u, 1402u}) EXPECT_FALSE(page->GetDlgItem(hidden)->IsWindowVisible()) << hidden;

    page->UpdateButtons();
    for (UINT id : {1220u, 1221u, 1233u, 1228u}) EXPECT_TRUE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    // Commands on a surface wait for one.
    for (UINT id : {1109u, 1531u}) EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    // Buttons whose builders the program does not have are disabled, and a
    // press starts nothing ("Каркас" has no action at all).
    for (UINT id : {1626u}) EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    // The solid commands wait for a solid (the mesh solid for a surface too).
    for (UINT id : {1432u, 1265u}) EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    page->Press(1626);
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_FALSE(doc->CanRepeat());

    auto* s = new CFreeSurface;
    s->Create(2, 2);
    for (int k = 0; k < 4; ++k) s->GetNode(k)->SetPoint(CPoint3d(k % 2 * 100.0, k / 2 * 100.0, 0));
    s->Rebuild(1);
    ASSERT_EQ(doc->AddFigure(s), 0);
    page->UpdateButtons();
    for (UINT id : {1109u, 1531u}) EXPECT_TRUE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
}

// Three equal splines picked in turn, the last one again: one surface
// through them and one undo step; Repeat starts the command again.
TEST_F(SurfaceCommands, LoftThroughThreeSplinesIsOneFigureAndOneUndoStep)
{
    AddSpline(100);
    AddSpline(250);
    AddSpline(400);
    const int steps = Steps();
    const int figures = Figures();
    Page()->Press(1233);
    EXPECT_EQ(Status(), "Укажите 1-ю линию, пожалуйста.");
    ClickAt(250, 100);
    EXPECT_EQ(Status(), "Укажите 2-ю линию, пожалуйста.");
    ClickAt(250, 250);
    EXPECT_EQ(Status(), "Укажите следующую линию, пожалуйста.");
    ClickAt(250, 400);
    EXPECT_EQ(GetLoftSectionCount(), 3);
    EXPECT_EQ(Figures(), figures);
    ClickAt(250, 400);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->work_function, nullptr);
    auto surfaces = All<CFreeSurface>();
    ASSERT_EQ(surfaces.size(), 1u);
    CFreeSurface* s = surfaces[0];
    EXPECT_EQ(s->m_nl, 3);
    EXPECT_EQ(s->m_np, 4);
    EXPECT_EQ(s->m_Name, CString(FormatString("Surface %d", static_cast<int>(s->m_ID))));
    // The surface passes through the sections: its corners are their ends.
    EXPECT_NEAR(s->GetNodeAt(0, 0)->y, 100.0, 1e-9);
    EXPECT_NEAR(s->GetNodeAt(3, 2)->x, 400.0, 1e-9);
    EXPECT_NEAR(s->GetNodeAt(3, 2)->y, 400.0, 1e-9);
    // Undo takes the one figure out again.
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
    EXPECT_TRUE(All<CFreeSurface>().empty());

    // Repeat runs the same command again from an empty list.
    ASSERT_TRUE(doc->CanRepeat());
    doc->RunRepeat();
    EXPECT_EQ(GetLoftSectionCount(), 0);
    ClickAt(250, 250);
    EXPECT_EQ(GetLoftSectionCount(), 1);
    EXPECT_NE(doc->work_function, nullptr);
    doc->end_scan();
    EXPECT_TRUE(All<CFreeSurface>().empty());
}

// Sections of different node counts are refused with the builder's
// message: nothing is added and nothing recorded.
TEST_F(SurfaceCommands, LoftOfUnequalSectionsAddsNothing)
{
    MessageCapture capture;
    AddSpline(100, 4);
    AddSpline(300, 5);
    const int steps = Steps();
    const int figures = Figures();
    Page()->Press(1233);
    ClickAt(250, 100);
    ClickAt(250, 300);
    ClickAt(250, 300);
    EXPECT_EQ(Figures(), figures);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(capture.Saw("Imposible parametrization!"));
}

// A hundred sections are taken; the hundred-and-first is refused with the
// message and the command ends without a surface.
TEST_F(SurfaceCommands, LoftTakesAtMostAHundredSections)
{
    MessageCapture capture;
    for (int i = 0; i <= kMaxLoftSections; ++i) AddSpline(40 + 5 * i, 4, 0.0);
    const int figures = Figures();
    Page()->Press(1233);
    for (int i = 0; i < kMaxLoftSections; ++i) ClickAt(250, 40 + 5 * i);
    EXPECT_EQ(GetLoftSectionCount(), kMaxLoftSections);
    EXPECT_FALSE(capture.Saw("MAX 100 line section"));
    ClickAt(250, 40 + 5 * kMaxLoftSections);
    EXPECT_TRUE(capture.Saw("MAX 100 line section"));
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(Figures(), figures);
}

// A polyline turned about an axis is a net whose last line lies on its
// first, with the same normals there; a spline is a free surface.
TEST_F(SurfaceCommands, RevolvingAPolylineGivesAClosedNetAndASplineASurface)
{
    AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 150, 0), CPoint3d(300, 120, 0)});
    const int steps = Steps();
    Page()->Press(1228);
    ClickAt(200, 150);
    TypeLine("0 0 0", "100 0 0");
    auto nets = All<CNet>();
    ASSERT_EQ(nets.size(), 1u);
    CNet* net = nets[0];
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_GE(net->m_nl, 9);
    EXPECT_EQ(net->m_np, 3);
    for (int j = 0; j < net->m_np; ++j) {
        const SSurfacePoint& first = *net->P(j, 0);
        const SSurfacePoint& last = *net->P(j, net->m_nl - 1);
        EXPECT_NEAR((first.P - last.P).Length(), 0.0, 1e-9) << j;
        EXPECT_NEAR((first.N - last.N).Length(), 0.0, 1e-9) << j;
        // Every line keeps the point's distance from the axis.
        for (int i = 0; i < net->m_nl; ++i)
            EXPECT_NEAR(std::hypot(net->P(j, i)->P.y, net->P(j, i)->P.z), std::hypot(first.P.y, first.P.z), 1e-9);
    }
    // The axis is kept for the next run.
    EXPECT_EQ(GetSurfaceCommandValues().axisDir, CPoint3d(1, 0, 0));

    doc->end_scan();
    AddSpline(400, 4, 10.0);
    Page()->Press(1228);
    ClickAt(250, 400);
    TypeLine("0 0 0", "100 0 0");
    ASSERT_EQ(All<CFreeSurface>().size(), 1u);
    EXPECT_EQ(Steps(), steps + 2);
}

// A curve lying on the axis cannot be turned: its message, nothing added.
TEST_F(SurfaceCommands, RevolvingACurveOnTheAxisIsRefused)
{
    MessageCapture capture;
    AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)});
    const int figures = Figures();
    Page()->Press(1228);
    ClickAt(200, 300);
    TypeLine("0 300 0", "100 300 0");
    EXPECT_TRUE(capture.Saw("rad<=0!"));
    EXPECT_EQ(Figures(), figures);
}

// A generator moved along the path's nodes: one surface, one line per node.
TEST_F(SurfaceCommands, SweptByTranslation)
{
    CCubSpline* generator = AddSpline(100, 4);
    std::vector<CPoint3d> path = {CPoint3d(50, 200, 0), CPoint3d(60, 300, 10), CPoint3d(70, 400, 0)};
    ASSERT_EQ(doc->AddFigure(new CCubSpline(path.data(), 3), 0), 0);
    const int steps = Steps();
    Page()->Press(1221);
    ClickAt(250, 100);
    ClickAt(60, 300);
    auto surfaces = All<CFreeSurface>();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    CFreeSurface* s = surfaces[0];
    ASSERT_EQ(s->m_nl, 3);
    ASSERT_EQ(s->m_np, 4);
    // The last line is the generator moved by the path's last node less its first.
    const CPoint3d shift(20, 200, 0);
    for (int i = 0; i < 4; ++i) {
        const CPoint7d& node = generator->Nodes()[i];
        const CPoint3d want = CPoint3d(node.x, node.y, node.z) + shift;
        EXPECT_NEAR((s->GetNodeAt(i, 2)->Point() - want).Length(), 0.0, 1e-9) << i;
    }
}

// A curve and its copy moved between two typed points.
TEST_F(SurfaceCommands, RuledBetweenACurveAndItsMovedCopy)
{
    AddSpline(100, 5);
    const int steps = Steps();
    Page()->Press(1220);
    ClickAt(250, 100);
    TypePoint("0 0 0");
    TypePoint("0 0 50");
    auto surfaces = All<CFreeSurface>();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    CFreeSurface* s = surfaces[0];
    ASSERT_EQ(s->m_nl, 2);
    for (int i = 0; i < s->m_np; ++i)
        EXPECT_NEAR((s->GetNodeAt(i, 1)->Point() - s->GetNodeAt(i, 0)->Point() - CPoint3d(0, 0, 50)).Length(), 0.0,
                    1e-9);
    EXPECT_EQ(GetSurfaceCommandValues().linearPoint2, CPoint3d(0, 0, 50));
}

// The offset of a picked surface at the typed distance; Cancel adds nothing.
TEST_F(SurfaceCommands, OffsetOfAPickedSurface)
{
    auto* s = new CFreeSurface;
    s->Create(3, 3);
    for (int k = 0; k < 9; ++k) s->GetNode(k)->SetPoint(CPoint3d(100 + k % 3 * 100.0, 100 + k / 3 * 100.0, 0));
    s->Rebuild(1);
    ASSERT_EQ(doc->AddFigure(s), 0);
    const int steps = Steps();
    std::string offered;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        auto* off = dynamic_cast<COffsetBox*>(&box);
        if (!off) return IDCANCEL;
        offered = off->GetDlgItemText(COffsetBox::IDC_OFFSET).GetString();
        off->SetDlgItemText(COffsetBox::IDC_OFFSET, "-7.5");
        off->ClickDlgButton(IDOK);
        return IDOK;
    });
    Page()->Press(1109);
    ClickAt(200, 200);
    auto surfaces = All<CFreeSurface>();
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(offered.substr(0, 5), "10.00");
    CFreeSurface* off = surfaces[1];
    EXPECT_EQ(off->m_Name, CString("Offset -7.50"));
    EXPECT_NEAR(std::fabs(off->GetNode(4)->z), 7.5, 1e-9);
    EXPECT_EQ(GetSurfaceCommandValues().offset, -7.5);

    SetModalBoxScript([](CDialog&) -> INT_PTR { return IDCANCEL; });
    Page()->Press(1109);
    ClickAt(200, 200);
    EXPECT_EQ(All<CFreeSurface>().size(), 2u);
    EXPECT_EQ(Steps(), steps + 1);
}

// A strip standing on the surface along a spline; Cancel in the distance
// box leaves the document as it was and the command ended.
TEST_F(SurfaceCommands, StripAlongASplineOnASurface)
{
    auto* s = new CFreeSurface;
    s->Create(3, 3);
    for (int k = 0; k < 9; ++k) s->GetNode(k)->SetPoint(CPoint3d(100 + k % 3 * 200.0, 100 + k / 3 * 200.0, 0));
    s->Rebuild(1);
    ASSERT_EQ(doc->AddFigure(s), 0);
    std::vector<CPoint3d> pts = {CPoint3d(150, 300, 0), CPoint3d(300, 320, 0), CPoint3d(450, 300, 0)};
    ASSERT_EQ(doc->AddFigure(new CCubSpline(pts.data(), 3), 0), 0);
    const int steps = Steps();
    SetDistBoxScript([](CDistBox&) -> INT_PTR { return IDCANCEL; });
    Page()->Press(1531);
    ClickAt(120, 120);
    ClickAt(300, 320);
    EXPECT_EQ(All<CFreeSurface>().size(), 1u);
    EXPECT_EQ(doc->work_function, nullptr);

    SetDistBoxScript([](CDistBox& box) -> INT_PTR {
        box.m_Text = "12";
        return IDOK;
    });
    Page()->Press(1531);
    ClickAt(120, 120);
    ClickAt(300, 320);
    auto surfaces = All<CFreeSurface>();
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(Steps(), steps + 1);
    CFreeSurface* strip = surfaces[1];
    ASSERT_EQ(strip->m_nl, 2);
    for (int i = 0; i < strip->m_np; ++i)
        EXPECT_NEAR(std::fabs(strip->GetNodeAt(i, 1)->z - strip->GetNodeAt(i, 0)->z), 12.0, 1e-6) << i;
    EXPECT_EQ(GetSurfaceCommandValues().normalText, CString("12"));
}

// The surface parameter dialog: defaults from the surface, the record in
// its field order, texts that are no number as 0.
TEST_F(SurfaceCommands, SurfaceParameterDialog)
{
    CSurface s;
    s.Create(5, 3);
    for (int k = 0; k < 15; ++k) s.GetNode(k)->SetPoint(CPoint3d(k % 5 * 10.0, k / 5 * 10.0, 0));
    s.Rebuild(1);
    CSurfaceBox box(&s);
    box.m_View = view;
    ASSERT_TRUE(box.Create(nullptr));
    EXPECT_EQ(box.GetDlgItemText(CSurfaceBox::IDC_S_FROM), "1");
    EXPECT_EQ(box.GetDlgItemText(CSurfaceBox::IDC_S_TO), " 5");
    EXPECT_EQ(box.GetDlgItemText(CSurfaceBox::IDC_T_FROM), "1");
    EXPECT_EQ(box.GetDlgItemText(CSurfaceBox::IDC_T_TO), " 3");
    EXPECT_EQ(box.GetDlgItemText(CSurfaceBox::IDC_OFFSET), "0");
    EXPECT_EQ(box.IsDlgButtonChecked(CSurfaceBox::IDC_FLIP), 0);
    SParamRange r;
    box.UpdateData(true);
    box.GetParams(r);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.sTo, 5.0);
    EXPECT_EQ(r.tTo, 3.0);
    EXPECT_EQ(r.flip, 0);

    box.SetDlgItemText(CSurfaceBox::IDC_S_FROM, "abc");
    box.SetDlgItemText(CSurfaceBox::IDC_T_FROM, "1.5");
    box.SetDlgItemText(CSurfaceBox::IDC_OFFSET, "2.25");
    box.CheckDlgButton(1548, 1);
    box.UpdateData(true);
    box.GetParams(r);
    EXPECT_EQ(r.sFrom, 0.0);
    EXPECT_EQ(r.tFrom, 1.5);
    EXPECT_EQ(r.offset, 2.25);
    EXPECT_EQ(r.code, 1);

    // Ticking the box twice leaves one arrow, along the normal in effect.
    const size_t before = view->m_TempLines.size();
    view->m_DownPos[0] = 20;
    view->m_DownPos[1] = 590;
    box.CheckDlgButton(CSurfaceBox::IDC_FLIP, 1);
    box.OnButton(CSurfaceBox::IDC_FLIP);
    box.CheckDlgButton(CSurfaceBox::IDC_FLIP, 0);
    box.OnButton(CSurfaceBox::IDC_FLIP);
    ASSERT_EQ(view->m_TempLines.size(), before + 1);
    // Unticked: the arrow runs along the surface's own normal, +Z here.
    const CLine* arrow = view->m_TempLines.back();
    ASSERT_GE(arrow->np(), 2);
    EXPECT_GT(arrow->GetPoint(1)->z, arrow->GetPoint(0)->z);
    box.DestroyWindow();
}
