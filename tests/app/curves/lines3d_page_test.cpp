// The 3D-lines page in the running program without a display: its buttons,
// pictures and tips, the point and curve commands it starts (each result one
// undo step, changed figures recorded before the change), the hidden test
// commands, the knot box of the space pages on a net, and the mesh face
// command with the mesh saved and read back. The client pixel (x, y) is the
// world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/MoveKnotsBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/curves/KnotMarkers.h"
#include "app/curves/Lines3DCommands.h"
#include "app/curves/Lines3DPage.h"
#include "curves/figures/apoint3d.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "platform/picture_button.h"
#include "platform/resources.h"
#include "surfaces/mesh.h"
#include "surfaces/net.h"
#include "view3d/window/View3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class Lines3DPage : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        view->UpdatePickTolerance();
        page = GetLine3DModellPage();
        ASSERT_NE(page, nullptr);
        page->Activate();
        ASSERT_NE(page->GetBox()->GetSafeHwnd(), nullptr);
    }
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        for (int mode : {1, 2, 3})
            if (CMoveKnotsBox* box = GetSpaceKnotsBox(mode)) box->OnCancel();
        if (CPlaneBox* box = GetPlaneBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        if (CDirMoveBox* box = GetDirMoveBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    int Figures() { return static_cast<int>(doc->m_Figures.GetSize()); }
    CFigure* Last() { return Figures() ? static_cast<CFigure*>(doc->m_Figures[Figures() - 1]) : nullptr; }
    void Undo() { doc->GetUndo()->Undo(); }
    void TypePlane(const char* text)
    {
        CPlaneBox* box = GetPlaneBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, text);
        box->ClickDlgButton(IDOK);
    }
    // Answers the next modal box with the text in its first edit.
    void AnswerBoxes(const char* text, UINT edit)
    {
        answer = text;
        SetModalBoxScript([this, edit](CDialog& box) -> INT_PTR {
            asked.push_back(box.GetDlgItemText(edit).GetString());
            box.SetDlgItemText(edit, answer.c_str());
            box.ClickDlgButton(IDOK);
            return IDOK;
        });
    }
    // A click at the world point (x, y) of the plan.
    void ClickAt(double x, double y, UINT keys = 0)
    {
        Click(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(600 - y)), keys);
    }
    static void ExpectPoint(const CPoint3d& p, const CPoint3d& q, const std::string& what, double tol = 1e-6)
    {
        EXPECT_NEAR(p.x, q.x, tol) << what;
        EXPECT_NEAR(p.y, q.y, tol) << what;
        EXPECT_NEAR(p.z, q.z, tol) << what;
    }

    CLine3DModellPage* page = nullptr;
    std::string answer;
    std::vector<std::string> asked;
};

}  // namespace

// Every button has its picture and its tip; the buttons of the solid
// commands and of those whose dialogs are not there yet are disabled, the others
// enabled; without a document everything is.
TEST_F(Lines3DPage, ButtonsPicturesAndTips)
{
    // Some document commands want a figure to work on.
    AddLine({CPoint3d(100, 100, 0), CPoint3d(200, 100, 0)});
    EXPECT_EQ(CLine3DModellPage::kPictureCount, 36);
    for (int i = 0; i < CLine3DModellPage::kButtonCount; ++i)
        EXPECT_TRUE(page->GetBox()->HasControl(CLine3DModellPage::kButtons[i].id)) << CLine3DModellPage::kButtons[i].id;
    EXPECT_EQ(CLine3DModellPage::ToolTipText(1032), CString("Surface Modell Page"));
    EXPECT_EQ(CLine3DModellPage::ToolTipText(1007), CString("Создать точку по координатам X, Y, Z"));
    EXPECT_EQ(GetWindowToolTip(page->GetBox()->GetDlgItem(1646)), CString("Построить прямую по 2-м полярным углам"));
    EXPECT_EQ(CLine3DModellPage::ToolTipText(1622), CString("Пересечение тела поверхностью"));
    // "Params" waits for a surface.
    EXPECT_FALSE(page->IsButtonEnabled(1033));
    for (UINT id : {1622u, 1203u, 1224u, 1513u, 1216u, 1217u, 1218u, 1197u, 1196u, 1007u, 1641u, 1193u, 1627u, 1042u, 1360u, 1230u, 1133u, 1309u, 1359u, 1477u, 1542u, 1219u, 1646u,
                    1105u, 1129u, 1032u, 1130u, 1030u, 1101u, 1108u, 1118u, 1424u, 1134u, 1031u, 1117u, 1034u, 1107u})
        EXPECT_TRUE(page->IsButtonEnabled(id)) << id;
    page->UpdateButtons();
    EXPECT_FALSE(page->GetBox()->GetDlgItem(1033)->IsWindowEnabled());
    EXPECT_TRUE(page->GetBox()->GetDlgItem(1360)->IsWindowEnabled());
    EXPECT_FALSE(page->GetBox()->GetDlgItem(1035)->IsWindowVisible());
    // A second activation loads nothing again.
    EXPECT_EQ(page->Activate(), 0);
}

