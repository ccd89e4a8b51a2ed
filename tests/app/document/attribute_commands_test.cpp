// The name, display and clean-up commands in the running program without a
// display, and the enabling of the figure commands by what the document
// holds. The view looks straight down Z with the client pixel (x, y) at the
// world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/document/AttributeCommands.h"
#include "curves/figures/linefig.h"
#include "document/layer.h"
#include "document/lightsrc.h"
#include "document/undo.h"
#include "support/dialog_templates.h"
#include "support/menu_ids.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class AttributeCommands : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    bool ShowsName(CFigure* f) { return (f->m_Flags & FIG_SHOW_NAME) != 0; }
};

}  // namespace

// With a selection the names of all selected figures are shown at once, the
// selection emptied, and one undo step puts all flags back; without a
// selection a click chooses the figure.
TEST_F(AttributeCommands, NameFlagsOnSelectionOrClickAreOneUndoStep)
{
    CLineFig* a = AddLine({{100, 100, 0}, {200, 100, 0}});
    CLineFig* b = AddLine({{100, 300, 0}, {200, 300, 0}});
    CLineFig* c = AddLine({{100, 500, 0}, {200, 500, 0}});
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);
    const int steps = Steps();
    Frame()->SendCommand(cmd::kNameShow);
    EXPECT_TRUE(ShowsName(a));
    EXPECT_TRUE(ShowsName(b));
    EXPECT_FALSE(ShowsName(c));
    EXPECT_EQ(doc->GetNumSelection(), 0);
    ASSERT_EQ(Steps(), steps + 1);
    EXPECT_EQ(doc->GetUndo()->GetStep(Steps() - 1)->m_Kind, UNDO_ATTRIBUTES);

    // No selection: the prompt, then the clicked figure (c at y = 500 is
    // pixel row 100) gains its name; the command ends.
    Frame()->SendCommand(cmd::kNameShow);
    EXPECT_EQ(Status(), "Укажите объект, пожалуйста.");
    Click(150, 100);
    EXPECT_TRUE(ShowsName(c));
    EXPECT_EQ(doc->work_function, nullptr);
    ASSERT_EQ(Steps(), steps + 2);

    Frame()->SendCommand(cmd::kNameHide);
    Click(150, 500);  // a at y = 100
    EXPECT_FALSE(ShowsName(a));
    EXPECT_TRUE(ShowsName(b));

    doc->GetUndo()->Undo();
    EXPECT_TRUE(ShowsName(a));
    doc->GetUndo()->Undo();
    EXPECT_FALSE(ShowsName(c));
    doc->GetUndo()->Undo();
    EXPECT_FALSE(ShowsName(a));
    EXPECT_FALSE(ShowsName(b));
    EXPECT_EQ(Steps(), steps);
}

// The name box opens with the picked figure's name; OK renames it with an
// undo step, Cancel changes nothing and records nothing.
TEST_F(AttributeCommands, NameEditRenamesThePickedFigure)
{
    CLineFig* line = AddLine({{100, 100, 0}, {300, 100, 0}});
    line->m_Name = "Старое";
    const DWORD id = line->m_ID;
    std::vector<std::string> shown;
    INT_PTR answer = IDOK;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        ExpectMatchesTemplate(box, "Ввод Имени", {CNameBox::IDC_NAME});
        shown.push_back(box.GetDlgItemText(CNameBox::IDC_NAME).GetString());
        box.SetDlgItemText(CNameBox::IDC_NAME, "Балка");
        box.ClickDlgButton(static_cast<UINT>(answer));
        return box.m_nModalResult;
    });
    const int steps = Steps();
    Frame()->SendCommand(cmd::kNameEdit);
    Click(200, 500);
    EXPECT_EQ(shown, std::vector<std::string>{"Старое"});
    EXPECT_STREQ(line->m_Name.GetString(), "Балка");
    ASSERT_EQ(Steps(), steps + 1);

    answer = IDCANCEL;
    Frame()->SendCommand(cmd::kNameEdit);
    Click(200, 500);
    EXPECT_STREQ(line->m_Name.GetString(), "Балка");
    EXPECT_EQ(Steps(), steps + 1);

    doc->GetUndo()->Undo();  // the figure is replaced by its copy
    CFigure* back = doc->GetFigure(CPartID(), id);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->m_Name.GetString(), "Старое");
}

// A drag moves the label by the cursor's way; one undo step puts it back.
TEST_F(AttributeCommands, NameMoveDragsTheLabel)
{
    CLineFig* line = AddLine({{100, 100, 0}, {300, 100, 0}});
    CPoint3d start;
    line->GetLabelPoint(start);
    const DWORD id = line->m_ID;
    const int steps = Steps();
    Frame()->SendCommand(cmd::kNameMove);
    EXPECT_EQ(Status(), "Укажите и двигайте имя, пожалуйста.");
    view->OnLButtonDown(MK_LBUTTON, CPoint(200, 500));
    view->OnMouseMove(MK_LBUTTON, CPoint(220, 490));
    view->OnMouseMove(MK_LBUTTON, CPoint(250, 470));
    view->OnLButtonUp(0, CPoint(250, 470));
    EXPECT_NEAR(line->m_LabelPoint.x, start.x + 50, 1e-6);
    EXPECT_NEAR(line->m_LabelPoint.y, start.y + 30, 1e-6);
    EXPECT_EQ(doc->work_function, nullptr);
    ASSERT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    CFigure* back = doc->GetFigure(CPartID(), id);
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->m_LabelPoint.x, start.x, 1e-6);
    EXPECT_NEAR(back->m_LabelPoint.y, start.y, 1e-6);
}

