// The smart-line box CSmartLineBox (dialog 246 "Моделирование Линии"): a
// smart line of straight segments in the world XY plane, drawn point by
// point in the 3D view. Each click becomes a point by the box's mode or the
// keys held for that click (Shift the cursor point, Ctrl the nearest figure
// point, Alt the crossing of two curves; Alt wins over Ctrl, Ctrl over
// Shift), always at z 0, and at the typed length from the last point when
// "Длина фикс" is ticked (typing a length other than 0 ticks it). The line
// enters the document with its first segment, as one undo step; "Назад"
// takes the last segment back (the first one takes the line and its undo
// step away and frees the line), "Замкнуть" closes the line and ends.
//
// The polyline box derives from it: it keeps the dialog, the modes, the
// keys and the fixed length, and draws polylines as well.
#pragma once

#include "document/command_protocol.h"
#include "geometry/point3d.h"
#include "platform/dialog.h"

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

class CSmartLineBox : public CDialog {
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

    CSmartLineBox();
    void DoDataExchange(CDataExchange* dx) override;
    void OnControlChange(UINT id) override;

    // A click of the drawing step: the point by the mode and keys, at z 0,
    // at the fixed length when that is on; a point on the last one adds
    // nothing.
    void TakePoint(CView3d* view);
    // The point of a click by the mode and the keys; false when a pick
    // found nothing.
    bool PickPoint(CView3d* view, CPoint3d& out);
    // The next point: a straight segment from the last point (vertical or
    // horizontal when x or y are exactly equal).
    virtual void AddPoint(const CPoint3d& p);
    // Closes the line with a segment to its start and ends the command.
    virtual void Close();
    // Takes the last segment back.
    virtual void Back();
    // The next segment keeps a typed angle to an axis until the next point.
    void AngleToAxis();
    // The smart line being drawn, null before its first segment or when an
    // undo took it.
    CSmartLine* SmartLine();

    int m_Mode = MODE_AUTO;
    CString m_LengthText = "10";
    BOOL m_FixedLength = 0;
    CVexoDoc* m_pDoc = nullptr;
    CPoint3d m_LastPoint;
    CPoint3d m_Point;
    short m_Finished = 0;
    CString m_AngleText = "45";
    int m_AngleAxis = CAngleBox::AXIS_X;

protected:
    // The figure being drawn, by identity: an undo between two points may
    // delete it.
    CFigureRef m_Line;
    void RestartRubberLine();
    // The end of Close: the box's OK without a further point, the view
    // cleared and focused.
    void EndClosed();
};
