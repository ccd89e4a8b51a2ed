// CLinkLine: picking, distances, area tests, drawing, knots, grips and text
// output. Distances and drawing use the ends trimmed by the owner's fillets;
// point picking uses the raw point records.
#include "curves/segments/linkline.h"

#include "curves/figures/curveview.h"
#include "curves/pointlist/draftprojection.h"
#include "curves/pointlist/lineenv.h"
#include "document/figure.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/systemcoord.h"
#include "geometry/textfunc.h"
#include "platform/cstring.h"
#include "platform/file.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Ignores z, since the callers compare window positions.
double PlanDistance(const CPoint3d& a, const CPoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

CPoint3d Place(const CPoint3d& p, const CSystemCoord& A, const CSystemCoord& B, const CPoint3d& shift, double scale)
{
    return CDraftProjection(A, B, shift, scale).Place(p);
}

// Window position of a world point; far away when it cannot be projected.
CPoint3d InView(const CPoint3d& p, const CViewProjection& view)
{
    // The start value survives a failed projection. Its distance to a cursor is about 1.4e300, far
    // above the 1e15 that searches start from, so such a record is not picked. std::hypot matters
    // here: squaring 1e300 directly would overflow.
    CPoint3d q(1e300, 1e300, 0.0);
    view.Project(p, q);
    return q;
}

void WriteText(CFile* file, const CString& text)
{
    // Writes the characters without the terminating zero, so successive pieces join into one text.
    if (file) file->Write(text.GetString(), static_cast<UINT>(std::strlen(text.GetString())));
}

LinkGripMaker g_gripMaker = nullptr;
// There is one chained callback for the grips of all segments: each AddGrips call replaces it, and
// LinkGripMoved uses whichever was set last.
LinkGripFn g_chainedGrip = nullptr;
bool g_gripDragging = false;  // between a grip's first move and its release

}  // namespace

// ---- Nearest point records -----------------------------------------------------

