/*
 * Holds a circular arc as centre, start and end, and works out radius, plane and sweep from these
 * points whenever they are needed. The sweep comes from an arc cosine, so it never exceeds half a
 * turn. Tessellate supplies the sample points behind drawing, length and distance, while picks and
 * intersections work with points of the full circle and let IsInSweep drop those off the arc.
 * MakeArc and MakeSpline turn the arc into separate segment objects that the caller owns.
 */
#include "curves/figures/fillet.h"

#include "curves/figures/curveview.h"
#include "curves/pointlist/draftprojection.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkgeom.h"
#include "curves/segments/linkline.h"
#include "geometry/line2p.h"
#include "geometry/systemcoord.h"
#include "geometry/geomfunc.h"
#include "platform/archive.h"
#include "platform/messages.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <cmath>
#include <vector>

namespace {

// A length that cannot be divided by gives the zero vector, which keeps the division out of later
// dot products and arc cosines.
CPoint3d UnitOrZero(const CPoint3d& v)
{
    const double len = v.Length();
    return IsUsableLength(len) ? v * (1.0 / len) : CPoint3d();
}

double PlanDistance(const CPoint3d& a, const CPoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Smallest plan distance from p to the chords of the samples; 1e15 below 2.
double PlanDistanceToChords(const CPoint3d* pts, int n, const CPoint3d& p)
{
    double best = 1e15;
    for (int i = 0; i + 1 < n; ++i)
        best = std::min(best, DistPointSegment2d(p.x, p.y, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y));
    return best;
}

}  // namespace

// Fields must be read in the order they were written. The segment number goes through an unsigned
// WORD and is cast back to short, so -1 is stored as 65535 and returns as -1. The radius text is
// stored, but the radius itself always follows from the points.
void CFillet::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(m_Segment) << static_cast<DWORD>(m_Point);
        ar << m_Center << m_Start << m_End;
        ar << m_RadiusText;
        return;
    }
    WORD segment = 0;
    DWORD point = 0;
    ar >> segment >> point;
    ar >> m_Center >> m_Start >> m_End;
    ar >> m_RadiusText;
    m_Segment = static_cast<short>(segment);
    m_Point = static_cast<int>(point);
    // The colour flag is not in the archive, so a loaded arc starts with its normal colour.
    m_NormalColor = 1;
}

CArchive& operator<<(CArchive& ar, const CFillet& fillet)
{
    // Serialize serves both directions and is not const, so a const arc is stored through a copy.
    CFillet copy(fillet);
    copy.Serialize(ar);
    return ar;
}

CArchive& operator>>(CArchive& ar, CFillet& fillet)
{
    fillet.Serialize(ar);
    return ar;
}

void CFillet::Move(const CPoint3d& dir, double dist)
{
    // dir is not normalised: with a dir of length 2 and dist 3 the arc moves by 6.
    const CPoint3d d = dir * dist;
    m_Center += d;
    m_Start += d;
    m_End += d;
}

void CFillet::ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    m_Center.ToWorldAxes(o, X, Y, Z);
    m_Start.ToWorldAxes(o, X, Y, Z);
    m_End.ToWorldAxes(o, X, Y, Z);
}

void CFillet::ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    m_Center.ToLocalAxes(o, X, Y, Z);
    m_Start.ToLocalAxes(o, X, Y, Z);
    m_End.ToLocalAxes(o, X, Y, Z);
}

void CFillet::ScaleAbout(const CPoint3d& c, double kx, double ky, double kz)
{
    m_Center.ScaleAbout(c, kx, ky, kz);
    m_Start.ScaleAbout(c, kx, ky, kz);
    m_End.ScaleAbout(c, kx, ky, kz);
}