// Two-point lines: each pair of points is one polyline and one undo step,
// and the box asks for the next first point; Repeat presses the button again.
TEST_F(Lines3DPage, TwoPointLinesAndRepeat)
{
    const int before = Steps();
    page->Press(1360);
    TypePoint("0 0 0");
    TypePoint("100 50 20");
    auto* line = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->np(), 2);
    ExpectPoint(*line->GetPoint(1), CPoint3d(100, 50, 20), "second point");
    EXPECT_EQ(Steps(), before + 1);
    ASSERT_TRUE(GetPoint3dBox()->IsWindowVisible());
    doc->end_scan();
    HidePoint3dBox();
    EXPECT_TRUE(doc->CanRepeat());
    doc->RunRepeat();
    EXPECT_TRUE(GetPoint3dBox()->IsWindowVisible());
    EXPECT_EQ(page->m_LastButton, 1360u);
}

// The line where two planes meet runs along their common direction through
// the point nearest the middle of the view; the polar line leaves its point
// at the typed angles with length 100; the line perpendicular to a plane
// stands on its foot.
TEST_F(Lines3DPage, LinesFromPlanesAndAngles)
{
    page->Press(1359);
    TypePlane("1 0 0 -50");
    TypePlane("0 1 0 -20");
    auto* meet = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(meet, nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(meet->GetPoint(i)->x, 50, 1e-9);
        EXPECT_NEAR(meet->GetPoint(i)->y, 20, 1e-9);
    }
    // Three view units (a thirteenth of the 800 wide view) each way.
    EXPECT_NEAR(std::fabs(meet->GetPoint(1)->z - meet->GetPoint(0)->z), 6 * 800 / 13.0, 1e-6);

    AnswerBoxes("30 45", CValueBox::IDC_VALUE);
    page->Press(1646);
    TypePoint("10 0 0");
    auto* polar = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(polar, nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "30 45");
    const double c = std::cos(M_PI / 4);
    ExpectPoint(*polar->GetPoint(1), CPoint3d(10 + 100 * std::cos(M_PI / 6) * c, 100 * 0.5 * c, 100 * std::sin(M_PI / 4)),
                "polar end", 1e-9);
    AnswerBoxes("30", CValueBox::IDC_VALUE);
    page->Press(1646);
    TypePoint("0 0 0");
    polar = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(polar, nullptr);
    EXPECT_NEAR(polar->GetPoint(1)->z, 0, 1e-9) << "a missing angle is 0";

    // Point by coordinates: the box offers "50 50 0" the first time; a
    // named parameter stands for its value.
    ASSERT_NE(doc->AddParamValue("H", 70.0), nullptr);
    AnswerBoxes("10 20 H", CValueBox::IDC_VALUE);
    page->Press(1007);
    auto* typed = dynamic_cast<CAPoint3d*>(Last());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(asked.back(), "50 50 0");
    ExpectPoint(typed->m_Point, CPoint3d(10, 20, 70), "typed point");

    page->Press(1219);
    TypePoint("5 5 40");
    TypePlane("0 0 1 -10");
    auto* normal = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(normal, nullptr);
    const CPoint3d mid = (*normal->GetPoint(0) + *normal->GetPoint(1)) * 0.5;
    ExpectPoint(mid, CPoint3d(5, 5, 10), "foot");
}

// Two splines that cross give a point; a line crossing a plane gives its
// crossing points, one undo step for all.
TEST_F(Lines3DPage, PointsOfCrossings)
{
    const CPoint3d a[] = {CPoint3d(100, 100, 0), CPoint3d(300, 300, 0), CPoint3d(500, 500, 0)};
    const CPoint3d b[] = {CPoint3d(100, 500, 0), CPoint3d(300, 300, 0), CPoint3d(500, 100, 0)};
    auto* s1 = new CCubSpline(a, 3);
    auto* s2 = new CCubSpline(b, 3);
    ASSERT_EQ(doc->AddFigure(s1), 0);
    ASSERT_EQ(doc->AddFigure(s2), 0);
    const int before = Steps();
    page->Press(1627);
    ClickAt(150, 150);
    ClickAt(150, 450);
    auto* p = dynamic_cast<CAPoint3d*>(Last());
    ASSERT_NE(p, nullptr);
    ExpectPoint(p->m_Point, CPoint3d(300, 300, 0), "crossing", 1e-3);
    EXPECT_EQ(Steps(), before + 1);

    // A zigzag crosses x = 250 three times.
    CLineFig* zig = AddLine({CPoint3d(100, 100, 0), CPoint3d(400, 200, 0), CPoint3d(100, 300, 0), CPoint3d(400, 400, 0)});
    const int figures = Figures();
    page->Press(1193);
    ClickAt(250, 150);
    TypePlane("1 0 0 -250");
    EXPECT_EQ(Figures(), figures + 3);
    EXPECT_EQ(Steps(), before + 2);
    Undo();
    EXPECT_EQ(Figures(), figures);
    (void)zig;
}

