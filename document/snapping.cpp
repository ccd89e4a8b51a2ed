// Snapping the cursor to figures, and turning a picked-primitive record back
// into its figure and geometry.
#include "document/command_protocol.h"
#include "document/draft.h"
#include "document/figure.h"
#include "document/part.h"
#include "document/pick_view.h"
#include "document/radiusdata.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "platform/messages.h"

#include <cmath>
#include <cstdlib>

namespace {

// kMidpointMask2 is kMidpointMask with the bit 0x1000000 added, and kCrossingMask adds 0x10000 to
// that. SnapPoint uses the first midpoint mask and SnapPoint2 the second, so the two can stop at
// different lines.
constexpr DWORD kSnapPointMask = 0x1FEFFFFF;
constexpr DWORD kMidpointMask = 0x28007C;
constexpr DWORD kMidpointMask2 = 0x128007C;
constexpr DWORD kCrossingMask = 0x129007C;
constexpr double kRayLength = 100000.0;

// Records fall into three disjoint kinds: DraftID 0 is a model record, DraftID set with ViaView 0
// is a sheet record, and both set is a view record. The look-ups below branch on this before they
// touch an ID.
bool IsSheetRecord(const CSelectPrim* prim) { return prim->DraftID != 0 && prim->ViaView == 0; }

// The sheet figure a record names; null, without a message, when its sheet
// or the figure is gone (a deleted line, a damaged file): the caller reports
// what that means for it.
CFigure* SheetFigureOf(const CVexoDoc& doc, const CSelectPrim& prim)
{
    const CDraft* sheet = doc.FindDraft(prim.DraftID);
    if (!sheet) return nullptr;
    for (CObject* f : sheet->m_Figures)
        if (auto* figure = DynamicDowncast<CFigure>(f); figure && figure->m_ID == prim.ID) return figure;
    return nullptr;
}

// A record picked through a drawing view names the source figure and the
// view; its geometry is the figure's as that view places it on the sheet.
bool IsViewRecord(const CSelectPrim* prim) { return prim->DraftID != 0 && prim->ViaView != 0; }

CFigure* ViewOf(const CVexoDoc& doc, const CSelectPrim& prim)
{
    const CDraft* sheet = doc.FindDraft(prim.DraftID);
    return sheet ? sheet->FindView(prim.ViaView) : nullptr;
}

// The hooks are not asked for a null view, so callers get null both for a missing view and for one
// without a picker.
CPickView* PickerOf(CView3d* view) { return view ? GetInteractionHooks().GetPicker(view) : nullptr; }

// The crossing of two plan lines, z = 0; false when parallel or degenerate.
bool CrossPlan(const LINE_2P& l1, const LINE_2P& l2, CPoint3d& out)
{
    double x = 0, y = 0;
    // IntersectLines2d reports success with 0. On failure out keeps its old value, so callers can
    // pass their working point without losing it.
    if (IntersectLines2d(l1.a, l1.b, l1.c, l2.a, l2.b, l2.c, x, y) != 0) return false;
    out = CPoint3d(x, y, 0.0);
    return true;
}

// The crossing of a tracking line with the perpendicular to it through p.
bool FootOnLine(const LINE_2P& line, const CPoint3d& p, CPoint3d& out)
{
    // The result is the foot of p on the line. For the line y = 0 and p = (3, 4) the perpendicular
    // is x = 3 and the crossing is (3, 0). The z of p is lost, because CrossPlan sets it to 0.
    LINE_2P perp;
    if (line.Perpendicular(p, perp) != 0) return false;
    return CrossPlan(line, perp, out);
}

// The midpoint of the line primitive nearest to the cursor; false when
// there is none.
bool NearestMidpoint(CVexoDoc& doc, CView3d* view, const CPickView& picker, DWORD mask, CPoint3d& mid)
{
    // The distance d belongs to the line, not to its midpoint, and is not tested here. Callers
    // must compare the returned midpoint with the cursor themselves, since a line can pass under
    // the cursor while its middle is far away.
    CSelectPrim prim;
    double d = NO_HIT;
    if (doc.GetDistMinPointLine(view, picker.m_DownPos[0], picker.m_DownPos[1], &prim, mask, &d) != 0) return false;
    CPoint3d a, b;
    if (doc.GetLine(&prim, a, b) != 0) return false;
    CPoint3d dir = b - a;
    const double length = dir.Length();
    dir.Normalize();
    // Half the length is walked from a along the unit direction: a = (0, 0, 0) and b = (10, 0, 0)
    // give length 10 and the midpoint (5, 0, 0).
    mid = a + dir * (length * 0.5);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Picked-primitive access

CFigure* CVexoDoc::GetFigureOfPrim(const CSelectPrim* prim)
{
    // Sheet records must leave first, because their figure is searched for in the sheet's own list
    // and not by PartID. Model and view records go on to GetFigure, then down to the sub-figure
    // when the record asks for one.
    if (!prim) return nullptr;
    if (IsSheetRecord(prim)) return SheetFigureOf(*this, *prim);
    CFigure* f = GetFigure(prim->PartID, prim->ID);
    if (!f || !prim->IsSubFigure) return f;
    // A wall answers for its own axis and offset lines.
    static const CRuntimeClass* wall = CRuntimeClass::FromName("CSmartWall");
    // The class pointer is looked up once, on the first call that gets this far. When it is null
    // this test is skipped and the record goes to GetSubFigure like any other.
    if (wall && f->IsKindOf(wall) && (prim->SubKind == 3 || prim->SubKind == 4)) return f;
    return f->GetSubFigure(prim);
}

namespace {
// The figure a model or sheet record names: the document's look-up, then
// the top-level parts' own.
CFigure* FigureForQuery(CVexoDoc& doc, const CSelectPrim* prim)
{
    // The parts are asked in index order and the first one that answers wins. Sheet records stop
    // before that loop, because their ID belongs to a sheet and must not be matched against model
    // figures.
    if (CFigure* f = doc.GetFigureOfPrim(prim)) return f;
    if (IsSheetRecord(prim)) return nullptr;
    for (INT_PTR k = 0; k < doc.m_Parts.GetSize(); ++k)
        if (CPart* part = doc.PartAt(k))
            if (CFigure* f = part->GetFigureOfPrim(prim)) return f;
    return nullptr;
}
}  // namespace

int CVexoDoc::GetPointOfPrim(const CSelectPrim* prim, CPoint3d* out)
{
    // Three sources are tried by record kind: the drawing view for a view record, the figure the
    // record names, and last the world coordinate system. The figure's own result code is passed
    // on unchanged, while the other branches reduce theirs to 0 or 1.
    if (!prim || !out) return 1;
    if (IsViewRecord(prim)) {
        CFigure* view = ViewOf(*this, *prim);
        return view && view->GetPoint(prim, *out) == 0 ? 0 : 1;
    }
    if (CFigure* f = FigureForQuery(*this, prim)) return f->GetPoint(prim, *out);
    if (IsSheetRecord(prim)) return 1;
    // A model record that no figure claims is taken as a primitive of the world axes. Sheet
    // records were turned away above, so a deleted sheet figure is not answered by an axis point.
    return m_WorldCS->GetPoint(prim, *out) == 0 ? 0 : 1;
}

int CVexoDoc::GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b)
{
    // Same order of sources as GetPointOfPrim, with the results reduced to 0 or 1 in every branch.
    if (!prim) return 1;
    if (IsViewRecord(prim)) {
        CFigure* view = ViewOf(*this, *prim);
        return view && view->GetLine(prim, a, b) == 0 ? 0 : 1;
    }
    if (CFigure* f = FigureForQuery(*this, prim)) return f->GetLine(prim, a, b) == 0 ? 0 : 1;
    if (IsSheetRecord(prim)) return 1;
    return m_WorldCS->GetLine(prim, a, b) == 0 ? 0 : 1;
}

int CVexoDoc::GetRadiusOfPrim(const CSelectPrim* prim, CRadiusData* out)
{
    if (!prim || !out) return 1;
    CFigure* f = FigureForQuery(*this, prim);
    return f && f->GetRadius(prim, out) == 0 ? 0 : 1;
}

CFace* CVexoDoc::GetFaceOfPrim(CSelectPrim prim)
{
    CFigure* f = FigureForQuery(*this, &prim);
    return f ? f->GetFaceOfPrim(prim) : nullptr;
}

// ---------------------------------------------------------------------------
// Snapping

int CVexoDoc::SnapPoint(CView3d* view, CPoint3d* point, CFigure** figure)
{
    // Tries the snap targets in falling priority and returns which one won: 1 a figure point, 3 a
    // line midpoint, 4 a tracking mark or segment, 6 a coordinate-system figure, 7 another figure,
    // 0 nothing. Moving a block changes which target wins where several lie within the tolerance.
    CPickView* picker = PickerOf(view);
    if (!picker || !point) {
        if (!view) ErrorBox("BAD pview==NULL");
        return 0;
    }
    const double tol = picker->GetPickTolerance();
    const CPoint3d cursor = picker->GetCursorPoint();
    CPoint3d& P = *point;
    // The point is set before any target is tried, so a return of 0 further down still leaves the
    // caller a usable position.
    P = cursor;

    // A characteristic point of a figure.
    CSelectPrim prim;
    double d = NO_HIT;
    if (GetDistMinPointView(view, &prim, kSnapPointMask, &d) == 0 && d < tol) {
        CPoint3d q;
        if (GetPointOfPrim(&prim, &q) != 0) return 0;
        P = q;
        picker->m_RubberEnd = P;
        return 1;
    }

    // The view's own rubber-line rules, with the keys held at the press
    // (Shift keeps the point free, Ctrl takes the nearest figure point).
    if (picker->m_RubberAnchor)
        P = picker->SnapRubberEnd(picker->m_DownPos[0], picker->m_DownPos[1], picker->m_DownFlags);

    // A line's midpoint.
    CPoint3d mid;
    // The midpoint is measured from the raw cursor and not from P, which the rubber-line rules may
    // already have moved away from it.
    if (NearestMidpoint(*this, view, *picker, kMidpointMask, mid) && mid.DistanceTo(cursor) < tol) {
        P = mid;
        picker->m_RubberEnd = P;
        return 3;
    }

    // Tracking marks and lines.
    const CPoint3d S = picker->m_RubberAnchor ? *picker->m_RubberAnchor : CPoint3d(0, 0, 0);
    // Without an anchor S is the origin, so the ray runs from there through P. It is the second
    // line for the crossings with marks and figures below.
    CPoint3d dir = P - S;
    dir.Normalize();
    const LINE_2P ray(S, S + dir * kRayLength);
    LINE_2P mark;
    if (picker->NearestMarkDistance(P, mark) < tol) {
        const CPoint3d& c = picker->m_ClickPoint;
        // The left side of the mark's line equation is 0 for a point on the mark, so a small
        // absolute value means that the click point lies on it.
        const bool clickOnMark = std::fabs(mark.a * c.x + mark.b * c.y + mark.c) < tol;
        LINE_2P second = ray;
        bool haveSecond = true;
        // With the click point on the mark the second line is the perpendicular through P, which
        // gives the foot of P on the mark. Otherwise the rubber ray is crossed with the mark. If
        // neither gives a crossing, the search goes on with the tracking segments.
        if (clickOnMark) haveSecond = mark.Perpendicular(P, second) == 0;
        CPoint3d x;
        if (haveSecond && CrossPlan(mark, second, x)) {
            P = x;
            return 4;
        }
    }
    LINE_2P track;
    if (picker->NearestSegmentDistance(P, track) < tol) {
        CPoint3d x;
        if (FootOnLine(track, P, x)) {
            P = x;
            return 4;
        }
    }

    // A figure under the cursor: its crossing with the rubber line's ray.
    const CPoint3d viewPoint = picker->GetCursorViewPoint();
    double fd = NO_HIT;
    CFigure* f = PickFigureAtPoint(view, &viewPoint, &fd, kCrossingMask, 0);
    if (!f) return 0;
    // A figure was found but lies too far away: P stays where the rubber-line rules left it, and
    // *figure is not set although the result is 7.
    if (fd >= tol) {
        picker->m_RubberEnd = P;
        return 7;
    }
    // S is near the origin when there is no anchor or when the anchor sits there. A
    // coordinate-system figure is then reported by its own code, without computing crossings.
    if (S.Length() < 1e-6 && f->m_Type == FIG_TYPE_SYSTEM_COORD) return 6;
    CPoint3d* points = nullptr;
    // The array comes back allocated by the figure and is released with free() below, so it must
    // not be deleted. With n = 0 the loop is skipped and P keeps its value, yet the result is
    // still 7.
    const int n = f->CrossPointsLine(ray, &points);
    double best = NO_HIT;
    for (int i = 0; i < n; ++i) {
        const double di = points[i].DistanceTo(m_PickPoint);
        if (di < best) {
            best = di;
            P = points[i];
        }
    }
    std::free(points);
    if (figure) *figure = f;
    picker->m_RubberEnd = P;
    return 7;
}

int CVexoDoc::SnapPoint2(CView3d* view, CPoint3d* point)
{
    // The return codes differ from SnapPoint: here 0 means that a point was set and 1 that nothing
    // was found. No rubber line takes part, so marks and segments both give the foot of the cursor
    // on them.
    CPickView* picker = PickerOf(view);
    if (!picker || !point) {
        if (!view) ErrorBox("BAD pview==NULL");
        return 1;
    }
    const double tol = picker->GetPickTolerance();
    const CPoint3d cursor = picker->GetCursorPoint();
    CPoint3d& P = *point;

    CSelectPrim prim;
    double d = NO_HIT;
    if (GetDistMinPointView(view, &prim, kSnapPointMask, &d) == 0 && d < tol) return GetPointOfPrim(&prim, point);

    P = cursor;
    CPoint3d mid;
    if (NearestMidpoint(*this, view, *picker, kMidpointMask2, mid) && mid.DistanceTo(cursor) < tol) {
        P = mid;
        return 0;
    }
    LINE_2P line;
    CPoint3d x;
    if (picker->NearestMarkDistance(P, line) < tol && FootOnLine(line, P, x)) {
        P = x;
        return 0;
    }
    if (picker->NearestSegmentDistance(P, line) < tol && FootOnLine(line, P, x)) {
        P = x;
        return 0;
    }
    const CPoint3d viewPoint = picker->GetCursorViewPoint();
    double fd = NO_HIT;
    CFigure* f = PickFigureAtPoint(view, &viewPoint, &fd, kCrossingMask, 0);
    if (!f) return 1;
    // A figure beyond the tolerance still counts as success, but the point then stays at the
    // cursor instead of moving to the figure's nearest point.
    if (fd < tol) {
        CPoint3d near;
        f->NearestPoint(P, near);
        P = near;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Pick-and-show

int CVexoDoc::PickPoint(CView3d* view, CSelectPrim* prim, DWORD mask)
{
    // NO_HIT as the tolerance accepts any distance that counts as a hit at all.
    return PickPointWithin(view, prim, mask, NO_HIT);
}

int CVexoDoc::PickPointNear(CView3d* view, CSelectPrim* prim, DWORD mask)
{
    CPickView* picker = PickerOf(view);
    return PickPointWithin(view, prim, mask, picker ? picker->GetPickTolerance() : NO_HIT);
}

int CVexoDoc::PickPointWithin(CView3d* view, CSelectPrim* prim, DWORD mask, double tolerance)
{
    CSelectPrim found;
    double d = NO_HIT;
    const int r = GetDistMinPointView(view, &found, mask, &d);
    // A negative result ends without a message, while a miss or a hit beyond the tolerance is
    // reported to the user.
    if (r < 0) return 1;
    // Written as a negated comparison, so a NaN distance is refused as well.
    if (r != 0 || !(d < tolerance)) {
        ErrorBoxId(IDS_POINT_NOT_FOUND);
        return 1;
    }
    if (prim) *prim = found;
    CPoint3d p;
    if (GetPointOfPrim(&found, &p) != 0) return 1;
    GetInteractionHooks().FlashPoint(view, p);
    return 0;
}

int CVexoDoc::PickLine(CView3d* view, CSelectPrim* prim, DWORD mask)
{
    CSelectPrim found;
    double d = NO_HIT;
    if (GetDistMinLine(view, &found, mask, &d) != 0) {
        ErrorBoxId(IDS_LINE_NOT_FOUND);
        return 1;
    }
    if (prim) *prim = found;
    CPoint3d a, b;
    const int r = GetLine(&found, a, b);
    if (r == 0) GetInteractionHooks().AddTempSegment(view, a, b);
    return r;
}

int CVexoDoc::PickRadius(CView3d* view, CSelectPrim* prim, DWORD mask)
{
    if (!view) {
        ErrorBox("BAD pview==NULL");
        return 1;
    }
    CPickView* picker = PickerOf(view);
    if (!picker) {
        ErrorBox("BAD pview!=CView3d");
        return 1;
    }
    // Walks the figures from the last to the first and keeps the nearest. The comparison is
    // strict, so on equal distances the higher index wins: with figures 0 and 2 both at 1.5,
    // figure 2 is met first and stays.
    const CPoint3d p = picker->GetCursorViewPoint();
    const int n = GetNumFigure(0);
    CSelectPrim scratch;  // shared by every candidate, as the figures fill it
    CSelectPrim best;
    double bestDistance = NO_HIT;
    for (int i = n - 1; i >= 0; --i) {
        CFigure* f = Get_Figure_by_index(i);
        if (!f) {
            ErrorBox("fig==NULL!");
            return -1;
        }
        if (!f->IsInMask(mask) || f->IsUnselectable()) continue;
        const double d = f->PickRadiusInView(p, view, &scratch);
        if (d < bestDistance) {
            bestDistance = d;
            // The record must be copied at once, because the next candidate writes into the same
            // scratch.
            best = scratch;
        }
    }
    if (bestDistance >= NO_HIT) {
        InfoBoxId(IDS_RADIUS_NOT_FOUND);
        return 1;
    }
    if (prim) *prim = best;
    CRadiusData circle;
    circle.m_Radius = 10.0;
    if (GetRadiusOfPrim(&best, &circle) != 0) return 1;
    GetInteractionHooks().FlashCircle(view, circle.m_Center, circle.m_Radius);
    return 0;
}

