// Boxes that give a command a direction, a distance or both.
//
// CDirMoveBox (dialog 163) and CDirMoveBox2D (dialog 292) are modeless and
// follow the point box's request pattern: ShowDirMoveBox(direction buffer,
// distance buffer, document, caller) binds the single box, which installs its
// own work function for clicks; a defined shift is written into the buffers
// as a unit direction and a distance, the input ends and the caller's work
// function is called with flag 0 (no view).
//
// CDistBox (269, in DistBox.h), CDistStepsBox (270) and CDirDistBox (633)
// are modal: their callers fill them, run them and read them after OK.
#pragma once

#include "app/boxes/DistBox.h"
#include "document/command_protocol.h"
#include "platform/dialog.h"

#include <functional>

class CDistStepsBox : public CDialog {
public:
    static constexpr UINT IDD = 270;
    static constexpr UINT IDC_DISTANCE = 1204;
    static constexpr UINT IDC_STEPS = 1103;
    static constexpr UINT IDC_TO_TABLE = 1213;
    static constexpr int kMaxSteps = 100000;

    explicit CDistStepsBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;

    CString m_Distance = "100";
    int m_Steps = 1;
    BOOL m_ToTable = 0;
};

// The direction and distance of a recorded move. The owner fills the texts
// and binds the move it edits (m_pStepDir, m_pStepDist) before running it.
class CDirDistBox : public CDialog {
public:
    static constexpr UINT IDD = 633;
    static constexpr UINT IDC_DIRECTION = 1687;
    static constexpr UINT IDC_DISTANCE = 1149;
    static constexpr UINT IDC_TWO_POINTS = 1067;

    explicit CDirDistBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    void OnButton(UINT id) override;

    CString m_Direction = "1 0 1";
    CString m_Distance = "100";
    // The recorded move: a unit direction and a distance (both or neither).
    CPoint3d* m_pStepDir = nullptr;
    double* m_pStepDist = nullptr;
};

class CDirMoveBox : public CDialog {
public:
    static constexpr UINT IDD = 163;
    static constexpr UINT IDC_LENGTH_X = 1063;
    static constexpr UINT IDC_LENGTH_Y = 1062;
    static constexpr UINT IDC_LENGTH_Z = 1064;
    static constexpr UINT IDC_PLUS_X = 1030;
    static constexpr UINT IDC_MINUS_X = 1068;
    static constexpr UINT IDC_PLUS_Y = 1065;
    static constexpr UINT IDC_MINUS_Y = 1069;
    static constexpr UINT IDC_PLUS_Z = 1066;
    static constexpr UINT IDC_MINUS_Z = 1070;
    static constexpr UINT IDC_TWO_POINTS = 1067;

    CDirMoveBox();
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    void Begin(CPoint3d* dir, double* dist, CVexoDoc* doc, WorkFunction caller);
    // Ends the input, hides the box, fills the buffers, calls the caller.
    void Deliver(const CPoint3d& dir, double dist);

    CString m_LengthX = "100";
    CString m_LengthY = "100";
    CString m_LengthZ = "100";
    CVexoDoc* m_pDoc = nullptr;
    CPoint3d* m_pDir = nullptr;
    double* m_pDist = nullptr;
    WorkFunction m_Caller = nullptr;
};

class CDirMoveBox2D : public CDialog {
public:
    static constexpr UINT IDD = 292;
    static constexpr UINT IDC_LENGTH_X = 1063;
    static constexpr UINT IDC_LENGTH_Y = 1062;
    static constexpr UINT IDC_PLUS_X = 1030;
    static constexpr UINT IDC_MINUS_X = 1068;
    static constexpr UINT IDC_PLUS_Y = 1065;
    static constexpr UINT IDC_MINUS_Y = 1069;
    static constexpr UINT IDC_TWO_POINTS = 1067;
    static constexpr UINT IDC_LINE_DISTANCE = 1499;

    CDirMoveBox2D();
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;

    void Begin(CPoint3d* dir, double* dist, CVexoDoc* doc, WorkFunction caller);
    void Deliver(const CPoint3d& dir, double dist);

    CString m_LengthX = "100";
    CString m_LengthY = "100";
    CVexoDoc* m_pDoc = nullptr;
    CPoint3d* m_pDir = nullptr;
    double* m_pDist = nullptr;
    WorkFunction m_Caller = nullptr;
};

// The requests.
void ShowDirMoveBox(CPoint3d* dir, double* dist, CVexoDoc* doc, WorkFunction caller);
void ShowDirMoveBox2D(CPoint3d* dir, double* dist, CVexoDoc* doc, WorkFunction caller);
// The boxes' work functions for clicks.
void DirMovePickWork(int flag, CVexoDoc* doc, void* argument);
void DirMove2DPickWork(int flag, CVexoDoc* doc, void* argument);
void DirMove2DLineWork(int flag, CVexoDoc* doc, void* argument);
// The boxes (null before their first request).
CDirMoveBox* GetDirMoveBox();
CDirMoveBox2D* GetDirMoveBox2D();
