// The annotation commands clicked in the plan tab and on a sheet: the
// leader note and the multi-line text with their dialogs, the text size
// command on a mixed selection (one undo step), and a dimension edited in
// its dialog.
#include "view3d_window/app_view_fixture.h"

#include "annotation/dim_3d.h"
#include "annotation/dim_linear.h"
#include "annotation/dim_mark.h"
#include "annotation/dim_radial.h"
#include "annotation/text_multi.h"
#include "document/command_protocol.h"
#include "app/annotation/AnnotationBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "app/boxes/ZoomBox.h"
#include "app/drafting/DraftBox.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/linefig.h"
#include "document/draft.h"
#include "document/undo.h"
#include "platform/printing.h"
#include "support/dialog_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <functional>
#include <map>
#include <string>

namespace {

class AnnotationCommand : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    // The plan tab in front.
    CView2d* Plan()
    {
        app->GetMainFrame()->GetActiveChild()->SwitchView(2);
        return DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveView());
    }
    static void Click(CView2d* v, double x, double y)
    {
        const CPoint at = v->Mapping().ModelToScreen(CPoint3d(x, y, 0));
        v->OnLButtonDown(MK_LBUTTON, at);
        v->OnLButtonUp(0, at);
    }
    // Every modal box answered by `fill`, then OK.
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

TEST_F(AnnotationCommand, DialogsMatchTheirTemplates)
{
    // Every control a dialog exchanges stands in its template.
    CTextMultiBox text("", 16);
    ExpectMatchesTemplate(text, "Параметры Текста", {1329});
    CDimensionHor d;
    CDimensionBox dim(&d, d.GetEditValues());
    ExpectMatchesTemplate(dim, "Параметры Размера");
    CDimensionRadBox rad(&d, d.GetEditValues());
    ExpectMatchesTemplate(rad, "Параметры Радиального Размера");
}

// The text edit of both dimension dialogs has its own menu: cut, copy and
// paste act on the edit while there is something to act on, "D" is never
// offered.
TEST_F(AnnotationCommand, DimensionTextEditMenu)
{
    CDimensionHor d;
    CDimensionBox plain(&d, d.GetEditValues());
    CDimensionRadBox round(&d, d.GetEditValues());
    for (CDialog* box : {static_cast<CDialog*>(&plain), static_cast<CDialog*>(&round)}) {
        SCOPED_TRACE(box->GetTemplateId());
        ASSERT_TRUE(box->Create());
        const auto text = [&] { return std::string(box->GetDlgItemText(CDimensionBox::IDC_TEXT).GetString()); };
        auto* edit = static_cast<CEdit*>(box->GetDlgItem(CDimensionBox::IDC_TEXT));
        box->SetDlgItemText(CDimensionBox::IDC_TEXT, "p1+5");
        edit->SetSel(0, 2);
        EXPECT_TRUE(box->IsMenuCommandEnabled(CEditDim::ID_CUT));
        EXPECT_TRUE(box->IsMenuCommandEnabled(CEditDim::ID_COPY));
        EXPECT_FALSE(box->IsMenuCommandEnabled(CEditDim::ID_D));
        box->OnButton(CEditDim::ID_CUT);
        EXPECT_EQ(text(), "+5");
        EXPECT_FALSE(box->IsMenuCommandEnabled(CEditDim::ID_CUT));
        EXPECT_FALSE(box->IsMenuCommandEnabled(CEditDim::ID_COPY));
        EXPECT_TRUE(box->IsMenuCommandEnabled(CEditDim::ID_PASTE));
        edit->SetSel(2, 2);
        box->OnButton(CEditDim::ID_PASTE);
        EXPECT_EQ(text(), "+5p1");
        edit->SetSel(0, 1);
        box->OnButton(CEditDim::ID_COPY);
        edit->SetSel(0, 0);
        box->OnButton(CEditDim::ID_PASTE);
        EXPECT_EQ(text(), "++5p1");
        // Greyed, and nothing if it came all the same.
        box->OnButton(CEditDim::ID_D);
        EXPECT_EQ(text(), "++5p1");
    }
}

