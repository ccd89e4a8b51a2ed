// Import and Export in the running program without a display: the choice
// of reader or writer by extension, the export lock, the inch switch of the
// Import dialog and the one undo step an import leaves.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/exchange/ExportCommand.h"
#include "app/exchange/RayTracingBox.h"
#include "app/shell/ImportCommand.h"
#include "curves/figures/linefig.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/undo.h"
#include "platform/shell.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const kLine = "0\nLINE\n10\n1\n20\n0\n11\n2\n21\n0\n0\nEOF\n";

class Exchange : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        sink = std::make_unique<MessageCapture>();
    }
    void TearDown() override
    {
        SetFileDialogScript(nullptr);
        sink.reset();
        AppViewTest::TearDown();
    }
    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = folder.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    int Polylines() { return doc->CountPolylines(); }
    std::unique_ptr<MessageCapture> sink;
    TestFolder folder{"vexo_exchange"};
};

// Import by extension, in any case; "dwg" goes to the DXF reader; a kind
// without a reader changes nothing, undo list included; any import that
// ran leaves only "File Import", which undoes it.
TEST_F(Exchange, ImportByExtension)
{
    struct Case {
        const char* name;
        std::string text;
        int added;
        bool refused;
    } cases[] = {
        {"plain.dxf", kLine, 1, false},
        {"UPPER.DXF", kLine, 1, false},
        {"drawing.dwg", kLine, 1, false},
        {"plot.plt", "PU 0 0\nPD 1000 0\n", 1, false},
        {"korvel.txt", "POLYLINE\n2\n0 0 0\n5 5 5\n", 1, false},
        {"other.xyz", kLine, 0, true},
        {"noextension", kLine, 0, true},
    };
    for (const Case& c : cases) {
        doc->WriteUndoCommand("before");
        const int steps = doc->GetUndo()->GetNumSteps();
        const int before = Polylines();
        sink->texts.clear();
        ImportFile(doc, Write(c.name, c.text).c_str());
        EXPECT_EQ(Polylines() - before, c.added) << c.name;
        EXPECT_EQ(!sink->texts.empty(), c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps) << c.name;
        } else {
            ASSERT_EQ(doc->GetUndo()->GetNumSteps(), 1) << c.name;
            EXPECT_EQ(doc->GetUndo()->GetStep(0)->m_strCommand, "File Import") << c.name;
            // The one step takes the import away again.
            doc->GetUndo()->Undo();
            EXPECT_EQ(Polylines(), before) << c.name;
        }
    }
}

// A Korvel file that fails names its line in the status bar; a solid that
// cannot be read is said, and the records after it are read.
TEST_F(Exchange, KorvelFailureNamesTheLine)
{
    ImportFile(doc, Write("short.txt", "POLYLINE\n2\n0 0 0\n").c_str());
    ASSERT_FALSE(sink->statuses.empty());
    EXPECT_EQ(sink->statuses.back(), "Ошибка чтения файла на 1-й строке!");
    EXPECT_TRUE(sink->Saw("Неожидаемый конец файла"));

    sink->texts.clear();
    const int before = Polylines();
    ImportFile(doc, Write("solid.txt", "SOLID\nbox 3\nMaterial\nFACES 2000000000\n0 0 0\nEnd\nPOLYLINE\n2\n0 0 0\n1 0 0\n")
                        .c_str());
    EXPECT_TRUE(sink->Saw("Не прочитано тел: 1"));
    EXPECT_EQ(Polylines() - before, 1);
}

