// The solid page's wire, cladding, sheet, two-section, frame and rolled
// profile commands in the running program without a display: the user
// presses the button, clicks the curve in the plan view and answers the
// dialog; the solid is added with one undo step only when it was built.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/solids/SolidPage.h"
#include "app/solids/SolidWireBoxes.h"
#include "app/solids/SolidWireCommands.h"
#include "architecture/smartline.h"
#include "document/layer.h"
#include "document/paramfunc.h"
#include "document/undo.h"
#include "history/parametr.h"
#include "solids/paramdata.h"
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

constexpr double kPi = std::numbers::pi;

// Plays the user's side of the commands: press a button, click the curve or surface that is asked
// for and let a script answer the modal box. Answer installs that script before the button is
// pressed, since the box opens and closes inside the click, or inside the press for the rolled
// profile. It keeps the caption and the texts the box came up with, so a test can check the
// offered values as well as the solid. Geometry is judged by volume, and editing a finished solid
// takes two calls, EditData for the parameters and Rebuild for the shape.
class SolidWireCommands : public AppViewTest {
protected:
    // The script made by Answer holds a pointer to this fixture, so it has to go before the
    // fixture does.
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        AppViewTest::TearDown();
    }
    CSolidPage* Page() { return dynamic_cast<CSolidPage*>(app->GetMainFrame()->m_wndTabBar.GetPage(3)); }
    // Keeps the document's order, so Solids()[1] is the solid added after Solids()[0].
    std::vector<CSolid*> Solids()
    {
        std::vector<CSolid*> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i)
            if (auto* s = dynamic_cast<CSolid*>(doc->Get_Figure_by_index(i))) out.push_back(s);
        return out;
    }
    // Every modal box: the shown texts of the listed controls are kept, the
    // answers typed in and OK (or Cancel) pressed.
    void Answer(std::vector<std::pair<UINT, const char*>> fields, bool ok = true, std::vector<UINT> watch = {})
    {
        // The lists are captured by value because the script runs after Answer has returned and
        // its arguments are gone.
        SetModalBoxScript([this, fields, ok, watch](CDialog& box) -> INT_PTR {
            // Cleared for every box, so the map describes the last one opened. A watched control
            // that the box lacks is left out and reads as an empty text.
            shown.clear();
            caption = box.GetTemplate() ? box.GetTemplate()->caption : std::string();
            for (UINT id : watch)
                if (box.HasControl(id)) shown[id] = box.GetDlgItemText(id).GetString();
            // Typing comes after the texts were saved; the other way round, shown would hold the
            // answers and not what the box offered.
            for (const auto& [id, text] : fields) box.SetDlgItemText(id, text);
            box.ClickDlgButton(ok ? IDOK : IDCANCEL);
            return box.m_nModalResult;
        });
    }
    int UndoSteps() { return doc->GetUndo()->GetNumSteps(); }
    std::map<UINT, std::string> shown;
    std::string caption;
};

}  // namespace

TEST_F(SolidWireCommands, DialogsMatchTheirTemplatesAndTheButtonsWork)
{
    CWireBox wire;
    ExpectMatchesTemplate(wire, "Проволока", {1471, 1368});
    CSheet1Box sheet;
    ExpectMatchesTemplate(sheet, "Sheet", {1425, 1427, 1482, 1483, 1336, 1337, 1428});
    CProfileBox profile;
    ExpectMatchesTemplate(profile, "Профиль", {1286, 1520, 1521, 1199, 1546});
    CFrameBox frame;
    ExpectMatchesTemplate(frame, "Frame", {1127, 1635, 1238, 1632, 1505});
    // In order: wire, cladding, sheet, two sections, frame and rolled profile.
    for (UINT id : {1423u, 1425u, 1426u, 1376u, 1567u, 1795u}) {
        EXPECT_TRUE(CSolidPage::IsWorking(id)) << id;
        CWnd* w = Page()->GetDlgItem(id);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsWindowEnabled()) << id;
    }
}

