// The MDI child window of a document: a tabbed window whose first tab is
// the 3D view and whose further tabs are drawing views.
#pragma once

#include "platform/frame.h"

class CView3d;
class CView2d;

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();
    ~CChildFrame() override;

    bool OnCreateClient(CCreateContext* context) override;
    CView3d* GetView3d() const { return m_pView3d; }
    void SwitchView(int tab);
    CView2d* AddDraftTab(const char* name);
    void RemoveActiveTab();
    int RedrawActiveView();
    // The user selected a tab.
    int SwitchToActiveTab();
    void OnMDIActivate(bool activate) override;
    void OnClose() override;

    CTabWnd m_wndTabs;
    int m_nActiveTab = 1;
    CView* m_pActiveView = nullptr;
    CView2d* m_pView2d = nullptr;
    CView3d* m_pView3d = nullptr;
    short m_nModule = -1;

private:
    CCreateContext m_Context;
};
