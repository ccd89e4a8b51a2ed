/*
 * Draws circles, ellipses, conics and cubic splines from points, picks and typed sizes, and turns
 * existing curves into splines. A command handler starts a work function that is called again for
 * later input: a non-zero low word in its flag means start afresh, zero means the awaited point or
 * click has come. Progress between calls lives in the globals below, one set per command and
 * shared by all documents. A finished figure goes into the document first and is recorded for undo
 * after that, and a refused one is deleted here. Most work functions then start themselves again.
 */
#include "app/curves/CircleCommands.h"

#include "app/boxes/BoxInput.h"
#include "app/boxes/DirectionBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/PointBox.h"
#include "app/boxes/RectangleBox.h"
#include "app/boxes/ValueBoxes.h"
#include "curves/figures/circle3d.h"
#include "curves/figures/conic.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/curve_dialogs.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "document/pick_view.h"
#include "document/radiusdata.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/line2p.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr UINT IDS_CONIC_A = 227;         // "Введите, пожалуйста точку А."
constexpr UINT IDS_CONIC_B = 228;         // "Введите, пожалуйста точку Б."
constexpr UINT IDS_CONIC_C = 229;         // "Введите, пожалуйста точку С."
constexpr UINT IDS_ANCHOR = 178;          // "Введите пожалуйста Точку привязки."
constexpr UINT IDS_FIRST_CIRCLE = 180;    // "Укажите 1-ю окружность, пожалуйста."
constexpr UINT IDS_SECOND_CIRCLE = 181;   // "Укажите 2-ю Окружность, пожалуйста."
constexpr UINT IDS_CIRCLE = 179;          // "Укажите Окружность, пожалуйста."
constexpr UINT IDS_LINE = 187;            // "Укажите Прямую, пожалуйста"
constexpr UINT IDS_FIRST_LINE = 269;      // "Укажите 1-ю Прямую, пожалуйста."
constexpr UINT IDS_SECOND_LINE = 270;     // "Укажите 2-ю Прямую, пожалуйста."
constexpr UINT IDS_SECOND_LINE_AT = 175;  // "Введите, пожалуйста 2-ю прямую."
constexpr UINT IDS_NO_RADIUS = 292;       // "Радиус не найден!"
constexpr UINT IDS_POINT = 172;           // "Введите пожалуйста Точку"
constexpr UINT IDS_PICK_POLYLINE = 209;   // "Укажите Ломаную, пожалуйста."
constexpr DWORD kRadiusMask = MASK_PICK;
constexpr DWORD kLineMask = MASK_ALL_BUT_21;
constexpr COLORREF kArrowColour = 0x00FFFF;

// The result can be null, so callers test it before reading the cursor or the key flags.
CPickView* Picker(void* view) { return GetInteractionHooks().GetPicker(static_cast<CView3d*>(view)); }

// Points given one after another through the 2D point box.
struct PointSteps {
    // How many points have been asked for, which is also the index of the next one to ask for.
    int step = 1;
    // A point box gets the address of an entry here and the value is read in a later call, so the
    // storage must outlive the function that asked.
    CPoint3d points[3];
};

PointSteps g_By3Points;
PointSteps g_ByCentre;
PointSteps g_Conic;
CPoint3d g_EllipseAnchor;
// The last accepted answers of the size box, offered again when it next opens; Cancel leaves them
// as they were.
CString g_RectText = "10";
int g_RectAnchor = CRectangleBox::ANCHOR_CENTRE;
BOOL g_RectAxisX = 0, g_RectAxisY = 0;

// The last texts typed into each value box of the tangent commands.
CString g_RadiusTwoCircles = "10";
CString g_RadiusTwoLines = "10";
CString g_RadiusAtDistances = "10";
CString g_RadiusCircleAndLine = "10";
CString g_FirstDistance = "10";
CString g_SecondDistance = "10";

// The picks of the first click of the two-pick commands.
struct TwoPicks {
    // 1 while the first pick is awaited, 2 while the second is.
    int step = 1;
    // Kept as an identity rather than a pointer, so the figure is looked up anew when the second
    // click comes.
    CSelectPrim first;
    CPoint3d cursor;
    // Whether the first click fell nearer to the circle's centre than its radius.
    bool inside = false;
    // Folded to 0 or 1 by the two-lines command, but the plain result of Side in the
    // line-and-circle command; the two builders are given different forms.
    int side = 0;
    // The first line as it was at its click. The distances command stores it already moved by the
    // typed distance.
    LINE_2P line;
    CView3d* view = nullptr;
};
TwoPicks g_TwoCircles;
TwoPicks g_TwoLines;
TwoPicks g_AtDistances;
TwoPicks g_CircleAndLine;