double CLinkLine::NearestPoint(const CPoint3d& p, int& index) const
{
    // index is written only when a record beats this start value. A segment without records
    // therefore leaves the caller's index as it was, and the returned 1e15 is the sign to ignore
    // it. On equal distances the lower index wins.
    double best = 1e15;
    for (int i = 0; i < m_num; ++i) {
        const double d = p.DistanceTo(PointXYZ(i));
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return best;
}

double CLinkLine::PickPointInView(const CPoint3d& cursor, const CViewProjection& view, int& index) const
{
    double best = 1e15;
    for (int i = 0; i < m_num; ++i) {
        const double d = PlanDistance(InView(PointXYZ(i), view), cursor);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return best;
}

// Considers the first and last records only, so inner records of a longer array are not offered.
// On a tie, including when neither end can be projected, index is 0.
double CLinkLine::PickEndInView(const CPoint3d& cursor, const CViewProjection& view, int& index) const
{
    if (m_num <= 0) return 1e15;
    double best = PlanDistance(InView(PointXYZ(0), view), cursor);
    index = 0;
    const double d = PlanDistance(InView(PointXYZ(m_num - 1), view), cursor);
    if (d < best) {
        best = d;
        index = m_num - 1;
    }
    return best;
}

double CLinkLine::PickPointProbe(const CPoint3d& probe, const CSystemCoord& A, const CSystemCoord& B,
                                 const CPoint3d& shift, double scale, int& index) const
{
    double best = 1e15;
    for (int i = 0; i < m_num; ++i) {
        // Each record is placed on the draft first, so the probe must be given in draft
        // coordinates, not in the model's.
        const double d = probe.DistanceTo(Place(PointXYZ(i), A, B, shift, scale));
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return best;
}

double CLinkLine::NearestEnd(const CPoint3d& p, int& index) const
{
    if (m_num <= 0) return 1e15;
    double best = p.DistanceTo(PointXYZ(0));
    index = 0;
    const double d = p.DistanceTo(PointXYZ(m_num - 1));
    if (d < best) {
        best = d;
        index = m_num - 1;
    }
    return best;
}

// ---- Distances to the segment ----------------------------------------------------

double CLinkLine::DistanceXY(const CPoint3d& p) const
{
    if (m_num < 2) return 1e15;
    const CPoint3d a = GetLinkStart(), b = GetLinkEnd();
    // Fillets can use up the whole segment: on a length of 10, two fillets taking 5 at each end
    // leave nothing between the trimmed ends. Such a remainder reports itself as far away, so it
    // is not picked.
    if (a.DistanceTo(b) < 0.01) return 1e15;
    return DistPointSegment2d(p.x, p.y, a.x, a.y, b.x, b.y);
}

double CLinkLine::DistanceInView(const CPoint3d& cursor, const CViewProjection& view) const
{
    if (m_num < 2) return 1e15;
    const CPoint3d a = GetLinkStart(), b = GetLinkEnd();
    // The length is tested before projection, so zooming out does not make a segment unpickable.
    if (a.DistanceTo(b) < 0.01) return 1e15;
    const CPoint3d pa = InView(a, view), pb = InView(b, view);
    return DistPointSegment2d(cursor.x, cursor.y, pa.x, pa.y, pb.x, pb.y);
}

double CLinkLine::DistanceProbe(const CPoint3d& probe, const CSystemCoord& A, const CSystemCoord& B,
                                const CPoint3d& shift, double scale) const
{
    if (m_num < 2) return 1e15;
    const CPoint3d a = GetLinkStart(), b = GetLinkEnd();
    if (a.DistanceTo(b) < 0.01) return 1e15;
    const CPoint3d pa = Place(a, A, B, shift, scale), pb = Place(b, A, B, shift, scale);
    return DistPointSegment2d(probe.x, probe.y, pa.x, pa.y, pb.x, pb.y);
}

// Unlike the distances above, this one follows the raw records and ignores fillet trimming. It
// takes the minimum over each consecutive pair, so three records are measured as two spans.
double CLinkLine::DistanceToXY(double x, double y) const
{
    if (m_num < 2) return 1e15;
    double best = 1e15;
    for (int i = 0; i + 1 < m_num; ++i) {
        const CPoint5d& a = m_points[i];
        const CPoint5d& b = m_points[i + 1];
        best = std::min(best, DistPointSegment2d(x, y, a.x, a.y, b.x, b.y));
    }
    return best;
}

// ---- Area tests ---------------------------------------------------------------------

int CLinkLine::IsInsideRect(const CPoint3d& a, const CPoint3d& b, const CView3d* view) const
{
    // Only the x and y of the corners reach the test. One record inside the rectangle is enough
    // for a result of 1.
    const double ca[2] = {a.x, a.y}, cb[2] = {b.x, b.y};
    for (int i = 0; i < m_num; ++i)
        if (PointXYZ(i).IsInViewRect(ca, cb, view)) return 1;
    return 0;
}

int CLinkLine::IntersectsBox(const CPoint3d& a, const CPoint3d& b) const
{
    for (int i = 0; i < m_num; ++i)
        if (PointXYZ(i).IsInRect2d(a, b)) return 1;
    return 0;
}

// ---- Drawing --------------------------------------------------------------------------

void CLinkLine::Draw3D(CView3d* view) const
{
    if (m_num < 2) return;
    // Highlighting inverts the colour bits. The default 0xFF8000 has red 0, green 128, blue 255,
    // and turns into red 255, green 127, blue 0. The inverted top byte does no harm, since only
    // the three colour bytes are read.
    const COLORREF c = m_highlight ? ~m_color : m_color;
    glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c));
    const CPoint3d a = GetLinkStart(), b = GetLinkEnd();
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
    if (!CurveShowKnots(view)) return;
    // The marks sit on the raw records while the line is drawn between trimmed ends, so at a
    // rounded vertex the mark stands at the corner, off the line.
    for (int i = 0; i < m_num; ++i) CurveDrawPoint(view, PointXYZ(i), kLinkKnotColor, 2.0f);
}

void CLinkLine::Draw2D(CDrawDC* dc, double dx, double dy, double kx, double ky) const
{
    if (!dc || m_num < 2) return;
    const CPoint3d a = GetLinkStart(), b = GetLinkEnd();
    // The shift is applied before the scale: x = 10 with dx = 5 and kx = 2 gives 30, not 25. dx
    // and dy are thus in model units.
    dc->MoveTo(TruncToDevice((a.x + dx) * kx), TruncToDevice((a.y + dy) * ky));
    dc->LineTo(TruncToDevice((b.x + dx) * kx), TruncToDevice((b.y + dy) * ky));
}

// ---- Knots ------------------------------------------------------------------------------

namespace {

// Names a knot by segment id and record index. Collecting and removing both build their references
// here, because a sink can match a removal to an earlier addition only if the two agree.
CSelectPrim KnotReference(const CFigure* sketch, int id, int index)
{
    CSelectPrim prim;
    if (sketch) prim.SetFigure(sketch);
    prim.SubIndex = id;
    prim.Index = index;
    prim.Kind = 30;
    return prim;
}

}  // namespace

void CLinkLine::CollectKnotsInRect(CFigure* sketch, const CPoint3d& a, const CPoint3d& b, const CView3d* view,
                                   CLinkKnotSink* box) const
{
    if (!box) return;
    const double ca[2] = {a.x, a.y}, cb[2] = {b.x, b.y};
    for (int i = 0; i < m_num; ++i)
        if (PointXYZ(i).IsInViewRect(ca, cb, view)) box->AddKnot(KnotReference(sketch, m_id, i), PointXYZ(i));
}

// Repeats the test of CollectKnotsInRect, so the same rectangle and view take out the knots that
// call put in, as long as the records have not moved.
void CLinkLine::RemoveKnotsInRect(CFigure* sketch, const CPoint3d& a, const CPoint3d& b, const CView3d* view,
                                  CLinkKnotSink* box) const
{
    if (!box) return;
    const double ca[2] = {a.x, a.y}, cb[2] = {b.x, b.y};
    for (int i = 0; i < m_num; ++i)
        if (PointXYZ(i).IsInViewRect(ca, cb, view)) box->RemoveKnot(KnotReference(sketch, m_id, i));
}

// ---- Grips -------------------------------------------------------------------------------

void SetLinkGripMaker(LinkGripMaker maker) { g_gripMaker = maker; }
LinkGripMaker GetLinkGripMaker() { return g_gripMaker; }

namespace {
// Move callback -> end callback; the segments' own pair is there from the start.
std::vector<std::pair<LinkGripFn, LinkGripEndFn>>& GripEnds()
{
    // Being local to the function, the table is built at its first use, so it is ready even for
    // registrations made during static initialisation elsewhere.
    static std::vector<std::pair<LinkGripFn, LinkGripEndFn>> ends{{&LinkGripMoved, &LinkGripEnded}};
    return ends;
}
}  // namespace

void SetLinkGripEnd(LinkGripFn onMove, LinkGripEndFn onEnd)
{
    if (!onMove) return;
    auto& ends = GripEnds();
    // Dropping the old entry first keeps at most one per move callback, and makes a null onEnd a
    // plain removal. Passing LinkGripMoved replaces the segments' own pair.
    std::erase_if(ends, [onMove](const auto& e) { return e.first == onMove; });
    if (onEnd) ends.emplace_back(onMove, onEnd);
}

LinkGripEndFn GetLinkGripEnd(LinkGripFn onMove)
{
    for (const auto& [move, end] : GripEnds())
        if (move == onMove) return end;
    return nullptr;
}

int CLinkLine::AddGrips(CLinkGripRequest request)
{
    g_chainedGrip = request.chained;
    for (int i = 0; i < m_num; ++i) {
        // Each grip starts from a fresh copy of the caller's reference, then gets the segment id
        // and record index by which LinkGripMoved finds the point again.
        CSelectPrim prim = request.prim;
        prim.SubIndex = m_id;
        prim.Index = i;
        prim.Kind = 10;
        if (g_gripMaker) g_gripMaker(PointXYZ(i), LinkGripMoved, prim, request.user);
    }
    // The result counts records, even when no maker is installed and no grip was placed.
    return m_num;
}

void CLinkLine::AddMiddleGrips(CLinkGripRequest /*request*/) {}

int LinkGripEnded(CSelectPrim& /*prim*/)
{
    // Must run at each release: while the flag stays set, the next drag would write no undo step
    // of its own. It is cleared even if no document is active.
    g_gripDragging = false;
    if (CVexoDoc* doc = GetActiveDocumentForFigures()) doc->UpdateGrips();
    return 0;
}

BYTE LinkGripMoved(CSelectPrim& prim, const CPoint3d& dir, double dist)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) return 0;
    CFigure* figure = doc->GetFigureOfPrim(&prim);
    if (!figure) return 0;
    CPoint3d p;
    // The point is read anew at each step, so dist is an increment: from x = 10 along (1,0,0),
    // steps of 2 and 3 lead to 12 and then 15.
    if (figure->GetPoint(&prim, p) != 0) return 0;
    // A whole drag is one undo step: the figure as it was before its first move.
    if (!g_gripDragging) {
        // The undo record has to be written before MoveKnot, while the figure still has its old
        // shape. Coming after the lookups, it is not written for a grip whose figure or point
        // cannot be found.
        doc->WriteUndo(figure, UNDO_CHANGED);
        g_gripDragging = true;
    }
    p += dir * dist;
    figure->MoveKnot(&prim, p, nullptr);
    // The chained callback runs after the move, so it sees the figure already changed, and its
    // answer decides whether the drag goes on.
    if (g_chainedGrip) return g_chainedGrip(prim, dir, dist);
    return 1;
}

