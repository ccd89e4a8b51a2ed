// Tables on a drawing sheet in the running program without a display: the
// two dialogs against their templates, "Таблица" placing a table from two
// clicks, a drag over the cells selecting a range that "Объединить ячейки"
// merges, a click opening the in-place editor whose text goes into the cell,
// the alignments and "Формат ячейки".
#include "view3d_window/app_view_fixture.h"

#include "annotation/grid2d.h"
#include "app/boxes/ValueBoxes.h"
#include "app/drafting/DraftBox.h"
#include "app/production/TableCommands.h"
#include "document/draft.h"
#include "production/plan_chart.h"
#include "support/dialog_templates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT kNewSheet = 33060;
constexpr UINT kTable = 33125;
constexpr UINT kMerge = 33126;
constexpr UINT kAlignRight = 33130;
constexpr UINT kAlignBottom = 33133;
constexpr UINT kCellFormat = 33134;

class TableCommand : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        DropTableBoxes();
        AppViewTest::TearDown();
    }
    // A 1:1 A4 sheet in its own tab; its view.
    CView2d* NewSheet()
    {
        SetModalBoxScript([](CDialog& box) -> INT_PTR {
            box.SetDlgItemText(CDraftBox::IDC_NAME, "T");
            static_cast<CComboBox*>(box.GetDlgItem(CDraftBox::IDC_FORMAT))->SetCurSel(0);
            auto* scale = static_cast<CComboBox*>(box.GetDlgItem(CDraftBox::IDC_SCALE_LIST));
            scale->SetCurSel(17);  // 1:1
            box.OnControlChange(CDraftBox::IDC_SCALE_LIST);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        app->GetMainFrame()->RunCommand(kNewSheet);
        return DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
    }
    CPoint At(CView2d* v, double x, double y) { return v->Mapping().ModelToScreen(CPoint3d(x, y, 0)); }
    void Click(CView2d* v, CPoint p)
    {
        v->OnLButtonDown(MK_LBUTTON, p);
        v->OnLButtonUp(0, p);
    }
};

}  // namespace

TEST_F(TableCommand, DialogsMatchTheirTemplates)
{
    CGrid2DBox table;
    ExpectMatchesTemplate(table, "Создание Таблицы", {1569, 1570, 1572, 1573});
    CGrid2D::CellFormat f;
    CGridCellBox cell(f);
    ExpectMatchesTemplate(cell, "Параметры ячейки таблицы",
                          {1174, 1329, 1331, 1336, 1464, 1337, 1338, 1575, 1339, 1594, 1595, 1596, 1597, 1598,
                           1599});
}

