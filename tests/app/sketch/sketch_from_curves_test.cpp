// Sketches made from polylines and splines, and the plane spline drawn by
// dragging, each reached from the main menu and driven by clicks and drags
// in a view that looks straight down Z with the client pixel (x, y) at the
// world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/sketch/SketchFromCurves.h"
#include "architecture/smartline.h"
#include "curves/figures/cubspline.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "curves/segments/spline.h"
#include "document/undo.h"
#include "support/menu_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

class SketchFromCurves : public AppViewTest {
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
    static CPoint ClientOf(double x, double y) { return CPoint(static_cast<int>(x), static_cast<int>(600 - y)); }
    void ClickAt(double x, double y, UINT keys = 0) { Click(ClientOf(x, y).x, ClientOf(x, y).y, keys); }
    void Menu(UINT id)
    {
        const std::vector<UINT> ids = MenuCommandIds(128);
        ASSERT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id << " is not in the main menu";
        ASSERT_TRUE(Frame()->IsCommandEnabled(id)) << id;
        Frame()->SendCommand(id);
    }
    // A press, moves with the button held through the points, a release at the last.
    void Drag(std::vector<CPoint3d> path)
    {
        view->OnLButtonDown(MK_LBUTTON, ClientOf(path[0].x, path[0].y));
        for (size_t i = 1; i < path.size(); ++i) view->OnMouseMove(MK_LBUTTON, ClientOf(path[i].x, path[i].y));
        view->OnLButtonUp(0, ClientOf(path.back().x, path.back().y));
    }
};

// The distance from p to the nearest point of the figure's fine polyline.
double DistanceToCurve(CFigure* f, const CPoint3d& p)
{
    std::unique_ptr<CLine> L(f->Approximate(0.001));
    if (!L || L->np() < 2) return 1e300;
    double best = 1e300;
    for (int i = 0; i + 1 < L->np(); ++i) best = std::min(best, p.DistToLine(*L->GetPoint(i), *L->GetPoint(i + 1)));
    return best;
}

}  // namespace

// A polyline becomes a sketch of straight segments through its vertices and
// a spline one spline segment along it; without Ctrl the sketch replaces
// the source, with Ctrl both stay. One undo step each, which brings the
// source back.
TEST_F(SketchFromCurves, PolylineOrSplineBecomesASketch)
{
    struct Case {
        bool spline;
        UINT keys;
    };
    const Case cases[] = {{false, 0}, {false, MK_CONTROL}, {true, 0}, {true, MK_CONTROL}};
    // Each case starts on a document holding only its source: the entry
    // shows enabled for a lone spline as for a lone polyline.
    const std::vector<CPoint3d> pts = {{100, 100, 0}, {200, 200, 0}, {300, 100, 0}, {400, 200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "spline " << c.spline << " keys " << c.keys);
        CFigure* source = nullptr;
        if (c.spline) {
            source = new CCubSpline(pts.data(), static_cast<int>(pts.size()));
            ASSERT_EQ(doc->AddFigure(source, 1), 0);
        } else {
            source = AddLine({pts[0], pts[1], pts[2], pts[3]});
        }
        const CPartID part = source->m_PartID;
        const DWORD id = source->m_ID;
        const int figures = Figures(), steps = Steps();
        Menu(cmd::kPolylineToSketch);
        EXPECT_EQ(Status(), "Укажите Ломаную, пожалуйста.");
        ClickAt(100, 100, c.keys);
        const bool kept = c.keys & MK_CONTROL;
        ASSERT_EQ(Figures(), figures + (kept ? 1 : 0));
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(doc->GetFigure(part, id) != nullptr, kept);
        auto* sketch = dynamic_cast<CSmartLine*>(Nth(Figures() - 1));
        ASSERT_NE(sketch, nullptr);
        if (c.spline) {
            ASSERT_EQ(sketch->GetNumLines(), 1);
            EXPECT_NE(dynamic_cast<CSpline*>(sketch->GetLink(0, 0)), nullptr);
            // Through the nodes, and along the spline between them.
            for (const CPoint3d& p : pts) EXPECT_LT(DistanceToCurve(sketch, p), 0.01);
            CCubSpline reference(pts.data(), static_cast<int>(pts.size()));
            for (double t : {0.5, 1.3, 2.7}) {
                CPoint3d q;
                ASSERT_EQ(reference.EvaluateAt(t, q), 0);
                EXPECT_LT(DistanceToCurve(sketch, q), 0.05) << t;
            }
        } else {
            ASSERT_EQ(sketch->GetNumLines(), 3);
            for (int i = 0; i < 3; ++i) {
                CLinkLine* link = sketch->GetLink(i, 0);
                ASSERT_NE(link, nullptr);
                CPoint3d a, b;
                ASSERT_EQ(link->PointAtFraction(0, a), 0);
                ASSERT_EQ(link->PointAtFraction(1, b), 0);
                EXPECT_NEAR(a.DistanceTo(pts[i]), 0, 1e-9);
                EXPECT_NEAR(b.DistanceTo(pts[i + 1]), 0, 1e-9);
            }
        }
        EXPECT_NE(doc->work_function, nullptr);
        doc->GetUndo()->Undo();
        EXPECT_EQ(Figures(), figures);
        CFigure* back = doc->GetFigure(part, id);
        ASSERT_NE(back, nullptr);
        doc->end_scan();
        doc->DeleteFigure(back);
    }
}

