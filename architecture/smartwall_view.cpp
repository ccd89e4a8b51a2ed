// CSmartWall: the figure interface on the wall's plan data (drawing,
// picking, points and lines by reference, crossings, moves, reports) and
// the grips that edit the axis.
#include "architecture/smartwall.h"

#include "architecture/smartline.h"
#include "architecture/storey.h"
#include "curves/figures/curveview.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/linkline.h"
#include "curves/segments/linkline_hv.h"
#include "document/floor.h"
#include "document/layer.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "geometry/textfunc.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/wnd.h"
#include "sketch/dimens.h"
#include "solids/solid.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>

namespace {

// Both constants mean that nothing was hit and exceed any real distance, so a caller looking for
// the nearest figure discards them naturally. The picks return kNoPick, DistanceInView returns
// kFar.
constexpr double kNoPick = 1e20;
constexpr double kFar = 1e15;

// The lines a selector names (null for none).
CSmartLine* LineOf(CSmartWall& wall, int selector, int span)
{
    switch (selector) {
    case kWallAxis: return wall.m_Gener;
    // The faces count only as a pair: if either is missing, neither is handed out.
    case kWallRightFace: return wall.m_OffsetRight && wall.m_OffsetLeft ? wall.m_OffsetRight : nullptr;
    case kWallLeftFace: return wall.m_OffsetRight && wall.m_OffsetLeft ? wall.m_OffsetLeft : nullptr;
    case kWallLeftSpan:
        // Span references can outlive a recut of the face, so an index outside the current list
        // gives null.
        return span >= 0 && span < static_cast<int>(wall.m_LeftSpans.size()) ? wall.m_LeftSpans[span] : nullptr;
    case kWallRightSpan:
        return span >= 0 && span < static_cast<int>(wall.m_RightSpans.size()) ? wall.m_RightSpans[span] : nullptr;
    default: return nullptr;
    }
}

// Takes over the array in more and frees it on every path. The combined array is grown with
// realloc, so all may start as null, and the final caller must release it with free.
void AppendCrossings(CPoint3d*& all, int& count, CPoint3d* more, int n)
{
    if (n <= 0) {
        std::free(more);
        return;
    }
    auto* grown = static_cast<CPoint3d*>(std::realloc(all, sizeof(CPoint3d) * static_cast<size_t>(count + n)));
    // The grown block is held in its own variable, so if memory runs out the points collected so
    // far, and their count, remain valid.
    if (!grown) {
        std::free(more);
        ErrorBoxId(323);
        return;
    }
    all = grown;
    std::memcpy(static_cast<void*>(all + count), more, sizeof(CPoint3d) * static_cast<size_t>(n));
    count += n;
    std::free(more);
}

}  // namespace

// ---- Drawing ---------------------------------------------------------------------------------------------

void CSmartWall::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double k2)
{
    // The hatch goes down first so that the face lines stay visible on top of it. The spans are
    // drawn in place of the whole faces, which leaves the gaps at butt joints open.
    for (CLine* o : m_PlanOutlines) DrawPlanOutline2D(o, dc, x0, y0, k);
    for (CSmartLine* s : m_RightSpans) s->Draw2D(view, dc, x0, y0, k, k2);
    for (CSmartLine* s : m_LeftSpans) s->Draw2D(view, dc, x0, y0, k, k2);
}

void CSmartWall::Draw3D(CView3d* view)
{
    if (!m_PlanMode) return;
    for (CLine* o : m_PlanOutlines) DrawPlanOutline3D(o);
    if (m_Gener) m_Gener->Draw3D(view);
    for (CSmartLine* s : m_RightSpans) s->Draw3D(view);
    for (CSmartLine* s : m_LeftSpans) s->Draw3D(view);
    // Doors and windows are drawn through a hook that may not be installed; without it only the
    // wall itself appears.
    if (const auto draw = GetWallOpeningHooks().drawInWall) {
        for (CFigure* d : m_Doors) draw(d, view);
        for (CFigure* w : m_Windows) draw(w, view);
    }
}

void CSmartWall::DrawPlanOutline3D(CLine* outline)
{
    if (!outline) return;
    // Diagonal hatching of period 8, the same 32 x 32 pattern on every wall.
    static const std::array<GLubyte, 128> stipple = [] {
        std::array<GLubyte, 128> rows{};
        const GLubyte cycle[8] = {0x08, 0x04, 0x02, 0x01, 0x80, 0x40, 0x20, 0x10};
        for (int r = 0; r < 32; ++r)
            for (int b = 0; b < 4; ++b) rows[static_cast<size_t>(r * 4 + b)] = cycle[r % 8];
        return rows;
    }();
    // With the flag set, the colour is inverted within its 24 bits: 0x0000FF becomes 0xFFFF00. The
    // mask clears the top byte, which the inversion would otherwise fill.
    const COLORREF colour = (m_Flags & 0x20) ? (~m_Color & 0xFFFFFF) : m_Color;
    // Lighting would shade the flat hatch colour, so it is off while filling. Afterwards lighting
    // is on and stippling off, whatever the state was before the call.
    glDisable(GL_LIGHTING);
    glEnable(GL_POLYGON_STIPPLE);
    glPolygonStipple(stipple.data());
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    outline->DrawFilled(colour);
    glDisable(GL_POLYGON_STIPPLE);
    glEnable(GL_LIGHTING);
}

