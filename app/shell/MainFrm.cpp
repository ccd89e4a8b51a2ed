/*
 * Runs the program's main window: it builds the toolbars, the 2D panel, the tab bar and the status
 * bar, and shows the set that belongs to the current module. Module commands go through the
 * OnModule methods, which switch the active child's view, set m_nModule and copy it into that
 * child, while m_nPrevModule remembers where RestoreModule goes back to. The layer combo box is
 * refilled from the document whose window becomes active. Work done elsewhere is reached through
 * callbacks such as m_OnEnter2D and m_MakeLayersBox, which are tested before use. OnCreate has to
 * succeed before the module methods run, since they show and hide the bars it creates.
 */
#include "app/shell/MainFrm.h"

#include "app/shell/ChildFrm.h"
#include "app/shell/DocBinding.h"
#include "app/shell/OptionSystem.h"
#include "app/shell/SettingsText.h"
#include "app/shell/Splash.h"
#include "app/shell/VexoApp.h"
#include "app/shell/Views.h"
#include "app/shell/resource.h"
#include "platform/document.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/winapp.h"

#include <cstdio>

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

namespace {

// A modelling page of the tab bar until its own work lands: an empty page.
class CEmptyPage : public CWnd {
    // The runtime class is what lets PageClass hand this page to the tab bar in place of a named
    // one.
    DECLARE_DYNCREATE(CEmptyPage)
};
IMPLEMENT_DYNCREATE(CEmptyPage, CWnd)

const CRuntimeClass* PageClass(const char* name)
{
    // Pages are looked up by name at run time, so this file needs no header of theirs. A name that
    // is not registered, or whose class is not a CWnd, gives the empty page, and the tab bar keeps
    // its number and order of tabs.
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    return cls && cls->IsDerivedFrom(RUNTIME_CLASS(CWnd)) ? cls : RUNTIME_CLASS(CEmptyPage);
}

}  // namespace

// Null when the main window is not a CMainFrame, so callers have to test the result.
CMainFrame* GetMainFrame() { return DynamicDowncast<CMainFrame>(AfxGetMainWnd()); }

CMainFrame::CMainFrame()
    : m_Owned3D(std::make_unique<CFOToolBar>()),
      m_Owned2D(std::make_unique<CFOToolBar>()),
      m_OwnedDrafting(std::make_unique<CFOToolBar>()),
      m_Owned2DPanel(MakePanelBar("CModell2DBar"))
{
    // These plain pointers only refer to bars that the unique_ptr members own; they must not be
    // deleted. They are set here because OnCreate and the module methods work through them.
    m_p2DPanelBar = m_Owned2DPanel.get();
    m_pModell3DBar = m_Owned3D.get();
    m_pModell2DBar = m_Owned2D.get();
    m_pDraftingBar = m_OwnedDrafting.get();

    OnCommand(ID_MODULE_3D, [this] { OnModule3D(); });
    OnUpdateCommand(ID_MODULE_3D, [this](CCmdUI* ui) {
        ui->SetCheck(m_nModule == MODULE_3D);
        // While a sketch is being edited the three module commands are disabled, so the sketch has
        // to be ended before a menu or button can change the module. The floor module does not
        // block them.
        ui->Enable(m_nModule != MODULE_SKETCH);
    });
    OnCommand(ID_MODULE_2D, [this] { OnModule2D(); });
    OnUpdateCommand(ID_MODULE_2D, [this](CCmdUI* ui) {
        ui->SetCheck(m_nModule == MODULE_2D);
        ui->Enable(m_nModule != MODULE_SKETCH);
    });
    OnCommand(ID_MODULE_DRAWINGS, [this] { OnModuleDrawings(); });
    OnUpdateCommand(ID_MODULE_DRAWINGS, [this](CCmdUI* ui) {
        ui->SetCheck(m_nModule == MODULE_DRAWINGS);
        ui->Enable(m_nModule != MODULE_SKETCH);
    });
    OnCommand(ID_LAYERS, [this] { OnLayers(); });
    // Needs a document with at least one figure and a factory for the layers box; without
    // m_MakeLayersBox there would be nothing to open.
    OnUpdateCommand(ID_LAYERS, [this](CCmdUI* ui) {
        CDocument* doc = GetActiveDocument();
        ui->Enable(doc && m_MakeLayersBox && docbinding::CountFigures(doc) > 0);
    });
    OnCommand(ID_OPTIONS, [] { g_OptionSystem.Show(); });
    OnCommand(ID_TRIGONOMETRY, [this] { OnTrigonometry(); });
    // Stays disabled until a handler has been put into m_OnTrigonometry.
    OnUpdateCommand(ID_TRIGONOMETRY, [this](CCmdUI* ui) { ui->Enable(static_cast<bool>(m_OnTrigonometry)); });
    OnCommand(ID_INSERT_TACK, [] {});
    // Printing is not built yet: its menu entries, toolbar buttons and
    // Ctrl+P stay disabled rather than doing nothing.
    for (UINT print : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW})
        OnUpdateCommand(print, [](CCmdUI* ui) { ui->Enable(false); });
    OnCommand(ID_WINDOW_CASCADE, [this] { MDICascade(); });
    OnCommand(ID_WINDOW_TILE_HORZ, [this] { MDITile(); });
    OnCommand(ID_VIEW_TOOLBAR, [this] { ShowControlBar(&m_wndStandardBar, !m_wndStandardBar.IsWindowVisible()); });
    OnUpdateCommand(ID_VIEW_TOOLBAR, [this](CCmdUI* ui) { ui->SetCheck(m_wndStandardBar.IsWindowVisible()); });
    OnCommand(ID_VIEW_STATUS_BAR, [this] { ShowControlBar(&m_wndStatusBar, !m_wndStatusBar.IsWindowVisible()); });
    OnUpdateCommand(ID_VIEW_STATUS_BAR, [this](CCmdUI* ui) { ui->SetCheck(m_wndStatusBar.IsWindowVisible()); });
}