// Asks the 2D point box for points[index] with a prompt.
void AskPoint(PointSteps& s, int index, CVexoDoc* doc, WorkFunction self, UINT prompt)
{
    // self is the function to go on with once the point is given, so each work function passes
    // itself.
    ShowPoint2DBox(&s.points[index], doc, self, 1);
    SetStatusTextId(prompt);
}

// A radius typed into the radius box, the text kept for next time; false on
// Cancel.
bool AskRadius(CVexoDoc* doc, CString& text, double& value)
{
    // The text as typed is what is kept, not its value, so an expression comes back unchanged in
    // the next box. On Cancel both text and value stay untouched.
    CRadiusBox box(text.GetString());
    if (RunModalBox(box) != IDOK) return false;
    text = box.m_Text;
    value = EvalTypedValue(doc, text.GetString());
    return true;
}

// A circle, arc or fillet under the cursor; false (status 292) when none.
bool PickedCircle(CVexoDoc* doc, CView3d* view, CSelectPrim& prim)
{
    // A zero result with an ID of 0 still counts as a miss.
    if (doc->PickRadius(view, &prim, kRadiusMask) != 0 || prim.ID == 0) {
        SetStatusTextId(IDS_NO_RADIUS);
        return false;
    }
    return true;
}

// Reads the centre and radius from the document at the time of the call, so a stored pick gives
// the figure's present size. Failure shows a message box, and out is then left unset.
bool RadiusOfPrim(CVexoDoc* doc, const CSelectPrim& prim, CIRCLE_2D& out)
{
    CRadiusData data;
    if (prim.ID == 0 || doc->GetRadiusOfPrim(&prim, &data) != 0) {
        ErrorBox("Base radius not found!");
        return false;
    }
    InitCircleRecord(out, data.m_Center, data.m_Radius);
    return true;
}

// The picked line under the cursor as a plan segment; false when none.
bool PickedLine(CVexoDoc* doc, CView3d* view, CSelectPrim& prim, LINE_2P& out)
{
    CPoint3d a, b;
    // The order matters: GetLine needs the pick that PickLine has just filled in. On failure out
    // keeps its old value.
    if (!view || doc->PickLine(view, &prim, kLineMask) != 0 || doc->GetLine(&prim, a, b) != 0) return false;
    out = LINE_2P(a, b);
    return true;
}

CPoint3d CursorOf(void* view)
{
    // Without a picker the cursor counts as a default point.
    CPickView* picker = Picker(view);
    return picker ? picker->GetCursorPoint() : CPoint3d();
}

}  // namespace

// Gives the two-circles text; the other radius boxes keep texts of their own. The pointer belongs
// to the global string, so it must not be held across a later radius box.
const char* CircleRadiusText() { return g_RadiusTwoCircles.GetString(); }

// Takes ownership in every case where a document is given. A null figure is simply refused, so
// callers can pass the result of a non-throwing new without testing it. The undo record is written
// after the document has accepted the figure, so a refusal leaves no trace.
bool AddBuiltFigure(CVexoDoc* doc, CFigure* figure)
{
    if (!doc || !figure) return false;
    if (doc->AddFigure(figure, 1) != 0) {
        delete figure;
        return false;
    }
    doc->WriteUndo(figure, UNDO_ADDED);
    doc->RedrawActiveView();
    return true;
}

// ---- Circle through three points, circle by centre, conic ------------------

void DrawCircleBy3Points(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    PointSteps& s = g_By3Points;
    // The low word alone decides; a restart drops the points given so far.
    if (flag & 0xFFFF) {
        s.step = 1;
        AskPoint(s, 0, doc, &DrawCircleBy3Points, IDS_POINT);
        return;
    }
    // With step 1 the first point is in and points[1] is asked for; with step 2 points[1] is in
    // and points[2] is asked for; step 3 falls through to the building.
    if (s.step < 3) {
        AskPoint(s, s.step, doc, &DrawCircleBy3Points, IDS_POINT);
        ++s.step;
        return;
    }
    auto* circle = new (std::nothrow) CCircle3D(s.points[0], s.points[1], s.points[2]);
    // The result is not looked at: after a refused circle the command still starts again.
    AddBuiltFigure(doc, circle);
    doc->ClearViewTemporaries();
    // The non-zero flag resets the step and puts the box back on points[0].
    DrawCircleBy3Points(1, doc, nullptr);
}

