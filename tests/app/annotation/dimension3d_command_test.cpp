// The dimension and text commands clicked in the 3D view, which looks down
// Z with the client pixel (x, y) on the world point (x, 600 - y): every
// dimension kind placed on picked points, lines and circles measures the
// analytic length, angle or radius, survives a save and a reload, and can be
// dragged; texts are picked, dragged, edited by a double click, placed at a
// typed point and pasted.
#include "view3d_window/app_view_fixture.h"

#include "annotation/dim_angle.h"
#include "annotation/dim_linear.h"
#include "annotation/dim_radial.h"
#include "annotation/text_multi.h"
#include "app/annotation/DimensionCommands3D.h"
#include "app/boxes/ValueBoxes.h"
#include "curves/figures/circle3d.h"
#include "document/command_protocol.h"
#include "document/draw_options.h"
#include "document/layer.h"
#include "document/undo.h"
#include "platform/wnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

namespace {

class Dimension3DCommand : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    // The client pixel of a world point in the plan view.
    static CPoint Px(const CPoint3d& w) { return CPoint(static_cast<int>(w.x), static_cast<int>(600 - w.y)); }
    void ClickAt(const CPoint3d& w, UINT keys = 0) { Click(Px(w).x, Px(w).y, keys); }
    // Press at a world point, move to another, release there.
    void DragFromTo(const CPoint3d& from, const CPoint3d& to, UINT keys = 0)
    {
        view->OnLButtonDown(MK_LBUTTON | keys, Px(from));
        view->OnMouseMove(MK_LBUTTON | keys, Px((from + to) * 0.5));
        view->OnMouseMove(MK_LBUTTON | keys, Px(to));
        view->OnLButtonUp(keys, Px(to));
    }
    void Run(UINT command)
    {
        ASSERT_TRUE(app->GetMainFrame()->IsCommandEnabled(command)) << command;
        app->GetMainFrame()->RunCommand(command);
    }
    void Answer(std::function<void(CDialog&)> fill, UINT ok = IDOK)
    {
        SetModalBoxScript([fill, ok](CDialog& box) -> INT_PTR {
            fill(box);
            box.ClickDlgButton(ok);
            return box.m_nModalResult;
        });
    }
    template <class T>
    T* Last()
    {
        return DynamicDowncast<T>(doc->FigureAt(doc->m_Figures.GetSize() - 1));
    }
};

}  // namespace

