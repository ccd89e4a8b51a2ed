// Bicubic Hermite surfaces through point grids: building, evaluation,
// offsets, nearest grid samples, feet of points and piercing lines.
#include "geometry/numeric/numeric_internal.h"
#include "geometry/numeric/numeric_grid.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vexo::numeric {

namespace {

// Doubles per grid node: point at 0, u-tangent at 3, v-tangent at 6, twist at 9, then the node's u
// at 12 and its v at 13.
constexpr int kRec = 14;

// Search state shared by the surface searches (static: not re-entrant).
double g_searchState[kNumSearchStateSize];

// One corner of a cell in vector form: point, tangent along u, tangent along v and mixed
// derivative, in the order of the record.
struct Corner {
  V3 P, Pu, Pv, Puv;
};

// Hermite combination along one direction with the degenerate-segment rule
// of the curve evaluation: a zero-width segment or coincident end values
// drop the tangent terms (the first derivative then blends the tangents).
inline V3 HermiteCombine(const double* w, int order, double t, double delta, V3 A0,
                         V3 A1, V3 T0, V3 T1) {
  // The weights belong to a unit interval while the tangents are per unit of the stored parameter,
  // so the cell width converts them. The result is thus a derivative by the local 0..1 coordinate.
  double a = w[2] * delta, b = w[3] * delta;
  if (delta == 0.0 || Same(A0, A1)) {
    a = b = 0.0;
    // With equal end points the point terms of a first derivative cancel, so a linear blend of the
    // end tangents keeps the direction: at t = 0.25 it takes 0.75 of T0 and 0.25 of T1, times
    // delta.
    if (order == 2) {
      a = delta * (1.0 - t);
      b = delta * t;
    }
  }
  return w[0] * A0 + w[1] * A1 + a * T0 + b * T1;
}

// Derivative of order (ou - 1) along u and (ov - 1) along v, blending along
// u first (uFirst) or along v first.
int PatchTerm(V3* out, const Corner c[4], double s, double t, double du, double dv,
              int fu, int fv, int ou, int ov, bool uFirst) {
  double wu[4], wv[4];
  if (Wfm(wu, s, ou, fu) || Wfm(wv, t, ov, fv)) return 1;
  if (uFirst) {
    // Corners: 0 (i,j), 1 (i+1,j), 2 (i,j+1), 3 (i+1,j+1).
    V3 Q[2], R[2];
    // Each pass blends one edge of constant v along u. Q is the point on that edge and R its
    // v-tangent, which needs the twists. The degenerate rule is applied only in the second blend,
    // so the choice of uFirst decides which direction gets it.
    for (int j = 0; j < 2; ++j) {
      const Corner& a = c[2 * j];
      const Corner& b = c[2 * j + 1];
      Q[j] = wu[0] * a.P + wu[1] * b.P + (wu[2] * du) * a.Pu + (wu[3] * du) * b.Pu;
      R[j] = wu[0] * a.Pv + wu[1] * b.Pv + (wu[2] * du) * a.Puv + (wu[3] * du) * b.Puv;
    }
    *out = HermiteCombine(wv, ov, t, dv, Q[0], Q[1], R[0], R[1]);
  } else {
    V3 S[2], U[2];
    // The same with the roles exchanged: corners i and i + 2 share their u, so S and U are the
    // point and the u-tangent on the two edges of constant u.
    for (int i = 0; i < 2; ++i) {
      const Corner& a = c[i];
      const Corner& b = c[i + 2];
      S[i] = wv[0] * a.P + wv[1] * b.P + (wv[2] * dv) * a.Pv + (wv[3] * dv) * b.Pv;
      U[i] = wv[0] * a.Pu + wv[1] * b.Pu + (wv[2] * dv) * a.Puv + (wv[3] * dv) * b.Puv;
    }
    *out = HermiteCombine(wu, ou, s, du, S[0], S[1], U[0], U[1]);
  }
  return 0;
}

}  // namespace

