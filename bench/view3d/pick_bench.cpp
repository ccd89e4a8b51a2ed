// Throughput of the 3D view's software pick geometry: projecting world
// points to the window, unprojecting pixels and building pick rays, for the
// parallel and the perspective camera.
#include "view3d/core/picker.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// The steps run in a fixed order: the client size and both view resets come first, then the
// projection mode is chosen, and CaptureMatrices runs last so that it captures the camera as
// finally set up.
CView3dPicker MakeView(bool perspective)
{
    CView3dPicker v;
    v.SetClientSize(1280, 800);
    v.ResetView();
    v.SetInitialView();
    v.m_Perspective = perspective ? 1 : 0;
    v.CaptureMatrices(-20000, 200000);
    return v;
}

// The fixed seed gives the same points on each run, so the timings of two runs compare like with
// like. Coordinates spread 5000 either way around (13000, 15000, 0), so x runs from 8000 to 18000.
std::vector<CPoint3d> Points(size_t n)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> d(-5000, 5000);
    std::vector<CPoint3d> pts(n);
    for (CPoint3d& p : pts) p = {d(rng) + 13000, d(rng) + 15000, d(rng)};
    return pts;
}

void BM_Project(benchmark::State& state)
{
    const CView3dPicker v = MakeView(state.range(0) != 0);
    const auto pts = Points(4096);
    size_t i = 0;
    CPoint3d w;
    for (auto _ : state) {
        // The mask wraps the index because 4096 is a power of two: 4095 is followed by 4096 & 4095
        // = 0. Another count in Points needs another mask.
        benchmark::DoNotOptimize(v.Project(pts[i++ & 4095], w));
        benchmark::DoNotOptimize(w);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Project)->Arg(0)->Arg(1)->ArgName("perspective");

void BM_WorldToScreen(benchmark::State& state)
{
    const CView3dPicker v = MakeView(state.range(0) != 0);
    const auto pts = Points(4096);
    size_t i = 0;
    int x, y;
    for (auto _ : state) {
        v.WorldToScreen(pts[i++ & 4095], x, y);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldToScreen)->Arg(0)->Arg(1)->ArgName("perspective");

// Each unprojection inverts the matrices afresh, as a single click does.
void BM_UnProject(benchmark::State& state)
{
    const CView3dPicker v = MakeView(true);
    int px = 0;
    CPoint3d w;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.UnProject(px++ % 1280, 400, w));
        benchmark::DoNotOptimize(w);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnProject);

// Many unprojections with the inverse made once (rubber-band picking).
void BM_UnProjectCachedInverse(benchmark::State& state)
{
    const CView3dPicker v = MakeView(true);
    // Made outside the loop, so the timing holds the unprojection alone; the gap to BM_UnProject
    // is the cost of inverting.
    const CViewTransform::Inverse inv = v.m_Viewport.MakeInverse();
    int px = 0;
    CPoint3d w;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.m_Viewport.UnProject(inv, px++ % 1280, 400, 0.0, w));
        benchmark::DoNotOptimize(w);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnProjectCachedInverse);

void BM_PickRay(benchmark::State& state)
{
    const CView3dPicker v = MakeView(state.range(0) != 0);
    int px = 0;
    CPoint3d p0, p1;
    for (auto _ : state) {
        // GetPickRay is fed the raw pixel in perspective, but a view point from ScreenToViewPoint
        // for the parallel camera, whose timing thus includes that conversion. Only the chosen
        // branch runs, so px advances once per iteration.
        const CPoint3d vp = v.m_Perspective ? CPoint3d(px++ % 1280, 300, 0) : v.ScreenToViewPoint(px++ % 1280, 300);
        v.GetPickRay(vp, p0, p1);
        benchmark::DoNotOptimize(p0);
        benchmark::DoNotOptimize(p1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PickRay)->Arg(0)->Arg(1)->ArgName("perspective");

void BM_ClientToWorld(benchmark::State& state)
{
    const CView3dPicker v = MakeView(state.range(0) != 0);
    int px = 0;
    for (auto _ : state) benchmark::DoNotOptimize(v.ClientToWorld(px++ % 1280, 500));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientToWorld)->Arg(0)->Arg(1)->ArgName("perspective");

}  // namespace
