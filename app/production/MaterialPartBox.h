// The blank-design dialog CMaterialPartBox (521 "Проектирование заготовки"):
// the material of the blank, its thickness, the allowance and the sides
// that get it, whether the blank is labelled with its material and whether
// it is written to the material order log. One box for the program's run,
// so its values stay between uses.
//
// Its command (the 2D panel's button 1703) draws the blank: the frame
// around the selection (or the whole model) rounded out to whole
// millimetres and widened by the allowance on the chosen sides.
#pragma once

#include "platform/dialog.h"

class CFigure;
class CVexoDoc;

class CMaterialPartBox : public CDialog {
public:
    static constexpr UINT IDD = 521;
    static constexpr UINT IDC_MATERIAL = 1124;
    static constexpr UINT IDC_THICK = 1127;
    static constexpr UINT IDC_OFFSET = 1560;
    static constexpr UINT IDC_LEFT = 1336;
    static constexpr UINT IDC_RIGHT = 1337;
    static constexpr UINT IDC_TOP = 1338;
    static constexpr UINT IDC_BOTTOM = 1340;
    static constexpr UINT IDC_TEXT = 1559;
    static constexpr UINT IDC_SAVE = 1061;

    explicit CMaterialPartBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Takes the chosen material's name, then checks and closes.
    void OnOK() override;

    // "Материал <material> S= <thickness>мм."
    CString GetMaterialText() const;
    // Appends the blank's order line (its extents along X and Y) to the
    // material order log the program keeps; 1 when it cannot be written.
    int SaveOrderLine(const CFigure* outline, const CString& name, const CString& logPath) const;

    int m_MaterialIndex = 0;
    CString m_Material = "Акрил";
    CString m_Thick = "10";
    CString m_Offset = "10";
    BOOL m_Left = TRUE;
    BOOL m_Right = TRUE;
    BOOL m_Top = TRUE;
    BOOL m_Bottom = TRUE;
    BOOL m_CreateText = FALSE;
    BOOL m_SaveToLog = FALSE;
};

// The materials the dialog offers, in its list's order.
extern const char* const kMaterialPartMaterials[11];

// Command 1703: the blank frame around the selection or the whole model;
// the frame (with its label when asked) is one undo step. Null when there
// is nothing to frame, the dialog is cancelled or the frame is refused.
CFigure* CmdMaterialPart(CVexoDoc* doc);
CMaterialPartBox& MaterialPartBox();
void DropMaterialPartBox();
