// The roof dialogs of the architecture palette. CRoofBox (dialog 760) takes
// a gable or mansard roof over a rectangular plan; its picture and the
// mansard's own fields follow the chosen type. Each dialog is made on first
// use and kept for the program's run, so it shows the values of its last
// use; its generator builds after it closed, as one undo step.
#pragma once

#include "architecture/dormer.h"
#include "architecture/roof_gable.h"
#include "architecture/roof_points.h"
#include "architecture/roof_portal.h"
#include "document/command_protocol.h"
#include "platform/dialog.h"

class CVexoDoc;

class CRoofBox : public CDialog, public CRoofGable {
public:
    static constexpr UINT IDD = 760;
    static constexpr UINT IDC_TYPE = 1854;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_LENGTH = 1236;
    static constexpr UINT IDC_ANGLE = 1079;
    static constexpr UINT IDC_ANGLE2 = 1859;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_THICK = 1425;
    static constexpr UINT IDC_EXTEND = 1130;
    static constexpr UINT IDC_EXTEND2 = 1792;
    static constexpr UINT IDC_T2 = 1788;
    static constexpr UINT IDC_Z = 1791;
    static constexpr UINT IDC_ALONG_X = 1793;
    static constexpr UINT IDC_PICTURE_GABLE = 1856;
    static constexpr UINT IDC_PICTURE_MANSARD = 1855;
    static constexpr UINT IDC_HEIGHT_LABEL = 1857;
    static constexpr UINT IDC_ANGLE2_LABEL = 1858;

    explicit CRoofBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;
    // The picture of the chosen type, and the mansard's height and upper
    // angle shown only for it. 0 when a picture control is missing.
    int ShowTypeControls();
};

// CRoofBox2 (dialog 762) takes the portal roof; a length shorter than the
// width is exchanged with it, and the dialog keeps the exchange.
class CRoofBox2 : public CDialog, public CRoofPortal {
public:
    static constexpr UINT IDD = 762;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_LENGTH = 1236;
    static constexpr UINT IDC_THICK = 1425;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_ANGLE = 1079;
    static constexpr UINT IDC_Z = 1791;
    static constexpr UINT IDC_LEFT = 1789;
    static constexpr UINT IDC_RIGHT = 1061;
    static constexpr UINT IDC_ALONG_X = 1793;
    static constexpr UINT IDC_ANGLE_CONSTANT = 1839;

    explicit CRoofBox2(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
};

// CRoof3Box (dialog 866) asks the roof by points for its slope and height;
// the offset is shown and never editable.
class CRoof3Box : public CDialog {
public:
    static constexpr UINT IDD = 866;
    static constexpr UINT IDC_ANGLE = 1863;
    static constexpr UINT IDC_HEIGHT = 1791;
    static constexpr UINT IDC_OFFSET = 1109;

    explicit CRoof3Box(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;

    CString m_Angle = "30";
    CString m_Height = "2700";
    CString m_Offset = "0";
};

// CDormerDataBox (dialog 830) takes a dormer's kind and sizes; the kind
// shows its own fields. Apply (and OK) rebuild the attached dormer.
class CDormerDataBox : public CDialog, public CDormerValues {
public:
    static constexpr UINT IDD = 830;
    static constexpr UINT IDC_TYPE = 1862;
    static constexpr UINT IDC_WIDTH = 1127;
    static constexpr UINT IDC_HEIGHT = 1238;
    static constexpr UINT IDC_HEIGHT_LABEL = 1870;
    static constexpr UINT IDC_ANGLE = 1079;
    static constexpr UINT IDC_SHED_ANGLE = 1865;
    static constexpr UINT IDC_E1 = 1866;
    static constexpr UINT IDC_E2 = 1867;
    static constexpr UINT IDC_THICK_WALL = 1868;
    static constexpr UINT IDC_THICK_ROOF = 1869;
    static constexpr UINT IDC_APPLY = 1030;
    // The pictures of the kinds, only the chosen one shown.
    static constexpr UINT IDC_PICTURE_FIRST = 1000;

    explicit CDormerDataBox(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnControlChange(UINT id) override;
    void OnButton(UINT id) override;
    void OnOK() override;
    int ShowTypeControls();
    // Rebuilds the attached dormer from the values (one undo step).
    void Apply();
    bool SetDormer(CSmartDormer* dormer);

    CFigureRef m_Dormer;
    // Whether OK applies to the attached dormer (not for a new one).
    bool m_ApplyOnOk = true;
};

// The program's instances (made on first use), and their end.
CRoofBox* GetRoofBox();
CRoofBox2* GetRoofBox2();
CRoof3Box* GetRoof3Box();
// The placement command's dialog and the one dormers are edited in.
CDormerDataBox* GetDormerBox();
CDormerDataBox* GetDormerEditBox();
// The dormer's dialog for its Properties and parameters.
void InstallDormerEditor();
// The roof being laid by points (for the tests).
CRoofByPoints& RoofByPointsState();
void DropRoofBoxes();

// "Roof": the dialog, then on OK the roof as one undo step.
int CmdArchitectRoof(CVexoDoc* doc);
// "Roof-2": the portal roof dialog, then the roof as one undo step.
int CmdArchitectPortalRoof(CVexoDoc* doc);
// "Roof-3": the slope and height, then the top and the eave corners through
// the point box, a roof plane per corner until the command is ended.
int CmdArchitectRoofByPoints(CVexoDoc* doc);
void WorkArchitectRoofByPoints(int flag, CVexoDoc* doc, void* view);
// "Lucarne": a roof slab, then the point of the facet the dormer stands
// on, then its dialog; the dormer is one undo step.
int CmdArchitectDormer(CVexoDoc* doc);
void WorkArchitectDormer(int flag, CVexoDoc* doc, void* view);
