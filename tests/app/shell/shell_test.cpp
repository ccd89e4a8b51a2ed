// Drives the application shell without a display: start-up, modules,
// options, documents through the template, flyouts and the Open preview.
#include "app/curves/PolylineCommand.h"
#include "app/shell/AppArea.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/CommandIds.h"
#include "app/shell/DocBinding.h"
#include "app/shell/FileOpen.h"
#include "app/shell/MainFrm.h"
#include "app/shell/OptionSystem.h"
#include "app/shell/Splash.h"
#include "app/shell/VexoApp.h"
#include "app/shell/Views.h"
#include "app/shell/SettingsText.h"
#include "app/shell/resource.h"
#include "document/vexodoc.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"
#include "test_doc.h"
#include "view3d/window/view_shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxEnsureToolkit();
        dir = fs::temp_directory_path() / ("vexo_shell_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        AfxSetProfilePath((dir / "Vexo.ini").string());
        SetStatusReady(false);
        docbinding::SetDocumentClass(RUNTIME_CLASS(CTestDoc));
        app = std::make_unique<CVexoApp>();
        AfxInstallGuiHooks();
        SetMessageSink(&sink);  // over the program's own sink
        g_OptionSystem.EndDialog(IDCANCEL);
    }
    void TearDown() override
    {
        Stop();
        SetStatusReady(false);
        fs::remove_all(dir);
    }
    bool Start(std::vector<std::string> args = {"--nosplash"})
    {
        app->m_Args = std::move(args);
        bool ok = app->InitInstance();
        PumpWaitingMessages();
        return ok;
    }
    void Stop()
    {
        if (!app) return;
        CSplashWnd::HideSplashScreen();
        app->CloseAllDocuments(true);
        PumpWaitingMessages();
        app->ExitInstance();
        PumpWaitingMessages();
        app.reset();
    }
    CMainFrame* Frame() { return app->GetMainFrame(); }
    std::string SaveTestFile(const char* name, DWORD value)
    {
        CTestDoc doc;
        doc.m_nValue = value;
        std::string path = (dir / name).string();
        EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
        return path;
    }
    fs::path dir;
    std::unique_ptr<CVexoApp> app;
    MessageCapture sink;
};

}  // namespace

TEST_F(Shell, StartsWithNewUntitledDocumentInTabbedChild)
{
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    auto* doc = DynamicDowncast<CTestDoc>(f->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle().Left(6), "Zintar");
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    CChildFrame* child = f->GetActiveChild();
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->m_wndTabs.GetTabCount(), 2);
    EXPECT_EQ(child->m_wndTabs.GetTabLabel(0), "Modell");
    EXPECT_EQ(child->m_wndTabs.GetTabLabel(1), "Drafting");
    EXPECT_EQ(child->m_wndTabs.GetActiveTab(), 0);
    EXPECT_EQ(f->GetActiveView(), child->GetView3d());
    EXPECT_EQ(f->m_nModule, MODULE_3D);
    // The frame is ready: prompts reach the status bar from now on.
    EXPECT_EQ(f->m_bReady, 1);
    SetStatusText("Готово.");
    ASSERT_FALSE(sink.statuses.empty());
    EXPECT_EQ(sink.statuses.back(), "Готово.");
    f->SetMessageText("Готово.");
    EXPECT_EQ(f->m_wndStatusBar.GetPaneText(0), "Готово.");
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(Shell, StatusTextBeforeTheFrameIsReadyIsDropped)
{
    SetStatusText("early");
    EXPECT_TRUE(sink.statuses.empty());
    ASSERT_TRUE(Start());
    sink.statuses.clear();
    SetStatusTextId(166);
    ASSERT_EQ(sink.statuses.size(), 1u);
    EXPECT_EQ(sink.statuses[0], "Готово.");
}

TEST_F(Shell, StartsWithFileFromCommandLine)
{
    std::string path = SaveTestFile("model.wrk", 42);
    ASSERT_TRUE(Start({"--nosplash", path}));
    auto* doc = DynamicDowncast<CTestDoc>(Frame()->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_nValue, 42u);
    EXPECT_EQ(doc->GetPathName(), path.c_str());
    EXPECT_EQ(doc->GetTitle(), "model.wrk");
    ASSERT_NE(app->m_pRecentFileList, nullptr);
    ASSERT_GE(app->m_pRecentFileList->GetSize(), 1);
    EXPECT_EQ((*app->m_pRecentFileList)[0], path.c_str());
}

TEST_F(Shell, UnreadableFileOnCommandLineEndsStartUp)
{
    std::string path = (dir / "missing.wrk").string();
    EXPECT_FALSE(Start({"--nosplash", path}));
    EXPECT_FALSE(sink.messages.empty());
}

TEST_F(Shell, DamagedFileReportsAndLeavesOtherDocumentsAlone)
{
    ASSERT_TRUE(Start());
    std::string bad = (dir / "bad.wrk").string();
    std::ofstream(bad) << "this is no document at all";
    size_t before = Frame()->GetChildren().size();
    EXPECT_EQ(app->OpenDocumentFile(bad.c_str()), nullptr);
    PumpWaitingMessages();
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].text.find("bad.wrk"), std::string::npos);
    EXPECT_EQ(Frame()->GetChildren().size(), before);
    EXPECT_NE(Frame()->GetActiveDocument(), nullptr);
}

TEST_F(Shell, SplashOnlyForInteractiveStarts)
{
    ASSERT_TRUE(Start({"-embedding"}));
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, nullptr);
    Stop();
    app = std::make_unique<CVexoApp>();
    ASSERT_TRUE(Start({}));
    ASSERT_NE(CSplashWnd::c_pSplashWnd, nullptr);
    // A key or a button press closes it and is swallowed; others are not.
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(false));
    EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage(true));
    EXPECT_EQ(CSplashWnd::c_pSplashWnd, nullptr);
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(true));
}

