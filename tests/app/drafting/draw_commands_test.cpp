// The 2D view's mouse and its drawing commands in the running program
// without a display: wheel, drag and rectangle zooms, pans, rubber-band
// selection, the cursor's coordinates in the status bar; rectangle, line,
// circle and polylines drawn by scripted mouse events on a sheet and in the
// document's drawing tab, moved, undone; a text turned into curves; a sheet
// deleted.
#include "view3d_window/app_view_fixture.h"

#include "annotation/text.h"
#include "app/boxes/LineStyleBox.h"
#include "app/boxes/ValueBoxes.h"
#include "annotation/dim_radial.h"
#include "app/drafting/DimensionCommands.h"
#include "app/drafting/DrawCommands.h"
#include "app/drafting/TextBox.h"
#include "app/drafting/ViewCommands.h"
#include "app/document/ToolBoxes.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/linerect.h"
#include "document/draft.h"
#include "document/plan_canvas.h"
#include "document/undo.h"
#include "drafting/viewdraft.h"
#include "../../solids/solid_shapes.h"
#include "platform/shell.h"
#include "support/menu_ids.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class DrawCommands : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    // The document's drawing tab (no sheet).
    CView2d* PlanTab()
    {
        app->GetMainFrame()->GetActiveChild()->SwitchView(2);
        auto* v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
        EXPECT_NE(v, nullptr);
        // Painted once: the view then knows its screen's metrics, which its
        // conversions use from then on.
        if (v) v->RedrawWindow();
        return v;
    }
    // A new A4 sheet at 1:1 in its own tab, through "Чертеж" and its dialog's OK.
    CView2d* SheetTab()
    {
        SetModalBoxScript([](CDialog& box) -> INT_PTR {
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        app->GetMainFrame()->RunCommand(33060);
        SetModalBoxScript(nullptr);
        auto* v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
        EXPECT_NE(v, nullptr);
        if (v) {
            EXPECT_NE(v->GetDraft(), nullptr);
            v->RedrawWindow();
        }
        return v;
    }
    static CPoint Px(CView2d* v, double x, double y)
    {
        // With a sheet, its model point (paper = model at 1:1).
        const double s = v->GetDraft() ? v->GetDraft()->m_Scale : 1.0;
        return v->Mapping().ModelToScreen(CPoint3d(x * s, y * s, 0));
    }
    static void Press(CView2d* v, CPoint p, UINT keys = 0) { v->OnLButtonDown(MK_LBUTTON | keys, p); }
    static void Release(CView2d* v, CPoint p, UINT keys = 0) { v->OnLButtonUp(keys, p); }
    static void Move(CView2d* v, CPoint p, UINT keys = 0) { v->OnMouseMove(keys, p); }
    static void ClickAt(CView2d* v, CPoint p, UINT keys = 0)
    {
        Press(v, p, keys);
        Release(v, p, keys);
    }
    // Two clicks with a move between: the first makes the figure, the move
    // drags its second point, the second click finishes it.
    static void TwoClicks(CView2d* v, CPoint a, CPoint b)
    {
        ClickAt(v, a);
        Move(v, CPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
        Move(v, b);
        ClickAt(v, b);
    }
    // The figures the view draws on: the sheet's, else the document's own.
    static std::vector<CFigure*> Figures(CView2d* v, CVexoDoc* doc)
    {
        std::vector<CFigure*> out;
        if (CDraft* sheet = v->GetDraft()) {
            for (CObject* o : sheet->m_Figures) out.push_back(static_cast<CFigure*>(o));
        } else {
            for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) out.push_back(doc->FigureAt(i));
        }
        return out;
    }
    // A 100 x 60 x 40 block in the document and its front view on the sheet.
    CViewDraft* FrontOfABlock(CDraft* sheet)
    {
        EXPECT_EQ(doc->AddFigure(Block(100, 60, 40).release(), 0), 0);
        auto view = std::make_unique<CViewDraft>(CViewDraft::kFront, doc);
        if (view->Project(doc) != 0) return nullptr;
        sheet->AddView(view.get());
        return view.release();
    }
    static CBoundBox Box(CFigure* f)
    {
        CBoundBox box;
        f->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
        return box;
    }
    // A model millimetre is this many pixels or fewer at the view's scale:
    // the pixel grid's error of a point placed by a click.
    static double PixelMm(CView2d* v)
    {
        const CView2dScreen& s = v->Mapping().Screen();
        const double mmPerPx =
            std::max(s.windowExtX / (s.screenPixelsX * 10.0), s.windowExtY / (s.screenPixelsY * 10.0));
        return mmPerPx / v->m_State.m_ScaleX;
    }
};

}  // namespace

// One wheel notch in the running view, at the default wheel speed: toward
// the user 1.5, away 0.75; with Ctrl 2.5 and 0.25; with Ctrl and Shift 5.5
// toward and nothing away. The model point under the cursor stays there.
TEST_F(DrawCommands, WheelFactorsInTheView)
{
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    struct Case {
        const char* what;
        short delta;
        UINT keys;
        double factor;
    };
    const Case cases[] = {
        {"toward", -120, 0, 1.5},
        {"away", 120, 0, 0.75},
        {"ctrl toward", -120, MK_CONTROL, 2.5},
        {"ctrl away", 120, MK_CONTROL, 0.25},
        {"ctrl shift toward", -120, MK_CONTROL | MK_SHIFT, 5.5},
        {"ctrl shift away", 120, MK_CONTROL | MK_SHIFT, 1.0},
    };
    for (const Case& c : cases) {
        v->m_State.m_ScaleX = v->m_State.m_ScaleY = 1.0;
        v->m_State.m_OriginX = 0.0;
        v->m_State.m_OriginY = 40.0;
        const CPoint at(200, 150);
        const CPoint3d before = v->Mapping().ScreenToModel(at.x, at.y, false);
        v->OnMouseWheel(c.keys, c.delta, at);
        EXPECT_NEAR(v->m_State.m_ScaleX, c.factor, 1e-12) << c.what;
        EXPECT_EQ(v->m_State.m_ScaleX, v->m_State.m_ScaleY) << c.what;
        const CPoint3d after = v->Mapping().ScreenToModel(at.x, at.y, false);
        EXPECT_NEAR(after.x, before.x, 1e-9) << c.what;
        EXPECT_NEAR(after.y, before.y, 1e-9) << c.what;
    }
}

// "Приблизить" then "Уменьшить" from the menu give back the scale and the
// origin bit for bit.
TEST_F(DrawCommands, ZoomInThenOutRestoresExactly)
{
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    for (double s : {1.0, 0.37, 3.0}) {
        v->m_State.m_ScaleX = v->m_State.m_ScaleY = s;
        v->m_State.m_OriginX = 12.5;
        v->m_State.m_OriginY = 40.0;
        app->GetMainFrame()->RunCommand(32815);
        EXPECT_DOUBLE_EQ(v->m_State.m_ScaleX, 2 * s);
        app->GetMainFrame()->RunCommand(32816);
        EXPECT_EQ(v->m_State.m_ScaleX, s);
        EXPECT_EQ(v->m_State.m_ScaleY, s);
        EXPECT_DOUBLE_EQ(v->m_State.m_OriginX, 12.5);
        EXPECT_DOUBLE_EQ(v->m_State.m_OriginY, 40.0);
    }
}

