// CSmartWall: butt joints of other walls on this wall's faces, the face
// spans cut at them, the openings and the plan outline.
#include "architecture/smartwall.h"

#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "sketch/dimens.h"
#include "solids/solid.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The crossings of one segment with a smart line, in the line's order.
std::vector<CPoint3d> SegmentCrossings(CLinkLine* link, CSmartLine* line)
{
    std::vector<CPoint3d> out;
    // A missing segment or line gives an empty list, so callers treat it exactly like a segment
    // that crosses nothing.
    if (!link || !line) return out;
    CPoint3d* pts = nullptr;
    // The crossing call hands over a C array. It is copied into the vector and released with free,
    // so callers have nothing to clean up.
    const int n = link->CrossSmartLine(line, &pts);
    for (int i = 0; i < n; ++i) out.push_back(pts[i]);
    std::free(pts);
    return out;
}

// An absent or empty line yields null instead of an index into nothing, and SegmentCrossings
// accepts that null.
CLinkLine* First(CSmartLine* line) { return line && line->GetLinkCount() ? line->GetLink(0, 0) : nullptr; }
CLinkLine* Last(CSmartLine* line)
{
    return line && line->GetLinkCount() ? line->GetLink(line->GetLinkCount() - 1, 0) : nullptr;
}

// The first crossing, or of exactly two the one nearer to `near`.
bool PickCrossing(const std::vector<CPoint3d>& xs, const CPoint3d* near, CPoint3d& out)
{
    // With no crossing, out stays unwritten, so it may be read only after a true result.
    if (xs.empty()) return false;
    out = xs[0];
    // With crossings 5 and 2 units away from near, the second is taken. Three or more crossings,
    // or a null near, leave the first in place.
    if (near && xs.size() == 2 && xs[1].DistanceTo(*near) < xs[0].DistanceTo(*near)) out = xs[1];
    return true;
}

}  // namespace

