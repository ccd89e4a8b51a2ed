/*
 * Turns clicks, picked curves and typed text into point figures, which all enter the document
 * through AddPointFigure. A Cmd function starts a command, and its Work function is then called
 * back with a zero low word in flag for each answer; a nonzero low word means a start. The three
 * commands that measure from a start point share StartPointSteps, which consumes the start call
 * and the first answer, so their own code runs on the second answer. Their state and the
 * remembered texts live at namespace scope and therefore survive between calls and are shared by
 * all documents.
 */
#include "app/curves/PointCommands.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/DirectionBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "curves/figures/apoint3d.h"
#include "curves/figures/contour.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/pointrecords.h"
#include "platform/collections.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <memory>
#include <new>

namespace {

constexpr UINT IDS_PICK_INTERSECTION = 238;  // "Укажите пожалуйста, точку пересечения 2-х примитивов."
constexpr UINT IDS_JUST_CLICK = 239;         // "Просто поставьте точку, нажав левую кнопку мыши ."
constexpr UINT IDS_PICK_POINT = 240;         // "Укажите точку курсором мыши, пожалуйста."
constexpr UINT IDS_PICK_STRAIGHT = 187;      // "Укажите Прямую, пожалуйста"
constexpr UINT IDS_PICK_CURVE = 176;         // "Укажите Линию, пожалуйста"
constexpr DWORD kCurveMask = 0x7C;            // polylines, circles, splines, conics, sketch lines
constexpr COLORREF kArrowColour = 0x00FFFF;

CPickView* Picker(void* view) { return GetInteractionHooks().GetPicker(static_cast<CView3d*>(view)); }

// A start point and a picked curve: the state of the three commands that
// measure from a start point.
struct StartPointState {
    // 1 while the start point is awaited, 2 while the curve is awaited.
    int step = 1;
    CPoint3d start;
};

// One state for each command, so starting one does not overwrite the point or step of another.
StartPointState g_AlongLine;
StartPointState g_AlongContour;
StartPointState g_Nearest;
CString g_AlongLineText = "10";
CString g_AlongContourText = "10";
CString g_TypedText = "50 50";

// Flag 1 asks for the start point in the 2D point box; its first answer
// asks for the curve. True when the call was one of those two steps.
bool StartPointSteps(StartPointState& s, int flag, CVexoDoc* doc, WorkFunction self, UINT curvePrompt)
{
    if (flag & 0xFFFF) {
        s.step = 1;
        // The box gets the address of s.start and fills it after this function has returned, so
        // the state must outlive the call. The old point stays in it as the box's initial value.
        ShowPoint2DBox(&s.start, doc, self, 1);
        return true;
    }
    if (s.step == 1) {
        s.step = 2;
        doc->SetMouseInputById(self, curvePrompt);
        return true;
    }
    // Reached on the second answer, for instance flag 1, then 0, then 0. The step goes back to 1
    // before the caller does its work, so an early return there leaves no half-finished state.
    s.step = 1;
    return false;
}

// Runs the distance box over an arrow from the start point; the typed text
// (remembered) and its value, or false on Cancel.
bool AskDistance(CVexoDoc* doc, CView3d* view, const CPoint3d& start, const CPoint3d& dir, CString& text,
                 double& value)
{
    CView3d* live = LiveView3d(view);
    if (live) live->AddDirectionArrow(start, dir, kArrowColour);
    CDistBox box(text.GetString());
    const INT_PTR result = box.DoModal();
    // The arrow is removed before the result is looked at, so Cancel clears it as well as OK.
    if (live) live->ClearTemporaries();
    if (result != IDOK) return false;
    // The text is kept rather than its value, so the next box offers exactly what was typed.
    // Cancel leaves the old text.
    text = box.m_Text;
    value = EvalTypedValue(doc, text.GetString());
    return true;
}

}  // namespace

// Both functions return a pointer into the stored string; it stays valid only until a command
// changes that text.
const char* PointAlongLineText() { return g_AlongLineText.GetString(); }
const char* PointTypedText() { return g_TypedText.GetString(); }

CAPoint3d* AddPointFigure(CVexoDoc* doc, const CPoint3d& p)
{
    if (!doc) return nullptr;
    auto* point = new (std::nothrow) CAPoint3d(p);
    if (!point) {
        ErrorBoxId(323);
        return nullptr;
    }
    if (doc->AddFigure(point) != 0) {
        // A nonzero result means the document did not take the figure, so it is still owned here.
        // After a successful add the document owns it and the returned pointer is just a
        // reference.
        delete point;
        return nullptr;
    }
    doc->WriteUndo(point, UNDO_ADDED);
    doc->RedrawActiveView();
    return point;
}