void CSmartWall::DrawPlanOutline2D(CLine* outline, CDC* dc, double x0, double y0, double scale)
{
    // The wrapper has to live until the drawing below returns, since the overload receives only a
    // bare pointer to it.
    const std::unique_ptr<CDrawDC> device = CurveOpenDC(dc);
    DrawPlanOutline2D(outline, device.get(), x0, y0, scale);
}

void CSmartWall::DrawPlanOutline2D(CLine* outline, CDrawDC* device, double x0, double y0, double scale)
{
    // Fewer than three points enclose no area.
    if (!outline || !device || outline->np() < 3) return;
    const COLORREF colour = (m_Flags & 0x20) ? (~m_Color & 0xFFFFFF) : m_Color;
    std::vector<CPoint> pts(static_cast<size_t>(outline->np()));
    for (int i = 0; i < outline->np(); ++i) {
        const CPoint3d* p = outline->GetPoint(i);
        // The offset is added in model units before scaling, and the result is truncated to whole
        // pixels: x 2.5 with offset 1 and scale 10 gives 35.
        pts[static_cast<size_t>(i)] = CPoint(static_cast<int>((p->x + x0) * scale), static_cast<int>((p->y + y0) * scale));
    }
    // No border is drawn around the hatch, because the edge between two neighbouring outlines
    // isn't a wall line; the visible edges come from the spans.
    const int pen = device->SelectNullPen();
    const int brush = device->SelectHatchBrush(HS_FDIAGONAL, colour);
    device->Polygon(pts.data(), outline->np());
    // The previous brush and pen are put back, so the device is returned as it was received.
    device->RestoreBrush(brush);
    device->RestorePen(pen);
}

void CSmartWall::DrawName(CWnd* window)
{
    // Names appear only while the axis is shown, which ShowAxisAndGrips and HideAxisAndMarks
    // control.
    if (!m_ShowAxis) return;
    if (m_Gener) m_Gener->DrawName(window);
    for (CFigure* d : m_Doors) d->DrawName(window);
    for (CFigure* w : m_Windows) w->DrawName(window);
    for (CSmartLine* s : m_LeftSpans) s->DrawName(window);
    for (CSmartLine* s : m_RightSpans) s->DrawName(window);
}

// ---- Picking, points and lines ------------------------------------------------------------------------------

double CSmartWall::DistanceInView(const CPoint3d& p, CView3d* view)
{
    if (!m_ShowAxis || !m_Gener) return kFar;
    double d = m_Gener->DistanceInView(p, view);
    // The nearest of the three lines counts, but the faces take part only when both exist.
    if (m_OffsetRight && m_OffsetLeft)
        d = std::min({d, m_OffsetRight->DistanceInView(p, view), m_OffsetLeft->DistanceInView(p, view)});
    return d;
}

namespace {

// The wall pick rule shared by the three picks: the axis, then each face
// line nearer than the best so far.
template <typename Pick>
double PickWallLines(CSmartWall& wall, CSelectPrim* prim, Pick pick)
{
    // Either a shown axis or plan mode is enough to make the wall pickable. On this return and the
    // next, prim is left untouched.
    if (!wall.m_ShowAxis && !wall.m_PlanMode) return kNoPick;
    if (!wall.m_Gener) return kNoPick;
    CSelectPrim own;
    double best = pick(wall.m_Gener, &own);
    CSelectPrim result = own;
    int selector = kWallAxis;
    if (wall.m_OffsetRight && wall.m_OffsetLeft) {
        for (int s : {kWallRightFace, kWallLeftFace}) {
            CSelectPrim p;
            const double d = pick(s == kWallRightFace ? wall.m_OffsetRight : wall.m_OffsetLeft, &p);
            // The comparison is strict, so on a tie the axis wins over the faces and the right
            // face over the left. Distances of 3, 2 and 2 pick the right face.
            if (d < best) {
                best = d;
                result = p;
                selector = s;
            }
        }
    }
    if (prim) {
        *prim = result;
        // The line filled in its own identity. It is replaced by the wall's, with the selector
        // saying which line was hit, so that GetPoint and GetLine can find their way back. The
        // segment and point indexes from the line's pick are kept.
        prim->ID = wall.m_ID;
        prim->PartID = wall.m_PartID;
        prim->IsSubFigure = 1;
        prim->SubKind = selector;
    }
    return best;
}

}  // namespace

double CSmartWall::PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    return PickWallLines(*this, prim, [&](CSmartLine* l, CSelectPrim* out) { return l->PickLineInView(p, view, out); });
}

double CSmartWall::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    return PickWallLines(*this, prim, [&](CSmartLine* l, CSelectPrim* out) { return l->PickPoint(p, out); });
}

double CSmartWall::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    return PickWallLines(*this, prim,
                         [&](CSmartLine* l, CSelectPrim* out) { return l->PickPointInView(p, view, out); });
}

int CSmartWall::GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b)
{
    // A result of 1 means no line was found. Zero is success, as in GetPoint.
    if (!prim || !m_Gener) return 1;
    if (prim->SubKind == kWallAxis) return m_Gener->GetLine(prim, a, b);
    if (!m_OffsetRight || !m_OffsetLeft) return 1;
    return (prim->SubKind == kWallRightFace ? m_OffsetRight : m_OffsetLeft)->GetLine(prim, a, b);
}

