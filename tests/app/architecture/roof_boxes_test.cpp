// The palette's roof buttons in the running program without a display: the
// dialog against its template, the mansard's own fields shown only for it,
// a roof built from the dialog's values as one undo step, the dialog's last
// values shown again, and a refused angle leaving no undo step.
#include "view3d_window/app_view_fixture.h"

#include "app/architecture/ArchitectBox.h"
#include "app/architecture/RoofBoxes.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/document/MoveFrame3d.h"
#include "app/document/TransformCommands.h"
#include "document/group.h"
#include "architecture/dormer.h"
#include "architecture/smartroof.h"
#include "solids/solid.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "platform/wnd.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

class RoofButtons : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        if (CPoint2DBox* box = GetPoint2DBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        doc->end_scan();
        DropRoofBoxes();
        AppViewTest::TearDown();
    }
    CArchitectBox* Page() { return dynamic_cast<CArchitectBox*>(app->GetMainFrame()->m_wndTabBar.GetPage(0)); }
    int Count(const char* className) { return doc->CountOfClass(className); }
    // The box gets the type and the texts, then OK; what it showed first,
    // and which of the mansard's fields were visible after the type, is kept.
    void Answer(std::vector<std::pair<UINT, const char*>> fields, int type = -1)
    {
        SetModalBoxScript([this, fields, type](CDialog& box) -> INT_PTR {
            shown.clear();
            for (UINT id : {1127u, 1236u, 1079u, 1859u, 1238u, 1425u, 1130u, 1792u, 1788u, 1791u})
                if (box.HasControl(id)) shown.emplace_back(id, box.GetDlgItemText(id).GetString());
            if (type >= 0)
                if (auto* combo = dynamic_cast<CComboBox*>(box.GetDlgItem(CRoofBox::IDC_TYPE))) {
                    combo->SetCurSel(type);
                    box.OnControlChange(CRoofBox::IDC_TYPE);
                }
            visible.clear();
            for (UINT id : {1856u, 1855u, 1857u, 1238u, 1859u, 1858u, 1000u, 1001u, 1002u})
                if (CWnd* w = box.GetDlgItem(id)) visible.emplace_back(id, w->IsWindowVisible());
            for (const auto& [id, text] : fields) box.SetDlgItemText(id, text);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
    }
    std::string Shown(UINT id)
    {
        for (const auto& [i, text] : shown)
            if (i == id) return text;
        return "(none)";
    }
    int Visible(UINT id)
    {
        for (const auto& [i, v] : visible)
            if (i == id) return v ? 1 : 0;
        return -1;
    }
    void Type2D(const char* text)
    {
        CPoint2DBox* box = GetPoint2DBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPoint2DBox::IDC_POINT_TEXT, text);
        box->ClickDlgButton(IDOK);
    }
    std::vector<std::pair<UINT, std::string>> shown;
    std::vector<std::pair<UINT, bool>> visible;
};

}  // namespace

TEST_F(RoofButtons, TheDialogMatchesItsTemplate)
{
    CRoofBox box;
    ExpectMatchesTemplate(box, "Roof",
                          {1854, 1127, 1236, 1079, 1859, 1238, 1425, 1130, 1792, 1788, 1791, 1793, 1856, 1855, 1857, 1858});
    CRoofBox2 portal;
    ExpectMatchesTemplate(portal, "Roof", {1000, 1127, 1236, 1238, 1425, 1079, 1839, 1789, 1061, 1793, 1791});
}

