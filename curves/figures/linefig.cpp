/*
 * Implements the polyline figure: a vertex list whose corners may carry fillets, held as separate
 * records tied to a vertex number. The vertices stay untrimmed; a segment is cut back to the
 * tangent points of its fillets only when it is read, which is how drawing, length and sampling
 * agree on the rounded shape. An edit that renumbers vertices must renumber the fillets before the
 * arcs are recomputed from their radius texts. Picks fill a selection record whose kind tells
 * later queries how to read its index. A line-type table and an installable DXF writer serve the
 * output.
 */
#include "curves/figures/linefig.h"

#include "curves/figures/curveview.h"
#include "curves/pointlist/draftprojection.h"
#include "curves/pointlist/line2d.h"
#include "document/radiusdata.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/segment_box.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/wnd.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CLineFig, CContour, VERSIONABLE_SCHEMA | 1)

namespace {

// Null until SetCurveDxfWriter installs a writer; until then the DXF calls write nothing and
// report 0, the same value as success.
CurveDxfWriter g_DxfWriter = nullptr;

// The smallest stored fillet: WORD, DWORD, three points, an empty string.
constexpr ULONGLONG kMinFilletBytes = 2 + 4 + 3 * 24 + 1;

struct LineType {
    WORD code;
    const char* name;
    int factor;
    int pen;
};
// The line-type table: style code (also the 16-bit GL stipple), DXF name,
// GL repeat factor and plan pen style (0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, -1 thin solid). PHANTOM and DIVIDE2 share a code; every
// look-up by code finds the first.
constexpr LineType kLineTypes[kLineTypeCount] = {
    {0xFFFF, "CONTINUOUS", 1, 0}, {0xFFC0, "HIDDEN", 1, 1}, {0xFFFA, "CENTER", 3, 3},
    {0xFFEA, "PHANTOM", 2, 4},    {0xFFE4, "DASHDOT", 2, 3}, {0x1111, "DOT", 1, 2},
    {0xFFEA, "DIVIDE2", 2, 4},    {0xAAAA, "THINK", 1, -1},
};

const LineType* FindLineType(short style)
{
    // The style is a signed short while the codes are unsigned, so the cast is what lets -1 match
    // 0xFFFF, the CONTINUOUS row. Without it, codes with the top bit set would compare as negative
    // numbers and not be found.
    for (const LineType& t : kLineTypes)
        if (t.code == static_cast<WORD>(style)) return &t;
    return nullptr;
}

void SetGLColorRef(COLORREF c) { glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c)); }

// One line of a text description: at most 179 bytes of text.
void AppendText(CMemFile* file, const CString& line)
{
    if (!file) return;
    const CString text = line.GetLength() > 179 ? line.Left(179) : line;
    // Only the text bytes are written, with no terminator, so the pieces join into one continuous
    // text. Line ends must already be part of the line, and a cut at 179 bytes drops them too.
    file->Write(text.GetString(), static_cast<UINT>(text.GetLength()));
}

// Vertex lists of 1 to 49 points are written out in the descriptions.
bool ListsVertices(int n) { return n >= 1 && n <= 49; }

}  // namespace

void SetCurveDxfWriter(CurveDxfWriter writer) { g_DxfWriter = writer; }
int CurveWriteDxf(CDxfFile* file, const char* text) { return g_DxfWriter && file && text ? g_DxfWriter(file, text) : 0; }

// A style that is not in the table falls back to a continuous line, as do the factor (1) and the
// pen (0) below, so the three look-ups agree for unknown styles.
const char* CurveLineTypeName(short style)
{
    const LineType* t = FindLineType(style);
    return t ? t->name : "CONTINUOUS";
}

int CurveLineTypeFactor(short style)
{
    const LineType* t = FindLineType(style);
    return t ? t->factor : 1;
}

const char* LineTypeName(WORD code) { return CurveLineTypeName(static_cast<short>(code)); }
int LineTypeStippleFactor(WORD code) { return CurveLineTypeFactor(static_cast<short>(code)); }

int LineTypePenStyle(WORD code)
{
    const LineType* t = FindLineType(static_cast<short>(code));
    return t ? t->pen : 0;
}

// A row outside the table gives the code of row 0, CONTINUOUS, so the result can be used as a
// style without a check.
WORD LineTypeCode(int row) { return row >= 0 && row < kLineTypeCount ? kLineTypes[row].code : kLineTypes[0].code; }

// The comparison is exact and case-sensitive; a null or unknown name gives CONTINUOUS. The way
// back is not one to one: "DIVIDE2" gives 0xFFEA, and CurveLineTypeName turns that code into
// "PHANTOM".
WORD LineTypeByName(const char* name)
{
    for (const LineType& t : kLineTypes)
        if (name && std::strcmp(t.name, name) == 0) return t.code;
    return kLineTypes[0].code;
}

// ---------------------------------------------------------------------------
// Construction

CLineFig::CLineFig() : CContour(FIG_TYPE_POLYLINE, kDefaultColor) { SetDefaultName(); }

CLineFig::CLineFig(int n) : CContour(FIG_TYPE_POLYLINE, kDefaultColor), CLine(n) { SetDefaultName(); }

CLineFig::CLineFig(const CPoint3d* points, int n) : CContour(FIG_TYPE_POLYLINE, kDefaultColor), CLine(points, n)
{
    SetDefaultName();
}

CLineFig::CLineFig(const CPoint3d& a, const CPoint3d& b) : CContour(FIG_TYPE_POLYLINE, kDefaultColor), CLine(a, b)
{
    SetDefaultName();
}

CLineFig::CLineFig(const CPoint3d& corner, double width, double height)
    : CContour(FIG_TYPE_POLYLINE, kDefaultColor), CLine(corner, width, height)
{
    SetDefaultName();
}

// Takes the points only: the new figure has its own name, the default colour and no fillets. A
// constructor cannot report a failed point copy, so callers such as CLine::SplitByContours compare
// the vertex counts afterwards.
CLineFig::CLineFig(const CLine* src) : CContour(FIG_TYPE_POLYLINE, kDefaultColor)
{
    SetDefaultName();
    if (!src) {
        ErrorBox("src==NULL");
        return;
    }
    CopyPointsFrom(src);
}

CLineFig::CLineFig(const CLine2D* src) : CContour(FIG_TYPE_POLYLINE, kDefaultColor)
{
    SetDefaultName();
    if (!src) {
        ErrorBox("src==NULL");
        return;
    }
    const int n = src->np();
    // An empty source or a failed allocation leaves a valid figure without vertices. The point
    // array exists only after Init has succeeded, so the loop must not run before it.
    if (n <= 0 || CLine::Init(n)) return;
    for (int i = 0; i < n; ++i) {
        const CLine2DPoint* p = src->GetPoint(i);
        m_Points[i] = CPoint3d(p->x, p->y, 0.0);
    }
}

