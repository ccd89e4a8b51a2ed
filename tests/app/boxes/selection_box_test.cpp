// The selection box, the select-all command, the layer combo box and the
// layer-change box in the running program without a display, driven by
// commands, their buttons and synthetic presses in the 3D view. The view
// looks straight down Z with the client pixel (x, y) at the world point
// (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/SelectBox.h"
#include "app/curves/PolylineCommand.h"
#include "app/document/LayerChangeBox.h"
#include "curves/figures/linefig.h"
#include "document/layer.h"
#include "document/part.h"
#include "document/undo.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kCmdSelect = 32817;
constexpr UINT kCmdSelectAll = 33023;
constexpr UINT kCmdLayerChange = 32818;

int g_Finished = 0;
void Finished(int flag, CVexoDoc*, void* view)
{
    if (flag == 0 && view == nullptr) ++g_Finished;
}

class SelectionBox : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        view->UpdatePickTolerance();
        g_Finished = 0;
    }
    void TearDown() override
    {
        SetSelectColourChooser(nullptr);
        if (CLayerChangeBox* box = GetLayerChangeBox()) {
            box->Forget();
            box->m_pDoc = nullptr;
            if (box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        }
        AppViewTest::TearDown();
    }
    // A press at client (x0, y0), a move and the release at (x1, y1).
    void Drag(int x0, int y0, int x1, int y1, UINT keys = 0)
    {
        view->OnLButtonDown(MK_LBUTTON | keys, CPoint(x0, y0));
        view->OnMouseMove(MK_LBUTTON | keys, CPoint(x1, y1));
        view->OnLButtonUp(keys, CPoint(x1, y1));
    }
    void Click(int x, int y, UINT keys = 0) { Drag(x, y, x, y, keys); }
    void Command(UINT id) { app->GetMainFrame()->SendCommand(id); }
    static bool Lit(CFigure* f) { return (f->m_Flags & FIG_HIGHLIGHTED) != 0; }
    std::vector<CFigure*> Selected()
    {
        std::vector<CFigure*> out;
        doc->GetSelectedFigures(out);
        return out;
    }
    CListBox* FilterList(CSelectBox* box) { return static_cast<CListBox*>(box->GetDlgItem(CSelectBox::IDC_FILTER)); }
};

}  // namespace

// Both boxes exchange exactly the data controls of their templates, and
// each control they answer to is there.
TEST_F(SelectionBox, BoxesMatchTheirTemplates)
{
    CSelectBox select(doc);
    CLayerChangeBox change;
    struct Case {
        CDialog* box;
        const char* caption;
        std::initializer_list<UINT> controls;
    };
    const Case cases[] = {
        {&select, "    Выбор объектов", {1028, 1030, 1286, 1, 2}},
        {&change, " Список Слоев", {1009, 1030, 1, 2}},
    };
    for (const Case& c : cases) ExpectMatchesTemplate(*c.box, c.caption, c.controls);
    EXPECT_TRUE(select.GetTemplate()->Find(1028)->multiSelect);
}

// "Выбор...": the box shows with every row of the mask chosen; clicks and
// rectangles select, Ctrl-click removes, the filter narrows what is taken;
// OK ends the input and restores the mask.
TEST_F(SelectionBox, SelectsByClickRectangleAndFilter)
{
    CLineFig* a = AddLine({{100, 500, 0}, {300, 500, 0}});  // pixel row 100
    CLineFig* b = AddLine({{100, 300, 0}, {300, 300, 0}});  // row 300
    CLineFig* c = AddLine({{500, 100, 0}, {700, 100, 0}});  // row 500
    Command(kCmdSelect);
    CSelectBox* box = GetSelectBox(doc, false);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->m_InputMode, INPUT_RUBBER_BAND);
    EXPECT_EQ(Status(), "Выбирайте объекты (Ctrl удалить из списка).");
    CListBox* list = FilterList(box);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 14);
    EXPECT_EQ(list->GetSelCount(), 14);
    EXPECT_EQ(list->GetText(8), "Тело");
    EXPECT_EQ(list->GetItemData(8), 0x10000u);

    Click(200, 101);
    EXPECT_EQ(Selected(), std::vector<CFigure*>{a});
    EXPECT_TRUE(Lit(a));
    EXPECT_EQ(doc->m_InputMode, INPUT_RUBBER_BAND);  // still selecting
    Drag(50, 250, 350, 550);  // around b and c's left end? no: b only
    EXPECT_EQ(Selected(), (std::vector<CFigure*>{a, b}));
    Click(200, 101, MK_CONTROL);
    EXPECT_EQ(Selected(), std::vector<CFigure*>{b});
    EXPECT_FALSE(Lit(a));

    // "Точка" and "Тело" only: the mask is theirs and the groups'; the
    // polyline c is then not taken.
    for (int i = 0; i < list->GetCount(); ++i) list->SetSel(i, i == 0 || i == 8);
    EXPECT_EQ(doc->m_Selection.m_Mask, 0x1010001u);
    Drag(450, 450, 750, 550);
    EXPECT_EQ(Selected(), std::vector<CFigure*>{b});
    EXPECT_FALSE(Lit(c));

    box->ClickDlgButton(IDOK);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(doc->m_Selection.m_Mask, CSelection::kDefaultMask);
    EXPECT_EQ(Status(), "1- объектов выбрано");
    EXPECT_EQ(Selected(), std::vector<CFigure*>{b});
}