// Each kind from its command: two picks, then (for the linear kinds) a click
// that arms the drag and a drag that moves the dimension line; the value is
// the analytic measure, and the dimension reads back whole from the file.
TEST_F(Dimension3DCommand, EveryKindPlacedDraggedSavedAndReadBack)
{
    // An L of two pieces, a circle and a right angle of two lines.
    AddLine({{100, 100, 0}, {200, 100, 0}, {200, 160, 0}});
    ASSERT_EQ(doc->AddFigure(new CCircle3D(CPoint3d(400, 400, 0), 25.0), 0), 0);
    AddLine({{500, 100, 0}, {600, 100, 0}});
    AddLine({{500, 100, 0}, {500, 200, 0}});
    app->GetMainFrame()->GetActiveChild()->SwitchView(1);

    struct Case {
        const char* name;
        UINT command;
        CPoint3d first, second;  // the two clicks that pick
        bool armClick;           // a click before the drag's press
        CPoint3d press, to;      // the drag
        const CRuntimeClass* made;
        double value;
    };
    const double rightAngle = std::numbers::pi / 2;
    const Case cases[] = {
        {"horizontal", 32939, {100, 100, 0}, {200, 160, 0}, true, {150, 200, 0}, {150, 220, 0},
         RUNTIME_CLASS(CDimensionHor), 100.0},
        {"vertical", 32940, {100, 100, 0}, {200, 160, 0}, true, {260, 130, 0}, {280, 130, 0},
         RUNTIME_CLASS(CDimensionVert), 60.0},
        {"horizontal turned vertical by a cursor beside the points", 32939, {100, 100, 0}, {200, 160, 0}, true,
         {150, 130, 0}, {300, 130, 0}, RUNTIME_CLASS(CDimensionVert), 60.0},
        {"aligned", 32944, {100, 100, 0}, {200, 160, 0}, true, {150, 130, 0}, {140, 150, 0},
         RUNTIME_CLASS(CDimensionPar), std::sqrt(100.0 * 100.0 + 60.0 * 60.0)},
        {"perpendicular from a point to a line", 33003, {100, 100, 0}, {200, 130, 0}, true, {150, 100, 0},
         {150, 80, 0}, RUNTIME_CLASS(CDimensionOrth), 100.0},
        {"angle of two lines", 32948, {560, 100, 0}, {500, 120, 0}, true, {520, 120, 0}, {530, 140, 0},
         RUNTIME_CLASS(CDimensionAngle), rightAngle},
        {"radius", 32984, {425, 400, 0}, {440, 430, 0}, false, {440, 430, 0}, {460, 440, 0},
         RUNTIME_CLASS(CDimensionRad), 25.0},
        {"diameter", 33087, {425, 400, 0}, {450, 440, 0}, false, {450, 440, 0}, {470, 450, 0},
         RUNTIME_CLASS(CDimensionDiam), 50.0},
    };
    std::vector<DWORD> ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const INT_PTR before = doc->m_Figures.GetSize();
        Run(c.command);
        ClickAt(c.first);
        ClickAt(c.second);
        if (c.armClick) ClickAt(c.press);
        DragFromTo(c.press, c.to);
        ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
        auto* d = Last<CDimension>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetRuntimeClass(), c.made);
        EXPECT_NEAR(d->GetValue(), c.value, 1e-9);
        EXPECT_EQ(d->IsEmpty(), FALSE);
        ids.push_back(d->m_ID);
        // The command waits for the next one (the angle's and the round
        // kinds' release ends theirs); Esc ends it.
        doc->end_scan();
        view->ClearTemporaries();
    }
    // The linear kinds' drags moved their lines off the measured points.
    const auto byId = [&](CVexoDoc& d, DWORD id) { return DynamicDowncast<CDimension>(d.GetFigure(CPartID(), id)); };
    EXPECT_NEAR(byId(*doc, ids[0])->m_Offset, 20.0, 1.0);
    EXPECT_NEAR(byId(*doc, ids[0])->m_P[0].y, 180.0, 1.0);
    EXPECT_NEAR(byId(*doc, ids[1])->m_P[0].x, 220.0, 1.0);
    EXPECT_GT(std::fabs(byId(*doc, ids[3])->m_Offset), 5.0);

    const std::string path = (dir / "dims.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        CDimension* was = byId(*doc, ids[i]);
        CDimension* back = byId(loaded, ids[i]);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetRuntimeClass(), cases[i].made);
        EXPECT_FALSE(back->HasLostLink());
        EXPECT_EQ(back->m_Offset, was->m_Offset);
        EXPECT_EQ(back->m_TextMode, was->m_TextMode);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(back->m_P[k].DistanceTo(was->m_P[k]), 0.0) << "P" << k;
        // Laid out again from what it measures in the file read back.
        std::vector<std::pair<CPoint3d, CPoint3d>> lines;
        std::vector<CDimension::Arrow3D> arrows;
        ASSERT_TRUE(back->Lines3D(2.0, lines, arrows));
        EXPECT_NEAR(back->GetValue(), cases[i].value, 1e-9);
    }
}

