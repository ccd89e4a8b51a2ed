/*
 * Draws straight lines in plan from what the user picks and types: horizontals, verticals,
 * perpendiculars, parallels, lines at an angle and circle tangents. A command handler starts a
 * work function, which is called with a non-zero low word of flag to begin and with 0 for an
 * answer from a box or a click. Commands that need several answers keep their step and earlier
 * picks in file-level state between the calls, so that state is shared by the documents and a
 * start call must reset it. The finished geometry goes through AddLine, which hands one figure to
 * the document and writes its undo record. Most commands then ask for the next line by themselves.
 */
#include "app/sketch/ConstructionLines.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/DirectionBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/boxes/RotateBox.h"
#include "app/boxes/ValueBoxes.h"
#include "curves/figures/linefig.h"
#include "curves/segments/linkgeom.h"
#include "document/radiusdata.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/line2p.h"
#include "geometry/textfunc.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr UINT IDS_PICK_LINE = 187;        // "Укажите Прямую, пожалуйста"
constexpr UINT IDS_PICK_CIRCLE = 179;      // "Укажите Окружность, пожалуйста."
constexpr UINT IDS_FIRST_CIRCLE = 180;     // "Укажите 1-ю окружность, пожалуйста."
constexpr UINT IDS_SECOND_CIRCLE = 181;    // "Укажите 2-ю Окружность, пожалуйста."
constexpr UINT IDS_ANGLE_TO_X = 206;       // "Введите, пожалуйста угол c положительным направлением. оси X."
constexpr UINT IDS_IMPOSSIBLE = 363;       // "Невозможная геометрия"
constexpr UINT IDS_ZERO_DISTANCE = 365;    // "Дистанция между точками=0!"
constexpr UINT IDS_NO_MEMORY = 323;
constexpr DWORD kLineMask = MASK_ALL_BUT_21;
constexpr DWORD kCircleMask = MASK_PICK;
constexpr COLORREF kArrowColour = 0x00FFFF;
// A circle whose radius cannot be read keeps this one.
constexpr double kPresetRadius = 10.0;

// The buffers each command keeps for the program's run, so that its next
// run offers what the user entered last.
CPoint3d g_HorizontalPoint;
CPoint3d g_VerticalPoint;
CPoint3d g_AnglePoint;
CPoint3d g_TangentPoint;
CPoint3d g_PerpendicularPoint;
CPoint3d g_ParallelPoint;
// The rotate box gets this buffer without a size, so it must hold kMaxText characters and the
// terminating zero.
char g_AngleText[CRotateBox::kMaxText + 1] = "45";
CString g_DistanceText = "10";
CString g_TangentAngleText = "45";

// The two-step commands: 1 waiting for the first pick, 2 the pick made.
struct PickThenPoint {
    int state = 1;
    // Kept as a pick, not as coordinates: the end points are read from the document only when the
    // point has been entered.
    CSelectPrim line;
};
PickThenPoint g_Perpendicular;
PickThenPoint g_Parallel;

struct TwoCircles {
    int state = 1;
    CSelectPrim first;
    // Cursor at the first pick. Its side can be judged only once the second circle is known,
    // because the reference is the line between both centres.
    CPoint3d cursor;
};
TwoCircles g_TwoCircles;

// The point-first commands: 1 asking for the point, 2 for what follows.
int g_AngleState = 1;
int g_TangentState = 1;

// Model position of the cursor, which the callers use to choose a side. Without a picker it is a
// default-constructed point, and the choice still goes ahead with that.
CPoint3d CursorOf(void* view)
{
    CPickView* picker = GetInteractionHooks().GetPicker(static_cast<CView3d*>(view));
    return picker ? picker->GetCursorPoint() : CPoint3d();
}

// The infinite plan line clipped to the visible rectangle of the
// document's first 3D view; false without a view or when it misses it.
bool ClipToView(CVexoDoc* doc, const LINE_2P& line, CPoint3d& a, CPoint3d& b)
{
    CView3d* view = doc->GetView3d();
    return view && view->ClipLineToViewBox(line, a, b) == 0;
}

