// The parameter dialogs and commands in the running program without a
// display: "Параметр" and "Параметры" sent as menu commands to the main
// frame, the boxes answered by scripts, the document saved and opened
// again; and the modelling option that makes group members act as their
// group.
#include "view3d_window/app_view_fixture.h"

#include "app/document/ParamBoxes.h"
#include "app/shell/AppArea.h"
#include "app/shell/CommandIds.h"
#include "app/shell/OptionSystem.h"
#include "app/shell/resource.h"
#include "curves/figures/linefig.h"
#include "curves/figures/systemcoordf.h"
#include "document/figure.h"
#include "document/group.h"
#include "history/parametr.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class ParamBoxes : public AppViewTest {
protected:
    void TearDown() override
    {
        SetParametrBoxScript(nullptr);
        SetParametrsBoxScript(nullptr);
        g_OptionSystem.m_ModellPage.m_bChangeGroup = 1;
        g_bChangeGroup = true;
        AppViewTest::TearDown();
    }
    CTableParams& Table() { return *doc->m_ParamTable; }
    void Send(UINT id) { app->GetMainFrame()->SendCommand(id); }
    // Answers the parameter box with these texts and the button.
    static void Answer(CParametrBox& box, const char* name, const char* value, UINT button = IDOK)
    {
        box.SetDlgItemText(CParametrBox::IDC_NAME, name);
        box.SetDlgItemText(CParametrBox::IDC_VALUE, value);
        box.ClickDlgButton(button);
    }
    std::vector<std::string> ListLines(CParametrsBox& box)
    {
        std::vector<std::string> lines;
        auto* list = static_cast<CListBox*>(box.GetDlgItem(CParametrsBox::IDC_LIST));
        for (int i = 0; list && i < list->GetCount(); ++i) lines.emplace_back(list->GetText(i).GetString());
        return lines;
    }
    CLineFig* AddLine(const CPoint3d& a, const CPoint3d& b)
    {
        const CPoint3d pts[2] = {a, b};
        auto* line = new CLineFig(pts, 2);
        EXPECT_EQ(doc->AddFigure(line, 0), 0);
        return line;
    }
};

}  // namespace

TEST_F(ParamBoxes, BoxesMatchTheirTemplates)
{
    CParametrBox one;
    CParametrsBox list(nullptr);
    struct Case {
        CDialog* box;
        const char* caption;
        std::initializer_list<UINT> controls;
    };
    const Case cases[] = {
        {&one, "   Редактирование параметра", {1080, 1191, IDOK, IDCANCEL}},
        {&list, "   Список параметров", {1020, IDOK, IDCANCEL, 1030}},
    };
    for (const Case& c : cases) ExpectMatchesTemplate(*c.box, c.caption, c.controls);
    // The list's lines are columns of text and need a fixed-width font.
    EXPECT_TRUE(list.GetTemplate()->Find(CParametrsBox::IDC_LIST)->fixedFont);
    EXPECT_EQ(CParametrsBox::FormatLine(CParametr(1, "Width", 12.5, "a*2")),
              "Width                |       12.50    |      a*2 ");
}

// "Параметр" from the menu adds to the document's table; the box keeps its
// texts for the next use; a taken name adds nothing; Repeat opens it again.
TEST_F(ParamBoxes, AddCommandAppendsToTheDocumentTable)
{
    doc->AddParam("a", "3", nullptr, 0);
    doc->SetModifiedFlag(false);
    std::vector<std::string> offered;
    const char* typedName = "w";
    const char* typedValue = "a*2";
    UINT button = IDOK;
    SetParametrBoxScript([&](CParametrBox& box) {
        offered.push_back(std::string(box.GetDlgItemText(CParametrBox::IDC_NAME).GetString()) + "|" +
                          box.GetDlgItemText(CParametrBox::IDC_VALUE).GetString());
        Answer(box, typedName, typedValue, button);
    });

    Send(cmd::kAddParam);
    CParametr* w = Table().FindParam("w");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_Value, 6.0);
    EXPECT_EQ(w->m_Expression, "a*2");
    EXPECT_EQ(w->m_Id, 2u);
    EXPECT_TRUE(doc->IsModified());

    // A taken name: nothing added, nothing changed, no message.
    MessageCapture sink;
    typedName = "a";
    typedValue = "100";
    Send(cmd::kRepeat);
    EXPECT_EQ(Table().GetCount(), 2);
    EXPECT_EQ(Table().FindParam("a")->m_Value, 3.0);
    EXPECT_TRUE(sink.texts.empty());

    // Cancel adds nothing either.
    typedName = "z";
    button = IDCANCEL;
    Send(cmd::kAddParam);
    EXPECT_EQ(Table().FindParam("z"), nullptr);
    EXPECT_EQ(offered, (std::vector<std::string>{"|", "w|a*2", "a|100"}));
}