// Two points at one place measure nothing: the command asks again and adds
// nothing; two points one above the other make the horizontal command's
// dimension vertical.
TEST_F(Dimension3DCommand, DegeneratePicks)
{
    AddLine({{100, 100, 0}, {100, 180, 0}});
    app->GetMainFrame()->GetActiveChild()->SwitchView(1);
    const INT_PTR before = doc->m_Figures.GetSize();
    Run(32939);
    ClickAt({100, 100, 0});
    ClickAt({100, 100, 0});
    EXPECT_EQ(Status(), "Укажите 1-ю точку, пожалуйста");
    ClickAt({100, 100, 0});
    ClickAt({100, 180, 0});
    EXPECT_EQ(Status(), "Dist =   80.00");
    ClickAt({150, 140, 0});
    DragFromTo({150, 140, 0}, {170, 140, 0});
    ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
    auto* d = Last<CDimensionVert>();
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->GetValue(), 80.0, 1e-9);
    // One undo step takes it away; the temporary copy is gone from the view.
    EXPECT_TRUE(view->m_TempFigures.empty());
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->m_Figures.GetSize(), before);
    // Repeat (Space) starts the last dimension command again.
    doc->end_scan();
    ASSERT_TRUE(doc->CanRepeat());
    doc->RunRepeat();
    EXPECT_NE(doc->work_function, nullptr);
    EXPECT_EQ(Status(), "Укажите 1-ю точку, пожалуйста");
}

// A placed dimension picked in the 3D view and dragged: the line moves with
// the cursor, Shift puts the text where it is dropped; a text is dragged by
// the same command. Each drag is one undo step.
TEST_F(Dimension3DCommand, MoveDimensionAndText)
{
    AddLine({{100, 100, 0}, {200, 100, 0}});
    app->GetMainFrame()->GetActiveChild()->SwitchView(1);
    Run(32939);
    ClickAt({100, 100, 0});
    ClickAt({200, 100, 0});
    ClickAt({150, 140, 0});
    DragFromTo({150, 140, 0}, {150, 140, 0});
    doc->end_scan();
    auto* d = Last<CDimensionHor>();
    ASSERT_NE(d, nullptr);
    ASSERT_NEAR(d->GetValue(), 100.0, 1e-9);
    const double offset = d->m_Offset;

    auto* text = new CText("Abc", CPoint3d(300, 300, 0), 10, 0);
    ASSERT_EQ(doc->AddFigure(text, 1), 0);

    Run(32961);
    EXPECT_EQ(Status(), "Двигайте размер, пожалуйста.");
    const int steps = doc->GetUndo()->GetNumSteps();
    DragFromTo({130, 100 + offset, 0}, {130, 130 + offset, 0});
    EXPECT_NEAR(d->m_Offset, offset + 30.0, 1.0);
    EXPECT_NEAR(d->GetValue(), 100.0, 1e-9);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    // The command stands ready for the next drag: the text under its label.
    DragFromTo({305, 295, 0}, {345, 265, 0});
    EXPECT_NEAR(text->m_Point.x, 340.0, 1e-6);
    EXPECT_NEAR(text->m_Point.y, 270.0, 1e-6);
    // Shift: the dimension's text goes free, the line stays.
    const double before = d->m_Offset;
    DragFromTo({130, 100 + before, 0}, {170, 100 + before + 40, 0}, MK_SHIFT);
    EXPECT_EQ(d->m_TextMode, 1);
    EXPECT_NEAR(d->m_Offset, before, 1e-9);
    doc->end_scan();
    const DWORD id = d->m_ID;
    doc->GetUndo()->Undo();
    auto* undone = DynamicDowncast<CDimensionHor>(doc->GetFigure(CPartID(), id));
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->m_TextMode, 0);
}

// A text in the 3D view is found on its label: picked, caught by a rubber
// band, edited by a double click.
TEST_F(Dimension3DCommand, TextPickedAndEditedByDoubleClick)
{
    auto* text = new CText("Abc", CPoint3d(300, 300, 0), 10, 0);
    ASSERT_EQ(doc->AddFigure(text, 1), 0);
    app->GetMainFrame()->GetActiveChild()->SwitchView(1);
    // The label hangs from the anchor: right of it and down the screen.
    view->m_DownPos[0] = 310;
    view->m_DownPos[1] = 305;
    EXPECT_EQ(doc->PickFigureNoFlash(view, 1u << 25), text);
    // In the view's plane: 0 on the label, the gap above it.
    EXPECT_EQ(text->DistanceInView(CPoint3d(310, 295, 0), view), 0.0);
    EXPECT_NEAR(text->DistanceInView(CPoint3d(310, 350, 0), view), 50.0, 1e-9);
    EXPECT_TRUE(text->IsInsideRect(CPoint3d(290, 290, 0), CPoint3d(310, 310, 0), view));
    EXPECT_FALSE(text->IsInsideRect(CPoint3d(0, 0, 0), CPoint3d(10, 10, 0), view));

    Answer([](CDialog& box) { box.SetDlgItemText(1172, "Xyz"); }, 1008);
    const DWORD id = text->m_ID;
    view->OnLButtonDblClk(MK_LBUTTON, CPoint(310, 305));
    auto* edited = DynamicDowncast<CText>(doc->GetFigure(CPartID(), id));
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(std::string(edited->m_Text.GetString()), "Xyz");
}

