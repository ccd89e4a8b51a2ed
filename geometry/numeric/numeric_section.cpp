// Plane sections of a surface and intersection lines of two surfaces.
//
// A tracer finds a start point on the border of the parameter box, marches
// along the line with a step controlled by the line's bending, pulls every
// point back onto the plane (or onto both surfaces) with the minimisers and
// stops where the line reaches the border again. Output records are curve
// nodes (point, unit tangent, arc-length parameter) ready for the spline fit.
#include "geometry/numeric/numeric_internal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vexo::numeric {

namespace {

// Section line result: P, T, N, Pu, Pv, u, v.
constexpr int kSecP = 0, kSecT = 3, kSecN = 6, kSecPu = 9, kSecPv = 12, kSecU = 15;

// Intersection correction result: P1, T, then (P, Pu, Pv, N) of surface 1
// and of surface 2.
constexpr int kIxP = 0, kIxT = 3, kIx1 = 6, kIx2 = 18;

// Marching state of the section tracer (static: not re-entrant).
struct SectionState {
  double next[2];     // parameters of the next point
  double orientation; // +1 or -1: tangents follow the marching direction
  bool pendingEnd;    // the border was reached; next call ends the line
  double end[2];      // parameters on the border
} g_sec;

// Marching state of the intersection tracer.
struct IntersectionState {
  double next[4];
  double orientation;
  bool pendingEnd;
  double end[4];
  double S1[kNumSearchStateSize], S2[kNumSearchStateSize];
} g_ix;

double g_secSearch[kNumSearchStateSize];

void SetBox(double* L, const double* param) {
  // Point record of the minimisers from a surface parameter record.
  L[2] = std::fmin(param[2], param[4]);
  L[3] = std::fmin(param[3], param[5]);
  L[4] = std::fmax(param[2], param[4]);
  L[5] = std::fmax(param[3], param[5]);
}

// A range whose begin and end are both 0 counts as unset and becomes 1 to the control value: with
// control[4] = 5, u runs from 1 to 5. The parameter record is changed in place, so the caller sees
// the new range.
void DefaultRanges(int32_t* control, double* param) {
  if (param[2] == 0.0 && param[4] == 0.0) {
    param[2] = 1.0;
    param[4] = control[4];
  }
  if (param[3] == 0.0 && param[5] == 0.0) {
    param[3] = 1.0;
    param[5] = control[5];
  }
}

// Arc-length increment between two output records (same rule as the fit).
double ArcStep(const double* a, const double* b) {
  bool ok;
  const double l = SegmentLength(Ld(a), Ld(a + 3), Ld(b), Ld(b + 3), &ok);
  return ok ? l : Len(Ld(b) - Ld(a));
}

// Bending-controlled step factor between two points with unit tangents.
double StepFactor(V3 PA, V3 TA, V3 PB, V3 TB, double tol) {
  // Y is 0 when both tangents lie along the chord and grows as the line bends. With chord 1,
  // tolerance 0.01 and tangents turned 45 degrees to either side of the chord, Y is 2 - 1.414 =
  // 0.586, E about 0.449 and D 0.26, which gives a factor of about 0.87. Coincident points give D
  // = E = 0 and the full step.
  const V3 d = PB - PA;
  const double c = Len(d);
  const double Y = Len(2.0 * d - c * (TA + TB));
  const double D = 26.0 * tol * std::sqrt(c);
  const double E = Y * std::sqrt(Y);
  if (D < E) {
    double f = std::pow(D / E, 0.25);
    if (f < 0.1) f = 0.1;
    return f;
  }
  return 1.0;
}

// Evaluates the (offset) surface at (u, v) with P, Pu, Pv, N; extrapolation
// as given.
int EvalPoint(double* e, int32_t* control, const double* param, double u, double v,
              double h, const double* grid, int32_t extrapolation) {
  // Saved because the request is written into the caller's control record; the lines after the
  // call restore it on failure too. The copy p likewise keeps the caller's u and v unchanged.
  const int32_t f = control[2], x0 = control[0], x1 = control[1];
  control[2] = 22;
  if (extrapolation) control[0] = control[1] = extrapolation;
  double p[6] = {u, v, param[2], param[3], param[4], param[5]};
  const int st = OffsetSurfacePoint(e, control, p, h, grid);
  control[2] = f;
  control[0] = x0;
  control[1] = x1;
  return st;
}

}  // namespace