// OK calls the command that asked even with nothing selected; Cancel
// empties the selection and calls no one; another command's start hides the
// box, keeps the selection and calls no one.
TEST_F(SelectionBox, OkCancelAndAnotherCommand)
{
    CLineFig* a = AddLine({{100, 500, 0}, {300, 500, 0}});
    CSelectBox* box = GetSelectBox(doc, true);
    box->BeginSelection(0x4, &Finished);
    box->ClickDlgButton(IDOK);
    EXPECT_EQ(g_Finished, 1);
    EXPECT_EQ(Status(), "Совсем Ничего не выбрано.");

    box->BeginSelection(0x4, &Finished);
    Click(200, 100);
    ASSERT_EQ(doc->GetNumSelection(), 1);
    box->ClickDlgButton(IDCANCEL);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_FALSE(Lit(a));
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(g_Finished, 1);

    box->BeginSelection(0x4, &Finished);
    Click(200, 100);
    Command(cmd::kPolyline3d);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(doc->GetNumSelection(), 1);
    EXPECT_EQ(g_Finished, 1);
    doc->end_scan();
}

// "Выбрать все" takes every visible figure; by colour only those of the
// colour chosen, and nothing when the colour dialog is cancelled; while
// knots are accepted it refuses.
TEST_F(SelectionBox, SelectAllByVisibilityAndColour)
{
    CLineFig* red = AddLine({{100, 500, 0}, {300, 500, 0}});
    red->SetColor(RGB(255, 0, 0));
    CLineFig* green = AddLine({{100, 300, 0}, {300, 300, 0}});
    green->SetColor(RGB(0, 255, 0));
    CLineFig* hidden = AddLine({{100, 100, 0}, {300, 100, 0}});
    hidden->Hide();
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(kCmdSelectAll));
    Command(kCmdSelectAll);
    EXPECT_EQ(Selected(), (std::vector<CFigure*>{red, green}));
    doc->FreeSelected();

    CSelection& sel = doc->m_Selection;
    sel.m_Action = CSelection::ACTION_COLOUR;
    SetSelectColourChooser([](COLORREF&) { return false; });
    ApplySelectAll(doc);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    COLORREF offered = 1;
    SetSelectColourChooser([&offered](COLORREF& c) {
        offered = c;
        c = RGB(0, 255, 0);
        return true;
    });
    ApplySelectAll(doc);
    EXPECT_EQ(offered, 0u);  // black with nothing selected
    EXPECT_EQ(Selected(), std::vector<CFigure*>{green});
    ApplySelectAll(doc);
    EXPECT_EQ(offered, RGB(0, 255, 0));  // the first selected figure's

    MessageCapture capture;
    sel.m_Mask = 1u << 29;
    ApplySelectAll(doc);
    ASSERT_FALSE(capture.messages.empty());
    EXPECT_EQ(capture.messages.back().text, "Узлы так не выбираются.");
    sel.m_Mask = CSelection::kDefaultMask;
}

// The layer combo box makes a layer current and moves the selected figures
// onto it.
TEST_F(SelectionBox, LayerComboMovesTheSelection)
{
    CLayer* target = doc->AddLayerByName("Второй");
    ASSERT_NE(target, nullptr);
    CLineFig* a = AddLine({{100, 500, 0}, {300, 500, 0}});
    CLineFig* b = AddLine({{100, 300, 0}, {300, 300, 0}});
    const DWORD before = b->m_Layer;
    doc->m_Selection.AddFigure(a);
    CMainFrame* f = app->GetMainFrame();
    f->UpdateLayerCombo(false);
    const int row = f->m_wndLayerCombo.FindStringExact("Второй");
    ASSERT_GE(row, 0);
    f->m_wndLayerCombo.SetCurSel(row);
    f->OnLayerComboChange();
    EXPECT_EQ(doc->m_CurrentLayer, target->m_Number);
    EXPECT_EQ(a->m_Layer, target->m_Number);
    EXPECT_EQ(b->m_Layer, before);
}

