// The value boxes, the trigonometry box and the sections box without a
// display: each box is built hidden, its controls filled as the user would
// type, its buttons pressed, and the members it hands to its caller read.
#include "app/boxes/RectangleBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/ToolBoxes.h"
#include "app/document/WidthBox.h"
#include "curves/figures/linefig.h"
#include "document/layer.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "platform/file.h"
#include "platform/winapp.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Base fixture for the box tests. A test fills a hidden box through its controls, presses its
// buttons and then reads two things: the members the box hands back and the messages gathered in
// sink.
class Boxes : public ::testing::Test {
protected:
    void SetUp() override { AfxEnsureToolkit(); }
    // Scripts are lambdas that capture the test's locals by reference. Those locals are gone once
    // the test body returns, so the script must not outlive the test.
    void TearDown() override { SetModalBoxScript(nullptr); }
    // Types the text into the control and presses OK; the dialog's result
    // (0 while the box refused and stays open).
    static int TypeAndOk(CDialog& box, UINT id, const char* text)
    {
        // A box that already has a window keeps it, so a test may call Create itself, read the
        // start texts and then come here.
        if (!box.GetSafeHwnd()) box.Create();
        box.ShowWindow(SW_SHOW);
        // Cleared first, so that a box which refuses the text leaves 0 here and not the result of
        // an earlier press.
        box.m_nModalResult = 0;
        box.SetDlgItemText(id, text);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    }
    // As a member it collects messages for the whole test. Tests that look at single cases clear
    // it before each one.
    MessageCapture sink;
};

}  // namespace

// Every box exchanges exactly the data controls of its template.
TEST_F(Boxes, DialogClassesMatchTheirTemplates)
{
    CNumberBox number;
    COffsetBox offset;
    CValueBox value;
    CRadiusBox radius;
    CNameBox name;
    CMskTest msk;
    CParameterST st;
    CReversDirBox reverse;
    CMessageBox message;
    CScanPointBox scan;
    CPerspectiveBox perspective;
    CTrigonometriaBox trig;
    CSectionZConst sections;
    CWidthBox width;
    CRectangleBox rectangle;
    for (CDialog* d : std::initializer_list<CDialog*>{&number, &offset, &value, &radius, &name, &msk, &st, &reverse,
                                                      &message, &scan, &perspective, &trig, &sections, &width, &rectangle}) {
        // The assertion below ends the whole test at the first box without a template, because the
        // line after it dereferences the pointer.
        const CDialogTemplate* t = d->GetTemplate();
        ASSERT_NE(t, nullptr) << d->GetTemplateId();
        EXPECT_EQ(d->ExchangedControlIds(), t->DataControlIds()) << "dialog " << d->GetTemplateId();
    }
    EXPECT_EQ(name.GetTemplate()->caption, "Ввод Имени");
    EXPECT_EQ(trig.GetTemplate()->caption, "Тригонометрия");
    EXPECT_EQ(perspective.GetTemplate()->caption, "Perspective setting");
}

TEST_F(Boxes, NumberBoxTakesOneTo65000)
{
    struct Case {
        const char* text;
        bool accepted;
        int number;
    };
    // Both ends of the range are tried from each side: 0 and 65001 are refused, 1 and 65000 are
    // taken. Blanks around a number do no harm, while text without a number is refused.
    const Case cases[] = {{"0", false, 7}, {"65001", false, 7}, {"-3", false, 7}, {"abc", false, 7},
                          {"1", true, 1},  {"65000", true, 65000}, {" 12 ", true, 12}};
    for (const Case& c : cases) {
        // The start value 7 differs from each accepted number, so a member left unchanged cannot
        // pass for an accepted one.
        CNumberBox box(7);
        sink.messages.clear();
        const int result = TypeAndOk(box, CNumberBox::IDC_NUMBER, c.text);
        // A refusal shows in three ways that must agree: the result stays 0, the window stays
        // visible and a message is given. An accepted number gives IDOK, hides the box and says
        // nothing.
        EXPECT_EQ(result, c.accepted ? IDOK : 0) << c.text;
        EXPECT_EQ(box.IsWindowVisible(), !c.accepted) << c.text;
        EXPECT_EQ(sink.messages.empty(), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(box.m_Number, c.number) << c.text;
        }
    }
    CNumberBox shown(42);
    shown.Create();
    EXPECT_EQ(shown.GetDlgItemText(CNumberBox::IDC_NUMBER), "42");
}