// A successful point leaves the mouse input running, so the next click lands here again. Only a
// failed add ends the input.
void WorkPointFree(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc) return;
    CPickView* picker = Picker(view);
    if (!picker) return;
    if (!AddPointFigure(doc, picker->GetCursorPoint())) doc->end_scan();
}

void WorkPointCrossing(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CPoint3d p;
    // A click that finds no crossing adds nothing and keeps the input running, so the user can
    // simply click again.
    if (doc->PickIntersectionPoint(static_cast<CView3d*>(view), &p) != 0) return;
    if (!AddPointFigure(doc, p)) doc->end_scan();
}

void WorkPointExtremum(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc) return;
    // The input ends before the pick, which makes this a command for one click, whether or not it
    // hits a curve.
    doc->end_scan();
    CPickView* picker = Picker(view);
    // The mask may let through a figure that is not a CContour; the cast then gives null and the
    // command ends without a point.
    auto* curve = dynamic_cast<CContour*>(doc->PickFigure(static_cast<CView3d*>(view), kCurveMask));
    if (!curve || !picker) return;
    const CPoint3d cursor = picker->GetCursorPoint();
    CArray<CPoint7d> extrema;
    curve->FindExtremaX(&extrema);
    curve->FindExtremaY(&extrema);
    if (extrema.GetSize() == 0) return;
    // Plain minimum search over the X and Y extrema together. With distances 5, 3 and 3 the second
    // entry wins: 5 beats the starting bound, 3 beats 5, and the comparison is strict, so an equal
    // later one does not replace it.
    double best = 1e15;
    CPoint3d nearest;
    for (INT_PTR i = 0; i < extrema.GetSize(); ++i) {
        const CPoint3d& q = extrema[i];
        const double d = Distance3d(q, cursor);
        if (d < best) {
            best = d;
            nearest = q;
        }
    }
    AddPointFigure(doc, nearest);
}

void WorkPointAlongLine(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    StartPointState& s = g_AlongLine;
    if (StartPointSteps(s, flag, doc, &WorkPointAlongLine, IDS_PICK_STRAIGHT)) return;
    doc->end_scan();
    auto* v3 = static_cast<CView3d*>(view);
    CSelectPrim prim;
    CPoint3d a, b;
    if (!v3 || doc->PickLine(v3, &prim, MASK_ALL_BUT_21) != 0 || doc->GetLine(&prim, a, b) != 0) return;
    CPoint3d dir;
    // The picked line supplies a direction only; the distance is laid off from the start point,
    // which need not lie on the line. From (5,5,0), along a line from (0,0,0) to (10,0,0), the
    // distance 10 gives (15,5,0), and -10 gives (-5,5,0).
    UnitAndLength(b - a, dir);
    double distance = 0;
    if (!AskDistance(doc, v3, s.start, dir, g_AlongLineText, distance)) return;
    CPoint3d p = s.start;
    p.AddScaled(dir, distance);
    AddPointFigure(doc, p);
    // Starts the next round by asking for a new start point. A missed line or a cancelled distance
    // returns earlier and so ends the series.
    WorkPointAlongLine(1, doc, nullptr);
}

void WorkPointAlongContour(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    StartPointState& s = g_AlongContour;
    if (StartPointSteps(s, flag, doc, &WorkPointAlongContour, IDS_PICK_CURVE)) return;
    doc->end_scan();
    auto* v3 = static_cast<CView3d*>(view);
    CPickView* picker = Picker(view);
    CFigure* curve = v3 ? doc->PickFigure(v3, kCurveMask) : nullptr;
    if (!curve || !picker) return;
    std::unique_ptr<CLine> line(curve->Approximate(0.005));
    if (!line || line->np() < 2) return;
    const CViewProjection proj = CViewProjection::OfView(v3);
    // The start point becomes a vertex before its index is looked up, because the length is
    // counted from a vertex. On a straight piece from 0 to 100 with the start at 30, length 10
    // should end at 40; counting from the nearest old vertex would end at 10. The segment pick
    // below also has to follow the insertion, so that it refers to the changed polyline.
    line->InsertPointAtCursor(s.start, proj);
    const int from = line->FindNearestPoint(s.start);
    CSelectPrim prim;
    CPoint3d a, b;
    line->PickSegment(picker->GetCursorViewPoint(), proj, prim);
    if (line->GetSegmentOfPrim(prim, a, b) != 0) return;
    // This direction serves the arrow alone. The point itself comes from PointAtDistance, which
    // follows the polyline from the start vertex.
    CPoint3d dir;
    UnitAndLength(b - a, dir);
    double distance = 0;
    if (!AskDistance(doc, v3, s.start, dir, g_AlongContourText, distance)) return;
    CPoint3d p;
    if (line->PointAtDistance(from, distance, p) != 0) return;
    line.reset();
    AddPointFigure(doc, p);
    WorkPointAlongContour(1, doc, nullptr);
}