// "Слой": the selection (or a rubber band, then picks) is collected, the
// list names the layer, OK moves them all in one undo step, which puts
// them back.
TEST_F(SelectionBox, LayerChangeBoxMovesInOneUndoStep)
{
    CLayer* target = doc->AddLayerByName("Второй");
    CLineFig* a = AddLine({{100, 500, 0}, {300, 500, 0}});
    CLineFig* b = AddLine({{100, 300, 0}, {300, 300, 0}});
    CLineFig* c = AddLine({{500, 100, 0}, {700, 100, 0}});
    const DWORD first = a->m_Layer;
    doc->m_Selection.AddFigure(a);

    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(kCmdLayerChange));
    Command(kCmdLayerChange);
    CLayerChangeBox* box = GetLayerChangeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_EQ(box->GetCollectedCount(), 1);
    EXPECT_TRUE(Lit(a));
    auto* list = static_cast<CListBox*>(box->GetDlgItem(CLayerChangeBox::IDC_LAYERS));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), doc->GetNumLayer(0));
    EXPECT_EQ(list->GetItemData(list->GetCurSel()), first);

    // The rubber band adds b, then a pick adds c.
    Drag(50, 250, 350, 350);
    EXPECT_EQ(box->GetCollectedCount(), 2);
    EXPECT_EQ(doc->work_function != nullptr, true);
    Click(600, 500);
    EXPECT_EQ(box->GetCollectedCount(), 3);
    EXPECT_TRUE(Lit(c));

    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetItemData(i) == target->m_Number) list->SetCurSel(i);
    const int steps = doc->GetUndo()->GetNumSteps();
    box->ClickDlgButton(IDOK);
    EXPECT_FALSE(box->IsWindowVisible());
    for (CLineFig* f : {a, b, c}) {
        EXPECT_EQ(f->m_Layer, target->m_Number);
        EXPECT_FALSE(Lit(f));
    }
    ASSERT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    EXPECT_EQ(doc->GetUndo()->GetStep(steps)->m_Kind, UNDO_ATTRIBUTES);
    EXPECT_EQ(doc->work_function, nullptr);

    doc->GetUndo()->Undo();
    for (CLineFig* f : {a, b, c}) {
        EXPECT_EQ(f->m_Layer, first);
        EXPECT_FALSE(Lit(f));
    }
}

// OK with nothing collected, or with no layer chosen, says so and keeps the
// box; Cancel lets the figures go.
TEST_F(SelectionBox, LayerChangeBoxRefusals)
{
    CLineFig* a = AddLine({{100, 500, 0}, {300, 500, 0}});
    MessageCapture capture;
    Command(kCmdLayerChange);
    CLayerChangeBox* box = GetLayerChangeBox();
    ASSERT_NE(box, nullptr);
    box->ClickDlgButton(IDOK);
    ASSERT_FALSE(capture.messages.empty());
    EXPECT_EQ(capture.messages.back().text, "Совсем Ничего не выбрано.");
    Click(200, 100);  // the rubber band's click
    ASSERT_EQ(box->GetCollectedCount(), 1);
    auto* list = static_cast<CListBox*>(box->GetDlgItem(CLayerChangeBox::IDC_LAYERS));
    list->SetCurSel(-1);
    box->ClickDlgButton(IDOK);
    EXPECT_EQ(capture.messages.back().text, "Не указан слой в списке");
    EXPECT_EQ(box->GetCollectedCount(), 1);
    box->ClickDlgButton(IDCANCEL);
    EXPECT_EQ(box->GetCollectedCount(), 0);
    EXPECT_FALSE(Lit(a));
    EXPECT_EQ(doc->work_function, nullptr);
}

// A figure that lies in a part keeps its layer (the part has layers of its
// own) and is reported; the document's own figures still move.
TEST_F(SelectionBox, LayerChangeLeavesFiguresOfParts)
{
    CLayer* target = doc->AddLayerByName("Второй");
    ASSERT_EQ(doc->AddPart("Часть"), 0);
    CPart* part = doc->GetPartByIndex(doc->GetNumPart(1) - 1);
    ASSERT_NE(part, nullptr);
    CLineFig* own = AddLine({{100, 500, 0}, {300, 500, 0}});
    const CPoint3d pts[] = {{100, 300, 0}, {300, 300, 0}};
    auto* inPart = new CLineFig(pts, 2);
    inPart->m_PartID = part->m_PartID;
    ASSERT_EQ(doc->AddFigure(inPart, 0), 0);
    ASSERT_NE(doc->GetPartById(inPart->m_PartID), nullptr);
    const DWORD partLayer = inPart->m_Layer;
    doc->m_Selection.AddFigure(own);
    doc->m_Selection.AddFigure(inPart);

    MessageCapture capture;
    Command(kCmdLayerChange);
    CLayerChangeBox* box = GetLayerChangeBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetCollectedCount(), 2);
    box->MoveTo(target->m_Number);
    EXPECT_EQ(own->m_Layer, target->m_Number);
    EXPECT_EQ(inPart->m_Layer, partLayer);
    ASSERT_FALSE(capture.messages.empty());
    EXPECT_EQ(capture.messages.back().text, "Imposible to change layer in part!");
    EXPECT_EQ(box->GetCollectedCount(), 0);
}