int CSmartWall::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim || !m_Gener) return 1;
    switch (prim->SubKind) {
    case kWallAxis: return m_Gener->GetPoint(prim, out);
    case kWallRightFace:
    case kWallLeftFace: {
        CSmartLine* l = LineOf(*this, prim->SubKind, 0);
        return l ? l->GetPoint(prim, out) : 1;
    }
    case kWallLeftSpan:
    case kWallRightSpan: {
        CSmartLine* s = LineOf(*this, prim->SubKind, prim->SubIndex);
        if (!s) return 1;
        // A span offers just its two ends: index 0 is the start, and any other index the end.
        // AddLengthDimension numbers the ends of a dimension in the same way.
        const CPoint3d* p = prim->Index == 0 ? s->GetPoints() : s->GetLastPoint();
        if (!p) return 1;
        out = *p;
        return 0;
    }
    default: return 1;
    }
}

CFigure* CSmartWall::GetSubFigure(const CSelectPrim* prim)
{
    if (!prim) return nullptr;
    if (prim->SubKind == kWallAxis) return m_Gener;
    return LineOf(*this, prim->SubKind, prim->SubIndex);
}

void CSmartWall::NearestPoint(const CPoint3d& p, CPoint3d& out)
{
    // Without an axis, out is not written, so the caller's value survives.
    if (!m_Gener) return;
    m_Gener->NearestPoint(p, out);
    if (!m_OffsetRight || !m_OffsetLeft) return;
    // The axis result is the one to beat, and a face replaces it only when strictly nearer.
    double best = out.DistanceTo(p);
    for (CSmartLine* l : {m_OffsetRight, m_OffsetLeft}) {
        CPoint3d q;
        l->NearestPoint(p, q);
        if (q.DistanceTo(p) < best) {
            best = q.DistanceTo(p);
            out = q;
        }
    }
}

int CSmartWall::CrossPointsXY(const LINE_2P& segment, CPoint3d** points)
{
    // The caller receives one array with the crossings of the axis first, then the right face,
    // then the left, and must free it. It stays null when nothing is crossed. The early return
    // doesn't write the pointer at all, so it should be initialised beforehand.
    if (!points || !m_Gener) return 0;
    *points = nullptr;
    int count = 0;
    std::vector<CSmartLine*> lines{m_Gener};
    if (m_OffsetRight) lines.push_back(m_OffsetRight);
    if (m_OffsetLeft) lines.push_back(m_OffsetLeft);
    for (CSmartLine* l : lines) {
        CPoint3d* more = nullptr;
        const int n = l->CrossPointsXY(segment, &more);
        AppendCrossings(*points, count, more, n);
    }
    return count;
}

int CSmartWall::CrossPointsLine(const LINE_2P& line, CPoint3d** points)
{
    // Only the faces are tested here, so crossings with the axis are not reported. Ownership of
    // the array is as in CrossPointsXY.
    if (!points || !m_OffsetLeft) return 0;
    *points = nullptr;
    int count = 0;
    for (CSmartLine* l : {m_OffsetLeft, m_OffsetRight}) {
        if (!l) continue;
        CPoint3d* more = nullptr;
        const int n = l->CrossPointsLine(line, &more);
        AppendCrossings(*points, count, more, n);
    }
    return count;
}

void CSmartWall::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    if (m_Gener) m_Gener->GetBoundBoxCS(X, Y, Z, box);
    for (int i = 0; i < GetNumElements(); ++i)
        if (CFigure* f = GetElement(i)) f->GetBoundBoxCS(X, Y, Z, box);
}

void CSmartWall::Move(const CPoint3d& dir, double t)
{
    // The axis, outlines and spans are shifted by the same step as the group, so the plan stays
    // aligned without being regenerated.
    CGroup::Move(dir, t);
    if (m_Gener) m_Gener->Move(dir, t);
    for (CLine* o : m_PlanOutlines) o->Move(dir, t);
    for (CSmartLine* s : m_RightSpans) s->Move(dir, t);
    for (CSmartLine* s : m_LeftSpans) s->Move(dir, t);
}

int CSmartWall::UpdateFunction(int* failingStep)
{
    return RunParamFunctions(this, 1, "BAD Index of Params Function!", failingStep);
}

// ---- Reports ------------------------------------------------------------------------------------------------

