// The curve commands of the "Кривую" menu that derive or turn curves,
// driven as the user drives them: the menu entry, then clicks in a view
// that looks straight down Z with the client pixel (x, y) at the world
// point (x, 600 - y, 0). Each result is one undo step.
#include "view3d_window/app_view_fixture.h"

#include "app/curves/CurveConvertCommands.h"
#include "architecture/smartline.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/conic.h"
#include "curves/segments/bezier.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/menu_ids.h"
#include "support/message_capture.h"
#include "surfaces/net.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

class CurveConvert : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        view->UpdatePickTolerance();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    int Figures() { return doc->GetNumFigure(0); }
    CFigure* Nth(int i) { return doc->Get_Figure_by_index(i); }
    void ClickAt(double x, double y, UINT keys = 0)
    {
        Click(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(600 - y)), keys);
    }
    // The command as the main menu reaches it.
    void Menu(UINT id)
    {
        const std::vector<UINT> ids = MenuCommandIds(128);
        ASSERT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id << " is not in the main menu";
        ASSERT_TRUE(Frame()->IsCommandEnabled(id)) << id;
        Frame()->SendCommand(id);
    }
    template <class T>
    std::vector<T*> Of()
    {
        std::vector<T*> out;
        for (int i = 0; i < Figures(); ++i)
            if (auto* f = dynamic_cast<T*>(Nth(i))) out.push_back(f);
        return out;
    }
};

