// The line-style box in the running program without a display: lines taken
// from the selection and from clicks, a type applied to all of them as one
// undo step, OK and Cancel letting them go, and the selection box choosing
// lines by their type. The view looks straight down Z with the client pixel
// (x, y) at the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/LineStyleBox.h"
#include "app/boxes/SelectBox.h"
#include "app/boxes/ValueBoxes.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "support/dialog_templates.h"

#include <gtest/gtest.h>

#include <string>

#include <vector>

namespace {

constexpr short kSolid = -1;
constexpr short kHidden = static_cast<short>(0xFFC0);
constexpr short kDot = static_cast<short>(0x1111);

class LineStyle : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    // Three horizontal lines at client y 100, 200 and 300.
    std::vector<CLineFig*> Lines()
    {
        std::vector<CLineFig*> out;
        for (int y : {500, 400, 300}) out.push_back(AddLine({CPoint3d(100, y, 0), CPoint3d(300, y, 0)}));
        return out;
    }
    void ChooseRow(CDialog& box, int row)
    {
        auto* combo = static_cast<CComboBox*>(box.GetDlgItem(CLineStyleBox::IDC_STYLE));
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(row);
    }
};

TEST_F(LineStyle, BoxMatchesItsTemplateAndListsEveryLineType)
{
    CLineStyleBox box;
    ExpectMatchesTemplate(box, "   Стиль линии",
                          {CLineStyleBox::IDC_STYLE, CLineStyleBox::IDC_APPLY, IDOK, IDCANCEL});
    // Modal without a document: "Применить" acts as OK; the first row
    // offered is "CENTER".
    int count = 0, first = -1;
    std::string divide;
    SetModalBoxScript([&](CDialog& d) -> INT_PTR {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(CLineStyleBox::IDC_STYLE));
        count = combo ? combo->GetCount() : 0;
        first = combo ? combo->GetCurSel() : -1;
        divide = combo ? std::string(combo->GetLBText(6).GetString()) : std::string();
        ChooseRow(d, 6);
        d.ClickDlgButton(CLineStyleBox::IDC_APPLY);
        return d.m_nModalResult;
    });
    EXPECT_EQ(RunModalBox(box), IDOK);
    EXPECT_EQ(count, kLineTypeCount);
    EXPECT_EQ(first, 2);
    // "DIVIDE2" reads cleanly in the list and shares its code with "PHANTOM".
    EXPECT_EQ(divide.rfind("DIVIDE2", 0), 0u) << divide;
    EXPECT_EQ(divide.find_first_of("\",", 0), std::string::npos) << divide;
    EXPECT_NE(divide.find("__..__.."), std::string::npos) << divide;
    EXPECT_EQ(box.GetStyleCode(), 0xFFEA);
}

TEST_F(LineStyle, SelectedLinesChangeTogetherAsOneStep)
{
    std::vector<CLineFig*> lines = Lines();
    for (CLineFig* l : lines) doc->m_Selection.AddFigure(l);
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kLineStyle));
    Frame()->SendCommand(cmd::kLineStyle);
    CLineStyleBox* box = GetLineStyleBox(doc, false);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(box->GetFigureCount(), 3);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    for (CLineFig* l : lines) EXPECT_TRUE(l->m_Flags & FIG_HIGHLIGHTED);

    const int steps = Steps();
    ChooseRow(*box, 1);
    box->ClickDlgButton(CLineStyleBox::IDC_APPLY);
    for (CLineFig* l : lines) EXPECT_EQ(l->m_LineStyle, kHidden);
    EXPECT_EQ(Steps(), steps + 1);
    // The lines stay in the box: another type applies to them again.
    ChooseRow(*box, 5);
    box->ClickDlgButton(CLineStyleBox::IDC_APPLY);
    for (CLineFig* l : lines) EXPECT_EQ(l->m_LineStyle, kDot);
    EXPECT_EQ(Steps(), steps + 2);
    doc->GetUndo()->Undo();
    for (CLineFig* l : lines) EXPECT_EQ(l->m_LineStyle, kHidden);
    doc->GetUndo()->Undo();
    for (CLineFig* l : lines) EXPECT_EQ(l->m_LineStyle, kSolid);

    // Cancel changes nothing and lets the lines go.
    ChooseRow(*box, 1);
    box->ClickDlgButton(IDCANCEL);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(box->GetFigureCount(), 0);
    for (CLineFig* l : lines) {
        EXPECT_EQ(l->m_LineStyle, kSolid);
        EXPECT_FALSE(l->m_Flags & FIG_HIGHLIGHTED);
    }
}

