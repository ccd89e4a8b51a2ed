// The solid page's Extrude, Rotate and Quilts buttons in the running
// program without a display: the user picks in a view looking down Z
// (client (x, y) is the plan point (x, 600 - y)) and answers the dialogs.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/LineBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/shell/MainFrm.h"
#include "app/sketch/SketchBox.h"
#include "app/solids/SolidExtrudeBoxes.h"
#include "app/solids/SolidExtrudeCommands.h"
#include "app/solids/SolidPage.h"
#include "architecture/smartline.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/solid.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"
#include "surfaces/freesurf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

class SolidExtrudeCommands : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CSolidPage* Page() { return dynamic_cast<CSolidPage*>(app->GetMainFrame()->m_wndTabBar.GetPage(3)); }
    std::vector<CSolid*> Solids()
    {
        std::vector<CSolid*> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* s = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(i))) out.push_back(s);
        return out;
    }
    // A closed rectangle in the plan, added to the document.
    CSmartLine* AddRectangle(double x0, double y0, double w, double h, bool close = true)
    {
        std::vector<CPoint3d> p = {{x0, y0, 0}, {x0 + w, y0, 0}, {x0 + w, y0 + h, 0}, {x0, y0 + h, 0}};
        if (close) p.push_back(p.front());
        auto* line = new CSmartLine(p.data(), static_cast<int>(p.size()));
        line->RefreshClosed();
        EXPECT_EQ(doc->AddFigure(line), 0);
        return line;
    }
    // Every modal box: the texts it showed are kept, the answers typed in,
    // then OK (or Cancel).
    void Answer(std::vector<std::pair<UINT, const char*>> fields, bool ok = true)
    {
        SetModalBoxScript([this, fields, ok](CDialog& box) -> INT_PTR {
            shown.clear();
            for (UINT id : {1421u, 1475u, 1422u, 1476u, 1079u, 1477u})
                if (box.HasControl(id)) shown[id] = box.GetDlgItemText(id).GetString();
            ++boxes;
            for (const auto& [id, text] : fields) {
                if (id == CExtrudeBox::IDC_REVERSE || id == CExtrudeBox::IDC_SINGLE)
                    box.CheckDlgButton(id, text[0] == '1');
                else
                    box.SetDlgItemText(id, text);
            }
            box.ClickDlgButton(ok ? IDOK : IDCANCEL);
            return box.m_nModalResult;
        });
    }
    CParametr* Param(const char* name) { return doc->GetParamTable(CPartID())->FindParam(name); }
    std::map<UINT, std::string> shown;
    int boxes = 0;
};

}  // namespace

TEST_F(SolidExtrudeCommands, ButtonsWorkAndTheDialogMatchesItsTemplate)
{
    for (UINT id : {1420u, 1519u, 1621u}) {
        CWnd* w = Page()->GetDlgItem(id);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsWindowEnabled()) << id;
    }
    CExtrudeBox box;
    ExpectMatchesTemplate(box, "Extrude Box", {1421, 1475, 1422, 1476, 1079, 1477, 1107, 1588, 1619, 1617});
}

TEST_F(SolidExtrudeCommands, SketchExtrudedThroughItsDialogWithOneUndoStep)
{
    MessageCapture sink;
    CSmartLine* sketch = AddRectangle(100, 100, 200, 100);
    const int steps = doc->GetUndo()->GetNumSteps();
    Answer({{CExtrudeBox::IDC_DIST2, "30"}});
    Page()->Press(1420);
    ASSERT_NE(doc->work_function, nullptr);
    Click(200, 500);  // the rectangle's lower edge at (200, 100)
    // "pd1" 0, a generated second distance 20 and "Angle" 0 were shown.
    EXPECT_EQ(shown[1475], "pd1");
    EXPECT_EQ(shown[1421], "0");
    EXPECT_EQ(shown[1422], "20");
    EXPECT_EQ(shown[1477], "Angle");
    ASSERT_EQ(Solids().size(), 1u);
    CSolid* first = Solids()[0];
    EXPECT_NEAR(first->GetVolume(0.1), 200.0 * 100 * 30, 1e-3);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    EXPECT_EQ(first->GetNumFunctions(), 1);
    EXPECT_FALSE(sink.Saw("Gener Line Is not Closed!!"));

    // A later extrusion leaves the first one's "pd1" alone: it gets a
    // distance of its own.
    Param("pd1")->SetExpression("5", doc->GetParamTable(CPartID()));
    Answer({{CExtrudeBox::IDC_DIST2, "40"}});
    doc->RunRepeat();
    Click(200, 500);
    EXPECT_NE(shown[1475], "pd1");
    EXPECT_EQ(Param("pd1")->GetExpression(), CString("5"));
    ASSERT_EQ(Solids().size(), 2u);
    EXPECT_NEAR(Solids()[1]->GetVolume(0.1), 200.0 * 100 * 40, 1e-3);
    EXPECT_EQ(first->Rebuild(1), 0);
    EXPECT_NEAR(first->GetVolume(0.1), 200.0 * 100 * 25, 1e-3);

    // Undo takes the last solid away.
    doc->GetUndo()->Undo();
    EXPECT_EQ(Solids().size(), 1u);

    // Cancel adds nothing.
    Answer({}, false);
    Page()->Press(1420);
    Click(200, 500);
    EXPECT_EQ(Solids().size(), 1u);
    (void)sketch;
}