TEST_F(TableCommand, PlacedMergedTypedIntoAndFormatted)
{
    CView2d* v = NewSheet();
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    ASSERT_NE(sheet, nullptr);
    // The view fits the sheet: 1 mm is at least a pixel.
    v->ZoomAll();
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(kTable));
    EXPECT_FALSE(app->GetMainFrame()->IsCommandEnabled(kMerge));

    // Two corners 90 x 60 apart, 3 columns and 4 rows from the dialog.
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CGrid2DBox::IDC_COLUMNS, "3");
        box.SetDlgItemText(CGrid2DBox::IDC_ROWS, "4");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    app->GetMainFrame()->RunCommand(kTable);
    Click(v, At(v, 20, 200));
    Click(v, At(v, 110, 140));
    EXPECT_EQ(v->m_Mode, 0);
    ASSERT_EQ(sheet->m_Figures.GetSize(), 1);
    auto* g = DynamicDowncast<CGrid2D>(sheet->m_Figures.GetAt(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_Rows, 4);
    EXPECT_EQ(g->m_Columns, 3);
    // The corners as the pixels gave them: within a pixel of the points.
    const double pixel = 1.0 / (v->m_State.m_ScaleY) + 0.5;
    EXPECT_NEAR(g->m_Origin3.x, 20, pixel);
    EXPECT_NEAR(g->m_Origin3.y, 200, pixel);
    EXPECT_NEAR(g->m_Width, 90, 2 * pixel);
    EXPECT_NEAR(g->m_Height, 60, 2 * pixel);

    // A drag from cell (0, 0) to cell (1, 1) selects the range; merging it
    // leaves one block.
    const auto centre = [&](int r, int c) {
        const CGridCell* cell = g->GetCell(r, c);
        return At(v, 0.5 * (cell->m_Left + cell->m_Right), 0.5 * (cell->m_Bottom + cell->m_Top));
    };
    v->OnMouseMove(0, centre(0, 0));
    v->OnLButtonDown(MK_LBUTTON, centre(0, 0));
    v->OnMouseMove(MK_LBUTTON, centre(1, 1));
    v->OnLButtonUp(0, centre(1, 1));
    EXPECT_EQ(EditedTable(), g);
    EXPECT_EQ(OpenCellEditor(), nullptr);
    ASSERT_TRUE(app->GetMainFrame()->IsCommandEnabled(kMerge));
    app->GetMainFrame()->RunCommand(kMerge);
    EXPECT_EQ(g->GetCell(1, 1)->m_Covered, 1);
    EXPECT_EQ(g->GetCell(0, 0)->m_Covered, 0);
    EXPECT_EQ(g->GetCell(0, 0)->m_Right, g->GetCell(0, 1)->m_Right);

    // A click opens the editor; a typed letter replaces, Enter stores.
    Click(v, centre(2, 2));
    CCellEditor* e = OpenCellEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Row(), 2);
    EXPECT_EQ(e->Column(), 2);
    for (UINT ch : {0x0421u, UINT{'x'}, UINT{'1'}}) e->Char(ch);
    e->Char(13);
    // Without a display the focus may not move: the end comes with the next
    // press elsewhere then.
    if (OpenCellEditor()) Click(v, At(v, 300, 20));
    EXPECT_EQ(g->GetCell(2, 2)->m_Text, "Сx1");
    EXPECT_EQ(OpenCellEditor(), nullptr);

    // Tab stores and goes on to the next cell: along the row, then to the
    // next row's first; the cells the merged block covers are passed over.
    struct TabStep {
        int row, column;
        const char* typed;
    };
    Click(v, centre(0, 2));
    for (const TabStep& t : {TabStep{0, 2, "a"}, TabStep{1, 2, "b"}, TabStep{2, 0, "c"}}) {
        e = OpenCellEditor();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Row(), t.row);
        EXPECT_EQ(e->Column(), t.column);
        e->Char(t.typed[0]);
        e->Char(9);
        // The focus leaves the cell (the editor's window would tell it).
        if (CCellEditor* still = OpenCellEditor(); still == e) e->LoseFocus();
        EXPECT_EQ(g->GetCell(t.row, t.column)->m_Text.str(), t.typed);
    }
    e = OpenCellEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Row(), 2);
    EXPECT_EQ(e->Column(), 1);
    e->Cancel();
    if (OpenCellEditor()) Click(v, At(v, 300, 20));
    EXPECT_EQ(OpenCellEditor(), nullptr);

    // Alignments and the cell dialog on the selected cell.
    Click(v, centre(3, 0));
    if (OpenCellEditor()) Click(v, centre(3, 0));
    g->Select(3, 0, 3, 1);
    app->GetMainFrame()->RunCommand(kAlignRight);
    app->GetMainFrame()->RunCommand(kAlignBottom);
    EXPECT_EQ(g->GetCell(3, 0)->GetHorzAlign(), 2);
    EXPECT_EQ(g->GetCell(3, 1)->m_VertAlign, 2);
    EXPECT_EQ(g->GetCell(3, 2)->GetHorzAlign(), 0);
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CGridCellBox::IDC_HEIGHT, "7");
        box.CheckDlgButton(CGridCellBox::IDC_BORDER_BOTTOM, 0);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    app->GetMainFrame()->RunCommand(kCellFormat);
    EXPECT_EQ(g->GetCell(3, 0)->m_TextHeight, 7.0f);
    EXPECT_EQ(g->GetCell(3, 1)->m_TextHeight, 7.0f);
    EXPECT_EQ(g->GetCell(3, 1)->m_BorderBottom, 0);
    EXPECT_EQ(g->GetCell(3, 2)->m_TextHeight, 3.0f);
    // Alignment kept: the dialog started from the selection's first cell.
    EXPECT_EQ(g->GetCell(3, 1)->GetHorzAlign(), 2);

    // A press away from the table ends the editing of it.
    Click(v, At(v, 300, 20));
    EXPECT_EQ(EditedTable(), nullptr);
    EXPECT_FALSE(app->GetMainFrame()->IsCommandEnabled(kMerge));

    // The sheet printed to a PDF file carries the typed text, as poppler's
    // pdftotext reads it.
    app->m_nPaperWidth = 21000;
    app->m_nPaperHeight = 29700;
    const std::string pdf = (dir / "table.pdf").string();
    CString why;
    ASSERT_TRUE(v->PrintToFile(pdf.c_str(), &why)) << why.GetString();
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils not installed";
    std::string text;
    if (FILE* p = ::popen(("pdftotext '" + pdf + "' -").c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
        ::pclose(p);
    }
    EXPECT_NE(text.find("Сx1"), std::string::npos) << text;
}

