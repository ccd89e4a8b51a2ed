// The window dialogs. CWindowWallBox ("Окно") holds every setting of a
// window: distance along the wall, sill level, layout, width and height
// with their parameter names, the frame section, the split coefficient,
// glazing bars and the flip. CWindowBox ("Windows") edits only the width
// and height parameters of a built window. Both exchange numbers and
// expressions as text; the Read and Write operations move them between the
// box, a window record and the parameters the record names.
#pragma once

#include "document/undo.h"
#include "platform/dialog.h"

#include <set>

class CFigure;
class CParamDataWindow;
class CSmartWall;
class CSolid;

class CWindowBox : public CDialog {
public:
    static constexpr UINT IDD = 596;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_WIDTH_NAME = 1635;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_HEIGHT_NAME = 1632;

    explicit CWindowBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;

    // The owner is the window: its part holds the parameters.
    void ReadParam(CParamDataWindow* data, CFigure* owner);
    void WriteParam(CParamDataWindow* data, CFigure* owner);

    CString m_Width;
    CString m_WidthName;
    CString m_Height;
    CString m_HeightName;
};

class CWindowWallBox : public CDialog {
public:
    static constexpr UINT IDD = 606;
    static constexpr UINT IDC_DISTANCE = 1149;
    static constexpr UINT IDC_SILL = 1150;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_HEIGHT_NAME = 1632;
    static constexpr UINT IDC_TYPE = 1645;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_WIDTH_NAME = 1635;
    static constexpr UINT IDC_VERT_BARS = 1674;
    static constexpr UINT IDC_HOR_BARS = 1675;
    static constexpr UINT IDC_FRAME_THICK = 1731;
    static constexpr UINT IDC_FRAME_WIDTH = 1730;
    static constexpr UINT IDC_COEF = 1837;
    static constexpr UINT IDC_FLIP = 1107;
    // The layout pictures, one per type, only the chosen one shown.
    static constexpr UINT IDC_PREVIEW_FIRST = 1960;
    static constexpr UINT kPreviewImages[7] = {597, 593, 608, 609, 611, 612, 628};

    explicit CWindowWallBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;

    // Every field from the record (the owner's part names the parameters).
    void ReadParam(CParamDataWindow* data, CFigure* owner);
    // Width, height, distance and the flip only.
    void ReadParamSizes(CParamDataWindow* data, CFigure* owner);
    // The fields into the record and, with an owner (the wall solid or the
    // window), into the parameters it names.
    void WriteParam(CParamDataWindow* data, CFigure* owner);
    // The width and height parameters of a new free-standing window, in the
    // table of the wall's part (the document's without a wall).
    void CreateSizeParams(CParamDataWindow* data);

    CString m_Distance;
    CString m_Sill = "900";
    CString m_Height = "1200";
    CString m_HeightName = "HW";
    int m_Type = 0;
    CString m_Width = "950";
    CString m_WidthName = "WW";
    int m_VertBars = 0;
    int m_HorBars = 0;
    CString m_FrameThick = "60";
    CString m_FrameWidth = "60";
    CString m_Coef = "0.5";
    BOOL m_Flip = FALSE;

private:
    bool ReadSizes(CParamDataWindow* data, CFigure* owner, const char* operation);
    void ShowPreview();
};

// The record editor of the window steps and the window's own size editor
// (installed once by the architecture area).
void InstallWindowEditors();

class CVexoDoc;
class CView3d;

// "Window": a free-standing window from the window dialog; 0 when built or
// cancelled.
int CmdArchitectWindow(CVexoDoc* doc);
// "Wind Wall": a click on a wall solid, a drag of the window's marker along
// the wall, the window dialog, then the window in the wall; the command
// starts again for the next window.
int CmdArchitectWindowInWall(CVexoDoc* doc);
void WorkArchitectWindowInWall(int flag, CVexoDoc* doc, void* view);
// The program's one window dialog of these commands.
CWindowWallBox& WindowCommandBox();
// Whether the figure under the cursor is a window or a door already placed
// (or a part of one). The placing commands start again after each window
// or door, and a double click on the one just placed would otherwise begin
// another in its place before the double click opens its dialog.
bool PicksPlacedWindowOrDoor(CVexoDoc* doc, CView3d* view);
// Ends the open undo group of an opening that was not made into the wall's
// solid, begun when the document held the figures `before`: the tables are
// put back, the step leaves the undo list, whatever the failed build left
// goes and the solid is built again, so that the document and the list are
// as they were (the wall and its solid the same objects).
void TakeBackOpening(CVexoDoc* doc, CSolid* solid, const std::set<CFigure*>& before, CCommandParams& params);
// Cuts the window of the record into the wall's solid as one undo step
// (the wall and its solid as they were, every figure the step adds and the
// parameters made since the given record, or since the call without one).
// A window that cannot be cut leaves no step and the document as it was;
// non-zero then.
int SetWindowIntoWall(CVexoDoc* doc, CSmartWall* wall, CSolid* solid, CParamDataWindow* data,
                      CCommandParams* params = nullptr);