// Evaluates one cell from its four corner records, ordered (i,j), (i+1,j), (i,j+1), (i+1,j+1), at
// local s and t. The output grows with the flag: point, u-derivatives, v-derivatives, the mixed
// one, then six parameter values. The caller must supply enough room for the flag.
int PatchEval(double* out, const int32_t* cc, const double* const* corners, double s,
              double t) {
  const int rs = cc[0];
  const int fu = cc[1] / 10, fv = cc[1] % 10;
  // The digits of |F| are: hundreds for the parameter block, tens for one more than the highest
  // u-order, units likewise for v. For example -133 writes P, Pu, Puu, Pv, Pvv, Puv and six
  // parameters, 24 doubles in all.
  const int F = cc[2];
  const int aF = std::abs(F);
  const int withParam = aF / 100;
  const int a = (aF / 10) % 10, b = aF % 10;
  if (fu < 1 || fu > 3 || fv < 1 || fv > 3) return Fail("Extrapolation flag out of range\nNumSurfacePatchEval");
  if (a < 1 || a > 4 || b < 1 || b > 4 || withParam > 1) return Fail("Result flag out of range\nNumSurfacePatchEval");
  if (rs < kRec) return Fail("Record size below 14\nNumSurfacePatchEval");
  Corner c[4];
  for (int k = 0; k < 4; ++k) {
    const double* r = corners[k];
    c[k] = {Ld(r), Ld(r + 3), Ld(r + 6), Ld(r + 9)};
  }
  // Only corners 0, 1 and 2 supply the cell bounds, so the nodes must form a grid in which a whole
  // row shares its v and a whole column its u.
  const double ui = corners[0][12], ui1 = corners[1][12];
  const double vj = corners[0][13], vj1 = corners[2][13];
  const double du = std::fabs(ui1 - ui), dv = std::fabs(vj1 - vj);
  int o = 0;
  V3 r;
  for (int ou = 1; ou <= a; ++ou) {
    if (PatchTerm(&r, c, s, t, du, dv, fu, fv, ou, 1, true)) return 1;
    St(out + o, r);
    o += 3;
  }
  // Starts at 2 because the point was already written by the u loop. Blending v first here puts
  // the degenerate rule on the u direction.
  for (int ov = 2; ov <= b; ++ov) {
    if (PatchTerm(&r, c, s, t, du, dv, fu, fv, 1, ov, false)) return 1;
    St(out + o, r);
    o += 3;
  }
  // The sign of the flag asks for the mixed derivative, which is written only when first
  // derivatives in both directions are asked too.
  if (F < 0 && a >= 2 && b >= 2) {
    if (PatchTerm(&r, c, s, t, du, dv, fu, fv, 2, 2, false)) return 1;
    St(out + o, r);
    o += 3;
  }
  // Turns the local position back into stored parameters by linear interpolation and adds the cell
  // bounds: with s = 0.25 between u = 2 and u = 6 the first value is 3.
  if (withParam) {
    out[o] = (1.0 - s) * ui + s * ui1;
    out[o + 1] = ui;
    out[o + 2] = ui1;
    out[o + 3] = (1.0 - t) * vj + t * vj1;
    out[o + 4] = vj;
    out[o + 5] = vj1;
  }
  return 0;
}

