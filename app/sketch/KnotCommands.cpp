/*
 * Runs the mouse-driven edits of curve points. A handler near the end installs a work function in
 * the document, which then calls it with a flag and a view. A non-zero low word of the flag is no
 * pick: functions that keep a step go back to step 1, the others return. Simple edits pick a
 * figure and change it through ChangeRecorded; drags and edits with a box keep their progress in
 * g_Move, g_Edit, g_Slide or g_Start between calls. Those states hold the figure as a CFigureRef
 * and look it up again in the document, so a figure that is gone ends the edit.
 */
#include "app/sketch/KnotCommands.h"

#include "app/boxes/LineBox.h"
#include "app/boxes/Point2DBox.h"
#include "app/boxes/ValueBoxes.h"
#include "architecture/sketch_edits.h"
#include "architecture/smartline.h"
#include "curves/figures/conic.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/fillet.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line_knots.h"
#include "curves/pointlist/lineenv.h"
#include "document/pick_view.h"
#include "curves/segments/linkline.h"
#include "document/reports.h"
#include "platform/file.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT IDS_MOVE_KNOT = 111;       // "Двигайте узловую точку пожалуйста."
constexpr UINT IDS_PICK_POINT = 240;      // "Укажите точку курсором мыши, пожалуйста."
constexpr UINT IDS_PICK_PLACE = 276;      // "Укажите на линии место, пожалуйста."
constexpr UINT IDS_PICK_LINE = 176;       // "Укажите Линию, пожалуйста"
constexpr UINT IDS_PICK_FILLET = 188;     // "Укажите Радиус, пожалуйста."
constexpr UINT IDS_PICK_ARC = 278;        // "Укажите Дугу, пожалуйста."
constexpr UINT IDS_PICK_POLYLINE = 209;   // "Укажите Ломаную, пожалуйста."
constexpr UINT IDS_NEW_START = 223;       // "Укажите пожалуйста, новую начальную точку."
constexpr UINT IDS_NOT_CLOSED = 313;      // "Линия не замкнута."
constexpr UINT IDS_Z_NOT_ZERO = 386;      // "Координата Z не равна 0!"

// Figure-type masks: one bit per type, type t at bit t - 1.
constexpr DWORD kPolylines = 4;
// 20 = 16 + 4 sets bits 4 and 2, so the mask lets through types 5 and 3.
constexpr DWORD kPolylinesSplines = 20;
constexpr DWORD kSketches = 64;
constexpr DWORD kPolylinesSketches = 68;
constexpr DWORD kInsertable = 84;
constexpr DWORD kEditable = 116;
// 0x7C sets bits 2 to 6 and 0x2000000 sets bit 25: types 3 to 7 and type 26.
constexpr DWORD kDraggable = 0x200007C;

CView3d* View(void* view) { return static_cast<CView3d*>(view); }
// The answer can be null, so callers test it before use.
CPickView* Picker(void* view) { return GetInteractionHooks().GetPicker(View(view)); }

// Knots of these kinds belong to a rounded corner. WorkMoveNode and WorkEditNode refuse them with
// a message, WorkDeleteNode without one.
bool IsFilletKnot(const CSelectPrim& knot) { return knot.Kind == 12 || knot.Kind == 13; }

// The knot of the figure under the cursor of the view's last press.
bool KnotUnderCursor(CFigure* f, void* view, CSelectPrim& knot)
{
    CPickView* picker = Picker(view);
    if (!f || !picker) return false;
    // Cleared first because callers pass long-lived state such as g_Move.knot, which still holds
    // the knot of the previous pick.
    knot = CSelectPrim();
    return f->PickPointInView(picker->GetCursorViewPoint(), View(view), &knot) < NO_HIT;
}

// Records the figure for undo, runs the change and keeps the step only when
// the change was made (the answer 0).
template <class Change>
int ChangeRecorded(CVexoDoc* doc, CFigure* f, Change change)
{
    // Written before the change, while the figure still has its old shape. The change must not
    // write an undo step of its own, or DropLastUndo would drop that one instead of this.
    doc->WriteUndo(f, UNDO_CHANGED);
    const int r = change();
    if (r != 0) doc->DropLastUndo();
    return r;
}