void CFillet::ToWorldCS(const CSystemCoord& cs) { ToWorldAxes(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }
void CFillet::ToLocalCS(const CSystemCoord& cs) { ToLocalAxes(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

// Measured to the start only. The end must be equally far from the centre for the arc to pass
// through it.
double CFillet::GetRadius() const { return (m_Start - m_Center).Length(); }

// Builds axes with X towards the start and Z normal to the arc, so the sweep runs from X towards Y
// and the end has a positive local y. Start (1,0,0) and end (0,1,0) about the origin give Y =
// (0,1,0) and Z = (0,0,1). When both lie on one line through the centre the cross product
// vanishes, no plane is defined, and the result is false.
bool CFillet::Frame(CPoint3d& X, CPoint3d& Y, CPoint3d& Z) const
{
    const CPoint3d s = m_Start - m_Center;
    const CPoint3d e = m_End - m_Center;
    const CPoint3d n = s.Cross(e);
    if (!IsUsableLength(s.Length()) || !IsUsableLength(e.Length()) || !IsUsableLength(n.Length())) return false;
    X = s * (1.0 / s.Length());
    Z = n * (1.0 / n.Length());
    Y = Z.Cross(X);
    return true;
}

// Tests direction only; neither the distance from the centre nor the height off the arc's plane is
// compared, so callers pass points already known to be on the circle.
int CFillet::IsInSweep(const CPoint3d& p) const
{
    CPoint3d X, Y, Z;
    if (!Frame(X, Y, Z)) return 0;
    CPoint3d lp = p, le = m_End;
    lp.ToLocalAxes(m_Center, X, Y, Z);
    le.ToLocalAxes(m_Center, X, Y, Z);
    const double aEnd = std::acos(std::clamp(UnitOrZero(le).x, -1.0, 1.0));
    const double aP = std::acos(std::clamp(UnitOrZero(lp).x, -1.0, 1.0));
    // The arc cosine gives 45 degrees for directions at both +45 and -45, so the sign of the local
    // y must rule out the far side.
    if (lp.y < -1e-6) return 0;
    return (std::fabs(aP - aEnd) < 1e-6 || aP <= aEnd) ? 1 : 0;
}

// Writes n + 1 points from start to end and returns their number; the buffer must hold up to 1000.
// A radius below the tolerance gives 0 points.
int CFillet::Tessellate(double tol, CPoint3d* buffer) const
{
    if (!buffer) return 0;
    const double R = GetRadius();
    if (!(R >= tol)) return 0;
    const CPoint3d u1 = UnitOrZero(m_Start - m_Center);
    const CPoint3d u2 = UnitOrZero(m_End - m_Center);
    const double angle = std::acos(std::clamp(u1.Dot(u2), -1.0, 1.0));
    // A chord spanning twice this angle bulges by tol from the arc. For R = 10, tol = 0.1 and a
    // quarter turn, half is about 0.1415, 1.5708 / 0.2831 is about 5.55, and 6 chords or 7 points
    // result.
    const double half = std::acos(std::clamp(1.0 - tol / R, -1.0, 1.0));
    // A chord tolerance of 0 (or a ratio that is not a number) asks for the
    // finest sampling the buffer allows.
    double steps = half > 0 ? std::ceil(angle / (2 * half)) : 999.0;
    // The negated test also catches a step count that is not a number, which must not reach the
    // cast.
    if (!(steps <= 999.0)) steps = 999.0;
    const int n = std::max(3, static_cast<int>(steps));
    const double step = angle / n;
    const CPoint3d axis = u1.Cross(u2);
    const bool degenerate = !IsUsableLength(axis.Length());
    const CPoint3d far = m_Center + UnitOrZero(axis) * 100.0;
    for (int i = 0; i <= n; ++i) {
        // Each sample is turned from the start afresh, so rounding does not build up along the
        // arc.
        buffer[i] = m_Start;
        if (!degenerate) buffer[i].RotateAboutLine(m_Center, far, i * step);
    }
    return n + 1;
}

// The caller owns the returned line; null means that the radius is below the tolerance.
CLine* CFillet::ToPolyline(double tol) const
{
    std::vector<CPoint3d> pts(kMaxSamples);
    const int n = Tessellate(tol, pts.data());
    if (n <= 0) return nullptr;
    return new CLine(pts.data(), n);
}

double CFillet::GetLength() const
{
    CPoint3d pts[kMaxSamples];
    // Chords cut inside the arc, so the sum falls slightly short of the true length; a radius
    // below 0.01 gives 0.
    const int n = Tessellate(0.01, pts);
    double length = 0;
    for (int i = 0; i + 1 < n; ++i) length += Distance3d(pts[i], pts[i + 1]);
    return length;
}

void CFillet::QuadrantPoints(CPoint3d out[4]) const
{
    // World-axis quadrants lie on the circle only when the arc is flat at z = 0. Otherwise four
    // copies of the centre keep the array filled.
    if (std::fabs(m_Center.z) > 0.01 || std::fabs(m_Start.z) > 0.01 || std::fabs(m_End.z) > 0.01) {
        for (int i = 0; i < 4; ++i) out[i] = m_Center;
        return;
    }
    const double R = GetRadius();
    out[0] = m_Center + CPoint3d(0, R, 0);
    out[1] = m_Center + CPoint3d(R, 0, 0);
    out[2] = m_Center - CPoint3d(0, R, 0);
    out[3] = m_Center - CPoint3d(R, 0, 0);
}

int CFillet::GetPoint(const CSelectPrim* prim, CPoint3d& out) const
{
    // A null prim becomes index -1 and takes the same refusal as an index out of range, with out
    // left untouched.
    const int index = prim ? prim->Index : -1;
    if (index < 0 || index > 6) {
        ErrorBox("Bad index of Point!");
        return 1;
    }
    if (index == 0) out = m_Center;
    else if (index == 1) out = m_Start;
    else if (index == 2) out = m_End;
    else {
        // Characteristic points 3..6 are world-axis quadrants whatever the
        // arc's plane (the plan picking offers them too).
        const double R = GetRadius();
        const CPoint3d q[4] = {m_Center + CPoint3d(0, R, 0), m_Center + CPoint3d(R, 0, 0),
                               m_Center - CPoint3d(0, R, 0), m_Center - CPoint3d(R, 0, 0)};
        out = q[index - 3];
    }
    return 0;
}

double CFillet::PickPointScreen(const CPoint3d& cursor, const CViewProjection& view, int& index) const
{
    CPoint3d quadrant[4];
    QuadrantPoints(quadrant);
    const CPoint3d candidates[7] = {m_Center, m_Start, m_End, quadrant[0], quadrant[1], quadrant[2], quadrant[3]};
    double best = 1e15;
    for (int i = 0; i < 7; ++i) {
        // Centre, start and end are always offered, while quadrants must lie on the arc.
        if (i >= 3 && !IsInSweep(candidates[i])) continue;
        CPoint3d w;
        if (!view.Project(candidates[i], w)) continue;
        const double d = PlanDistance(w, cursor);
        // The strict comparison lets the lower index win a tie, so the centre beats any quadrant
        // that is a copy of it. If nothing projects, index is not written and 1e15 is returned.
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return best;
}

double CFillet::PickPoint2D(const CPoint3d& p, int& index) const
{
    const double R = GetRadius();
    const CPoint3d candidates[7] = {m_Center, m_Start, m_End, m_Center + CPoint3d(0, R, 0),
                                    m_Center + CPoint3d(R, 0, 0), m_Center - CPoint3d(0, R, 0),
                                    m_Center - CPoint3d(R, 0, 0)};
    double best = 1e15;
    for (int i = 0; i < 7; ++i) {
        if (i >= 3 && !IsInSweep(candidates[i])) continue;
        const double d = PlanDistance(candidates[i], p);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return best;
}

double CFillet::ScreenDistance(const CPoint3d& cursor, const CViewProjection& view, double chord) const
{
    CPoint3d pts[kMaxSamples];
    const int n = Tessellate(chord, pts);
    CPoint3d win[kMaxSamples];
    int m = 0;
    // Points that do not project are left out and the next one takes their slot, so win stays
    // packed for the chord search.
    for (int i = 0; i < n; ++i)
        if (view.Project(pts[i], win[m])) ++m;
    return PlanDistanceToChords(win, m, cursor);
}

double CFillet::Distance2D(const CPoint3d& p) const
{
    CPoint3d pts[kMaxSamples];
    const int n = Tessellate(0.03, pts);
    return PlanDistanceToChords(pts, n, p);
}

double CFillet::PickPointPlaced(const CPoint3d& cursor, const CDraftProjection& place, int& index) const
{
    const CPoint3d candidates[3] = {m_Center, m_Start, m_End};
    double best = 1e15;
    for (int i = 0; i < 3; ++i) {
        const double d = PlanDistance(place.Place(candidates[i]), cursor);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return best;
}

double CFillet::DistancePlaced(const CPoint3d& cursor, const CDraftProjection& place) const
{
    CPoint3d pts[kMaxSamples];
    const int n = Tessellate(0.03, pts);
    // Sampling happens in model units before placing, so the 0.03 tolerance does not follow the
    // drawing's scale.
    for (int i = 0; i < n; ++i) pts[i] = place.Place(pts[i]);
    return PlanDistanceToChords(pts, n, cursor);
}

void CFillet::DrawGL(CView3d* view, COLORREF colour) const
{
    // A fifth of a pixel is the finest bulge worth drawing. Arcs no larger than that are skipped,
    // knots included, and the model tolerance sets a lower limit for the sampling.
    const double tView = CurvePixelSize(view) / 5.0;
    if (GetRadius() <= tView) return;
    CPoint3d pts[kMaxSamples];
    const int n = Tessellate(std::max(tView, CurveModelTolerance()), pts);
    // Inverting the bits gives the complementary colour, black becoming white; the extra high byte
    // is ignored by the three colour macros.
    const COLORREF c = m_NormalColor ? colour : ~colour;
    glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c));
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i) glVertex3d(pts[i].x, pts[i].y, pts[i].z);
    glEnd();
    if (!CurveShowKnots(view)) return;
    CurveDrawPoint(view, m_Start, 0x00FF00, 2.0f);
    CurveDrawPoint(view, m_End, kKnotColor, 2.0f);
    CurveDrawPoint(view, m_Center, 0x0000FF, 2.0f);
    CPoint3d quadrant[4];
    QuadrantPoints(quadrant);
    for (const CPoint3d& q : quadrant)
        if (IsInSweep(q)) CurveDrawPoint(view, q, kKnotColor, 2.0f);
}

void CFillet::DrawGDI(CDrawDC* dc, double dx, double dy, double scale) const
{
    if (!dc || GetRadius() <= 0.1) return;
    CPoint3d pts[kMaxSamples];
    const int n = Tessellate(std::max(CurveModelTolerance(), 0.1), pts);
    for (int i = 0; i + 1 < n; ++i) {
        // The shift is added before scaling, so dx and dy are in model units: x = 5, dx = 10 and
        // scale 2 give 30.
        dc->MoveTo(TruncToDevice(scale * (dx + pts[i].x)), TruncToDevice(scale * (dy + pts[i].y)));
        dc->LineTo(TruncToDevice(scale * (dx + pts[i + 1].x)), TruncToDevice(scale * (dy + pts[i + 1].y)));
    }
}

int CFillet::GetMidPoint(CPoint3d& out) const
{
    std::unique_ptr<CLine> line(ToPolyline(0.01));
    if (!line) return 1;
    out = line->GetMidPoint();
    return 0;
}

// ---- Plan intersections ----------------------------------------------------------

namespace {

// Keeps the crossings that lie on the arc (tested at the arc's height) and
// writes them with z = 0; the number kept.
int KeepInSweep(const CFillet& f, const CFillet* other, const CPoint3d* found, int n, CPoint3d* out)
{
    int kept = 0;
    for (int i = 0; i < n && i < 2; ++i) {
        // The crossings were found in plan, while IsInSweep works in space, so each point is
        // lifted to the arc's own height before the test. A second arc gets its own height in the
        // same way.
        if (!f.IsInSweep(CPoint3d(found[i].x, found[i].y, f.m_Center.z))) continue;
        if (other && !other->IsInSweep(CPoint3d(found[i].x, found[i].y, other->m_Center.z))) continue;
        out[kept++] = CPoint3d(found[i].x, found[i].y, 0.0);
    }
    return kept;
}

bool ReserveTwo(CPoint3d** buffer)
{
    if (!buffer) return false;
    // The caller's pointer must be null or come from the malloc family, since realloc may move the
    // block. If it fails, the old block stays valid and still belongs to the caller.
    void* q = std::realloc(*buffer, sizeof(CPoint3d) * 2);
    if (!q) {
        ErrorBoxId(323);
        return false;
    }
    *buffer = static_cast<CPoint3d*>(q);
    return true;
}

}  // namespace

int CFillet::IntersectSegment2D(const LINE_2P& line, CPoint3d** buffer) const
{
    // The buffer is grown before any crossing is looked for, so it is allocated even when the
    // count returned is 0.
    if (!ReserveTwo(buffer)) return 0;
    CPoint3d x[2];
    const int n = CircleCrossLine(m_Center, GetRadius(), line, x[0], x[1]);
    return KeepInSweep(*this, nullptr, x, n, *buffer);
}

int CFillet::IntersectSegment(const CPoint3d& a, const CPoint3d& b, CPoint3d** buffer) const
{
    LINE_2P line;
    if (line.Set(a, b) != 0) {
        // A line of no length crosses nothing; the buffer still grows.
        if (!ReserveTwo(buffer)) return 0;
        return 0;
    }
    return IntersectSegment2D(line, buffer);
}

int CFillet::IntersectPolyline(const CLine& polyline, CPoint3d** buffer) const
{
    if (!ReserveTwo(buffer)) return 0;
    CPoint3d found[2];
    int n = 0;
    for (int i = 0; i + 1 < polyline.np() && n < 2; ++i) {
        LINE_2P seg;
        // A piece with two equal vertices has no direction and is passed over.
        if (seg.Set(polyline.m_Points[i], polyline.m_Points[i + 1]) != 0) continue;
        CPoint3d x[2];
        const int k = CircleCrossSegment(m_Center, GetRadius(), seg, x[0], x[1]);
        for (int j = 0; j < k && n < 2; ++j) found[n++] = x[j];
    }
    return KeepInSweep(*this, nullptr, found, n, *buffer);
}

int CFillet::IntersectCircle(const CPoint3d& centre, double radius, CPoint3d out[2]) const
{
    CPoint3d x[2];
    const int n = CircleCrossCircle(m_Center, GetRadius(), centre, radius, x[0], x[1]);
    return KeepInSweep(*this, nullptr, x, n, out);
}

int CFillet::IntersectFillet(const CFillet& other, CPoint3d out[2]) const
{
    CPoint3d x[2];
    const int n = CircleCrossCircle(m_Center, GetRadius(), other.m_Center, other.GetRadius(), x[0], x[1]);
    // Both circles are complete at this point, so a crossing must pass the sweep test of both
    // arcs.
    return KeepInSweep(*this, &other, x, n, out);
}

// ---- Segments ------------------------------------------------------------------------

namespace {

// Creates a segment from its registered class name, which needs no header of the concrete class
// here. An unknown name gives null, and an object of another kind is deleted rather than leaked.
CLinkLine* NewSegment(const char* className)
{
    const CRuntimeClass* cls = CRuntimeClass::FromName(className);
    if (!cls) return nullptr;
    CObject* obj = cls->CreateObject();
    CLinkLine* link = DynamicDowncast<CLinkLine>(obj);
    if (!link) delete obj;
    return link;
}

}  // namespace

CLinkLine* CFillet::MakeArc() const
{
    if (!IsUsableLength(GetRadius())) {
        ErrorBox("Bad FILLET!\nR==0");
        return nullptr;
    }
    CLinkLine* arc = NewSegment("CArc");
    if (!arc) return nullptr;
    if (arc->Init(3) != 0) {
        delete arc;
        return nullptr;
    }
    // The order start, centre, end differs from the centre-first order used by the pick indices.
    arc->AssignPoint(0, m_Start);
    arc->AssignPoint(1, m_Center);
    arc->AssignPoint(2, m_End);
    arc->Rebuild();
    return arc;
}

int CFillet::CubSplineSpanCount(double radius, double angle)
{
    // c is the cosine of the angle at which the arc drops 2 units from its tangent. A radius of
    // 100 gives 0.98 and about 0.2003 radians, so a quarter turn yields 7.84, cut to 7 spans.
    const double c = radius > 0 ? (radius - 2.0) / radius : -2.0;
    // Radii below 1 fall under -1, and very large ones can round to exactly 1, where the division
    // would be by zero; both take the minimum of 2.
    if (!(c >= -1.0 && c < 1.0)) return 2;
    const double steps = std::fabs(angle / std::acos(c));
    if (!std::isfinite(steps)) return 2;
    // The upper limit is applied before the cast as well, since a huge double does not fit an int.
    return std::clamp(static_cast<int>(std::min(steps, 1023.0)), 2, 1023);
}

CLinkLine* CFillet::MakeSpline() const
{
    const double R = GetRadius();
    if (!IsUsableLength(R)) {
        ErrorBox("Bad FILLET!\nR==0");
        return nullptr;
    }
    const double angle = SafeAcos(UnitOrZero(m_Start - m_Center).Dot(UnitOrZero(m_End - m_Center)));
    // A chord height of R / 25: one node about every 16 degrees.
    // A sweep that is not a number (from points that are not) gives the
    // fewest nodes rather than an undefined count.
    const double steps = angle / SafeAcos(24.0 / 25.0);
    // A quarter turn gives 1.5708 / 0.2838, about 5.5, so 5 spans and 6 nodes.
    const int n = std::isfinite(steps) ? std::clamp(static_cast<int>(steps), 2, 1023) : 2;
    CPoint3d X, Y, Z;
    // The nodes are laid out in the arc's own axes, so an arc without a defined plane cannot
    // become a spline.
    if (!Frame(X, Y, Z)) {
        ErrorBox("Bad Point FILLET!\n");
        return nullptr;
    }
    CLinkLine* spline = NewSegment("CSpline");
    if (!spline) return nullptr;
    if (spline->Init(n + 1) != 0) {
        delete spline;
        return nullptr;
    }
    for (int i = 0; i <= n; ++i) {
        // i runs to n inclusive, so the first node falls on the start and the last on the end
        // direction.
        const double a = angle * i / n;
        CPoint3d p(R * std::cos(a), R * std::sin(a), 0.0);
        p.ToWorldAxes(m_Center, X, Y, Z);
        spline->AssignPoint(i, p);
    }
    // After this the spline runs from the arc's end to its start, opposite to the point order
    // given in MakeArc.
    spline->Reverse();
    if (spline->Rebuild() != 0) {
        delete spline;
        return nullptr;
    }
    return spline;
}