TEST_F(Shell, ModuleStateMachine)
{
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    CChildFrame* child = f->GetActiveChild();
    ASSERT_NE(child, nullptr);

    f->OnModule2D();
    EXPECT_EQ(f->m_nModule, MODULE_2D);
    EXPECT_EQ(child->m_nModule, MODULE_2D);
    EXPECT_TRUE(f->m_pModell2DBar->IsWindowVisible());
    EXPECT_FALSE(f->m_pModell3DBar->IsWindowVisible());

    // The drawings module shows the drawing tab and keeps the previous module.
    f->OnModuleDrawings();
    EXPECT_EQ(f->m_nModule, MODULE_DRAWINGS);
    EXPECT_EQ(f->m_nPrevModule, MODULE_3D);
    EXPECT_EQ(child->m_wndTabs.GetActiveTab(), 1);
    EXPECT_TRUE(f->m_pDraftingBar->IsWindowVisible());

    // Returning from a sketch goes back to the module before the drawings.
    f->SetSketchModule(nullptr);
    EXPECT_EQ(f->m_nModule, MODULE_SKETCH);
    EXPECT_EQ(f->m_nPrevModule, MODULE_DRAWINGS);
    EXPECT_FALSE(f->IsCommandEnabled(ID_MODULE_3D));
    EXPECT_FALSE(f->IsCommandEnabled(ID_MODULE_DRAWINGS));
    f->RestoreModule();
    EXPECT_EQ(f->m_nModule, MODULE_DRAWINGS);
    EXPECT_EQ(f->m_bSketchShown, 0);

    // Restoring when there is nothing to return to only clears the flag.
    f->m_nPrevModule = f->m_nModule;
    f->m_bSketchShown = 1;
    f->RestoreModule();
    EXPECT_EQ(f->m_nModule, MODULE_DRAWINGS);
    EXPECT_EQ(f->m_bSketchShown, 0);

    // The "Modell" tab picked by hand after drawings returns to 3D modelling.
    child->m_wndTabs.ActivateTab(0);
    child->SwitchToActiveTab();
    EXPECT_EQ(f->m_nModule, MODULE_3D);
    EXPECT_EQ(f->GetCommandCheck(ID_MODULE_3D), 1);
    EXPECT_EQ(f->GetCommandCheck(ID_MODULE_2D), 0);
}

TEST_F(Shell, StoredModuleComesBack)
{
    struct Case {
        int stored;
        short expected;
    } cases[] = {{0, MODULE_3D},  {1, MODULE_2D},    {2, MODULE_DRAWINGS}, {5, MODULE_3D},
                 {8, MODULE_FLOOR}, {-3, MODULE_3D}, {3, MODULE_3D},       {1000, MODULE_3D}};
    for (const auto& c : cases) {
        AfxGetProfile().WriteProfileInt("Main Frame", "Current Modul", c.stored);
        ASSERT_TRUE(Start());
        EXPECT_EQ(Frame()->m_nModule, c.expected) << "stored " << c.stored;
        Frame()->OnClose();
        PumpWaitingMessages();
        EXPECT_EQ(static_cast<int>(AfxGetProfile().GetProfileInt("Main Frame", "Current Modul", -1)), c.expected);
        Stop();
        app = std::make_unique<CVexoApp>();
    }
}

TEST_F(Shell, CloseAsksToSaveAndCancelKeepsRunning)
{
    ASSERT_TRUE(Start());
    auto* doc = DynamicDowncast<CTestDoc>(Frame()->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    doc->m_nValue = 7;
    doc->SetModifiedFlag(true);
    sink.answer = IDCANCEL;
    Frame()->OnClose();
    PumpWaitingMessages();
    ASSERT_NE(app->m_pMainWnd, nullptr);
    EXPECT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(Frame()->GetActiveDocument(), doc);
    // The settings were written before the question.
    EXPECT_FALSE(AfxGetProfile().GetProfileString("Settings", "WindowPos", "").IsEmpty());

    sink.answer = IDNO;
    Frame()->OnClose();
    PumpWaitingMessages();
    EXPECT_EQ(app->m_pMainWnd, nullptr);
}

TEST_F(Shell, SaveAsNewOpenRecentAndClose)
{
    ASSERT_TRUE(Start());
    auto* doc = DynamicDowncast<CTestDoc>(Frame()->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    doc->m_nValue = 1234;
    doc->SetModifiedFlag(true);
    std::string path = (dir / "saved.wrk").string();
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), "saved.wrk");
    EXPECT_EQ((*app->m_pRecentFileList)[0], path.c_str());

    // Close through the command: the window and document go.
    Frame()->RunCommand(ID_FILE_CLOSE);
    PumpWaitingMessages();
    EXPECT_EQ(Frame()->GetActiveDocument(), nullptr);
    EXPECT_TRUE(Frame()->GetChildren().empty());

    // The recent-file command opens it again.
    Frame()->RunCommand(ID_FILE_MRU_FILE1);
    auto* again = DynamicDowncast<CTestDoc>(Frame()->GetActiveDocument());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_nValue, 1234u);
    // Opening the same file again activates the open one.
    EXPECT_EQ(app->OpenDocumentFile(path.c_str()), again);
    EXPECT_EQ(Frame()->GetChildren().size(), 1u);

    Frame()->RunCommand(ID_FILE_NEW);
    EXPECT_EQ(Frame()->GetChildren().size(), 2u);
    EXPECT_NE(Frame()->GetActiveDocument(), again);
}

TEST_F(Shell, CommandsWithoutHandlersAreDisabled)
{
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    EXPECT_TRUE(f->IsCommandEnabled(ID_FILE_NEW));
    EXPECT_TRUE(f->IsCommandEnabled(ID_FILE_OPEN));
    EXPECT_TRUE(f->IsCommandEnabled(ID_FILE_SAVE));
    EXPECT_TRUE(f->IsCommandEnabled(ID_OPTIONS));
    EXPECT_TRUE(f->IsCommandEnabled(ID_INSERT_TACK));
    EXPECT_FALSE(f->IsCommandEnabled(32772));  // the test document has no modelling commands
    // Layers needs a document with figures.
    EXPECT_FALSE(f->IsCommandEnabled(ID_LAYERS));
}

namespace {

// One environment variable replaced for a test, put back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_bHad = old != nullptr;
        if (old) m_Old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_bHad) ::setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else ::unsetenv(m_Name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_Name, m_Old;
    bool m_bHad = false;
};

}  // namespace