// Fillets are copied as they stand, without recomputing them, because the copied vertices are the
// ones they were computed from.
CLineFig::CLineFig(const CLineFig& src) : CContour(FIG_TYPE_POLYLINE, src.CFigure::m_Color), CLine(src)
{
    SetDefaultName();
    CopyContour(&src);
    for (INT_PTR i = 0; i < src.m_Fillets.GetSize(); ++i) m_Fillets.Add(src.m_Fillets[i]);
}

CLineFig::~CLineFig() { m_Fillets.RemoveAll(); }

// The name is built from m_ID, so this may run only after the base constructor has set up the
// figure.
void CLineFig::SetDefaultName() { m_Name = FormatString("Line %d", static_cast<int>(m_ID)); }

// Fillets go first because their vertex numbers refer to the list that is about to be replaced.
int CLineFig::Init(int n)
{
    m_Fillets.RemoveAll();
    SetDefaultName();
    return CLine::Init(n);
}

// ---------------------------------------------------------------------------
// Storage and copies

void CLineFig::Serialize(CArchive& ar)
{
    // The stream order is fixed: contour data, vertices, a DWORD fillet count, then the fillets.
    // The vertices must be read before the fillets so that the final check can compare vertex
    // numbers with the loaded m_n.
    CContour::Serialize(ar);
    CLine::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_Fillets.GetSize());
        for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) m_Fillets[i].Serialize(ar);
        return;
    }
    m_Fillets.RemoveAll();
    DWORD count = 0;
    ar >> count;
    // The count comes from the stream, so it is checked against the smallest record size, 2 + 4 +
    // 72 + 1 = 79 bytes, before the loop starts adding records.
    ar.CheckAvailable(count, kMinFilletBytes);
    for (DWORD i = 0; i < count; ++i) {
        CFillet fillet;
        fillet.Serialize(ar);
        m_Fillets.Add(fillet);
    }
    // A fillet bound to a vertex the polyline does not have would make every
    // trimmed segment read outside the vertices; such records are dropped.
    DropStaleFillets();
}

CFigure* CLineFig::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CLineFig(*this);
    // The copy constructor cannot return an error, so a vertex count that differs from the source
    // is how a failed point allocation shows.
    if (!copy || (m_n > 0 && copy->m_n != m_n)) {
        delete copy;
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

int CLineFig::CopyFrom(const CFigure* src)
{
    // The cast gives null both for a null source and for a figure of another type, so one test
    // covers the two.
    const auto* s = dynamic_cast<const CLineFig*>(src);
    if (!s) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    // Copying onto itself must stop here: clearing m_Fillets below would also empty the list it is
    // about to copy from.
    if (s == this) return 0;
    CopyContour(s);
    if (CopyPointsFrom(s)) return 1;
    m_Fillets.RemoveAll();
    for (INT_PTR i = 0; i < s->m_Fillets.GetSize(); ++i) m_Fillets.Add(s->m_Fillets[i]);
    return 0;
}

// ---------------------------------------------------------------------------
// Fillets and trimmed segments

CFillet* CLineFig::FindFilletAtVertex(int vertex)
{
    // The closing corner of a closed polyline is one corner with two vertex numbers, 0 and m_n -
    // 1, and its fillet is stored under 0. The second pass therefore answers a query for the last
    // vertex with the fillet of vertex 0; in a closed square of 5 vertices, vertex 4 finds it.
    for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i)
        if (m_Fillets[i].m_Point == vertex) return &m_Fillets[i];
    if (m_n > 0 && vertex == m_n - 1 && CLine::IsClosed()) {
        for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i)
            if (m_Fillets[i].m_Point == 0) return &m_Fillets[i];
    }
    return nullptr;
}

// Where segment i really begins: the end of the arc at vertex i, or the vertex itself when it has
// no fillet. An index outside the list gives a default point instead of reading past the array.
CPoint3d CLineFig::SegmentStart(int i)
{
    for (INT_PTR k = 0; k < m_Fillets.GetSize(); ++k)
        if (m_Fillets[k].m_Point == i) return m_Fillets[k].m_End;
    const CPoint3d* p = CLinePoints::GetPoint(i);
    return p ? *p : CPoint3d();
}

// Where segment i really stops: the start of the arc at vertex i + 1, or that vertex when it is
// not rounded.
CPoint3d CLineFig::SegmentEnd(int i)
{
    for (INT_PTR k = 0; k < m_Fillets.GetSize(); ++k)
        if (m_Fillets[k].m_Point == i + 1) return m_Fillets[k].m_Start;
    // The last segment of a closed polyline runs into the closing corner, whose fillet is stored
    // at vertex 0 and so is missed by the search for i + 1. With 5 vertices this is segment 3,
    // running from vertex 3 to vertex 4.
    if (i == m_n - 2 && CLine::IsClosed()) {
        for (INT_PTR k = 0; k < m_Fillets.GetSize(); ++k)
            if (m_Fillets[k].m_Point == 0) return m_Fillets[k].m_Start;
    }
    const CPoint3d* p = CLinePoints::GetPoint(i + 1);
    return p ? *p : CPoint3d();
}

// Checks only that the vertex exists and stores the record as given. The arc must already have
// been computed by UpdateFillet, as MakeFillet does.
int CLineFig::AddFillet(CFillet fillet)
{
    if (fillet.m_Point < 0 || fillet.m_Point >= m_n) {
        ErrorBox("BAD number of point fillet!");
        return 1;
    }
    m_Fillets.Add(fillet);
    return 0;
}