TEST_F(Boxes, TextBoxesShowTheirStartTextAndKeepTheirLimits)
{
    COffsetBox offset(nullptr, 2.5);
    // The start text has two decimals and is padded with blanks on the right to eight characters:
    // four for 2.50 and four blanks. Below, -12.345 is rounded to -12.35 and gets two blanks.
    EXPECT_EQ(offset.m_Text, "2.50    ");
    COffsetBox negative(nullptr, -12.345);
    EXPECT_EQ(negative.m_Text, "-12.35  ");

    CNameBox name("Стены");
    name.Create();
    EXPECT_EQ(name.GetDlgItemText(CNameBox::IDC_NAME), "Стены");
    // One character over the limit is cut off, not refused: 61 typed, OK accepted, 60 kept.
    EXPECT_EQ(TypeAndOk(name, CNameBox::IDC_NAME, std::string(61, 'a').c_str()), IDOK);
    EXPECT_EQ(name.m_Text, std::string(60, 'a'));

    CRadiusBox radius("5");
    // Of these 21 characters the first 20 stay, so the final 1 is lost.
    EXPECT_EQ(TypeAndOk(radius, CRadiusBox::IDC_RADIUS, "123456789012345678901"), IDOK);
    EXPECT_EQ(radius.m_Text, "12345678901234567890");

    COffsetBox longOffset(nullptr, 1.0);
    EXPECT_EQ(TypeAndOk(longOffset, COffsetBox::IDC_OFFSET, std::string(45, '1').c_str()), IDOK);
    EXPECT_EQ(longOffset.m_Text.GetLength(), 40);

    // Texts are handed over as typed; the caller evaluates them.
    CValueBox value("1");
    EXPECT_EQ(TypeAndOk(value, CValueBox::IDC_VALUE, "L/2+3"), IDOK);
    EXPECT_EQ(value.m_Text, "L/2+3");

    CParameterST st;
    st.Create();
    EXPECT_EQ(st.GetDlgItemText(CParameterST::IDC_S), "1");
    // Only T is typed. OK must still bring back both members, S with its start text.
    st.SetDlgItemText(CParameterST::IDC_T, "0.25");
    st.ClickDlgButton(IDOK);
    EXPECT_EQ(st.m_S, "1");
    EXPECT_EQ(st.m_T, "0.25");
}

TEST_F(Boxes, CancelKeepsTheMembers)
{
    CNameBox name("Слой");
    name.Create();
    name.ShowWindow(SW_SHOW);
    name.SetDlgItemText(CNameBox::IDC_NAME, "другое");
    name.ClickDlgButton(IDCANCEL);
    EXPECT_EQ(name.m_nModalResult, IDCANCEL);
    EXPECT_FALSE(name.IsWindowVisible());
    // The edit held the new text when Cancel was pressed, so this shows that Cancel does not carry
    // the controls over into the members.
    EXPECT_EQ(name.m_Text, "Слой");

    CMskTest msk;
    msk.Create();
    msk.ClickDlgButton(1325);
    msk.ClickDlgButton(IDCANCEL);
    EXPECT_EQ(msk.m_Kind, 0);
    // The same window is used again after Cancel, without another Create. The choice made before
    // Cancel has left m_Kind at 0, and this one reaches it through OK.
    msk.ClickDlgButton(1324);
    msk.ClickDlgButton(IDOK);
    EXPECT_EQ(msk.m_Kind, 2);
}

TEST_F(Boxes, ModalRunGoesThroughTheScript)
{
    std::vector<UINT> seen;
    // RunModalBox hands the box to this script, and what the script returns becomes its own
    // result. The script therefore has to press a button and pass m_nModalResult on.
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        seen.push_back(box.GetTemplateId());
        box.SetDlgItemText(CNameBox::IDC_NAME, "Новый");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    CNameBox name("1");
    EXPECT_EQ(RunModalBox(name), IDOK);
    EXPECT_EQ(name.m_Text, "Новый");
    // A single entry proves that the script ran once, and for the box with this template number.
    EXPECT_EQ(seen, std::vector<UINT>{169});
}

