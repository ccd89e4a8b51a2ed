// Saving and loading a document of 100 000 and of 1 000 000 figures:
// coordinate-system figures and groups of three of them, the document's own
// and a storey's. The save is measured as a user gets it: the document saved
// to a file on disk through the program's own save (a temporary file beside
// the target, flushed and renamed over the file of the last save).
#include "document/group.h"
#include "document/part.h"
#include "curves/figures/systemcoordf.h"
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"

#include "bench/goal_lines.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace {

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

constexpr int kFigures = 100000;
constexpr int kManyFigures = 1000000;

std::unique_ptr<CVexoDoc> MakeDocument(int figures = kFigures)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    auto doc = std::make_unique<CVexoDoc>();
    doc->OnNewDocument();
    CPart* floor = doc->GetPartByIndex(0);
    int made = doc->GetNumFigure(0);
    for (int i = 0; made < figures; ++i) {
        const bool inFloor = (i % 4) == 3;
        CFigure* members[3];
        for (auto& m : members) {
            auto* f = new CSystemCoordF;
            f->m_pDoc = doc.get();
            f->CFigure::m_Origin = CPoint3d(i, 2.0 * i, 0);
            if (inFloor) f->SetPartID(floor->m_PartID);
            doc->AddFigure(f, 1);
            m = f;
            ++made;
        }
        auto* g = new CGroup;
        g->m_pDoc = doc.get();
        for (CFigure* m : members) g->AddFigure(m);
        if (inFloor) g->SetPartID(floor->m_PartID);
        doc->AddFigure(g, 0);
        ++made;
    }
    return doc;
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

std::vector<BYTE> Store(CVexoDoc& doc)
{
    CMemFile file(1 << 20);
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// A file of this process's own in the temporary folder.
std::string SavePath(int figures)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/vexo_bench_document_" + std::to_string(::getpid()) + "_" +
           std::to_string(figures) + ".wrk";
}

// CPU ms of the first save of each size, made before the timed ones (it
// creates the file, and its pages are touched for the first time), shown
// apart.
std::map<int, double> g_FirstSave;

void bench_document_save(benchmark::State& state)
{
    const int figures = static_cast<int>(state.range(0));
    auto doc = MakeDocument(figures);
    const std::string path = SavePath(figures);
    if (!g_FirstSave.count(figures)) {
        const std::clock_t start = std::clock();
        if (!doc->OnSaveDocument(path.c_str())) {
            state.SkipWithError("the document was not saved");
            return;
        }
        g_FirstSave[figures] = 1e3 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    }
    bool saved = true;
    long faults = 0;
    for (auto _ : state) {
        const long before = MinorFaults();
        saved = doc->OnSaveDocument(path.c_str()) && saved;
        faults += MinorFaults() - before;
    }
    struct stat st {};
    ::stat(path.c_str(), &st);
    CFile::Remove(path.c_str());
    state.counters["figures"] = doc->GetNumFigure(0);
    state.counters["file_bytes"] = static_cast<double>(st.st_size);
    // Pages touched for the first time while saving (each costs a fault).
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    if (!saved) state.SkipWithError("a save failed");
}
BENCHMARK(bench_document_save)->Arg(kFigures)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_document_save)->Arg(kManyFigures)->Iterations(3)->Unit(benchmark::kMillisecond);