// Corrects the parameters L[0], L[1] until the surface point lies on the plane. The loop evaluates
// the surface, tests the distance and lets Asm6 move the point to lower the squared distance.
// Variant 0 evaluates without correcting, 1 moves both parameters, 2 holds v and 3 holds u, which
// keeps a point on its border. L is both parameter record and minimiser record, so it needs 22
// entries when a correction is made.
int SectionLine(double* res, int32_t* control, double* L, int variant, const double* plane,
                double tol, double h, const double* grid, double orientation) {
  if (tol < 0.0001) return Fail("Tolerance below 0.0001\nNumSectionLine");
  if (orientation * orientation != 1.0) return Fail("Orientation must be +1 or -1\nNumSectionLine");
  if (variant < 0 || variant > 3) return Fail("Variant out of range\nNumSectionLine");
  DefaultRanges(control, L);
  const V3 C = Ld(plane), Np = Ld(plane + 3);
  double e[12];
  double* S = g_secSearch;
  if (variant != 0) {
    std::memset(S, 0, sizeof(double) * kNumSearchStateSize);
    S[10] = 20;
    S[13] = 6;
    S[16] = 0.0;
    L[12] = 1.0;
    L[13] = 0.01;
  }
  int q = 0;
  // f is the distance times the length of Np, so the goal carries that length too and the plane's
  // normal need not be a unit vector.
  const double goal = tol * tol * Dot(Np, Np);
  for (;;) {
    if (EvalPoint(e, control, L, L[0], L[1], h, grid, 0)) return 1;
    if (variant == 0) break;
    const V3 P = Ld(e), Pu = Ld(e + 3), Pv = Ld(e + 6);
    const double f = Dot(P - C, Np);
    if (f * f <= goal) break;
    S[0] = f * f;
    S[1] = 2.0 * f * Dot(Pu, Np);
    S[2] = 2.0 * f * Dot(Pv, Np);
    // q is 0 when a line search starts; the direction is the steepest descent, with 0 for the held
    // parameter.
    if (q == 0) {
      S[5] = variant == 3 ? 0.0 : -S[1];
      S[6] = variant == 2 ? 0.0 : -S[2];
    }
    if (Asm6(S, L, &q, 2, true)) return Fail("Point cannot be pulled onto the plane\nNumSectionLine");
  }
  const V3 N = Ld(e + 9);
  V3 T;
  // The line runs perpendicular to both normals. Where they are parallel the product vanishes and
  // there is no direction to follow.
  if (!Unit(Cross(Np, N), &T)) return Fail("Plane touches the surface: direction undefined\nNumSectionLine");
  St(res + kSecP, Ld(e));
  St(res + kSecT, orientation * T);
  St(res + kSecN, N);
  St(res + kSecPu, Ld(e + 3));
  St(res + kSecPv, Ld(e + 6));
  res[kSecU] = L[0];
  res[kSecU + 1] = L[1];
  return 0;
}

// Walks round the border of the parameter box and looks for sign changes of the distance from the
// plane. Of the first two crossings one becomes the start point: the size of *flag chooses the key
// (x, y, z, u or v), a positive flag takes the smaller key and a negative one the larger. On
// success *flag is overwritten with the edge number, which LineVariant takes as its start variant.
int BorderCrossing(int* flag, int32_t* control, double* param, double h, const double* plane,
                   const double* grid) {
  const int af = std::abs(*flag);
  if (af < 1 || af > 5) return Fail("Orientation flag out of range\nNumBorderCrossing");
  DefaultRanges(control, param);
  const V3 C = Ld(plane), Np = Ld(plane + 3);
  const double ub = param[2], vb = param[3], ue = param[4], ve = param[5];
  struct Crossing {
    double u, v, key;
    int edge;
  };
  const int32_t saved = control[2];
  control[2] = 11;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A second walk with a tenth of the step looks for crossings that the first one stepped over
    // in pairs. Surfaces below kNumSurfaceHermite are sampled more densely, with steps 0.2 and
    // 0.02.
    double step = attempt == 0 ? 1.0 : 0.1;
    if (control[6] < kNumSurfaceHermite) step /= 5.0;
    Crossing cr[2];
    int found = 0;
    bool havePrev = false;
    double prevVal = 0.0, prevU = 0.0, prevV = 0.0;
    V3 prevP{0, 0, 0};
    // Edges in walking order: 1 (v = vb, u up), 4 (u = ue, v up),
    // 2 (v = ve, u down), 3 (u = ub, v down).
    const int edges[4] = {1, 4, 2, 3};
    for (int k = 0; k < 4 && found < 2; ++k) {
      const int edge = edges[k];
      const bool alongU = edge == 1 || edge == 2;
      double from, to;
      if (edge == 1) from = ub, to = ue;
      else if (edge == 4) from = vb, to = ve;
      else if (edge == 2) from = ue, to = ub;
      else from = ve, to = vb;
      double t = from;
      // The corner between two edges was sampled as the end of the previous edge, so a later edge
      // begins with a step.
      bool firstSample = !havePrev;
      for (;;) {
        if (!firstSample) {
          if (t == to) break;
          // Step type 1 goes just past a node and ends exactly on the edge's end value, which the
          // test above relies on. The comma expression restores the result flag before the error
          // return.
          if (Asshg(1, &t, from, to, step)) return control[2] = saved, 1;
        }
        firstSample = false;
        const double u = alongU ? t : (edge == 4 ? ue : ub);
        const double v = alongU ? (edge == 1 ? vb : ve) : t;
        double p[6] = {u, v, ub, vb, ue, ve}, e[6];
        if (OffsetSurfacePoint(e, control, p, h, grid)) return control[2] = saved, 1;
        const V3 P = Ld(e);
        const double val = Dot(P - C, Np);
        // A sample exactly on the plane counts on arrival and not again on leaving, since a
        // previous value of 0 meets neither condition.
        if (havePrev && ((prevVal < 0.0 && val >= 0.0) || (prevVal > 0.0 && val <= 0.0))) {
          // Interpolate the crossing between the two samples.
          const double a = prevVal / (prevVal - val);
          // For sample values -1 and 3 the fraction a is -1 / (-1 - 3) = 0.25. The divisor cannot
          // be 0, because the previous value is not 0 and the new one does not share its sign.
          Crossing c;
          c.u = prevU + a * (u - prevU);
          c.v = prevV + a * (v - prevV);
          const V3 X = prevP + a * (P - prevP);
          c.key = af == 1 ? X.x : af == 2 ? X.y : af == 3 ? X.z : af == 4 ? c.u : c.v;
          c.edge = edge;
          cr[found++] = c;
          if (found == 2) break;
        }
        havePrev = true;
        prevVal = val;
        prevU = u;
        prevV = v;
        prevP = P;
      }
    }
    if (found == 2) {
      control[2] = saved;
      int pick = 0;
      if (*flag > 0 ? cr[1].key < cr[0].key : cr[1].key > cr[0].key) pick = 1;
      param[0] = cr[pick].u;
      param[1] = cr[pick].v;
      *flag = cr[pick].edge;
      return 0;
    }
  }
  control[2] = saved;
  return Fail("The plane does not cross the border of the surface\nNumBorderCrossing");
}

