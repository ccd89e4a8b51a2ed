// Macro listings: reading the lines and commands, recording user actions,
// running a listing on the document's view, and "*.lst" files.
#include "app/document/LayersBox.h"
#include "app/shell/MacroListing.h"
#include "document/layer.h"
#include "platform/codepage.h"
#include "support/message_capture.h"
#include "view3d_window/app_view_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// The whole vector is compared, so a refused listing must give back no lines at all. In the last
// case the good "Sleep=1" ahead of the long line may not be left in the result.
TEST(MacroListingText, LinesAreSplitAtTheirEndsAndLongLinesAreRefused)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        // Counted from one: the run of x's stands second in its listing, so 2 is expected.
        int longLine;  // 0: accepted
    };
    const std::string long400(400, 'x');
    const Case cases[] = {
        {"Draw_Scene=\r\nSleep=5\r\n", {"Draw_Scene=", "Sleep=5"}, 0},
        // The last line runs even without its line end.
        {"Draw_Scene=\r\nSleep=5", {"Draw_Scene=", "Sleep=5"}, 0},
        // Line feeds alone (a listing edited elsewhere) end lines too.
        {"a=1\nb=2\n", {"a=1", "b=2"}, 0},
        {"\r\n\r\nx=1\r\n", {"", "", "x=1"}, 0},
        {std::string(359, 'y') + "\r\n", {std::string(359, 'y')}, 0},
        {"Sleep=1\r\n" + long400 + "\r\nSleep=2\r\n", {}, 2},
    };
    for (const Case& c : cases) {
        std::vector<CString> lines;
        // Starts at a value no case expects, so an accepted listing passes only if SplitListing
        // itself writes the 0.
        int longLine = -1;
        const bool ok = macro::SplitListing(c.text.c_str(), lines, &longLine);
        EXPECT_EQ(ok, c.longLine == 0) << c.text.substr(0, 40);
        EXPECT_EQ(longLine, c.longLine);
        std::vector<std::string> got;
        for (const CString& l : lines) got.emplace_back(l.GetString());
        EXPECT_EQ(got, c.lines) << c.text.substr(0, 40);
    }
}

// Digits are dropped at either end of the name, but a name made of digits alone stays whole.
// Equals signs at the start are skipped, the next one separates and later ones belong to the
// argument, so "===Sleep=1=2" gives "Sleep" and "1=2". Without a separator the argument is empty.
TEST(MacroListingText, CommandNamesDropTheirNumbers)
{
    struct Case {
        const char* line;
        const char* name;
        const char* argument;
    };
    const Case cases[] = {
        {"Sleep2=500", "Sleep", "500"},
        {"12Sleep=5", "Sleep", "5"},
        {"Eye_Pnt=1 2 3", "Eye_Pnt", "1 2 3"},
        {"Draw_Scene=", "Draw_Scene", ""},
        {"===Sleep=1=2", "Sleep", "1=2"},
        {"Sleep =500", "Sleep ", "500"},  // the blank belongs to the name
        {"123=4", "123", "4"},
        {"Layer_Visible", "Layer_Visible", ""},
    };
    for (const Case& c : cases) {
        CString name, argument;
        macro::SplitCommand(c.line, name, argument);
        EXPECT_STREQ(name.GetString(), c.name) << c.line;
        EXPECT_STREQ(argument.GetString(), c.argument) << c.line;
    }
    // ReadNumbers returns how many numbers it read before the first text that is not one. Here it
    // takes 1.5, -2 and 3, stops at the "x" and never reaches the 4, though the array has room for
    // it.
    double v[4] = {};
    EXPECT_EQ(macro::ReadNumbers("  1.5 -2 3x 4", v, 4), 3);
    EXPECT_DOUBLE_EQ(v[1], -2.0);
    EXPECT_EQ(macro::ReadNumbers("abc", v, 4), 0);
}

