// "Чертеж" in the running program without a display: the dialog against its
// template, the sheet it makes in a new drawing tab, and the sheet printed
// to a PDF file read back by poppler's tools when they are installed.
#include "view3d_window/app_view_fixture.h"
#include "../../solids/solid_shapes.h"

#include "app/boxes/ValueBoxes.h"
#include "annotation/text.h"
#include "annotation/dim_mark.h"
#include "annotation/grid2d.h"
#include "annotation/text_multi.h"
#include "curves/figures/circle3d.h"
#include "annotation/dim_linear.h"
#include "app/drafting/DimensionCommands.h"
#include "curves/figures/linefig.h"
#include "app/drafting/DraftBox.h"
#include "document/draft.h"
#include "document/draw_options.h"
#include "drafting/viewdraft.h"
#include "record_fixtures/bytes.h"
#include "support/message_capture.h"
#include "document/undo.h"
#include "support/dialog_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

class SheetCommand : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    // The dialog's answers, then OK.
    void Answer(const char* name, int format, bool landscape, int scaleItem)
    {
        SetModalBoxScript([=](CDialog& box) -> INT_PTR {
            box.SetDlgItemText(CDraftBox::IDC_NAME, name);
            static_cast<CComboBox*>(box.GetDlgItem(CDraftBox::IDC_FORMAT))->SetCurSel(format);
            box.CheckDlgButton(CDraftBox::IDC_PORTRAIT, landscape ? 0 : 1);
            box.CheckDlgButton(CDraftBox::IDC_LANDSCAPE, landscape ? 1 : 0);
            auto* scale = static_cast<CComboBox*>(box.GetDlgItem(CDraftBox::IDC_SCALE_LIST));
            scale->SetCurSel(scaleItem);
            box.OnControlChange(CDraftBox::IDC_SCALE_LIST);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
    }
    static std::string Run(const std::string& command)
    {
        std::string out;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buf[512];
            while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }
    // The value of a "Name: value" line of pdfinfo.
    static std::string Field(const std::string& info, const std::string& name)
    {
        const size_t at = info.find(name + ":");
        if (at == std::string::npos) return {};
        size_t b = info.find_first_not_of(' ', at + name.size() + 1);
        const size_t e = info.find('\n', b);
        return info.substr(b, e - b);
    }
    static bool HavePoppler() { return std::system("command -v pdfinfo >/dev/null 2>&1") == 0; }
};

}  // namespace

TEST_F(SheetCommand, DialogMatchesItsTemplate)
{
    CDraftBox box;
    ExpectMatchesTemplate(box, "Параметры чертежа",
                          {CDraftBox::IDC_NAME, CDraftBox::IDC_FORMAT, CDraftBox::IDC_PORTRAIT,
                           CDraftBox::IDC_LANDSCAPE, CDraftBox::IDC_STAMP_KIND, CDraftBox::IDC_SHOW_STAMP,
                           CDraftBox::IDC_SCALE_LIST, CDraftBox::IDC_SCALE});
}

TEST_F(SheetCommand, MakesASheetInItsOwnTab)
{
    Answer("Лист 1", 1, true, 6);  // A3 landscape, 1:75
    const int tabs = app->GetMainFrame()->GetActiveChild()->m_wndTabs.GetTabCount();
    app->GetMainFrame()->RunCommand(33060);
    ASSERT_EQ(doc->m_Drafts.GetSize(), 1);
    auto* sheet = static_cast<CDraft*>(doc->m_Drafts.GetAt(0));
    EXPECT_EQ(sheet->m_Width, 420);
    EXPECT_EQ(sheet->m_Height, 297);
    EXPECT_DOUBLE_EQ(sheet->m_Scale, 1.0 / 75.0);
    EXPECT_STREQ(sheet->m_Name.GetString(), "Лист 1");
    CChildFrame* child = app->GetMainFrame()->GetActiveChild();
    ASSERT_EQ(child->m_wndTabs.GetTabCount(), tabs + 1);
    EXPECT_STREQ(child->m_wndTabs.GetTabLabel(tabs).GetString(), "Лист 1");
    auto* view = DynamicDowncast<CView2d>(child->m_wndTabs.GetTabWnd(tabs));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDraft(), sheet);
    EXPECT_EQ(sheet->m_View2d, view);
}