// Adds the two-point polyline as one undo step; false when the document
// refused it (nothing recorded).
bool AddLine(CVexoDoc* doc, const CPoint3d& a, const CPoint3d& b, const CString& name, bool coloured)
{
    auto* line = new (std::nothrow) CLineFig(a, b);
    if (!line) {
        ErrorBoxId(IDS_NO_MEMORY);
        return false;
    }
    // A refused figure still belongs to this function and is deleted here; once AddFigure answers
    // 0 the document holds it and it must not be deleted.
    if (doc->AddFigure(line, 1) != 0) {
        delete line;
        return false;
    }
    line->m_Name = name;
    if (coloured) line->SetColor(kConstructionColour);
    doc->WriteUndo(line, UNDO_ADDED);
    doc->RedrawActiveView();
    return true;
}

// Reads centre and radius of a picked primitive into a circle record. When the document finds no
// radius, the user gets a message, the result is false and out is left unchanged.
bool CircleOfPrim(CVexoDoc* doc, const CSelectPrim& prim, CIRCLE_2D& out)
{
    CRadiusData data;
    data.m_Radius = kPresetRadius;
    if (doc->GetRadiusOfPrim(&prim, &data) != 0) {
        ErrorBox("Base radius not found!");
        return false;
    }
    InitCircleRecord(out, data.m_Center, data.m_Radius);
    return true;
}

// The line through X's axis direction: from the origin along +X.
LINE_2P AxisX() { return LINE_2P(CPoint3d(0, 0, 0), CPoint3d(100, 0, 0)); }

}  // namespace

const char* LineAngleText() { return g_AngleText; }
// The pointer goes into the kept string, so it is good only until the next confirmed distance box
// assigns a new text.
const char* ParallelDistanceText() { return g_DistanceText.GetString(); }
const char* TangentAngleText() { return g_TangentAngleText.GetString(); }

// ---- Plane circle tangents ------------------------------------------------------

int CircleTangentLine(const CIRCLE_2D& c1, int side1, const CIRCLE_2D& c2, int side2, CPoint3d& first,
                      CPoint3d& second)
{
    const double r1 = c1.radius, r2 = c2.radius;
    // Only the plan distance counts; different heights of the centres do not matter. With radii 10
    // and 4, centres 6 apart are refused below (10 >= 6 + 4), while 7 apart pass (10 < 11).
    const double d = std::hypot(c2.center.x - c1.center.x, c2.center.y - c1.center.y);
    const double rmax = std::max(r1, r2), rmin = std::min(r1, r2);
    // One circle inside the other (touching inside included, equal circles
    // on one centre too) has no common tangent.
    if (rmax >= d + rmin) {
        InfoBoxId(IDS_IMPOSSIBLE);
        return 1;
    }
    // A side given as 2 and one given as 0 count as the same side from here on. Equal sides ask
    // for an outer tangent, different sides for a crossing one.
    if (side1 == 2) side1 = 0;
    if (side2 == 2) side2 = 0;
    // Circles that meet have no crossing tangent.
    if (side1 != side2 && r1 + r2 >= d) {
        // With radii 10 and 4 and centres 14 apart the circles just touch: 14 >= 14 refuses the
        // crossing tangent, while the outer one is still built.
        InfoBoxId(IDS_IMPOSSIBLE);
        return 1;
    }
    const CPoint3d a(c1.center.x, c1.center.y, 0), b(c2.center.x, c2.center.y, 0);
    // The qualified call is no recursion: the argument types select the overload that takes
    // centres and radii.
    if (::CircleTangentLine(a, r1, b, r2, side1, side2, first, second) != 0) {
        InfoBoxId(IDS_IMPOSSIBLE);
        return 1;
    }
    // The tangent lies at z = 0 whatever the heights of the two circles.
    first.z = 0;
    second.z = 0;
    return 0;
}

// Finds the touch point at the circle's height, then puts it at the height of p, so that the line
// from p is level. Side 1 takes the left tangent, any other value the right one. On result 1 the
// message has been shown and touch is unchanged.
int TangentFromPointToCircle(const CPoint3d& p, const CIRCLE_2D& circle, int side, CPoint3d& touch)
{
    CPoint3d left, right;
    const CPoint3d from(p.x, p.y, circle.center.z);
    // From a point on the circle the tangent would have no length.
    if (CircleTangentPoints(circle.center, circle.radius, from, left, right) != 2) {
        InfoBoxId(IDS_IMPOSSIBLE);
        return 1;
    }
    touch = side == 1 ? left : right;
    touch.z = p.z;
    return 0;
}

// ---- Horizontal and vertical lines ------------------------------------------------

