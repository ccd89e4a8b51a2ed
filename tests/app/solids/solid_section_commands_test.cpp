// The commands that cut, section and shape solids, driven in the running
// program without a display as the user would: the solid page's cell-point
// edit, bend and bulge, the document's section by a plane, the 3D-lines
// page's solid-surface crossing and row of sections with its coordinate
// table, and the surfaces page's mesh solid, extracted face, unwrap and
// texture. Every change is one undo step; input that gives nothing adds
// nothing. The client pixel (x, y) is the world point (x, 600 - y, 0).
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/LineBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/curves/Lines3DPage.h"
#include "app/solids/SolidPage.h"
#include "app/solids/SolidSectionCommands.h"
#include "app/surfaces/SurfaceCommands.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/message_capture.h"
#include "surfaces/freesurf.h"
#include "surfaces/net.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives the commands through the page buttons and the main frame, then inspects the document. A
// test puts its own figures in with AddFigure, which leaves the undo count alone, starts a
// command, clicks in the plan view and answers the box that opens. Figure and step counts are read
// shortly before the command, so the expectations are differences and not totals. After an undo
// the solids are looked up again in the document's list instead of through an older pointer.
// Scripts and boxes are reached through global functions and can outlast a test, so TearDown
// resets them.
class SolidSections : public AppViewTest {
protected:
    // The base set-up has to come first, since the view used on the next line belongs to the base
    // fixture.
    void SetUp() override
    {
        AppViewTest::SetUp();
        view->UpdatePickTolerance();
    }
    // The scripts installed by the tests hold references to locals of the test body, which are
    // gone by now, so they are dropped before anything else can call them. The plane and line
    // boxes are hidden because TypePlane takes a visible box as proof that the command opened it;
    // one left open would let a later test pass wrongly. Either box may be missing or have no
    // window yet, hence the double check.
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        SetSectionTablePathAsker(nullptr);
        if (CPlaneBox* box = GetPlaneBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        if (CLineBox* box = GetLineBox(); box && box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
        AppViewTest::TearDown();
    }
    int Steps() { return doc->GetUndo()->GetNumSteps(); }
    int Figures() { return static_cast<int>(doc->m_Figures.GetSize()); }
    // Gives null for an empty document. The tests read it right after a command to get the figure
    // just added, which relies on new figures going to the end of the list.
    CFigure* Last() { return Figures() ? static_cast<CFigure*>(doc->m_Figures[Figures() - 1]) : nullptr; }
    // Turns a world point of the plan into the client pixel that shows it, rounded to the nearest
    // whole pixel: (100, 50) becomes pixel (100, 550).
    void ClickAt(double x, double y) { Click(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(600 - y))); }
    CSolidPage* SolidPage() { return dynamic_cast<CSolidPage*>(app->GetMainFrame()->m_wndTabBar.GetPage(3)); }
    // Makes a cube whose three edges share one parameter, so a single size serves length, width
    // and height. The cube reaches from the corner towards larger x, y and z.
    CSolid* AddBlock(double size, CPoint3d corner = CPoint3d())
    {
        auto* solid = new CSolid;
        CParametr d(0, "d", size, FormatString("%g", size));
        EXPECT_EQ(solid->CreateBlock(&corner, &d, &d, &d, 0), 0);
        EXPECT_EQ(doc->AddFigure(solid), 0);
        return solid;
    }
    // Makes a box that consists of cells in m_CellFace, the kind of solid that bend, bulge and
    // point editing work on, in contrast to AddBlock, whose solid has surfaces.
    CSolid* AddCellBox(double size)
    {
        auto* solid = new CSolid;
        solid->MakeCellBox(size, size, size);
        EXPECT_EQ(doc->AddFigure(solid), 0);
        return solid;
    }
    // A flat n x n surface over [x0, x1] x [y0, y1] at height z.
    CFreeSurface* AddFlat(double x0, double x1, double y0, double y1, double z, int n = 3)
    {
        auto* s = new CFreeSurface;
        s->Create(n, n);
        // Index i runs along x and j along y. With n = 3 and a range of 0 to 100 the nodes fall at
        // 0, 50 and 100; n must be at least 2, since the step divides by n - 1.
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                s->GetNodeAt(i, j)->SetPoint(
                    CPoint3d(x0 + (x1 - x0) * i / (n - 1), y0 + (y1 - y0) * j / (n - 1), z));
        // The nodes were moved one by one, so the surface is rebuilt from them before the document
        // gets it.
        s->Rebuild(1);
        EXPECT_EQ(doc->AddFigure(s), 0);
        return s;
    }
    // The text holds the four coefficients of ax + by + cz + d = 0, so "0 0 1 -25" is the plane z
    // = 25. A failed ASSERT here leaves this helper alone; the calling test carries on with its
    // next line.
    void TypePlane(const char* text)
    {
        CPlaneBox* box = GetPlaneBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPlaneBox::IDC_COEFFICIENTS, text);
        box->ClickDlgButton(IDOK);
    }
    // Collects the figures of one class in document order, so front() is the oldest one still
    // present. The cast also accepts classes derived from T.
    template <class T>
    std::vector<T*> All()
    {
        std::vector<T*> out;
        for (int i = 0; i < Figures(); ++i)
            if (auto* f = dynamic_cast<T*>(static_cast<CFigure*>(doc->m_Figures[i]))) out.push_back(f);
        return out;
    }
    static CBoundBox BoxOf(CFigure* f)
    {
        CBoundBox box;
        f->GetBoundBox(box);
        return box;
    }
};

}  // namespace

