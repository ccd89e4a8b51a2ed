/*
 * Runs the interactive commands that edit free surfaces and nets: reverse, untrim, extend, slant,
 * trim, limit, cut, join, split, node drag and the knot boxes. A command function hands the
 * document a Work callback, which the document calls back with a flag and the view as an untyped
 * argument. Commands of several presses keep a step number and figure references in file-level
 * state, so the next call knows what it is being given. Changes are recorded for undo before a
 * surface is altered, or, for nets, from a copy made beforehand. RegisterSurfaceEditCommands ties
 * the command ids to these functions once per document.
 */
#include "app/surfaces/SurfaceEditCommands.h"

#include "app/boxes/DirectionBox.h"
#include "app/boxes/MoveKnotsBox.h"
#include "app/boxes/PlaneBox.h"
#include "app/boxes/PolylineBox.h"
#include "app/boxes/ValueBoxes.h"
#include "app/surfaces/SurfaceEditBoxes.h"
#include "curves/figures/contour.h"
#include "curves/figures/cubspline.h"
#include "curves/pointlist/lineenv.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/textfunc.h"
#include "platform/messages.h"
#include "surfaces/freesurf.h"
#include "surfaces/net.h"
#include "view3d/window/View3d.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Text ids go to the calls whose names end in Id; the literal prompts below go to the calls that
// take the text itself.
constexpr UINT IDS_MOVE_NODE = 111;         // "Двигайте узловую точку пожалуйста."
constexpr UINT IDS_PICK_LINE = 176;         // "Укажите Линию, пожалуйста"
constexpr UINT IDS_PICK_POLYLINE = 209;     // "Укажите Ломаную, пожалуйста."
constexpr UINT IDS_PICK_KEEP = 222;         // "Укажите что оставить, пожалуйста."
constexpr UINT IDS_PICK_SECOND = 252;       // "Укажите 2-ю Поверхность, please."
constexpr UINT IDS_PICK_FIRST = 253;        // "Укажите 1-ю Поверхность, пожалуйста"
constexpr UINT IDS_PICK_SURFACE = 272;      // "Укажите  пожалуйста, Поверхность."
constexpr UINT IDS_IMPOSSIBLE = 363;        // "Невозможная геометрия"
const char* const kKeepPrompt = "Point part to keep";
const char* const kBadControlPoint = "Bad control Point";
const char* const kDragPrompt = "Укажите и двигайте точку";

// The cast is unchecked, so whatever arrives as argument must be a CView3d pointer or null.
CView3d* ViewOf(void* argument) { return static_cast<CView3d*>(argument); }
CPickView* PickerOf(void* argument) { return GetInteractionHooks().GetPicker(ViewOf(argument)); }

// One set of last-used values for the whole program, not one per document. GetSurfaceEditValues
// hands out a reference to this same object, so a change made through it shows up in the next run
// of a command.
SurfaceEditValues g_Values;

// Redraws through the picker of the clicked view and falls back to the active view when there is
// no picker.
void RedrawClicked(CVexoDoc* doc, void* argument)
{
    if (CPickView* picker = PickerOf(argument)) picker->Redraw();
    else doc->RedrawActiveView();
}

// Records the surface, runs the change and keeps the undo step only when
// the change was made (the answer 0).
template <class Change>
int ChangeRecorded(CVexoDoc* doc, CFreeSurface* surface, Change change)
{
    // The record has to come before the change, because the surface is altered in place. A change
    // answering non-zero takes its step away again, so the user never has to undo a refused edit.
    doc->WriteUndo(surface, UNDO_CHANGED);
    const int r = change();
    if (r != 0) doc->DropLastUndo();
    return r;
}

// Null covers a missing view, a press on nothing and a figure that is not a free surface; callers
// treat these alike and stop.
CFreeSurface* PickSurface(CVexoDoc* doc, void* argument)
{
    CView3d* view = ViewOf(argument);
    return view ? DynamicDowncast<CFreeSurface>(doc->PickFigure(view, kMaskFreeSurfaces)) : nullptr;
}

