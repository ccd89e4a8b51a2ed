// The polyline box CPolylineBox (dialog 246 "Моделирование Линии"): plane
// polylines drawn point by point in the 3D view. The start point comes from
// the 2D point box; every further click adds a point, taken by the box's
// pick mode (or the keys held: Shift the cursor point, Ctrl the nearest
// figure point, Alt the crossing of two curves), optionally at a fixed
// length from the last point. "Назад" takes the last point back,
// "Замкнуть" closes the polyline, "Дистанция от точки" places the next point
// at a typed distance from a picked point along a picked line.
//
// Run modes: 0 one polyline of any number of points (command 32929),
// 1 single segments, each second point starting a new polyline (32930),
// 2 two points handed to a caller, 3 a smart line of straight segments
// (command 33147). A polyline or smart line enters the document with its
// second point, as one undo step; later points add no steps.
#pragma once

#include "document/command_protocol.h"
#include "geometry/point3d.h"
#include "platform/dialog.h"

class CLineFig;
class CSmartLine;
class CVexoDoc;
class CView3d;

// The angle box CAngleBox (dialog 251 "Угол наклона прямой"): an angle as
// degrees, minutes and seconds and the axis it is measured from.
class CAngleBox : public CDialog {
public:
    static constexpr UINT IDD = 251;
    static constexpr UINT IDC_ANGLE = 1079;
    static constexpr UINT IDC_AXIS_X = 1312;
    static constexpr UINT IDC_AXIS_Y = 1313;
    static constexpr int kMaxText = 60;
    enum { AXIS_X = 0, AXIS_Y = 1 };

    explicit CAngleBox(const char* text = "45", CWnd* parent = nullptr) : CDialog(IDD, parent), m_Text(text) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    // The angle to the X axis in radians: degrees, minutes and seconds
    // separated by blanks; from the Y axis it is the complement.
    double AngleToX() const;

    CString m_Text;
    int m_Axis = AXIS_X;
};

class CPolylineBox : public CDialog {
public:
    static constexpr UINT IDD = 246;
    static constexpr UINT IDC_MODE_AUTO = 1185;
    static constexpr UINT IDC_MODE_CURSOR = 1186;
    static constexpr UINT IDC_MODE_SCAN = 1187;
    static constexpr UINT IDC_MODE_CROSSING = 1188;
    static constexpr UINT IDC_ANGLE = 1079;
    static constexpr UINT IDC_DISTANCE = 1149;
    static constexpr UINT IDC_FIXED = 1236;
    static constexpr UINT IDC_LENGTH = 1254;
    static constexpr UINT IDC_BACK = 1306;
    static constexpr UINT IDC_CLOSE = 1030;
    static constexpr UINT IDC_FINISH = 1584;
    enum { MODE_AUTO = 0, MODE_CURSOR = 1, MODE_SCAN = 2, MODE_CROSSING = 3 };
    enum { RUN_POLYLINE = 0, RUN_SEGMENTS = 1, RUN_TWO_POINTS = 2, RUN_SMARTLINE = 3 };
    static constexpr COLORREF kPolylineColour = 0x3274F0;
    static constexpr COLORREF kSegmentColour = 0xFF3E40;

    // Where run mode 2 hands its two points.
    struct Result {
        CPoint3d* first = nullptr;
        CPoint3d* second = nullptr;
        WorkFunction caller = nullptr;
    };

    CPolylineBox();
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    void OnButton(UINT id) override;
    void OnControlChange(UINT id) override;

    void Begin(CVexoDoc* doc, int runMode, const Result* result);
    // A click of the drawing step: the point by the pick mode and keys.
    void TakePoint(CView3d* view);
    void AddPoint(const CPoint3d& p);
    void Close();
    void DistanceFromPoint();
    void Back();
    // The next segment keeps a typed angle to an axis until the next point.
    void AngleToAxis();
    // Hides the box and forgets the document (another command starts or
    // the document closes).
    void Release();

    // The point of a click by the pick mode and the keys; false when a
    // pick found nothing.
    bool PickPoint(CView3d* view, CPoint3d& out);
    // The polyline being drawn, null before its second point or when it
    // is gone.
    CLineFig* Polyline();
    // The smart line being drawn (run mode 3), null before its first segment.
    CSmartLine* SmartLine();

    int m_Mode = MODE_AUTO;
    CString m_LengthText = "10";
    BOOL m_FixedLength = 0;
    short m_RunMode = RUN_POLYLINE;
    CVexoDoc* m_pDoc = nullptr;
    CPoint3d m_LastPoint;
    CPoint3d m_Point;
    short m_Finished = 0;
    Result m_Result;
    CString m_AngleText = "45";
    int m_AngleAxis = CAngleBox::AXIS_X;

private:
    // The polyline by identity: an undo between two points may delete it.
    CFigureRef m_Polyline;
    // A polyline of one point is not in the document yet.
    CLineFig* m_Pending = nullptr;
    void DropPending();
    // Run mode 3: the segment from the last point to p.
    void AddSmartLineSegment(const CPoint3d& p);
    void RestartRubberLine();
};

// The box (one for the program: a run binds it to a document); Make
// creates it on first use.
CPolylineBox* GetPolylineBox();
CPolylineBox* MakePolylineBox();
void CancelPolylineBox(CVexoDoc* doc);

// The box's work functions: the start point from the 2D point box, each
// further click, and the two clicks of the distance construction.
void PolylineFirstPointWork(int flag, CVexoDoc* doc, void* argument);
void PolylineNextPointWork(int flag, CVexoDoc* doc, void* argument);
void PolylineDistanceWork(int flag, CVexoDoc* doc, void* argument);

namespace cmd {
inline constexpr UINT kPolyline2d = 32929;
inline constexpr UINT kSegments2d = 32930;
inline constexpr UINT kSmartLine3d = 33147;
}  // namespace cmd

int CmdPolyline2d(CVexoDoc* doc);
int CmdSegments2d(CVexoDoc* doc);
int CmdSmartLine3d(CVexoDoc* doc);
void RegisterPolylineBoxCommands(CVexoDoc* doc);