CMainFrame::~CMainFrame() = default;

// Creates the bar's window, loads its buttons and attaches the flyouts. Each flyout pair is a
// button index and the toolbar resource opened from it, so {9, 650} ties resource 650 to index 9;
// inserting a button into a toolbar resource means shifting the indexes in OnCreate.
bool CMainFrame::CreateModuleBar(CFOToolBar*& bar, UINT resource, const char* title, int perRow,
                                 const std::vector<std::pair<int, UINT>>& flyouts)
{
    if (!bar->CreateEx(this, ID_TOOLBAR_WINDOW) || !bar->LoadToolBar(resource)) return false;
    bar->SetColumns(perRow);
    bar->SetTitle(title);
    for (auto [index, res] : flyouts) bar->AddFlyout(index, res);
    return true;
}

// Returns false as soon as a toolbar or the status bar cannot be made; what was created before
// that point is not undone here.
bool CMainFrame::OnCreate()
{
    CSplashWnd::ShowSplashScreen(this);
    SetWindowText("Vexo");

    // The window starts over the whole screen less a strip for the panel;
    // a stored placement replaces that.
    CSize screen = GetScreenSize();
    // The default goes in first because ApplyPlacementText leaves the window alone when it rejects
    // the stored text. On a 1920 by 1080 screen the default rectangle ends at 1920, 1056.
    SetNormalRect(CRect(0, 0, screen.cx, screen.cy - 24));
    CString placement = AfxGetProfile().GetProfileString("Settings", "WindowPos", "");
    if (!placement.IsEmpty()) ApplyPlacementText(placement);

    if (!CreateModuleBar(m_pModell3DBar, IDR_MODELL3D, "Modell 3D", 1,
                         {{9, 650}, {11, 652}, {12, 654}, {20, 644}, {21, 646}, {22, 814}, {23, 648}}))
        return false;
    if (!CreateModuleBar(m_pModell2DBar, IDR_MODELL2D, "Modell 2D", 1,
                         {{7, 709}, {9, 713}, {10, 711}, {15, 717}, {16, 715}, {17, 719}, {18, 723}, {19, 725}, {20, 727}}))
        return false;
    if (!CreateModuleBar(m_pDraftingBar, IDR_DRAFTING, "Drafting", 2, {})) return false;

    if (!m_wndStatusBar.Create(this, ID_STATUS_WINDOW)) return false;
    // The order fixes the pane numbers used elsewhere: SetMessageText writes to pane 0 and
    // ShowCursorPos to panes 1, 2 and 3 for X, Y and Z.
    static const UINT indicators[] = {0, ID_INDICATOR_X, ID_INDICATOR_Y, ID_INDICATOR_Z};
    m_wndStatusBar.SetIndicators(indicators, 4);
    m_wndStatusCombo.Create(&m_wndStatusBar, ID_STATUS_COMBO, 70);
    m_wndStatusBar.AddControl(&m_wndStatusCombo);
    // Hidden until a drawing is worked on: OnModuleDrawings and OnDraftTabActivated show it,
    // OnModule2D hides it again.
    m_wndStatusCombo.ShowWindow(SW_HIDE);

    if (!m_wndStandardBar.CreateEx(this, ID_TOOLBAR_WINDOW) || !m_wndStandardBar.LoadToolBar(IDR_STANDARD)) return false;
    // Index 8 must be the same here and in SetItemWidget below: the first call sets up the item
    // for the combo box, the second puts the combo box into it.
    m_wndStandardBar.SetButtonInfo(8, ID_LAYER_COMBO, 100);
    m_wndLayerCombo.Create(&m_wndStandardBar, ID_LAYER_COMBO, 150);
    m_wndLayerCombo.m_OnSelChange = [this] { OnLayerComboChange(); };
    m_wndStandardBar.SetItemWidget(8, &m_wndLayerCombo);
    m_wndStandardBar.SetTitle("Standard");

    EnableDocking(CBRS_ALIGN_ANY);
    for (CControlBar* bar : {static_cast<CControlBar*>(&m_wndStandardBar), static_cast<CControlBar*>(m_pModell3DBar),
                             static_cast<CControlBar*>(m_pModell2DBar), static_cast<CControlBar*>(m_pDraftingBar)})
        bar->EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndStandardBar, CBRS_ALIGN_TOP);

    m_p2DPanelBar->Create("", this, CSize(90, 800), ID_2D_BAR);
    m_p2DPanelBar->EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(m_p2DPanelBar, CBRS_ALIGN_LEFT);
    ShowControlBar(m_p2DPanelBar, false);
    m_wndTabBar.Create("", this, CSize(140, 700), ID_TAB_BAR);
    m_wndTabBar.EnableDocking(CBRS_ALIGN_LEFT);
    DockControlBar(&m_wndTabBar, CBRS_ALIGN_LEFT);
    ShowControlBar(&m_wndTabBar, false);
    for (const char* page : {"CArchitectBox", "CLine3DModellPage", "CSurfaceModellPage", "CSolidPage", "CAssemblyPage"})
        m_wndTabBar.AddView("", PageClass(page));

    DockControlBar(m_pModell3DBar, CBRS_ALIGN_LEFT);
    DockControlBar(m_pModell2DBar, CBRS_ALIGN_LEFT);
    DockControlBar(m_pDraftingBar, CBRS_ALIGN_LEFT);
    // The 3D bar is the one module bar left showing; the module methods change that once a module
    // is entered.
    ShowControlBar(m_pDraftingBar, false);
    ShowControlBar(m_pModell2DBar, false);

    AddToolbar(&m_wndStandardBar);
    AddToolbar(m_pModell2DBar);
    AddToolbar(m_pModell3DBar);
    return true;
}

