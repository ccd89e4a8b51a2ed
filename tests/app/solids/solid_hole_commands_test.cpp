// The solid page's Hole and Rift commands in the running program without a
// display: the clicks on the face and the two edges, the distance boxes,
// the hole dialog with its rows shown and hidden and its counts checked,
// the undo step, and the rift's radius box.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/solids/SolidHoleBoxes.h"
#include "app/solids/SolidHoleCommands.h"
#include "app/solids/SolidPage.h"
#include "curves/figures/linefig.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/paramdata.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

class SolidHoles : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        SetDistBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CSolidPage* Page() { return dynamic_cast<CSolidPage*>(app->GetMainFrame()->m_wndTabBar.GetPage(3)); }
    // A 100 x 50 x 30 block from (200, 200, 0); in the plan view a world
    // point (x, y) shows at the pixel (x, 600 - y).
    CSolid* AddBlock()
    {
        auto* solid = new CSolid;
        CPoint3d corner(200, 200, 0);
        EXPECT_EQ(solid->CreateBlock(&corner, doc->AddParam("bx", "100", nullptr, 0),
                                     doc->AddParam("by", "50", nullptr, 0), doc->AddParam("bz", "30", nullptr, 0), 0),
                  0);
        EXPECT_EQ(doc->AddFigure(solid, 1), 0);
        return solid;
    }
    // The distance boxes answer in turn.
    void Distances(std::deque<const char*> answers)
    {
        SetDistBoxScript([this, answers](CDistBox& box) mutable -> INT_PTR {
            asked.push_back(box.m_Text.GetString());
            if (answers.empty()) return IDCANCEL;
            const char* a = answers.front();
            answers.pop_front();
            if (!a) return IDCANCEL;
            box.m_Text = a;
            return IDOK;
        });
    }
    std::vector<std::string> asked;
};

}  // namespace