TEST_F(SheetCommand, WorksFromTheDrawingTab)
{
    CChildFrame* child = app->GetMainFrame()->GetActiveChild();
    child->SwitchView(2);
    PumpWaitingMessages();
    ASSERT_NE(DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView()), nullptr);
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(33060));
    Answer("B", 0, false, 17);
    app->GetMainFrame()->RunCommand(33060);
    EXPECT_EQ(doc->m_Drafts.GetSize(), 1);
}

TEST_F(SheetCommand, CancelMakesNothing)
{
    SetModalBoxScript([](CDialog&) -> INT_PTR { return IDCANCEL; });
    app->GetMainFrame()->RunCommand(33060);
    EXPECT_EQ(doc->m_Drafts.GetSize(), 0);
}

TEST_F(SheetCommand, PrintsTheSheetToAPdfFile)
{
    Answer("Sheet A", 1, true, 17);  // A3 landscape 1:1
    app->GetMainFrame()->RunCommand(33060);
    CChildFrame* child = app->GetMainFrame()->GetActiveChild();
    auto* view = DynamicDowncast<CView2d>(child->m_wndTabs.GetActiveWnd());
    ASSERT_NE(view, nullptr);
    // A3 paper, landscape: the sheet fits one page at scale 1.
    app->m_nPaperWidth = 29700;
    app->m_nPaperHeight = 42000;
    const std::string pdf = (dir / "sheet.pdf").string();
    CString why;
    ASSERT_TRUE(view->PrintToFile(pdf.c_str(), &why)) << why.GetString();
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    const std::string info = Run("pdfinfo '" + pdf + "'");
    EXPECT_EQ(Field(info, "Pages"), "1");
    // 420 x 297 mm in points.
    EXPECT_EQ(Field(info, "Page size").substr(0, 10), "1191 x 842");
    EXPECT_EQ(Field(info, "Title"), "Sheet A");

    // The page at 2 pixels a millimetre: the frame's lines stand where the
    // sheet puts them (x, y in mm from the sheet's lower left corner).
    const std::string base = (dir / "page").string();
    Run("pdftoppm -r 50.8 -gray -singlefile '" + pdf + "' '" + base + "'");
    std::ifstream pgm(base + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    pgm >> magic >> w >> h >> maxval;
    pgm.get();
    ASSERT_EQ(magic, "P5");
    EXPECT_NEAR(w, 840, 1);
    EXPECT_NEAR(h, 594, 1);
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h);
    pgm.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    // The darkest pixel within half a millimetre of a paper point.
    const auto darkest = [&](double xmm, double ymm) {
        const int cx = static_cast<int>(xmm * 2), cy = static_cast<int>((297 - ymm) * 2);
        int best = 255;
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                if (x >= 0 && y >= 0 && x < w && y < h) best = std::min<int>(best, pixels[static_cast<size_t>(y) * w + x]);
        return best;
    };
    struct Probe {
        double x, y;
        bool line;
    };
    const Probe probes[] = {
        {20, 150, true},    // the inner border's left edge
        {300, 292, true},   // its top edge
        {230, 30, true},    // the title block's left edge
        {300, 60, true},    // its top edge
        {415, 30, true},    // its right edge
        {100, 150, false},  // the empty field
        {300, 100, false},  // above the title block
    };
    for (const Probe& p : probes) {
        if (p.line) {
            EXPECT_LT(darkest(p.x, p.y), 160) << p.x << ", " << p.y;
        } else {
            EXPECT_EQ(darkest(p.x, p.y), 255) << p.x << ", " << p.y;
        }
    }
}

// An A3 sheet printed on A4 paper at scale 1 would lose its right part:
// the view sees it, and fitting to the page cures it.
TEST_F(SheetCommand, AWideSheetIsSeenBeforePrinting)
{
    Answer("Wide", 1, true, 17);  // A3 landscape 1:1
    app->GetMainFrame()->RunCommand(33060);
    auto* view = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    app->m_nPaperWidth = 21000;
    app->m_nPaperHeight = 29700;
    EXPECT_TRUE(view->PrintCutsWidth());
    ASSERT_TRUE(view->FitPrintToPage());
    EXPECT_FALSE(view->PrintCutsWidth());
    // On A3 paper it fits as it is.
    app->m_nPaperWidth = 29700;
    app->m_nPaperHeight = 42000;
    view->m_PrintScale = 1.0;
    view->m_PrintOriginX = 0.0;
    EXPECT_FALSE(view->PrintCutsWidth());
}