// Looks for places where an end of this wall runs into a face of another wall. The joints go into
// the other wall's lists, because its face is the one to be cut, while the touch flags are set on
// this wall. Joints are only appended here, so the lists must be emptied before a fresh pass or
// each joint appears twice.
void CSmartWall::RecordButtJoints()
{
    CSmartLine* axis = GetGener();
    // A closed axis has no ends that could butt against anything.
    if (!axis || axis->GetLinkCount() == 0 || axis->IsClosedGeometry()) return;
    if (!GetFloor() || !m_OffsetLeft || !m_OffsetRight) return;
    if (m_OffsetLeft->GetLinkCount() == 0 || m_OffsetRight->GetLinkCount() == 0) return;
    const bool single = axis->GetLinkCount() == 1;
    for (CSmartWall* w : OtherWalls()) {
        // Walls already joined to this one end to end share a corner, so they are not treated as
        // butt joints.
        if (w == m_JoinedWallBeg || w == m_JoinedWallEnd) continue;
        if (!w->m_OffsetRight || !w->m_OffsetLeft || !MayMeet(w)) continue;
        for (int side = 0; side < 2; ++side) {
            CSmartLine* F = side == 0 ? w->m_OffsetRight : w->m_OffsetLeft;
            // The list must belong to the same side as F, since CutFaceSpans later cuts each list
            // out of the span list of its own side.
            std::vector<BUTT_JOINT>& target = side == 0 ? w->m_ButtsRight : w->m_ButtsLeft;
            // Both faces of this wall have to cross F. If only one does, there is no closed gap to
            // cut and the joint is dropped without touching any flag.
            auto record = [&](bool begin, const CPoint3d& axisPoint, const std::vector<CPoint3d>& lx,
                              const std::vector<CPoint3d>& rx, const CPoint3d* near, const CPoint3d& capA,
                              const CPoint3d& capB) {
                BUTT_JOINT b;
                b.axis = axisPoint;
                const bool l = PickCrossing(lx, near, b.left);
                const bool r = PickCrossing(rx, near, b.right);
                b.valid = l && r ? 1 : 0;
                if (!b.valid) return;
                const CPoint3d mid = (capA + capB) * 0.5;
                // The key is the distance along F to the middle of this wall's end cap. SortButts
                // orders the joints of one face by it.
                b.key = F->GetLengthTo(mid);
                target.push_back(b);
                w->m_NeedsRebuild = 1;
                (begin ? m_IsTouchBeg : m_IsTouchEnd) = 1;
            };
            const CPoint3d ls = *m_OffsetLeft->GetPoints(), rs = *m_OffsetRight->GetPoints();
            const CPoint3d le = *m_OffsetLeft->GetLastPoint(), re = *m_OffsetRight->GetLastPoint();
            if (single) {
                CLinkLine* a = First(axis);
                const std::vector<CPoint3d> ax = SegmentCrossings(a, F);
                const std::vector<CPoint3d> lx = SegmentCrossings(First(m_OffsetLeft), F);
                const std::vector<CPoint3d> rx = SegmentCrossings(First(m_OffsetRight), F);
                const CPoint3d as = a->PointXYZ(0), ae = a->PointXYZ(a->m_num - 1);
                // With one segment, either end may be the one that touches, so the nearer end
                // decides. On an axis from 0 to 10 a crossing at 9.5 is 0.5 from the end and 9.5
                // from the start, so it is an end joint. A tie also counts as the end.
                if (ax.size() == 1) {
                    const CPoint3d c = ax[0];
                    if (c.DistanceTo(ae) > c.DistanceTo(as)) record(true, c, lx, rx, &c, ls, rs);
                    else record(false, c, lx, rx, &c, le, re);
                } else if (ax.size() == 2) {
                    // A wall spanning from one side of F to the other gets two joints. Each face
                    // line then has two crossings too, and the axis start or end passed as near
                    // picks the one belonging to that joint.
                    record(true, ax[0], lx, rx, &as, ls, rs);
                    record(false, ax[1], lx, rx, &ae, le, re);
                }
                continue;
            }
            // With several segments, the first can only give a begin joint and the last only an
            // end joint, so no nearness test is needed and the first crossing is used.
            const std::vector<CPoint3d> bx = SegmentCrossings(First(axis), F);
            if (!bx.empty())
                record(true, bx[0], SegmentCrossings(First(m_OffsetLeft), F),
                       SegmentCrossings(First(m_OffsetRight), F), nullptr, ls, rs);
            const std::vector<CPoint3d> ex = SegmentCrossings(Last(axis), F);
            if (!ex.empty())
                record(false, ex[0], SegmentCrossings(Last(m_OffsetLeft), F), SegmentCrossings(Last(m_OffsetRight), F),
                       nullptr, le, re);
        }
    }
}

// Sorts by descending distance along the face, for example 2, 7, 5 into 7, 5, 2. CutGap works on
// the first span only, so cutting from the far end leaves the nearer joints inside that span.
// Equal keys keep the order in which they were recorded.
void CSmartWall::SortButts()
{
    auto byKey = [](const BUTT_JOINT& a, const BUTT_JOINT& b) { return a.key > b.key; };
    if (m_ButtsLeft.size() > 1) std::stable_sort(m_ButtsLeft.begin(), m_ButtsLeft.end(), byKey);
    if (m_ButtsRight.size() > 1) std::stable_sort(m_ButtsRight.begin(), m_ButtsRight.end(), byKey);
}