// ---- Text ---------------------------------------------------------------------------------

void CLinkLine::AppendInfo(CFile* buffer)
{
    // A free segment writes nothing, as its index and constraints come from the owner.
    if (!m_owner || !buffer) return;
    const char* crlf = "\r\n";
    if (GetType() == LINK_HOR)
        WriteText(buffer, FormatString("Hor Line %s", crlf));
    else if (GetType() == LINK_VERT)
        WriteText(buffer, FormatString("Vert Line%s", crlf));
    else
        WriteText(buffer, FormatString("Line %s", crlf));
    WriteText(buffer, FormatString("Index=%d, ID=%d%s", GetIndexInOwner(), m_id, crlf));
    for (CLinkConstraint* c : GetConstraints()) c->WriteText(buffer);
    for (int j = 0; j < m_num; ++j) {
        WriteText(buffer, FormatString("%d ", j));
        m_points[j].WriteText(buffer);
    }
}

void CLinkLine::Dump(const char* title, std::FILE* file)
{
    std::FILE* out = file;
    // Without a file from the caller, the text is appended to the debug dump file, opened just for
    // this call.
    if (!out) {
        const std::string path = GetDebugDumpFile();
        out = std::fopen(path.c_str(), "a+");
        if (!out) return;
    }
    std::fprintf(out, "CLinkLine   %s\n", title ? title : "");
    for (int i = 0; i < m_num; ++i)
        std::fprintf(out, "%d %10.4lf  %10.4lf %10.4lf\n", i, m_points[i].x, m_points[i].y, m_points[i].z);
    std::fprintf(out, "Длина=%5.2f\n", GetLength());
    std::fprintf(out, "m_fillet1=%d  m_fillet2=%d\n", m_fillet1, m_fillet2);
    // Closes only what was opened here; the caller's file stays open for further output.
    if (!file) std::fclose(out);
}