TEST_F(RoofButtons, ThePortalRoofIsOneUndoStepAndTheDialogKeepsTheExchange)
{
    const int roofs = Count("CSmartRoof"), surfaces = Count("CFreeSurface");
    const int steps = doc->GetUndo()->GetNumSteps();
    Answer({{1127, "12000"}, {1236, "8000"}});
    Page()->Press(CArchitectBox::IDC_PORTAL_ROOF);
    EXPECT_EQ(Shown(1127), "8000");
    EXPECT_EQ(Shown(1236), "10000");
    EXPECT_EQ(doc->m_UndoCollecting, 0);
    EXPECT_EQ(Count("CSmartRoof"), roofs + 1);
    EXPECT_EQ(Count("CFreeSurface"), surfaces + 5);  // four portal edges and the ridge
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    EXPECT_EQ(GetRoofBox2()->m_LastRoof->GetFacetCount(), 4);
    // The next opening shows the exchanged width and length.
    Answer({});
    Page()->Press(CArchitectBox::IDC_PORTAL_ROOF);
    EXPECT_EQ(Shown(1127), "8000");
    EXPECT_EQ(Shown(1236), "12000");
    doc->GetUndo()->Undo();
    doc->GetUndo()->Undo();
    EXPECT_EQ(Count("CSmartRoof"), roofs);
    EXPECT_EQ(Count("CFreeSurface"), surfaces);
}

TEST_F(RoofButtons, EachRoofIsOneUndoStepAndTheTypeShowsItsFields)
{
    struct Case {
        const char* what;
        int type;
        int facets;
        int mansardShown;
    };
    const Case cases[] = {
        {"gable", 0, 2, 0},
        {"mansard", 1, 4, 1},
    };
    for (const Case& c : cases) {
        const int roofs = Count("CSmartRoof"), walls = Count("CSmartWall");
        const int steps = doc->GetUndo()->GetNumSteps();
        Answer({}, c.type);
        Page()->Press(CArchitectBox::IDC_ROOF);
        EXPECT_EQ(Visible(1856), 1 - c.mansardShown) << c.what;
        for (UINT id : {1855u, 1857u, 1238u, 1859u, 1858u}) EXPECT_EQ(Visible(id), c.mansardShown) << c.what << " " << id;
        EXPECT_EQ(doc->m_UndoCollecting, 0) << c.what;
        ASSERT_EQ(Count("CSmartRoof"), roofs + 1) << c.what;
        EXPECT_EQ(Count("CSmartWall"), walls + 2) << c.what;
        EXPECT_EQ(GetRoofBox()->m_LastRoof->GetFacetCount(), c.facets) << c.what;
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1) << c.what;
        // The outer slopes wear the roof material.
        EXPECT_NE(doc->FindMaterial("Roof", 1), nullptr) << c.what;
        doc->GetUndo()->Undo();
        EXPECT_EQ(Count("CSmartRoof"), roofs) << c.what;
        EXPECT_EQ(Count("CSmartWall"), walls) << c.what;
    }
}

TEST_F(RoofButtons, TheDialogShowsItsLastValuesAndARefusedAngleLeavesNoStep)
{
    // Reopened on the mansard, the dialog still shows its texts (choosing
    // the type in the combo reads the edits back).
    Answer({}, 1);
    Page()->Press(CArchitectBox::IDC_ROOF);
    Answer({});
    Page()->Press(CArchitectBox::IDC_ROOF);
    EXPECT_EQ(Shown(1238), "2500");
    EXPECT_EQ(Visible(1238), 1);
    Answer({}, 0);
    Page()->Press(CArchitectBox::IDC_ROOF);
    DropRoofBoxes();
    Answer({{1127, "5000"}, {1236, "7000"}, {1791, "3000"}});
    Page()->Press(CArchitectBox::IDC_ROOF);
    EXPECT_EQ(Shown(1127), "6000");  // the program's first values
    EXPECT_EQ(Shown(1236), "8000");
    EXPECT_EQ(Shown(1079), "60");
    EXPECT_EQ(Shown(1791), "2700");
    MessageCapture sink;
    const int steps = doc->GetUndo()->GetNumSteps();
    const int roofs = Count("CSmartRoof");
    Answer({{1079, "90"}});
    Page()->Press(CArchitectBox::IDC_ROOF);
    EXPECT_EQ(Shown(1127), "5000");
    EXPECT_EQ(Shown(1236), "7000");
    EXPECT_EQ(Shown(1791), "3000");
    EXPECT_TRUE(sink.Saw("angle<=0"));
    EXPECT_EQ(Count("CSmartRoof"), roofs);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps);
    EXPECT_EQ(doc->m_UndoCollecting, 0);
}

