// Speed of the numeric routines: spline and surface evaluations per second,
// the fit of 1000 nodes, plane-section and intersection tracing. Where
// OpenCASCADE is available the same cubic B-spline curve and surface (made
// exactly from our Hermite data) are evaluated with it side by side, and the
// per-call ratios are printed after the run.
#include "geometry/numeric/numeric.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef VEXO_BENCH_OCCT
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#endif

namespace {

constexpr int32_t kLR[4] = {1, 4, 7, 7};
// Must stay a power of two: the timing loops pick samples with `k++ & (kSamples - 1)`, so with
// 4096 the mask is 4095 and call 4096 is back at sample 0. With another value the mask would skip
// some samples.
constexpr int kSamples = 4096;

// --- fixtures ----------------------------------------------------------------

struct CurveFixture {
  int n = 200;
  std::vector<NumCurveNode> nodes;
  std::vector<double> t;  // node-number parameters
  std::vector<double> u;  // the same points as curve parameters
  // Sets only the node positions and leaves the other fields zero until STAFM2 has run over the
  // nodes in place. The order matters: the sample loops below read `nodes[i].u`, so the fit has to
  // come first.
  CurveFixture() {
    nodes.resize(n);
    for (int i = 0; i < n; ++i) {
      const double a = 0.05 * i;
      nodes[i] = {10 * std::cos(a), 10 * std::sin(a), 0.5 * a + std::sin(3 * a), 0, 0, 0, 0};
    }
    STAFM2(0, n, kLR, -1, &nodes[0].x);
    unsigned s = 12345;
    for (int k = 0; k < kSamples; ++k) {
      // A fixed seed and unsigned arithmetic, which wraps by definition, give the same sample
      // sequence in every run.
      s = s * 1103515245u + 12345u;
      // The 16-bit fraction is at most 65535/65536, so x stays in [1, n) and never reaches n. For
      // 200 nodes the largest x is about 199.997, which keeps `nodes[i]` below inside the vector.
      const double x = 1.0 + (n - 1) * ((s >> 8) & 0xFFFF) / 65536.0;
      t.push_back(x);
      const int i = static_cast<int>(x);
      // Node numbers count from 1 and the vector from 0, so x lies between `nodes[i - 1]` and
      // `nodes[i]`. For x = 2.25, i is 2 and u lies a quarter of the way from `nodes[1].u` to
      // `nodes[2].u`. t[k] and u[k] must stay paired, because the OpenCASCADE runs use u where
      // ours use t.
      u.push_back(nodes[i - 1].u + (x - i) * (nodes[i].u - nodes[i - 1].u));
    }
    // A walk along the curve (as tessellation does) for the sequential runs.
    for (int k = 0; k < kSamples; ++k) {
      // The half step keeps the samples off both ends: they run from about 1.024 to 199.976 for
      // 200 nodes. The 4096 samples cover 199 spans, so about 20 calls in a row fall in the same
      // span.
      const double x = 1.0 + (n - 1) * (k + 0.5) / kSamples;
      walkT.push_back(x);
      const int i = static_cast<int>(x);
      walkU.push_back(nodes[i - 1].u + (x - i) * (nodes[i].u - nodes[i - 1].u));
    }
  }
  // Declared after the constructor but still built before its body runs, as all members are, so
  // the pushes above are valid.
  std::vector<double> walkT, walkU;
};

// A strip of a wavy cylinder: 24 nodes around an arc of 2.5 radians, 16 rows from height 0 to 12,
// with a radius between 4.5 and 5.5. The tracing benchmarks cut it with a tilted plane near height
// 5.3.
struct SurfaceFixture {
  int nu = 24, nv = 16;
  std::vector<NumSurfaceNode> grid;
  std::vector<double> s, t;  // node-number parameters
  std::vector<double> u, v;  // the same points as surface parameters
  SurfaceFixture() {
    grid.resize(static_cast<size_t>(nu) * nv);
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        const double a = 2.5 * i / (nu - 1);
        const double r = 5 + 0.5 * std::sin(0.7 * j);
        // Rows are stored one after another with the u direction running fastest, so node (i, j)
        // is at `j * nu + i`. The evaluation, the tracing and OcctSurface rely on this order.
        grid[j * nu + i] = {r * std::cos(a), r * std::sin(a), 0.8 * j, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0};
      }
    // Must run before the sampling below, which reads the u and v that the build leaves in the
    // grid.
    NumSurfaceBuild(nu, nv, 0, &grid[0].x);
    unsigned q = 777;
    for (int k = 0; k < kSamples; ++k) {
      q = q * 1103515245u + 12345u;
      const double x = 1.0 + (nu - 1) * ((q >> 8) & 0xFFFF) / 65536.0;
      // The generator is stepped again so that y comes from its own state; reusing q would tie y
      // to x and put every sample on one diagonal.
      q = q * 1103515245u + 12345u;
      const double y = 1.0 + (nv - 1) * ((q >> 8) & 0xFFFF) / 65536.0;
      s.push_back(x);
      t.push_back(y);
      const int i = static_cast<int>(x), j = static_cast<int>(y);
      // The u values are read from the first row and the v values from the first column, and serve
      // for the whole grid. OcctSurface takes its knots from the same nodes, so both sides share
      // one parametrisation.
      const double u0 = grid[i - 1].u, u1 = grid[i].u;
      const double v0 = grid[(j - 1) * nu].v, v1 = grid[j * nu].v;
      u.push_back(u0 + (x - i) * (u1 - u0));
      v.push_back(v0 + (y - j) * (v1 - v0));
    }
  }
};

