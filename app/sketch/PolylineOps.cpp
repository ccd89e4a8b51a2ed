/*
 * Interactive trimming, extending, splitting and joining of polylines, circles and cubic splines
 * by mouse picks. Each command function makes itself the Repeat action and passes a callback to
 * the document's mouse input; the callback gets the picked figure, edits it in place or replaces
 * it, records undo data and redraws. Extending and joining need two picks, so the first is kept in
 * a file-level state between callbacks, and its step tells which pick comes next. Where a figure
 * is edited in place, a clone or the old points are taken beforehand, either to restore it after a
 * refusal or to tell whether it changed.
 */
#include "app/sketch/PolylineOps.h"

#include "curves/figures/circle3d.h"
#include "curves/figures/cubspline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/lineenv.h"
#include "document/vexodoc.h"
#include "platform/messages.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr UINT IDS_PICK_LINE = 176;     // "Укажите Линию, пожалуйста"
constexpr UINT IDS_PICK_CUTTER = 224;   // "Укажите чем  разрезать, пожалуйста."
// Polylines (type 3) and every curve type (3 to 7).
constexpr DWORD kMaskPolyline = 0x4;
// A figure type t has bit t - 1, so type 3 is 0x4 and type 7 is 0x40; the five bits from 3 to 7
// add up to 0x7C.
constexpr DWORD kMaskCurves = 0x7C;
// Cubic spline figures (type 5).
constexpr DWORD kMaskSpline = 0x10;
// Circle figures (type 4).
constexpr DWORD kMaskCircle = 0x8;

// A polyline or a cubic spline figure.
CContour* PickLineOrSpline(CVexoDoc* doc, void* view)
{
    return DynamicDowncast<CContour>(doc->PickFigure(static_cast<CView3d*>(view), kMaskPolyline | kMaskSpline));
}

CContour* PickCurve(CVexoDoc* doc, void* view)
{
    return DynamicDowncast<CContour>(doc->PickFigure(static_cast<CView3d*>(view), kMaskCurves));
}

// Splits the circle at its crossings with the cutter into sketches of one
// arc each, which replace it; recorded into the document's pending undo
// group. False when the circle is not split.
bool SplitCircleByCutter(CVexoDoc* doc, CCircle3D* circle, CContour* cutter)
{
    // The base-class cast lets the two pointers be compared, so a circle that was itself picked as
    // the cutter is left alone.
    if (!doc || !circle || !cutter || static_cast<CContour*>(circle) == cutter) return false;
    // The clone must come before the split, which empties the circle; it later serves as the undo
    // record and as the source of the layer.
    CFigure* before = circle->Clone(TRUE);
    if (!before) return false;
    CContour* cutters[] = {cutter};
    int count = 0;
    CFigure** pieces = circle->SplitByContours(cutters, 1, count);
    if (!pieces || count == 0) {
        // The array is on the C heap and goes back with free, which accepts null; the figures it
        // points to are separate objects.
        std::free(pieces);
        delete before;
        return false;
    }
    // The emptied circle leaves the document; the arcs take its place.
    circle->Unhighlight();
    // The intact clone is recorded as the deleted figure, not the emptied circle, so undo has the
    // whole circle to bring back. The group is left open for the caller to close.
    doc->UndoCollectDeleted(before);
    doc->DeleteFigure(circle);
    for (int i = 0; i < count; ++i) {
        pieces[i]->m_Layer = before->m_Layer;
        // A nonzero result means the document did not take the arc, so it is still owned here and
        // is deleted without an undo record.
        if (doc->AddFigure(pieces[i], 1) != 0) {
            delete pieces[i];
            continue;
        }
        doc->UndoCollectAdded(pieces[i]);
    }
    std::free(pieces);
    return true;
}

// The command's picks, kept while it runs.
struct TwoPicks {
    // An identity is kept instead of a pointer, because the figure may be gone by the second pick;
    // it is looked up again then, and a failed lookup ends the command.
    CSelectPrim first;  // identity of the first line
    CPoint3d firstPoint;
    int step = 0;
};

CLineFig* LookUpLine(CVexoDoc* doc, const CSelectPrim& id)
{
    return DynamicDowncast<CLineFig>(doc->GetFigure(id.PartID, id.ID));
}

// Stores the first pick and moves step to 1, so the next callback takes the second-pick branch.
void Remember(TwoPicks& picks, CFigure* figure, const CPoint3d& at)
{
    picks.first.PartID = figure->m_PartID;
    picks.first.ID = figure->m_ID;
    picks.firstPoint = at;
    picks.step = 1;
}

