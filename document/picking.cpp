// Picking: which figure, line, point or radius of the document lies nearest
// to the cursor of a 3D view or to a given point. Every distance comes from
// the figures themselves; the view supplies the cursor and its projection
// (captured matrices, computed in software). Each pick is one linear scan in
// global index order.
#include "document/command_protocol.h"
#include "document/figure.h"
#include "document/group.h"
#include "document/part.h"
#include "document/pick_view.h"
#include "document/vexodoc.h"
#include "platform/messages.h"

#include <cstdlib>
#include <vector>

namespace {

// Null until the shell calls SetSolidWallFlagReader. While it is null SearchNearest takes each
// solid's flag as 0, so a pick with a non-zero wall flag passes over the solids.
SolidWallFlagReader g_WallFlagReader = nullptr;
// Both callbacks are tested before use: without crossings PickIntersectionPoint reports no
// intersection, and without filletCircle PickFillet still returns its figure but flashes no
// circle.
CurvePickServices g_CurvePicks;

constexpr WORD kTypeBitSystemCoord = FIG_TYPE_SYSTEM_COORD;

// Appends the part's own figures before going down into each sub-part, which gives the part-global
// index order. The scans break ties by this order, so changing it changes which of two equally
// near figures is picked.
void CollectPart(CPart* part, std::vector<CFigure*>& out)
{
    if (!part) return;
    for (INT_PTR i = 0; i < part->m_Figures.GetSize(); ++i) out.push_back(part->FigureAt(i));
    for (INT_PTR k = 0; k < part->m_SubParts.GetSize(); ++k) CollectPart(part->SubPartAt(k), out);
}

// The figures in global index order (null entries kept: some picks report
// them).
std::vector<CFigure*> AllFigures(CVexoDoc& doc)
{
    std::vector<CFigure*> out;
    // Covers the document's own figures only; the vector grows further when parts hold figures.
    out.reserve(static_cast<size_t>(doc.m_Figures.GetSize()));
    for (INT_PTR i = 0; i < doc.m_Figures.GetSize(); ++i) out.push_back(doc.FigureAt(i));
    for (INT_PTR k = 0; k < doc.m_Parts.GetSize(); ++k) CollectPart(doc.PartAt(k), out);
    return out;
}

// The null test comes first, so callers may pass the null entries that AllFigures keeps.
bool Candidate(CFigure* f, DWORD mask) { return f && f->IsInMask(mask) && !f->IsUnselectable(); }

// Solids carry their figure type; the type decides, so a figure of that
// type is taken as a solid whatever class it is.
bool IsSolid(CFigure* f) { return f->m_Type == FIG_TYPE_SOLID; }

// The view's pick geometry, or null after the view messages.
CPickView* CheckedPicker(CView3d* view)
{
    if (!view) {
        ErrorBox("BAD pview==NULL");
        return nullptr;
    }
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) ErrorBox("BAD pview!=CView3d");
    return picker;
}

// The figure is highlighted only while Redraw runs, so the redraw has to stay between the two
// calls. The mark is taken off again without another redraw here.
void Flash(CFigure* f, CPickView* picker)
{
    f->Highlight();
    picker->Redraw();
    f->Unhighlight();
}

// The view point of a client position: the pixel itself in perspective,
// else the view-rectangle coordinates (as the cursor's view point).
CPoint3d ClientViewPoint(const CPickView& picker, double x, double y)
{
    // The cast drops the fraction towards zero, so 10.9 becomes pixel 10 and -0.5 becomes 0.
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    if (picker.IsPerspective()) return {static_cast<double>(ix), static_cast<double>(iy), 0.0};
    return picker.ScreenToViewPoint(ix, iy);
}

}  // namespace

void SetSolidWallFlagReader(SolidWallFlagReader reader) { g_WallFlagReader = reader; }
void SetCurvePickServices(const CurvePickServices& services) { g_CurvePicks = services; }

