/*
 * Builds, cuts, picks, draws and stores a circle held as a centre and radius in m_Circle, with
 * m_AxisX and m_AxisY giving its plane. SamplePoints and Approximate turn it into chords through
 * PointAt, and the distance and drawing code works on those chords. GetQuadrantPoints fixes the
 * knot order shared by picking, GetPoint and the extrema. Crossing picks a method by the other
 * contour's type; SplitByContours gathers those crossings, sorts them and returns arcs in place of
 * the circle. A radius of zero marks an empty circle.
 */
#include "curves/figures/circle3d.h"

#include "curves/figures/curve_dialogs.h"
#include "curves/figures/curveview.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "document/command_protocol.h"
#include "document/radiusdata.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/pointrecords.h"
#include "platform/archive.h"
#include "platform/cstring.h"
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
#include <vector>

IMPLEMENT_SERIAL(CCircle3D, CContour, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr UINT IDS_CIRCLE = 349;     // "Окружность"
constexpr UINT IDS_LENGTH = 338;     // "Длина линии"
constexpr UINT IDS_EDIT_PROMPT = 183;  // "Редактируйте, пожалуйста параметры."

// The number of sample points at chord tolerance t on radius r, between
// lo and hi (no upper bound for hi = 0).
int SampleCount(double t, double r, int lo, int hi)
{
    // A chord that strays t from an arc of radius r spans twice acos(1 - t/r), and the count is
    // the full turn divided by that, rounded up. For r = 100 and t = 0.02 the half angle is about
    // 0.02, the quotient about 157.08 and the count 158. A tolerance wider than the circle, or a
    // radius that is not positive, gives lo.
    if (t > 2 * r || r <= 0) return lo;
    const double half = std::acos(1.0 - t / r);
    // A negative t puts the cosine above 1, where acos yields no number.
    if (std::isnan(half)) return lo;
    // When t is so small against r that 1 - t/r rounds to 1, the angle is zero and cannot be
    // divided by, so the upper bound is used if there is one.
    if (!(half > 0)) return hi > 0 ? hi : lo;
    const double count = std::ceil(2 * kPi / (2 * half));
    if (hi > 0 && count > hi) return hi;
    if (count < lo) return lo;
    return static_cast<int>(count);
}

void SetGLColour(COLORREF c) { glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Appends n points to a C-heap array grown with realloc; false (message
// 323) when it cannot grow.
bool AppendPoints(CPoint3d*& points, int& count, const CPoint3d* add, int n)
{
    if (n <= 0) return true;
    // The result goes to a separate variable because a failed realloc leaves the old block alive,
    // and points must still lead to it. The crossing methods start count at 0, so whatever points
    // held before their call is overwritten.
    void* grown = std::realloc(static_cast<void*>(points), sizeof(CPoint3d) * static_cast<size_t>(count + n));
    if (!grown) {
        CurveErrorId(323, "Проблемма с памятью!");
        return false;
    }
    points = static_cast<CPoint3d*>(grown);
    for (int i = 0; i < n; ++i) points[count + i] = add[i];
    count += n;
    return true;
}

}  // namespace

CCircle3D::CCircle3D() : CContour(FIG_TYPE_CIRCLE, kDefaultColor) { SetDefaults(); }

CCircle3D::CCircle3D(const CPoint3d& centre, double radius) : CContour(FIG_TYPE_CIRCLE, kDefaultColor)
{
    SetDefaults();
    InitCircleRecord(m_Circle, centre, radius);
    m_Name = FormatString("Circle R%4.1f", radius);
}

CCircle3D::CCircle3D(const CPoint3d& centre, const CPoint3d& point) : CContour(FIG_TYPE_CIRCLE, kDefaultColor)
{
    SetDefaults();
    InitCircleRecord(m_Circle, centre, Distance3d(centre, point));
}

CCircle3D::CCircle3D(const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3)
    : CContour(FIG_TYPE_CIRCLE, kDefaultColor)
{
    SetDefaults();
    m_Circle.From3Points(p1, p2, p3);
    m_Name = FormatString("Circle R%4.1f", m_Circle.radius);
}

CCircle3D::CCircle3D(const CCircle3D& src) : CContour(FIG_TYPE_CIRCLE, src.m_Color)
{
    CopyContour(&src);
    m_Circle = src.m_Circle;
    m_LineStyle = src.m_LineStyle;
    m_LineWidth = src.m_LineWidth;
}

void CCircle3D::SetDefaults()
{
    // Needs the base constructor to have run, since the name uses m_ID. Constructors that know the
    // radius replace this name afterwards.
    m_Name = FormatString("Circle %d", static_cast<int>(m_ID));
    InitCircleRecord(m_Circle, CPoint3d(), 10.0);
    m_LineWidth = 0;
}

// ---------------------------------------------------------------------------
// Geometry

CPoint3d CCircle3D::PointAt(double a) const
{
    // The angle is in radians from m_AxisX towards m_AxisY: 0 gives quadrant point out[1], and a
    // quarter turn gives out[0].
    const double r = m_Circle.radius;
    return m_Circle.center + m_AxisX * (r * std::cos(a)) + m_AxisY * (r * std::sin(a));
}

// Fills out with a closed run of points and returns how many. The caller's buffer must hold
// kMaxSamples points, the upper bound passed to SampleCount. A radius of 0 or a null buffer gives
// 0 points.
int CCircle3D::SamplePoints(double t, CPoint3d* out) const
{
    if (m_Circle.radius == 0.0 || !out) return 0;
    if (t < 0.0003) t = 0.02;
    const int n = SampleCount(t, m_Circle.radius, 33, kMaxSamples);
    // Dividing by n - 1 brings the last point back onto the first, up to rounding: 33 points make
    // 32 chords of 11.25 degrees.
    for (int i = 0; i < n; ++i) out[i] = PointAt(2 * kPi * i / (n - 1));
    return n;
}

// The order matters to other methods: +Y, +X, -Y, -X. Pick records store the place in this array
// plus one as Index, FindExtremaX takes entries 1 and 3, and FindExtremaY takes 0 and 2.
void CCircle3D::GetQuadrantPoints(CPoint3d out[4]) const
{
    const double r = m_Circle.radius;
    out[0] = m_Circle.center + m_AxisY * r;
    out[1] = m_Circle.center + m_AxisX * r;
    out[2] = m_Circle.center - m_AxisY * r;
    out[3] = m_Circle.center - m_AxisX * r;
}

// Returns a new closed polyline that the caller owns, or null after a message.
CLine* CCircle3D::Approximate(double t)
{
    const double r = m_Circle.radius;
    if (r <= 0) {
        ErrorBox("rad<=0!");
        return nullptr;
    }
    // A tolerance as large as the circle is cut to half the radius: r = 10 with t = 15 uses 5, and
    // the lower bound of 9 points then sets the count.
    if (t >= r) t = r / 2;
    if (t <= 0) t = 0.02;
    // No bound but memory: a million points is already far below any
    // visible chord.
    int n = SampleCount(t, r, 9, 1000000);
    auto* line = new (std::nothrow) CLine(n);
    // A line that exists but does not report n points must not be written through GetPoint below,
    // so both cases count as out of memory.
    if (!line || line->np() != n) {
        delete line;
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    for (int i = 0; i < n; ++i) *line->GetPoint(i) = PointAt(2 * kPi * i / (n - 1));
    return line;
}

double CCircle3D::GetLength() { return 2 * kPi * m_Circle.radius; }

void CCircle3D::GetMidPoint(CPoint3d& out)
{
    // The radius test keeps Approximate from showing its message for an empty circle; out is then
    // left as the caller passed it.
    std::unique_ptr<CLine> line(m_Circle.radius > 0 ? Approximate(0.1) : nullptr);
    if (line) out = line->GetMidPoint();
}

void CCircle3D::NearestPoint(const CPoint3d& p, CPoint3d& out)
{
    CPoint3d dir;
    const double d = dir.SetUnitDirectionLen(m_Circle.center, p);
    if (d < 1e-6) {
        out = m_Circle.center;
        return;
    }
    out = m_Circle.center + dir * m_Circle.radius;
}

// Angle in the XY plane from the world x axis, between -pi and pi, and 0 when p lies over the
// centre. acos covers only the upper half, so the sign comes from comparing y: a point straight
// below the centre has cosine 0 and yields -pi/2.
double CCircle3D::PolarAngle(const CPoint3d& p) const
{
    const double dx = p.x - m_Circle.center.x, dy = p.y - m_Circle.center.y;
    const double len = std::hypot(dx, dy);
    if (len < 1e-12) return 0.0;
    double c = dx / len;
    if (c > 1) c = 1;
    if (c < -1) c = -1;
    const double a = std::acos(c);
    return p.y < m_Circle.center.y ? -a : a;
}

// A positive d shrinks the circle and a negative one widens it: radius 10 gives 7 for d = 3 and 13
// for d = -3. A d that leaves no radius is refused before anything is cloned. The caller owns the
// result.
CCircle3D* CCircle3D::MakeOffset(double d)
{
    if (m_Circle.radius - d <= 0) {
        CurveErrorId(363, "Невозможная геометрия");
        return nullptr;
    }
    auto* copy = static_cast<CCircle3D*>(Clone(FALSE));
    if (!copy) return nullptr;
    copy->m_Circle.radius = m_Circle.radius - d;
    copy->m_Name = FormatString("Экв %-5.2f", d);
    return copy;
}

int CCircle3D::SetRadiusText(const char* text)
{
    double r = 0;
    // Written as !(r > 1e-6) so that a value that is no number is refused too; the circle is then
    // unchanged and no undo step is written.
    if (!ReadPlainNumber(text, r) || !(r > 1e-6)) {
        ErrorBox("Радиус должен быть положительным числом!");
        return 1;
    }
    // The old circle is kept for Undo before the radius changes.
    if (m_pDoc) m_pDoc->WriteUndo(this, UNDO_CHANGED);
    m_Circle.radius = r;
    return 0;
}

// ---------------------------------------------------------------------------
// Crossings

int CCircle3D::CrossLine(const CPoint3d& p1, const CPoint3d& p2, CPoint3d& out1, CPoint3d& out2) const
{
    if (m_Circle.radius < 0.0003) {
        CurveErrorId(404, "Радиус Окружности = 0");
        return 0;
    }
    // Works on a copy at height 0, so the stored centre keeps its z.
    CIRCLE_2D plan = m_Circle;
    plan.center.z = 0;
    return plan.CrossLine(p1, p2, out1, out2);
}

int LINE_2P::CrossCircle3D(CCircle3D& circle, CPoint3d& out1, CPoint3d& out2) const
{
    CPoint3d q1, q2;
    const int n = circle.CrossLine(p1, p2, q1, q2);
    return KeepOnSegment(n, q1, q2, out1, out2);
}

// points should arrive null or from the C heap, and the caller frees it. It is filled from its
// first entry, not added to; with no crossing it stays untouched.
int CCircle3D::CrossCircle(const CCircle3D* other, CPoint3d*& points) const
{
    if (!other) return 0;
    CPoint3d q[2];
    const int n = m_Circle.CrossCircle(other->m_Circle, q[0], q[1]);
    int count = 0;
    if (!AppendPoints(points, count, q, n)) return 0;
    return count;
}

int CCircle3D::CrossPointsXY(const LINE_2P& segment, CPoint3d** points)
{
    if (!points) return 0;
    CPoint3d q[2];
    const int n = segment.KeepOnSegment(CrossLine(segment.p1, segment.p2, q[0], q[1]), q[0], q[1], q[0], q[1]);
    int count = 0;
    if (!AppendPoints(*points, count, q, n)) return 0;
    return count;
}

int CCircle3D::IntersectLine(const CLine* line, CPoint3d*& points)
{
    if (!line) return 0;
    int count = 0;
    for (int i = 0; i + 1 < line->np(); ++i) {
        const LINE_2P seg(*line->GetPoint(i), *line->GetPoint(i + 1));
        CPoint3d q[2];
        const int n = seg.KeepOnSegment(CrossLine(seg.p1, seg.p2, q[0], q[1]), q[0], q[1], q[0], q[1]);
        // A failed growth reports 0 although points may already hold earlier crossings, so the
        // caller must free the pointer whatever the count, as SplitByContours does.
        if (!AppendPoints(points, count, q, n)) return 0;
    }
    return count;
}

int CCircle3D::CrossPolyline(CLineFig* polyline, CPoint3d*& points) const
{
    if (!polyline) return 0;
    int count = 0;
    for (int i = 0; i + 1 < polyline->np(); ++i) {
        const LINE_2P seg(polyline->SegmentStart(i), polyline->SegmentEnd(i));
        CPoint3d q[2];
        const int n = seg.KeepOnSegment(CrossLine(seg.p1, seg.p2, q[0], q[1]), q[0], q[1], q[0], q[1]);
        if (!AppendPoints(points, count, q, n)) return 0;
    }
    // Fillets are arcs, so each is crossed as a full circle and only the points within its sweep
    // are added.
    for (int i = 0; i < polyline->GetFilletCount(); ++i) {
        const CFillet* f = polyline->GetFillet(i);
        if (!f) continue;
        CIRCLE_2D arc;
        InitCircleRecord(arc, f->m_Center, f->GetRadius());
        CPoint3d q[2];
        const int n = m_Circle.CrossCircle(arc, q[0], q[1]);
        for (int k = 0; k < n; ++k)
            if (f->IsInSweep(q[k]) && !AppendPoints(points, count, &q[k], 1)) return 0;
    }
    return count;
}

int CCircle3D::Crossing(CContour* other, CPoint3d*& points)
{
    if (!other) return 0;
    // Polylines and circles have methods of their own, while splines, conics and sketches are
    // first turned into chords at tolerance 0.003. A coordinate system does the work itself, with
    // the roles exchanged. If m_Type does not match the real class, dynamic_cast gives null, which
    // the called method answers with 0.
    switch (other->m_Type) {
    case FIG_TYPE_POLYLINE:
        return CrossPolyline(dynamic_cast<CLineFig*>(other), points);
    case FIG_TYPE_CIRCLE:
        return CrossCircle(dynamic_cast<CCircle3D*>(other), points);
    case FIG_TYPE_SPLINE:
    case FIG_TYPE_CONIC:
    case FIG_TYPE_SKETCH: {
        std::unique_ptr<CLine> line(other->Approximate(0.003));
        return line ? IntersectLine(line.get(), points) : 0;
    }
    case FIG_TYPE_SYSTEM_COORD:
        return other->Crossing(this, points);
    default:
        ErrorBox("CCircle3D::Crossing\nBad Type of CContour.");
        return 0;
    }
}

namespace {
// Shared by all circles and null until SetArcSketchMaker is called; SplitByContours returns null
// without it.
ArcSketchMaker g_ArcSketchMaker = nullptr;
}  // namespace

void SetArcSketchMaker(ArcSketchMaker maker) { g_ArcSketchMaker = maker; }
ArcSketchMaker GetArcSketchMaker() { return g_ArcSketchMaker; }

void CCircle3D::SortForSplit(CPoint3d* points, int n) const
{
    // Orders the points by falling angle, so clockwise with y up: 0, 90, 180 and -90 degrees
    // become 180, 90, 0, -90. Neighbours in the list are then neighbours on the circle.
    const CPoint3d c = m_Circle.center;
    auto angle = [&](const CPoint3d& p) { return std::atan2(p.y - c.y, p.x - c.x); };
    std::stable_sort(points, points + n, [&](const CPoint3d& a, const CPoint3d& b) { return angle(a) > angle(b); });
}

// Cuts the circle at its crossings with the contours. On success the caller gets a calloc array of
// outCount new figures and owns both, and this circle is left empty. On null, outCount is 0 and
// the circle keeps its radius.
CFigure** CCircle3D::SplitByContours(CContour* const* contours, int count, int& outCount)
{
    outCount = 0;
    if (!contours || count <= 0 || !g_ArcSketchMaker) return nullptr;
    CPoint3d* all = nullptr;
    int n = 0;
    for (int k = 0; k < count; ++k) {
        CContour* other = contours[k];
        if (!other || other == this) continue;
        CPoint3d* points = nullptr;
        const int m = Crossing(other, points);
        if (m > 0 && points) {
            auto* grown = static_cast<CPoint3d*>(std::realloc(all, sizeof(CPoint3d) * static_cast<size_t>(n + m)));
            if (!grown) {
                std::free(points);
                std::free(all);
                CurveErrorId(323, "Проблемма с памятью!");
                return nullptr;
            }
            all = grown;
            std::memcpy(static_cast<void*>(all + n), points, sizeof(CPoint3d) * static_cast<size_t>(m));
            n += m;
        }
        std::free(points);
    }
    // A crossing met twice (a line through a touching point, two cutters
    // through one point) would make an arc of no length.
    SortForSplit(all, n);
    // The list is sorted by angle, so comparing with the last point kept is enough. kept never
    // overtakes i, so packing in place loses nothing.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (kept == 0 || Distance3d(all[i], all[kept - 1]) > 0.001) all[kept++] = all[i];
    // The angle jumps at the half turn, so the same place can land at both ends of the list, as
    // nearly 180 and nearly -180 degrees. The last one is then dropped.
    if (kept > 1 && Distance3d(all[0], all[kept - 1]) <= 0.001) --kept;
    n = kept;
    if (n < 2) {
        std::free(all);
        return nullptr;
    }
    auto** pieces = static_cast<CFigure**>(std::calloc(static_cast<size_t>(n), sizeof(CFigure*)));
    if (!pieces) {
        std::free(all);
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    const CPoint3d centre = m_Circle.center;
    for (int k = 0; k < n; ++k) {
        // The index wraps, so the last arc runs back to the first point: three cuts give 0-1, 1-2
        // and 2-0, as many arcs as points.
        CPoint3d a = all[k], b = all[(k + 1) % n];
        a.z = b.z = centre.z;
        pieces[k] = g_ArcSketchMaker(centre, a, b);
        if (!pieces[k]) {
            // The pieces made so far have no other owner yet, so they are deleted before giving
            // up.
            for (int j = 0; j < k; ++j) delete pieces[j];
            std::free(pieces);
            std::free(all);
            return nullptr;
        }
        pieces[k]->SetColor(m_Color);
    }
    std::free(all);
    outCount = n;
    // Done only once all the arcs exist, so that a failure above leaves the circle whole.
    m_Circle.radius = 0.0;
    return pieces;
}

int CCircle3D::FindExtremaX(CArray<CPoint7d>* out)
{
    if (!out) return 1;
    CPoint3d q[4];
    GetQuadrantPoints(q);
    out->Add(CPoint7d(q[1], CPoint3d(), 0.0));
    out->Add(CPoint7d(q[3], CPoint3d(), 0.0));
    return 0;
}

int CCircle3D::FindExtremaY(CArray<CPoint7d>* out)
{
    if (!out) return 1;
    CPoint3d q[4];
    GetQuadrantPoints(q);
    out->Add(CPoint7d(q[0], CPoint3d(), 0.0));
    out->Add(CPoint7d(q[2], CPoint3d(), 0.0));
    return 0;
}

int CCircle3D::OwnsPrim(const CPoint3d&, const CSelectPrim* prim)
{
    return prim && prim->ID == m_ID && prim->PartID == m_PartID;
}

// ---------------------------------------------------------------------------
// Storage, copies, transforms

void CCircle3D::Serialize(CArchive& ar)
{
    // Reading must follow the order of writing: base record, centre x, y, z, then radius.
    CContour::Serialize(ar);
    if (ar.IsStoring())
        ar << m_Circle.center.x << m_Circle.center.y << m_Circle.center.z << m_Circle.radius;
    else {
        ar >> m_Circle.center.x >> m_Circle.center.y >> m_Circle.center.z >> m_Circle.radius;
        // A circle that is no number anywhere is an empty one, which the
        // document drops.
        if (!std::isfinite(m_Circle.center.x) || !std::isfinite(m_Circle.center.y) ||
            !std::isfinite(m_Circle.center.z) || !std::isfinite(m_Circle.radius))
            m_Circle.radius = 0;
    }
}

CFigure* CCircle3D::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CCircle3D(*this);
    if (!copy) {
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

// Takes over m_Circle alone; name, colour and line style stay as they are. A null source or one
// that is not a circle returns 1 and changes nothing.
int CCircle3D::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    const auto* c = dynamic_cast<const CCircle3D*>(src);
    if (!c) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    m_Circle = c->m_Circle;
    return 0;
}

void CCircle3D::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    m_Circle.center.ToLocalAxes(o, X, Y, Z);
}

void CCircle3D::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    m_Circle.center.ToWorldAxes(o, X, Y, Z);
}

void CCircle3D::Move(const CPoint3d& dir, double t)
{
    CFigure::Move(dir, t);
    m_Circle.center += dir * t;
}

void CCircle3D::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d dir;
    const double d = dir.SetUnitDirectionLen(from, to);
    if (d < 1e-6) return;
    Move(dir, d);
}

void CCircle3D::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    m_Circle.center.ScaleAbout(c, kx, ky, kz);
    // The shape stays a circle, so one factor has to serve for the radius: with kx = 2 and ky = 1
    // a radius of 10 becomes 20.
    m_Circle.radius *= kx;
}