void DrawHorizontalLine(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    // An answer from the point box draws a line first; the start call goes straight to showing the
    // box.
    if (!(flag & 0xFFFF)) {
        CView3d* view = doc->GetView3d();
        if (!view) return;
        CPoint3d& p = g_HorizontalPoint;
        // Only y and z of the entered point count. Since p is a reference, the kept point also
        // moves to the view's left edge, and the box shown next works on that value.
        p.x = view->m_ViewBox[0];
        if (!AddLine(doc, p, CPoint3d(view->m_ViewBox[1], p.y, p.z), "Горизонталь", true)) return;
        doc->ClearViewTemporaries();
    }
    // Reached after the start and after each line drawn, so horizontals can be entered one after
    // another. A refused figure or a document without a 3D view returns earlier.
    ShowPoint2DBox(&g_HorizontalPoint, doc, &DrawHorizontalLine, 1);
}

// Works like the horizontal line with the axes exchanged: x and z of the entered point count, and
// y is overwritten with one vertical limit of the view box while the other end takes the opposite
// limit.
void DrawVerticalLine(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    if (!(flag & 0xFFFF)) {
        CView3d* view = doc->GetView3d();
        if (!view) return;
        CPoint3d& p = g_VerticalPoint;
        p.y = view->m_ViewBox[3];
        if (!AddLine(doc, p, CPoint3d(p.x, view->m_ViewBox[2], p.z), "Вертикаль", true)) return;
        doc->ClearViewTemporaries();
    }
    ShowPoint2DBox(&g_VerticalPoint, doc, &DrawVerticalLine, 1);
}

// ---- Perpendicular and parallel through a point --------------------------------

namespace {

// A line picked first, then a point through the point box; build makes the
// new plan line from the picked one and the point.
void PickLineThenPoint(PickThenPoint& s, CPoint3d& point, int flag, CVexoDoc* doc, void* view, WorkFunction self,
                       int (*build)(const LINE_2P& picked, const CPoint3d& p, LINE_2P& out), const char* name)
{
    if (!doc) return;
    // The start call only goes back to the first step, which drops a line picked in a run that was
    // abandoned.
    if (flag & 0xFFFF) {
        s.state = 1;
        return;
    }
    if (s.state == 1) {
        // Emptied first, so that an ID left from the previous run cannot pass for a new pick.
        s.line = CSelectPrim();
        if (!view || doc->PickLine(static_cast<CView3d*>(view), &s.line, kLineMask) != 0 || s.line.ID == 0) {
            doc->end_scan();
            return;
        }
        s.state = 2;
        // The box reports to the same work function, which finds state 2 and takes the call as the
        // point.
        ShowPoint2DBox(&point, doc, self, 1);
        return;
    }
    // Mouse input and box are released and the step is reset before anything can fail, so every
    // return below leaves the command at its first step.
    doc->end_scan();
    CancelPoint2DBox();
    s.state = 1;
    CPoint3d a, b;
    if (doc->GetLine(&s.line, a, b) != 0) return;
    LINE_2P made;
    CPoint3d m1, m2;
    if (build(LINE_2P(a, b), point, made) != 0 || !ClipToView(doc, made, m1, m2)) {
        // When no line can be built, or it misses the view, the user is asked for another line
        // without a message.
        doc->MouseInputById(self, IDS_PICK_LINE, nullptr);
        return;
    }
    if (!AddLine(doc, m1, m2, name, true)) return;
    doc->ClearViewTemporaries();
    doc->MouseInputById(self, IDS_PICK_LINE, nullptr);
}

int BuildPerpendicular(const LINE_2P& picked, const CPoint3d& p, LINE_2P& out) { return picked.Perpendicular(p, out); }
// A parallel is the line through p at angle 0 to the picked one.
int BuildParallel(const LINE_2P& picked, const CPoint3d& p, LINE_2P& out) { return picked.LineAtAngle(p, 0.0, out); }

}  // namespace

void DrawPerpendicularLine(int flag, CVexoDoc* doc, void* view)
{
    PickLineThenPoint(g_Perpendicular, g_PerpendicularPoint, flag, doc, view, &DrawPerpendicularLine,
                      &BuildPerpendicular, "Перпендикуляр");
}

void DrawParallelThroughPoint(int flag, CVexoDoc* doc, void* view)
{
    PickLineThenPoint(g_Parallel, g_ParallelPoint, flag, doc, view, &DrawParallelThroughPoint, &BuildParallel,
                      "Параллель");
}