// ---- Solid page -----------------------------------------------------------------------------

TEST_F(SolidSections, PageButtonsOfTheCellCommandsAreEnabled)
{
    CSolidPage* page = SolidPage();
    ASSERT_NE(page, nullptr);
    // These are the buttons for editing a cell point, bending, bulging and adding a plane, which
    // the tests below press.
    for (UINT id : {1413u, 1749u, 1751u, 1698u}) {
        CWnd* w = page->GetDlgItem(id);
        ASSERT_NE(w, nullptr) << id;
        EXPECT_TRUE(w->IsWindowEnabled()) << id;
    }
}

TEST_F(SolidSections, EditACellPointMovesThatVertexAsOneUndoStep)
{
    CSolid* mesh = AddCellBox(100);
    const int steps = Steps();
    SolidPage()->Press(1413);
    EXPECT_EQ(Status(), "Укажите точку курсором мыши, пожалуйста.");
    // In the plan view the point (100, 100) is a corner of the box.
    ClickAt(100, 100);
    CPoint3dBox* box = GetPoint3dBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    TypePoint("130 120 40");
    EXPECT_EQ(Steps(), steps + 1);
    // Counts cell corners that lie at the typed point. At least three faces meet at a corner of a
    // box, yet one match is expected, so the edit moves a single cell's vertex and not the corners
    // of its neighbours.
    int moved = 0;
    for (int i = 0; i < mesh->m_CellFace.GetCellCount(); ++i)
        for (int k = 0; k < 4; ++k)
            if (mesh->m_CellFace.GetCell(i)->GetVertex(k).P.DistanceTo(CPoint3d(130, 120, 40)) < 1e-9) ++moved;
    EXPECT_EQ(moved, 1);
    // The command waits for the next point.
    EXPECT_EQ(doc->work_function, &WorkSolidEditCellPoint);
    // Confirming a vertex where it is records nothing.
    ClickAt(0, 0);
    ASSERT_TRUE(GetPoint3dBox()->IsWindowVisible());
    TypePoint("0 0 0");
    EXPECT_EQ(Steps(), steps + 1);
    // Undo has to bring back the whole cube, which the volume shows: 100 x 100 x 100 = 1e6.
    doc->GetUndo()->Undo();
    auto* back = dynamic_cast<CSolid*>(All<CSolid>().front());
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->GetVolume(0.1), 1e6, 1e-3);
}