void DrawCircleByCentre(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    PointSteps& s = g_ByCentre;
    if (flag & 0xFFFF) {
        s.step = 1;
        AskPoint(s, 0, doc, &DrawCircleByCentre, IDS_POINT);
        return;
    }
    // One point fewer than the three-point circle: step 1 asks for points[1], step 2 means that
    // both are in.
    if (s.step < 2) {
        AskPoint(s, 1, doc, &DrawCircleByCentre, IDS_POINT);
        ++s.step;
        return;
    }
    auto* circle = new (std::nothrow) CCircle3D(s.points[0], s.points[1]);
    AddBuiltFigure(doc, circle);
    doc->ClearViewTemporaries();
    DrawCircleByCentre(1, doc, nullptr);
}

void DrawConicBy3Points(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    PointSteps& s = g_Conic;
    // Indexed like the points, so a prompt always belongs to the entry being filled.
    static constexpr UINT kPrompts[3] = {IDS_CONIC_A, IDS_CONIC_B, IDS_CONIC_C};
    if (flag & 0xFFFF) {
        s.step = 1;
        AskPoint(s, 0, doc, &DrawConicBy3Points, kPrompts[0]);
        return;
    }
    if (s.step < 3) {
        AskPoint(s, s.step, doc, &DrawConicBy3Points, kPrompts[s.step]);
        ++s.step;
        return;
    }
    auto* conic = new (std::nothrow) CConic(s.points[0], s.points[1], s.points[2], 0.5);
    // Unlike the circle commands, a refused conic ends the command, so the point box and the input
    // scan have to be closed here.
    if (!AddBuiltFigure(doc, conic)) {
        CancelPoint2DBox();
        doc->end_scan();
        return;
    }
    doc->ClearViewTemporaries();
    DrawConicBy3Points(1, doc, nullptr);
}

// ---- Cubic spline through points ----------------------------------------------

namespace {
// The spline being drawn by identity (an undo between two points may
// delete it), and the point buffer the box fills.
struct SplineSteps {
    // 1 while the first point is awaited, 2 while the second is, 3 once a spline has been put into
    // the document.
    int step = 1;
    CSelectPrim building;
    // Held apart from current, which is overwritten by each later point, because a spline that has
    // to be begun again starts from here.
    CPoint3d first;
    CPoint3d current;
};
SplineSteps g_Spline;

void RedrawFirstView(CVexoDoc* doc)
{
    // Does nothing when the document has no view or the view has no picker.
    if (CView3d* view = doc->GetView3d())
        if (CPickView* picker = GetInteractionHooks().GetPicker(view)) picker->Redraw();
}
}  // namespace

// The first two points make the spline and every later one is added to it in place. When a point
// cannot be added, a message is shown as long as the node count is below kMaxNodes - 1; beyond
// that no text is set here. Either way the box opens again for another point.
void DrawSplineByPoints(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    SplineSteps& s = g_Spline;
    if (flag & 0xFFFF) {
        s.step = 1;
        // Forgets the spline drawn before without touching it in the document, so the new points
        // begin another figure.
        s.building = CSelectPrim();
        ShowPoint3dBox(&s.first, doc, &DrawSplineByPoints);
        return;
    }
    if (s.step == 1) {
        s.step = 2;
        ShowPoint3dBox(&s.current, doc, &DrawSplineByPoints);
        return;
    }
    // Looked up afresh for each point, since a pointer kept from the last call could refer to a
    // deleted figure. An empty identity gives null without asking the document.
    auto* known = dynamic_cast<CCubSpline*>(s.building.ID ? doc->GetFigure(s.building.PartID, s.building.ID) : nullptr);
    // Also taken when the spline has vanished meanwhile. After points P1, P2 and P3 and an undo
    // that removes the figure, a new point P4 begins a spline from P1 to P4.
    if (s.step == 2 || !known) {
        const CPoint3d two[2] = {s.first, s.current};
        auto* spline = new (std::nothrow) CCubSpline(two, 2);
        // A node count other than 2 means the constructor did not take the points. The figure is
        // still owned here until AddFigure returns 0, hence the delete below.
        if (!spline || spline->NodeCount() != 2 || doc->AddFigure(spline, 0) != 0) {
            delete spline;
            doc->end_scan();
            return;
        }
        // The one undo record this function writes; later points just mark the document as
        // changed.
        doc->WriteUndo(spline, UNDO_ADDED);
        s.building.SetFigure(spline);
        s.step = 3;
    } else if (known->AddPoint(s.current, true) == 0) {
        doc->SetModifiedFlag();
    } else if (known->NodeCount() < CCubSpline::kMaxNodes - 1) {
        // The point is kept; the curve through it could not be fitted.
        SetStatusText("Сплайн не строится через эти точки.");
    }
    RedrawFirstView(doc);
    // The same buffer is filled again, which is why the point must have been used by now.
    ShowPoint3dBox(&s.current, doc, &DrawSplineByPoints);
}