// The nearest-figure search shared by the whole-figure picks.
namespace {
struct NearestFigure {
    CFigure* figure = nullptr;
    double distance = NO_HIT;
    bool isSystem = false;
};

// Shaded figures compete by depth and the others by distance. The first shaded hit replaces an
// unshaded figure found earlier and shuts out later ones, so the outcome between the two kinds
// does not depend on index order. Within a kind the comparisons are strict, and the lower global
// index keeps a tie.
NearestFigure SearchNearest(CVexoDoc& doc, CView3d* view, CPickView& picker, DWORD mask, CFigure* excluded)
{
    const bool perspective = picker.IsPerspective();
    NearestFigure r;
    // Starts at the losing end of the comparison below. Perspective keeps the smaller depth and a
    // parallel view the larger: of shaded depths 5 and 8, perspective takes 5 and parallel takes
    // 8.
    double bestDepth = perspective ? NO_HIT : -NO_HIT;
    bool hit = false;
    const CPoint3d p = picker.GetCursorViewPoint();
    for (CFigure* f : AllFigures(doc)) {
        if (f == excluded || !Candidate(f, mask)) continue;
        // A document flag of 0 turns this filter off. With a non-zero flag only solids are tested
        // against it; figures of other types still compete if the mask admits them.
        if (doc.m_PickWallFlag && IsSolid(f)) {
            const WORD flag = g_WallFlagReader ? g_WallFlagReader(f) : 0;
            if (flag != doc.m_PickWallFlag) continue;
        }
        const double d = f->DistanceInView(p, view);
        if (f->IsShadedInView(view)) {
            if (perspective ? d < bestDepth : d > bestDepth) {
                bestDepth = d;
                r.figure = f;
                hit = true;
            }
        } else if (!hit && d < r.distance) {
            r.distance = d;
            r.figure = f;
        }
    }
    CFigure* cs = doc.m_WorldCS.Figure();
    // The world coordinate system is not in the figure lists, so it is measured separately, after
    // them. It can win only when no shaded figure was hit and it is strictly nearer than the best
    // unshaded one.
    if (!hit && cs != excluded && doc.m_ShowLocalCS == 1 && IsFigureTypeInMask(kTypeBitSystemCoord, mask)) {
        const double d = cs->DistanceInView(p, view);
        if (d < r.distance) {
            r.distance = d;
            r.figure = cs;
            r.isSystem = true;
        }
    }
    return r;
}
}  // namespace

// Returns null both for a rejected view and for an empty search, but only the search writes
// *distance, which is then NO_HIT if nothing was measured nearer. An empty search is reported in
// the status line, not in a box, and the world coordinate system is returned without a flash.
CFigure* CVexoDoc::GetDistMinFigure(CView3d* view, double* distance, DWORD mask, int flash)
{
    CPickView* picker = CheckedPicker(view);
    if (!picker) return nullptr;
    NearestFigure r = SearchNearest(*this, view, *picker, mask, nullptr);
    if (distance) *distance = r.distance;
    if (!r.figure) {
        SetStatusTextId(IDS_OBJECT_NOT_FOUND);
        return nullptr;
    }
    if (flash && !r.isSystem) Flash(r.figure, picker);
    return r.figure;
}

CFigure* CVexoDoc::PickFigure(CView3d* view, DWORD mask)
{
    double d = NO_HIT;
    return GetDistMinFigure(view, &d, mask, 1);
}

CFigure* CVexoDoc::PickFigureNoFlash(CView3d* view, DWORD mask)
{
    double d = NO_HIT;
    return GetDistMinFigure(view, &d, mask, 0);
}

// The wall flag reaches SearchNearest through the document, not as an argument. It must be set
// back to 0 after the search, or every later whole-figure pick would go on filtering solids. A
// wallFlag of 0 accepts solids whatever their flag.
CFigure* CVexoDoc::PickSolid(CView3d* view, WORD wallFlag)
{
    m_PickWallFlag = wallFlag;
    double d = NO_HIT;
    CFigure* f = GetDistMinFigure(view, &d, 0x10000, 1);
    m_PickWallFlag = 0;
    return f;
}

// The second pick of a pair: the same search with the first figure left out, which also works when
// that figure is the world coordinate system. Unlike GetDistMinFigure it reports a miss in an
// error box and flashes whatever it finds.
CFigure* CVexoDoc::FindFigure2(CFigure* excluded, CView3d* view, DWORD mask)
{
    CPickView* picker = CheckedPicker(view);
    if (!picker) return nullptr;
    NearestFigure r = SearchNearest(*this, view, *picker, mask, excluded);
    if (!r.figure) {
        ErrorBoxId(IDS_OBJECT_NOT_FOUND);
        return nullptr;
    }
    Flash(r.figure, picker);
    return r.figure;
}

