// The box blank from the document command in the
// running program without a display: the dialog against its template, the
// pattern as one undo step, and the values kept in the profile.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/production/BoxUnwrapBox.h"
#include "document/layer.h"
#include "document/undo.h"
#include "platform/profile.h"
#include "support/dialog_templates.h"

#include <gtest/gtest.h>

namespace {

class BoxUnwrapCommand : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        DropBoxUnwrapBox();
        AppViewTest::TearDown();
    }
};

}  // namespace

TEST_F(BoxUnwrapCommand, DialogMatchesItsTemplate)
{
    CBoxUnwrap box;
    ExpectMatchesTemplate(box, "   Расчет развертки коробки", {1236, 1127, 1238, 1425, 1630, 1510});
}

TEST_F(BoxUnwrapCommand, WholeAndHalfPatternsAreOneUndoStepEach)
{
    const struct {
        UINT command;
        const char* length;
        bool half;
        int figures;
        const char* layer;
    } cases[] = {
        {33108, "380", false, 7, "Коробка 380 X 285 X 190"},
        {33108, "400", true, 5, "Коробка 400 X 285 X 190"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            if (box.GetTemplateId() != CBoxUnwrap::IDD) return IDCANCEL;
            box.SetDlgItemText(CBoxUnwrap::IDC_LENGTH, c.length);
            if (c.half) box.ClickDlgButton(CBoxUnwrap::IDC_HALF);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        const int figures = doc->GetNumFigure(0);
        const int steps = doc->GetUndo()->GetNumSteps();
        app->GetMainFrame()->SendCommand(c.command);
        EXPECT_EQ(doc->GetNumFigure(0), figures + c.figures);
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
        DWORD layer = 0;
        EXPECT_EQ(doc->FindLayer(c.layer, layer), 0);
        EXPECT_EQ(std::string(AfxGetProfile().GetProfileString("Box Unwrap", "Length", "")), c.length);
        doc->GetUndo()->Undo();
        EXPECT_EQ(doc->GetNumFigure(0), figures);
    }
}

TEST_F(BoxUnwrapCommand, TechnologyReportShowsTheSums)
{
    std::string shown;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (auto* text = dynamic_cast<CMessageBox*>(&box)) shown = text->m_Text.GetString();
        return IDOK;
    });
    app->GetMainFrame()->SendCommand(33101);
    EXPECT_EQ(shown.rfind("======== Отчет по технологии =======\r\n", 0), 0u) << shown;
    EXPECT_NE(shown.find("Суммарная Стоимость  =0.000\r\n"), std::string::npos) << shown;
}