// ---------------------------------------------------------------- access

CChildFrame* CMainFrame::GetActiveChild() const { return DynamicDowncast<CChildFrame>(MDIGetActive()); }

// Null when no child window is active or the child has no active view. The document comes from the
// active view, not from the child itself.
CDocument* CMainFrame::GetActiveDocument()
{
    CMDIChildWnd* child = MDIGetActive();
    if (!child) return nullptr;
    CView* view = child->GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

CView3d* CMainFrame::GetActiveView3d() const
{
    CChildFrame* c = GetActiveChild();
    return c ? c->GetView3d() : nullptr;
}

CView* CMainFrame::GetActiveView() const
{
    CMDIChildWnd* c = MDIGetActive();
    return c ? c->GetActiveView() : nullptr;
}

// Null when no drawing tab could be added because no CChildFrame is active.
CView2d* CMainFrame::AddDraftTab(const char* name)
{
    CChildFrame* c = GetActiveChild();
    return c ? c->AddDraftTab(name) : nullptr;
}

void CMainFrame::RemoveDraftTab()
{
    if (CChildFrame* c = GetActiveChild()) c->RemoveActiveTab();
}

void CMainFrame::RedrawActiveChild()
{
    if (CChildFrame* c = GetActiveChild()) c->RedrawActiveView();
}

void CMainFrame::SwitchChildView(int tab)
{
    if (CChildFrame* c = GetActiveChild()) c->SwitchView(tab);
}

// Does nothing until UpdateLayerComboFor has set m_bReady. The numbers are padded to six
// characters with one decimal, so 12.34 shows as "X=  12.3" and the text keeps its width while the
// cursor moves.
void CMainFrame::ShowCursorPos(double x, double y, double z)
{
    if (!m_bReady) return;
    m_wndStatusBar.SetPaneText(1, FormatString("%s%6.1f", "X=", x));
    m_wndStatusBar.SetPaneText(2, FormatString("%s%6.1f", "Y=", y));
    m_wndStatusBar.SetPaneText(3, FormatString("%s%6.1f", "Z=", z));
}

void CMainFrame::SetMessageText(const char* text)
{
    m_wndStatusBar.SetPaneText(0, text);
}

// ---------------------------------------------------------------- layers

void CMainFrame::UpdateLayerCombo(bool closeLayersBox) { UpdateLayerComboFor(GetActiveDocument(), closeLayersBox); }

// Refills the combo box from the document's layers and selects the current one, or the first entry
// when no number matches. Without a document the old entries stay. The first call that reads a
// whole layer list also makes the status bar ready.
void CMainFrame::UpdateLayerComboFor(CDocument* doc, bool closeLayersBox)
{
    if (closeLayersBox && m_pLayersBox) m_pLayersBox->OnCancel();
    if (!doc) return;
    m_wndLayerCombo.ResetContent();
    std::vector<docbinding::LayerEntry> layers;
    unsigned current = 0;
    bool whole = docbinding::GetLayers(doc, layers, current);
    int select = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        m_wndLayerCombo.AddString(layers[i].name);
        if (layers[i].number == current) select = static_cast<int>(i);
    }
    // An incomplete list keeps the entries read so far, but nothing is selected and the status bar
    // is not made ready.
    if (!whole) {
        ErrorBox("layer==NULL!");
        return;
    }
    if (!layers.empty()) m_wndLayerCombo.SetCurSel(select);
    if (!m_bReady) {
        // Has to be set before the ShowCursorPos call below, which returns at once while it is 0.
        m_bReady = 1;
        SetStatusReady(true);
        SetMessageText(LoadResString(166));
        ShowCursorPos(0.0, 0.0, 0.0);
    }
}

