// The 3D-lines page CLine3DModellPage, the second page of the modelling tab
// bar: a column of picture buttons (dialog 280) that start the spatial curve
// commands on the active document: points, straight lines, splines, conics
// and arcs, crossings with planes, and the joining, splitting, extending,
// trimming, reversing, node and fillet editing of lines.
//
// Each press becomes the document's Repeat action. A button runs the
// page's own command or the document command that does its job; a button
// whose command is not there (the crossings and sections of solids and the
// equal-parameter lines) is disabled, as is every button without an
// active document.
#pragma once

#include "app/shell/ModellForm.h"
#include "platform/dialog.h"
#include "platform/wnd.h"

#include <memory>

class CLine3DModellPage;

// The page's window of buttons.
class CLine3DPageBox : public CDialog {
public:
    static constexpr UINT IDD = 280;
    explicit CLine3DPageBox(CLine3DModellPage* page) : CDialog(IDD, nullptr), m_Page(page) {}
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    void OnButton(UINT id) override;
    void OnTimer(UINT_PTR id) override;

private:
    CLine3DModellPage* m_Page;
};

class CLine3DModellPage : public CWnd, public CModellForm {
    DECLARE_DYNCREATE(CLine3DModellPage)
public:
    // A button: its picture, its tool tip and what it runs.
    struct Button {
        UINT id;
        UINT picture;    // 0: the button shows its caption
        UINT tip;        // string id; 0: "Surface Modell Page"
        UINT command;    // the document command it runs; 0: the page's own
    };
    static const Button kButtons[];
    static const int kButtonCount;
    // In the order the pictures are loaded.
    static const UINT kPictureOrder[];
    static const int kPictureCount;

    CLine3DModellPage();
    ~CLine3DModellPage() override;

    void OnSize(int cx, int cy) override;
    // Makes the window of buttons (once) and, the first time, puts the
    // pictures and tips on the buttons; -1 when a button was missing.
    int Activate();
    static CString ToolTipText(UINT id);
    // Whether the button's command can run now in the active document.
    bool IsButtonEnabled(UINT id);
    void UpdateButtons();
    // Presses the button as the user would (Repeat presses the last again).
    void Press(UINT id);
    CLine3DPageBox* GetBox() const { return m_Box.get(); }

    BYTE prepared = 0;
    UINT m_LastButton = 0;

private:
    std::unique_ptr<CLine3DPageBox> m_Box;
};

// The page of the main frame's tab bar (null before the frame made it).
CLine3DModellPage* GetLine3DModellPage();