// A text the evaluator cannot read whole is reported once; the parameter
// keeps the text as typed, with the value read so far, so it can be
// corrected in the list.
TEST_F(ParamBoxes, BadExpressionIsReportedAndKeptAsTyped)
{
    MessageCapture sink;
    SetParametrBoxScript([](CParametrBox& box) { Answer(box, "bad", "(2+3"); });
    Send(cmd::kAddParam);
    EXPECT_EQ(sink.texts, std::vector<std::string>{"Непарная скобка"});
    CParametr* bad = Table().FindParam("bad");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->m_Expression, "(2+3");
    EXPECT_EQ(bad->m_Value, 5.0);
}

TEST_F(ParamBoxes, EditCommandWithoutParametersOpensNothing)
{
    MessageCapture sink;
    bool opened = false;
    SetParametrsBoxScript([&](CParametrsBox&) { opened = true; });
    Send(cmd::kEditParams);
    EXPECT_FALSE(opened);
    EXPECT_EQ(sink.texts, std::vector<std::string>{"Вначале нужно создать параметры.\nПотом их можно менять."});
}

// A double click edits a parameter; the table is recalculated and the list
// refilled. Cancel keeps the edit but rebuilds nothing (the changed marks
// stay); OK rebuilds (the marks are cleared).
TEST_F(ParamBoxes, ListEditsParametersAndOkRebuilds)
{
    doc->AddParam("a", "3", nullptr, 0);
    doc->AddParam("Width", "a*2", nullptr, 0);
    doc->SetModifiedFlag(false);
    std::vector<std::string> before, after;
    UINT closeWith = IDCANCEL;
    bool edit = true;
    SetParametrBoxScript([](CParametrBox& box) {
        EXPECT_EQ(box.GetDlgItemText(CParametrBox::IDC_NAME), "a");
        EXPECT_EQ(box.GetDlgItemText(CParametrBox::IDC_VALUE), "3");
        Answer(box, "a", "5");
    });
    SetParametrsBoxScript([&](CParametrsBox& box) {
        before = ListLines(box);
        if (edit) {
            static_cast<CListBox*>(box.GetDlgItem(CParametrsBox::IDC_LIST))->SetCurSel(0);
            box.OnListDblClk(CParametrsBox::IDC_LIST);
        }
        after = ListLines(box);
        box.ClickDlgButton(closeWith);
    });

    Send(cmd::kEditParams);
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[1], "Width                |        6.00    |      a*2 ");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], "a                    |        5.00    |      5 ");
    EXPECT_EQ(after[1], "Width                |       10.00    |      a*2 ");
    EXPECT_EQ(Table().FindParam("a")->m_Changed, 1);
    EXPECT_TRUE(doc->IsModified());

    closeWith = IDOK;
    edit = false;
    Send(cmd::kEditParams);
    EXPECT_EQ(Table().FindParam("a")->m_Changed, 0);
    EXPECT_EQ(Table().FindParam("Width")->m_Changed, 0);
}

// Renaming to a name another parameter has is refused with a message and
// the box opens again with what was typed.
TEST_F(ParamBoxes, ListRefusesAnotherParametersName)
{
    doc->AddParam("a", "3", nullptr, 0);
    doc->AddParam("b", "4", nullptr, 0);
    MessageCapture sink;
    std::vector<std::string> offered;
    SetParametrBoxScript([&](CParametrBox& box) {
        offered.emplace_back(box.GetDlgItemText(CParametrBox::IDC_NAME).GetString());
        if (offered.size() == 1) Answer(box, "a", "a*10");
        else Answer(box, "c", box.GetDlgItemText(CParametrBox::IDC_VALUE));
    });
    SetParametrsBoxScript([&](CParametrsBox& box) {
        static_cast<CListBox*>(box.GetDlgItem(CParametrsBox::IDC_LIST))->SetCurSel(1);
        box.OnListDblClk(CParametrsBox::IDC_LIST);
        box.ClickDlgButton(IDCANCEL);
    });
    Send(cmd::kEditParams);
    EXPECT_EQ(offered, (std::vector<std::string>{"b", "a"}));
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts[0].find("\"a\""), std::string::npos);
    ASSERT_EQ(Table().GetCount(), 2);
    EXPECT_EQ(Table().GetParam(1)->m_Name, "c");
    EXPECT_EQ(Table().GetParam(1)->m_Value, 30.0);
    EXPECT_EQ(Table().FindParam("a")->m_Value, 3.0);
}