void CCircle3D::MirrorLocalZ()
{
    CFigure::MirrorLocalZ();
    m_Circle.center.z = -m_Circle.center.z;
}

void CCircle3D::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    const CPoint3d c = X * m_Circle.center.x + Y * m_Circle.center.y + Z * m_Circle.center.z;
    const double r = m_Circle.radius;
    // Replaces whatever box held, then spans one radius either side of the centre in x and y, with
    // no depth in z.
    box = CBoundBox();
    box.AddPoint(CPoint3d(c.x - r, c.y - r, c.z));
    box.AddPoint(CPoint3d(c.x + r, c.y + r, c.z));
}

BOOL CCircle3D::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    const CPoint3d& c = m_Circle.center;
    return c.x >= std::fmin(a.x, b.x) && c.x <= std::fmax(a.x, b.x) && c.y >= std::fmin(a.y, b.y) &&
           c.y <= std::fmax(a.y, b.y);
}

BOOL CCircle3D::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    CPoint3d w;
    // The centre alone decides, wherever the rim lies; a centre that cannot be projected counts as
    // outside.
    if (!CViewProjection::OfView(view).Project(m_Circle.center, w)) return FALSE;
    return w.x >= std::fmin(a.x, b.x) && w.x <= std::fmax(a.x, b.x) && w.y >= std::fmin(a.y, b.y) &&
           w.y <= std::fmax(a.y, b.y);
}