// "Edit Sk": a click on an extruded solid shows its hidden sketch and opens
// the sketch editor on it; a solid without a sketch opens nothing.
TEST_F(SolidExtrudeCommands, EditSketchOpensTheSolidsSketch)
{
    MessageCapture sink;
    CSmartLine* sketch = AddRectangle(100, 100, 200, 100);
    Answer({{CExtrudeBox::IDC_DIST2, "30"}});
    Page()->Press(1420);
    Click(200, 500);
    ASSERT_EQ(Solids().size(), 1u);
    sketch->Hide();
    ASSERT_TRUE(sketch->IsHidden());
    Page()->Press(1761);
    ASSERT_EQ(doc->work_function, &WorkSolidEditSketch);
    Click(200, 500);
    EXPECT_FALSE(sketch->IsHidden());
    EXPECT_EQ(app->GetMainFrame()->m_nModule, MODULE_SKETCH);
    EXPECT_EQ(Solids()[0]->EditSketch(), sketch);
    // Another module ends the editing: the box closes and the whole scene
    // is drawn again.
    app->GetMainFrame()->OnModuleDrawings();
    EXPECT_EQ(doc->GetActiveSketch(), nullptr);
    ASSERT_NE(GetSketchBox(), nullptr);
    EXPECT_FALSE(GetSketchBox()->IsWindowVisible());

    CSolid block;
    EXPECT_EQ(block.EditSketch(), nullptr);
}

TEST_F(SolidExtrudeCommands, OpenSketchIsToldAndStillExtruded)
{
    MessageCapture sink;
    AddRectangle(100, 100, 200, 100, false);
    Answer({{CExtrudeBox::IDC_DIST2, "30"}});
    Page()->Press(1420);
    Click(200, 500);
    EXPECT_TRUE(sink.Saw("Gener Line Is not Closed!!"));
    EXPECT_EQ(boxes, 1);
    ASSERT_EQ(Solids().size(), 1u);
    EXPECT_EQ(Solids()[0]->GetSurfaceCount(), 3);
}

TEST_F(SolidExtrudeCommands, SelectedLinesMakeOneSolidOrOneEach)
{
    CSmartLine* outer = AddRectangle(100, 100, 200, 100);
    CSmartLine* hole = AddRectangle(150, 130, 40, 40);
    doc->m_Selection.AddFigure(outer);
    doc->m_Selection.AddFigure(hole);
    Answer({});
    Page()->Press(1420);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    EXPECT_EQ(shown[1421], "0");
    EXPECT_EQ(shown[1422], "50");
    EXPECT_EQ(shown[1475], "p1");
    EXPECT_EQ(shown[1476], "p2");
    ASSERT_EQ(Solids().size(), 1u);
    EXPECT_NEAR(Solids()[0]->GetVolume(0.1), 50.0 * (20000 - 1600), 5.0);

    // "Single" cleared: one solid per line, taken away by one undo.
    doc->m_Selection.AddFigure(outer);
    doc->m_Selection.AddFigure(hole);
    Answer({{CExtrudeBox::IDC_SINGLE, "0"}, {CExtrudeBox::IDC_DIST2, "10"}});
    Page()->Press(1420);
    ASSERT_EQ(Solids().size(), 3u);
    EXPECT_NEAR(Solids()[1]->GetVolume(0.1), 200000.0, 1e-3);
    EXPECT_NEAR(Solids()[2]->GetVolume(0.1), 16000.0, 1e-3);
    doc->GetUndo()->Undo();
    EXPECT_EQ(Solids().size(), 1u);
}