// Computes the arc that rounds vertex a with the radius in the fillet's text. The centre is the
// crossing of the two legs, each shifted by the radius towards the other leg, and the tangent
// points are the feet of the centre on the legs. The record's vertex and points are written only
// at the end, so a refused radius leaves them as they were.
int CLineFig::UpdateFillet(int a, CFillet& fillet)
{
    const CString& text = fillet.m_RadiusText;
    // With a document the text is evaluated for the figure's part, so a radius can follow a
    // parameter. Without one it is read as a plain number, and text that is not a number becomes 0
    // and is refused below.
    const double R = m_pDoc ? m_pDoc->GetValueParam(m_PartID, text.GetString()) : std::atof(text.GetString());
    // A radius that is not a positive number has no arc; a negative one would
    // round the corner from outside.
    if (!(R > 0.0)) {
        ErrorBox("Rad==0.\nUpdateFillet");
        return 1;
    }
    // The corner needs the vertex, the next one and the previous one (for
    // vertex 0, the one before the closing repeat).
    if (a < 0 || a + 1 >= m_n || (a == 0 && m_n < 3)) {
        CurveErrorId(374, "Точки совпадают или лежат на прямой.");
        return 1;
    }
    const CPoint3d V = m_Points[a];
    const CPoint3d N = m_Points[a + 1];
    // The last vertex of a closed polyline repeats vertex 0, so the neighbour before vertex 0 is
    // the last but one. In a closed square of 5 vertices that is vertex 3; vertex 4 would coincide
    // with V and give a leg of no length.
    const CPoint3d P = a == 0 ? m_Points[m_n - 2] : m_Points[a - 1];
    CPoint3d X, Y, Z;
    // A non-zero result means the three points define no plane: two coincide or all lie on one
    // line. Such a corner has nothing to round.
    if (FrameFrom3Points(V, N, P, X, Y, Z)) {
        CurveErrorId(374, "Точки совпадают или лежат на прямой.");
        return 1;
    }
    // The corner is solved in its own plane. Only the three points go into
    // the frame: the vertices themselves are never moved, so repeated
    // updates leave no round-off on them.
    CPoint3d v = V, n = N, p = P;
    v.ToLocalAxes(V, X, Y, Z);
    n.ToLocalAxes(V, X, Y, Z);
    p.ToLocalAxes(V, X, Y, Z);
    const LINE_2P legNext(v, n), legPrev(v, p);
    LINE_2P offNext = legNext, offPrev = legPrev;
    // The sign is chosen by the side on which the other leg's far point lies, so both lines move
    // into the corner whichever way it turns. For V (0,0), N (10,0), P (0,10) and R = 2 the
    // shifted lines are y = 2 and x = 2, which cross at the centre (2,2); the feet are then (2,0)
    // and (0,2).
    offNext.Offset(legNext.Side(p) == 1 ? R : -R);
    offPrev.Offset(legPrev.Side(n) == 1 ? R : -R);
    CPoint3d C, J, K;
    if (offNext.IntersectLines(offPrev, C)) {
        CurveErrorId(370, "Прямые параллельные!");
        return 1;
    }
    if (legNext.Foot(C, J) || legPrev.Foot(C, K)) {
        CurveErrorId(370, "Прямые параллельные!");
        return 1;
    }
    // The frame's origin is V, so the same origin and axes must be used here as on the way in.
    // After this the centre and tangent points are back in the coordinates of m_Points.
    C.ToWorldAxes(V, X, Y, Z);
    J.ToWorldAxes(V, X, Y, Z);
    K.ToWorldAxes(V, X, Y, Z);
    // A tangent point may not lie beyond the far end of its leg. Its distance from the vertex is R
    // / tan(half the corner angle): at a 60 degree corner R = 2 needs 2 / tan 30 = 3.46, so a leg
    // of length 3 is refused.
    if (Distance3d(J, V) > Distance3d(N, V) || Distance3d(K, V) > Distance3d(P, V)) {
        CurveErrorId(459, "Радиус заходит на соседнее звено!");
        return 1;
    }
    fillet.m_Point = a;
    fillet.m_Center = C;
    // The arc runs in the direction of the polyline: it starts on the leg from the previous vertex
    // and ends on the leg to the next one. SegmentStart and SegmentEnd depend on this order.
    fillet.m_Start = K;
    fillet.m_End = J;
    return 0;
}

void CLineFig::DropStaleFillets()
{
    // Runs backwards because RemoveAt shifts the records behind the removed one; a forward loop
    // would skip the next record.
    for (INT_PTR i = m_Fillets.GetSize() - 1; i >= 0; --i)
        if (m_Fillets[i].m_Point < 0 || m_Fillets[i].m_Point >= m_n) m_Fillets.RemoveAt(i);
}

// Brings the arcs back in line with the current vertices and radius texts. It stops at the first
// fillet that cannot be built and returns 1; the fillets before it are already updated, while that
// one and those after it keep their previous points.
int CLineFig::UpdateFillets()
{
    DropStaleFillets();
    for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) {
        CFillet& f = m_Fillets[i];
        if (UpdateFillet(f.m_Point, f)) return 1;
    }
    return 0;
}

