// The dialogs of the wire, sheet, rolled-profile and frame commands. Like the
// block and cylinder dialogs they hold only texts: name fields and
// expression fields of the bound parameters; the caller makes or looks up
// the parameters.
#pragma once

#include "app/solids/SolidProfileBoxes.h"
#include "platform/dialog.h"

class CParametr;
class CVexoDoc;

// Dialog 468 "Проволока": the wire's diameter and its parameter's name.
class CWireBox : public CDialog {
public:
    static constexpr UINT IDD = 468;
    static constexpr UINT IDC_NAME = 1471;
    static constexpr UINT IDC_DIAMETER = 1368;

    explicit CWireBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    // The diameter text as expression and the name into the parameter.
    void WriteParam(CVexoDoc* doc, CParametr* diameter);

    CString m_Name;
    CString m_Diameter = "10";
};

// Dialog 431 "Sheet": thickness and depth with their names, and the side of
// the generator line the sheet grows to (0 "Left", 1 "Right", 2 "Midle").
class CSheet1Box : public CDialog {
public:
    static constexpr UINT IDD = 431;
    static constexpr UINT IDC_THICK = 1425;
    static constexpr UINT IDC_DEPTH = 1427;
    static constexpr UINT IDC_NAME_THICK = 1482;
    static constexpr UINT IDC_NAME_DEPTH = 1483;
    static constexpr UINT IDC_LEFT = 1336;
    static constexpr UINT IDC_RIGHT = 1337;
    static constexpr UINT IDC_MIDDLE = 1428;

    explicit CSheet1Box(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    // Both parameters must be given.
    void SetParams(CParametr* thick, CParametr* depth, int side);
    void ApplyParams(CVexoDoc* doc, CParametr* thick, CParametr* depth);

    CString m_Thick = "3";
    CString m_Depth = "100";
    CString m_NameThick;
    CString m_NameDepth;
    int m_Side = 0;
};

// Dialog 734 "Frame": outer width and height with their names and the
// frame's material.
class CFrameBox : public CDialog {
public:
    static constexpr UINT IDD = 734;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_NAME_WIDTH = 1635;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_NAME_HEIGHT = 1632;
    static constexpr UINT IDC_MATERIAL = 1505;
    static const char* const kMaterials[5];

    explicit CFrameBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;

    CString m_Width = "400";
    CString m_NameWidth = "W";
    CString m_Height = "500";
    CString m_NameHeight = "H";
    int m_Material = 0;
};

// The wire, sheet, profile and frame steps' Edit opens these dialogs on the
// step's parameters; installed once by the shell.
void RegisterWireRecordEditors();