// The surface point under the cursor of the last press; false for none.
bool ControlPoint(CFreeSurface* surface, void* argument, SSurfacePoint& out)
{
    // PickSurfacePoint answers 0 for a hit, which becomes true here. Use the out value only after
    // true.
    CPickView* picker = PickerOf(argument);
    if (!surface || !picker) return false;
    return surface->PickSurfacePoint(ViewOf(argument), picker->GetCursorViewPoint(), out) == 0;
}

// The edge of the surface nearest to the cursor of the last press.
int NearestEdgeAtCursor(CFreeSurface* surface, void* argument)
{
    // Without a picker the answer falls back to edge 0. The surface must not be null, and the
    // distance is needed only by the call.
    CPickView* picker = PickerOf(argument);
    if (!picker) return 0;
    double dist = 0;
    return surface->NearestEdge(picker->GetCursorViewPoint(), ViewOf(argument), dist);
}

// ---------------------------------------------------------------- one-click commands

void WorkReverse(int flag, CVexoDoc* doc, void* argument)
{
    // A flag with any of its low 16 bits set asks for no work. The one-click commands just return
    // on it, while those with several steps also reset their step to 1.
    if ((flag & 0xFFFF) || !doc) return;
    // Ending the mouse input before the pick makes this a command of one press: it is over even
    // when the pick finds nothing.
    doc->end_scan();
    CFreeSurface* surface = PickSurface(doc, argument);
    if (!surface) return;
    doc->WriteUndo(surface, UNDO_CHANGED);
    surface->Reverse();
    RedrawClicked(doc, argument);
}

// Follows the same course as WorkReverse: the undo step stays whatever UnTrim found to remove.
void WorkUnTrim(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->end_scan();
    CFreeSurface* surface = PickSurface(doc, argument);
    if (!surface) return;
    doc->WriteUndo(surface, UNDO_CHANGED);
    surface->UnTrim();
    RedrawClicked(doc, argument);
}

void WorkExtend(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->end_scan();
    CFreeSurface* surface = PickSurface(doc, argument);
    if (!surface) return;
    // The edge is worked out from the press before the dialog opens, so moving the mouse inside
    // the dialog has no say in it.
    const int edge = NearestEdgeAtCursor(surface, argument);
    CDistBox box(g_Values.extendText.GetString());
    if (box.DoModal() != IDOK) return;
    // The text is kept as typed, before the edge is checked, so it is offered again even after a
    // refused edge. Cancelling returns earlier and leaves the old text alone. The document
    // evaluates it as an expression, not as a plain number.
    g_Values.extendText = box.m_Text;
    const double distance = doc->EvalExpression(g_Values.extendText.GetString());
    // The borders of the grid are the only edges a surface grows across.
    if (edge < 0 || edge > 3) {
        ErrorBoxId(IDS_IMPOSSIBLE);
        return;
    }
    doc->WriteUndo(surface, UNDO_CHANGED);
    surface->ExtendEdge(edge, distance);
    RedrawClicked(doc, argument);
}

// ---------------------------------------------------------------- "Slant"

CAngleBox& SlantBox()
{
    // Built on the first use and shared afterwards. WorkSlant overwrites the text with the stored
    // one before each showing, so the 45 given here is not what the user sees.
    static CAngleBox box("45");
    return box;
}