namespace {

// Terms: for each corner, (point, u-tangent) weighted by u-weights and
// (point, v-tangent) by v-weights; twist by both tangent weights. One copy
// for each set of derivatives asked, so that the loop carries no test.
template <bool wantU, bool wantV>
[[gnu::always_inline]] inline void PatchTerms(const double* const cs[4], const double* hu, const double* hv, const double* gu,
                       const double* gv, double* P, double* Pu, double* Pv) {
  // The corners in turn, each written out: indices known when compiled.
  auto corner = [&]<int q>() __attribute__((always_inline)) {
    // The corner number carries its position in two bits: q = 2 gives iu = 0 and iv = 1, the
    // corner (i,j+1).
    constexpr int iu = q & 1, iv = q >> 1;
    const double* c = cs[q];
    const double a0 = hu[iu], a1 = hu[2 + iu];
    const double b0 = hv[iv], b1 = hv[2 + iv];
    for (int x = 0; x < 3; ++x) {
      // Blends this corner along v first, once for point and v-tangent and once for u-tangent and
      // twist. The u-weights then combine both, so the point and the u-derivative share the work.
      const double pv = b0 * c[x] + b1 * c[6 + x];
      const double tv = b0 * c[3 + x] + b1 * c[9 + x];
      P[x] += a0 * pv + a1 * tv;
      if constexpr (wantU) Pu[x] += gu[iu] * pv + gu[2 + iu] * tv;
      if constexpr (wantV) {
        const double pg = gv[iv] * c[x] + gv[2 + iv] * c[6 + x];
        const double tg = gv[iv] * c[3 + x] + gv[2 + iv] * c[9 + x];
        Pv[x] += a0 * pg + a1 * tg;
      }
    }
  };
  corner.template operator()<0>();
  corner.template operator()<1>();
  corner.template operator()<2>();
  corner.template operator()<3>();
}

// Fast path for flags 11, 21, 12, 22 inside the cell (no extrapolation and
// no degenerate cell edges): the same tensor product, computed once.
template <bool wantU, bool wantV>
[[gnu::always_inline]] inline bool FastPatchT(double* out, const double* const* k, double s, double t) {
  const double* c0 = k[0];
  const double* c1 = k[1];
  const double* c2 = k[2];
  const double* c3 = k[3];
  const double du = std::fabs(c1[12] - c0[12]), dv = std::fabs(c2[13] - c0[13]);
  if (du == 0.0 || dv == 0.0 || s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0) return false;
  // Degenerate edges (coincident blended values) take the general path; a
  // cheap exact test on the corner points covers the cases that matter.
  if ((c0[0] == c1[0] && c0[1] == c1[1] && c0[2] == c1[2]) ||
      (c2[0] == c3[0] && c2[1] == c3[1] && c2[2] == c3[2]) ||
      (c0[0] == c2[0] && c0[1] == c2[1] && c0[2] == c2[2]) ||
      (c1[0] == c3[0] && c1[1] == c3[1] && c1[2] == c3[2]))
    return false;
  const double as = 1.0 - s, at = 1.0 - t;
  double hu[4], hv[4];
  // Cubic Hermite weights: end points in 0 and 1, end tangents in 2 and 3, the latter scaled by
  // the cell width. At s = 0.5 they are 0.5, 0.5, 0.125 du and -0.125 du.
  hu[0] = (1.0 + 2.0 * s) * as * as;
  // The two point weights sum to one by construction, so adding the same vector to all the corner
  // points shifts the result by it up to rounding.
  hu[1] = 1.0 - hu[0];
  hu[2] = s * as * as * du;
  hu[3] = (s * s * s - s * s) * du;
  hv[0] = (1.0 + 2.0 * t) * at * at;
  hv[1] = 1.0 - hv[0];
  hv[2] = t * at * at * dv;
  hv[3] = (t * t * t - t * t) * dv;
  double gu[4] = {0, 0, 0, 0}, gv[4] = {0, 0, 0, 0};
  if constexpr (wantU) {
    const double m = 6.0 * s * as;
    gu[0] = -m;
    gu[1] = m;
    gu[2] = as * (1.0 - 3.0 * s);
    // Must come before gu[2] is scaled, since the formula needs the bare weight. At s = 0.5, m is
    // 1.5 and gu[2] is -0.25, which gives 1 + 0.25 - 1.5 = -0.25, the value of 3s² - 2s.
    gu[3] = (1.0 - gu[2] - m) * du;
    gu[2] *= du;
  }
  if constexpr (wantV) {
    const double m = 6.0 * t * at;
    gv[0] = -m;
    gv[1] = m;
    gv[2] = at * (1.0 - 3.0 * t);
    gv[3] = (1.0 - gv[2] - m) * dv;
    gv[2] *= dv;
  }
  const double* cs[4] = {c0, c1, c2, c3};
  // PatchTerms adds each corner onto these sums, so they have to start at zero.
  double P[3] = {0, 0, 0}, Pu[3] = {0, 0, 0}, Pv[3] = {0, 0, 0};
  PatchTerms<wantU, wantV>(cs, hu, hv, gu, gv, P, Pu, Pv);
  out[0] = P[0];
  out[1] = P[1];
  out[2] = P[2];
  int o = 3;
  if constexpr (wantU) {
    out[o] = Pu[0];
    out[o + 1] = Pu[1];
    out[o + 2] = Pu[2];
    o += 3;
  }
  if constexpr (wantV) {
    out[o] = Pv[0];
    out[o + 1] = Pv[1];
    out[o + 2] = Pv[2];
  }
  return true;
}

// Turns the run-time flag into one of the compiled variants. The default branch stands for 22;
// SurfaceEval lets only the four flags through.
bool FastPatch(double* out, int F, const double* const* k, double s, double t) {
  switch (F) {
    case 11: return FastPatchT<false, false>(out, k, s, t);
    case 21: return FastPatchT<true, false>(out, k, s, t);
    case 12: return FastPatchT<false, true>(out, k, s, t);
    default: return FastPatchT<true, true>(out, k, s, t);
  }
}

// The evaluation once the grid's size and the parameter range are known:
// checks of the parameters, the cell, then the fast path or the general one.
template <class Fast>
inline int GridPointEval(double* out, int fu, int fv, int F, int rs32, int nu, int nv, double u, double v,
                         double u0, double v0, double u1, double v1, const double* grid, Fast fast) {
  // Has to precede the cell choice, because converting a non-finite double to an integer is
  // undefined.
  if (!std::isfinite(u) || !std::isfinite(v))
    return Fail("Parameter not a finite number\nNumSurfaceGridEval");
  // The product is negative only when u lies strictly outside the bounds. For bounds 1 and 5, u =
  // 6 gives (-1) * 5 = -5, while u = 5 gives 0 and passes.
  if ((u1 - u) * (u - u0) < 0.0 && fu < 2)
    return Fail("u outside the surface, extrapolation not allowed\nNumSurfaceGridEval");
  if ((v1 - v) * (v - v0) < 0.0 && fv < 2)
    return Fail("v outside the surface, extrapolation not allowed\nNumSurfaceGridEval");
  // Positions count nodes from 1 and the cell is clamped to 1..nu-1. With nu = 5, u = 5 falls in
  // cell 4 with s = 1 and not in a cell beyond the grid, while u = 7 extrapolates from cell 4 with
  // s = 3.
  const long i = u < 1.0 ? 1 : u >= nu - 1 ? nu - 1 : static_cast<long>(u);
  const long j = v < 1.0 ? 1 : v >= nv - 1 ? nv - 1 : static_cast<long>(v);
  const double s = u - static_cast<double>(i), t = v - static_cast<double>(j);
  const long rs = rs32;
  if (rs < kRec) return Fail("Record size below 14\nNumSurfaceGridEval");
  // Nodes are stored with u running fastest, so the neighbour along u is one record away and the
  // neighbour along v is nu records away. The long indices keep the product out of int arithmetic.
  const double* c0 = grid + ((j - 1) * nu + (i - 1)) * rs;
  const double* corners[4] = {c0, c0 + rs, c0 + nu * rs, c0 + nu * rs + rs};
  if (fast(corners, s, t)) return 0;
  // The general path takes its flags packed, with the two extrapolation digits in one number.
  const int32_t cc[3] = {static_cast<int32_t>(rs), 10 * fu + fv, F};
  return PatchEval(out, cc, corners, s, t);
}

}  // namespace

