// The array and alignment commands of the document:
//   33029 "Массив"            a picked object copied on a grid (dialog 366);
//   33259 "Копировать винтом" a picked object copied along a helix about the
//                             Z axis (dialog 819);
//   33032 "Выравнивание"      the selected objects lined up with the last
//                             selected one (dialog 367);
//   32919 "Линейный массив"   copies along a direction at equal distances;
//   32976 "Массив круговой"   copies turned about a vertical axis through a
//                             point, at equal angles;
//   32922 "Массив вокруг оси" the same about any axis given in the line box;
//   33270 "Копировать вдоль вектора с шагом" copies from A towards B at a
//                             given step, the anchor point C put on A.
// A copy of a member of a group (while groups are picked whole) is a deep
// copy of its top group. All the copies one command makes are one undo
// step; so is one alignment.
#pragma once

#include "document/command_protocol.h"
#include "geometry/point3d.h"
#include "platform/dialog.h"

#include <vector>

class CBoundBox;
class CFigure;
class CVexoDoc;

namespace cmd {
inline constexpr UINT kLinearArray = 32919;
inline constexpr UINT kCircularArray = 32976;
inline constexpr UINT kCircularArrayAxis = 32922;
inline constexpr UINT kCopyAlongVector = 33270;
inline constexpr UINT kGridArray = 33029;
inline constexpr UINT kAlign = 33032;
inline constexpr UINT kHelixArray = 33259;
}  // namespace cmd

// The grid: spacings and counts as typed; the source stands at column 0 of
// row 0, so nx x ny - 1 copies are made.
class CArrayBox : public CDialog {
public:
    static constexpr UINT IDD = 366;
    static constexpr UINT IDC_QTY_V = 1332;
    static constexpr UINT IDC_SPACING_H = 1333;
    static constexpr UINT IDC_SPACING_V = 1334;
    static constexpr UINT IDC_QTY_H = 1335;
    explicit CArrayBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    // Copies the figure on the grid; the copies made, in order. Stops at the
    // first copy the document refuses.
    std::vector<CFigure*> MakeArray(CFigure* figure, CVexoDoc* doc);

    CString m_SpacingH = "30";
    CString m_SpacingV = "30";
    CString m_QtyH = "3";
    CString m_QtyV = "2";
};

// The helix about the world Z axis: copy i turned by i x angle and raised
// by i x step; copy 0 lies on the source.
class CArrayRadiusStep : public CDialog {
public:
    static constexpr UINT IDD = 819;
    static constexpr UINT IDC_ANGLE = 1079;
    static constexpr UINT IDC_STEP_Z = 1299;
    static constexpr UINT IDC_STEPS = 1817;
    explicit CArrayRadiusStep(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    std::vector<CFigure*> MakeHelix(CFigure* figure, CVexoDoc* doc);

    CString m_Angle = "30";
    CString m_StepZ = "150";
    CString m_Steps = "12";
};

// Which edges or centres to line up; one choice per direction.
class CAligningBox : public CDialog {
public:
    static constexpr UINT IDD = 367;
    static constexpr UINT IDC_CENTER_H = 1061;
    static constexpr UINT IDC_LEFT = 1336;
    static constexpr UINT IDC_RIGHT = 1337;
    static constexpr UINT IDC_TOP = 1338;
    static constexpr UINT IDC_CENTER_V = 1339;
    static constexpr UINT IDC_BOTTOM = 1340;
    explicit CAligningBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    // Checking a box unchecks the other two of its direction.
    void OnButton(UINT id) override;
    // The shift that brings the figure's box to the reference's: its length,
    // with its unit direction written to dir (unchanged for no shift).
    double GetShift(const CBoundBox& reference, const CBoundBox& figure, CPoint3d& dir) const;
    // Moves every selected figure but the last to the last one, as one undo
    // step.
    void Align(CVexoDoc* doc);

    BOOL m_Bottom = 0;
    BOOL m_CenterH = 0;
    BOOL m_CenterV = 0;
    BOOL m_Left = 0;
    BOOL m_Right = 0;
    BOOL m_Top = 0;
};

// The boxes of the grid and helix commands, kept with their last values.
CArrayBox& GetArrayBox();
CArrayRadiusStep& GetArrayRadiusStep();

void WorkGridArray(int flag, CVexoDoc* doc, void* view);
void WorkHelixArray(int flag, CVexoDoc* doc, void* view);
void WorkLinearArray(int flag, CVexoDoc* doc, void* view);
void WorkCircularArray(int flag, CVexoDoc* doc, void* view);
void WorkCopyAlongVector(int flag, CVexoDoc* doc, void* view);

int CmdGridArray(CVexoDoc* doc);
int CmdHelixArray(CVexoDoc* doc);
int CmdAlign(CVexoDoc* doc);
int CmdLinearArray(CVexoDoc* doc);
int CmdCircularArray(CVexoDoc* doc);
int CmdCircularArrayAxis(CVexoDoc* doc);
int CmdCopyAlongVector(CVexoDoc* doc);

// Adds the commands to the document's command map (once per document).
void RegisterArrayCommands(CVexoDoc* doc);