TEST_F(SolidSections, BendAndBulgeChangeMeshSolidsOnlyAndRecordOnlyChanges)
{
    MessageCapture sink;
    CSolid* mesh = AddCellBox(100);
    // The guide line for the bend. At x = 200 it has climbed half of its 200 units from y = 300,
    // so the later click at (200, 400) lies exactly on it.
    AddLine({CPoint3d(0, 300, 0), CPoint3d(400, 500, 0)});
    const CBoundBox before = BoxOf(mesh);
    int steps = Steps();
    SolidPage()->Press(1749);
    ClickAt(100, 50);
    ClickAt(200, 400);
    EXPECT_EQ(Steps(), steps + 1);
    CSolid* bent = All<CSolid>().front();
    // Adds up how far the upper x and y limits moved, so the check holds whichever of the two the
    // bend changes.
    EXPECT_GT(std::fabs(BoxOf(bent).YMax - before.YMax) + std::fabs(BoxOf(bent).XMax - before.XMax), 1.0);
    doc->GetUndo()->Undo();
    EXPECT_NEAR(BoxOf(All<CSolid>().front()).XMax, before.XMax, 1e-9);

    // A solid of faces is refused and nothing is recorded.
    AddBlock(50, CPoint3d(500, 0, 0));
    steps = Steps();
    SolidPage()->Press(1749);
    // The block spans x from 500 to 550, so this click hits its corner, well away from the mesh
    // box near the origin.
    ClickAt(550, 0);
    ClickAt(200, 400);
    EXPECT_TRUE(sink.Saw("Изгиб Только для сетки!"));
    EXPECT_EQ(Steps(), steps);

    // Bulge: the cells ride up by the surface's height.
    AddFlat(-50, 150, -50, 150, 7);
    // The surface lies at z = 7 and covers -50 to 150 both ways, so the whole box from 0 to 100 is
    // under its outline. The step count is read again because the undo above may have changed it.
    steps = Steps();
    SolidPage()->Press(1751);
    ClickAt(100, 50);
    ClickAt(20, 20);
    EXPECT_EQ(Steps(), steps + 1);
    // The bottom of the box stood at z = 0, so a lowest height of 7 means that even the bottom
    // cells were lifted by the full height of the surface.
    EXPECT_NEAR(BoxOf(All<CSolid>().front()).ZMin, 7.0, 1e-6);
}

TEST_F(SolidSections, PlaneButtonAddsASquareFaceWhereTheClickMeetsThePlane)
{
    const int figures = Figures(), steps = Steps();
    SolidPage()->Press(1698);
    // The plane is z = 25. The view looks straight down on it, so the click's x and y become the
    // centre of the square and the plane supplies its height.
    TypePlane("0 0 1 -25");
    EXPECT_EQ(Status(), "Введите центральную точку плоскости");
    ClickAt(200, 300);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* solid = dynamic_cast<CSolid*>(Last());
    ASSERT_NE(solid, nullptr);
    ASSERT_EQ(solid->GetSurfaceCount(), 1);
    EXPECT_EQ(solid->m_RenderMode, 0);
    const CBoundBox box = BoxOf(solid);
    EXPECT_NEAR((box.XMin + box.XMax) / 2, 200.0, 1.0);
    EXPECT_NEAR((box.YMin + box.YMax) / 2, 300.0, 1.0);
    EXPECT_NEAR(box.ZMin, 25.0, 1e-6);
    // A square (three thirteenths of the view's width).
    EXPECT_GT(box.XMax - box.XMin, 1.0);
    EXPECT_NEAR(box.XMax - box.XMin, box.YMax - box.YMin, 1e-6);
}

// ---- Section by a plane --------------------------------------------------------------------------

