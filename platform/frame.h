// Frames, MDI children, views, the tabbed window, menus, toolbars with
// flyouts, the status bar and docking bars, with command routing by id.
#pragma once

#include "platform/wnd.h"

#include <functional>
#include <vector>

class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;
class CToolBar;

// What a frame needs to make its views: the document and the view class.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// One menu from resources/menus.txt (or built in code).
class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    bool LoadMenu(UINT resourceId);
    // The first popup of a loaded menu (context menus).
    CMenu* GetSubMenu(int index);
    void AppendItem(UINT id, const char* text);
    void AppendSeparator();
    struct Item {
        UINT id = 0;  // 0: separator; popups hold their items
        std::string text;
        std::vector<Item> items;
        bool popup = false;
    };
    const std::vector<Item>& Items() const { return m_Items; }

private:
    std::vector<Item> m_Items;
    std::vector<std::unique_ptr<CMenu>> m_Subs;
};

// Menu and accelerator resources, parsed.
const std::vector<CMenu::Item>* FindMenuResource(UINT id);
struct CAccelerator {
    std::string key;  // "Ctrl+L", "F5", "Num+2", ...
    UINT command = 0;
};
const std::vector<CAccelerator>* FindAcceleratorResource(UINT id);
// Toolbar resource: command ids in order, 0 for a separator.
const std::vector<UINT>* FindToolbarResource(UINT id);
// The prompt (status line) and tool tip of a command from its string.
CString CommandPrompt(UINT id);
CString CommandTip(UINT id);

// Control-bar styles and docking sides.
enum : DWORD {
    CBRS_ALIGN_LEFT = 0x1000, CBRS_ALIGN_TOP = 0x2000, CBRS_ALIGN_RIGHT = 0x4000, CBRS_ALIGN_BOTTOM = 0x8000,
    CBRS_ALIGN_ANY = 0xF000, CBRS_TOOLTIPS = 0x10, CBRS_FLYBY = 0x20, CBRS_SIZE_FIXED = 0x40, CBRS_SIZE_DYNAMIC = 0x80,
};

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    void SetTitle(const char* title);
    void EnableDocking(DWORD sides);
    bool IsFloating() const;
    DWORD GetDockSide() const;  // CBRS_ALIGN_ value, 0 when floating
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;
    bool CreateEx(CFrameWnd* frame, UINT id = 0xE800);
    bool LoadToolBar(UINT resourceId);
    int GetCount() const;
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    void SetButtonInfo(int index, UINT id, int separatorWidth);
    CRect GetItemRect(int index) const;  // in the toolbar's client coordinates
    // Buttons a row for a bar docked at the side (1: one column).
    void SetColumns(int perRow);
    // The icon of a button is its command's icon; a flyout choice marks it.
    void SetButtonCommand(int index, UINT id, bool marked);
    // Hosts a control (a combo box) at a separator.
    void SetItemWidget(int index, CWnd* control);
    int HitTest(CPoint p) const;
    // Refreshes enable and check states through the frame's routing.
    void UpdateButtons();

    virtual void OnButtonPressed(int index);
    virtual void OnButtonReleased(int index, bool inside);
    // The mouse over a button puts its command's prompt into the status
    // bar; leaving it brings back the text that was there before, unless
    // something has replaced the prompt meanwhile (a command it started).
    void OnButtonHovered(int index);
    void OnButtonLeft();

protected:
    CFrameWnd* m_pFrame = nullptr;
    std::vector<UINT> m_Ids;
    bool m_bPromptShown = false;
    CString m_strPromptBefore;
    CString m_strPromptShown;
    friend struct CToolBarAccess;
};

