/*
 * Implements a cubic Bezier segment of a chain of links: two end points, P0 and P3, and two
 * handles, P1 and P2. Evaluation copies the control points out and passes them to the Bezier
 * arithmetic. Length, crossings, distance and 2D drawing go through a temporary polyline instead,
 * cut to the range left over by fillets. Edits move handles along with their ends and pass a moved
 * end on to the neighbouring link. Fillets with arcs and other Beziers offset spline copies of the
 * whole curve, and a successful fillet sets the flags that later trim the polyline.
 */
#include "curves/segments/bezier.h"

#include "curves/figures/curveview.h"
#include "curves/pointlist/line.h"
#include "curves/segments/arc.h"
#include "curves/segments/arcmath.h"
#include "curves/segments/beziermath.h"
#include "curves/segments/curve_fillet.h"
#include "curves/figures/fillet.h"
#include "curves/segments/segbuffer.h"
#include "curves/segments/spline.h"
#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/plane.h"
#include "geometry/report.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

IMPLEMENT_SERIAL(CBezierSpline, CLinkLine, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr UINT kStrImpossible = 363;  // "Невозможная геометрия"
// COLORREF keeps red in the lowest byte, so red is 0x8D here and blue 0xE1.
constexpr COLORREF kHandleColor = 0xE19D8D;

// A null file is ignored, and the terminating zero is not written.
void WriteText(CFile* file, const char* text)
{
    if (file) file->Write(text, static_cast<UINT>(std::strlen(text)));
}

// A vector too short to normalise gives a default point instead of a division by a tiny length.
CPoint3d UnitOr0(const CPoint3d& v)
{
    const double len = v.Length();
    return IsUsableLength(len) ? v * (1.0 / len) : CPoint3d();
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------

CBezierSpline::CBezierSpline() { Init(4); }

// The points are assigned only if Init has set up room for four of them.
CBezierSpline::CBezierSpline(const CPoint3d& p0, const CPoint3d& p1, const CPoint3d& p2, const CPoint3d& p3)
{
    if (Init(4) != 0) return;
    AssignPoint(0, p0);
    AssignPoint(1, p1);
    AssignPoint(2, p2);
    AssignPoint(3, p3);
}

CBezierSpline::CBezierSpline(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
    : CBezierSpline(CPoint3d(x1, y1, 0), CPoint3d(x2, y2, 0), CPoint3d(x3, y3, 0), CPoint3d(x4, y4, 0))
{
}

CBezierSpline::CBezierSpline(const CBezierSpline& other) : CLinkLine(other) {}

void CBezierSpline::Serialize(CArchive& ar)
{
    // The base class goes first, since loading has to fill m_num before the count can be checked.
    CLinkLine::Serialize(ar);
    // Four control points make a Bezier segment; any other count does not.
    if (!ar.IsStoring() && m_num != 4)
        throw CArchiveException(CArchiveException::badIndex, "Bezier segment without four points");
}

// The caller owns the copy. A failed allocation is reported and gives null.
CLinkLine* CBezierSpline::Clone() const
{
    CBezierSpline* copy = new (std::nothrow) CBezierSpline(*this);
    if (!copy) GeoErrorId(kGeoStrNoMemory);
    return copy;
}

int CBezierSpline::GetType() const { return LINK_BEZIER; }
// The segment is a Bezier already, so the conversion is a copy, which the caller owns like any
// converted link.
CLinkLine* CBezierSpline::ToBezier() const { return Clone(); }
int CBezierSpline::IsStraight() const { return 0; }

// P must have room for four points, and the segment must hold four, since m_num is not looked at
// here.
void CBezierSpline::Controls(CPoint3d* P) const
{
    for (int i = 0; i < 4; ++i) P[i] = PointXYZ(i);
}

// Records hold x and y a second time as s and t. Call this after the last change of a point, or
// the two pairs drift apart.
void CBezierSpline::RefreshPlaneCopies()
{
    for (int i = 0; i < m_num; ++i) {
        m_points[i].s = m_points[i].x;
        m_points[i].t = m_points[i].y;
    }
}

// ---- Evaluation -----------------------------------------------------------------------------

int CBezierSpline::PointAtFraction(double t, CPoint3d& out) const
{
    // On failure out is left as it was. t is the curve parameter, not a share of the length, and
    // is not clamped here.
    if (m_num < 4) return 1;
    CPoint3d P[4];
    Controls(P);
    out = BezierPoint(P, t);
    return 0;
}

int CBezierSpline::EvaluateAt(double u, CPoint3d& out) const { return PointAtFraction(u, out); }

void CBezierSpline::PointAndTangent(double t, CPoint3d& point, CPoint3d& tangent) const
{
    CPoint3d P[4];
    Controls(P);
    BezierPointAndTangent(P, t, point, tangent);
}

double CBezierSpline::RefineParam(const CPoint3d& q, double w, double b) const
{
    CPoint3d P[4];
    Controls(P);
    return BezierRefineParam(P, q, w, b);
}

// The point need not lie on the curve: the fillet methods pass the centre of the fillet circle to
// get the touching point beside it.
double CBezierSpline::ParamOfPoint(const CPoint3d& p) const
{
    CPoint3d P[4];
    Controls(P);
    return BezierParamOfPoint(P, p);
}

// Trimming leaves the control points alone. It exists only as the two fillet flags plus the end
// points kept by the owner, which are turned back into parameters here. Without an owner the range
// is the whole curve, whatever the flags say.
void CBezierSpline::TrimmedRange(double& t0, double& t1) const
{
    t0 = 0;
    t1 = 1;
    if (!m_owner) return;
    if (m_fillet1) t0 = ParamOfPoint(m_owner->GetLinkStartPoint(this));
    if (m_fillet2) t1 = ParamOfPoint(m_owner->GetLinkEndPoint(this));
}

void CBezierSpline::SampleTrimmed(double start, double smallest, double tol, std::vector<CPoint3d>& out) const
{
    if (m_num < 4) return;
    CPoint3d P[4];
    Controls(P);
    // The step is worked out from the whole curve, even when only a trimmed part is sampled.
    const double s = BezierParamStep(P, start, smallest, tol);
    double t0 = 0, t1 = 1;
    TrimmedRange(t0, t1);
    BezierSampleRange(P, t0, t1, s, out);
    // Puts the end of a trimmed curve exactly at t1, wherever the last regular step fell.
    if (m_fillet1 || m_fillet2) out.push_back(BezierPoint(P, t1));
}

// The caller deletes the line. With fewer than four control points it is built from no points at
// all, which is why callers test np() >= 2 as well as null.
CLine* CBezierSpline::Approximate(double tolerance) const
{
    std::vector<CPoint3d> pts;
    SampleTrimmed(0.1, 0.00001, tolerance, pts);
    CLine* line = new (std::nothrow) CLine(pts.data(), static_cast<int>(pts.size()));
    if (!line) {
        GeoErrorId(kGeoStrNoMemory);
        return nullptr;
    }
    if (line->np() >= 2) line->RemoveShortSegments(0.01);
    return line;
}

// Ignores fillets, unlike Approximate, and keeps short pieces. The caller deletes the result,
// which may be null.
CLine* CBezierSpline::ApproximateWhole(double tol) const
{
    if (m_num < 4) return nullptr;
    CPoint3d P[4];
    Controls(P);
    const double s = BezierParamStep(P, 0.1, 1e-6, tol);
    std::vector<CPoint3d> pts;
    int n = BezierStepCount(0, 1, s);
    double h = s;
    // At the limit the step is stretched to 1 / n, so that the capped number of samples still
    // spans the whole curve.
    if (n >= kBezierMaxSamples) {
        n = kBezierMaxSamples;
        // With s = 0.3 and a count of 3 the samples would stop at 0.9, so a fourth step is added
        // and the last one lies at t = 1.2.
        h = 1.0 / n;
    } else if (n * s < 1.0) {
        ++n;  // ceil: the last sample reaches (or passes) the end
    }
    pts.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) pts.push_back(BezierPoint(P, i * h));
    CLine* line = new (std::nothrow) CLine(pts.data(), static_cast<int>(pts.size()));
    if (!line) GeoErrorId(kGeoStrNoMemory);
    return line;
}

// The sum of the chords at tolerance 0.03, over the trimmed part only. A failed or too short
// polyline gives 0.
double CBezierSpline::GetLength() const
{
    CLine* line = Approximate(0.03);
    if (!line) return 0;
    const double len = line->np() >= 2 ? line->GetLength() : 0.0;
    delete line;
    return len;
}

int CBezierSpline::PointAtLength(double length, CPoint3d& out) const
{
    const double L = GetLength();
    // A length of 0, which also stands for a failed polyline, must not reach the division.
    if (!(L > 0)) return 1;
    return PointAtFraction(length / L, out);
}

int CBezierSpline::GetMidPoint(CPoint3d& out) const { return PointAtFraction(0.5, out); }

// The tangent at t = 0 runs along P0 to P1. If the two coincide the result is still 0 but out
// holds no direction, so callers that divide by its length must check it.
int CBezierSpline::GetStartDirection(CPoint3d& out) const
{
    if (m_num < 4) return 1;
    out = UnitOr0(PointXYZ(1) - PointXYZ(0));
    return 0;
}

// Points in the sense of travel, out of the segment at P3, and not back along the handle.
int CBezierSpline::GetEndDirection(CPoint3d& out) const
{
    if (m_num < 4) return 1;
    out = UnitOr0(PointXYZ(3) - PointXYZ(2));
    return 0;
}

// ---- Editing ------------------------------------------------------------------------------------

int CBezierSpline::SetPoint(int k, const CPoint3d& P, int f)
{
    if (k >= 4 || k >= m_num) {
        GeoError("np>=m_num!");
        return 1;
    }
    if (k < 0) {
        GeoError("np<0!");
        return 1;
    }
    // Has to be taken before AssignPoint overwrites the old position.
    const CPoint3d shift = P - PointXYZ(k);
    const double d = shift.Length();
    // For a move shorter than 1e-6 the direction is not computed, which avoids dividing by nearly
    // 0.
    const CPoint3d u = d >= 1e-6 ? shift * (1.0 / d) : CPoint3d();
    AssignPoint(k, P);
    // The handle moves by the same vector as its end, which keeps the tangent and its length:
    // moving P0 by (3, 4) gives d = 5 and u = (0.6, 0.8), and P1 also moves by (3, 4).
    if (k == 0) AssignPoint(1, PointXYZ(1) + u * d);
    if (k == 3) AssignPoint(2, PointXYZ(2) + u * d);
    // A handle of a smooth node goes back onto the neighbour's tangent.
    if (k == 1 && NodeIsSmooth(0)) MakeTangentToPrev(0, 0);
    // The 3 only has to be nonzero, which selects the next link. If that link is a Bezier, its
    // handle is the one that turns and this one stays where it was put.
    if (k == 2 && NodeIsSmooth(1)) MakeTangentToPrev(3, 0);
    RefreshPlaneCopies();
    if (!m_owner) return 0;
    if (k == 0) {
        // A link can be its own neighbour in a closed chain of one, hence the test against this.
        // The neighbour gets SetEndPoint or SetStartPoint rather than SetPoint; the versions here
        // do not call their own neighbours, so the change does not run back.
        if (CLinkLine* prev = GetPrevLink(); prev && prev != this)
            if (prev->SetEndPoint(PointXYZ(0), f) != 0) return 1;
    } else if (k == 3) {
        if (CLinkLine* next = GetNextLink(); next && next != this)
            if (next->SetStartPoint(PointXYZ(3)) != 0) return 1;
    }
    return 0;
}

// P1 follows P0, so the start tangent is kept. Neighbours are not told, because this is the call a
// neighbour makes.
int CBezierSpline::SetStartPoint(const CPoint3d& P)
{
    if (m_num < 4) return 1;
    const CPoint3d shift = P - PointXYZ(0);
    AssignPoint(0, P);
    AssignPoint(1, PointXYZ(1) + shift);
    RefreshPlaneCopies();
    return 0;
}

// Moves P3 only and ignores the flag. Neighbours are not told.
int CBezierSpline::SetEndPoint(const CPoint3d& P, int /*propagate*/)
{
    if (m_num < 4) return 1;
    AssignPoint(3, P);
    return 0;
}

void CBezierSpline::ReshapeThroughPoint(int /*i*/, const CPoint3d& B)
{
    // The middle grip hands the curve point A as the record's own point; the
    // arguments are (index, new place): the curve point is its midpoint.
    if (m_num < 4) return;
    CPoint3d A;
    PointAtFraction(0.5, A);
    const double d = Distance3d(A, B);
    if (d < 1e-6) return;
    const CPoint3d u = (B - A) * (1.0 / d);
    const CPoint3d P0 = PointXYZ(0), P1 = PointXYZ(1), P2 = PointXYZ(2), P3 = PointXYZ(3);
    // Both distances are taken from the old curve point, before either handle moves, so the order
    // of the two blocks does not matter.
    const double a0 = Distance3d(A, P0), a3 = Distance3d(A, P3);
    if (a0 >= 1e-6) {
        CPoint5d& r = m_points[1];
        // The nearer a handle's length is to the distance from its end to A, the more it moves. On
        // a straight, evenly spaced curve of length 6 the handle is 2 long and A is 3 away, so a
        // pull of 1 moves it by 1.5 * 2 / 3 = 1.
        const CPoint3d q = P1 + u * (1.5 * d * Distance3d(P1, P0) / a0);
        r.x = q.x, r.y = q.y, r.z = q.z;
    }
    if (a3 >= 1e-6) {
        CPoint5d& r = m_points[2];
        const CPoint3d q = P2 + u * (1.5 * d * Distance3d(P3, P2) / a3);
        r.x = q.x, r.y = q.y, r.z = q.z;
    }
}

// Only the difference between the two points counts: it is applied to the curve point at t = 0.5,
// wherever the drag began. A move below 1e-6 returns 1 and changes nothing.
int CBezierSpline::LinkHook106(const CPoint3d& from, const CPoint3d& to)
{
    CPoint3d middle;
    if (m_num < 4 || PointAtFraction(0.5, middle) != 0) return 1;
    if (from.DistanceTo(to) < 1e-6) return 1;
    ReshapeThroughPoint(1, middle + (to - from));
    return 0;
}

// This segment keeps the part before p, and the part after it is returned. The caller owns the new
// segment and has to put it into the chain, as that is not done here.
CLinkLine* CBezierSpline::SplitAt(const CPoint3d& p)
{
    if (m_num < 4) return nullptr;
    CPoint3d P[4], first[4], second[4];
    Controls(P);
    const double t = BezierParamOfPoint(P, p);
    BezierSplit(P, t, first, second);
    // Created before this segment is changed, so a failed allocation leaves the curve whole.
    CBezierSpline* part = new (std::nothrow) CBezierSpline(second[0], second[1], second[2], second[3]);
    if (!part) {
        GeoErrorId(kGeoStrNoMemory);
        return nullptr;
    }
    for (int i = 0; i < 4; ++i) AssignPoint(i, first[i]);
    return part;
}

// The parallel of a cubic Bezier is in general not a cubic Bezier, so the request is refused. The
// fillet methods offset a CSpline copy instead.
int CBezierSpline::Offset(double /*d*/)
{
    GeoErrorId(kStrImpossible);
    return 1;
}

// A Bezier is not extended: both calls leave it unchanged and still report success.
int CBezierSpline::ExtendStartToBoundary(CFigure* /*contour*/, const CPoint3d& /*p*/) { return 0; }
int CBezierSpline::ExtendEndToBoundary(CFigure* /*contour*/, const CPoint3d& /*p*/) { return 0; }

// Closes the gap by moving the end of this segment, not the start of next. Writing straight into
// the record means s and t must be set along with x and y; z and the handle stay.
int CBezierSpline::JoinTo(CLinkLine* next)
{
    if (!next || m_num < 4) return 1;
    const CPoint3d s = next->PointXYZ(0);
    m_points[3].x = s.x;
    m_points[3].y = s.y;
    m_points[3].s = s.x;
    m_points[3].t = s.y;
    return 0;
}

// Here the last link of the owner moves, with its end going to the start of this segment.
int CBezierSpline::JoinToLast()
{
    if (!m_owner) return 1;
    CLinkLine* last = m_owner->GetLastLink();
    if (!last) return 1;
    return last->SetEndPoint(PointXYZ(0), 0);
}

// Changes the neighbour, not this segment. With the joint J at (0, 0), the own handle H at (2, 0)
// and the neighbour's handle K at (0, -3), k / h is 1.5 and K goes to (-3, 0). K keeps its length
// and only its direction changes. A handle of no length has no direction, so nothing is moved then
// and 0 is returned.
int CBezierSpline::SmoothWithBezier(int side)
{
    CLinkLine* n = side ? GetNextLink() : GetPrevLink();
    if (!n || n->GetType() != LINK_BEZIER || n == this) return 1;
    const CPoint3d J = side ? PointXYZ(3) : PointXYZ(0);
    const CPoint3d H = side ? PointXYZ(2) : PointXYZ(1);
    // The neighbour's handle next to the joint is its P1 if it follows this segment and its P2 if
    // it comes before.
    const int kIndex = side ? 1 : 2;
    const CPoint3d K = n->PointXYZ(kIndex);
    const double h = Distance3d(H, J), k = Distance3d(K, J);
    if (h < 1e-6 || k < 1e-6) return 0;
    // K goes onto the line of H, on the other side of J, at its distance.
    n->AssignPoint(kIndex, J - (H - J) * (k / h));
    return 0;
}

// A nonzero a selects the next link and the node P3, zero the previous link and P0. Against a
// Bezier neighbour the neighbour's handle turns; against other types this segment's own handle is
// projected onto the neighbour's tangent.
int CBezierSpline::MakeTangentToPrev(int a, int /*side*/)
{
    CLinkLine* n = a ? GetNextLink() : GetPrevLink();
    if (!n || n == this) return 1;
    if (n->GetType() == LINK_BEZIER) return SmoothWithBezier(a);
    CPoint3d dir;
    // The direction is taken at the shared node: the start of the next link or the end of the
    // previous one.
    if (a ? n->GetStartDirection(dir) : n->GetEndDirection(dir)) return 1;
    const CPoint3d J = a ? PointXYZ(3) : PointXYZ(0);
    const int hIndex = a ? 2 : 1;
    const CPoint3d H = PointXYZ(hIndex);
    const double len = std::hypot(dir.x, dir.y);
    if (!IsUsableLength(len)) return 1;
    const double ux = dir.x / len, uy = dir.y / len;
    // f is signed, so the handle stays on its own side of the node. With J at the origin,
    // direction (1, 0) and H at (3, 4), f is 3 and the handle lands on (3, 0).
    const double f = (H.x - J.x) * ux + (H.y - J.y) * uy;
    AssignPoint(hIndex, CPoint3d(J.x + f * ux, J.y + f * uy, 0.0));
    return 0;
}

int CBezierSpline::CheckTangency(int /*side*/) const { return 0; }

bool CBezierSpline::NodeIsSmooth(int end) const
{
    for (CLinkConstraint* c : GetConstraints()) {
        if (!c || (c->GetKind() != CONSTR_SMOOTH && c->GetKind() != CONSTR_TANTO_CR)) continue;
        const int node = c->GetPointIndex();
        // Point index 0 means the start node; any other index counts as the end node.
        if ((end == 0) == (node == 0)) return true;
    }
    return false;
}

// The geometry is put right first. If that fails no constraint is made and null is returned.
CLinkConstraint* CBezierSpline::MakeTangentToPrevArc(const CSelectPrim& prim)
{
    if (MakeTangentToPrev(prim.Index, 0) != 0) return nullptr;
    return MakeLinkConstraint(CONSTR_SMOOTH, prim);
}

// Enforces the constraints, then marks the segment solved if they all hold. A return of 0 only
// means that no constraint failed; m_solved tells whether they are settled.
int CBezierSpline::LinkToNext(const CSystemCoord* cs)
{
    const std::vector<CLinkConstraint*> list = GetConstraints();
    if (list.empty()) {
        m_solved = 1;
        return 0;
    }
    for (CLinkConstraint* c : list)
        if (c && c->Enforce(cs) != 0) return 1;
    // A second pass, because enforcing a later constraint may move points that an earlier one had
    // placed. A null entry also keeps the segment from being marked solved.
    bool all = true;
    for (CLinkConstraint* c : list) {
        if (c && c->IsSettled())
            c->SetUpdated(1);
        else
            all = false;
    }
    if (all) m_solved = 1;
    return 0;
}

// ---- Conversions --------------------------------------------------------------------------------

namespace {

// Copies the points, so the line stays with the caller, who deletes it. Fewer than two points give
// null.
CSpline* SplineThrough(const CLine* line)
{
    if (!line || line->np() < 2) return nullptr;
    std::vector<CPoint3d> pts;
    for (int i = 0; i < line->np(); ++i) pts.push_back(*line->GetPoint(i));
    CSpline* s = new (std::nothrow) CSpline(pts.data(), static_cast<int>(pts.size()));
    if (!s) GeoErrorId(kGeoStrNoMemory);
    return s;
}

}  // namespace

// The coarse tolerance of 10 keeps the nodes few, and the exact end tangents then shape the
// spline.
CLinkLine* CBezierSpline::ToSpline() const
{
    CLine* line = Approximate(10.0);
    CSpline* s = SplineThrough(line);
    delete line;
    if (!s || s->m_n7 < 2) return s;
    // The handles give the tangent at P0 and P3 only, so an end moved by a fillet does not get one
    // from them.
    if (!m_fillet1) s->m_p7[0].SetTangent(UnitOr0(PointXYZ(1) - PointXYZ(0)));
    if (!m_fillet2) s->m_p7[s->m_n7 - 1].SetTangent(UnitOr0(PointXYZ(3) - PointXYZ(2)));
    // The tangents were changed after construction, so the spline has to be built again.
    s->Rebuild();
    return s;
}

// The fillet methods work on this one, so trims already present do not shorten the curve they
// offset. Both ends are the real ones here, so both tangents are set.
CSpline* CBezierSpline::ToSplineWhole() const
{
    CLine* line = ApproximateWhole(10.0);
    CSpline* s = SplineThrough(line);
    delete line;
    if (!s || s->m_n7 < 2) return s;
    s->m_p7[0].SetTangent(UnitOr0(PointXYZ(1) - PointXYZ(0)));
    s->m_p7[s->m_n7 - 1].SetTangent(UnitOr0(PointXYZ(3) - PointXYZ(2)));
    s->Rebuild();
    return s;
}

// ---- Crossings ----------------------------------------------------------------------------------

int CBezierSpline::Cross(CLinkLine* other, CPoint3d** out)
{
    // On several paths *out is not written, so callers set it to null beforehand, as
    // IntersectLine2D does, and release it with free.
    if (!other || !out) return 0;
    if (other->GetType() == LINK_ARC) return CrossArc(other, out);
    CLine* a = Approximate(0.003);
    CLine* b = other->Approximate(0.003);
    int n = 0;
    if (a && b && a->np() >= 2 && b->np() >= 2) n = a->Intersect(b, *out);
    delete a;
    delete b;
    return n;
}

int CBezierSpline::CrossLine2D(const LINE_2P& segment, CPoint3d** out)
{
    if (!out) return 0;
    // The polyline is trimmed, so hits on a part cut away by a fillet are not reported.
    CLine* a = Approximate(0.003);
    int n = 0;
    if (a && a->np() >= 2) n = a->IntersectLineRecord(segment, *out);
    delete a;
    return n;
}

int CBezierSpline::CrossCircle(const CPoint3d& centre, double radius, CPoint3d** out)
{
    if (!out) return 0;
    CLine* a = Approximate(0.003);
    std::vector<CPoint3d> hits;
    if (a) {
        // A hit at the joint of two chords is found by both of them. Hits arrive in order along
        // the curve, so comparing with the last one kept is enough to drop such a repeat.
        for (int i = 0; i + 1 < a->np(); ++i) {
            CPoint3d pts[2];
            const int k = CircleCrossSegment(centre, radius, *a->GetPoint(i), *a->GetPoint(i + 1), pts);
            for (int j = 0; j < k; ++j)
                if (hits.empty() || Distance3d(hits.back(), pts[j]) >= 0.001) hits.push_back(pts[j]);
        }
    }
    delete a;
    return SegWritePoints(out, hits.data(), static_cast<int>(hits.size()));
}

int CBezierSpline::CrossArc(CLinkLine* arc, CPoint3d** out)
{
    if (!arc || !out) return 0;
    CLine* a = Approximate(0.003);
    int n = 0;
    if (a && a->np() >= 2) {
        // The arc's own segment crossing keeps only points inside its span.
        std::vector<CPoint3d> kept;
        for (int i = 0; i + 1 < a->np(); ++i) {
            LINE_2P seg(*a->GetPoint(i), *a->GetPoint(i + 1));
            // Reset for each chord, since the call may leave it alone, and free accepts null.
            CPoint3d* pts = nullptr;
            const int k = arc->CrossLine2D(seg, &pts);
            for (int j = 0; j < k; ++j)
                if (kept.empty() || Distance3d(kept.back(), pts[j]) >= 0.001) kept.push_back(pts[j]);
            std::free(pts);
        }
        n = SegWritePoints(out, kept.data(), static_cast<int>(kept.size()));
    }
    delete a;
    return n;
}

// Returns the full number of hits, which can be more than the two points handed back. An output
// without a hit keeps its old value.
int CBezierSpline::IntersectLine2D(const LINE_2P& line, CPoint3d& out, CPoint3d& out2)
{
    CPoint3d* pts = nullptr;
    const int n = CrossLine2D(line, &pts);
    if (n > 0) out = pts[0];
    if (n > 1) out2 = pts[1];
    std::free(pts);
    return n;
}

int CBezierSpline::PlaneSection(const CPlane& plane, CPoint3d** out)
{
    if (!out) return 0;
    CLine* a = Approximate(0.003);
    int n = 0;
    if (a && a->np() >= 2) n = a->PlaneSection(plane, *out);
    delete a;
    return n;
}

double CBezierSpline::DistanceToXY(double x, double y) const
{
    CLine* a = Approximate(0.05);
    // Also the answer when there is no chord to measure, so it reads as very far away.
    double best = 1e15;
    if (a)
        for (int i = 0; i + 1 < a->np(); ++i) {
            const CPoint3d& p = *a->GetPoint(i);
            const CPoint3d& q = *a->GetPoint(i + 1);
            best = std::min(best, DistPointSegment2d(x, y, p.x, p.y, q.x, q.y));
        }
    delete a;
    return best;
}

double CBezierSpline::DistanceXY(const CPoint3d& p) const
{
    // Measured to the chord between the trimmed ends, as for a straight one.
    const CPoint3d a = GetLinkStart(), b = GetLinkEnd();
    return DistPointSegment2d(p.x, p.y, a.x, a.y, b.x, b.y);
}

// ---- Drawing and text -------------------------------------------------------------------------

void CBezierSpline::Draw3D(CView3d* view) const
{
    std::vector<CPoint3d> pts;
    // One pixel is the tolerance, so the sampling gets finer as the view zooms in.
    SampleTrimmed(0.05, 1e-6, CurvePixelSize(view), pts);
    // Highlighting inverts the three colour bytes, 0x0000FF becoming 0xFFFF00; the mask clears the
    // top byte that the inversion sets.
    const COLORREF c = m_highlight ? ~m_color & 0xFFFFFF : m_color;
    glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c));
    glBegin(GL_LINE_STRIP);
    for (const CPoint3d& p : pts) glVertex3d(p.x, p.y, p.z);
    glEnd();
    if (!CurveShowKnots(view) || m_num < 4) return;
    glColor3ub(GetRValue(kHandleColor), GetGValue(kHandleColor), GetBValue(kHandleColor));
    // GL_LINES takes vertices in pairs, so this draws the handles P0-P1 and P2-P3 and not the side
    // P1-P2.
    glBegin(GL_LINES);
    for (int i : {0, 1, 2, 3}) {
        const CPoint3d p = PointXYZ(i);
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
    for (int i = 0; i < 4; ++i) CurveDrawPoint(view, PointXYZ(i), kLinkKnotColor, 2.0f);
}

void CBezierSpline::Draw2D(CDrawDC* dc, double dx, double dy, double kx, double ky) const
{
    CLine* a = Approximate(0.05);
    if (a && dc && a->np() >= 2) {
        // The colour is set on the temporary polyline, which does the drawing and is deleted
        // afterwards.
        a->m_Color = m_color;
        a->DrawOnDC(dc, dx, dy, kx, ky);
    }
    delete a;
}

void CBezierSpline::AppendInfo(CFile* buffer)
{
    // The text includes the index in the owner, so a segment without one writes nothing.
    if (!m_owner || !buffer) return;
    char text[256];
    std::snprintf(text, sizeof text, "Кривая Безье%s", "\r\n");
    WriteText(buffer, text);
    std::snprintf(text, sizeof text, "Index=%d, ID=%d%s", GetIndexInOwner(), m_id, "\r\n");
    WriteText(buffer, text);
    for (CLinkConstraint* c : GetConstraints())
        if (c) c->WriteText(buffer);
    for (int i = 0; i < m_num; ++i) {
        std::snprintf(text, sizeof text, "%d ", i);
        WriteText(buffer, text);
        m_points[i].WriteText(buffer);
    }
}

// ---- Fillet ------------------------------------------------------------------------------------

int CBezierSpline::MakeFillet(CLinkLine* next, CFillet& fillet, double r)
{
    // Arcs and Beziers have methods of their own; what is left must be straight, or the fillet is
    // refused.
    if (!next || m_num < 4) return 1;
    if (next->GetType() == LINK_ARC) return MakeFilletWithArc(next, fillet, r);
    if (next->GetType() == LINK_BEZIER) return MakeFilletWithNextBezier(next, fillet, r);
    if (!next->IsStraight()) {
        GeoErrorId(kStrImpossible);
        return 1;
    }
    // On the curve itself: its touching point is exact, so the arc is
    // tangent there, and the foot is checked to lie on the straight.
    CPoint3d P[4];
    Controls(P);
    CPoint3d centre, onLine, onCurve;
    const int rc = LineBezierFillet(P, false, next->PointXYZ(next->GetPointCount() - 1), r, centre, onLine, onCurve);
    // Result 1 ends quietly, while other failures also raise a message and clear the fillet's
    // m_NormalColor.
    if (rc == 1) return 1;
    if (rc != 0) {
        GeoErrorId(377);
        fillet.m_NormalColor = 0;
        return 1;
    }
    fillet.m_Center = centre;
    fillet.m_End = onLine;
    fillet.m_Start = onCurve;
    // Set only after success: from now on this curve is trimmed at its end and next at its start.
    // A failed attempt leaves both flags as they were.
    next->m_fillet1 = 1;
    m_fillet2 = 1;
    fillet.m_NormalColor = 1;
    return 0;
}

namespace {

// The crossing nearest to the local origin (the corner), back in world.
bool NearestCrossing(CPoint3d* pts, int n, const CPoint3d& S, const CPoint3d& X, const CPoint3d& Y,
                     const CPoint3d& Z, CPoint3d& out)
{
    // The points are relative to the corner, so Length is the distance from it. With (3, 4, 0) and
    // (1, 0, 0) the second wins, 1 against 5, and out becomes S + X. Only the first two crossings
    // are compared.
    if (n <= 0) return false;
    CPoint3d c = pts[0];
    if (n >= 2 && pts[1].Length() < pts[0].Length()) c = pts[1];
    out = S + X * c.x + Y * c.y + Z * c.z;
    return true;
}

}  // namespace

// The centre of the fillet lies at distance r from both curves, so it is sought where the arc,
// with its radius changed by r, crosses the curve offset by r. This happens on copies in a frame
// with the corner S as origin, so the real segments are touched only at the end.
int CBezierSpline::MakeFilletWithArc(CLinkLine* arc, CFillet& fillet, double r)
{
    auto* next = dynamic_cast<CArc*>(arc);
    if (!next || m_num < 4) return 1;
    const CPoint3d S = PointXYZ(3);
    CPoint3d dir;
    // If the arc gives no start direction, the line from its point 0 to its point 2 stands in.
    if (next->GetStartDirection(dir) != 0) dir = UnitOr0(next->PointXYZ(2) - next->PointXYZ(0));
    CPoint3d X, Y, Z;
    if (FrameFrom3Points(S, PointXYZ(2), S + dir * 10.0, X, Y, Z) != 0) return 1;
    CArc clone(*next);
    clone.PointsToCS(S, X, Y, Z);
    // The local x of point 1 decides whether the circle grows or shrinks: radius 20 and r = 5 give
    // 25 or 15.
    clone.m_Radius += clone.PointXYZ(1).x < 0 ? r : -r;
    std::unique_ptr<CSpline> curve(ToSplineWhole());
    // A radius shrunk to 0 or less means that r is too large to fit inside the arc.
    if (!curve || !(clone.m_Radius > 0)) return 1;
    curve->PointsToCS(S, X, Y, Z);
    curve->Rebuild();
    CPoint3d centre;
    bool found = false;
    // The inside of the corner is not known beforehand: the offset that
    // meets the arc's offset circle is the one.
    for (double side : {-r, r}) {
        // Offset changes the spline it is called on, so each side starts from a fresh copy.
        std::unique_ptr<CSpline> off(new CSpline(*curve));
        off->Offset(side);
        CPoint3d* pts = nullptr;
        const int n = clone.Cross(off.get(), &pts);
        found = NearestCrossing(pts, n, S, X, Y, Z, centre);
        std::free(pts);
        if (found) break;
    }
    if (!found) {
        GeoErrorId(377);
        fillet.m_NormalColor = 0;
        return 1;
    }
    fillet.m_Center = centre;
    // The touching points come from the real segments, not the changed copies: the centre is
    // projected onto the arc, and its parameter is looked up on the curve.
    next->ProjectPoint(centre, fillet.m_End);
    PointAtFraction(ParamOfPoint(centre), fillet.m_Start);
    next->m_fillet1 = 1;
    m_fillet2 = 1;
    fillet.m_NormalColor = 1;
    return 0;
}

// As with an arc, the centre is the crossing of two offset curves, but here both are splines and
// both are offset by +r in the local frame, with no second try on the other side.
int CBezierSpline::MakeFilletWithNextBezier(CLinkLine* other, CFillet& fillet, double r)
{
    auto* next = dynamic_cast<CBezierSpline*>(other);
    if (!next || m_num < 4) return 1;
    const CPoint3d S = PointXYZ(3);
    CPoint3d X, Y, Z;
    if (FrameFrom3Points(S, next->PointXYZ(1), PointXYZ(2), X, Y, Z) != 0) return 1;
    std::unique_ptr<CSpline> a(ToSplineWhole()), b(next->ToSplineWhole());
    if (!a || !b) return 1;
    a->PointsToCS(S, X, Y, Z);
    b->PointsToCS(S, X, Y, Z);
    // The nodes have moved into the local frame, so both splines are rebuilt before they are
    // offset.
    a->Rebuild();
    b->Rebuild();
    a->Offset(r);
    b->Offset(r);
    CPoint3d* pts = nullptr;
    const int n = a->Cross(b.get(), &pts);
    CPoint3d centre;
    const bool found = NearestCrossing(pts, n, S, X, Y, Z, centre);
    std::free(pts);
    if (!found) {
        GeoErrorId(377);
        fillet.m_NormalColor = 0;
        return 1;
    }
    fillet.m_Center = centre;
    // The centre lies beside both curves; looking up its parameter on each gives the two touching
    // points, with End on next and Start on this segment.
    next->PointAtFraction(next->ParamOfPoint(centre), fillet.m_End);
    PointAtFraction(ParamOfPoint(centre), fillet.m_Start);
    next->m_fillet1 = 1;
    m_fillet2 = 1;
    fillet.m_NormalColor = 1;
    return 0;
}