// Drags in idle mode: Ctrl and the middle button pan by the screen's
// millimetres per pixel (0.8 and 0.85 of them), Shift zooms (also with Ctrl
// held, Shift winning), as does the middle button with Ctrl; a plain drag
// pans and zooms nothing. The press and release leave the view idle.
TEST_F(DrawCommands, DragsPanAndZoom)
{
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    struct Case {
        const char* what;
        bool middle;
        UINT keys;
        int dx, dy;
        bool pans, zooms;
    };
    const Case cases[] = {
        {"ctrl pans", false, MK_CONTROL, 30, -20, true, false},
        {"shift zooms", false, MK_SHIFT, 0, -50, false, true},
        {"ctrl shift zooms", false, MK_CONTROL | MK_SHIFT, 0, -50, false, true},
        {"middle pans", true, 0, -10, 40, true, false},
        {"middle with ctrl zooms", true, MK_CONTROL, 0, 50, false, true},
        {"plain drag is a selection", false, 0, 30, 30, false, false},
    };
    const CView2dScreen& screen = v->Mapping().Screen();
    for (const Case& c : cases) {
        const double s = 0.5;
        v->m_State.m_ScaleX = v->m_State.m_ScaleY = s;
        v->m_State.m_OriginX = 10.0;
        v->m_State.m_OriginY = 40.0;
        const CPoint a(300, 300), b(300 + c.dx, 300 + c.dy);
        if (c.middle) v->OnMButtonDown(MK_MBUTTON | c.keys, a);
        else Press(v, a, c.keys);
        Move(v, b, c.keys | (c.middle ? MK_MBUTTON : MK_LBUTTON));
        if (c.middle) v->OnMButtonUp(c.keys, b);
        else Release(v, b, c.keys);
        EXPECT_EQ(v->m_Mode, 0) << c.what;
        EXPECT_EQ(v->m_Pan, 0) << c.what;
        EXPECT_EQ(v->m_ZoomDrag, 0) << c.what;
        if (c.pans) {
            EXPECT_NEAR(v->m_State.m_OriginX, 10.0 + screen.horzSize * 0.8 / screen.clientWidth * c.dx / s, 1e-9)
                << c.what;
            EXPECT_NEAR(v->m_State.m_OriginY, 40.0 - screen.vertSize * 0.85 / screen.clientHeight * c.dy / s, 1e-9)
                << c.what;
        } else if (!c.zooms) {
            EXPECT_EQ(v->m_State.m_OriginX, 10.0) << c.what;
            EXPECT_EQ(v->m_State.m_OriginY, 40.0) << c.what;
        }
        // Dragging up by d pixels is the scale step d / 200.
        const double zoomed = s - s * (-c.dy) / 200.0;
        EXPECT_NEAR(v->m_State.m_ScaleX, c.zooms ? zoomed : s, 1e-12) << c.what;
    }
}

// "Масштабировать" (F2): the dragged rectangle fills the view, and a
// command it interrupted goes on; armed in idle mode the view is idle
// after it.
TEST_F(DrawCommands, ZoomRectangle)
{
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    for (bool duringCommand : {false, true}) {
        SCOPED_TRACE(duringCommand);
        v->m_State.m_ScaleX = v->m_State.m_ScaleY = 1.0;
        v->m_State.m_OriginX = 0.0;
        v->m_State.m_OriginY = 40.0;
        if (duringCommand) app->GetMainFrame()->RunCommand(draw2d::kCmdLine);
        const short before = v->m_Mode;
        app->GetMainFrame()->RunCommand(32791);
        EXPECT_EQ(v->m_Mode, 1);
        EXPECT_EQ(Status(), "Нажмите левую кнопку мыши и не отпуская ее протащите до другого угла.");
        // The model box 20..60 x 10..30.
        const CPoint a = v->Mapping().ModelToScreen(CPoint3d(20, 30, 0));
        const CPoint b = v->Mapping().ModelToScreen(CPoint3d(60, 10, 0));
        Press(v, a);
        EXPECT_EQ(v->m_Mode, 2);
        Move(v, b, MK_LBUTTON);
        Release(v, b);
        EXPECT_EQ(v->m_Mode, before);
        // The box with its 15 % margin (6 mm) just fits the client (46 x 26
        // mm) and is centred.
        const CView2dScreen& sc = v->Mapping().Screen();
        const double clientW = sc.clientWidth * sc.windowExtX / (sc.screenPixelsX * 10.0);
        const double clientH = sc.clientHeight * sc.windowExtY / (sc.screenPixelsY * 10.0);
        const double fit = std::min(clientW / 46.0, clientH / 26.0);
        EXPECT_NEAR(v->m_State.m_ScaleX, fit, fit * 0.03);
        const CPoint3d centre = v->Mapping().ScreenToModel(sc.clientWidth / 2, sc.clientHeight / 2, false);
        EXPECT_NEAR(centre.x, 40.0, 0.5);
        EXPECT_NEAR(centre.y, 20.0, 0.5);
        v->EndCommand();
    }
}

// A click frames the figure under it, a rubber rectangle every figure it
// touches, a click on empty paper nothing; the cursor's model point shows
// in the status bar's X and Y panes.
TEST_F(DrawCommands, RubberBandSelectionAndCursorPosition)
{
    CLineFig* a = AddLine({{10, 10, 0}, {40, 10, 0}});
    CLineFig* b = AddLine({{10, 30, 0}, {40, 30, 0}});
    AddLine({{200, 200, 0}, {240, 200, 0}});
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    v->m_State.m_ScaleX = v->m_State.m_ScaleY = 1.0;
    v->m_State.m_OriginX = 0.0;
    v->m_State.m_OriginY = 40.0;
    struct Case {
        const char* what;
        CPoint3d from, to;
        std::vector<CFigure*> framed;
    };
    const Case cases[] = {
        {"click on a", {25, 10.2, 0}, {25, 10.2, 0}, {a}},
        {"box round a and b", {5, 5, 0}, {50, 35, 0}, {a, b}},
        {"box round b's end only", {35, 25, 0}, {45, 40, 0}, {b}},
        {"click on nothing", {100, 100, 0}, {100, 100, 0}, {}},
    };
    for (const Case& c : cases) {
        // A press inside a shown frame would drag the frame instead.
        v->m_Container.Clear();
        const CPoint p = v->Mapping().ModelToScreen(c.from), q = v->Mapping().ModelToScreen(c.to);
        Press(v, p);
        Move(v, q, MK_LBUTTON);
        Release(v, q);
        EXPECT_EQ(v->m_Container.IsShown(), !c.framed.empty()) << c.what;
        if (!c.framed.empty()) {
            EXPECT_EQ(v->m_Container.m_Figures, c.framed) << c.what;
        }
    }
    const CPoint at = v->Mapping().ModelToScreen(CPoint3d(123.4, 56.7, 0));
    Move(v, at);
    const CPoint3d shown = v->Mapping().ScreenToModel(at.x, at.y, true);
    EXPECT_EQ(std::string(app->GetMainFrame()->m_wndStatusBar.GetPaneText(1).GetString()),
              FormatString("X=%6.1f", shown.x).GetString());
    EXPECT_EQ(std::string(app->GetMainFrame()->m_wndStatusBar.GetPaneText(2).GetString()),
              FormatString("Y=%6.1f", shown.y).GetString());
    EXPECT_NEAR(shown.x, 123.4, PixelMm(v));
}

