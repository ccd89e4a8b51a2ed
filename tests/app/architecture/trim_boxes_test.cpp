// The palette's skirting board and tile buttons in the running program
// without a display: each dialog against its template, the board swept
// along a picked contour and the tiles laid as one undo step each, the
// dialogs showing their last values again, and the refusals that leave no
// undo step behind.
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/architecture/TrimBoxes.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "solids/profile_construction.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class TrimButtons : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        if (CArchitectBox* page = Page()) page->Activate();
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBox(0, 800, 0, 600);
        view->CaptureMatrices(-20000, 200000);
    }
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        // The next test starts with dialogs of the program's defaults.
        DropTrimBoxes();
        AppViewTest::TearDown();
    }
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
    int Count(const char* className) { return doc->CountOfClass(className); }
    // Every modal box gets the texts typed, the combo's choice and the
    // radio clicked, then OK or Cancel; what the controls showed first is
    // kept.
    void Answer(std::vector<std::pair<UINT, const char*>> fields, int combo = -1, UINT radio = 0, bool ok = true)
    {
        SetModalBoxScript([this, fields, combo, radio, ok](CDialog& box) -> INT_PTR {
            shown.clear();
            for (UINT id : {1127u, 1236u, 1425u, 1843u, 1841u, 1842u})
                if (box.HasControl(id)) shown.emplace_back(id, box.GetDlgItemText(id).GetString());
            if (auto* c = dynamic_cast<CComboBox*>(box.GetDlgItem(1298))) {
                shownCombo = c->GetCurSel();
                if (combo >= 0) c->SetCurSel(combo);
            }
            if (radio)
                for (UINT id : {CTileBox::IDC_ONE, CTileBox::IDC_FOUR, CTileBox::IDC_FILL}) box.CheckDlgButton(id, id == radio);
            for (const auto& [id, text] : fields) box.SetDlgItemText(id, text);
            box.ClickDlgButton(ok ? IDOK : IDCANCEL);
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
    int shownCombo = -1;
};

}  // namespace

TEST_F(TrimButtons, DialogsMatchTheirTemplates)
{
    CSkirtingBoardBox skirting;
    ExpectMatchesTemplate(skirting, "Skirting board", {1000, 1298});
    CTileBox tiles;
    ExpectMatchesTemplate(tiles, "Tile", {1000, 1127, 1236, 1425, 1843, 1298, 1841, 1842, 1817, 1313, 1324});
}

TEST_F(TrimButtons, TilesAreOneUndoStepAndTheDialogKeepsItsValues)
{
    struct Case {
        const char* what;
        std::vector<std::pair<UINT, const char*>> fields;
        UINT radio;
        int tiles;
    };
    const Case cases[] = {
        {"the defaults: 8 x 5", {}, 0, 40},
        // 1000 / 302 and 700 / 202: 4 columns, 4 rows.
        {"smaller tiles", {{1236, "300"}, {1127, "200"}, {1842, "1000"}, {1841, "700"}}, 0, 16},
        {"four", {}, CTileBox::IDC_FOUR, 4},
        {"one", {}, CTileBox::IDC_ONE, 1},
    };
    std::string lastLength = "400";
    for (const Case& c : cases) {
        const int solids = Count("CSolid");
        const int steps = doc->GetUndo()->GetNumSteps();
        Answer(c.fields, -1, c.radio);
        Page()->Press(CArchitectBox::IDC_TILE);
        // What the last use left is what the dialog showed.
        EXPECT_EQ(Shown(1236), lastLength) << c.what;
        for (const auto& [id, text] : c.fields)
            if (id == 1236) lastLength = text;
        EXPECT_EQ(doc->m_UndoCollecting, 0) << c.what;
        EXPECT_EQ(Count("CSolid") - solids, c.tiles) << c.what;
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1) << c.what;
        doc->GetUndo()->Undo();
        EXPECT_EQ(Count("CSolid"), solids) << c.what;
    }
    EXPECT_EQ(GetTileBox()->m_TileCount, CTiles::kOne);
}