// The point of the cursor at `pos` with the depth of `p`, in world axes: the
// knot follows the cursor in the plane of the screen through its old place.
CPoint3d CursorAtDepthOf(CPickView* picker, const CPoint3d& p, const int pos[2])
{
    // A perspective view takes the point straight from ClientToWorld; the depth of p counts only
    // in the other views.
    if (picker->IsPerspective()) return picker->ClientToWorld(pos[0], pos[1]);
    const double* m = picker->ViewMatrix();
    // Only x and y are replaced in view axes. A point at (3, 5, 7) there with the cursor at (10,
    // 2) becomes (10, 2, 7) and is then turned back to world axes.
    CPoint3d q = p;
    q.ToViewAxes(m);
    const CPoint3d c = picker->ScreenToViewPoint(pos[0], pos[1]);
    q.x = c.x;
    q.y = c.y;
    q.FromViewAxes(m);
    return q;
}

// Inserts a vertex of the polyline at the foot of the cursor on the segment
// nearest to it on the screen; the index of the new vertex, -1 when none.
int InsertVertexAtCursor(CLineFig* line, void* view)
{
    CPickView* picker = Picker(view);
    if (!line || !picker || line->np() < 2) return -1;
    // The place of the press is used, not the last move, so the vertex goes where the button went
    // down.
    const int* pos = picker->m_DownPos;
    int best = -1;
    double bestDistance = 0, bestT = 0;
    for (int i = 0; i + 1 < line->np(); ++i) {
        CPoint3d a, b;
        // A segment with an end that cannot be projected is passed over; if that happens to all of
        // them, best stays -1.
        if (!picker->Project(*line->GetPoint(i), a) || !picker->Project(*line->GetPoint(i + 1), b)) continue;
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        // Fraction of the way from a to b where the press falls, clamped below to the segment's
        // ends. With a = (0, 0), b = (10, 0) and the press at (4, 3), t = 40 / 100 = 0.4 and the
        // distance is 3. A segment seen end-on has no screen length and takes t = 0.
        double t = len2 > 0 ? ((pos[0] - a.x) * dx + (pos[1] - a.y) * dy) / len2 : 0.0;
        t = std::fmax(0.0, std::fmin(1.0, t));
        const double d = std::hypot(a.x + t * dx - pos[0], a.y + t * dy - pos[1]);
        // The strict comparison keeps the earlier segment when two are equally near.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            bestT = t;
        }
    }
    if (best < 0) return -1;
    const CPoint3d a = *line->GetPoint(best), b = *line->GetPoint(best + 1);
    // The fraction found on the screen is applied to the segment in space: 0.4 on the screen puts
    // the vertex 40% of the way from a to b.
    const CPoint3d p = a + (b - a) * bestT;
    if (line->InsertPointShiftFillets(best, p) != 0) return -1;
    // The vertex is looked up by its position, so callers do not depend on the insertion landing
    // at best + 1.
    return line->FindNearestPoint(p);
}

void RedrawView(CVexoDoc* doc, void* view)
{
    if (CPickView* picker = Picker(view)) picker->Redraw();
    else doc->RedrawActiveView();
}

// ---- Knot drag --------------------------------------------------------------

struct MoveNodeState {
    // 1 while no knot is held, 2 after the press has taken one, 3 once a Shift drag has moved. A
    // move needs at least 2.
    int step = 1;
    // Read only at the press; pressing or letting go of Shift during the drag changes nothing.
    bool shift = false;
    int lock = 0;  // 0 none yet, 1 horizontal, 2 vertical
    CFigureRef figure;
    CSelectPrim knot;
};
MoveNodeState g_Move;

}  // namespace