void WorkSlant(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->end_scan();
    CFreeSurface* surface = PickSurface(doc, argument);
    if (!surface) return;
    const int edge = NearestEdgeAtCursor(surface, argument);
    // Only edges 0 and 1 can be slanted. Edges 2 and 3, which WorkExtend accepts, are refused here
    // before any dialog opens.
    if (edge != 0 && edge != 1) {
        ErrorBoxId(IDS_IMPOSSIBLE);
        return;
    }
    CTrimLine* line = surface->GetEdge(edge);
    if (!line) return;
    CView3d* view = ViewOf(argument);
    // Marks the start and direction of the edge with an arrow at its first spline node while the
    // angle is being typed. It is only a hint: without a spline, nodes or a view the command goes
    // on without it. The temporary spline is freed at the end of the if.
    if (std::unique_ptr<CCubSpline> spline(line->MakeCubSpline()); spline && spline->NodeCount() > 0 && view) {
        const CPoint7d& first = spline->Nodes()[0];
        view->AddRotationArrow(first.Point(), first.Tangent());
    }
    CAngleBox& box = SlantBox();
    box.m_Text = g_Values.slantText;
    const INT_PTR result = RunModalBox(box);
    // Cleared before the result is looked at, so the arrow goes away on Cancel as well as on OK;
    // the redraw in the cancel branch then takes it off the screen.
    if (view) view->ClearTemporaries();
    if (result != IDOK) {
        doc->RedrawActiveView();
        return;
    }
    g_Values.slantText = box.m_Text;
    const double angle = SlantAngleFromText(g_Values.slantText.GetString());
    ChangeRecorded(doc, surface, [&] { return surface->RotateLine(edge, angle); });
    doc->RedrawActiveView();
}

// ---------------------------------------------------------------- "Trim"

struct TrimState {
    // Step 1 waits for the surface, 2 for a trimming curve, 3 for the part to keep. The surface is
    // held as a reference and looked up again with Get, since the figure may be gone by the next
    // press.
    int step = 1;
    CFigureRef surface;
} g_Trim;

// Final step of the trim: reads the point to keep, then trims the surface by every selected
// contour around that one point.
void TrimBySelection(CVexoDoc* doc, void* argument)
{
    doc->end_scan();
    // The command is already over here, so a bad control point means starting again. WorkLimit and
    // WorkCutLine differ: they stay at step 3 and take another press.
    g_Trim.step = 1;
    auto* surface = DynamicDowncast<CFreeSurface>(g_Trim.surface.Get(doc));
    if (!surface) return;
    SSurfacePoint keep;
    if (!ControlPoint(surface, argument, keep)) {
        InfoBox(kBadControlPoint);
        return;
    }
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    // One undo step covers all the curves. With three figures selected, of which two are contours
    // and AddTrim accepts one, added is 1 and the step stays; with none accepted it is dropped.
    doc->WriteUndo(surface, UNDO_CHANGED);
    int added = 0;
    for (CFigure* f : selected)
        if (auto* curve = DynamicDowncast<CContour>(f))
            if (surface->AddTrim(curve, &keep.P, CurveModelTolerance()) == 0) ++added;
    if (!added) doc->DropLastUndo();
    // The selection is released even when no curve trimmed the surface.
    doc->FreeSelected();
    RedrawClicked(doc, argument);
}

// Takes three presses, or two when figures were selected beforehand: step 1 then skips the curve
// pick and asks at once for the part to keep.
void WorkTrim(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Trim.step = 1;
        return;
    }
    switch (g_Trim.step) {
    case 1: {
        CFreeSurface* surface = PickSurface(doc, argument);
        if (!surface) {
            doc->end_scan();
            return;
        }
        g_Trim.surface.Set(surface);
        if (doc->GetNumSelection() == 0) {
            g_Trim.step = 2;
            doc->SetMouseInputById(&WorkTrim, IDS_PICK_POLYLINE);
            return;
        }
        g_Trim.step = 3;
        doc->SetMouseInputById(&WorkTrim, IDS_PICK_KEEP);
        return;
    }
    case 2:
        // An existing selection is tested first, so this press then picks nothing new. Otherwise
        // SelectFigure, answering 0 for a hit, adds the curve to the selection, which is where
        // TrimBySelection looks for it.
        if (doc->GetNumSelection() > 0 || (ViewOf(argument) && doc->SelectFigure(ViewOf(argument), kMaskSurfaceCurves) == 0)) {
            g_Trim.step = 3;
            doc->SetMouseInputById(&WorkTrim, IDS_PICK_KEEP);
            return;
        }
        g_Trim.step = 1;
        doc->end_scan();
        return;
    default: TrimBySelection(doc, argument); return;
    }
}

