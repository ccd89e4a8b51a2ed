// The program options: one modeless dialog with four pages whose member
// variables are the settings that figures, views and commands read.
#pragma once

#include "geometry/quadcell.h"  // g_ModellTolerance, 0.1 until the options are loaded
#include "platform/dialog.h"
#include "platform/frame.h"

class CPrintPage : public CDialog {
public:
    CPrintPage() : CDialog(300) {}
    void DoDataExchange(CDataExchange* dx) override;
    void LoadSettings();
    void SaveSettings();
    // The options the plan drawings read, from the members.
    void Publish();
    // 0 constant colour, 1 the figures' own.
    int m_nColorVar = 0;
    // 0 constant width, 1 the lines' own, 2 mixed.
    int m_nThicknessVar = 0;
    CString m_strThickness = "60";
    // The width's number, taken from the text after loading and after
    // every exchange.
    int m_nThickness = 150;
    BOOL m_bRotateText = 0;
};

class CModellPage : public CDialog {
public:
    CModellPage() : CDialog(302) {}
    void DoDataExchange(CDataExchange* dx) override;
    void LoadSettings();
    void SaveSettings();
    // The derived values from the texts; after a dialog exchange the
    // doubtful ones are reported.
    void UpdateDerived(bool report);
    // The tolerance text as the program reads it.
    static float ToleranceFromText(const char* text);

    CString m_strTolerance = "0,02";
    BOOL m_bDeleteLoops = 1;
    int m_nCornerMode = 1;
    BOOL m_bChangeGroup = 1;
    CString m_strAngleAlignment = "7";
    CString m_strCatchDist = "6";
    int m_nCatchDist = 6;
    int m_nAngleAlignment = 7;
    int m_nParametrisation = 1;
    BOOL m_bCheckIntersections = 0;
};

class CDraftPage : public CDialog {
public:
    CDraftPage() : CDialog(304) {}
    void DoDataExchange(CDataExchange* dx) override;
    void LoadSettings();
    void SaveSettings();
    // "Font default": the font dialog's face becomes the texts' font.
    void OnButton(UINT id) override;
    // A typed grid step changes the active document's grid at once.
    void OnControlChange(UINT id) override;
    // The options the figures read, from the members.
    void Publish();
    CString m_strArrowLength = "4";
    CString m_strFontName = "isocpeur";
    BOOL m_bLayerDimension = 1;
    CString m_strStepGrid = "100";
    UINT m_nSizeTextDefault = 5;
    UINT m_nSizeDimensText = 5;
    BOOL m_bHeightTextDimensAuto = 1;
};

class CDrawingPage : public CDialog {
public:
    CDrawingPage() : CDialog(306) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void LoadSettings();
    void SaveSettings();
    UINT GetWheelSpeed() const { return m_nWheelSpeed; }

    BOOL m_bShowNames = 0;
    BOOL m_bAutoTextHeight = 1;
    BOOL m_bShowDimensions = 1;
    CString m_strTextSize = "20";
    BOOL m_bWheelReverse = 0;
    BOOL m_bAxesLengthVariable = 0;
    BOOL m_bShowTrajectory = 1;
    BOOL m_bShowIdleTravel = 1;
    BOOL m_bHideText = 0;
    BOOL m_bMarkBackFaces = 0;
    BOOL m_bDrawNormals = 0;
    UINT m_nWheelSpeed = 0;
    int m_nRotateViewSpeed = 50;
};

class COptionSystem : public CDialog {
public:
    COptionSystem();
    ~COptionSystem() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;
    void Load();
    void Save();
    void Show();
    void OnApply();
    // Takes the controls' values into the members (print, modelling,
    // drawing-sheet and view pages, in that order).
    void TakeValues();

    CDrawingPage m_DrawingPage;
    CDraftPage m_DraftPage;
    CModellPage m_ModellPage;
    CPrintPage m_PrintPage;
    CTabWnd m_wndTabs;
    bool m_bInitialised = false;
};

extern COptionSystem g_OptionSystem;
