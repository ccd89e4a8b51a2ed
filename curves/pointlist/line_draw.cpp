// How a CLine shows itself without OpenGL: plan drawing on a device context,
// the debug listing, the triangulation used for filled drawing, picking in
// 3D and drawing views, DXF entity text and the arc builders.
#include "curves/pointlist/line.h"

#include "curves/pointlist/lineutil.h"
#include "geometry/textfunc.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace lineutil;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxArcChords = 16384;

// The resource string wins when the table has one, and the literal passed in is used otherwise, so
// a listing still gets its labels without the table.
std::string TableText(UINT id, const char* fallback)
{
    if (HasResString(id)) return std::string(LoadResString(id).GetString());
    return fallback;
}

void AppendF(std::string& out, const char* fmt, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    out += buf;
}

void AppendLayer(std::string& out, int layer)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d\n", layer);
    out += buf;
}

// Maps a model point into a drawing view's sheet coordinates.
inline CPoint3d DraftMap(const CPoint3d& p, const CSystemCoord& model, const CSystemCoord& sheet,
                         const CPoint3d& offset, double scale)
{
    // The dot products give the point's coordinates along the model axes, and the same coordinates
    // are then laid out along the sheet axes, so both systems need orthonormal axes to keep
    // lengths. The offset is added before scaling and so is in unscaled units: local (2, 3, 0) on
    // a sheet at the origin with world axes, offset (5, 0, 0) and scale 2, gives (14, 6, 0).
    const CPoint3d v = p - model.m_Origin;
    const CPoint3d l(v.Dot(model.m_AxisX), v.Dot(model.m_AxisY), v.Dot(model.m_AxisZ));
    const CPoint3d w = sheet.m_Origin + sheet.m_AxisX * l.x + sheet.m_AxisY * l.y + sheet.m_AxisZ * l.z;
    return (w + offset) * scale;
}

}  // namespace

// ===========================================================================
// Plan drawing and the debug listing
// ===========================================================================

void CLinePoints::DrawOnDC(CDrawDC* dc, double ox, double oy, double kx, double ky) const
{
    // Fewer than two points form no segment, so nothing is drawn. In the loop the offset is added
    // before the scale and is therefore in model units: x = 10, ox = 5 and kx = 2 give 30 before
    // truncation. Separate kx and ky let a caller flip or stretch one axis.
    if (!dc || m_n < 2) return;
    for (int i = 0; i + 1 < m_n; ++i) {
        const CPoint3d& a = m_Points[i];
        const CPoint3d& b = m_Points[i + 1];
        dc->MoveTo(TruncToDevice(kx * (a.x + ox)), TruncToDevice(ky * (a.y + oy)));
        dc->LineTo(TruncToDevice(kx * (b.x + ox)), TruncToDevice(ky * (b.y + oy)));
    }
}

// Uses one scale for both axes; the two trailing integers have no effect here.
void CLine::Draw2D(CDrawDC* dc, double ox, double oy, double k, int, int) { DrawOnDC(dc, ox, oy, k, k); }

void CLine::Dump(std::FILE* file)
{
    // With no file given, the listing is appended to the debug dump file, and an empty path or a
    // failed open ends the call quietly. The caller's own file is left open: only a file opened
    // here is closed at the end.
    std::FILE* f = file;
    if (!f) {
        std::string path = GetDebugDumpFile();
        if (path.empty()) return;
        f = std::fopen(path.c_str(), "a+");
        if (!f) return;
    }
    CBoundBox box;
    // Unit world axes are passed, so the box extents are the plain X and Y sizes. An empty line
    // prints 0.0 for them instead of reading the box.
    GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    std::fprintf(f, "%s=%d\n", TableText(330, "Число точек").c_str(), m_n);
    std::fprintf(f, "%s= %5.2f\n", TableText(338, "Длина линии").c_str(), GetLength());
    const std::string extent = TableText(339, "Габариты вдоль");
    std::fprintf(f, "%s X= %5.2f\n", extent.c_str(), m_n ? box.XMax - box.XMin : 0.0);
    std::fprintf(f, "%s Y= %5.2f\n", extent.c_str(), m_n ? box.YMax - box.YMin : 0.0);
    for (int i = 0; i < m_n; ++i) {
        char label[16];
        std::snprintf(label, sizeof label, "%d", i);
        m_Points[i].DebugPrint(label, f);
    }
    if (!file) std::fclose(f);
}