// Printing is not built: its menu entries, toolbar buttons and Ctrl+P are
// disabled through their update rule, and running them does nothing.
TEST_F(Shell, PrintingIsDisabledUntilItIsBuilt)
{
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW}) {
        EXPECT_FALSE(f->IsCommandEnabled(id)) << id;
        f->RunCommand(id);
    }
    EXPECT_TRUE(sink.messages.empty());
    // Print Setup and Page Setup have their dialogs and stay.
    EXPECT_TRUE(f->IsCommandEnabled(ID_FILE_PRINT_SETUP));
    EXPECT_TRUE(f->IsCommandEnabled(ID_PAGE_SETUP));
}

// Help and the web entries either open their target or say which one
// could not be opened; none of them fails silently.
TEST_F(Shell, ManualAndWebPagesReportFailures)
{
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    fs::create_directories(dir / "bin");
    ScopedEnv home("VEXO_HOME", (dir / "install").string());
    ScopedEnv path("PATH", (dir / "bin").string());
    auto pumpUntilMessage = [&] {
        for (int i = 0; i < 3000 && sink.messages.empty(); ++i) {
            PumpWaitingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    // F1 and the help entries without the manual name the file looked for.
    const std::string manual = (dir / "install" / CVexoApp::kManualName).string();
    for (UINT id : {ID_HELP, ID_HELP_FINDER, ID_CONTEXT_HELP}) {
        sink.messages.clear();
        sink.texts.clear();
        EXPECT_TRUE(f->IsCommandEnabled(id)) << id;
        f->RunCommand(id);
        ASSERT_EQ(sink.messages.size(), 1u) << id;
        EXPECT_TRUE(sink.Saw("Руководство пользователя не найдено")) << id;
        EXPECT_TRUE(sink.Saw(manual)) << id;
    }

    // No desktop opener at all: the page's address is in the message.
    struct Case {
        UINT command;
        const char* address;
    } pages[] = {{ID_SUPPORT, CVexoApp::kSupportAddress}, {ID_WEBSITE, CVexoApp::kWebAddress}};
    for (const auto& c : pages) {
        sink.messages.clear();
        sink.texts.clear();
        f->RunCommand(c.command);
        ASSERT_EQ(sink.messages.size(), 1u) << c.command;
        EXPECT_TRUE(sink.Saw("Не удалось открыть страницу")) << c.command;
        EXPECT_TRUE(sink.Saw(c.address)) << c.command;
    }

    // An opener that finds no browser (xdg-open ends with 3): the same
    // message once it has ended; the manual, when present, likewise.
    {
        std::ofstream(dir / "bin" / "xdg-open") << "#!/bin/sh\nexit 3\n";
    }
    fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
    for (const auto& c : pages) {
        sink.messages.clear();
        sink.texts.clear();
        f->RunCommand(c.command);
        pumpUntilMessage();
        ASSERT_EQ(sink.messages.size(), 1u) << c.command;
        EXPECT_TRUE(sink.Saw("Не удалось открыть страницу")) << c.command;
        EXPECT_TRUE(sink.Saw(c.address)) << c.command;
    }
    // A manual that cannot be read (here a folder in its place) is named.
    fs::create_directories(manual);
    sink.messages.clear();
    sink.texts.clear();
    f->RunCommand(ID_HELP);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.Saw("Не удалось открыть руководство пользователя"));
    EXPECT_TRUE(sink.Saw(manual));
    EXPECT_EQ(HelpWindowPage(), "");

    // The manual opens in the program's help window, with no desktop opener
    // needed and no message.
    fs::remove_all(manual);
    { std::ofstream(manual) << "<html><head><title>Руководство</title></head><body>Текст</body></html>\n"; }
    for (UINT id : {ID_HELP, ID_HELP_FINDER}) {
        sink.messages.clear();
        sink.texts.clear();
        f->RunCommand(id);
        EXPECT_TRUE(sink.messages.empty()) << id;
        EXPECT_EQ(fs::path(HelpWindowPage()), fs::path(manual)) << id;
    }
    CloseHelpWindow();
    EXPECT_EQ(HelpWindowPage(), "");
}

// F1 finds the manual the build puts beside the program and shows it in the
// program's help window.
TEST_F(Shell, F1OpensTheManualBesideTheProgram)
{
    const char* build = std::getenv("VEXO_BUILD_ROOT");
    ASSERT_NE(build, nullptr);
    const fs::path manual = fs::path(build) / CVexoApp::kManualName;
    ASSERT_TRUE(fs::is_regular_file(manual)) << manual;
    ASSERT_TRUE(Start());
    ScopedEnv home("VEXO_HOME", build);
    Frame()->RunCommand(ID_HELP);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(fs::path(HelpWindowPage()), manual);
    CloseHelpWindow();
}

// "Каскадом" leaves every document window big enough to work in.
TEST_F(Shell, CascadeKeepsDocumentWindowsUsable)
{
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    f->RunCommand(ID_FILE_NEW);
    f->RunCommand(ID_FILE_NEW);
    ASSERT_EQ(f->GetChildren().size(), 3u);
    ASSERT_TRUE(f->IsCommandEnabled(ID_WINDOW_CASCADE));
    f->RunCommand(ID_WINDOW_CASCADE);
    PumpWaitingMessages();
    CRect client = f->GetClientRect();
    for (CMDIChildWnd* child : f->GetChildren()) {
        CRect r = child->GetWindowRect();
        // Half the room the toolbars leave is at least a quarter of the frame.
        EXPECT_GE(r.Width(), client.Width() / 4);
        EXPECT_GE(r.Height(), client.Height() / 4);
    }
}

TEST_F(Shell, OptionsDefaultsAndPersistence)
{
    ASSERT_TRUE(Start());
    EXPECT_FLOAT_EQ(g_ModellTolerance, 0.02f);
    EXPECT_EQ(g_OptionSystem.m_ModellPage.m_nCatchDist, 6);
    EXPECT_EQ(g_OptionSystem.m_ModellPage.m_nAngleAlignment, 7);
    EXPECT_EQ(g_OptionSystem.m_DrawingPage.GetWheelSpeed(), 50u);
    EXPECT_EQ(g_OptionSystem.m_DrawingPage.m_nRotateViewSpeed, 50);
    EXPECT_EQ(g_OptionSystem.m_DrawingPage.m_strTextSize, "20");
    EXPECT_EQ(g_OptionSystem.m_DrawingPage.m_bShowNames, 0);
    EXPECT_EQ(g_OptionSystem.m_DrawingPage.m_bAutoTextHeight, 1);

    g_OptionSystem.Show();
    g_OptionSystem.m_ModellPage.SetDlgItemText(1261, "0.5");
    g_OptionSystem.m_ModellPage.CheckDlgButton(1150, 0);
    g_OptionSystem.ClickDlgButton(IDOK);
    EXPECT_FLOAT_EQ(g_ModellTolerance, 0.5f);
    EXPECT_EQ(g_OptionSystem.m_ModellPage.m_bDeleteLoops, 0);
    g_OptionSystem.Save();

    // "Удалять петли" is not stored: a new start brings it back on.
    CModellPage fresh;
    fresh.LoadSettings();
    EXPECT_EQ(fresh.m_bDeleteLoops, 1);
    EXPECT_EQ(fresh.m_strTolerance, "0.5");
}

TEST_F(Shell, ToleranceTexts)
{
    struct Case {
        const char* text;
        float expected;
    } cases[] = {{"0.5", 0.5f}, {"0,5", 0.02f}, {"0.0001", 0.02f}, {"0.0003", 0.0003f}, {"-1", 0.02f},
                 {"", 0.02f},   {"abc", 0.02f}, {"1e-2", 0.01f},    {"2.5mm", 2.5f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(CModellPage::ToleranceFromText(c.text), c.expected) << c.text;
}

TEST_F(Shell, OptionRangesAndCancel)
{
    ASSERT_TRUE(Start());
    g_OptionSystem.Show();
    CDrawingPage& page = g_OptionSystem.m_DrawingPage;
    page.SetDlgItemText(1277, "3");
    page.SetDlgItemText(1623, "77");
    g_OptionSystem.ClickDlgButton(IDOK);
    // The out-of-range value is reported and taken; the control after it is not.
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].text.find("7"), std::string::npos);
    EXPECT_NE(sink.messages[0].text.find("500"), std::string::npos);
    EXPECT_EQ(page.m_nWheelSpeed, 3u);
    EXPECT_EQ(page.m_nRotateViewSpeed, 50);
    EXPECT_FALSE(g_OptionSystem.IsWindowVisible());

    // Catch distance 0 and a negative angle are reported and kept.
    sink.messages.clear();
    g_OptionSystem.Show();
    g_OptionSystem.m_ModellPage.SetDlgItemText(1315, "0");
    g_OptionSystem.m_ModellPage.SetDlgItemText(1314, "-5");
    page.SetDlgItemText(1277, "100");
    g_OptionSystem.ClickDlgButton(ID_APPLY);
    EXPECT_TRUE(g_OptionSystem.IsWindowVisible());
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, "CatchDist<1");
    EXPECT_EQ(sink.messages[1].text, "AngleAlignment<0");
    EXPECT_EQ(g_OptionSystem.m_ModellPage.m_nCatchDist, 0);

    // Cancel keeps the members; showing again shows them, not the typing.
    page.SetDlgItemText(1623, "900");
    g_OptionSystem.ClickDlgButton(IDCANCEL);
    EXPECT_EQ(page.m_nRotateViewSpeed, 50);
    g_OptionSystem.Show();
    EXPECT_EQ(page.GetDlgItemText(1623), "50");
    EXPECT_EQ(page.GetDlgItemText(1277), "100");
}