// ---------------------------------------------------------------------------
// Distances and picking

double CCircle3D::DistanceXY(const CPoint3d& p)
{
    std::unique_ptr<CPoint3d[]> s(new (std::nothrow) CPoint3d[kMaxSamples]);
    if (!s) return NO_HIT;
    // Neighbouring samples are joined into chords and the smallest distance to a chord wins.
    // Without samples, as for radius 0, the result stays NO_HIT.
    const int n = SamplePoints(0.03, s.get());
    double best = NO_HIT;
    for (int i = 0; i + 1 < n; ++i) {
        const double d = DistPointSegment2d(p.x, p.y, s[i].x, s[i].y, s[i + 1].x, s[i + 1].y);
        if (d < best) best = d;
    }
    return best;
}

double CCircle3D::DistanceInView(const CPoint3d& p, CView3d* view)
{
    std::unique_ptr<CPoint3d[]> s(new (std::nothrow) CPoint3d[kMaxSamples]);
    if (!s) return NO_HIT;
    // The same tolerance as in Draw3D, a tenth of a pixel, so picking measures against the chords
    // that are drawn.
    const int n = SamplePoints(CurvePixelSize(view) / 10.0, s.get());
    const CViewProjection proj = CViewProjection::OfView(view);
    double best = NO_HIT;
    CPoint3d prev;
    bool havePrev = false;
    for (int i = 0; i < n; ++i) {
        CPoint3d w;
        if (!proj.Project(s[i], w)) {
            // A sample that cannot be projected breaks the chain, so no false chord is measured
            // across the gap.
            havePrev = false;
            continue;
        }
        if (havePrev) {
            const double d = DistPointSegment2d(p.x, p.y, prev.x, prev.y, w.x, w.y);
            if (d < best) best = d;
        }
        prev = w;
        havePrev = true;
    }
    return best;
}