TEST_F(AnnotationCommand, LeaderNoteByTwoClicksAndItsText)
{
    CView2d* v = Plan();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(app->GetMainFrame()->IsCommandEnabled(33142));
    Answer([](CDialog& box) { box.SetDlgItemText(CNameBox::IDC_NAME, "Поз. 3"); });
    const INT_PTR before = doc->m_Figures.GetSize();
    app->GetMainFrame()->RunCommand(33142);
    Click(v, 10, 20);
    Click(v, 60, 70);
    ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
    auto* note = Last<CDimensionMark>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->m_UserText, "Поз. 3");
    EXPECT_EQ(note->m_Name, "Marker");
    EXPECT_NEAR(note->m_P[2].x, 10, 0.5);
    EXPECT_NEAR(note->m_P[2].y, 20, 0.5);
    EXPECT_NEAR(note->m_P[3].x, 60, 0.5);
    EXPECT_NEAR(note->m_P[3].y, 70, 0.5);
    // The command waits for the next note.
    EXPECT_EQ(v->m_Mode, 5);
    v->EndCommand();
    // Drawn: the shelf runs right of the knee by the text's width.
    v->RedrawWindow();
    v->UpdateWindow();
    EXPECT_GT(note->m_P[1].x, note->m_P[3].x);
    EXPECT_EQ(note->m_P[0].x, note->m_P[3].x);

    // Its properties: the name box with the note's text.
    std::string offered;
    Answer([&](CDialog& box) {
        offered = box.GetDlgItemText(CNameBox::IDC_NAME).GetString();
        box.SetDlgItemText(CNameBox::IDC_NAME, "Поз. 4");
    });
    note->EditProperties();
    EXPECT_EQ(offered, "Поз. 3");
    EXPECT_EQ(note->m_UserText, "Поз. 4");
}

TEST_F(AnnotationCommand, MultiLineTextInThePlanAndInThe3DView)
{
    CView2d* v = Plan();
    ASSERT_NE(v, nullptr);
    Answer([](CDialog& box) {
        box.SetDlgItemText(CTextMultiBox::IDC_TEXT, "Первая\nВторая");
        box.SetDlgItemText(CTextMultiBox::IDC_SIZE, "7");
        box.CheckRadioButton(1336, 1337, 1337);
        box.CheckRadioButton(1338, 1339, 1339);
        box.CheckDlgButton(CTextMultiBox::IDC_FRAME, 1);
    });
    ASSERT_TRUE(app->GetMainFrame()->IsCommandEnabled(33082));
    app->GetMainFrame()->RunCommand(33082);
    Click(v, 100, 50);
    Click(v, 20, 90);
    auto* t = Last<CTextMulti>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_Text, "Первая\nВторая");
    EXPECT_NEAR(t->m_Point.x, 20, 0.5);
    EXPECT_NEAR(t->m_Point.y, 50, 0.5);
    EXPECT_NEAR(t->m_PointEnd.x, 100, 0.5);
    EXPECT_NEAR(t->m_PointEnd.y, 90, 0.5);
    EXPECT_EQ(t->m_fHeight, 7.0f);
    EXPECT_EQ(t->m_nFlags, 0x52);
    EXPECT_EQ(t->m_nVAlign, 2);
    EXPECT_EQ(t->m_bFrame, 1);
    v->EndCommand();

    // Its properties: the box filled from it; Cancel changes nothing.
    std::string size;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        size = box.GetDlgItemText(CTextMultiBox::IDC_SIZE).GetString();
        box.SetDlgItemText(CTextMultiBox::IDC_TEXT, "x");
        box.ClickDlgButton(IDCANCEL);
        return box.m_nModalResult;
    });
    t->EditProperties();
    EXPECT_EQ(size, "7");
    EXPECT_EQ(t->m_Text, "Первая\nВторая");

    // The document's command in the 3D view: two clicks, then the box.
    app->GetMainFrame()->GetActiveChild()->SwitchView(1);
    ASSERT_TRUE(app->GetMainFrame()->IsCommandEnabled(32946));
    Answer([](CDialog& box) { box.SetDlgItemText(CTextMultiBox::IDC_TEXT, "3D"); });
    const INT_PTR before = doc->m_Figures.GetSize();
    app->GetMainFrame()->RunCommand(32946);
    doc->DeliverClick(view, 300, 120);
    const CPoint3d a = doc->m_PickPoint;
    doc->DeliverClick(view, 200, 220);
    const CPoint3d b = doc->m_PickPoint;
    ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
    auto* made = Last<CTextMulti>();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_Text, "3D");
    EXPECT_EQ(made->m_Point.x, std::min(a.x, b.x));
    EXPECT_EQ(made->m_PointEnd.y, std::max(a.y, b.y));
    // One undo step takes it away.
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->m_Figures.GetSize(), before);
}