// Delivers one point of the section line per call and prepares the next in g_sec. Variants 1 to 4
// start a line on that edge, 0 continues the line started last, and 5 on return marks the last
// point. The current point is corrected onto the plane, then a step of one node interval is
// predicted, shortened by the bending and cut at the box. L needs the 22 entries of SectionLine,
// and L[0], L[1] return the point's parameters.
int LineVariant(double* record, int32_t* control, double* L, int* variant, const double* plane,
                double tol, double h, const double* grid) {
  if (*variant < 0 || *variant > 4) return Fail("Variant out of range\nNumLineVariant");
  DefaultRanges(control, L);
  SetBox(L, L);
  double res[17];
  const bool start = *variant != 0;
  if (start) {
    const int edge = *variant;
    // Puts the start exactly on the border, because Asm1 recognises a bound by equality.
    if (edge == 1) L[1] = L[3];
    if (edge == 2) L[1] = L[5];
    if (edge == 3) L[0] = L[2];
    if (edge == 4) L[0] = L[4];
    g_sec.orientation = 1.0;
    g_sec.pendingEnd = false;
    if (SectionLine(res, control, L, edge <= 2 ? 2 : 3, plane, tol, h, grid, g_sec.orientation))
      return 1;
  } else if (g_sec.pendingEnd) {
    // The border was reached by the previous step: end the line there when
    // the border point lies on the plane, else march on from it.
    g_sec.pendingEnd = false;
    L[0] = g_sec.end[0];
    L[1] = g_sec.end[1];
    const bool onU = L[0] == L[2] || L[0] == L[4];
    const bool onV = L[1] == L[3] || L[1] == L[5];
    // The correction holds the coordinate that lies on the border, variant 2 for a v border and 3
    // for a u border, so the end point slides along it.
    const int v = onV ? 2 : (onU ? 3 : 1);
    if (SectionLine(res, control, L, v, plane, tol, h, grid, g_sec.orientation) == 0) {
      const double f = Dot(Ld(res) - Ld(plane), Ld(plane + 3));
      if (std::fabs(f) <= tol * Len(Ld(plane + 3))) {
        St(record, Ld(res + kSecP));
        St(record + 3, Ld(res + kSecT));
        *variant = 5;
        return 0;
      }
    }
    if (SectionLine(res, control, L, 1, plane, tol, h, grid, g_sec.orientation)) return 1;
  } else {
    L[0] = g_sec.next[0];
    L[1] = g_sec.next[1];
    if (SectionLine(res, control, L, 1, plane, tol, h, grid, g_sec.orientation)) return 1;
  }

  // Turns the tangent into a direction in the parameter plane. M lies across T in the tangent
  // plane, and du, dv are chosen so that du * Pu + dv * Pv has no part along M. With Pu = (1, 0,
  // 0), Pv = (0, 1, 0), N = (0, 0, 1) and T = (1, 0, 0), M is (0, -1, 0) and d is (1, 0).
  auto direction = [&](double* d) -> bool {
    const V3 T = Ld(res + kSecT), N = Ld(res + kSecN);
    const V3 M = Cross(T, N);
    double du = -Dot(Ld(res + kSecPv), M), dv = Dot(Ld(res + kSecPu), M);
    const double l = std::sqrt(du * du + dv * dv);
    if (l == 0.0) return false;
    d[0] = du / l;
    d[1] = dv / l;
    return true;
  };
  double d[2];
  if (!direction(d)) return Fail("Direction of the section undefined\nNumLineVariant");
  if (start) {
    double r = g_sec.orientation, w[2];
    // Just the sign of r is used: Asm1 sets it to -1 when the direction leaves the box, and the
    // line must then be followed the other way. The correction after it recomputes the tangent
    // with the final orientation.
    if (Asm1(w, 3, 2, L, d, &r)) return 1;
    if (r < 0.0) g_sec.orientation = -g_sec.orientation;
    if (SectionLine(res, control, L, 1, plane, tol, h, grid, g_sec.orientation)) return 1;
    if (!direction(d)) return Fail("Direction of the section undefined\nNumLineVariant");
  }
  // Predict one node interval ahead and shorten by the bending.
  double e[12];
  // The predicted point may lie outside the box, hence the extrapolation code.
  if (EvalPoint(e, control, L, L[0] + d[0], L[1] + d[1], h, grid, 2)) return 1;
  V3 TB;
  if (!Unit(Cross(Ld(plane + 3), Ld(e + 9)), &TB)) TB = Ld(res + kSecT);
  TB = g_sec.orientation * TB;
  const double f = StepFactor(Ld(res + kSecP), Ld(res + kSecT), Ld(e), TB, tol);
  d[0] *= f;
  d[1] *= f;
  double x[2], r = 1.0;
  if (Asm1(x, 4, 2, L, d, &r)) return 1;
  g_sec.next[0] = x[0];
  g_sec.next[1] = x[1];
  // r falls to 0.1 or less when the bound is no farther than a tenth of the wanted step: from 4.95
  // toward 5 with step 0.8 it is 0.0625. A start point lies on the border itself and must not end
  // the line.
  if (!start && r <= 0.1) {
    // The border is reached: the next call ends the line on it.
    double big[2] = {d[0] * 1e6, d[1] * 1e6}, y[2], r2 = 1.0;
    if (Asm1(y, 2, 2, L, big, &r2)) return 1;
    if (y[0] == L[0] && y[1] == L[1]) {
      // Already on the border: this point ends the line.
      *variant = 5;
    } else {
      g_sec.pendingEnd = true;
      g_sec.end[0] = y[0];
      g_sec.end[1] = y[1];
    }
  }
  St(record, Ld(res + kSecP));
  St(record + 3, Ld(res + kSecT));
  return 0;
}