// Rectangle, line and circle, on a sheet and in the document's drawing
// tab: the first click puts the figure there (one undo step), it follows
// the cursor, the second click finishes it and the command waits for the
// next one; undo takes the figure away.
TEST_F(DrawCommands, RubberFiguresOneUndoStepEach)
{
    for (bool onSheet : {false, true}) {
        SCOPED_TRACE(onSheet ? "sheet" : "document");
        CView2d* v = onSheet ? SheetTab() : PlanTab();
        ASSERT_NE(v, nullptr);
        struct Case {
            UINT id;
            CPoint3d a, b;
            // The box expected: rectangle and line span a..b, the circle is
            // centred at a through b.
            bool centred;
        };
        const Case cases[] = {
            {draw2d::kCmdRectangle, {40, 150, 0}, {90, 120, 0}, false},
            {draw2d::kCmdLine, {30, 60, 0}, {110, 100, 0}, false},
            {draw2d::kCmdCircle, {100, 200, 0}, {125, 200, 0}, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            const size_t count = Figures(v, doc).size();
            const int steps = doc->GetUndo()->GetNumSteps();
            app->GetMainFrame()->RunCommand(c.id);
            ASSERT_EQ(v->m_Mode, 5);
            const CPoint a = Px(v, c.a.x, c.a.y), b = Px(v, c.b.x, c.b.y);
            ClickAt(v, a);
            ASSERT_EQ(Figures(v, doc).size(), count + 1);  // there at the first click
            EXPECT_EQ(v->m_Mode, 4);
            Move(v, CPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
            Move(v, b);
            ClickAt(v, b);
            EXPECT_EQ(v->m_Mode, 5);  // ready for the next one
            v->EndCommand();
            const std::vector<CFigure*> figs = Figures(v, doc);
            ASSERT_EQ(figs.size(), count + 1);
            const CBoundBox box = Box(figs.back());
            const double tol = 2 * PixelMm(v);
            if (c.centred) {
                const double r = std::hypot(c.b.x - c.a.x, c.b.y - c.a.y);
                EXPECT_NEAR(box.XMin, c.a.x - r, tol);
                EXPECT_NEAR(box.XMax, c.a.x + r, tol);
                EXPECT_NEAR(box.YMin, c.a.y - r, tol);
                EXPECT_NEAR(box.YMax, c.a.y + r, tol);
            } else {
                EXPECT_NEAR(box.XMin, std::min(c.a.x, c.b.x), tol);
                EXPECT_NEAR(box.XMax, std::max(c.a.x, c.b.x), tol);
                EXPECT_NEAR(box.YMin, std::min(c.a.y, c.b.y), tol);
                EXPECT_NEAR(box.YMax, std::max(c.a.y, c.b.y), tol);
            }
            if (!onSheet) {
                EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
            } else {
                EXPECT_TRUE(v->m_SheetUndo.CanUndo());
            }
            // The undo from the focused drawing takes it away.
            app->GetMainFrame()->RunCommand(57643);
            EXPECT_EQ(Figures(v, doc).size(), count);
            // Drawn again for the later cases.
            app->GetMainFrame()->RunCommand(c.id);
            TwoClicks(v, a, b);
            v->EndCommand();
            EXPECT_EQ(Figures(v, doc).size(), count + 1);
        }
        // "Повторить" starts the last command again.
        EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(32778));
        app->GetMainFrame()->RunCommand(32778);
        EXPECT_EQ(v->m_Mode, 5);
        v->EndCommand();
    }
}

// "Двигать": a drag from a figure moves it by the drag (one undo step that
// puts it back); with Ctrl a copy stays where it was; with Shift the move
// keeps to the axis of its first step.
TEST_F(DrawCommands, MoveByDragCopyAndAxisLock)
{
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    v->m_State.m_ScaleX = v->m_State.m_ScaleY = 1.0;
    struct Case {
        const char* what;
        UINT keys;
        CPoint3d to;        // where the press point (30, 10) is dragged
        CPoint3d shift;     // how far the figure moves
        size_t copies;
    };
    const Case cases[] = {
        {"plain", 0, {70, 40, 0}, {40, 30, 0}, 0},
        {"ctrl copies", MK_CONTROL, {30, 60, 0}, {0, 50, 0}, 1},
        {"shift keeps x", MK_SHIFT, {80, 13, 0}, {50, 0, 0}, 0},
    };
    double y0 = 10;
    for (const Case& c : cases) {
        // Each case's figure lies apart from the earlier ones.
        y0 += 100;
        CLineFig* line = AddLine({{20, y0, 0}, {40, y0, 0}});
        const size_t before = Figures(v, doc).size();
        const int steps = doc->GetUndo()->GetNumSteps();
        app->GetMainFrame()->RunCommand(draw2d::kCmdMove);
        ASSERT_EQ(v->m_Mode, 3) << c.what;
        const CPoint p = Px(v, 30, y0);
        Press(v, p, c.keys);
        // The first step decides the axis under Shift.
        const CPoint3d to(c.to.x, c.to.y - 10 + y0, 0);
        Move(v, Px(v, 30 + (to.x - 30) / 10, y0 + (to.y - y0) / 10), MK_LBUTTON | c.keys);
        Move(v, Px(v, to.x, to.y), MK_LBUTTON | c.keys);
        Release(v, Px(v, to.x, to.y), c.keys);
        EXPECT_EQ(v->m_Mode, 3) << c.what;  // again, for the next figure
        v->EndCommand();
        const CBoundBox box = Box(line);
        const double tol = 2 * PixelMm(v);
        EXPECT_NEAR(box.XMin, 20 + c.shift.x, tol) << c.what;
        EXPECT_NEAR(box.YMin, y0 + c.shift.y, tol) << c.what;
        EXPECT_EQ(Figures(v, doc).size(), before + c.copies) << c.what;
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1 + static_cast<int>(c.copies)) << c.what;
        // The undo of the move puts the figure back (beside its copy).
        app->GetMainFrame()->RunCommand(57643);
        size_t inPlace = 0;
        for (CFigure* f : Figures(v, doc)) {
            const CBoundBox back = Box(f);
            if (std::fabs(back.XMin - 20) < 1e-9 && std::fabs(back.YMin - y0) < 1e-9 &&
                std::fabs(back.XMax - 40) < 1e-9)
                ++inPlace;
        }
        EXPECT_EQ(inPlace, 1 + c.copies) << c.what;
        if (c.copies) app->GetMainFrame()->RunCommand(57643);
        EXPECT_EQ(Figures(v, doc).size(), before) << c.what;
    }
}

// "Эскиз" adds a vertex at every click to one polyline (one undo step);
// "Рисовать" draws a free-hand line through the dragged points.
TEST_F(DrawCommands, ClickByClickAndFreeHandLines)
{
    CView2d* v = SheetTab();
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    const CPoint3d pts[] = {{20, 20, 0}, {80, 20, 0}, {80, 70, 0}, {20, 90, 0}};
    app->GetMainFrame()->RunCommand(draw2d::kCmdPolyline);
    for (const CPoint3d& p : pts) ClickAt(v, Px(v, p.x, p.y));
    EXPECT_EQ(v->m_Mode, 5);
    EXPECT_EQ(v->m_RubberLine, 1);
    v->EndCommand();
    EXPECT_EQ(v->m_RubberLine, 0);
    ASSERT_EQ(sheet->m_Figures.GetSize(), 1);
    auto* poly = DynamicDowncast<CLineFig>(sheet->m_Figures.GetAt(0));
    ASSERT_NE(poly, nullptr);
    ASSERT_EQ(poly->m_n, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(poly->m_Points[i].x, pts[i].x, 2 * PixelMm(v));
        EXPECT_NEAR(poly->m_Points[i].y, pts[i].y, 2 * PixelMm(v));
    }

    app->GetMainFrame()->RunCommand(draw2d::kCmdFreehand);
    EXPECT_EQ(v->m_Mode, 3);
    Press(v, Px(v, 100, 100));
    for (int i = 1; i <= 5; ++i) Move(v, Px(v, 100 + 10 * i, 100 + 4 * i * i), MK_LBUTTON);
    Release(v, Px(v, 150, 200));
    v->EndCommand();
    ASSERT_EQ(sheet->m_Figures.GetSize(), 2);
    auto* free = DynamicDowncast<CLineFig>(sheet->m_Figures.GetAt(1));
    ASSERT_NE(free, nullptr);
    // The press point and every move after it.
    ASSERT_EQ(free->m_n, 6);
    EXPECT_NEAR(free->m_Points[0].x, 100, 2 * PixelMm(v));
    EXPECT_NEAR(free->m_Points[5].y, 200, 2 * PixelMm(v));
    // One undo takes each away.
    app->GetMainFrame()->RunCommand(57643);
    app->GetMainFrame()->RunCommand(57643);
    EXPECT_EQ(sheet->m_Figures.GetSize(), 0);
}