namespace {

// Cuts the stretch between a and b out of the first span; the part after
// the stretch becomes a new span at the end of the list.
void CutGap(std::vector<CSmartLine*>& spans, const CPoint3d& a, const CPoint3d& b)
{
    if (spans.empty() || !spans[0]) return;
    CSmartLine* span = spans[0];
    // Positions are measured along the span as it is now, after any earlier cuts.
    double pa = span->GetLengthTo(a), pb = span->GetLengthTo(b);
    CPoint3d nearP = a, farP = b;
    // The butting wall may run either way across the face, so its left side can lie before or
    // after its right side. The points are swapped along with their lengths.
    if (pb < pa) {
        std::swap(pa, pb);
        std::swap(nearP, farP);
    }
    const double length = span->GetLength();
    // The gap starts where the span starts, so nothing in front of it is worth keeping and the
    // rest takes over the first place. If the split gives nothing, the span stays uncut.
    if (pa < CSmartWall::kPointTolerance) {
        CSmartLine* after = span->SplitAt(farP);
        if (!after) return;
        delete span;
        spans[0] = after;
        return;
    }
    // The far point is split off first, while the span still contains both points; splitting at
    // the near point then isolates the gap, which is deleted. For length 10 and a gap from 4 to
    // 4.3, the span keeps 0 to 4 and 4.3 to 10 is appended. A gap reaching the span's end leaves
    // no such remainder.
    CSmartLine* after = length - pb < CSmartWall::kPointTolerance ? nullptr : span->SplitAt(farP);
    delete span->SplitAt(nearP);
    if (after) spans.push_back(after);
}

}  // namespace

// Cutting has to come first, because the dimensions refer to spans by their position in the final
// lists. The joints must already be sorted, and the span lists must hold the face lines to cut.
int CSmartWall::BuildFaceSpans()
{
    CutFaceSpans();
    AddSpanDimensions();
    return 0;
}

// After several cuts the list is not in geometric order: gaps at 7, 5 and 2 on a face of length 10
// leave the piece before 2 first, then the one after 7, the one after 5 and the one after 2.
void CSmartWall::CutFaceSpans()
{
    for (const BUTT_JOINT& b : m_ButtsLeft) CutGap(m_LeftSpans, b.left, b.right);
    for (const BUTT_JOINT& b : m_ButtsRight) CutGap(m_RightSpans, b.left, b.right);
    for (std::vector<CSmartLine*>* spans : {&m_LeftSpans, &m_RightSpans}) {
        for (CSmartLine* s : *spans) s->RemoveShortLinks();
        // Walking backwards keeps the indexes still to be visited valid when an entry is erased.
        // The lists own their spans, so a dropped one is deleted as well.
        for (size_t i = spans->size(); i-- > 0;) {
            CSmartLine* s = (*spans)[i];
            if (s->GetLinkCount() == 0 || s->GetLength() < kPointTolerance) {
                delete s;
                spans->erase(spans->begin() + static_cast<long>(i));
            }
        }
    }
}

void CSmartWall::AddSpanDimensions()
{
    auto dimension = [&](std::vector<CSmartLine*>& spans, int selector) {
        // A face left in one piece gets no span dimension; two or more pieces get one each.
        if (spans.size() < 2) return;
        for (size_t i = 0; i < spans.size(); ++i) {
            CSmartLine* s = spans[i];
            // Spans that already carry a dimension are passed over, so a repeated call adds no
            // duplicates. The link check also guarantees that the end points read below exist.
            if (!s->m_Dimens.empty() || s->GetLinkCount() == 0) continue;
            CSelectPrim from;
            from.SetFigure(static_cast<const CFigure*>(this));
            from.IsSubFigure = 1;
            from.Kind = 10;
            from.SubKind = selector;
            // The reference names the span by its list position, which GetPoint later resolves
            // through LineOf, so reordering the list would redirect the dimension.
            from.SubIndex = static_cast<int>(i);
            from.Index = 0;
            AddLengthDimension(s, from, *s->GetPoints(), *s->GetLastPoint());
        }
    };
    dimension(m_LeftSpans, kWallLeftSpan);
    dimension(m_RightSpans, kWallRightSpan);
    // New dimensions start hidden and appear only through ShowSpanDimensions.
    HideSpanDimensions();
}

namespace {

// The list holds constraints in general, and only those that are dimensions carry a shown flag,
// hence the cast.
void ShowDimensionsOf(std::vector<CSmartLine*>& spans, BYTE shown)
{
    for (CSmartLine* s : spans)
        for (CConstraint* c : s->m_Dimens)
            if (auto* d = dynamic_cast<CDimens*>(c)) d->m_Shown = shown;
}

}  // namespace