// A failed import leaves the document as it was: its layers, its figures
// (empty ones included) and its undo list; what the reader had added before
// it failed goes again. An import that succeeds drops only the empty
// figures and layers it brought itself.
TEST_F(Exchange, ImportLeavesTheDocumentAlone)
{
    AddLine({CPoint3d(0, 0, 0), CPoint3d(10, 0, 0)});
    CLayer* ownEmpty = doc->AddLayerByName("Spare");
    ASSERT_NE(ownEmpty, nullptr);
    auto* emptyGroup = new CGroup;
    ASSERT_EQ(doc->AddFigure(emptyGroup, 0), 0);
    ASSERT_TRUE(emptyGroup->IsEmpty());
    auto layers = [&] {
        std::vector<CLayer*> out;
        for (int i = 0; i < doc->GetNumLayer(0); ++i) out.push_back(doc->GetLayerByIndex(i));
        return out;
    };
    auto figures = [&] {
        std::vector<CFigure*> out;
        for (int i = 0; i < doc->GetNumFigure(0); ++i) out.push_back(doc->Get_Figure_by_index(i));
        return out;
    };
    // A mesh whose triangle names a vertex past its list of one.
    auto chunk = [](unsigned id, const std::string& body) {
        const size_t n = body.size() + 6;
        return std::string{static_cast<char>(id & 0xFF), static_cast<char>(id >> 8), static_cast<char>(n & 0xFF),
                           static_cast<char>(n >> 8), 0, 0} + body;
    };
    const std::string mesh = chunk(0x4110, std::string("\x01\0", 2) + std::string(12, '\0')) +
                             chunk(0x4120, std::string("\x01\0\0\0\x01\0\x02\0\x07\0", 10));
    const std::string hostile3ds =
        chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, std::string("L\0", 2) + chunk(0x4100, mesh))));
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // a part of the reader's message
    } failures[] = {
        {"hostile.3ds", hostile3ds, "vertex 1 of a mesh of 1"},
        // The first polyline is read before the second fails.
        {"half.txt", "POLYLINE\n2\n0 0 0\n1 0 0\nPOLYLINE\n2\n0 0 0\n", "Неожидаемый конец файла"},
        {"missing.plt", "", "Problem to open file !"},
    };
    for (const Case& c : failures) {
        doc->WriteUndoCommand("mine");
        const int steps = doc->GetUndo()->GetNumSteps();
        const auto layersBefore = layers();
        const auto figuresBefore = figures();
        sink->texts.clear();
        const std::string path = std::string(c.name) == "missing.plt" ? folder.File(c.name) : Write(c.name, c.text);
        ImportFile(doc, path.c_str());
        EXPECT_TRUE(sink->Saw(c.message)) << c.name;
        EXPECT_EQ(layers(), layersBefore) << c.name;
        EXPECT_EQ(figures(), figuresBefore) << c.name;
        EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps) << c.name;
    }

    // A plot file that succeeds: the user's empty layer and empty group
    // stay; the one-point polyline of a lone pen-up move does not.
    const int polylines = Polylines();
    ImportFile(doc, Write("plot.plt", "PU 0 0\nPD 1000 0\nPU 50 50\n").c_str());
    EXPECT_EQ(Polylines() - polylines, 1);
    const auto after = layers();
    EXPECT_NE(std::find(after.begin(), after.end(), ownEmpty), after.end());
    const auto figuresAfter = figures();
    EXPECT_NE(std::find(figuresAfter.begin(), figuresAfter.end(), emptyGroup), figuresAfter.end());
    ASSERT_EQ(doc->GetUndo()->GetNumSteps(), 1);
    EXPECT_EQ(doc->GetUndo()->GetStep(0)->m_strCommand, "File Import");
}

// A plotter fill's moves shorter than 0.02 mm ask nothing; the one line
// that counts them is what the status bar shows after the import.
TEST_F(Exchange, PlotterFillImportsQuietly)
{
    std::string fill = "IN;SP1;PU0,0;PD";
    for (int i = 1; i <= 144; ++i) fill += i % 2 ? "0.5,0," : "0,0,";
    fill += "2000,0,2000,2000;PU;";
    sink->texts.clear();
    const int before = Polylines();
    ImportFile(doc, Write("fill.plt", fill).c_str());
    EXPECT_TRUE(sink->texts.empty()) << sink->texts.front();
    EXPECT_EQ(Polylines() - before, 1);
    ASSERT_FALSE(sink->statuses.empty());
    EXPECT_NE(sink->statuses.back().find("144 pen moves"), std::string::npos) << sink->statuses.back();
}