// The "Draft" and "Print" pages of the options: defaults of a fresh
// profile, what the drawings read after the values are taken, and the
// range checks.
TEST_F(SheetCommand, DrawingAndPrintOptionPages)
{
    CDraftPage& draft = g_OptionSystem.m_DraftPage;
    CPrintPage& print = g_OptionSystem.m_PrintPage;
    draft.LoadSettings();
    print.LoadSettings();
    EXPECT_EQ(GetDraftOptions().fontName, "isocpeur");
    EXPECT_EQ(GetDraftOptions().sizeDimensText, 5u);
    EXPECT_EQ(GetDraftOptions().sizeTextDefault, 5u);
    EXPECT_EQ(GetDraftOptions().heightTextDimensAuto, 1);
    EXPECT_EQ(GetDraftOptions().arrowLength, "4");
    EXPECT_EQ(GetPrintOptions().colorVar, 0);
    EXPECT_EQ(GetPrintOptions().thicknessVar, 0);
    EXPECT_EQ(GetPrintOptions().thickness, 60);
    EXPECT_EQ(GetPrintOptions().rotateText, 0);

    g_OptionSystem.Show();
    print.CheckRadioButton(1256, 1257, 1257);
    print.CheckRadioButton(1258, 1261, 1261);
    print.SetDlgItemText(1260, "100");
    print.CheckDlgButton(1304, 1);
    draft.SetDlgItemText(1437, "12");
    draft.SetDlgItemText(1262, "1");  // below the range of 2..100: refused
    {
        MessageCapture messages;
        g_OptionSystem.TakeValues();
    }
    EXPECT_EQ(GetPrintOptions().colorVar, 1);
    EXPECT_EQ(GetPrintOptions().thicknessVar, 2);
    EXPECT_EQ(GetPrintOptions().thickness, 100);
    EXPECT_EQ(GetPrintOptions().rotateText, 1);
    EXPECT_EQ(draft.m_nSizeDimensText, 5u);
    draft.SetDlgItemText(1262, "7");
    g_OptionSystem.TakeValues();
    EXPECT_EQ(GetDraftOptions().sizeTextDefault, 12u);
    EXPECT_EQ(GetDraftOptions().sizeDimensText, 7u);
    g_OptionSystem.EndDialog(IDCANCEL);
    print.LoadSettings();
    draft.LoadSettings();
}

// The frame in the document's drawing tab: a click on a figure frames it,
// dragging the frame's right edge from x 100 to 150 stretches the figure by
// 1.5 about x 0, as one undo step that puts it back.
TEST_F(SheetCommand, FrameStretchIsOneUndoStep)
{
    CLineFig* line = AddLine({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}, {0, 0, 0}});
    CChildFrame* child = app->GetMainFrame()->GetActiveChild();
    child->SwitchView(2);
    auto* v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
    ASSERT_NE(v, nullptr);
    const auto px = [&](double x, double y) { return v->Mapping().ModelToScreen(CPoint3d(x, y, 0)); };
    // A pixel is about a quarter of a millimetre at scale 1: the tolerance
    // of twice the capture radius (6) is 1.2 mm.
    v->OnLButtonDown(0, px(50, 0.3));
    v->OnLButtonUp(0, px(50, 0.3));
    ASSERT_TRUE(v->m_Container.IsShown());
    const int steps = doc->GetUndo()->GetNumSteps();
    v->OnLButtonDown(MK_LBUTTON, px(100, 25));
    v->OnMouseMove(MK_LBUTTON, px(150, 25));
    v->OnLButtonUp(0, px(150, 25));
    CBoundBox box;
    line->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    // The pixel grid: within a pixel of the exact 150.
    EXPECT_NEAR(box.XMax, 150, 0.5);
    EXPECT_NEAR(box.XMin, 0, 1e-9);
    EXPECT_NEAR(box.YMax, 50, 1e-9);
    EXPECT_NEAR(v->m_Container.m_SizeX, box.XMax, 1e-9);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    doc->GetUndo()->Undo();
    auto* back = DynamicDowncast<CLineFig>(doc->FigureAt(doc->m_Figures.GetSize() - 1));
    ASSERT_NE(back, nullptr);
    CBoundBox undone;
    back->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), undone);
    EXPECT_NEAR(undone.XMax, 100, 1e-9);
}