std::string CSmartWall::InfoLines()
{
    // Asking for the report is not a pure read: the wall is first extended to the walls it
    // touches.
    ExtendToTouchedWalls();
    const char* eol = "\r\n";
    std::string out;
    auto add = [&](const CString& line) { out += line.GetString(); };
    add(FormatString("CSmartWall   %s=%s%s", LoadResString(343).GetString(), m_Name.GetString(), eol));
    // Without a document or a layer the report ends early, and the lines gathered so far are still
    // returned.
    if (!m_pDoc) return out;
    CLayer* layer = m_pDoc->GetLayerOfPart(m_PartID, m_Layer);
    if (!layer) return out;
    add(FormatString("%s=%s%s", LoadResString(344).GetString(), layer->m_Name.GetString(), eol));
    if (Grouped())
        if (CGroup* top = GetTopGroup())
            add(FormatString("%s %d.%s", LoadResString(345).GetString(), static_cast<int>(top->m_ID), eol));
    add(FormatString("ID=%d%s", static_cast<int>(m_ID), eol));
    add(FormatString("Part_ID=%d%d%d%d  %s", m_PartID.m_Level[0], m_PartID.m_Level[1], m_PartID.m_Level[2],
                     m_PartID.m_Level[3], eol));
    if (m_IsTouchBeg) add(FormatString("m_IsTouchBeg  %s", eol));
    if (m_IsTouchEnd) add(FormatString("m_IsTouchEnd  %s", eol));
    if (m_JoinedWallBeg) {
        add(FormatString(" m_JoinedWallBeg ID = %d %s", static_cast<int>(m_JoinedWallBeg->m_ID), eol));
        add(FormatString(" type=%d num_line = %d  num_pnt=%d %s", m_JoinRefBeg.Kind, m_JoinRefBeg.SubIndex,
                         m_JoinRefBeg.Index, eol));
    }
    if (m_JoinedWallEnd) {
        add(FormatString("  m_JoinedWallEnd ID = %d %s", static_cast<int>(m_JoinedWallEnd->m_ID), eol));
        add(FormatString(" type=%d num_line = %d  num_pnt=%d %s", m_JoinRefEnd.Kind, m_JoinRefEnd.SubIndex,
                         m_JoinRefEnd.Index, eol));
    }
    if (m_Gener) {
        // The axis details go to the debug log and are not part of the returned text.
        DebugLog("  -------------------m_Gener-------------------  Name");
        m_Gener->WriteInfo(m_Name, nullptr);
    }
    return out;
}

void CSmartWall::AppendInfo(CMemFile* file)
{
    if (!file) return;
    const std::string lines = InfoLines();
    // Only the characters are written, with no terminating zero, so successive reports run on as
    // one text.
    file->Write(lines.data(), static_cast<UINT>(lines.size()));
}

void CSmartWall::DumpToLog()
{
    DebugLog("  =========================================== ");
    DebugLog(FormatString("  ==============CSmartWall=====ID=%d========= ", static_cast<int>(m_ID)).GetString());
    DebugLog("  =========================================== ");
    if (m_IsTouchBeg) DebugLog("m_IsTouchBeg");
    if (m_JoinedWallBeg)
        DebugLog(FormatString("  =============m_JoinedWallBeg ID = %d======== ", static_cast<int>(m_JoinedWallBeg->m_ID))
                     .GetString());
    if (m_IsTouchEnd) DebugLog("m_IsTouchEnd");
    if (m_JoinedWallEnd)
        DebugLog(FormatString("  =============m_JoinedWallEnd ID = %d======== ", static_cast<int>(m_JoinedWallEnd->m_ID))
                     .GetString());
    if (m_Gener) {
        DebugLog("  -------------------m_Gener-------------------  Name");
        m_Gener->WriteInfo(m_Name, nullptr);
    }
    if (m_OffsetLeft) {
        DebugLog("  ==============m_OffsetLeft============  ");
        m_OffsetLeft->WriteInfo(m_Name, nullptr);
        if (m_OffsetRight) {
            DebugLog("  ==============m_OffsetRight============  ");
            m_OffsetRight->WriteInfo(m_Name, nullptr);
        }
    }
}

// ---- Grips and axis editing ---------------------------------------------------------------------------------

namespace {

// A drag of a wall's end grip is one undo step: at its first move every
// wall of the storey is remembered as it stands (with its solid), and the
// release closes the step. Undoing it puts the walls back; the storey then
// relinks them and its slabs follow.
struct GripDragUndo {
    // Non-null exactly while an undo group is open, and it names the document in which the group
    // was opened.
    CVexoDoc* doc = nullptr;
};
GripDragUndo g_DragUndo;

void BeginDragUndo(CSelectPrim& prim)
{
    // This runs on every step of a drag, but only the first finds no open group. Later steps
    // return here, so the copies show the walls as they stood before the drag.
    if (g_DragUndo.doc) return;
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) return;
    auto* wall = dynamic_cast<CSmartWall*>(doc->GetFigure(prim.PartID, prim.ID));
    CFloor* floor = wall ? wall->GetFloor() : nullptr;
    if (!floor) return;
    g_DragUndo.doc = doc;
    doc->BeginUndoGroup();
    // Every wall of the storey is copied, not just the dragged one, because the joined walls move
    // along and the storey's walls are regenerated with each step.
    for (CSmartWall* w : CSmartWall::WallsOf(floor))
        if (CFigure* copy = w->Clone(TRUE)) doc->UndoCollectChanged(copy);
}

void EndDragUndo()
{
    // A grip released without having moved never opened a group, so there is nothing to close.
    if (!g_DragUndo.doc) return;
    // The remembered document is used, not the active one, so the group is closed where it was
    // opened.
    g_DragUndo.doc->EndUndoGroup();
    g_DragUndo.doc = nullptr;
}

BYTE EndGripMoved(CSelectPrim& prim, const CPoint3d& dir, double dist)
{
    // The copies have to be taken before the first change, otherwise undo would restore a wall
    // that has already moved.
    BeginDragUndo(prim);
    return CSmartWall::OnAxisGripMoved(&prim, dir, dist) ? 1 : 0;
}