// Reads the layers afresh and finds the chosen one by its name, not by its position in the combo
// box. The list error is reported only when the name was not found, so a layer met before the
// break can still be chosen.
void CMainFrame::OnLayerComboChange()
{
    int sel = m_wndLayerCombo.GetCurSel();
    CDocument* doc = GetActiveDocument();
    if (sel < 0 || !doc) return;
    CString text = m_wndLayerCombo.GetLBText(sel);
    std::vector<docbinding::LayerEntry> layers;
    unsigned current = 0;
    bool whole = docbinding::GetLayers(doc, layers, current);
    for (const auto& layer : layers) {
        if (layer.name != text) continue;
        // A hidden layer brings up a message but becomes the current layer all the same.
        if (!layer.visible) InfoBoxId(304);
        docbinding::SetCurrentLayer(doc, layer.number);
        return;
    }
    if (!whole) ErrorBox("layer==NULL!");
}

void CMainFrame::OnLayers()
{
    // The box is made on first use and kept; m_LayersBoxOwner owns it and m_pLayersBox is the
    // pointer the other methods test and use.
    if (!m_pLayersBox && m_MakeLayersBox) {
        m_LayersBoxOwner.reset(m_MakeLayersBox());
        m_pLayersBox = m_LayersBoxOwner.get();
    }
    if (m_pLayersBox && m_ShowLayersBox) m_ShowLayersBox(m_pLayersBox, GetActiveDocument());
}