// ---------------------------------------------------------------- "Limit"

struct LimitState {
    // Step 1 waits for the surface, 2 for the plane box, 3 for the part to keep. The plane box is
    // given the address of the plane member, which therefore has to outlive the call that opens
    // the box.
    int step = 1;
    CFigureRef surface;
    CPlane plane;
} g_Limit;

void WorkLimit(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Limit.step = 1;
        return;
    }
    if (g_Limit.step == 1) {
        CFreeSurface* surface = PickSurface(doc, argument);
        if (!surface) {
            doc->end_scan();
            return;
        }
        g_Limit.surface.Set(surface);
        // Step and plane are set before the box is shown, because the box calls WorkLimit itself
        // and that call must find step 2. The plane starts from the one used last.
        g_Limit.step = 2;
        g_Limit.plane = g_Values.limitPlane;
        ShowPlaneBox(&g_Limit.plane, doc, &WorkLimit);
        return;
    }
    if (g_Limit.step == 2) {
        // The plane box has delivered the plane.
        g_Values.limitPlane = g_Limit.plane;
        // The accepted plane has just been stored as the next default, so it is remembered even if
        // the user gives up before pointing at the part to keep.
        g_Limit.step = 3;
        doc->SetMouseInput(&WorkLimit, kKeepPrompt);
        return;
    }
    auto* surface = DynamicDowncast<CFreeSurface>(g_Limit.surface.Get(doc));
    if (!surface) {
        g_Limit.step = 1;
        doc->end_scan();
        return;
    }
    SSurfacePoint keep;
    // Step and mouse input are left as they are on a miss, so the user can simply press again on
    // the surface.
    if (!ControlPoint(surface, argument, keep)) {
        InfoBox(kBadControlPoint);
        return;
    }
    g_Limit.step = 1;
    doc->end_scan();
    // LimitByPlane answers 0 when the surface was cut, which is the answer ChangeRecorded needs to
    // keep the undo step.
    ChangeRecorded(doc, surface, [&] { return surface->LimitByPlane(g_Limit.plane, keep.P, 1); });
    doc->RedrawActiveView();
}

// ---------------------------------------------------------------- "Line"

struct CutLineState {
    // Step 1 waits for the surface, 2 for the curve, 3 for the part to keep.
    int step = 1;
    CFigureRef surface;
    CFigureRef curve;
} g_CutLine;

// Like the trim, but with a single curve picked directly and held by reference, so the document's
// selection plays no part. A miss at step 1 or 2 ends the command; a bad control point at step 3
// does not.
void WorkCutLine(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_CutLine.step = 1;
        return;
    }
    CView3d* view = ViewOf(argument);
    if (g_CutLine.step == 1) {
        CFreeSurface* surface = PickSurface(doc, argument);
        if (!surface) {
            doc->end_scan();
            return;
        }
        g_CutLine.surface.Set(surface);
        g_CutLine.step = 2;
        doc->SetMouseInputById(&WorkCutLine, IDS_PICK_LINE);
        return;
    }
    if (g_CutLine.step == 2) {
        CFigure* curve = view ? doc->PickFigure(view, kMaskSurfaceCurves) : nullptr;
        if (!curve) {
            g_CutLine.step = 1;
            doc->end_scan();
            return;
        }
        g_CutLine.curve.Set(curve);
        g_CutLine.step = 3;
        doc->SetMouseInput(&WorkCutLine, kKeepPrompt);
        return;
    }
    auto* surface = DynamicDowncast<CFreeSurface>(g_CutLine.surface.Get(doc));
    auto* curve = DynamicDowncast<CContour>(g_CutLine.curve.Get(doc));
    // Both figures are looked up afresh. The curve must also be a contour, which the pick at step
    // 2 did not check.
    if (!surface || !curve) {
        g_CutLine.step = 1;
        doc->end_scan();
        return;
    }
    SSurfacePoint keep;
    if (!ControlPoint(surface, argument, keep)) {
        InfoBox(kBadControlPoint);
        return;
    }
    g_CutLine.step = 1;
    doc->end_scan();
    // Any non-zero answer of CutAlongCurve is passed on as 1, which counts as a change not made
    // and drops the undo step.
    ChangeRecorded(doc, surface, [&] { return surface->CutAlongCurve(curve, &keep.P, 1.0) ? 1 : 0; });
    doc->RedrawActiveView();
}