// "Текст в кривые": the text "A B" of height 10 becomes the outlines of A
// and of B, B placed after A's width, the gap 2 (0.2 of the height) and 10
// for the blank; the curves land on the sheet as one undo step.
TEST_F(DrawCommands, TextToCurvesPlacesTheGlyphs)
{
    CView2d* v = SheetTab();
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    // Each glyph alone, converted at the origin, as the independent measure.
    const auto alone = [](const char* s, double& xmin, double& xmax) {
        CText t(CString(s), CPoint3d(0, 0, 0), 10, 0);
        CBitmap picture;
        picture.CreateBitmap(4, 4, RGB(255, 255, 255));
        CDC dc(picture);
        CObArray curves;
        const auto canvas = OpenPlanCanvas(&dc);
        EXPECT_EQ(t.ToCurves(canvas.get(), &curves), 0);
        xmin = 1e15;
        xmax = -1e15;
        for (CObject* o : curves) {
            CBoundBox box = Box(static_cast<CFigure*>(o));
            xmin = std::min(xmin, box.XMin);
            xmax = std::max(xmax, box.XMax);
            delete o;
        }
        return static_cast<int>(curves.GetSize());
    };
    double aMin, aMax, bMin, bMax;
    const int aCount = alone("A", aMin, aMax);
    const int bCount = alone("B", bMin, bMax);
    ASSERT_GT(aCount, 0);
    ASSERT_GT(bCount, 0);

    ASSERT_EQ(sheet->AddFigure(new CText(CString("A B"), CPoint3d(50, 100, 0), 10, 0)), 0);
    app->GetMainFrame()->RunCommand(draw2d::kCmdTextCurves);
    ClickAt(v, Px(v, 55, 102));
    EXPECT_EQ(v->m_Mode, 0);  // one text a command
    // The click the command took selects nothing at its release.
    EXPECT_FALSE(v->m_Container.IsShown());
    ASSERT_EQ(sheet->m_Figures.GetSize(), 1 + aCount + bCount);
    double firstB = 1e15;
    for (INT_PTR i = 1; i < sheet->m_Figures.GetSize(); ++i) {
        const CBoundBox box = Box(static_cast<CFigure*>(sheet->m_Figures.GetAt(i)));
        if (box.XMin > 50 + aMax + 1) firstB = std::min(firstB, box.XMin);
    }
    EXPECT_NEAR(firstB, 50 + (aMax - aMin) + 2 + 10 + bMin, 1e-6);
    app->GetMainFrame()->RunCommand(57643);
    EXPECT_EQ(sheet->m_Figures.GetSize(), 1);
}

// "Удалить чертеж" (in the view's own menu): the sheet shown leaves the
// document with its tab.
TEST_F(DrawCommands, DeleteSheetTakesItsTab)
{
    CView2d* v = SheetTab();
    ASSERT_NE(v, nullptr);
    CChildFrame* child = app->GetMainFrame()->GetActiveChild();
    const int tabs = child->m_wndTabs.GetTabCount();
    ASSERT_EQ(doc->m_Drafts.GetSize(), 1);
    // A line drawn, so there is a step to undo and a command to repeat:
    // every entry of the view's own menu works then.
    app->GetMainFrame()->RunCommand(draw2d::kCmdLine);
    TwoClicks(v, Px(v, 20, 20), Px(v, 80, 60));
    v->EndCommand();
    const std::vector<UINT> entries = MenuCommandIds(104);
    ASSERT_FALSE(entries.empty());
    for (UINT id : entries) EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(id)) << id;
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(draw2d::kCmdDeleteSheet));
    app->GetMainFrame()->RunCommand(draw2d::kCmdDeleteSheet);
    EXPECT_EQ(doc->m_Drafts.GetSize(), 0);
    EXPECT_EQ(child->m_wndTabs.GetTabCount(), tabs - 1);
    // The document's own drawing tab shows no sheet: nothing to delete.
    PlanTab();
    EXPECT_FALSE(app->GetMainFrame()->IsCommandEnabled(draw2d::kCmdDeleteSheet));
}

// Snap markers while a command runs: kind 1 shows the vertex near the
// cursor, else the segment under it; kind 3 the circle whose radius a click
// would take; nothing away from every figure, and nothing once the command
// ends.
TEST_F(DrawCommands, SnapMarkersFollowTheCursor)
{
    AddLine({{10, 10, 0}, {60, 10, 0}});
    ASSERT_EQ(doc->AddFigure(new CCircle3D(CPoint3d(100, 50, 0), 20.0), 0), 0);
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    v->m_State.m_ScaleX = v->m_State.m_ScaleY = 1.0;
    v->m_State.m_OriginX = 0.0;
    v->m_State.m_OriginY = 40.0;
    struct Case {
        const char* what;
        int kind;
        CPoint3d cursor;
        BYTE shown;
        CPoint3d a, b;
        double radius;
    };
    const Case cases[] = {
        {"vertex", 1, {10.4, 10.3, 0}, 1, {10, 10, 0}, {}, 0},
        {"segment", 1, {35, 10.4, 0}, 2, {10, 10, 0}, {60, 10, 0}, 0},
        {"nothing near", 1, {35, 30, 0}, 0, {}, {}, 0},
        {"circle", 3, {120.3, 50, 0}, 3, {100, 50, 0}, {}, 20},
        {"a line has no radius", 3, {35, 10.4, 0}, 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        v->StartCommand([](CView2d*, int, UINT, int, int) {}, 0);
        v->SetSnapMarker(c.kind);
        Move(v, v->Mapping().ModelToScreen(c.cursor));
        EXPECT_EQ(v->m_MarkerShown, c.shown) << c.what;
        if (c.shown != 0) {
            EXPECT_NEAR(v->m_MarkerA.x, c.a.x, 1e-9) << c.what;
            EXPECT_NEAR(v->m_MarkerA.y, c.a.y, 1e-9) << c.what;
        }
        if (c.shown == 2) {
            EXPECT_NEAR(v->m_MarkerB.x, c.b.x, 1e-9) << c.what;
            EXPECT_NEAR(v->m_MarkerB.y, c.b.y, 1e-9) << c.what;
        }
        if (c.shown == 3) {
            EXPECT_NEAR(v->m_MarkerRadius, c.radius, 1e-9) << c.what;
        }
        v->EndCommand();
        EXPECT_EQ(v->m_MarkerKind, 0) << c.what;
        EXPECT_EQ(v->m_MarkerShown, 0) << c.what;
    }
}

// The dimension commands show the snap marker from their start: points and
// lines for the linear and angular kinds, circles for the radius and the
// diameter; a radius click near the circle's outline takes that circle.
TEST_F(DrawCommands, DimensionCommandsSnapToTheMarkedFigure)
{
    AddLine({{10, 10, 0}, {60, 10, 0}});
    ASSERT_EQ(doc->AddFigure(new CCircle3D(CPoint3d(100, 50, 0), 20.0), 0), 0);
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    v->m_State.m_ScaleX = v->m_State.m_ScaleY = 1.0;
    v->m_State.m_OriginX = 0.0;
    v->m_State.m_OriginY = 40.0;
    struct Case {
        UINT command;
        BYTE kind;
    };
    const Case cases[] = {{kCmdDimHorizontal, 1}, {kCmdDimVertical, 1},    {kCmdDimAligned, 1}, {kCmdDimAngular, 1},
                          {kCmdDimPerpendicular, 1}, {kCmdDimRadial, 3}, {kCmdDimDiameter, 3}};
    for (const Case& c : cases) {
        CmdDimension(v, c.command);
        EXPECT_EQ(v->m_MarkerKind, c.kind) << c.command;
        v->EndCommand();
    }
    struct Round {
        UINT command;
        double value;
    };
    for (const Round& r : {Round{kCmdDimRadial, 20.0}, Round{kCmdDimDiameter, 40.0}}) {
        CmdDimension(v, r.command);
        // Off the outline by less than the pick tolerance: the marked circle.
        const CPoint near = v->Mapping().ModelToScreen(CPoint3d(120.4, 50, 0));
        Move(v, near);
        EXPECT_EQ(v->m_MarkerShown, 3) << r.command;
        EXPECT_NEAR(v->m_MarkerRadius, 20.0, 1e-9) << r.command;
        ClickAt(v, near);
        ClickAt(v, v->Mapping().ModelToScreen(CPoint3d(150, 70, 0)));
        v->EndCommand();
        CDimension* made = nullptr;
        for (CFigure* f : Figures(v, doc))
            if (auto* d = DynamicDowncast<CDimension>(f)) made = d;
        ASSERT_NE(made, nullptr) << r.command;
        // The latest dimension is this round's (the figures keep their order).
        EXPECT_NEAR(made->GetValue(), r.value, 1e-9) << r.command;
    }
}

// A document command that picks in the 3D view (the line style's selection)
// is not handed a 2D view's click, which it would read as a 3D view; a
// drawing view's anchor, which knows 2D views, is.
TEST_F(DrawCommands, OnlyTwoDimensionalWorkTakesTheViewsClicks)
{
    CLineFig* line = AddLine({{10, 10, 0}, {60, 10, 0}});
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    doc->m_Selection.AddFigure(line);
    // The document's own command, as the 3D view runs it.
    doc->OnCmdMsg(32955, nullptr);
    const WorkFunction waiting = doc->work_function;
    ASSERT_NE(waiting, nullptr);
    ClickAt(v, v->Mapping().ModelToScreen(CPoint3d(35, 10, 0)));
    EXPECT_EQ(doc->work_function, waiting);
    EXPECT_EQ(v->m_Mode, 0);
    doc->end_scan();
}

// "Стиль линии" and "Толщина линии" in the document's drawing tab hand the
// framed figures, else the curves of a click or rectangle after the start,
// to the document's boxes; on a sheet they take the sheet's curves and the
// sheet's undo keeps the change.
TEST_F(DrawCommands, LineStyleTakesTheFramedOrClickedCurve)
{
    AddLine({{10, 10, 0}, {60, 10, 0}});
    AddLine({{10, 40, 0}, {60, 40, 0}});
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(32955));
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(32911));
    // Framed first.
    ClickAt(v, v->Mapping().ModelToScreen(CPoint3d(35, 10.2, 0)));
    ASSERT_TRUE(v->m_Container.IsShown());
    app->GetMainFrame()->RunCommand(32955);
    CLineStyleBox* box = GetLineStyleBox(doc, false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetFigureCount(), 1);
    EXPECT_EQ(doc->GetNumSelection(), 0);  // the box took it
    box->ReleaseFigures();
    doc->end_scan();
    // Clicked after the start.
    app->GetMainFrame()->RunCommand(32955);
    EXPECT_EQ(v->m_Mode, 6);
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
    ClickAt(v, v->Mapping().ModelToScreen(CPoint3d(35, 40.2, 0)));
    EXPECT_EQ(v->m_Mode, 0);
    EXPECT_EQ(box->GetFigureCount(), 1);
    box->ReleaseFigures();
    doc->end_scan();
    // A rectangle dragged round both after the start.
    app->GetMainFrame()->RunCommand(32955);
    const CPoint from = v->Mapping().ModelToScreen(CPoint3d(0, 0, 0));
    const CPoint to = v->Mapping().ModelToScreen(CPoint3d(70, 50, 0));
    Press(v, from);
    EXPECT_EQ(v->m_Mode, 7);
    Move(v, to, MK_LBUTTON);
    Release(v, to);
    EXPECT_EQ(v->m_Mode, 0);
    EXPECT_EQ(box->GetFigureCount(), 2);
    box->ReleaseFigures();
    doc->end_scan();
    // On a sheet the box takes the sheet's own line (numbered apart from the
    // document's, so the same id must not reach a document line), and the
    // change is a step of the sheet's undo.
    CView2d* sv = SheetTab();
    ASSERT_NE(sv, nullptr);
    CPoint3d ends[2] = {CPoint3d(20, 100, 0), CPoint3d(90, 100, 0)};
    auto* onSheet = new CLineFig(ends, 2);
    ASSERT_EQ(sv->AddFigure(onSheet, true), 0);
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(32955));
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(32911));
    const int docSteps = doc->GetUndo()->GetNumSteps();
    app->GetMainFrame()->RunCommand(32955);
    ClickAt(sv, sv->Mapping().ModelToScreen(CPoint3d(50, 100.2, 0)));
    ASSERT_EQ(box->GetFigureCount(), 1);
    box->m_Row = 3;
    box->Apply();
    const short styled = onSheet->m_LineStyle;
    EXPECT_EQ(styled, static_cast<short>(box->GetStyleCode()));
    for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) {
        if (auto* line = DynamicDowncast<CContour>(doc->FigureAt(i))) {
            EXPECT_EQ(line->m_LineStyle, -1);
        }
    }
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), docSteps);
    box->ReleaseFigures();
    doc->end_scan();
    sv->OnUndo();
    auto* back = DynamicDowncast<CContour>(sv->GetDraft()->m_Figures.GetAt(sv->GetDraft()->m_Figures.GetSize() - 1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_LineStyle, -1);
    EXPECT_EQ(back->m_Flags & FIG_HIGHLIGHTED, 0u);
}