double CCircle3D::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    CPoint3d q[4];
    GetQuadrantPoints(q);
    // The centre is the first candidate and wins ties, because a quadrant point must be strictly
    // nearer. With centre (0,0), radius 10, m_AxisX along x and p = (9,0), the centre is 9 away
    // and the +X point 1, so Index becomes 2.
    double best = Distance2d(p.x, p.y, m_Circle.center.x, m_Circle.center.y);
    int index = 0;
    for (int i = 0; i < 4; ++i) {
        const double d = Distance2d(p.x, p.y, q[i].x, q[i].y);
        if (d < best) {
            best = d;
            index = i + 1;
        }
    }
    prim->SetFigure(this);
    prim->Index = index;
    return best;
}

double CCircle3D::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    const CViewProjection proj = CViewProjection::OfView(view);
    double best = NO_HIT;
    int index = 0;
    CPoint3d w;
    // If the centre cannot be projected, best stays NO_HIT and a quadrant point can still win. If
    // none does, Index 0 goes out together with NO_HIT, so the distance must be tested before the
    // record is used.
    if (proj.Project(m_Circle.center, w)) best = std::hypot(p.x - w.x, p.y - w.y);
    if (CurveShowKnots(view)) {
        CPoint3d q[4];
        GetQuadrantPoints(q);
        for (int i = 0; i < 4; ++i) {
            if (!proj.Project(q[i], w)) continue;
            const double d = std::hypot(p.x - w.x, p.y - w.y);
            if (d < best) {
                best = d;
                index = i + 1;
            }
        }
    }
    prim->SetFigure(this);
    prim->Index = index;
    return best;
}