// Runs listings against a real document and view, with the messages captured so that a test can
// check their text and answer the questions asked.
class Macros : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        SetMessageSink(&capture);  // the program installed its own
        // Recording writes into the box that belongs to the document, so text recorded through doc
        // turns up in this box's m_Listing.
        box = &GetListingBox(doc);
        box->m_Doc = doc;
        box->m_View = view;
        box->m_StepDelay = 0;
        layer = doc->GetLayerByIndex(0);
        ASSERT_NE(layer, nullptr);
    }
    void TearDown() override
    {
        // The switch is set without naming a box or document, so a test that stops at a failed
        // ASSERT while recording is on could otherwise leave it on for the next one.
        macro::SetRecording(false);
        AppViewTest::TearDown();
    }
    MessageCapture capture;
    CListingBox* box = nullptr;
    CLayer* layer = nullptr;
};

// A round trip: the button writes the camera into the listing as commands, the view is then moved
// elsewhere, and running those commands must bring every checked value back.
TEST_F(Macros, RecordedSceneParametersRestoreTheCamera)
{
    view->m_Eye = CPoint3d(100, -200, 300);
    view->m_Target = CPoint3d(10, 20, 30);
    view->SetViewBox(-10, 790, 5, 605);
    view->SetViewAxes(CPoint3d(0, 1, 0), CPoint3d(0, 0, 1));
    box->OnButton(CListingBox::ID_SCENE_PARAMETERS);
    const CString listing = box->m_Listing;
    // Each number takes six places with one decimal and is followed by a blank, hence the two
    // blanks before 300.0. Whole coordinates lose nothing in this form, which lets the eye be
    // compared exactly afterwards.
    EXPECT_NE(std::string(listing.GetString()).find("Eye_Pnt= 100.0 -200.0  300.0 \r\n"), std::string::npos);

    // Eye, target, box and axes all get other values first; otherwise the checks below would pass
    // even if Run did nothing.
    view->m_Eye = CPoint3d(0, 0, 0);
    view->m_Target = CPoint3d(1, 1, 1);
    view->SetViewBox(0, 1, 0, 1);
    view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
    EXPECT_EQ(box->Run(listing), 0);
    CPoint3d X, Y, Z;
    view->GetViewAxes(X, Y, Z);
    EXPECT_NEAR((X - CPoint3d(0, 1, 0)).Length(), 0.0, 1e-9);
    EXPECT_NEAR((Y - CPoint3d(0, 0, 1)).Length(), 0.0, 1e-9);
    EXPECT_DOUBLE_EQ(view->m_Eye.y, -200.0);
    EXPECT_DOUBLE_EQ(view->m_Target.z, 30.0);
    EXPECT_DOUBLE_EQ(view->m_ViewBox[0], -10.0);
    EXPECT_DOUBLE_EQ(view->m_ViewBox[1], 790.0);
    EXPECT_DOUBLE_EQ(view->m_ViewBox[2], 5.0);
    EXPECT_DOUBLE_EQ(view->m_ViewBox[3], 605.0);
}

