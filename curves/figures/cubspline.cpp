/*
 * Keeps a cubic spline as one heap array of seven-double node records and passes that array
 * straight to numeric routines that fit and evaluate it. Editing code changes the points, then
 * calls Rebuild or RebuildFromPoints, which refresh the arc lengths and mark the cached extrema
 * stale. Drawing, distances, the bounding box, DXF output and cutting by contours work on a
 * polyline that Sample derives from the fitted nodes, so the fit has to come first. Extrema are
 * computed on demand and shared by drawing and picking. The draw methods also record whether knots
 * are visible, and PickPoint relies on that.
 */
#include "curves/figures/cubspline.h"

#include "curves/figures/curveview.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/pointlist/lineenv.h"
#include "curves/segments/splinemath.h"
#include "geometry/geomfunc.h"
#include "geometry/numeric/numeric.h"
#include "platform/archive.h"
#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

IMPLEMENT_SERIAL(CCubSpline, CContour, VERSIONABLE_SCHEMA | 1)

static_assert(sizeof(CPoint7d) == sizeof(NumCurveNode), "a node is the fitting routine's record");
static_assert(std::is_trivially_copyable_v<CPoint7d>, "nodes are copied as raw records");

namespace {

constexpr UINT IDS_SPLINE = 1122;  // "Кубический сплайн-кривая"
constexpr UINT IDS_COUNT = 330;    // "Число точек"
constexpr UINT IDS_LENGTH = 338;   // "Длина линии"
constexpr UINT IDS_EXTENT = 339;   // "Габариты вдоль"
constexpr int32_t kLayout[4] = {1, 4, 7, 7};

void SetGLColour(COLORREF c) { glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

CCubSpline::CCubSpline() : CContour(FIG_TYPE_SPLINE, kDefaultColor) { InitPoints(0); }

CCubSpline::CCubSpline(const CPoint3d* points, int n) : CContour(FIG_TYPE_SPLINE, kDefaultColor)
{
    // A null array skips InitPoints altogether, so InitPoints(0) is needed here to give the figure
    // its default name and line settings.
    if (!points || InitPoints(n) != 0) {
        InitPoints(0);
        return;
    }
    for (int i = 0; i < n; ++i) m_p[i] = CPoint7d(points[i], CPoint3d(), 0.0);
    RebuildFromPoints();
}

// A constructor cannot return an error, so a failed allocation shows only as a node count of 0;
// Clone compares the counts to detect it. The line style and width are assigned last because
// InitPoints resets both.
CCubSpline::CCubSpline(const CCubSpline& src) : CContour(FIG_TYPE_SPLINE, src.m_Color)
{
    InitPoints(0);
    if (src.m_n > 0 && InitPoints(src.m_n) == 0) std::memcpy(m_p, src.m_p, sizeof(CPoint7d) * src.m_n);
    CopyContour(&src);
    m_LineStyle = src.m_LineStyle;
    m_LineWidth = src.m_LineWidth;
}

CCubSpline::~CCubSpline() { FreePoints(); }

void CCubSpline::FreePoints()
{
    // The extrema were computed from the nodes about to go, so the cache must not outlive them.
    InvalidateExtrema();
    std::free(m_p);
    m_p = nullptr;
    m_n = 0;
}

// The old nodes are released before the count is checked, so a refused count leaves the figure
// empty, not unchanged. Name, line style and width go back to defaults on every call; a caller
// that wants other values sets them afterwards, as SplitAtNode does.
int CCubSpline::InitPoints(int n)
{
    m_Name = FormatString("Spline %d", static_cast<int>(m_ID));
    m_LineStyle = -1;
    m_LineWidth = 0;
    m_Reserved = 0;
    FreePoints();
    if (n >= kMaxNodes) {
        ErrorBox("Number of Point >1024");
        return 1;
    }
    // Zero or a negative count is a valid request for an empty figure: m_p stays null and m_n
    // stays 0.
    if (n <= 0) return 0;
    m_p = static_cast<CPoint7d*>(std::calloc(static_cast<size_t>(n), sizeof(CPoint7d)));
    if (!m_p) {
        CurveErrorId(323, "Проблемма с памятью!");
        return 1;
    }
    m_n = n;
    return 0;
}

int CCubSpline::ResizePoints(int n)
{
    if (n < 2) {
        ErrorBox("Imposible geometry\nnum_p<2");
        return 1;
    }
    if (n >= kMaxNodes) {
        ErrorBox("Number of Point >1024");
        return 1;
    }
    // The result goes to a separate pointer because realloc keeps the old block alive when it
    // fails; m_p then still owns the nodes. On success the block may have moved, so pointers to
    // nodes taken earlier are invalid.
    void* grown = std::realloc(static_cast<void*>(m_p), sizeof(CPoint7d) * static_cast<size_t>(n));
    if (!grown) {
        CurveErrorId(323, "Проблемма с памятью!");
        return 1;
    }
    m_p = static_cast<CPoint7d*>(grown);
    // realloc leaves the added bytes uninitialised, so the new records are set here. When n is
    // smaller than m_n the loop does nothing and the tail is dropped.
    for (int i = m_n; i < n; ++i) m_p[i] = CPoint7d();
    m_n = n;
    return 0;
}

int CCubSpline::AddPoint(const CPoint3d& p, bool refit)
{
    // A single node cannot be resized to, so the first two come this way.
    if (m_n == 0) {
        if (InitPoints(1) != 0) return 1;
        m_p[0] = CPoint7d(p, CPoint3d(), 0.0);
        return 0;
    }
    if (ResizePoints(m_n + 1) != 0) return 1;
    m_p[m_n - 1] = CPoint7d(p, CPoint3d(), 0.0);
    if (refit && m_n > 1) return RebuildFromPoints();
    return 0;
}

// Tangents already in the nodes go into the fit as presets, which is why SplitAtNode, ExtendBy and
// an even Scale call this and not RebuildFromPoints. The array is read and written in place as a
// plain run of doubles.
int CCubSpline::Rebuild()
{
    if (!m_p || m_n <= 0) {
        ErrorBox("m_p==NULL");
        return 1;
    }
    InvalidateExtrema();
    for (int i = 0; i < m_n; ++i) m_p[i].s = 0;
    // The routine needs two distinct neighbours everywhere; it reports a
    // failure, which the caller passes on.
    return STAFM2(0, m_n, kLayout, -1.0, reinterpret_cast<double*>(m_p)) == 0 ? 0 : 1;
}

int CCubSpline::RebuildFromPoints()
{
    // A zero tangent leaves the direction at that node for the fit to choose. Directions preset
    // earlier are lost at every node, not just at the one that was edited.
    for (int i = 0; i < m_n; ++i) m_p[i].SetTangent(CPoint3d());
    return Rebuild();
}

// The evaluator counts nodes from 1 while this class counts from 0, hence t + 1: t = 2.5, halfway
// between nodes 2 and 3, is passed as 3.5. On failure out is left untouched.
int CCubSpline::EvaluateAt(double t, CPoint3d& out) const
{
    if (m_n < 2) return 1;
    int32_t control[7] = {1, 11, 7, m_n, 1, 30, 0};
    double param[3] = {t + 1.0, 0, 0};
    double result[3] = {0, 0, 0};
    if (INKM(result, control, param, reinterpret_cast<double*>(m_p)) != 0) return 1;
    out = CPoint3d(result[0], result[1], result[2]);
    return 0;
}

int CCubSpline::EvaluateWithTangent(double t, CPoint3d& out, CPoint3d& tangent) const
{
    if (m_n < 2) return 1;
    int32_t control[7] = {1, 12, 7, m_n, 1, 30, 0};
    double param[3] = {t + 1.0, 0, 0};
    // Point and derivative come back in one array, the point in elements 0 to 2 and the derivative
    // in 3 to 5. The derivative is not normalised; FindExtrema does that itself.
    double result[9] = {};
    if (INKM(result, control, param, reinterpret_cast<double*>(m_p)) != 0) return 1;
    out = CPoint3d(result[0], result[1], result[2]);
    tangent = CPoint3d(result[3], result[4], result[5]);
    return 0;
}

namespace {
double Component(const CPoint3d& p, int axis) { return axis == 0 ? p.x : (axis == 1 ? p.y : p.z); }
// Zero counts as positive here, so a component going from 0 to -0.2 is a change but one going from
// 0 to 0.2 is not.
bool SignChange(double a, double b) { return (a >= 0 && b < 0) || (a < 0 && b >= 0); }
}  // namespace

// Each span is first tested by the tangents at its two nodes, then at its middle, and each sign
// change found is narrowed by bisection. Results are appended to out; a failed evaluation returns
// 1 and leaves those already added.
int CCubSpline::FindExtrema(int axis, CArray<CPoint7d>* out) const
{
    if (!out || m_n <= 2) return 0;
    bool varies = false;
    // If the inner nodes stay within 0.01 of node 0 along this axis, the coordinate is treated as
    // constant and no extrema are sought.
    for (int i = 1; i + 1 < m_n && !varies; ++i)
        varies = std::fabs(Component(m_p[i], axis) - Component(m_p[0], axis)) > 0.01;
    if (!varies) return 0;
    // Extrema passes the same array for all three axes. Remembering the starting size limits the
    // duplicate test to this axis, so a point extreme in both x and y is listed twice.
    const INT_PTR first = out->GetSize();
    // Halves the step from a while the tangent component keeps its sign at
    // both ends of it.
    const auto bisect = [&](double a, double h) -> int {
        CPoint3d p, d, q, e;
        if (EvaluateWithTangent(a, p, d) != 0 || EvaluateWithTangent(a + h, q, e) != 0) return 1;
        // The step bound ends the search: starting from 1.0, 17 halvings bring h to about
        // 0.0000076. The limit of 100 is only a backstop.
        for (int k = 0; k < 100 && h > 0.00001; ++k) {
            if (EvaluateWithTangent(a, p, d) != 0) return 1;
            h /= 2;
            if (EvaluateWithTangent(a + h, q, e) != 0) return 1;
            const double c1 = Component(d, axis), c2 = Component(e, axis);
            // The same sign at both ends of the half step means the change lies in the other half,
            // so a moves forward. Otherwise a stays and the next pass halves the same stretch
            // again.
            if ((c1 > 0 && c2 > 0) || (c1 < 0 && c2 < 0)) a += h;
        }
        // An extremum on a node is met from both of its spans: once is
        // enough.
        if (out->GetSize() > first && Distance3d((*out)[out->GetSize() - 1], p) < 0.001) return 0;
        CPoint3d unit;
        unit.SetUnitDirectionLen(CPoint3d(), d);
        // The last value of the record is the node parameter here, whereas in a spline node it is
        // the arc length.
        out->Add(CPoint7d(p, unit, a));
        return 0;
    };
    for (int i = 0; i + 1 < m_n; ++i) {
        if (SignChange(Component(m_p[i].Tangent(), axis), Component(m_p[i + 1].Tangent(), axis))) {
            if (bisect(i, 1.0) != 0) return 1;
            continue;
        }
        // Equal signs at both nodes can hide two extrema in one span. With components 0.4 at the
        // start, -0.1 in the middle and 0.2 at the end, both halves are searched and each yields
        // one.
        CPoint3d p, d0, dm, d1;
        if (EvaluateWithTangent(i, p, d0) != 0 || EvaluateWithTangent(i + 0.5, p, dm) != 0 ||
            EvaluateWithTangent(i + 1, p, d1) != 0)
            return 1;
        const double c0 = Component(d0, axis), cm = Component(dm, axis), c1 = Component(d1, axis);
        // Unlike SignChange, this accepts a zero first value with either sign after it, so an
        // extremum lying exactly on a node is still found.
        const auto changes = [](double a, double b) { return (a >= 0 && b < 0) || (a <= 0 && b > 0); };
        if (changes(c0, cm) && bisect(i, 0.5) != 0) return 1;
        if (changes(c1, cm) && bisect(i + 0.5, 0.5) != 0) return 1;
    }
    return 0;
}

// Node k ends up in both parts: with 5 nodes and k = 2 the new figure gets nodes 2, 3 and 4, and
// this one keeps 0, 1 and 2. The caller owns the returned figure. Nothing here changes until the
// second part has been allocated.
CCubSpline* CCubSpline::SplitAtNode(int k)
{
    if (k < 0 || k >= m_n) {
        ErrorBox("BAD Index Point Simplify!");
        return nullptr;
    }
    if (k == 0 || k == m_n - 1) {
        CurveErrorId(368, "Нельзя разъединить по крайней точке!");
        return nullptr;
    }
    auto* second = new (std::nothrow) CCubSpline();
    if (!second || second->InitPoints(m_n - k) != 0) {
        delete second;
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    std::memcpy(second->m_p, m_p + k, sizeof(CPoint7d) * static_cast<size_t>(m_n - k));
    second->Rebuild();
    second->m_Color = m_Color;
    second->m_LineStyle = m_LineStyle;
    second->m_LineWidth = m_LineWidth;
    // Only the count shrinks; the block keeps its size until the next realloc or free.
    m_n = k + 1;
    Rebuild();
    return second;
}

CFigure** CCubSpline::SplitByContours(CContour* const* contours, int count, int& outCount)
{
    outCount = 0;
    std::unique_ptr<CLine> line(Approximate(0.01));
    if (!line) return nullptr;
    CFigure** pieces = SplitApproximationByContours(*line, contours, count, outCount);
    // The nodes are given up only when pieces were produced, so a null result leaves the spline
    // whole.
    if (pieces) FreePoints();
    return pieces;
}

void CCubSpline::ExtendBy(double distance, int atEnd)
{
    if (m_n < 2) return;
    // With two nodes the end node itself is moved, so the figure still has two nodes afterwards.
    // Tangents point towards higher t, which is why the start moves by subtraction.
    if (m_n == 2) {
        if (atEnd) m_p[1] += m_p[1].Tangent() * distance;
        else m_p[0] -= m_p[0].Tangent() * distance;
        Rebuild();
        return;
    }
    // The end node is copied by value because ResizePoints may move the array. The copy also
    // carries the end's tangent to the new node, where Rebuild takes it as a preset.
    const CPoint7d end = atEnd ? m_p[m_n - 1] : m_p[0];
    if (ResizePoints(m_n + 1) != 0) return;
    if (atEnd) {
        m_p[m_n - 1] = end;
        m_p[m_n - 1] += end.Tangent() * distance;
    } else {
        // m_n already includes the new node, so m_n - 1 is the old count: extending 4 nodes makes
        // m_n 5 and shifts 4 records. The ranges overlap, so memcpy would not do.
        std::memmove(m_p + 1, m_p, sizeof(CPoint7d) * static_cast<size_t>(m_n - 1));
        m_p[0] = end;
        m_p[0] -= end.Tangent() * distance;
    }
    Rebuild();
}

namespace {

// Inner points of each piece that must lie near its chord: a cubic piece
// meets its chord at most once inside, so a few evenly spread points see
// any bend.
constexpr int kChordChecks = 8;

double DistanceToChord(const CPoint3d& q, const CPoint3d& a, const CPoint3d& b)
{
    const CPoint3d d = b - a;
    const double len2 = d.Dot(d);
    // Chords shorter than 1e-9 count as a point, which avoids dividing by a length near zero.
    if (len2 < 1e-18) return Distance3d(q, a);
    // Clamping measures to the chord's ends when q projects beyond them: for a chord from x = 0 to
    // x = 10 and q at x = 12, u is cut from 1.2 to 1 and the distance is 2.
    const double u = std::clamp((q - a).Dot(d) / len2, 0.0, 1.0);
    return Distance3d(q, a + d * u);
}

}  // namespace

// A false result can leave the points of the spans finished so far in out.
bool CCubSpline::Sample(double tol, std::vector<CPoint3d>& out) const
{
    out.clear();
    if (m_n < 2) return false;
    // Written as a negated comparison so that a NaN tolerance also becomes 0.002.
    if (!(tol > 0.002)) tol = 0.002;
    out.push_back(m_p[0]);
    // The same points as EvaluateAt, one span's cubic kept while it is
    // sampled.
    SplineWalk walk(m_p, m_n, 1);
    for (int i = 0; i + 1 < m_n; ++i) {
        // The step halves until the curve stays within the tolerance of
        // every chord (at most 512 pieces a span). A piece is judged by
        // several inner points, not by its middle alone: an S-shaped piece
        // passes through the middle of its chord, and judged by that one
        // point it would be drawn as a straight line with a corner at
        // either end.
        int pieces = 1;
        std::vector<CPoint3d> span;
        for (;;) {
            span.assign(1, m_p[i]);
            bool fine = true;
            for (int k = 1; k <= pieces; ++k) {
                CPoint3d p;
                // The span's end is taken from the node, not evaluated, so neighbouring spans meet
                // at exactly the same point.
                if (k == pieces) p = m_p[i + 1];
                else if (walk.Point(i + static_cast<double>(k) / pieces, p) != 0) return false;
                const CPoint3d a = span.back();
                for (int j = 1; j < kChordChecks && fine; ++j) {
                    CPoint3d q;
                    // With 4 pieces, k = 2 and j = 4 the fraction is (1 + 0.5) / 4 = 0.375, the
                    // middle of the piece from 0.25 to 0.5.
                    if (walk.Point(i + (k - 1 + static_cast<double>(j) / kChordChecks) / pieces, q) != 0) return false;
                    if (DistanceToChord(q, a, p) > tol) fine = false;
                }
                span.push_back(p);
            }
            // At 512 pieces the span is accepted even if a chord is still outside the tolerance,
            // which bounds the work.
            if (fine || pieces >= 512) break;
            pieces *= 2;
        }
        // The first point of the span is already the last one in out, so it is skipped. Two spans
        // of 4 pieces give 1 + 4 + 4 = 9 points.
        out.insert(out.end(), span.begin() + 1, span.end());
    }
    return true;
}

// The caller owns the returned polyline. Comparing np() with the sample count detects a CLine that
// could not take all the points, as its constructor returns no status.
CLine* CCubSpline::Approximate(double tol)
{
    std::vector<CPoint3d> s;
    if (!Sample(tol, s) || s.size() < 2) return nullptr;
    auto* line = new (std::nothrow) CLine(s.data(), static_cast<int>(s.size()));
    if (!line || line->np() != static_cast<int>(s.size())) {
        delete line;
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    return line;
}

// Nothing is measured here: the value is the arc length stored by the last fit, so it lags behind
// points changed without a refit.
double CCubSpline::GetLength() { return m_n > 0 ? m_p[m_n - 1].s : 0.0; }

// An index out of range yields node 0, not null. The pointer leads into the node array and is
// invalid once that is resized or freed; writing through it neither refits the spline nor
// refreshes the extrema.
CPoint3d* CCubSpline::GetPoint(int index)
{
    if (m_n == 0) return nullptr;
    return (index < 0 || index >= m_n) ? &m_p[0] : &m_p[index];
}

int CCubSpline::IsClosed() { return m_n > 2 && Distance3d(m_p[0], m_p[m_n - 1]) < 0.0001; }

// The order of the three searches fixes the index of each extremum, which PickPointInView stores
// in a selection and GetPoint later looks up. A change of shape can therefore make a stored index
// mean another point.
const std::vector<CPoint7d>& CCubSpline::Extrema()
{
    if (m_ExtremaValid) return m_Extrema;
    m_Extrema.clear();
    CArray<CPoint7d> found;
    if (m_n > 2) {
        FindExtremaX(&found);
        FindExtremaY(&found);
        FindExtremaZ(&found);
    }
    for (INT_PTR i = 0; i < found.GetSize(); ++i) m_Extrema.push_back(found[i]);
    m_ExtremaValid = true;
    return m_Extrema;
}

// ---------------------------------------------------------------------------
// Storage, copies, transforms

void CCubSpline::Serialize(CArchive& ar)
{
    CContour::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_n);
        for (int i = 0; i < m_n; ++i) {
            const CPoint7d& q = m_p[i];
            ar << q.x << q.y << q.z << q.tx << q.ty << q.tz << q.s;
        }
        ar << m_Reserved;
        return;
    }
    DWORD n = 0;
    ar >> n;
    // The count is checked against the limit and what is left before
    // anything is allocated.
    if (n >= static_cast<DWORD>(kMaxNodes))
        throw CArchiveException(CArchiveException::badIndex, "Number of Point >1024");
    // At seven doubles a node, a count of 10 needs 560 bytes still unread.
    if (static_cast<ULONGLONG>(n) * sizeof(CPoint7d) > ar.BytesRemaining())
        throw CArchiveException(CArchiveException::endOfFile, "spline nodes past the end");
    if (InitPoints(static_cast<int>(n)) != 0)
        throw CArchiveException(CArchiveException::genericException, "spline nodes");
    // Tangents and lengths are taken as stored, without a refit, so a loaded spline keeps any
    // preset tangents. The order of fields must match the storing branch.
    for (int i = 0; i < m_n; ++i) {
        CPoint7d& q = m_p[i];
        ar >> q.x >> q.y >> q.z >> q.tx >> q.ty >> q.tz >> q.s;
    }
    ar >> m_Reserved;
}

CFigure* CCubSpline::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CCubSpline(*this);
    if (!copy || copy->m_n != m_n) {
        delete copy;
        CurveErrorId(323, "Проблемма с памятью!");
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

int CCubSpline::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    const auto* s = dynamic_cast<const CCubSpline*>(src);
    if (!s) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    // FreePoints zeroes m_n, and s->m_n is read after it, so copying a figure onto itself would
    // lose its nodes without this test.
    if (s == this) return 0;
    // The nodes are copied; a copy that cannot be made leaves this one.
    CPoint7d* nodes = nullptr;
    if (s->m_n > 0) {
        nodes = static_cast<CPoint7d*>(std::malloc(sizeof(CPoint7d) * static_cast<size_t>(s->m_n)));
        if (!nodes) {
            CurveErrorId(323, "Проблемма с памятью!");
            return 1;
        }
        std::memcpy(nodes, s->m_p, sizeof(CPoint7d) * static_cast<size_t>(s->m_n));
    }
    FreePoints();
    m_p = nodes;
    m_n = s->m_n;
    InvalidateExtrema();
    return 0;
}

void CCubSpline::GeometryToCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryToCS(o, X, Y, Z);
    // Extrema depend on the axes, so after a change of axes they have to be searched again, not
    // merely transformed.
    InvalidateExtrema();
    for (int i = 0; i < m_n; ++i) {
        m_p[i].ToLocalAxes(o, X, Y, Z);
        CPoint3d t = m_p[i].Tangent();
        // A tangent is a direction, so it is turned with the axes but not shifted by the origin o.
        // The lengths in s are left alone, which holds for perpendicular unit axes.
        t.DirToLocalAxes(X, Y, Z);
        m_p[i].SetTangent(t);
    }
}

void CCubSpline::GeometryFromCS(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CFigure::GeometryFromCS(o, X, Y, Z);
    InvalidateExtrema();
    for (int i = 0; i < m_n; ++i) {
        m_p[i].ToWorldAxes(o, X, Y, Z);
        CPoint3d t = m_p[i].Tangent();
        t.DirToWorldAxes(X, Y, Z);
        m_p[i].SetTangent(t);
    }
}

void CCubSpline::Move(const CPoint3d& dir, double t)
{
    CFigure::Move(dir, t);
    // A shift leaves the tangents and the extreme places as they are, so the cached points move
    // along and the cache stays valid.
    for (CPoint7d& e : m_Extrema) e += dir * t;
    for (int i = 0; i < m_n; ++i) m_p[i] += dir * t;
}

void CCubSpline::MoveTo(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d dir;
    const double d = dir.SetUnitDirectionLen(from, to);
    if (d < 1e-6) return;
    Move(dir, d);
}

void CCubSpline::Scale(const CPoint3d& c, double kx, double ky, double kz)
{
    CFigure::Scale(c, kx, ky, kz);
    InvalidateExtrema();
    for (int i = 0; i < m_n; ++i) m_p[i].ScaleAbout(c, kx, ky, kz);
    if (m_n < 2) return;
    // Unequal factors turn the tangents: doubling x alone takes direction (0.6, 0.8) to (1.2,
    // 0.8). They are then fitted afresh. An equal factor such as 2 keeps them, and only the
    // lengths need recomputing.
    if (kx != ky || ky != kz) RebuildFromPoints();
    else Rebuild();
}

void CCubSpline::MirrorLocalZ()
{
    CFigure::MirrorLocalZ();
    InvalidateExtrema();
    // Mirroring keeps all lengths, so negating z and tz is enough and no refit follows.
    for (int i = 0; i < m_n; ++i) {
        m_p[i].z = -m_p[i].z;
        m_p[i].tz = -m_p[i].tz;
    }
}

void CCubSpline::GetBoundBoxCS(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, CBoundBox& box)
{
    box = CBoundBox();
    std::vector<CPoint3d> s;
    // If sampling fails, or there is only one node, the nodes stand in for the curve. Sampled
    // points lie on the curve, so the box can fall short of the true extent by about the 0.1
    // tolerance.
    if (!Sample(0.1, s)) {
        for (int i = 0; i < m_n; ++i) s.push_back(m_p[i]);
    }
    for (const CPoint3d& p : s) box.AddPoint(X * p.x + Y * p.y + Z * p.z);
}

// Only nodes are tested, not the curve between them, and z is ignored. The corners may come in
// either order.
BOOL CCubSpline::IntersectsBox(const CPoint3d& a, const CPoint3d& b)
{
    for (int i = 0; i < m_n; ++i) {
        const CPoint3d& p = m_p[i];
        if (p.x >= std::fmin(a.x, b.x) && p.x <= std::fmax(a.x, b.x) && p.y >= std::fmin(a.y, b.y) &&
            p.y <= std::fmax(a.y, b.y))
            return TRUE;
    }
    return FALSE;
}

BOOL CCubSpline::IsInsideRect(const CPoint3d& a, const CPoint3d& b, CView3d* view)
{
    for (int i = 0; i < m_n; ++i)
        if (m_p[i].IsInViewRect3d(&a.x, &b.x, view)) return TRUE;
    return FALSE;
}

// ---------------------------------------------------------------------------
// Distances, picking, knots

double CCubSpline::DistanceXY(const CPoint3d& p)
{
    std::vector<CPoint3d> s;
    if (!Sample(0.03, s)) return NO_HIT;
    double best = NO_HIT;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        best = std::fmin(best, DistPointSegment2d(p.x, p.y, s[i].x, s[i].y, s[i + 1].x, s[i + 1].y));
    return best;
}

double CCubSpline::DistanceInView(const CPoint3d& p, CView3d* view)
{
    std::vector<CPoint3d> s;
    if (!Sample(CurvePixelSize(view), s)) return NO_HIT;
    const CViewProjection proj = CViewProjection::OfView(view);
    double best = NO_HIT;
    CPoint3d prev;
    bool havePrev = false;
    for (const CPoint3d& q : s) {
        CPoint3d w;
        if (!proj.Project(q, w)) {
            // A point that cannot be projected breaks the chain; otherwise a false segment would
            // join the points on either side of it.
            havePrev = false;
            continue;
        }
        if (havePrev) best = std::fmin(best, DistPointSegment2d(p.x, p.y, prev.x, prev.y, w.x, w.y));
        prev = w;
        havePrev = true;
    }
    return best;
}

double CCubSpline::PickPoint(const CPoint3d& p, CSelectPrim* prim)
{
    if (!prim || m_n == 0) return NO_HIT;
    double best = NO_HIT;
    int index = 0;
    for (int i = 0; i < m_n; ++i) {
        // The end nodes can be picked at any time, inner ones only if the last drawing showed the
        // knots.
        if (!m_KnotsShown && i != 0 && i != m_n - 1) continue;
        const double d = Distance2d(p.x, p.y, m_p[i].x, m_p[i].y);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    prim->SetFigure(this);
    prim->Kind = 30;
    prim->Index = index;
    return best;
}

double CCubSpline::PickPointInView(const CPoint3d& p, CView3d* view, CSelectPrim* prim)
{
    if (!prim || m_n == 0) return NO_HIT;
    const bool all = CurveShowKnots(view);
    const CViewProjection proj = CViewProjection::OfView(view);
    double best = NO_HIT;
    int index = 0;
    for (int i = 0; i < m_n; ++i) {
        if (!all && i != 0 && i != m_n - 1) continue;
        CPoint3d w;
        if (!proj.Project(m_p[i], w)) continue;
        const double d = std::hypot(p.x - w.x, p.y - w.y);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    // The selection is filled in even when nothing was close, so the caller has to judge by the
    // returned distance.
    prim->SetFigure(this);
    prim->Kind = 30;
    prim->Index = index;
    if (all) {
        const std::vector<CPoint7d>& extrema = Extrema();
        for (size_t i = 0; i < extrema.size(); ++i) {
            CPoint3d w;
            if (!proj.Project(extrema[i], w)) continue;
            const double d = std::hypot(p.x - w.x, p.y - w.y);
            // The strict comparison lets a knot win over an extremum at the same distance. Kind 1
            // marks an index into Extrema, kind 30 one into the nodes.
            if (d < best) {
                best = d;
                prim->Kind = 1;
                prim->Index = static_cast<int>(i);
            }
        }
    }
    return best;
}

int CCubSpline::GetPoint(const CSelectPrim* prim, CPoint3d& out)
{
    if (!prim || prim->Index < 0) return 1;
    if (prim->Kind == 30) {
        if (prim->Index >= m_n) return 1;
        out = m_p[prim->Index];
        return 0;
    }
    const std::vector<CPoint7d>& extrema = Extrema();
    if (prim->Index >= static_cast<int>(extrema.size())) return 1;
    out = extrema[prim->Index];
    return 0;
}

void CCubSpline::CollectKnotsInRect(const CPoint3d& a, const CPoint3d& b, CView3d* view, CArray<CSelectPrim>* out)
{
    if (!out) return;
    for (int i = 0; i < m_n; ++i) {
        if (!m_p[i].IsInViewRect3d(&a.x, &b.x, view)) continue;
        CSelectPrim knot(this);
        knot.Kind = 30;
        knot.Index = i;
        bool known = false;
        for (INT_PTR k = 0; k < out->GetSize() && !known; ++k) known = (*out)[k] == knot;
        if (!known) out->Add(knot);
    }
}

int CCubSpline::MoveKnot(const CSelectPrim* prim, const CPoint3d& p, CView3d*)
{
    if (!prim) return 1;
    // Other kinds are extrema, which follow from the shape and cannot be dragged; the refusal is
    // shown in the status line and still returns 0.
    if (prim->Kind != 30) {
        SetStatusText("Knot Only!");
        return 0;
    }
    if (prim->Index < 0 || prim->Index >= m_n) {
        ErrorBox("ip>=m_n!");
        return 1;
    }
    // The cast assigns only the x, y, z part of the record; the tangent and length are renewed by
    // the refit.
    static_cast<CPoint3d&>(m_p[prim->Index]) = p;
    return RebuildFromPoints();
}

// ---------------------------------------------------------------------------
// Drawing

void CCubSpline::Draw3D(CView3d* view)
{
    if (m_n < 2 || !CurveIsLinePass()) return;
    std::vector<CPoint3d> s;
    Sample(CurvePixelSize(view), s);
    SetGLColour((m_Flags & FIG_HIGHLIGHTED) ? g_HighlightColor : m_Color);
    // A style of -1 stands for a solid line; other values are used directly as the 16-bit stipple
    // pattern.
    if (m_LineStyle != -1) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(LineTypeStippleFactor(static_cast<WORD>(m_LineStyle)), static_cast<GLushort>(m_LineStyle));
    }
    glLineWidth(static_cast<float>(m_LineWidth) + 1.0f);
    // With lighting on, OpenGL would take the colour from the material and light settings instead
    // of glColor. It is switched on again at the end, along with resetting width and stipple, for
    // whatever is drawn next.
    glDisable(GL_LIGHTING);
    glBegin(GL_LINE_STRIP);
    for (const CPoint3d& q : s) glVertex3d(q.x, q.y, q.z);
    glEnd();
    m_KnotsShown = CurveShowKnots(view);
    if (m_KnotsShown)
        for (int i = 0; i < m_n; ++i)
            CurveDrawPoint(view, m_p[i], i == 0 ? 0x0000FF : (i == m_n - 1 ? 0x00FF00 : kKnotColor), 3.0f);
    if (m_KnotsShown)
        for (const CPoint7d& e : Extrema()) CurveDrawPoint(view, e, 0xFFFF00, 2.0f);
    glEnable(GL_LIGHTING);
    glLineWidth(1.0f);
    glDisable(GL_LINE_STIPPLE);
}

void CCubSpline::Draw2D(CView2d* view, CDC* dc, double x0, double y0, double k, double)
{
    const std::unique_ptr<CDrawDC> device = CurveOpenDC(dc);
    if (!device || m_n < 2) return;
    std::vector<CPoint3d> s;
    Sample(0.1, s);
    COLORREF colour = m_Color;
    // The highlight is the complement of the colour, masked to 24 bits: 0xB066E5 becomes 0x4F991A.
    if (m_Flags & FIG_HIGHLIGHTED) colour = ~colour & 0xFFFFFF;
    const int pen = device->SelectPen(m_LineStyle, m_LineWidth, colour);
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        // The offset is added before scaling: x = 10 with x0 = 5 and k = 2 lands at 30.
        device->MoveTo(TruncToDevice((s[i].x + x0) * k), TruncToDevice((s[i].y + y0) * k));
        device->LineTo(TruncToDevice((s[i + 1].x + x0) * k), TruncToDevice((s[i + 1].y + y0) * k));
    }
    device->RestorePen(pen);
    m_KnotsShown = CurveDrawKnots2D(view);
    if (!m_KnotsShown) return;
    const double limit = GetLength() / 10.0;
    for (int i = 0; i < m_n; ++i) CurveDrawKnot2D(view, device.get(), m_p[i], x0, y0, k, limit, m_Color, 0);
}

// ---------------------------------------------------------------------------
// Descriptions and DXF

void CCubSpline::WriteInfo(CString, std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "%s.\n", LoadResString(IDS_SPLINE).GetString());
    CFigure::WriteInfo("", file);
    for (int i = 0; i < m_n; ++i) std::fprintf(file, "%d %10.4lf  %10.4lf %10.4lf\n", i, m_p[i].x, m_p[i].y, m_p[i].z);
}

