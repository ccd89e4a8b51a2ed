/*
 * Builds a document's window as a row of tabs, the 3D view at index 0 and drawing views behind it,
 * and keeps the frame's active view in step with the chosen tab. OnCreateClient makes the first
 * two tabs, AddDraftTab and the two remove methods change the set later, and SwitchToActiveTab
 * carries a change of tab on to the main window's module. The view members are plain pointers to
 * windows held in the tabs, so code that deletes a tab first clears those that point at it.
 */
#include "app/shell/ChildFrm.h"

#include "app/shell/MainFrm.h"
#include "app/shell/Views.h"
#include "app/shell/resource.h"
#include "platform/document.h"
#include "platform/winapp.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

namespace {

// Null when there is no main window or it does not implement the host interface; the callers check
// for that.
CChildFrameHost* Host() { return dynamic_cast<CChildFrameHost*>(AfxGetMainWnd()); }

}  // namespace

CChildFrame::CChildFrame() = default;
CChildFrame::~CChildFrame() = default;

bool CChildFrame::OnCreateClient(CCreateContext* context)
{
    if (!m_wndTabs.Create(this, ID_TAB_WINDOW)) return false;
    // The index is ignored because SwitchToActiveTab asks the tab window which tab is active.
    m_wndTabs.m_OnTabSelected = [this](int) { SwitchToActiveTab(); };
    // Kept for AddDraftTab, which creates later views from the same context with the document
    // filled in afresh.
    if (context) m_Context = *context;
    // A view class given by the context must derive from CView3d; with another class the downcast
    // yields null and the window is not created.
    const CRuntimeClass* viewClass = context && context->m_pNewViewClass ? context->m_pNewViewClass : RUNTIME_CLASS(CView3d);
    auto* view3d = DynamicDowncast<CView3d>(viewClass->CreateObject());
    if (!view3d) return false;
    AdoptWindow(view3d);
    view3d->CreateView(&m_wndTabs, context);
    m_pView3d = view3d;
    m_wndTabs.AddTab(view3d, "Modell");
    auto* view2d = new CView2d;
    AdoptWindow(view2d);
    view2d->CreateView(&m_wndTabs, context);
    m_pView2d = view2d;
    m_wndTabs.AddTab(view2d, "Drafting");
    m_wndTabs.ActivateTab(0);
    m_pActiveView = view3d;
    SetActiveView(view3d);
    return true;
}

void CChildFrame::SwitchView(int tab)
{
    CView* active = GetActiveView();
    if (!active) return;
    bool on3d = active == m_pView3d;
    // Tabs are numbered from 1 here, one above the tab window's index. Any view but the 3D one
    // counts as a drawing, so asking for 2 while the third tab is active changes nothing.
    if ((on3d && tab == 1) || (!on3d && tab == 2)) return;
    if (tab == 1) {
        m_wndTabs.ActivateTab(0);
        SetActiveView(m_pView3d);
        m_nActiveTab = 1;
    } else if (tab == 2 && m_wndTabs.GetTabCount() > 1) {
        m_wndTabs.ActivateTab(1);
        m_pView2d = DynamicDowncast<CView2d>(m_wndTabs.GetTabWnd(1));
        SetActiveView(m_pView2d);
        m_nActiveTab = 2;
    }
    RecalcLayout();
}

CView2d* CChildFrame::AddDraftTab(const char* name)
{
    auto* view = new CView2d;
    AdoptWindow(view);
    m_Context.m_pCurrentDoc = GetActiveDocument();
    view->CreateView(&m_wndTabs, &m_Context);
    int index = m_wndTabs.AddTab(view, name);
    m_wndTabs.ActivateTab(index);
    m_pView2d = DynamicDowncast<CView2d>(m_wndTabs.GetActiveWnd());
    // The new tab is the one the user works in: commands go to its view.
    if (m_pView2d) {
        m_pActiveView = m_pView2d;
        SetActiveView(m_pView2d);
    }
    return m_pView2d;
}