// Called for the press and then for each move of the same drag, told apart by the view's mode. The
// press picks the knot and records the figure; the moves only shift the knot, so the whole drag
// stays one undo step.
void WorkMoveNode(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    MoveNodeState& s = g_Move;
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    CPickView* picker = Picker(view);
    if (!picker) return;
    if (picker->m_ViewMode != view3d::kModeCommandDrag) {
        // The press that starts the drag.
        s.step = 1;
        s.shift = (picker->m_DownFlags & MK_SHIFT) != 0;
        s.lock = 0;
        CFigure* f = doc->PickFigure(View(view), kDraggable);
        if (!f || !KnotUnderCursor(f, view, s.knot)) {
            doc->end_scan();
            return;
        }
        if (IsFilletKnot(s.knot)) {
            ErrorBox("Point of Fillets!");
            doc->end_scan();
            return;
        }
        s.figure.Set(f);
        s.step = 2;
        // Written here and not in the moves below, which would otherwise leave an undo step for
        // each mouse move.
        doc->WriteUndo(f, UNDO_CHANGED);
        SetStatusTextId(IDS_MOVE_KNOT);
        // RestartMoveNode installs the command again once the drag is over, ready for another
        // knot.
        doc->m_DragEndCallback = &RestartMoveNode;
        return;
    }
    CFigure* f = s.figure.Get(doc);
    CPoint3d p;
    // The knot's place is read afresh on each move, so depth and lock are measured from where the
    // last move left it.
    if (!f || s.step < 2 || f->GetPoint(&s.knot, p) != 0) {
        doc->end_scan();
        return;
    }
    // A copy, since the lock below overwrites one coordinate and the picker's own position must
    // stay as it is.
    int pos[2] = {picker->m_MovePos[0], picker->m_MovePos[1]};
    if (s.shift) {
        CPoint3d q;
        if (picker->Project(p, q)) {
            // The first move decides the axis for the rest of the drag by the larger pixel offset.
            // A cursor 12 across and 5 down from the knot gives 1, horizontal; equal offsets give
            // 2.
            if (s.lock == 0) s.lock = std::fabs(pos[1] - q.y) < std::fabs(pos[0] - q.x) ? 1 : 2;
            if (s.lock == 1) pos[1] = static_cast<int>(std::lround(q.y));
            else pos[0] = static_cast<int>(std::lround(q.x));
        }
        s.step = 3;
    }
    CPoint3d target = CursorAtDepthOf(picker, p, pos);
    if (s.shift && !picker->IsPerspective()) {
        // Rounding the locked coordinate to a pixel would creep: keep the
        // knot's own coordinate along the locked screen axis exactly.
        const double* m = picker->ViewMatrix();
        // A knot seen at row 100.4 has its cursor row rounded to 100, so its y in view axes is
        // copied back from p rather than taken from the target.
        CPoint3d qv = p, tv = target;
        qv.ToViewAxes(m);
        tv.ToViewAxes(m);
        if (s.lock == 1) tv.y = qv.y;
        else tv.x = qv.x;
        tv.FromViewAxes(m);
        target = tv;
    }
    // A move the figure refuses ends the command instead of being tried again at the next cursor
    // position.
    if (f->MoveKnot(&s.knot, target, View(view)) != 0) {
        doc->end_scan();
        return;
    }
    picker->Redraw();
}

void RestartMoveNode(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->MouseMoveById(&WorkMoveNode, IDS_PICK_POINT, nullptr);
}

// ---- Typed knot -----------------------------------------------------------------

namespace {
struct EditNodeState {
    int step = 1;
    CFigureRef figure;
    CSelectPrim knot;
    // ShowPoint2DBox gets the address of this field and WorkEditNode reads it on its second call,
    // so it must outlive the first.
    CPoint3d point;
};
EditNodeState g_Edit;
}  // namespace

// Works in two calls. Step 1 picks the knot and opens the box on its coordinates; step 2 comes
// back from the box and moves the knot to s.point.
void WorkEditNode(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    EditNodeState& s = g_Edit;
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    if (s.step == 1) {
        doc->end_scan();
        CFigure* f = view ? doc->PickFigure(View(view), kEditable) : nullptr;
        if (!f || !KnotUnderCursor(f, view, s.knot)) return;
        if (IsFilletKnot(s.knot)) {
            ErrorBox("Point of Fillets!");
            return;
        }
        if (f->GetPoint(&s.knot, s.point) != 0) return;
        // The box takes a 2D point, so a knot off the plane z = 0 is refused. With a tolerance of
        // 0.01 the limit is 0.005: z = 0.004 passes, z = 0.006 does not.
        if (std::fabs(s.point.z) > CurveModelTolerance() / 2) {
            ErrorBoxId(IDS_Z_NOT_ZERO);
            return;
        }
        s.figure.Set(f);
        // Set before the box is shown, because the box answers by calling this function again.
        s.step = 2;
        ShowPoint2DBox(&s.point, doc, &WorkEditNode, 1);
        return;
    }
    // The point typed or clicked into the box.
    s.step = 1;
    CFigure* f = s.figure.Get(doc);
    if (!f) return;
    const int r = ChangeRecorded(doc, f, [&] { return f->MoveKnot(&s.knot, s.point, doc->GetView3d()); });
    doc->RedrawActiveView();
    // A refused point ends the command; only an accepted one goes on to pick the next knot.
    if (r != 0) return;
    doc->ClearViewTemporaries();
    doc->MouseInputById(&WorkEditNode, IDS_PICK_POINT, nullptr);
}