TEST_F(SolidWireCommands, WireAlongAClickedLineWithItsUndoStepAndNothingOnFailure)
{
    MessageCapture sink;
    // The line is 400 long at y = 300. Pixel (300, 300) is the world point (300, 300), so the
    // click below hits its middle.
    AddLine({CPoint3d(100, 300, 0), CPoint3d(500, 300, 0)});
    const int steps = UndoSteps();
    Answer({{CWireBox::IDC_DIAMETER, "20"}}, true, {CWireBox::IDC_NAME, CWireBox::IDC_DIAMETER});
    Page()->Press(1423);
    EXPECT_NE(doc->work_function, nullptr);
    Click(300, 300);
    EXPECT_EQ(caption, "Проволока");
    EXPECT_EQ(shown[CWireBox::IDC_DIAMETER], "10");
    EXPECT_EQ(shown[CWireBox::IDC_NAME], "p1");
    ASSERT_EQ(Solids().size(), 1u);
    // The diameter typed is 20, so the radius is 10 and the volume about 125,664. The check allows
    // 2 percent either way.
    const double exact = kPi * 10 * 10 * 400;
    EXPECT_NEAR(Solids()[0]->GetVolume(0.02), exact, exact * 0.02);
    EXPECT_EQ(UndoSteps(), steps + 1);
    // The diameter is also kept under its name in the parameter table, with the typed 20 in place
    // of the offered 10.
    ASSERT_NE(doc->GetParamTable(CPartID())->FindParam("p1"), nullptr);
    EXPECT_EQ(doc->GetParamTable(CPartID())->FindParam("p1")->m_Value, 20.0);

    // The diameter is remembered; a zero diameter builds nothing and adds
    // nothing.
    Answer({{CWireBox::IDC_DIAMETER, "0"}}, true, {CWireBox::IDC_DIAMETER});
    // Starts the last command again without the button; it waits for a fresh click on the line.
    doc->RunRepeat();
    Click(300, 300);
    EXPECT_EQ(shown[CWireBox::IDC_DIAMETER], "20");
    EXPECT_TRUE(sink.Saw("rad<=0"));
    EXPECT_EQ(Solids().size(), 1u);
    EXPECT_EQ(UndoSteps(), steps + 1);

    doc->GetUndo()->Undo();
    EXPECT_TRUE(Solids().empty());
}

TEST_F(SolidWireCommands, SheetWithItsBlankOnTheCuttingLayer)
{
    MessageCapture sink;
    AddLine({CPoint3d(100, 300, 0), CPoint3d(300, 300, 0)});
    Answer({{CSheet1Box::IDC_THICK, "4"}, {CSheet1Box::IDC_DEPTH, "60"}}, true,
           {CSheet1Box::IDC_THICK, CSheet1Box::IDC_DEPTH, CSheet1Box::IDC_NAME_THICK, CSheet1Box::IDC_NAME_DEPTH});
    Page()->Press(1426);
    Click(200, 300);
    EXPECT_EQ(shown[CSheet1Box::IDC_THICK], "3");
    EXPECT_EQ(shown[CSheet1Box::IDC_DEPTH], "100");
    EXPECT_EQ(shown[CSheet1Box::IDC_NAME_THICK], "p1");
    EXPECT_EQ(shown[CSheet1Box::IDC_NAME_DEPTH], "p2");
    ASSERT_EQ(Solids().size(), 1u);
    // Line length times depth times thickness: 200 x 60 x 4 = 48000.
    EXPECT_NEAR(Solids()[0]->GetVolume(0.02), 200 * 60 * 4, 1.0);
    // The blank: a closed 200 x 60 rectangle on the layer "Раскрой".
    DWORD layer = 0;
    ASSERT_EQ(doc->FindLayer("Раскрой", layer), 0);
    int blanks = 0;
    for (int i = 0; i < doc->GetNumFigure(0); ++i) {
        auto* f = dynamic_cast<CLineFig*>(doc->Get_Figure_by_index(i));
        // The clicked line is a line figure too, so the layer tells the blank from it.
        if (!f || f->m_Layer != layer) continue;
        ++blanks;
        // A perimeter of 520 fits the 200 x 60 rectangle, with the depth and not the thickness as
        // its second side.
        EXPECT_NEAR(f->GetLength(), 2 * (200 + 60), 1e-6);
    }
    EXPECT_EQ(blanks, 1);

    // A sheet that fails adds neither solid nor blank.
    Answer({{CSheet1Box::IDC_THICK, "-1"}});
    doc->RunRepeat();
    Click(200, 300);
    EXPECT_EQ(Solids().size(), 1u);
}