// Every dialog class exchanges exactly the data controls of its template.
TEST_F(Shell, DialogClassesMatchTheirTemplates)
{
    CPrintPage print;
    CModellPage modell;
    CDraftPage draft;
    CDrawingPage drawing;
    for (CDialog* d : std::initializer_list<CDialog*>{&print, &modell, &draft, &drawing}) ExpectMatchesTemplate(*d);
}

TEST_F(Shell, FlyoutReplacesTheButtonCommand)
{
    ASSERT_TRUE(Start());
    CFOToolBar* bar = Frame()->m_pModell3DBar;
    ASSERT_EQ(bar->GetItemID(9), 32870u);
    EXPECT_EQ(bar->FlyoutResourceOf(32870), 650);
    EXPECT_EQ(bar->FlyoutResourceOf(32817), -1);
    bar->OnButtonPressed(9);
    ASSERT_TRUE(bar->OpenFlyout());
    EXPECT_TRUE(bar->IsFlyoutOpen());
    bar->ChooseFromFlyout(1);
    EXPECT_FALSE(bar->IsFlyoutOpen());
    EXPECT_EQ(bar->GetItemID(9), 32894u);
    // The button still opens the same flyout.
    EXPECT_EQ(bar->FlyoutResourceOf(32894), 650);
    // A button without a flyout never opens one.
    bar->OnButtonPressed(0);
    bar->OnButtonReleased(0, true);
    EXPECT_FALSE(bar->IsFlyoutOpen());
}

namespace {
void Wait(int ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) PumpWaitingMessages();
}
}  // namespace

TEST_F(Shell, FlyoutOpensOnlyWhenHeld)
{
    ASSERT_TRUE(Start());
    CFOToolBar* bar = Frame()->m_pModell3DBar;
    // A short click: released before the timer, nothing opens.
    bar->OnButtonPressed(9);
    bar->OnButtonReleased(9, true);
    Wait(600);
    EXPECT_FALSE(bar->IsFlyoutOpen());
    // Held: the flyout opens beside the button of the left-docked bar, once
    // its timer has run (however busy the machine keeps this process).
    bar->OnButtonPressed(9);
    for (int i = 0; i < 600 && !bar->IsFlyoutOpen(); ++i) Wait(50);
    ASSERT_TRUE(bar->IsFlyoutOpen());
    CRect r = bar->GetItemRect(9);
    CPoint right = bar->ClientToScreen({r.right, r.top});
    EXPECT_EQ(bar->FlyoutPosition(), right);
    bar->CloseFlyout();
}