// ---------------------------------------------------------------- nets

struct JoinState {
    // Step 1 waits for the first net; any other step takes the press as the second.
    int step = 1;
    CFigureRef first;
} g_Join;

void WorkJoin(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Join.step = 1;
        return;
    }
    CView3d* view = ViewOf(argument);
    if (g_Join.step == 1) {
        CFigure* f = view ? doc->PickFigure(view, kMaskNets) : nullptr;
        if (!f) {
            doc->end_scan();
            return;
        }
        g_Join.first.Set(f);
        g_Join.step = 2;
        doc->SetMouseInputById(&WorkJoin, IDS_PICK_SECOND);
        return;
    }
    // Reset before the second net is looked for, so a miss ends the command and does not wait for
    // another press.
    g_Join.step = 1;
    doc->end_scan();
    auto* first = DynamicDowncast<CNet>(g_Join.first.Get(doc));
    if (!first || !view) return;
    auto* second = DynamicDowncast<CNet>(doc->FindFigure2(first, view, kMaskNets));
    if (!second || second == first) return;
    // Nets with different m_np, say 10 and 12, cannot be joined. Join is called only for its
    // message, so neither a copy nor an undo step is made.
    if (second->m_np != first->m_np) {
        first->Join(*second);  // refuses with its own message
        return;
    }
    // One undo step: the first net as it was and the second net itself,
    // which the step keeps once it leaves the document.
    std::unique_ptr<CFigure> before(first->Clone(TRUE));
    // The copy must be taken before Join, which changes the first net in place. If Join refuses,
    // the copy is simply freed and no undo group has been opened.
    if (!before) return;
    if (first->Join(*second) != 0) return;
    doc->BeginUndoGroup();
    // The undo step takes over the copy here, hence the release; both records lie in one group, so
    // a single undo brings back the two separate nets.
    doc->UndoCollectChanged(before.release());
    doc->RemoveFigure(second);
    doc->UndoCollectDeleted(second);
    doc->EndUndoGroup();
    doc->RedrawActiveView();
}

// Splits a net at the line nearest to the press: the picked net keeps one part and the other
// becomes a new figure of the document.
void WorkSimplify(int flag, CVexoDoc* doc, void* argument)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->end_scan();
    CView3d* view = ViewOf(argument);
    CPickView* picker = PickerOf(argument);
    auto* net = view ? DynamicDowncast<CNet>(doc->PickFigure(view, kMaskNets)) : nullptr;
    if (!net || !picker) return;
    const int line = net->NearestLineInView(picker->GetCursorViewPoint(), view);
    // The last line has nothing after it to split off. With m_nl of 5 the lines run from 0 to 4,
    // so 4 ends the command and 3 still goes on to Split.
    if (line >= net->m_nl - 1) return;
    std::unique_ptr<CFigure> before(net->Clone(TRUE));
    if (!before) return;
    std::unique_ptr<CNet> rest(net->Split(line));
    if (!rest) return;
    // The plain pointer is needed after the release: to delete the part if the document refuses
    // it, or to record it as added if not.
    CNet* added = rest.get();
    if (doc->AddFigure(rest.release(), 1) != 0) {
        // The document refused the new part: the net gets its lines back.
        delete added;
        // The nodes and the two counts describe one grid and must be put back together.
        if (auto* old = DynamicDowncast<CNet>(before.get())) {
            net->m_Nodes = old->m_Nodes;
            net->m_nl = old->m_nl;
            net->m_np = old->m_np;
        }
        return;
    }
    // The changed net and the added part share one group, so a single undo removes the part and
    // restores the whole net.
    doc->BeginUndoGroup();
    doc->UndoCollectChanged(before.release());
    doc->UndoCollectAdded(added);
    doc->EndUndoGroup();
    RedrawClicked(doc, argument);
}