void WorkPointNearest(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    StartPointState& s = g_Nearest;
    if (StartPointSteps(s, flag, doc, &WorkPointNearest, IDS_PICK_CURVE)) return;
    doc->end_scan();
    CFigure* curve = view ? doc->PickFigure(static_cast<CView3d*>(view), kCurveMask) : nullptr;
    if (!curve) return;
    CPoint3d p;
    // Unlike the two commands above, this one does not restart itself: one start point and one
    // curve give one point.
    curve->NearestPoint(s.start, p);
    if (!AddPointFigure(doc, p)) doc->end_scan();
}

void WorkPointCopy(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CSelectPrim prim;
    CPoint3d p;
    if (doc->PickPoint(static_cast<CView3d*>(view), &prim, MASK_ALL_BUT_21) != 0) return;
    // Only the coordinates are taken from the picked figure, so the new point has no link to it.
    if (doc->GetPointOfPrim(&prim, &p) != 0) return;
    if (!AddPointFigure(doc, p)) doc->end_scan();
}

int CmdPointFree(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPointFree);
    return doc->MouseInputById(&WorkPointFree, IDS_JUST_CLICK, nullptr);
}

int CmdPointCrossing(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPointCrossing);
    return doc->MouseInputById(&WorkPointCrossing, IDS_PICK_INTERSECTION, nullptr);
}

int CmdPointExtremum(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPointExtremum);
    return doc->MouseInputById(&WorkPointExtremum, IDS_PICK_STRAIGHT, nullptr);
}

int CmdPointAlongLine(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPointAlongLine);
    // Calls the work function directly with flag 1, since the first input comes from the point box
    // and not from a click on a figure. This also resets a run left at step 2.
    WorkPointAlongLine(1, doc, nullptr);
    return 0;
}

int CmdPointAlongContour(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPointAlongContour);
    WorkPointAlongContour(1, doc, nullptr);
    return 0;
}

int CmdPointNearest(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPointNearest);
    WorkPointNearest(1, doc, nullptr);
    return 0;
}

int CmdPointTyped(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPointTyped);
    CValueBox box(g_TypedText.GetString());
    SetStatusText("Input Please X, Y.");
    // Cancel returns 0 like a success; 1 is kept for text that cannot be read and for a point that
    // was not added.
    if (RunModalBox(box) != IDOK) return 0;
    CPoint3d p;
    // A text that does not read as a point adds nothing and is not kept.
    if (p.ParseParametric(box.m_Text.GetString()) != 0) {
        ErrorBox("Неверная точка");
        return 1;
    }
    g_TypedText = box.m_Text;
    return AddPointFigure(doc, p) ? 0 : 1;
}

// Does not call SetLastCommand as the other commands here do, and has no entry in the table below,
// so it must be started by a direct call.
int CmdPointCopy(CVexoDoc* doc)
{
    if (!doc) return 1;
    return doc->MouseInputById(&WorkPointCopy, IDS_PICK_POINT, nullptr);
}

void RegisterPointCommands(CVexoDoc* doc)
{
    if (!doc || doc->HasCommand(cmd::kPointFree)) return;
    const struct {
        UINT id;
        int (*handler)(CVexoDoc*);
    } commands[] = {
        {cmd::kPointFree, &CmdPointFree},           {cmd::kPointCrossing, &CmdPointCrossing},
        {cmd::kPointExtremum, &CmdPointExtremum},   {cmd::kPointAlongLine, &CmdPointAlongLine},
        {cmd::kPointAlongContour, &CmdPointAlongContour}, {cmd::kPointNearest, &CmdPointNearest},
        {cmd::kPointTyped, &CmdPointTyped},         {cmd::kPointTyped2, &CmdPointTyped},
    };
    for (const auto& c : commands) {
        // Each id is tested on its own, so a handler registered elsewhere for one of them is not
        // replaced.
        if (doc->HasCommand(c.id)) continue;
        auto handler = c.handler;
        // The stored lambda outlives the local table, so it holds the function pointer and doc by
        // value; the registration must not outlive the document.
        doc->OnCommand(c.id, [doc, handler] { handler(doc); });
    }
}
