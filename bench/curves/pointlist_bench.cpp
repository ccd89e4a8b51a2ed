// Speed of the point-list engine on a 1 000 000-vertex polyline: transforms,
// crossings with a short cutter and with a long polyline, and picking in a
// view.
#include "curves/pointlist/line.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

// The transform benches multiply this by their passes per iteration, so their items per second are
// vertices handled.
constexpr int kVertices = 1000000;

// A plan spiral-like wave of one million vertices over [0, 1000] x [-1, 1].
CLine& BigLine()
{
    // Built on the first call, which each benchmark makes before its timed loop, then shared by
    // all of them. Whatever changes the points must put them back, or the later benchmarks measure
    // another curve.
    static CLine line = [] {
        CLine l(kVertices);
        // Vertices lie 0.001 apart in x, so the last is at 999.999; one sine wave takes about 628
        // vertices, or 0.628 in x.
        for (int i = 0; i < kVertices; ++i)
            *l.GetPoint(i) = CPoint3d(i * 0.001, std::sin(i * 0.01), std::cos(i * 0.003));
        return l;
    }();
    return line;
}

// Fits the wave to the window: x from 0 to 1000 becomes 0.002 * x - 1, that is -1 to 1, and y from
// -1 to 1 becomes -0.5 to 0.5, the middle half of the height.
CViewProjection TopView()
{
    CViewProjection v;
    v.proj[0] = 0.002;
    v.proj[5] = 0.5;
    v.proj[10] = -0.001;
    v.proj[12] = -1;
    v.viewport[2] = 1920;
    v.viewport[3] = 1080;
    return v;
}

