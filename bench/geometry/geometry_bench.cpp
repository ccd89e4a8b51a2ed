// Throughput of the geometry kernels the modelling code runs in bulk:
// point transforms, plane-line crossings and cell hit tests.
#include "geometry/plane.h"
#include "geometry/quadcell.h"
#include "geometry/systemcoord.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// The values come from fixed formulas, not a random source, so each run works on the same points.
// With n = 1024, z climbs from 0 to 10.23 while x stays within 100 of zero and y within 50.
std::vector<CPoint3d> MakePoints(int n)
{
    std::vector<CPoint3d> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i) pts.emplace_back(std::sin(i * 0.37) * 100, std::cos(i * 0.11) * 50, i * 0.01);
    return pts;
}

// The points are changed in place, so each pass starts from what the previous one left behind.
void BM_TransformToLocalAndBack(benchmark::State& state)
{
    CSystemCoord cs;
    cs.SetFrom3Points({1, 2, 3}, {4, 6, 3}, {0, 5, 7});
    auto pts = MakePoints(1024);
    for (auto _ : state) {
        for (CPoint3d& p : pts) {
            p.ToLocal(cs);
            p.ToWorld(cs);
        }
        benchmark::DoNotOptimize(pts.data());
    }
    // Both calls count as items: 1024 points give 2048 transforms per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()) * 2);
    state.SetLabel("transforms");
}
BENCHMARK(BM_TransformToLocalAndBack);

void BM_RotateAboutLine(benchmark::State& state)
{
    auto pts = MakePoints(1024);
    const CPoint3d a(0, 0, 0), b(1, 2, 3);
    for (auto _ : state) {
        // The rotation accumulates over the passes, since the points are never reset.
        for (CPoint3d& p : pts) p.RotateAboutLine(a, b, 0.01);
        benchmark::DoNotOptimize(pts.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_RotateAboutLine);

void BM_PlaneLineCrossing(benchmark::State& state)
{
    CPlane plane;
    // These points give z = 1 + 0.2x + 0.4y. Against the normal (-0.2, -0.4, 1), dir below has the
    // dot product 0.9, so the lines are not parallel to the plane.
    plane.SetFrom3Points({0, 0, 1}, {5, 0, 2}, {0, 5, 3});
    auto pts = MakePoints(1024);
    const CPoint3d dir(0.1, 0.2, 1.0);
    CPoint3d out;
    for (auto _ : state) {
        int hits = 0;
        // A return of 0 counts as a crossing. Each call shares out, so the sum keeps the earlier
        // results in use.
        for (const CPoint3d& p : pts) hits += plane.IntersectLineDir(p, dir, out) == 0;
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_PlaneLineCrossing);

void BM_CellRayHit(benchmark::State& state)
{
    // A 32 x 32 grid of slightly warped cells, hit by vertical lines.
    std::vector<CQuadCell> cells;
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) {
            CQuadCell c;
            auto z = [](double x, double y) { return 0.05 * std::sin(x) * std::cos(y); };
            // Neighbouring cells evaluate z at the same grid points, so their shared corners
            // match.
            c.SetCorners({double(i), double(j), z(i, j)}, {i + 1.0, double(j), z(i + 1, j)},
                         {i + 1.0, j + 1.0, z(i + 1, j + 1)}, {double(i), j + 1.0, z(i, j + 1)});
            c.Update(0);
            cells.push_back(c);
        }
    // Rays start at z = 10, above corners whose heights stay within 0.05 of zero.
    const CPoint3d dir(0, 0, -1);
    CPoint3d hit;
    size_t k = 0;
    for (auto _ : state) {
        int hits = 0;
        for (const CQuadCell& c : cells) {
            CPoint3d p(c.m_Center.x + 0.1 * ((k++ % 7) - 3), c.m_Center.y + 0.05, 10);
            hits += c.HitRay(p, dir, hit);
        }
        benchmark::DoNotOptimize(hits);
    }
    // One item is one ray against one cell, 1024 per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cells.size()));
}
BENCHMARK(BM_CellRayHit);

}  // namespace