// ---------------------------------------------------------------- node drag

struct DragNodeState {
    // Step 1 means no node is held, step 2 that node and surface are set and moves may be applied.
    int step = 1;
    CFigureRef surface;
    CSelectPrim node;
} g_Drag;

// Declared ahead because WorkDragNode and this function each pass on the address of the other.
void RestartDragNode(int flag, CVexoDoc* doc, void*);

// The cursor at the latest mouse position with the depth of p.
CPoint3d CursorAtDepthOf(CPickView* picker, const CPoint3d& p)
{
    // Uses the position of the latest move, not the press that GetCursorViewPoint is used for
    // elsewhere.
    const int* pos = picker->m_MovePos;
    // In perspective the cursor is converted directly and p plays no part.
    if (picker->IsPerspective()) return picker->ClientToWorld(pos[0], pos[1]);
    const double* m = picker->ViewMatrix();
    CPoint3d q = p;
    // In view axes only x and y are taken from the cursor, while z stays that of p. With p at (3,
    // 4, 7) and the cursor at (5, 6) the result is (5, 6, 7), turned back to world axes, so the
    // node slides parallel to the screen.
    q.ToViewAxes(m);
    const CPoint3d c = picker->ScreenToViewPoint(pos[0], pos[1]);
    q.x = c.x;
    q.y = c.y;
    q.FromViewAxes(m);
    return q;
}

// Serves both the press and the moves that follow; the picker's view mode tells them apart.
// Outside drag mode the call is a press that chooses a node, inside it a move of the node chosen.
void WorkDragNode(int flag, CVexoDoc* doc, void* argument)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Drag.step = 1;
        return;
    }
    CPickView* picker = PickerOf(argument);
    if (!picker) return;
    if (picker->m_ViewMode != view3d::kModeCommandDrag) {
        // The press that starts the drag.
        g_Drag.step = 1;
        // A press off every surface waits: the release arms the drag again.
        doc->m_DragEndCallback = &RestartDragNode;
        CFreeSurface* surface = PickSurface(doc, argument);
        if (!surface) return;
        const CPoint3d cursor = picker->GetCursorViewPoint();
        CSelectPrim node;
        // A distance of 1e15 or more means no node was found. Written as a negated less-than, the
        // test also turns away a NaN.
        if (!(surface->PickNodeInView(&cursor.x, ViewOf(argument), node) < 1e15)) return;
        g_Drag.node = node;
        g_Drag.surface.Set(surface);
        g_Drag.step = 2;
        // Recorded once at the press, so the whole drag is one undo step; the moves below record
        // nothing.
        doc->WriteUndo(surface, UNDO_CHANGED);
        SetStatusTextId(IDS_MOVE_NODE);
        return;
    }
    // Moves after a press that found no node are ignored.
    if (g_Drag.step < 2) return;
    auto* surface = DynamicDowncast<CFreeSurface>(g_Drag.surface.Get(doc));
    CPoint3d p;
    // The node's present position is read on each move, since it supplies the depth for the next
    // one. A vanished surface or an invalid node ends the drag.
    if (!surface || surface->GetPoint(&g_Drag.node, p) != 0) {
        doc->end_scan();
        return;
    }
    if (surface->MoveKnot(&g_Drag.node, CursorAtDepthOf(picker, p), ViewOf(argument)) != 0) {
        doc->end_scan();
        return;
    }
    picker->Redraw();
}

// Arms the drag command again after a release, so that node after node can be moved without
// calling the command anew.
void RestartDragNode(int flag, CVexoDoc* doc, void*)
{
    if ((flag & 0xFFFF) || !doc) return;
    doc->mouse_move(&WorkDragNode, kDragPrompt, nullptr);
}