// The Import dialog's check box is the DXF reader's inch switch, kept by
// the document.
TEST_F(Exchange, InchSwitchOfTheImportDialog)
{
    const std::string path = Write("inch.dxf", kLine);
    for (int inches : {1, 0}) {
        int shownChecked = -1;
        SetFileDialogScript([&](CFileDialog& dialog) -> INT_PTR {
            EXPECT_EQ(dialog.m_CheckBoxText, "Преобразовать Дюймы в Миллиметры");
            shownChecked = dialog.m_bCheckBox;
            dialog.m_bCheckBox = inches;
            dialog.SetPathName(path.c_str());
            return IDOK;
        });
        EXPECT_TRUE(doc->OnCmdMsg(cmd::kImport, nullptr));
        EXPECT_EQ(doc->m_ImportInches, static_cast<DWORD>(inches));
        EXPECT_EQ(shownChecked, inches ? 0 : 1) << "the dialog shows the last state";
        auto* line = dynamic_cast<CLineFig*>(doc->GetLastFigure());
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->GetPoint(1)->x, inches ? 50.8 : 2.0, 1e-9);
    }
}

// Export compares extensions without case and refuses unknown kinds; a
// protected document shows its lock even to whoever knows the password.
TEST_F(Exchange, ExportByExtensionAndLock)
{
    AddLine({CPoint3d(0, 0, 0), CPoint3d(10, 0, 0)});
    struct Case {
        const char* name;
        bool written;
    } cases[] = {{"out.dxf", true}, {"OUT2.DXF", true}, {"list.txt", true}, {"odd.xyz", false}};
    for (const Case& c : cases) {
        sink->texts.clear();
        const std::string path = folder.File(c.name);
        ExportFile(doc, path.c_str());
        EXPECT_EQ(std::filesystem::exists(path), c.written) << c.name;
        EXPECT_EQ(sink->texts.empty(), c.written) << c.name;
    }
    std::ifstream in(folder.File("OUT2.DXF"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("LINE"), std::string::npos);

    doc->m_ExportPassword = "secret";
    int dialogs = 0;
    SetFileDialogScript([&](CFileDialog&) -> INT_PTR {
        ++dialogs;
        return IDCANCEL;
    });
    sink->texts.clear();
    EXPECT_TRUE(doc->OnCmdMsg(cmd::kExport, nullptr));
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(sink->texts.size(), 1u);
    EXPECT_EQ(sink->texts[0], "File is protected to Export!\n Access Denied.");
}

// "Фотореалистика...": the dialog proposes the document's name, half the
// view's size, and the zoom's share of it; OK writes the job into the jobs
// folder, and the next job of the same document takes the suffix _1.
TEST_F(Exchange, RenderingDialogWritesJobs)
{
    const CDialogTemplate* t = CRayTracingBox(doc).GetTemplate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, "Фотореалистика");
    for (UINT id : {1711u, 1127u, 1238u, 1736u, 1607u, 1427u, 1709u, 1710u, 1740u}) EXPECT_NE(t->Find(id), nullptr) << id;

    const char* home = std::getenv("VEXO_HOME");
    const std::string saved = home ? home : "";
    setenv("VEXO_HOME", folder.Path().c_str(), 1);
    doc->SetPathName((folder.Path() / "v1.0" / "house.wrk").c_str(), false);
    view->SetClientSize(1000, 600);
    view->CaptureMatrices(-20000, 200000);
    AddLine({CPoint3d(0, 0, 0), CPoint3d(10, 0, 0)});
    struct Shown {
        std::string title, width, height, zoomed;
    };
    std::vector<Shown> shown;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        Shown s{box.GetDlgItemText(1711).GetString(), box.GetDlgItemText(1127).GetString(),
                box.GetDlgItemText(1238).GetString(), ""};
        if (auto* zoom = dynamic_cast<CComboBox*>(box.GetDlgItem(1736))) zoom->SetCurSel(5);
        box.OnControlChange(1736);
        s.zoomed = std::string(box.GetDlgItemText(1127).GetString()) + " x " + box.GetDlgItemText(1238).GetString();
        shown.push_back(s);
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    EXPECT_TRUE(doc->OnCmdMsg(cmd::kPhotorealistic, nullptr));
    EXPECT_TRUE(doc->OnCmdMsg(cmd::kPhotorealistic, nullptr));
    SetModalBoxScript(nullptr);
    if (home) setenv("VEXO_HOME", saved.c_str(), 1);
    else unsetenv("VEXO_HOME");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "house");
    EXPECT_EQ(shown[1].title, "house_1");
    EXPECT_EQ(shown[0].width, "500");
    EXPECT_EQ(shown[0].height, "300");
    EXPECT_EQ(shown[0].zoomed, "330 x 198");
    const std::filesystem::path jobs = folder.Path() / "lumisect" / "jobs";
    for (const char* name : {"house.rtm", "house.rtjob", "house_1.rtm", "house_1.rtjob"})
        EXPECT_TRUE(std::filesystem::exists(jobs / name)) << name;
    std::ifstream in(jobs / "house_1.rtjob");
    const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(job.find("width=330\nheight=198\n"), std::string::npos) << job;
    // No monitor in this folder: said, not silent.
    EXPECT_TRUE(sink->Saw("lumiview"));
}