// ---- Line at an angle ------------------------------------------------------------

void DrawLineAtAngle(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_AngleState = 1;
        ShowPoint2DBox(&g_AnglePoint, doc, &DrawLineAtAngle, 1);
        return;
    }
    CView3d* view = doc->GetView3d();
    if (!view) return;
    // The first answer is the point. It opens the rotate box, which writes into g_AngleText and
    // calls this function again for the second answer.
    if (g_AngleState == 1) {
        // The point box lets go: the angle box answers next.
        CancelPoint2DBox();
        g_AngleState = 2;
        view->AddRotationArrow(g_AnglePoint, CPoint3d(0, 0, 1));
        ShowRotateBox(g_AngleText, doc, &DrawLineAtAngle);
        SetStatusTextId(IDS_ANGLE_TO_X);
        return;
    }
    doc->end_scan();
    doc->ClearViewTemporaries();
    // Reset before the line is built, so that a refused figure does not leave the command waiting
    // for an angle.
    g_AngleState = 1;
    // The text is in degrees and becomes radians: "45" gives about 0.785, measured against the X
    // axis.
    const double angle = DmsTextToRadians(g_AngleText);
    LINE_2P made;
    CPoint3d a, b;
    if (AxisX().LineAtAngle(g_AnglePoint, angle, made) == 0 && ClipToView(doc, made, a, b)) {
        CString name = FormatString("Угол %s", g_AngleText);
        if (!AddLine(doc, a, b, name, true)) return;
    }
    // Starts over with the point box, also when the line could not be built or misses the view;
    // only a refused figure ends the command.
    DrawLineAtAngle(1, doc, nullptr);
}

// ---- Parallel at a distance --------------------------------------------------------

void DrawParallelAtDistance(int flag, CVexoDoc* doc, void* view)
{
    // One click supplies both the line and the side and the box is modal, so there is no step to
    // reset at the start.
    if (!doc || (flag & 0xFFFF)) return;
    doc->end_scan();
    auto* v3 = static_cast<CView3d*>(view);
    CSelectPrim prim;
    CPoint3d a, b;
    if (!v3 || doc->PickLine(v3, &prim, kLineMask) != 0 || doc->GetLine(&prim, a, b) != 0) return;
    // End points this close give no dependable direction, and the offset needs one.
    if (a.DistanceTo(b) < 0.0003) {
        InfoBoxId(IDS_ZERO_DISTANCE);
        return;
    }
    CLine source;
    source.AddPoint(a);
    source.AddPoint(b);
    // The side of the cursor against the picked line: the click that picked
    // the line chooses the side as well (positive offsets go to the left).
    const LINE_2P picked(a, b);
    const CPoint3d cursor = CursorOf(view);
    // Only the sign is used later, for the arrow and the offset; the 5 is not a distance.
    const double side = picked.Side(cursor) == 1 ? 5.0 : -5.0;
    if (CView3d* live = LiveView3d(v3)) {
        // The arrow stands where the line was clicked.
        CPoint3d foot = a;
        if (picked.Foot(cursor, foot) != 0) foot = a;
        foot.z = a.z;
        // The line's coefficients a and b form its normal, taken as pointing to side 1 and turned
        // round for the other side.
        const CPoint3d normal(picked.a, picked.b, 0);
        live->AddDirectionArrow(foot, side > 0 ? normal : -normal, kArrowColour);
    }
    CDistBox box(g_DistanceText.GetString());
    const INT_PTR result = box.DoModal();
    // The arrow is removed before the result is looked at, so it also goes when the box is
    // cancelled.
    doc->ClearViewTemporaries();
    if (result != IDOK) return;
    // The text is kept as typed, not its value, so the next run offers the same entry.
    g_DistanceText = box.m_Text;
    const double d = EvalTypedValue(doc, g_DistanceText.GetString());
    // The cursor's side sets the sign: 10 typed with the cursor on the right becomes -10. A
    // negative entry turns it round, so -10 there becomes 10 and the line lands opposite the
    // arrow.
    std::unique_ptr<CLine> offset(source.Offset(side < 0 ? -d : d, 0, 0));
    // Without a usable offset nothing is added, but the command still asks for the next line.
    if (offset && offset->np() >= 2) {
        const CString name = FormatString("Дистанция %s", g_DistanceText.GetString());
        if (!AddLine(doc, *offset->GetPoint(0), *offset->GetPoint(offset->np() - 1), name, false)) return;
    }
    doc->MouseInputById(&DrawParallelAtDistance, IDS_PICK_LINE, nullptr);
}