// ===========================================================================
// Triangulation: a zigzag between the two ends towards the middle, right for
// convex outlines. It depends on the point count only, so it stays valid
// while the count is unchanged.
// ===========================================================================

int CLine::Triangulate()
{
    // The previous triangles are invalidated before the checks, so a call that fails with 1 does
    // not leave them marked as current.
    InvalidateTriangles();
    if (m_n < 3) {
        ErrorBox("Too little points for poligon");
        return 1;
    }
    // Room for m_n - 1 triangles, one more than an outline of m_n points needs. The zero fill
    // matters: with an even count the last triple is not written and stays 0, 0, 0, a triangle
    // without area. The memory comes from calloc, so it must be released with free.
    int* t = static_cast<int*>(std::calloc(static_cast<size_t>(m_n - 1) * 3, sizeof(int)));
    if (!t) {
        ErrorBox("No memory for array of poligon");
        return 1;
    }
    // Each pass cuts one triangle at the low end and one at the high end. Five points give
    // (0,1,4), (4,3,1), (1,2,3) and (3,2,2), the last without area; four points give (0,1,3) and
    // (3,2,1) and leave the third triple zero.
    int lo = 0, hi = m_n - 1, k = 0;
    const int limit = (m_n - 1) * 3;
    while (lo < hi - 1 && k + 6 <= limit) {
        t[k++] = lo;
        t[k++] = lo + 1;
        t[k++] = hi;
        ++lo;
        t[k++] = hi;
        t[k++] = hi - 1;
        t[k++] = lo;
        --hi;
    }
    m_Triangles = t;
    // Holds the number of points the triangles were built for, not the number of triples: five
    // points store 5 beside an array of four triples.
    m_TriangleCount = m_n;
    m_TriangleValid = 1;
    return 0;
}

// ===========================================================================
// Picking in a 3D view
// ===========================================================================

namespace {

// Smallest window distance from the cursor to the projected segments and
// the index of the first nearest segment; 1e15 when nothing projects.
double NearestProjectedSegment(const CPoint3d* pts, int n, const CPoint3d& cursor, const CViewProjection& view,
                               int& index)
{
    double best = kFar;
    index = -1;
    if (n < 2) return best;
    const CViewProjector proj(view);
    CPoint3d a, b;
    // The projection of each vertex is carried over to the next segment together with its success
    // flag, so no vertex is projected twice.
    bool okA = proj.Project(pts[0], a);
    for (int i = 0; i + 1 < n; ++i) {
        bool okB = proj.Project(pts[i + 1], b);
        // A segment counts only if both its ends project. With four points of which number 1
        // fails, segments 0 and 1 are skipped and only segment 2 can be picked.
        if (okA && okB) {
            double d = DistPointSeg2d(cursor.x, cursor.y, a.x, a.y, b.x, b.y);
            if (d < best) {
                best = d;
                index = i;
            }
        }
        a = b;
        okA = okB;
    }
    return best;
}

}  // namespace

double CLinePoints::DistanceInView(const CPoint3d& cursor, const CViewProjection& view) const
{
    int index = 0;
    return NearestProjectedSegment(m_Points, m_n, cursor, view, index);
}

double CLine::PickSegment(const CPoint3d& cursor, const CViewProjection& view, CSelectPrim& prim) const
{
    int index = -1;
    double d = NearestProjectedSegment(m_Points, m_n, cursor, view, index);
    // When no segment projects, prim.Index keeps whatever the caller had in it, so the returned
    // distance has to be checked before the index is used.
    if (index >= 0) prim.Index = index;
    return d;
}

double CLine::PickDistance(const CPoint3d& cursor, const CViewProjection& view) const
{
    if (m_n == 0) return kFar;
    // A single point has no segment to measure against, so the distance to the point itself is
    // used; this keeps one-point lines pickable.
    if (m_n == 1) {
        CPoint3d a;
        if (!view.Project(m_Points[0], a)) return kFar;
        return Dist2d(cursor.x, cursor.y, a.x, a.y);
    }
    return DistanceInView(cursor, view);
}

