// Interpolating cubic Hermite spline curves: fitting, evaluation, crossing.
//
// Between nodes i and i+1 the curve is the cubic Hermite segment whose end
// derivatives are the unit tangents scaled by the parameter difference of the
// segment; node parameters approximate arc length.
#include "geometry/numeric/numeric_internal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vexo::numeric {

// Fills w with the blending weights for P0, P1, T0 and T1 in that order. Order 1 gives the
// position, orders 2 to 4 the first to third derivatives by the local parameter t. Outside 0..1,
// extrapolation 2 continues along the end tangent, 3 along a parabola and 4 with the cubic itself;
// other values fail. The tangent weights are for derivatives by t, so callers multiply them by the
// segment's parameter difference.
int Wfm(double* w, double t, int order, int extrapolation) {
  if (order < 1 || order > 4) return Fail("Derivative order out of range\nWFM");
  if (extrapolation != 4 && (t < 0.0 || t > 1.0)) {
    if (extrapolation == 2) {
      if (t < 0.0) {
        // Rows are indexed by order: the position is P0 + t * T0, the first derivative is T0, and
        // higher derivatives vanish. The row for order 1 lacks the factor t, which is filled in
        // after the copy.
        static const double d[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        std::memcpy(w, d[order - 1], sizeof d[0]);
        if (order == 1) w[2] = t;
      } else {
        const double e = t - 1.0;
        static const double d[4][4] = {{0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        std::memcpy(w, d[order - 1], sizeof d[0]);
        if (order == 1) w[3] = e;
      }
      return 0;
    }
    if (extrapolation == 3) {
      if (t < 0.0) {
        switch (order) {
          // This parabola starts at P0 with tangent T0 and would reach P1 at t = 1, where the
          // weights become 0, 1, 0, 0. Position and first derivative therefore join the cubic at t
          // = 0, but the second derivative generally does not.
          case 1: w[0] = 1 - t * t; w[1] = t * t; w[2] = t - t * t; w[3] = 0; break;
          case 2: w[0] = -2 * t; w[1] = 2 * t; w[2] = 1 - 2 * t; w[3] = 0; break;
          case 3: w[0] = -2; w[1] = 2; w[2] = -2; w[3] = 0; break;
          default: w[0] = w[1] = w[2] = w[3] = 0; break;
        }
      } else {
        const double e = t - 1.0;
        switch (order) {
          case 1: w[0] = e * e; w[1] = 1 - e * e; w[2] = 0; w[3] = e + e * e; break;
          case 2: w[0] = 2 * e; w[1] = -2 * e; w[2] = 0; w[3] = 2 * e + 1; break;
          case 3: w[0] = 2; w[1] = -2; w[2] = 0; w[3] = 2; break;
          default: w[0] = w[1] = w[2] = w[3] = 0; break;
        }
      }
      return 0;
    }
    return Fail("Parameter outside the segment, extrapolation not allowed\nWFM");
  }
  switch (order) {
    case 1: {
      const double a = 1.0 - t;
      w[0] = (1.0 + 2.0 * t) * a * a;
      w[1] = 1.0 - w[0];
      w[2] = t * a * a;
      // Derived from the other weights so that a straight line with uniform speed is reproduced.
      // At t = 0.5 the weights are 0.5, 0.5, 0.125 and 0.5 - 0.125 - 0.5 = -0.125.
      w[3] = t - w[2] - w[1];
      break;
    }
    case 2: {
      const double m = 6.0 * t * (1.0 - t);
      w[0] = -m;
      w[1] = m;
      w[2] = (1.0 - t) * (1.0 - 3.0 * t);
      w[3] = 1.0 - w[2] - m;
      break;
    }
    case 3:
      w[1] = 6.0 * (1.0 - 2.0 * t);
      w[0] = -w[1];
      w[3] = 6.0 * t - 2.0;
      w[2] = -w[1] - w[3];
      break;
    default:
      w[0] = 12;
      w[1] = -12;
      w[2] = 6;
      w[3] = 6;
      break;
  }
  return 0;
}

// Evaluates one segment from two consecutive records. The decimal digits of the result flag select
// the output: units are the number of orders, tens the number of point and tangent groups, and a
// hundreds digit of 1 appends three parameter values. Flag 22 writes two orders for the first
// group and one for the second, 9 doubles; -22 writes two orders for both, 12 doubles.
int Vtkm(double* out, const int32_t* c4, const double* node, double t) {
  const int stride = c4[0];
  const int ext = c4[2];
  const int F = c4[3];
  const int aF = std::abs(F);
  const int p = aF / 100, m = (aF / 10) % 10, k = aF % 10;
  if (k < 1 || k > 4) return Fail("Result flag: order out of range\nVTKM");
  // Each group takes six doubles and the last slot of the record holds the node parameter, so m
  // groups need a stride of at least 6 * m + 1.
  if (p > 1 || m < 1 || 6 * m >= stride) return Fail("Result flag does not fit the record\nVTKM");
  const double* n0 = node;
  const double* n1 = node + stride;
  const double ui = n0[stride - 1], uj = n1[stride - 1];
  const double delta = std::fabs(uj - ui);
  double w[4];
  int o = 0;
  for (int g = 0; g < m; ++g) {
    const int orders = (F < 0 || g == 0) ? k : 1;
    const V3 P0 = Ld(n0 + 6 * g), P1 = Ld(n1 + 6 * g);
    const V3 T0 = Ld(n0 + 6 * g + 3), T1 = Ld(n1 + 6 * g + 3);
    const bool degenerate = delta == 0.0 || Same(P0, P1);
    for (int ord = 1; ord <= orders; ++ord) {
      if (Wfm(w, t, ord, ext)) return 1;
      double a = w[2] * delta, b = w[3] * delta;
      // With coincident points or no parameter difference the tangents are dropped from the
      // position, so coincident ends give a fixed point instead of a loop. The first derivative
      // still blends the two tangents linearly, which keeps a usable direction there when delta is
      // not zero.
      if (degenerate) {
        a = b = 0.0;
        if (ord == 2) {
          a = delta * (1.0 - t);
          b = delta * t;
        }
      }
      St(out + o, w[0] * P0 + w[1] * P1 + a * T0 + b * T1);
      o += 3;
    }
  }
  if (p == 1) {
    out[o] = ui + t * (uj - ui);
    out[o + 1] = ui;
    out[o + 2] = uj;
  }
  return 0;
}

namespace {

// Fast path of the curve evaluation for the common record (one point and
// tangent group) and result flags 11 and 12.
inline int EvalSimple(double* out, int stride, int ext, int k, const double* n0,
                      double t) {
  const double* n1 = n0 + stride;
  const double ui = n0[stride - 1], uj = n1[stride - 1];
  const double delta = std::fabs(uj - ui);
  const bool degenerate =
      delta == 0.0 || (n0[0] == n1[0] && n0[1] == n1[1] && n0[2] == n1[2]);
  double w[4];
  for (int ord = 1; ord <= k; ++ord) {
    if (t >= 0.0 && t <= 1.0 && !degenerate) {
      const double a = 1.0 - t;
      if (ord == 1) {
        w[0] = (1.0 + 2.0 * t) * a * a;
        w[1] = 1.0 - w[0];
        w[2] = t * a * a * delta;
        w[3] = (t * t * t - t * t) * delta;
      } else {
        const double m = 6.0 * t * a;
        w[0] = -m;
        w[1] = m;
        w[2] = a * (1.0 - 3.0 * t);
        // Needs w[2] before it is scaled by delta, which is why that scaling comes last.
        w[3] = (1.0 - w[2] - m) * delta;
        w[2] *= delta;
      }
    } else {
      if (Wfm(w, t, ord, ext)) return 1;
      w[2] *= delta;
      w[3] *= delta;
      if (degenerate) {
        w[2] = ord == 2 ? delta * (1.0 - t) : 0.0;
        w[3] = ord == 2 ? delta * t : 0.0;
      }
    }
    double* o = out + 3 * (ord - 1);
    o[0] = w[0] * n0[0] + w[1] * n1[0] + w[2] * n0[3] + w[3] * n1[3];
    o[1] = w[0] * n0[1] + w[1] * n1[1] + w[2] * n0[4] + w[3] * n1[4];
    o[2] = w[0] * n0[2] + w[1] * n1[2] + w[2] * n0[5] + w[3] * n1[5];
  }
  return 0;
}

}  // namespace

// Evaluates the curve at param[0], where node i has curve parameter i whatever arc length its
// record stores. control holds the extrapolation mode, result flag, stride and node count in slots
// 0 to 3, and a rebuild request in slot 6. The call may write to control, param and nodes.
int Inkm(double* out, int32_t* control, double* param, double* nodes) {
  const int n = control[3];
  if (n < 2) return Fail("Fewer than two nodes\nINKM");
  if (control[6] == 1) {
    static const int32_t lr[4] = {1, 4, 7, 7};
    // Refits in mode 0 on records of 7 doubles: point, tangent, parameter. The negative D makes
    // coincident consecutive nodes an error. The request is cleared only after success, so a
    // failed refit is attempted again on the next call.
    if (Stafm2(0, n, lr, -1.0, nodes)) return 1;
    control[6] = 0;
  }
  // A range of two zeros means the whole curve, and the filled-in limits stay in the caller's
  // array.
  if (param[1] == 0.0 && param[2] == 0.0) {
    param[1] = 1.0;
    param[2] = n;
  }
  const double t = param[0];
  if (!std::isfinite(t)) return Fail("Parameter not a finite number\nINKM");
  // The product is negative exactly when t lies outside the limits, in whichever order they are
  // given. With limits 5 and 2, t = 3 gives (-1) * (-2) = 2 and passes, while t = 6 gives (-4) * 1
  // = -4.
  if ((param[2] - t) * (t - param[1]) < 0.0 && control[0] < 2)
    return Fail("Parameter outside the curve, extrapolation not allowed\nINKM");
  // Clamping to the first and last span comes before the cast, so a huge t cannot overflow it.
  // With n = 5, t = 4.25 gives span 4 and local 0.25, t = 5 gives span 4 and local 1, and t = 0.5
  // gives span 1 and local -0.5.
  const long i = t < 1.0 ? 1 : t >= n - 1 ? n - 1 : static_cast<long>(t);
  const double tl = t - static_cast<double>(i);
  const int stride = control[2];
  const double* node = nodes + (i - 1) * static_cast<long>(stride);
  const int F = control[1];
  if ((F == 11 || F == 12) && stride > 6)
    return EvalSimple(out, stride, control[0], F - 10, node, tl);
  const int32_t c4[4] = {stride, 0, control[0], F};
  return Vtkm(out, c4, node, tl);
}

// Finds the length L for which the Hermite segment with end derivatives L * t1 and L * t2 has
// speed L at its midpoint. That condition is a quadratic in L, solved here in a form that never
// divides by 16 - a. For a straight segment a = 4 and b = 2, so den = 2 + 4 = 6 and the result is
// the chord c.
double SegmentLength(V3 p1, V3 t1, V3 p2, V3 t2, bool* ok) {
  const V3 s = t1 + t2;
  const V3 d = p2 - p1;
  const double c = Len(d);
  V3 e;
  if (!Unit(d, &e)) {
    *ok = false;
    return 0.0;
  }
  const double a = Dot(s, s);
  const double b = Dot(s, e);
  double root = b * b + 16.0 - a;
  if (root < 0.0) root = 0.0;
  const double den = b + std::sqrt(root);
  if (den <= 0.0) {
    *ok = false;
    return 0.0;
  }
  *ok = true;
  return 6.0 * c / den;
}

// The fit. The refit of the evaluation's rebuild request uses it as well, so
// a rebuilt curve gets the same tangents and arc-length parameters.
int Stafm2(int mode, int n, const int32_t* LR, double D, double* nodes) {
  if (mode != 0 && mode != 1) return Fail("Mode must be 0 or 1\nSTAFM2");
  if (n < 2) return Fail("Fewer than two nodes\nSTAFM2");
  if (n > 1024) return Fail("More than 1024 nodes\nSTAFM2");
  // LR holds 1-based positions of the point, tangent and parameter within a record, then the
  // record stride.
  const int lx = LR[0], lt = LR[1], lu = LR[2], st = LR[3];
  if (lx < 1 || lx > 26 || lt < lx + 3 || lt > 29 || lu < lt + 3 || lu > 32 || st < 7)
    return Fail("Index vector out of range\nSTAFM2");

  // Working arrays, 1-based (index 0 and n+1.. unused). Static: the library
  // is not re-entrant.
  static V3 P[1026], T[1026], e[1026];
  static double c[1026], s[1026], u[1026], v[1026], scale[1026];
  static int jl[1026], sec[1026];
  static bool given[1026];

  auto rec = [&](int i) { return nodes + static_cast<long>(i - 1) * st; };
  const double u1 = rec(1)[lu - 1];

  // Load: points, tangents, chords, sections.
  int section = 0;
  int local = 1;
  for (int j = 1; j <= n; ++j) {
    const double* r = rec(j);
    P[j] = Ld(r + lx - 1);
    T[j] = Ld(r + lt - 1);
    // A nonzero input tangent is taken as prescribed and only normalised; a zero one asks the fit
    // to compute it.
    given[j] = !IsZero(T[j]);
    v[j] = mode == 1 ? r[lu - 1] : 0.0;
    e[j] = {0, 0, 0};
    c[j] = 0.0;
    s[j] = 0.0;
    scale[j] = 0.0;
    if (j > 1) {
      // Written as a negation so that NaN parameters are rejected too.
      if (mode == 1 && !(v[j] > v[j - 1]))
        return Fail("Given parameters do not increase\nSTAFM2");
      const V3 d = P[j] - P[j - 1];
      c[j] = Len(d);
      if (c[j] != 0.0) {
        e[j] = {d.x / c[j], d.y / c[j], d.z / c[j]};
        // Sine of the turning angle at node j - 1. It stays 0 at section starts, where one of the
        // two chords is the zero vector.
        s[j - 1] = Len(Cross(e[j], e[j - 1]));
      } else {
        if (D <= 0.0) return Fail("Coincident consecutive nodes\nSTAFM2");
        // Two coincident nodes mark a corner: the first ends a section and the second starts the
        // next. Points A, B, B, C get local numbers 1, 2, 1, 2 in sections 0, 0, 1, 1. The test
        // makes every section hold at least two nodes.
        if (local <= 2 || j == n) return Fail("Coincident nodes too close to a section end\nSTAFM2");
        local = 1;
        ++section;
      }
    }
    jl[j] = local++;
    sec[j] = section;
  }
  auto first = [&](int i) { return jl[i] == 1; };
  auto sameSection = [&](int a, int b) { return a >= 1 && b <= n && sec[a] == sec[b]; };

  // Node i gets its tangent and parameter while node i - 1 is finished, because its scaling needs
  // the parameter after it. The extra pass at n + 1 finishes the last node.
  for (int i = 1; i <= n + 1; ++i) {
    if (i <= n) {
      // Tangent of node i.
      if (!given[i] && !first(i)) {
        if (!sameSection(i, i + 1)) {
          // At a section end the previous tangent is mirrored about the chord, which makes the
          // segment symmetric. If the section has just two nodes and no given tangent, the
          // previous one is still zero and the chord direction is used.
          if (!IsZero(T[i - 1]))
            T[i] = 2.0 * Dot(e[i], T[i - 1]) * e[i] - T[i - 1];
          else
            T[i] = e[i];
        } else {
          // A neighbouring node with little turning gets a small weight, so a straight run stays
          // straight up to its end. If s[i - 1] = 0 and s[i + 1] = 0.5, then wB = 0 and wA is
          // about 0.99, and the tangent follows the incoming chord. When both weights are small
          // they are reset to 1, since they could otherwise cancel the tangent.
          double wB = jl[i] == 2 ? 1.0 : s[i - 1] / (s[i - 1] + 0.005);
          double wA = sameSection(i, i + 2) ? s[i + 1] / (s[i + 1] + 0.005) : 1.0;
          if (wA + wB < 0.8) wA = wB = 1.0;
          T[i] = wA * c[i + 1] * e[i] + wB * c[i] * e[i + 1];
        }
      }
      if (given[i] || !first(i)) {
        V3 t;
        if (!Unit(T[i], &t)) return Fail("Tangent undefined (zero vector)\nSTAFM2");
        T[i] = t;
      }
      // An ungiven tangent at a section start has to wait for the second node, whose tangent is
      // mirrored back about the chord. This must precede the length computation below, which reads
      // T[i - 1].
      if (!first(i) && first(i - 1) && !given[i - 1]) {
        V3 t;
        if (!Unit(2.0 * Dot(e[i], T[i]) * e[i] - T[i], &t))
          return Fail("Tangent undefined (zero vector)\nSTAFM2");
        T[i - 1] = t;
      }
      // Parameter of node i.
      if (i == 1) {
        u[i] = 0.0;
      } else if (first(i)) {
        u[i] = u[i - 1] + D;
      } else {
        bool ok;
        u[i] = u[i - 1] + SegmentLength(P[i - 1], T[i - 1], P[i], T[i], &ok);
        if (!ok) return Fail("Segment length undefined\nSTAFM2");
      }
      // Breaks: round the corner between two sections.
      if (D > 0.0 && i > 1 && !first(i)) {
        const bool endsSection = i < n && first(i + 1);
        const bool afterStart = first(i - 1) && sec[i - 1] > 0;
        // The nodes on either side of a corner are moved along their own segments by D in
        // parameter, and the short span between them becomes the rounding. With the corner at 10
        // and D = 0.1, the end node moves to 9.9, the start node is first placed at 10 and then
        // moved to 10.1.
        if (endsSection || afterStart) {
          double a[14];
          St(a, P[i - 1]);
          St(a + 3, T[i - 1]);
          a[6] = u[i - 1];
          St(a + 7, P[i]);
          St(a + 10, T[i]);
          a[13] = u[i];
          const double du = u[i] - u[i - 1];
          const double tl = endsSection ? std::fabs(1.0 - D / du) : D / du;
          const int32_t c4[4] = {7, 0, 1, 12};
          double r[6];
          if (Vtkm(r, c4, a, tl)) return 1;
          V3 t;
          if (!Unit(Ld(r + 3), &t)) return Fail("Tangent undefined at a break\nSTAFM2");
          if (endsSection) {
            P[i] = Ld(r);
            T[i] = t;
            u[i] -= D;
          } else {
            P[i - 1] = Ld(r);
            T[i - 1] = t;
            u[i - 1] += D;
          }
        }
      }
    }
    // Mode 1 scaling of node i-1 (tangents become derivatives by the given
    // parameters).
    const int h = i - 1;
    if (h > 1) {
      if (mode == 0) {
        v[h] = u[h];
      } else if (!first(h)) {
        // O and N are the arc length per unit of given parameter before and after the node. Their
        // blend leans towards the smaller: O = 1 and N = 3 give 3 * 4 / 10 = 1.2. At section ends
        // the factor is chosen so that the two ends of the segment average O.
        const double O = (u[h] - u[h - 1]) / (v[h] - v[h - 1]);
        double r;
        if (sameSection(h, i)) {
          const double N = (u[i] - u[h]) / (v[i] - v[h]);
          const double den = N * N + O * O;
          r = den != 0.0 ? N * O * (N + O) / den : 0.0;
        } else {
          r = jl[h] == 2 ? O : 2.0 * O - scale[h - 1];
        }
        T[h] = r * T[h];
        scale[h] = r;
        if (first(h - 1)) T[h - 1] = (2.0 * O - r) * T[h - 1];
      }
    } else if (h == 1 && mode == 0) {
      v[1] = u[1];
    }
  }
  // Results are stored only here, so a failed fit leaves the caller's nodes unchanged. Points are
  // written back because corner rounding moves them, and mode 0 parameters continue from the first
  // node's original value.
  for (int j = 1; j <= n; ++j) {
    double* r = rec(j);
    St(r + lx - 1, P[j]);
    St(r + lt - 1, T[j]);
    if (mode == 0) r[lu - 1] = u1 + v[j];
  }
  return 0;
}

// Finds parameters where two curves meet, in two stages: a search over chords of both curves for
// the best starting pair, then an iterative minimisation of the squared distance. The result flags
// in both control arrays are changed meanwhile, so each exit after that has to call restore. On
// success the parameters go to p1[0] and p2[0].
int CurveIntersect(int32_t* c1, int32_t* c2, double* p1, double* p2, double tol,
                   double* n1, double* n2) {
  if (tol < 0.0001) return Fail("Tolerance below 0.0001\nNumCurveIntersect");
  const int32_t f1 = c1[1], f2 = c2[1];
  auto restore = [&] {
    c1[1] = f1;
    c2[1] = f2;
  };
  c1[1] = 11;
  c2[1] = 11;
  if (p1[1] == 0.0 && p1[2] == 0.0) {
    p1[1] = 1.0;
    p1[2] = c1[3];
  }
  if (p2[1] == 0.0 && p2[2] == 0.0) {
    p2[1] = 1.0;
    p2[2] = c2[3];
  }
  double best = 100001.0, bestA = p1[1], bestB = p2[1];
  double ta = p1[1];
  double pa[3] = {ta, p1[1], p1[2]};
  double A0[3], A1[3], B0[3], B1[3];
  if (Inkm(A0, c1, pa, n1)) return restore(), 1;
  // Ends only when Asshg sets ta to exactly p1[2]; the inner loop depends on the same for tb.
  while (ta != p1[2]) {
    const double taPrev = ta;
    if (Asshg(0, &ta, p1[1], p1[2], 0.5)) return restore(), 1;
    pa[0] = ta;
    if (Inkm(A1, c1, pa, n1)) return restore(), 1;
    const V3 a0 = Ld(A0), a1 = Ld(A1);
    const double la = Len(a1 - a0);
    V3 ea;
    if (Unit(a1 - a0, &ea)) {
      double tb = p2[1];
      double pb[3] = {tb, p2[1], p2[2]};
      if (Inkm(B0, c2, pb, n2)) return restore(), 1;
      while (tb != p2[2]) {
        const double tbPrev = tb;
        if (Asshg(0, &tb, p2[1], p2[2], 0.5)) return restore(), 1;
        pb[0] = tb;
        if (Inkm(B1, c2, pb, n2)) return restore(), 1;
        const V3 b0 = Ld(B0), b1 = Ld(B1);
        V3 nn;
        // nn is normal to both chords, so the crossing is found in the projection along nn, and
        // parallel chords are skipped. For a from (0,0,0) to (2,0,0) and b from (1,-1,0.3) to
        // (1,1,0.3), h0 = 1 and h1 = -1 give lam = 0.5, mu = 0.5 and dist = 0.3.
        if (Unit(Cross(b1 - b0, ea), &nn)) {
          const V3 f = Cross(nn, ea);
          const double s0 = Dot(b0 - a0, ea), h0 = Dot(b0 - a0, f);
          const double s1 = Dot(b1 - a0, ea), h1 = Dot(b1 - a0, f);
          if (h0 != h1) {
            const double lam = h0 / (h0 - h1);
            const double mu = (s0 + lam * (s1 - s0)) / la;
            if (lam >= -0.000001 && lam <= 1.000001 && mu >= -0.000001 && mu <= 1.000001) {
              const double dist = std::fabs(Dot(a0 - b0, nn));
              if (dist <= best) {
                best = dist;
                bestA = taPrev;
                bestB = tbPrev;
              }
            }
          }
        }
        std::memcpy(B0, B1, sizeof B0);
      }
    }
    std::memcpy(A0, A1, sizeof A0);
  }
  if (best > 100000.0) return restore(), Fail("The curves do not meet\nNumCurveIntersect");

  c1[1] = 12;
  c2[1] = 12;
  double L[22] = {};
  L[0] = bestA;
  L[1] = bestB;
  // The limits may be given in descending order, so they are sorted into lower bounds in L[2] and
  // L[3] and upper bounds in L[4] and L[5].
  L[2] = p1[1] < p1[2] ? p1[1] : p1[2];
  L[3] = p2[1] < p2[2] ? p2[1] : p2[2];
  L[4] = p1[1] < p1[2] ? p1[2] : p1[1];
  L[5] = p2[1] < p2[2] ? p2[2] : p2[1];
  L[12] = 1.0;
  L[13] = 0.01;
  double S[17] = {};
  S[10] = 10;
  S[13] = 6;
  S[16] = 0.15;
  int q = 0;
  for (;;) {
    double A[6], B[6];
    double qa[3] = {L[0], p1[1], p1[2]}, qb[3] = {L[1], p2[1], p2[2]};
    if (Inkm(A, c1, qa, n1) || Inkm(B, c2, qb, n2)) return restore(), 1;
    const V3 a = Ld(A), da = Ld(A + 3), b = Ld(B), db = Ld(B + 3);
    const V3 ab = a - b;
    const double F = Dot(ab, ab);
    if (F <= tol * tol) break;
    V3 ua, ub;
    const double dab = std::sqrt(F);
    // Also stops where the connecting vector is nearly perpendicular to both tangents, a
    // stationary point of the distance. Success therefore does not imply that the gap is within
    // tol.
    if (Unit(da, &ua) && Unit(db, &ub) && std::fabs(Dot(ab, ua)) <= tol * dab &&
        std::fabs(Dot(ab, ub)) <= tol * dab)
      break;
    S[0] = F;
    S[1] = 2.0 * Dot(ab, da);
    S[2] = -2.0 * Dot(ab, db);
    // Parameter steps to the closest points of the two tangent lines, both multiplied by the
    // squared length of da x db. This avoids a division, and parallel tangents simply give zeros.
    if (q == 0) {
      const V3 x = Cross(da, db);
      S[5] = Dot(Cross(x, db), ab);
      S[6] = Dot(Cross(x, da), ab);
    }
    if (Asm6(S, L, &q, 2, false)) return restore(), 1;
  }
  p1[0] = L[0];
  p2[0] = L[1];
  restore();
  return 0;
}

}  // namespace vexo::numeric

using namespace vexo::numeric;

// The exported functions take the guard and then call the internal ones, which call each other
// directly and so do not take it again.
int STAFM2(int mode, int n, const int32_t* LR, double D, double* nodes) {
  CallGuard guard;
  return Stafm2(mode, n, LR, D, nodes);
}
int NumSplineBuild2(int mode, int n, const int32_t* LR, double D, double* nodes) {
  CallGuard guard;
  if (LR[3] > 6000) return Fail("Record stride above 6000\nNumSplineBuild2");
  return Stafm2(mode, n, LR, D, nodes);
}
int WFM(double* w, double t, int order, int extrapolation) {
  CallGuard guard;
  return Wfm(w, t, order, extrapolation);
}
int VTKM(double* out, const int32_t* control4, const double* node, double t) {
  CallGuard guard;
  return Vtkm(out, control4, node, t);
}
int INKM(double* out, int32_t* control, double* param, double* nodes) {
  CallGuard guard;
  return Inkm(out, control, param, nodes);
}
int NumCurveIntersect(int32_t* control1, int32_t* control2, double* param1,
                      double* param2, double tolerance, double* nodes1,
                      double* nodes2) {
  CallGuard guard;
  return CurveIntersect(control1, control2, param1, param2, tolerance, nodes1, nodes2);
}

// Prepares the span containing t as a cubic in powers of the local parameter. The interval is
// first made empty (1 to 0), so a false return leaves no span marked as valid.
bool NumCurveWalker::Enter(double t) {
  lo_ = 1.0;
  hi_ = 0.0;
  const int n = n_, stride = stride_;
  if (n < 2 || stride < 7 || !(t >= 1.0 && t <= n)) return false;
  // The span INKM picks: the integer part, the last span up to and
  // including the last node.
  const long i = t >= n - 1 ? n - 1 : static_cast<long>(t);
  const double* n0 = nodes_ + (i - 1) * static_cast<long>(stride);
  const double* n1 = n0 + stride;
  const double delta = std::fabs(n1[stride - 1] - n0[stride - 1]);
  // Coincident ends take INKM's own rule for a degenerate span.
  if (delta == 0.0 || (n0[0] == n1[0] && n0[1] == n1[1] && n0[2] == n1[2])) return false;
  // Hermite segment P0, P1, delta*T0, delta*T1 in powers of the local
  // parameter.
  for (int k = 0; k < 3; ++k) {
    const double p0 = n0[k], p1 = n1[k], d0 = delta * n0[3 + k], d1 = delta * n1[3 + k];
    c_[0][k] = p0;
    c_[1][k] = d0;
    // For p0 = 0, p1 = 1 and both derivatives 1, the quadratic and cubic coefficients are 3 - 2 -
    // 1 = 0 and -2 + 1 + 1 = 0, leaving a straight line.
    c_[2][k] = 3.0 * (p1 - p0) - 2.0 * d0 - d1;
    c_[3][k] = 2.0 * (p0 - p1) + d0 + d1;
  }
  lo_ = static_cast<double>(i);
  // The upper limit of the last span is the next double above n, so that t = n still lies below
  // it.
  hi_ = i == n - 1 ? std::nextafter(static_cast<double>(n), 2.0 * n) : lo_ + 1.0;
  return true;
}

int NumCurveWalker::Fallback(double t, int flag, double* out) const {
  // The last slot is zero, so no refit is requested and the nodes are only read, which is what
  // makes the const_cast below acceptable.
  int32_t control[7] = {extrapolation_, flag, stride_, n_, 1, 30, 0};
  double param[3] = {t, 1.0, static_cast<double>(n_)};
  return INKM(out, control, param, const_cast<double*>(nodes_));
}