// ---- Trim -------------------------------------------------------------------

// A circle loses the part under the cursor between its crossings with the
// selected lines; the arc left over takes its place.
void TrimCircle(CVexoDoc* doc, CCircle3D* circle)
{
    CFigure* arc = circle->CutPieceAt(nullptr, doc->m_PickPoint);
    if (!arc) return;
    if (doc->AddFigure(arc, 1) == 0) {
        arc->SetLayer(circle->m_Layer);
        doc->UndoCollectAdded(arc);
    } else {
        delete arc;
    }
    // The circle's copy is in the pending step already.
    circle->Unhighlight();
    doc->RemoveFigure(circle);
    // The circle is out of the document by now and undo works from the copy, so nothing else needs
    // this object.
    delete circle;
    doc->EndUndoGroup();
    doc->RedrawActiveView();
}

void WorkTrimPiece(int flag, CVexoDoc* doc, void* view)
{
    // A flag with any of its low 16 bits set brings no pick to work on.
    if ((flag & 0xFFFF) || !doc || !view) return;
    CFigure* picked = doc->PickFigure(static_cast<CView3d*>(view), kMaskPolyline | kMaskCircle);
    if (auto* circle = DynamicDowncast<CCircle3D>(picked)) {
        TrimCircle(doc, circle);
        return;
    }
    auto* line = DynamicDowncast<CLineFig>(picked);
    if (!line) return;
    const CPoint3d at = doc->m_PickPoint;
    // The cut edits the line in place and may return no second figure even when it shortened the
    // line, so the old points are kept for comparison.
    const std::vector<CPoint3d> before(line->CLinePoints::GetPoint(0), line->CLinePoints::GetPoint(0) + line->np());
    // Crossings with the selected lines only: the picked line itself is
    // skipped inside the cut, which records the line as it was.
    CFigure* after = line->CutPieceAt(nullptr, at);
    // Three signs of change are checked in turn: a second figure, another point count, then any
    // moved coordinate. A line cut from 5 points to 3 shows in the count; one whose end only slid
    // along its last segment keeps its count and shows in the loop.
    bool changed = after != nullptr || line->np() != static_cast<int>(before.size());
    for (int i = 0; !changed && i < line->np(); ++i) {
        const CPoint3d& p = *line->CLinePoints::GetPoint(i);
        changed = p.x != before[i].x || p.y != before[i].y || p.z != before[i].z;
    }
    if (!changed) return;
    if (after) {
        if (doc->AddFigure(after, 1) == 0) doc->UndoCollectAdded(after);
        else delete after;
    }
    doc->EndUndoGroup();
    doc->RedrawActiveView();
}

// ---- Extend -------------------------------------------------------------------

TwoPicks g_Extend;

void WorkExtendLine(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        // Ending the input forgets the first pick, so a later run cannot pair it with an unrelated
        // figure.
        g_Extend.step = 0;
        return;
    }
    if (!view) return;
    CContour* curve = PickCurve(doc, view);
    if (!curve) return;
    if (g_Extend.step == 0) {
        // Only a polyline can be extended, though the boundary picked second may be any curve in
        // the mask.
        if (!DynamicDowncast<CLineFig>(curve)) return;
        Remember(g_Extend, curve, doc->m_PickPoint);
        curve->Highlight();
        doc->RedrawActiveView();
        return;
    }
    CLineFig* line = LookUpLine(doc, g_Extend.first);
    // Reset before the checks below, so every way out leaves the command ready for a new first
    // pick.
    g_Extend.step = 0;
    if (!line) return;
    line->Unhighlight();
    if (curve == line) {
        doc->RedrawActiveView();
        return;
    }
    CFigure* before = line->Clone(TRUE);
    // Zero means the line was extended; only then does the clone go to undo, otherwise it is
    // deleted here.
    if (line->ExtendToBoundary(g_Extend.firstPoint, g_Extend.firstPoint, curve) == 0) {
        doc->BeginUndoGroup();
        doc->UndoCollectChanged(before);
        doc->EndUndoGroup();
    } else {
        delete before;
    }
    doc->RedrawActiveView();
}

// ---- Split --------------------------------------------------------------------

