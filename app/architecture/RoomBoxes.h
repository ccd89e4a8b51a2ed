// The room and column dialogs. CRoomBox (dialog 812) asks a room's length,
// width and height; on OK the document's command "Создать" > "Комнату"
// builds four walls on the first storey and then offers a window in the wall
// along the X axis. CColumnBox (dialog 800) asks a column's height,
// thickness and section; the palette keeps one for the program run, so the
// last values come back.
#pragma once

#include "platform/dialog.h"

class CSmartWall;
class CVexoDoc;

class CRoomBox : public CDialog {
public:
    static constexpr UINT IDD = 812;
    static constexpr UINT IDC_LENGTH = 1236;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_HEIGHT = 1238;

    explicit CRoomBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;

    // The room from the box's values (text to number, unchecked); 0 when built.
    int BuildRoom(CVexoDoc* doc);
    // Offers a window in the wall (the window-in-wall dialog); see RoomWindow.cpp.
    static void AddWindowToWall(CVexoDoc* doc, CSmartWall* wall);

    CString m_Length = "6000";
    CString m_Width = "4000";
    CString m_Height = "2700";
};

class CColumnBox : public CDialog {
public:
    static constexpr UINT IDD = 800;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_THICKNESS = 1347;
    static constexpr UINT IDC_SECTION = 1298;

    explicit CColumnBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;

    CString m_Height = "3000";
    CString m_Thickness = "400";
    int m_Section = 0;  // 0 "Квадрат", 1 "Круг"
};

// The program-wide column dialog.
CColumnBox& ProgramColumnBox();

// "Создать" > "Комнату": a fresh room box; on OK the room is built.
int CmdCreateRoom(CVexoDoc* doc);
// The palette's "Колонна": the column dialog; on OK the column is built.
int CmdArchitectColumn(CVexoDoc* doc);

// The document's room command.
void RegisterRoomCommands(CVexoDoc* doc);