TEST_F(LineStyle, ClickedLinesJoinAndOkAppliesAndReleases)
{
    std::vector<CLineFig*> lines = Lines();
    Frame()->SendCommand(cmd::kLineStyle);
    CLineStyleBox* box = GetLineStyleBox(doc, false);
    ASSERT_NE(box, nullptr);
    // Nothing selected: no box until a line comes.
    EXPECT_FALSE(box->GetSafeHwnd() && box->IsWindowVisible());
    Click(200, 100);  // the selection's click
    ASSERT_TRUE(box->IsWindowVisible());
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
    Click(200, 300);  // a further pick
    Click(200, 300);  // the same line again is held once
    EXPECT_EQ(box->GetFigureCount(), 2);
    EXPECT_TRUE(lines[0]->m_Flags & FIG_HIGHLIGHTED);
    EXPECT_TRUE(lines[2]->m_Flags & FIG_HIGHLIGHTED);
    EXPECT_FALSE(lines[1]->m_Flags & FIG_HIGHLIGHTED);
    const int steps = Steps();
    ChooseRow(*box, 5);
    box->ClickDlgButton(IDOK);
    EXPECT_FALSE(box->IsWindowVisible());
    EXPECT_EQ(lines[0]->m_LineStyle, kDot);
    EXPECT_EQ(lines[1]->m_LineStyle, kSolid);
    EXPECT_EQ(lines[2]->m_LineStyle, kDot);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(box->GetFigureCount(), 0);
    for (CLineFig* l : lines) EXPECT_FALSE(l->m_Flags & FIG_HIGHLIGHTED);
    EXPECT_EQ(Status(), "Готово.");
}

TEST_F(LineStyle, AHeldLineUndoneAwayIsSkipped)
{
    Frame()->SendCommand(cmd::kLineStyle);
    CLineFig* line = AddLine({CPoint3d(100, 500, 0), CPoint3d(300, 500, 0)});
    doc->WriteUndo(line, UNDO_ADDED);
    Click(200, 100);
    CLineStyleBox* box = GetLineStyleBox(doc, false);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetFigureCount(), 1);
    // Undoing the line's creation deletes it while the box holds it.
    doc->GetUndo()->Undo();
    const int steps = Steps();
    box->ClickDlgButton(CLineStyleBox::IDC_APPLY);
    box->ClickDlgButton(IDOK);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(LineStyle, SelectionBoxTakesEveryLineOfTheChosenType)
{
    std::vector<CLineFig*> lines = Lines();
    lines[0]->SetLineStyle(0xFFC0);
    lines[2]->SetLineStyle(0xFFC0);
    SetModalBoxScript([&](CDialog& d) -> INT_PTR {
        ChooseRow(d, 1);
        d.ClickDlgButton(IDOK);
        return d.m_nModalResult;
    });
    CSelectBox* select = GetSelectBox(doc, true);
    ASSERT_NE(select, nullptr);
    select->BeginSelection(CSelection::kDefaultMask, nullptr);
    doc->m_Selection.m_Action = CSelection::ACTION_LINE_STYLE;
    ApplySelectAll(doc);
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], lines[0]);
    EXPECT_EQ(selected[1], lines[2]);
    select->ClickDlgButton(IDCANCEL);
}

}  // namespace