// Evaluates the grid at param[0], param[1], which are node positions, not stored parameter values.
// The control words are the u and v extrapolation flags, result flag, record size, nu, nv and
// type; word 7 is cleared here.
int SurfaceEval(double* out, int32_t* control, double* param, const double* grid) {
  if (control[6] != kNumSurfaceHermite) return Fail("Surface type not evaluated\nNumSurfaceEval");
  const int nu = control[4], nv = control[5];
  if (nu < 2 || nv < 2) return Fail("Grid smaller than 2 x 2\nNumSurfaceGridEval");
  control[7] = 0;
  // Two zero bounds mean the whole grid. The defaults are written back into the caller's array, so
  // later calls with that array see explicit bounds.
  if (param[2] == 0.0 && param[4] == 0.0) {
    param[2] = 1.0;
    param[4] = nu;
  }
  if (param[3] == 0.0 && param[5] == 0.0) {
    param[3] = 1.0;
    param[5] = nv;
  }
  const int F = control[2];
  return GridPointEval(out, control[0], control[1], F, control[3], nu, nv, param[0], param[1], param[2], param[3],
                       param[4], param[5], grid, [&](const double* const* corners, double s, double t) {
                         return (F == 11 || F == 21 || F == 12 || F == 22) && FastPatch(out, F, corners, s, t);
                       });
}

// Evaluation without control arrays for records of 14 doubles, bounds being the whole grid. The
// code serves as extrapolation flag in both directions; the output is 3 doubles for the point
// alone, otherwise 9 with Pu and Pv.
int SurfaceGridPoint(double* out, int code, bool pointOnly, int nu, int nv, double u, double v,
                     const double* grid) {
  if (nu < 2 || nv < 2) return Fail("Grid smaller than 2 x 2\nNumSurfaceGridEval");
  if (pointOnly)
    return GridPointEval(out, code, code, 11, kRec, nu, nv, u, v, 1.0, 1.0, nu, nv, grid,
                         [&](const double* const* corners, double s, double t) {
                           return FastPatchT<false, false>(out, corners, s, t);
                         });
  return GridPointEval(out, code, code, 22, kRec, nu, nv, u, v, 1.0, 1.0, nu, nv, grid,
                       [&](const double* const* corners, double s, double t) {
                         return FastPatchT<true, true>(out, corners, s, t);
                       });
}

// Evaluates the surface and moves the point by h along the unit normal Pu x Pv. The output is the
// offset point, the tangents asked, the unit normal and, with 100 added to the flag, six parameter
// values: 12 doubles for flag 22 and 6 for flag 11.
int OffsetSurfacePoint(double* out, int32_t* control, double* param, double h,
                       const double* grid) {
  const int F = control[2];
  const int base = F % 100;
  const bool withParam = F >= 100 && F < 200;
  if (F < 0 || F >= 200 || (base != 11 && base != 21 && base != 12 && base != 22))
    return Fail("Result flag out of range\nNumOffsetSurfacePoint");
  const bool wantU = base == 21 || base == 22;
  const bool wantV = base == 12 || base == 22;
  double e[24];
  V3 P, Pu, Pv, N, Nu{0, 0, 0}, Nv{0, 0, 0};
  V3 Puu{0, 0, 0}, Pvv{0, 0, 0}, Puv{0, 0, 0};
  // The tangents of the offset contain the derivative of the normal and so need second
  // derivatives. With h = 0 or no tangent asked, first derivatives are enough.
  const bool second = h != 0.0 && base != 11;
  // Yields 22 or 122 for first derivatives, and -33 or -133 for second ones, the sign adding Puv.
  // The two layouts differ, hence the separate reads below.
  control[2] = (second ? 33 : 22) * (second ? -1 : 1) + (withParam ? (second ? -100 : 100) : 0);
  const int st = SurfaceEval(e, control, param, grid);
  // Restored before the status is tested, so the caller's flag survives a failed evaluation too.
  control[2] = F;
  if (st) return 1;
  P = Ld(e);
  Pu = Ld(e + 3);
  int po;
  if (second) {
    Puu = Ld(e + 6);
    Pv = Ld(e + 9);
    Pvv = Ld(e + 12);
    Puv = Ld(e + 15);
    po = 18;
  } else {
    Pv = Ld(e + 6);
    po = 9;
  }
  const V3 n = Cross(Pu, Pv);
  const double ln = Len(n);
  if (ln == 0.0) return Fail("Normal undefined (singular point)\nNumOffsetSurfacePoint");
  N = {n.x / ln, n.y / ln, n.z / ln};
  int o = 0;
  St(out, P + h * N);
  o = 3;
  if (second) {
    // Product rule for the derivative of Pu x Pv, divided by its length. Taking away the part
    // along N leaves the derivative of the unit normal, which is perpendicular to N.
    const V3 xu = (1.0 / ln) * (Cross(Puu, Pv) + Cross(Pu, Puv));
    const V3 xv = (1.0 / ln) * (Cross(Puv, Pv) + Cross(Pu, Pvv));
    Nu = xu - Dot(N, xu) * N;
    Nv = xv - Dot(N, xv) * N;
  }
  if (wantU) {
    const V3 d = Pu + h * Nu;
    // An offset tangent that no longer points along the surface tangent means the offset has
    // passed a centre of curvature. Offsetting a cylinder of radius 2 by 3 toward its axis turns
    // the tangent around it into -0.5 times itself, and this is refused.
    if (Dot(d, Pu) <= 0.0) return Fail("Singular point of the offset surface\nNumOffsetSurfacePoint");
    St(out + o, d);
    o += 3;
  }
  if (wantV) {
    const V3 d = Pv + h * Nv;
    if (Dot(d, Pv) <= 0.0) return Fail("Singular point of the offset surface\nNumOffsetSurfacePoint");
    St(out + o, d);
    o += 3;
  }
  St(out + o, N);
  o += 3;
  if (withParam) std::memcpy(out + o, e + po, 6 * sizeof(double));
  return 0;
}