// ---- Polylines to splines -----------------------------------------------------

int PolylinesToSplines(CVexoDoc* doc, const std::vector<CFigure*>& figures)
{
    if (!doc) return 0;
    int replaced = 0;
    for (CFigure* f : figures) {
        auto* polyline = dynamic_cast<CLineFig*>(f);
        // Figures of other kinds in the list are passed over and not counted.
        if (!polyline) continue;
        CLine* points = polyline;
        // Done before the vertices are read, so points closer than the limit do not become
        // separate spline nodes.
        points->RemoveShortSegments(0.01);
        std::vector<CPoint3d> vertices;
        for (int i = 0; i < points->np(); ++i) vertices.push_back(*points->GetPoint(i));
        auto* spline = new (std::nothrow) CCubSpline(vertices.data(), static_cast<int>(vertices.size()));
        // Too many vertices leave an empty figure (the refusal was shown):
        // the polyline stays.
        if (!spline || spline->NodeCount() < 2 || doc->AddFigure(spline, 1) != 0) {
            // The polylines converted before this one stay converted and are still closed as one
            // undo step below.
            delete spline;
            break;
        }
        // Layer and colour are copied while the polyline is still there to read.
        spline->m_Layer = polyline->m_Layer;
        spline->SetColor(polyline->CFigure::m_Color);
        polyline->Unhighlight();
        // By now the spline is in the document, so a refusal can never cost the polyline. The
        // deletion is recorded before the figure is taken out.
        doc->UndoCollectDeleted(polyline);
        doc->RemoveFigure(polyline);
        doc->UndoCollectAdded(spline);
        ++replaced;
    }
    // With nothing replaced nothing was collected, so there is no group to close.
    if (replaced > 0) doc->EndUndoGroup();
    return replaced;
}

void WorkToSpline(int flag, CVexoDoc* doc, void* view)
{
    // Each click is complete in itself, so a restart call has no state to reset.
    if ((flag & 0xFFFF) || !doc || !view) return;
    // The input ends before the pick, so a miss or a refusal below ends the command; another click
    // is asked for at the very end.
    doc->end_scan();
    // Polylines, circles, cubic splines, conics and sketches.
    constexpr DWORD kCurveMask = 124;
    CFigure* picked = doc->PickFigure(static_cast<CView3d*>(view), kCurveMask);
    auto* curve = dynamic_cast<CContour*>(picked);
    if (!curve) return;
    CPickView* picker = Picker(view);
    // With Ctrl the source stays and the command ends.
    const bool keep = picker && (picker->m_DownFlags & MK_CONTROL);
    // A plain click on a polyline shares the code used for a selection, including its undo group.
    // Other curves, and polylines picked with Ctrl, are handled below.
    if (dynamic_cast<CLineFig*>(curve) && !keep) {
        if (PolylinesToSplines(doc, {picked}) == 0) return;
    } else {
        CCubSpline* spline = nullptr;
        if (auto* polyline = dynamic_cast<CLineFig*>(curve)) {
            // Through the vertices, as without Ctrl; the source is not touched.
            CLine points(*static_cast<CLine*>(polyline));
            // Works on the local copy, so the source keeps its short segments.
            points.RemoveShortSegments(0.01);
            std::vector<CPoint3d> vertices;
            for (int i = 0; i < points.np(); ++i) vertices.push_back(*points.GetPoint(i));
            spline = new (std::nothrow) CCubSpline(vertices.data(), static_cast<int>(vertices.size()));
        } else {
            // Other contours make the spline themselves. The result belongs to this function until
            // the document accepts it, and may be null.
            spline = curve->ToCubSpline();
        }
        if (!spline || spline->NodeCount() < 2 || doc->AddFigure(spline, 1) != 0) {
            delete spline;
            return;
        }
        spline->m_Layer = picked->m_Layer;
        doc->UndoCollectAdded(spline);
        // Without Ctrl the removal joins the addition in one undo group, so a single undo brings
        // the source back and takes the spline away.
        if (!keep) {
            picked->Unhighlight();
            doc->UndoCollectDeleted(picked);
            doc->RemoveFigure(picked);
        }
        doc->EndUndoGroup();
    }
    doc->RedrawActiveView();
    if (!keep) doc->MouseInputById(&WorkToSpline, IDS_PICK_POLYLINE, nullptr);
}

