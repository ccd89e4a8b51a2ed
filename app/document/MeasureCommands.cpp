/*
 * Measures distances and angles, and reports on figures, the scene and volumes. A two-input
 * measurement is a work function called three times: flag 1 opens the first box, the first
 * callback opens the second, and the next callback computes the text and shows it with Retry and
 * Cancel. Inputs and the step are held in static storage, because the boxes write to them after
 * the function has returned. The curve-to-plane measurement has its own state and takes its first
 * input from a click in the view. The text functions take plain geometry, so they can be used
 * without boxes.
 */
#include "app/document/MeasureCommands.h"

#include "app/boxes/LineBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/ValueBoxes.h"
#include "document/figure.h"
#include "document/reports.h"
#include "curves/pointlist/line.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr UINT IDS_NEXT_OBJECT = 262;  // "Укажите следующий объект, пожалуйста."

// What the measurements keep between their steps and between runs: the
// boxes fill these buffers and offer them again next time.
struct MeasureInputs {
    // 1 while the first input is awaited, 2 while the second is. A start with flag 1 sets it back
    // to 1.
    int step = 1;
    CVexoDoc* doc = nullptr;
    CPoint3d point{0, 0, 0};
    CPoint3d linePoint{0, 0, 0};
    // The default directions have length 1, so an untouched box still holds a direction that can
    // be normalised.
    CPoint3d lineDir{1, 0, 0};
    CPlane plane{1, 0, 0, 0};
    CPlane plane2{1, 0, 0, 0};
    // The two points and the two line directions of the view's own
    // measurements, kept for the program's life.
    CPoint3d first{0, 0, 0};
    CPoint3d second{0, 0, 0};
    CPoint3d firstDir{1, 0, 0};
    CPoint3d secondDir{1, 0, 0};
    CPoint3d firstLinePoint{0, 0, 0};
    CPoint3d secondLinePoint{0, 0, 0};
    // Read from the view when the distance measurement starts and kept for both points, so a mode
    // change in between doesn't switch the kind of box.
    bool planeMode = false;
};

// One instance serves the measurements that use these boxes. A point entered for the distance to a
// line is therefore offered again for the distance to a plane, and starting another measurement
// takes over the step and the document.
MeasureInputs& Inputs()
{
    static MeasureInputs inputs;
    return inputs;
}

// The document a box called back with, else the one the command started in.
CVexoDoc* Target(CVexoDoc* doc) { return doc ? doc : Inputs().doc; }

// Shows a result with Retry and Cancel: Retry starts the measurement again,
// Cancel ends it.
void ShowResult(const CString& text, CVexoDoc* doc, WorkFunction again)
{
    // Retry calls the work function with flag 1, which resets the step but not the buffers, so the
    // previous values are offered again.
    if (InfoBox(text.GetString(), MB_RETRYCANCEL | MB_ICONQUESTION) == IDRETRY) {
        again(1, doc, nullptr);
        return;
    }
    doc->end_scan();
}

// Shows a text in the long-text box.
void ShowLongText(const CString& text)
{
    // The file is laid over the string's own characters, without the closing zero, so the text
    // must stay alive until the box has returned.
    CMemFile file(reinterpret_cast<const BYTE*>(text.GetString()), static_cast<UINT>(text.GetLength()));
    CMessageBox box;
    box.ShowFile(&file);
}

// The report box, run modally; its result.
INT_PTR ShowInfoBox(const CString& text)
{
    CInfoBox box;
    box.m_Text = text;
    return RunModalBox(box);
}

// Whether a click could find a figure to report (light sources do not
// count).
bool HasPickableFigure(CVexoDoc* doc)
{
    // A single figure accepted by MASK_PICK is enough, so the scan stops at the first one.
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i)
        if (CFigure* f = doc->Get_Figure_by_index(i); f && f->IsInMask(MASK_PICK)) return true;
    // A selection also enables the command, since CmdFigureInfo reports on it without a pick.
    return doc->GetNumSelection() > 0;
}

}  // namespace

void CInfoBox::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_TEXT, m_Text); }