int CCircle3D::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim) return 1;
    if (prim->Index > 4 || prim->Index < 0) {
        ErrorBox("BAD index of point!");
        return 1;
    }
    if (prim->Index == 0) {
        out = m_Circle.center;
        return 0;
    }
    CPoint3d q[4];
    GetQuadrantPoints(q);
    // Takes back the one that picking added: Index 2 is q[1], the +X point.
    out = q[prim->Index - 1];
    return 0;
}

int CCircle3D::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d*)
{
    if (!prim) return 1;
    // Index 0 drags the whole circle. Other indices set the radius to the distance from the centre
    // to p, so the four quadrant points move together.
    if (prim->Index == 0) m_Circle.center = p;
    else m_Circle.radius = Distance3d(m_Circle.center, p);
    return 0;
}

double CCircle3D::PickRadius(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    prim->SetFigure(this);
    prim->Kind = 0;
    return DistanceXY(p);
}

double CCircle3D::PickRadiusInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim) return NO_HIT;
    prim->SetFigure(this);
    prim->Kind = 0;
    return DistanceInView(p, view);
}

int CCircle3D::GetRadius(const CSelectPrim* prim, CRadiusData* data)
{
    if (!prim || !data) return 1;
    if (prim->ID != m_ID) {
        ErrorBox("rad->ID!=m_ID!");
        return 1;
    }
    data->m_Center = m_Circle.center;
    data->m_Radius = m_Circle.radius;
    return 0;
}

