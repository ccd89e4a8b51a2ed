// The palette's "Доска" in the running program without a display: the
// dialog against its template, the board from its values with its three
// parameters as one undo step, and the last values shown again.
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/furniture/DescBox.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the board dialog through the palette button and checks the solid that results. Each test
// row arms a modal script with Answer, presses the button, and then compares the text recorded in
// shown and the newest solid with the row. The script has to be set before the press, because it
// runs while the dialog is open. Boards stay in the document from row to row, so counts are
// compared with values read just before each press.
class BoardButton : public AppViewTest {
protected:
    void TearDown() override
    {
        // The script captures this and writes to shown, so it is cleared before the fixture goes
        // away.
        SetModalBoxScript(nullptr);
        DropDescBox();
        AppViewTest::TearDown();
    }
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
    // The texts typed, then OK; what the controls showed first is kept.
    void Answer(const char* length, const char* width, const char* thickness)
    {
        // A null argument leaves that control's text as the dialog opened with it. The raw
        // pointers are kept until the script runs, so they must outlive this call; string literals
        // do.
        SetModalBoxScript([this, length, width, thickness](CDialog& box) -> INT_PTR {
            shown = std::string(box.GetDlgItemText(1236).GetString()) + " x " + box.GetDlgItemText(1127).GetString() +
                    " x " + box.GetDlgItemText(1425).GetString();
            if (length) box.SetDlgItemText(1236, length);
            if (width) box.SetDlgItemText(1127, width);
            if (thickness) box.SetDlgItemText(1425, thickness);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
    }
    CSolid* LastSolid()
    {
        // Searching from the end finds the latest solid first, and null means there is none.
        for (int i = doc->GetNumFigure(0) - 1; i >= 0; --i)
            if (auto* s = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(i))) return s;
        return nullptr;
    }
    std::string shown;
};

}  // namespace

TEST_F(BoardButton, DialogMatchesItsTemplate)
{
    CDescBox box;
    ExpectMatchesTemplate(box, "Desc Box", {1000, 1236, 1127, 1425});
}

TEST_F(BoardButton, BoardsFromTheDialogAreEachOneUndoStep)
{
    struct Case {
        const char* length;
        const char* width;
        const char* thickness;
        const char* shown;  // what the dialog shows first
        double dx, dy, dz;
    };
    // The row order matters: the second row still opens with 600 x 500 x 18 and types 800, 300 and
    // 22, which the third row expects to see without typing anything.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "600 x 500 x 18", 600, 500, 18},
        {"800", "300", "22", "600 x 500 x 18", 800, 300, 22},
        {nullptr, nullptr, nullptr, "800 x 300 x 22", 800, 300, 22},
    };
    for (const Case& c : cases) {
        const int solids = doc->CountSolids();
        const int steps = doc->GetUndo()->GetNumSteps();
        const int params = doc->GetNumParam(nullptr);
        Answer(c.length, c.width, c.thickness);
        Page()->Press(CArchitectBox::IDC_BOARD);
        EXPECT_EQ(shown, c.shown);
        ASSERT_EQ(doc->CountSolids(), solids + 1);
        CSolid* board = LastSolid();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(std::string(board->m_Name.GetString()), "Desc");
        CBoundBox b;
        board->GetBoundBox(b);
        EXPECT_NEAR(b.XMax - b.XMin, c.dx, 1e-6);
        EXPECT_NEAR(b.YMax - b.YMin, c.dy, 1e-6);
        EXPECT_NEAR(b.ZMax - b.ZMin, c.dz, 1e-6);
        EXPECT_NEAR(b.XMin, 0, 1e-6);
        EXPECT_EQ(doc->GetNumParam(nullptr), params + 3);
        EXPECT_NE(doc->FindMaterial("Боковина", 1), nullptr);
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    }
    // Three rows leave three boards, so a single undo must leave two; this counts on a document
    // that starts without solids.
    doc->GetUndo()->Undo();
    EXPECT_EQ(doc->CountSolids(), 2);
}
