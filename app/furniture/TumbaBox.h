// The cabinet with drawers: dialog 859 "Шкаф с ящиками" with its list of
// drawers, each entered in dialog 860 "Ящик". Both dialogs live for the
// program's run, so the list and the last values come back next time.
#pragma once

#include "furniture/tumba.h"
#include "platform/dialog.h"

class CVexoDoc;

class CDrawerBox : public CDialog {
public:
    static constexpr UINT IDD = 860;
    static constexpr UINT IDC_HORIZONTAL_AXIS = 1890;
    static constexpr UINT IDC_AXIS_ON_TOP = 1891;
    static constexpr UINT IDC_HEIGHT = 1892;
    static constexpr UINT IDC_SLIDING = 1893;
    static constexpr UINT IDC_DOOR = 1894;

    explicit CDrawerBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    // The entry the values make (a height that is no number is 0).
    DRAWER_ITEM Item() const;

    CString m_HeightText = "200";
    int m_Kind = 0;
    int m_HorizontalAxis = 0;
    int m_AxisOnTop = 0;
};

class CTumbaBox : public CDialog, public CTumba {
public:
    static constexpr UINT IDD = 859;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_DEPTH = 1427;
    static constexpr UINT IDC_FACADE = 1708;
    static constexpr UINT IDC_ADD = 1889;
    static constexpr UINT IDC_DELETE = 1344;
    static constexpr UINT IDC_LIST = 1895;
    static constexpr UINT IDC_HANDLE = 1898;
    static constexpr UINT IDC_LEGS = 1902;

    explicit CTumbaBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnButton(UINT id) override;
    // Refuses drawers that do not fit between the bottom and the top board
    // ("Ящики не помещаются в корпус..."): the dialog stays open.
    void OnOK() override;
    // One line " %6.2f " per drawer, bottom first.
    void FillDrawerList();

    int m_SelectedDrawer = -1;  // the list's selected line
};

CTumbaBox* GetTumbaBox();
CDrawerBox* GetDrawerBox();
void DropTumbaBox();

// The palette's "Tumba": the dialog, then the cabinet as one undo step.
int CmdFurnitureTumba(CVexoDoc* doc);
