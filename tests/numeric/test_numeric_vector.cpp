// Vector programs, parameter stepping, the bound handling of the minimisers
// and the guard against concurrent use.
#include "geometry/numeric/numeric.h"
#include "geometry/numeric/numeric_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

TEST(NumericVectorProgram, FixedProgramsGiveTheirFormulas) {
  const double a[3] = {1, 2, 3}, b[3] = {4, -5, 6}, c[3] = {0, 0, 5};
  double o[3];
  ASSERT_EQ(VOPB(o, 1, a, b), 0);
  EXPECT_DOUBLE_EQ(o[0], 4 - 10 + 18);
  ASSERT_EQ(VOPB(o, 2, a, b), 0);  // a x b
  EXPECT_DOUBLE_EQ(o[0], 2 * 6 - 3 * -5);
  EXPECT_DOUBLE_EQ(o[1], 3 * 4 - 1 * 6);
  EXPECT_DOUBLE_EQ(o[2], 1 * -5 - 2 * 4);
  ASSERT_EQ(VOPB(o, 9, a, b), 0);  // -(a + b)
  EXPECT_DOUBLE_EQ(o[0], -5);
  EXPECT_DOUBLE_EQ(o[2], -9);
  ASSERT_EQ(VOPA(o, 4, c), 0);  // -unit
  EXPECT_DOUBLE_EQ(o[2], -1);
  ASSERT_EQ(VOPC(o, 1, a, b, c), 0);  // (a x b) . c
  EXPECT_DOUBLE_EQ(o[0], 5 * (1 * -5 - 2 * 4));
  const double one[3] = {1, 1, 1}, two = 2.0;
  ASSERT_EQ(VOPC(o, 14, one, c, &two), 0);  // A + c unit(B)
  EXPECT_DOUBLE_EQ(o[0], 1);
  EXPECT_DOUBLE_EQ(o[1], 1);
  EXPECT_DOUBLE_EQ(o[2], 3);
  const double zero = 0.0;
  ASSERT_EQ(VOPB(o, 13, a, &zero), 0);
  EXPECT_EQ(o[0], 0.0);
  EXPECT_EQ(o[2], 0.0);
  ASSERT_EQ(VOPC(o, 15, one, b, &two), 0);  // A + c B
  EXPECT_DOUBLE_EQ(o[1], 1 - 10);
}

TEST(NumericVectorProgram, ZeroVectorsAndIndexRangesFail) {
  const double z[3] = {0, 0, 0};
  double o[3] = {9, 9, 9};
  EXPECT_EQ(VOPA(o, 3, z), 1);
  EXPECT_EQ(VOPA(o, 2, z), 0);
  EXPECT_EQ(o[0], 0.0);
  EXPECT_EQ(VOPA(o, 5, z), 1);
  EXPECT_EQ(VOPB(o, 15, z, z), 1);
  EXPECT_EQ(VOPC(o, 16, z, z, z), 1);
  EXPECT_EQ(VOPB(o, 4, z, z), 1);  // unit(0 x 0)
}

TEST(NumericVectorProgram, HugeComponentsGiveFiniteLengths) {
  const double a[3] = {1e300, 1e300, 1e300};
  double o[3];
  ASSERT_EQ(VOPA(o, 2, a), 0);
  EXPECT_TRUE(std::isfinite(o[0]));
  EXPECT_NEAR(o[0] / 1e300, std::sqrt(3.0), 1e-12);
  ASSERT_EQ(VOPA(o, 3, a), 0);
  EXPECT_NEAR(o[0], 1 / std::sqrt(3.0), 1e-15);
}

TEST(NumericVectorProgram, ResultCodesPlaceResults) {
  const double a[3] = {1, 2, 3}, b[3] = {1, 1, 1};
  // R = -114: dot into output double 1; R = 905: difference into 3..5;
  // R = 405: distance into double 3 (overwrites the difference's x).
  const int32_t prog[] = {2, 1, 1, -114, 405, 905, 405, 2000, 0};
  double out[6] = {0, 0, 0, 0, 0, 0};
  ASSERT_EQ(NumVectorProgram(out, prog, a, b), 0);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_DOUBLE_EQ(out[1], 6.0);
  EXPECT_DOUBLE_EQ(out[3], 0.0);
  EXPECT_DOUBLE_EQ(out[4], 1.0);
  EXPECT_DOUBLE_EQ(out[5], 2.0);
  const int32_t dist[] = {2, 1, 1, 405, 405, 2000, 0};
  ASSERT_EQ(NumVectorProgram(out, dist, a, b), 0);
  EXPECT_DOUBLE_EQ(out[3], std::sqrt(5.0));
}

TEST(NumericVectorProgram, BadProgramsFail) {
  const double a[3] = {1, 2, 3}, s = 0.0;
  double out[12];
  const int32_t nine[] = {2, 8, 1, 1904, 404, 2000, 0};
  EXPECT_EQ(NumVectorProgram(out, nine, a, a), 1);
  const int32_t empty[] = {2, 1, 0, 1904, 404, 2000, 0};
  EXPECT_EQ(NumVectorProgram(out, empty, a, a), 1);
  const int32_t farReg[] = {1, 1, 1904, 606, 2000, 0};  // register 6 > b + 3
  EXPECT_EQ(NumVectorProgram(out, farReg, a), 1);
  const int32_t badOp[] = {1, 1, 2104, 404, 2000, 0};
  EXPECT_EQ(NumVectorProgram(out, badOp, a), 1);
  const int32_t divZero[] = {2, 1, -1, 704, 405, 2000, 0};
  EXPECT_EQ(NumVectorProgram(out, divZero, a, &s), 1);
  // A scalar operand leaves y and z of its register at the marker value.
  const int32_t copy[] = {2, 1, -1, 1904, 505, 2000, 0};
  ASSERT_EQ(NumVectorProgram(out, copy, a, &s), 0);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[1], 7777777777.0);
  EXPECT_EQ(out[2], 7777777777.0);
}

