/*
 * Implements the operations of a 3D point that doubles as a vector: text input and output, unit
 * vectors, distances, angles, position tests, changes of axes and view projection. Rotations and
 * signed angles work by moving into a local frame, doing a planar step there and moving back. Many
 * methods overwrite the point they are called on, and the angle methods use that to hand back an
 * axis. The angle tests take dot products directly as cosines, so they expect unit vectors, which
 * the normalising methods supply. View projection goes through a table of hooks and falls back to
 * simpler behaviour when a hook is absent.
 */
#include "geometry/point3d.h"

#include "geometry/geomfunc.h"
#include "geometry/line2p.h"
#include "geometry/plane.h"
#include "geometry/selectprim.h"
#include "geometry/systemcoord.h"
#include "geometry/textfunc.h"
#include "geometry/viewbridge.h"
#include "geometry/report.h"
#include "platform/archive.h"
#include "platform/cstring.h"
#include "platform/file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr double kTiny = 1e-6;

double Clamp1(double v) { return std::clamp(v, -1.0, 1.0); }

// Tokens of a writable text split at blanks and tabs, at most three.
int SplitBlank3(char* text, char* tok[3])
{
    int n = 0;
    char* save = nullptr;
    // The tokens point into the text, where strtok_r has written terminators, so the text must
    // outlive them. Anything after the third token is ignored.
    for (char* t = strtok_r(text, " \t", &save); t && n < 3; t = strtok_r(nullptr, " \t", &save))
        tok[n++] = t;
    return n;
}

}  // namespace

double Distance3d(const CPoint3d& a, const CPoint3d& b) { return VectorLength(b.x - a.x, b.y - a.y, b.z - a.z); }

CArchive& operator<<(CArchive& ar, const CPoint3d& p) { return ar << p.x << p.y << p.z; }

CArchive& operator>>(CArchive& ar, CPoint3d& p) { return ar >> p.x >> p.y >> p.z; }

// ---- Text -------------------------------------------------------------------

int CPoint3d::Parse(char* text)
{
    // A null text counts as success and leaves the point as it was, unlike a blank text, which
    // sets it to (0,0,0).
    if (!text) return 0;
    char* tok[3] = {nullptr, nullptr, nullptr};
    int n = SplitBlank3(text, tok);
    // Missing tokens keep their zero, so "5 7" reads as (5,7,0); the point is written only after
    // every token has parsed.
    double v[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i)
        if (!ParseNumber(tok[i], v[i])) return 1;
    x = v[0];
    y = v[1];
    z = v[2];
    return 0;
}