// Editing: the cut by a plane keeps the clicked side, the picked extend
// lengthens the end nearer the click, z = 0 flattens and reverse turns the
// line round; each is one undo step that puts the line back.
TEST_F(Lines3DPage, CutExtendFlattenReverse)
{
    CLineFig* line = AddLine({CPoint3d(100, 300, 0), CPoint3d(500, 300, 0)});
    page->Press(1032);
    ClickAt(200, 300);
    TypePlane("1 0 0 -300");
    ClickAt(150, 300);
    ASSERT_EQ(line->np(), 2);
    ExpectPoint(*line->GetPoint(0), CPoint3d(100, 300, 0), "kept start");
    ExpectPoint(*line->GetPoint(1), CPoint3d(300, 300, 0), "cut end");

    AnswerBoxes("50", CDistBox::IDC_TEXT);
    page->Press(1130);
    ClickAt(280, 300);
    ExpectPoint(*line->GetPoint(1), CPoint3d(350, 300, 0), "extended end");
    ExpectPoint(*line->GetPoint(0), CPoint3d(100, 300, 0), "other end stays");
    const DWORD id = line->m_ID;
    Undo();
    line = dynamic_cast<CLineFig*>(doc->GetFigure(CPartID(), id));
    ASSERT_NE(line, nullptr);
    ExpectPoint(*line->GetPoint(1), CPoint3d(300, 300, 0), "undone");

    CLineFig* raised = AddLine({CPoint3d(100, 100, 30), CPoint3d(300, 100, 40), CPoint3d(300, 200, 50)});
    const DWORD raisedId = raised->m_ID;
    page->Press(1034);
    ClickAt(200, 100);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(raised->GetPoint(i)->z, 0.0);
    Undo();
    raised = dynamic_cast<CLineFig*>(doc->GetFigure(CPartID(), raisedId));
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->GetPoint(2)->z, 50.0);

    page->Press(1107);
    ClickAt(300, 150);
    ExpectPoint(*raised->GetPoint(0), CPoint3d(300, 200, 50), "reversed start");
}

// The hidden test commands add their rays and points as one undo step each.
TEST_F(Lines3DPage, RaysAndPointsAreOneUndoStepEach)
{
    const int figures = Figures();
    const int steps = Steps();
    page->Press(1035);
    EXPECT_EQ(Figures(), figures + 4 + 400);
    EXPECT_EQ(Steps(), steps + 1);
    page->Press(1036);
    EXPECT_EQ(Figures(), figures + 404 + 441);
    EXPECT_EQ(Steps(), steps + 2);
    Undo();
    EXPECT_EQ(Figures(), figures + 404);
    Undo();
    EXPECT_EQ(Figures(), figures);
}

// The knot box of the space pages on a net: a rectangle drawn twice over
// a node gathers it once with one marker, a Ctrl rectangle takes it out;
// a move by a vector is one undo step that moves the gathered nodes.
TEST_F(Lines3DPage, KnotBoxGathersAndMovesNetNodes)
{
    auto* net = new CNet(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) net->P(j, i)->P = CPoint3d(100 + 100 * j, 100 + 100 * i, 0);
    net->RecomputeNormals();
    ASSERT_EQ(doc->AddFigure(net), 0);
    ShowSpaceKnotsBox(CMoveKnotsBox::MODE_MOVE, kSpaceKnotsMask);
    CMoveKnotsBox* box = GetSpaceKnotsBox(CMoveKnotsBox::MODE_MOVE);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_3D, 1);
    auto band = [&](double x0, double y0, double x1, double y1, UINT keys) {
        view->OnLButtonDown(MK_LBUTTON | keys, CPoint(static_cast<int>(x0), static_cast<int>(600 - y0)));
        view->OnMouseMove(MK_LBUTTON | keys, CPoint(static_cast<int>(x1), static_cast<int>(600 - y1)));
        view->OnLButtonUp(keys, CPoint(static_cast<int>(x1), static_cast<int>(600 - y1)));
    };
    band(180, 180, 220, 220, 0);
    band(170, 170, 230, 230, 0);
    EXPECT_EQ(box->KnotCount(), 1);
    EXPECT_EQ(view->m_TempKnots.size(), 1u);
    band(170, 170, 230, 230, MK_CONTROL);
    EXPECT_EQ(box->KnotCount(), 0);
    EXPECT_EQ(view->m_TempKnots.size(), 0u);
    band(180, 80, 320, 220, 0);
    EXPECT_EQ(box->KnotCount(), 4);

    const int steps = Steps();
    box->OnOK();
    CDirMoveBox* move = GetDirMoveBox();
    ASSERT_NE(move, nullptr);
    ASSERT_TRUE(move->IsWindowVisible());
    move->SetDlgItemText(CDirMoveBox::IDC_LENGTH_X, "0");
    move->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Y, "0");
    move->SetDlgItemText(CDirMoveBox::IDC_LENGTH_Z, "25");
    move->ClickDlgButton(IDOK);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(net->P(1, 1)->P.z, 25.0);
    EXPECT_EQ(net->P(2, 0)->P.z, 25.0);
    EXPECT_EQ(net->P(0, 0)->P.z, 0.0);
    EXPECT_EQ(box->KnotCount(), 0);
    const DWORD netId = net->m_ID;
    Undo();
    auto* back = dynamic_cast<CNet*>(doc->GetFigure(CPartID(), netId));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->P(1, 1)->P.z, 0.0);
}