// Without a fillet the result is NO_HIT with index -1. The strict comparison keeps the first of
// equally near fillets.
double CLineFig::FindFilletXY(const CPoint3d& p, int& index)
{
    index = -1;
    double best = NO_HIT;
    for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) {
        const double d = m_Fillets[i].Distance2D(p);
        if (d < best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return best;
}

// Turns the rounded corners into ordinary vertices. The fillets are removed only after the sampled
// points have replaced the vertex list, so a failure leaves the figure unchanged; removing them is
// needed because their vertex numbers no longer fit the longer list.
int CLineFig::FlattenFillets(double tolerance)
{
    if (m_Fillets.GetSize() == 0) return 0;
    std::unique_ptr<CLine> flat(Approximate(tolerance));
    if (!flat || CopyPointsFrom(flat.get())) return 1;
    m_Fillets.RemoveAll();
    return 0;
}

int CLineFig::MakeFillet(CString radius, const CSelectPrim* vertex)
{
    int index = vertex ? vertex->Index : -1;
    if (index < 0 || index >= m_n) {
        ErrorBox("Bad number point!!!");
        return 1;
    }
    // The end vertices form a corner only in a closed polyline, and there both numbers mean the
    // same one. The fillet is stored under 0, the number the other methods look for.
    if (index == 0 || index == m_n - 1) {
        if (!CLine::IsClosed()) {
            CurveErrorId(313, "Линия не замкнута.");
            return 1;
        }
        index = 0;
    }
    CFillet fillet(radius);
    // The arc is computed on a local record first, so a radius that does not fit never enters the
    // list.
    if (UpdateFillet(index, fillet)) return 1;
    return AddFillet(fillet);
}

double CLineFig::FindFillet(const CPoint3d& p, CView3d* view, int& index)
{
    index = -1;
    if (m_Fillets.GetSize() == 0) return NO_HIT;
    const CViewProjection proj = Projection(view);
    const double chord = CurvePixelSize(view);
    double best = NO_HIT;
    for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) {
        const double d = m_Fillets[i].ScreenDistance(p, proj, chord);
        if (d < best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    return best;
}

// No other arc needs recomputing: each depends on its own corner alone, and the corner's two
// segments run to the vertex again once the record is gone.
int CLineFig::DeleteFillet(int index)
{
    if (index < 0 || index >= m_Fillets.GetSize()) {
        ErrorBox("Bad index of ");
        return 1;
    }
    m_Fillets.RemoveAt(index);
    return 0;
}

int CLineFig::EditFillet(int index, CString radius)
{
    if (index < 0 || index >= m_Fillets.GetSize()) {
        ErrorBox("Bad index of Fillet.\nEditFillet");
        return 1;
    }
    CFillet& f = m_Fillets[index];
    // A radius the corner cannot take leaves the fillet as it was, its text
    // included: a refused text kept would fail every later update.
    const CString before = f.m_RadiusText;
    f.m_RadiusText = radius;
    // UpdateFillet writes the points only on success, so after a refusal the text is the one thing
    // to put back.
    if (UpdateFillet(f.m_Point, f) == 0) return 0;
    f.m_RadiusText = before;
    return 1;
}

CFillet* CLineFig::GetFillet(int index)
{
    if (index < 0 || index >= m_Fillets.GetSize()) return nullptr;
    return &m_Fillets[index];
}

// Each radius text is evaluated again through the document, so a changed parameter value reaches
// the arcs here.
int CLineFig::UpdateByParams() { return UpdateFillets(); }

// ---------------------------------------------------------------------------
// Measures and approximation

CLine* CLineFig::Approximate(double tolerance)
{
    // Without fillets the polyline is already exact: the result is a plain copy and the tolerance
    // plays no part. The caller owns the returned list in both cases.
    if (m_Fillets.GetSize() == 0 || m_n == 0) {
        auto* copy = new (std::nothrow) CLine(static_cast<const CLine&>(*this));
        if (!copy || copy->np() != m_n) {
            delete copy;
            CurveErrorId(323, "Проблемма с памятью!");
            return nullptr;
        }
        return copy;
    }
    auto* result = new (std::nothrow) CLine();
    if (!result) {
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    // The path is walked in order: the start of segment 0, then for each segment its trimmed end
    // followed by the arc at that vertex. The start of the next segment is not added separately,
    // because the arc ends there or, without a fillet, it is the same vertex. At the last vertex
    // of a closed polyline the arc of vertex 0 is found and leads back to the first point.
    bool failed = result->AddPoint(SegmentStart(0)) != 0;
    for (int i = 0; !failed && i + 1 < m_n; ++i) {
        failed = result->AddPoint(SegmentEnd(i)) != 0;
        if (const CFillet* f = FindFilletAtVertex(i + 1); f && !failed) {
            std::unique_ptr<CLine> arc(f->ToPolyline(tolerance));
            // A radius too small for the tolerance has no samples; only the arc's start point then
            // stands for the corner.
            if (arc) failed = result->Concat(arc.get()) != 0;
        }
    }
    if (failed) {
        delete result;
        return nullptr;
    }
    return result;
}

// Adds the trimmed segments and the arcs, so rounding shortens the figure. Two legs of 10 at a
// right angle with R = 2 give 8 + 8 plus an arc of about 3.14, or 19.14 instead of 20.
double CLineFig::GetLength()
{
    if (m_Fillets.GetSize() == 0) return CLine::GetLength();
    double length = 0;
    for (int i = 0; i + 1 < m_n; ++i) length += Distance3d(SegmentStart(i), SegmentEnd(i));
    for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) length += m_Fillets[i].GetLength();
    return length;
}

// Measured on the bare vertices, so a single point or a run of coincident points counts as empty.
BOOL CLineFig::IsEmpty() { return (m_n == 0 || CLine::GetLength() < 0.0001) ? 1 : 0; }

CPoint3d CLineFig::GetLabelPoint(CPoint3d& out)
{
    GetBoxCentre(this, out);
    return out;
}

// Fewer than three vertices cannot define a plane, so the base class answers for them.
void CLineFig::GetPlane(CPlane& plane)
{
    if (m_n > 2) {
        CLine::GetPlaneEquation(plane);
        return;
    }
    CFigure::GetPlane(plane);
}

void CLineFig::NearestPoint(const CPoint3d& p, CPoint3d& out)
{
    // One vertex has no segment to project onto and is itself the answer.
    if (m_n == 1) {
        out = m_Points[0];
        return;
    }
    // When no foot can be found, the given point is returned unchanged.
    if (CLine::FootOnNearestSegment(p, out)) out = p;
}

void CLineFig::GetMidPoint(CPoint3d& out) { out = CLine::GetMidPoint(); }

// The record must carry this figure's ID, and its Index is read as a fillet number, as the radius
// picks write it. The answer is whether p falls within that arc's angle.
int CLineFig::OwnsPrim(const CPoint3d& p, const CSelectPrim* prim)
{
    if (!prim || prim->ID != m_ID) return 0;
    const CFillet* f = GetFillet(prim->Index);
    return f ? f->IsInSweep(p) : 0;
}

void CLineFig::FlattenZ()
{
    for (int i = 0; i < m_n; ++i) m_Points[i].z = 0.0;
}

// ---------------------------------------------------------------------------
// Transforms

void CLineFig::ToCS(const CSystemCoord& cs) { GeometryToCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }
void CLineFig::FromCS(const CSystemCoord& cs) { GeometryFromCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

void CLineFig::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    CLinePoints::PointsToCS(o, X, Y, Z);
    // Vertices and arcs must go through the same change of axes; the arcs' points are absolute and
    // do not follow the vertices by themselves.
    for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) m_Fillets[i].ToLocalAxes(o, X, Y, Z);
}

void CLineFig::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    CLinePoints::PointsFromCS(o, X, Y, Z);
    for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) m_Fillets[i].ToWorldAxes(o, X, Y, Z);
}

void CLineFig::Move(const CPoint3d& dir, double t)
{
    CFigure::Move(dir, t);
    CLinePoints::Move(dir, t);
    // A shift keeps the arcs valid relative to their corners, so they are moved along instead of
    // being solved again.
    for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) m_Fillets[i].Move(dir, t);
}

void CLineFig::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d dir;
    // The vector is split into a unit direction and its length, the form Move expects.
    const double dist = dir.SetUnitDirectionLen(from, to);
    Move(dir, dist);
}

// The figure's rotation turns the frame and then the geometry through
// GeometryToCS, which carries the fillets along.
void CLineFig::Rotate(const CPoint3d& a, const CPoint3d& b, double angle) { CFigure::Rotate(a, b, angle); }

void CLineFig::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    CLinePoints::Scale(c, kx, ky, kz);
    // Arcs are rebuilt rather than scaled: unequal factors would turn a circle into an ellipse,
    // and the radius comes from the text. A fillet of text "2" still has radius 2 after the
    // polyline is doubled.
    UpdateFillets();
}

void CLineFig::MirrorLocalZ()
{
    CFigure::MirrorLocalZ();
    CLinePoints::MirrorZ();
    UpdateFillets();
}

// ---------------------------------------------------------------------------
// Vertex editing

void CLineFig::Recalc() { Reverse(); }

