// The 2D modelling panel CModell2DBox (dialog 177): a column of picture
// buttons that start the plane curve commands on the active document, and
// the docking bar CModell2DBar that holds it beside the view while the 2D
// module is open.
//
// A button runs the command registered under its control id in the active
// document's command map; a button whose command no document registers is
// disabled. Each press becomes the document's Repeat action.
#pragma once

#include "app/shell/ModellForm.h"
#include "app/shell/PanelBar.h"
#include "platform/dialog.h"
#include "platform/frame.h"

#include <memory>

class CModell2DBox : public CDialog, public CModellForm {
public:
    static constexpr UINT IDD = 177;
    static constexpr UINT IDC_TOGGLE_ARC = 1034;
    // A button of the panel with its picture.
    struct Button {
        UINT id;
        UINT picture;
    };
    // In the order the pictures are loaded.
    static const Button kButtons[36];
    // The tool tip of a control: its string, or "Modell2D Box " for a
    // control without one.
    static CString ToolTipText(UINT id);

    CModell2DBox();
    ~CModell2DBox() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    // Esc on the panel ends the running command as it does in the view.
    void OnCancel() override;
    void OnButton(UINT id) override;
    void OnTimer(UINT_PTR id) override;

    // Each time the 2D module opens: the active document's 3D view takes
    // the work plane and looks straight down on XY. The first time the
    // pictures and tips are put on the buttons; -1 when a button is missing.
    int Activate();
    // Buttons follow their commands: enabled when the active document
    // registers the command and its update rule allows it.
    void UpdateButtons();
    // Button 1034: only while the active document holds a sketch.
    bool CanToggleArc();
    // Presses the button as the user would (the last one again: Repeat).
    void Press(UINT id);

    BYTE prepared = 0;
    UINT m_LastButton = 0;
};

class CModell2DBar : public CPanelBar {
    DECLARE_DYNCREATE(CModell2DBar)
public:
    CModell2DBar();
    ~CModell2DBar() override;
    bool Create(const char* title, CFrameWnd* frame, CSize defaultSize, UINT id);
    // The panel's window inside the bar, made once; false when it fails.
    bool MakePanel();
    // The main frame calls it each time the 2D module is chosen.
    void ActivatePanel() override;

    CModell2DBox* panel;

private:
    std::unique_ptr<CModell2DBox> m_Panel;
};
