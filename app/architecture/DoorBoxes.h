// The door dialog CDoorBox (dialog 617 "Двери"): the door's type, its width
// and height as named parameters, its distance along the wall, level,
// handle, material and options. It moves these between its controls and a
// door record and makes, renames or re-values the named parameters.
//
// The palette's commands that use it: a free-standing door ("Door"), a door
// in a wall ("Door Wall") and the bare openings ("Hole", "HoleR").
#pragma once

#include "platform/dialog.h"

class CFigure;
class CParamDataDoor;
class CVexoDoc;

class CDoorBox : public CDialog {
public:
    static constexpr UINT IDD = 617;
    static constexpr UINT IDC_TYPE = 1018;
    static constexpr UINT IDC_WIDTH_NAME = 1635;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_HEIGHT_NAME = 1632;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_DISTANCE = 1149;
    static constexpr UINT IDC_FLIP = 1107;
    static constexpr UINT IDC_LEVEL = 1686;
    static constexpr UINT IDC_HANDLE_RIGHT = 1337;
    static constexpr UINT IDC_HANDLE_LEFT = 1336;
    static constexpr UINT IDC_HANDLE_KIND = 1845;
    static constexpr UINT IDC_DOUBLE = 1844;
    static constexpr UINT IDC_FRAME = 1899;
    static constexpr UINT IDC_MATERIAL = 1505;
    // The pictures of the door types, one per type, only the chosen one
    // shown.
    static constexpr UINT IDC_PICTURE_FIRST = 1970;
    static constexpr UINT kTypePictures[8] = {620, 621, 622, 623, 624, 625, 626, 805};

    explicit CDoorBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    // A new type in the list shows its picture at once.
    void OnControlChange(UINT id) override;

    // The fields from the record and the parameters it names in the
    // figure's part: names and expressions of width and height (a missing
    // one is offered as "p<n+1>" / "p<n+2>"), the distance's value.
    void ReadParam(CParamDataDoor* rec, CFigure* figure);
    // Only the sizes, the distance, the flip and the handle side.
    void ReadParamSizes(CParamDataDoor* rec, CFigure* figure);
    // The fields into the record; with a figure the width, height and
    // distance parameters are made or updated in its part. A distance text
    // the user left as it was shown keeps the parameter's expression.
    void WriteParam(CParamDataDoor* rec, CFigure* figure);
    // A free-standing door's record: width and height parameters in the
    // document under the dialog's names, sizes, sides and level.
    void FillNewRecord(CParamDataDoor* rec);

    int m_Type = 1;
    CString m_WidthName = "WD";
    CString m_Width = "900";
    CString m_HeightName = "HD";
    CString m_Height = "2000";
    CString m_Distance;
    BOOL m_Flip = FALSE;
    CString m_Level = "95";
    int m_HandleSide = 0;
    int m_HandleKind = 0;
    BOOL m_Double = FALSE;
    BOOL m_Frame = TRUE;
    int m_Material = 0;

private:
    // Shows the picture of m_Type; a type outside the list shows none.
    void ShowTypePicture();
    void ReadSizes(CParamDataDoor* rec, CFigure* figure);
    // The distance text as it was shown (the parameter's value); OK with the
    // same text leaves the parameter alone.
    CString m_ShownDistance;
};

// The dialog on the record of a door or of a wall step (as the record's
// editor and the door's own editor); true when OK applied the values.
bool RunDoorDialog(CParamDataDoor& rec, CFigure* owner);

// Installs the record's editor, the door's dialog and the door services.
void InstallDoorBoxes();

// The palette's commands.
int CmdArchitectDoor(CVexoDoc* doc);
int CmdArchitectDoorInWall(CVexoDoc* doc);
int CmdArchitectHole(CVexoDoc* doc);
int CmdArchitectArch(CVexoDoc* doc);
void WorkArchitectDoorInWall(int flag, CVexoDoc* doc, void* view);
void WorkArchitectOpening(int flag, CVexoDoc* doc, void* view);