// The start asks for the point, the callback at step 1 asks for the line, and the callback at step
// 2 shows the distance. Cancel in the result box ends the scan, while Retry begins again with the
// point.
void WorkDistPointLine(int flag, CVexoDoc* doc, void*)
{
    MeasureInputs& in = Inputs();
    if (flag & 0xFFFF) {
        in.step = 1;
        in.doc = doc;
        if (doc) ShowPoint3dBox(&in.point, doc, &WorkDistPointLine);
        return;
    }
    CVexoDoc* target = Target(doc);
    if (!target) return;
    if (in.step == 1) {
        // Raised before the box is shown, so that the box's callback finds step 2 whenever it
        // comes.
        in.step = 2;
        ShowLineBox(&in.linePoint, &in.lineDir, target, &WorkDistPointLine);
        return;
    }
    const CString text = DistancePointLineText(in.point, in.linePoint, in.lineDir);
    if (InfoBox(text.GetString(), MB_RETRYCANCEL | MB_ICONQUESTION) == IDRETRY) {
        WorkDistPointLine(1, target, nullptr);
        // The prompt has to be set after the restart, which is why this measurement handles Retry
        // itself and doesn't go through ShowResult.
        SetStatusTextId(IDS_ENTER_POINT);
        return;
    }
    target->end_scan();
}

void WorkAngleLinePlane(int flag, CVexoDoc* doc, void*)
{
    MeasureInputs& in = Inputs();
    if (flag & 0xFFFF) {
        in.step = 1;
        in.doc = doc;
        if (doc) ShowLineBox(&in.linePoint, &in.lineDir, doc, &WorkAngleLinePlane);
        return;
    }
    CVexoDoc* target = Target(doc);
    if (!target) return;
    if (in.step == 1) {
        in.step = 2;
        ShowPlaneBox(&in.plane, target, &WorkAngleLinePlane);
        return;
    }
    CString text;
    // A nonzero result means there is no angle to show and text holds the error message instead;
    // the measurement then ends without offering Retry. The line's point plays no part, as the
    // angle depends on its direction alone.
    if (AngleLinePlaneText(in.lineDir, in.plane, text) != 0) {
        ErrorBox(text.GetString());
        target->end_scan();
        return;
    }
    ShowResult(text, target, &WorkAngleLinePlane);
}

void WorkDistPointPlane(int flag, CVexoDoc* doc, void*)
{
    MeasureInputs& in = Inputs();
    if (flag & 0xFFFF) {
        in.step = 1;
        in.doc = doc;
        if (doc) ShowPoint3dBox(&in.point, doc, &WorkDistPointPlane);
        return;
    }
    CVexoDoc* target = Target(doc);
    if (!target) return;
    if (in.step == 1) {
        in.step = 2;
        ShowPlaneBox(&in.plane, target, &WorkDistPointPlane);
        return;
    }
    ShowResult(DistancePointPlaneText(in.point, in.plane), target, &WorkDistPointPlane);
}

void WorkAnglePlanes(int flag, CVexoDoc* doc, void*)
{
    MeasureInputs& in = Inputs();
    if (flag & 0xFFFF) {
        in.step = 1;
        in.doc = doc;
        if (doc) ShowPlaneBox(&in.plane, doc, &WorkAnglePlanes);
        return;
    }
    CVexoDoc* target = Target(doc);
    if (!target) return;
    if (in.step == 1) {
        in.step = 2;
        // The second plane needs its own buffer, or it would overwrite the first before the angle
        // is computed. The first shares its buffer with the other plane measurements.
        ShowPlaneBox(&in.plane2, target, &WorkAnglePlanes);
        return;
    }
    CString text;
    if (AnglePlanesText(in.plane, in.plane2, text) != 0) {
        ErrorBox(text.GetString());
        target->end_scan();
        return;
    }
    ShowResult(text, target, &WorkAnglePlanes);
}

void WorkFigureInfo(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc || !argument) return;
    auto* view = static_cast<CView3d*>(argument);
    CFigure* figure = doc->PickFigure(view, MASK_PICK);
    // Nothing under the cursor: the command waits for the next click.
    if (!figure) return;
    // The figure stays marked while the report is open. The redraw has to come before the modal
    // box, or the mark would not be seen beside the report.
    figure->Highlight();
    figure->MarkInView(view);
    view->Redraw();
    const INT_PTR answer = ShowInfoBox(FigureInfoText(figure));
    // The marks are removed before the answer is looked at, so both ways out leave the figure
    // unmarked, and the final redraw shows it.
    doc->ClearViewTemporaries();
    figure->Unhighlight();
    // OK keeps the command running and asks for the next object; any other answer ends it.
    if (answer == IDOK) {
        doc->SetMouseInputById(&WorkFigureInfo, IDS_NEXT_OBJECT);
    } else {
        doc->end_scan();
    }
    doc->RedrawActiveView();
}