// A rubber rectangle on a sheet round a drawn rectangle and circle frames
// both, the frame round the two of them.
TEST_F(DrawCommands, RubberBandOnASheetTakesDrawnFigures)
{
    CView2d* v = SheetTab();
    ASSERT_NE(v, nullptr);
    app->GetMainFrame()->RunCommand(draw2d::kCmdRectangle);
    TwoClicks(v, Px(v, 40, 200), Px(v, 90, 150));
    v->EndCommand();
    app->GetMainFrame()->RunCommand(draw2d::kCmdCircle);
    TwoClicks(v, Px(v, 80, 100), Px(v, 100, 100));
    v->EndCommand();
    ASSERT_EQ(v->GetDraft()->m_Figures.GetSize(), 2);
    Press(v, Px(v, 20, 220));
    Move(v, Px(v, 60, 150), MK_LBUTTON);
    Move(v, Px(v, 130, 60), MK_LBUTTON);
    Release(v, Px(v, 130, 60));
    EXPECT_EQ(v->m_Container.m_Figures.size(), 2u);
    // The frame goes round both: x 40 .. 100, y 80 .. 200.
    const double tol = 2 * PixelMm(v);
    EXPECT_NEAR(v->m_Container.m_SizeX, 60, tol);
    EXPECT_NEAR(v->m_Container.m_SizeY, 120, tol);
}

// "Двигать узел мышью": a vertex dragged follows the drag (one undo step);
// a circle's centre moves the circle; a press on no knot ends the command.
TEST_F(DrawCommands, MoveKnotByDrag)
{
    CLineFig* line = AddLine({{20, 10, 0}, {40, 10, 0}});
    auto* circle = new CCircle3D(CPoint3d(100, 100, 0), 15.0);
    ASSERT_EQ(doc->AddFigure(circle, 0), 0);
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    v->m_State.m_ScaleX = v->m_State.m_ScaleY = 1.0;
    struct Case {
        const char* what;
        CPoint3d from, to;
        bool picks;
    };
    const Case cases[] = {
        {"polyline vertex", {40, 10, 0}, {55, 35, 0}, true},
        {"circle centre", {100, 100, 0}, {90, 120, 0}, true},
        {"nothing", {70, 70, 0}, {80, 80, 0}, false},
    };
    const double tol = 2 * PixelMm(v);
    for (const Case& c : cases) {
        const int steps = doc->GetUndo()->GetNumSteps();
        app->GetMainFrame()->RunCommand(draw2d::kCmdMoveKnot);
        ASSERT_EQ(v->m_Mode, 3) << c.what;
        Press(v, Px(v, c.from.x, c.from.y));
        Move(v, Px(v, (c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2), MK_LBUTTON);
        Move(v, Px(v, c.to.x, c.to.y), MK_LBUTTON);
        Release(v, Px(v, c.to.x, c.to.y));
        EXPECT_EQ(v->m_Mode, c.picks ? 3 : 0) << c.what;
        v->EndCommand();
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + (c.picks ? 1 : 0)) << c.what;
    }
    EXPECT_NEAR(line->m_Points[1].x, 55, tol);
    EXPECT_NEAR(line->m_Points[1].y, 35, tol);
    EXPECT_NEAR(line->m_Points[0].x, 20, 1e-9);
    EXPECT_NEAR(circle->Center().x, 90, tol);
    EXPECT_NEAR(circle->Center().y, 120, tol);
    EXPECT_NEAR(circle->Radius(), 15, 1e-9);
}