// 33211: the anchor typed into the point box, then the text box; Paste puts
// the clipboard's text at the origin.
TEST_F(Dimension3DCommand, TextAtATypedPointAndPasted)
{
    app->GetMainFrame()->GetActiveChild()->SwitchView(1);
    Answer(
        [](CDialog& box) {
            box.SetDlgItemText(1172, "Anchor");
            box.SetDlgItemText(1174, "12");
        },
        1008);
    const INT_PTR before = doc->m_Figures.GetSize();
    Run(33211);
    TypePoint("10 20 30");
    ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
    auto* t = Last<CText>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->m_Text.GetString()), "Anchor");
    EXPECT_EQ(t->m_fHeight, 12.0f);
    EXPECT_EQ(t->m_Point.DistanceTo(CPoint3d(10, 20, 30)), 0.0);
    EXPECT_EQ(Status(), "Готово.");
    // Cancel places nothing.
    Answer([](CDialog& box) { box.SetDlgItemText(1172, "No"); }, IDCANCEL);
    Run(33211);
    TypePoint("0 0 0");
    EXPECT_EQ(doc->m_Figures.GetSize(), before + 1);

    ASSERT_TRUE(SetClipboardText("Pasted"));
    Run(57637);
    ASSERT_EQ(doc->m_Figures.GetSize(), before + 2);
    auto* p = Last<CText>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->m_Text.GetString()), "Pasted");
    EXPECT_EQ(p->m_fHeight, 10.0f);
    EXPECT_EQ(p->m_Point.DistanceTo(CPoint3d(0, 0, 0)), 0.0);
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->m_Figures.GetSize(), before + 1);
}

// A new dimension takes the layer of the figures it measures when they share
// one and "LayerDimension" is on; otherwise it keeps the current layer.
TEST_F(Dimension3DCommand, DimensionFollowsTheLayerOfItsFigures)
{
    CLayer* walls = doc->AddLayerByName("walls");
    ASSERT_NE(walls, nullptr);
    CLineFig* a = AddLine({{100, 100, 0}, {200, 100, 0}});
    CLineFig* b = AddLine({{300, 100, 0}, {300, 200, 0}});
    ASSERT_NE(a, nullptr);
    a->SetLayer(walls->m_Number);
    ASSERT_EQ(a->m_Layer, walls->m_Number);
    app->GetMainFrame()->GetActiveChild()->SwitchView(1);
    const DWORD current = doc->m_CurrentLayer;
    ASSERT_NE(current, walls->m_Number);
    struct Case {
        const char* name;
        bool option;
        CPoint3d first, second;
        DWORD layer;
    };
    const Case cases[] = {
        {"both on one layer", true, {100, 100, 0}, {200, 100, 0}, walls->m_Number},
        {"the option off", false, {100, 100, 0}, {200, 100, 0}, current},
        {"two layers", true, {200, 100, 0}, {300, 200, 0}, current},
    };
    const CDraftOptions saved = GetDraftOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDraftOptions o = saved;
        o.layerDimension = c.option ? 1 : 0;
        SetDraftOptions(o);
        Run(32944);
        ClickAt(c.first);
        ClickAt(c.second);
        auto* d = Last<CDimensionPar>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_Layer, c.layer);
        doc->end_scan();
    }
    SetDraftOptions(saved);
    (void)b;
}