// Works from a given view point instead of the cursor and shows no message on failure. Shaded
// figures are passed over, so the result is the nearest by distance alone. When an argument or the
// picker is missing, *distance is left as it was.
CFigure* CVexoDoc::PickFigureAtPoint(CView3d* view, const CPoint3d* viewPoint, double* distance, DWORD mask,
                                     int flash)
{
    if (!view || !viewPoint) return nullptr;
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) return nullptr;
    double best = NO_HIT;
    CFigure* found = nullptr;
    for (CFigure* f : AllFigures(*this)) {
        if (!Candidate(f, mask) || f->IsShadedInView(view)) continue;
        const double d = f->DistanceInView(*viewPoint, view);
        if (d < best) {
            best = d;
            found = f;
        }
    }
    if (m_ShowLocalCS == 1 && IsFigureTypeInMask(kTypeBitSystemCoord, mask)) {
        CSelectPrim scratch;
        // The scratch record only satisfies the call; the distance alone is used.
        const double d = m_WorldCS->PickLineInView(*viewPoint, view, &scratch);
        if (d < best) {
            best = d;
            found = m_WorldCS.Figure();
        }
    }
    if (distance) *distance = best;
    if (found && flash) Flash(found, picker);
    return found;
}

// ---------------------------------------------------------------------------
// Primitive picks

namespace {
// The direction decides ties, because only a strictly smaller distance replaces the best. With
// figures 3 and 7 equally near, Forward keeps 3 and Backward keeps 7.
enum class Scan { Forward, Backward };

// One primitive search: measure(figure, fresh record) for each candidate;
// the caller's record takes the best candidate's. Returns 0 found, 1 none,
// -1 when a null entry stops the scan (only where reportNull).
template <class Measure>
int SearchPrimitive(CVexoDoc& doc, DWORD mask, Scan scan, bool reportNull, bool offerSystem, CSelectPrim* prim,
                    double* distance, Measure measure)
{
    std::vector<CFigure*> figures = AllFigures(doc);
    double best = NO_HIT;
    bool found = false;
    const size_t n = figures.size();
    for (size_t k = 0; k < n; ++k) {
        // Backward mirrors the index: with five figures, k = 0 reads entry 4 and k = 4 reads entry
        // 0.
        CFigure* f = figures[scan == Scan::Forward ? k : n - 1 - k];
        if (!f) {
            // Stopping here leaves *distance unwritten, while prim may already hold a candidate
            // measured before the null entry. Callers should use the record only when the result
            // is 0.
            if (reportNull) {
                ErrorBox("fig==NULL!");
                return -1;
            }
            continue;
        }
        if (!Candidate(f, mask)) continue;
        // A new record for each figure keeps what a losing measurement wrote out of the caller's
        // record.
        CSelectPrim candidate;
        const double d = measure(f, candidate);
        if (d < best) {
            best = d;
            found = true;
            if (prim) *prim = candidate;
        }
    }
    if (offerSystem && doc.m_ShowLocalCS == 1 && IsFigureTypeInMask(kTypeBitSystemCoord, mask)) {
        CSelectPrim candidate;
        const double d = measure(doc.m_WorldCS.Figure(), candidate);
        if (d < best) {
            best = d;
            found = true;
            if (prim) *prim = candidate;
        }
    }
    if (distance) *distance = best;
    return found ? 0 : 1;
}
}  // namespace

// Returns 1 both for a rejected view and when no line is found; only the rejected view brings a
// message.
int CVexoDoc::GetDistMinLine(CView3d* view, CSelectPrim* prim, DWORD mask, double* distance)
{
    CPickView* picker = CheckedPicker(view);
    if (!picker) return 1;
    const CPoint3d p = picker->GetCursorViewPoint();
    return SearchPrimitive(*this, mask, Scan::Forward, false, true, prim, distance,
                           [&](CFigure* f, CSelectPrim& c) { return f->PickLineInView(p, view, &c); });
}

// As GetDistMinLine, but for a client position handed in rather than the view's m_DownPos.
int CVexoDoc::GetDistMinPointLine(CView3d* view, double x, double y, CSelectPrim* prim, DWORD mask, double* distance)
{
    CPickView* picker = CheckedPicker(view);
    if (!picker) return 1;
    const CPoint3d p = ClientViewPoint(*picker, x, y);
    return SearchPrimitive(*this, mask, Scan::Forward, false, true, prim, distance,
                           [&](CFigure* f, CSelectPrim& c) { return f->PickLineInView(p, view, &c); });
}