// Traces one section line from border to border. BorderCrossing supplies the start and its edge,
// then LineVariant is called until it reports 5. On entry *capacity is the room for records, on
// success their number; a record has seven values, the last being the arc length from the start.
// param is handed on as the minimiser record and needs 22 entries.
int BorderLine(int* capacity, double* records, double* uv, int* flag, int32_t* control,
               double* param, const double* plane, double h, double tol, const double* grid) {
  const int cap = *capacity;
  if (cap < 7) return Fail("Result field too small\nNumBorderLine");
  if (BorderCrossing(flag, control, param, h, plane, grid)) return 1;
  int variant = *flag;
  int count = 0;
  for (;;) {
    // Five records stay free, so a capacity of 100 gives at most 95 points.
    if (count + 1 > cap - 5) return Fail("Result field exhausted\nNumBorderLine");
    double* rec = records + 7 * count;
    if (LineVariant(rec, control, param, &variant, plane, tol, h, grid)) return 1;
    // count > 1 keeps the start point from being replaced and leaves a valid predecessor for the
    // arc length.
    if (variant == 5 && count > 1 && Len(Ld(rec) - Ld(rec - 7)) <= tol) {
      // The end on the border repeats the last point: it replaces it.
      --count;
      std::memcpy(rec - 7, rec, 6 * sizeof(double));
      rec -= 7;
    }
    rec[6] = count == 0 ? 0.0 : rec[-1] + ArcStep(rec - 7, rec);
    uv[2 * count] = param[0];
    uv[2 * count + 1] = param[1];
    ++count;
    if (variant == 5) break;
    variant = 0;
  }
  *capacity = count;
  return 0;
}

// --- intersection of two surfaces --------------------------------------------

namespace {

struct Pair {
  int32_t* c[2];
  double* p[2];
  const double* g[2];
};

// Evaluates both surfaces at the parameters of x (u1, v1, u2, v2).
int EvalPair(double* e1, double* e2, Pair& s, const double* x, int32_t ext) {
  if (EvalPoint(e1, s.c[0], s.p[0], x[0], x[1], 0.0, s.g[0], ext)) return 1;
  return EvalPoint(e2, s.c[1], s.p[1], x[2], x[3], 0.0, s.g[1], ext);
}

}  // namespace

