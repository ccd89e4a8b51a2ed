/*
 * Samples arcs into points and finds where circles meet lines, segments and other circles.
 * ArcPlanePoints ties the sampling together: it takes the two end angles, turns them into a signed
 * sweep, has that divided into chords and rotates the start point step by step. CircleCrossSegment
 * and CircleTangentPoints reuse the line and circle crossings and filter their result. No state is
 * kept between calls. Many checks are negated comparisons such as !(r > 0), so that a NaN fails
 * them as well.
 */
#include "curves/segments/arcmath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

double Clamp1(double v)
{
    if (!(v >= -1.0)) return -1.0;  // also catches NaN
    if (v > 1.0) return 1.0;
    return v;
}

}  // namespace

// acos covers only 0 to pi, so a point below the centre is mirrored: for p at (0, -1) from c it
// gives pi/2, and the result is 3*pi/2.
double ArcAngleAbout(const CPoint3d& c, const CPoint3d& p)
{
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    const double len = std::hypot(dx, dy);
    if (!IsUsableLength(len)) return M_PI / 2;
    double a = std::acos(Clamp1(dx / len));
    if (dy < 0) a = kTwoPi - a;
    // With dy barely negative, acos can round to 0 and the mirrored angle becomes exactly 2*pi,
    // which has to wrap to 0.
    if (a >= kTwoPi) a -= kTwoPi;
    return a;
}

// From 3*pi/2 to pi/2 the raw difference is -pi, so 2*pi is added: sense 0 gives pi, sense 1 gives
// -pi.
double ArcSweep(double aS, double aE, int sense, bool fullCircle)
{
    if (fullCircle) return kTwoPi;
    double d = aE - aS;
    if (aS > aE) d += kTwoPi;
    return sense == 1 ? d - kTwoPi : d;
}

// The step is the angle whose cosine is (r - tol) / r. For r = 10 and tol = 5 that is pi/3, so a
// full circle gets 6 chords.
int ArcChordCount(double sweep, double r, double tol)
{
    if (!(r > 0) || !std::isfinite(sweep)) return 4;
    if (tol > r) tol = r / 2;
    // A tolerance so small that (r - tol) / r rounds to 1 (or one that is not
    // positive) would make the step 0: the finest sampling is the answer.
    const double step = std::acos(Clamp1((r - tol) / r));
    if (!(step > 0)) return 999;
    // A ratio that is whole but for rounding (a full circle at half the
    // radius: exactly 6 steps) counts as whole.
    const double n = std::fabs(sweep / step) * (1.0 + 1e-12);
    // Tested before the cast, because converting a NaN or an oversized double to int is undefined.
    // 999 chords make 1000 points, which just fills kArcMaxPoints.
    if (!(n < 999.0)) return 999;
    return std::max(4, static_cast<int>(n));
}

int ArcPlanePoints(const CPoint3d& c, double r, const CPoint3d& s, const CPoint3d& e, int sense,
                   double tol, CPoint3d* out)
{
    if (!(r > 0) || !out) return 0;
    const double aS = ArcAngleAbout(c, s);
    const double aE = ArcAngleAbout(c, e);
    const bool full = std::hypot(e.x - s.x, e.y - s.y) < 0.01;
    const double sweep = ArcSweep(aS, aE, sense, full);
    const int n = ArcChordCount(sweep, r, tol);
    const double w = sweep / n;
    // The vector from c to s is what turns, so the points keep the distance of s from c. r only
    // sets the chord count, and the last point has the angle of e but not necessarily its
    // distance.
    const double vx = s.x - c.x;
    const double vy = s.y - c.y;
    for (int i = 0; i <= n; ++i) {
        const double a = i * w;
        const double ca = std::cos(a), sa = std::sin(a);
        out[i] = CPoint3d(c.x + vx * ca - vy * sa, c.y + vx * sa + vy * ca, 0.0);
    }
    return n + 1;
}

// A span that passes angle 0 is tested by its gap: counter-clockwise from 6 to 1, 0.5 is inside,
// while 3 lies between 1 and 6 and is outside.
int ArcAngleInSpan(double aS, double aE, double aP, int sense)
{
    if (std::fabs(aP - aS) < 1e-6 || std::fabs(aP - aE) < 1e-6) return 1;
    if (sense == 0) {
        if (aS < aE) return aS <= aP && aP <= aE;
        return !(aE < aP && aP < aS);
    }
    if (aS < aE) return !(aS < aP && aP < aE);
    return aE <= aP && aP <= aS;
}