// ---- Inserting and deleting nodes ---------------------------------------------

void WorkInsertNode(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    CFigure* f = doc->PickFigure(View(view), kInsertable);
    CPickView* picker = Picker(view);
    if (!f || !picker) return;
    const CPoint3d cursor = picker->GetCursorPoint();
    if (auto* spline = dynamic_cast<CCubSpline*>(f)) {
        ChangeRecorded(doc, f, [&] { return spline->InsertPointNear(cursor); });
    } else if (auto* line = dynamic_cast<CLineFig*>(f)) {
        CSelectPrim prim;
        CPoint3d a, b;
        // The segment is picked separately from the figure, and the change and its undo step go to
        // the polyline that owns the segment, not to f.
        if (doc->PickLine(View(view), &prim, kPolylines) != 0 || doc->GetLine(&prim, a, b) != 0) return;
        auto* target = dynamic_cast<CLineFig*>(doc->GetFigureOfPrim(&prim));
        if (!target) return;
        // The foot of the cursor on the segment as seen in the view.
        CPoint3d p = cursor;
        if (!picker->IsPerspective()) {
            const double* m = picker->ViewMatrix();
            CPoint3d av = a, bv = b;
            av.ToViewAxes(m);
            bv.ToViewAxes(m);
            const CPoint3d v = picker->GetCursorViewPoint();
            CPoint3d foot;
            // The plane stands square to the segment and passes through the cursor, so it cuts the
            // line at the cursor's foot. For a segment from (0, 0, 0) to (10, 0, 0) and the cursor
            // at (4, 3) that is (4, 0, 0). Without a cut p stays at the cursor point.
            const CPlane plane(CPoint3d(v.x, v.y, av.z), bv - av);
            if (plane.IntersectLine(av, bv, foot) == 0) {
                foot.FromViewAxes(m);
                p = foot;
            }
        }
        int index = prim.Index;
        // A polyline of 5 points has segments 0 to 3; an index outside that range is replaced by
        // the segment nearest to p in XY.
        if (index < 0 || index + 1 >= target->np()) index = target->NearestSegmentXY(p);
        (void)line;
        ChangeRecorded(doc, target, [&] { return target->InsertPointShiftFillets(index, p); });
    } else if (auto* sketch = dynamic_cast<CSmartLine*>(f)) {
        const int index = SketchPickLink(sketch, picker->GetCursorViewPoint(), View(view));
        // The index goes on unchecked, so SketchSplitLinkAt has to answer non-zero for a link that
        // was not found, or an undo step is kept.
        ChangeRecorded(doc, f, [&] { return SketchSplitLinkAt(sketch, index, cursor); });
    }
    RedrawView(doc, view);
    // Reached after a refused change too, so the user can try again; a click that hits nothing has
    // returned earlier and ended the command.
    doc->MouseInputById(&WorkInsertNode, IDS_PICK_PLACE, nullptr);
}

void WorkDeleteNode(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    CFigure* f = doc->PickFigure(View(view), kPolylinesSplines);
    CSelectPrim knot;
    if (!f || !KnotUnderCursor(f, view, knot)) return;
    if (auto* line = dynamic_cast<CLineFig*>(f)) {
        // The scan was stopped above, so returning here also ends the command.
        if (IsFilletKnot(knot)) return;
        ChangeRecorded(doc, f, [&] { return line->DeletePoint(knot.Index, 1); });
    } else if (auto* spline = dynamic_cast<CCubSpline*>(f)) {
        // A spline's knot is its node (the picked point's index).
        ChangeRecorded(doc, f, [&] { return spline->DeletePoint(knot.Index); });
    }
    RedrawView(doc, view);
    doc->MouseInputById(&WorkDeleteNode, IDS_PICK_POINT, nullptr);
}

// ---- Sliding a node along a line ----------------------------------------------