// On a sheet: a text placed with "Строка" and one deleted with "Удалить"
// are undone with the drawing tab focused; without steps of the sheet the
// document's undo runs.
TEST_F(SheetCommand, SheetFiguresAreUndone)
{
    Answer("U", 0, false, 17);
    app->GetMainFrame()->RunCommand(33060);
    auto* v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    ASSERT_NE(sheet, nullptr);
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(1172, "Текст");
        box.ClickDlgButton(1008);
        return box.m_nModalResult;
    });
    const CPoint at = v->Mapping().ModelToScreen(CPoint3d(100, 150, 0));
    app->GetMainFrame()->RunCommand(33081);
    v->OnLButtonDown(MK_LBUTTON, at);
    v->OnLButtonUp(0, at);
    ASSERT_EQ(sheet->m_Figures.GetSize(), 1);
    EXPECT_EQ(v->m_Mode, 0);  // one text a command

    // Where the text stands now (the view may have fitted the sheet since).
    const CPoint on = v->Mapping().ModelToScreen(static_cast<CText*>(sheet->m_Figures.GetAt(0))->m_Point);
    app->GetMainFrame()->RunCommand(32841);
    v->OnLButtonDown(MK_LBUTTON, on);
    v->OnLButtonUp(0, on);
    EXPECT_EQ(sheet->m_Figures.GetSize(), 0);
    EXPECT_EQ(v->m_Mode, 5);  // the delete command stays on
    v->EndCommand();

    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(57643));
    app->GetMainFrame()->RunCommand(57643);
    EXPECT_EQ(sheet->m_Figures.GetSize(), 1);
    app->GetMainFrame()->RunCommand(57643);
    EXPECT_EQ(sheet->m_Figures.GetSize(), 0);
    EXPECT_FALSE(v->m_SheetUndo.CanUndo());
}

// The preview picture of a document whose drawing tab is in front: the
// sheet drawn at a sixth of the view's scale into 180 x 135 pixels.
TEST_F(SheetCommand, ThumbnailOfTheDrawingTab)
{
    Answer("T", 0, false, 17);
    app->GetMainFrame()->RunCommand(33060);
    auto* v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
    ASSERT_NE(v, nullptr);
    const double scale = v->m_State.m_ScaleY;
    std::vector<BYTE> pixels;
    ASSERT_TRUE(v->MakeThumbnail(180, 135, pixels));
    ASSERT_EQ(pixels.size(), 180u * 3 * 135);
    int dark = 0, white = 0;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
        const int sum = pixels[i] + pixels[i + 1] + pixels[i + 2];
        if (sum < 300) ++dark;
        if (sum == 765) ++white;
    }
    EXPECT_GT(dark, 0);      // the frame's lines
    EXPECT_GT(white, dark);  // on white paper
    EXPECT_EQ(v->m_State.m_ScaleY, scale);
}