void CLineFig::Reverse()
{
    CLine::Reverse();
    for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) {
        CFillet& f = m_Fillets[i];
        // Vertex i becomes m_n - 1 - i, so with 5 vertices a fillet at 1 moves to 3. Number 0
        // stays, since the closing corner is the same corner in both directions. The update below
        // then swaps the arc's ends, because previous and next have changed places.
        if (f.m_Point != 0) f.m_Point = m_n - 1 - f.m_Point;
    }
    UpdateFillets();
}

int CLineFig::InsertPointShiftFillets(int index, const CPoint3d& p)
{
    // The insertion may do nothing (a point on the vertex itself) or may be
    // followed by the removal of short segments, which deletes vertices on
    // either side of it: each fillet follows its own vertex to wherever it
    // went, and a fillet whose vertex vanished is dropped.
    const std::vector<CPoint3d> before(m_Points, m_Points + m_n);
    if (CLine::InsertPoint(index, p, 0)) return 1;
    const bool unchanged = m_n == static_cast<int>(before.size()) &&
                           std::equal(before.begin(), before.end(), m_Points, [](const CPoint3d& a, const CPoint3d& b) {
                               return a.x == b.x && a.y == b.y && a.z == b.z;
                           });
    if (unchanged) return UpdateFillets();
    // What the list was right after the insertion (-1 marks the new point);
    // the clean-up only deletes, so the vertices now are a subsequence of it.
    // Matching from the end follows the clean-up, which keeps the last of a
    // run of coincident points.
    std::vector<int> inserted;
    inserted.reserve(before.size() + 1);
    for (int j = 0; j < static_cast<int>(before.size()); ++j) {
        inserted.push_back(j);
        if (j == index) inserted.push_back(-1);
    }
    // Maps each old vertex number to its new one, with -1 for a vertex that vanished. Inserting Q
    // after vertex 1 of A, B, C gives the order A, B, Q, C; matched from the end, C maps to 3, Q
    // is passed over, B maps to 1 and A to 0. A fillet at C therefore moves from 2 to 3.
    std::vector<int> moved(before.size(), -1);
    int k = m_n - 1;
    for (int j = static_cast<int>(inserted.size()) - 1; j >= 0 && k >= 0; --j) {
        const CPoint3d& q = inserted[j] < 0 ? p : before[inserted[j]];
        const CPoint3d& r = m_Points[k];
        if (q.x == r.x && q.y == r.y && q.z == r.z) {
            if (inserted[j] >= 0) moved[inserted[j]] = k;
            // The current list steps back only on a match. An old point without a match is passed
            // over and keeps -1, which marks it as deleted.
            --k;
        }
    }
    for (INT_PTR i = m_Fillets.GetSize() - 1; i >= 0; --i) {
        const int v = m_Fillets[i].m_Point;
        const int to = v >= 0 && v < static_cast<int>(moved.size()) ? moved[v] : -1;
        if (to < 0) m_Fillets.RemoveAt(i);
        else m_Fillets[i].m_Point = to;
    }
    return UpdateFillets();
}

// The fillet of the deleted vertex goes with it, and those behind it move down by one: after
// deleting vertex 1, a fillet at 3 belongs to vertex 2. The numbers must be right before the arcs
// are recomputed, or an arc would be built at the wrong corner.
int CLineFig::DeletePoint(int index, int keepTwo)
{
    if (CLine::DeletePoint(index, keepTwo)) return 1;
    for (INT_PTR i = m_Fillets.GetSize() - 1; i >= 0; --i) {
        if (m_Fillets[i].m_Point == index) m_Fillets.RemoveAt(i);
        else if (m_Fillets[i].m_Point > index) --m_Fillets[i].m_Point;
    }
    // The new end vertices of an open polyline have no corner to round (the
    // fillet of the closing corner stays at vertex 0 of a closed one).
    const bool closed = CLine::IsClosed();
    // The last vertex is excluded for a closed polyline too, because its corner is kept under
    // number 0.
    for (INT_PTR i = m_Fillets.GetSize() - 1; i >= 0; --i)
        if (m_Fillets[i].m_Point == m_n - 1 || (!closed && m_Fillets[i].m_Point == 0)) m_Fillets.RemoveAt(i);
    return UpdateFillets();
}

int CLineFig::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d*)
{
    // Kind 10 is a vertex found by a point pick and kind 30 a knot collected in a rectangle; in
    // both, Index is a vertex number. A fillet's point (kind 12) is refused, since its Index
    // counts points of the arc.
    if (!prim || (prim->Kind != 10 && prim->Kind != 30)) {
        ErrorBox("Knot Only");
        return 1;
    }
    if (prim->Index < 0 || prim->Index >= m_n) return 1;
    m_Points[prim->Index] = p;
    // The coordinate was written straight into the array, so the point list has to be told before
    // anything else uses it.
    PointsChanged();
    UpdateFillets();
    return 0;
}

// ---------------------------------------------------------------------------
// Distances and picking

CViewProjection CLineFig::Projection(CView3d* view) const { return CViewProjection::OfView(view); }

double CLineFig::DistanceXY(const CPoint3d& p)
{
    if (m_Fillets.GetSize() == 0) return CLinePoints::DistanceXY(p);
    // With fillets the distance is measured to the sampled path, so the cut-off corner itself does
    // not attract the cursor. If the samples cannot be made the figure counts as not hit.
    std::unique_ptr<CLine> line(Approximate(0.1));
    return line ? line->CLinePoints::DistanceXY(p) : NO_HIT;
}

double CLineFig::DistanceInView(const CPoint3d& p, CView3d* view)
{
    const CViewProjection proj = Projection(view);
    if (m_Fillets.GetSize() == 0) return CLine::PickDistance(p, proj);
    // The chord tolerance is a fifth of the view's pixel size, which ties the accuracy of the
    // sampled arcs to the current zoom.
    std::unique_ptr<CLine> line(Approximate(CurvePixelSize(view) / 5.0));
    return line ? line->PickDistance(p, proj) : NO_HIT;
}

void CLineFig::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    // The vertices are enough: a fillet lies inside the triangle of its vertex and tangent points,
    // so it cannot leave the box. At rounded corners the box may be larger than the visible curve.
    CLinePoints::GetBoundBoxCS(X, Y, Z, box);
}

namespace {

// Whether the straight piece p-q meets the axis-aligned box lo-hi.
bool SegmentMeetsBox(const CPoint3d& p, const CPoint3d& q, const CPoint3d& lo, const CPoint3d& hi)
{
    double first, last;
    ClipSegmentToBox(p, q, lo, hi, first, last);
    // The clip gives the range of the segment inside the box; an empty range comes back with first
    // greater than last. Equality means the segment touches the box in one point, which counts as
    // meeting it.
    return first <= last;
}

}  // namespace