// Pulls a point pair onto both surfaces. x: (u1, v1, u2, v2), updated.
int BoundedLineClose(double* res, int variant, Pair& s, double* x, double tol,
                     double orientation) {
  if (variant < 0 || variant > 3) return Fail("Variant out of range\nNumBoundedLineClose");
  if (!(tol > 0.00001)) return Fail("Tolerance not above 0.00001\nNumBoundedLineClose");
  // Two phases take turns. Surface 1's point moves until it lies on the tangent plane of surface
  // 2, then surface 2's point moves toward it until the gap is within tol. The surfaces have
  // separate minimiser records, since their searches keep their own state. Variants 2 and 3 hold
  // v1 or u1, while surface 2 stays free.
  double L1[22] = {}, L2[22] = {};
  L1[0] = x[0];
  L1[1] = x[1];
  SetBox(L1, s.p[0]);
  L2[0] = x[2];
  L2[1] = x[3];
  SetBox(L2, s.p[1]);
  L1[12] = L2[12] = 1.0;
  L1[13] = L2[13] = 0.01;
  double* S1 = g_ix.S1;
  double* S2 = g_ix.S2;
  std::memset(S1, 0, sizeof g_ix.S1);
  std::memset(S2, 0, sizeof g_ix.S2);
  // The counts behind these limits are not reset when the phases change, so 40 line searches per
  // surface bound the whole correction.
  S1[10] = S2[10] = 40;
  S1[13] = S2[13] = 3;
  double e1[12], e2[12];
  int q1 = 0, q2 = 0;
  bool onSurface1 = true;
  const double tol2 = tol * tol;
  int rounds = 0;
  for (;;) {
    double xx[4] = {L1[0], L1[1], L2[0], L2[1]};
    if (EvalPair(e1, e2, s, xx, 0)) return 1;
    if (variant == 0) break;
    const V3 P1 = Ld(e1), P1u = Ld(e1 + 3), P1v = Ld(e1 + 6), N1 = Ld(e1 + 9);
    const V3 P2 = Ld(e2), P2u = Ld(e2 + 3), P2v = Ld(e2 + 6), N2 = Ld(e2 + 9);
    const V3 D = P1 - P2;
    if (onSurface1) {
      const double f = Dot(D, N2);
      if (f * f <= tol2) {
        onSurface1 = false;
        q2 = 0;
        continue;
      }
      S1[0] = f * f;
      S1[1] = 2.0 * f * Dot(P1u, N2);
      S1[2] = 2.0 * f * Dot(P1v, N2);
      if (q1 == 0) {
        // W is the direction in surface 1's tangent plane along which the distance changes
        // fastest. Its sign does not matter, because Asm6 turns an uphill direction round. If it
        // has no part along the free parameters, the negative gradient is used.
        const V3 W = Cross(N1, Cross(N1, N2));
        S1[5] = variant == 3 ? 0.0 : Dot(W, P1u);
        S1[6] = variant == 2 ? 0.0 : Dot(W, P1v);
        if (S1[5] == 0.0 && S1[6] == 0.0) {
          S1[5] = variant == 3 ? 0.0 : -S1[1];
          S1[6] = variant == 2 ? 0.0 : -S1[2];
        }
        S1[16] = 0.0;
      }
      if (Asm6(S1, L1, &q1, 2, true)) return Fail("Intersection point not found\nNumBoundedLineClose");
    } else {
      const double F2 = Dot(D, D);
      if (F2 <= tol2) break;
      // At the foot of P1 on surface 2 with a gap left: back to surface 1.
      if (Len(Cross(D, N2)) <= 0.1 * tol && q2 == 0) {
        if (++rounds > 20) return Fail("Intersection point not found\nNumBoundedLineClose");
        onSurface1 = true;
        q1 = 0;
        continue;
      }
      S2[0] = F2;
      S2[1] = -2.0 * Dot(D, P2u);
      S2[2] = -2.0 * Dot(D, P2v);
      if (q2 == 0) {
        const V3 R = Cross(D, N2);
        double du = -Dot(P2v, R), dv = Dot(P2u, R);
        if (du == 0.0 && dv == 0.0) {
          du = -S2[1];
          dv = -S2[2];
        }
        const double l = std::sqrt(du * du + dv * dv);
        S2[5] = du / l;
        S2[6] = dv / l;
        // The slope of F2 has the size 2 * |D| * speed when P1 lies straight ahead, so the search
        // may end once it is down to 15% of that.
        S2[16] = 0.3 * std::sqrt(F2) * Len(S2[5] * P2u + S2[6] * P2v);
      }
      if (Asm6(S2, L2, &q2, 2, true)) return Fail("Intersection point not found\nNumBoundedLineClose");
    }
  }
  x[0] = L1[0];
  x[1] = L1[1];
  x[2] = L2[0];
  x[3] = L2[1];
  V3 T;
  if (!Unit(Cross(Ld(e1 + 9), Ld(e2 + 9)), &T))
    return Fail("Surfaces touch: direction undefined\nNumBoundedLineClose");
  St(res + kIxP, Ld(e1));
  St(res + kIxT, orientation * T);
  std::memcpy(res + kIx1, e1, 12 * sizeof(double));
  std::memcpy(res + kIx2, e2, 12 * sizeof(double));
  return 0;
}