double CLine::NearestVertexInView(const CPoint3d& cursor, const CViewProjection& view, int& index) const
{
    // The index stays 0 when the line is empty or no vertex projects, so 0 alone does not prove a
    // hit; the distance is then still kFar. On equal distances the lower index is kept.
    index = 0;
    double best = kFar;
    const CViewProjector proj(view);
    for (int i = 0; i < m_n; ++i) {
        CPoint3d a;
        if (!proj.Project(m_Points[i], a)) continue;
        double d = Dist2d(cursor.x, cursor.y, a.x, a.y);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return best;
}

int CLine::NearestVertexIndexInView(const CViewProjection& view, const CPoint3d& cursor) const
{
    int index = 0;
    // The distance is dropped here, so a caller cannot tell vertex 0 from no vertex found.
    NearestVertexInView(cursor, view, index);
    return index;
}

int CLine::AnyPointInViewRect(const CViewProjection& view, const CPoint3d& a, const CPoint3d& b) const
{
    // Sorting the corners lets the rectangle be dragged in either direction. Only vertices are
    // tested, with the borders counted as inside: a segment from (-5, 5) to (15, 5) crosses the
    // rectangle 0..10 but gives 0, as neither end lies in it.
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    const CViewProjector proj(view);
    for (int i = 0; i < m_n; ++i) {
        CPoint3d w;
        if (!proj.Project(m_Points[i], w)) continue;
        if (w.x >= x0 && w.x <= x1 && w.y >= y0 && w.y <= y1) return 1;
    }
    return 0;
}

int CLine::AnyPointInRect(const CPoint3d& a, const CPoint3d& b) const
{
    // The same vertex test on the model's own x and y, without a view; z is ignored.
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    for (int i = 0; i < m_n; ++i) {
        const CPoint3d& p = m_Points[i];
        if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) return 1;
    }
    return 0;
}

int CLine::InsertPointAtCursor(const CPoint3d& cursorWorld, const CViewProjection& view)
{
    CPoint3d c;
    if (!view.Project(cursorWorld, c)) return 1;
    int index = -1;
    // The nearest segment is chosen by window distance, so the cursor's projection c is used here,
    // while the foot below is computed from the world position.
    NearestProjectedSegment(m_Points, m_n, c, view, index);
    if (index < 0) return 1;
    // The foot is found in the view's axes and turned back to world.
    const CPoint3d a = view.ToViewAxes(m_Points[index]);
    const CPoint3d b = view.ToViewAxes(m_Points[index + 1]);
    const CPoint3d q = view.ToViewAxes(cursorWorld);
    // The plane passes through the cursor at right angles to the segment, so it cuts the segment's
    // line at the foot of the perpendicular. For a = (0, 0, 0), b = (10, 0, 0) and q = (4, 3, 0)
    // that is (4, 0, 0).
    CPlane plane(q, b - a);
    CPoint3d foot;
    if (plane.IntersectLine(a, b, foot) != 0) return 1;
    return InsertPoint(index, view.FromViewAxes(foot), 0);
}

int CLine::GetDirectionMarks(const CPoint3d& cursor, const CPoint3d& cursorWorld, const CViewProjection& view,
                             CPoint3d& startBase, CPoint3d& startDir, CPoint3d& cursorBase,
                             CPoint3d& cursorDir) const
{
    // The first segment must have a usable length because startDir is taken from it. The outputs
    // are written only after both checks pass, so on 1 the caller's values are unchanged.
    if (m_n < 2 || Dist3d(m_Points[0], m_Points[1]) < 0.001) return 1;
    int index = -1;
    NearestProjectedSegment(m_Points, m_n, cursor, view, index);
    if (index < 0) return 1;
    startBase = m_Points[0];
    startDir = UnitDir(m_Points[0], m_Points[1]);
    // The second mark sits at the cursor itself, not at its foot on the line; only its direction
    // comes from the nearest segment. Both directions follow the point order.
    cursorBase = cursorWorld;
    cursorDir = UnitDir(m_Points[index], m_Points[index + 1]);
    return 0;
}

// ===========================================================================
// Picking in drawing views
// ===========================================================================

double CLinePoints::DistanceInDraftView(const CPoint3d& cursor, const CSystemCoord& model, const CSystemCoord& sheet,
                                       const CPoint3d& offset, double scale) const
{
    // DraftMap has no failure case, so unlike the 3D picking no segment is skipped and kFar here
    // simply means fewer than two points.
    if (m_n < 2) return kFar;
    double best = kFar;
    CPoint3d a = DraftMap(m_Points[0], model, sheet, offset, scale);
    for (int i = 0; i + 1 < m_n; ++i) {
        CPoint3d b = DraftMap(m_Points[i + 1], model, sheet, offset, scale);
        best = std::min(best, DistPointSeg2d(cursor.x, cursor.y, a.x, a.y, b.x, b.y));
        a = b;
    }
    return best;
}