TEST(NumericStepping, ParameterStepsStopAtNodes) {
  struct Case {
    int type;
    double t, b, e, step, want;
  } cases[] = {
      {2, 1.5, 1, 5, 0.75, 2.0},  {1, 1.5, 1, 5, 0.75, 2.0 + 1e-10},
      {0, 1.5, 1, 5, 0.75, 2.25}, {0, 4.8, 1, 5, 0.5, 5.0},
      {1, 4.8, 1, 5, 0.5, 5.0},   {2, 4.8, 1, 5, 0.5, 5.0},
      {2, 2.5, 5, 1, 0.75, 2.0},  {0, 2.5, 5, 1, 0.75, 1.75},
  };
  for (const Case& c : cases) {
    double t = c.t;
    ASSERT_EQ(ASSHG(c.type, &t, c.b, c.e, c.step), 0) << c.type << " " << c.t;
    EXPECT_DOUBLE_EQ(t, c.want) << c.type << " " << c.t;
  }
  double t = 0.5;
  EXPECT_EQ(ASSHG(0, &t, 1, 5, 0.5), 1);  // outside
  t = 2;
  EXPECT_EQ(ASSHG(0, &t, 1, 5, 0), 1);
  EXPECT_EQ(ASSHG(3, &t, 1, 5, 0.5), 1);
  EXPECT_EQ(ASSHG(1, &t, 1, 5, 1.5), 1);
}

TEST(NumericStepping, BoundHandlingShortensAndDropsComponents) {
  // Point (1, 0.5) in the box [0, 1] x [0, 1].
  double L[22] = {1, 0.5, 0, 0, 1, 1};
  const double out[2] = {1, 1};
  double v[2], r = 1;
  ASSERT_EQ(ASM1(v, 1, 2, L, out, &r), 0);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(v[1], 1.0);
  EXPECT_EQ(r, -1.0);
  // A step that crosses v = 1 first is shortened to meet it exactly.
  double P[22] = {0.2, 0.5, 0, 0, 1, 1};
  const double step[2] = {0.2, 1.0};
  double x[2];
  r = 1;
  ASSERT_EQ(ASM1(x, 2, 2, P, step, &r), 0);
  EXPECT_DOUBLE_EQ(r, 0.5);
  EXPECT_DOUBLE_EQ(x[0], 0.3);
  EXPECT_EQ(x[1], 1.0);
  // Type 3 reverses a direction that leaves the box; both ways fails.
  r = 1;
  ASSERT_EQ(ASM1(v, 3, 2, L, out, &r), 0);
  EXPECT_EQ(v[0], -1.0);
  EXPECT_EQ(r, -1.0);
  double corner[22] = {1, 0, 0, 0, 1, 1};
  const double diag[2] = {1, 1};
  r = 1;
  EXPECT_EQ(ASM1(v, 3, 2, corner, diag, &r), 1);
}

TEST(NumericStepping, DriverStepsAgainstTheSlopeAndFailsInACorner) {
  // F = (x - 3)^2 on [0, 10] starting at 0: the first trial moves by the
  // first step toward the minimum.
  double L[22] = {0, 0, 10};
  L[12] = 1;
  L[13] = 0.01;
  double S[17] = {};
  S[10] = 5;
  S[13] = 6;
  S[16] = 0.15;
  int q = 0;
  S[0] = 9;
  S[1] = -6;
  S[5] = 1;
  ASSERT_EQ(ASM6WM(S, L, &q, 1), 0);
  EXPECT_NEAR(L[0], 0.01, 1e-15);
  // Minimise to the end with the reverse-communication loop.
  for (int it = 0; it < 200 && std::fabs(L[0] - 3) > 1e-6; ++it) {
    S[0] = (L[0] - 3) * (L[0] - 3);
    S[1] = 2 * (L[0] - 3);
    if (q == 0) S[5] = -S[1];
    if (ASM6WM(S, L, &q, 1)) break;
  }
  EXPECT_NEAR(L[0], 3.0, 1e-3);
  // Sitting on the lower bound with the descent pointing out: no direction.
  double C[22] = {0, 0, 10};
  C[12] = 1;
  C[13] = 0.01;
  double T[17] = {};
  T[10] = 5;
  T[13] = 6;
  T[0] = 1;
  T[1] = 2;  // increasing: descent goes to x < 0
  T[5] = -1;
  q = 0;
  EXPECT_EQ(ASM6WM(T, C, &q, 1), 1);
}

TEST(NumericGuardDeathTest, CallWhileAnotherIsActiveAborts) {
  // The guard a public routine holds during its call, held here by hand.
  EXPECT_DEATH(
      {
        vexo::numeric::CallGuard active;
        double w[4];
        WFM(w, 0.5, 1, 1);
      },
      "not re-entrant");
  EXPECT_DEATH(
      {
        vexo::numeric::CallGuard active;
        std::thread other([] {
          double w[4];
          WFM(w, 0.5, 1, 1);
        });
        other.join();
      },
      "not re-entrant");
  double w[4];
  EXPECT_EQ(WFM(w, 0.5, 1, 1), 0);  // released after every call
}

}  // namespace