TEST_F(RoofButtons, TheRoofByPointsLaysAPlanePerCornerAndChecksTheFirstOnce)
{
    CRoof3Box box;
    ExpectMatchesTemplate(box, "Свойства крыши", {1000, 1863, 1791, 1109});
    MessageCapture sink;
    const int steps = doc->GetUndo()->GetNumSteps();
    Answer({{1863, "30"}, {1791, "3000"}});
    Page()->Press(CArchitectBox::IDC_ROOF_BY_POINTS);
    EXPECT_EQ(Shown(1791), "2700");
    EXPECT_FALSE(GetRoof3Box()->GetDlgItem(CRoof3Box::IDC_OFFSET)->IsWindowEnabled());
    // The top, the first eave corner, that corner again (zero width, once),
    // then two more corners.
    for (const char* p : {"3000 2000", "0 0", "0 0", "6000 0", "6000 4000"}) Type2D(p);
    EXPECT_EQ(sink.texts.size(), 1u);
    EXPECT_TRUE(sink.Saw("Ширина крыши=0"));
    const CRoofByPoints& r = RoofByPointsState();
    EXPECT_EQ(r.m_Planes, 2);
    EXPECT_DOUBLE_EQ(r.m_Height, 3000);
    ASSERT_NE(r.m_Group, nullptr);
    EXPECT_EQ(r.m_Group->GetNumElements(), 3);
    EXPECT_EQ(Count("CFreeSurface"), 1);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 2);
    EXPECT_EQ(doc->m_UndoCollecting, 0);
}

TEST_F(RoofButtons, ADormerIsEditedFromItsDialogAsOneUndoStep)
{
    CDormerDataBox box;
    ExpectMatchesTemplate(box, "Люкарна",
                          {1000, 1001, 1002, 1862, 1127, 1870, 1238, 1079, 1865, 1866, 1867, 1868, 1869, 1030});
    // A gable roof from the button, a dormer of the second kind on its
    // first slope (as the placement command makes it).
    Answer({});
    Page()->Press(CArchitectBox::IDC_ROOF);
    CRoofBox* roofBox = GetRoofBox();
    CSmartRoof* roof = roofBox->m_LastRoof;
    ASSERT_NE(roof, nullptr);
    CDormerValues v;
    auto owned = std::make_unique<CSmartDormer>();
    CSmartDormer* dormer = owned.get();
    dormer->m_pDoc = doc;
    // A point of the slope (60 degrees, the outer face 120 above the eaves
    // line): a dormer placed beside the slope is refused.
    const CPoint3d onSlope(1500, 4000, (1470 + std::sin(M_PI / 3) * 1500) / 0.5);
    ASSERT_TRUE(dormer->Init(onSlope, roof->FindFacetPrim(roofBox->m_LastSlab, 0x10002), 0x10002, v));
    ASSERT_TRUE(dormer->Build(false));
    ASSERT_EQ(doc->AddFigure(owned.release(), 0), 0);
    const int figures = doc->GetNumFigure(1);
    const int steps = doc->GetUndo()->GetNumSteps();
    // Properties: the dialog shows the dormer's values; a narrower front
    // rebuilds it in place.
    MessageCapture sink;
    Answer({{1127, "2000"}});
    dormer->EditProperties();
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
    EXPECT_EQ(Shown(1127), "2500");
    // The second kind's picture only.
    EXPECT_EQ(Visible(1000), 0);
    EXPECT_EQ(Visible(1001), 1);
    EXPECT_EQ(Visible(1002), 0);
    EXPECT_DOUBLE_EQ(dormer->m_Width, 2000);
    EXPECT_NEAR(dormer->m_P[1].DistanceTo(dormer->m_P[2]), 2000, 1e-6);
    EXPECT_EQ(doc->GetNumFigure(1), figures);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    EXPECT_EQ(doc->m_UndoCollecting, 0);
    // Undone, the dormer is the one it was, with its parts, not a plain
    // group of copies.
    const DWORD id = dormer->m_ID;
    doc->GetUndo()->Undo();
    auto* back = dynamic_cast<CSmartDormer*>(doc->GetFigure(CPartID(), id));
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(back->m_Width, 2500);
    EXPECT_NEAR(back->m_P[1].DistanceTo(back->m_P[2]), 2500, 1e-6);
    EXPECT_NE(back->GetRoofSolid(), nullptr);
    EXPECT_EQ(doc->GetNumFigure(1), figures);
}