TEST_F(Shell, WindowPlacementRoundTrip)
{
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    EXPECT_TRUE(f->ApplyPlacementText("0,1,-1,-1,-1,-1,10,20,810,620"));
    EXPECT_EQ(f->GetNormalRect(), CRect(10, 20, 810, 620));
    EXPECT_EQ(f->GetPlacementText(), "0,1,-1,-1,-1,-1,10,20,810,620");
    EXPECT_FALSE(f->ApplyPlacementText("garbage"));
    EXPECT_FALSE(f->ApplyPlacementText("0,1,-1,-1,-1,-1,10,20,11,21"));
    // A window on a screen that is not there keeps the window where it is.
    const CRect desktop = GetDesktopRect();
    const std::string beyond = "0,1,-1,-1,-1,-1," + std::to_string(desktop.right + 50) + ",10," +
                               std::to_string(desktop.right + 850) + ",610";
    EXPECT_FALSE(f->ApplyPlacementText(beyond.c_str()));
    EXPECT_FALSE(f->ApplyPlacementText("2,3,-1,-1,-1,-1,-30000,-30000,-29000,-29000"));
    EXPECT_EQ(f->GetNormalRect(), CRect(10, 20, 810, 620));
}

TEST(SettingsText, PlacementOnDesktop)
{
    // One screen 1920 by 1080, and a second one of 1280 by 1024 left of it.
    const CRect one(0, 0, 1920, 1080), two(-1280, 0, 1920, 1080);
    struct Case {
        CRect window;
        bool onOne, onTwo;
    } cases[] = {
        {CRect(10, 20, 810, 620), true, true},
        {CRect(-1200, 100, -400, 700), false, true},         // on the second screen only
        {CRect(1870, 100, 2670, 700), false, false},         // 50 pixels on the screen: out of reach
        {CRect(1800, 100, 2600, 700), true, true},           // 120 pixels on it
        {CRect(100, -20, 900, 580), false, false},           // its title above the screens
        {CRect(100, 1040, 900, 1640), false, false},         // 40 pixels high on the screen
        {CRect(100, 1000, 900, 1600), true, true},           // 80 pixels high on it
        {CRect(-30000, -30000, -29000, -29000), false, false},
        {CRect(INT_MAX - 1000, 10, INT_MAX, 600), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settings::PlacementOnDesktop(c.window, one), c.onOne) << c.window.left << "," << c.window.top;
        EXPECT_EQ(settings::PlacementOnDesktop(c.window, two), c.onTwo) << c.window.left << "," << c.window.top;
    }
}

namespace {
std::vector<std::string> g_SettingsLog;
void KeepSettingsLine(const char* line) { g_SettingsLog.emplace_back(line); }
}  // namespace

// A settings file edited by hand may hold anything. A value the program
// cannot work with (a grid step of 0, a negative catch distance, a
// tolerance of a billion) gives the option's default and one log line that
// names it; a usable one is taken as it is, silently.
TEST_F(Shell, StoredOptionValuesAreHeldToTheirRanges)
{
    auto modell = [] {
        CModellPage page;
        page.LoadSettings();
        return std::string(page.m_strTolerance) + " " + std::to_string(g_ModellTolerance) + " " +
               std::string(page.m_strAngleAlignment) + "/" + std::to_string(page.m_nAngleAlignment) + " " +
               std::string(page.m_strCatchDist) + "/" + std::to_string(page.m_nCatchDist);
    };
    auto draft = [] {
        CDraftPage page;
        page.LoadSettings();
        return std::string(page.m_strStepGrid) + " " + std::to_string(page.m_nSizeTextDefault) + " " +
               std::to_string(page.m_nSizeDimensText);
    };
    auto drawing = [] {
        CDrawingPage page;
        page.LoadSettings();
        return std::string(page.m_strTextSize) + " " + std::to_string(page.m_nWheelSpeed) + " " +
               std::to_string(page.m_nRotateViewSpeed);
    };
    struct Case {
        const char* section;
        const char* entry;
        const char* stored;
        std::function<std::string()> read;
        const char* expected;
        bool logged;
    } cases[] = {
        {"Modell Page", "Dopusk Modelling", "0.5", modell, "0.5 0.500000 7/7 6/6", false},
        {"Modell Page", "Dopusk Modelling", "2.5mm", modell, "2.5mm 2.500000 7/7 6/6", false},
        {"Modell Page", "Dopusk Modelling", "-1", modell, "0.02 0.020000 7/7 6/6", true},
        {"Modell Page", "Dopusk Modelling", "0", modell, "0.02 0.020000 7/7 6/6", true},
        {"Modell Page", "Dopusk Modelling", "1e9", modell, "0.02 0.020000 7/7 6/6", true},
        {"Modell Page", "Dopusk Modelling", "nan", modell, "0.02 0.020000 7/7 6/6", true},
        {"Modell Page", "Dopusk Modelling", "abc", modell, "0.02 0.020000 7/7 6/6", true},
        {"Modell Page", "Angle Alignment", "45", modell, "0.02 0.020000 45/45 6/6", false},
        {"Modell Page", "Angle Alignment", "-1", modell, "0.02 0.020000 7/7 6/6", true},
        {"Modell Page", "Angle Alignment", "360", modell, "0.02 0.020000 7/7 6/6", true},
        {"Modell Page", "Catch Dist", " 12", modell, "0.02 0.020000 7/7 12/12", false},
        {"Modell Page", "Catch Dist", "0", modell, "0.02 0.020000 7/7 6/6", true},
        {"Modell Page", "Catch Dist", "-5", modell, "0.02 0.020000 7/7 6/6", true},
        {"Modell Page", "Catch Dist", "99999999999999999999", modell, "0.02 0.020000 7/7 6/6", true},
        {"Draft Page", "Step Grid", "25", draft, "25 5 5", false},
        {"Draft Page", "Step Grid", "0", draft, "100 5 5", true},
        {"Draft Page", "Step Grid", "-10", draft, "100 5 5", true},
        {"Draft Page", "Step Grid", "1e300", draft, "100 5 5", true},
        {"Draft Page", "SizeTextDefaut", "12", draft, "100 12 5", false},
        {"Draft Page", "SizeTextDefaut", "0", draft, "100 5 5", true},
        {"Draft Page", "Size Dimens Text", "-4", draft, "100 5 5", true},
        {"Drawing Page", "Size Text", "200", drawing, "20 50 50", true},
        {"Drawing Page", "Size Text", "abc", drawing, "20 50 50", true},
        {"Drawing Page", "Wheel Speed", "120", drawing, "20 120 50", false},
        {"Drawing Page", "Wheel Speed", "3", drawing, "20 50 50", true},
        {"Drawing Page", "Wheel Speed", "4294967295", drawing, "20 50 50", true},
        {"Drawing Page", "Rotate View Speed", "1000", drawing, "20 50 1000", false},
        {"Drawing Page", "Rotate View Speed", "0", drawing, "20 50 50", true},
    };
    settings::SetLog(KeepSettingsLine);
    const float tolerance = g_ModellTolerance;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.entry + " = " + c.stored);
        fs::remove(dir / "Vexo.ini");
        AfxSetProfilePath((dir / "Vexo.ini").string());
        AfxGetProfile().WriteProfileString(c.section, c.entry, c.stored);
        g_SettingsLog.clear();
        EXPECT_EQ(c.read(), c.expected);
        if (c.logged) {
            ASSERT_EQ(g_SettingsLog.size(), 1u);
            EXPECT_NE(g_SettingsLog[0].find(std::string("[") + c.section + "] " + c.entry), std::string::npos)
                << g_SettingsLog[0];
        } else {
            EXPECT_TRUE(g_SettingsLog.empty()) << g_SettingsLog[0];
        }
    }
    settings::SetLog(nullptr);
    g_ModellTolerance = tolerance;
}