// A name clash of AddParam: Cancel in the question opens the parameter box
// for another name.
TEST_F(ParamBoxes, TakenNameIsRenamedInTheParameterBox)
{
    RegisterDocumentCommands(doc);
    doc->AddParam("a", "3", nullptr, 0);
    MessageCapture sink;
    sink.answers = {IDCANCEL, IDCANCEL};
    bool accept = true;
    SetParametrBoxScript([&](CParametrBox& box) {
        EXPECT_EQ(box.GetDlgItemText(CParametrBox::IDC_NAME), "a");
        EXPECT_EQ(box.GetDlgItemText(CParametrBox::IDC_VALUE), "7");
        Answer(box, "a2", "7", accept ? IDOK : IDCANCEL);
    });
    CParametr* renamed = doc->AddParam("a", "7", nullptr, 1);
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->m_Name, "a2");
    EXPECT_EQ(renamed->m_Value, 7.0);
    accept = false;
    EXPECT_EQ(doc->AddParam("a", "7", nullptr, 1), nullptr);
    EXPECT_EQ(Table().GetCount(), 2);
    EXPECT_EQ(Table().FindParam("a")->m_Value, 3.0);
}

// What the boxes add is in the file and comes back when it is opened.
TEST_F(ParamBoxes, AddedAndEditedParametersAreSavedAndLoaded)
{
    SetParametrBoxScript([](CParametrBox& box) { Answer(box, "len", "(2+3)*4"); });
    Send(cmd::kAddParam);
    SetParametrBoxScript([](CParametrBox& box) { Answer(box, "len2", "len/2"); });
    Send(cmd::kAddParam);
    SetParametrBoxScript([](CParametrBox& box) { Answer(box, "len", "7"); });
    SetParametrsBoxScript([](CParametrsBox& box) {
        static_cast<CListBox*>(box.GetDlgItem(CParametrsBox::IDC_LIST))->SetCurSel(0);
        box.OnListDblClk(CParametrsBox::IDC_LIST);
        box.ClickDlgButton(IDOK);
    });
    Send(cmd::kEditParams);
    const std::string path = (dir / "params.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));

    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    ASSERT_EQ(loaded.GetNumParam(nullptr), 2);
    CParametr* len = loaded.GetParamByName(CPartID(), "len");
    CParametr* half = loaded.GetParamByName(CPartID(), "len2");
    ASSERT_NE(len, nullptr);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(len->m_Expression, "7");
    EXPECT_EQ(len->m_Value, 7.0);
    EXPECT_EQ(half->m_Expression, "len/2");
    EXPECT_EQ(half->m_Value, 3.5);
}

// "Изменять группу": on, a member of a group stands for its group (its label
// point is the group's); off, the member acts alone. The page's check box
// reaches the figures when the options are taken.
TEST_F(ParamBoxes, ChangeGroupOptionReachesTheFigures)
{
    CLineFig* left = AddLine(CPoint3d(400, 0, 0), CPoint3d(410, 0, 0));
    CLineFig* right = AddLine(CPoint3d(490, 0, 0), CPoint3d(500, 0, 0));
    auto* axes = new CSystemCoordF;
    axes->SetSystem(CSystemCoord(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1)));
    ASSERT_EQ(doc->AddFigure(axes, 0), 0);
    auto* group = new CGroup;
    group->m_pDoc = doc;
    for (CFigure* f : std::initializer_list<CFigure*>{left, right, axes}) ASSERT_EQ(group->AddFigure(f), 0);
    ASSERT_EQ(doc->AddFigure(group, 0), 0);
    CPoint3d groupLabel, own, label;
    group->GetLabelPoint(groupLabel);
    // The axes' own label point, as a figure outside any group has it.
    CSystemCoordF alone;
    alone.SetSystem(CSystemCoord(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1)));
    alone.GetLabelPoint(own);
    ASSERT_GT(std::fabs(own.x - groupLabel.x), 1.0);

    // A window rectangle around the left member only (any depth).
    const CPoint3d kNearLeft[2] = {CPoint3d(399, -2000, -1e6), CPoint3d(411, 2000, 1e6)};
    CModellPage& page = g_OptionSystem.m_ModellPage;
    g_OptionSystem.Show();
    EXPECT_EQ(page.IsDlgButtonChecked(1310), 1);
    EXPECT_TRUE(left->Grouped());
    EXPECT_EQ(axes->GetTopGroup(), group);
    EXPECT_NEAR(axes->GetLabelPoint(label).x, groupLabel.x, 1e-9);
    EXPECT_TRUE(group->IsInsideRect(kNearLeft[0], kNearLeft[1], view));

    page.CheckDlgButton(1310, 0);
    g_OptionSystem.ClickDlgButton(ID_APPLY);
    EXPECT_EQ(page.m_bChangeGroup, 0);
    EXPECT_FALSE(left->Grouped());
    EXPECT_NEAR(axes->GetLabelPoint(label).x, own.x, 1e-9);
    EXPECT_FALSE(group->IsInsideRect(kNearLeft[0], kNearLeft[1], view));
    // The member stays a member.
    EXPECT_EQ(left->GetGroup(), group);

    page.CheckDlgButton(1310, 1);
    g_OptionSystem.ClickDlgButton(IDOK);
    EXPECT_TRUE(left->Grouped());
    EXPECT_NEAR(axes->GetLabelPoint(label).x, groupLabel.x, 1e-9);
}