namespace {

// Start pair on a border line of surface 1: nearest samples, then corrected.
int BoundedLineStep(int border, Pair& s, double* x, double tol) {
  const int ab = std::abs(border);
  if (ab < 1 || ab > 4) return Fail("Line flag out of range\nNumBoundedLineStep");
  const double* p1 = s.p[0];
  const double* p2 = s.p[1];
  const int nu1 = s.c[0][4], nv1 = s.c[0][5];
  const bool alongU = ab <= 2;
  double from = alongU ? p1[2] : p1[3], to = alongU ? p1[4] : p1[5];
  double fixed = ab == 1 ? p1[3] : ab == 2 ? p1[5] : ab == 3 ? p1[2] : p1[4];
  if (border < 0) fixed = alongU ? x[1] : x[0];
  // With one interval a step of 1 would give the end points alone, so such small grids are sampled
  // at 0.2.
  const double step = (alongU ? nu1 : nv1) <= 2 ? 0.2 : 1.0;
  const double steps2[2] = {s.c[1][4] <= 2 ? 0.2 : 1.0, s.c[1][5] <= 2 ? 0.2 : 1.0};
  // Surface 2's samples are the same for every point of the border: they
  // are walked once, in the walk's order, and then only compared.
  struct Sample {
    double u, v;
    V3 P;
  };
  std::vector<Sample> samples;
  double best = 1e10;
  double t = from;
  for (;;) {
    const double u1 = alongU ? t : fixed, v1 = alongU ? fixed : t;
    double e1[12];
    if (EvalPoint(e1, s.c[0], p1, u1, v1, 0.0, s.g[0], 0)) return 1;
    const V3 A = Ld(e1);
    if (samples.empty()) {
      double walk[6] = {0, 0, p2[2], p2[3], p2[4], p2[5]};
      int state = 1;
      if (StepState(&state, steps2, walk)) return 1;
      for (;;) {
        double e2[12];
        if (EvalPoint(e2, s.c[1], p2, walk[0], walk[1], 0.0, s.g[1], 0)) return 1;
        samples.push_back({walk[0], walk[1], Ld(e2)});
        if (state == 3) break;
        if (StepState(&state, steps2, walk)) return 1;
      }
    }
    for (const Sample& b : samples) {
      const V3 d = A - b.P;
      const double m = std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z);
      if (m < best) {
        best = m;
        x[0] = u1;
        x[1] = v1;
        x[2] = b.u;
        x[3] = b.v;
      }
    }
    if (t == to) break;
    if (Asshg(0, &t, from, to, step)) return 1;
  }
  (void)tol;
  return 0;
}

// Looks for a start pair on the given border, or for 0 on borders 1 to 4 in turn, and takes the
// first whose nearest sample pair can be corrected. The correction holds the border's parameter,
// so the start stays on it.
int BoundedLineVariant(int border, Pair& s, double* x, double tol, double* res) {
  const int first = border == 0 ? 1 : border, last = border == 0 ? 4 : border;
  for (int b = first; b <= last; ++b) {
    if (BoundedLineStep(b, s, x, tol)) return 1;
    if (BoundedLineClose(res, b <= 2 ? 2 : 3, s, x, tol, 1.0) == 0) return b;
  }
  return -Fail("No start point of the intersection on the border\nNumBoundedLines");
}

