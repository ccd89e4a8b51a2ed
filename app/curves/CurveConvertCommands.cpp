/*
 * Converts and adjusts existing curves: a conic becomes a Bezier segment in a new sketch, a line's
 * figure is turned parallel to another line, and polylines are projected onto the faces of a solid
 * or net. The handlers start mouse input with a work function, which is called on each click and,
 * with a non-zero low word in its flag, to start afresh. The two commands that need several clicks
 * keep their progress in globals shared by all documents. Results are recorded for undo as one
 * step per operation.
 */
#include "app/curves/CurveConvertCommands.h"

#include "app/curves/CircleCommands.h"
#include "architecture/smartline.h"
#include "curves/figures/conic.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/segments/bezier.h"
#include "document/command_protocol.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/face.h"
#include "surfaces/net.h"
#include "view3d/window/View3d.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr UINT IDS_PICK_LINE = 176;      // "Укажите Линию, пожалуйста"
constexpr UINT IDS_PICK_STRAIGHT = 187;  // "Укажите Прямую, пожалуйста"
constexpr UINT IDS_PICK_BODY = 265;      // "Укажите, пожалуйста Тело."
constexpr DWORD kConics = 0x20;
constexpr DWORD kPolylines = 0x4;
constexpr DWORD kNetsAndSolids = 0x14000;

CView3d* ViewOf(void* view) { return static_cast<CView3d*>(view); }

}  // namespace

// ---- Parabola to Bezier ---------------------------------------------------------

void WorkConicToBezier(int flag, CVexoDoc* doc, void* view)
{
    // One click does the whole job, so a restart call has nothing to reset.
    if ((flag & 0xFFFF) || !doc || !view) return;
    doc->end_scan();
    auto* conic = dynamic_cast<CConic*>(doc->PickFigure(ViewOf(view), kConics));
    if (!conic) return;
    // Holds the segment until the sketch has accepted it, so the early returns below free it.
    std::unique_ptr<CBezierSpline> segment(conic->ToBezier());
    if (!segment) return;
    auto* sketch = new (std::nothrow) CSmartLine();
    if (!sketch) return;
    // On refusal the sketch is deleted here and the segment by its own holder; neither knows of
    // the other yet.
    if (sketch->AddLink(segment.get()) != 0) {
        delete sketch;
        return;
    }
    segment.release();  // the sketch owns it now
    sketch->m_Layer = conic->m_Layer;
    // Adds, records and redraws, or deletes the sketch if refused. The conic itself stays in the
    // document.
    AddBuiltFigure(doc, sketch);
}

int CmdConicToBezier(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdConicToBezier);
    return doc->MouseInputById(&WorkConicToBezier, IDS_PICK_STRAIGHT, nullptr);
}

// ---- A line turned parallel to another ------------------------------------------

namespace {

struct ParallelState {
    int step = 1;
    // The line to be turned, kept as an identity because the figure may change or go before the
    // second click.
    CSelectPrim first;
};
ParallelState g_Parallel;

}  // namespace

void WorkLineParallel(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Parallel = ParallelState();
        return;
    }
    if (!view) return;
    if (g_Parallel.step == 1) {
        CSelectPrim prim;
        // A miss leaves the step at 1, so the next click tries again.
        if (doc->PickLine(ViewOf(view), &prim, MASK_ALL_BUT_21) != 0) return;
        g_Parallel.first = prim;
        g_Parallel.step = 2;
        SetStatusText("Point 2 Line");
        return;
    }
    // A miss keeps waiting for the second line.
    CSelectPrim target;
    if (doc->PickLine(ViewOf(view), &target, MASK_ALL_BUT_21) != 0) return;
    // Reset before the checks below, so that none of their early returns leaves the command half
    // way.
    g_Parallel.step = 1;
    doc->end_scan();
    CPoint3d a1, b1, a2, b2;
    // The whole figure that holds the picked line is turned, not just that one segment.
    CFigure* figure = doc->GetFigure(g_Parallel.first.PartID, g_Parallel.first.ID);
    if (!figure || doc->GetLine(&g_Parallel.first, a1, b1) != 0 || doc->GetLine(&target, a2, b2) != 0) return;
    CPoint3d d1, d2;
    // Ends closer than 1e-9 give no usable direction.
    if (d1.SetUnitDirectionLen(a1, b1) < 1e-9 || d2.SetUnitDirectionLen(a2, b2) < 1e-9) return;
    CPoint3d normal(1, 0, 0);
    const double angle = normal.SignedAngle(d1, d2);
    if (std::fabs(angle) > 1e-12) {
        // Must come before the rotation, so that the old position is what gets recorded. Lines
        // already parallel skip both and leave no empty undo step.
        doc->WriteUndo(figure, UNDO_CHANGED);
        // About the first line's own start, so that it turns in place
        // rather than swinging round the origin.
        figure->Rotate(a1, a1 + normal * 100.0, angle);
    }
    doc->RedrawActiveView();
}