void CMainFrame::OnTrigonometry()
{
    if (m_OnTrigonometry) m_OnTrigonometry();
}

// ---------------------------------------------------------------- modules

void CMainFrame::WriteChildModule()
{
    // Copies m_nModule into the active child, so callers set m_nModule first and make sure the
    // right child is in front.
    if (CChildFrame* c = GetActiveChild()) c->m_nModule = m_nModule;
}

void CMainFrame::CancelSketch()
{
    // The callback runs only if SetSketchModule has shown a sketch since the flag was last
    // cleared, so the module methods can call this freely on each entry.
    if (m_bSketchShown && m_OnCancelSketch) m_OnCancelSketch();
    m_bSketchShown = 0;
}

void CMainFrame::OnModule3D()
{
    // Recorded only on a real change: entering 3D again must not make 3D its own previous module,
    // or RestoreModule would lose the way back.
    if (m_nModule != MODULE_3D) m_nPrevModule = m_nModule;
    CancelSketch();
    SwitchChildView(1);
    ShowControlBar(m_pModell3DBar, true);
    ShowControlBar(m_pModell2DBar, false);
    ShowControlBar(m_pDraftingBar, false);
    // Undoes the work plane that the 2D panel puts the view into, so the view can be turned again.
    if (CView3d* v = GetActiveView3d()) v->LeavePlaneMode();
    m_nModule = MODULE_3D;
    ShowControlBar(&m_wndTabBar, true);
    ShowControlBar(m_p2DPanelBar, false);
    WriteChildModule();
}

void CMainFrame::OnModule2D()
{
    if (m_nModule != MODULE_2D) m_nPrevModule = m_nModule;
    m_wndStatusCombo.ShowWindow(SW_HIDE);
    // Without a document the module stays as it was and no bar is changed.
    if (!GetActiveDocument()) return;
    CancelSketch();
    ShowControlBar(m_pModell2DBar, true);
    ShowControlBar(m_pModell3DBar, false);
    ShowControlBar(m_pDraftingBar, false);
    SwitchChildView(1);
    m_nModule = MODULE_2D;
    ShowControlBar(&m_wndTabBar, false);
    ShowControlBar(m_p2DPanelBar, true);
    // Plane curves are drawn on XY: the panel puts the 3D view into the work
    // plane, looking straight down on it (framed as the top-view command
    // does), so that a left drag no longer turns it.
    m_p2DPanelBar->ActivatePanel();
    if (m_OnEnter2D) m_OnEnter2D();
    WriteChildModule();
}

void CMainFrame::OnModuleDrawings()
{
    m_wndStatusCombo.ShowWindow(SW_SHOW);
    CancelSketch();
    ShowControlBar(m_p2DPanelBar, false);
    ShowControlBar(&m_wndTabBar, false);
    SwitchChildView(2);
    ShowControlBar(m_pDraftingBar, true);
    ShowControlBar(m_pModell3DBar, false);
    ShowControlBar(m_pModell2DBar, false);
    m_nModule = MODULE_DRAWINGS;
    WriteChildModule();
}

// Sets the same bars and module as OnModuleDrawings but does not call SwitchChildView, so the
// child keeps the tab it is showing.
void CMainFrame::OnDraftTabActivated()
{
    m_wndStatusCombo.ShowWindow(SW_SHOW);
    CancelSketch();
    ShowControlBar(m_p2DPanelBar, false);
    ShowControlBar(&m_wndTabBar, false);
    ShowControlBar(m_pDraftingBar, true);
    ShowControlBar(m_pModell3DBar, false);
    ShowControlBar(m_pModell2DBar, false);
    m_nModule = MODULE_DRAWINGS;
    WriteChildModule();
}