namespace {
struct SlideState {
    // 1 picks the polyline, 2 waits for the line from the box, 3 waits for the press that starts
    // the drag, 4 drags.
    int step = 1;
    CFigureRef figure;
    int vertex = -1;
    // Point and direction define the line the vertex slides along. The box fills them first; then
    // point is replaced by the new vertex and direction is brought to unit length.
    CPoint3d point{0, 0, 0};
    CPoint3d direction{1, 0, 0};
};
// Shared by WorkSlideNode and WorkSlideNodeOnSegment: the first stores the figure, the second
// takes it from here.
SlideState g_Slide;

// Vertex i of the polyline slides along the line (A, D) to the foot of the
// cursor of the last move.
void SlideStep(CVexoDoc* doc, void* view)
{
    SlideState& s = g_Slide;
    auto* line = dynamic_cast<CLineFig*>(s.figure.Get(doc));
    CPickView* picker = Picker(view);
    if (!line || !picker || s.vertex < 0 || s.vertex >= line->np()) {
        doc->end_scan();
        return;
    }
    const CPoint3d Q = CursorAtDepthOf(picker, *line->GetPoint(s.vertex), picker->m_MovePos);
    CPoint3d foot;
    // The plane through Q square to the direction cuts the line at the foot of Q. With the line
    // along x through the origin and Q = (4, 3, 0), the foot is (4, 0, 0). If there is no cut, the
    // vertex stays where it is for this move.
    if (CPlane(Q, s.direction).IntersectLineDir(s.point, s.direction, foot) != 0) return;
    CSelectPrim knot;
    knot.SetFigure(line);
    // The knot is built from the stored index instead of picked, so the drag keeps hold of its
    // vertex even when the cursor is far from it.
    knot.Kind = 10;
    knot.Index = s.vertex;
    line->MoveKnot(&knot, foot, View(view));
    picker->Redraw();
}
}  // namespace

void WorkSlideNode(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    SlideState& s = g_Slide;
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    CPickView* picker = Picker(view);
    switch (s.step) {
    case 1: {
        auto* line = view ? dynamic_cast<CLineFig*>(doc->PickFigure(View(view), kPolylines)) : nullptr;
        if (!line) {
            doc->end_scan();
            return;
        }
        s.figure.Set(line);
        // A single segment gives the direction itself, so no line is asked for. The figure must
        // already be in the state, as WorkSlideNodeOnSegment reads it there.
        if (line->np() == 2) {
            doc->MouseMoveById(&WorkSlideNodeOnSegment, IDS_MOVE_KNOT, nullptr);
            return;
        }
        // Recorded before the vertex goes in, so the insertion and the drag that follows are
        // undone together.
        doc->WriteUndo(line, UNDO_CHANGED);
        s.vertex = InsertVertexAtCursor(line, view);
        if (s.vertex < 0) {
            doc->DropLastUndo();
            doc->end_scan();
            return;
        }
        s.step = 2;
        RedrawView(doc, view);
        ShowLineBox(&s.point, &s.direction, doc, &WorkSlideNode);
        return;
    }
    case 2: {
        // The line is given: it runs through the new vertex. The next press
        // starts the drag.
        auto* line = dynamic_cast<CLineFig*>(s.figure.Get(doc));
        // The box may hand back a direction of no length, along which nothing can slide.
        if (!line || s.vertex < 0 || s.vertex >= line->np() || s.direction.Normalize() != 0) {
            doc->end_scan();
            return;
        }
        // Only the direction from the box is kept; the point typed there gives way to the vertex.
        s.point = *line->GetPoint(s.vertex);
        s.step = 3;
        // Installed without the start call, which would begin a new slide.
        doc->SetMouseMoveById(&WorkSlideNode, IDS_MOVE_KNOT);
        return;
    }
    // The press only arms the drag; the vertex first moves on the next call, through the default
    // case.
    case 3:
        if (!picker) return;
        s.step = 4;
        doc->m_DragEndCallback = &RestartSlideNode;
        return;
    default:
        SlideStep(doc, view);
    }
}

void WorkSlideNodeOnSegment(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc) return;
    SlideState& s = g_Slide;
    CPickView* picker = Picker(view);
    if (!picker) return;
    // Outside the drag mode this call is the press, which inserts the vertex; later calls skip to
    // SlideStep.
    if (picker->m_ViewMode != view3d::kModeCommandDrag) {
        auto* line = dynamic_cast<CLineFig*>(s.figure.Get(doc));
        if (!line || line->np() < 2) {
            doc->end_scan();
            return;
        }
        doc->WriteUndo(line, UNDO_CHANGED);
        s.direction = *line->GetPoint(1) - *line->GetPoint(0);
        // Coinciding ends give no direction and are turned into -1, so they share the exit that
        // drops the undo step.
        s.vertex = s.direction.Normalize() == 0 ? InsertVertexAtCursor(line, view) : -1;
        if (s.vertex < 0) {
            doc->DropLastUndo();
            doc->end_scan();
            return;
        }
        s.point = *line->GetPoint(s.vertex);
        s.step = 4;
        doc->m_DragEndCallback = &RestartSlideNode;
        return;
    }
    SlideStep(doc, view);
}