// Built on the first call and then shared by the curve benchmarks. Each of them calls it before
// its timing loop, so the fit is not timed. The reference is not const: a benchmark that changed
// the nodes would change the data of those that run after it.
CurveFixture& Curve() {
  static CurveFixture f;
  return f;
}
SurfaceFixture& Surface() {
  static SurfaceFixture f;
  return f;
}

// --- ours ----------------------------------------------------------------------

void bench_spline_eval_point(benchmark::State& state) {
  CurveFixture& f = Curve();
  int32_t ctl[7] = {1, 11, 7, f.n, 1, 30, 0};
  // p[1] and p[2] hold 1 and n, the ends of the node-number range the samples come from; only p[0]
  // changes from call to call.
  double p[3] = {0, 1, static_cast<double>(f.n)}, out[6];
  size_t k = 0;
  for (auto _ : state) {
    p[0] = f.t[k++ & (kSamples - 1)];
    INKM(out, ctl, p, &f.nodes[0].x);
    // Without this the compiler could drop a call whose result nobody reads.
    benchmark::DoNotOptimize(out);
  }
  // One item is one evaluation, so the report shows evaluations per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bench_spline_eval_point);

void bench_spline_eval_derivative(benchmark::State& state) {
  CurveFixture& f = Curve();
  // Differs from the point benchmark only in the second entry, 12 in place of 11. The samples are
  // the same, so the two times can be compared directly.
  int32_t ctl[7] = {1, 12, 7, f.n, 1, 30, 0};
  double p[3] = {0, 1, static_cast<double>(f.n)}, out[6];
  size_t k = 0;
  for (auto _ : state) {
    p[0] = f.t[k++ & (kSamples - 1)];
    INKM(out, ctl, p, &f.nodes[0].x);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bench_spline_eval_derivative);

// Points through the evaluator the program draws and samples curves with
// (it keeps the current span as a cubic between calls), at the parameters
// of `ts` in turn.
void WalkerPoints(benchmark::State& state, const std::vector<double>& ts) {
  CurveFixture& f = Curve();
  // Made once outside the loop so that its span carries over from one call to the next; a walker
  // made per call would set up the cubic every time.
  NumCurveWalker walker(&f.nodes[0].x, f.n);
  double out[3];
  size_t k = 0;
  for (auto _ : state) {
    walker.Point(ts[k++ & (kSamples - 1)], out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}

// The walk along the curve.
void bench_spline_eval_walk(benchmark::State& state) { WalkerPoints(state, Curve().walkT); }
BENCHMARK(bench_spline_eval_walk);

// Random points through the walking evaluator (for reference): every call
// enters a new span, so this is the cost of the cubic's set-up without the
// call guard.
void bench_spline_eval_point_walker(benchmark::State& state) { WalkerPoints(state, Curve().t); }
BENCHMARK(bench_spline_eval_point_walker);

// The same walk point by point through INKM (for reference).
void bench_spline_eval_walk_inkm(benchmark::State& state) {
  CurveFixture& f = Curve();
  int32_t ctl[7] = {1, 11, 7, f.n, 1, 30, 0};
  double p[3] = {0, 1, static_cast<double>(f.n)}, out[6];
  size_t k = 0;
  for (auto _ : state) {
    p[0] = f.walkT[k++ & (kSamples - 1)];
    INKM(out, ctl, p, &f.nodes[0].x);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bench_spline_eval_walk_inkm);

void bench_spline_fit_1000(benchmark::State& state) {
  std::vector<NumCurveNode> base(1000);
  for (int i = 0; i < 1000; ++i) {
    const double a = 0.01 * i;
    base[i] = {20 * std::cos(a), 20 * std::sin(a), std::sin(5 * a), 0, 0, 0, 0};
  }
  std::vector<NumCurveNode> work(1000);
  for (auto _ : state) {
    // The fit works in place, so each iteration starts again from the unfitted nodes. The copy is
    // part of the measured time, but it reuses the memory of `work` since the sizes are equal.
    work = base;
    benchmark::DoNotOptimize(STAFM2(0, 1000, kLR, -1, &work[0].x));
  }
}
BENCHMARK(bench_spline_fit_1000)->Unit(benchmark::kMicrosecond);

// `flag` goes into the third control entry: 11 for the point benchmark, 22 for the derivative one.
// All else is equal, so the difference in time is the cost of the derivatives.
void SurfaceEvalBench(benchmark::State& state, int flag) {
  SurfaceFixture& f = Surface();
  int32_t ctl[8] = {1, 1, flag, 14, f.nu, f.nv, 42, 0};
  double p[6] = {0, 0, 1, 1, static_cast<double>(f.nu), static_cast<double>(f.nv)}, out[24];
  size_t k = 0;
  for (auto _ : state) {
    // One index for both arrays, since s[i] and t[i] are the two parameters of one sample.
    const size_t i = k++ & (kSamples - 1);
    p[0] = f.s[i];
    p[1] = f.t[i];
    NumSurfaceEval(out, ctl, p, &f.grid[0].x);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
void bench_surface_eval_point(benchmark::State& state) { SurfaceEvalBench(state, 11); }
void bench_surface_eval_derivatives(benchmark::State& state) { SurfaceEvalBench(state, 22); }
BENCHMARK(bench_surface_eval_point);
BENCHMARK(bench_surface_eval_derivatives);

void bench_surface_build_24x16(benchmark::State& state) {
  SurfaceFixture& f = Surface();
  std::vector<NumSurfaceNode> work;
  for (auto _ : state) {
    work = f.grid;
    // The shared grid is already built. Clearing everything but the positions gives each build the
    // same input as in the fixture; the copy and the clearing are timed too.
    for (auto& n : work) n.ux = n.uy = n.uz = n.vx = n.vy = n.vz = n.wx = n.wy = n.wz = n.u = n.v = 0;
    benchmark::DoNotOptimize(NumSurfaceBuild(f.nu, f.nv, 0, &work[0].x));
  }
}
BENCHMARK(bench_surface_build_24x16)->Unit(benchmark::kMicrosecond);

void bench_section_trace(benchmark::State& state) {
  SurfaceFixture& f = Surface();
  // A point followed by a normal: 0.1x + 0.05y + (z - 5.3) = 0. This is the plane that
  // bench_intersection_trace builds as a surface, so the two benchmarks trace the same cut.
  const double plane[6] = {0, 0, 5.3, 0.1, 0.05, 1};
  std::vector<NumCurveNode> rec(1000);
  std::vector<double> uv(2000);
  int count = 0;
  for (auto _ : state) {
    int32_t ctl[8] = {1, 1, 22, 14, f.nu, f.nv, 42, 0};
    double param[22] = {};
    // n goes in as the room in `rec` and comes back as the number of points, so it has to be set
    // again for every call. The control arrays are renewed for the same reason: the call gets them
    // by pointer. `uv` has two values for each record.
    int n = 1000, orientation = 1;
    if (NumBorderLine(&n, &rec[0].x, uv.data(), &orientation, ctl, param, plane, 0.0, 0.0005,
                      &f.grid[0].x)) {
      state.SkipWithError("section failed");
      // SkipWithError does not leave the loop by itself, so the break is needed.
      break;
    }
    count = n;
  }
  state.counters["points"] = count;
}
BENCHMARK(bench_section_trace)->Unit(benchmark::kMicrosecond);

void bench_intersection_trace(benchmark::State& state) {
  SurfaceFixture& f = Surface();
  std::vector<NumSurfaceNode> plane(5 * 4);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i) {
      // The plane spans x from -8 to 8 and y from -2 to 10, wider than the cylinder strip, so the
      // cut is not ended by the edge of the plane.
      const double x = -8 + 4.0 * i, y = -2 + 4.0 * j;
      plane[j * 5 + i] = {x, y, 5.3 - 0.1 * x - 0.05 * y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    }
  NumSurfaceBuild(5, 4, 0, &plane[0].x);
  std::vector<NumCurveNode> rec(1000);
  // Four values for each record, a parameter pair on each of the two surfaces.
  std::vector<double> uv(4000);
  int count = 0;
  for (auto _ : state) {
    int32_t c1[8] = {1, 1, 22, 14, f.nu, f.nv, 42, 0}, c2[8] = {1, 1, 22, 14, 5, 4, 42, 0};
    double p1[22] = {}, p2[22] = {};
    int n = 1000;
    if (NumBoundedLines(&n, &rec[0].x, uv.data(), c1, c2, p1, p2, 0, 0.0005, &f.grid[0].x,
                        &plane[0].x)) {
      state.SkipWithError("intersection failed");
      break;
    }
    count = n;
  }
  state.counters["points"] = count;
}
BENCHMARK(bench_intersection_trace)->Unit(benchmark::kMicrosecond);

#ifdef VEXO_BENCH_OCCT
// --- the same geometry in OpenCASCADE ----------------------------------------

// Cubic B-spline with doubled interior knots made exactly from our nodes.
Handle(Geom_BSplineCurve) OcctCurve() {
  CurveFixture& f = Curve();
  const int n = f.n;
  // Two poles per node: 200 nodes give 400 poles and, at degree 3, 404 knots counted with repeats.
  std::vector<double> knots(2 * n + 4), w(2 * n), cp(6 * n);
  NumSplineToBSpline(n, &f.nodes[0].x, knots.data(), w.data(), cp.data());
  TColgp_Array1OfPnt poles(1, 2 * n);
  for (int i = 0; i < 2 * n; ++i) poles.SetValue(i + 1, gp_Pnt(cp[3 * i], cp[3 * i + 1], cp[3 * i + 2]));
  TColStd_Array1OfReal k(1, n);
  TColStd_Array1OfInteger m(1, n);
  for (int i = 0; i < n; ++i) {
    k.SetValue(i + 1, f.nodes[i].u);
    // OpenCASCADE takes each distinct knot once with its multiplicity. Four at the ends and two
    // inside add up to 8 + 2(n - 2) = 2n + 4, the count that 2n cubic poles require; other values
    // would make the constructor throw.
    m.SetValue(i + 1, i == 0 || i == n - 1 ? 4 : 2);
  }
  return new Geom_BSplineCurve(poles, k, m, 3);
}

Handle(Geom_BSplineSurface) OcctSurface() {
  SurfaceFixture& f = Surface();
  const int p = f.nu, q = f.nv;
  std::vector<double> ku(2 * p + 4), kv(2 * q + 4), w(4 * p * q), cp(12 * p * q);
  NumBicubicToBSpline(p, q, &f.grid[0].x, ku.data(), kv.data(), w.data(), cp.data());
  TColgp_Array2OfPnt poles(1, 2 * p, 1, 2 * q);
  for (int j = 0; j < 2 * q; ++j)
    for (int i = 0; i < 2 * p; ++i) {
      // Poles come in rows with the u direction fastest, three numbers each. With 48 poles per
      // row, i = 1 and j = 2 start at (2 * 48 + 1) * 3 = 291.
      const double* c = &cp[(j * 2 * p + i) * 3];
      poles.SetValue(i + 1, j + 1, gp_Pnt(c[0], c[1], c[2]));
    }
  TColStd_Array1OfReal uk(1, p), vk(1, q);
  TColStd_Array1OfInteger um(1, p), vm(1, q);
  for (int i = 0; i < p; ++i) {
    uk.SetValue(i + 1, f.grid[i].u);
    um.SetValue(i + 1, i == 0 || i == p - 1 ? 4 : 2);
  }
  for (int j = 0; j < q; ++j) {
    vk.SetValue(j + 1, f.grid[j * p].v);
    vm.SetValue(j + 1, j == 0 || j == q - 1 ? 4 : 2);
  }
  return new Geom_BSplineSurface(poles, uk, vk, um, vm, 3, 3);
}

void occt_spline_eval_point(benchmark::State& state) {
  CurveFixture& f = Curve();
  Handle(Geom_BSplineCurve) c = OcctCurve();
  // Same points as our evaluation (checked once).
  {
    int32_t ctl[7] = {1, 11, 7, f.n, 1, 30, 0};
    // Sample 7 is given to INKM as a node number and to OpenCASCADE as a curve parameter, so the
    // check covers the conversion in the fixture as well as the poles. If it fails, the timing
    // loop does not run and main leaves the pair out of the comparison.
    double p[3] = {f.t[7], 1, static_cast<double>(f.n)}, out[3];
    INKM(out, ctl, p, &f.nodes[0].x);
    const gp_Pnt q = c->Value(f.u[7]);
    if (std::fabs(q.X() - out[0]) + std::fabs(q.Y() - out[1]) + std::fabs(q.Z() - out[2]) > 1e-9)
      state.SkipWithError("curves differ");
  }
  size_t k = 0;
  gp_Pnt q;
  for (auto _ : state) {
    c->D0(f.u[k++ & (kSamples - 1)], q);
    benchmark::DoNotOptimize(q);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(occt_spline_eval_point);

void occt_spline_eval_derivative(benchmark::State& state) {
  CurveFixture& f = Curve();
  Handle(Geom_BSplineCurve) c = OcctCurve();
  size_t k = 0;
  gp_Pnt q;
  gp_Vec d;
  for (auto _ : state) {
    c->D1(f.u[k++ & (kSamples - 1)], q, d);
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(d);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(occt_spline_eval_derivative);

// The walk through OpenCASCADE's own evaluator for sequential evaluation:
// the curve adaptor keeps the current span's polynomial and evaluates from
// it until the walk leaves the span (what its meshers and algorithms use).
void occt_spline_eval_walk(benchmark::State& state) {
  CurveFixture& f = Curve();
  Handle(Geom_BSplineCurve) c = OcctCurve();
  GeomAdaptor_Curve adaptor(c);
  // Same points as our walk (checked along the whole walk once).
  {
    NumCurveWalker walker(&f.nodes[0].x, f.n);
    double worst = 0, out[3];
    gp_Pnt q;
    // Goes through the samples in order so that both evaluators cross every span and the check
    // covers their cached cubics, not just one point.
    for (int i = 0; i < kSamples; ++i) {
      walker.Point(f.walkT[i], out);
      adaptor.D0(f.walkU[i], q);
      worst = std::max(worst, std::fabs(q.X() - out[0]) + std::fabs(q.Y() - out[1]) + std::fabs(q.Z() - out[2]));
    }
    if (worst > 1e-9) state.SkipWithError("curves differ");
  }
  size_t k = 0;
  gp_Pnt q;
  for (auto _ : state) {
    adaptor.D0(f.walkU[k++ & (kSamples - 1)], q);
    benchmark::DoNotOptimize(q);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(occt_spline_eval_walk);

// The same walk through the curve itself, which finds the span and
// evaluates from the poles every time (for reference; not the fair peer).
void occt_spline_eval_walk_uncached(benchmark::State& state) {
  CurveFixture& f = Curve();
  Handle(Geom_BSplineCurve) c = OcctCurve();
  size_t k = 0;
  gp_Pnt q;
  for (auto _ : state) {
    c->D0(f.walkU[k++ & (kSamples - 1)], q);
    benchmark::DoNotOptimize(q);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(occt_spline_eval_walk_uncached);

void occt_surface_eval_point(benchmark::State& state) {
  SurfaceFixture& f = Surface();
  Handle(Geom_BSplineSurface) s = OcctSurface();
  {
    int32_t ctl[8] = {1, 1, 11, 14, f.nu, f.nv, 42, 0};
    double p[6] = {f.s[5], f.t[5], 1, 1, double(f.nu), double(f.nv)}, out[3];
    NumSurfaceEval(out, ctl, p, &f.grid[0].x);
    const gp_Pnt q = s->Value(f.u[5], f.v[5]);
    if (std::fabs(q.X() - out[0]) + std::fabs(q.Y() - out[1]) + std::fabs(q.Z() - out[2]) > 1e-9)
      state.SkipWithError("surfaces differ");
  }
  size_t k = 0;
  gp_Pnt q;
  for (auto _ : state) {
    const size_t i = k++ & (kSamples - 1);
    s->D0(f.u[i], f.v[i], q);
    benchmark::DoNotOptimize(q);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(occt_surface_eval_point);

void occt_surface_eval_derivatives(benchmark::State& state) {
  SurfaceFixture& f = Surface();
  Handle(Geom_BSplineSurface) s = OcctSurface();
  size_t k = 0;
  gp_Pnt q;
  gp_Vec du, dv;
  for (auto _ : state) {
    const size_t i = k++ & (kSamples - 1);
    // D1 gives the point and both first partial derivatives in one call.
    s->D1(f.u[i], f.v[i], q, du, dv);
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(du);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(occt_surface_eval_derivatives);
#endif

// Console output plus a record of each run's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns;
  // Called by the library as results come in. Failed runs are not recorded, so main finds no entry
  // for them. A name reported more than once keeps its last time.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.iterations > 0)
        ns[r.benchmark_name()] = r.GetAdjustedCPUTime() /
                                 benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

// Runs the benchmarks through RatioReporter, then compares the recorded times. The goals are only
// printed: a missed one does not change the exit code.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
#ifdef VEXO_BENCH_OCCT
  // Ours first, OpenCASCADE second. The strings must match the registered function names, since
  // they are the keys in `reporter.ns`; a renamed benchmark would silently drop out of the
  // comparison.
  const char* pairs[][2] = {{"bench_spline_eval_point", "occt_spline_eval_point"},
                            {"bench_spline_eval_derivative", "occt_spline_eval_derivative"},
                            {"bench_spline_eval_walk", "occt_spline_eval_walk"},
                            {"bench_surface_eval_point", "occt_surface_eval_point"},
                            {"bench_surface_eval_derivatives", "occt_surface_eval_derivatives"}};
  std::printf("\nPer-call CPU time against OpenCASCADE (same cubic B-spline data):\n");
  for (auto& p : pairs) {
    auto a = reporter.ns.find(p[0]), b = reporter.ns.find(p[1]);
    // Either one may be missing, for instance when a command-line filter left it out or its check
    // failed.
    if (a == reporter.ns.end() || b == reporter.ns.end()) continue;
    // The ratio is their time over ours: 50 ns against 100 ns prints 2.00x, and a value below 1
    // means ours is slower.
    std::printf("  %-32s %8.1f ns   OCCT %8.1f ns   ours %.2fx faster\n", p[0], a->second,
                b->second, b->second / a->second);
  }
  // Random points: ours is to be no slower than OpenCASCADE.
  for (auto& p : pairs) {
    auto a = reporter.ns.find(p[0]), b = reporter.ns.find(p[1]);
    // The walk is left out here because it has its own goal of 3 below.
    if (a == reporter.ns.end() || b == reporter.ns.end() || std::string(p[0]) == "bench_spline_eval_walk") continue;
    const double r = b->second / a->second;
    std::printf("GOAL %s, ours x faster than OCCT: %.2f (goal >= 1): %s\n", p[0], r, r >= 1 ? "MET" : "MISSED");
  }
  // The walk is judged against the evaluator OpenCASCADE itself uses for
  // sequential evaluation (the adaptor's span cache).
  auto ours = reporter.ns.find("bench_spline_eval_walk"), theirs = reporter.ns.find("occt_spline_eval_walk");
  if (ours != reporter.ns.end() && theirs != reporter.ns.end()) {
    const double r = theirs->second / ours->second;
    std::printf("GOAL spline sequential walk, ours x faster than OCCT's cached evaluator: %.2f (goal >= 3): %s\n", r,
                r >= 3 ? "MET" : "MISSED");
  }
#else
  std::printf("\nOpenCASCADE not built in: no comparison.\n");
#endif
  benchmark::Shutdown();
  return 0;
}