void CSmartWall::ShowSpanDimensions()
{
    ShowDimensionsOf(m_LeftSpans, 1);
    ShowDimensionsOf(m_RightSpans, 1);
}

void CSmartWall::HideSpanDimensions()
{
    ShowDimensionsOf(m_LeftSpans, 0);
    ShowDimensionsOf(m_RightSpans, 0);
}

// ---- Openings ---------------------------------------------------------------------------------------------

bool CSmartWall::CollectWindows()
{
    // Cleared before the first early return, so a wall without a solid ends with an empty list and
    // not with figures from an earlier pass.
    m_Windows.clear();
    CSolid* solid = GetSolid();
    if (!solid) return false;
    // The solid's own document takes precedence; the wall's is the fallback.
    CVexoDoc* doc = solid->m_pDoc ? solid->m_pDoc : m_pDoc;
    for (int i = 0; i < solid->GetNumFunctions(); ++i) {
        auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(i));
        if (!step || step->m_Code != kStepWindowInWall) continue;
        // A window step without usable data ends the pass with a message. Windows gathered before
        // it remain in the list.
        if (!step->GetParamData()) return ErrorBox("CParamData==NULL"), false;
        auto* rec = dynamic_cast<CParamDataWindow*>(step->GetParamData());
        if (!rec) return ErrorBox("CParamDataWindow Not found !"), false;
        CFigure* window = doc ? doc->GetFigureOfPrim(&rec->m_WindowFigure) : nullptr;
        // A step whose figure can't be found in the document is skipped and doesn't count as an
        // error.
        if (!window) continue;
        if (GetWallOpeningHooks().placeInWall) GetWallOpeningHooks().placeInWall(window, this);
        m_Windows.push_back(window);
    }
    return true;
}

// Works like CollectWindows, but accepts two step codes, doors and plain door openings, which
// share the same record type.
bool CSmartWall::CollectDoors()
{
    m_Doors.clear();
    CSolid* solid = GetSolid();
    if (!solid) return false;
    CVexoDoc* doc = solid->m_pDoc ? solid->m_pDoc : m_pDoc;
    for (int i = 0; i < solid->GetNumFunctions(); ++i) {
        auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(i));
        if (!step || (step->m_Code != kStepDoorInWall && step->m_Code != kStepDoorOpening)) continue;
        if (!step->GetParamData()) return ErrorBox("CParamData==NULL"), false;
        auto* rec = dynamic_cast<CParamDataDoor*>(step->GetParamData());
        if (!rec) return ErrorBox("CParamDataDoor Not found !"), false;
        CFigure* door = doc ? doc->GetFigureOfPrim(&rec->m_DoorFigure) : nullptr;
        if (!door) continue;
        if (GetWallOpeningHooks().placeInWall) GetWallOpeningHooks().placeInWall(door, this);
        m_Doors.push_back(door);
    }
    return true;
}

void CSmartWall::EditWindow(CFigure* window)
{
    CSolid* solid = GetSolid();
    if (!solid || !window) return;
    CVexoDoc* doc = solid->m_pDoc ? solid->m_pDoc : m_pDoc;
    for (int i = 0; i < solid->GetNumFunctions(); ++i) {
        auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(i));
        if (!step) return;
        if (step->m_Code != kStepWindowInWall) continue;
        auto* rec = dynamic_cast<CParamDataWindow*>(step->GetParamData());
        if (!rec) return;
        // Steps of other windows are passed over until the record refers to the very figure asked
        // for.
        if (!doc || doc->GetFigureOfPrim(&rec->m_WindowFigure) != window) continue;
        // Only a zero result from the edit leads to a rebuild of the solid.
        if (rec->Edit(solid) == 0) solid->Rebuild(0);
        return;
    }
}