// The second move undoes the first, so the shared line does not drift away however many iterations
// the library chooses.
void bench_Move(benchmark::State& state)
{
    CLine& l = BigLine();
    for (auto _ : state) {
        l.Move(CPoint3d(0, 0, 1), 1);
        l.Move(CPoint3d(0, 0, 1), -1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices * 2);
}
BENCHMARK(bench_Move)->Unit(benchmark::kMillisecond);

void bench_Rotate(benchmark::State& state)
{
    CLine& l = BigLine();
    for (auto _ : state) {
        // Equal and opposite angles about the same axis bring the line back, up to rounding that
        // can build up over the iterations.
        l.Rotate(CPoint3d(500, 0, 0), CPoint3d(500, 0, 1), 0.1);
        l.Rotate(CPoint3d(500, 0, 0), CPoint3d(500, 0, 1), -0.1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices * 2);
}
BENCHMARK(bench_Rotate)->Unit(benchmark::kMillisecond);

void bench_ScaleAndSystems(benchmark::State& state)
{
    CLine& l = BigLine();
    CSystemCoord cs(CPoint3d(1, 2, 3), CPoint3d(0, 1, 0), CPoint3d(-1, 0, 0), CPoint3d(0, 0, 1));
    for (auto _ : state) {
        // Both factors are powers of two, so halving restores the doubled coordinates exactly. The
        // trip into the coordinate system and back then makes four passes over the vertices, hence
        // the factor 4 below.
        l.Scale(CPoint3d(0, 0, 0), 2, 2, 2);
        l.Scale(CPoint3d(0, 0, 0), 0.5, 0.5, 0.5);
        l.ToCS(cs);
        l.FromCS(cs);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices * 4);
}
BENCHMARK(bench_ScaleAndSystems)->Unit(benchmark::kMillisecond);

void bench_Length(benchmark::State& state)
{
    CLine& l = BigLine();
    for (auto _ : state) benchmark::DoNotOptimize(l.GetLength());
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(bench_Length)->Unit(benchmark::kMillisecond);

// A short zigzag cutter across the whole wave: about 2000 crossings.
void bench_IntersectShortCutter(benchmark::State& state)
{
    CLine& l = BigLine();
    CLine cutter = [] {
        CLine c(11);
        // Eleven vertices 100 apart in x swing between -0.5 and 0.5, inside the wave's height, so
        // the cutter meets it along its whole length.
        for (int i = 0; i <= 10; ++i) *c.GetPoint(i) = CPoint3d(i * 100.0, (i % 2) ? 0.5 : -0.5, 0);
        return c;
    }();
    int hits = 0;
    for (auto _ : state) {
        // The array comes back through this pointer and belongs to the caller, which frees it with
        // std::free in each pass; null is harmless there if nothing was allocated.
        CPoint3d* pts = nullptr;
        hits = l.Intersect(&cutter, pts);
        std::free(pts);
    }
    state.counters["crossings"] = hits;
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(bench_IntersectShortCutter)->Unit(benchmark::kMillisecond);

// The reverse: a short probe polyline against the million segments.
void bench_IntersectProbeAgainstBig(benchmark::State& state)
{
    CLine& l = BigLine();
    // A single segment at y = 0.2 spanning the wave; here the million-vertex line is the argument
    // instead of the object called.
    CLine probe(CPoint3d(0, 0.2, 0), CPoint3d(1000, 0.2, 0));
    int hits = 0;
    for (auto _ : state) {
        CPoint3d* pts = nullptr;
        hits = probe.Intersect(&l, pts);
        std::free(pts);
    }
    state.counters["crossings"] = hits;
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(bench_IntersectProbeAgainstBig)->Unit(benchmark::kMillisecond);

void bench_InsideTest(benchmark::State& state)
{
    CLine& l = BigLine();
    LINE_2P ref;
    // Far outside the wave's extents of 1000 by 2.
    ref.p1 = CPoint3d(1000000, 1000000, 0);
    // The probe is 0.001 long, the x spacing of two neighbouring vertices.
    CLine probe(CPoint3d(500, 0, 0), CPoint3d(500.001, 0, 0));
    for (auto _ : state) benchmark::DoNotOptimize(probe.CountCrossings(ref, &l));
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(bench_InsideTest)->Unit(benchmark::kMillisecond);

void bench_PickSegment(benchmark::State& state)
{
    CLine& l = BigLine();
    const CViewProjection view = TopView();
    CSelectPrim prim;
    double d = 0;
    for (auto _ : state) {
        // The middle of the 1920 x 1080 viewport, which TopView makes x = 500, y = 0: halfway
        // along the wave.
        d = l.PickSegment(CPoint3d(960, 540, 0), view, prim);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(bench_PickSegment)->Unit(benchmark::kMillisecond);

void bench_NearestVertexInView(benchmark::State& state)
{
    CLine& l = BigLine();
    const CViewProjection view = TopView();
    int index = 0;
    for (auto _ : state) benchmark::DoNotOptimize(l.NearestVertexInView(CPoint3d(960, 540, 0), view, index));
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(bench_NearestVertexInView)->Unit(benchmark::kMillisecond);

void bench_PickSegmentXY(benchmark::State& state)
{
    CLine& l = BigLine();
    CSelectPrim prim;
    // Takes a point in the line's own coordinates, so no projection is involved; y = 0.3 lies
    // within the wave's height.
    for (auto _ : state) benchmark::DoNotOptimize(l.PickSegmentXY(CPoint3d(500, 0.3, 0), prim));
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(bench_PickSegmentXY)->Unit(benchmark::kMillisecond);

// Snapping to the nearest segment in plan: many questions on an unchanged
// list (the boxes are made once), and one question after each change (the
// boxes are made again every time).
void bench_NearestSegmentXY(benchmark::State& state)
{
    CLine& l = BigLine();
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.NearestSegmentXY(CPoint3d(x, 0.3, 0)));
        // Spreads the questions along the wave instead of repeating one: x runs 0, 7.3, 14.6 and
        // so on to 1000.1, then starts again at 0, giving 138 different places.
        x = x > 1000 ? 0 : x + 7.3;
    }
    // Items are questions here, not vertices, so this rate does not compare with those of the
    // other benchmarks.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bench_NearestSegmentXY)->Unit(benchmark::kMicrosecond);

void bench_NearestSegmentXYAfterChange(benchmark::State& state)
{
    CLine& l = BigLine();
    for (auto _ : state) {
        // No point moves; the call only declares a change, so the time is that of the renewed
        // boxes plus one question, and the items are vertices again.
        l.PointsChanged();
        benchmark::DoNotOptimize(l.NearestSegmentXY(CPoint3d(500, 0.3, 0)));
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(bench_NearestSegmentXYAfterChange)->Unit(benchmark::kMillisecond);

}  // namespace