TEST_F(SolidWireCommands, TwoSectionsPickedOneAfterTheOther)
{
    MessageCapture sink;
    auto* low = new CSmartLine(100, 100);
    auto* high = new CSmartLine(100, 100);
    // Raises the second square by 50 along z. In the plan the two squares still cover each other.
    high->Move(CPoint3d(0, 0, 1), 50);
    ASSERT_EQ(doc->AddFigure(low, 0), 0);
    ASSERT_EQ(doc->AddFigure(high, 0), 0);
    const int steps = UndoSteps();
    Page()->Press(1376);
    EXPECT_NE(doc->work_function, nullptr);
    Click(2, 550);  // the edge x = 0 of both squares in the plan
    EXPECT_TRUE(Solids().empty());
    // The same pixel must now give the other square, as the first one is already taken. With one
    // square used twice there would be no height and no volume of 500000.
    Click(2, 550);
    ASSERT_EQ(Solids().size(), 1u);
    EXPECT_NEAR(Solids()[0]->GetVolume(0.02), 100.0 * 100.0 * 50.0, 1.0);
    EXPECT_EQ(UndoSteps(), steps + 1);
    // With both sections picked the command is over and no longer waits for clicks.
    EXPECT_EQ(doc->work_function, nullptr);
}

TEST_F(SolidWireCommands, FrameFromASketchAndItsStepEditor)
{
    MessageCapture sink;
    auto* profile = new CSmartLine(50, 20);
    ASSERT_EQ(doc->AddFigure(profile, 0), 0);
    Answer({}, true, {CFrameBox::IDC_WIDTH, CFrameBox::IDC_NAME_WIDTH, CFrameBox::IDC_HEIGHT, CFrameBox::IDC_NAME_HEIGHT});
    Page()->Press(1567);
    Click(2, 590);  // the profile's edge x = 0
    EXPECT_EQ(shown[CFrameBox::IDC_WIDTH], "400");
    EXPECT_EQ(shown[CFrameBox::IDC_NAME_WIDTH], "W");
    EXPECT_EQ(shown[CFrameBox::IDC_HEIGHT], "500");
    EXPECT_EQ(shown[CFrameBox::IDC_NAME_HEIGHT], "H");
    ASSERT_EQ(Solids().size(), 1u);
    CSolid* frame = Solids()[0];
    // The profile is 50 wide, so the opening is 400 - 2 x 50 = 300 by 500 - 2 x 50 = 400. Its
    // other side, 20, is the frame's thickness, which gives 1,600,000.
    EXPECT_NEAR(frame->GetVolume(0.02), (400.0 * 500.0 - 300.0 * 400.0) * 20.0, 1.0);

    // The step's editor shows the parameters; a new width rebuilds it.
    auto* step = DynamicDowncast<CParamFunction>(frame->GetFunction(0));
    ASSERT_NE(step, nullptr);
    Answer({{CFrameBox::IDC_WIDTH, "600"}}, true, {CFrameBox::IDC_WIDTH});
    EXPECT_EQ(step->EditData(), 0);
    EXPECT_EQ(shown[CFrameBox::IDC_WIDTH], "400");
    // EditData stores the new width; the solid takes its new shape in Rebuild. At width 600 the
    // opening is 500 by 400 and the volume 2,000,000.
    EXPECT_EQ(frame->Rebuild(1), 0);
    EXPECT_NEAR(frame->GetVolume(0.02), (600.0 * 500.0 - 500.0 * 400.0) * 20.0, 1.0);
}

TEST_F(SolidWireCommands, RolledProfileFromItsDialogAndItsStepEditor)
{
    MessageCapture sink;
    const int steps = UndoSteps();
    Answer({{CProfileBox::IDC_LENGTH, "300"}}, true, {CProfileBox::IDC_WIDTH, CProfileBox::IDC_THICKNESS});
    // Set before the press, because this command asks for no curve and opens its box at once.
    SolidProfileBox().m_Kind = 1;
    Page()->Press(1795);
    EXPECT_EQ(shown[CProfileBox::IDC_WIDTH], "20");
    EXPECT_EQ(shown[CProfileBox::IDC_THICKNESS], "2");
    ASSERT_EQ(Solids().size(), 1u);
    CSolid* tube = Solids()[0];
    // A square tube 20 wide with walls of 2 leaves a hole of 16 x 16, so the section is 400 - 256
    // = 144 and the volume 43,200 at length 300.
    EXPECT_NEAR(tube->GetVolume(0.02), (400.0 - 256.0) * 300.0, 1.0);
    EXPECT_EQ(UndoSteps(), steps + 1);
    auto* step = DynamicDowncast<CParamFunction>(tube->GetFunction(0));
    ASSERT_NE(step, nullptr);
    Answer({{CProfileBox::IDC_LENGTH, "100"}});
    EXPECT_EQ(step->EditData(), 0);
    EXPECT_EQ(tube->Rebuild(1), 0);
    EXPECT_NEAR(tube->GetVolume(0.02), (400.0 - 256.0) * 100.0, 1.0);
}