// One marching step: corrects the pair x, writes the record and decides the
// next pair. variant: 0 continue, 1..4 start on that border, 5 on return
// when the line ended.
int BoundedLineDir(double* record, double* xOut, int* variant, Pair& s, double tol) {
  // The counterpart of LineVariant for a pair of surfaces, with g_ix as its memory. xOut is read
  // on a start and written on success alone, so after a failure it still holds the last good pair,
  // which BoundedLines relies on.
  if (*variant < 0 || *variant > 4) return Fail("Variant out of range\nNumBoundedLineDir");
  double res[30];
  double x[4];
  const bool start = *variant != 0;
  if (start) {
    std::memcpy(x, xOut, sizeof x);
    g_ix.orientation = 1.0;
    g_ix.pendingEnd = false;
    if (BoundedLineClose(res, *variant <= 2 ? 2 : 3, s, x, tol, g_ix.orientation)) return 1;
  } else if (g_ix.pendingEnd) {
    g_ix.pendingEnd = false;
    std::memcpy(x, g_ix.end, sizeof x);
    const double* p1 = s.p[0];
    const bool onV = x[1] == std::fmin(p1[3], p1[5]) || x[1] == std::fmax(p1[3], p1[5]);
    const bool onU = x[0] == std::fmin(p1[2], p1[4]) || x[0] == std::fmax(p1[2], p1[4]);
    const int v = onV ? 2 : (onU ? 3 : 1);
    double y[4];
    // The attempt works on a copy, so if it fails x still holds the border pair and the free
    // correction can start there.
    std::memcpy(y, x, sizeof y);
    if (BoundedLineClose(res, v, s, y, tol, g_ix.orientation) == 0 &&
        Len(Ld(res + kIx1) - Ld(res + kIx2)) <= tol) {
      std::memcpy(xOut, y, sizeof y);
      St(record, Ld(res + kIxP));
      St(record + 3, Ld(res + kIxT));
      *variant = 5;
      return 0;
    }
    if (BoundedLineClose(res, 1, s, x, tol, g_ix.orientation)) return 1;
  } else {
    std::memcpy(x, g_ix.next, sizeof x);
    if (BoundedLineClose(res, 1, s, x, tol, g_ix.orientation)) return 1;
  }
  // Box of both parameter pairs for the bound handling.
  double L[22] = {};
  auto fillBox = [&](const double* at) {
    for (int k = 0; k < 4; ++k) L[k] = at[k];
    const double* p1 = s.p[0];
    const double* p2 = s.p[1];
    L[4] = std::fmin(p1[2], p1[4]);
    L[5] = std::fmin(p1[3], p1[5]);
    L[6] = std::fmin(p2[2], p2[4]);
    L[7] = std::fmin(p2[3], p2[5]);
    L[8] = std::fmax(p1[2], p1[4]);
    L[9] = std::fmax(p1[3], p1[5]);
    L[10] = std::fmax(p2[2], p2[4]);
    L[11] = std::fmax(p2[3], p2[5]);
  };
  fillBox(x);
  // As in LineVariant, but divided by |Pu x Pv| so that both parameter pairs describe the same
  // movement in space. With Pu = (2, 0, 0), Pv = (0, 1, 0), N = (0, 0, 1) and T = (1, 0, 0), du is
  // 1 / 2, and 0.5 * Pu is T again. The four values are then scaled together, which keeps the
  // surfaces in step.
  auto direction = [&](double* d) -> bool {
    const V3 T = Ld(res + kIxT);
    for (int k = 0; k < 2; ++k) {
      const double* e = res + (k == 0 ? kIx1 : kIx2);
      const V3 Pu = Ld(e + 3), Pv = Ld(e + 6), N = Ld(e + 9);
      const V3 M = Cross(T, N);
      const double a = Len(Cross(Pu, Pv));
      if (a == 0.0) return false;
      d[2 * k] = -Dot(Pv, M) / a;
      d[2 * k + 1] = Dot(Pu, M) / a;
    }
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3]);
    if (l == 0.0) return false;
    for (int k = 0; k < 4; ++k) d[k] /= l;
    return true;
  };
  double d[4];
  if (!direction(d)) return Fail("Direction of the intersection undefined\nNumBoundedLineDir");
  if (start) {
    double r = g_ix.orientation, w[4];
    if (Asm1(w, 3, 4, L, d, &r)) return 1;
    if (r < 0.0) {
      g_ix.orientation = -g_ix.orientation;
      // The normals do not depend on the orientation, so turning the tangent is enough and no new
      // correction is needed.
      St(res + kIxT, -1.0 * Ld(res + kIxT));
      if (!direction(d)) return Fail("Direction of the intersection undefined\nNumBoundedLineDir");
    }
  }
  // Predict, and shorten by the bending on both surfaces.
  double xp[4] = {x[0] + d[0], x[1] + d[1], x[2] + d[2], x[3] + d[3]};
  double e1[12], e2[12];
  if (EvalPair(e1, e2, s, xp, 2)) return 1;
  V3 TB;
  if (!Unit(Cross(Ld(e1 + 9), Ld(e2 + 9)), &TB)) TB = Ld(res + kIxT);
  TB = g_ix.orientation * TB;
  const V3 TA = Ld(res + kIxT);
  const double f1 = StepFactor(Ld(res + kIx1), TA, Ld(e1), TB, tol);
  const double f2 = StepFactor(Ld(res + kIx2), TA, Ld(e2), TB, tol);
  // The surface that asks for the shorter step sets it for both, since the pairs must advance
  // together.
  const double f = f1 < f2 ? f1 : f2;
  for (double& c : d) c *= f;
  double xn[4], r = 1.0;
  if (Asm1(xn, 4, 4, L, d, &r)) return 1;
  std::memcpy(g_ix.next, xn, sizeof xn);
  if (!start && r <= 0.2) {
    double big[4] = {d[0] * 1e6, d[1] * 1e6, d[2] * 1e6, d[3] * 1e6}, y[4], r2 = 1.0;
    if (Asm1(y, 2, 4, L, big, &r2)) return 1;
    if (y[0] == x[0] && y[1] == x[1] && y[2] == x[2] && y[3] == x[3]) {
      *variant = 5;  // already on the border: this point ends the line
    } else {
      g_ix.pendingEnd = true;
      std::memcpy(g_ix.end, y, sizeof y);
    }
  }
  std::memcpy(xOut, x, sizeof x);
  St(record, Ld(res + kIxP));
  St(record + 3, Ld(res + kIxT));
  return 0;
}

}  // namespace

