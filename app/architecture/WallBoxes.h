// The two small dialogs of the building tools. CWallBox holds a wall's
// parameters: where the axis lies in the thickness, thickness and height as
// expressions with their parameter names, the base level and a material
// choice; the floor panel keeps one modeless instance from which each new
// wall takes its values. CWallHoleBox holds an opening or arch in a wall:
// distance from the wall's base point, width, height, level above the floor
// and type. Both only hold values; their callers read and apply them.
#pragma once

#include "platform/dialog.h"

class CParametr;

class CWallBox : public CDialog {
public:
    static constexpr UINT IDD = 582;
    static constexpr UINT IDC_RIGHT = 1336;
    static constexpr UINT IDC_LEFT = 1337;
    static constexpr UINT IDC_MIDDLE = 1428;
    static constexpr UINT IDC_THICKNESS = 1425;
    static constexpr UINT IDC_THICKNESS_NAME = 1482;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_HEIGHT_NAME = 1632;
    static constexpr UINT IDC_LEVEL = 1686;
    static constexpr UINT IDC_MATERIAL = 1124;

    explicit CWallBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnCancel() override;
    // Editing the thickness or height copies the controls into the fields
    // at once, so the floor panel always reads the current text.
    void OnControlChange(UINT id) override;

    // With both parameters: their names and expressions, the side and the
    // material; otherwise nothing changes.
    void ReadParam(const CParametr* thickness, const CParametr* height, int side, int material);
    // The side can no longer be chosen (an existing wall's editor).
    void LockSide() { m_SideLocked = true; }
    // Makes the window when it does not exist, writes the height ("%6.1f"),
    // puts the values into the controls and shows it when asked.
    void ShowModeless(double height, bool show);
    // Hides the window when it exists.
    static void HideWindowIfOpen(CWnd* window);

    int m_Side = 2;
    CString m_Thickness = "400";
    CString m_ThicknessName = "T400";
    CString m_Height = "2700";
    CString m_HeightName = "H2700";
    CString m_Level = "0";
    int m_Material = 0;
    bool m_SideLocked = false;
};

class CWallHoleBox : public CDialog {
public:
    static constexpr UINT IDD = 588;
    static constexpr UINT IDC_DISTANCE = 1149;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_WIDTH_NAME = 1635;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_HEIGHT_NAME = 1632;
    static constexpr UINT IDC_LEVEL = 1150;
    static constexpr UINT IDC_TYPE = 1298;

    explicit CWallHoleBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;

    // The level is always written ("%6.2f"); with all three parameters their
    // names and expressions (the distance's expression only) and the type.
    void ReadParam(const CParametr* width, const CParametr* height, const CParametr* distance, double level, int type);

    CString m_Distance = "1000";
    CString m_Width = "800";
    CString m_WidthName;
    CString m_Height = "2000";
    CString m_HeightName;
    CString m_Level;
    int m_Type = 0;
};

// The wall step's editor: the modal wall box over an existing wall's
// parameters, the side locked.
void InstallWallEditor();
