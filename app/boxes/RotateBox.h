// The rotation boxes.
//
// CRotateBox (dialog 165) asks the rotation commands for an angle: degrees,
// minutes and seconds separated by blanks, handed back as text so that each
// command keeps its last angle in its own buffer and parses it itself. It
// installs no work function: the document's input stays as the caller left
// it.
//
// CRotateMSKBox (dialog 166) turns the document's local coordinate system
// about one of its own axes (command 32878), showing the axis in the 3D view.
// Each document owns one, made the first time the command runs in it.
#pragma once

#include "document/command_protocol.h"
#include "geometry/systemcoord.h"
#include "platform/dialog.h"

class CRotateBox : public CDialog {
public:
    static constexpr UINT IDD = 165;
    static constexpr UINT IDC_TEXT = 1074;
    static constexpr UINT IDC_PLUS_90 = 1783;
    static constexpr UINT IDC_MINUS_90 = 1032;
    static constexpr UINT IDC_180 = 1033;
    static constexpr int kMaxText = 40;

    CRotateBox();
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    void Begin(char* text, CVexoDoc* doc, WorkFunction caller);
    // Copies the text into the caller's buffer and calls the caller.
    int Deliver();

    CString m_Text = "90  0  0";
    CVexoDoc* m_pDoc = nullptr;
    // The caller's buffer: room for kMaxText characters and the zero.
    char* m_pText = nullptr;
    WorkFunction m_Caller = nullptr;
};

void ShowRotateBox(char* text, CVexoDoc* doc, WorkFunction caller);
CRotateBox* GetRotateBox();

class CRotateMSKBox : public CDialog {
public:
    static constexpr UINT IDD = 166;
    static constexpr UINT IDC_TEXT = 1079;
    static constexpr UINT IDC_AXIS_X = 1076;
    static constexpr UINT IDC_AXIS_Y = 1077;
    static constexpr UINT IDC_AXIS_Z = 1078;
    static constexpr int kMaxText = 60;

    CRotateMSKBox();
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    void ShowFor(CVexoDoc* doc);
    // The circular arrow about the chosen axis in the view.
    void ShowAxisArrow();

    CString m_Text = "90 0 0";
    int m_Axis = 0;
    CVexoDoc* m_pDoc = nullptr;
    CView3d* m_pView = nullptr;
    CSystemCoord m_System;
    double m_Angle = 0.0;
};

// The angle of a typed "degrees minutes seconds" text in radians, with the
// sense the coordinate-system rotation uses (a positive text turns
// clockwise). Degrees are a real number, minutes and seconds whole numbers;
// what is missing or unreadable counts 0.
double RotateMSKAngle(const char* text);

// Command 32878 of the document: its rotation box shows for its 3D view.
int CmdRotateSystemAboutAxis(CVexoDoc* doc);
// The document's rotation box (null before the first command in it).
CRotateMSKBox* GetRotateMSKBox(CVexoDoc* doc);
// The document's box goes with the document.
void ForgetRotateMSKBox(CVexoDoc* doc);
// Adds the command to the document's command map.
void RegisterRotateSystemCommand(CVexoDoc* doc);