// Traces one intersection line from a border of surface 1: BoundedLineVariant finds the start
// pair, then BoundedLineDir delivers a point per call until it reports 5. Records are laid out as
// in BorderLine, and uvuv takes four parameters per point. Border 0 lets the start lie on
// whichever border works first. On success *capacity is the number of points and p1, p2 hold the
// last pair.
int BoundedLines(int* capacity, double* records, double* uvuv, int32_t* c1, int32_t* c2,
                 double* p1, double* p2, int border, double tol, const double* g1,
                 const double* g2) {
  if (border < 0 || border > 4) return Fail("Border flag out of range\nNumBoundedLines");
  const int cap = *capacity;
  if (cap <= c1[4] || cap <= c1[5]) return Fail("Result field too small\nNumBoundedLines");
  DefaultRanges(c1, p1);
  DefaultRanges(c2, p2);
  Pair s{{c1, c2}, {p1, p2}, {g1, g2}};
  double x[4] = {p1[0], p1[1], p2[0], p2[1]};
  double res[30];
  const int b = BoundedLineVariant(border, s, x, tol, res);
  if (b < 0) return 1;
  int variant = b;
  int count = 0;
  for (;;) {
    // Eight records stay free: a capacity of 50 gives at most 42 points.
    if (count + 1 > cap - 8) return Fail("Result field exhausted\nNumBoundedLines");
    double* rec = records + 7 * count;
    if (BoundedLineDir(rec, x, &variant, s, tol)) {
      // A line that runs into the border of surface 2 may fail to step on.
      const double* q = p2;
      // x is still the pair of the last stored point here. If it lies on the border of surface 2
      // and at least two points exist, the line is accepted as it stands.
      const bool onBorder2 = x[2] == std::fmin(q[2], q[4]) || x[2] == std::fmax(q[2], q[4]) ||
                             x[3] == std::fmin(q[3], q[5]) || x[3] == std::fmax(q[3], q[5]);
      if (count > 1 && onBorder2) break;
      return 1;
    }
    if (variant == 5 && count > 1 && Len(Ld(rec) - Ld(rec - 7)) <= tol) {
      --count;  // the end on the border repeats the last point: it replaces it
      std::memcpy(rec - 7, rec, 6 * sizeof(double));
      rec -= 7;
    }
    rec[6] = count == 0 ? 0.0 : rec[-1] + ArcStep(rec - 7, rec);
    std::memcpy(uvuv + 4 * count, x, 4 * sizeof(double));
    ++count;
    if (variant == 5) break;
    variant = 0;
  }
  p1[0] = x[0];
  p1[1] = x[1];
  p2[0] = x[2];
  p2[1] = x[3];
  *capacity = count;
  return 0;
}

}  // namespace vexo::numeric

using namespace vexo::numeric;

int NumBorderLine(int* capacity, double* records, double* uv, int* orientation,
                  int32_t* control, double* param, const double* plane, double h,
                  double tolerance, const double* grid) {
  CallGuard guard;
  return BorderLine(capacity, records, uv, orientation, control, param, plane, h, tolerance,
                    grid);
}
int NumBorderCrossing(int* orientation, int32_t* control, double* param, double h,
                      const double* plane, const double* grid) {
  CallGuard guard;
  return BorderCrossing(orientation, control, param, h, plane, grid);
}
// g_sec outlives the call while the guard covers a single call, so variant 0 continues whichever
// line was started last. Starting a second line or calling NumBorderLine in between replaces that
// state.
int NumLineVariant(double* record, int32_t* control, double* param, int* variant,
                   const double* plane, double tolerance, double h, const double* grid) {
  CallGuard guard;
  return LineVariant(record, control, param, variant, plane, tolerance, h, grid);
}
int NumSectionLine(double* result, int32_t* control, double* param, int variant,
                   const double* plane, double tolerance, double h, const double* grid,
                   double orientation) {
  CallGuard guard;
  return SectionLine(result, control, param, variant, plane, tolerance, h, grid, orientation);
}
int NumBoundedLines(int* capacity, double* records, double* uvuv, int32_t* control1,
                    int32_t* control2, double* param1, double* param2, int border,
                    double tolerance, const double* grid1, const double* grid2) {
  CallGuard guard;
  return BoundedLines(capacity, records, uvuv, control1, control2, param1, param2, border,
                      tolerance, grid1, grid2);
}