// On a sheet: a live view of the document's figures joins the sheet's
// views; the views' outlines go off and on again, the entry checked while
// they show. Without a sheet both are disabled.
TEST_F(DrawCommands, LiveViewAndOutlines)
{
    AddLine({{0, 0, 0}, {50, 0, 0}, {50, 30, 0}});
    CView2d* plan = PlanTab();
    ASSERT_NE(plan, nullptr);
    EXPECT_FALSE(app->GetMainFrame()->IsCommandEnabled(draw2d::kCmdLiveView));
    EXPECT_FALSE(app->GetMainFrame()->IsCommandEnabled(draw2d::kCmdOutlines));
    CView2d* v = SheetTab();
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    app->GetMainFrame()->RunCommand(draw2d::kCmdLiveView);
    ASSERT_EQ(sheet->m_Views.GetSize(), 1);
    auto* live = DynamicDowncast<CViewDraft>(sheet->m_Views.GetAt(0));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->m_Live, 1);
    EXPECT_EQ(live->m_LiveFigures.GetSize(), 1);
    EXPECT_EQ(app->GetMainFrame()->GetCommandCheck(draw2d::kCmdOutlines), 1);
    app->GetMainFrame()->RunCommand(draw2d::kCmdOutlines);
    EXPECT_EQ(sheet->m_ShowOutlines, 0);
    EXPECT_EQ(app->GetMainFrame()->GetCommandCheck(draw2d::kCmdOutlines), 0);
    app->GetMainFrame()->RunCommand(draw2d::kCmdOutlines);
    EXPECT_EQ(sheet->m_ShowOutlines, 1);
    // "Отчет" on the sheet: its figures, its views and their lines.
    static std::string report;
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        report = box.GetDlgItemText(CMessageBox::IDC_TEXT).GetString();
        return IDOK;
    });
    app->GetMainFrame()->RunCommand(draw2d::kCmdReport);
    SetModalBoxScript(nullptr);
    EXPECT_NE(report.find("Всего Объектов 0"), std::string::npos) << report;
    EXPECT_NE(report.find("m_Views= 1"), std::string::npos) << report;
    EXPECT_NE(report.find("NumLines= 0"), std::string::npos) << report;
    // The view is the sheet's last step: undo takes it, not the line.
    const INT_PTR figures = doc->m_Figures.GetSize();
    app->GetMainFrame()->RunCommand(57643);
    EXPECT_EQ(sheet->m_Views.GetSize(), 0);
    EXPECT_EQ(doc->m_Figures.GetSize(), figures);
}

// "Добавить детали": a figure added to the document after a view was made
// joins the sources of every view of the sheet, once, and the view shows
// it; the click that ends the command adds nothing twice.
TEST_F(DrawCommands, AddPartsToTheViews)
{
    CView2d* v = SheetTab();
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    CViewDraft* front = FrontOfABlock(sheet);
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(front->m_Sources.GetSize(), 1);
    ASSERT_EQ(doc->AddFigure(Block(30, 30, 30, CPoint3d(200, 0, 0)).release(), 0), 0);
    app->GetMainFrame()->RunCommand(draw2d::kCmdAddParts);
    EXPECT_EQ(Status(), "Укажите вид");
    EXPECT_EQ(front->m_Sources.GetSize(), 2);
    CPoint3d corners[4];
    front->GetScaledRect(corners);
    ClickAt(v, Px(v, (corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2));
    EXPECT_EQ(v->m_Mode, 0);
    EXPECT_EQ(front->m_Sources.GetSize(), 2);
    // The view now spans both blocks: 230 wide in front.
    front->GetScaledRect(corners);
    EXPECT_NEAR(corners[2].x - corners[0].x, 230, 1e-3);
}

// A drawing view on a sheet is an object of the sheet: a click inside it
// frames it, the move command drags it, a double click asks its scale, the
// delete command takes it; each is one step of the sheet's undo.
TEST_F(DrawCommands, ViewsAreSelectedMovedRescaledAndDeleted)
{
    CView2d* v = SheetTab();
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    CViewDraft* front = FrontOfABlock(sheet);
    ASSERT_NE(front, nullptr);
    const auto rect = [&]() {
        auto* view = DynamicDowncast<CViewDraft>(sheet->m_Views.GetAt(0));
        CPoint3d c[4];
        view->GetScaledRect(c);
        return std::pair<CPoint3d, CPoint3d>(c[0], c[2]);
    };
    const auto centre = [&]() { return (rect().first + rect().second) * 0.5; };
    front->MoveTo(centre(), CPoint3d(100, 150, 0));
    v->RedrawWindow();
    const auto [lo, hi] = rect();
    const double tol = 2 * PixelMm(v);

    ClickAt(v, Px(v, 100, 150));
    ASSERT_EQ(v->m_Container.m_Figures.size(), 1u);
    EXPECT_EQ(v->m_Container.m_Figures[0], front);
    v->m_Container.Clear();

    app->GetMainFrame()->RunCommand(draw2d::kCmdMove);
    Press(v, Px(v, 100, 150));
    Move(v, Px(v, 110, 150), MK_LBUTTON);
    Move(v, Px(v, 130, 170), MK_LBUTTON);
    Release(v, Px(v, 130, 170));
    v->EndCommand();
    EXPECT_NEAR(centre().x, 130, tol);
    EXPECT_NEAR(centre().y, 170, tol);
    app->GetMainFrame()->RunCommand(57643);
    ASSERT_EQ(sheet->m_Views.GetSize(), 1);
    EXPECT_NEAR(centre().x, 100, 1e-6);
    EXPECT_NEAR(centre().y, 150, 1e-6);

    SetViewScaleQuestion([](const char*, double& scale) {
        scale = 0.5;
        return true;
    });
    Move(v, Px(v, 100, 150));
    v->OnLButtonDblClk(MK_LBUTTON, Px(v, 100, 150));
    SetViewScaleQuestion(nullptr);
    EXPECT_NEAR(rect().second.x - rect().first.x, (hi.x - lo.x) / 2, 1e-6);
    app->GetMainFrame()->RunCommand(57643);
    EXPECT_NEAR(rect().second.x - rect().first.x, hi.x - lo.x, 1e-6);

    app->GetMainFrame()->RunCommand(32841);
    ClickAt(v, Px(v, 100, 150));
    v->EndCommand();
    EXPECT_EQ(sheet->m_Views.GetSize(), 0);
    app->GetMainFrame()->RunCommand(57643);
    ASSERT_EQ(sheet->m_Views.GetSize(), 1);
    EXPECT_NEAR(centre().x, 100, 1e-6);
}

// A double click on a document figure in the drawing tab edits it: a
// rectangle's size dialog gets the rectangle.
TEST_F(DrawCommands, DoubleClickEditsTheFigure)
{
    auto* rect = new CLineRect(CPoint3d(10, 10, 0), 40, 20);
    ASSERT_EQ(doc->AddFigure(rect, 0), 0);
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    static CLineRect* edited = nullptr;
    edited = nullptr;
    SetRectangleSizeEditor([](CLineRect* r, const char*) {
        edited = r;
        return false;
    });
    v->OnLButtonDblClk(MK_LBUTTON, v->Mapping().ModelToScreen(CPoint3d(30, 10.2, 0)));
    EXPECT_EQ(edited, rect);
    edited = nullptr;
    v->OnLButtonDblClk(MK_LBUTTON, v->Mapping().ModelToScreen(CPoint3d(150, 150, 0)));
    EXPECT_EQ(edited, nullptr);
    SetRectangleSizeEditor(nullptr);
}

// A text double-clicked on a sheet and in the document's drawing tab opens
// the text dialog with its own values; OK's change is one undo step,
// Cancel's none.
TEST_F(DrawCommands, DoubleClickEditsATextAsOneUndoStep)
{
    static std::string offered;
    const auto answer = [](const char* typed) {
        static std::string text;
        text = typed ? typed : "";
        SetModalBoxScript([](CDialog& box) -> INT_PTR {
            offered = box.GetDlgItemText(CTextBox::IDC_TEXT).GetString();
            if (text.empty()) return IDCANCEL;
            box.SetDlgItemText(CTextBox::IDC_TEXT, text.c_str());
            box.ClickDlgButton(CTextBox::IDC_OK);
            return box.m_nModalResult;
        });
    };
    for (bool onSheet : {false, true}) {
        SCOPED_TRACE(onSheet ? "sheet" : "drawing tab");
        CView2d* v = onSheet ? SheetTab() : PlanTab();
        ASSERT_NE(v, nullptr);
        auto* text = new CText("Старый", CPoint3d(60, 60, 0), 5, 0);
        ASSERT_EQ(v->AddFigure(text, true), 0);
        EXPECT_EQ(v->GetDraft() != nullptr, onSheet);
        // Drawn once, as the user sees it before clicking it.
        v->RedrawWindow();
        const CPoint at = Px(v, 61, 61);
        Move(v, at);
        answer(nullptr);
        v->OnLButtonDblClk(MK_LBUTTON, at);
        EXPECT_EQ(offered, "Старый");
        answer("Новый");
        v->OnLButtonDblClk(MK_LBUTTON, at);
        SetModalBoxScript(nullptr);
        auto* now = DynamicDowncast<CText>(Figures(v, doc).back());
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->m_Text, "Новый");
        // One undo brings the old text back; the one before it takes the
        // placed text away (Cancel wrote no step).
        app->GetMainFrame()->RunCommand(57643);
        now = DynamicDowncast<CText>(Figures(v, doc).back());
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->m_Text, "Старый");
        app->GetMainFrame()->RunCommand(57643);
        for (CFigure* f : Figures(v, doc)) EXPECT_EQ(DynamicDowncast<CText>(f), nullptr);
    }
}