void RestartSlideNode(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    // The drag left the step at 4; without the reset the next click would go to SlideStep and move
    // the old vertex instead of picking a polyline.
    g_Slide.step = 1;
    doc->MouseInputById(&WorkSlideNode, IDS_PICK_POINT, nullptr);
}

// ---- Start of a closed line -------------------------------------------------------

namespace {
struct ChangeStartState {
    int step = 1;
    CFigureRef figure;
};
ChangeStartState g_Start;
}  // namespace

// Takes two clicks: the first chooses a closed polyline, the second the place of its new start.
void WorkChangeStart(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    ChangeStartState& s = g_Start;
    if (flag & 0xFFFF) {
        s.step = 1;
        return;
    }
    if (!view) return;
    if (s.step == 1) {
        auto* line = dynamic_cast<CLineFig*>(doc->PickFigure(View(view), kPolylines));
        if (!line) {
            doc->end_scan();
            return;
        }
        // The qualified name calls CLine's own test even if a derived class overrides it.
        if (!line->CLine::IsClosed()) {
            doc->end_scan();
            ErrorBoxId(IDS_NOT_CLOSED);
            return;
        }
        s.figure.Set(line);
        s.step = 2;
        SetStatusTextId(IDS_NEW_START);
        return;
    }
    // Reset before the checks, so whichever way this click ends, the next one picks a polyline.
    s.step = 1;
    auto* line = dynamic_cast<CLineFig*>(s.figure.Get(doc));
    if (!line) {
        doc->end_scan();
        return;
    }
    if (line->GetFilletCount() > 0) {
        // Moving the start would renumber the rounded corners.
        CurveErrorId(376, "Низзя!\nЕсть скругления.");
        doc->MouseInputById(&WorkChangeStart, IDS_PICK_POLYLINE, nullptr);
        return;
    }
    CPoint3d start;
    // Inserting the vertex and moving the start to it form one undo step. The variable start is
    // filled only when the insertion works, and it is read below only when r is 0.
    const int r = ChangeRecorded(doc, line, [&] {
        const int i = InsertVertexAtCursor(line, view);
        if (i < 0) return 1;
        start = *line->GetPoint(i);
        return line->SetStartPoint(start);
    });
    if (r == 0) GetInteractionHooks().FlashPoint(View(view), start);
    RedrawView(doc, view);
    doc->MouseInputById(&WorkChangeStart, IDS_PICK_POLYLINE, nullptr);
}

// ---- Reversing -----------------------------------------------------------------------

void WorkReverse(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    CFigure* f = doc->PickFigure(View(view), kPolylinesSketches);
    if (!f) return;
    // ReverseCurve answers true for success while ChangeRecorded expects 0, hence the swap.
    ChangeRecorded(doc, f, [&] { return ReverseCurve(f) ? 0 : 1; });
    doc->MouseInputById(&WorkReverse, IDS_PICK_LINE, nullptr);
    RedrawView(doc, view);
}

// Collects a copy of each changed figure and closes them as one group, where ChangeRecorded would
// make a step per figure. With three curves selected and one refused, it returns 2 and leaves a
// single step.
int ReverseSelected(CVexoDoc* doc)
{
    if (!doc) return 0;
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    int reversed = 0;
    for (CFigure* f : selected) {
        // Taken before the reversal, as it is the old shape that undo needs. A curve that cannot
        // be copied is left as it is.
        CFigure* copy = f->Clone(TRUE);
        if (!copy) continue;
        if (!ReverseCurve(f)) {
            // A refused curve did not change, so its copy is not handed to the undo group and must
            // be freed here.
            delete copy;
            continue;
        }
        doc->UndoCollectChanged(copy);
        ++reversed;
    }
    // With nothing collected there is no group to close.
    if (reversed > 0) doc->EndUndoGroup();
    doc->FreeSelected();
    doc->RedrawActiveView();
    return reversed;
}

// ---- Self-crossings -------------------------------------------------------------------