// ---- Circle or ellipse of typed sizes ------------------------------------------

void DrawCircleOrEllipse(int flag, CVexoDoc* doc, void*)
{
    if (!doc) return;
    // The first call asks for the anchor point; the next, with the anchor filled in, asks for the
    // sizes and builds.
    if (flag & 0xFFFF) {
        ShowPoint2DBox(&g_EllipseAnchor, doc, &DrawCircleOrEllipse, 1);
        SetStatusTextId(IDS_ANCHOR);
        return;
    }
    // The point box and the input scan are closed before the modal box opens, so Cancel there
    // needs no further tidying.
    CancelPoint2DBox();
    doc->end_scan();
    CRectangleBox box(g_RectText.GetString(), g_RectAnchor);
    box.m_AxisX = g_RectAxisX;
    box.m_AxisY = g_RectAxisY;
    if (RunModalBox(box) != IDOK) return;
    // Stored before the sizes are read, so a text that cannot be read is still offered for
    // correction next time.
    g_RectText = box.m_Text;
    g_RectAnchor = box.m_Anchor;
    g_RectAxisX = box.m_AxisX;
    g_RectAxisY = box.m_AxisY;
    double a = 0, b = 0;
    if (!box.ReadSides(doc, " ", a, b)) return;
    const CPoint3d c = g_EllipseAnchor;
    std::vector<CFigure*> built;
    CFigure* shape = nullptr;
    // Equal sides give a true circle: sides of 20 and 20 make a radius of 10.
    if (a == b) {
        shape = new (std::nothrow) CCircle3D(c, a / 2);
    } else {
        // Without the spline figure the ellipse is a closed polyline through
        // its points at the modelling tolerance.
        CIRCLE_2D unit;
        // Starts from a circle whose diameter is the x side; the y side comes in through the
        // stretch below.
        InitCircleRecord(unit, c, a / 2);
        std::vector<CPoint3d> pts(CCircle3D::kMaxSamples);
        const int n = unit.SamplePoints(CurveModelTolerance() / 5, pts.data());
        // Stretches heights about the centre by b / a. With sides 40 and 20 the top point lies 20
        // above the centre and comes down to 10. A zero a would divide by zero, so the factor is
        // then 0.
        for (int i = 0; i < n; ++i) pts[i].y = c.y + (pts[i].y - c.y) * (a != 0 ? b / a : 0);
        for (int i = 0; i < n; ++i) pts[i].z = c.z;
        // A polyline needs two points; with fewer the shape stays null and the message below is
        // shown.
        auto* ellipse = n >= 2 ? new (std::nothrow) CLineFig(pts.data(), n) : nullptr;
        if (ellipse) ellipse->m_Name = "Эллипс";
        shape = ellipse;
    }
    if (!shape) {
        ErrorBoxId(323);
        return;
    }
    if (doc->AddFigure(shape, 1) != 0) {
        delete shape;
        return;
    }
    // Collected rather than written at once, so that the shape and its axes make one undo step.
    doc->UndoCollectAdded(shape);
    built.push_back(shape);
    const WORD centre = LineTypeByName("CENTER");
    // Draws an axis from the centre over the full side and then slides it back by half. With a
    // side of 40 it runs from 0 to 40 and ends up from -20 to 20. An axis that cannot be made or
    // added is left out, while the shape stays.
    auto addAxis = [&](const CPoint3d& end, const CPoint3d& along, double by) {
        auto* axis = new (std::nothrow) CLineFig(c, end);
        if (!axis) return;
        axis->Move(along, by);
        axis->SetLineStyle(centre);
        if (doc->AddFigure(axis) != 0) {
            delete axis;
            return;
        }
        doc->UndoCollectAdded(axis);
        built.push_back(axis);
    };
    if (box.m_AxisX) addAxis(c + CPoint3d(a, 0, 0), CPoint3d(1, 0, 0), -a / 2);
    if (box.m_AxisY) addAxis(c + CPoint3d(0, b, 0), CPoint3d(0, 1, 0), -b / 2);
    // Everything is built round the anchor first. For a corner anchor the shape and its axes then
    // move together by half the sides: sides of 40 and 20 shift them by 20 and 10, which puts the
    // anchor at the corner with the smallest x and y.
    if (box.m_Anchor == CRectangleBox::ANCHOR_CORNER)
        for (CFigure* f : built) f->MoveTo(c, c + CPoint3d(a / 2, b / 2, 0));
    doc->WriteUndoCollected();
    doc->RedrawActiveView();
    doc->ClearViewTemporaries();
    DrawCircleOrEllipse(1, doc, nullptr);
}