// A spline splits at the node put where the click is nearest to it.
void SplitSplineAt(CVexoDoc* doc, CCubSpline* spline, const CPoint3d& at)
{
    CFigure* before = spline->Clone(TRUE);
    CCubSpline* tail = nullptr;
    // The node is inserted first and then found again by nearness to the same point, since the
    // insertion does not give its index.
    if (spline->InsertPointNear(at) == 0) tail = spline->SplitAtNode(spline->NearestNodeIndex(at));
    if (!tail) {
        // The node may already have been inserted when the split fails, so the spline is put back
        // from the clone.
        spline->CopyFrom(before);
        delete before;
        doc->RedrawActiveView();
        return;
    }
    tail->SetColor(spline->CFigure::m_Color);
    tail->m_Layer = spline->m_Layer;
    doc->AddFigure(tail, 1);
    // The changed spline and the new tail share one group, so a single undo reverses the split.
    doc->BeginUndoGroup();
    doc->UndoCollectChanged(before);
    doc->UndoCollectAdded(tail);
    doc->EndUndoGroup();
    doc->RedrawActiveView();
}

void WorkSplitAtPoint(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CContour* pickedCurve = PickLineOrSpline(doc, view);
    if (auto* spline = DynamicDowncast<CCubSpline>(pickedCurve)) {
        SplitSplineAt(doc, spline, doc->m_PickPoint);
        return;
    }
    auto* line = DynamicDowncast<CLineFig>(pickedCurve);
    if (!line) return;
    CPoint3d foot;
    if (line->FootOnNearestSegment(doc->m_PickPoint, foot)) return;
    CFigure* before = line->Clone(TRUE);
    const int seg = line->NearestSegmentXY(foot);
    int v = -1;
    if (seg >= 0 && line->InsertPointShiftFillets(seg, foot) == 0) v = line->FindNearestPoint(foot);
    // Vertex 0 is refused as well as -1: nothing lies ahead of the first point, so there would be
    // no two parts. The line is then restored, which also removes an inserted point.
    CLineFig* tail = v > 0 ? line->SplitAtPoint(v) : nullptr;
    if (!tail) {
        line->CopyFrom(before);
        delete before;
        doc->RedrawActiveView();
        return;
    }
    tail->SetColor(line->CFigure::m_Color);
    doc->AddFigure(tail, 1);
    doc->BeginUndoGroup();
    doc->UndoCollectChanged(before);
    doc->UndoCollectAdded(tail);
    doc->EndUndoGroup();
    doc->RedrawActiveView();
}

void WorkSplitByCutter(int flag, CVexoDoc* doc, void* view)
{
    if ((flag & 0xFFFF) || !doc || !view) return;
    CContour* cutter = PickCurve(doc, view);
    if (!cutter) return;
    std::vector<CFigure*> selected;
    // The selection is copied to a list first, because the loop adds and deletes figures in the
    // document.
    doc->GetSelectedFigures(selected);
    doc->end_scan();
    bool changed = false;
    CContour* cutters[] = {cutter};
    for (CFigure* f : selected) {
        if (auto* circle = dynamic_cast<CCircle3D*>(f)) {
            // The call stands before the || on purpose: the other way round, once changed was true
            // the remaining circles would be skipped.
            changed = SplitCircleByCutter(doc, circle, cutter) || changed;
            continue;
        }
        auto* line = DynamicDowncast<CLineFig>(f);
        if (!line || line == cutter) continue;
        CFigure* before = line->Clone(TRUE);
        int count = 0;
        CFigure** pieces = line->SplitByContours(cutters, 1, count);
        if (!pieces || count == 0) {
            std::free(pieces);
            // Flattening the fillets may have changed the line all the same.
            if (line->np() != static_cast<CLineFig*>(before)->np()) {
                doc->UndoCollectChanged(before);
                changed = true;
            } else {
                delete before;
            }
            continue;
        }
        changed = true;
        // Unlike a circle, the line stays in the document in its changed form, and the pieces are
        // added beside it.
        doc->UndoCollectChanged(before);
        for (int i = 0; i < count; ++i) {
            pieces[i]->SetColor(line->CFigure::m_Color);
            doc->AddFigure(pieces[i], 1);
            doc->UndoCollectAdded(pieces[i]);
        }
        std::free(pieces);
    }
    // One group closes over all the selected figures, so the whole cut is one undo step.
    if (changed) doc->EndUndoGroup();
    doc->FreeSelected();
    doc->RedrawActiveView();
}

// ---- Join ---------------------------------------------------------------------