// A small floating toolbar of related commands that opens from a toolbar
// button held down.
class CFlyout;
class CFOToolBar : public CToolBar {
    DECLARE_DYNAMIC(CFOToolBar)
public:
    CFOToolBar();
    ~CFOToolBar() override;
    void AddFlyout(int buttonIndex, UINT toolbarResource);
    bool HasFlyouts() const { return m_bHasFlyouts; }
    int FlyoutResourceOf(UINT command) const;
    // Opens the flyout of the pressed button at once (the timer does it).
    bool OpenFlyout();
    // Chooses a command of the open flyout for the pressed button.
    void ChooseFromFlyout(int flyoutIndex);
    void CloseFlyout();
    bool IsFlyoutOpen() const { return m_pFlyout != nullptr; }
    CPoint FlyoutPosition() const;  // screen point the flyout opened at

    void OnButtonPressed(int index) override;
    void OnButtonReleased(int index, bool inside) override;
    void OnTimer(UINT_PTR id) override;

    std::vector<std::pair<UINT, UINT>> m_Flyouts;
    int m_nPressed = -1;
    UINT m_nFlyoutId = 0;

private:
    CFlyout* m_pFlyout = nullptr;
    bool m_bHasFlyouts = false;
    CPoint m_FlyoutPos;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    bool Create(CFrameWnd* frame, UINT id = 0xE801);
    // Pane 0 is the message pane; the others are sized by their texts.
    bool SetIndicators(const UINT* ids, int count);
    void SetPaneText(int index, const char* text);
    CString GetPaneText(int index) const;
    // Adds a control (a drop-down) at the right of the panes.
    void AddControl(CWnd* control);
};

// A docking bar holding one window or a set of tabs.
class CSizingControlBar : public CControlBar {
    DECLARE_DYNAMIC(CSizingControlBar)
public:
    bool Create(const char* title, CFrameWnd* frame, CSize defaultSize, UINT id);
    // The bar's content window.
    void SetChild(CWnd* child);
};

class CSizingTabCtrlBar : public CSizingControlBar {
    DECLARE_DYNAMIC(CSizingTabCtrlBar)
public:
    // Adds a page made from a run-time class (a CWnd), labelled.
    CWnd* AddView(const char* label, const CRuntimeClass* cls);
    int GetTabCount() const;
    CWnd* GetPage(int index) const;

private:
    std::vector<CWnd*> m_Pages;
};

// A tabbed window (flat tabs at the bottom, each holding a view).
class CTabWnd : public CWnd {
    DECLARE_DYNAMIC(CTabWnd)
public:
    bool Create(CWnd* parent, UINT id = 0xE900, bool tabsOnTop = false);
    int AddTab(CWnd* window, const char* label);
    void SetTabIcon(int index, UINT iconResource);
    void ActivateTab(int index);
    int GetActiveTab() const;
    CWnd* GetActiveWnd() const;
    int FindTab(const CWnd* window) const;
    CWnd* GetTabWnd(int index) const;
    CString GetTabLabel(int index) const;
    void SetTabLabel(int index, const char* label);
    void DeleteTab(int index);
    int GetTabCount() const;
    // Called when the user (or ActivateTab) selects a tab.
    std::function<void(int)> m_OnTabSelected;

private:
    std::vector<CWnd*> m_Tabs;
};

