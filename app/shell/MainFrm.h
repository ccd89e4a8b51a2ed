// The MDI main window: toolbars, status bar, docking bars, the active
// module, the layer combo box, the cursor coordinates, and the one way the
// rest of the program reaches the active document, child frame and view.
#pragma once

#include "app/shell/BitmapMenu.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/PanelBar.h"
#include "platform/dialog.h"
#include "platform/frame.h"

#include <functional>
#include <memory>

class CView3d;
class CView2d;

class CMainFrame : public BitmapMenu<CMDIFrameWnd>, public CChildFrameHost {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    bool OnCreate() override;
    void OnClose() override;
    void OnDropFiles(const std::vector<CString>& files) override;

    CDocument* GetActiveDocument() override;
    CChildFrame* GetActiveChild() const;
    CView3d* GetActiveView3d() const;
    CView* GetActiveView() const override;
    CView2d* AddDraftTab(const char* name);
    void RemoveDraftTab();
    void RedrawActiveChild();
    void SwitchChildView(int tab);
    void ShowCursorPos(double x, double y, double z);
    void UpdateLayerCombo(bool closeLayersBox = false);
    // The same for a given document (a document being made or loaded).
    void UpdateLayerComboFor(CDocument* doc, bool closeLayersBox);
    void OnLayerComboChange();

    void OnModule3D();
    void OnModule2D();
    void OnModuleDrawings();
    void OnDraftTabActivated() override;
    void SetSketchModule(CObject* sketch);
    void SetFloorModule();
    void RestoreModule();
    void SetModule(int module) override;
    short ActiveModule() const override { return m_nModule; }
    bool IsClosing() const override { return m_bClosing != 0; }
    void ReenterModule();
    void LoadModule();
    void SaveModule();
    void ResetActiveView();
    void OnLayers();
    void OnTrigonometry();
    void OnChildActivated(CMDIChildWnd* child) override;
    void SetMessageText(const char* text) override;

    // Window placement as "flags,show,minx,miny,maxx,maxy,l,t,r,b".
    CString GetPlacementText() const;
    bool ApplyPlacementText(const char* text);

    CComboBox m_wndLayerCombo;
    BYTE m_bClosing = 0;
    // The docking bar of the 2D module: the 2D modelling panel.
    CPanelBar* m_p2DPanelBar;
    CSizingTabCtrlBar m_wndTabBar;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndStandardBar;
    CFOToolBar* m_pModell3DBar;
    CFOToolBar* m_pModell2DBar;
    CFOToolBar* m_pDraftingBar;
    CComboBox m_wndStatusCombo;
    CDialog* m_pLayersBox = nullptr;
    CWnd* m_pSketchBox = nullptr;
    WORD m_bReady = 0;
    short m_nModule = 0;
    short m_nPrevModule = 0;
    BYTE m_bSketchShown = 0;

    // Hooks for the panels of later work: the sketch palette, the 2D
    // modelling panel's work plane, the layers box and the trigonometry box.
    std::function<void(CObject* sketch)> m_OnShowSketch;
    std::function<void()> m_OnCancelSketch;
    std::function<void()> m_OnEnter2D;
    // A frame closes (the main frame or a document's child frame): the open
    // input boxes take what was typed into them and end their input.
    std::function<void()> m_OnFrameClosing;
    std::function<CDialog*()> m_MakeLayersBox;
    std::function<void(CDialog*, CDocument*)> m_ShowLayersBox;
    std::function<void()> m_OnTrigonometry;

private:
    bool CreateModuleBar(CFOToolBar*& bar, UINT resource, const char* title, int perRow,
                         const std::vector<std::pair<int, UINT>>& flyouts);
    void WriteChildModule();
    void CancelSketch();
    std::unique_ptr<CFOToolBar> m_Owned3D, m_Owned2D, m_OwnedDrafting;
    std::unique_ptr<CPanelBar> m_Owned2DPanel;
    std::unique_ptr<CDialog> m_LayersBoxOwner;
};

CMainFrame* GetMainFrame();