TEST_F(Boxes, MessageBoxShowsUpTo64000Characters)
{
    int runs = 0;
    CString shown;
    int given = 0;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        ++runs;
        shown = box.GetDlgItemText(CMessageBox::IDC_TEXT);
        given = static_cast<CMessageBox&>(box).m_Text.GetLength();
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    // The last length that is shown and the first that is refused.
    for (size_t n : {size_t(64000), size_t(64001)}) {
        CMemFile file;
        std::string text(n, 'x');
        // The replacement is eight characters long, like the part it replaces (six for the words,
        // two for the line end), so the text still has exactly n characters.
        text.replace(0, 8, "line 1\r\n");
        file.Write(text.data(), static_cast<UINT>(text.size()));
        CMessageBox box;
        sink.messages.clear();
        runs = 0;
        const INT_PTR result = box.ShowFile(&file);
        if (n <= 64000) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(runs, 1);
            EXPECT_EQ(static_cast<size_t>(given), n);
            EXPECT_EQ(shown.Left(6), "line 1");
            EXPECT_TRUE(sink.messages.empty());
        } else {
            EXPECT_EQ(result, IDCANCEL);
            // A text that is too long is refused before any box is run: the script is not called
            // and the message is the only sign.
            EXPECT_EQ(runs, 0);
            ASSERT_EQ(sink.messages.size(), 1u);
            EXPECT_EQ(sink.messages[0].text, "Too large Info!\nIt is possible to look in the file info.txt");
        }
    }
    CMessageBox none;
    // A null file is answered like a cancelled box, so a caller that tests for IDOK needs no check
    // of its own.
    EXPECT_EQ(none.ShowFile(nullptr), IDCANCEL);
    EXPECT_TRUE(none.IsKindOf(RUNTIME_CLASS(CMessageBox)));
}

