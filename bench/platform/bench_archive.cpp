// Archive throughput: raw doubles through a memory archive, and small
// objects stored and loaded with their class tags.
#include "platform/archive.h"
#include "platform/collections.h"
#include "platform/file.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Measures archive speed by passing doubles and small tagged objects through memory files. The
// store benchmarks build a new file and archive on every pass, so that setup is timed too. The
// load benchmarks write one file before the timed loop, take its bytes, and read them through a
// new archive on each pass.
class BenchPoint : public CObject {
    DECLARE_SERIAL(BenchPoint)
public:
    double x = 1, y = 2, z = 3;
    DWORD id = 0;
    void Serialize(CArchive& ar) override
    {
        // Both branches must keep the same field order, since loading relies on position alone;
        // the fields come to 3 * 8 + 4 = 28 bytes per object.
        if (ar.IsStoring()) ar << x << y << z << id;
        else ar >> x >> y >> z >> id;
    }
};
IMPLEMENT_SERIAL(BenchPoint, CObject, VERSIONABLE_SCHEMA | 1)

constexpr size_t kDoubles = 1 << 20;

void BM_StoreDoubles(benchmark::State& state)
{
    for (auto _ : state) {
        CMemFile file(1 << 20);
        CArchive ar(&file, CArchive::store);
        double v = 0.5;
        // The value changes with each write: 1.5, 2.5, 3.5 and so on.
        for (size_t i = 0; i < kDoubles; ++i) ar << (v += 1.0);
        // Close flushes what the archive still buffers, so the length read next covers all the
        // data.
        ar.Close();
        benchmark::DoNotOptimize(file.GetLength());
    }
    // One pass counts as 1048576 * 8 = 8388608 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDoubles * sizeof(double)));
}
BENCHMARK(BM_StoreDoubles)->Unit(benchmark::kMillisecond);

void BM_LoadDoubles(benchmark::State& state)
{
    CMemFile file(1 << 20);
    {
        CArchive ar(&file, CArchive::store);
        for (size_t i = 0; i < kDoubles; ++i) ar << static_cast<double>(i);
        ar.Close();
    }
    std::vector<BYTE> bytes = file.Data();
    for (auto _ : state) {
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        double sum = 0, v;
        for (size_t i = 0; i < kDoubles; ++i) {
            ar >> v;
            sum += v;
        }
        // Using the sum keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDoubles * sizeof(double)));
}
BENCHMARK(BM_LoadDoubles)->Unit(benchmark::kMillisecond);

constexpr size_t kObjects = 200000;

void BM_StoreObjects(benchmark::State& state)
{
    // The vector owns the points and the array holds raw pointers to them, so the vector is
    // declared first and destroyed last.
    std::vector<std::unique_ptr<BenchPoint>> points;
    CObArray array;
    for (size_t i = 0; i < kObjects; ++i) {
        points.push_back(std::make_unique<BenchPoint>());
        array.Add(points.back().get());
    }
    for (auto _ : state) {
        CMemFile file(1 << 20);
        CArchive ar(&file, CArchive::store);
        array.Serialize(ar);
        ar.Close();
        benchmark::DoNotOptimize(file.GetLength());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kObjects));
}
BENCHMARK(BM_StoreObjects)->Unit(benchmark::kMillisecond);

void BM_LoadObjects(benchmark::State& state)
{
    std::vector<std::unique_ptr<BenchPoint>> points;
    CObArray array;
    for (size_t i = 0; i < kObjects; ++i) {
        points.push_back(std::make_unique<BenchPoint>());
        array.Add(points.back().get());
    }
    CMemFile file(1 << 20);
    {
        CArchive ar(&file, CArchive::store);
        array.Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes = file.Data();
    for (auto _ : state) {
        CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&in, CArchive::load);
        CObArray loaded;
        loaded.Serialize(ar);
        // Loading creates new objects that the array does not free, so they are deleted here; the
        // timing therefore includes 200000 creations and deletions per pass.
        for (CObject* o : loaded) delete o;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kObjects));
}
BENCHMARK(BM_LoadObjects)->Unit(benchmark::kMillisecond);

}  // namespace