void CCircle3D::CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out)
{
    // Only the centre is offered to the rectangle, and a record equal to one already in out is not
    // added a second time.
    if (!out || !m_Circle.center.IsInViewRect(&a.x, &b.x, view)) return;
    CSelectPrim knot(this);
    knot.Kind = 30;
    knot.Index = 0;
    for (INT_PTR k = 0; k < out->GetSize(); ++k)
        if ((*out)[k] == knot) return;
    out->Add(knot);
}

// ---------------------------------------------------------------------------
// Drawing

void DrawCircleRecord(const CIRCLE_2D& circle, CView3d* view, COLORREF colour)
{
    std::unique_ptr<CPoint3d[]> s(new (std::nothrow) CPoint3d[CCircle3D::kMaxSamples]);
    if (!s) return;
    const int n = circle.SamplePoints(CurvePixelSize(view) / 10.0, s.get());
    SetGLColour(colour);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i) glVertex3d(s[i].x, s[i].y, s[i].z);
    glEnd();
    glEnable(GL_LIGHTING);
}

void CCircle3D::Draw3D(CView3d* view)
{
    if (!CurveIsLinePass()) return;
    std::unique_ptr<CPoint3d[]> s(new (std::nothrow) CPoint3d[kMaxSamples]);
    if (!s) return;
    COLORREF colour = m_Color;
    // Inverting also sets the unused top byte, which does no harm here because only the three
    // colour bytes reach glColor3ub.
    if (m_Flags & FIG_HIGHLIGHTED) colour = ~colour;
    SetGLColour(colour);
    const int n = SamplePoints(CurvePixelSize(view) / 10.0, s.get());
    glLineWidth(static_cast<float>(m_LineWidth) + 1.0f);
    glDisable(GL_LIGHTING);
    // -1 has all sixteen pattern bits set, which is a solid line, so stippling stays off.
    if (m_LineStyle != -1) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(LineTypeStippleFactor(static_cast<WORD>(m_LineStyle)), static_cast<GLushort>(m_LineStyle));
    }
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i) glVertex3d(s[i].x, s[i].y, s[i].z);
    glEnd();
    if (CurveShowKnots(view)) {
        CurveDrawPoint(view, m_Circle.center, kKnotColor, 2.0f);
        CPoint3d q[4];
        GetQuadrantPoints(q);
        for (const CPoint3d& k : q) CurveDrawPoint(view, k, kKnotColor, 2.0f);
    }
    // These settings belong to the whole context, so they are put back for whatever is drawn next.
    glLineWidth(1.0f);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LIGHTING);
}