BOOL CLineFig::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    // The two corners may be given in either order, so each axis is sorted first. For a box of 4
    // to 6 in x and -1 to 1 in y and z, the segment from (0,0,0) to (10,0,0) has both ends outside
    // and is found only by the segment test below.
    const CPoint3d lo(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
    const CPoint3d hi(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
    for (int i = 0; i < m_n; ++i) {
        const CPoint3d& p = m_Points[i];
        if (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z) return 1;
    }
    // A rubber band drawn across a side (a long rectangle's edge with both
    // corners outside the band) touches the figure too.
    for (int i = 0; i + 1 < m_n; ++i)
        if (SegmentMeetsBox(m_Points[i], m_Points[i + 1], lo, hi)) return 1;
    return 0;
}

BOOL CLineFig::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    return CLine::AnyPointInViewRect(Projection(view), a, b);
}

double CLineFig::PickLine(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    // The record is bound to this figure first; the pick then adds to it.
    prim->SetFigure(this);
    return CLine::PickSegmentXY(p, *prim);
}

double CLineFig::PickLineInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    prim->SetFigure(this);
    return CLine::PickSegment(p, Projection(view), *prim);
}

double CLineFig::PickLineInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim)
{
    if (!prim || !frame) return NO_HIT;
    prim->SetFigure(this);
    return CLine::PickSegmentInDraftView(p, frame->m_Model, frame->m_Sheet, frame->m_Offset, frame->m_Scale, *prim);
}

namespace {

// A fillet's centre or end replaces the vertex found so far (distance
// best) only when it is nearer by more than 1e-6; the record then names the
// fillet (kind 12) and its point.
template <class Distance>
double NearerFilletPoint(const CArray<CFillet, CFillet>& fillets, double best, CSelectPrim* prim, Distance distance)
{
    for (INT_PTR i = 0; i < fillets.GetSize(); ++i) {
        int k = 0;
        const double d = distance(fillets[i], k);
        // The margin lets the vertex win a tie, so a fillet point that coincides with a vertex
        // does not take over the pick. In the record SubIndex is the fillet and Index the point on
        // it, which is how GetPoint reads them back.
        if (d < best - 1e-6) {
            best = d;
            prim->Kind = 12;
            prim->SubIndex = static_cast<int>(i);
            prim->Index = k;
        }
    }
    return best;
}

}  // namespace

double CLineFig::PickPointInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim)
{
    if (!prim || !frame) return NO_HIT;
    prim->SetFigure(this);
    double best =
        CLine::NearestVertexInDraftView(p, frame->m_Model, frame->m_Sheet, frame->m_Offset, frame->m_Scale, *prim);
    prim->Kind = 10;
    return NearerFilletPoint(m_Fillets, best, prim,
                             [&](const CFillet& f, int& k) { return f.PickPointPlaced(p, *frame, k); });
}

double CLineFig::PickRadiusInDraftView(const CPoint3d& p, const CDraftProjection* frame, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    // Clearing the ID makes the record name no figure, so a caller that passes the same record
    // along several figures does not mistake an older entry for a hit here.
    if (m_Fillets.GetSize() == 0) {
        prim->ID = 0;
        return NO_HIT;
    }
    if (!frame) return NO_HIT;
    prim->SetFigure(this);
    int index = -1;
    double best = NO_HIT;
    for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) {
        const double d = m_Fillets[i].DistancePlaced(p, *frame);
        if (d < best) {
            best = d;
            index = static_cast<int>(i);
        }
    }
    prim->Kind = 1;
    // Index is the fillet's number, the form GetRadius and OwnsPrim expect; it is -1 when no
    // fillet gave a distance below NO_HIT.
    prim->Index = index;
    return best;
}

// Index is a segment number from 0 to m_n - 2. The ends returned are the vertices, not the points
// trimmed by fillets.
int CLineFig::GetLine(const CSelectPrim* prim, CPoint3d& a, CPoint3d& b)
{
    if (!prim || prim->Index < 0 || prim->Index >= m_n - 1) return 1;
    a = m_Points[prim->Index];
    b = m_Points[prim->Index + 1];
    return 0;
}

double CLineFig::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    prim->SetFigure(this);
    int index = 0;
    double best = CLine::NearestVertexXY(p, index);
    prim->Kind = 10;
    prim->Index = index;
    return NearerFilletPoint(m_Fillets, best, prim,
                             [&](const CFillet& f, int& k) { return f.PickPoint2D(p, k); });
}

double CLineFig::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    prim->SetFigure(this);
    const CViewProjection proj = Projection(view);
    int index = 0;
    double best = CLine::NearestVertexInView(p, proj, index);
    prim->Kind = 10;
    prim->Index = index;
    // Fillet points can be picked in this view only while knots are shown; otherwise the nearest
    // vertex is the answer.
    if (!CurveShowKnots(view)) return best;
    return NearerFilletPoint(m_Fillets, best, prim,
                             [&](const CFillet& f, int& k) { return f.PickPointScreen(p, proj, k); });
}

int CLineFig::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    // Kind 12 is a fillet's point: SubIndex selects the fillet, and the fillet reads Index itself.
    // Other kinds are left to the point list.
    if (prim->Kind == 12) {
        const CFillet* f = GetFillet(prim->SubIndex);
        return f ? f->GetPoint(prim, out) : 1;
    }
    return CLine::GetPointOfPrim(*prim, out);
}

double CLineFig::PickRadius(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    if (m_Fillets.GetSize() == 0) {
        prim->ID = 0;
        return NO_HIT;
    }
    prim->SetFigure(this);
    int index = -1;
    const double d = FindFilletXY(p, index);
    prim->Kind = 1;
    prim->Index = index;
    return d;
}

double CLineFig::PickRadiusInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    if (m_Fillets.GetSize() == 0) {
        prim->ID = 0;
        return NO_HIT;
    }
    prim->SetFigure(this);
    int index = -1;
    const double d = FindFillet(p, view, index);
    prim->Kind = 1;
    prim->Index = index;
    return d;
}

int CLineFig::GetRadius(const CSelectPrim* prim, CRadiusData* data)
{
    if (!prim || !data) return 1;
    // The record must come from a pick on this very figure, because its fillet number means
    // nothing for another one.
    if (prim->ID != m_ID) {
        ErrorBox("rad->ID!=m_ID!");
        return 1;
    }
    const CFillet* f = GetFillet(prim->Index);
    if (!f) return 1;
    data->m_Center = f->m_Center;
    data->m_Radius = f->GetRadius();
    return 0;
}