// The release of an end grip: the end snaps, then the solids of the walls
// the drag moved are rebuilt and the storey's slabs and ceiling follow them
// (during the drag only the plan lines were regenerated).
int EndGripReleased(CSelectPrim& prim)
{
    // The snap may move the end once more. It happens before the group closes, so it belongs to
    // the same undo step.
    CSmartWall::OnAxisGripReleased(&prim);
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) {
        // The group must be closed even without an active document, or the next drag would find it
        // open and take no copies.
        EndDragUndo();
        return 0;
    }
    if (auto* wall = dynamic_cast<CSmartWall*>(doc->GetFigure(prim.PartID, prim.ID))) {
        wall->m_NeedsRebuild = 1;
        // The joined walls are read after the snap, because that may have run FindJoins again.
        // Their ends moved with this wall, so their solids are outdated too.
        for (CSmartWall* joined : {wall->m_JoinedWallBeg, wall->m_JoinedWallEnd})
            if (joined) joined->m_NeedsRebuild = 1;
        if (CFloor* floor = wall->GetFloor()) UpdateSlabs(*floor, doc);
    }
    EndDragUndo();
    doc->UpdateGrips();
    return 0;
}

// The grip in the middle of an arc of a wall's axis: the arc is bent
// through the dragged point and the storey's walls follow.
BYTE ArcGripMoved(CSelectPrim& prim, const CPoint3d& dir, double dist)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    auto* wall = doc ? dynamic_cast<CSmartWall*>(doc->GetFigure(prim.PartID, prim.ID)) : nullptr;
    CLinkLine* link = wall && wall->m_Gener ? wall->m_Gener->GetLinkById(prim.SubIndex) : nullptr;
    // The segment is looked up by its id at each step; if it is gone or no longer an arc, the move
    // is refused.
    if (!link || link->GetType() != LINK_ARC) return 0;
    CPoint3d mid;
    if (link->PointAtLength(link->GetLength() / 2, mid) != 0) return 0;
    BeginDragUndo(prim);
    // The arc's middle is worked out from half its length, then shifted by this step: a middle at
    // (5,2) moved 0.5 along (0,1) bends the arc through (5,2.5).
    link->ReshapeThroughPoint(0, mid + dir * dist);
    wall->m_NeedsRebuild = 1;
    return CSmartWall::OnArcGripMoved(&prim) ? 1 : 0;
}

// The arc's drag ends: the bent wall's solid and the storey's slabs follow.
int ArcGripReleased(CSelectPrim& prim)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    auto* wall = doc ? dynamic_cast<CSmartWall*>(doc->GetFigure(prim.PartID, prim.ID)) : nullptr;
    // Unlike an end grip, nothing is snapped here. Bezier grips share this release.
    if (wall) {
        wall->m_NeedsRebuild = 1;
        if (CFloor* floor = wall->GetFloor()) UpdateSlabs(*floor, doc);
    }
    // Closed whether or not the wall was found, so no group is left open for the next drag.
    EndDragUndo();
    if (doc) doc->UpdateGrips();
    return 0;
}

// Declared ahead because the grip handlers call it, while its body stands further down beside the
// wall's own knot moves.
int MoveOwnKnot(CSmartLine* axis, const CSelectPrim* prim, const CPoint3d& p, CView3d* view);

// The grips on the two control points of a Bezier segment of a wall's
// axis: the control point moves and the storey's walls follow.
BYTE BezierGripMoved(CSelectPrim& prim, const CPoint3d& dir, double dist)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    auto* wall = doc ? dynamic_cast<CSmartWall*>(doc->GetFigure(prim.PartID, prim.ID)) : nullptr;
    CLinkLine* link = wall && wall->m_Gener ? wall->m_Gener->GetLinkById(prim.SubIndex) : nullptr;
    // Only the points strictly between the segment's ends are control points: with four points
    // those are indexes 1 and 2. The ends themselves belong to other grips.
    if (!link || link->GetType() != LINK_BEZIER || prim.Index <= 0 || prim.Index >= link->m_num - 1) return 0;
    BeginDragUndo(prim);
    // If the axis refuses the move, nothing is regenerated. The undo group stays open until the
    // grip is released.
    if (MoveOwnKnot(wall->m_Gener, &prim, link->PointXYZ(prim.Index) + dir * dist, nullptr) != 0) return 0;
    wall->m_NeedsRebuild = 1;
    return CSmartWall::OnArcGripMoved(&prim) ? 1 : 0;
}

}  // namespace