double CLine::PickSegmentInDraftView(const CPoint3d& cursor, const CSystemCoord& model, const CSystemCoord& sheet,
                                    const CPoint3d& offset, double scale, CSelectPrim& prim) const
{
    if (m_n < 2) return kFar;
    double best = kFar;
    int index = 0;
    CPoint3d a = DraftMap(m_Points[0], model, sheet, offset, scale);
    for (int i = 0; i + 1 < m_n; ++i) {
        CPoint3d b = DraftMap(m_Points[i + 1], model, sheet, offset, scale);
        double d = DistPointSeg2d(cursor.x, cursor.y, a.x, a.y, b.x, b.y);
        if (d < best) {
            best = d;
            index = i;
        }
        a = b;
    }
    // Set whenever there are at least two points, even for a distant cursor; with fewer, the early
    // return leaves prim untouched.
    prim.Index = index;
    return best;
}

double CLine::NearestVertexInDraftView(const CPoint3d& cursor, const CSystemCoord& model, const CSystemCoord& sheet,
                                      const CPoint3d& offset, double scale, CSelectPrim& prim) const
{
    // An empty line returns before prim.Index is written. Otherwise the index is a vertex number,
    // not a segment number as in PickSegmentInDraftView.
    if (m_n == 0) return kFar;
    double best = kFar;
    int index = 0;
    for (int i = 0; i < m_n; ++i) {
        CPoint3d a = DraftMap(m_Points[i], model, sheet, offset, scale);
        double d = Dist2d(cursor.x, cursor.y, a.x, a.y);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    prim.Index = index;
    return best;
}

// ===========================================================================
// DXF entity text
// ===========================================================================

int CLinePoints::WriteDXFLine(std::string& out, int layer, const char* lineType) const
{
    // Too few points is not an error: nothing is appended and 0 is returned. Only the first two
    // points are used, so longer lines have to go through WriteDXF.
    if (m_n < 2) return 0;
    const CPoint3d& a = m_Points[0];
    const CPoint3d& b = m_Points[1];
    out += "0\nLINE\n  8\n";
    AppendLayer(out, layer);
    out += "  6\n";
    // A null or empty line type falls back to CONTINUOUS, since the group code already written
    // needs a value on the next line.
    out += (lineType && *lineType) ? lineType : "CONTINUOUS";
    out += "\n  62\n 7\n";
    out += " 10\n";
    AppendF(out, "%10.5f\n", a.x);
    out += " 20\n";
    AppendF(out, "%10.5f\n", a.y);
    out += " 30\n";
    AppendF(out, "%10.5f\n", a.z);
    out += " 11\n";
    AppendF(out, "%10.5f\n", b.x);
    out += " 21\n";
    AppendF(out, "%10.5f\n", b.y);
    out += " 31\n";
    AppendF(out, "%10.5f\n", b.z);
    return 0;
}

int CLinePoints::WriteDXF(std::string& out, int layer, const char* lineType, double width) const
{
    if (m_n < 2) return 0;
    // Two points become a plain LINE entity, and the width is not passed on.
    if (m_n == 2) return WriteDXFLine(out, layer, lineType);
    out += "0\nPOLYLINE\n  8\n";
    AppendLayer(out, layer);
    out += "  6\n";
    out += (lineType && *lineType) ? lineType : "CONTINUOUS";
    // The 66 flag announces that VERTEX entities follow, which is why SEQEND has to end the list.
    // No closed flag is written, so an outline shows as closed only if its last point repeats the
    // first.
    out += "\n  62\n 7\n  66\n     1\n  10\n0.0\n  20\n0.0\n  30\n0.0\n";
    if (width > 0) {
        // The same value goes out as start and end width, which keeps the polyline evenly wide. A
        // width of 3 is written as 2.00; zero or less omits both groups.
        const double w = (width + 1) * 0.5;
        out += "  40\n";
        AppendF(out, "%4.2f\n", w);
        out += "  41\n";
        AppendF(out, "%4.2f\n", w);
    }
    for (int i = 0; i < m_n; ++i) {
        out += "0\nVERTEX\n  8\n";
        AppendLayer(out, layer);
        out += "10\n";
        AppendF(out, "%10.5f\n", m_Points[i].x);
        out += "20\n";
        AppendF(out, "%10.5f\n", m_Points[i].y);
        out += "30\n";
        AppendF(out, "%10.5f\n", m_Points[i].z);
    }
    out += "0\nSEQEND\n";
    return 0;
}

int CLinePoints::WriteDXF(CStdioFile* file, int layer, const char* lineType, double width) const
{
    if (!file) return 1;
    std::string text;
    // The entity is built in memory first and written in one piece. A line with fewer than two
    // points yields empty text, so the file is not touched and the result is still 0.
    WriteDXF(text, layer, lineType, width);
    if (!text.empty()) file->WriteString(text.c_str());
    return 0;
}

// ===========================================================================
// Builders
// ===========================================================================

int CLine::MakeArcPoints(const CPoint3d& centre, const CPoint3d& U, CPoint3d& V, double r, double a0, double a1,
                         double tol)
{
    // Written as a negated comparison so that a NaN radius is refused too.
    if (!(r > 0.0)) {
        ErrorBox("rad<=0!");
        return 1;
    }
    // A tolerance that is not positive would give no chord at all; such a
    // call gets the coarsest chord instead.
    double dev = (tol > 0.0 && tol < r) ? tol : r / 2;
    double sweep = a1 - a0;
    // Equal angles mean a full turn, not an empty arc.
    if (sweep == 0.0) sweep = 2 * kPi;
    // Half the angle of a chord whose middle lies dev away from the circle. With dev = r / 2 this
    // is 60 degrees, so a full turn asks for about 3, which the minimum raises to 8 points and
    // seven chords.
    double h = std::acos(1.0 - dev / r);
    double c = std::ceil(std::fabs(sweep) / (2 * h));
    if (sweep < 0) c = -c;
    // Very fine tolerances on huge radii are capped to keep the point count
    // sane.
    int count = c > 1000000.0 ? 1000000 : static_cast<int>(c);
    if (count < 8) count = 8;
    // Divided by count - 1 so that the last point lands on the end of the sweep; on a full turn it
    // repeats the first point up to rounding, which closes the circle.
    double step = sweep / (count - 1);
    if (Init(count)) {
        ErrorBox("rad<=0!");
        return 1;
    }
    // V is replaced by the unit vector at right angles to U in the plane of U and V, and the
    // caller sees the change. The two must therefore not be parallel. U is not normalized, so it
    // has to arrive with unit length or the radius is scaled.
    CPoint3d N = U.Cross(V);
    N.Normalize();
    V = N.Cross(U);
    V.Normalize();
    for (int k = 0; k < count; ++k) {
        // The arc starts on U at angle 0; a0 and a1 supply only the size and sign of the sweep.
        const double ang = k * step;
        m_Points[k] = centre + U * (r * std::cos(ang)) + V * (r * std::sin(ang));
    }
    return 0;
}

int CLine::MakeArrowCone(const CPoint3d& base, const CPoint3d& tip)
{
    double L = 0.0;
    const CPoint3d d = UnitDir(base, tip, &L);
    CPoint3d X;
    if (L < 1e-6 || d.GetPerpendicular(X) != 0) {
        ErrorBox("rad<=0!");
        return 1;
    }
    CPoint3d Y = X.Cross(d);
    Y.Normalize();
    CLine circle;
    // The base radius is a quarter of the arrow's length. The tolerance L / 5 is coarse on purpose
    // of the ratio alone, so every length gives the minimum of 8 circle points and a cone of 24
    // points.
    if (circle.MakeArcPoints(base, X, Y, L / 4, 0.0, 2 * kPi, L / 5)) return 1;
    const int m = circle.m_n;
    if (Init(3 * m)) return 1;
    for (int k = 0; k < m; ++k) m_Points[k] = circle.m_Points[k];
    // After the base circle the line runs rim, tip, rim, tip, so one unbroken polyline draws all
    // the sides. The circle ends where it began, so the step from the base into the first rim
    // point adds no visible edge.
    for (int k = 0; k < m; ++k) {
        m_Points[m + 2 * k] = circle.m_Points[k];
        m_Points[m + 2 * k + 1] = tip;
    }
    return 0;
}

namespace {

// Centre and radius of the circle through three points (in their plane);
// false when they are collinear or coincide.
bool CircleThrough(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, CPoint3d& centre, double& r)
{
    // Works relative to a. For (0,0), (2,0) and (0,2), w is (0,0,4) and w2 is 16; t becomes
    // (16,16,0), so the centre is (1,1) and the radius the square root of 2. Since w2 is divided
    // by, nearly collinear points are refused first.
    const CPoint3d u = b - a, v = c - a;
    const CPoint3d w = u.Cross(v);
    const double w2 = w.Dot(w);
    if (w2 < 1e-18) return false;
    const CPoint3d t = (v * u.Dot(u)).Cross(w) * 0.5 + w.Cross(u * v.Dot(v)) * 0.5;
    centre = a + t * (1.0 / w2);
    r = Dist3d(centre, a);
    return std::isfinite(r);
}

}  // namespace

int CLine::BulgeLastSegment(double g)
{
    if (g == 0.0) return 0;
    if (m_n < 2) {
        CurveErrorId(363, "Невозможная геометрия");
        return 1;
    }
    const CPoint3d A = m_Points[m_n - 2], B = m_Points[m_n - 1];
    const double h = Dist3d(A, B) / 2;
    const CPoint3d u = UnitDir(A, B);
    // Points to the right of the direction A to B in plan. A positive g pushes the middle point to
    // that side, which matches a counter-clockwise arc. For A = (0,0), B = (2,0) and g = 1, M is
    // (1,-1), the centre (1,0) and the arc a half circle.
    const CPoint3d right(u.y, -u.x, 0.0);
    const CPoint3d M = (A + B) * 0.5 + right * (g * h);
    // AppendArc starts from the current last point and adds the end itself, so B is taken off
    // first; A and B were copied above for this reason.
    if (DeletePoint(m_n - 1, 0)) return 1;
    CPoint3d centre;
    double r = 0.0;
    if (!CircleThrough(A, M, B, centre, r) || r == 0.0) {
        CurveErrorId(404, "Радиус Окружности = 0");
        return 0;
    }
    return AppendArc(centre, r, B, g > 0 ? 1 : 0);
}

int CLine::AppendArc(const CPoint3d& centre0, double r, const CPoint3d& E, int ccw)
{
    if (r == 0.0 || !std::isfinite(r)) {
        CurveErrorId(393, "Радиус дуги равен 0");
        return 1;
    }
    r = std::fabs(r);
    if (m_n == 0) return 1;
    double t = CurveModelTolerance();
    // The halvings add up, so small arcs get finer chords: a radius of 5 uses a quarter of the
    // model tolerance, one below 1 an eighth.
    if (r < 20) t /= 2;
    if (r < 10) t /= 2;
    if (r < 1) t /= 2;
    // The clamp keeps acos defined when the tolerance exceeds the diameter; the half angle is then
    // pi and n comes out as 1.
    const double h = std::acos(std::clamp(1.0 - t / r, -1.0, 1.0));
    // A whole turn takes at most kMaxArcChords chords: the tolerance asks
    // for fewer up to a radius of about a kilometre, and past that the
    // count would follow only the size the bytes claim (a bulge between two
    // vertices at 1e30 asked for a million points).
    const int n = std::max(1, static_cast<int>(std::min<double>(kMaxArcChords, std::ceil(2 * kPi / (2 * h)))));
    const double step = 2 * kPi / n;
    // The arc is built in plan: intermediate points get z = 0, while E is added with its own z.
    const CPoint3d centre(centre0.x, centre0.y, 0.0);
    const CPoint3d last = m_Points[m_n - 1];
    // The direction from the centre to the current last point serves as angle 0, so the arc
    // continues from there. If that point lies on the centre there is no such direction, and the
    // call fails.
    CPoint3d X(last.x - centre.x, last.y - centre.y, 0.0);
    double xl = std::hypot(X.x, X.y);
    if (!IsUsableLength(xl)) {
        CurveErrorId(374, "Точки совпадают или лежат на прямой.");
        return 1;
    }
    X = X * (1.0 / xl);
    const CPoint3d Y(-X.y, X.x, 0.0);
    // Slightly less than one chord. Once the current point is this close to E, E itself is added
    // and the arc ends exactly on it. The test runs before the first step too, so an E already
    // within reach adds just that one point.
    const double reach = r * std::sin(step);
    for (int k = 1; k <= n; ++k) {
        const CPoint3d& cur = m_Points[m_n - 1];
        if (Dist2d(E.x, E.y, cur.x, cur.y) < reach) return AddPoint(E);
        const double ang = ccw ? k * step : -k * step;
        if (AddPoint(centre + X * (r * std::cos(ang)) + Y * (r * std::sin(ang)))) return 1;
    }
    // Reached after a full turn that never came within reach of E; the points added so far stay,
    // and E is not appended.
    return 0;
}