TEST_F(SolidSections, SectionCommandAddsTheContourOrSaysNone)
{
    AddBlock(100);
    int figures = Figures(), steps = Steps();
    app->GetMainFrame()->RunCommand(cmd::kSolidSection);
    EXPECT_EQ(Status(), "Укажите, пожалуйста Тело.");
    ClickAt(100, 50);
    // The plane z = 30 passes between the bottom at 0 and the top at 100, so it cuts the four
    // sides and the contour closes on itself.
    TypePlane("0 0 1 -30");
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* contour = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(contour, nullptr);
    EXPECT_TRUE(contour->IsClosed());
    for (int i = 0; i < contour->np(); ++i) EXPECT_NEAR(contour->GetPoint(i)->z, 30.0, 1e-6);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);

    // Both counts are taken afresh, as the undo has just changed the document and its history.
    figures = Figures();
    steps = Steps();
    app->GetMainFrame()->RunCommand(cmd::kSolidSection);
    ClickAt(100, 50);
    // The plane z = 300 lies far above the top at 100. A miss must leave figures and steps alone
    // and speak through the status line.
    TypePlane("0 0 1 -300");
    EXPECT_EQ(Figures(), figures);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Status(), "Линия пересечения не найдена.");
}

TEST_F(SolidSections, SectionCommandCutsANetToo)
{
    auto* net = new CNet(3, 3);
    // Nodes stand at 100, 200 and 300 in x and y, all at height 20; j picks the column along x and
    // i the row along y.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) net->P(j, i)->P = CPoint3d(100 + 100 * j, 100 + 100 * i, 20);
    net->RecomputeNormals();
    ASSERT_EQ(doc->AddFigure(net), 0);
    const int figures = Figures(), steps = Steps();
    app->GetMainFrame()->RunCommand(cmd::kSolidSection);
    ClickAt(200, 200);
    // The plane x = 150 runs halfway between the first two columns, so the section has to be found
    // inside the cells and not at existing nodes.
    TypePlane("1 0 0 -150");
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* line = dynamic_cast<CLineFig*>(Last());
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->IsClosed());
    // The net ends at its border, so the section is an open line from y = 100 to y = 300. Summing
    // the segments gives 200 however many points the line has.
    double length = 0;
    for (int i = 0; i + 1 < line->np(); ++i) length += line->GetPoint(i)->DistanceTo(*line->GetPoint(i + 1));
    EXPECT_NEAR(length, 200.0, 1e-6);
    for (int i = 0; i < line->np(); ++i) EXPECT_NEAR(line->GetPoint(i)->x, 150.0, 1e-9);
}

// ---- 3D-lines page ---------------------------------------------------------------------------------

TEST_F(SolidSections, LinesPageSolidButtonsAreEnabled)
{
    CLine3DModellPage* page = GetLine3DModellPage();
    ASSERT_NE(page, nullptr);
    page->Activate();
    // The first is the crossing of a solid with a surface, the second the row of sections.
    for (UINT id : {1622u, 1203u}) EXPECT_TRUE(page->IsButtonEnabled(id)) << id;
}

TEST_F(SolidSections, CrossingOfASolidAndASurfaceGivesOneSplinePerCrossedFace)
{
    AddBlock(100);
    // A tilted plane through the block, reaching past it on every side.
    auto* s = new CFreeSurface;
    s->Create(2, 2);
    // The height goes from 20 at y = 300 to 80 at y = -200. Over the block that means 56 at y = 0
    // and 44 at y = 100, so the surface stays clear of the bottom at 0 and the top at 100.
    s->GetNodeAt(0, 0)->SetPoint(CPoint3d(-50, 300, 20));
    s->GetNodeAt(1, 0)->SetPoint(CPoint3d(150, 300, 20));
    s->GetNodeAt(0, 1)->SetPoint(CPoint3d(-50, -200, 80));
    s->GetNodeAt(1, 1)->SetPoint(CPoint3d(150, -200, 80));
    s->Rebuild(1);
    ASSERT_EQ(doc->AddFigure(s), 0);
    CLine3DModellPage* page = GetLine3DModellPage();
    page->Activate();
    const int figures = Figures(), steps = Steps();
    page->Press(1622);
    EXPECT_EQ(Status(), "Укажите, пожалуйста Тело.");
    ClickAt(100, 50);
    // This point belongs to the surface but lies outside the block's plan, which ends at 100, so
    // it can't pick the block again.
    ClickAt(140, 250);
    // Four side faces are crossed; top and bottom are not.
    EXPECT_EQ(Figures(), figures + 4);
    EXPECT_EQ(Steps(), steps + 1);
    for (CCubSpline* c : All<CCubSpline>()) EXPECT_GE(c->NodeCount(), 2);
    // One undo takes away all four splines, since they were added in one step.
    doc->GetUndo()->Undo();
    EXPECT_EQ(Figures(), figures);
}