// A document saved with a sheet opens with the sheet in its own tab, its
// text on it, and the model's view in front taking the commands.
TEST_F(SheetCommand, SheetsComeBackWithTheDocument)
{
    Answer("Back", 1, true, 17);
    app->GetMainFrame()->RunCommand(33060);
    auto* v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
    ASSERT_NE(v, nullptr);
    auto* text = new CText("Надпись", CPoint3d(50, 60, 0), 5, 0);
    ASSERT_EQ(v->AddFigure(text, true), 0);
    const auto path = (dir / "sheet.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    // Twice: a document read again does not keep tabs of the sheets it had.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
        ASSERT_EQ(doc->m_Drafts.GetSize(), 1);
        auto* sheet = static_cast<CDraft*>(doc->m_Drafts.GetAt(0));
        ASSERT_EQ(sheet->m_Figures.GetSize(), 1);
        auto* back = DynamicDowncast<CText>(sheet->m_Figures.GetAt(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_Text, "Надпись");
        CChildFrame* child = app->GetMainFrame()->GetActiveChild();
        int sheets = 0;
        for (int i = 0; i < child->m_wndTabs.GetTabCount(); ++i)
            if (auto* tab = DynamicDowncast<CView2d>(child->m_wndTabs.GetTabWnd(i)); tab && tab->GetDraft()) {
                ++sheets;
                EXPECT_EQ(tab->GetDraft(), sheet);
                EXPECT_STREQ(child->m_wndTabs.GetTabLabel(i).GetString(), "Back");
            }
        EXPECT_EQ(sheets, 1);
        EXPECT_NE(DynamicDowncast<CView3d>(app->GetMainFrame()->GetActiveView()), nullptr);
    }
}

// A sheet with a line and its horizontal dimension, saved and opened again:
// the dimension comes back in its document with its value measured again
// from the line, the sheet's tab draws without complaint, and the sheet
// stores the same bytes as before.
TEST_F(SheetCommand, DimensionsComeBackWithTheirSheet)
{
    Answer("Dims", 0, false, 17);  // A4 portrait 1:1
    app->GetMainFrame()->RunCommand(33060);
    auto* v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
    ASSERT_NE(v, nullptr);
    v->RedrawWindow();
    CDraft* sheet = v->GetDraft();
    ASSERT_NE(sheet, nullptr);
    CPoint3d ends[2] = {CPoint3d(20, 100, 0), CPoint3d(111.21, 100, 0)};
    ASSERT_EQ(v->AddFigure(new CLineFig(ends, 2), true), 0);
    const auto click = [&](double x, double y) {
        const CPoint at = v->Mapping().ModelToScreen(CPoint3d(x, y, 0));
        v->OnMouseMove(0, at);
        v->OnLButtonDown(MK_LBUTTON, at);
        v->OnLButtonUp(0, at);
    };
    CmdDimension(v, kCmdDimHorizontal);
    click(20, 100);
    click(111.21, 100);
    click(60, 130);
    v->EndCommand();
    ASSERT_EQ(sheet->m_Figures.GetSize(), 2);
    auto* made = DynamicDowncast<CDimension>(sheet->m_Figures.GetAt(1));
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(made->GetValue(), 91.21, 1e-6);
    const fixtures::Bytes before = fixtures::Store([&](CArchive& ar) { sheet->Serialize(ar); });
    const auto path = (dir / "dims.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    MessageCapture messages;
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(doc->m_Drafts.GetSize(), 1);
    sheet = static_cast<CDraft*>(doc->m_Drafts.GetAt(0));
    ASSERT_EQ(sheet->m_Figures.GetSize(), 2);
    auto* back = DynamicDowncast<CDimension>(sheet->m_Figures.GetAt(1));
    ASSERT_NE(back, nullptr);
    CChildFrame* child = app->GetMainFrame()->GetActiveChild();
    for (int i = 0; i < child->m_wndTabs.GetTabCount(); ++i)
        if (auto* tab = DynamicDowncast<CView2d>(child->m_wndTabs.GetTabWnd(i)); tab && tab->GetDraft()) {
            child->m_wndTabs.ActivateTab(i);
            tab->RedrawWindow();
        }
    PumpWaitingMessages();
    EXPECT_NEAR(back->GetValue(), 91.21, 1e-6);
    EXPECT_TRUE(messages.messages.empty()) << messages.texts.front();
    EXPECT_EQ(back->GetDocument(), doc);
    // The sheet stores what it stored before.
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { sheet->Serialize(ar); }), before);

    // Printed to a PDF file, the reopened sheet carries the value.
    CView2d* tab = sheet->m_View2d;
    ASSERT_NE(tab, nullptr);
    app->m_nPaperWidth = 21000;
    app->m_nPaperHeight = 29700;
    const std::string pdf = (dir / "dims.pdf").string();
    CString why;
    ASSERT_TRUE(tab->PrintToFile(pdf.c_str(), &why)) << why.GetString();
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_NE(Run("pdftotext '" + pdf + "' -").find("91.21"), std::string::npos);
}