void WorkInsertSelfCrossings(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    auto* line = dynamic_cast<CLineFig*>(doc->PickFigure(View(view), kPolylines));
    if (!line) return;
    // A polyline without crossings stays as it is and leaves no step.
    ChangeRecorded(doc, line, [&] {
        // The cuts go in as listed, with no correction of c.segment for vertices already added, so
        // FindSelfCrossings has to list them in an order, or with indices, that allows for this.
        const std::vector<SelfCrossingCut> cuts = FindSelfCrossings(*line);
        // The rounded corners follow their vertices as the cuts go in.
        for (const SelfCrossingCut& c : cuts)
            if (line->InsertPointShiftFillets(c.segment, c.point) != 0) return 1;
        return cuts.empty() ? 1 : 0;
    });
    // The command does not install itself again: one click handles one polyline.
    RedrawView(doc, view);
}

// ---- Fillets --------------------------------------------------------------------------------

void WorkEditFilletRadius(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    int index = -1;
    CFigure* f = doc->PickFillet(View(view), &index, MASK_PICK);
    if (!f || index < 0) return;
    CFillet* fillet = f->GetFillet(index);
    if (!fillet) return;
    CRadiusBox box(fillet->m_RadiusText.GetString());
    // Cancelling the box returns before the command is installed again, and so ends it.
    if (RunModalBox(box) != IDOK) return;
    const CString text = box.m_Text;
    // A radius the corner cannot take is refused by the figure, which then
    // keeps its fillet: no step is left for it.
    ChangeRecorded(doc, f, [&] { return f->EditFillet(index, text); });
    RedrawView(doc, view);
    doc->MouseInputById(&WorkEditFilletRadius, IDS_PICK_FILLET, nullptr);
}

void WorkDeleteFillet(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    int index = -1;
    CFigure* f = doc->PickFillet(View(view), &index, MASK_PICK);
    if (!f || index < 0) return;
    ChangeRecorded(doc, f, [&] { return f->DeleteFillet(index); });
    RedrawView(doc, view);
    // Runs after a refused deletion as well; only a click that finds no fillet ends the command.
    doc->MouseInputById(&WorkDeleteFillet, IDS_PICK_FILLET, nullptr);
}

// ---- Sketch arcs ------------------------------------------------------------------------------

void WorkToggleArc(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    auto* sketch = dynamic_cast<CSmartLine*>(doc->PickFigure(View(view), kSketches));
    CPickView* picker = Picker(view);
    if (!sketch || !picker) return;
    const int index = SketchPickLink(sketch, picker->GetCursorViewPoint(), View(view), true);
    // No link under the cursor: leave before an undo step is written.
    if (index < 0) return;
    ChangeRecorded(doc, sketch, [&] { return SketchToggleArc(sketch, index); });
    RedrawView(doc, view);
}

// ---- Handlers -----------------------------------------------------------------------------------

namespace {

// Installed with MouseMoveById because the knot follows the cursor; the commands that begin with a
// plain click use MouseInputById.
int CmdMoveNode(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdMoveNode);
    return doc->MouseMoveById(&WorkMoveNode, IDS_MOVE_KNOT, nullptr);
}
int CmdEditNode(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdEditNode);
    return doc->MouseInputById(&WorkEditNode, IDS_PICK_POINT, nullptr);
}
int CmdInsertNode(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdInsertNode);
    return doc->MouseInputById(&WorkInsertNode, IDS_PICK_PLACE, nullptr);
}
int CmdDeleteNode(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdDeleteNode);
    return doc->MouseInputById(&WorkDeleteNode, IDS_PICK_POINT, nullptr);
}
// Begins with a click to choose the polyline; WorkSlideNode switches to mouse moves itself when
// the drag is due.
int CmdSlideNode(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdSlideNode);
    return doc->MouseInputById(&WorkSlideNode, IDS_PICK_POINT, nullptr);
}
int CmdChangeStart(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdChangeStart);
    return doc->MouseInputById(&WorkChangeStart, IDS_PICK_LINE, nullptr);
}
int CmdReverse(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdReverse);
    // A selection is reversed at once, without picking; the work function is installed only when
    // nothing is selected.
    if (doc->GetNumSelection() > 0) {
        doc->m_Selection.CloseWindow();
        ReverseSelected(doc);
        return 0;
    }
    return doc->MouseInputById(&WorkReverse, IDS_PICK_LINE, nullptr);
}
int CmdSelfCrossings(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdSelfCrossings);
    return doc->MouseInputById(&WorkInsertSelfCrossings, IDS_PICK_LINE, nullptr);
}
int CmdEditFillet(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdEditFillet);
    return doc->MouseInputById(&WorkEditFilletRadius, IDS_PICK_FILLET, nullptr);
}
int CmdDeleteFillet(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdDeleteFillet);
    return doc->MouseInputById(&WorkDeleteFillet, IDS_PICK_FILLET, nullptr);
}
int CmdToggleArc(CVexoDoc* doc)
{
    doc->SetLastCommand(&CmdToggleArc);
    return doc->MouseInputById(&WorkToggleArc, IDS_PICK_ARC, nullptr);
}

