// Boolean subtraction of cylinders from a block, ours beside OpenCASCADE.
//
// The same shapes on both sides: a 100 x 100 x 50 block minus one Ø40
// cylinder through it, and a 200 x 200 x 10 plate minus an n x n grid of Ø8
// cylinders through it (n = 1, 2, 5, 10: 1 to 100 tools). Both sides end
// with triangles at the same chord tolerance: ours cuts face by face and
// leaves every face in cells at that tolerance; OpenCASCADE cuts with
// BRepAlgoAPI_Cut (the plate against the compound of every cylinder, its
// fastest use) and meshes the result with BRepMesh_IncrementalMesh. Ours
// subtracts the tools one after the other, as the program's command does.
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#ifdef VEXO_BENCH_OCCT
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#endif

namespace {

constexpr double kChord = 0.5;  // the chord tolerance both sides mesh to

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

CParametr Param(double value) { return CParametr(0, "p", value, FormatString("%g", value)); }

std::unique_ptr<CSolid> Block(double x, double y, double z, CPoint3d corner)
{
    auto s = std::make_unique<CSolid>();
    CParametr dx = Param(x), dy = Param(y), dz = Param(z);
    if (s->CreateBlock(&corner, &dx, &dy, &dz, 0)) return nullptr;
    return s;
}

CSolid* Cylinder(double d, double h, CPoint3d base)
{
    auto* s = new CSolid;
    CParametr pd = Param(d), ph = Param(h);
    if (s->CreateCylinder(&base, &pd, &ph, 0)) {
        delete s;
        return nullptr;
    }
    return s;
}

// The centres of the n x n grid on the 200 x 200 plate.
std::vector<CPoint3d> GridCentres(int n)
{
    std::vector<CPoint3d> out;
    const double step = 200.0 / n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) out.emplace_back(step * (i + 0.5), step * (j + 0.5), -5.0);
    return out;
}

std::map<std::string, long> g_Triangles;
std::map<std::string, double> g_Volumes;
// CPU ms of the first and of the last subtraction of a plate's series.
std::map<std::string, std::pair<double, double>> g_CutMs;

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

long OurTriangles(CSolid& s)
{
    long n = 0;
    for (CSurface* f : s.m_Surface) n += 2L * f->GetFace().GetCellCount();
    return n;
}

// Ours: the block minus one cylinder, then cells at the chord tolerance.
void BM_OursBlockCylinder(benchmark::State& state)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    std::unique_ptr<CSolid> result;
    for (auto _ : state) {
        auto block = Block(100, 100, 50, CPoint3d());
        if (block->Subtract(Cylinder(40, 100, CPoint3d(50, 50, -25)), 0) || block->Tessellate(kChord, 0)) {
            state.SkipWithError("subtraction failed");
            return;
        }
        result = std::move(block);
    }
    g_Triangles["ours_block"] = OurTriangles(*result);
    g_Volumes["ours_block"] = result->GetVolume(kChord);
}

void BM_OursPlateGrid(benchmark::State& state)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<CSolid> result;
    double firstCut = 0.0, lastCut = 0.0;
    for (auto _ : state) {
        auto plate = Block(200, 200, 10, CPoint3d());
        bool first = true;
        for (const CPoint3d& c : GridCentres(n)) {
            CSolid* tool = Cylinder(8, 20, c);
            const double before = ThreadCpuMs();
            if (plate->Subtract(tool, 0)) {
                state.SkipWithError("subtraction failed");
                return;
            }
            lastCut = ThreadCpuMs() - before;
            if (first) firstCut = lastCut;
            first = false;
        }
        if (plate->Tessellate(kChord, 0)) {
            state.SkipWithError("tessellation failed");
            return;
        }
        result = std::move(plate);
    }
    g_Triangles["ours_plate/" + std::to_string(n)] = OurTriangles(*result);
    g_Volumes["ours_plate/" + std::to_string(n)] = result->GetVolume(kChord);
    g_CutMs["plate/" + std::to_string(n)] = {firstCut, lastCut};
    state.counters["tools"] = n * n;
}

BENCHMARK(BM_OursBlockCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursPlateGrid)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef VEXO_BENCH_OCCT
// The triangle count of a meshed face, read from its text form (its
// "Triangulations" section): the installed headers lack what the
// triangulation class itself needs.
long FaceTriangles(const TopoDS_Face& face)
{
    std::ostringstream text;
    BRepTools::Write(face, text);
    std::istringstream in(text.str());
    std::string word;
    while (in >> word)
        if (word == "Triangulations") {
            long count = 0, nodes = 0, triangles = 0;
            in >> count >> nodes >> triangles;
            return count > 0 ? triangles : 0;
        }
    return 0;
}

long CountTriangles(const TopoDS_Shape& shape)
{
    long n = 0;
    for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) n += FaceTriangles(TopoDS::Face(e.Current()));
    return n;
}