int CPoint3d::ParseParametric(const char* text)
{
    if (!text) return 0;
    // Splitting writes into its text, so a copy is needed here. Only the first 179 characters are
    // read.
    char buffer[180];
    std::strncpy(buffer, text, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    char* tok[3] = {nullptr, nullptr, nullptr};
    int n = SplitBlank3(buffer, tok);
    double v[3] = {0.0, 0.0, 0.0};
    ParamEvaluator eval = GetParamEvaluator();
    for (int i = 0; i < n; ++i) {
        // The code 2 means that the evaluator did not handle the token and a plain number is
        // tried; it is also the start value, so plain numbers work with no evaluator set. The code
        // 1 rejects the whole text, and the point stays unchanged.
        int r = 2;
        if (eval) r = eval(tok[i], &v[i]);
        if (r == 1) return 1;
        if (r == 2 && !ParseNumber(tok[i], v[i])) return 1;
    }
    x = v[0];
    y = v[1];
    z = v[2];
    return 0;
}

void CPoint3d::WriteText(const char* label, CFile* file) const
{
    if (!file) return;
    CString s;
    s.Format("%s %10.4f, %10.4f, %10.4f,%s", label ? label : "", x, y, z, "\r\n");
    file->Write(s.GetString(), static_cast<UINT>(s.GetLength()));
}

void CPoint3d::WriteTextPlain(CFile* file) const
{
    if (!file) return;
    CString s;
    s.Format(" %10.4f %10.4f %10.4f%s", x, y, z, "\r\n");
    file->Write(s.GetString(), static_cast<UINT>(s.GetLength()));
}

void CPoint3d::DebugPrint(const char* label, std::FILE* stream) const
{
    if (stream) {
        std::fprintf(stream, "%s %10.4f %10.4f %10.4f\n", label ? label : "", x, y, z);
        return;
    }
    // Without a stream the line goes to the debug log, with no newline of its own.
    CString s;
    s.Format("%s %10.4f %10.4f %10.4f", label ? label : "", x, y, z);
    DebugLog(s);
}

// ---- Arithmetic ---------------------------------------------------------------

void CPoint3d::MirrorZNormalized()
{
    z = -z;
    double len = Length();
    // The vector is zeroed when its length is under 1e-8 or not finite, which keeps the divisions
    // below from producing infinities or NaN.
    if (!(100.0 * len >= kTiny) || !std::isfinite(len)) {
        x = y = z = 0.0;
        return;
    }
    x /= len;
    y /= len;
    z /= len;
}

void CPoint3d::AddScaled(const CPoint3d& dir, double t)
{
    x += t * dir.x;
    y += t * dir.y;
    z += t * dir.z;
}

void CPoint3d::GetPointAlong(const CPoint3d& dir, double t, CPoint3d& out) const
{
    out = {x + t * dir.x, y + t * dir.y, z + t * dir.z};
}

CPoint3d& CPoint3d::SetAverage4(const CPoint3d& a, const CPoint3d& b, const CPoint3d& c, const CPoint3d& d)
{
    x = (a.x + b.x + c.x + d.x) * 0.25;
    y = (a.y + b.y + c.y + d.y) * 0.25;
    z = (a.z + b.z + c.z + d.z) * 0.25;
    return *this;
}

void CPoint3d::ScaleAbout(const CPoint3d& c, double sx, double sy, double sz)
{
    // Each axis scales its distance from c on its own: x = 3 about c.x = 1 with sx = 2 gives 5. A
    // negative factor mirrors, and a factor of 0 flattens onto c.
    x = c.x + sx * (x - c.x);
    y = c.y + sy * (y - c.y);
    z = c.z + sz * (z - c.z);
}

void CPoint3d::MoveBy(const CPoint3d& a, const CPoint3d& b)
{
    // Moves by the vector from a to b, split into unit direction and length; a pair closer than
    // 1e-6 moves nothing.
    CPoint3d u;
    double d = UnitDirection(a, b, u);
    if (d < kTiny) return;
    AddScaled(u, d);
}

int CPoint3d::OffsetFromLine2d(double t, const CPoint3d& a, const CPoint3d& b)
{
    double la, lb, lc;
    // The line supplies only the direction of the shift: the point moves from where it stands and
    // is not placed relative to the line, and z is kept. If no line equation can be formed, the
    // point is unchanged.
    if (LineEquation2d(a.x, a.y, b.x, b.y, la, lb, lc)) return 1;
    x += t * la;
    y += t * lb;
    return 0;
}

void CPoint3d::OffsetByLineNormal(const LINE_2P& line, double t, CPoint3d& out) const
{
    out = {x + t * line.a, y + t * line.b, z};
}

// ---- Unit vectors -------------------------------------------------------------

int CPoint3d::Normalize()
{
    double len = Length();
    // An unusable length leaves the zero vector, so callers that ignore the return code can still
    // recognise the failure from the result.
    if (!IsUsableLength(len)) {
        x = y = z = 0.0;
        return 1;
    }
    x /= len;
    y /= len;
    z /= len;
    return 0;
}

CPoint3d& CPoint3d::SetUnitDirection(const CPoint3d& a, const CPoint3d& b)
{
    UnitDirection(a, b, *this);
    return *this;
}

double CPoint3d::SetUnitDirectionLen(const CPoint3d* a, const CPoint3d* b)
{
    if (!a || !b) {
        x = y = z = 0.0;
        return 0.0;
    }
    // The direction goes into a local first because a or b may be this very point. Distances under
    // 1e-6 are reported as exactly 0.
    CPoint3d u;
    double d = UnitDirection(*a, *b, u);
    *this = u;
    return d < kTiny ? 0.0 : d;
}

int CPoint3d::SetUnitCross(const CPoint3d& a, const CPoint3d& b)
{
    *this = a.Cross(b);
    return Normalize();
}

CPoint3d& CPoint3d::MakeUnitCross(const CPoint3d& a, const CPoint3d& b)
{
    SetUnitCross(a, b);
    return *this;
}

// The two kinds of failure differ: coincident points on either line return before this point is
// touched, while parallel lines leave it zero.
int CPoint3d::SetNormalOf2Lines(const CPoint3d& a1, const CPoint3d& a2, const CPoint3d& b1, const CPoint3d& b2)
{
    CPoint3d u, w;
    if (UnitDirection(a1, a2, u) < kTiny) return 1;
    if (UnitDirection(b1, b2, w) < kTiny) return 1;
    return SetUnitCross(u, w);
}

// The angle a turns in the XY plane from the X axis and b lifts towards Z, both in radians; a = 0
// with b = pi/2 gives (0,0,1).
CPoint3d& CPoint3d::SetAngles(double a, double b)
{
    x = std::cos(a) * std::cos(b);
    y = std::sin(a) * std::cos(b);
    z = std::sin(b);
    Normalize();
    return *this;
}

int CPoint3d::GetPerpendicular(CPoint3d& out) const
{
    // The helper axis must not run nearly along this vector, or the plane through both would be
    // ill defined. The 0.95 limit presumes a vector of about unit length.
    const bool useX = std::fabs(x) < 0.95;
    const CPoint3d e = useX ? CPoint3d(1, 0, 0) : CPoint3d(0, 1, 0);
    const CPoint3d O;
    // The result lies where three planes meet: p1 is perpendicular to this vector, p2 contains it
    // and the helper axis, and p3 sits 1000 units out on that axis, which fixes the sign. For
    // (0,0,1) they meet at (1000,0,0), giving (1,0,0). A zero vector yields no common point, and
    // out is then left alone.
    CPlane p1(O, *this);
    CPlane p2;
    p2.SetFrom3Points(O, *this * 1000.0, e * 1000.0);
    CPlane p3 = useX ? CPlane(1, 0, 0, -1000.0) : CPlane(0, 1, 0, -1000.0);
    CPoint3d q;
    if (IntersectPlanes3(p1, p2, p3, q)) return 1;
    CPoint3d u;
    double d = u.SetUnitDirectionLen(O, q);
    out = u;
    return d < kTiny ? 1 : 0;
}

// ---- Distances --------------------------------------------------------------------

double CPoint3d::DistanceTo(const CPoint3d* p) const
{
    if (!p) return 0.0;
    return Distance3d(*this, *p);
}

double CPoint3d::DistToLine(const CPoint3d& a, const CPoint3d& b) const
{
    CPoint3d u;
    // Coincident points define no line, so the distance to a is used. Otherwise the line is
    // treated as infinite.
    if (UnitDirection(a, b, u) < kTiny) return Distance3d(*this, a);
    return (a - *this).Cross(u).Length() / u.Length();
}

double CPoint3d::DistToLineDir(const CPoint3d& p, const CPoint3d& dir) const
{
    double len = dir.Length();
    if (!IsUsableLength(len)) return Distance3d(*this, p);
    // The cross product is the distance times the length of dir, hence the division. For the point
    // (5,3,0), p at the origin and dir = (2,0,0), it is 6/2 = 3.
    return (p - *this).Cross(dir).Length() / len;
}

// ---- Angles -----------------------------------------------------------------------

double CPoint3d::AngleTo(const CPoint3d& v) const
{
    if (std::fabs(x) < 0.0003 && std::fabs(y) < 0.0003 && std::fabs(z) < 0.0003) return 0.0;
    // No lengths are divided out, so both vectors must be unit vectors; clamping only absorbs
    // rounding, since acos of a value slightly above 1 is NaN.
    double d = Dot(v);
    if (std::isnan(d)) return 0.0;
    return std::acos(Clamp1(d));
}

int CPoint3d::IsSameDirection(const CPoint3d& v) const
{
    CPoint3d a = *this * 100.0;
    CPoint3d b = v * 100.0;
    // The vector is nearer to v than to -v exactly when they point into the same half space.
    // Perpendicular vectors tie, and the strict comparison then answers 0.
    return Distance3d(a, b) < Distance3d(a, -b) ? 1 : 0;
}

int CPoint3d::IsParallel(const CPoint3d& v, double tol) const
{
    // Turning v to the nearer sense first makes opposite vectors count as parallel too. The
    // tolerance is an angle in radians, and both vectors must be unit vectors.
    CPoint3d w = IsSameDirection(v) ? v : -v;
    double d = Dot(w);
    if (std::isnan(d)) return 0;
    return std::acos(Clamp1(d)) < tol ? 1 : 0;
}

// Returns the angle from a to b and leaves the axis of the turn in this point. The returns of 0
// inside the fallback below come before that write, so there this point keeps its old value.
double CPoint3d::SignedAngle(const CPoint3d& a, const CPoint3d& b)
{
    const CPoint3d O;
    CPoint3d P = a * 100.0;
    CPoint3d Q = b * 100.0;
    CSystemCoord cs;
    // The origin and two collinear points give no frame. Equal directions need no turn; for
    // opposite ones the axis is free, so a perpendicular of a stands in for b to build a frame,
    // and the angle comes out as a half turn.
    if (cs.SetFrom3Points(O, P, Q)) {
        if (a.IsParallel(b, 0.0001) && a.IsSameDirection(b)) return 0.0;
        CPoint3d s;
        a.GetPerpendicular(s);
        cs = CSystemCoord();
        if (cs.SetFrom3Points(O, P, s * 100.0)) return 0.0;  // a itself is zero
    }
    CPoint3d lp = P, lq = Q;
    lp.ToLocal(cs);
    lq.ToLocal(cs);
    CPoint3d up, uq;
    up.SetUnitDirection(O, lp);
    uq.SetUnitDirection(O, lq);
    double angle = up.AngleTo(uq);
    if (SideOfLine2d(0.0, 0.0, lp.x, lp.y, lq.x, lq.y) == 0) angle = -angle;
    // A point on the local Z axis, taken back to world coordinates, gives the frame's Z direction,
    // which is the turn axis.
    CPoint3d tip(0, 0, 100);
    tip.ToWorld(cs);
    SetUnitDirection(cs.m_Origin, tip);
    return angle;
}

// Splits the turn from a to b into rot, about the vertical axis, and tilt, within the vertical
// plane through b. This point receives the horizontal axis for the tilt. For horizontal a and b at
// right angles, rot has size pi/2 and tilt is 0.
void CPoint3d::TurnAngles(const CPoint3d& a, const CPoint3d& b, double& rot, double& tilt)
{
    const CPoint3d O;
    const CPoint3d zTip(0, 0, 100);
    CPoint3d A = a * 100.0, B = b * 100.0;
    CPoint3d A0(A.x, A.y, 0), B0(B.x, B.y, 0);
    CPoint3d ua, ub;
    ua.SetUnitDirection(O, A0);
    ub.SetUnitDirection(O, B0);
    // A direction without a plan part (straight up or down) has no plan
    // turn to split off: no frame, no angles, rather than a quarter turn
    // read off two zero vectors.
    if (ua.Length() < 0.5 || ub.Length() < 0.5) {
        rot = 0.0;
        tilt = 0.0;
        return;
    }
    rot = std::acos(Clamp1(ua.Dot(ub)));
    if (SideOfLine2d(0, 0, A.x, A.y, B.x, B.y) == 0) rot = -rot;

    // Once turned by rot, a lies in the same vertical plane as b; a quarter turn of its plan part
    // then gives the horizontal direction perpendicular to that plane.
    CPoint3d At = A;
    At.RotateAboutLine(O, zTip, rot);
    CPoint3d horiz(At.x, At.y, 0);
    horiz.RotateAboutLine(O, zTip, M_PI / 2.0);
    SetUnitDirection(O, horiz);

    // The plan heading of b, measured from the X axis, places H so that H and the vertical span
    // the plane in which the tilt is measured.
    double h = std::acos(Clamp1(ub.x));
    if (SideOfLine2d(0, 0, 100, 0, B.x, B.y) == 0) h = -h;
    CPoint3d H(100, 0, 0);
    H.RotateAboutLine(O, zTip, h);

    CSystemCoord cs;
    if (cs.SetFrom3Points(O, H, zTip)) {
        rot = 0.0;
        tilt = 0.0;
        return;
    }
    CPoint3d la = At, lb = B;
    la.ToLocal(cs);
    lb.ToLocal(cs);
    CPoint3d u1, u2;
    u1.SetUnitDirection(O, la);
    u2.SetUnitDirection(O, lb);
    // Both vectors lie in the XY plane of this frame, so two terms of the dot product are enough.
    tilt = std::acos(Clamp1(u1.x * u2.x + u1.y * u2.y));
    if (SideOfLine2d(0, 0, la.x, la.y, lb.x, lb.y) != 0) tilt = -tilt;
}

// Answers 0 on the side that a x b points to, 1 on the other and 2 in the plane, with no
// tolerance. For a along X and b along Y, (0,0,1) gives 0. Swapping a and b swaps the sides, and
// parallel vectors give 2 because the normal is zero.
int CPoint3d::SideOfPlaneOf(const CPoint3d& a, const CPoint3d& b) const
{
    CPoint3d n;
    n.SetUnitCross(a, b);
    CPoint3d Y;
    Y.SetUnitCross(n, a);
    CPoint3d p = *this * 100.0;
    p.ToLocalAxes(CPoint3d(), a, Y, n);
    if (p.z > 0) return 0;
    if (p.z < 0) return 1;
    return 2;
}

// ---- Position tests ---------------------------------------------------------------

int CPoint3d::IsInBox(const double* box) const
{
    // The box is ordered as low and high x, low and high y, low and high z; points on a face count
    // as inside.
    return x >= box[0] && x <= box[1] && y >= box[2] && y <= box[3] && z >= box[4] && z <= box[5];
}

int CPoint3d::IsInBox(const CBoundBox& box) const
{
    return x >= box.XMin && x <= box.XMax && y >= box.YMin && y <= box.YMax && z >= box.ZMin &&
           z <= box.ZMax;
}

int CPoint3d::IsInRect2d(const CPoint3d& a, const CPoint3d& b) const
{
    // The corners may come in either order, the borders count as inside, and z is ignored.
    return x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
           y <= std::max(a.y, b.y);
}

namespace {
int SegmentTest(const CPoint3d& p, const CPoint3d& a, const CPoint3d& b, double tol)
{
    CPoint3d n;
    n.SetUnitDirection(a, b);
    // The plane through p across the segment puts the two ends on opposite sides when the foot of
    // p falls between them. For a = (0,0,0), b = (10,0,0) and p = (4,7,0) the values are -4 and 6,
    // a hit; at x = 12 they are -12 and -2, a miss. The sideways distance of p plays no part.
    CPlane pl(p, n);
    double va = pl.ValueAt(a), vb = pl.ValueAt(b);
    if (std::fabs(va) < tol || std::fabs(vb) < tol) return 1;
    if (va > tol && vb < -tol) return 1;
    if (va < -tol && vb > tol) return 1;
    return 0;
}
}  // namespace

int CPoint3d::ProjectsOntoSegment(const CPoint3d& a, const CPoint3d& b) const { return SegmentTest(*this, a, b, 0.001); }

int CPoint3d::ProjectsOntoSegmentLoose(const CPoint3d& a, const CPoint3d& b) const { return SegmentTest(*this, a, b, 0.01); }

// ---- Transforms ---------------------------------------------------------------------

void CPoint3d::ToLocalAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CPoint3d d = *this - o;
    *this = {d.Dot(X), d.Dot(Y), d.Dot(Z)};
}

