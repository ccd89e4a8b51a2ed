/*
 * Shows a bitmap in a popup window at start-up and takes it away on a timer tick or an input
 * press. EnableSplashScreen must come before ShowSplashScreen, which does nothing otherwise.
 * c_pSplashWnd holds the single window, and HideSplashScreen deletes it.
 */
#include "app/shell/Splash.h"

#include "app/shell/resource.h"
#include "platform/winapp.h"

bool CSplashWnd::c_bShowSplashWnd = false;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;

CSplashWnd::~CSplashWnd()
{
    if (c_pSplashWnd == this) c_pSplashWnd = nullptr;
}

void CSplashWnd::EnableSplashScreen(bool enable) { c_bShowSplashWnd = enable; }

void CSplashWnd::ShowSplashScreen(CWnd* parentFrame)
{
    if (!c_bShowSplashWnd || c_pSplashWnd) return;
    c_pSplashWnd = new CSplashWnd;
    // A missing bitmap or a failed popup ends here, and start-up goes on without a picture.
    if (!c_pSplashWnd->Create(parentFrame)) {
        delete c_pSplashWnd;
        c_pSplashWnd = nullptr;
        return;
    }
    c_pSplashWnd->UpdateWindow();
}

bool CSplashWnd::Create(CWnd* parent)
{
    if (!m_bitmap.LoadBitmap(IDB_SPLASH)) return false;
    CSize size = m_bitmap.GetSize();
    if (size.cx <= 0 || size.cy <= 0) return false;
    if (!CreatePopup(parent, CRect(0, 0, size.cx, size.cy))) return false;
    CenterWindow();
    SetTimer(1, 2000);
    return true;
}

void CSplashWnd::OnPaint(CDC* dc)
{
    if (m_bitmap.IsNull()) return;
    dc->BitBlt(0, 0, m_bitmap);
}

void CSplashWnd::OnTimer(UINT_PTR) { HideSplashScreen(); }

void CSplashWnd::HideSplashScreen()
{
    CSplashWnd* splash = c_pSplashWnd;
    if (!splash) return;
    // Cleared before the window is destroyed, so a hide request arriving meanwhile finds nothing
    // to delete twice.
    c_pSplashWnd = nullptr;
    splash->KillTimer(1);
    splash->DestroyWindow();
    delete splash;
    if (CFrameWnd* main = AfxGetMainWnd()) main->UpdateWindow();
}

bool CSplashWnd::PreTranslateAppMessage(bool keyOrButtonPress)
{
    if (!c_pSplashWnd || !keyOrButtonPress) return false;
    HideSplashScreen();
    return true;
}