// "План-график" on a sheet: Cancel in the stage dialog adds no stage,
// "Remove" takes the selected line's stage, OK lays the chart out from the
// dates typed and adds it.
TEST_F(TableCommand, PlanChartWithAStageRemoved)
{
    CView2d* v = NewSheet();
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(app->GetMainFrame()->IsCommandEnabled(33136));
    size_t stagesAfterCancel = 0;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (dynamic_cast<CWorkStageBox*>(&box)) return IDCANCEL;
        auto* chart = dynamic_cast<CPlanGraphicBox*>(&box);
        if (!chart) return IDCANCEL;
        box.ClickDlgButton(CPlanGraphicBox::IDC_ADD);
        stagesAfterCancel = chart->m_Chart->m_Stages.size();
        auto* list = static_cast<CListBox*>(box.GetDlgItem(CPlanGraphicBox::IDC_STAGES));
        for (int i = 0; i < list->GetCount(); ++i)
            if (reinterpret_cast<CWorkStage*>(list->GetItemData(i))->m_Name == "Упаковка") list->SetCurSel(i);
        box.ClickDlgButton(CPlanGraphicBox::IDC_REMOVE);
        box.SetDlgItemText(CPlanGraphicBox::IDC_START, "05.01.2026");
        box.SetDlgItemText(CPlanGraphicBox::IDC_END, "19.02.2026");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    app->GetMainFrame()->RunCommand(33136);
    EXPECT_EQ(stagesAfterCancel, 6u);
    ASSERT_EQ(sheet->m_Figures.GetSize(), 1);
    auto* g = DynamicDowncast<CPlanGraphic>(sheet->m_Figures.GetAt(0));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->m_Stages.size(), 5u);
    for (const CWorkStage* s : g->m_Stages) EXPECT_NE(s->m_Name, "Упаковка");
    // 33 working days; shipping now ends the schedule on day 19: three
    // cycles of 33, counts in columns 19, 25 and 31.
    EXPECT_EQ(g->m_Days.size(), 33u);
    EXPECT_EQ(g->TotalDuration(), 19);
    EXPECT_EQ(g->m_Cycles, 3);
    EXPECT_EQ(g->GetCell(6, 19)->m_Text, "33");
    EXPECT_EQ(g->GetCell(6, 25)->m_Text, "66");
    EXPECT_EQ(g->GetCell(6, 31)->m_Text, "100");
}

// A placed chart opens again by a double click on it: its dialog shows its
// own stages and order, OK lays it out for the new count, and undo brings
// the chart back as it was (still a chart, with its stages).
TEST_F(TableCommand, PlacedPlanChartOpensAgainByDoubleClick)
{
    CView2d* v = NewSheet();
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    ASSERT_NE(sheet, nullptr);
    const auto order = [](const char* products) {
        return [products](CDialog& box) -> INT_PTR {
            if (!dynamic_cast<CPlanGraphicBox*>(&box)) return IDCANCEL;
            box.SetDlgItemText(CPlanGraphicBox::IDC_PRODUCTS, products);
            box.SetDlgItemText(CPlanGraphicBox::IDC_START, "05.01.2026");
            box.SetDlgItemText(CPlanGraphicBox::IDC_END, "19.02.2026");
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        };
    };
    SetModalBoxScript(order("100"));
    app->GetMainFrame()->RunCommand(33136);
    ASSERT_EQ(sheet->m_Figures.GetSize(), 1);
    auto* placed = DynamicDowncast<CPlanGraphic>(sheet->m_Figures.GetAt(0));
    ASSERT_NE(placed, nullptr);
    const size_t stages = placed->m_Stages.size();
    // The count of finished products closes the last stage's row.
    const auto finished = [](CPlanGraphic* g) {
        std::string last;
        for (int c = 1; c < g->m_Columns; ++c)
            if (!g->GetCell(g->m_Rows - 1, c)->m_Text.IsEmpty()) last = g->GetCell(g->m_Rows - 1, c)->m_Text.GetString();
        return last;
    };
    EXPECT_EQ(finished(placed), "100");

    // The double click on the first stage's name.
    std::vector<size_t> shown;
    const auto reorder = order("50");
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (auto* chart = dynamic_cast<CPlanGraphicBox*>(&box)) shown.push_back(chart->m_Chart->m_Stages.size());
        return reorder(box);
    });
    const CGridCell* cell = placed->GetCell(2, 0);
    v->OnLButtonDblClk(MK_LBUTTON, At(v, 0.5 * (cell->m_Left + cell->m_Right), 0.5 * (cell->m_Bottom + cell->m_Top)));
    SetModalBoxScript(nullptr);
    ASSERT_EQ(shown, std::vector<size_t>{stages});
    ASSERT_EQ(sheet->m_Figures.GetSize(), 1);
    auto* edited = DynamicDowncast<CPlanGraphic>(sheet->m_Figures.GetAt(0));
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->m_Products, 50);
    EXPECT_EQ(finished(edited), "50");

    ASSERT_TRUE(v->m_SheetUndo.CanUndo());
    app->GetMainFrame()->RunCommand(57643);
    ASSERT_EQ(sheet->m_Figures.GetSize(), 1);
    auto* back = DynamicDowncast<CPlanGraphic>(sheet->m_Figures.GetAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Products, 100);
    EXPECT_EQ(back->m_Stages.size(), stages);
    EXPECT_EQ(finished(back), "100");
}