TEST_F(AnnotationCommand, TextSizeOnASelectionIsOneUndoStep)
{
    auto* line = new CText("один", CPoint3d(0, 0, 0), 5, 300);
    line->SetFontName("Arial");
    auto* multi = new CTextMulti("два", CPoint3d(0, 10, 0), CPoint3d(50, 40, 0), 4);
    ASSERT_EQ(doc->AddFigure(line, 1), 0);
    ASSERT_EQ(doc->AddFigure(multi, 1), 0);
    doc->m_Selection.AddFigure(line);
    doc->m_Selection.AddFigure(multi);
    ASSERT_TRUE(app->GetMainFrame()->IsCommandEnabled(33033));

    // The box opens with an empty text; its text, angle and font are not
    // applied.
    std::string offered = "?";
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        offered = box.GetDlgItemText(1172).GetString();
        box.SetDlgItemText(1172, "другой");
        box.SetDlgItemText(1079, "45");
        box.SetDlgItemText(1174, "12");
        box.ClickDlgButton(1008);
        return box.m_nModalResult;
    });
    const int steps = doc->GetUndo()->GetNumSteps();
    app->GetMainFrame()->RunCommand(33033);
    EXPECT_EQ(offered, "");
    EXPECT_EQ(std::string(line->m_Text.GetString()), "один");
    EXPECT_EQ(line->m_fHeight, 12.0f);
    EXPECT_EQ(multi->m_fHeight, 12.0f);
    EXPECT_EQ(line->m_nAngle, 300);
    EXPECT_EQ(line->m_FontName, "Arial");
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);

    doc->GetUndo()->Undo();
    float one = 0, two = 0;
    for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) {
        auto* t = DynamicDowncast<CText>(doc->FigureAt(i));
        if (!t) continue;
        if (t->m_Text == "один") one = t->m_fHeight;
        if (t->m_Text == "два" && DynamicDowncast<CTextMulti>(t)) two = t->m_fHeight;
    }
    EXPECT_EQ(one, 5.0f);
    EXPECT_EQ(two, 4.0f);
}

TEST_F(AnnotationCommand, DimensionEditedInItsDialog)
{
    AddLine({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}});
    ASSERT_EQ(doc->AddFigure(new CCircle3D(CPoint3d(200, 100, 0), 25.0), 0), 0);
    CView2d* v = Plan();
    ASSERT_NE(v, nullptr);
    app->GetMainFrame()->RunCommand(32939);
    Click(v, 0, 0);
    Click(v, 100, 50);
    Click(v, 50, 80);
    v->EndCommand();
    auto* d = Last<CDimensionHor>();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetValue(), 100.0);

    struct Case {
        const char* name;
        const char* text;
        const char* prefix;
        int symbol, arrow1, arrow2, position;
        const char* userText;  // what the dimension keeps
        const char* shown;     // its full text
    };
    const Case cases[] = {
        {"the offered number keeps it live", nullptr, "", 0, 1, 1, 0, "", "100"},
        {"a typed value equal to the measure too", "100.0", "", 0, 1, 1, 0, "", "100"},
        {"another text replaces the number", "ок", "2x", 0, 2, 3, 2, "ок", "2x ок"},
        {"a symbol", "100", "", 1, 0, 4, 1, "", "\xD0\x96" "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d->m_UserText.Empty();
        d->m_ValueKind = 0;
        std::string offered;
        Answer([&](CDialog& box) {
            offered = box.GetDlgItemText(CDimensionBox::IDC_TEXT).GetString();
            if (c.text) box.SetDlgItemText(CDimensionBox::IDC_TEXT, c.text);
            box.SetDlgItemText(CDimensionBox::IDC_PREFIX, c.prefix);
            static_cast<CComboBox*>(box.GetDlgItem(CDimensionBox::IDC_SYMBOL))->SetCurSel(c.symbol);
            static_cast<CComboBox*>(box.GetDlgItem(CDimensionBox::IDC_ARROW1))->SetCurSel(c.arrow1);
            static_cast<CComboBox*>(box.GetDlgItem(CDimensionBox::IDC_ARROW2))->SetCurSel(c.arrow2);
            box.CheckDlgButton(1462, c.position == 0);
            box.CheckDlgButton(1463, c.position == 1);
            box.CheckDlgButton(1314, c.position == 2);
        });
        d->EditProperties();
        EXPECT_EQ(offered, "100");
        EXPECT_EQ(std::string(d->m_UserText.GetString()), c.userText);
        EXPECT_EQ(std::string(d->GetFullText(false).GetString()), c.shown);
        EXPECT_EQ(d->m_Arrow1, c.arrow1);
        EXPECT_EQ(d->m_Arrow2, c.arrow2);
        EXPECT_EQ(d->m_TextMode, c.position);
    }
    // Cancel changes nothing.
    Answer([](CDialog& box) { box.SetDlgItemText(CDimensionBox::IDC_PREFIX, "zz"); }, IDCANCEL);
    d->EditProperties();
    EXPECT_EQ(std::string(d->m_Prefix.GetString()), "");

    // The radius: its own dialog, text position and the tail.
    app->GetMainFrame()->RunCommand(32984);
    Click(v, 225, 100);
    Click(v, 224, 132);
    v->EndCommand();
    auto* r = Last<CDimensionRad>();
    ASSERT_NE(r, nullptr);
    UINT seen = 0;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        seen = box.GetTemplateId();
        box.CheckDlgButton(1463, 0);
        box.CheckDlgButton(1466, 1);
        box.CheckDlgButton(1315, 0);
        box.CheckDlgButton(1316, 1);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    r->EditProperties();
    EXPECT_EQ(seen, 458u);
    EXPECT_EQ(r->m_TextMode, 2);
    EXPECT_EQ(r->m_Tail, 1);
}