// ---------------------------------------------------------------- knot boxes

CMoveKnotsBox* g_KnotBoxes[3] = {nullptr, nullptr, nullptr};  // kept for the program's life

// Scale has slot 1 and rotate slot 2; move and any other value share slot 0.
int BoxSlot(int mode) { return mode == CMoveKnotsBox::MODE_SCALE ? 1 : mode == CMoveKnotsBox::MODE_ROTATE ? 2 : 0; }

}  // namespace

// ---------------------------------------------------------------- public

double SlantAngleFromText(const char* text)
{
    // Reads degrees, minutes and seconds parted by blanks or tabs; parts left out count as 0. "30
    // 15" passes on 30.0, 15 and 0, "12.5" passes 12.5, 0 and 0, and null or empty text gives
    // three zeros. Only the degrees may have a fraction, since atoi cuts the other two to whole
    // numbers.
    char* tokens[4] = {nullptr, nullptr, nullptr, nullptr};
    const int n = SplitTokens(text ? text : "", tokens, " \t", 3);
    const double degrees = n > 0 ? std::atof(tokens[0]) : 0.0;
    const int minutes = n > 1 ? std::atoi(tokens[1]) : 0;
    const int seconds = n > 2 ? std::atoi(tokens[2]) : 0;
    return DmsToRadians(degrees, minutes, seconds);
}

SurfaceEditValues& GetSurfaceEditValues() { return g_Values; }

// Null until ShowSurfaceKnotsBox has run for that mode.
CMoveKnotsBox* GetSurfaceKnotsBox(int mode) { return g_KnotBoxes[BoxSlot(mode)]; }

void ShowSurfaceKnotsBox(int mode)
{
    // A reference to the array slot, so that the box created below is stored there and found by
    // the next call.
    CMoveKnotsBox*& box = g_KnotBoxes[BoxSlot(mode)];
    if (!box) {
        box = new CMoveKnotsBox;
        box->m_3D = 1;
        box->m_Mode = mode;
    }
    // Set on every showing: the move box also accepts solids, while scaling and rotating are
    // limited to free surfaces.
    box->ShowForMode(mode == CMoveKnotsBox::MODE_MOVE ? kMaskSurfacesSolids : kMaskFreeSurfaces);
}

// Hides the boxes now visible for this document and wipes their temporary drawing. They stay tied
// to the document, and boxes of other documents are not touched.
void CloseSurfaceKnotBoxes(CVexoDoc* doc)
{
    for (CMoveKnotsBox* box : g_KnotBoxes) {
        if (!doc || !box || box->m_pDoc != doc || !box->GetSafeHwnd() || !box->IsWindowVisible()) continue;
        box->ClearLists();
        box->ShowWindow(SW_HIDE);
        if (CView3d* view = doc->GetView3d()) view->ClearTemporaries();
    }
}

// Unlike CloseSurfaceKnotBoxes this also reaches hidden boxes and cuts their tie to the document.
// The boxes outlive it, so a pointer left in place would dangle.
void SurfaceKnotBoxesDocumentClosing(CVexoDoc* doc)
{
    for (CMoveKnotsBox* box : g_KnotBoxes) {
        if (!doc || !box || box->m_pDoc != doc) continue;
        box->ClearLists();
        box->m_pDoc = nullptr;
        if (box->GetSafeHwnd()) box->ShowWindow(SW_HIDE);
    }
}

// Defines a command function that names itself as the last command and starts the mouse input with
// its Work callback. It answers 1 without a document, otherwise whatever MouseInputById answers.
#define SURFACE_EDIT_HANDLER(Name, Work, Prompt)                                                                       \
    int Name(CVexoDoc* doc)                                                                                            \
    {                                                                                                                  \
        if (!doc) return 1;                                                                                            \
        doc->SetLastCommand(&Name);                                                                                    \
        return doc->MouseInputById(&Work, Prompt, nullptr);                                                            \
    }