// The 3D views reach the program only through hooks: the option pages answer
// the views' options as they stand, and the started program answers the
// views' questions to the main window and the document command table.
TEST_F(Shell, StartUpInstallsTheViewHooks)
{
    ASSERT_TRUE(Start());
    auto& drawing = g_OptionSystem.m_DrawingPage;
    const auto savedDrawing = std::make_tuple(drawing.m_bShowNames, drawing.m_bAutoTextHeight,
                                              drawing.m_nRotateViewSpeed, drawing.m_bWheelReverse);
    const int savedCatch = g_OptionSystem.m_ModellPage.m_nCatchDist;
    const CView3dOptions& options = GetView3dOptions();
    for (int v : {0, 1}) {
        drawing.m_bShowNames = v;
        drawing.m_bAutoTextHeight = v;
        drawing.m_bWheelReverse = v;
        drawing.m_nRotateViewSpeed = 10 + v;
        g_OptionSystem.m_ModellPage.m_nCatchDist = 4 + v;
        EXPECT_EQ(options.ShowNames(), v == 1);
        EXPECT_EQ(options.FixedTextHeight(), v == 1);
        EXPECT_EQ(options.WheelReverse(), v == 1);
        EXPECT_EQ(options.RotateViewSpeed(), 10 + v);
        EXPECT_EQ(options.CatchDist(), 4 + v);
    }
    std::tie(drawing.m_bShowNames, drawing.m_bAutoTextHeight, drawing.m_nRotateViewSpeed, drawing.m_bWheelReverse) =
        savedDrawing;
    g_OptionSystem.m_ModellPage.m_nCatchDist = savedCatch;

    // The cursor read-out lands in the status bar.
    GetView3dShell().ShowCursorPos(12.5, -3, 7);
    EXPECT_EQ(std::string(Frame()->m_wndStatusBar.GetPaneText(1).GetString()), "X=  12.5");
    EXPECT_EQ(std::string(Frame()->m_wndStatusBar.GetPaneText(3).GetString()), "Z=   7.0");
    // A view registers the shell's document commands with its own.
    CVexoDoc doc;
    EXPECT_FALSE(doc.HasCommand(cmd::kPolyline3d));
    GetView3dShell().RegisterDocumentCommands(&doc);
    EXPECT_TRUE(doc.HasCommand(cmd::kPolyline3d));
}

TEST_F(Shell, StopRequestIsAnsweredOnce)
{
    app->RequestStop();
    EXPECT_EQ(app->PollStop(), 1);
    EXPECT_EQ(app->PollStop(), 0);
}

TEST_F(Shell, OpenStartFolder)
{
    EXPECT_EQ(CVexoApp::OpenStartFolder(""), "");
    EXPECT_EQ(CVexoApp::OpenStartFolder("/"), "");
    EXPECT_EQ(CVexoApp::OpenStartFolder("/home/user/a.wrk"), "/home/user");
}