TEST(PlainNumbers, ReadAsAtofInTheCLocale)
{
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the first character that cannot continue the number: "0,5" gives 0 because
    // a comma is no decimal point, and "1.5e2x" gives 150. Text without a number gives 0, and so
    // does "1e400", which is too large for a double.
    const Case cases[] = {{"0,5", 0.0},    {"0.5", 0.5},      {"  -2.25", -2.25}, {"+3", 3.0},   {"1.5e2x", 150.0},
                          {".5", 0.5},     {"12 34", 12.0},   {"", 0.0},          {"abc", 0.0},  {"-", 0.0},
                          {"\t7", 7.0},    {"1e400", 0.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadPlainNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ReadPlainNumber(nullptr), 0.0);
}

TEST_F(Boxes, TrigonometryConvertsBothWays)
{
    struct Case {
        const char* angle;
        const char* sin;
        const char* cos;
        const char* tan;
    };
    // Angles are degrees, minutes and seconds, and parts left out count as zero, so "0 30" is half
    // a degree. A leading minus covers all parts: "-10 30 0" is -10.5 degrees, not -9.5. At 90
    // degrees the tangent is shown as a row of nines.
    const Case forward[] = {
        {"45 00 00", "0.70710678", "0.70710678", "1.00000000"},
        {"30", "0.50000000", "0.86602540", "0.57735027"},
        {"-10 30 0", "-0.18223553", "0.98325491", "-0.18533904"},
        {"90", "1.00000000", "0.00000000", "999999999999"},
        {"0 30", "0.00872654", "0.99996192", "0.00872687"},
        {"", "0.00000000", "1.00000000", "0.00000000"},
    };
    CTrigonometriaBox box;
    box.Create();
    for (const Case& c : forward) {
        box.SetDlgItemText(CTrigonometriaBox::IDC_ANGLE, c.angle);
        box.ClickDlgButton(CTrigonometriaBox::IDC_COMPUTE);
        EXPECT_EQ(box.GetDlgItemText(CTrigonometriaBox::IDC_SIN), c.sin) << c.angle;
        EXPECT_EQ(box.GetDlgItemText(CTrigonometriaBox::IDC_COS), c.cos) << c.angle;
        EXPECT_EQ(box.GetDlgItemText(CTrigonometriaBox::IDC_TAN), c.tan) << c.angle;
    }

    struct Inverse {
        UINT button;
        UINT edit;
        const char* value;
        const char* angle;
    };
    // The angle comes back as whole degrees, minutes and seconds in columns of 5, 6 and 6
    // characters. The value is read with a point only, so "0,5" counts as 0 and gives a zero
    // angle.
    const Inverse back[] = {
        {CTrigonometriaBox::IDC_ARCTAN, CTrigonometriaBox::IDC_TAN, "0,5", "    0     0     0"},
        {CTrigonometriaBox::IDC_ARCTAN, CTrigonometriaBox::IDC_TAN, "1", "   45     0     0"},
        {CTrigonometriaBox::IDC_ARCSIN, CTrigonometriaBox::IDC_SIN, "0.5", "   30     0     0"},
        {CTrigonometriaBox::IDC_ARCSIN, CTrigonometriaBox::IDC_SIN, "-0.5", "  -30     0     0"},
        {CTrigonometriaBox::IDC_ARCCOS, CTrigonometriaBox::IDC_COS, "0", "   90     0     0"},
        {CTrigonometriaBox::IDC_ARCTAN, CTrigonometriaBox::IDC_TAN, "0.18533904", "   10    30     0"},
    };
    for (const Inverse& c : back) {
        // The other edits still hold texts from earlier rows, so a button that read the wrong edit
        // would give the wrong angle.
        box.SetDlgItemText(c.edit, c.value);
        box.ClickDlgButton(c.button);
        EXPECT_EQ(box.GetDlgItemText(CTrigonometriaBox::IDC_ANGLE), c.angle) << c.value;
        // OK has not been pressed yet, so the inverse button itself must carry the angle into the
        // member.
        EXPECT_EQ(box.m_Angle, c.angle) << c.value;
    }

    // The box starts with its own texts and keeps what the user left.
    CTrigonometriaBox fresh;
    EXPECT_EQ(fresh.m_Angle, "45 00 00");
    EXPECT_EQ(fresh.m_Tan, "0,5");
    box.ClickDlgButton(IDOK);
    EXPECT_EQ(box.m_nModalResult, IDOK);
    EXPECT_EQ(box.m_Angle, "   10    30     0");
}

// ---------------------------------------------------------------- sections

namespace {

// One successful call of the cutter. The vector keeps the calls in order, which lets a test check
// both the heights and the order of the figures.
struct Cut {
    double z;
    CFigure* figure;
};
std::vector<Cut> g_Cuts;
// Compared with the number of cuts recorded so far, so it counts from zero: 3 lets three cuts
// through and fails the fourth.
int g_FailAt = -1;  // the cut that fails to sample, or -1

// Stands for the solids' sections: a segment on the current layer.
int TestCutter(CVexoDoc* doc, CFigure* figure, const CPlane& plane)
{
    // The cutting planes lie across Z, and d is taken as their height.
    const double z = plane.d;
    // The test's own segments stand for solids; the new document's lights
    // have no sections.
    if (!dynamic_cast<CLineFig*>(figure)) return 1;
    // Tested before the cut is recorded, so a failed cut leaves no entry in g_Cuts. The result 2
    // means failure, 1 means that the figure has no sections, and 0 that a section was added.
    if (static_cast<int>(g_Cuts.size()) == g_FailAt) return 2;
    g_Cuts.push_back({z, figure});
    auto* section = new CLineFig(CPoint3d(0, 0, z), CPoint3d(1, 0, z));
    // Made without an active document here: put on the current layer as a
    // figure of the active document would be.
    section->m_Layer = doc->m_CurrentLayer;
    if (doc->AddFigure(section) != 0) return 2;
    // Reports the new figure to the undo step being collected. The test that undoes the whole run
    // relies on this for each section.
    doc->UndoCollectAdded(section);
    return 0;
}

// Adds a fresh document with two visible segments and a hidden one, and puts TestCutter in place
// of the real cutter.
class Sections : public Boxes {
protected:
    void SetUp() override
    {
        Boxes::SetUp();
        // The cut list and the failure index are globals and would carry over from the test
        // before.
        g_Cuts.clear();
        g_FailAt = -1;
        SetSectionCutter(&TestCutter);
        doc.OnNewDocument();
        // Read after OnNewDocument, so that it is the new document's current layer.
        start = doc.m_CurrentLayer;
        a = new CLineFig(CPoint3d(0, 0, 0), CPoint3d(0, 0, 50));
        b = new CLineFig(CPoint3d(5, 0, 0), CPoint3d(5, 0, 50));
        hidden = new CLineFig(CPoint3d(9, 0, 0), CPoint3d(9, 0, 50));
        for (CFigure* f : {a, b, hidden}) ASSERT_EQ(doc.AddFigure(f), 0);
        hidden->Hide();
    }
    void TearDown() override
    {
        // The cutter is set globally, so it has to be taken out again for the tests that follow.
        SetSectionCutter(nullptr);
        Boxes::TearDown();
    }
    std::vector<std::string> SectionLayers()
    {
        std::vector<std::string> out;
        // The prefix is exactly eight characters with its blank. The names come out in the order
        // of the document's layer array.
        for (INT_PTR i = 0; i < doc.m_Layers.GetSize(); ++i)
            if (CLayer* l = doc.LayerAt(i); l && l->m_Name.Left(8) == "Section ") out.push_back(l->m_Name.GetString());
        return out;
    }
    CVexoDoc doc;
    DWORD start = 0;
    CFigure *a = nullptr, *b = nullptr, *hidden = nullptr;
};

}  // namespace

TEST_F(Sections, EachHeightOnItsOwnLayerThePreviousLayerStaysCurrent)
{
    CSectionZConst box;
    // Only the number of steps is typed. Start and distance keep their defaults 0 and 10, which
    // gives the heights 0, 10 and 20.
    EXPECT_EQ(TypeAndOk(box, CSectionZConst::IDC_STEPS, "3"), IDOK);
    box.MakeSections(&doc);
    // Every visible figure that was there before is cut at each height, in
    // order; the sections themselves are not cut again.
    ASSERT_EQ(g_Cuts.size(), 6u);
    // Two visible figures at three heights make six cuts. The height is the outer loop: a and b
    // are both cut before the next height, and the hidden segment does not appear.
    const double heights[] = {0, 0, 10, 10, 20, 20};
    for (size_t i = 0; i < g_Cuts.size(); ++i) {
        EXPECT_DOUBLE_EQ(g_Cuts[i].z, heights[i]);
        EXPECT_EQ(g_Cuts[i].figure, i % 2 ? b : a);
    }
    EXPECT_EQ(SectionLayers(), (std::vector<std::string>{"Section Z=  0.00", "Section Z= 10.00", "Section Z= 20.00"}));
    EXPECT_EQ(doc.m_CurrentLayer, start);
    // One undo step takes every section away.
    const int figures = doc.GetNumFigure(0);
    doc.GetUndo()->Undo();
    // The count was taken with the six sections already in the document.
    EXPECT_EQ(doc.GetNumFigure(0), figures - 6);

    // Running again reuses the layers.
    box.MakeSections(&doc);
    EXPECT_EQ(SectionLayers().size(), 3u);
}

TEST_F(Sections, EmptyLayersGoAndAFailedCutStopsAtOnce)
{
    CSectionZConst box;
    // The members are set directly and no window is created; MakeSections works from the members
    // alone.
    box.m_Steps = 3;
    box.m_Start = "-5";
    box.m_Delta = "2,5";  // read as atof reads it: 2
    // The heights are -5, -3 and -1. Cuts 0 and 1 are a and b at -5, cut 2 is a at -3, and the
    // next one, b at -3, fails.
    g_FailAt = 3;
    box.MakeSections(&doc);
    EXPECT_EQ(g_Cuts.size(), 3u);
    EXPECT_DOUBLE_EQ(g_Cuts[2].z, -3);
    // The operation ended inside the second height: its layer stays current
    // and nothing after it was done.
    CLayer* current = doc.Get_Layer_by_ID(doc.m_CurrentLayer);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->m_Name, "Section Z= -3.00");

    // Without any figure kind that has sections nothing is added, and the
    // empty section layers are removed again.
    SetSectionCutter(nullptr);
    // The failed run left a section layer current, so the starting layer is put back before the
    // next run.
    doc.m_CurrentLayer = start;
    box.m_Start = "100";
    box.MakeSections(&doc);
    // The layers for 100, 102 and 104 received nothing and are gone. The two from the failed run
    // hold sections and stay.
    EXPECT_EQ(SectionLayers(), (std::vector<std::string>{"Section Z= -5.00", "Section Z= -3.00"}));
}