void CCircle3D::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double)
{
    const std::unique_ptr<CDrawDC> device = CurveOpenDC(dc);
    // k scales model units to device units and divides the tolerance below, so 0 is refused.
    if (!device || k == 0) return;
    std::unique_ptr<CPoint3d[]> s(new (std::nothrow) CPoint3d[kMaxSamples]);
    if (!s) return;
    const int n = SamplePoints(CurveModelTolerance() / k, s.get());
    COLORREF colour = m_Color;
    // The pen gets the whole COLORREF, so the inverted top byte is cleared: 0x0000FF becomes
    // 0xFFFF00.
    if (m_Flags & FIG_HIGHLIGHTED) colour = ~colour & 0xFFFFFF;
    const int pen = device->SelectPen(m_LineStyle, m_LineWidth, colour);
    // One polyline, not a segment per sample: a dashed pen starts its
    // pattern afresh on every segment, and the short chords of a circle
    // would each be shorter than the first dash, so the circle drew solid.
    std::vector<CPoint> pts;
    pts.reserve(static_cast<size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i)
        pts.emplace_back(TruncToDevice(k * (s[i].x + x0)), TruncToDevice(k * (s[i].y + y0)));
    // The last sample is the first again up to rounding: close exactly, so
    // truncation leaves no gap of one unit.
    if (n > 2 && s[0].DistanceTo(s[n - 1]) < 1e-9 * (1.0 + m_Circle.radius)) pts.back() = pts.front();
    if (pts.size() >= 2) device->Polyline(pts.data(), static_cast<int>(pts.size()));
    device->RestorePen(pen);
    if (!CurveDrawKnots2D(view)) return;
    // Ties the size limit of the marks to the radius, so that they stay small on a small circle.
    const double limit = m_Circle.radius / 3.0;
    CurveDrawKnot2D(view, device.get(), m_Circle.center, x0, y0, k, limit, m_Color, 0);
    CPoint3d q[4];
    GetQuadrantPoints(q);
    for (const CPoint3d& p : q) CurveDrawKnot2D(view, device.get(), p, x0, y0, k, limit, m_Color, 0);
}

// ---------------------------------------------------------------------------
// Descriptions, DXF, the radius box

void CCircle3D::WriteInfo(CString, std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "%s.\n", LoadResString(IDS_CIRCLE).GetString());
    CFigure::WriteInfo("", file);
    std::fprintf(file, "Радиус= %-5.2f\n", m_Circle.radius);
    std::fprintf(file, "Центр x=%-6.2f ,y=%-6.2f, z=%-6.2f\n", m_Circle.center.x, m_Circle.center.y,
                 m_Circle.center.z);
}

void CCircle3D::WriteHeader(std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "%s.\n", LoadResString(IDS_CIRCLE).GetString());
    CFigure::WriteHeader(file);
    std::fprintf(file, "Радиус= %-5.2f\n", m_Circle.radius);
    std::fprintf(file, "Центр x=%-6.2f ,y=%-6.2f, z=%-6.2f\n", m_Circle.center.x, m_Circle.center.y,
                 m_Circle.center.z);
    std::fprintf(file, "%s= %5.2f\n", LoadResString(IDS_LENGTH).GetString(), GetLength());
    std::fprintf(file, "Name Style Line%s\n", LineTypeName(static_cast<WORD>(m_LineStyle)));
}

int CCircle3D::WriteDXFText(std::string& out)
{
    // A hidden circle adds no text, and WriteDXF then skips the file.
    if (IsHidden()) return 0;
    // Group codes and values alternate line by line: 8 is the layer, 6 the line type, 62 the
    // colour, 10, 20 and 30 the centre and 40 the radius. Line type and colour are fixed, whatever
    // the figure's own are.
    out += "0\nCIRCLE\n  8\n";
    out += FormatString("%d\n", static_cast<int>(m_Layer)).GetString();
    out += "  6\nCONTINUOUS\n  62\n 7\n";
    out += FormatString(" 10\n%10.5f\n 20\n%10.5f\n 30\n%10.5f\n", m_Circle.center.x, m_Circle.center.y,
                        m_Circle.center.z)
               .GetString();
    out += FormatString(" 40\n%10.4f\n", m_Circle.radius).GetString();
    return 0;
}