// True when the document or one of its parts holds a sketch.
bool HasSketch(CVexoDoc* doc)
{
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i)
        if (dynamic_cast<CSmartLine*>(doc->Get_Figure_by_index(i))) return true;
    return false;
}

}  // namespace

namespace {
// A segment's report goes to the long-text box.
int ShowLinkReport(const CString& text)
{
    // The file is laid over the string's own characters, without the closing zero, so text must
    // stay unchanged until ShowFile returns.
    CMemFile file(reinterpret_cast<const BYTE*>(text.GetString()), static_cast<UINT>(text.GetLength()));
    CMessageBox box;
    return static_cast<int>(box.ShowFile(&file));
}

constexpr const char* kPickSketchLink = "Point Any Link of Sketch";
constexpr DWORD kMaskSketch = 0x40;
// Used only for the marking line drawn in the view; the sketch itself is not altered by it.
constexpr double kMarkTolerance = 0.1;
}  // namespace

void WorkSketchLinkInfo(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CView3d* v = View(view);
    doc->end_scan();
    auto* sketch = dynamic_cast<CSmartLine*>(doc->PickFigure(v, kMaskSketch));
    if (!sketch) return;
    const int index = SketchPickLink(sketch, v->GetCursorViewPoint(), v);
    CLinkLine* link = index >= 0 ? sketch->GetLink(index, 0) : nullptr;
    if (!link) return;
    // The segment's own mark is thin: a wider copy shows it while the
    // report is open.
    v->AddTempLine(link->Approximate(kMarkTolerance));
    // Drawn before the report opens, because ShowLinkInfo returns only when the report is closed.
    v->Redraw();
    const bool again = sketch->ShowLinkInfo(index);
    v->ClearTemporaries();
    v->Redraw();
    // A true answer from ShowLinkInfo asks for another segment; otherwise the scan stopped above
    // stays stopped.
    if (again) doc->mouse_input(&WorkSketchLinkInfo, kPickSketchLink, nullptr);
}

int CmdSketchLinkInfo(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSketchLinkInfo);
    return doc->mouse_input(&WorkSketchLinkInfo, kPickSketchLink, nullptr);
}

void RegisterKnotCommands(CVexoDoc* doc)
{
    // Set before the test below, so the report box is in place even without a document or when the
    // commands are already registered.
    SetLinkInfoBoxHook(&ShowLinkReport);
    // The first command's id serves as the mark that this document has been through here.
    if (!doc || doc->HasCommand(cmd::kPanelMoveNode)) return;
    const struct {
        UINT id;
        int (*handler)(CVexoDoc*);
    } commands[] = {
        {cmd::kPanelMoveNode, &CmdMoveNode},         {cmd::kPanelEditNode, &CmdEditNode},
        {cmd::kPanelInsertNode, &CmdInsertNode},     {cmd::kPanelDeleteNode, &CmdDeleteNode},
        {cmd::kPanelSlideNode, &CmdSlideNode},       {cmd::kPanelChangeStart, &CmdChangeStart},
        {cmd::kPanelReverse, &CmdReverse},           {cmd::kPanelSelfCrossings, &CmdSelfCrossings},
        {cmd::kPanelEditFillet, &CmdEditFillet},     {cmd::kPanelDeleteFillet, &CmdDeleteFillet},
        {cmd::kPanelToggleArc, &CmdToggleArc},       {cmd::kSketchLinkInfo, &CmdSketchLinkInfo},
    };
    for (const auto& c : commands) {
        if (doc->HasCommand(c.id)) continue;
        // Copied so that the lambda holds the function pointer itself: c refers to the local
        // array, which is gone by the time a command runs. The document is held as a plain pointer
        // and must outlive its command map.
        auto handler = c.handler;
        doc->OnCommand(c.id, [doc, handler] { handler(doc); });
    }
    // The figures are searched anew at each update of the button, so it follows sketches being
    // added or removed.
    doc->OnUpdateCommand(cmd::kPanelToggleArc, [doc](CCmdUI* ui) { ui->Enable(HasSketch(doc)); });
}