int CmdDistPointLine(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdDistPointLine);
    WorkDistPointLine(1, doc, nullptr);
    return 0;
}

int CmdAngleLinePlane(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdAngleLinePlane);
    WorkAngleLinePlane(1, doc, nullptr);
    return 0;
}

int CmdDistPointPlane(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdDistPointPlane);
    WorkDistPointPlane(1, doc, nullptr);
    return 0;
}

int CmdAnglePlanes(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdAnglePlanes);
    WorkAnglePlanes(1, doc, nullptr);
    return 0;
}

int CmdFigureInfo(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdFigureInfo);
    // An existing selection is reported at once and then released, whatever the box returned.
    // Picking starts just when nothing is selected.
    if (doc->GetNumSelection() > 0) {
        ShowInfoBox(SelectionInfoText(doc));
        doc->FreeSelected();
        doc->RedrawActiveView();
        return 0;
    }
    return doc->MouseInputById(&WorkFigureInfo, IDS_PICK_OBJECT, nullptr);
}

// Neither this command nor CmdVolumeReport calls SetLastCommand, so the last command stored for
// the document stays the one before it.
int CmdSceneReport(CVexoDoc* doc)
{
    if (!doc) return 1;
    ShowLongText(SceneReportText(doc));
    return 0;
}

int CmdVolumeReport(CVexoDoc* doc)
{
    if (!doc) return 1;
    ShowInfoBox(DocumentVolumeReport(doc));
    return 0;
}

CString DistancePointsText(const CPoint3d& a, const CPoint3d& b)
{
    CString text;
    text.Format("Дистанция =%10.3f", a.DistanceTo(b));
    return text;
}

CString AngleLinesText(const CPoint3d& d1, const CPoint3d& d2)
{
    // Normalising works on copies because the caller's directions are the buffers offered again in
    // the next run.
    CPoint3d a = d1, b = d2;
    a.Normalize();
    b.Normalize();
    // Rounding may carry the product of two equal directions past 1.
    const double c = std::clamp(a.x * b.x + a.y * b.y + a.z * b.z, -1.0, 1.0);
    short deg = 0, min = 0, sec = 0;
    // Directions (1, 0, 0) and (0, 1, 0) give the product 0 and acos gives a quarter turn, shown
    // as 90 0 0. The angle is between directions, not undirected lines: opposite ones give 180 0
    // 0.
    RadiansToDms(std::acos(c), deg, min, sec);
    CString text;
    text.Format("%5d %5d %5d", deg, min, sec);
    return text;
}

namespace {

constexpr UINT IDS_FIRST_POINT = 167;   // "Введите пожалуйста 1-ю Точку"
constexpr UINT IDS_SECOND_POINT = 168;  // "Введите пожалуйста 2-ю Точку"
constexpr UINT IDS_FIRST_LINE = 174;    // "Введите, пожалуйста 1-ю прямую."
constexpr UINT IDS_SECOND_LINE = 175;   // "Введите, пожалуйста 2-ю прямую."

// A point for the distance: the plan point box in work-plane mode.
void AskMeasurePoint(CPoint3d* point, CVexoDoc* doc, UINT prompt)
{
    // Both boxes call WorkDistPoints back, so the steps run the same way in either mode.
    if (Inputs().planeMode) ShowPoint2DBox(point, doc, &WorkDistPoints, 1);
    else ShowPoint3dBox(point, doc, &WorkDistPoints);
    SetStatusTextId(prompt);
}

// The view the measurement works in: the document's first 3D view.
bool InPlaneMode(CVexoDoc* doc)
{
    // Without a document or a 3D view the answer is false, and the points are then asked for in
    // the 3D point box.
    CView3d* view = doc ? doc->GetView3d() : nullptr;
    return view && view->m_PlaneMode != 0;
}

}  // namespace