TEST_F(SolidSections, RowOfSectionsWritesTheCoordinateTable)
{
    // A bar three hundred and fifty long: sections at x = 100, 200 and 300.
    auto* bar = new CSolid;
    CPoint3d corner;
    CParametr len(0, "l", 350, "350"), side(0, "s", 100, "100");
    ASSERT_EQ(bar->CreateBlock(&corner, &len, &side, &side, 0), 0);
    ASSERT_EQ(doc->AddFigure(bar), 0);
    const std::string path = (dir / "table.txt").string();
    // The lambda refers to path, which therefore has to live until the command has run. Returning
    // true stands for a file chosen in the dialog.
    SetSectionTablePathAsker([&](CString& out) {
        out = path.c_str();
        return true;
    });
    bool tableShown = false;
    // A box without the table switch is not the expected one and is cancelled. Visibility is noted
    // in here, while the box is open, and checked after the command.
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (!box.HasControl(CDistStepsBox::IDC_TO_TABLE)) return IDCANCEL;
        tableShown = box.GetDlgItem(CDistStepsBox::IDC_TO_TABLE)->IsWindowVisible();
        box.SetDlgItemText(CDistStepsBox::IDC_DISTANCE, "100");
        box.SetDlgItemText(CDistStepsBox::IDC_STEPS, "3");
        box.CheckDlgButton(CDistStepsBox::IDC_TO_TABLE, 1);
        box.ClickDlgButton(IDOK);
        return IDOK;
    });
    CLine3DModellPage* page = GetLine3DModellPage();
    page->Activate();
    // The start plane is remembered between runs, so it is set to x = 0 to keep an earlier run
    // from shifting this one.
    GetSolidSectionMemory().startPlane = CPlane(1, 0, 0, 0);
    const int figures = Figures(), steps = Steps();
    page->Press(1203);
    ClickAt(100, 50);
    EXPECT_EQ(Status(), "Укажите стартовую плоскость,  пожалуйста.");
    // Confirming the plane runs the rest of the command, including the modal box, before this call
    // returns. The first cut comes one distance past the start, at x = 100 and not at x = 0.
    TypePlane("1 0 0 0");
    EXPECT_TRUE(tableShown);
    ASSERT_EQ(Figures(), figures + 3);
    EXPECT_EQ(Steps(), steps + 1);
    const double xs[] = {100, 200, 300};
    for (int i = 0; i < 3; ++i) {
        // New figures follow the old ones in the list, so the sections begin at the former count,
        // in the order they were cut.
        auto* c = dynamic_cast<CLineFig*>(static_cast<CFigure*>(doc->m_Figures[figures + i]));
        ASSERT_NE(c, nullptr);
        for (int k = 0; k < c->np(); ++k) EXPECT_NEAR(c->GetPoint(k)->x, xs[i], 1e-6);
    }
    // The next run starts from the last plane cut.
    EXPECT_NEAR(GetSolidSectionMemory().startPlane.d, -300.0, 1e-9);
    std::ifstream in(path);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        if (lines % 2 == 0) {
            double x = 0, y1 = 0, y2 = 0;
            // The scan is lenient about spaces, so the numbers are printed again with the fixed
            // format and compared with the line. This checks the column widths, for example 100 as
            // " 100.0".
            EXPECT_EQ(std::sscanf(line.c_str(), "X=%lf   | Y1=%lf   | Y2=%lf", &x, &y1, &y2), 3) << line;
            char expected[120];
            std::snprintf(expected, sizeof expected, "X=%6.1f   | Y1=%6.1f   | Y2=%6.1f", x, y1, y2);
            EXPECT_EQ(line, expected);
        } else {
            EXPECT_EQ(line, std::string(48, '-'));
        }
        ++lines;
    }
    // Three sections give one line of coordinates and one rule of 48 dashes apiece, 6 lines in
    // all.
    EXPECT_EQ(lines, 6);
    // The copy cut was the program's own: the bar is as it was.
    EXPECT_NEAR(bar->GetVolume(0.1), 350.0 * 100 * 100, 1e-3);
}