int CLineFig::NearestVertexInView(CView3d* view)
{
    if (m_n == 0) return 0;
    return CLine::NearestVertexIndexInView(Projection(view), CurveCursorPoint(view));
}

// Calls fn with a knot record for each vertex inside the view rectangle. Both callers build their
// records here, so a knot collected by one compares equal to the one released by the other.
template <class Fn>
void CLineFig::ForEachKnotInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, Fn fn)
{
    for (int i = 0; i < m_n; ++i) {
        // The corners are passed as pointers to their x, so the coordinates behind it must lie
        // next to each other in CPoint3d.
        if (!m_Points[i].IsInViewRect(&a.x, &b.x, view)) continue;
        CSelectPrim knot(this);
        knot.Kind = 30;
        knot.Index = i;
        fn(knot);
    }
}

void CLineFig::CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out)
{
    if (!out) return;
    ForEachKnotInRect(a, b, view, [out](const CSelectPrim& knot) {
        bool known = false;
        // The list is searched before adding, so a second rectangle over the same knots does not
        // enter them twice.
        for (INT_PTR k = 0; k < out->GetSize() && !known; ++k) known = (*out)[k] == knot;
        if (!known) out->Add(knot);
    });
}

void CLineFig::ReleaseKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* knots)
{
    if (!knots) return;
    ForEachKnotInRect(a, b, view, [knots](const CSelectPrim& knot) {
        // Walks backwards so that removing an entry does not shift one that is still to be
        // checked.
        for (INT_PTR k = knots->GetSize() - 1; k >= 0; --k)
            if ((*knots)[k] == knot) knots->RemoveAt(k);
    });
}

// ---------------------------------------------------------------------------
// Drawing

void CLineFig::Draw3D(CView3d* view)
{
    // The figure consists of lines and is drawn only in the pass for them; in other passes it must
    // leave the GL state alone.
    if (!CurveIsLinePass()) return;
    glDisable(GL_LIGHTING);
    COLORREF colour = CFigure::m_Color;
    // Inverting also sets the unused top byte, but SetGLColorRef reads only the three colour
    // bytes. Red 0x0000FF becomes cyan.
    if (m_Flags & FIG_HIGHLIGHTED) colour = ~colour;
    SetGLColorRef(colour);
    // Style -1 is 0xFFFF, a continuous line that needs no stipple. For the rest the style is
    // itself the 16-bit pattern, and the table gives only its repeat factor.
    if (m_LineStyle != -1) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(CurveLineTypeFactor(m_LineStyle), static_cast<GLushort>(m_LineStyle));
    }
    glLineWidth((m_Flags & FIG_THIN_LINE) ? 1.0f : static_cast<float>(m_LineWidth) + 1.0f);
    if (m_Fillets.GetSize() == 0) {
        DrawStrip(CurveMergeDistance(view));
    } else {
        // Trimmed segments do not share end points, so they are drawn as separate pairs instead of
        // a strip; the arcs then fill the gaps between them.
        glBegin(GL_LINES);
        for (int i = 0; i + 1 < m_n; ++i) {
            const CPoint3d a = SegmentStart(i), b = SegmentEnd(i);
            glVertex3d(a.x, a.y, a.z);
            glVertex3d(b.x, b.y, b.z);
        }
        glEnd();
        for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) m_Fillets[i].DrawGL(view, colour);
    }
    if (CurveShowKnots(view)) {
        for (int i = 0; i < m_n; ++i) {
            // COLORREF keeps red in the low byte, so the first vertex is marked red and the last
            // one green, which shows the direction of the polyline.
            const COLORREF mark = i == 0 ? 0x0000FF : (i == m_n - 1 ? 0x00FF00 : kKnotColor);
            CurveDrawPoint(view, m_Points[i], mark, 2.0f);
        }
    }
    // Width, stipple and lighting are put back, because GL state outlives this call and would
    // affect whatever is drawn next.
    glLineWidth(1.0f);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LIGHTING);
    if (m_Filled) DrawFilled(colour);
}

// The direction marks need the view's overlay drawing, which the 3D view
// provides; until it does, nothing is shown.
void CLineFig::MarkInView(CView3d* view)
{
    // The polyline's direction: a short arrow at the first vertex and a
    // direction arrow under the cursor along the nearest segment, in yellow.
    if (!view) return;
    CPoint3d startBase, startDir, cursorBase, cursorDir;
    if (GetDirectionMarks(CurveCursorViewPoint(view), CurveCursorWorldPoint(view), Projection(view), startBase,
                          startDir, cursorBase, cursorDir) != 0)
        return;
    constexpr COLORREF kYellow = 0x00FFFF;
    CurveAddArrow(view, startBase, startDir, kYellow, true);
    CurveAddArrow(view, cursorBase, cursorDir, kYellow, false);
}

void CLineFig::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double)
{
    // The device object must live until DrawPlan returns, since the raw pointer passed on does not
    // own it.
    const std::unique_ptr<CDrawDC> device = CurveOpenDC(dc);
    DrawPlan(device.get(), x0, y0, k, view);
}

void CLineFig::DrawPlan(CDrawDC* dc, double ox, double oy, double scale, CView2d* view)
{
    if (!dc) return;
    COLORREF colour = CFigure::m_Color;
    // Unlike in Draw3D the top byte is masked off: the colour goes to a pen and a brush, and in a
    // COLORREF a non-zero top byte changes how the value is interpreted.
    if (m_Flags & FIG_HIGHLIGHTED) colour = ~colour & 0xFFFFFF;
    const int pen = dc->SelectPen(m_LineStyle, m_LineWidth, colour);
    const int brush = dc->SelectBrush(colour);
    const auto device = [&](const CPoint3d& p) {
        // The offset is in model units and is added before scaling: with ox = 10 and scale 2, x =
        // 5 lands at 30.
        return CPoint(TruncToDevice((p.x + ox) * scale), TruncToDevice((p.y + oy) * scale));
    };
    const auto segment = [&](const CPoint3d& a, const CPoint3d& b) {
        const CPoint da = device(a), db = device(b);
        dc->MoveTo(da.x, da.y);
        dc->LineTo(db.x, db.y);
    };
    if (m_Fillets.GetSize() == 0) {
        // A list shorter than the fixed stack buffer goes out in one call, and only there can it
        // be filled. A longer one is drawn segment by segment, so its length is not limited by the
        // buffer.
        if (m_n < kPolyBufferSize) {
            if (m_n >= 2) {
                CPoint buffer[kPolyBufferSize];
                for (int i = 0; i < m_n; ++i) buffer[i] = device(m_Points[i]);
                if (m_Filled) dc->Polygon(buffer, m_n);
                else dc->Polyline(buffer, m_n);
            }
        } else {
            for (int i = 0; i + 1 < m_n; ++i) segment(m_Points[i], m_Points[i + 1]);
        }
    } else {
        for (int i = 0; i + 1 < m_n; ++i) segment(SegmentStart(i), SegmentEnd(i));
        for (INT_PTR i = 0; i < m_Fillets.GetSize(); ++i) m_Fillets[i].DrawGDI(dc, ox, oy, scale);
    }
    // Released in the reverse order of selection, and before the early return below, so the
    // context is restored whether or not knots are drawn.
    dc->RestoreBrush(brush);
    dc->RestorePen(pen);
    if (!CurveDrawKnots2D(view)) return;
    // A tenth of the figure's length is handed to the knot drawing as a limit; a length of 50
    // gives 5.
    const double limit = GetLength() / 10.0;
    for (int i = 0; i < m_n; ++i) CurveDrawKnot2D(view, dc, m_Points[i], ox, oy, scale, limit, CFigure::m_Color, 0);
}