// Measures in world space with no view involved, and does not offer the world coordinate system.
int CVexoDoc::GetDistMinPointLine3d(const CPoint3d* point, CSelectPrim* prim, DWORD mask, double* distance)
{
    if (!point) return 1;
    const CPoint3d p = *point;
    return SearchPrimitive(*this, mask, Scan::Forward, false, false, prim, distance,
                           [&](CFigure* f, CSelectPrim& c) { return f->PickLine(p, &c); });
}

int CVexoDoc::GetDistMinPoint(const CPoint3d* point, CSelectPrim* prim, DWORD mask, double* distance)
{
    if (!point) return 1;
    // The copy keeps the scan's point fixed even if the caller's point lies inside the record that
    // prim refers to, which is overwritten during the scan.
    const CPoint3d p = *point;
    return SearchPrimitive(*this, mask, Scan::Backward, true, true, prim, distance,
                           [&](CFigure* f, CSelectPrim& c) { return f->PickPoint(p, &c); });
}

int CVexoDoc::GetDistMinPointView(CView3d* view, CSelectPrim* prim, DWORD mask, double* distance)
{
    CPickView* picker = CheckedPicker(view);
    if (!picker) return 1;
    const CPoint3d p = picker->GetCursorViewPoint();
    return SearchPrimitive(*this, mask, Scan::Backward, true, true, prim, distance,
                           [&](CFigure* f, CSelectPrim& c) { return f->PickPointInView(p, view, &c); });
}

int CVexoDoc::GetDistMinRadius(const CPoint3d* point, CSelectPrim* prim, DWORD mask)
{
    if (!point) return 1;
    const CPoint3d p = *point;
    // Every candidate fills the same scratch record.
    CSelectPrim scratch;
    double distance = NO_HIT;
    const int r = SearchPrimitive(*this, mask, Scan::Backward, true, false, prim, &distance,
                                  [&](CFigure* f, CSelectPrim& c) {
                                      // Since the scratch record is shared, a field that
                                      // PickRadius leaves untouched keeps its value from an
                                      // earlier figure, and the copy carries it into the
                                      // candidate.
                                      const double d = f->PickRadius(p, &scratch);
                                      c = scratch;
                                      return d;
                                  });
    // Only a plain miss is reported here: for -1 the scan has already shown its own box. A null
    // point returns 1 earlier, without a message.
    if (r == 1) InfoBoxId(IDS_RADIUS_NOT_FOUND);
    return r;
}

CFigure* CVexoDoc::PickFillet(CView3d* view, int* filletIndex, DWORD mask)
{
    // Set before any early return, so the caller sees -1 whenever no fillet is picked.
    if (filletIndex) *filletIndex = -1;
    CPickView* picker = CheckedPicker(view);
    if (!picker) return nullptr;
    // Measured on the view's screen, as the cursor's view point is.
    const CPoint3d p = picker->GetCursorViewPoint();
    double best = NO_HIT;
    CFigure* found = nullptr;
    int foundIndex = -1;
    for (CFigure* f : AllFigures(*this)) {
        if (!Candidate(f, mask)) continue;
        int index = -1;
        const double d = f->FindFillet(p, view, index);
        if (d < best) {
            best = d;
            found = f;
            foundIndex = index;
        }
    }
    if (filletIndex) *filletIndex = foundIndex;
    if (!found) {
        ErrorBoxId(IDS_RADIUS_NOT_FOUND);
        return nullptr;
    }
    // The view shows the picked fillet's circle.
    CPoint3d centre;
    double radius = 0.0;
    // The circle is flashed only if the service is installed and answers true; the pick succeeds
    // either way.
    if (g_CurvePicks.filletCircle && g_CurvePicks.filletCircle(found->GetFillet(foundIndex), centre, radius))
        GetInteractionHooks().FlashCircle(view, centre, radius);
    return found;
}

// Selects by class instead of a type mask and fails without a message. The scan finds the nearest
// selectable dynamic group, and the tolerance is applied only at the end.
CFigure* CVexoDoc::PickDynamicGroup(CView3d* view)
{
    if (!view) return nullptr;
    CPickView* picker = GetInteractionHooks().GetPicker(view);
    if (!picker) return nullptr;
    const CPoint3d p = picker->GetCursorViewPoint();
    double best = NO_HIT;
    CFigure* found = nullptr;
    for (CFigure* f : AllFigures(*this)) {
        if (!f || !f->IsKindOf(RUNTIME_CLASS(CGroupDynamic)) || f->IsUnselectable()) continue;
        const double d = f->DistanceInView(p, view);
        if (d < best) {
            best = d;
            found = f;
        }
    }
    // The limit is exclusive: with a tolerance of 5, a group at exactly 5 is not picked.
    return found && best < picker->GetPickTolerance() ? found : nullptr;
}

