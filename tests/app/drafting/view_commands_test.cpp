// The drawing-view commands driven by scripted clicks in a 2D view: views
// of each kind land where clicked, a projected view follows its main view,
// the detail view comes with its callout, and nothing starts without a sheet.
#include "../../document/doc_fixture.h"
#include "../../solids/solid_shapes.h"

#include "app/drafting/ViewCommands.h"
#include "curves/figures/circle3d.h"
#include "document/command_protocol.h"
#include "document/draft.h"
#include "drafting/callout.h"
#include "drafting/viewdraft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class Clicks2d : public CInteractionHooks {
public:
    CPoint3d cursor;
    int redraws = 0;
    bool GetCursorModelPoint2d(CView2d* v, CPoint3d& out) override
    {
        if (!v) return false;
        out = cursor;
        return true;
    }
    void Redraw2d(CView2d*) override { ++redraws; }
};

CView2d* const kView = reinterpret_cast<CView2d*>(0x2d);

class ViewCommands : public doctest::ActiveDocTest {
protected:
    void SetUp() override
    {
        ActiveDocTest::SetUp();
        SetInteractionHooks(&clicks);
        auto block = Block(100, 60, 40);
        ASSERT_TRUE(block);
        ASSERT_EQ(doc.AddFigure(block.release()), 0);
        sheet = new CDraft("Sheet", 1, 1, 1.0);
        ASSERT_EQ(doc.AddDraft(sheet), 0);
        sheet->m_View2d = kView;
    }
    void TearDown() override
    {
        SetInteractionHooks(nullptr);
        SetDetailScaleQuestion(nullptr);
        ActiveDocTest::TearDown();
    }
    void Click(double x, double y)
    {
        clicks.cursor = CPoint3d(x, y, 0);
        ASSERT_NE(doc.work_function, nullptr);
        doc.work_function(0, &doc, kView);
    }
    static CPoint3d Centre(CViewDraft* v)
    {
        CPoint3d c[4];
        v->GetScaledRect(c);
        return (c[0] + c[2]) * 0.5;
    }
    Clicks2d clicks;
    CDraft* sheet = nullptr;
};

}  // namespace

TEST_F(ViewCommands, PlainViewsLandWithTheirCentreAtTheClick)
{
    struct Case {
        int kind;
        double x, y, w, h;  // click, and the view's size on the sheet
    } cases[] = {
        {CViewDraft::kTop, 100, 80, 100, 60},
        {CViewDraft::kFront, 100, 200, 100, 40},
        {CViewDraft::kLeft, 250, 200, 40, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(StartNewView(&doc, c.kind), 0);
        Click(c.x, c.y);
        auto* v = dynamic_cast<CViewDraft*>(sheet->m_Views.GetAt(sheet->m_Views.GetSize() - 1));
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(Centre(v).x, c.x, 1e-3);
        EXPECT_NEAR(Centre(v).y, c.y, 1e-3);
        CPoint3d r[4];
        v->GetScaledRect(r);
        EXPECT_NEAR(r[2].x - r[0].x, c.w, 1e-3);
        EXPECT_NEAR(r[2].y - r[0].y, c.h, 1e-3);
        EXPECT_EQ(doc.work_function, nullptr);  // one click ends the command
    }
}

// The axonometric view takes no click: each one lands inside the sheet's
// frame, clear of the views there and of the title block.
TEST_F(ViewCommands, AxonometricViewsFindAFreePlaceOnThePaper)
{
    ASSERT_EQ(StartNewView(&doc, CViewDraft::kTop), 0);
    Click(100, 200);
    struct Rect {
        double x0, y0, x1, y1;
    };
    std::vector<Rect> rects;
    const auto rectOf = [](CViewDraft* v) {
        CPoint3d c[4];
        v->GetScaledRect(c);
        return Rect{std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                    std::max(c[0].y, c[2].y)};
    };
    rects.push_back(rectOf(dynamic_cast<CViewDraft*>(sheet->m_Views.GetAt(0))));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int redraws = clicks.redraws;
        ASSERT_EQ(StartNewView(&doc, CViewDraft::kAxonometric), 0);
        EXPECT_EQ(doc.work_function, nullptr);
        EXPECT_GT(clicks.redraws, redraws);
        auto* v = dynamic_cast<CViewDraft*>(sheet->m_Views.GetAt(sheet->m_Views.GetSize() - 1));
        ASSERT_NE(v, nullptr);
        const Rect r = rectOf(v);
        // Inside the frame of the A3 landscape sheet, above the title block
        // or left of it.
        EXPECT_GE(r.x0, 20.0);
        EXPECT_LE(r.x1, 415.0);
        EXPECT_GE(r.y0, 5.0);
        EXPECT_LE(r.y1, 292.0);
        EXPECT_TRUE(r.x1 <= 420.0 - 5.0 - 185.0 || r.y0 >= 5.0 + 55.0);
        for (const Rect& o : rects) EXPECT_TRUE(r.x1 <= o.x0 || o.x1 <= r.x0 || r.y1 <= o.y0 || o.y1 <= r.y0);
        rects.push_back(r);
    }
}