TEST_F(SolidHoles, HoleFromTheFaceAndTwoEdgeClicksWithOneUndoStep)
{
    MessageCapture sink;
    CSolid* block = AddBlock();
    const double before = block->GetVolume(0.02);
    const int steps = doc->GetUndo()->GetNumSteps();
    std::map<UINT, std::string> shown;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        for (UINT id : {CHoleBox::IDC_L1, CHoleBox::IDC_L2, CHoleBox::IDC_NAME_DIAMETER, CHoleBox::IDC_NAME_L2})
            shown[id] = box.GetDlgItemText(id).GetString();
        box.SetDlgItemText(CHoleBox::IDC_DIAMETER, "10");
        box.SetDlgItemText(CHoleBox::IDC_DEPTH, "20");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Distances({"10", nullptr, "20"});
    Page()->Press(1522);
    ASSERT_FALSE(sink.statuses.empty());
    EXPECT_EQ(sink.statuses.back(), "Укажите, пожалуйста Тело.");
    sink.statuses.clear();
    Click(250, 375);  // on the top face
    ASSERT_FALSE(sink.statuses.empty());
    EXPECT_EQ(sink.statuses.back(), "Укажите Кромку Поверхности, пожалуйста.");
    Click(250, 398);  // beside the edge y = 200, inside
    EXPECT_EQ(asked, (std::vector<std::string>{"10"}));
    // The second edge's box is cancelled: the command waits for it again.
    Click(202, 375);  // beside the edge x = 200, inside
    ASSERT_NE(doc->work_function, nullptr);
    Click(202, 375);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(doc->work_function, nullptr);
    // The distances as typed, signed by the side of the edge the cursor
    // was on in the face's own frame.
    EXPECT_EQ(std::fabs(std::atof(shown[CHoleBox::IDC_L1].c_str())), 10.0) << shown[CHoleBox::IDC_L1];
    EXPECT_EQ(std::fabs(std::atof(shown[CHoleBox::IDC_L2].c_str())), 20.0) << shown[CHoleBox::IDC_L2];
    EXPECT_EQ(shown[CHoleBox::IDC_L1].size(), 6u);
    EXPECT_EQ(shown[CHoleBox::IDC_NAME_DIAMETER], "p4");
    EXPECT_EQ(shown[CHoleBox::IDC_NAME_L2], "p8");

    // The hole: 10 from the edge y = 200, 20 from x = 200, 20 deep.
    EXPECT_NEAR(before - block->GetVolume(0.02), kPi * 25 * 20, kPi * 25 * 20 * 0.01);
    ASSERT_EQ(block->GetContourCount(), 1);
    auto* axis = dynamic_cast<CLineFig*>(block->GetContour(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_LT(axis->GetPoint(0)->DistanceTo(CPoint3d(220, 210, 30)), 1e-6);
    EXPECT_EQ(block->GetNumFunctions(), 2);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    CParametr* diameter = doc->GetParamTable(CPartID())->FindParam("p4");
    ASSERT_NE(diameter, nullptr);
    EXPECT_EQ(diameter->m_Value, 10.0);

    // Undo gives the block back without its hole (a copy takes its place).
    const DWORD id = block->m_ID;
    doc->GetUndo()->Undo();
    auto* back = dynamic_cast<CSolid*>(doc->GetFigure(CPartID(), id));
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->GetVolume(0.02), before, 1e-6);
    EXPECT_EQ(back->GetNumFunctions(), 1);
}

TEST_F(SolidHoles, CurvedFaceEndsTheCommand)
{
    MessageCapture sink;
    auto* cylinder = new CSolid;
    CPoint3d base(300, 300, 0);
    ASSERT_EQ(cylinder->CreateCylinder(&base, doc->AddParam("cd", "100", nullptr, 0),
                                       doc->AddParam("ch", "100", nullptr, 0), 0),
              0);
    ASSERT_EQ(doc->AddFigure(cylinder, 1), 0);
    // Laid on its side, its mantle faces the plan view.
    cylinder->Rotate(base, base + CPoint3d(1, 0, 0), std::numbers::pi / 2);
    CBoundBox box;
    cylinder->GetBoundBox(box);
    const int x = static_cast<int>((box.XMin + box.XMax) / 2), y = static_cast<int>((box.YMin + box.YMax) / 2);
    Page()->Press(1522);
    Click(x, 600 - y);
    EXPECT_TRUE(sink.Saw("Поверхность не плоская!"));
    EXPECT_EQ(doc->work_function, nullptr);
    EXPECT_EQ(cylinder->GetSurfaceCount(), 3);
}

TEST_F(SolidHoles, DialogHidesRowsAndRefusesCountsPastTheLimit)
{
    CHoleBox probe;
    ExpectMatchesTemplate(probe, "Отверстие",
                          {CHoleBox::IDC_BLIND, CHoleBox::IDC_THROUGH, CHoleBox::IDC_THROUGH2, CHoleBox::IDC_TO_SURFACE,
                           CHoleBox::IDC_DIAMETER, CHoleBox::IDC_DEPTH, CHoleBox::IDC_DEPTH_LABEL, CHoleBox::IDC_THREADED,
                           CHoleBox::IDC_THREAD, CHoleBox::IDC_THREAD_LABEL1, CHoleBox::IDC_L1, CHoleBox::IDC_L2,
                           CHoleBox::IDC_COUNT1, CHoleBox::IDC_STEP1, CHoleBox::IDC_COUNT2, CHoleBox::IDC_STEP2});
    CParametr& d = *doc->AddParam("d", "8", nullptr, 0);
    HOLE_STRUCT hole;
    hole.m_Diameter = &d;
    hole.m_Depth = doc->AddParam("t", "5", nullptr, 0);
    hole.m_Dist1 = doc->AddParam("a", "4", nullptr, 0);
    hole.m_Dist2 = doc->AddParam("b", "6", nullptr, 0);
    hole.m_HoleKind = 1;
    CHoleBox box;
    ASSERT_EQ(box.SetHole(&hole), 0);
    int runs = 0;
    bool depthShown = true, depthAfterBlind = false, threadShown = true, threadAfterCheck = false;
    bool stayedOpen = false;
    SetModalBoxScript([&](CDialog& dlg) -> INT_PTR {
        ++runs;
        // A through hole hides the depth row; "Глухое" shows it again.
        depthShown = dlg.GetDlgItem(CHoleBox::IDC_DEPTH)->IsWindowVisible();
        threadShown = dlg.GetDlgItem(CHoleBox::IDC_THREAD)->IsWindowVisible();
        dlg.CheckDlgButton(CHoleBox::IDC_THROUGH, 0);
        dlg.CheckDlgButton(CHoleBox::IDC_BLIND, 1);
        dlg.ClickDlgButton(CHoleBox::IDC_BLIND);
        depthAfterBlind = dlg.GetDlgItem(CHoleBox::IDC_DEPTH)->IsWindowVisible();
        dlg.ClickDlgButton(CHoleBox::IDC_THREADED);
        threadAfterCheck = dlg.GetDlgItem(CHoleBox::IDC_THREAD)->IsWindowVisible();
        // 1025 holes are refused and the dialog stays; 3 are taken.
        dlg.SetDlgItemText(CHoleBox::IDC_COUNT1, "1025");
        dlg.ClickDlgButton(IDOK);
        stayedOpen = dlg.m_nModalResult != IDOK;
        dlg.SetDlgItemText(CHoleBox::IDC_COUNT1, "3");
        dlg.SetDlgItemText(CHoleBox::IDC_DIAMETER, "12");
        dlg.ClickDlgButton(IDOK);
        return dlg.m_nModalResult;
    });
    MessageCapture sink;
    ASSERT_EQ(RunModalBox(box), IDOK);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(depthShown);
    EXPECT_TRUE(depthAfterBlind);
    EXPECT_FALSE(threadShown);
    EXPECT_TRUE(threadAfterCheck);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(box.GetHole(&hole, doc), 0);
    EXPECT_EQ(hole.m_HoleKind, 0);
    EXPECT_EQ(hole.m_Count1, 3);
    EXPECT_EQ(hole.m_Threaded, 1);
    EXPECT_EQ(d.GetExpression(), CString("12"));
    EXPECT_EQ(d.m_Value, 12.0);
    EXPECT_EQ(box.SetHole(nullptr), 1);
    EXPECT_TRUE(sink.Saw("Ptr==NULL!"));
}

TEST_F(SolidHoles, StepEditorChangesTheDiameterAndTheSolidRebuilds)
{
    CSolid* block = AddBlock();
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CHoleBox::IDC_DIAMETER, "10");
        box.SetDlgItemText(CHoleBox::IDC_DEPTH, "20");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    Distances({"10", "20"});
    Page()->Press(1522);
    Click(250, 375);
    Click(250, 398);
    Click(202, 375);
    ASSERT_EQ(block->GetNumFunctions(), 2);
    const double withHole = block->GetVolume(0.02);
    auto* step = DynamicDowncast<CParamFunction>(block->GetFunction(1));
    ASSERT_NE(step, nullptr);
    std::string shownDiameter;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        shownDiameter = box.GetDlgItemText(CHoleBox::IDC_DIAMETER).GetString();
        box.SetDlgItemText(CHoleBox::IDC_DIAMETER, "6");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    EXPECT_EQ(step->EditData(), 0);
    EXPECT_EQ(shownDiameter, "10");
    EXPECT_EQ(block->Rebuild(1), 0);
    EXPECT_NEAR(block->GetVolume(0.02) - withHole, kPi * (25 - 9) * 20, kPi * 16 * 20 * 0.02);
}