void WorkDistPoints(int flag, CVexoDoc* doc, void*)
{
    MeasureInputs& in = Inputs();
    if (flag & 0xFFFF) {
        in.step = 1;
        in.doc = doc;
        // The mode must be read before AskMeasurePoint, which chooses the box by it. A Retry
        // passes through here again and so picks up a changed mode.
        in.planeMode = InPlaneMode(doc);
        if (doc) AskMeasurePoint(&in.first, doc, IDS_FIRST_POINT);
        return;
    }
    CVexoDoc* target = Target(doc);
    if (!target) return;
    if (in.step == 1) {
        in.step = 2;
        AskMeasurePoint(&in.second, target, IDS_SECOND_POINT);
        return;
    }
    const CString text = DistancePointsText(in.first, in.second);
    if (InfoBox(text.GetString(), MB_RETRYCANCEL | MB_ICONQUESTION) == IDRETRY) {
        WorkDistPoints(1, target, nullptr);
        return;
    }
    target->end_scan();
}

void WorkAngleLines(int flag, CVexoDoc* doc, void*)
{
    MeasureInputs& in = Inputs();
    if (flag & 0xFFFF) {
        in.step = 1;
        in.doc = doc;
        if (doc) {
            ShowLineBox(&in.firstLinePoint, &in.firstDir, doc, &WorkAngleLines);
            SetStatusTextId(IDS_FIRST_LINE);
        }
        return;
    }
    CVexoDoc* target = Target(doc);
    if (!target) return;
    if (in.step == 1) {
        in.step = 2;
        ShowLineBox(&in.secondLinePoint, &in.secondDir, target, &WorkAngleLines);
        SetStatusTextId(IDS_SECOND_LINE);
        return;
    }
    // The points of the two lines are collected by the box but do not enter the result, so lines
    // that never meet get an angle as well.
    ShowResult(AngleLinesText(in.firstDir, in.secondDir), target, &WorkAngleLines);
}

int CmdDistPoints(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdDistPoints);
    WorkDistPoints(1, doc, nullptr);
    return 0;
}

int CmdAngleLines(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdAngleLines);
    WorkAngleLines(1, doc, nullptr);
    return 0;
}

// Lists the size of the plane's value at each point under a heading with the largest one. Values
// of -2 and 1.5 give a maximum of 2.00, then point 1 with 2.00 and point 2 with 1.50; the side of
// the plane is not shown. With a count of 0 just the heading remains, with 0.00.
CString CurvePlaneDistancesText(const CPoint3d* points, int count, const CPlane& plane)
{
    double most = 0;
    for (int i = 0; i < count; ++i) most = std::max(most, std::fabs(plane.ValueAt(points[i])));
    CString text, line;
    text.Format("Dist Max  =  %6.2f %s", most, "\r\n");
    for (int i = 0; i < count; ++i) {
        line.Format("Pnt %d  dist=  %6.2f %s", i + 1, std::fabs(plane.ValueAt(points[i])), "\r\n");
        text += line;
    }
    return text;
}

namespace {

constexpr UINT IDS_PICK_LINE = 176;     // "Укажите Линию, пожалуйста"
// 0x7C sets bits 2 to 6, one for each of the five kinds named here.
constexpr DWORD kMaskCurves = 0x7C;     // lines, splines, arcs, circles, conics
constexpr double kCurveTolerance = 0.02;

// Kept apart from MeasureInputs, so the step of this command and that of the box measurements
// don't disturb one another.
struct CurvePlaneInputs {
    int step = 1;
    CVexoDoc* doc = nullptr;
    // The picked curve by its ids: it may go while the plane box is open.
    CPartID part{};
    // 0 means that no curve is remembered; the last step then ends without a lookup.
    DWORD id = 0;
    CPlane plane{1, 0, 0, 0};
};

CurvePlaneInputs& CurvePlane()
{
    static CurvePlaneInputs inputs;
    return inputs;
}

}  // namespace