// A click on a straight piece, away from its ends, measures the piece
// between its ends at once; the next click places the dimension.
TEST_F(AnnotationCommand, LinearDimensionOfAPieceByOneClick)
{
    AddLine({{0, 0, 0}, {100, 50, 0}});
    AddLine({{200, 0, 0}, {200, 60, 0}});
    CView2d* v = Plan();
    ASSERT_NE(v, nullptr);
    struct Case {
        const char* name;
        UINT command;
        CPoint3d on, place;
        const CRuntimeClass* made;  // null: nothing is made
        double value;
    };
    const Case cases[] = {
        {"horizontal", 32939, {50, 25, 0}, {50, 80, 0}, RUNTIME_CLASS(CDimensionHor), 100.0},
        {"vertical", 32940, {50, 25, 0}, {150, 25, 0}, RUNTIME_CLASS(CDimensionVert), 50.0},
        {"aligned", 32944, {50, 25, 0}, {30, 60, 0}, RUNTIME_CLASS(CDimensionPar), std::sqrt(12500.0)},
        {"horizontal on an upright piece", 32939, {200, 30, 0}, {230, 30, 0}, RUNTIME_CLASS(CDimensionVert), 60.0},
        {"upright piece placed above it", 32940, {200, 30, 0}, {200, 90, 0}, RUNTIME_CLASS(CDimensionVert), 60.0},
        {"the perpendicular kind wants a point first", 33003, {50, 25, 0}, {50, 80, 0}, nullptr, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const INT_PTR before = doc->m_Figures.GetSize();
        app->GetMainFrame()->RunCommand(c.command);
        Click(v, c.on.x, c.on.y);
        if (!c.made) {
            EXPECT_EQ(v->m_Callback, nullptr);
            EXPECT_EQ(doc->m_Figures.GetSize(), before);
            continue;
        }
        EXPECT_EQ(Status(), "Двигайте положение, пожалуйста!");
        Click(v, c.place.x, c.place.y);
        v->EndCommand();
        ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
        auto* d = Last<CDimension>();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->GetRuntimeClass(), c.made);
        EXPECT_NEAR(d->GetValue(), c.value, 1e-9);
    }
}

TEST_F(AnnotationCommand, SingleLineTextInThe3DView)
{
    app->GetMainFrame()->GetActiveChild()->SwitchView(1);
    ASSERT_TRUE(app->GetMainFrame()->IsCommandEnabled(32941));
    Answer(
        [](CDialog& box) {
            box.SetDlgItemText(1172, "Строка");
            box.SetDlgItemText(1079, "90");
            box.SetDlgItemText(1174, "8");
        },
        1008);
    const INT_PTR before = doc->m_Figures.GetSize();
    app->GetMainFrame()->RunCommand(32941);
    doc->DeliverClick(view, 400, 300);
    ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
    auto* t = Last<CText>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->m_Text.GetString()), "Строка");
    EXPECT_EQ(t->m_nAngle, 900);
    EXPECT_EQ(t->m_fHeight, 8.0f);
    EXPECT_EQ(t->m_Point.x, doc->m_PickPoint.x);
    EXPECT_EQ(t->m_Point.y, doc->m_PickPoint.y);
    // One text a command.
    EXPECT_EQ(doc->m_InputMode, INPUT_POINTS);
}