// Moves a walk through a parameter box, u fastest. The walk array holds the position, the lower
// bounds and the upper bounds, each as a pair. State 1 sets the start, 2 steps, and 3 marks the
// position just produced as the last one; a call with state 3 fails.
int StepState(int* state, const double* steps, double* w) {
  if (*state == 1) {
    for (int k = 0; k < 6; ++k)
      if (!std::isfinite(w[k])) return Fail("Walk bounds not finite\nNumStepState");
    for (int k = 0; k < 2; ++k) {
      // Reversed bounds are exchanged, since the stepping only goes upward and stops at the upper
      // bound.
      if (w[2 + k] > w[4 + k]) {
        const double x = w[2 + k];
        w[2 + k] = w[4 + k];
        w[4 + k] = x;
      }
      w[k] = w[2 + k];
    }
    *state = 2;
    return 0;
  }
  if (*state != 2) return Fail("Walk state out of range\nNumStepState");
  auto step = [&](int k) -> int {
    const double d = steps[k];
    if (!(d > 0.0)) return Fail("Step not positive\nNumStepState");
    const double old = w[k];
    double x = old + d;
    const double node = std::floor(old) + 1.0;
    // Lands on a whole node when the step passes it or ends within a tenth of a step before it.
    // Steps of 1/3 from 1 thus reach exactly 2 despite rounding, and a step of 1 from 1.5 is cut
    // to 2, so no node is jumped over.
    if (x + 0.1 * d >= node && old < node) x = node;
    if (x > w[4 + k]) x = w[4 + k];
    w[k] = x;
    return 0;
  };
  // At the end of a row u goes back to its lower bound and v advances by one step.
  if (w[0] >= w[4]) {
    w[0] = w[2];
    if (step(1)) return 1;
  } else if (step(0)) {
    return 1;
  }
  if (w[0] >= w[4] && w[1] >= w[5]) *state = 3;
  return 0;
}

namespace {

// Walk the parameter box and keep the sample nearest by the measure given.
template <class Measure>
int WalkNearest(int32_t* control, double* param, const double* subdivisions,
                const char* badSubdivision, int typeWord, Measure measure) {
  // Steps per grid cell. The test is written positively so that a NaN fails as well.
  const double su = subdivisions[0], sv = subdivisions[1];
  if (!(su >= 1.0 && su <= 100.0 && sv >= 1.0 && sv <= 100.0)) return Fail(badSubdivision);
  // Fractions are dropped: 4.7 subdivisions give steps of 0.25.
  double steps[2] = {1.0 / std::trunc(su), 1.0 / std::trunc(sv)};
  if (typeWord < kNumSurfaceHermite) steps[1] /= 4.0;
  if (param[2] == 0.0 && param[4] == 0.0) {
    param[2] = 1.0;
    param[4] = control[4];
  }
  if (param[3] == 0.0 && param[5] == 0.0) {
    param[3] = 1.0;
    param[5] = control[5];
  }
  // The two leading zeros are placeholders; the first StepState call replaces them with the lower
  // bounds.
  double walk[6] = {0, 0, param[2], param[3], param[4], param[5]};
  int state = 1;
  if (StepState(&state, steps, walk)) return 1;
  // Samples at 1000000 or more do not count. If no sample measures less, the result remains the
  // lower corner of the box.
  double best = 1000000.0, bu = walk[0], bv = walk[1];
  for (;;) {
    double d;
    if (measure(walk[0], walk[1], &d)) return 1;
    // The strict comparison keeps the first of several equally near samples.
    if (d < best) {
      best = d;
      bu = walk[0];
      bv = walk[1];
    }
    // Tested after measuring, because state 3 comes together with the last position, which still
    // has to be sampled.
    if (state == 3) break;
    if (StepState(&state, steps, walk)) return 1;
  }
  param[0] = bu;
  param[1] = bv;
  return 0;
}

// Clears the shared state left by an earlier search and sets its limits. It also writes elements
// 12 and 13 of the caller's parameter array, which must therefore hold at least 14 doubles.
void InitSearch(double* S, double* L, int lineSearches, int trials, double acceptance) {
  std::memset(S, 0, sizeof(double) * kNumSearchStateSize);
  S[10] = lineSearches;
  S[13] = trials;
  S[16] = acceptance;
  L[12] = 1.0;
  L[13] = 0.01;
}

}  // namespace