// The starting call just resets the state, as the first input is a click and not a box. At step 1
// the call must carry the view that was clicked; at step 2 it comes from the plane box and the
// view is not needed.
void WorkCurveToPlane(int flag, CVexoDoc* doc, void* view)
{
    CurvePlaneInputs& in = CurvePlane();
    if (flag & 0xFFFF) {
        in.step = 1;
        in.doc = doc;
        in.id = 0;
        return;
    }
    CVexoDoc* target = doc ? doc : in.doc;
    if (!target) return;
    if (in.step == 1) {
        if (!view) return;
        // A miss leaves the command waiting for a curve.
        CFigure* curve = target->PickFigure(static_cast<CView3d*>(view), kMaskCurves);
        if (!curve) return;
        in.part = curve->m_PartID;
        in.id = curve->m_ID;
        // Set before the plane box opens, so that its callback goes on to the result and is not
        // taken for another click.
        in.step = 2;
        ShowPlaneBox(&in.plane, target, &WorkCurveToPlane);
        return;
    }
    // The state is reset and the scan ended before the checks below, so an early return leaves the
    // command finished and ready for a new curve.
    in.step = 1;
    target->end_scan();
    // The curve is looked up afresh because a pointer kept from the click could be dangling by
    // now. If the figure has gone, the command ends without a message.
    CFigure* curve = in.id ? target->GetFigure(in.part, in.id) : nullptr;
    in.id = 0;
    if (!curve) return;
    // The unique_ptr takes ownership of the approximated line, so it is released on the early
    // return too.
    std::unique_ptr<CLine> points(curve->Approximate(kCurveTolerance));
    if (!points || points->np() <= 0) return;
    std::vector<CPoint3d> list;
    // The points are copied into one contiguous array, the form CurvePlaneDistancesText takes.
    for (int i = 0; i < points->np(); ++i) list.push_back(*points->GetPoint(i));
    const CString text = CurvePlaneDistancesText(list.data(), static_cast<int>(list.size()), in.plane);
    CMemFile file(reinterpret_cast<const BYTE*>(text.GetString()), static_cast<UINT>(text.GetLength()));
    CMessageBox box;
    // OK asks for another curve, and the step is already back at 1 for that click. The plane stays
    // in its buffer, so it is offered again for the next curve.
    if (box.ShowFile(&file) == IDOK) target->MouseInputById(&WorkCurveToPlane, IDS_PICK_LINE, nullptr);
}

int CmdCurveToPlane(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdCurveToPlane);
    return doc->MouseInputById(&WorkCurveToPlane, IDS_PICK_LINE, nullptr);
}

void RegisterMeasureCommands(CVexoDoc* doc)
{
    // One ID is tested for the whole group, so registering twice for a document does nothing the
    // second time.
    if (!doc || doc->HasCommand(cmd::kDistPointPlane)) return;
    doc->OnCommand(cmd::kDistPointLine, [doc] { CmdDistPointLine(doc); });
    // The line box takes its points from clicks in a view without perspective.
    doc->OnUpdateCommand(cmd::kDistPointLine, [doc](CCmdUI* ui) {
        // The view is fetched at each update instead of being captured, so the state follows a
        // view that is closed or switched to perspective later.
        CView3d* view = doc->GetView3d();
        ui->Enable(view && !view->IsPerspective());
    });
    doc->OnCommand(cmd::kDistPointPlane, [doc] { CmdDistPointPlane(doc); });
    doc->OnCommand(cmd::kAngleLinePlane, [doc] { CmdAngleLinePlane(doc); });
    doc->OnCommand(cmd::kAnglePlanes, [doc] { CmdAnglePlanes(doc); });
    doc->OnCommand(cmd::kFigureInfo, [doc] { CmdFigureInfo(doc); });
    doc->OnUpdateCommand(cmd::kFigureInfo, [doc](CCmdUI* ui) { ui->Enable(HasPickableFigure(doc)); });
    doc->OnCommand(cmd::kReport, [doc] { CmdSceneReport(doc); });
    doc->OnCommand(cmd::kVolumeReport, [doc] { CmdVolumeReport(doc); });
    // Both measure in a view without perspective.
    doc->OnCommand(cmd::kDistPoints, [doc] { CmdDistPoints(doc); });
    doc->OnCommand(cmd::kAngleLines, [doc] { CmdAngleLines(doc); });
    doc->OnCommand(cmd::kCurveToPlane, [doc] { CmdCurveToPlane(doc); });
    // The two commands share one rule: without a 3D view, or with a perspective one, they are
    // disabled.
    for (UINT id : {cmd::kDistPoints, cmd::kAngleLines})
        doc->OnUpdateCommand(id, [doc](CCmdUI* ui) {
            CView3d* view = doc->GetView3d();
            ui->Enable(view && !view->IsPerspective());
        });
}
