// Sweeps, pipes and conic surfaces from the surfaces page without a display:
// each command driven by clicks as the user gives them, one figure and one
// undo step per surface, and refused input that adds nothing and says why.
// The view looks straight down Z with the client pixel (x, y) at the world
// point (x, 600 - y, 0), so curves are picked by their plan.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/surfaces/CushionBox.h"
#include "app/surfaces/SurfacePage.h"
#include "app/surfaces/SurfaceSweepCommands.h"
#include "curves/figures/cubspline.h"
#include "document/undo.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "surfaces/freesurf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class SurfaceSweeps : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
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
    int Figures() { return doc->GetNumFigure(0); }
    void ClickAt(double x, double y) { Click(static_cast<int>(x), static_cast<int>(600 - y)); }
    CCubSpline* AddSpline(std::initializer_list<CPoint3d> points)
    {
        std::vector<CPoint3d> pts(points);
        auto* s = new CCubSpline(pts.data(), static_cast<int>(pts.size()));
        EXPECT_EQ(doc->AddFigure(s, 0), 0);
        return s;
    }
    std::vector<CFreeSurface*> Surfaces()
    {
        std::vector<CFreeSurface*> out;
        for (int i = 0; i < Figures(); ++i)
            if (auto* f = dynamic_cast<CFreeSurface*>(doc->Get_Figure_by_index(i))) out.push_back(f);
        return out;
    }
    // The value box answers with the text (or is cancelled when null) and
    // tells what it offered.
    void AnswerValueBox(const char* text, std::string* offered = nullptr)
    {
        SetModalBoxScript([text, offered](CDialog& box) -> INT_PTR {
            auto* value = dynamic_cast<CValueBox*>(&box);
            if (!value) return IDCANCEL;
            if (offered) *offered = value->GetDlgItemText(CValueBox::IDC_VALUE).GetString();
            if (!text) return IDCANCEL;
            value->SetDlgItemText(CValueBox::IDC_VALUE, text);
            value->ClickDlgButton(IDOK);
            return IDOK;
        });
    }
    static double Dist(const CPoint3d& a, const CPoint3d& b) { return (a - b).Length(); }
};

}  // namespace