int CmdLineParallel(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdLineParallel);
    return doc->MouseInputById(&WorkLineParallel, IDS_PICK_STRAIGHT, nullptr);
}

// ---- Polylines projected onto a body --------------------------------------------

namespace {

struct ProjectState {
    int step = 1;
    // Resolved again at the time of use, since the body may be gone by then.
    CFigureRef body;
};
ProjectState g_Project;

// Every selected polyline dropped onto every face of the body; each
// projection that keeps two points is a new polyline, all one step.
void ProjectSelectionOnBody(CVexoDoc* doc, CFigure* body)
{
    std::vector<const CFace*> faces;
    // Declared out here because the list holds its address; inside the branch it would be
    // destroyed before the loop uses it.
    CFace netFace;
    if (auto* solid = dynamic_cast<CSolid*>(body)) {
        CPtrArray all;
        solid->CollectFaces(&all);
        // The faces of a solid are used in place and are not freed here.
        for (int i = 0; i < all.GetSize(); ++i) faces.push_back(static_cast<const CFace*>(all[i]));
    } else if (auto* net = dynamic_cast<CNet*>(body)) {
        // If no face can be made the list stays empty, nothing is projected and the status message
        // appears.
        if (net->MakeFace(netFace) == 0) faces.push_back(&netFace);
    }
    std::vector<CFigure*> selected;
    doc->GetSelectedFigures(selected);
    int added = 0;
    for (CFigure* f : selected) {
        auto* line = dynamic_cast<CLineFig*>(f);
        if (!line) continue;
        line->Unhighlight();
        for (const CFace* face : faces) {
            // Each face gives a polyline of its own: two selected lines and a body of six faces
            // can yield up to twelve.
            std::unique_ptr<CLine> projected(face->ProjectLine(*line));
            if (!projected) continue;
            auto* result = new (std::nothrow) CLineFig(projected.get());
            if (!result) continue;
            if (doc->AddFigure(result, 1) != 0) {
                delete result;
                continue;
            }
            // A projection goes on the layer of the line it came from.
            result->SetLayer(line->m_Layer);
            doc->UndoCollectAdded(result);
            ++added;
        }
    }
    doc->FreeSelected();
    // Every projection was collected on its way in, so one undo removes them all.
    if (added > 0) doc->WriteUndoCollected();
    else SetStatusText("Линия не проецируется на поверхность.");
    doc->RedrawActiveView();
}

}  // namespace

void WorkProjectLinesOnBody(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    ProjectState& s = g_Project;
    if (flag & 0xFFFF) {
        s = ProjectState();
        return;
    }
    if (!view) return;
    if (s.step == 1) {
        CFigure* body = doc->PickFigure(ViewOf(view), kNetsAndSolids);
        if (!body) return;
        s.body.Set(body);
        s.step = 2;
        // Polylines selected beforehand are used at once, so the click on the body is then the
        // last one needed.
        if (doc->GetNumSelection() == 0) {
            SetStatusTextId(IDS_PICK_LINE);
            return;
        }
    } else if (doc->GetNumSelection() == 0) {
        // A click that finds no polyline keeps waiting for one.
        if (doc->SelectFigure(ViewOf(view), kPolylines) != 0 || doc->GetNumSelection() == 0) return;
    }
    doc->end_scan();
    // Taken out before the state is cleared on the next line. A body deleted since its click gives
    // null and nothing is projected.
    CFigure* body = s.body.Get(doc);
    s = ProjectState();
    if (body) ProjectSelectionOnBody(doc, body);
    // Starts over with a new body, even when nothing could be projected.
    doc->MouseInputById(&WorkProjectLinesOnBody, IDS_PICK_BODY, nullptr);
}

int CmdProjectLinesOnBody(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdProjectLinesOnBody);
    return doc->MouseInputById(&WorkProjectLinesOnBody, IDS_PICK_BODY, nullptr);
}

void RegisterCurveConvertCommands(CVexoDoc* doc)
{
    if (!doc) return;
    const std::pair<UINT, DocCommandFn> commands[] = {
        {cmd::kConicToBezier, &CmdConicToBezier},
        {cmd::kLineParallel, &CmdLineParallel},
        {cmd::kProjectLinesOnBody, &CmdProjectLinesOnBody},
    };
    // Commands are checked one by one, so those already registered keep their handler. The handler
    // is copied into the lambda by name because it is a structured binding into a local table.
    for (const auto& [id, handler] : commands)
        if (!doc->HasCommand(id)) doc->OnCommand(id, [doc, handler = handler] { handler(doc); });
}