// ---- Tangents -------------------------------------------------------------------------

void DrawTangentFromPoint(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_TangentState = 1;
        ShowPoint2DBox(&g_TangentPoint, doc, &DrawTangentFromPoint, 1);
        return;
    }
    // The first answer is the point: the box closes and the next call must come from a click on a
    // circle.
    if (g_TangentState == 1) {
        CancelPoint2DBox();
        g_TangentState = 2;
        doc->SetMouseInputById(&DrawTangentFromPoint, IDS_PICK_CIRCLE);
        return;
    }
    doc->end_scan();
    // Reset before the pick, so a click that misses the circle ends the command with no step
    // pending.
    g_TangentState = 1;
    CSelectPrim prim;
    if (!view || doc->PickRadius(static_cast<CView3d*>(view), &prim, kCircleMask) != 0 || prim.ID == 0) return;
    CIRCLE_2D circle;
    if (!CircleOfPrim(doc, prim, circle)) return;
    const CPoint3d& p = g_TangentPoint;
    // The click's side of the line from the point to the centre selects the tangent. From (0, 0)
    // to a circle of radius 5 at (10, 0), a click at (10, 3) lies on the left and gives the touch
    // point (7.5, 4.33).
    const int side = LINE_2P(p, CPoint3d(circle.center.x, circle.center.y, p.z)).Side(CursorOf(view));
    CPoint3d touch;
    if (TangentFromPointToCircle(p, circle, side, touch) == 0) {
        if (!AddLine(doc, p, touch, "Касательная Окр.", false)) return;
        doc->ClearViewTemporaries();
    }
    // Asks for the next point, also after a point that allows no tangent, for which the message
    // has already been shown.
    DrawTangentFromPoint(1, doc, nullptr);
}

void DrawTangentToCircles(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    TwoCircles& s = g_TwoCircles;
    if (flag & 0xFFFF) {
        s.state = 1;
        return;
    }
    auto* v3 = static_cast<CView3d*>(view);
    if (s.state == 1) {
        s.first = CSelectPrim();
        if (!v3 || doc->PickRadius(v3, &s.first, kCircleMask) != 0 || s.first.ID == 0) {
            doc->end_scan();
            return;
        }
        s.cursor = CursorOf(view);
        s.state = 2;
        SetStatusTextId(IDS_SECOND_CIRCLE);
        return;
    }
    doc->end_scan();
    // The first pick is used up from here on: if the second fails, the user has to begin with the
    // first circle again.
    s.state = 1;
    CSelectPrim second;
    if (!v3 || doc->PickRadius(v3, &second, kCircleMask) != 0 || second.ID == 0) return;
    const CPoint3d cursor2 = CursorOf(view);
    CIRCLE_2D c1, c2;
    if (!CircleOfPrim(doc, s.first, c1) || !CircleOfPrim(doc, second, c2)) return;
    // Both clicks are measured against one directed line, first centre to second. With centres (0,
    // 0) and (20, 0), clicks at (0, 5) and (20, 5) give equal sides and an outer tangent; (0, 5)
    // and (20, -5) give a crossing one.
    const LINE_2P centres(CPoint3d(c1.center.x, c1.center.y, 0), CPoint3d(c2.center.x, c2.center.y, 0));
    CPoint3d a, b;
    if (CircleTangentLine(c1, centres.Side(s.cursor), c2, centres.Side(cursor2), a, b) != 0) return;
    if (!AddLine(doc, a, b, "Касательная 2-х Окр.", false)) return;
    doc->MouseInputById(&DrawTangentToCircles, IDS_FIRST_CIRCLE, nullptr);
}

