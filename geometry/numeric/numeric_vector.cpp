// Error reporting, the call guard and the small vector-program interpreter.
//
// Program layout (32-bit integers):
//   word 0: n, number of operand arrays (1..8);
//   words 1..n: size k of each operand: k > 0 is k 3-vectors, k < 0 a scalar
//     that reserves |k| registers; the sum b of |k| must satisfy n <= b <= 8;
//   then instructions of two words (R, S) up to the end instruction 2000 0.
// Registers are 3 doubles: 0..3 work registers (0 the accumulator), 4.. the
// operands. op = |R| / 100 picks the operation, r = |R| % 100 where the result
// goes: R >= 0: r 1..3 a work register, r >= 4 output double 3(r-4); R < 0:
// r <= 12 the r-th double of the work registers, r >= 13 output double r-13.
// S = 100a + c names the two operand registers.
#include "geometry/numeric/numeric_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vexo::numeric {

std::atomic<bool> g_callActive{false};

void ConcurrentUseAbort() {
  std::fputs(
      "numeric routine library: a routine was entered while another call was "
      "active (second thread or re-entry); the library is not re-entrant\n",
      stderr);
  std::abort();
}

namespace {

constexpr double kMarker = 7777777777.0;
double g_reg[36];  // 4 work registers + up to 8 operand registers

bool IsScalarOp(int op) { return op <= 5 || op == 16; }

}  // namespace

int VectorProgram(double* out, const int32_t* prog, const double* const* operands) {
  const int n = prog[0];
  if (n < 1 || n > 8) return Fail("Operand count out of range\nVOP");
  int b = 0;
  for (int i = 1; i <= n; ++i) b += std::abs(prog[i]);
  if (b < n || b > 8) return Fail("Operand sizes out of range\nVOP");

  for (int i = 12; i < 12 + 3 * b; ++i) g_reg[i] = kMarker;
  int reg = 4;
  for (int i = 1; i <= n; ++i) {
    const int k = prog[i];
    const double* src = operands[i - 1];
    if (k > 0) {
      std::memcpy(&g_reg[3 * reg], src, sizeof(double) * 3 * static_cast<size_t>(k));
      reg += k;
    } else if (k < 0) {
      g_reg[3 * reg] = src[0];
      reg += -k;
    }
  }

  const int maxOffset = 3 * b + 9;
  for (const int32_t* ins = prog + n + 1;; ins += 2) {
    const int R = ins[0];
    const int S = ins[1];
    const int absR = std::abs(R);
    const int op = absR / 100;
    const int r = absR % 100;
    if (S < 0) return Fail("Negative operand code\nVOP");
    const long long s3 = 3LL * S;
    const long long offA = s3 / 100;
    const long long offB = s3 % 100;
    if (offA > maxOffset || offB > maxOffset) return Fail("Operand register out of range\nVOP");
    if (op < 1 || op > 20) return Fail("Operation number out of range\nVOP");
    if (op == 20) return 0;

    const V3 A = Ld(&g_reg[offA]);
    const V3 B = Ld(&g_reg[offB]);
    const double s = g_reg[offB];
    double sc = 0.0;
    V3 v{0, 0, 0};
    switch (op) {
      case 1: sc = Dot(A, B); break;
      case 2: sc = Len(A); break;
      case 3: sc = Len(A + B); break;
      case 4: sc = Len(A - B); break;
      case 5: sc = Len(Cross(A, B)); break;
      case 6: v = s * A; break;
      case 7:
        if (s == 0.0) return Fail("Division by zero\nVOP");
        v = {A.x / s, A.y / s, A.z / s};
        break;
      case 8: v = A + B; break;
      case 9: v = A - B; break;
      case 10: v = Cross(A, B); break;
      case 11:
        if (!Unit(A, &v)) return Fail("Zero vector cannot be normalised\nVOP");
        break;
      case 12:
        if (!Unit(A + B, &v)) return Fail("Zero vector cannot be normalised\nVOP");
        break;
      case 13:
        if (!Unit(A - B, &v)) return Fail("Zero vector cannot be normalised\nVOP");
        break;
      case 14:
        if (!Unit(Cross(A, B), &v)) return Fail("Zero vector cannot be normalised\nVOP");
        break;
      case 15: v = Cross(Cross(A, B), A); break;
      case 16: sc = Len(Cross(Cross(A, B), A)); break;
      case 17:
        if (!Unit(Cross(Cross(A, B), A), &v)) return Fail("Zero vector cannot be normalised\nVOP");
        break;
      case 18: v = B - Dot(A, B) * A; break;
      case 19: v = A; break;
    }
    const bool scalar = IsScalarOp(op);
    if (scalar)
      g_reg[0] = sc;
    else
      St(g_reg, v);
    if (r == 0) continue;
    double* dst;
    if (R >= 0)
      dst = r <= 3 ? &g_reg[3 * r] : out + 3 * (r - 4);
    else
      dst = r <= 12 ? &g_reg[r - 1] : out + (r - 13);
    if (scalar)
      dst[0] = sc;
    else
      St(dst, v);
  }
}