TEST_F(SolidWireCommands, CladdingOfAPickedSurface)
{
    MessageCapture sink;
    CSurface face;
    ASSERT_EQ(face.Create(2, 2), 0);
    face.GetNodeAt(0, 0)->SetPoint(CPoint3d(100, 100, 0));
    face.GetNodeAt(1, 0)->SetPoint(CPoint3d(300, 100, 0));
    face.GetNodeAt(0, 1)->SetPoint(CPoint3d(100, 300, 0));
    face.GetNodeAt(1, 1)->SetPoint(CPoint3d(300, 300, 0));
    ASSERT_EQ(face.Rebuild(1), 0);
    // The document receives a copy on the heap, as face is a local and ends with the test.
    auto* surface = new CFreeSurface(face);
    ASSERT_EQ(doc->AddFigure(surface, 0), 0);
    Answer({}, true, {CValueBox::IDC_VALUE});
    Page()->Press(1425);
    // Pixel (200, 400) is the world point (200, 200), the middle of the square surface.
    Click(200, 400);
    EXPECT_EQ(shown[CValueBox::IDC_VALUE], "3");
    ASSERT_EQ(Solids().size(), 1u);
    // The offered thickness of 3 is accepted unchanged: 200 x 200 x 3 = 120,000.
    EXPECT_NEAR(Solids()[0]->GetVolume(0.02), 200.0 * 200.0 * 3.0, 1.0);
}

TEST_F(SolidWireCommands, WireAndSheetStepEditorsRebuildFromTheirDialogs)
{
    MessageCapture sink;
    AddLine({CPoint3d(100, 300, 0), CPoint3d(500, 300, 0)});
    // The texts typed last live as long as the program: type them afresh.
    Answer({{CWireBox::IDC_DIAMETER, "20"}});
    Page()->Press(1423);
    Click(300, 300);
    ASSERT_EQ(Solids().size(), 1u);
    CSolid* wire = Solids()[0];
    auto* step = DynamicDowncast<CParamFunction>(wire->GetFunction(0));
    ASSERT_NE(step, nullptr);
    // The editor shows the bound parameter; a new diameter rebuilds the wire.
    Answer({{CWireBox::IDC_DIAMETER, "30"}}, true, {CWireBox::IDC_NAME, CWireBox::IDC_DIAMETER});
    EXPECT_EQ(step->EditData(), 0);
    EXPECT_EQ(shown[CWireBox::IDC_NAME], "p1");
    EXPECT_EQ(shown[CWireBox::IDC_DIAMETER], "20");
    EXPECT_EQ(wire->Rebuild(1), 0);
    const double exact = kPi * 15 * 15 * 400;
    EXPECT_NEAR(wire->GetVolume(0.02), exact, exact * 0.02);
    // Cancel changes nothing and asks for no rebuild.
    Answer({}, false);
    // A result of 1 means the box was cancelled, while 0 above means that new values were taken
    // and a rebuild is due.
    EXPECT_EQ(step->EditData(), 1);

    // The sheet's editor: the side radio moves the sheet to the other side.
    AddLine({CPoint3d(100, 100, 0), CPoint3d(300, 100, 0)});
    Answer({{CSheet1Box::IDC_THICK, "3"}, {CSheet1Box::IDC_DEPTH, "100"}});
    Page()->Press(1426);
    Click(200, 500);
    ASSERT_EQ(Solids().size(), 2u);
    CSolid* sheet = Solids()[1];
    CBoundBox box;
    sheet->GetBoundBox(box);
    // The line runs at y = 100 and the sheet is 3 thick, so by default it lies below the line,
    // from 97 to 100.
    EXPECT_NEAR(box.YMin, 97, 1e-6);
    auto* sheetStep = DynamicDowncast<CParamFunction>(sheet->GetFunction(0));
    ASSERT_NE(sheetStep, nullptr);
    // Answer can only type texts, so the radio button needs a script of its own. The range from
    // left to middle names the group in which the right one is checked.
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        box.CheckRadioButton(CSheet1Box::IDC_LEFT, CSheet1Box::IDC_MIDDLE, CSheet1Box::IDC_RIGHT);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    EXPECT_EQ(sheetStep->EditData(), 0);
    EXPECT_EQ(sheet->Rebuild(1), 0);
    sheet->GetBoundBox(box);
    // After the rebuild the sheet spans 100 to 103: it touches the line from the other side and
    // keeps its thickness.
    EXPECT_NEAR(box.YMin, 100, 1e-6);
    EXPECT_NEAR(box.YMax, 103, 1e-6);
}