// Lays a line through the circle's centre at the entered angle, shifts it by the radius to either
// side and keeps the one nearer to the click. It runs once per start and does not ask for another
// circle.
void DrawTangentAtAngle(int flag, CVexoDoc* doc, void* view)
{
    if (!doc || (flag & 0xFFFF)) return;
    doc->end_scan();
    CSelectPrim prim;
    if (!view || doc->PickRadius(static_cast<CView3d*>(view), &prim, kCircleMask) != 0 || prim.ID == 0) return;
    // Read before the box opens, so that moving the mouse to the box cannot change which tangent
    // is chosen.
    const CPoint3d cursor = CursorOf(view);
    CAngleBox box(g_TangentAngleText.GetString());
    if (RunModalBox(box) != IDOK) return;
    g_TangentAngleText = box.m_Text;
    const double angle = box.AngleToX();
    CIRCLE_2D circle;
    if (!CircleOfPrim(doc, prim, circle)) return;
    LINE_2P through;
    if (AxisX().LineAtAngle(CPoint3d(circle.center.x, circle.center.y, 0), angle, through) != 0) return;
    LINE_2P plus = through, minus = through;
    plus.Offset(circle.radius);
    minus.Offset(-circle.radius);
    // Both candidates are shifted copies of one line, so their values can be compared directly.
    // For radius 5 at the origin and angle 0 they are y = 5 and y = -5; a click at (3, 4) is 1 and
    // 9 away, so y = 5 is chosen.
    auto distance = [&cursor](const LINE_2P& l) { return std::fabs(l.a * cursor.x + l.b * cursor.y + l.c); };
    // On a tie, as with a click at the centre, the line shifted by the positive radius is taken.
    const LINE_2P& chosen = distance(minus) < distance(plus) ? minus : plus;
    CPoint3d a, b;
    // A tangent outside the visible rectangle has no end points to draw between, so nothing is
    // added and no message appears.
    if (!ClipToView(doc, chosen, a, b)) return;
    AddLine(doc, a, b, FormatString("Угол %s к Прямой", g_TangentAngleText.GetString()), true);
}

// ---- Handlers -------------------------------------------------------------------------------

namespace {

// The handlers give themselves to the document as the last command before they start. Those whose
// first answer comes from the point box call the work function with flag 1; those that begin with
// a click arm it through MouseInputById.
int CmdHorizontal(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdHorizontal);
    DrawHorizontalLine(1, doc, nullptr);
    return 0;
}
int CmdVertical(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdVertical);
    DrawVerticalLine(1, doc, nullptr);
    return 0;
}
int CmdPerpendicular(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdPerpendicular);
    return doc->MouseInputById(&DrawPerpendicularLine, IDS_PICK_LINE, nullptr);
}
int CmdParallel(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdParallel);
    return doc->MouseInputById(&DrawParallelThroughPoint, IDS_PICK_LINE, nullptr);
}
int CmdAtAngle(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdAtAngle);
    DrawLineAtAngle(1, doc, nullptr);
    return 0;
}
int CmdAtDistance(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdAtDistance);
    return doc->MouseInputById(&DrawParallelAtDistance, IDS_PICK_LINE, nullptr);
}
int CmdTangentFromPoint(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdTangentFromPoint);
    DrawTangentFromPoint(1, doc, nullptr);
    return 0;
}
int CmdTangentToCircles(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdTangentToCircles);
    return doc->MouseInputById(&DrawTangentToCircles, IDS_FIRST_CIRCLE, nullptr);
}
int CmdTangentAtAngle(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdTangentAtAngle);
    return doc->MouseInputById(&DrawTangentAtAngle, IDS_PICK_CIRCLE, nullptr);
}

}  // namespace

void RegisterConstructionLineCommands(CVexoDoc* doc)
{
    // The horizontal line's id stands for the whole set: if it is present, the commands count as
    // registered and a repeated call changes nothing.
    if (!doc || doc->HasCommand(cmd::kHorizontalLine)) return;
    const struct {
        UINT id;
        int (*handler)(CVexoDoc*);
    } commands[] = {
        {cmd::kHorizontalLine, &CmdHorizontal},
        {cmd::kVerticalLine, &CmdVertical},
        {cmd::kPerpendicularLine, &CmdPerpendicular},
        {cmd::kParallelThroughPoint, &CmdParallel},
        {cmd::kLineAtAngle, &CmdAtAngle},
        {cmd::kParallelAtDistance, &CmdAtDistance},
        {cmd::kTangentFromPoint, &CmdTangentFromPoint},
        {cmd::kTangentToCircles, &CmdTangentToCircles},
        {cmd::kTangentAtAngle, &CmdTangentAtAngle},
    };
    for (const auto& c : commands) {
        // An id that already has a handler keeps it.
        if (doc->HasCommand(c.id)) continue;
        auto handler = c.handler;
        // The closure copies both pointers, so it does not depend on the local table. It uses doc
        // without owning it, and the handler's result is dropped.
        doc->OnCommand(c.id, [doc, handler] { handler(doc); });
    }
}
