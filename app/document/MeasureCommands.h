// Measuring and reporting: the distance from a point to a line or a plane,
// the angle between a line and a plane or between two planes, the figure
// information, the scene report and the volume report. The measurements
// take their inputs from the point, line and plane boxes and show the
// result with Retry and Cancel; Retry asks again, keeping the last values.
// Nothing here changes the model.
#pragma once

#include "document/command_protocol.h"
#include "platform/dialog.h"

class CVexoDoc;

namespace cmd {
inline constexpr UINT kReport = 32787;
inline constexpr UINT kFigureInfo = 32825;
inline constexpr UINT kDistPointLine = 32913;
inline constexpr UINT kDistPointPlane = 33017;
inline constexpr UINT kAngleLinePlane = 33018;
inline constexpr UINT kAnglePlanes = 33020;
inline constexpr UINT kVolumeReport = 33156;
inline constexpr UINT kDistPoints = 32865;
inline constexpr UINT kAngleLines = 32934;
inline constexpr UINT kCurveToPlane = 33150;
}  // namespace cmd

// The report box: a read-only text with "Продолжить" and Cancel.
class CInfoBox : public CDialog {
public:
    static constexpr UINT IDD = 131;
    static constexpr UINT IDC_TEXT = 1006;
    explicit CInfoBox(CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    void DoDataExchange(CDataExchange* dx) override;
    CString m_Text;
};

// The measurements' work functions: flag 1 asks for the first input, each
// flag 0 takes what a box delivered.
void WorkDistPointLine(int flag, CVexoDoc* doc, void* argument);
void WorkDistPointPlane(int flag, CVexoDoc* doc, void* argument);
void WorkAngleLinePlane(int flag, CVexoDoc* doc, void* argument);
void WorkAnglePlanes(int flag, CVexoDoc* doc, void* argument);
// The distance between two points and the angle between two lines.
void WorkDistPoints(int flag, CVexoDoc* doc, void* argument);
void WorkAngleLines(int flag, CVexoDoc* doc, void* argument);
// "Дистанция =%10.3f" of two points; the angle of two directions as
// "%5d %5d %5d" (degrees, minutes, seconds).
CString DistancePointsText(const CPoint3d& a, const CPoint3d& b);
CString AngleLinesText(const CPoint3d& d1, const CPoint3d& d2);
// The distances of a curve's points from a plane: "Dist Max" of them all,
// then one line per point, each ending with a line break.
CString CurvePlaneDistancesText(const CPoint3d* points, int count, const CPlane& plane);
// "Линии до Плоскости": a curve is picked, the plane box gives the plane and
// the report shows; its OK asks for the next curve.
void WorkCurveToPlane(int flag, CVexoDoc* doc, void* view);

// The figure information's pick: flag 0 reports the figure under the cursor.
void WorkFigureInfo(int flag, CVexoDoc* doc, void* view);

// The handlers (each stored for Repeat).
int CmdDistPointLine(CVexoDoc* doc);
int CmdDistPointPlane(CVexoDoc* doc);
int CmdAngleLinePlane(CVexoDoc* doc);
int CmdAnglePlanes(CVexoDoc* doc);
int CmdFigureInfo(CVexoDoc* doc);
int CmdSceneReport(CVexoDoc* doc);
int CmdVolumeReport(CVexoDoc* doc);
int CmdDistPoints(CVexoDoc* doc);
int CmdAngleLines(CVexoDoc* doc);
int CmdCurveToPlane(CVexoDoc* doc);

void RegisterMeasureCommands(CVexoDoc* doc);