void ExpectNear(const CPoint3d& a, const CPoint3d& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

// A click on a parabola makes a sketch of one Bezier segment with the ends
// of the conic and its handles two thirds of the way to the pole; other
// conics make nothing and say why. Undo takes the sketch back.
TEST_F(CurveConvert, ToBezierMakesASketchOnlyFromAParabola)
{
    struct Case {
        double f;
        bool made;
    };
    for (const Case& c : {Case{0.5, true}, Case{0.3, false}, Case{0.8, false}}) {
        SCOPED_TRACE(c.f);
        const CPoint3d A(100, 100, 0), B(200, 300, 0), C(300, 100, 0);
        auto* conic = new CConic(A, B, C, c.f);
        ASSERT_EQ(doc->AddFigure(conic, 1), 0);
        const int figures = Figures(), steps = Steps();
        Menu(cmd::kConicToBezier);
        EXPECT_EQ(Status(), "Укажите Прямую, пожалуйста");
        MessageCapture messages;
        CPoint3d onCurve;
        ASSERT_EQ(conic->PointAt(0.5, onCurve), 0);
        ClickAt(onCurve.x, onCurve.y);
        if (!c.made) {
            EXPECT_EQ(Figures(), figures);
            EXPECT_EQ(Steps(), steps);
            EXPECT_TRUE(messages.Saw("Discriminant!=0.5!"));
            doc->DeleteFigure(conic);
            continue;
        }
        ASSERT_EQ(Figures(), figures + 1);
        EXPECT_EQ(Steps(), steps + 1);
        auto* sketch = dynamic_cast<CSmartLine*>(Nth(figures));
        ASSERT_NE(sketch, nullptr);
        ASSERT_EQ(sketch->GetNumLines(), 1);
        auto* bezier = dynamic_cast<CBezierSpline*>(sketch->GetLink(0, 0));
        ASSERT_NE(bezier, nullptr);
        CPoint3d P[4];
        bezier->Controls(P);
        ExpectNear(P[0], A, 1e-9);
        ExpectNear(P[1], CPoint3d(100 + 200.0 / 3, 100 + 400.0 / 3, 0), 1e-9);
        ExpectNear(P[2], CPoint3d(300 - 200.0 / 3, 100 + 400.0 / 3, 0), 1e-9);
        ExpectNear(P[3], C, 1e-9);
        // The conic stays; the command has ended.
        EXPECT_EQ(doc->work_function, nullptr);
        doc->GetUndo()->Undo();
        EXPECT_EQ(Figures(), figures);
        doc->end_scan();
        doc->DeleteFigure(conic);
    }
}

// The first picked line turns about its own start until it runs the way
// the second one does; its length stays, the second line is untouched, and
// one undo puts it back.
TEST_F(CurveConvert, ParallelTurnsTheFirstLineToTheSecondsDirection)
{
    const double kDegrees[] = {45, 90, -30, 180, 0, 135};
    for (double deg : kDegrees) {
        SCOPED_TRACE(deg);
        const double r = deg * M_PI / 180;
        CLineFig* first = AddLine({{100, 100, 0}, {300, 100, 0}});
        const CPoint3d s(500, 300, 0), e(500 + 100 * std::cos(r), 300 + 100 * std::sin(r), 0);
        CLineFig* second = AddLine({s, e});
        const int steps = Steps();
        Menu(cmd::kLineParallel);
        ClickAt(200, 100);
        EXPECT_EQ(Status(), "Point 2 Line");
        ClickAt((s.x + e.x) / 2, (s.y + e.y) / 2);
        const CPoint3d a = *first->GetPoint(0), b = *first->GetPoint(1);
        ExpectNear(a, CPoint3d(100, 100, 0), 1e-6);
        ExpectNear(b, CPoint3d(100 + 200 * std::cos(r), 100 + 200 * std::sin(r), 0), 1e-6);
        ExpectNear(*second->GetPoint(0), s, 1e-9);
        ExpectNear(*second->GetPoint(1), e, 1e-9);
        EXPECT_EQ(Steps(), steps + (deg == 0 ? 0 : 1));
        EXPECT_EQ(doc->work_function, nullptr);
        // Undo puts the figure's state before the turn back in its place.
        const CPartID part = first->m_PartID;
        const DWORD id = first->m_ID;
        if (deg != 0) doc->GetUndo()->Undo();
        auto* back = dynamic_cast<CLineFig*>(doc->GetFigure(part, id));
        ASSERT_NE(back, nullptr);
        ExpectNear(*back->GetPoint(1), CPoint3d(300, 100, 0), 1e-9);
        doc->end_scan();
        doc->DeleteFigure(back);
        doc->DeleteFigure(second);
    }
}

// Lines in the selection drop straight down onto a net at once when the
// body is clicked; without a selection the next click picks the line.
// Every vertex lands on the body, the sources stay, and all the new lines
// are one undo step.
TEST_F(CurveConvert, ProjectionDropsPolylinesOntoANet)
{
    auto* net = new CNet(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) net->P(j, i)->P = CPoint3d(100 + 100 * j, 100 + 100 * i, 20 + 10 * j);
    net->RecomputeNormals();
    ASSERT_EQ(doc->AddFigure(net), 0);
    struct Case {
        bool selectFirst;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.selectFirst);
        CLineFig* source = AddLine({{120, 150, 0}, {200, 250, 0}, {280, 180, 0}});
        if (c.selectFirst) doc->m_Selection.AddFigure(source);
        const int figures = Figures(), steps = Steps();
        Menu(cmd::kProjectLinesOnBody);
        EXPECT_EQ(Status(), "Укажите, пожалуйста Тело.");
        ClickAt(250, 280);
        if (!c.selectFirst) {
            EXPECT_EQ(Figures(), figures);
            EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
            ClickAt(160, 200);
        }
        ASSERT_EQ(Figures(), figures + 1);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(doc->GetNumSelection(), 0);
        auto* projected = dynamic_cast<CLineFig*>(Nth(figures));
        ASSERT_NE(projected, nullptr);
        ASSERT_EQ(projected->np(), 3);
        for (int i = 0; i < 3; ++i) {
            const CPoint3d& p = *projected->GetPoint(i);
            const CPoint3d& q = *source->GetPoint(i);
            EXPECT_NEAR(p.x, q.x, 1e-9);
            EXPECT_NEAR(p.y, q.y, 1e-9);
            // The net rises 10 over every 100 along x.
            EXPECT_NEAR(p.z, 20 + (q.x - 100) / 10, 1e-6);
        }
        EXPECT_EQ(Status(), "Укажите, пожалуйста Тело.");
        doc->GetUndo()->Undo();
        EXPECT_EQ(Figures(), figures);
        doc->end_scan();
        doc->DeleteFigure(source);
    }
}