// Undoes ToLocalAxes only when the three axes are perpendicular unit vectors; nothing here checks
// that.
void CPoint3d::ToWorldAxes(const CPoint3d& o, const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    *this = {o.x + x * X.x + y * Y.x + z * Z.x, o.y + x * X.y + y * Y.y + z * Z.y,
             o.z + x * X.z + y * Y.z + z * Z.z};
}

void CPoint3d::ToLocal(const CSystemCoord& cs) { ToLocalAxes(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

void CPoint3d::ToWorld(const CSystemCoord& cs) { ToWorldAxes(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

// A direction has no position, so no origin is subtracted, and the result is scaled to unit length
// whatever length went in. Returns 1 with a zero vector when there is no usable length.
int CPoint3d::DirToLocalAxes(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    *this = {Dot(X), Dot(Y), Dot(Z)};
    return Normalize();
}

int CPoint3d::DirToWorldAxes(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    *this = {x * X.x + y * Y.x + z * Z.x, x * X.y + y * Y.y + z * Z.y, x * X.z + y * Y.z + z * Z.z};
    return Normalize();
}

int CPoint3d::DirToLocal(const CSystemCoord& cs) { return DirToLocalAxes(cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

int CPoint3d::DirToWorld(const CSystemCoord& cs) { return DirToWorldAxes(cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ); }

namespace {
// Turn of local coordinates by -angle about the local Z axis.
void TurnLocal(CPoint3d& p, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    // Each result needs both old coordinates, so neither is stored until both are known. Turning
    // (1,0) by pi/2 gives (0,-1).
    double nx = p.x * c + p.y * s;
    double ny = -p.x * s + p.y * c;
    p.x = nx;
    p.y = ny;
}
}  // namespace

void CPoint3d::RotateAboutAxis(const CPoint3d& p, const CPoint3d& dir, double angle)
{
    if (angle == 0.0) return;
    // The system looks along dir with its Z axis pointing back, so a turn by
    // -angle about its Z is a right-handed turn by +angle about dir.
    CSystemCoord cs(p, dir);
    ToLocal(cs);
    TurnLocal(*this, angle);
    ToWorld(cs);
}

void CPoint3d::RotateAboutLine(const CPoint3d& a, const CPoint3d& b, double angle)
{
    CPoint3d u;
    // Two coincident points give no axis, and the point then stays where it is.
    if (UnitDirection(a, b, u) < kTiny) return;
    RotateAboutAxis(a, u, angle);
}

void CPoint3d::RotateDirAboutLine(const CPoint3d& a, const CPoint3d& b, double angle)
{
    // Only the direction of the line matters, since DirToLocal and DirToWorld ignore the origin.
    // The result is a unit vector, except on this early return, which leaves the input at its own
    // length.
    if (angle == 0.0 || a == b) return;
    CPoint3d u;
    UnitDirection(a, b, u);
    CSystemCoord cs(a, u);
    DirToLocal(cs);
    TurnLocal(*this, angle);
    Normalize();
    DirToWorld(cs);
}

// ---- View projection ---------------------------------------------------------------

void CPoint3d::ToViewAxes(const double* m)
{
    *this = {x * m[0] + y * m[4] + z * m[8], x * m[1] + y * m[5] + z * m[9], x * m[2] + y * m[6] + z * m[10]};
}

// Uses the coefficients of the matrix overload of ToViewAxes transposed, which undoes it as long
// as they form a pure rotation. Elements up to index 10 are read, and no translation is applied.
void CPoint3d::FromViewAxes(const double* m)
{
    *this = {x * m[0] + y * m[1] + z * m[2], x * m[4] + y * m[5] + z * m[6], x * m[8] + y * m[9] + z * m[10]};
}

void CPoint3d::ToViewAxes(const CView3d* view)
{
    const auto& h = GetViewProjectionHooks();
    // With no view or no matrix hook the point stays in world axes, and the caller gets no signal
    // of it.
    if (!view || !h.viewMatrix) return;
    ToViewAxes(h.viewMatrix(view));
}

void CPoint3d::FromViewAxes(const CView3d* view)
{
    const auto& h = GetViewProjectionHooks();
    if (!view || !h.viewMatrix) return;
    FromViewAxes(h.viewMatrix(view));
}

void CPoint3d::GetFromViewAxes(const CView3d* view, CPoint3d& out) const
{
    out = *this;
    out.FromViewAxes(view);
}

void CPoint3d::GetInViewAxes(const CView3d* view, CPoint3d& out) const
{
    out = *this;
    out.ToViewAxes(view);
}

void CPoint3d::ProjectToView3d(const CView3d* view, CPoint3d& out) const
{
    const auto& h = GetViewProjectionHooks();
    // Perspective needs both hooks and a view that reports it; in all other cases the point is
    // just turned into the view axes.
    if (h.isPerspective && h.project && h.isPerspective(view))
        h.project(view, *this, out);
    else
        GetInViewAxes(view, out);
}

void CPoint3d::ProjectToView(const CView3d* view, CPoint3d& out) const
{
    if (!view) {
        GeoError("CView3d==NULL!");
        return;
    }
    const auto& h = GetViewProjectionHooks();
    // For a view that is not a 3D view, out is left untouched, so the caller must give it a
    // meaningful start value.
    if (h.isView3d && !h.isView3d(view)) return;
    ProjectToView3d(view, out);
}

namespace {
int InRect(const CPoint3d& q, const double* a, const double* b)
{
    return q.x >= std::min(a[0], b[0]) && q.x <= std::max(a[0], b[0]) && q.y >= std::min(a[1], b[1]) &&
           q.y <= std::max(a[1], b[1]);
}
}  // namespace

int CPoint3d::IsInViewRect(const double* a, const double* b, const CView3d* view) const
{
    // The huge start value lies outside any ordinary rectangle, so a projection that writes
    // nothing is answered with 0 and not mistaken for a hit at the origin.
    CPoint3d q(1e300, 1e300, 0);
    ProjectToView(view, q);
    return InRect(q, a, b);
}

int CPoint3d::IsInViewRect3d(const double* a, const double* b, const CView3d* view) const
{
    // Goes straight to the projection, without the checks for a null view or for a view that is
    // not 3D.
    CPoint3d q;
    ProjectToView3d(view, q);
    return InRect(q, a, b);
}

int CPoint3d::IsInViewRectParallel(const double* a, const double* b, const CView3d* view) const
{
    CPoint3d q;
    // Uses the view axes even in a perspective view, so the answer there can differ from that of
    // IsInViewRect3d.
    GetInViewAxes(view, q);
    return InRect(q, a, b);
}
