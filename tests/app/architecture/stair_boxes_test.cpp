// The palette's stair buttons in the running program without a display:
// each dialog against its template, a stair built from the dialog's values
// as one undo step, the dialog's last values shown again, the modular type
// locking its fixed sizes and the spiral dialog's checks keeping it open.
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/architecture/StairBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "document/group.h"
#include "document/undo.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class StairButtons : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        // The next test starts with dialogs of the program's defaults.
        DropStairBoxes();
        AppViewTest::TearDown();
    }
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
    int Count(const char* className) { return doc->CountOfClass(className); }
    // Every modal box gets the texts typed into its controls and the
    // combo's choice, then OK; what the controls showed first is kept.
    void Answer(std::vector<std::pair<UINT, const char*>> fields, int type = -1)
    {
        SetModalBoxScript([this, fields, type](CDialog& box) -> INT_PTR {
            shown.clear();
            for (UINT id : {1127u, 1236u, 1648u, 1649u, 1872u, 1873u, 1079u, 1874u, 1875u, 1878u})
                if (box.HasControl(id)) shown.emplace_back(id, box.GetDlgItemText(id).GetString());
            if (type >= 0)
                if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(CStairsBox::IDC_TYPE))) {
                    combo->SetCurSel(type);
                    box.OnControlChange(CStairsBox::IDC_TYPE);
                }
            for (const auto& [id, text] : fields) box.SetDlgItemText(id, text);
            box.ClickDlgButton(IDOK);
            // A refused OK leaves the dialog open: it is then cancelled.
            if (box.m_nModalResult != IDOK) box.ClickDlgButton(IDCANCEL);
            return box.m_nModalResult;
        });
    }
    std::string Shown(UINT id)
    {
        for (const auto& [i, text] : shown)
            if (i == id) return text;
        return "(none)";
    }
    std::vector<std::pair<UINT, std::string>> shown;
};

}  // namespace

TEST_F(StairButtons, DialogsMatchTheirTemplates)
{
    CStairsBox straight;
    ExpectMatchesTemplate(straight, "Лестница", {1000, 1127, 1236, 1648, 1649, 1298});
    CStairsRadBox spiral;
    ExpectMatchesTemplate(spiral, "Лестница винтовая", {1000, 1872, 1873, 1079, 1874, 1875, 1034, 1878, 1879});
}

TEST_F(StairButtons, EachStairIsOneUndoStepFromTheDialogsValues)
{
    struct Case {
        const char* what;
        UINT button;
        std::vector<std::pair<UINT, const char*>> fields;
        int type;
        int solids;  // hand count of the solids the stair adds
        int groups;
    };
    const Case cases[] = {
        // 5 steps, 2 stringers, 10 posts, 2 rails.
        {"metal", CArchitectBox::IDC_STAIRS, {{1648, "5"}}, 1, 19, 1},
        {"concrete", CArchitectBox::IDC_STAIRS, {{1648, "9"}}, 0, 1, 0},
        // 13 steps, 12 modules of 3, the top column, 10 posts, 2 rails.
        {"modular", CArchitectBox::IDC_STAIRS, {{1649, "170"}}, 2, 13 + 36 + 1 + 10 + 2, 13},
        // 6 steps, 6 start and 6 middle posts and the floor post, column, plate, rail.
        {"spiral", CArchitectBox::IDC_SPIRAL_STAIRS, {{1875, "6"}}, -1, 6 + 13 + 3, 1},
    };
    for (const Case& c : cases) {
        const int solids = Count("CSolid"), groups = Count("CGroup");
        const int steps = doc->GetUndo()->GetNumSteps();
        Answer(c.fields, c.type);
        Page()->Press(c.button);
        EXPECT_EQ(doc->m_UndoCollecting, 0) << c.what;
        EXPECT_EQ(Count("CSolid") - solids, c.solids) << c.what;
        EXPECT_EQ(Count("CGroup") - groups, c.groups) << c.what;
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1) << c.what;
        // Textured: the steps wear the oak of "Wood".
        if (c.solids > 1) {
            CMaterial* wood = doc->FindMaterial("Wood", 1);
            ASSERT_NE(wood, nullptr);
            EXPECT_EQ(std::string(wood->m_Texture.GetFileName().GetString()), "\\wood\\Oak Red FC.jpg");
        }
        doc->GetUndo()->Undo();
        EXPECT_EQ(Count("CSolid"), solids) << c.what;
        EXPECT_EQ(Count("CGroup"), groups) << c.what;
    }
}

TEST_F(StairButtons, TheDialogShowsItsLastValuesAndTheModularTypeLocksItsSizes)
{
    Answer({{1127, "1200"}, {1236, "280"}, {1648, "4"}, {1649, "175"}}, 0);
    Page()->Press(CArchitectBox::IDC_STAIRS);
    EXPECT_EQ(Shown(1127), "1500");  // the program's first values
    Answer({}, 2);
    Page()->Press(CArchitectBox::IDC_STAIRS);
    EXPECT_EQ(Shown(1127), "1200");
    EXPECT_EQ(Shown(1236), "280");
    EXPECT_EQ(Shown(1648), "4");
    EXPECT_EQ(Shown(1649), "175");
    // The modular type left its sizes behind, and its type.
    CStairsBox* box = GetStairsBox();
    EXPECT_EQ(box->m_Type, CStairs::kModular);
    EXPECT_EQ(std::string(box->m_Width.GetString()), "850");
    EXPECT_EQ(std::string(box->m_StepWidth.GetString()), "204");
    EXPECT_EQ(box->m_Count, 13);
    Answer({}, -1);
    Page()->Press(CArchitectBox::IDC_STAIRS);
    EXPECT_EQ(Shown(1127), "850");
    EXPECT_EQ(Shown(1648), "13");
}

TEST_F(StairButtons, TheModularHeightOutsideItsRangeBuildsNothing)
{
    MessageCapture sink;
    const int solids = Count("CSolid");
    const int steps = doc->GetUndo()->GetNumSteps();
    Answer({{1649, "169.9"}}, 2);
    Page()->Press(CArchitectBox::IDC_STAIRS);
    EXPECT_TRUE(sink.Saw("For this Stair\n HSteps>170"));
    EXPECT_EQ(Count("CSolid"), solids);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
    EXPECT_EQ(doc->m_UndoCollecting, 0);
}

TEST_F(StairButtons, TheSpiralDialogStaysOpenOnAZeroAngle)
{
    MessageCapture sink;
    const int solids = Count("CSolid");
    Answer({{1079, "0"}});
    Page()->Press(CArchitectBox::IDC_SPIRAL_STAIRS);
    EXPECT_TRUE(sink.Saw("Imposible geometry\n m_Angle<DELTA"));
    EXPECT_EQ(Count("CSolid"), solids);
    // The text typed stays for the next use.
    Answer({});
    Page()->Press(CArchitectBox::IDC_SPIRAL_STAIRS);
    EXPECT_EQ(Shown(1079), "0");
}