TEST_F(Boxes, SectionStepsAreRefusedOutsideOneTo100)
{
    for (const char* bad : {"0", "101", "x"}) {
        CSectionZConst box;
        sink.messages.clear();
        EXPECT_EQ(TypeAndOk(box, CSectionZConst::IDC_STEPS, bad), 0) << bad;
        EXPECT_FALSE(sink.messages.empty()) << bad;
        EXPECT_TRUE(box.IsWindowVisible()) << bad;
    }
    CSectionZConst box;
    // The upper limit itself is accepted, and the texts that were not touched come back with their
    // defaults.
    EXPECT_EQ(TypeAndOk(box, CSectionZConst::IDC_STEPS, "100"), IDOK);
    EXPECT_EQ(box.m_Steps, 100);
    EXPECT_EQ(box.m_Start, "0");
    EXPECT_EQ(box.m_Delta, "10");
}

// ---------------------------------------------------------------- rectangle

namespace {

// Adds a fresh document and helpers that compare a polyline point by point.
class Rectangles : public Boxes {
protected:
    void SetUp() override
    {
        Boxes::SetUp();
        doc.OnNewDocument();
        // A new document already holds figures, its lights, so the tests count from this number
        // and not from zero.
        figures = doc.GetNumFigure(0);
    }
    static std::vector<CPoint3d> Points(CLineFig* f)
    {
        std::vector<CPoint3d> out;
        CLine* line = f;
        for (int i = 0; i < line->np(); ++i) out.push_back(*line->GetPoint(i));
        return out;
    }
    static void ExpectPoints(CLineFig* f, const std::vector<CPoint3d>& expected)
    {
        const std::vector<CPoint3d> got = Points(f);
        // Ends only this helper, not the test that called it, and keeps the loop from reading past
        // the shorter list.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << i;
            EXPECT_NEAR(got[i].z, expected[i].z, 1e-9) << i;
        }
    }
    CVexoDoc doc;
    int figures = 0;
};

}  // namespace