// Creates grips at both axis ends, on arcs, on Bezier control points and on the openings. The move
// and release handlers are registered anew before each kind is made, so the order of these blocks
// matters. The doors and windows must have been collected beforehand.
void CSmartWall::AddGrips()
{
    if (!m_Gener || m_Gener->GetLinkCount() == 0) return;
    LinkGripMaker maker = GetLinkGripMaker();
    if (!maker) return;
    SetLinkGripEnd(&EndGripMoved, &EndGripReleased);
    CLinkLine* first = m_Gener->GetLink(0, 0);
    CLinkLine* last = m_Gener->GetLink(m_Gener->GetLinkCount() - 1, 0);
    CSelectPrim ref;
    ref.SetFigure(static_cast<const CFigure*>(this));
    ref.Kind = 10;
    ref.IsSubFigure = 1;
    ref.SubKind = kWallAxis;
    // The reference stores the segment's id and not its position, because the handlers look the
    // segment up by id.
    ref.SubIndex = first->m_id;
    ref.Index = 0;
    maker(first->PointXYZ(0), &EndGripMoved, ref, nullptr);
    // On an axis with a single segment both references carry the same id and differ only in the
    // point index.
    ref.SubIndex = last->m_id;
    ref.Index = last->m_num - 1;
    maker(last->PointXYZ(last->m_num - 1), &EndGripMoved, ref, nullptr);
    // A grip in the middle of every arc of the axis.
    SetLinkGripEnd(&ArcGripMoved, &ArcGripReleased);
    for (int i = 0; i < m_Gener->GetLinkCount(); ++i) {
        CLinkLine* link = m_Gener->GetLink(i, 0);
        CPoint3d mid;
        if (!link || link->GetType() != LINK_ARC || link->PointAtLength(link->GetLength() / 2, mid) != 0) continue;
        // Copied from ref, so the changed kind and index do not leak into the Bezier references
        // made from ref below.
        CSelectPrim arc = ref;
        arc.SubIndex = link->m_id;
        arc.Index = 1;
        // This kind sets the computed middle apart from a stored knot. OnArcGripMoved switches it
        // back to 10 before looking up a point.
        arc.Kind = 11;
        maker(mid, &ArcGripMoved, arc, nullptr);
    }
    // Grips on the control points of every Bezier segment.
    SetLinkGripEnd(&BezierGripMoved, &ArcGripReleased);
    for (int i = 0; i < m_Gener->GetLinkCount(); ++i) {
        CLinkLine* link = m_Gener->GetLink(i, 0);
        if (!link || link->GetType() != LINK_BEZIER) continue;
        // The loop leaves out the first and last points, so a segment with only two points gets no
        // control grips.
        for (int k = 1; k + 1 < link->m_num; ++k) {
            CSelectPrim control = ref;
            control.SubIndex = link->m_id;
            control.Index = k;
            maker(link->PointXYZ(k), &BezierGripMoved, control, nullptr);
        }
    }
    if (const auto addGrip = GetWallOpeningHooks().addGrip) {
        for (CFigure* d : m_Doors) addGrip(d);
        for (CFigure* w : m_Windows) addGrip(w);
    }
}

void CSmartWall::ShowAxisAndGrips()
{
    m_ShowAxis = 1;
    // The openings are collected before the grips are made, because AddGrips walks these two
    // lists.
    CollectDoors();
    CollectWindows();
    AddGrips();
    // The axis line draws its dimensions while it is marked.
    if (m_Gener) m_Gener->m_Marked = 1;
}

void CSmartWall::HideAxisAndMarks()
{
    m_ShowAxis = 0;
    if (m_Gener) m_Gener->m_Marked = 0;
    // The grips are cleared from the figures in the current lists, so the lists must not be
    // emptied while the axis is still shown.
    if (const auto clearGrip = GetWallOpeningHooks().clearGrip) {
        for (CFigure* d : m_Doors) clearGrip(d);
        for (CFigure* w : m_Windows) clearGrip(w);
    }
}

namespace {

// A knot of a wall's own axis moved without the document-wide notice to
// sketches: the walls follow each other through the storey's passes.
int MoveOwnKnot(CSmartLine* axis, const CSelectPrim* prim, const CPoint3d& p, CView3d* view)
{
    CVexoDoc* doc = axis->m_pDoc;
    // With the document detached, the axis can't send its notice. Every path must reach the line
    // that restores the pointer, so no return may be added in between.
    axis->m_pDoc = nullptr;
    int r = 0;
    // A level or upright segment keeps its direction, and its solve keeps
    // its end in line with its start: an end moved across the segment would
    // spring back. So the start goes across by as much first (carrying the
    // whole segment, and the segment before it, along), and the end then
    // reaches the point; a dragged corner goes where it is dragged.
    CLinkLine* link = prim && prim->Kind == 10 ? axis->GetLinkById(prim->SubIndex) : nullptr;
    if (link && prim->Index > 0 && prim->Index == link->m_num - 1 &&
        (link->GetType() == LINK_HOR || link->GetType() == LINK_VERT)) {
        const CPoint3d end = link->PointXYZ(prim->Index);
        CPoint3d start = link->PointXYZ(0);
        // Across means x for an upright segment and y for a level one. If an upright segment from
        // (0,0) to (0,3) has its end dragged to (0.4,5), the start first goes to (0.4,0), and the
        // end can then reach (0.4,5).
        const double across = link->GetType() == LINK_VERT ? p.x - end.x : p.y - end.y;
        if (std::fabs(across) >= CSmartWall::kPointTolerance) {
            (link->GetType() == LINK_VERT ? start.x : start.y) += across;
            CSelectPrim first = *prim;
            first.Index = 0;
            r = axis->MoveKnot(&first, start, view);
        }
    }
    // Skipped if moving the start failed, so the caller gets that error and the end isn't moved on
    // its own.
    if (r == 0) r = axis->MoveKnot(prim, p, view);
    // Dimensions that only measure show the lengths the move left.
    axis->RemeasureFreeDimensions();
    axis->m_pDoc = doc;
    return r;
}

}  // namespace