TEST_F(SolidHoles, RiftAlongAnAxisOnTheFace)
{
    MessageCapture sink;
    CSolid* block = AddBlock();
    auto* axis = new CLineFig(CPoint3d(220, 225, 30), CPoint3d(280, 225, 30));
    ASSERT_EQ(doc->AddFigure(axis, 1), 0);
    const double before = block->GetVolume(0.02);
    std::deque<const char*> radii{"0", "2*3"};
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CValueBox::IDC_VALUE, radii.front());
        radii.pop_front();
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    // A radius of 0 is refused.
    Page()->Press(1821);
    sink.statuses.clear();
    Click(250, 390);  // the top face, clear of the axis
    ASSERT_FALSE(sink.statuses.empty());
    EXPECT_EQ(sink.statuses.back(), "Введите Ось Вращения, пожалуйста.");
    Click(250, 375);  // the axis
    EXPECT_TRUE(sink.Saw("r<=0"));
    EXPECT_EQ(block->GetSurfaceCount(), 6);
    // "2*3" is read as the plain number 2.
    const int steps = doc->GetUndo()->GetNumSteps();
    Page()->Press(1821);
    Click(250, 390);
    Click(250, 375);
    ASSERT_EQ(block->GetSurfaceCount(), 7);
    const double removed = before - block->GetVolume(0.02);
    EXPECT_GT(removed, std::sqrt(2.0) * 4 * (60 - 4));
    EXPECT_LT(removed, (kPi * 4 * (60 - 4) / 2 + 2.0 / 3.0 * kPi * 8) * 1.01);
    // Undone like any change of the solid.
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
}