// Z flattening: the selection at once in one undo step, or a picked curve.
TEST_F(AttributeCommands, FlattenZOnSelectionAndOnPick)
{
    CLineFig* a = AddLine({{100, 100, 5}, {300, 100, -7}});
    CLineFig* b = AddLine({{100, 400, 3}, {300, 400, 9}});
    doc->m_Selection.AddFigure(a);
    doc->m_Selection.AddFigure(b);
    const DWORD idA = a->m_ID, idB = b->m_ID;
    const int steps = Steps();
    Frame()->SendCommand(cmd::kFlattenZ);
    for (CLineFig* f : {a, b})
        for (int i = 0; i < f->np(); ++i) EXPECT_EQ(f->CLinePoints::GetPoint(i)->z, 0.0);
    ASSERT_EQ(Steps(), steps + 1);
    doc->GetUndo()->Undo();
    auto* a2 = DynamicDowncast<CLineFig>(doc->GetFigure(CPartID(), idA));
    ASSERT_NE(a2, nullptr);
    EXPECT_EQ(a2->CLinePoints::GetPoint(0)->z, 5.0);

    auto* b2 = DynamicDowncast<CLineFig>(doc->GetFigure(CPartID(), idB));
    ASSERT_NE(b2, nullptr);
    Frame()->SendCommand(cmd::kFlattenZ);
    EXPECT_EQ(Status(), "Укажите Линию, пожалуйста");
    Click(200, 200);  // b at y = 400
    EXPECT_EQ(b2->CLinePoints::GetPoint(1)->z, 0.0);
    EXPECT_EQ(a2->CLinePoints::GetPoint(0)->z, 5.0);
}

// "Удалить все невидимое" asks first; Yes deletes the hidden figures of the
// document's own list but hidden light sources, and the empty layers.
TEST_F(AttributeCommands, DeleteInvisibleKeepsLightsAndAsksFirst)
{
    MessageCapture messages;
    CLineFig* shown = AddLine({{0, 0, 0}, {10, 0, 0}});
    CLineFig* hidden = AddLine({{0, 10, 0}, {10, 10, 0}});
    hidden->Hide();
    auto* light = new CLightSrc(CPoint3d(0, 0, 100));
    ASSERT_EQ(doc->AddFigure(light, 0), 0);
    light->Hide();
    const DWORD hiddenId = hidden->m_ID;

    messages.answers = {IDNO};
    Frame()->SendCommand(cmd::kDeleteInvisible);
    EXPECT_TRUE(messages.Saw("Вы действительно хотите уалить все невидимое?"));
    EXPECT_NE(doc->GetFigure(CPartID(), hiddenId), nullptr);

    const int steps = Steps();
    messages.answers = {IDYES};
    Frame()->SendCommand(cmd::kDeleteInvisible);
    EXPECT_EQ(doc->GetFigure(CPartID(), hiddenId), nullptr);
    EXPECT_EQ(doc->GetFigure(CPartID(), shown->m_ID), shown);
    EXPECT_EQ(doc->GetFigure(CPartID(), light->m_ID), light);
    EXPECT_EQ(Steps(), steps);  // cannot be undone
}

// The enabling rules: greyed in an empty document, enabled with a figure;
// the group needs two; an entry nothing handles stays grey.
TEST_F(AttributeCommands, EntriesFollowWhatTheDocumentHolds)
{
    // A new document holds its light sources; take them out.
    for (int i = doc->GetNumFigure(1) - 1; i >= 0; --i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        doc->RemoveFigureAt(i);
        delete f;
    }
    ASSERT_EQ(doc->GetNumFigure(0), 0);
    const UINT oneFigure[] = {cmd::kNameEdit, cmd::kNameShow, cmd::kNameHide, cmd::kFlattenZ};
    for (UINT id : oneFigure) EXPECT_FALSE(Frame()->IsCommandEnabled(id)) << id;
    EXPECT_FALSE(Frame()->IsCommandEnabled(cmd::kNameMove));
    EXPECT_FALSE(Frame()->IsCommandEnabled(cmd::kZoomToFigure));
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kDeleteEmptyLayers));
    AddLine({{0, 0, 0}, {10, 0, 0}});
    for (UINT id : oneFigure) EXPECT_TRUE(Frame()->IsCommandEnabled(id)) << id;
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kNameMove));
    EXPECT_TRUE(Frame()->IsCommandEnabled(cmd::kZoomToFigure));
    // Surface display modes have no figures to work on yet.
    EXPECT_FALSE(Frame()->IsCommandEnabled(33053));

    // Every command here is an entry of the main menu.
    const std::vector<UINT> ids = MenuCommandIds(128);
    ASSERT_FALSE(ids.empty());
    for (UINT id : {cmd::kNameEdit, cmd::kNameShow, cmd::kNameHide, cmd::kNameMove, cmd::kZoomToFigure, cmd::kFlattenZ,
                    cmd::kDeleteEmptyLayers, cmd::kDeleteInvisible})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

// "Показать объект" fits the view to the picked figure.
TEST_F(AttributeCommands, ZoomToFigureFitsThePickedFigure)
{
    AddLine({{0, 0, 0}, {800, 600, 0}});
    AddLine({{600, 100, 0}, {620, 120, 0}});
    Frame()->SendCommand(cmd::kZoomToFigure);
    Click(610, 490);
    const double width = view->m_ViewBox[1] - view->m_ViewBox[0];
    EXPECT_LT(width, 200.0);
    EXPECT_EQ(doc->work_function, nullptr);
}