// The dimension in space, clicked in the 3D view looking down Z (pixel
// (x, y) is the point (x, 600 - y)): two vertices of a rising polyline,
// then a click that sets the offset.
TEST_F(AnnotationCommand, Dimension3DBetweenTwoPickedPoints)
{
    AddLine({{100, 100, 0}, {130, 140, 120}});
    app->GetMainFrame()->GetActiveChild()->SwitchView(1);
    ASSERT_TRUE(app->GetMainFrame()->IsCommandEnabled(33163));
    const INT_PTR before = doc->m_Figures.GetSize();
    app->GetMainFrame()->RunCommand(33163);
    doc->DeliverClick(view, 101, 499);
    doc->DeliverClick(view, 129, 461);
    ASSERT_EQ(doc->m_Figures.GetSize(), before + 1);
    auto* d = Last<CDimension3D>();
    ASSERT_NE(d, nullptr);
    // sqrt(30² + 40² + 120²)
    EXPECT_NEAR(d->GetValue(), 130.0, 1e-9);
    EXPECT_EQ(d->m_P[3].z, 120.0);
    // A click arms the drag; the press then takes the dimension line and
    // every move carries it: 10 across the plan line to its left while the
    // button is still down.
    doc->DeliverClick(view, 129, 461);
    EXPECT_EQ(doc->m_InputMode, INPUT_DRAG);
    EXPECT_EQ(Status(), "Двигайте размер, пожалуйста.");
    view->OnLButtonDown(MK_LBUTTON, CPoint(129, 461));
    EXPECT_NEAR(d->m_Offset, 0.0, 1e-9);
    view->OnMouseMove(MK_LBUTTON, CPoint(125, 458));
    EXPECT_NEAR(d->m_Offset, 5.0, 0.5);
    view->OnMouseMove(MK_LBUTTON, CPoint(129 - 8, 461 - 6));
    EXPECT_NEAR(d->m_Offset, 10.0, 0.5);
    view->OnLButtonUp(0, CPoint(129 - 8, 461 - 6));
    EXPECT_NEAR(d->m_Offset, 10.0, 0.5);
    EXPECT_NEAR(d->GetValue(), 130.0, 1e-9);
    EXPECT_NEAR(d->m_P[1].z, 120.0, 1e-9);
    // The release asks for the next first point; moves no longer drag, and
    // a click on nothing ends the command.
    EXPECT_EQ(Status(), "Укажите 1-ю точку, пожалуйста");
    view->OnMouseMove(0, CPoint(300, 300));
    EXPECT_NEAR(d->m_Offset, 10.0, 0.5);
    doc->DeliverClick(view, 700, 50);
    EXPECT_EQ(doc->m_Figures.GetSize(), before + 1);
    // One undo step takes the dimension away.
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->m_Figures.GetSize(), before);
}