// On a block the line lands on every face it crosses: the top and the
// bottom, at their heights.
TEST_F(CurveConvert, ProjectionOntoABlockLandsOnItsFaces)
{
    auto* block = new CSolid;
    CPoint3d corner(100, 100, -50);
    CParametr d(0, "d", 200, "200");
    CParametr h(0, "h", 80, "80");
    ASSERT_EQ(block->CreateBlock(&corner, &d, &d, &h, 0), 0);
    ASSERT_EQ(block->Tessellate(0.05, 1), 0);
    ASSERT_EQ(doc->AddFigure(block), 0);
    CLineFig* source = AddLine({{150, 150, 300}, {250, 220, 300}});
    doc->m_Selection.AddFigure(source);
    const int figures = Figures(), steps = Steps();
    Menu(cmd::kProjectLinesOnBody);
    ClickAt(120, 280);
    EXPECT_EQ(Steps(), steps + 1);
    std::set<long> heights;
    for (int i = figures; i < Figures(); ++i) {
        auto* line = dynamic_cast<CLineFig*>(Nth(i));
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->np(), 2);
        ExpectNear(CPoint3d(line->GetPoint(0)->x, line->GetPoint(0)->y, 0), CPoint3d(150, 150, 0), 1e-6);
        ExpectNear(CPoint3d(line->GetPoint(1)->x, line->GetPoint(1)->y, 0), CPoint3d(250, 220, 0), 1e-6);
        EXPECT_NEAR(line->GetPoint(0)->z, line->GetPoint(1)->z, 1e-6);
        heights.insert(std::lround(line->GetPoint(0)->z));
    }
    EXPECT_EQ(heights, (std::set<long>{-50, 30}));
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
}

// Only conics answer the pick: a click on a circle makes nothing, and the
// command keeps waiting.
TEST_F(CurveConvert, ToBezierIgnoresACircle)
{
    ASSERT_EQ(doc->AddFigure(new CCircle3D(CPoint3d(300, 300, 0), 100), 1), 0);
    const int figures = Figures(), steps = Steps();
    Menu(cmd::kConicToBezier);
    ClickAt(400, 300);
    EXPECT_EQ(Figures(), figures);
    EXPECT_EQ(Steps(), steps);
}

// With no polyline in the document the click after the body finds none:
// nothing is made and the command still waits for a line.
TEST_F(CurveConvert, ProjectionKeepsWaitingForALine)
{
    auto* net = new CNet(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) net->P(j, i)->P = CPoint3d(100 + 100 * j, 100 + 100 * i, 20);
    net->RecomputeNormals();
    ASSERT_EQ(doc->AddFigure(net), 0);
    const int figures = Figures(), steps = Steps();
    Menu(cmd::kProjectLinesOnBody);
    ClickAt(250, 280);
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
    ClickAt(160, 200);
    EXPECT_EQ(Figures(), figures);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(doc->work_function, &WorkProjectLinesOnBody);
    // A line drawn meanwhile is taken by the next click.
    AddLine({{150, 150, 0}, {250, 250, 0}});
    ClickAt(200, 200);
    ASSERT_EQ(Figures(), figures + 2);
    EXPECT_EQ(Steps(), steps + 1);
    auto* projected = dynamic_cast<CLineFig*>(Nth(figures + 1));
    ASSERT_NE(projected, nullptr);
    EXPECT_NEAR(projected->GetPoint(0)->z, 20, 1e-6);
}