namespace {

MSG Input(UINT message, int x, int y, UINT wParam = 0)
{
    MSG m;
    m.message = message;
    m.wParam = wParam;
    m.pt = CPoint(x, y);
    return m;
}

}  // namespace

TEST_F(RoofButtons, ADormerIsPlacedByDraggingItOverAFacetAndIsOneUndoStep)
{
    // The plan from above, 12.5 to a pixel: client (x, y) is the world
    // point (-1000 + 12.5 x, 7000 - 12.5 y). A gable roof 6000 by 6000 with
    // its ridge along Y at x 3000.
    Answer({{1236, "6000"}});
    Page()->Press(CArchitectBox::IDC_ROOF);
    ASSERT_NE(GetRoofBox()->m_LastRoof, nullptr);
    view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
    view->SetViewBox(-1000, 9000, -500, 7000);
    view->CaptureMatrices(-20000, 200000);
    // Drawn shaded, the slab is picked by its face nearest the eye.
    GetRoofBox()->m_LastSlab->SetRenderMode(3);
    const int steps = doc->GetUndo()->GetNumSteps();
    const int dormers = Count("CSmartDormer");
    // The dormer's dialog as it stands (the second kind), then the window
    // dialog with its first sizes.
    std::vector<UINT> asked;
    SetModalBoxScript([&asked](CDialog& box) -> INT_PTR {
        asked.push_back(box.GetTemplateId());
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    MessageCapture sink;
    Page()->Press(CArchitectBox::IDC_DORMER);
    // The roof slab at (1500, 3000); then pressed there on the slope,
    // dragged 800 along the eaves to (1500, 3800) and released.
    Click(200, 320);
    PostInputMessage(view, Input(WM_LBUTTONDOWN, 200, 320, MK_LBUTTON));
    PostInputMessage(view, Input(WM_MOUSEMOVE, 200, 288, MK_LBUTTON));
    PostInputMessage(view, Input(WM_MOUSEMOVE, 200, 256, MK_LBUTTON));
    PostInputMessage(view, Input(WM_LBUTTONUP, 200, 256));
    PumpWaitingMessages();
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
    EXPECT_EQ(asked, (std::vector<UINT>{CDormerDataBox::IDD, 606}));
    ASSERT_EQ(Count("CSmartDormer"), dormers + 1);
    CSmartDormer* dormer = nullptr;
    for (int i = 0; i < doc->GetNumFigure(1); ++i)
        if (auto* d = dynamic_cast<CSmartDormer*>(doc->Get_Figure_by_index(i))) dormer = d;
    ASSERT_NE(dormer, nullptr);
    // The placed dormer is its parts: its outline is neither drawn nor picked.
    EXPECT_EQ(dormer->m_Shown, 0);
    EXPECT_GE(dormer->DistanceInView(dormer->m_P[0], view), 1e15);
    EXPECT_NEAR(dormer->m_P[0].x, 1500, 12.5);
    EXPECT_NEAR(dormer->m_P[0].y, 3800, 12.5);
    // On the slope's outer face: 120 out from the eaves line's plane at 60
    // degrees, its eaves at z 2700.
    EXPECT_NEAR(-std::sin(M_PI / 3) * dormer->m_P[0].x + 0.5 * (dormer->m_P[0].z - 2700), 120, 1e-6);
    CSolid* wall = dormer->GetWallSolid();
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(static_cast<CParamFunction*>(wall->GetFunction(wall->GetNumFunctions() - 1))->m_Code,
              DWORD(kStepWindowInWall));
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    EXPECT_EQ(doc->m_UndoCollecting, 0);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Count("CSmartDormer"), dormers);
}

// "Двигать" with a dormer selected frames it; a drag in the plan moves it
// across the slope, off the roof's plane. Let go, it goes back onto its
// facet, and the move and the re-seating are one undo step.
TEST_F(RoofButtons, ADormerDraggedInItsFrameGoesBackOntoItsSlope)
{
    // The plan from above, 12.5 to a pixel: client (x, y) is the world
    // point (-1000 + 12.5 x, 7000 - 12.5 y). A gable roof 6000 by 6000 with
    // its ridge along Y at x 3000.
    Answer({{1236, "6000"}});
    Page()->Press(CArchitectBox::IDC_ROOF);
    CRoofBox* roofBox = GetRoofBox();
    ASSERT_NE(roofBox->m_LastRoof, nullptr);
    view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
    view->SetViewBox(-1000, 9000, -500, 7000);
    view->CaptureMatrices(-20000, 200000);
    // On the first slope's outer face: 120 out from the eaves line's plane
    // at 60 degrees, its eaves at z 2700.
    auto offSlope = [](const CPoint3d& p) { return -std::sin(M_PI / 3) * p.x + 0.5 * (p.z - 2700) - 120; };
    CDormerValues v;
    auto owned = std::make_unique<CSmartDormer>();
    CSmartDormer* dormer = owned.get();
    dormer->m_pDoc = doc;
    const CPoint3d onSlope(1500, 3000, (1470 + std::sin(M_PI / 3) * 1500) / 0.5);
    ASSERT_TRUE(dormer->Init(onSlope, roofBox->m_LastRoof->FindFacetPrim(roofBox->m_LastSlab, 0x10002), 0x10002, v));
    ASSERT_TRUE(dormer->Build(false));
    ASSERT_EQ(doc->AddFigure(owned.release(), 0), 0);
    const CPoint3d before = dormer->m_P[0];
    ASSERT_NEAR(offSlope(before), 0, 1e-6);
    const int steps = doc->GetUndo()->GetNumSteps();

    MessageCapture sink;
    ASSERT_EQ(doc->m_Selection.AddFigure(dormer), 0);
    app->GetMainFrame()->SendCommand(cmd::kMoveDrag);
    ASSERT_NE(GetMoveFrame3d(doc), nullptr);
    // Pressed over the dormer, dragged 200 down the slope in the plan.
    view->OnLButtonDown(MK_LBUTTON, CPoint(200, 320));
    for (int x : {204, 208, 212, 216}) view->OnMouseMove(MK_LBUTTON, CPoint(x, 320));
    view->OnLButtonUp(0, CPoint(216, 320));
    for (const std::string& t : sink.texts) ADD_FAILURE() << t;
    // Back along the slope's normal (-sin 60, 0, cos 60): of the 200 across,
    // 200 sin^2 60 = 150 goes back, and the anchor rises 200 sin 60 cos 60.
    EXPECT_NEAR(offSlope(dormer->m_P[0]), 0, 1e-6);
    EXPECT_NEAR(dormer->m_P[0].x, before.x + 50, 1e-6);
    EXPECT_NEAR(dormer->m_P[0].y, before.y, 1e-6);
    EXPECT_NEAR(dormer->m_P[0].z, before.z + 200 * std::sin(M_PI / 3) * 0.5, 1e-6);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    EXPECT_EQ(doc->m_UndoCollecting, 0);
    doc->end_scan();

    const DWORD id = dormer->m_ID;
    doc->GetUndo()->Undo();
    auto* back = dynamic_cast<CSmartDormer*>(doc->GetFigure(CPartID(), id));
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->m_P[0].DistanceTo(before), 0, 1e-6);
}