// The page's sweep, pipe and conic buttons are enabled and each press arms
// its command with its first prompt.
TEST_F(SurfaceSweeps, ButtonsEnabledAndStartPrompts)
{
    CSurfaceModellPage* page = Page();
    ASSERT_NE(page, nullptr);
    page->UpdateButtons();
    const struct {
        UINT button;
        const char* prompt;
    } cases[] = {
        {1512, "Укажите 1-ю образующую линию, пожалуйста."}, {1541, "Укажите 1-ю образующую линию, пожалуйста."},
        {1823, "Укажите образующую линию, пожалуйста."},     {1840, "Укажите образующую линию, пожалуйста."},
        {1411, "Укажите образующую линию, пожалуйста."},     {1529, "Укажите Линию точек А"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(page->GetDlgItem(c.button)->IsWindowEnabled()) << c.button;
        doc->end_scan();
        page->Press(c.button);
        EXPECT_NE(doc->work_function, nullptr) << c.button;
        EXPECT_EQ(Status(), c.prompt) << c.button;
        EXPECT_TRUE(doc->CanRepeat()) << c.button;
    }
}

// "Swept SL": a profile drawn in the plan stands across the guide at its
// start; one surface of the profile's nodes by the guide's nodes.
TEST_F(SurfaceSweeps, ProfileAlongAGuide)
{
    AddSpline({CPoint3d(10, 10, 0), CPoint3d(30, 40, 0), CPoint3d(50, 10, 0)});
    CCubSpline* guide = AddSpline({CPoint3d(200, 100, 0), CPoint3d(300, 200, 20), CPoint3d(400, 300, 0),
                                   CPoint3d(450, 400, -20)});
    const int steps = Steps();
    Page()->Press(1840);
    ClickAt(30, 40);
    EXPECT_EQ(Status(), "Укажите 1-ю Направляющую");
    ClickAt(300, 200);
    EXPECT_EQ(doc->work_function, nullptr);
    auto surfaces = Surfaces();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    CFreeSurface* s = surfaces[0];
    EXPECT_EQ(s->m_np, 3);
    EXPECT_EQ(s->m_nl, guide->NodeCount());
    // The profile's origin rides the guide: every line keeps the profile's
    // size (its end points 40 apart).
    for (int j = 0; j < s->m_nl; ++j)
        EXPECT_NEAR(Dist(s->GetNodeAt(0, j)->Point(), s->GetNodeAt(2, j)->Point()), 40.0, 1e-6) << j;
}

// "Swept1": a straight generator from guide 1 to guide 2 is turned and
// scaled so that its half-length point reaches guide 2, so it reaches twice
// as far; picking the guides in the other order gives the same surface.
TEST_F(SurfaceSweeps, GeneratorBetweenTwoGuides)
{
    AddSpline({CPoint3d(100, 100, 0), CPoint3d(200, 100, 0), CPoint3d(300, 100, 0)});
    AddSpline({CPoint3d(100, 100, 0), CPoint3d(100, 250, 0), CPoint3d(100, 400, 0)});
    AddSpline({CPoint3d(300, 100, 0), CPoint3d(320, 250, 0), CPoint3d(300, 400, 0)});
    const int steps = Steps();
    for (bool swapped : {false, true}) {
        Page()->Press(1823);
        ClickAt(200, 100);
        EXPECT_EQ(Status(), "Укажите 1-ю Направляющую");
        ClickAt(swapped ? 320 : 100, 250);
        EXPECT_EQ(Status(), "Укажите 2-ю Направляющую");
        ClickAt(swapped ? 100 : 320, 250);
    }
    auto surfaces = Surfaces();
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(Steps(), steps + 2);
    for (CFreeSurface* s : surfaces) {
        ASSERT_EQ(s->m_nl, 3);
        EXPECT_NEAR(Dist(s->GetNodeAt(0, 0)->Point(), CPoint3d(100, 100, 0)), 0.0, 1e-6);
        EXPECT_NEAR(Dist(s->GetNodeAt(s->m_np - 1, 0)->Point(), CPoint3d(500, 100, 0)), 0.0, 1e-6);
        EXPECT_NEAR(Dist(s->GetNodeAt(0, 2)->Point(), CPoint3d(100, 400, 0)), 0.0, 1e-6);
    }
    for (int k = 0; k < surfaces[0]->m_np * surfaces[0]->m_nl; ++k)
        EXPECT_NEAR(Dist(surfaces[0]->GetNode(k)->Point(), surfaces[1]->GetNode(k)->Point()), 0.0, 1e-9) << k;
}

// "Swept 2": two generators blended between two guides, each line from
// guide 1 to guide 2; a click that finds no curve not yet picked waits.
TEST_F(SurfaceSweeps, TwoGeneratorsBetweenTwoGuides)
{
    AddSpline({CPoint3d(100, 100, 0), CPoint3d(200, 130, 0), CPoint3d(300, 100, 0)});
    AddSpline({CPoint3d(100, 400, 0), CPoint3d(200, 360, 0), CPoint3d(300, 400, 0)});
    const int steps = Steps();
    Page()->Press(1512);
    ClickAt(200, 130);
    EXPECT_EQ(Status(), "Укажите 2-ю образующую линию, please.");
    ClickAt(200, 360);
    EXPECT_EQ(Status(), "Укажите 1-ю Направляющую");
    ClickAt(200, 250);  // only the generators are there: still asking for guide 1
    EXPECT_NE(doc->work_function, nullptr);
    EXPECT_EQ(GetSweepPickCount(cmd::kSurfaceSwept2), 2);
    AddSpline({CPoint3d(100, 100, 0), CPoint3d(80, 250, 0), CPoint3d(100, 400, 0)});
    AddSpline({CPoint3d(300, 100, 0), CPoint3d(310, 250, 0), CPoint3d(320, 400, 0)});
    ClickAt(80, 250);
    EXPECT_EQ(Status(), "Укажите 2-ю Направляющую");
    ClickAt(310, 250);
    auto surfaces = Surfaces();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    CFreeSurface* s = surfaces[0];
    ASSERT_GE(s->m_nl, 3);
    for (int j = 0; j < s->m_nl; ++j) {
        // The line ends on guide 2 (between x 300 and 320).
        const CPoint3d end = s->GetNodeAt(s->m_np - 1, j)->Point();
        EXPECT_NEAR(end.x, 300 + 20 * (end.y - 100) / 300, 1e-3) << j;
    }
    // The first line is the first generator, the last the second.
    EXPECT_NEAR(Dist(s->GetNodeAt(1, 0)->Point(), CPoint3d(200, 130, 0)), 0.0, 1e-3);
}

// Generators that end where they start cannot reach the second guide: the
// builder's message, no figure and no undo step.
TEST_F(SurfaceSweeps, ClosedGeneratorsAreRefused)
{
    MessageCapture capture;
    AddLine({CPoint3d(150, 150, 0), CPoint3d(250, 150, 0), CPoint3d(250, 200, 0), CPoint3d(150, 150, 0)});
    AddLine({CPoint3d(150, 350, 0), CPoint3d(250, 350, 0), CPoint3d(250, 300, 0), CPoint3d(150, 350, 0)});
    AddSpline({CPoint3d(150, 150, 0), CPoint3d(120, 250, 0), CPoint3d(150, 350, 0)});
    AddSpline({CPoint3d(400, 150, 0), CPoint3d(420, 250, 0), CPoint3d(400, 350, 0)});
    const int steps = Steps();
    const int figures = Figures();
    Page()->Press(1512);
    ClickAt(200, 150);
    ClickAt(200, 350);
    ClickAt(120, 250);
    ClickAt(420, 250);
    EXPECT_EQ(Figures(), figures);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(capture.Saw("Imposible geometry!!"));
    EXPECT_EQ(doc->work_function, nullptr);
}

// "Swept3" moves the blended sections along the guide without turning
// them: the first line is the first generator, the last the second, each
// started on the guide.
TEST_F(SurfaceSweeps, TwoGeneratorsAlongOneGuide)
{
    CCubSpline* guide = AddSpline({CPoint3d(100, 100, 0), CPoint3d(150, 250, 0), CPoint3d(100, 400, 0)});
    AddSpline({CPoint3d(200, 50, 0), CPoint3d(250, 60, 0), CPoint3d(300, 50, 0)});
    AddSpline({CPoint3d(200, 500, 0), CPoint3d(250, 520, 0), CPoint3d(300, 530, 0)});
    const int steps = Steps();
    Page()->Press(1541);
    ClickAt(250, 60);
    ClickAt(250, 520);
    EXPECT_EQ(Status(), "Укажите 1-ю Направляющую");
    ClickAt(150, 250);
    auto surfaces = Surfaces();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    CFreeSurface* s = surfaces[0];
    ASSERT_EQ(s->m_nl, guide->NodeCount());
    for (int j = 0; j < s->m_nl; ++j) {
        const CPoint7d& node = guide->Nodes()[j];
        EXPECT_NEAR(Dist(s->GetNodeAt(0, j)->Point(), CPoint3d(node.x, node.y, node.z)), 0.0, 1e-6) << j;
    }
    const int last = s->m_np - 1;
    EXPECT_NEAR(Dist(s->GetNodeAt(last, 0)->Point() - s->GetNodeAt(0, 0)->Point(), CPoint3d(100, 0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(Dist(s->GetNodeAt(last, s->m_nl - 1)->Point() - s->GetNodeAt(0, s->m_nl - 1)->Point(),
                     CPoint3d(100, 30, 0)),
                0.0, 1e-6);
}

// "Pipe": the radius typed in the value box (offered again next time); a
// cancelled box or a radius not above zero adds nothing.
TEST_F(SurfaceSweeps, PipeAlongASpline)
{
    MessageCapture capture;
    CCubSpline* guide = AddSpline({CPoint3d(100, 100, 0), CPoint3d(250, 300, 0), CPoint3d(400, 300, 50)});
    const int steps = Steps();
    std::string offered;
    AnswerValueBox("7.5", &offered);
    Page()->Press(1411);
    ClickAt(250, 300);
    EXPECT_EQ(offered, "10");
    auto surfaces = Surfaces();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    CFreeSurface* s = surfaces[0];
    EXPECT_EQ(s->CSurface::m_Type, 3);
    ASSERT_EQ(s->m_np, 9);
    ASSERT_EQ(s->m_nl, guide->NodeCount());
    for (int j = 0; j < s->m_nl; ++j) {
        const CPoint7d& node = guide->Nodes()[j];
        for (int k = 0; k < s->m_np; ++k)
            EXPECT_NEAR(Dist(s->GetNodeAt(k, j)->Point(), CPoint3d(node.x, node.y, node.z)), 7.5, 1e-6) << k << " " << j;
    }
    EXPECT_EQ(GetSurfaceSweepValues().pipeRadius, CString("7.5"));

    const struct {
        const char* text;
        const char* message;
    } refused[] = {{nullptr, nullptr}, {"0", "rad<=0!"}, {"-3", "rad<=0!"}};
    for (const auto& r : refused) {
        capture.texts.clear();
        AnswerValueBox(r.text, &offered);
        Page()->Press(1411);
        ClickAt(250, 300);
        EXPECT_EQ(doc->work_function, nullptr);
        EXPECT_EQ(Surfaces().size(), 1u) << (r.text ? r.text : "cancel");
        EXPECT_EQ(Steps(), steps + 1);
        if (r.message) EXPECT_TRUE(capture.Saw(r.message));
        else EXPECT_TRUE(capture.texts.empty());
    }
    // A click on nothing ends the command.
    Page()->Press(1411);
    ClickAt(600, 50);
    EXPECT_EQ(doc->work_function, nullptr);
}

// The shape values of the conic box: a single number stands for both, an
// empty text is 0.5 for both, a word that is no number is refused.
TEST(ConicShapes, TypedText)
{
    const struct {
        const char* text;
        bool ok;
        double f1, f2;
    } cases[] = {
        {"0.5 0.5", true, 0.5, 0.5}, {"0.3", true, 0.3, 0.3}, {"", true, 0.5, 0.5},
        {"  0.2\t0.8 ", true, 0.2, 0.8}, {"0.2 0.8 0.9", true, 0.2, 0.8}, {"abc", false, 0, 0},
        {"0.4 x", false, 0, 0},
    };
    for (const auto& c : cases) {
        double f1 = -1, f2 = -1;
        EXPECT_EQ(ParseConicShapes(c.text, f1, f2), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(f1, c.f1) << c.text;
            EXPECT_DOUBLE_EQ(f2, c.f2) << c.text;
        }
    }
}

// "Conic": three guides, B raised above the others; with the shape 0.3 the
// middle of every section lies 0.3 of the way from A-C's middle towards B.
// Guides A and C lying on one another span no conic: nothing added, and
// the user is told.
TEST_F(SurfaceSweeps, ConicThroughThreeCurves)
{
    MessageCapture capture;
    AddLine({CPoint3d(100, 100, 0), CPoint3d(100, 400, 0)});
    AddLine({CPoint3d(200, 100, 100), CPoint3d(200, 400, 100)});
    AddLine({CPoint3d(300, 100, 0), CPoint3d(300, 400, 0)});
    const int steps = Steps();
    std::string offered;
    AnswerValueBox("0.3", &offered);
    Page()->Press(1529);
    ClickAt(100, 250);
    ASSERT_FALSE(capture.statuses.empty());
    EXPECT_EQ(capture.statuses.back(), "Укажите Линию точек B");
    ClickAt(200, 250);
    EXPECT_EQ(capture.statuses.back(), "Укажите Линию точек C");
    ClickAt(300, 250);
    EXPECT_EQ(offered, "0.5 0.5");
    auto surfaces = Surfaces();
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    CFreeSurface* s = surfaces[0];
    ASSERT_EQ(s->m_np, 9);
    ASSERT_EQ(s->m_nl, 19);
    for (int j = 0; j < s->m_nl; ++j) {
        EXPECT_NEAR(s->GetNodeAt(4, j)->z, 30.0, 1e-6) << j;
        EXPECT_NEAR(s->GetNodeAt(4, j)->x, 200.0, 1e-6) << j;
    }
    EXPECT_EQ(GetSurfaceSweepValues().conicShapes, CString("0.3"));
    // The surface keeps its construction step: B raised by 50 and the
    // history replayed, the sections follow.
    ASSERT_EQ(s->GetNumFunctions(), 1);
    CFigure* guideB = nullptr;
    for (int i = 0; i < Figures() && !guideB; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        CBoundBox b;
        if (f && f != s) f->GetBoundBox(b);
        if (f && f != s && std::fabs(b.ZMax - 100.0) < 1e-9) guideB = f;
    }
    ASSERT_NE(guideB, nullptr);
    guideB->Move(CPoint3d(0, 0, 1), 50);
    int failing = 0;
    ASSERT_EQ(s->UpdateFunction(&failing), 0);
    for (int j = 0; j < s->m_nl; ++j) EXPECT_NEAR(s->GetNodeAt(4, j)->z, 45.0, 1e-6) << j;
    guideB->Move(CPoint3d(0, 0, 1), -50);
    s->UpdateFunction(&failing);

    // A and C on one another (the third click on A takes C, the other curve
    // there), and a text that is no number.
    AddLine({CPoint3d(400, 100, 0), CPoint3d(400, 400, 0)});
    AddLine({CPoint3d(500, 100, 50), CPoint3d(500, 400, 50)});
    AddLine({CPoint3d(400, 100, 0), CPoint3d(400, 400, 0)});
    const struct {
        const char* text;
        double a, b, c;  // where the three curves are clicked
        const char* message;
    } refused[] = {{"0.5", 400, 500, 400, kSurfaceNotBuilt}, {"half", 100, 200, 300, "Неверное число!"}};
    for (const auto& r : refused) {
        capture.texts.clear();
        AnswerValueBox(r.text);
        Page()->Press(1529);
        ClickAt(r.a, 250);
        ClickAt(r.b, 250);
        ClickAt(r.c, 250);
        EXPECT_EQ(Surfaces().size(), 1u) << r.text;
        EXPECT_EQ(Steps(), steps + 1) << r.text;
        EXPECT_TRUE(capture.Saw(r.message)) << r.text;
    }
}

// The picks are kept by identity: a curve that an undo takes away between
// two clicks ends the run without a surface.
TEST_F(SurfaceSweeps, CurveUndoneBetweenPicksBuildsNothing)
{
    CCubSpline* profile = AddSpline({CPoint3d(10, 10, 0), CPoint3d(30, 40, 0), CPoint3d(50, 10, 0)});
    Page()->Press(1840);
    ClickAt(30, 40);
    ASSERT_EQ(GetSweepPickCount(cmd::kSurfaceSweptProfile), 1);
    ASSERT_EQ(doc->DeleteFigure(profile), 0);
    AddSpline({CPoint3d(200, 100, 0), CPoint3d(300, 200, 0), CPoint3d(400, 300, 0)});
    const int figures = Figures();
    ClickAt(300, 200);
    EXPECT_EQ(Figures(), figures);
    EXPECT_TRUE(Surfaces().empty());
}

// "Conic2": the three curves as "Conic" takes them, then the spine; one
// solid with one undo step, its face spanning A to C with the middle
// raised towards B.
TEST_F(SurfaceSweeps, ConicSolidAlongASpine)
{
    MessageCapture capture;
    AddLine({CPoint3d(100, 100, 0), CPoint3d(100, 400, 0)});
    AddLine({CPoint3d(200, 100, 100), CPoint3d(200, 400, 100)});
    AddLine({CPoint3d(300, 100, 0), CPoint3d(300, 400, 0)});
    AddLine({CPoint3d(600, 100, 0), CPoint3d(600, 400, 0)});
    auto solids = [&] {
        std::vector<CSolid*> out;
        for (int i = 0; i < Figures(); ++i)
            if (auto* f = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(i))) out.push_back(f);
        return out;
    };
    const int steps = Steps();
    std::string offered;
    AnswerValueBox("0.5", &offered);
    Page()->Press(1563);
    ClickAt(100, 250);
    ClickAt(200, 250);
    ClickAt(300, 250);
    ASSERT_FALSE(capture.statuses.empty());
    EXPECT_EQ(capture.statuses.back(), "Введите, пожалуйста  Спин.");
    ClickAt(600, 250);
    EXPECT_EQ(offered, "0.5 0.5");
    ASSERT_EQ(solids().size(), 1u);
    EXPECT_EQ(Steps(), steps + 1);
    CSolid* solid = solids()[0];
    ASSERT_GE(solid->GetSurfaceCount(), 1);
    CBoundBox box;
    solid->GetBoundBox(box);
    EXPECT_NEAR(box.XMin, 100.0, 1.0);
    EXPECT_NEAR(box.XMax, 300.0, 1.0);
    EXPECT_NEAR(box.ZMax, 50.0, 1.0);
    EXPECT_EQ(GetSurfaceSweepValues().conicSolidShapes, CString("0.5"));
}

// "Pillow": the cushion dialog's sizes make one free surface over the
// rectangle, as high as its thickness, with one undo step; refused sizes
// add nothing and say why.
TEST_F(SurfaceSweeps, PillowCushionFromItsDialog)
{
    MessageCapture capture;
    struct Case {
        const char* straightX;
        const char* straightY;
        const char* thickness;
        const char* message;  // nullptr: built
    };
    const Case cases[] = {
        {"0", "0", "100", nullptr},
        {"50", "50", "80", nullptr},
        {"150", "0", "100", "1<Straight_X<100 "},
        {"0", "0", "0", "Height==0"},
    };
    for (const Case& c : cases) {
        SetModalBoxScript([&c](CDialog& box) -> INT_PTR {
            if (box.GetTemplateId() != CCushionBox::IDD) return IDCANCEL;
            box.SetDlgItemText(CCushionBox::IDC_STRAIGHT_X, c.straightX);
            box.SetDlgItemText(CCushionBox::IDC_STRAIGHT_Y, c.straightY);
            box.SetDlgItemText(CCushionBox::IDC_THICKNESS, c.thickness);
            box.ClickDlgButton(IDOK);
            return IDOK;
        });
        capture.texts.clear();
        const size_t before = Surfaces().size();
        const int steps = Steps();
        Page()->Press(1743);
        if (c.message) {
            EXPECT_TRUE(capture.Saw(c.message)) << c.straightX << " " << c.thickness;
            EXPECT_EQ(Surfaces().size(), before);
            EXPECT_EQ(Steps(), steps);
            continue;
        }
        ASSERT_EQ(Surfaces().size(), before + 1) << c.straightX;
        EXPECT_EQ(Steps(), steps + 1);
        CBoundBox box;
        Surfaces().back()->GetBoundBox(box);
        EXPECT_NEAR(box.XMin, 0.0, 0.5) << c.straightX;
        EXPECT_NEAR(box.XMax, 500.0, 0.5) << c.straightX;
        EXPECT_NEAR(box.YMin, 0.0, 0.5) << c.straightX;
        EXPECT_NEAR(box.YMax, 400.0, 0.5) << c.straightX;
        // The flat parts' straight bridges bend the splines a little over the top.
        EXPECT_NEAR(box.ZMax, std::atof(c.thickness), 0.05 * std::atof(c.thickness)) << c.straightX;
    }
}