// Both picks read the cursor from the view, and the second leaves out the first figure. Of the
// crossings of the two curves, the one nearest to the cursor's world point is answered. Returns 0
// on success, and 1 when either pick fails or the curves do not cross.
int CVexoDoc::PickIntersectionPoint(CView3d* view, CPoint3d* result)
{
    constexpr DWORD kCurves = 0x8007C;
    CFigure* first = PickFigure(view, kCurves);
    if (!first) return 1;
    CFigure* second = FindFigure2(first, view, kCurves);
    if (!second) return 1;
    // Figures of the mask that are no curves (the coordinate-system figure)
    // have no crossings.
    CPoint3d* points = nullptr;
    // The crossings service hands over the array, which is released with std::free on both paths
    // below, so it must come from the malloc family. If the service is absent the pointer stays
    // null, which std::free accepts.
    const int n = g_CurvePicks.crossings ? g_CurvePicks.crossings(first, second, points) : 0;
    if (n <= 0) {
        std::free(points);
        ErrorBoxId(IDS_NO_INTERSECTION);
        return 1;
    }
    // The picker needs no null test: PickFigure returns a figure only after GetPicker has answered
    // for this view.
    const CPoint3d cursor = GetInteractionHooks().GetPicker(view)->GetCursorPoint();
    double best = 1e30;
    for (int i = 0; i < n; ++i) {
        const double d = points[i].DistanceTo(cursor);
        if (d < best) {
            best = d;
            if (result) *result = points[i];
        }
    }
    std::free(points);
    return 0;
}

// Replaces the contents of out, in global index order. Highlighted figures are left out as well as
// hidden ones and null entries.
void CVexoDoc::GetVisibleFigures(CArray<CFigure*>& out)
{
    out.RemoveAll();
    for (CFigure* f : AllFigures(*this))
        if (f && !f->IsHidden() && !(f->m_Flags & FIG_HIGHLIGHTED)) out.Add(f);
}

// ---------------------------------------------------------------------------
// 2D views

namespace {
// Fills p with the cursor's model point; on false a message has already been shown, so callers
// just return.
bool Cursor2d(CView2d* view, CPoint3d& p)
{
    if (!view) {
        ErrorBox("BAD pview==NULL");
        return false;
    }
    if (!GetInteractionHooks().GetCursorModelPoint2d(view, p)) {
        ErrorBox("BAD pview!=CView2d");
        return false;
    }
    return true;
}
}  // namespace

// Compares DistanceXY alone, with no shaded case and no world coordinate system. *distance is
// written even when nothing is found, and flash also decides whether a miss is reported.
CFigure* CVexoDoc::PickFigure2d(CView2d* view, double* distance, DWORD mask, int flash)
{
    CPoint3d p;
    if (!Cursor2d(view, p)) return nullptr;
    double best = NO_HIT;
    CFigure* found = nullptr;
    for (CFigure* f : AllFigures(*this)) {
        if (!Candidate(f, mask)) continue;
        const double d = f->DistanceXY(p);
        if (d < best) {
            best = d;
            found = f;
        }
    }
    if (distance) *distance = best;
    if (!found) {
        if (flash) ErrorBoxId(IDS_OBJECT_NOT_FOUND);
        return nullptr;
    }
    if (flash) {
        found->Highlight();
        // The redraw has to come between the two calls to show the highlight.
        GetInteractionHooks().Redraw2d(view);
        found->Unhighlight();
    }
    return found;
}

CFigure* CVexoDoc::PickFigure2dFlash(CView2d* view, DWORD mask)
{
    double d = NO_HIT;
    return PickFigure2d(view, &d, mask, 1);
}

// Searches from the cursor's model point through GetDistMinPoint, so ties go to the higher index.
// The -1 of a null entry becomes 1 without a second message.
int CVexoDoc::GetDistMinPoint2d(CView2d* view, CSelectPrim* prim, DWORD mask)
{
    CPoint3d p;
    if (!Cursor2d(view, p)) return 1;
    double d = NO_HIT;
    const int r = GetDistMinPoint(&p, prim, mask, &d);
    if (r == 1) ErrorBoxId(IDS_POINT_NOT_FOUND);
    return r == 0 ? 0 : 1;
}