void CMainFrame::SetSketchModule(CObject* sketch)
{
    if (m_nModule != MODULE_SKETCH) m_nPrevModule = m_nModule;
    ShowControlBar(m_p2DPanelBar, false);
    ShowControlBar(&m_wndTabBar, false);
    SwitchChildView(1);
    ShowControlBar(m_pModell3DBar, false);
    ShowControlBar(m_pModell2DBar, false);
    ShowControlBar(m_pDraftingBar, false);
    RecalcLayout();
    m_nModule = MODULE_SKETCH;
    // Called with m_nModule already set to the sketch module, so a callback that reads the module
    // sees the new one.
    if (m_OnShowSketch) m_OnShowSketch(sketch);
    WriteChildModule();
    // From here on CancelSketch will call m_OnCancelSketch.
    m_bSketchShown = 1;
}

void CMainFrame::SetFloorModule()
{
    if (m_nModule != MODULE_FLOOR) m_nPrevModule = m_nModule;
    // Hiding the bar whose button started this takes the keyboard focus
    // away, and the focus may land in another document's window, which then
    // becomes the active one: the storey being edited must stay in front.
    CMDIChildWnd* editing = MDIGetActive();
    ShowControlBar(m_p2DPanelBar, false);
    ShowControlBar(&m_wndTabBar, false);
    SwitchChildView(1);
    ShowControlBar(m_pModell3DBar, false);
    ShowControlBar(m_pModell2DBar, false);
    ShowControlBar(m_pDraftingBar, false);
    // Must come before WriteChildModule, which would otherwise mark whichever child had taken the
    // focus as the one in the floor module.
    if (editing && MDIGetActive() != editing) MDIActivate(editing);
    RecalcLayout();
    m_nModule = MODULE_FLOOR;
    WriteChildModule();
}

// Goes back to the module recorded on entry. A sketch started from 2D, for example, ends in
// SetModule(MODULE_2D).
void CMainFrame::RestoreModule()
{
    // Cleared first, because the module method called next runs CancelSketch, which would
    // otherwise cancel a sketch that has already ended.
    m_bSketchShown = 0;
    if (m_nPrevModule != m_nModule) SetModule(m_nPrevModule);
}

// Handles the three modules that can be entered without further data. The sketch and floor modules
// have their own methods, and their numbers do nothing here.
void CMainFrame::SetModule(int module)
{
    switch (module) {
    case MODULE_3D: OnModule3D(); break;
    case MODULE_2D: OnModule2D(); break;
    case MODULE_DRAWINGS: OnModuleDrawings(); break;
    default: break;
    }
}

// Runs the current module's method again, to bring the bars and the active child into line with
// m_nModule. Sketch and floor work is left undisturbed.
void CMainFrame::ReenterModule()
{
    if (m_nModule == MODULE_3D || m_nModule == MODULE_2D || m_nModule == MODULE_DRAWINGS) SetModule(m_nModule);
}

void CMainFrame::LoadModule()
{
    int stored = static_cast<int>(AfxGetProfile().GetProfileInt("Main Frame", "Current Modul", 0));
    // A sketch cannot be taken up again at start, as SetSketchModule needs the sketch object, so
    // the program opens in 3D.
    if (stored == MODULE_SKETCH) stored = MODULE_3D;
    if (stored != MODULE_3D && stored != MODULE_2D && stored != MODULE_DRAWINGS && stored != MODULE_FLOOR) {
        settings::ReportUnused("Main Frame", "Current Modul", FormatString("%d", stored), "no module", "3D modelling");
        stored = MODULE_3D;
    }
    // Both are set before SetModule, so the module method sees no change and records no previous
    // module left over from the start.
    m_nModule = m_nPrevModule = static_cast<short>(stored);
    SetModule(stored);
}

void CMainFrame::SaveModule() { AfxGetProfile().WriteProfileInt("Main Frame", "Current Modul", m_nModule); }