namespace {

// A BMP file of w x h pixels, 24 bits, bottom-up rows, all one colour.
std::vector<BYTE> MakeBmp(int w, int h, BYTE r, BYTE g, BYTE b)
{
    int row = (w * 3 + 3) / 4 * 4;
    DWORD image = static_cast<DWORD>(row * h), size = 54 + image;
    std::vector<BYTE> d(size, 0);
    auto put16 = [&](size_t at, DWORD v) { d[at] = v & 0xFF; d[at + 1] = (v >> 8) & 0xFF; };
    auto put32 = [&](size_t at, DWORD v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    d[0] = 'B';
    d[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<DWORD>(w));
    put32(22, static_cast<DWORD>(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t at = 54 + static_cast<size_t>(y * row + x * 3);
            d[at] = b;
            d[at + 1] = g;
            d[at + 2] = r;
        }
    return d;
}

}  // namespace

TEST_F(Shell, OpenPreviewReadsTheThumbnail)
{
    auto bmp = MakeBmp(180, 150, 200, 10, 20);
    std::string good = (dir / "thumb.wrk").string();
    {
        std::ofstream out(good, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
        out << "document data follows";
    }
    CBitmap pic;
    ASSERT_TRUE(CFileOpen::LoadThumbnail(good.c_str(), pic));
    EXPECT_EQ(pic.GetSize(), CSize(180, 150));
    EXPECT_EQ(pic.GetPixel(5, 5), RGB(200, 10, 20));

    std::string none = (dir / "none.wrk").string();
    std::ofstream(none) << "no picture here";
    EXPECT_FALSE(CFileOpen::LoadThumbnail(none.c_str(), pic));

    // A record that claims more than the file holds is refused.
    std::string cut = (dir / "cut.wrk").string();
    {
        std::ofstream out(cut, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bmp.data()), 200);
    }
    EXPECT_FALSE(CFileOpen::LoadThumbnail(cut.c_str(), pic));
    EXPECT_FALSE(CFileOpen::LoadThumbnail((dir / "absent.wrk").string().c_str(), pic));

    // Only the exact lower-case extension is previewed; a folder change clears.
    CFileOpen dlg(true, nullptr, nullptr, 0, "Файлы Vexo (*.wrk)|*.wrk||");
    dlg.OnInitDialog();
    dlg.OnFileNameChange(good.c_str());
    EXPECT_TRUE(dlg.m_bHasPreview);
    EXPECT_EQ(dlg.m_strLastPreview, good.c_str());
    std::string upper = (dir / "THUMB.WRK").string();
    fs::copy_file(good, upper);
    dlg.OnFileNameChange(upper.c_str());
    EXPECT_EQ(dlg.m_strLastPreview, good.c_str());
    dlg.OnFolderChange(dir.string().c_str());
    EXPECT_FALSE(dlg.m_bHasPreview);
    EXPECT_TRUE(dlg.m_strLastPreview.IsEmpty());
    dlg.OnFileNameChange(good.c_str());
    EXPECT_TRUE(dlg.m_bHasPreview);
}

TEST_F(Shell, RealDocumentsThroughTheShell)
{
    docbinding::SetDocumentClass(nullptr);
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    CDocument* doc = f->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->GetRuntimeClass()->m_lpszClassName, "CVexoDoc");
    // The new document's layers fill the combo box.
    EXPECT_GT(f->m_wndLayerCombo.GetCount(), 0);
    EXPECT_EQ(f->m_wndLayerCombo.GetCurSel(), 0);

    std::string path = (dir / "house.wrk").string();
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    // The file starts with its picture, which the Open dialog previews.
    CBitmap thumb;
    ASSERT_TRUE(CFileOpen::LoadThumbnail(path.c_str(), thumb));
    EXPECT_EQ(thumb.GetSize(), CSize(180, 150));

    Frame()->RunCommand(ID_FILE_CLOSE);
    PumpWaitingMessages();
    ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
    EXPECT_EQ(f->GetActiveDocument()->GetPathName(), path.c_str());
    EXPECT_TRUE(sink.messages.empty());

    // A damaged document file is reported; what could be read stays marked
    // as changed so that nothing is overwritten unasked.
    std::string bad = (dir / "broken.wrk").string();
    {
        std::ofstream out(bad, std::ios::binary);
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out << bytes.substr(0, bytes.size() / 2);
    }
    CDocument* damaged = app->OpenDocumentFile(bad.c_str());
    PumpWaitingMessages();
    EXPECT_FALSE(sink.messages.empty());
    if (damaged) EXPECT_TRUE(damaged->IsModified());
    else EXPECT_EQ(f->GetChildren().size(), 1u);
}

// A drawing of another kind opened as a document: it is reported and kept
// as a new document named after the file, never saved over it.
TEST_F(Shell, DrawingOpenedAsADocumentIsNeverSavedOverIt)
{
    docbinding::SetDocumentClass(nullptr);
    ASSERT_TRUE(Start());
    const std::string plan = (dir / "plan.dxf").string();
    const std::string bytes = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    std::ofstream(plan, std::ios::binary) << bytes;
    auto readPlan = [&] {
        std::ifstream in(plan, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    CDocument* doc = app->OpenDocumentFile(plan.c_str());
    PumpWaitingMessages();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(sink.Saw("Problem to read file!"));
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_EQ(doc->GetTitle(), "plan");
    EXPECT_EQ(app->m_pRecentFileList->GetSize(), 0);
    ASSERT_EQ(Frame()->GetActiveDocument(), doc);

    // Ctrl+S asks for a name; cancelled, nothing is written.
    static int asked = 0;
    static std::string answer;
    asked = 0;
    answer.clear();
    CDocument::SetSavePathPrompt([](CDocument*) {
        ++asked;
        return CString(answer);
    });
    Frame()->RunCommand(ID_FILE_SAVE);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readPlan(), bytes);
    EXPECT_TRUE(doc->IsModified());

    // Closing asks about "plan"; yes saves under the name given.
    sink.messages.clear();
    sink.texts.clear();
    sink.answer = IDYES;
    answer = (dir / "plan.wrk").string();
    Frame()->RunCommand(ID_FILE_CLOSE);
    PumpWaitingMessages();
    AfxInstallGuiHooks();
    SetMessageSink(&sink);
    EXPECT_EQ(asked, 2);
    ASSERT_FALSE(sink.texts.empty());
    EXPECT_EQ(sink.texts[0], "Сохранить изменения в plan?");
    EXPECT_EQ(readPlan(), bytes);
    EXPECT_TRUE(fs::exists(answer));
    EXPECT_NE(Frame()->GetActiveDocument(), doc);
}

#include "app/boxes/ValueBoxes.h"
#include "app/document/LayersBox.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/vexodoc.h"

TEST_F(Shell, LayerDialogsMatchTheirTemplates)
{
    CLayersBox layers;
    CNameBox name;
    CLayer layer("L");
    CLayerEditBox edit(nullptr, &layer);
    for (CDialog* d : std::initializer_list<CDialog*>{&layers, &name, &edit})
        EXPECT_EQ(d->ExchangedControlIds(), d->GetTemplate()->DataControlIds()) << "dialog " << d->GetTemplateId();
}

TEST_F(Shell, LayersBoxSwitchesLayers)
{
    docbinding::SetDocumentClass(nullptr);
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    auto* doc = DynamicDowncast<CVexoDoc>(f->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    auto* group = new CGroup;
    ASSERT_EQ(doc->AddFigure(group, 0), 0);
    EXPECT_TRUE(f->IsCommandEnabled(ID_LAYERS));

    f->RunCommand(ID_LAYERS);
    auto* box = dynamic_cast<CLayersBox*>(f->m_pLayersBox);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWindowVisible());
    // Only layers that hold figures are listed (the new document's lights
    // are on a layer of their own); empty layers are not.
    int at = -1;
    for (size_t i = 0; i < box->m_List.m_Entries.size(); ++i) {
        CLayer* l = box->m_List.m_Entries[i].layer;
        ASSERT_TRUE(l == nullptr || !l->IsEmpty(doc));
        if (l && l->m_Number == group->m_Layer) at = static_cast<int>(i);
    }
    ASSERT_GE(at, 0);
    CLayer* layer = box->m_List.m_Entries[static_cast<size_t>(at)].layer;

    box->m_List.ClickEntry(at, 20);
    EXPECT_EQ(layer->m_Visible, 0u);
    box->m_List.ClickEntry(at, 21);  // hidden: becomes selectable
    EXPECT_EQ(layer->m_Selectable, 1u);
    box->m_List.ClickEntry(at, 20);
    box->m_List.ClickEntry(at, 21);  // visible and selectable: becomes unselectable
    EXPECT_EQ(layer->m_Selectable, 0u);
    box->m_List.ClickEntry(at, 41);
    EXPECT_EQ(layer->m_Visible, 1u);
    EXPECT_EQ(layer->m_Selectable, 0u);

    // Hiding the current layer asks; No keeps it visible.
    doc->m_CurrentLayer = layer->m_Number;
    box->m_List.m_Selected = {at};
    sink.answer = IDNO;
    box->ClickDlgButton(1013);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, "Рабочий слой невидимый!");
    EXPECT_EQ(layer->m_Visible, 1u);
    sink.answer = IDYES;
    box->ClickDlgButton(1013);
    EXPECT_EQ(layer->m_Visible, 0u);
    box->ClickDlgButton(1014);
    EXPECT_EQ(layer->m_Selectable, 1u);

    // The edit box renames the layer and lists its figure.
    CLayerEditBox edit(doc, layer);
    ASSERT_TRUE(edit.Create());
    EXPECT_EQ(edit.m_Figures.size(), 1u);
    edit.SetDlgItemText(1019, "Стены");
    edit.ClickDlgButton(IDOK);
    EXPECT_EQ(layer->m_Name, "Стены");
}

#include "app/shell/PasswordBox.h"
#include "document/draft.h"

// In the running shell a protected file asks for its password before its
// window opens, the password and import menu entries reach the document,
// and a file with drawing sheets opens with a tab for each, on its model.
TEST_F(Shell, ProtectedFilesAndSheetTabsThroughTheShell)
{
    docbinding::SetDocumentClass(nullptr);
    ASSERT_TRUE(Start());
    CMainFrame* f = Frame();
    auto* doc = DynamicDowncast<CVexoDoc>(f->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    for (UINT id : {cmd::kSetPassword, cmd::kExportProtection, 32780u}) EXPECT_TRUE(f->IsCommandEnabled(id)) << id;

    std::string typed = "ключ";
    int asked = 0;
    SetPasswordBoxScript([&](CPasswordBox& box) -> INT_PTR {
        ++asked;
        box.m_Password = typed.c_str();
        return IDOK;
    });
    f->RunCommand(cmd::kSetPassword);
    EXPECT_EQ(doc->m_Password, "ключ");
    EXPECT_EQ(asked, 1);
    auto* a = new CDraft("Лист A", 0, 0, 1.0);
    auto* b = new CDraft("Лист B", 0, 0, 1.0);
    ASSERT_EQ(doc->AddDraft(a), 0);
    ASSERT_EQ(doc->AddDraft(b), 0);
    std::string path = (dir / "locked.wrk").string();
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    f->RunCommand(ID_FILE_CLOSE);
    PumpWaitingMessages();
    ASSERT_EQ(f->GetChildren().size(), 0u);

    // A wrong password: refused with one message, and no window is left;
    // the file keeps its place among the recent files.
    typed = "КЛЮЧ";
    sink.texts.clear();
    ASSERT_EQ((*app->m_pRecentFileList)[0], path.c_str());
    f->RunCommand(ID_FILE_MRU_FILE1);
    PumpWaitingMessages();
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], "Bad Password!");
    EXPECT_EQ(f->GetChildren().size(), 0u);
    ASSERT_GT(app->m_pRecentFileList->GetSize(), 0);
    EXPECT_EQ((*app->m_pRecentFileList)[0], path.c_str());