// ---- Tangent to two circles ---------------------------------------------------

void DrawCircleTangentToCircles(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    TwoPicks& s = g_TwoCircles;
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    auto* v3 = static_cast<CView3d*>(view);
    const CPoint3d cursor = CursorOf(view);
    if (s.step == 1) {
        s.step = 2;
        s.first = CSelectPrim();
        CIRCLE_2D c1;
        if (!PickedCircle(doc, v3, s.first)) return;
        if (!RadiusOfPrim(doc, s.first, c1)) return;
        // Tells on which side of the circumference the click fell, which chooses how the new
        // circle touches this one. For a radius of 10, a click 9.8 from the centre is inside and
        // one 10.2 away is outside.
        s.inside = Distance3d(cursor, c1.center) < c1.radius;
        SetStatusTextId(IDS_SECOND_CIRCLE);
        return;
    }
    doc->end_scan();
    CIRCLE_2D c1, c2;
    // The first circle is read again from its stored identity, so a change made between the clicks
    // is taken into account.
    if (!RadiusOfPrim(doc, s.first, c1)) return;
    CSelectPrim second;
    if (!PickedCircle(doc, v3, second) || !RadiusOfPrim(doc, second, c2)) return;
    const bool inside2 = Distance3d(cursor, c2.center) < c2.radius;
    // Heights are dropped, as the sides are judged in plan.
    const LINE_2P axis(CPoint3d(c1.center.x, c1.center.y, 0), CPoint3d(c2.center.x, c2.center.y, 0));
    // Two circles of the same radius can mirror each other across the line of centres; the side of
    // the second click tells which is wanted.
    const int side = axis.Side(cursor);
    double x = 0;
    if (!AskRadius(doc, g_RadiusTwoCircles, x)) return;
    CCircle3D* circle = CircleTangentToTwoCircles(c1, c2, s.inside, inside2, side, x);
    // No circle of that radius, or a refusal by the document, ends the command instead of asking
    // for a new first circle.
    if (!circle || !AddBuiltFigure(doc, circle)) return;
    doc->MouseInputById(&DrawCircleTangentToCircles, IDS_FIRST_CIRCLE, nullptr);
}

// ---- Tangent to two lines --------------------------------------------------------

void DrawCircleTangentToLines(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    TwoPicks& s = g_TwoLines;
    if (flag & 0xFFFF) {
        s.step = 1;
        s.view = static_cast<CView3d*>(view);
        return;
    }
    auto* v3 = static_cast<CView3d*>(view);
    const CPoint3d cursor = CursorOf(view);
    if (s.step == 1) {
        s.first = CSelectPrim();
        // A miss ends the command; the step moves on only after a line has been found.
        if (!PickedLine(doc, v3, s.first, s.line)) {
            doc->end_scan();
            return;
        }
        s.step = 2;
        s.side = s.line.Side(cursor) == 0 ? 0 : 1;
        SetStatusTextId(IDS_SECOND_LINE);
        return;
    }
    doc->end_scan();
    CSelectPrim second;
    LINE_2P l2;
    if (!PickedLine(doc, v3, second, l2)) return;
    // Together with the side kept from the first click this names one of the four corners between
    // two crossing lines, where the circle is to lie.
    const int side2 = l2.Side(cursor) == 0 ? 0 : 1;
    double x = 0;
    if (!AskRadius(doc, g_RadiusTwoLines, x)) return;
    CCircle3D* circle = CircleTangentToTwoLines(s.line, l2, s.side, side2, x);
    if (!circle || !AddBuiltFigure(doc, circle)) return;
    doc->MouseInputById(&DrawCircleTangentToLines, IDS_FIRST_LINE, nullptr);
}

// ---- At distances from two lines ---------------------------------------------

namespace {
// The line moved by a typed distance towards the cursor's side; false on
// Cancel.
bool OffsetTowardsCursor(CVexoDoc* doc, CView3d* view, const LINE_2P& line, const CPoint3d& cursor, CString& text,
                         LINE_2P& out)
{
    // The same side serves both the arrow and the sign of the offset, so the arrow shows where a
    // positive distance will lead.
    const int side = line.Side(cursor) == 0 ? 0 : 1;
    CView3d* live = LiveView3d(view);
    if (live) {
        // The line's own coefficients a and b give its normal in plan.
        const CPoint3d normal(line.a, line.b, 0);
        live->AddDirectionArrow(line.mid, side ? normal : -normal, kArrowColour);
    }
    CDistBox box(text.GetString());
    const INT_PTR result = box.DoModal();
    // Comes before the result is tested, so the arrow goes on Cancel too.
    if (live) live->ClearTemporaries();
    if (result != IDOK) return false;
    text = box.m_Text;
    const double d = EvalTypedValue(doc, text.GetString());
    out = line;
    // On side 1 a typed 10 offsets by 10, on side 0 by -10, both towards the cursor; a negative
    // distance moves the line away from it.
    out.Offset(side ? d : -d);
    return true;
}
}  // namespace

