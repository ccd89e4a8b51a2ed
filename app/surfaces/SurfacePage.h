// The surfaces page CSurfaceModellPage (dialog 281), the third page of the
// modelling tab bar: a narrow column of buttons that start the surface
// commands on the active document.
//
// A button runs the command the active document registers for it
// (cmd::SurfacePageCommand of its id); a button whose command no document
// registers, or whose update rule refuses it, is disabled. Each press
// becomes the document's Repeat action.
#pragma once

#include "app/shell/ModellForm.h"
#include "platform/dialog.h"

class CSurfaceModellPage : public CDialog, public CModellForm {
    DECLARE_DYNCREATE(CSurfaceModellPage)
public:
    static constexpr UINT IDD = 281;
    struct Button {
        UINT id;
        UINT picture;  // 0: the button shows its caption
        UINT tip;      // string of the tool tip, 0: the page's own text
    };
    static const Button kButtons[34];
    // Buttons given their pictures, in this order.
    static const UINT kPictureOrder[26];
    static constexpr const char* kDefaultTip = "Surface Modell Page  ";
    // The tool tip of a control of the page.
    static CString ToolTipText(UINT id);

    CSurfaceModellPage();
    ~CSurfaceModellPage() override;

    bool OnInitDialog() override;
    void OnOK() override {}
    // Esc on the page ends the running command as it does in the view.
    void OnCancel() override;
    void OnButton(UINT id) override;
    void OnTimer(UINT_PTR id) override;

    // Pictures and tips go on the buttons once; -1 when a button of the
    // picture list is missing (the loading stops there).
    int LoadButtonImages();
    void UpdateButtons();
    // Presses the button as the user would (the last one again: Repeat).
    void Press(UINT id);

    BYTE m_ImagesLoaded = 0;
    UINT m_LastButton = 0;
};