void CChildFrame::RemoveSheetTabs()
{
    // Runs backwards so that a deletion does not shift the tabs still to be visited, and stops
    // above index 0 to spare the 3D view. Drawing tabs without a sheet stay.
    for (int i = m_wndTabs.GetTabCount() - 1; i > 0; --i) {
        auto* view = DynamicDowncast<CView2d>(m_wndTabs.GetTabWnd(i));
        if (!view || !view->GetDraft()) continue;
        if (view == m_pView2d) m_pView2d = nullptr;
        if (view == m_pActiveView) m_pActiveView = nullptr;
        if (view == GetActiveView()) SetActiveView(nullptr);
        m_wndTabs.DeleteTab(i);
    }
    // The first drawing tab left takes over as the remembered 2D view; it stays null when there is
    // none.
    if (!m_pView2d)
        for (int i = 1; i < m_wndTabs.GetTabCount() && !m_pView2d; ++i)
            m_pView2d = DynamicDowncast<CView2d>(m_wndTabs.GetTabWnd(i));
    if (!GetActiveView()) {
        m_wndTabs.ActivateTab(0);
        m_pActiveView = m_pView3d;
        SetActiveView(m_pView3d);
    }
}

void CChildFrame::RemoveActiveTab()
{
    int index = m_wndTabs.GetActiveTab();
    if (index <= 0) return;  // the 3D tab stays
    CWnd* wnd = m_wndTabs.GetTabWnd(index);
    if (wnd == m_pView2d) m_pView2d = nullptr;
    if (wnd == m_pActiveView) m_pActiveView = nullptr;
    if (wnd == GetActiveView()) SetActiveView(nullptr);
    m_wndTabs.DeleteTab(index);
    // With only the 3D tab left this is index 0.
    m_wndTabs.ActivateTab(m_wndTabs.GetTabCount() - 1);
    SwitchToActiveTab();
}

int CChildFrame::RedrawActiveView()
{
    CView* view = GetActiveView();
    if (auto* v3 = DynamicDowncast<CView3d>(view)) {
        m_pView3d = v3;
        v3->Redraw();
        return 1;
    }
    if (auto* v2 = DynamicDowncast<CView2d>(view)) {
        m_pView2d = v2;
        v2->RedrawWindow();
        return 1;
    }
    return 0;
}

int CChildFrame::SwitchToActiveTab()
{
    m_pActiveView = DynamicDowncast<CView>(m_wndTabs.GetActiveWnd());
    SetActiveView(m_pActiveView);
    CChildFrameHost* main = Host();
    if (!main) return 0;
    if (m_pActiveView && m_pActiveView == m_pView3d) {
        m_nActiveTab = 1;
        // A window last used for drawings (2) goes to the 3D module (0) here, while a sketch
        // window (5) gets its own module back.
        main->SetModule(m_nModule == MODULE_DRAWINGS ? static_cast<int>(MODULE_3D) : static_cast<int>(m_nModule));
    } else if (DynamicDowncast<CView2d>(m_pActiveView)) {
        m_nActiveTab = 2;
        m_pView2d = static_cast<CView2d*>(m_pActiveView);
        main->OnDraftTabActivated();
        // Read back only after the call, since the host decides which module a drawing tab brings.
        m_nModule = main->ActiveModule();
    }
    return 1;
}

void CChildFrame::OnMDIActivate(bool activate)
{
    CChildFrameHost* main = Host();
    if (!main || main->IsClosing()) return;
    // The 3D view hears of deactivation too; the module and the focus matter only to the window
    // being activated.
    if (m_pView3d) m_pView3d->OnFrameActivate(activate);
    if (!activate) return;
    if (m_nModule != main->ActiveModule()) main->SetModule(m_nModule);
    if (CView* v = GetActiveView()) v->SetFocus();
}

void CChildFrame::OnClose()
{
    if (CMainFrame* frame = GetMainFrame(); frame && frame->m_OnFrameClosing) frame->m_OnFrameClosing();
    CMDIChildWnd::OnClose();
}