int CCircle3D::WriteDXF(CDxfFile* file)
{
    if (!file) return 0;
    std::string text;
    WriteDXFText(text);
    if (!text.empty()) CurveWriteDxf(file, text.c_str());
    return 0;
}

void CCircle3D::EditProperties()
{
    // Needs its name: an unnamed temporary would be destroyed before CurveEditFigure starts.
    const CModalEditPrompt prompt(IDS_EDIT_PROMPT);
    CurveEditFigure(this);
}

// ---------------------------------------------------------------------------
// Tangent constructions

namespace {
CCircle3D* NewCircle(const CPoint3d& centre, double radius)
{
    auto* c = new (std::nothrow) CCircle3D(centre, radius);
    if (!c) CurveErrorId(323, "Проблемма с памятью!");
    return c;
}
}  // namespace

// A circle of radius x that touches another has its centre at the sum of the radii from the
// other's centre, or at their difference when it touches from inside. The candidates are thus
// where two helper circles cross. For circles of radius 5 at (0,0) and (20,0) with x = 10 outside
// both, the helpers have radius 15 and cross at (10, 11.18) and (10, -11.18).
CCircle3D* CircleTangentToTwoCircles(const CIRCLE_2D& c1, const CIRCLE_2D& c2, bool inside1, bool inside2, int side,
                                     double x)
{
    if (x == 0) {
        ErrorBox("Radius of a circle = 0!");
        return nullptr;
    }
    CIRCLE_2D a, b;
    InitCircleRecord(a, c1.center, inside1 ? std::fabs(c1.radius - x) : c1.radius + x);
    InitCircleRecord(b, c2.center, inside2 ? std::fabs(c2.radius - x) : c2.radius + x);
    CPoint3d q1, q2;
    const int n = a.CrossCircle(b, q1, q2);
    if (n == 0) {
        CurveErrorId(363, "Невозможная геометрия");
        return nullptr;
    }
    if (n == 1) return NewCircle(q1, x);
    // The line of centres is laid at height 0 to judge the side. If q1 is not on the wanted side,
    // q2 is taken without a test of its own.
    const LINE_2P axis(CPoint3d(c1.center.x, c1.center.y, 0), CPoint3d(c2.center.x, c2.center.y, 0));
    return NewCircle(axis.Side(q1, 1e-6) == side ? q1 : q2, x);
}

CCircle3D* CircleTangentToTwoLines(const LINE_2P& l1, const LINE_2P& l2, int side1, int side2, double x)
{
    // Shifted copies: the caller's lines stay where they were.
    LINE_2P a = l1, b = l2;
    // A centre at distance x from both lines lies on both shifted copies. For the x and y axes
    // with x = 5 it is one of (5,5), (-5,5), (5,-5) and (-5,-5), as the two sides choose.
    a.Offset(side1 == 0 ? -x : x);
    b.Offset(side2 == 0 ? -x : x);
    CPoint3d centre;
    if (a.IntersectLines(b, centre) != 0) {
        CurveErrorId(360, "Нет пересечения");
        return nullptr;
    }
    return NewCircle(centre, x);
}

CCircle3D* CircleTangentToLineAndCircle(const LINE_2P& line, int side, const CIRCLE_2D& c, double x,
                                        const CPoint3d& cursor)
{
    if (line.dir.Length() < 1e-6) {
        CurveErrorId(362, "Вырожденная прямая.");
        return nullptr;
    }
    CIRCLE_2D aux;
    // The cursor chooses the kind of touch: within c the new circle touches from inside, otherwise
    // from outside. For radius 10 and x = 3 the helper radius is 7 or 13.
    InitCircleRecord(aux, c.center, Distance3d(cursor, c.center) < c.radius ? c.radius - x : c.radius + x);
    const double shift = side == 1 ? x : -x;
    CPoint3d a, b;
    line.p1.OffsetByLineNormal(line, shift, a);
    line.p2.OffsetByLineNormal(line, shift, b);
    CPoint3d q1, q2;
    // With x as large as c.radius or larger, the inner helper has no radius left, which counts as
    // no solution.
    const int n = aux.radius < 0.0003 ? 0 : aux.CrossLine(a, b, q1, q2);
    if (n == 0) {
        CurveErrorId(363, "Невозможная геометрия");
        return nullptr;
    }
    if (n == 1) return NewCircle(q1, x);
    // Two centres fit, and the one nearer the cursor is taken; at equal distance it is q2.
    return NewCircle(Distance3d(q1, cursor) < Distance3d(q2, cursor) ? q1 : q2, x);
}