// warm: the load reuses the heap the last one freed. A loaded document
// takes more heap than the one made for storing it (a million figures:
// about 850 MB against 545 MB), so the first load of each size grows the
// heap; it is made once before the timed ones (otherwise one of the three
// timed loads of a million figures paid 68 000 first touches, the faults
// column read 23 000 a load, and the million looked 1.6 to 4.9 times
// slower than ten times the 100 000, whose first load was one of many).
// cold: every free page of the heap is handed back before each load, as in
// a process that has loaded nothing yet, so every size pays its first
// touches alike.
void DocumentLoad(benchmark::State& state, bool cold)
{
    std::vector<BYTE> data;
    int stored = 0;
    {
        auto doc = MakeDocument(static_cast<int>(state.range(0)));
        stored = doc->GetNumFigure(0);
        data = Store(*doc);
    }
    auto load = [&data](CVexoDoc& doc) {
        CMemFile file(data.data(), static_cast<UINT>(data.size()));
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = &doc;
        doc.Serialize(ar);
        ar.Close();
    };
    if (!cold) {
        CVexoDoc doc;
        load(doc);
        doc.DeleteContents();
    }
    int figures = 0;
    long faults = 0;
    for (auto _ : state) {
        const long before = MinorFaults();
        CVexoDoc doc;
        load(doc);
        figures = doc.GetNumFigure(0);
        faults += MinorFaults() - before;
        state.PauseTiming();
        doc.DeleteContents();
#if defined(__GLIBC__)
        if (cold) malloc_trim(0);
#endif
        state.ResumeTiming();
    }
    state.counters["figures"] = figures;
    // Pages touched for the first time while loading (each costs a fault).
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    // A load that lost figures is not a load.
    if (figures != stored) state.SkipWithError("the loaded document has another number of figures");
}
void bench_document_load(benchmark::State& state) { DocumentLoad(state, false); }
void bench_document_load_cold(benchmark::State& state) { DocumentLoad(state, true); }
BENCHMARK(bench_document_load)->Arg(kFigures)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_document_load)->Arg(kManyFigures)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_document_load_cold)->Arg(kFigures)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_document_load_cold)->Arg(kManyFigures)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The machine is shared: the load average goes beside the figures.
    auto printLoad = [](const char* when) {
        double load[3] = {-1, -1, -1};
        if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
            if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = -1;
            std::fclose(f);
        }
        std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
    };
    printLoad("at the start");
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printLoad("at the end");
    auto find = [&](const std::string& name) { return reporter.Find(name); };
    const double save = find("bench_document_save/100000/iterations:10"), saveMany = find("bench_document_save/1000000/iterations:3");
    const double load = find("bench_document_load/100000"), loadMany = find("bench_document_load/1000000/iterations:3");
    std::printf("\nCPU ms: save %.1f (100 000 figures), %.1f (1 000 000); load %.1f, %.1f\n", save, saveMany, load,
                loadMany);
    for (const auto& [figures, ms] : g_FirstSave)
        std::printf("CPU ms of the first save of %d figures (not in the figures above): %.1f\n", figures, ms);
    // A benchmark left out by a filter prints no goal; one that failed (a
    // load that lost figures) prints it as missed.
    if (save >= 0) PrintGoal("document save, 100 000 figures, CPU ms", save, false, 100);
    if (save > 0) {
        if (saveMany >= 0)
            PrintGoal("document save, 1 000 000 figures, time / (10 x time at 100 000)", saveMany / (10 * save), false,
                      1.25);
        else
            PrintGoal("document save, 1 000 000 figures, not measured", 0, true, 1);
    }
    if (load > 0) {
        if (loadMany >= 0)
            PrintGoal("document load, 1 000 000 figures, time / (10 x time at 100 000)", loadMany / (10 * load), false,
                      1.25);
        else
            PrintGoal("document load, 1 000 000 figures, failed or not measured", 0, true, 1);
    }
    // The same growth with every page fresh at both sizes: the warm pair
    // above sets a load without fresh pages beside one with many.
    const double cold = find("bench_document_load_cold/100000/iterations:10"),
                 coldMany = find("bench_document_load_cold/1000000/iterations:3");
    if (cold > 0 && coldMany >= 0) {
        std::printf("CPU ms of a load with fresh pages: %.1f (100 000 figures), %.1f (1 000 000)\n", cold, coldMany);
        PrintGoal("document load with fresh pages, 1 000 000 figures, time / (10 x time at 100 000)",
                  coldMany / (10 * cold), false, 1.25);
    }
    benchmark::Shutdown();
    return 0;
}