    typed = "ключ";
    sink.texts.clear();
    auto* back = DynamicDowncast<CVexoDoc>(app->OpenDocumentFile(path.c_str()));
    PumpWaitingMessages();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(sink.texts.empty());
    CChildFrame* child = f->GetActiveChild();
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->m_wndTabs.GetTabCount(), 4);
    EXPECT_EQ(child->m_wndTabs.GetTabLabel(2), "Лист A");
    EXPECT_EQ(child->m_wndTabs.GetTabLabel(3), "Лист B");
    EXPECT_EQ(child->m_wndTabs.GetActiveTab(), 0);
    EXPECT_EQ(f->GetActiveView(), child->GetView3d());
    for (const auto& s : sink.statuses) EXPECT_EQ(s.find("ключ"), std::string::npos) << s;
    SetPasswordBoxScript(nullptr);

    // A recent file that is gone leaves the list.
    std::string gone = (dir / "gone.wrk").string();
    ASSERT_TRUE(back->DoSave(gone.c_str()));
    ASSERT_EQ((*app->m_pRecentFileList)[0], gone.c_str());
    f->RunCommand(ID_FILE_CLOSE);
    PumpWaitingMessages();
    fs::remove(gone);
    sink.texts.clear();
    f->RunCommand(ID_FILE_MRU_FILE1);
    PumpWaitingMessages();
    EXPECT_FALSE(sink.texts.empty());
    ASSERT_GT(app->m_pRecentFileList->GetSize(), 0);
    EXPECT_EQ((*app->m_pRecentFileList)[0], path.c_str());

    // Opened while plane curves are being drawn, a file's view starts on
    // the work plane.
    f->RunCommand(ID_FILE_NEW);
    f->OnModule2D();
    ASSERT_EQ(f->m_nModule, MODULE_2D);
    SetPasswordBoxScript([](CPasswordBox& box) -> INT_PTR {
        box.m_Password = "ключ";
        return IDOK;
    });
    auto* flat = DynamicDowncast<CVexoDoc>(app->OpenDocumentFile(path.c_str()));
    SetPasswordBoxScript(nullptr);
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(FindView3d(flat), nullptr);
    EXPECT_EQ(FindView3d(flat)->m_PlaneMode, 1);
}