void CLineFig::EditProperties() {}

// ---------------------------------------------------------------------------
// Descriptions and DXF

namespace {
CString TypeWord(int n) { return LoadResString(n < 3 ? 337 : 336); }
}  // namespace

void CLineFig::AppendInfo(CMemFile* file)
{
    if (!file) return;
    const char* eol = "\r\n";
    AppendText(file, TypeWord(m_n) + eol);
    CFigure::AppendInfo(file);
    AppendText(file, FormatString("%s=%d%s", LoadResString(330).GetString(), m_n, eol));
    AppendText(file, FormatString("%s= %5.2f%s", LoadResString(338).GetString(), GetLength(), eol));
    const double area = CLine::GetArea();
    // The area is given in square millimetres and again divided by 1000000 as square metres:
    // 2500000 becomes 2.5.
    AppendText(file, FormatString("Площадь = %5.2f мм.кв. %5.4f м.кв.  %s", area, area / 1000000.0, eol));
    CBoundBox box;
    CLinePoints::GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    const CString extent = LoadResString(339);
    AppendText(file, FormatString("%s X= %5.2f%s", extent.GetString(), box.XMax - box.XMin, eol));
    AppendText(file, FormatString("%s Y= %5.2f%s", extent.GetString(), box.YMax - box.YMin, eol));
    // Long lists are left out so that the description stays readable; at 50 vertices only the
    // totals above appear.
    if (ListsVertices(m_n))
        for (int i = 0; i < m_n; ++i) m_Points[i].WriteText("", file);
}

void CLineFig::WriteHeader(std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "%s\n", TypeWord(m_n).GetString());
    CFigure::WriteHeader(file);
    std::fprintf(file, "%s=%d\n", LoadResString(330).GetString(), m_n);
    std::fprintf(file, "%s= %5.2f\n", LoadResString(338).GetString(), GetLength());
    CBoundBox box;
    CLinePoints::GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    const CString extent = LoadResString(339);
    std::fprintf(file, "%s X= %5.2f\n", extent.GetString(), box.XMax - box.XMin);
    std::fprintf(file, "%s Y= %5.2f\n", extent.GetString(), box.YMax - box.YMin);
}

void CLineFig::AppendDescription(const char* title, CMemFile* file)
{
    if (!file) return;
    const char* eol = "\r\n";
    AppendText(file, FormatString("%s%s", title ? title : "", eol));
    AppendText(file, FormatString("ID=%ld%s", static_cast<long>(m_ID), eol));
    if (!m_Name.IsEmpty()) AppendText(file, FormatString("name=%s%s", m_Name.GetString(), eol));
    // Vertices are numbered from 1 in the text, while the code counts from 0: the line "# 1" is
    // m_Points[0].
    if (ListsVertices(m_n))
        for (int i = 0; i < m_n; ++i) m_Points[i].WriteText(FormatString("# %d X,Y,Z=", i + 1).GetString(), file);
}

void CLineFig::WriteInfo(CString title, std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "%s\n", title.GetString());
    std::fprintf(file, "ID=%ld\n", static_cast<long>(m_ID));
    if (!m_Name.IsEmpty()) std::fprintf(file, "name=%s\n", m_Name.GetString());
    if (ListsVertices(m_n))
        for (int i = 0; i < m_n; ++i) m_Points[i].DebugPrint(FormatString("# %d X,Y,Z=", i + 1).GetString(), file);
}

int CLineFig::WriteDXFText(std::string& out)
{
    // The fillets are sampled into the point list first, so the DXF text is made from straight
    // pieces only. The figure itself keeps its fillets.
    std::unique_ptr<CLine> line(Approximate(CurveModelTolerance()));
    if (!line) return 1;
    return line->WriteDXF(out, static_cast<int>(m_Layer), CurveLineTypeName(m_LineStyle), m_LineWidth);
}

int CLineFig::WriteDXF(CDxfFile* file)
{
    if (!file) return 1;
    std::string text;
    if (WriteDXFText(text)) return 1;
    // Nothing to write and no writer installed both count as success, so an export of many figures
    // is not stopped by them.
    if (text.empty() || !g_DxfWriter) return 0;
    return g_DxfWriter(file, text.c_str());
}

// ---------------------------------------------------------------------------
// The document road of the 3D polyline command

CLineFig* AddPolylinePoint(CVexoDoc* doc, CSelectPrim& building, const CPoint3d& p)
{
    if (!doc) return nullptr;
    // The polyline is found again by its identity: it may have been undone
    // or deleted since the last point, and then a new one is started.
    CFigure* known = building.ID ? doc->GetFigure(building.PartID, building.ID) : nullptr;
    if (auto* polyline = dynamic_cast<CLineFig*>(known)) {
        // On failure the building record is kept, so the next point can still continue the same
        // polyline.
        if (polyline->AddPoint(p)) return nullptr;
        doc->SetModifiedFlag();
        return polyline;
    }
    auto* polyline = new (std::nothrow) CLineFig(&p, 1);
    // The object can exist while its point array could not be allocated, so the vertex count is
    // tested as well as the pointer.
    if (!polyline || polyline->np() != 1) {
        delete polyline;
        CurveErrorId(323, "Проблемма с памятью!");
        building = CSelectPrim();
        return nullptr;
    }
    // A refused figure still belongs to this function and is deleted here. Once accepted it is the
    // document's, and the pointer returned is only for use, not for deletion.
    if (doc->AddFigure(polyline, 0)) {
        delete polyline;
        building = CSelectPrim();
        return nullptr;
    }
    doc->WriteUndo(polyline, UNDO_ADDED);
    // The record now carries the new figure's identity, which is how the next call finds it and
    // appends instead of starting over.
    building.SetFigure(polyline);
    return polyline;
}
