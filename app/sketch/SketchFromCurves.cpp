#include "app/sketch/SketchFromCurves.h"

#include "architecture/smartline.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/segments/spline.h"
#include "document/command_protocol.h"
#include "document/pick_view.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "view3d/window/View3d.h"

#include <memory>
#include <new>
#include <vector>

namespace {

constexpr UINT IDS_SECOND_POINT = 168;  // "Введите пожалуйста 2-ю Точку"
constexpr UINT IDS_PICK_POLYLINE = 209;  // "Укажите Ломаную, пожалуйста."
constexpr UINT IDS_FIRST_POINT = 242;   // "Введите, пожалуйста Начальную точку."
// Polylines and cubic splines.
constexpr DWORD kPolylinesSplines = 0x14;
// A drag shorter than this does not move the spline's last node.
constexpr double kNodeStep = 0.2;

CView3d* ViewOf(void* view) { return static_cast<CView3d*>(view); }

// The sketch of a polyline or a cubic spline; null for another figure or
// one that makes no sketch (said so).
CSmartLine* SketchOf(CFigure* figure)
{
    CSmartLine* sketch = nullptr;
    if (auto* polyline = dynamic_cast<CLineFig*>(figure)) {
        // The sketch drops the polyline's very short segments: a copy keeps
        // the source as it was.
        CLine points(*static_cast<CLine*>(polyline));
        sketch = new (std::nothrow) CSmartLine(&points);
    } else if (auto* spline = dynamic_cast<CCubSpline*>(figure)) {
        sketch = new (std::nothrow) CSmartLine();
        auto* segment = sketch ? new (std::nothrow) CSpline(*spline) : nullptr;
        if (segment && sketch->AddLink(segment) != 0) delete segment;
    }
    if (sketch && sketch->IsEmpty()) {
        delete sketch;
        ErrorBox("Bad Line to Create Sketch");
        return nullptr;
    }
    return sketch;
}

}  // namespace

// ---- Polyline or spline to sketch -----------------------------------------------

void WorkPolylineToSketch(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CPickView* picker = GetInteractionHooks().GetPicker(ViewOf(view));
    const bool keep = picker && (picker->m_DownFlags & MK_CONTROL) != 0;
    doc->end_scan();
    CFigure* source = doc->PickFigure(ViewOf(view), kPolylinesSplines);
    if (!source) return;
    CSmartLine* sketch = SketchOf(source);
    if (!sketch) return;
    if (doc->AddFigure(sketch, 1) != 0) {
        delete sketch;
        return;
    }
    sketch->SetLayer(source->m_Layer);
    if (keep) {
        doc->WriteUndo(sketch, UNDO_ADDED);
    } else {
        source->Unhighlight();
        doc->WriteUndoPair(sketch, UNDO_ADDED, source, UNDO_REMOVED);
        doc->DeleteFigure(source);
    }
    doc->RedrawActiveView();
    doc->MouseInputById(&WorkPolylineToSketch, IDS_PICK_POLYLINE, nullptr);
}

int CmdPolylineToSketch(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdPolylineToSketch);
    return doc->MouseInputById(&WorkPolylineToSketch, IDS_PICK_POLYLINE, nullptr);
}

// ---- Plane spline by dragging ---------------------------------------------------
//
// The view holds a temporary copy that follows the cursor; the document's
// spline (kept by identity: an undo may delete it) takes the copy's nodes
// each time a node is placed.