// A view placed on a zoomed-in sheet: the sheet fits its window again.
TEST_F(DrawCommands, ANewViewFitsTheSheetAgain)
{
    ASSERT_EQ(doc->AddFigure(Block(100, 60, 40).release(), 0), 0);
    CView2d* v = SheetTab();
    ASSERT_NE(v, nullptr);
    const double fitted = v->m_State.m_ScaleX;
    v->ZoomIn();
    v->ZoomIn();
    ASSERT_GT(v->m_State.m_ScaleX, fitted * 1.5);
    ASSERT_EQ(StartNewView(doc, CViewDraft::kAxonometric), 0);
    ASSERT_EQ(v->GetDraft()->m_Views.GetSize(), 1);
    v->RedrawWindow();
    EXPECT_NEAR(v->m_State.m_ScaleX, fitted, 1e-9 * fitted);
}

// "Цвет фона..." in a 2D view: the chosen colour becomes the view's paper;
// Cancel keeps it.
TEST_F(DrawCommands, BackgroundColourOfTheView)
{
    CView2d* v = SheetTab();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(32852));
    for (const bool ok : {true, false}) {
        SetColorDialogScript([ok](COLORREF& c) -> INT_PTR {
            c = ok ? RGB(10, 20, 30) : RGB(200, 0, 0);
            return ok ? IDOK : IDCANCEL;
        });
        app->GetMainFrame()->RunCommand(32852);
        SetColorDialogScript(nullptr);
        EXPECT_EQ(v->m_State.m_BackColor, RGB(10, 20, 30)) << ok;
    }
}

// The 2D view's own keys come before the main window's: Ctrl+Y repeats the
// last drawing command, Esc ends it, F2 arms the zoom rectangle.
TEST_F(DrawCommands, TheViewsOwnKeys)
{
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    v->SetFocus();
    v->OnSetFocus();
    const auto key = [&](UINT vk, UINT flags) {
        MSG m;
        m.message = WM_KEYDOWN;
        m.wParam = vk;
        m.flags = flags;
        PostInputMessage(v, m);
        PumpWaitingMessages();
    };
    app->GetMainFrame()->RunCommand(draw2d::kCmdCircle);
    v->EndCommand();
    ASSERT_EQ(v->m_Mode, 0);
    key('Y', MK_CONTROL);
    EXPECT_EQ(v->m_Mode, 5);
    key(VK_ESCAPE, 0);
    EXPECT_EQ(v->m_Mode, 0);
    key(VK_F2, 0);
    EXPECT_EQ(v->m_Mode, 1);
}

// A line is drawn in its line type: along a horizontal line the solid type
// leaves one run of ink, the dashed and dotted types many.
TEST_F(DrawCommands, LinesDrawInTheirLineType)
{
    CLineFig* line = AddLine({{20, 30, 0}, {120, 30, 0}});
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    v->m_State.m_ScaleX = v->m_State.m_ScaleY = 1.0;
    v->m_State.m_OriginX = 0.0;
    v->m_State.m_OriginY = 40.0;
    struct Case {
        const char* what;
        int row;  // of the line-type table
        bool broken;
    };
    const Case cases[] = {{"solid", 0, false}, {"dashed", 1, true}, {"dotted", 5, true}};
    const CView2dScreen& sc = v->Mapping().Screen();
    for (const Case& c : cases) {
        line->SetLineStyle(LineTypeCode(c.row));
        CBitmap picture;
        picture.CreateBitmap(sc.clientWidth, sc.clientHeight, RGB(255, 255, 255));
        {
            CDC dc(picture);
            CDeviceMetrics metrics;
            metrics.widthPx = sc.screenPixelsX;
            metrics.heightPx = sc.screenPixelsY;
            metrics.dpiX = sc.screenPixelsX * 25.4 / sc.horzSize;
            metrics.dpiY = sc.screenPixelsY * 25.4 / sc.vertSize;
            dc.SetDeviceMetrics(metrics);
            dc.SetMapMode(MM_LOMETRIC);
            v->OnDraw(&dc);
        }
        const CPoint a = v->Mapping().ModelToScreen(CPoint3d(30, 30, 0));
        const CPoint b = v->Mapping().ModelToScreen(CPoint3d(110, 30, 0));
        // The ink runs along the line's row (or the row next to it, where
        // rounding put it).
        int best = 0;
        for (int y = a.y - 1; y <= a.y + 1; ++y) {
            int runs = 0, inked = 0;
            bool in = false;
            for (int x = a.x; x <= b.x; ++x) {
                const bool ink = picture.GetPixel(x, y) != RGB(255, 255, 255);
                if (ink) ++inked;
                if (ink && !in) ++runs;
                in = ink;
            }
            if (inked > (b.x - a.x) / 4) best = std::max(best, runs);
        }
        if (c.broken) {
            EXPECT_GT(best, 3) << c.what;
        } else {
            EXPECT_EQ(best, 1) << c.what;
        }
    }
}

