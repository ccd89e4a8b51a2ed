// The MDI child window of a document: a tabbed window whose first tab is
// the 3D view and whose further tabs are drawing views.
#pragma once

#include "platform/frame.h"

class CView3d;
class CView2d;

// The modules of the main window; each child frame remembers its own.
enum : short { MODULE_3D = 0, MODULE_2D = 1, MODULE_DRAWINGS = 2, MODULE_SKETCH = 5, MODULE_FLOOR = 8 };

// What a child frame asks of the main window around it. The main frame
// implements it, so the child frame needs nothing else of it.
class CChildFrameHost {
public:
    virtual short ActiveModule() const = 0;
    virtual bool IsClosing() const = 0;
    virtual void SetModule(int module) = 0;
    virtual void OnDraftTabActivated() = 0;

protected:
    ~CChildFrameHost() = default;
};

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();
    ~CChildFrame() override;

    bool OnCreateClient(CCreateContext* context) override;
    CView3d* GetView3d() const { return m_pView3d; }
    void SwitchView(int tab);
    CView2d* AddDraftTab(const char* name);
    // The tabs of the document's sheets go (a document read again brings
    // its sheets anew).
    void RemoveSheetTabs();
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