TEST_F(SolidSections, RowOfSectionsStopsAtTheFirstMissAndTableCancelEnds)
{
    AddBlock(100);
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (!box.HasControl(CDistStepsBox::IDC_TO_TABLE)) return IDCANCEL;
        box.SetDlgItemText(CDistStepsBox::IDC_DISTANCE, "40");
        box.SetDlgItemText(CDistStepsBox::IDC_STEPS, "5");
        box.CheckDlgButton(CDistStepsBox::IDC_TO_TABLE, 0);
        box.ClickDlgButton(IDOK);
        return IDOK;
    });
    CLine3DModellPage* page = GetLine3DModellPage();
    page->Activate();
    const int figures = Figures();
    page->Press(1203);
    ClickAt(100, 50);
    TypePlane("1 0 0 0");
    // x = 40 and 80 cut the block; x = 120 misses and ends the row.
    EXPECT_EQ(Figures(), figures + 2);
    // The remembered plane is the one that missed, x = 120, and not the last one that cut at x =
    // 80.
    EXPECT_NEAR(GetSolidSectionMemory().startPlane.d, -120.0, 1e-9);

    // With the table asked for and its file dialog cancelled nothing is cut.
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (!box.HasControl(CDistStepsBox::IDC_TO_TABLE)) return IDCANCEL;
        box.CheckDlgButton(CDistStepsBox::IDC_TO_TABLE, 1);
        box.ClickDlgButton(IDOK);
        return IDOK;
    });
    // Returning false stands for a cancelled file dialog. The count below stays at the two
    // sections of the first run.
    SetSectionTablePathAsker([](CString&) { return false; });
    page->Press(1203);
    ClickAt(100, 50);
    TypePlane("1 0 0 0");
    EXPECT_EQ(Figures(), figures + 2);
}

// ---- Surfaces page ---------------------------------------------------------------------------------

TEST_F(SolidSections, SurfacePageSolidButtonsWaitForTheirFigures)
{
    CMainFrame* frame = app->GetMainFrame();
    // Each waits for a figure it can work on.
    for (UINT id : {1265u, 1432u, 1196u, 1402u}) EXPECT_FALSE(frame->IsCommandEnabled(cmd::SurfacePageCommand(id))) << id;
    // A free surface is enough for the mesh solid command but not for extracting a face, which
    // needs a solid.
    AddFlat(0, 100, 0, 100, 0);
    EXPECT_TRUE(frame->IsCommandEnabled(cmd::SurfacePageCommand(1265)));
    EXPECT_FALSE(frame->IsCommandEnabled(cmd::SurfacePageCommand(1432)));
    AddBlock(10, CPoint3d(500, 500, 0));
    for (UINT id : {1265u, 1432u, 1196u, 1402u}) EXPECT_TRUE(frame->IsCommandEnabled(cmd::SurfacePageCommand(id))) << id;
}