// On a sheet: a leader note, a framed multi-line text and a diameter
// dimension between the text's corners edited in its dialog, printed to a
// PDF file whose text poppler reads back.
TEST_F(AnnotationCommand, SheetWithNotesPrintsTheirTexts)
{
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CDraftBox::IDC_NAME, "A");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    app->GetMainFrame()->RunCommand(33060);
    auto* v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveChild()->m_wndTabs.GetActiveWnd());
    ASSERT_NE(v, nullptr);
    CDraft* sheet = v->GetDraft();
    ASSERT_NE(sheet, nullptr);

    Answer([](CDialog& box) { box.SetDlgItemText(CNameBox::IDC_NAME, "Поз. 7"); });
    app->GetMainFrame()->RunCommand(33142);
    Click(v, 60, 200);
    Click(v, 90, 230);
    v->EndCommand();
    Answer([](CDialog& box) {
        box.SetDlgItemText(CTextMultiBox::IDC_TEXT, "Сталь 45\nКромки притупить");
        box.SetDlgItemText(CTextMultiBox::IDC_SIZE, "5");
        box.CheckDlgButton(CTextMultiBox::IDC_FRAME, 1);
    });
    app->GetMainFrame()->RunCommand(33082);
    Click(v, 40, 100);
    Click(v, 140, 140);
    v->EndCommand();
    ASSERT_EQ(sheet->m_Figures.GetSize(), 2);
    auto* text = DynamicDowncast<CTextMulti>(sheet->m_Figures.GetAt(1));
    ASSERT_NE(text, nullptr);

    // A horizontal dimension between the rectangle's lower corners, given
    // the diameter symbol in its dialog.
    app->GetMainFrame()->RunCommand(32939);
    Click(v, text->m_Point.x, text->m_Point.y);
    Click(v, text->m_PointEnd.x, text->m_Point.y);
    Click(v, 90, 80);
    v->EndCommand();
    ASSERT_EQ(sheet->m_Figures.GetSize(), 3);
    auto* dim = DynamicDowncast<CDimension>(sheet->m_Figures.GetAt(2));
    ASSERT_NE(dim, nullptr);
    Answer([](CDialog& box) {
        static_cast<CComboBox*>(box.GetDlgItem(CDimensionBox::IDC_SYMBOL))->SetCurSel(1);
    });
    dim->EditProperties();
    EXPECT_EQ(dim->m_ValueKind, 1);
    // The value is the clicked width, about 100; the page shows it after
    // the diameter sign.
    EXPECT_NEAR(dim->GetValue(), 100.0, 0.5);
    const std::string shown = "\xC3\x98" + std::string(dim->FormatValue(dim->GetValue(), false).GetString());

    const std::string pdf = (dir / "notes.pdf").string();
    CString why;
    ASSERT_TRUE(v->PrintToFile(pdf.c_str(), &why)) << why.GetString();
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils not installed";
    std::string out;
    if (FILE* p = ::popen(("pdftotext '" + pdf + "' -").c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    for (const std::string& expected : {std::string("Поз. 7"), std::string("Сталь 45"),
                                        std::string("Кромки притупить"), shown})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << " in:\n" << out;
}

// A dimension whose text the user typed (a name, not a number) prints its
// text as the screen shows it, beside measured values and a text under the
// line: on the model's plan and on a sheet.
TEST_F(AnnotationCommand, TypedDimensionTextsReachThePrintedPage)
{
    for (const bool onSheet : {false, true}) {
        SCOPED_TRACE(onSheet ? "sheet" : "plan");
        CView2d* v = Plan();
        CObArray* figures = &doc->m_Figures;
        if (onSheet) {
            SetModalBoxScript([](CDialog& box) -> INT_PTR {
                box.SetDlgItemText(CDraftBox::IDC_NAME, "B");
                box.ClickDlgButton(IDOK);
                return box.m_nModalResult;
            });
            app->GetMainFrame()->RunCommand(33060);
            v = DynamicDowncast<CView2d>(app->GetMainFrame()->GetActiveChild()->m_wndTabs.GetActiveWnd());
            ASSERT_NE(v, nullptr);
            ASSERT_NE(v->GetDraft(), nullptr);
            figures = &v->GetDraft()->m_Figures;
        }
        ASSERT_NE(v, nullptr);
        const auto last = [&] { return static_cast<CFigure*>(figures->GetAt(figures->GetSize() - 1)); };
        Answer([](CDialog& box) {
            box.SetDlgItemText(CTextMultiBox::IDC_TEXT, "Frame");
            box.SetDlgItemText(CTextMultiBox::IDC_SIZE, "5");
            box.CheckDlgButton(CTextMultiBox::IDC_FRAME, 1);
        });
        app->GetMainFrame()->RunCommand(33082);
        Click(v, 40, 100);
        Click(v, 160, 150);
        v->EndCommand();
        auto* text = DynamicDowncast<CTextMulti>(last());
        ASSERT_NE(text, nullptr);

        // Two horizontal dimensions of the frame's width, below it and above
        // it (on the plan far above: the drawing is taller than the page is
        // high for its width, so a fit fills the page's height).
        const auto place = [&](const CPoint3d& a, const CPoint3d& b, const CPoint3d& at) {
            app->GetMainFrame()->RunCommand(32939);
            Click(v, a.x, a.y);
            Click(v, b.x, b.y);
            Click(v, at.x, at.y);
            v->EndCommand();
            return DynamicDowncast<CDimension>(last());
        };
        const CPoint3d lo(text->m_Point), hi(text->m_PointEnd);
        CDimension* named = place(lo, CPoint3d(hi.x, lo.y, 0), CPoint3d(100, 80, 0));
        CDimension* counted = place(CPoint3d(lo.x, hi.y, 0), hi, CPoint3d(100, onSheet ? 175 : 400, 0));
        ASSERT_TRUE(named && counted && named != counted);
        // Typed in the dialog: a name the parameters do not know, and a
        // text under the line of the other.
        Answer([](CDialog& box) { box.SetDlgItemText(CDimensionBox::IDC_TEXT, "w"); });
        named->EditProperties();
        EXPECT_EQ(named->m_UserText, "w");
        Answer([](CDialog& box) { box.SetDlgItemText(CDimensionBox::IDC_UNDER, "2 раза"); });
        counted->EditProperties();
        EXPECT_EQ(counted->m_TextUnder, "2 раза");
        const std::string value = counted->FormatValue(counted->GetValue(), false).GetString();

        // Fitted to the page ("Авто"): the value over the top dimension's
        // line lies above every figure and still prints.
        ASSERT_TRUE(v->FitPrintToPage());
        const std::string pdf = (dir / (onSheet ? "sheet.pdf" : "plan.pdf")).string();
        CString why;
        ASSERT_TRUE(v->PrintToFile(pdf.c_str(), &why)) << why.GetString();
        if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils not installed";
        std::string out;
        if (FILE* p = ::popen(("pdftotext -bbox '" + pdf + "' -").c_str(), "r")) {
            char buf[512];
            while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
            ::pclose(p);
        }
        // Each text a word of its own, wholly on the page.
        double pageWidth = 0, pageHeight = 0;
        std::sscanf(out.c_str() + std::min(out.size(), out.find("<page ")), "<page width=\"%lf\" height=\"%lf\"",
                    &pageWidth, &pageHeight);
        ASSERT_GT(pageHeight, 0.0) << out;
        std::map<std::string, std::array<double, 4>> words;
        for (size_t at = out.find("<word "); at != std::string::npos; at = out.find("<word ", at + 1)) {
            std::array<double, 4> box{};
            char word[128] = {};
            if (std::sscanf(out.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%127[^<]",
                            &box[0], &box[1], &box[2], &box[3], word) == 5)
                words[word] = box;
        }
        for (const std::string& expected : {std::string("w"), value, std::string("Frame"), std::string("раза")}) {
            const auto it = words.find(expected);
            ASSERT_NE(it, words.end()) << expected << " in:\n" << out;
            const auto& [x0, y0, x1, y1] = it->second;
            EXPECT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= pageWidth && y1 <= pageHeight) << expected << " in:\n" << out;
        }
    }
}