// A frame window: menus, accelerators, bars, and command routing. Commands
// go to the active view, its document, the frame and the application.
class CFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;
    // Builds the window with the menu, accelerators and icon of the id.
    virtual bool LoadFrame(UINT resourceId, CWnd* parent = nullptr, CCreateContext* context = nullptr);
    virtual bool OnCreate();
    virtual bool OnCreateClient(CCreateContext* context);
    virtual CView* GetActiveView() const;
    virtual void SetActiveView(CView* view);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    // The frame of a view or control window.
    static CFrameWnd* GetParentFrame(const CWnd* wnd);
    bool OnCmdMsg(UINT id, CCmdUI* ui) override;
    // Routes the command through the frame's chain.
    bool RouteCommand(UINT id, CCmdUI* ui);
    void RunCommand(UINT id);
    bool IsCommandEnabled(UINT id);
    int GetCommandCheck(UINT id);

    void EnableDocking(DWORD sides);
    void DockControlBar(CControlBar* bar, DWORD side = CBRS_ALIGN_TOP);
    void ShowControlBar(CControlBar* bar, bool show, bool delay = false);
    void RecalcLayout();
    // Menus and their update.
    void SetMenuResource(UINT menuId);
    // The icon of each command that toolbars carry, shown in the menus.
    void AddMenuImages(CToolBar* toolbar);
    bool IsMaximized() const;
    void ShowMaximized();
    // Window placement: normal rectangle and maximised flag.
    CRect GetNormalRect() const;
    void SetNormalRect(const CRect& r);
    // The message pane of the status bar (when the frame has one).
    CStatusBar* m_pStatusBar = nullptr;
    virtual void SetMessageText(const char* text);

    void OnClose() override;
    // The toolbar whose button carries the command's image for the menus
    // (null: none) and the button's index.
    virtual CToolBar* FindButtonImage(UINT id, int* index) const;
    // The frame owns the windows it made for its client (views, tabs).
    void AdoptWindow(CWnd* wnd);
    void DestroyWindow() override;

protected:
    CView* m_pActiveView = nullptr;
    UINT m_nIDResource = 0;
    std::vector<CToolBar*> m_MenuImageBars;
    std::vector<std::unique_ptr<CWnd>> m_Adopted;
    friend struct CFrameAccess;
};

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIFrameWnd)
public:
    bool LoadFrame(UINT resourceId, CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    CMDIChildWnd* MDIGetActive() const;
    std::vector<CMDIChildWnd*> GetChildren() const;
    void MDIActivate(CMDIChildWnd* child);
    CView* GetActiveView() const override;
    CDocument* GetActiveDocument() override;
    CFrameWnd* GetActiveFrame() override;
    void MDICascade();
    void MDITile();
    // Called by the window half when the active child changes.
    virtual void OnChildActivated(CMDIChildWnd* child);
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIChildWnd)
public:
    ~CMDIChildWnd() override;
    bool LoadFrame(UINT resourceId, CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIMaximize();
    // Activation changes; the default does nothing.
    virtual void OnMDIActivate(bool activate);
    CDocument* GetActiveDocument() override;
    void SetTitle(const char* title);
    void OnClose() override;
    void DestroyWindow() override;
    CDocument* m_pDocument = nullptr;
};

// A view of a document in a frame.
class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    // Makes the view's window as a child of the parent, for the document.
    virtual bool CreateView(CWnd* parent, CCreateContext* context);
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnDraw(CDC* dc);
    virtual void OnActivateView(bool activate);
    void OnPaint(CDC* dc) override;
    CFrameWnd* GetParentFrame() const { return CFrameWnd::GetParentFrame(this); }
    void DestroyWindow() override;

    CDocument* m_pDocument = nullptr;
};

// A view drawn with OpenGL 1.x and GLU in a compatibility context. Without a
// GL-capable display (the offscreen platform) it falls back to a plain
// window that clears to the background colour.
class CGLView : public CView {
    DECLARE_DYNAMIC(CGLView)
public:
    bool CreateView(CWnd* parent, CCreateContext* context) override;
    // GL drawing; the context is current. The default clears.
    virtual void OnDrawGL();
    virtual void OnInitGL();
    virtual void OnResizeGL(int cx, int cy);
    // The fallback painter when there is no GL.
    void OnDraw(CDC* dc) override;
    bool HasGL() const { return m_bGL; }
    void MakeCurrent();
    void DoneCurrent();
    // Redraws at once.
    void Redraw();
    CBitmap GrabImage();
    COLORREF m_BackColor = RGB(255, 255, 255);

private:
    bool m_bGL = false;
};

// Offscreen platforms (tests) cannot host GL windows.
bool IsGLAvailable();