// A size or level the ray tracer cannot take (a huge width, no depth, text)
// is named with its range; the dialog stays open and no job is written.
TEST_F(Exchange, RenderingDialogRefusesNumbersOutOfRange)
{
    const char* home = std::getenv("VEXO_HOME");
    const std::string saved = home ? home : "";
    setenv("VEXO_HOME", folder.Path().c_str(), 1);
    doc->SetPathName((folder.Path() / "house.wrk").c_str(), false);
    view->SetClientSize(1000, 600);
    view->CaptureMatrices(-20000, 200000);
    AddLine({CPoint3d(0, 0, 0), CPoint3d(10, 0, 0)});
    struct Case {
        UINT id;
        const char* text;
        const char* said;
    } cases[] = {{CRayTracingBox::IDC_WIDTH, "99999999999", "Width\nВведите целое число от 1 до 16384."},
                 {CRayTracingBox::IDC_HEIGHT, "-1", "Height\nВведите целое число от 1 до 16384."},
                 {CRayTracingBox::IDC_DEPTH, "0", "Tracing Depth\nВведите целое число от 1 до 16."},
                 {CRayTracingBox::IDC_PASSES, "many", "Number of Passes\nВведите целое число от 1 до 16."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sink->texts.clear();
        bool endedByOk = true;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            box.SetDlgItemText(c.id, c.text);
            box.ClickDlgButton(IDOK);
            endedByOk = box.m_nModalResult == IDOK;
            box.ClickDlgButton(IDCANCEL);
            return box.m_nModalResult;
        });
        EXPECT_TRUE(doc->OnCmdMsg(cmd::kPhotorealistic, nullptr));
        SetModalBoxScript(nullptr);
        EXPECT_FALSE(endedByOk);
        ASSERT_EQ(sink->texts.size(), 1u);
        EXPECT_EQ(sink->texts[0], c.said);
    }
    if (home) setenv("VEXO_HOME", saved.c_str(), 1);
    else unsetenv("VEXO_HOME");
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "lumisect" / "jobs" / "house.rtjob", ec));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "lumisect" / "jobs" / "house.rtm", ec));
}

}  // namespace