TEST_F(TrimButtons, RefusedTilesLeaveNoUndoStep)
{
    struct Case {
        const char* what;
        std::vector<std::pair<UINT, const char*>> fields;
        const char* message;
    };
    const Case cases[] = {
        {"thickness 0", {{1425, "0"}}, "Недопустимые размеры плитки!"},
        {"declined: 301 x 201 tiles", {{1425, "6"}, {1236, "8"}, {1127, "8"}}, "Продолжить?"},
    };
    for (const Case& c : cases) {
        MessageCapture sink;  // the question is answered with its safe Cancel
        const int solids = Count("CSolid");
        const int steps = doc->GetUndo()->GetNumSteps();
        Answer(c.fields);
        Page()->Press(CArchitectBox::IDC_TILE);
        EXPECT_TRUE(sink.Saw(c.message)) << c.what;
        EXPECT_EQ(Count("CSolid"), solids) << c.what;
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps) << c.what;
        EXPECT_EQ(doc->m_UndoCollecting, 0) << c.what;
    }
}

TEST_F(TrimButtons, ASkirtingBoardRunsAlongThePickedContourAsOneUndoStep)
{
    struct Case {
        const char* what;
        bool smart;    // a sketch rather than a polyline
        int section;
        bool ok;
        int members;   // one per side of the room
    };
    const Case cases[] = {
        {"polyline round a room, Type1", false, 0, true, 4},
        {"sketch round a room, Type2", true, 1, true, 4},
        {"cancelled", false, 1, false, 0},
    };
    for (const Case& c : cases) {
        MessageCapture sink;
        CLineFig* polyline = AddLine({{100, 100, 0}, {500, 100, 0}, {500, 400, 0}, {100, 400, 0}, {100, 100, 0}});
        if (c.smart) {
            auto* line = new CSmartLine(static_cast<CLine*>(polyline));
            doc->DeleteFigure(polyline);
            ASSERT_EQ(doc->AddFigure(line, 1), 0);
        }
        const int steps = doc->GetUndo()->GetNumSteps();
        const int sketches = Count("CSmartLine");
        Answer({}, c.section, 0, c.ok);
        Page()->Press(CArchitectBox::IDC_SKIRTING);
        EXPECT_EQ(sink.statuses.empty() ? std::string() : sink.statuses.back(), "Укажите, пожалуйста Эскиз.") << c.what;
        Click(300, 500);  // the room's side y = 100
        EXPECT_EQ(doc->m_UndoCollecting, 0) << c.what;
        EXPECT_EQ(Count("CProfileConstruction"), c.ok ? 1 : 0) << c.what;
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + (c.ok ? 1 : 0)) << c.what;
        if (c.ok) {
            // The guide and the profile are sketches now; the polyline went.
            EXPECT_EQ(Count("CLineFig"), 0) << c.what;
            EXPECT_EQ(Count("CSmartLine"), sketches + (c.smart ? 1 : 2)) << c.what;
            CProfileConstruction* board = nullptr;
            for (int i = 0; i < doc->GetNumFigure(0); ++i)
                if (auto* b = dynamic_cast<CProfileConstruction*>(doc->Get_Figure_by_index(i))) board = b;
            ASSERT_NE(board, nullptr);
            EXPECT_EQ(board->GetNumElements(), c.members) << c.what;
            // The board stands on the floor, as high as its section.
            CBoundBox box;
            board->GetBoundBox(box);
            EXPECT_NEAR(box.ZMax - box.ZMin, 48, 0.1) << c.what;
            doc->GetUndo()->Undo();
            EXPECT_EQ(Count("CProfileConstruction"), 0) << c.what;
            EXPECT_EQ(Count("CSolid"), 0) << c.what;
            EXPECT_EQ(Count("CLineFig"), c.smart ? 0 : 1) << c.what;
        }
        while (doc->GetNumFigure(0) > 0) doc->DeleteFigure(doc->Get_Figure_by_index(0));
    }
    // The section chosen last is shown again.
    Answer({}, -1, 0, false);
    Page()->Press(CArchitectBox::IDC_SKIRTING);
    AddLine({{100, 100, 0}, {500, 100, 0}});
    Click(300, 500);
    EXPECT_EQ(shownCombo, 1);
}