TEST_F(SolidExtrudeCommands, ContourRevolvedAboutTheAxisFromTheLineBox)
{
    AddRectangle(100, 30, 200, 10);
    Page()->Press(1519);
    Click(200, 570);  // the lower edge at (200, 30)
    CLineBox* box = GetLineBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowVisible());
    box->SetDlgItemText(CLineBox::IDC_POINT1, "0 0 0");
    box->SetDlgItemText(CLineBox::IDC_POINT2, "100 0 0");
    const int steps = doc->GetUndo()->GetNumSteps();
    box->ClickDlgButton(IDOK);
    ASSERT_EQ(Solids().size(), 1u);
    const double ring = 2 * std::numbers::pi * 35 * 2000;
    EXPECT_NEAR(Solids()[0]->GetVolume(0.02), ring, ring * 0.003);
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);
    doc->GetUndo()->Undo();
    EXPECT_TRUE(Solids().empty());
}

TEST_F(SolidExtrudeCommands, QuiltsNeedsSelectedSurfaces)
{
    MessageCapture sink;
    Page()->Press(1621);
    EXPECT_TRUE(sink.Saw("Нужно предварительно выбрать поверхности\nобразующие тело."));
    EXPECT_TRUE(Solids().empty());

    CSolid block;
    CParametr dx(0, "dx", 10, "10"), dy(0, "dy", 20, "20"), dz(0, "dz", 30, "30");
    ASSERT_EQ(block.CreateBlock(nullptr, &dx, &dy, &dz, 0), 0);
    for (CSurface* f : block.m_Surface) {
        auto* free = new CFreeSurface(*f);
        ASSERT_EQ(doc->AddFigure(free), 0);
        doc->m_Selection.AddFigure(free);
    }
    Page()->Press(1621);
    EXPECT_EQ(doc->GetNumSelection(), 0);
    ASSERT_EQ(Solids().size(), 1u);
    EXPECT_NEAR(Solids()[0]->GetVolume(0.1), 6000.0, 1e-6);
}

TEST_F(SolidExtrudeCommands, StepEditorRebindsTheDistancesAndTheSolidRebuilds)
{
    AddRectangle(100, 100, 200, 100);
    Answer({{CExtrudeBox::IDC_DIST2, "30"}});
    Page()->Press(1420);
    Click(200, 500);
    ASSERT_EQ(Solids().size(), 1u);
    CSolid* solid = Solids()[0];
    auto* step = DynamicDowncast<CParamFunction>(solid->GetFunction(0));
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->m_Code, static_cast<DWORD>(kStepExtrudeContour));
    const std::vector<DWORD> ids = [&] {
        std::vector<DWORD> v;
        for (CSurface* f : solid->m_Surface) v.push_back(f->ID);
        return v;
    }();
    // The editor shows the bound names and expressions; the second
    // distance becomes 45 under its name and the rebuild follows.
    Answer({{CExtrudeBox::IDC_DIST2, "45"}});
    EXPECT_EQ(step->EditData(), 0);
    EXPECT_EQ(shown[1475], "pd1");
    EXPECT_EQ(shown[1422], "30");
    EXPECT_EQ(solid->Rebuild(0), 0);
    EXPECT_NEAR(solid->GetVolume(0.1), 200.0 * 100 * 45, 1e-3);
    std::vector<DWORD> again;
    for (CSurface* f : solid->m_Surface) again.push_back(f->ID);
    EXPECT_EQ(again, ids);
    // Cancel changes nothing.
    Answer({{CExtrudeBox::IDC_DIST2, "5"}}, false);
    EXPECT_EQ(step->EditData(), 1);
    EXPECT_EQ(solid->Rebuild(1), 0);
    EXPECT_NEAR(solid->GetVolume(0.1), 200.0 * 100 * 45, 1e-3);
}

TEST_F(SolidExtrudeCommands, FirstBottomChoiceShowsEitherTheDistanceOrThePlane)
{
    std::vector<std::pair<bool, bool>> seen;  // (distance shown, plane shown)
    SetModalBoxScript([&seen](CDialog& box) -> INT_PTR {
        auto shownNow = [&box] {
            return std::make_pair(box.GetDlgItem(CExtrudeBox::IDC_DIST1)->IsWindowVisible(),
                                  box.GetDlgItem(CExtrudeBox::IDC_PLANE_TEXT)->IsWindowVisible() &&
                                      box.GetDlgItem(CExtrudeBox::IDC_PLANE_BUTTON)->IsWindowVisible());
        };
        seen.push_back(shownNow());
        box.ClickDlgButton(CExtrudeBox::IDC_BOTTOM_PLANE);
        seen.push_back(shownNow());
        box.ClickDlgButton(CExtrudeBox::IDC_BOTTOM_DISTANCE);
        seen.push_back(shownNow());
        box.ClickDlgButton(IDCANCEL);
        return box.m_nModalResult;
    });
    CExtrudeBox box;
    EXPECT_EQ(RunModalBox(box), IDCANCEL);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(true, false));
    EXPECT_EQ(seen[1], std::make_pair(false, true));
    EXPECT_EQ(seen[2], std::make_pair(true, false));
}