// Samples the surface over the box and leaves the position of the nearest sample in param[0],
// param[1]. That is accurate only to the step width, but can serve as the start for
// SurfacePointSearch, which reads the same two elements.
int NearestGridPoint(int32_t* control, double* param, const double* point,
                     const double* subdivisions, const double* grid) {
  const int32_t flag = control[2];
  // Asks for the point alone, which is all that the three doubles of e can hold. The caller's flag
  // is put back after the walk, whether or not it succeeded.
  control[2] = 11;
  const V3 T = Ld(point);
  int st = WalkNearest(control, param, subdivisions,
                       "Subdivisions out of 1..100\nNumNearestGridPoint", control[6],
                       [&](double u, double v, double* d) {
                         // A separate array keeps the trial positions out of param, which receives
                         // a position only when the walk succeeds. The bounds are read after
                         // WalkNearest has filled in defaults.
                         double p[6] = {u, v, param[2], param[3], param[4], param[5]};
                         double e[3];
                         if (SurfaceEval(e, control, p, grid)) return 1;
                         *d = Len(Ld(e) - T);
                         return 0;
                       });
  control[2] = flag;
  return st;
}

// Finds the sample of the offset surface nearest to a line given by a point and a direction. The
// position left in param can start OffsetSurface.
int Invllm(int32_t* control, double* param, const double* line,
           const double* subdivisions, double h, const double* grid) {
  const int32_t flag = control[2];
  control[2] = 11;
  const V3 L0 = Ld(line), d = Ld(line + 3);
  int st = WalkNearest(control, param, subdivisions, "Subdivisions out of 1..100\nINVLLM",
                       control[7],
                       [&](double u, double v, double* dist) {
                         double p[6] = {u, v, param[2], param[3], param[4], param[5]};
                         double e[6];
                         if (OffsetSurfacePoint(e, control, p, h, grid)) return 1;
                         *dist = Len(Cross(Ld(e) - L0, d));
                         return 0;
                       });
  control[2] = flag;
  return st;
}

// Refines L[0], L[1] until the offset point lies within tol of the line. The start position comes
// from the caller. Each pass hands the squared distance measure and its gradient to Asm6, and the
// search ends on the tolerance or on a failure.
int OffsetSurface(double* out, int32_t* control, double* L, const double* line, double h,
                  double tol, const double* grid) {
  if (tol < 0.0001) return Fail("Tolerance below 0.0001\nNumOffsetSurface");
  const int32_t flag = control[2];
  control[2] = 22;
  double* S = g_searchState;
  InitSearch(S, L, 10, 6, 0.15);
  int q = 0;
  const V3 L0 = Ld(line), d = Ld(line + 3);
  const double dd = Dot(d, d);
  for (;;) {
    double e[12];
    // The comma expression restores the caller's flag first and then returns 1.
    if (OffsetSurfacePoint(e, control, L, h, grid)) return control[2] = flag, 1;
    const V3 P = Ld(e), Pu = Ld(e + 3), Pv = Ld(e + 6), N = Ld(e + 9);
    const V3 w = Cross(d, P - L0);
    const double F = Dot(w, w);
    // Compares squared distances with the factor |d|² on both sides, so d need not be a unit
    // vector. With |d| = 2 and a distance of 0.5, F is 1, and a tolerance of 0.5 gives 0.25 * 4 =
    // 1, which is accepted.
    if (tol * tol * dd >= F) {
      control[2] = flag;
      // Evaluated once more under the caller's own flag, because the loop works with flag 22 and
      // out must have the layout that was asked for.
      return OffsetSurfacePoint(out, control, L, h, grid);
    }
    S[0] = F;
    S[1] = 2.0 * Dot(Cross(d, Pu), w);
    S[2] = 2.0 * Dot(Cross(d, Pv), w);
    if (q == 0) {
      // Sets the first search direction. R is the part of x in the tangent plane, and the pair
      // (-R.Pv, R.Pu) describes N x R in terms of Pu and Pv, scaled by |Pu x Pv|.
      const V3 x = Cross(P - L0, d);
      const V3 R = x - Dot(x, N) * N;
      S[5] = -Dot(R, Pv);
      S[6] = Dot(R, Pu);
    }
    if (Asm6(S, L, &q, 2, false)) return control[2] = flag, 1;
  }
}

