// The start-up picture over the main window, closed after 2000 ms or at
// the first key or mouse press.
#pragma once

#include "platform/wnd.h"

class CSplashWnd : public CWnd {
public:
    CSplashWnd() = default;
    ~CSplashWnd() override;
    static void EnableSplashScreen(bool enable);
    static void ShowSplashScreen(CWnd* parentFrame);
    static void HideSplashScreen();
    // A key press or a mouse press closes the splash and is consumed.
    static bool PreTranslateAppMessage(bool keyOrButtonPress);
    bool Create(CWnd* parent);
    void OnPaint(CDC* dc) override;
    void OnTimer(UINT_PTR id) override;

    CBitmap m_bitmap;
    static bool c_bShowSplashWnd;
    static CSplashWnd* c_pSplashWnd;
};