TEST_F(SolidSections, MeshSolidFromASolidsFacesAndRefusedTolerance)
{
    MessageCapture sink;
    CSolid* block = AddBlock(100);
    const int figures = Figures(), steps = Steps();
    // The typed value is the tolerance with which the faces are turned into cells.
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CValueBox::IDC_VALUE, "0.5");
        box.ClickDlgButton(IDOK);
        return IDOK;
    });
    app->GetMainFrame()->RunCommand(cmd::SurfacePageCommand(1265));
    ClickAt(100, 50);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* mesh = dynamic_cast<CSolid*>(Last());
    ASSERT_NE(mesh, nullptr);
    EXPECT_NE(mesh, block);
    // The new solid consists of cells alone. A cube has six faces, so fewer than six cells could
    // not close it, and the volume must still be 1e6.
    EXPECT_TRUE(mesh->m_Surface.empty());
    EXPECT_GE(mesh->m_CellFace.GetCellCount(), 6);
    EXPECT_NEAR(mesh->GetVolume(0.1), 1e6, 1.0);

    // A free surface becomes an open mesh of its cells.
    AddFlat(300, 400, 300, 400, 0);
    app->GetMainFrame()->RunCommand(cmd::SurfacePageCommand(1265));
    ClickAt(350, 350);
    // The count rises by three: the mesh of the block, the flat surface and the mesh made from it.
    // The steps rise by two, because adding the surface directly records none.
    ASSERT_EQ(Figures(), figures + 3);
    EXPECT_EQ(Steps(), steps + 2);
    auto* sheet = dynamic_cast<CSolid*>(Last());
    ASSERT_NE(sheet, nullptr);
    EXPECT_NEAR(sheet->m_CellFace.GetArea(), 10000.0, 1e-6);

    // A tolerance of zero must be refused with a message and leave the document as it was.
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.SetDlgItemText(CValueBox::IDC_VALUE, "0");
        box.ClickDlgButton(IDOK);
        return IDOK;
    });
    app->GetMainFrame()->RunCommand(cmd::SurfacePageCommand(1265));
    ClickAt(100, 50);
    EXPECT_TRUE(sink.Saw("dopusk<=0!"));
    EXPECT_EQ(Figures(), figures + 3);
}

TEST_F(SolidSections, ExtractUnwrapAndTextureOfASolid)
{
    AddBlock(100);
    int figures = Figures(), steps = Steps();
    app->GetMainFrame()->RunCommand(cmd::SurfacePageCommand(1432));
    ClickAt(100, 50);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* face = dynamic_cast<CFreeSurface*>(Last());
    ASSERT_NE(face, nullptr);
    // Whichever face was taken, its area is 100 x 100, as all faces of the cube are equal.
    EXPECT_NEAR(face->GetArea(), 10000.0, 1.0);

    // Unwrap: a strip of cells laid into the plane, as a new solid.
    auto* strip = new CSolid;
    CLine profile;
    // The profile goes straight up by 50 and then slopes, so the strip has a fold and the unwrap
    // has something to lay flat.
    profile.AddPoint(CPoint3d(0, 0, 0));
    profile.AddPoint(CPoint3d(0, 0, 50));
    profile.AddPoint(CPoint3d(0, 50, 100));
    CPoint3d from(300, 0, 0), to(400, 0, 0);
    ASSERT_EQ(strip->AddCellStrip(&profile, &from, &to), 0);
    ASSERT_EQ(doc->AddFigure(strip), 0);
    figures = Figures();
    steps = Steps();
    app->GetMainFrame()->RunCommand(cmd::SurfacePageCommand(1196));
    // The x is halfway between the two ends of the strip; the y is read from the first cell, so
    // the click follows wherever the strip was laid.
    ClickAt(350, strip->m_CellFace.GetCell(0)->V0.P.y);
    ASSERT_EQ(Figures(), figures + 1);
    EXPECT_EQ(Steps(), steps + 1);
    auto* flat = dynamic_cast<CSolid*>(Last());
    ASSERT_NE(flat, nullptr);
    // Laying the cells into the plane may turn them but not stretch them, so the total area has to
    // stay equal.
    EXPECT_NEAR(flat->m_CellFace.GetArea(), strip->m_CellFace.GetArea(), 1e-6);

    // Test: texture coordinates fitted along the direction, no undo step.
    steps = Steps();
    app->GetMainFrame()->RunCommand(cmd::SurfacePageCommand(1402));
    ClickAt(350, strip->m_CellFace.GetCell(0)->V0.P.y);
    CLineBox* box = GetLineBox();
    ASSERT_NE(box, nullptr);
    const CPoint3d point(0, 0, 0), dir(0, 1, 0);
    // The point and direction are handed to the command directly, with no typing into the box. The
    // local dir hides the fixture's folder of the same name here.
    box->Deliver(&point, &dir);
    EXPECT_EQ(Steps(), steps);
}