// Moves L[0], L[1] until the line from the surface point to the target runs along the normal. The
// start must be supplied in L; the foot is returned there as a position, not as a point.
int SurfacePointSearch(int32_t* control, double* L, const double* point, double tol,
                       const double* grid) {
  // Written with a negation so that a NaN tolerance is refused too.
  if (!(tol > 0.0001)) return Fail("Tolerance not above 0.0001\nNumSurfacePointSearch");
  const int32_t flag = control[2];
  control[2] = 22;
  double* S = g_searchState;
  InitSearch(S, L, 10, 7, 0.0);
  int q = 0;
  const V3 T = Ld(point);
  for (;;) {
    double e[9];
    if (SurfaceEval(e, control, L, grid)) return control[2] = flag, 1;
    const V3 P = Ld(e), Pu = Ld(e + 3), Pv = Ld(e + 6);
    V3 N;
    if (!Unit(Cross(Pu, Pv), &N)) {
      control[2] = flag;
      return Fail("Normal undefined (singular point)\nNumSurfacePointSearch");
    }
    const V3 D = P - T;
    // The sideways distance of the target from the normal line, not its distance from the surface.
    // A target 10 above a plane gives 0 at its foot, so the search ends there.
    const double err = Len(Cross(D, N));
    if (err <= tol) break;
    S[0] = Dot(D, D);
    S[1] = 2.0 * Dot(D, Pu);
    S[2] = 2.0 * Dot(D, Pv);
    if (q == 0) {
      const V3 m = T - P;
      // Components of T - P along Pu and Pv, up to the common factor |Pu x Pv|. These triple
      // products stay correct when the tangents are not perpendicular; the first direction thus
      // points at the target's projection on the tangent plane.
      double du = Dot(m, Cross(Pv, N)), dv = Dot(Pu, Cross(m, N));
      const double l = std::sqrt(du * du + dv * dv);
      if (l > 0.0) {
        du /= l;
        dv /= l;
      }
      S[5] = du;
      S[6] = dv;
      // Replaces the zero acceptance from InitSearch with a value proportional to the starting
      // error and to the length of the first direction on the surface.
      S[16] = 0.3 * err * Len(du * Pu + dv * Pv);
    }
    if (Asm6(S, L, &q, 2, true)) {
      control[2] = flag;
      return Fail("Foot of the point not found\nNumSurfacePointSearch");
    }
  }
  control[2] = flag;
  return 0;
}

// Fills tangents and twists of a grid of points in place. The twist fields are input as well: they
// must be zero or hold a direction for the node, so twists left by an earlier build have to be
// cleared first.
int SurfaceBuild(int nu, int nv, double D, double* grid) {
  if (nu < 2 || nu > 1024 || nv < 2 || nv > 1024)
    return Fail("Grid size outside 2..1024\nNumSurfaceBuild");
  auto node = [&](int i, int j) { return grid + (static_cast<long>(j - 1) * nu + (i - 1)) * kRec; };
  // Lines along u.
  {
    bool given = true;
    // The stored parameters are kept only when they strictly increase along the first row; 0, 1,
    // 1, 2 or all zeros count as not given.
    for (int i = 2; i <= nu; ++i)
      if (!(node(i, 1)[12] > node(i - 1, 1)[12])) given = false;
    // Positions within the record counted from 1: point, tangent, parameter, then the distance
    // from one node to the next. The columns use the same scheme with a distance of a whole row.
    const int32_t lr[4] = {1, 4, 13, kRec};
    if (Stafm2(given ? 1 : 0, nu, lr, D, node(1, 1))) return 1;
    for (int j = 2; j <= nv; ++j) {
      // Each row takes over the u values of the one before, so the whole grid shares those of the
      // first row. The evaluation depends on it, as it reads the cell width from one edge only.
      for (int i = 1; i <= nu; ++i) node(i, j)[12] = node(i, j - 1)[12];
      if (Stafm2(1, nu, lr, D, node(1, j))) return 1;
    }
  }
  // Columns along v.
  {
    bool given = true;
    for (int j = 2; j <= nv; ++j)
      if (!(node(1, j)[13] > node(1, j - 1)[13])) given = false;
    const int32_t lr[4] = {1, 7, 14, kRec * nu};
    if (Stafm2(given ? 1 : 0, nv, lr, D, node(1, 1))) return 1;
    for (int i = 2; i <= nu; ++i) {
      for (int j = 1; j <= nv; ++j) node(i, j)[13] = node(i - 1, j)[13];
      if (Stafm2(1, nv, lr, D, node(i, 1))) return 1;
    }
  }
  // A direction stored in the twist field turns both tangents into the plane
  // normal to it; then the field is cleared.
  for (int j = 1; j <= nv; ++j)
    for (int i = 1; i <= nu; ++i) {
      double* r = node(i, j);
      const V3 W = Ld(r + 9);
      if (IsZero(W)) continue;
      // (W x T) x W equals |W|² T - (W.T) W, so a unit W leaves the tangent's in-plane part
      // unscaled. With W = (0,0,2), T = (1,0,1) becomes (4,0,0).
      St(r + 3, Cross(Cross(W, Ld(r + 3)), W));
      St(r + 6, Cross(Cross(W, Ld(r + 6)), W));
      St(r + 9, V3{0, 0, 0});
    }
  // Twists from the change of the u-tangents along each column.
  for (int i = 1; i <= nu; ++i) {
    auto Pu = [&](int j) { return Ld(node(i, j) + 3); };
    auto vv = [&](int j) { return node(i, j)[13]; };
    for (int j = 2; j <= nv - 1; ++j) {
      const double h1 = vv(j) - vv(j - 1), h2 = vv(j + 1) - vv(j);
      const V3 d1 = Pu(j) - Pu(j - 1), d2 = Pu(j + 1) - Pu(j);
      const double l1 = Len(d1), l2 = Len(d2);
      const double den = l1 * h2 * l1 * h2 + l2 * h1 * l2 * h1;
      V3 tw{0, 0, 0};
      // Weighted mean of the two neighbouring slopes. For h1 = 1, h2 = 2 and changes of 1 and 2 in
      // the same direction, den is 8 and the twist (2/8) * (2 + 2) = 1, the common slope. If the
      // tangents do not change on one side, the twist is zero.
      if (den > 0.00001) tw = (l1 * l2 / den) * (h1 * d2 + h2 * d1);
      St(node(i, j) + 9, tw);
    }
    if (nv == 2) {
      const V3 tw = (1.0 / (vv(2) - vv(1))) * (Pu(2) - Pu(1));
      St(node(i, 1) + 9, tw);
      St(node(i, 2) + 9, tw);
    } else {
      // Chosen so that the twists at both ends of the border cell average to the slope across it:
      // slope 3 and inner twist 2 give 4. The inner twists must be finished first, which is why
      // this follows the loop.
      const V3 t1 = (2.0 / (vv(2) - vv(1))) * (Pu(2) - Pu(1)) - Ld(node(i, 2) + 9);
      const V3 tn = (2.0 / (vv(nv) - vv(nv - 1))) * (Pu(nv) - Pu(nv - 1)) - Ld(node(i, nv - 1) + 9);
      St(node(i, 1) + 9, t1);
      St(node(i, nv) + 9, tn);
    }
  }
  return 0;
}

}  // namespace vexo::numeric