// The layer's visibility shows how far Run got. It starts at 1, and the hiding line stands after
// the failing one, so 1 together with result 1 means that nothing ran past the failure. A line
// starting with "#" is skipped without failing.
TEST_F(Macros, RunStopsAtTheFirstFailingLine)
{
    const std::string name = layer->m_Name.GetString();
    struct Case {
        std::string listing;
        int result;
        int visibleAfter;
        // With nullptr no message at all may appear. That includes the cases with too few numbers,
        // such as "Eye_Pnt=1 2", which return 1 silently.
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {"Layer_InVisible=" + name + "\r\n", 0, 0, nullptr},
        {"#Layer_InVisible=" + name + "\r\n", 0, 1, nullptr},
        // The last line runs without its line end.
        {"Draw_Scene=\r\nLayer_InVisible=" + name, 0, 0, nullptr},
        {"Layer_InVisible=" + name + "\r\nSleep2=0\r\nLayer_Visible=" + name + "\r\n", 0, 1, nullptr},
        {"Bogus=1\r\nLayer_InVisible=" + name + "\r\n", 1, 1, "Unknow Command!\nBogus"},
        {"View_Ortho=1 2 3\r\nLayer_InVisible=" + name + "\r\n", 1, 1, nullptr},
        {"Eye_Pnt=1 2\r\nLayer_InVisible=" + name + "\r\n", 1, 1, nullptr},
        {"Layer_Visible=NoSuchLayer\r\nLayer_InVisible=" + name + "\r\n", 1, 1, "Layer =NoSuchLayer\n Not Founded!"},
        {"Part_Visible= 9 9 9 9 9 9 9 9 9 9\r\n", 1, 1, "Part Not Founded!"},
        {"Sleep=1\r\n" + std::string(400, 'x') + "\r\nLayer_InVisible=" + name + "\r\n", 1, 1, "длиннее 359"},
        // One-character names and short lines are skipped.
        {"x\r\nQ=1\r\nLayer_InVisible=" + name + "\r\n", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // An earlier case may have hidden the layer or left messages, so both are reset before
        // each run.
        layer->m_Visible = 1;
        capture.texts.clear();
        EXPECT_EQ(box->Run(c.listing.c_str()), c.result) << c.listing.substr(0, 50);
        EXPECT_EQ(layer->m_Visible, c.visibleAfter) << c.listing.substr(0, 50);
        if (c.message) {
            EXPECT_TRUE(capture.Saw(c.message)) << c.listing.substr(0, 50);
        } else {
            EXPECT_TRUE(capture.texts.empty()) << c.listing.substr(0, 50);
        }
    }
}

TEST_F(Macros, RecordingFollowsTheSwitchAndTheLayerList)
{
    RecordMacroLine(doc, "Draw_Scene=");
    EXPECT_TRUE(box->m_Listing.IsEmpty()) << "nothing is recorded while recording is off";

    // The command toggles recording: this first one turns it on and the same one further down
    // turns it off.
    app->GetMainFrame()->SendCommand(33224);
    ASSERT_TRUE(macro::IsRecording());
    CLayerListBox list;
    list.m_pDoc = doc;
    list.m_Entries.push_back({layer, nullptr});
    layer->m_Visible = 1;
    list.ClickEntry(0, 5);
    EXPECT_EQ(layer->m_Visible, 0);
    // One click records two lines, the layer's new state and then a redraw, so that a replay also
    // shows the change.
    const std::string expected = "Layer_InVisible=" + std::string(layer->m_Name.GetString()) + "\r\nDraw_Scene=\r\n";
    EXPECT_EQ(std::string(box->m_Listing.GetString()), expected);

    app->GetMainFrame()->SendCommand(33224);
    EXPECT_FALSE(macro::IsRecording());
    // The same click with recording off must leave the listing exactly as it was.
    list.ClickEntry(0, 5);
    EXPECT_EQ(std::string(box->m_Listing.GetString()), expected);
}

TEST_F(Macros, ListingFilesAreCodePageText)
{
    const auto path = (dir / "scene.lst").string();
    box->m_Listing = "# Сцена\r\nDraw_Scene=\r\n";
    ASSERT_TRUE(box->SaveFile(path.c_str()));
    // Opened as binary so that the line ends are compared as they were written, without
    // translation.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, Utf8ToCp1251("# Сцена\r\nDraw_Scene=\r\n"));

    // Emptied first, so the text checked next can only have come from the file.
    box->Clear();
    ASSERT_TRUE(box->LoadFile(path.c_str()));
    EXPECT_STREQ(box->m_Listing.GetString(), "# Сцена\r\nDraw_Scene=\r\n");
    EXPECT_FALSE(box->LoadFile((dir / "missing.lst").string().c_str()));
    EXPECT_TRUE(capture.Saw("missing.lst"));
}

// Cancel must stop the run before either the document or the layer changes. No discards the
// changes, and the listing then runs on the fresh document, whose first layer answers to the same
// name.
TEST_F(Macros, RunAsksBeforeDiscardingUnsavedWork)
{
    box->m_Listing = CString("Layer_InVisible=") + layer->m_Name + "\r\n";
    doc->SetModifiedFlag(true);
    capture.answers = {IDCANCEL};
    box->OnRun();
    EXPECT_FALSE(capture.texts.empty()) << "the user was asked";
    EXPECT_TRUE(doc->IsModified()) << "a cancelled question keeps the document as it was";
    EXPECT_EQ(layer->m_Visible, 1);

    capture.answers = {IDNO};
    box->OnRun();
    EXPECT_FALSE(doc->IsModified());
    // Fetched again because the member pointer was taken from the document's content before it was
    // replaced.
    CLayer* fresh = doc->GetLayerByIndex(0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_Visible, 0) << "the listing ran on the new document";
}

}  // namespace
