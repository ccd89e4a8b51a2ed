// The cushion dialog CCushionBox (dialog 747 "Cushion") and the surfaces
// page's "Pillow" command: a pillow-like upholstery top as one free
// surface, a rectangle of length X and width Y rising to a thickness Z with
// conic edges and optional flat middle parts.
#pragma once

#include "platform/dialog.h"

class CSurface;
class CVexoDoc;

class CCushionBox : public CDialog {
public:
    static constexpr UINT IDD = 747;
    static constexpr UINT IDC_DISCRIMINANT = 1747;
    static constexpr UINT IDC_THICKNESS = 1238;
    static constexpr UINT IDC_LENGTH = 1236;
    static constexpr UINT IDC_STRAIGHT_X = 1745;
    static constexpr UINT IDC_STRAIGHT_Y = 1746;
    static constexpr UINT IDC_WIDTH = 1127;

    explicit CCushionBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;

    // Builds the cushion into the surface, from the edge x = 0, y = 0 to
    // the middle and mirrored: a ruled surface through conic cross
    // sections. 0, or 1 (said why) for a null surface or refused sizes.
    int Generate(CSurface* surface);

    CString m_Discriminant = "0.5";
    CString m_Thickness = "100";
    CString m_Length = "500";
    CString m_StraightX = "0";
    CString m_StraightY = "0";
    CString m_Width = "400";
};

// The dialog "Pillow" keeps for the program's run (made on first use).
CCushionBox& PillowBox();
// "Pillow" (surfaces page 1743): the dialog, then a new free surface with
// one undo step when it was built. 0 when a surface was added.
int CmdSurfacePillow(CVexoDoc* doc);
void RegisterPillowCommand(CVexoDoc* doc);