// The print preview counts its pages again when its buttons change the
// scale: a plan 3000 mm tall on 297 mm high portrait pages takes
// ceil(3000 s / 297) pages at scale s, one page once fitted ("Авто").
TEST_F(AnnotationCommand, PrintPreviewCountsThePagesAtTheScaleItShows)
{
    CView2d* v = Plan();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(doc->AddFigure(new CLineFig(CPoint3d(0, 0, 0), 100, 3000), 1), 0);
    v->m_PrintScale = 1.0;
    const CPrintJob job = v->MakePrintJob();
    ASSERT_FALSE(job.landscape);
    EXPECT_EQ(job.PageCount(), 11);
    const auto button = [&](const char* text) {
        for (const CPrintJob::Button& b : job.previewButtons)
            if (b.text == text) return b.action;
        ADD_FAILURE() << "no button " << text;
        return std::function<bool()>();
    };
    struct Case {
        const char* button;
        const char* typed;  // in the scale box
        int pages;
    };
    const Case cases[] = {{"Авто", nullptr, 1}, {"Масштаб", "2", 21}, {"Масштаб", "0.5", 6}, {"Авто", nullptr, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + (c.typed ? c.typed : ""));
        if (c.typed) {
            const std::string typed = c.typed;
            Answer([typed](CDialog& box) { box.SetDlgItemText(CZoomBox::IDC_FACTORS, typed.c_str()); });
        }
        const auto action = button(c.button);
        ASSERT_TRUE(action);
        EXPECT_TRUE(action());
        EXPECT_EQ(job.PageCount(), c.pages);
    }
}