// Counterpart of EditWindow for door steps: it finds the step by its figure, and rebuilds the
// solid only if the edit returns zero.
void CSmartWall::EditDoor(CFigure* door)
{
    CSolid* solid = GetSolid();
    if (!solid || !door) return;
    CVexoDoc* doc = solid->m_pDoc ? solid->m_pDoc : m_pDoc;
    for (int i = 0; i < solid->GetNumFunctions(); ++i) {
        auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(i));
        if (!step) return;
        if (step->m_Code != kStepDoorInWall) continue;
        auto* rec = dynamic_cast<CParamDataDoor*>(step->GetParamData());
        if (!rec) return;
        if (!doc || doc->GetFigureOfPrim(&rec->m_DoorFigure) != door) continue;
        if (rec->Edit(solid) == 0) solid->Rebuild(0);
        return;
    }
}

// ---- Plan outline ---------------------------------------------------------------------------------------------

bool CSmartWall::UpdatePlanOutline()
{
    // The outlines are rebuilt from the face lines each time, since the openings cut below alter
    // them for good.
    DeleteOutlines();
    if (!m_OffsetRight || !m_OffsetLeft) return true;
    for (int i = 0; i < m_OffsetRight->GetLinkCount(); ++i) {
        CLinkLine* r = m_OffsetRight->GetLink(i, 0);
        // Segment i of the right face is paired with segment i of the left, so both faces must
        // have matching segments in the same order.
        CLinkLine* l = m_OffsetLeft->GetLink(i, 0);
        if (!r || !l) return false;
        std::unique_ptr<CLine> poly(r->Approximate(1.0));
        std::unique_ptr<CLine> left(l->Approximate(1.0));
        if (!poly || !left) return false;
        // The polygon runs along the right face, crosses to the left and comes back reversed:
        // faces (0,0)-(5,0) and (0,1)-(5,1) give (0,0), (5,0), (5,1), (0,1). The exact end points
        // are added on top of the approximation, and any doubled points are then removed as short
        // segments.
        poly->AddPoint(r->PointXYZ(r->m_num - 1));
        poly->AddPoint(l->PointXYZ(l->m_num - 1));
        poly->RemoveShortSegments(0.00001);
        left->Reverse();
        for (int k = 0; k < left->np(); ++k) poly->AddPoint(*left->GetPoint(k));
        poly->RemoveShortSegments(0.00001);
        poly->Close();
        // Walls and openings are both flattened to zero height for the subtraction; the wall's
        // base level is put back at the end.
        poly->SetZ(0.0f);
        m_PlanOutlines.push_back(poly.release());
    }
    auto subtract = [&](CLine* opening) {
        if (!opening) return;
        // A copy is flattened and used as the tool, so the opening's own outline keeps its height.
        std::unique_ptr<CLine> tool(opening->Clone());
        tool->SetZ(0.0f);
        for (size_t k = 0; k < m_PlanOutlines.size(); ++k) {
            CLineList list;
            if (!m_PlanOutlines[k]->Subtract(tool.get(), list)) continue;
            // The outline itself keeps its first remaining part; the list
            // holds the further ones.
            std::vector<CLine*> parts;
            while (!list.IsEmpty()) parts.push_back(list.RemoveHead());
            // No further parts means the outline was at most trimmed, and the opening may still
            // reach the next one. Once an outline has been split the search stops, so the appended
            // parts are not cut again by the same opening.
            if (parts.empty()) continue;
            for (CLine* part : parts) m_PlanOutlines.push_back(part);
            break;
        }
    };
    const WallOpeningHooks& hooks = GetWallOpeningHooks();
    for (CFigure* w : m_Windows) {
        // Each opening is placed in the wall before its outline is requested, so the cut matches
        // the wall's current position.
        if (hooks.placeInWall) hooks.placeInWall(w, this);
        if (hooks.openingOutline) subtract(hooks.openingOutline(w, this));
    }
    for (CFigure* d : m_Doors) {
        if (hooks.placeInWall) hooks.placeInWall(d, this);
        if (hooks.openingOutline) subtract(hooks.openingOutline(d, this));
    }
    for (CLine* o : m_PlanOutlines) {
        o->RemoveShortSegments(0.00001);
        o->SetZ(static_cast<float>(m_BaseLevel));
    }
    return true;
}