namespace {

// The x extents of the polylines lying along y = 50 (the trimmed line's
// pieces), sorted.
std::vector<std::pair<double, double>> PiecesAlong50(const std::vector<CFigure*>& figures)
{
    std::vector<std::pair<double, double>> out;
    for (CFigure* f : figures) {
        auto* line = DynamicDowncast<CLineFig>(f);
        if (!line || line->np() < 2) continue;
        const CPoint3d a = *line->CLinePoints::GetPoint(0), b = *line->CLinePoints::GetPoint(line->np() - 1);
        if (std::fabs(a.y - 50) > 1e-9 || std::fabs(b.y - 50) > 1e-9) continue;
        out.emplace_back(std::min(a.x, b.x), std::max(a.x, b.x));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// "Обрезка": the framed lines cut; a click on the line between two of them
// takes that piece out and leaves the part beyond as a figure of its own, a
// click outside them takes the end off. Each click is one undo step, on a
// sheet and in the document; the undo gives the line back whole.
TEST_F(DrawCommands, TrimTakesThePieceBetweenCrossings)
{
    using Pieces = std::vector<std::pair<double, double>>;
    struct Case {
        double clickX;
        Pieces left;
    };
    const Case cases[] = {
        {50, {{0, 30}, {70, 100}}},
        {10, {{30, 100}}},
        {90, {{0, 70}}},
    };
    for (bool onSheet : {false, true}) {
        SCOPED_TRACE(onSheet ? "sheet" : "document");
        CView2d* v = onSheet ? SheetTab() : PlanTab();
        ASSERT_NE(v, nullptr);
        const auto add = [&](std::initializer_list<CPoint3d> pts) {
            std::vector<CPoint3d> p(pts);
            auto* line = new CLineFig(p.data(), static_cast<int>(p.size()));
            EXPECT_EQ(v->AddFigure(line, false), 0);
            return line;
        };
        add({{0, 50, 0}, {100, 50, 0}});
        CLineFig* left = add({{30, 20, 0}, {30, 80, 0}});
        CLineFig* right = add({{70, 20, 0}, {70, 80, 0}});
        const size_t count = Figures(v, doc).size();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.clickX);
            v->m_Container.SetFigures({left, right});
            EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(draw2d::kCmdTrim));
            app->GetMainFrame()->RunCommand(draw2d::kCmdTrim);
            ASSERT_EQ(v->m_Mode, 5);
            const int steps = doc->GetUndo()->GetNumSteps();
            ClickAt(v, Px(v, c.clickX, 50.2));
            EXPECT_EQ(PiecesAlong50(Figures(v, doc)), c.left);
            EXPECT_EQ(Status(), "Yes sir.Point next part to trim");
            EXPECT_EQ(v->m_Mode, 5);  // the next part may be clicked
            if (!onSheet) {
                EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
            }
            v->EndCommand();
            app->GetMainFrame()->RunCommand(57643);
            EXPECT_EQ(PiecesAlong50(Figures(v, doc)), (Pieces{{0, 100}}));
            EXPECT_EQ(Figures(v, doc).size(), count);
        }
        // Without a frame the cutting lines are dragged round first; a click
        // off every line cuts nothing and keeps the command.
        v->m_Container.Clear();
        app->GetMainFrame()->RunCommand(draw2d::kCmdTrim);
        EXPECT_EQ(v->m_Mode, 6);
        Press(v, Px(v, 25, 85));
        Move(v, Px(v, 50, 40));
        Move(v, Px(v, 75, 15));
        Release(v, Px(v, 75, 15));
        ASSERT_EQ(v->m_Mode, 5);
        ClickAt(v, Px(v, 50, 120));
        EXPECT_EQ(PiecesAlong50(Figures(v, doc)), (Pieces{{0, 100}}));
        // The rectangle took the line itself too: it is not its own cutter.
        ClickAt(v, Px(v, 50, 50.2));
        EXPECT_EQ(PiecesAlong50(Figures(v, doc)), (Pieces{{0, 30}, {70, 100}}));
        v->EndCommand();
    }
}

// A circle crossed twice by a framed line loses the arc under the click and
// an arc stays in its place; undo gives the circle back.
TEST_F(DrawCommands, TrimACircle)
{
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    auto* circle = new CCircle3D(CPoint3d(50, 50, 0), 20.0);
    ASSERT_EQ(doc->AddFigure(circle, 0), 0);
    CLineFig* cut = AddLine({{50, 0, 0}, {50, 100, 0}});
    const size_t count = Figures(v, doc).size();
    v->m_Container.SetFigures({cut});
    app->GetMainFrame()->RunCommand(draw2d::kCmdTrim);
    // One framed figure is not enough: the lines are asked for.
    EXPECT_EQ(v->m_Mode, 6);
    v->EndCommand();
    v->m_Container.SetFigures({cut, circle});
    app->GetMainFrame()->RunCommand(draw2d::kCmdTrim);
    ASSERT_EQ(v->m_Mode, 5);
    ClickAt(v, Px(v, 70.1, 50));
    v->EndCommand();
    std::vector<CFigure*> figs = Figures(v, doc);
    EXPECT_EQ(figs.size(), count);
    EXPECT_EQ(std::count(figs.begin(), figs.end(), static_cast<CFigure*>(circle)), 0);
    // What is left lies left of the cutting line: the arc through (30, 50)
    // (its box is that of its drawn chords).
    const CBoundBox box = Box(figs.back());
    EXPECT_NEAR(box.XMin, 30, 0.05);
    EXPECT_NEAR(box.XMax, 50, 0.05);
    EXPECT_NEAR(box.YMin, 30, 0.05);
    EXPECT_NEAR(box.YMax, 70, 0.05);
    app->GetMainFrame()->RunCommand(57643);
    figs = Figures(v, doc);
    ASSERT_EQ(figs.size(), count);
    bool whole = false;
    for (CFigure* f : figs)
        if (auto* c = DynamicDowncast<CCircle3D>(f); c && !c->IsEmpty()) whole = Box(c).XMax > 69.9;
    EXPECT_TRUE(whole);
}

// "Сканировать точки" in the 2D view: each click shows the nearest point's
// number and coordinates in the box and marks it; a click on empty paper
// ends the scanning and hides the box.
TEST_F(DrawCommands, ScanPointsShowsTheClickedPoint)
{
    AddLine({{10, 10, 0}, {60, 10, 0}, {60, 40, 0}});
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    app->GetMainFrame()->RunCommand(draw2d::kCmdScanPoints);
    ASSERT_EQ(v->m_Mode, 5);
    CScanPointBox* box = GetScanPointBox(doc);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    struct Case {
        CPoint3d click;
        const char* number;
        const char* x;
        const char* y;
    };
    const Case cases[] = {{{60.3, 10.2, 0}, "2 ", "    60.000 ", "    10.000 "},
                          {{59.8, 40.3, 0}, "3 ", "    60.000 ", "    40.000 "}};
    for (const Case& c : cases) {
        ClickAt(v, v->Mapping().ModelToScreen(c.click));
        EXPECT_STREQ(box->m_Number.GetString(), c.number);
        EXPECT_STREQ(box->m_X.GetString(), c.x);
        EXPECT_STREQ(box->m_Y.GetString(), c.y);
        EXPECT_EQ(v->m_MarkerShown, 1);
        EXPECT_EQ(v->m_Mode, 5);
    }
    {
        MessageCapture capture;
        ClickAt(v, v->Mapping().ModelToScreen(CPoint3d(150, 150, 0)));
        EXPECT_TRUE(capture.Saw("Точка не найдена!"));
    }
    EXPECT_EQ(v->m_Mode, 0);
    EXPECT_FALSE(box->IsWindowVisible());
}

// A solid line drawn with a width of 2 is 0.8 mm wide on screen (0.4 mm a
// unit of width), whatever the zoom; a width of 0 stays one pixel.
TEST_F(DrawCommands, SolidLineWidthOnScreen)
{
    CLineFig* line = AddLine({{20, 30, 0}, {120, 30, 0}});
    CView2d* v = PlanTab();
    ASSERT_NE(v, nullptr);
    const CView2dScreen& sc = v->Mapping().Screen();
    const double pxPerMm = sc.screenPixelsY / static_cast<double>(sc.vertSize);
    for (double scale : {1.0, 3.0}) {
        for (int width : {0, 2}) {
            line->SetLineWidth(static_cast<WORD>(width));
            v->m_State.m_ScaleX = v->m_State.m_ScaleY = scale;
            v->m_State.m_OriginX = 0.0;
            // The line 30 screen millimetres below the top edge.
            v->m_State.m_OriginY = sc.vertSize - 30.0 - 30.0 / scale;
            CBitmap picture;
            picture.CreateBitmap(sc.clientWidth, sc.clientHeight, RGB(255, 255, 255));
            {
                CDC dc(picture);
                CDeviceMetrics metrics;
                metrics.widthPx = sc.screenPixelsX;
                metrics.heightPx = sc.screenPixelsY;
                metrics.dpiX = sc.screenPixelsX * 25.4 / sc.horzSize;
                metrics.dpiY = sc.screenPixelsY * 25.4 / sc.vertSize;
                dc.SetDeviceMetrics(metrics);
                dc.SetMapMode(MM_LOMETRIC);
                v->OnDraw(&dc);
            }
            const CPoint a = v->Mapping().ModelToScreen(CPoint3d(25, 30, 0));
            int inked = 0;
            for (int y = a.y - 20; y <= a.y + 20; ++y) inked += picture.GetPixel(a.x, y) != RGB(255, 255, 255);
            const double expected = width == 0 ? 1.0 : 0.4 * width * pxPerMm;
            EXPECT_NEAR(inked, expected, 1.01) << "scale " << scale << " width " << width;
        }
    }
}