void DrawCircleAtDistances(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    TwoPicks& s = g_AtDistances;
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    auto* v3 = static_cast<CView3d*>(view);
    const CPoint3d cursor = CursorOf(view);
    if (s.step == 1) {
        LINE_2P picked;
        s.first = CSelectPrim();
        if (!PickedLine(doc, v3, s.first, picked)) {
            doc->end_scan();
            return;
        }
        // The moved line goes straight into the state, so the second click needs nothing more from
        // the first.
        if (!OffsetTowardsCursor(doc, v3, picked, cursor, g_FirstDistance, s.line)) {
            doc->ClearViewTemporaries();
            doc->end_scan();
            return;
        }
        s.step = 2;
        SetStatusTextId(IDS_SECOND_LINE_AT);
        return;
    }
    doc->end_scan();
    CSelectPrim second;
    LINE_2P l2;
    if (!PickedLine(doc, v3, second, l2)) return;
    // halfLength is doubled to test the full length of the second line.
    if (l2.halfLength * 2 < 0.0003) {
        ErrorBoxId(365);
        return;
    }
    LINE_2P moved;
    if (!OffsetTowardsCursor(doc, v3, l2, cursor, g_SecondDistance, moved)) return;
    CPoint3d centre;
    // The centre lies where the two moved lines cross. With the axes as lines, distances 10 from
    // the y axis and 5 from the x axis and clicks on the positive sides, it is (10, 5). Lines
    // without a crossing end the command.
    if (s.line.IntersectLines(moved, centre) != 0) return;
    double x = 0;
    if (!AskRadius(doc, g_RadiusAtDistances, x)) return;
    if (!AddBuiltFigure(doc, new (std::nothrow) CCircle3D(centre, x))) return;
    doc->MouseInputById(&DrawCircleAtDistances, IDS_FIRST_LINE, nullptr);
}

// ---- Tangent to a line and a circle ----------------------------------------------

void DrawCircleTangentToCircleAndLine(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    TwoPicks& s = g_CircleAndLine;
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    auto* v3 = static_cast<CView3d*>(view);
    const CPoint3d cursor = CursorOf(view);
    if (s.step == 1) {
        s.first = CSelectPrim();
        if (!PickedLine(doc, v3, s.first, s.line)) {
            doc->end_scan();
            return;
        }
        s.step = 2;
        // Kept exactly as Side returns it, unlike in the two-lines command.
        s.side = s.line.Side(cursor);
        SetStatusTextId(IDS_CIRCLE);
        return;
    }
    doc->end_scan();
    CSelectPrim picked;
    CIRCLE_2D c;
    if (!PickedCircle(doc, v3, picked) || !RadiusOfPrim(doc, picked, c)) return;
    double x = 0;
    if (!AskRadius(doc, g_RadiusCircleAndLine, x)) return;
    // When no such circle exists nothing is added, yet the command still goes on to ask for a new
    // line, which the other tangent commands do not.
    if (CCircle3D* circle = CircleTangentToLineAndCircle(s.line, s.side, c, x, cursor)) AddBuiltFigure(doc, circle);
    doc->RedrawActiveView();
    doc->MouseInputById(&DrawCircleTangentToCircleAndLine, IDS_LINE, nullptr);
}

// ---- Handlers ------------------------------------------------------------------------