// Drags and clicks place the spline's nodes one after another; the
// document's spline takes each node as it is placed and runs through all
// of them. Its creation is the one undo step.
TEST_F(SketchFromCurves, SplineByDraggingPlacesNodeAfterNode)
{
    struct Case {
        const char* name;
        bool clickFirst;  // the first point given by a click, not a drag
    };
    for (const Case& c : {Case{"drag", false}, Case{"click", true}}) {
        SCOPED_TRACE(c.name);
        const int figures = Figures(), steps = Steps();
        Menu(cmd::kSplineByDragging);
        EXPECT_EQ(Status(), "Введите, пожалуйста Начальную точку.");
        if (c.clickFirst) {
            ClickAt(100, 100);
            EXPECT_EQ(Status(), "Введите пожалуйста 2-ю Точку");
            ClickAt(200, 150);
        } else {
            Drag({{100, 100, 0}, {150, 120, 0}, {200, 150, 0}});
        }
        ASSERT_EQ(Figures(), figures + 1);
        auto* spline = dynamic_cast<CCubSpline*>(Nth(figures));
        ASSERT_NE(spline, nullptr);
        ASSERT_EQ(spline->NodeCount(), 2);
        EXPECT_NEAR(spline->Nodes()[1].DistanceTo(CPoint3d(200, 150, 0)), 0, 1e-9);
        EXPECT_EQ(Status(), "Введите пожалуйста 2-ю Точку");
        ClickAt(300, 100);
        Drag({{350, 180, 0}, {380, 190, 0}, {400, 200, 0}});
        const std::vector<CPoint3d> expected = {{100, 100, 0}, {200, 150, 0}, {300, 100, 0}, {400, 200, 0}};
        ASSERT_EQ(spline->NodeCount(), 4);
        for (int i = 0; i < 4; ++i) {
            CPoint3d p;
            ASSERT_EQ(spline->EvaluateAt(i, p), 0);
            EXPECT_NEAR(p.DistanceTo(expected[i]), 0, 1e-6) << i;
        }
        // A move shorter than the node step leaves the last node alone.
        view->OnLButtonDown(MK_LBUTTON, ClientOf(400.1, 200));
        view->OnLButtonUp(0, ClientOf(400.1, 200));
        EXPECT_EQ(Figures(), figures + 1);
        EXPECT_EQ(Steps(), steps + 1);
        doc->end_scan();
        doc->ClearViewTemporaries();
        doc->GetUndo()->Undo();
        EXPECT_EQ(Figures(), figures);
    }
}