SURFACE_EDIT_HANDLER(CmdSurfaceReverse, WorkReverse, IDS_PICK_SURFACE)
SURFACE_EDIT_HANDLER(CmdSurfaceUnTrim, WorkUnTrim, IDS_PICK_SURFACE)
SURFACE_EDIT_HANDLER(CmdSurfaceExtend, WorkExtend, IDS_PICK_SURFACE)
SURFACE_EDIT_HANDLER(CmdSurfaceSlant, WorkSlant, IDS_PICK_SURFACE)
SURFACE_EDIT_HANDLER(CmdSurfaceTrim, WorkTrim, IDS_PICK_SURFACE)
SURFACE_EDIT_HANDLER(CmdSurfaceLimit, WorkLimit, IDS_PICK_SURFACE)
SURFACE_EDIT_HANDLER(CmdSurfaceCutLine, WorkCutLine, IDS_PICK_SURFACE)
SURFACE_EDIT_HANDLER(CmdSurfaceJoin, WorkJoin, IDS_PICK_FIRST)
SURFACE_EDIT_HANDLER(CmdSurfaceSimplify, WorkSimplify, IDS_PICK_FIRST)

#undef SURFACE_EDIT_HANDLER

int CmdSurfaceDragNode(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSurfaceDragNode);
    // Written out by hand because a drag starts through mouse_move with a literal prompt, while
    // the macro uses MouseInputById with a text id.
    return doc->mouse_move(&WorkDragNode, kDragPrompt, nullptr);
}

void RegisterSurfaceEditCommands(CVexoDoc* doc)
{
    // One known command stands for the whole set: if it is present, a second call for the same
    // document adds nothing, the box commands at the end included.
    if (!doc || doc->HasCommand(cmd::kSurfaceReverse)) return;
    const std::pair<UINT, DocCommandFn> onSurfaces[] = {
        {cmd::kSurfaceReverse, &CmdSurfaceReverse}, {cmd::kSurfaceUnTrim, &CmdSurfaceUnTrim},
        {cmd::kSurfaceExtend, &CmdSurfaceExtend},   {cmd::kSurfaceSlant, &CmdSurfaceSlant},
        {cmd::kSurfaceTrim, &CmdSurfaceTrim},       {cmd::kSurfaceLimit, &CmdSurfaceLimit},
        {cmd::kSurfaceCutLine, &CmdSurfaceCutLine}, {cmd::kSurfaceDragNode, &CmdSurfaceDragNode},
    };
    for (const auto& [id, handler] : onSurfaces) {
        // The handler is copied into the lambda, as the table is local and gone after this
        // function. The document is captured as a plain pointer, so these entries must not be used
        // after it is destroyed.
        doc->OnCommand(id, [doc, handler = handler] { handler(doc); });
        // These commands are enabled only while the document has at least one surface; the net and
        // knot box commands below get no such condition.
        doc->OnUpdateCommand(id, [doc](CCmdUI* ui) { ui->Enable(doc->CountSurfaces() > 0); });
    }
    for (const auto& [id, handler] : {std::pair<UINT, DocCommandFn>{cmd::kSurfaceJoin, &CmdSurfaceJoin},
                                      std::pair<UINT, DocCommandFn>{cmd::kSurfaceSimplify, &CmdSurfaceSimplify}})
        doc->OnCommand(id, [doc, handler = handler] { handler(doc); });
    const std::pair<UINT, int> boxes[] = {
        {cmd::kSurfaceMoveKnots, CMoveKnotsBox::MODE_MOVE},
        {cmd::kSurfaceZoomKnots, CMoveKnotsBox::MODE_SCALE},
        {cmd::kSurfaceRotateKnots, CMoveKnotsBox::MODE_ROTATE},
    };
    // Captures only the mode, because the knot boxes are shared by all documents and not made per
    // document.
    for (const auto& [id, mode] : boxes) doc->OnCommand(id, [mode = mode] { ShowSurfaceKnotsBox(mode); });
    RegisterSurfaceBoxCommands(doc);
}
