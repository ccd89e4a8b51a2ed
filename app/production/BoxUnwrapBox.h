// The box blank dialog CBoxUnwrap (dialog 478): a folding box's length,
// width, height, wall thickness and joint strip, and whether to build half
// the pattern. One box for the program's run, so its values stay; they are
// kept in the profile too (section "Box Unwrap"), all but the half flag.
#pragma once

#include "platform/dialog.h"
#include "production/calculators.h"

class CVexoDoc;

class CBoxUnwrap : public CDialog {
public:
    static constexpr UINT IDD = 478;
    static constexpr UINT IDC_LENGTH = 1236;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_THICK = 1425;
    static constexpr UINT IDC_STRIP = 1630;
    static constexpr UINT IDC_HALF = 1510;

    explicit CBoxUnwrap(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;

    void LoadSettings();
    void SaveSettings();
    // The values read as numbers.
    CBoxUnwrapInput GetInput() const;
    // Draws the pattern into the document (one undo step) and fits the view.
    int CreateUnwrap(CVexoDoc* doc);

    CString m_Length = "380";
    CString m_Width = "285";
    CString m_Height = "190";
    CString m_Thick = "2";
    CString m_Strip = "30";
    BOOL m_Half = FALSE;
};

// Command 33108: the settings, the dialog, on OK the pattern.
int CmdBoxUnwrap(CVexoDoc* doc);
// The kept dialog (made on first use) and its end with the program.
CBoxUnwrap& BoxUnwrapBox();
void DropBoxUnwrapBox();