namespace {

// A fixed program: up to 3 operands (+ the built-in -1) and 3 instructions.
struct Fixed {
  int nOps;      // operand arrays the caller gives
  int sizes[3];  // their sizes
  bool minusOne; // append the scalar -1 as the next operand
  int code[8];   // instructions, terminated by the end instruction
};

int RunFixed(double* out, const Fixed& f, const double* a, const double* b,
             const double* c) {
  int32_t prog[16];
  int n = f.nOps + (f.minusOne ? 1 : 0);
  prog[0] = n;
  int w = 1;
  for (int i = 0; i < f.nOps; ++i) prog[w++] = f.sizes[i];
  if (f.minusOne) prog[w++] = -1;
  for (int i = 0; i < 8; ++i) {
    prog[w++] = f.code[i];
    if (i % 2 == 1 && f.code[i - 1] == 2000) break;
  }
  static const double kMinusOne = -1.0;
  const double* ops[4] = {a, b, c, nullptr};
  ops[f.nOps] = f.minusOne ? &kMinusOne : ops[f.nOps];
  return VectorProgram(out, prog, ops);
}

constexpr int E = 2000;

}  // namespace

int Vopa(double* out, int index, const double* a) {
  static const Fixed t[4] = {
      {1, {1}, true, {604, 405, E, 0}},           // -A
      {1, {1}, false, {-213, 404, E, 0}},         // |A|
      {1, {1}, false, {1104, 404, E, 0}},         // unit(A)
      {1, {1}, true, {1100, 404, 604, 5, E, 0}},  // -unit(A)
  };
  if (index < 1 || index > 4) return Fail("Program index out of range\nVOPA");
  return RunFixed(out, t[index - 1], a, nullptr, nullptr);
}

int Vopb(double* out, int index, const double* a, const double* b) {
  static const Fixed t[14] = {
      {2, {1, 1}, false, {-113, 405, E, 0}},           // A.B
      {2, {1, 1}, false, {1004, 405, E, 0}},           // A x B
      {2, {1, 1}, false, {-513, 405, E, 0}},           // |A x B|
      {2, {1, 1}, false, {1404, 405, E, 0}},           // unit(A x B)
      {2, {1, 1}, false, {904, 405, E, 0}},            // A - B
      {2, {1, 1}, false, {-413, 405, E, 0}},           // |A - B|
      {2, {1, 1}, false, {1304, 405, E, 0}},           // unit(A - B)
      {2, {1, 1}, false, {804, 405, E, 0}},            // A + B
      {2, {1, 1}, true, {800, 405, 604, 6, E, 0}},     // -(A + B)
      {2, {1, 1}, false, {-313, 405, E, 0}},           // |A + B|
      {2, {1, 1}, false, {1204, 405, E, 0}},           // unit(A + B)
      {2, {1, 1}, true, {1200, 405, 604, 6, E, 0}},    // -unit(A + B)
      {2, {1, -1}, false, {604, 405, E, 0}},           // s A
      {2, {1, -1}, false, {1100, 404, 604, 5, E, 0}},  // s unit(A)
  };
  if (index < 1 || index > 14) return Fail("Program index out of range\nVOPB");
  return RunFixed(out, t[index - 1], a, b, nullptr);
}

int Vopc(double* out, int index, const double* a, const double* b, const double* c) {
  static const Fixed t[15] = {
      {3, {1, 1, 1}, false, {1000, 405, -113, 6, E, 0}},          // (AxB).C
      {3, {1, 1, 1}, false, {1000, 405, 1004, 6, E, 0}},          // (AxB)xC
      {3, {1, 1, 1}, false, {1000, 405, -513, 6, E, 0}},          // |(AxB)xC|
      {3, {1, 1, 1}, false, {1000, 405, 1404, 6, E, 0}},          // unit((AxB)xC)
      {3, {1, 1, 1}, false, {800, 405, -113, 6, E, 0}},           // (A+B).C
      {3, {1, 1, 1}, false, {800, 405, 1004, 6, E, 0}},           // (A+B)xC
      {3, {1, 1, 1}, false, {800, 405, -513, 6, E, 0}},           // |(A+B)xC|
      {3, {1, 1, 1}, false, {800, 405, 1404, 6, E, 0}},           // unit((A+B)xC)
      {3, {1, 1, 1}, false, {900, 405, -113, 6, E, 0}},           // (A-B).C
      {3, {1, 1, 1}, false, {900, 405, 1004, 6, E, 0}},           // (A-B)xC
      {3, {1, 1, 1}, false, {900, 405, -513, 6, E, 0}},           // |(A-B)xC|
      {3, {1, 1, 1}, false, {900, 405, 1404, 6, E, 0}},           // unit((A-B)xC)
      {3, {1, 1, -1}, false, {1400, 405, 604, 6, E, 0}},          // c unit(AxB)
      {3, {1, 1, -1}, false, {1100, 505, 600, 6, 804, 400, E, 0}},  // A + c unit(B)
      {3, {1, 1, -1}, false, {600, 506, 804, 400, E, 0}},         // A + c B
  };
  if (index < 1 || index > 15) return Fail("Program index out of range\nVOPC");
  return RunFixed(out, t[index - 1], a, b, c);
}

}  // namespace vexo::numeric

using namespace vexo::numeric;

namespace {
const char* g_lastText = "";
}

void NumError(const char* text) { g_lastText = text ? text : ""; }
const char* NumLastError() { return g_lastText; }

int NumVectorProgram(double* out, const int32_t* program, const double* a1,
                     const double* a2, const double* a3, const double* a4,
                     const double* a5, const double* a6, const double* a7,
                     const double* a8) {
  CallGuard guard;
  const double* ops[8] = {a1, a2, a3, a4, a5, a6, a7, a8};
  return VectorProgram(out, program, ops);
}

int VOPA(double* out, int index, const double* a) {
  CallGuard guard;
  return Vopa(out, index, a);
}
int VOPB(double* out, int index, const double* a, const double* b) {
  CallGuard guard;
  return Vopb(out, index, a, b);
}
int VOPC(double* out, int index, const double* a, const double* b, const double* c) {
  CallGuard guard;
  return Vopc(out, index, a, b, c);
}
