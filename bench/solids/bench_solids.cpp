// Volume and the inside test of a mesh solid as its cell count grows: a
// closed box whose six sides are k x k grids of cells (6 k^2 cells, about
// 100 000 at k = 129). Both walk every cell once, so their time should grow
// in step with the cell count.
#include "platform/messages.h"
#include "solids/solid.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

// A 1000-unit cube of 6 k^2 cells with outward normals.
std::unique_ptr<CSolid> MeshCube(int k)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    auto solid = std::make_unique<CSolid>();
    CFace& face = solid->m_CellFace;
    face.Init(6 * k * k);
    const double size = 1000.0, step = size / k;
    int n = 0;
    // Each side: origin and two in-plane directions whose cross product points out.
    const CPoint3d O(0, 0, 0), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    struct Side {
        CPoint3d origin, u, v;
    } sides[6] = {
        {O, Y, X},          {Z * size, X, Y},       {O, X, Z},
        {Y * size, Z, X},   {O, Z, Y},              {X * size, Y, Z},
    };
    for (const Side& s : sides)
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) {
                const CPoint3d p = s.origin + s.u * (i * step) + s.v * (j * step);
                face.GetCell(n++)->SetCorners(p, p + s.u * step, p + s.u * step + s.v * step, p + s.v * step);
            }
    face.UpdateCells();
    return solid;
}

void BM_Volume(benchmark::State& state)
{
    auto solid = MeshCube(static_cast<int>(state.range(0)));
    const double volume = solid->GetVolume(1.0);
    for (auto _ : state) {
        double v = solid->GetVolume(1.0);
        benchmark::DoNotOptimize(v);
    }
    state.counters["cells"] = static_cast<double>(solid->m_CellFace.GetCellCount());
    state.counters["volume_dm3"] = volume / 1e6;
    state.SetComplexityN(solid->m_CellFace.GetCellCount());
}

void BM_PointInside(benchmark::State& state)
{
    auto solid = MeshCube(static_cast<int>(state.range(0)));
    int inside = 0;
    for (auto _ : state) {
        inside = solid->IsPointInside(CPoint3d(313.1, 512.7, 701.3));
        benchmark::DoNotOptimize(inside);
    }
    state.counters["cells"] = static_cast<double>(solid->m_CellFace.GetCellCount());
    state.counters["inside"] = inside;
    state.SetComplexityN(solid->m_CellFace.GetCellCount());
}

}  // namespace

// k = 13, 41, 129: about 1 000, 10 000 and 100 000 cells.
BENCHMARK(BM_Volume)->Arg(13)->Arg(41)->Arg(129)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_PointInside)->Arg(13)->Arg(41)->Arg(129)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
