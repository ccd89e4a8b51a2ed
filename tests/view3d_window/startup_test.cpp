// Starting the program with a file that cannot be opened: the open reports
// it, and the program still comes up with a new document instead of ending
// right after the message.
#include "app_view_fixture.h"

#include "support/message_capture.h"

#include <fstream>

namespace {

class StartUpWithFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxEnsureToolkit();
        dir = std::filesystem::temp_directory_path() /
              ("vexo_start_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        AfxSetProfilePath((dir / "Vexo.ini").string());
    }
    void TearDown() override
    {
        if (app) {
            CSplashWnd::HideSplashScreen();
            app->CloseAllDocuments(true);
            PumpWaitingMessages();
            app->ExitInstance();
            PumpWaitingMessages();
            app.reset();
        }
        SetMessageSink(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Starts the program with the file on its command line.
    bool Start(const std::filesystem::path& file, MessageCapture& messages)
    {
        app = std::make_unique<CVexoApp>();
        AfxInstallGuiHooks();
        SetMessageSink(&messages);  // the program's own sink would wait for a click
        g_OptionSystem.EndDialog(IDCANCEL);
        app->m_Args = {"--nosplash", file.string()};
        bool ok = app->InitInstance();
        PumpWaitingMessages();
        return ok;
    }
    std::filesystem::path dir;
    std::unique_ptr<CVexoApp> app;
};

TEST_F(StartUpWithFile, AnUnopenableFileIsReportedAndTheProgramStartsWithANewDocument)
{
    std::ofstream(dir / "garbage.wrk", std::ios::binary) << "this is not a drawing at all";
    for (const auto& file : {dir / "absent.wrk", dir / "garbage.wrk"}) {
        SCOPED_TRACE(file.string());
        MessageCapture messages;
        ASSERT_TRUE(Start(file, messages));
        EXPECT_FALSE(messages.messages.empty()) << "the failed open said nothing";
        auto* doc = DynamicDowncast<CVexoDoc>(app->GetMainFrame()->GetActiveDocument());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetPathName().Find("garbage"), -1);
        TearDown();
    }
}

}  // namespace