namespace {

CFigureRef g_Kept;
bool g_Dragging = false;

void SplineDragWork(int flag, CVexoDoc* doc, void* view);
void SplineDragEnd(int flag, CVexoDoc* doc, void* view);

CCubSpline* FollowingSpline(CVexoDoc* doc)
{
    CView3d* view = doc->GetView3d();
    return view ? dynamic_cast<CCubSpline*>(view->GetLastTempFigure()) : nullptr;
}

// The world point under the cursor's last position.
bool CursorPoint(void* view, CPoint3d& out)
{
    CPickView* picker = view ? GetInteractionHooks().GetPicker(ViewOf(view)) : nullptr;
    if (!picker) return false;
    out = picker->ClientToWorld(picker->m_LastMouse[0], picker->m_LastMouse[1]);
    return true;
}

// The spline's last node moved to p and the spline refitted.
void MoveLastNode(CCubSpline* spline, const CPoint3d& p)
{
    const int n = spline->NodeCount();
    if (n < 2) return;
    std::vector<CPoint7d> nodes(spline->Nodes(), spline->Nodes() + n);
    nodes.back().SetPoint(p);
    spline->SetPoints(nodes.data(), n);
}

void AwaitNextNode(CVexoDoc* doc)
{
    doc->MouseMoveById(&SplineDragWork, IDS_SECOND_POINT, nullptr);
    doc->RedrawActiveView();
}

void SplineDragWork(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Dragging = false;
        return;
    }
    if (!g_Dragging) {
        g_Dragging = true;
        doc->m_DragEndCallback = &SplineDragEnd;
    }
    SetStatusText("Move point");
    CPoint3d p;
    CCubSpline* following = FollowingSpline(doc);
    if (!following || following->NodeCount() < 2 || !CursorPoint(view, p)) return;
    if (p.DistanceTo(following->Nodes()[following->NodeCount() - 1].Point()) >= kNodeStep) MoveLastNode(following, p);
    doc->RedrawActiveView();
}

void SplineDragEnd(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc) return;
    CCubSpline* following = FollowingSpline(doc);
    CPoint3d p;
    if (!following || following->NodeCount() < 2 || !CursorPoint(view, p)) return;
    const CPoint7d* nodes = following->Nodes();
    const int n = following->NodeCount();
    if (nodes[0].DistanceTo(nodes[1].Point()) < kNodeStep) {
        // The second node is still where the press put it: nothing placed yet.
        if (p.DistanceTo(nodes[n - 1].Point()) > kNodeStep) MoveLastNode(following, p);
    } else if (nodes[n - 2].DistanceTo(nodes[n - 1].Point()) < kNodeStep) {
        // A click on the last node placed: no new node, and no two
        // coincident ones for the spline to refuse.
    } else {
        if (auto* kept = dynamic_cast<CCubSpline*>(g_Kept.Get(doc))) kept->SetPoints(nodes, n);
        following->AddPoint(p, false);
    }
    AwaitNextNode(doc);
}

void SplineStart(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    CPickView* picker = GetInteractionHooks().GetPicker(ViewOf(view));
    if (!picker) return;
    const CPoint3d P = picker->GetCursorPoint();
    const CPoint3d ends[2] = {P, P + CPoint3d(0.05, 0.05, 0)};
    auto* kept = new (std::nothrow) CCubSpline(ends, 2);
    if (!kept) return;
    if (doc->AddFigure(kept, 1) != 0) {
        delete kept;
        return;
    }
    doc->WriteUndo(kept, UNDO_ADDED);
    g_Kept.Set(kept);
    auto* following = new (std::nothrow) CCubSpline(ends, 2);
    if (following && ViewOf(view)->AddTempFigure(following) != 0) delete following;
    doc->MouseMoveById(&SplineDragWork, IDS_SECOND_POINT, nullptr);
    // A release without a move goes on to the next node as well; the
    // press alone never reaches the drag's own start.
    doc->m_DragEndCallback = &SplineDragEnd;
    doc->RedrawActiveView();
}

}  // namespace

int CmdSplineByDragging(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSplineByDragging);
    return doc->MouseMoveById(&SplineStart, IDS_FIRST_POINT, nullptr);
}

void RegisterSketchFromCurves(CVexoDoc* doc)
{
    if (!doc) return;
    const std::pair<UINT, DocCommandFn> commands[] = {
        {cmd::kPolylineToSketch, &CmdPolylineToSketch},
        {cmd::kSplineByDragging, &CmdSplineByDragging},
    };
    for (const auto& [id, handler] : commands)
        if (!doc->HasCommand(id)) doc->OnCommand(id, [doc, handler = handler] { handler(doc); });
}