void CMainFrame::ResetActiveView()
{
    if (CView3d* v = GetActiveView3d()) {
        v->ResetView();
        v->ResetCamera();
    }
    // Entering 2D again runs ActivatePanel, which puts the freshly reset view back into the work
    // plane.
    if (m_nModule == MODULE_2D || m_nModule == MODULE_DRAWINGS) SetModule(m_nModule);
}

// Ignored while closing, when windows become active only because others go away. The layers box
// stays open, since the combo box is updated with false.
void CMainFrame::OnChildActivated(CMDIChildWnd* child)
{
    if (m_bClosing) return;
    CMDIFrameWnd::OnChildActivated(child);
    // The combo box follows the document whose window is active.
    if (m_bReady && child) UpdateLayerCombo(false);
}

// ---------------------------------------------------------------- placement

CString CMainFrame::GetPlacementText() const
{
    // The text is ten numbers: two for the state, four fixed at -1, then the normal rectangle. A
    // maximised window with the normal rectangle 10,20 to 810,620 gives
    // "2,3,-1,-1,-1,-1,10,20,810,620", so the size to return to is kept as well.
    bool maximised = IsMaximized();
    CRect r = GetNormalRect();
    return FormatString("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", maximised ? 2u : 0u, maximised ? 3u : 1u, -1, -1, -1, -1,
                        r.left, r.top, r.right, r.bottom);
}

// Returns true only when the placement was used. Text that cannot be read, or a place off the
// desktop, is reported and leaves the window as it was.
bool CMainFrame::ApplyPlacementText(const char* text)
{
    CRect r;
    bool maximised = false;
    if (!settings::ParsePlacement(text, r, maximised)) {
        settings::ReportUnused("Settings", "WindowPos", text, "no window placement", "the whole screen");
        return false;
    }
    // A placement on a screen that is no longer there (or never was) would
    // open the program out of reach.
    const CRect desktop = GetDesktopRect();
    if (!settings::PlacementOnDesktop(r, desktop)) {
        const CString why = FormatString("off the screens (%d,%d to %d,%d)", desktop.left, desktop.top, desktop.right,
                                         desktop.bottom);
        settings::ReportUnused("Settings", "WindowPos", text, why, "the whole screen");
        return false;
    }
    // Set before maximising, so that leaving the maximised state returns to the stored rectangle.
    SetNormalRect(r);
    if (maximised) ShowMaximized();
    return true;
}

// ---------------------------------------------------------------- closing

void CMainFrame::OnClose()
{
    // Set first so that OnChildActivated stays quiet while documents close; it is taken back if
    // the user cancels.
    m_bClosing = 1;
    SaveModule();
    g_OptionSystem.Save();
    if (m_OnFrameClosing) m_OnFrameClosing();
    CProfile& profile = AfxGetProfile();
    profile.WriteProfileString("General", "Toolbars",
                               FormatString("Standard=%d,Modell 3D=%d,Modell 2D=%d,Drafting=%d",
                                            m_wndStandardBar.IsWindowVisible(), m_pModell3DBar->IsWindowVisible(),
                                            m_pModell2DBar->IsWindowVisible(), m_pDraftingBar->IsWindowVisible()));
    profile.WriteProfileString("Settings", "WindowPos", GetPlacementText());
    CWinApp* app = AfxGetApp();
    // The module, options and placement are already written by now and stay written even when
    // closing is cancelled here.
    if (app && !app->SaveAllModified()) {
        m_bClosing = 0;
        return;
    }
    ShowWindow(SW_HIDE);
    // SaveAllModified has already dealt with unsaved work by this point.
    if (app) app->CloseAllDocuments(false);
    // Lets waiting messages be handled while the frame and its bars still exist.
    PumpWaitingMessages();
    DestroyWindow();
}

void CMainFrame::OnDropFiles(const std::vector<CString>& files)
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    // Files open one after another, and the module is entered once at the end, for the child that
    // is then active.
    for (const auto& f : files) app->OpenDocumentFile(f);
    ReenterModule();
}