// The command on a 1000 x 1000 x 100 plate seen from above at two world
// units a pixel, as a user drives it: the top face, the edge y = 0, the
// edge x = 0, the two distances and the dialog. Each hole removes its
// cylinders; the arrow asking for a side stands on the clicked face; a
// refused hole leaves the plate, the parameters and the undo list as they
// were and takes its marks off the view.
TEST_F(SolidHoles, PlateThroughBlindAndAsARow)
{
    struct Row {
        const char* name;
        UINT kind;
        const char* l1;
        const char* l2;
        const char* count1;
        const char* count2;
        int holes;       // 0: refused
        double removed;  // per hole, per pi
        double beside = 4;  // how far on the face from the edges the clicks are
    };
    const Row rows[] = {
        {"through", CHoleBox::IDC_THROUGH, "100", "80", "0", "0", 1, 25.0 * 25.0 * 100.0},
        {"blind", CHoleBox::IDC_BLIND, "100", "80", "0", "0", 1, 25.0 * 25.0 * 30.0},
        // Two counts make one row along distance 1, as long as the larger.
        {"counts 4 and 5 through", CHoleBox::IDC_THROUGH, "100", "80", "4", "5", 5, 25.0 * 25.0 * 100.0},
        // The edges picked from just off the plate: the distances still
        // run onto it.
        {"edges clicked from outside", CHoleBox::IDC_THROUGH, "100", "80", "0", "0", 1, 25.0 * 25.0 * 100.0, -4},
        // Half of the hole past the edge y = 0.
        {"off the plate", CHoleBox::IDC_THROUGH, "10", "80", "0", "0", 0, 0.0},
    };
    // The volume of the faces cut into cells at 0.02 afresh: the view keeps
    // them cut at its own, coarser tolerance.
    auto volume = [](CSolid& s) {
        for (CSurface* f : s.m_Surface) f->m_Tessellated = 0;
        return s.GetVolume(0.02);
    };
    view->SetViewBox(-200, 1400, -150, 1050);
    view->CaptureMatrices(-20000, 200000);
    // World (x, y) at the pixel ((x + 200) / 2, (1050 - y) / 2).
    auto at = [this](double x, double y) { Click(static_cast<int>((x + 200) / 2), static_cast<int>((1050 - y) / 2)); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MessageCapture sink;
        auto* plate = new CSolid;
        CPoint3d corner(0, 0, 0);
        CParametr* px = doc->AddParam("px", "1000", nullptr, 0);
        CParametr* py = doc->AddParam("py", "1000", nullptr, 0);
        CParametr* pz = doc->AddParam("pz", "100", nullptr, 0);
        ASSERT_EQ(plate->CreateBlock(&corner, px, py, pz, 0), 0);
        ASSERT_EQ(doc->AddFigure(plate, 1), 0);
        const double before = volume(*plate);
        const int params = doc->GetParamTable(CPartID())->GetCount();
        const int steps = doc->GetUndo()->GetNumSteps();

        std::deque<const char*> answers{row.l1, row.l2};
        std::vector<double> arrowHeights;
        SetDistBoxScript([&](CDistBox& box) -> INT_PTR {
            // An arrow's last point is its base.
            for (const CLine* line : view->m_TempLines) arrowHeights.push_back(line->GetPoint(line->np() - 1)->z);
            box.m_Text = answers.front();
            answers.pop_front();
            return IDOK;
        });
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            for (UINT id :
                 {CHoleBox::IDC_BLIND, CHoleBox::IDC_THROUGH, CHoleBox::IDC_THROUGH2, CHoleBox::IDC_TO_SURFACE})
                box.CheckDlgButton(id, id == row.kind ? 1 : 0);
            box.ClickDlgButton(row.kind);
            box.SetDlgItemText(CHoleBox::IDC_DIAMETER, "50");
            box.SetDlgItemText(CHoleBox::IDC_DEPTH, "30");
            box.SetDlgItemText(CHoleBox::IDC_COUNT1, row.count1);
            box.SetDlgItemText(CHoleBox::IDC_STEP1, "200");
            box.SetDlgItemText(CHoleBox::IDC_COUNT2, row.count2);
            box.SetDlgItemText(CHoleBox::IDC_STEP2, "150");
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        Page()->Press(1522);
        at(500, 500);  // the top face
        at(500, row.beside);  // beside the edge y = 0
        at(row.beside, 500);  // beside the edge x = 0
        EXPECT_EQ(doc->work_function, nullptr);
        ASSERT_FALSE(arrowHeights.empty());
        for (double z : arrowHeights) EXPECT_NEAR(z, 100.0, 1e-6);
        EXPECT_TRUE(view->m_TempLines.empty());

        if (row.holes == 0) {
            EXPECT_TRUE(sink.Saw("Отверстие выходит за границы поверхности"));
            EXPECT_EQ(doc->GetParamTable(CPartID())->GetCount(), params);
            EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
            EXPECT_EQ(plate->GetSurfaceCount(), 6);
            EXPECT_EQ(plate->GetNumFunctions(), 1);
            EXPECT_NEAR(volume(*plate), before, before * 1e-9);
        } else {
            const double removed = row.holes * kPi * row.removed;
            // Within a band of the chord tolerance 0.02 round each hole.
            EXPECT_NEAR(before - volume(*plate), removed, row.holes * 2 * kPi * 25 * 0.02 * 100);
            // The five of the dialog and the two steps.
            EXPECT_EQ(doc->GetParamTable(CPartID())->GetCount(), params + 7);
            EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
            EXPECT_EQ(plate->GetNumFunctions(), 2);
        }
        EXPECT_EQ(doc->DeleteFigure(plate), 0);
    }
}