// "Грань": the first segment of the picked line swept from the start point
// to the end point is a mesh of one quadrilateral, one undo step; the mesh
// is saved with its geometry and read back whole.
TEST_F(Lines3DPage, MeshFaceIsSavedWhole)
{
    AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0), CPoint3d(300, 500, 0)});
    const int steps = Steps();
    app->GetMainFrame()->SendCommand(cmd::kMeshFace);
    ClickAt(200, 300);
    TypePoint("0 0 0");
    TypePoint("0 0 80");
    auto* mesh = dynamic_cast<CMesh3D*>(Last());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(mesh->m_Vertices.size(), 4u);
    ExpectPoint(mesh->m_Vertices[2].Position(), CPoint3d(300, 300, 80), "swept corner", 1e-4);

    const std::string path = (dir / "mesh.wrk").string();
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.c_str()));
    auto* back = dynamic_cast<CMesh3D*>(loaded.GetFigure(CPartID(), mesh->m_ID));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->m_Faces.size(), 2u);
    ExpectPoint(back->m_Vertices[2].Position(), CPoint3d(300, 300, 80), "read back", 1e-4);
    const DWORD meshId = mesh->m_ID;
    Undo();
    EXPECT_EQ(doc->GetFigure(CPartID(), meshId), nullptr);
}

// The tangent of a spline at the point nearest to the typed one, a view
// unit each way; a node of a curve moved to a typed point (recorded before
// the change); a polyline unbent at a fillet becomes a new figure.
TEST_F(Lines3DPage, TangentNodeAndStraighten)
{
    const CPoint3d pts[] = {CPoint3d(100, 300, 0), CPoint3d(300, 300, 0), CPoint3d(500, 300, 0)};
    auto* spline = new CCubSpline(pts, 3);
    ASSERT_EQ(doc->AddFigure(spline), 0);
    page->Press(1542);
    TypePoint("300 350 0");
    ClickAt(250, 300);
    auto* tangent = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(tangent, nullptr);
    const double unit = 800 / 13.0;
    ExpectPoint((*tangent->GetPoint(0) + *tangent->GetPoint(1)) * 0.5, CPoint3d(300, 300, 0), "touch point", 1e-3);
    EXPECT_NEAR(tangent->GetPoint(0)->DistanceTo(*tangent->GetPoint(1)), 2 * unit, 1e-3);
    EXPECT_NEAR(tangent->GetPoint(0)->y, 300, 1e-3);

    CLineFig* line = AddLine({CPoint3d(100, 100, 0), CPoint3d(300, 100, 0), CPoint3d(300, 200, 0)});
    const int steps = Steps();
    page->Press(1118);
    ClickAt(300, 100);
    ASSERT_TRUE(GetPoint3dBox()->IsWindowVisible());
    TypePoint("320 80 15");
    ExpectPoint(*line->GetPoint(1), CPoint3d(320, 80, 15), "moved node");
    EXPECT_EQ(Steps(), steps + 1);
    doc->end_scan();

    CSelectPrim corner(line);
    corner.Kind = 30;
    corner.Index = 1;
    ASSERT_EQ(line->MakeFillet("10", &corner), 0);
    ASSERT_EQ(line->m_Fillets.GetSize(), 1);
    const int figures = Figures();
    page->Press(1477);
    // A click at the rounded corner picks its fillet.
    ClickAt(line->GetPoint(1)->x - 3, line->GetPoint(1)->y + 3);
    EXPECT_EQ(Figures(), figures + 1);
    auto* straight = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(straight, nullptr);
    EXPECT_NE(straight, line);
    EXPECT_EQ(straight->m_Fillets.GetSize(), 0);
    EXPECT_EQ(line->m_Fillets.GetSize(), 1) << "the source keeps its fillet";
}