TwoPicks g_Join;

void WorkJoinLines(int flag, CVexoDoc* doc, void* view)
{
    if (!doc) return;
    if (flag & 0xFFFF) {
        g_Join.step = 0;
        return;
    }
    if (!view) return;
    CContour* picked = PickLineOrSpline(doc, view);
    if (!picked) return;
    if (g_Join.step == 0) {
        Remember(g_Join, picked, doc->m_PickPoint);
        picked->Highlight();
        doc->RedrawActiveView();
        return;
    }
    // Looked up as a general contour rather than with LookUpLine, because the first pick may also
    // be a spline.
    auto* first = DynamicDowncast<CContour>(doc->GetFigure(g_Join.first.PartID, g_Join.first.ID));
    g_Join.step = 0;
    if (!first) return;
    first->Unhighlight();
    if (picked == first) {
        doc->RedrawActiveView();
        return;
    }
    CFigure* before = first->Clone(TRUE);
    CFigure* otherBefore = picked->Clone(TRUE);
    // Zero means joined. The starting 1 stands for a polyline followed by a spline, which no join
    // handles; 2 from the polyline join brings the message about no common points, and 3 is a
    // spline refusal already reported.
    int result = 1;
    auto* firstLine = DynamicDowncast<CLineFig>(first);
    auto* pickedLine = DynamicDowncast<CLineFig>(picked);
    if (firstLine && pickedLine) result = firstLine->Join(pickedLine, CurveModelTolerance());
    else if (auto* spline = DynamicDowncast<CCubSpline>(first))
        // The spline's join reports its own refusals (another kind of
        // line, no common end, a corner at the joint).
        result = spline->JoinSpline(picked, CurveModelTolerance()) == 0 ? 0 : 3;
    else
        InfoBox("Невозможная геометрия");
    if (result != 0) {
        // A refused join may have reversed either line: both go back.
        first->CopyFrom(before);
        picked->CopyFrom(otherBefore);
        delete before;
        delete otherBefore;
        if (result == 2) InfoBox("Нет общих точек");
        doc->RedrawActiveView();
        return;
    }
    delete otherBefore;
    doc->BeginUndoGroup();
    doc->UndoCollectChanged(before);
    picked->Unhighlight();
    // The picked figure itself goes to undo as the deleted one, so it is only removed from the
    // document and must not be deleted here; its clone is no longer needed.
    doc->UndoCollectDeleted(picked);
    doc->RemoveFigure(picked);
    doc->EndUndoGroup();
    doc->RedrawActiveView();
}

}  // namespace

int CmdTrimPiece(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdTrimPiece);
    return doc->mouse_input(&WorkTrimPiece, "Point part to trim", nullptr);
}

int CmdExtendLine(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdExtendLine);
    // Clears a first pick left over from an earlier run, so the next click counts as the first.
    g_Extend.step = 0;
    return doc->MouseInputById(&WorkExtendLine, IDS_PICK_LINE, nullptr);
}

int CmdSplitLine(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdSplitLine);
    // The selection decides the mode: with figures selected, the pick is the curve that cuts them;
    // with none, the picked line is split at the clicked point.
    if (doc->GetNumSelection() > 0) return doc->MouseInputById(&WorkSplitByCutter, IDS_PICK_CUTTER, nullptr);
    return doc->MouseInputById(&WorkSplitAtPoint, IDS_PICK_LINE, nullptr);
}

int CmdJoinLines(CVexoDoc* doc)
{
    if (!doc) return 1;
    doc->SetLastCommand(&CmdJoinLines);
    g_Join.step = 0;
    return doc->MouseInputById(&WorkJoinLines, IDS_PICK_LINE, nullptr);
}

void RegisterPolylineOpCommands(CVexoDoc* doc)
{
    // The join command is registered last, so finding it means all four are in place and a
    // repeated call adds nothing. The handlers hold the bare document pointer and must not run
    // after the document is gone.
    if (!doc || doc->HasCommand(cmd::kJoinLines)) return;
    doc->OnCommand(cmd::kTrimPiece, [doc] { CmdTrimPiece(doc); });
    doc->OnCommand(cmd::kExtendLine, [doc] { CmdExtendLine(doc); });
    doc->OnCommand(cmd::kSplitLine, [doc] { CmdSplitLine(doc); });
    doc->OnCommand(cmd::kJoinLines, [doc] { CmdJoinLines(doc); });
}
