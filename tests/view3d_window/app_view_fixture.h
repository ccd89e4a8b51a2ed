// The running program without a display for view tests: the application
// starts with a new document whose 3D view looks straight down Z with the
// view rectangle equal to its 800 x 600 client area, so the client pixel
// (x, y) is the world point (x, 600 - y, 0).
#pragma once

#include "app/boxes/PointBox.h"
#include "app/shell/MainFrm.h"
#include "app/shell/OptionSystem.h"
#include "app/shell/Splash.h"
#include "app/shell/VexoApp.h"
#include "app/shell/Views.h"
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class AppViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxEnsureToolkit();
        dir = std::filesystem::temp_directory_path() /
              ("vexo_view_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        AfxSetProfilePath((dir / "Vexo.ini").string());
        app = std::make_unique<CVexoApp>();
        AfxInstallGuiHooks();
        g_OptionSystem.EndDialog(IDCANCEL);
        app->m_Args = {"--nosplash"};
        ASSERT_TRUE(app->InitInstance());
        PumpWaitingMessages();
        doc = DynamicDowncast<CVexoDoc>(app->GetMainFrame()->GetActiveDocument());
        ASSERT_NE(doc, nullptr);
        view = FindView3d(doc);
        ASSERT_NE(view, nullptr);
        view->SetClientSize(800, 600);
        view->SetViewAxes(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0));
        view->SetViewBox(0, 800, 0, 600);
        view->CaptureMatrices(-20000, 200000);
    }
    void TearDown() override
    {
        if (app) {
            CSplashWnd::HideSplashScreen();
            HidePoint3dBox();
            app->CloseAllDocuments(true);
            PumpWaitingMessages();
            app->ExitInstance();
            PumpWaitingMessages();
            app.reset();
        }
        SetMessageSink(nullptr);  // back to the console once the program is gone
        std::filesystem::remove_all(dir);
    }
    std::string Status() { return app->GetMainFrame()->m_wndStatusBar.GetPaneText(0).GetString(); }
    // A click at client (x, y) with the keys held.
    void Click(int x, int y, UINT keys = 0)
    {
        view->OnLButtonDown(MK_LBUTTON | keys, CPoint(x, y));
        view->OnLButtonUp(keys, CPoint(x, y));
    }
    // Types a point into the 3D point box and confirms it.
    void TypePoint(const char* text)
    {
        CPoint3dBox* box = GetPoint3dBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->IsWindowVisible());
        box->SetDlgItemText(CPoint3dBox::IDC_POINT_TEXT, text);
        box->ClickDlgButton(IDOK);
    }
    // A polyline through the points, added to the document.
    CLineFig* AddLine(std::initializer_list<CPoint3d> points)
    {
        std::vector<CPoint3d> pts(points);
        auto* line = new CLineFig(pts.data(), static_cast<int>(pts.size()));
        EXPECT_EQ(doc->AddFigure(line, 0), 0);
        return line;
    }

    // Messages go through the program's own sink (status texts to the
    // status bar, questions answered with their safe default offscreen).
    std::filesystem::path dir;
    std::unique_ptr<CVexoApp> app;
    CVexoDoc* doc = nullptr;
    CView3d* view = nullptr;
};