void Mesh(const TopoDS_Shape& shape)
{
    // Chord deflection decides (the angular limit left loose), one thread.
    BRepMesh_IncrementalMesh mesh(shape, kChord, Standard_False, 1.5, Standard_False);
    benchmark::DoNotOptimize(mesh.IsDone());
}

void BM_OcctBlockCylinder(benchmark::State& state)
{
    TopoDS_Shape result;
    for (auto _ : state) {
        TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 100, 100, 50).Shape();
        TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 50, -25), gp_Dir(0, 0, 1)), 20, 100).Shape();
        BRepAlgoAPI_Cut cut(block, tool);
        if (!cut.IsDone()) {
            state.SkipWithError("cut failed");
            return;
        }
        Mesh(cut.Shape());
        result = cut.Shape();
    }
    g_Triangles["occt_block"] = CountTriangles(result);
}

void BM_OcctPlateGrid(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TopoDS_Shape result;
    for (auto _ : state) {
        TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 200, 200, 10).Shape();
        BRep_Builder builder;
        TopoDS_Compound tools;
        builder.MakeCompound(tools);
        for (const CPoint3d& c : GridCentres(n))
            builder.Add(tools, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(c.x, c.y, c.z), gp_Dir(0, 0, 1)), 4, 20).Shape());
        BRepAlgoAPI_Cut cut(plate, tools);
        if (!cut.IsDone()) {
            state.SkipWithError("cut failed");
            return;
        }
        Mesh(cut.Shape());
        result = cut.Shape();
    }
    g_Triangles["occt_plate/" + std::to_string(n)] = CountTriangles(result);
    state.counters["tools"] = n * n;
}

BENCHMARK(BM_OcctBlockCylinder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OcctPlateGrid)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && (r.aggregate_name.empty() || r.aggregate_name == "median"))
                ms[r.run_name.str()] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto find = [&](const std::string& name) {
        auto it = reporter.ms.find(name);
        return it == reporter.ms.end() ? -1.0 : it->second;
    };
    const double exactBlock = 500000.0 - 3.141592653589793 * 400.0 * 50.0;
    std::printf("\nSubtraction with triangles at chord %.2f: CPU ms, triangles (ours: volume error)\n", kChord);
    std::printf("  %-23s | %10s %10s %9s %9s %9s | %10s %10s\n", "case", "ours ms", "triangles", "vol err",
                "1st cut", "last cut", "OCCT ms", "triangles");
    struct Row {
        std::string label, ours, occt, key;
        double exact;
    };
    std::vector<Row> rows = {{"block - cylinder", "BM_OursBlockCylinder", "BM_OcctBlockCylinder", "block", exactBlock}};
    for (int n : {1, 2, 5, 10}) {
        const std::string k = std::to_string(n);
        rows.push_back({"plate - " + k + "x" + k + " cylinders", "BM_OursPlateGrid/" + k + "/iterations:1",
                        "BM_OcctPlateGrid/" + k + "/iterations:1", "plate/" + k,
                        400000.0 - n * n * 3.141592653589793 * 16.0 * 10.0});
    }
    bool met = true;
    for (const Row& r : rows) {
        const double a = find(r.ours), b = find(r.occt);
        const double err = g_Volumes.count("ours_" + r.key) ? g_Volumes["ours_" + r.key] / r.exact - 1.0 : 0.0;
        const auto cut = g_CutMs.count(r.key) ? g_CutMs[r.key] : std::pair<double, double>(-1.0, -1.0);
        std::printf("  %-23s | %10.2f %10ld %8.2f%% %9.2f %9.2f | %10.2f %10ld\n", r.label.c_str(), a,
                    g_Triangles["ours_" + r.key], err * 100.0, cut.first, cut.second, b, g_Triangles["occt_" + r.key]);
        if (a > 0 && b > 0 && a > b) met = false;
    }
#ifdef VEXO_BENCH_OCCT
    const double ours1 = find("BM_OursPlateGrid/1/iterations:1"), ours100 = find("BM_OursPlateGrid/10/iterations:1");
    const double occt1 = find("BM_OcctPlateGrid/1/iterations:1"), occt100 = find("BM_OcctPlateGrid/10/iterations:1");
    if (ours1 > 0 && occt1 > 0)
        std::printf("\nGrowth from 1 to 100 tools: ours x%.0f, OCCT x%.0f\n", ours100 / ours1, occt100 / occt1);
    const double ratio = find("BM_OcctBlockCylinder") / find("BM_OursBlockCylinder");
    std::printf("GOAL block minus cylinder, OCCT cut+mesh time / ours: %.2f (goal >= 1): %s\n", ratio,
                ratio >= 1.0 ? "MET" : "MISSED");
    const double grid = occt100 / ours100;
    std::printf("GOAL plate minus 10x10 cylinders, OCCT cut+mesh time / ours: %.2f (goal >= 1): %s\n", grid,
                grid >= 1.0 ? "MET" : "MISSED");
    (void)met;
#else
    (void)met;
    std::printf("\nOpenCASCADE not built in: no comparison.\n");
#endif
    return 0;
}