TEST_F(Rectangles, CentredRectangleWithBothCentreLinesIsOneUndoStep)
{
    // Starts with other sides, the corner anchor and no centre lines, so each value checked after
    // OK must have come through the controls.
    CRectangleBox box("10", CRectangleBox::ANCHOR_CORNER);
    box.Create();
    box.SetDlgItemText(CRectangleBox::IDC_SIDES, "30 20");
    box.ClickDlgButton(CRectangleBox::IDC_AXIS_X);
    box.ClickDlgButton(CRectangleBox::IDC_AXIS_Y);
    // This button chooses the centre as anchor, as the check of m_Anchor below shows.
    box.ClickDlgButton(1176);
    box.ClickDlgButton(IDOK);
    ASSERT_EQ(box.m_nModalResult, IDOK);
    EXPECT_EQ(box.m_Anchor, CRectangleBox::ANCHOR_CENTRE);
    EXPECT_EQ(box.m_AxisX, 1);
    EXPECT_EQ(box.m_AxisY, 1);

    const int steps = doc.GetUndo()->GetNumSteps();
    // With the centre at (100, 50) and sides 30 and 20 the corners lie 15 and 10 away: x from 85
    // to 115, y from 40 to 60. The fifth point repeats the first to close the outline, and z is
    // that of the given point.
    CLineFig* rect = box.BuildRectangle(&doc, CPoint3d(100, 50, 5));
    ASSERT_NE(rect, nullptr);
    // The sign between the two sides is the Cyrillic letter, not a Latin x, so retyping the name
    // can break the comparison.
    EXPECT_EQ(rect->m_Name, "Rect 30х20");
    ExpectPoints(rect, {{85, 40, 5}, {115, 40, 5}, {115, 60, 5}, {85, 60, 5}, {85, 40, 5}});
    ASSERT_EQ(doc.GetNumFigure(0), figures + 3);
    // The figures are added in a fixed order: the rectangle, then the centre line along X, then
    // the one along Y.
    auto* axisX = dynamic_cast<CLineFig*>(doc.Get_Figure_by_index(figures + 1));
    auto* axisY = dynamic_cast<CLineFig*>(doc.Get_Figure_by_index(figures + 2));
    ASSERT_NE(axisX, nullptr);
    ASSERT_NE(axisY, nullptr);
    ExpectPoints(axisX, {{85, 50, 5}, {115, 50, 5}});
    ExpectPoints(axisY, {{100, 40, 5}, {100, 60, 5}});
    // The cast keeps the low 16 bits, so the comparison does not depend on how a wider or signed
    // member holds the style.
    EXPECT_EQ(static_cast<WORD>(axisX->m_LineStyle), LineTypeByName("CENTER"));
    EXPECT_EQ(static_cast<WORD>(axisY->m_LineStyle), 0xFFFA);
    EXPECT_EQ(doc.GetUndo()->GetNumSteps(), steps + 1);
    doc.GetUndo()->Undo();
    // One undo takes away the rectangle together with both centre lines.
    EXPECT_EQ(doc.GetNumFigure(0), figures);
}