using namespace vexo::numeric;

// The exported functions take a CallGuard for the whole call and pass on to the namespace
// versions, which call one another without taking another guard.
int NumSurfaceBuild(int nu, int nv, double D, double* grid) {
  CallGuard guard;
  return SurfaceBuild(nu, nv, D, grid);
}
int NumSurfaceEval(double* out, int32_t* control, double* param, const double* grid) {
  CallGuard guard;
  return SurfaceEval(out, control, param, grid);
}
int NumSurfaceGridPoint(double* out, int code, bool pointOnly, int nu, int nv, double u, double v,
                        const double* grid) {
  CallGuard guard;
  return SurfaceGridPoint(out, code, pointOnly, nu, nv, u, v, grid);
}
int NumSurfaceGridEval(double* out, int32_t* control, double* param, const double* grid) {
  CallGuard guard;
  // Sets the type word for the call so that SurfaceEval's type check passes whatever the caller
  // stored there, and restores it even after a failure.
  const int32_t type = control[6];
  control[6] = kNumSurfaceHermite;
  const int st = SurfaceEval(out, control, param, grid);
  control[6] = type;
  return st;
}
int NumSurfacePatchEval(double* out, const int32_t* cellControl,
                        const double* const* corners, double s, double t) {
  CallGuard guard;
  return PatchEval(out, cellControl, corners, s, t);
}
int NumOffsetSurfacePoint(double* out, int32_t* control, double* param, double h,
                          const double* grid) {
  CallGuard guard;
  return OffsetSurfacePoint(out, control, param, h, grid);
}
int NumOffsetSurface(double* out, int32_t* control, double* param, const double* line,
                     double h, double tolerance, const double* grid) {
  CallGuard guard;
  return OffsetSurface(out, control, param, line, h, tolerance, grid);
}
int INVLLM(int32_t* control, double* param, const double* line,
           const double* subdivisions, double h, const double* grid) {
  CallGuard guard;
  return Invllm(control, param, line, subdivisions, h, grid);
}
int NumNearestGridPoint(int32_t* control, double* param, const double* point,
                        const double* subdivisions, const double* grid) {
  CallGuard guard;
  return NearestGridPoint(control, param, point, subdivisions, grid);
}
int NumStepState(int* state, const double* steps, double* walk) {
  CallGuard guard;
  return StepState(state, steps, walk);
}
int NumSurfacePointSearch(int32_t* control, double* param, const double* point,
                          double tolerance, const double* grid) {
  CallGuard guard;
  return SurfacePointSearch(control, param, point, tolerance, grid);
}