// Works relative to a, which keeps the numbers small. For (0,0), (2,0), (0,2): d = 8, the centre
// is (1, 1) and the radius sqrt(2).
double CircleThrough3Points(const CPoint3d& a, const CPoint3d& b, const CPoint3d& p, CPoint3d& centre)
{
    const double bx = b.x - a.x, by = b.y - a.y;
    const double px = p.x - a.x, py = p.y - a.y;
    const double d = 2.0 * (bx * py - by * px);
    const double scale = (bx * bx + by * by) * (px * px + py * py);
    // Collinear or coincident points: no circle.
    if (!(std::fabs(d) > 1e-12 * std::max(1.0, std::sqrt(scale)))) return 0.0;
    const double b2 = bx * bx + by * by;
    const double p2 = px * px + py * py;
    const double ux = (py * b2 - by * p2) / d;
    const double uy = (bx * p2 - px * b2) / d;
    const double r = std::hypot(ux, uy);
    if (!std::isfinite(r)) return 0.0;
    centre = CPoint3d(a.x + ux, a.y + uy, 0.0);
    return r;
}

int CircleCrossLine(const CPoint3d& c, double r, const CPoint3d& a, const CPoint3d& b, CPoint3d* out)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (!IsUsableLength(len) || !(r > 0)) return 0;
    const double ux = dx / len, uy = dy / len;
    // Foot of the centre on the line, and the half chord.
    const double f = (c.x - a.x) * ux + (c.y - a.y) * uy;
    const double fx = a.x + f * ux, fy = a.y + f * uy;
    const double h2 = r * r - ((c.x - fx) * (c.x - fx) + (c.y - fy) * (c.y - fy));
    if (h2 < -1e-9 * r * r) return 0;
    if (h2 <= 1e-9 * r * r) {
        out[0] = CPoint3d(fx, fy, 0.0);
        return 1;
    }
    const double h = std::sqrt(h2);
    out[0] = CPoint3d(fx - h * ux, fy - h * uy, 0.0);
    out[1] = CPoint3d(fx + h * ux, fy + h * uy, 0.0);
    return 2;
}

int CircleCrossSegment(const CPoint3d& c, double r, const CPoint3d& a, const CPoint3d& b, CPoint3d* out)
{
    CPoint3d pts[2];
    const int n = CircleCrossLine(c, r, a, b, pts);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        // len2 cannot be 0 here: a degenerate segment already gave n = 0.
        const double u = ((pts[i].x - a.x) * dx + (pts[i].y - a.y) * dy) / len2;
        if (u >= -1e-9 && u <= 1.0 + 1e-9) out[k++] = pts[i];
    }
    return k;
}

// a is the signed distance from c1 to the common chord. For r1 = r2 = 5 and d = 6 it is 3, and the
// half chord h is 4. The first point lies left of the direction c1 to c2.
int CircleCrossCircle(const CPoint3d& c1, double r1, const CPoint3d& c2, double r2, CPoint3d* out)
{
    const double dx = c2.x - c1.x, dy = c2.y - c1.y;
    const double d = std::hypot(dx, dy);
    if (!IsUsableLength(d) || !(r1 > 0) || !(r2 > 0)) return 0;
    const double a = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
    const double h2 = r1 * r1 - a * a;
    const double ux = dx / d, uy = dy / d;
    const double mx = c1.x + a * ux, my = c1.y + a * uy;
    const double scale = std::max(r1, r2);
    if (h2 < -1e-9 * scale * scale) return 0;
    if (h2 <= 1e-9 * scale * scale) {
        out[0] = CPoint3d(mx, my, 0.0);
        return 1;
    }
    const double h = std::sqrt(h2);
    out[0] = CPoint3d(mx - h * uy, my + h * ux, 0.0);
    out[1] = CPoint3d(mx + h * uy, my - h * ux, 0.0);
    return 2;
}

int CircleTangentPoints(const CPoint3d& c, double r, const CPoint3d& p, CPoint3d* out)
{
    const double d = std::hypot(p.x - c.x, p.y - c.y);
    if (!(r > 0) || !(d > r)) return 0;
    // The touching points lie on the circle of diameter c-p: the circle (p,
    // sqrt(d^2 - r^2)) crosses (c, r) there.
    const double t = std::sqrt(d * d - r * r);
    const int n = CircleCrossCircle(c, r, p, t, out);
    // A p so close to the circle that both points merge into one counts as lying on it.
    return n == 2 ? 2 : 0;
}