// Moves one knot of the axis and lets the wall joined at the opposite end follow. The neighbour's
// axis is moved directly and not through its MoveKnot, so the change stops there and can't run
// round a closed ring of walls.
int CSmartWall::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d* view)
{
    if (!m_Gener || !prim) return 1;
    if (MoveOwnKnot(m_Gener, prim, p, view) != 0) return 1;
    // The references to the neighbours' knots are refreshed before they are used to move those
    // knots below.
    RefreshJoinRefs();
    // The caller has placed the moved end itself. The far end may have shifted as well, through
    // the axis's own constraints, so the neighbour there is brought to its new position.
    if (prim->Index == 0) {
        if (m_JoinedWallEnd && m_JoinedWallEnd->m_Gener && m_Gener->GetLastPoint())
            MoveOwnKnot(m_JoinedWallEnd->m_Gener, &m_JoinRefEnd, *m_Gener->GetLastPoint(), view);
    } else if (m_JoinedWallBeg && m_JoinedWallBeg->m_Gener && m_Gener->GetPoints()) {
        MoveOwnKnot(m_JoinedWallBeg->m_Gener, &m_JoinRefBeg, *m_Gener->GetPoints(), view);
    }
    return 0;
}

// Moves an axis knot by a step and carries the joined walls along. Both neighbours go through
// MoveKnot, which passes the change on to the wall beyond them. Joins are then searched again and
// the storey's walls regenerated.
bool CSmartWall::MoveAxisKnot(const CSelectPrim* knot, const CPoint3d& direction, double distance)
{
    if (!m_Gener || !knot) return false;
    CPoint3d at;
    if (m_Gener->GetPoint(knot, at) != 0) return false;
    const CPoint3d to = at + direction * distance;
    if (MoveOwnKnot(m_Gener, knot, to, nullptr) != 0) return false;
    RefreshJoinRefs();
    // Read after the move, since moving one end can shift the other; the neighbour there has to
    // meet the new position.
    const CPoint3d start = *m_Gener->GetPoints(), end = *m_Gener->GetLastPoint();
    // Any index other than 0 is handled as the end. The neighbour at the moved end goes first, to
    // the dragged point, then the one at the opposite end.
    if (knot->Index != 0) {
        if (m_JoinedWallEnd) m_JoinedWallEnd->MoveKnot(&m_JoinRefEnd, to, nullptr);
        if (m_JoinedWallBeg) m_JoinedWallBeg->MoveKnot(&m_JoinRefBeg, start, nullptr);
    } else {
        if (m_JoinedWallBeg) m_JoinedWallBeg->MoveKnot(&m_JoinRefBeg, to, nullptr);
        if (m_JoinedWallEnd) m_JoinedWallEnd->MoveKnot(&m_JoinRefEnd, end, nullptr);
    }
    // The neighbours have moved, so the joins are determined again before the storey's walls are
    // regenerated from them.
    FindJoins();
    CFloor* floor = GetFloor();
    // A wall that belongs to no storey has nothing to regenerate, and the move still counts as
    // done.
    if (!floor) return true;
    return RegenerateWallsShort(floor, floor->m_JoinWalls != 0);
}

bool CSmartWall::OnAxisGripMoved(const CSelectPrim* ref, const CPoint3d& direction, double distance)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc || !ref) return false;
    CSelectPrim whole = *ref;
    // With the sub-figure mark cleared, the lookup is for the wall as a whole. The untouched ref
    // still names the knot to be moved.
    whole.IsSubFigure = 0;
    auto* wall = dynamic_cast<CSmartWall*>(doc->GetFigureOfPrim(&whole));
    return wall && wall->MoveAxisKnot(ref, direction, distance);
}

bool CSmartWall::OnArcGripMoved(const CSelectPrim* ref)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc || !ref) return false;
    auto* wall = dynamic_cast<CSmartWall*>(doc->GetFigure(ref->PartID, ref->ID));
    if (!wall || !wall->m_Gener) return false;
    // An arc's middle is no stored point: the segment's first knot tells
    // that the segment is still there.
    CSelectPrim knot = *ref;
    knot.Kind = 10;
    // Only the success of the lookup matters; the position it returns isn't used.
    knot.Index = 0;
    CPoint3d at;
    if (wall->m_Gener->GetPoint(&knot, at) != 0) return false;
    wall->FindJoins();
    CFloor* floor = wall->GetFloor();
    return floor ? RegenerateWallsShort(floor, floor->m_JoinWalls != 0) : true;
}

void CSmartWall::OnAxisGripReleased(const CSelectPrim* ref)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc || !ref) return;
    auto* wall = dynamic_cast<CSmartWall*>(doc->GetFigure(ref->PartID, ref->ID));
    if (wall) wall->SnapEndAfterDrag(ref);
}