namespace {

int CmdBy3Points(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdBy3Points);
    DrawCircleBy3Points(1, doc, nullptr);
    return 0;
}
int CmdByCentre(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdByCentre);
    DrawCircleByCentre(1, doc, nullptr);
    return 0;
}
int CmdConic(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdConic);
    DrawConicBy3Points(1, doc, nullptr);
    return 0;
}
int CmdSpline(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdSpline);
    DrawSplineByPoints(1, doc, nullptr);
    return 0;
}
int CmdToSpline(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdToSpline);
    std::vector<CFigure*> selected;
    // Copied into a separate list, so converting does not walk the selection while figures are
    // being removed.
    doc->GetSelectedFigures(selected);
    // With nothing selected the command turns into picking curves one by one.
    if (selected.empty()) return doc->MouseInputById(&WorkToSpline, IDS_PICK_POLYLINE, nullptr);
    doc->m_Selection.CloseWindow();
    PolylinesToSplines(doc, selected);
    doc->FreeSelected();
    doc->RedrawActiveView();
    return 0;
}
int CmdCircleOrEllipse(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdCircleOrEllipse);
    DrawCircleOrEllipse(1, doc, nullptr);
    return 0;
}
int CmdTangentToCircles(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdTangentToCircles);
    return doc->MouseInputById(&DrawCircleTangentToCircles, IDS_FIRST_CIRCLE, nullptr);
}
int CmdTangentToLines(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdTangentToLines);
    return doc->MouseInputById(&DrawCircleTangentToLines, IDS_FIRST_LINE, nullptr);
}
int CmdAtDistances(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdAtDistances);
    return doc->MouseInputById(&DrawCircleAtDistances, IDS_FIRST_LINE, nullptr);
}
int CmdTangentToCircleAndLine(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdTangentToCircleAndLine);
    return doc->MouseInputById(&DrawCircleTangentToCircleAndLine, IDS_LINE, nullptr);
}

}  // namespace

void RegisterCircleCommands(CVexoDoc* doc)
{
    // The first command stands for the whole table: if it is there, the others are taken as
    // registered too.
    if (!doc || doc->HasCommand(cmd::kCircleBy3Points)) return;
    const struct {
        UINT id;
        int (*handler)(CVexoDoc*);
    } commands[] = {
        {cmd::kCircleBy3Points, &CmdBy3Points},
        {cmd::kCircleByCentre, &CmdByCentre},
        {cmd::kCircleTangentToCircles, &CmdTangentToCircles},
        {cmd::kCircleTangentToLines, &CmdTangentToLines},
        {cmd::kCircleAtDistances, &CmdAtDistances},
        {cmd::kCircleTangentToCircleAndLine, &CmdTangentToCircleAndLine},
        {cmd::kCircleOrEllipse, &CmdCircleOrEllipse},
        {cmd::kConicBy3Points, &CmdConic},
        {cmd::kSplineByPoints, &CmdSpline},
        {cmd::kToSpline, &CmdToSpline},
    };
    for (const auto& c : commands) {
        if (doc->HasCommand(c.id)) continue;
        // Copied because the table is local and gone by the time the command runs. The document is
        // captured as a plain pointer, so the handler must not outlive it.
        auto handler = c.handler;
        doc->OnCommand(c.id, [doc, handler] { handler(doc); });
    }
}

void CConicBox::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_PA, m_PA);
    DDX_Text(dx, IDC_PB, m_PB);
    DDX_Text(dx, IDC_PC, m_PC);
    DDX_Text(dx, IDC_F, m_F);
    // The limits apply to texts coming back from the controls, not to those being shown.
    if (!dx->m_bSaveAndValidate) return;
    // An overlong text is cut to its first 60 characters, the factor to 20, rather than rejected.
    for (CString* s : {&m_PA, &m_PB, &m_PC})
        if (s->GetLength() > kMaxPoint) *s = s->Left(kMaxPoint);
    if (m_F.GetLength() > kMaxFactor) m_F = m_F.Left(kMaxFactor);
}

bool CConicBox::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterOnCursor();
    FocusAndSelect(this, IDC_PA);
    // False tells the dialog that the focus was already set, so it is not moved to the default
    // control.
    return false;
}

// Figures that are neither circles nor conics are ignored, and Cancel leaves the figure as it was.
// The texts are handed back to the figure, which interprets them itself.
void EditCurveFigure(CFigure* figure)
{
    if (auto* circle = dynamic_cast<CCircle3D*>(figure)) {
        CRadiusBox box(FormatString("%6.2f", circle->Radius()).GetString());
        if (RunModalBox(box) != IDOK) return;
        circle->SetRadiusText(box.m_Text.GetString());
    } else if (auto* conic = dynamic_cast<CConic*>(figure)) {
        CConicBox box;
        conic->FormatTexts(box.m_PA, box.m_PB, box.m_PC, box.m_F);
        if (RunModalBox(box) != IDOK) return;
        conic->SetFromTexts(box.m_PA.GetString(), box.m_PB.GetString(), box.m_PC.GetString(), box.m_F.GetString());
    }
}

// The figures reach these boxes through the installed function; until this has run,
// EditCurveFigure is not set as their editor.
void InstallCurveDialogRunner() { SetCurveEditor(&EditCurveFigure); }