void CCubSpline::WriteHeader(std::FILE* file)
{
    if (!file) return;
    std::fprintf(file, "%s.\n", LoadResString(IDS_SPLINE).GetString());
    CFigure::WriteHeader(file);
    std::fprintf(file, "%s=%d\n", LoadResString(IDS_COUNT).GetString(), m_n);
    std::fprintf(file, "%s= %5.2f\n", LoadResString(IDS_LENGTH).GetString(), GetLength());
    CBoundBox box;
    GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), box);
    const CString extent = LoadResString(IDS_EXTENT);
    std::fprintf(file, "%s X= %5.2f\n", extent.GetString(), box.XMax - box.XMin);
    std::fprintf(file, "%s Y= %5.2f\n", extent.GetString(), box.YMax - box.YMin);
}

int CCubSpline::WriteDXFText(std::string& out)
{
    // A hidden or empty figure counts as success with no text, and WriteDXF then writes nothing.
    if (IsHidden() || m_n < 2) return 0;
    std::unique_ptr<CLine> line(Approximate(CurveModelTolerance()));
    if (!line) {
        CurveErrorId(323, "Проблемма с памятью!");
        return 1;
    }
    return line->WriteDXF(out, static_cast<int>(m_Layer), LineTypeName(static_cast<WORD>(m_LineStyle)), m_LineWidth);
}

int CCubSpline::WriteDXF(CDxfFile* file)
{
    if (!file) return 1;
    std::string text;
    if (WriteDXFText(text)) return 1;
    if (!text.empty()) CurveWriteDxf(file, text.c_str());
    return 0;
}