// Pulls a dragged wall end onto a nearby corner of another wall. It compares the two face corners
// at that end with every stored face point of the other walls, then moves the axis by the offset
// of the closest pair.
void CSmartWall::SnapEndAfterDrag(const CSelectPrim* ref)
{
    HideSpanDimensions();
    CSmartLine* axis = m_Gener;
    // A closed axis has no free end to snap.
    if (!ref || !axis || axis->GetLinkCount() == 0 || axis->IsClosedGeometry()) return;
    CPoint3d p;
    if (axis->GetPoint(ref, p) != 0) return;
    const CPoint3d start = *axis->GetPoints(), end = *axis->GetLastPoint();
    const bool atStart = p.DistanceTo(start) < kPointTolerance;
    // Inner knots are left where they were dropped; only a point that coincides with the axis
    // start or end goes on.
    if (!atStart && p.DistanceTo(end) >= kPointTolerance) return;
    if (!m_OffsetRight || !m_OffsetLeft || m_OffsetRight->GetLinkCount() == 0 || m_OffsetLeft->GetLinkCount() == 0)
        return;
    const CPoint3d right = atStart ? *m_OffsetRight->GetPoints() : *m_OffsetRight->GetLastPoint();
    const CPoint3d left = atStart ? *m_OffsetLeft->GetPoints() : *m_OffsetLeft->GetLastPoint();
    double best = 1e300;
    CPoint3d corner, target;
    for (CSmartWall* w : OtherWalls()) {
        if (!w->m_OffsetRight || !w->m_OffsetLeft) continue;
        for (CSmartLine* face : {w->m_OffsetRight, w->m_OffsetLeft})
            for (int i = 0; i < face->GetLinkCount(); ++i) {
                CLinkLine* link = face->GetLink(i, 0);
                for (int k = 0; k < link->m_num; ++k) {
                    const CPoint3d q = link->PointXYZ(k);
                    for (const CPoint3d* c : {&right, &left}) {
                        const double d = c->DistanceTo(q);
                        if (d < best) {
                            best = d;
                            corner = *c;
                            target = q;
                        }
                    }
                }
            }
    }
    // The reach grows with the wall: a thickness of 0.36 snaps within 0.2. If no other wall was
    // found, best still holds its starting value and this test ends the call too.
    if (best > GetThickness() / 1.8) return;
    CPoint3d move = target - corner;
    const double distance = move.Length();
    // The corner already sits on its target, and so short a vector would give no usable direction
    // in the division below.
    if (distance < 1e-12) return;
    move = move * (1.0 / distance);
    // The axis knot is shifted by the corner's offset and isn't placed on the target itself: a
    // corner at (1,0) and a target at (1.1,0) move the axis end by 0.1 along x. Joins and
    // neighbours are updated on the way.
    MoveAxisKnot(ref, move, distance);
    if (m_pDoc) m_pDoc->UpdateGrips();
}

void CSmartWall::StraightenLastSegment()
{
    if (!m_Gener || m_Gener->GetLinkCount() == 0) return;
    CLinkLine* link = m_Gener->GetLinkById(m_Gener->GetLinkCount() - 1);
    if (!link) return;
    const int type = link->GetType();
    // Curves have no single direction to straighten, and segments already level or upright need
    // nothing.
    if (type == LINK_ARC || type == LINK_BEZIER || type == LINK_HOR || type == LINK_VERT) return;
    const CPoint3d a = link->PointXYZ(0), b = link->PointXYZ(link->m_num - 1);
    const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
    // This is 5 degrees. With dx 0.2 and dy 4 the angle is about 2.9 degrees and the segment
    // becomes upright; with dx 0.5 it is about 7.1 degrees and the segment stays slanted.
    const double limit = std::numbers::pi / 36.0;
    const int id = link->m_id;
    // The length test keeps the division away from zero, and means that a segment shrunk to a
    // point is left alone.
    if (dy > kPointTolerance && std::atan(dx / dy) < limit) {
        m_Gener->MakeLinkVertical(id);
        return;
    }
    if (dx > kPointTolerance && std::atan(dy / dx) < limit) m_Gener->MakeLinkHorizontal(id);
}

// Dimensions the last segment of the axis, from its first to its last point.
void CSmartWall::AddAxisLengthDimension()
{
    if (!m_Gener || m_Gener->GetLinkCount() == 0) return;
    CLinkLine* link = m_Gener->GetLink(m_Gener->GetLinkCount() - 1, 0);
    CSelectPrim from;
    from.SetFigure(static_cast<const CFigure*>(this));
    from.Kind = 10;
    from.IsSubFigure = 1;
    from.SubKind = kWallAxis;
    from.SubIndex = link->m_id;
    from.Index = 0;
    // The axis draws its dimensions only while marked, so it is marked once the new dimension has
    // been accepted.
    if (AddLengthDimension(m_Gener, from, link->PointXYZ(0), link->PointXYZ(link->m_num - 1)) == 0)
        m_Gener->m_Marked = 1;
}

// Attaches a parametric length dimension to a line and returns 0 on success. The caller's
// reference supplies the figure and segment; the point indexes are set here, 0 for the base end
// and 1 for the other.
int CSmartWall::AddLengthDimension(CSmartLine* line, const CSelectPrim& from, const CPoint3d& a, const CPoint3d& b)
{
    if (!line) return 1;
    auto dim = std::make_unique<CDimensPar>();
    dim->m_Prim = from;
    dim->m_Prim.Index = 1;
    dim->m_BasePrim = from;
    dim->m_BasePrim.Index = 0;
    dim->m_P1 = a;
    dim->m_P2 = b;
    dim->m_Value = a.DistanceTo(b);
    // A zero length can't be dimensioned usefully. The object is still held by the smart pointer
    // and is freed on return.
    if (dim->GetValue() == 0.0) return 1;
    // The dimension line stands off by twice the wall thickness, so a wall 0.3 thick gets 0.6.
    dim->m_Offset = 2.0 * m_Thickness;
    // The line takes the dimension over only on a zero result. The pointer is therefore released
    // after the call, and a refusal deletes the object here.
    if (line->AddDimension(dim.get()) != 0) return 1;
    dim.release();
    return 0;
}