TEST_F(ViewCommands, AProjectedViewIsRecordedByItsSheetId)
{
    ASSERT_EQ(StartNewView(&doc, CViewDraft::kFront), 0);
    Click(100, 200);
    auto* main = dynamic_cast<CViewDraft*>(sheet->m_Views.GetAt(0));
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(StartNewView(&doc, CViewDraft::kProjected), 0);
    Click(100, 200);  // the main view
    Click(300, 200);  // right of it
    ASSERT_EQ(sheet->m_Views.GetSize(), 2);
    auto* aux = dynamic_cast<CViewDraft*>(sheet->m_Views.GetAt(1));
    EXPECT_EQ(aux->m_Side, 4);
    ASSERT_EQ(main->m_Dependents.GetSize(), 1);
    EXPECT_EQ(main->m_Dependents[0], aux->m_ID);
    // It starts at its main view's position and moves along x alone.
    EXPECT_EQ(aux->m_Position.y, main->m_Position.y);
    EXPECT_GT(aux->m_Position.x, main->m_Position.x);

    // Without a main view under the first click, nothing is made.
    ASSERT_EQ(StartNewView(&doc, CViewDraft::kProjected), 0);
    sheet->m_Views.RemoveAll();
    Click(100, 200);
    EXPECT_TRUE(sink.Saw("Not Founded View!"));
    delete main;
    delete aux;
}

TEST_F(ViewCommands, ADetailViewComesWithItsCallout)
{
    ASSERT_EQ(StartNewView(&doc, CViewDraft::kTop), 0);
    Click(100, 80);  // the plan: x 50-150, y 50-110 on the sheet
    SetDetailScaleQuestion([](double& s) {
        s = 2.0;
        return true;
    });
    ASSERT_EQ(CmdDetailView(&doc), 0);
    Click(50, 50);  // centre on the corner
    Click(60, 50);  // radius 10
    ASSERT_EQ(sheet->m_Figures.GetSize(), 1);
    auto* callout = dynamic_cast<CLeadView*>(sheet->m_Figures.GetAt(0));
    ASSERT_NE(callout, nullptr);
    EXPECT_NEAR(callout->GetCircle()->Radius(), 10, 1e-9);
    ASSERT_EQ(sheet->m_Views.GetSize(), 2);
    auto* detail = dynamic_cast<CViewDraft*>(sheet->m_Views.GetAt(1));
    EXPECT_EQ(detail->m_Live, 1);
    EXPECT_EQ(detail->m_Scale, 2.0);
    EXPECT_GT(detail->m_OwnFigures.GetSize(), 1);
    // It lands where its circle was drawn, and holds only what lay inside
    // the circle: at twice the scale, nothing beyond twice the radius.
    CPoint3d c[4];
    detail->GetScaledRect(c);
    for (const CPoint3d& p : c) EXPECT_LE(p.DistanceTo(CPoint3d(50, 50, 0)), 2 * 10 * std::sqrt(2.0) + 1e-6);

    // A circle with nothing inside: "view Empty!" and no view.
    ASSERT_EQ(CmdDetailView(&doc), 0);
    Click(100, 80);
    Click(103, 80);
    EXPECT_TRUE(sink.Saw("view Empty!"));
    EXPECT_EQ(sheet->m_Views.GetSize(), 2);
}

TEST_F(ViewCommands, NothingStartsWithoutASheet)
{
    sheet->m_View2d = nullptr;
    // The command map answers the toolbar's id before any dialog.
    RegisterViewCommands(&doc);
    EXPECT_TRUE(doc.OnCmdMsg(33080, nullptr));
    EXPECT_TRUE(sink.Saw("Not created Draft"));
    sink.messages.clear();
    sink.texts.clear();
    ASSERT_EQ(StartNewView(&doc, CViewDraft::kTop), 0);
    Click(10, 10);
    EXPECT_TRUE(sink.Saw("Not created Draft"));
}
