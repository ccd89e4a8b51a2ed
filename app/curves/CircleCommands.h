// The commands that draw circles and conics:
//   33179 a circle through three points;
//   33191 a circle by its centre and a point on it;
//   33189 a circle of a typed radius touching two picked circles;
//   33194 a circle of a typed radius touching two picked lines;
//   33193 a circle at typed distances from two picked lines;
//   33190 a circle of a typed radius touching a picked line and circle;
//   33024 a circle (or ellipse) of typed sizes at an anchor point;
//   32951 a conic through three points;
//   32862 a cubic spline through points given one after another;
//   33035 the selected (or else picked) polylines replaced by cubic splines
//         through their vertices.
// Each figure made is one undo step; each command starts again after it,
// until it is cancelled or another command starts.
#pragma once

#include "document/command_protocol.h"
#include "platform/dialog.h"

#include <vector>

class CVexoDoc;
class CFigure;

namespace cmd {
inline constexpr UINT kCircleBy3Points = 33179;
inline constexpr UINT kCircleByCentre = 33191;
inline constexpr UINT kCircleTangentToCircles = 33189;
inline constexpr UINT kCircleTangentToLines = 33194;
inline constexpr UINT kCircleAtDistances = 33193;
inline constexpr UINT kCircleTangentToCircleAndLine = 33190;
inline constexpr UINT kCircleOrEllipse = 33024;
inline constexpr UINT kConicBy3Points = 32951;
inline constexpr UINT kSplineByPoints = 32862;
inline constexpr UINT kToSpline = 33035;
}  // namespace cmd

void DrawCircleBy3Points(int flag, CVexoDoc* doc, void* view);
void DrawCircleByCentre(int flag, CVexoDoc* doc, void* view);
void DrawCircleTangentToCircles(int flag, CVexoDoc* doc, void* view);
void DrawCircleTangentToLines(int flag, CVexoDoc* doc, void* view);
void DrawCircleAtDistances(int flag, CVexoDoc* doc, void* view);
void DrawCircleTangentToCircleAndLine(int flag, CVexoDoc* doc, void* view);
void DrawCircleOrEllipse(int flag, CVexoDoc* doc, void* view);
void DrawConicBy3Points(int flag, CVexoDoc* doc, void* view);
void DrawSplineByPoints(int flag, CVexoDoc* doc, void* view);
void WorkToSpline(int flag, CVexoDoc* doc, void* view);
// Replaces each polyline by a cubic spline through its vertices (segments
// shorter than 0.01 dropped first), all one undo step; the number replaced.
// A spline the document refuses stops the conversion.
int PolylinesToSplines(CVexoDoc* doc, const std::vector<CFigure*>& figures);

// Adds a new figure as one undo step and redraws; false (the figure
// deleted, nothing recorded) when the document refuses it.
bool AddBuiltFigure(CVexoDoc* doc, CFigure* figure);

// The last radius text of the tangent commands ("10" at first).
const char* CircleRadiusText();

void RegisterCircleCommands(CVexoDoc* doc);
// The edit boxes of curve figures: the radius box for a circle, the conic
// box for a conic; installed for the figures at start-up.
void EditCurveFigure(CFigure* figure);
void InstallCurveDialogRunner();

// The conic box (dialog 238): the three points as text and the factor f.
// Its "PF" buttons do nothing.
class CConicBox : public CDialog {
public:
    static constexpr UINT IDD = 238;
    static constexpr UINT IDC_PA = 1180;
    static constexpr UINT IDC_PB = 1178;
    static constexpr UINT IDC_PC = 1179;
    static constexpr UINT IDC_F = 1181;
    static constexpr int kMaxPoint = 60;
    static constexpr int kMaxFactor = 20;
    CConicBox() : CDialog(IDD, nullptr) {}
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    CString m_PA, m_PB, m_PC, m_F;
};