// A dimension clicked on a drawing view's corners measures the solid the
// view shows: it names the view, reads the model's length at 1:4, follows a
// new view scale, and comes back with the document.
TEST_F(SheetCommand, ADimensionOnAViewReadsTheModelLength)
{
    ASSERT_EQ(doc->AddFigure(Block(300, 100, 50).release(), 0), 0);
    Answer("Views", 0, false, 17);  // A4 portrait 1:1
    app->GetMainFrame()->RunCommand(33060);
    auto* v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    ASSERT_NE(sheet, nullptr);
    auto* view = new CViewDraft(CViewDraft::kTop, doc);
    ASSERT_EQ(view->Project(doc), 0);
    ASSERT_NE(sheet->AddView(view), 0u);
    view->m_Position = CPoint2f(200, 400);
    view->SetScale(0.25, false);
    v->RedrawWindow();
    CPoint3d corner[4];
    view->GetScaledRect(corner);
    ASSERT_NEAR(corner[1].x - corner[0].x, 75, 1e-6);
    const auto click = [&](const CPoint3d& p) {
        const CPoint at = v->Mapping().ModelToScreen(p);
        v->OnMouseMove(0, at);
        v->OnLButtonDown(MK_LBUTTON, at);
        v->OnLButtonUp(0, at);
    };
    CmdDimension(v, kCmdDimHorizontal);
    click(corner[0]);
    click(corner[1]);
    click(corner[0] + CPoint3d(30, -20, 0));
    v->EndCommand();
    ASSERT_EQ(sheet->m_Figures.GetSize(), 1);
    auto* made = DynamicDowncast<CDimension>(sheet->m_Figures.GetAt(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_Ref1.ViaView, view->m_ID);
    EXPECT_NEAR(made->GetValue() / made->m_ScaleDivisor, 300, 1e-6);
    EXPECT_NE(made->FormatValue(made->GetValue(), false).Find("300"), -1);

    // A new scale: the dimension moves with the view and still reads 300.
    view->SetScale(0.5, false);
    v->RedrawWindow();
    EXPECT_NEAR(made->GetValue(), 150, 1e-6);
    EXPECT_NEAR(made->GetValue() / made->m_ScaleDivisor, 300, 1e-6);

    const auto path = (dir / "viewdims.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    MessageCapture messages;
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    sheet = static_cast<CDraft*>(doc->m_Drafts.GetAt(0));
    ASSERT_EQ(sheet->m_Figures.GetSize(), 1);
    auto* back = DynamicDowncast<CDimension>(sheet->m_Figures.GetAt(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Rebuild(0.0), 0);
    EXPECT_NEAR(back->GetValue() / back->m_ScaleDivisor, 300, 1e-6);
    EXPECT_TRUE(messages.messages.empty()) << messages.texts.front();
}

// A sheet with every annotation kind and views at 1:1 and 1:4 comes back
// from its file object by object: the same classes in the same order, the
// same values and texts, a dimension through the 1:4 view reading the model
// length. (A text's frame follows its last drawing, so the bytes of a sheet
// drawn again at another zoom may differ there.)
TEST_F(SheetCommand, EveryAnnotationKindAndBothViewsComeBackWhole)
{
    ASSERT_EQ(doc->AddFigure(Block(300, 100, 50).release(), 0), 0);
    Answer("All", 0, false, 17);  // A4 portrait 1:1
    app->GetMainFrame()->RunCommand(33060);
    auto* v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    ASSERT_NE(sheet, nullptr);
    CPoint3d corner[3] = {CPoint3d(20, 100, 0), CPoint3d(120, 100, 0), CPoint3d(120, 150, 0)};
    ASSERT_EQ(v->AddFigure(new CLineFig(corner, 3), true), 0);
    ASSERT_EQ(v->AddFigure(new CCircle3D(CPoint3d(160, 60, 0), 15.0), true), 0);
    ASSERT_EQ(v->AddFigure(MakeTextFigure("Plan", CPoint3d(20, 20, 0), 5, 0), true), 0);
    ASSERT_EQ(v->AddFigure(new CTextMulti("Two\r\nlines", CPoint3d(20, 30, 0), CPoint3d(80, 45, 0), 4), true), 0);
    ASSERT_EQ(v->AddFigure(new CDimensionMark(CPoint3d(120, 150, 0), CPoint3d(140, 170, 0), "Note"), true), 0);
    ASSERT_EQ(v->AddFigure(new CGrid2D(2, 3, CPoint3d(100, 20, 0), 60, 16), true), 0);
    auto* full = new CViewDraft(CViewDraft::kFront, doc);
    ASSERT_EQ(full->Project(doc), 0);
    ASSERT_NE(sheet->AddView(full), 0u);
    full->m_Position = CPoint2f(20, 200);
    auto* quarter = new CViewDraft(CViewDraft::kTop, doc);
    ASSERT_EQ(quarter->Project(doc), 0);
    ASSERT_NE(sheet->AddView(quarter), 0u);
    quarter->m_Position = CPoint2f(400, 800);
    quarter->SetScale(0.25, false);
    v->RedrawWindow();

    const auto click = [&](const CPoint3d& p) {
        const CPoint at = v->Mapping().ModelToScreen(p);
        v->OnMouseMove(0, at);
        v->OnLButtonDown(MK_LBUTTON, at);
        v->OnLButtonUp(0, at);
    };
    CPoint3d q[4];
    quarter->GetScaledRect(q);
    const struct {
        UINT command;
        std::vector<CPoint3d> clicks;
        double shown;
    } dims[] = {
        {32939, {corner[0], corner[1], CPoint3d(70, 80, 0)}, 100},
        {32940, {corner[1], corner[2], CPoint3d(140, 125, 0)}, 50},
        {32944, {corner[0], corner[2], CPoint3d(60, 140, 0)}, std::sqrt(100.0 * 100 + 50 * 50)},
        {33003, {corner[2], CPoint3d(70, 100, 0), CPoint3d(150, 125, 0)}, 50},
        {32948, {CPoint3d(70, 100, 0), CPoint3d(120, 125, 0), CPoint3d(105, 110, 0)}, 90},
        {32984, {CPoint3d(175, 60, 0), CPoint3d(174, 92, 0)}, 15},
        {33087, {CPoint3d(145, 60, 0), CPoint3d(146, 28, 0)}, 30},
        {32939, {q[0], q[1], q[0] + CPoint3d(20, -10, 0)}, 300},
    };
    for (const auto& d : dims) {
        SCOPED_TRACE(d.command);
        const INT_PTR before = sheet->m_Figures.GetSize();
        CmdDimension(v, d.command);
        for (const CPoint3d& p : d.clicks) click(p);
        v->EndCommand();
        ASSERT_EQ(sheet->m_Figures.GetSize(), before + 1);
        auto* made = DynamicDowncast<CDimension>(sheet->m_Figures.GetAt(before));
        ASSERT_NE(made, nullptr);
        const double shown = made->GetValue() / made->m_ScaleDivisor;
        EXPECT_NEAR(d.command == 32948 ? shown * 180 / 3.14159265358979 : shown, d.shown, 1e-6);
    }

    struct Seen {
        std::string kind;
        double value;
    };
    const auto look = [](CDraft* s) {
        std::vector<Seen> out;
        for (CObject* o : s->m_Figures) {
            const auto* d = DynamicDowncast<CDimension>(o);
            const auto* t = DynamicDowncast<CText>(o);
            out.push_back({std::string(o->GetRuntimeClass()->m_lpszClassName) + (t ? t->m_Text.GetString() : ""),
                           d ? d->GetValue() / d->m_ScaleDivisor : 0.0});
        }
        for (CObject* o : s->m_Views) {
            const auto* view = DynamicDowncast<CViewDraft>(o);
            out.push_back({o->GetRuntimeClass()->m_lpszClassName, view ? view->m_Scale : 0.0});
        }
        return out;
    };
    const std::vector<Seen> before = look(sheet);
    const auto path = (dir / "all.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    MessageCapture messages;
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(doc->m_Drafts.GetSize(), 1);
    sheet = static_cast<CDraft*>(doc->m_Drafts.GetAt(0));
    // Values are laid out from what the dimensions measure, not stored.
    for (CObject* o : sheet->m_Figures) {
        if (auto* d = DynamicDowncast<CDimension>(o)) {
            EXPECT_EQ(d->Rebuild(0.0), 0);
        }
    }
    const std::vector<Seen> after = look(sheet);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].kind, before[i].kind) << i;
        EXPECT_NEAR(after[i].value, before[i].value, 1e-6) << before[i].kind;
    }
    EXPECT_TRUE(messages.messages.empty()) << messages.texts.front();
}
