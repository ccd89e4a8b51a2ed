// Parameter stepping and the bounded steepest-descent minimisers.
//
// The minimisers work by reverse communication: the caller evaluates F and
// its gradient at the current point, calls the driver, which moves the point
// (or ends a line search and asks for a new direction) and returns; the
// caller's own convergence test ends the loop.
#include "geometry/numeric/numeric_internal.h"

#include <cmath>

namespace vexo::numeric {

// Moves *t by step toward tEnd, up or down, and lands exactly on tEnd when the step would pass it,
// so a caller's loop can end on t == tEnd. Type 0 takes the plain step. Types 1 and 2 stop at a
// whole-number node on the way: from 1.5 with step 1 the target 2.5 lies beyond node 2, so type 2
// gives 2 and type 1 gives 2 + 1e-10, just inside the next interval.
int Asshg(int type, double* t, double tBegin, double tEnd, double step) {
  double T = *t;
  if (!std::isfinite(T) || !std::isfinite(tBegin) || !std::isfinite(tEnd))
    return Fail("Parameter not a finite number\nASSHG");
  if ((T - tBegin) * (tEnd - T) < 0.0) return Fail("Parameter outside its interval\nASSHG");
  if (!(step > 0.0) || !std::isfinite(step)) return Fail("Step not positive\nASSHG");
  const double g = tBegin <= tEnd ? 1.0 : -1.0;
  const double h = T + g * step;
  if (type == 0) {
    T = h;
  } else if (type == 1 || type == 2) {
    if (step > 1.0) return Fail("Step larger than one node\nASSHG");
    const double lo = g > 0 ? T : h, hi = g > 0 ? h : T;
    const double c1 = std::trunc(T), c2 = std::trunc(T) + g;
    double o = 0.0;
    bool found = false;
    if (c1 > lo && c1 < hi) {
      o = c1;
      found = true;
    } else if (c2 > lo && c2 < hi) {
      o = c2;
      found = true;
    }
    if (!found && h == std::trunc(h)) {
      o = h;
      found = true;
    }
    if (!found)
      T = h;
    else
      T = type == 2 ? o : o + g * 1e-10;
  } else {
    return Fail("Step type out of range\nASSHG");
  }
  if (g * (tEnd - T) < 0.0) T = tEnd;
  *t = T;
  return 0;
}

// Bounds a vector by the box in L, which holds k point values, then k lower and k upper limits.
// Types 1 and 3 take v as a direction and set *r to -1 if they change it; otherwise *r keeps the
// caller's value. Types 2 and 4 take v as a step, write the new point and give in *r the fraction
// of the step kept.
int Asm1(double* out, int type, int k, const double* L, const double* v, double* r) {
  if (type == 1 || type == 3) {
    double w[4];
    for (int i = 0; i < k; ++i) w[i] = v[i];
    bool reversed = false;
    for (int pass = 0; pass < 2; ++pass) {
      bool changed = false;
      for (int i = 0; i < k; ++i) {
        const double x = L[i], lo = L[k + i], hi = L[2 * k + i];
        bool outward = false;
        if (x == lo && (lo - hi) * w[i] > 0.0) outward = true;
        if (x == hi && (hi - lo) * w[i] > 0.0) outward = true;
        if (!outward) continue;
        changed = true;
        *r = -1.0;
        if (type == 1) {
          w[i] = 0.0;
        } else {
          // One reversal is allowed: if a component still points outward afterwards, the box
          // blocks both directions. The second pass rechecks components tested before the
          // reversal.
          if (reversed) return Fail("Direction leaves the box both ways\nASM1");
          reversed = true;
          for (int j = 0; j < k; ++j) w[j] = -w[j];
        }
      }
      if (!changed) break;
    }
    for (int i = 0; i < k; ++i) out[i] = w[i];
    return 0;
  }
  if (type == 2 || type == 4) {
    double rr = 1.0, gamma = 1.0;
    int limiting = -1;
    double limitBound = 0.0;
    for (int i = 0; i < k; ++i) {
      const double x = L[i], lo = L[k + i], hi = L[2 * k + i];
      double bound;
      if (v[i] > 0.0)
        bound = lo > hi ? lo : hi;
      else
        bound = lo < hi ? lo : hi;
      const double delta = std::fabs(bound - x);
      const double mu = std::fabs(v[i]) * rr;
      // Shrinks the common factor until this component just reaches its bound: from 4.5 with step
      // 1 and bound 5, delta is 0.5 and rr becomes 0.5.
      if (mu >= delta && mu != 0.0) {
        rr = rr * delta / mu;
        limiting = i;
        limitBound = bound;
      } else if (type == 4 && rr >= 1.0) {
        // Type 4 also holds a step that stays inside to 66% of the remaining distance: delta 0.8
        // and step 0.7 give gamma 0.528 / 0.7, about 0.75.
        if (gamma * mu > 0.66 * delta) gamma = gamma * 0.66 * delta / (gamma * mu);
      }
    }
    for (int j = 0; j < k; ++j) out[j] = L[j] + gamma * rr * v[j];
    // Rounding could miss the bound by a little, and later tests compare with it by equality.
    if (limiting >= 0) out[limiting] = limitBound;
    *r = rr * gamma;
    return 0;
  }
  return Fail("Bound handling type out of range\nASM1");
}

// One step of a line search. R holds the value, slope and move limit, then the value and slope of
// the base point; P holds the position, the interval, the largest and first step, the bracket and
// the last step. Returns 0 after a move, 1 for zero slope, 2 when no move is left, 3 outside the
// bracket, 4 for bad input and 5 past the move limit.
int Asm2(double* R, double* P, int* q) {
  if (*q > R[2]) return 5;
  if (*q == 0) {
    P[5] = P[1] < P[2] ? P[1] : P[2];
    P[6] = P[1] < P[2] ? P[2] : P[1];
  }
  const double s = P[0];
  if (s < P[5] || s > P[6]) return 3;
  double h;
  if (*q == 0) {
    if (R[2] < 2 || R[2] > 50) return 4;
    if (P[3] <= 0.0 || P[4] <= 0.0) return 4;
    h = P[4];
    R[3] = 1e36;
  } else {
    const double p = R[1] * R[4];
    const double dF = R[0] - R[3];
    h = P[4];
    if (p == 0.0) return 1;
    // The slope changed sign, so a minimum lies between the base and this point. A cubic through
    // both values and slopes places it; if its divisor is too small the secant is used, where
    // slopes -3 and 1 go back 1 / 4 of the step.
    if (p < 0.0) {
      const double E = (2.0 * R[1] + R[4]) * P[7] - 3.0 * dF;
      const double G =
          E + std::sqrt(std::fabs(E * E - 3.0 * ((R[1] + R[4]) * P[7] - 2.0 * dF) * (P[7] * R[1])));
      double f = R[1] / (R[1] - R[4]);
      if (std::fabs(G) > std::fabs(P[7] * R[1])) f = P[7] * R[1] / std::fabs(G);
      h = std::fabs(f * P[7]);
    } else if (R[0] < R[3]) {
      const double t = (5.0 * R[1] - R[4]) * P[7] + 2.0 * dF;
      if ((R[4] - R[1]) * t != 0.0) h = std::fabs(t / (R[4] - R[1]) * 0.1666);
    } else {
      h = P[4];
      // The huge stored value makes the test below accept this point as the new base.
      R[3] = 1e36;
    }
  }
  if (h > P[3]) h = P[3];
  const double u = R[1] <= 0.0 ? 1.0 : -1.0;
  double w = s + u * h;
  if (u > 0 && w > P[6]) w = P[6];
  if (u < 0 && w < P[5]) w = P[5];
  if (R[0] < R[3]) {
    R[3] = R[0];
    R[4] = R[1];
    P[7] = w - s;
    if (u > 0)
      P[5] = s;
    else
      P[6] = s;
  } else {
    P[7] = w - (u > 0 ? P[6] : P[5]);
  }
  if (P[7] == 0.0) return 2;
  P[0] = w;
  *q += 1;
  return 0;
}

// One call of the minimiser for k parameters. S holds the value, the gradient from S[1], the
// direction from S[5] and the counts and limits; S + 11 and L + 14 are the R and P of Asm2. The
// caller must renew value and gradient before the next call. When *q comes back 0 from a
// successful call, a line search has ended with the point unmoved and a new direction is expected.
int Asm6(double* S, double* L, int* q, int k, bool absoluteTolerance) {
  double gd = 0.0;
  if (*q == 0) {
    if (S[9] == 0.0) {
      if (S[10] < 1 || S[10] > 50) return Fail("Line-search limit out of range\nASM6WM");
      L[17] = L[12];
      L[18] = L[13];
    }
    for (int i = 0; i < k; ++i) gd += S[1 + i] * S[5 + i];
    if (gd >= 0.0)
      for (int i = 0; i < k; ++i) S[5 + i] = -S[5 + i];
    double r = 1.0;
    double d[4];
    if (Asm1(d, 1, k, L, S + 5, &r)) return 1;
    double len = 0.0;
    for (int i = 0; i < k; ++i) len += d[i] * d[i];
    len = std::sqrt(len);
    if (len == 0.0) return Fail("Search direction undefined\nASM6WM");
    for (int i = 0; i < k; ++i) S[5 + i] = d[i] / len;
    L[14] = 0.0;
    L[15] = -10.0 * L[12];
    L[16] = 10.0 * L[12];
  }
  gd = 0.0;
  double gg = 0.0;
  for (int i = 0; i < k; ++i) {
    gd += S[1 + i] * S[5 + i];
    gg += S[1 + i] * S[1 + i];
  }
  S[11] = S[0];
  S[12] = gd;
  const double sOld = L[14];
  bool endSearch = false;
  if (*q > 2 && S[0] <= S[14] &&
      (absoluteTolerance ? std::fabs(gd) <= S[16] : std::sqrt(gg) * S[16] >= std::fabs(gd))) {
    endSearch = true;
  } else {
    const int code = Asm2(S + 11, L + 14, q);
    if (code == 0) {
      double v[4], x[4];
      for (int i = 0; i < k; ++i) v[i] = (L[14] - sOld) * S[5 + i];
      double r = 1.0;
      if (Asm1(x, 2, k, L, v, &r)) return 1;
      for (int i = 0; i < k; ++i) L[i] = x[i];
      L[21] = r * L[21];
      // The box may have kept just the fraction r of the move. The position along the line
      // follows, and the clamp stops rounding from leaving the bracket, which Asm2 would answer
      // with 3.
      double s = sOld + r * (L[14] - sOld);
      if (s < L[19]) s = L[19];
      if (s > L[20]) s = L[20];
      L[14] = s;
      return 0;
    }
    if (code == 3 || code == 4) {
      if (absoluteTolerance) return 1;
      return Fail("Line search out of its interval\nASM2");
    }
    endSearch = true;
  }
  if (endSearch) {
    *q = 0;
    S[9] += 1.0;
    if (S[9] > S[10]) return Fail("Too many line searches\nASM6WM");
    const double s = std::fabs(L[14]);
    if (s > 0.0 && s < L[18]) L[18] = s;
  }
  return 0;
}

}  // namespace vexo::numeric

using namespace vexo::numeric;

int ASSHG(int type, double* t, double tBegin, double tEnd, double step) {
  CallGuard guard;
  return Asshg(type, t, tBegin, tEnd, step);
}
int ASM6WM(double* S, double* L, int* q, int k) {
  CallGuard guard;
  return Asm6(S, L, q, k, false);
}
// Differs from ASM6WM in the slope test: S[16] is an absolute bound here and a factor of the
// gradient length there.
int ASM6W(double* S, double* L, int* q, int k) {
  CallGuard guard;
  return Asm6(S, L, q, k, true);
}
int ASM1(double* out, int type, int k, const double* L, const double* v, double* r) {
  CallGuard guard;
  return Asm1(out, type, k, L, v, r);
}
int ASM2(double* R, double* P, int* q) {
  CallGuard guard;
  return Asm2(R, P, q);
}