TEST_F(Rectangles, SidesTextTable)
{
    struct Case {
        const char* text;
        bool built;
        double width, height;
    };
    // New rectangles split at blanks only.
    const Case cases[] = {{"15", true, 15, 15},      {"  40   25 ", true, 40, 25}, {"", false, 0, 0},
                          {"   ", false, 0, 0},      {"7 8 9", true, 7, 8},       {"2.5 1,5", true, 2.5, 1.5}};
    for (const Case& c : cases) {
        CRectangleBox box(c.text);
        // Counted anew for each row, because the rectangles of earlier rows stay in the document.
        const int before = doc.GetNumFigure(0);
        CLineFig* rect = box.BuildRectangle(&doc, CPoint3d(0, 0, 0));
        EXPECT_EQ(rect != nullptr, c.built) << c.text;
        EXPECT_EQ(doc.GetNumFigure(0), before + (c.built ? 1 : 0)) << c.text;
        if (!rect) continue;
        // With the default anchor the given point is the corner with the smallest x and y.
        ExpectPoints(rect, {{0, 0, 0}, {c.width, 0, 0}, {c.width, c.height, 0}, {0, c.height, 0}, {0, 0, 0}});
    }

    // An existing rectangle takes new sides from its first point; commas
    // separate too, and an empty text leaves it as it was.
    auto* rect = new CLineFig(CPoint3d(5, 6, 1), 10, 10);
    ASSERT_EQ(doc.AddFigure(rect), 0);
    // The anchor is the centre, yet ApplyToRect still measures from the first point, so (5, 6)
    // stays where it is in all three edits.
    CRectangleBox edit(FormatString("%6.2f  %6.2f", 10.0, 10.0), CRectangleBox::ANCHOR_CENTRE);
    // Unlike for a new rectangle, the comma parts two sides here: 40 and 25 put the far corner at
    // (45, 31).
    edit.m_Text = "40,25";
    edit.ApplyToRect(rect);
    ExpectPoints(rect, {{5, 6, 1}, {45, 6, 1}, {45, 31, 1}, {5, 31, 1}, {5, 6, 1}});
    edit.m_Text = "";
    edit.ApplyToRect(rect);
    ExpectPoints(rect, {{5, 6, 1}, {45, 6, 1}, {45, 31, 1}, {5, 31, 1}, {5, 6, 1}});
    // A single number makes a square here too: 5 + 12 = 17 and 6 + 12 = 18.
    edit.m_Text = "12";
    edit.ApplyToRect(rect);
    ExpectPoints(rect, {{5, 6, 1}, {17, 6, 1}, {17, 18, 1}, {5, 18, 1}, {5, 6, 1}});
}
