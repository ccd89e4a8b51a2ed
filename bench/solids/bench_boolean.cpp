// Boolean subtraction, ours beside OpenCASCADE: many cylinders from a
// block; two blocks, two cylinders of equal and two of unequal radius
// crossing at 10, 30, 60 and 90 degrees; and holes drilled one by one into a
// plate, by the hole command and by the Boolean route, at 100 and 200 holes,
// whose times should grow no faster than the number of holes.
//
// The same shapes on both sides: a 400 x 200 x 20 block and the first n of
// 200 Ø8 cylinders standing through it on a 20 x 10 grid 20 apart (n = 1,
// 10, 50, 200). Both sides end with triangles at the same chord tolerance.
// Ours subtracts the tools one after the other, as the program's command
// does, and leaves every face in cells at that tolerance; OpenCASCADE cuts
// the block by the compound of every cylinder at once (BRepAlgoAPI_Cut, its
// fastest use) and meshes the result with BRepMesh_IncrementalMesh. The
// shapes are built before the clock runs on either side.
//
// The OpenCASCADE side uses only what the packaged headers can compile: the
// block is six polygon faces sewn into a shell and closed into a solid, a
// cylinder is a ruled loft between its two end circles, and triangles are
// counted from the text form of the meshed faces.
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifdef VEXO_BENCH_OCCT
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#endif

namespace {

constexpr double kChord = 0.5;  // the chord tolerance both sides mesh to
constexpr double kPi = 3.141592653589793;
constexpr double kLength = 400.0, kWidth = 200.0, kHeight = 20.0;
constexpr double kToolDiameter = 8.0, kToolHeight = 40.0, kPitch = 20.0;
constexpr int kToolCounts[] = {1, 10, 50, 100, 200};

class QuietSink : public CMessageSink {
public:
    int ShowMessage(const char*, const char*, UINT flags) override { return DefaultAnswer(flags); }
    void ShowStatus(const char*) override {}
};

CParametr Param(double value) { return CParametr(0, "p", value, FormatString("%g", value)); }

std::unique_ptr<CSolid> Block()
{
    auto s = std::make_unique<CSolid>();
    CPoint3d corner;
    CParametr dx = Param(kLength), dy = Param(kWidth), dz = Param(kHeight);
    if (s->CreateBlock(&corner, &dx, &dy, &dz, 0)) return nullptr;
    return s;
}

CSolid* Cylinder(CPoint3d base)
{
    auto* s = new CSolid;
    CParametr pd = Param(kToolDiameter), ph = Param(kToolHeight);
    if (s->CreateCylinder(&base, &pd, &ph, 0)) {
        delete s;
        return nullptr;
    }
    return s;
}

// The bases of the first n cylinders: row by row over the 20 x 10 grid,
// each standing from 10 below the block to 10 above it.
std::vector<CPoint3d> ToolBases(int n)
{
    std::vector<CPoint3d> out;
    const int columns = static_cast<int>(kLength / kPitch);
    for (int k = 0; k < n; ++k)
        out.emplace_back(kPitch * (k % columns + 0.5), kPitch * (k / columns + 0.5), -(kToolHeight - kHeight) / 2);
    return out;
}

double ExactVolume(int n)
{
    return kLength * kWidth * kHeight - n * kPi * kToolDiameter * kToolDiameter / 4 * kHeight;
}

struct SResult {
    long triangles = 0;
    double volume = 0.0;
    double firstCut = -1.0, lastCut = -1.0;  // CPU ms of ours' first and last subtraction
};
std::map<std::string, SResult> g_Results;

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

// Our side's tessellation, timed with the cutting before it; then its
// triangles and volume are read and the solid freed outside the timing.
// False, with the run marked failed, when it cannot be tessellated.
bool MeshAndMeasure(benchmark::State& state, std::unique_ptr<CSolid>& solid, SResult& result)
{
    if (solid->Tessellate(kChord, 0)) {
        state.SkipWithError("tessellation failed");
        return false;
    }
    state.PauseTiming();
    result.triangles = OurTriangles(*solid);
    result.volume = solid->GetVolume(kChord);
    solid.reset();
    state.ResumeTiming();
    return true;
}

void BM_Ours(benchmark::State& state)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    const int n = static_cast<int>(state.range(0));
    SResult result;
    for (auto _ : state) {
        state.PauseTiming();
        auto block = Block();
        std::vector<CSolid*> tools;
        for (const CPoint3d& c : ToolBases(n)) tools.push_back(Cylinder(c));
        state.ResumeTiming();
        if (!block) {
            state.SkipWithError("no block");
            return;
        }
        for (size_t k = 0; k < tools.size(); ++k) {
            const double before = ThreadCpuMs();
            if (!tools[k] || block->Subtract(tools[k], 0)) {
                state.SkipWithError("subtraction failed");
                return;
            }
            const double ms = ThreadCpuMs() - before;
            if (k == 0) result.firstCut = ms;
            result.lastCut = ms;
        }
        if (!MeshAndMeasure(state, block, result)) return;
    }
    g_Results["ours/" + std::to_string(n)] = result;
    state.counters["tools"] = n;
}

// ---- Two solids crossing at an angle ----------------------------------------------------------
//
// Blocks: a 200 x 200 x 100 block about the origin minus a 600 x 100 x 60
// bar about the origin turned about z by the angle. Cylinders: one of
// radius 100 and length 4000 along x about the origin minus one of radius
// 100 (equal) or 60 (unequal) and length 3000 whose axis, through the
// origin, is turned about z by the angle: the axes cross, which at equal
// radii makes the crossing curves meet in two points.

enum class Crossing { Blocks, EqualCylinders, UnequalCylinders };
constexpr Crossing kCrossings[] = {Crossing::Blocks, Crossing::EqualCylinders, Crossing::UnequalCylinders};
constexpr int kAngles[] = {10, 30, 60, 90};
constexpr double kBigRadius = 100.0, kSmallRadius = 60.0, kLongCylinder = 4000.0, kShortCylinder = 3000.0;
constexpr double kBlockSize[3] = {200.0, 200.0, 100.0}, kBarSize[3] = {600.0, 100.0, 60.0};

const char* CrossingName(Crossing c)
{
    switch (c) {
    case Crossing::Blocks: return "blocks";
    case Crossing::EqualCylinders: return "equal cylinders";
    case Crossing::UnequalCylinders: return "unequal cylinders";
    }
    return "";
}

std::string CrossingKey(Crossing c, int angle)
{
    return std::string(c == Crossing::Blocks ? "blocks" : c == Crossing::EqualCylinders ? "equal" : "unequal") + "/" +
           std::to_string(angle);
}

// A block of the given size centred on the origin, turned about z.
std::unique_ptr<CSolid> CentredBlock(const double (&size)[3], int angle)
{
    auto s = std::make_unique<CSolid>();
    CPoint3d corner(-size[0] / 2, -size[1] / 2, -size[2] / 2);
    CParametr dx = Param(size[0]), dy = Param(size[1]), dz = Param(size[2]);
    if (s->CreateBlock(&corner, &dx, &dy, &dz, 0)) return nullptr;
    if (angle != 0) s->Rotate(CPoint3d(), CPoint3d(0, 0, 1), angle * kPi / 180.0);
    return s;
}

// A cylinder of the radius and length centred on the origin, its axis along
// x turned about z by the angle.
std::unique_ptr<CSolid> CentredCylinder(double radius, double length, int angle)
{
    auto s = std::make_unique<CSolid>();
    CPoint3d base(0, 0, -length / 2);
    CParametr pd = Param(2 * radius), ph = Param(length);
    if (s->CreateCylinder(&base, &pd, &ph, 0)) return nullptr;
    s->Rotate(CPoint3d(), CPoint3d(0, 1, 0), kPi / 2);  // +z goes to +x
    if (angle != 0) s->Rotate(CPoint3d(), CPoint3d(0, 0, 1), angle * kPi / 180.0);
    return s;
}

void CrossingSolids(Crossing c, int angle, std::unique_ptr<CSolid>& target, std::unique_ptr<CSolid>& tool)
{
    if (c == Crossing::Blocks) {
        target = CentredBlock(kBlockSize, 0);
        tool = CentredBlock(kBarSize, angle);
        return;
    }
    target = CentredCylinder(kBigRadius, kLongCylinder, 0);
    tool = CentredCylinder(c == Crossing::EqualCylinders ? kBigRadius : kSmallRadius, kShortCylinder, angle);
}

void BM_OursCrossing(benchmark::State& state)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    const auto c = static_cast<Crossing>(state.range(0));
    const int angle = static_cast<int>(state.range(1));
    SResult result;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CSolid> target, tool;
        CrossingSolids(c, angle, target, tool);
        state.ResumeTiming();
        if (!target || !tool) {
            state.SkipWithError("shapes not built");
            return;
        }
        if (target->Subtract(tool.get(), 0)) {
            state.SkipWithError("subtraction failed");
            return;
        }
        tool.release();  // the solid keeps its tool
        if (!MeshAndMeasure(state, target, result)) return;
    }
    g_Results["ours/" + CrossingKey(c, angle)] = result;
}

// ---- Holes one by one into a plate ------------------------------------------------------------
//
// The block above and the first n of its cylinders' places, drilled as
// through holes by the hole command, and cut by subtracting the cylinders
// (the ours/n rows above). Both should take time in proportion to n.

constexpr int kHoleCounts[] = {100, 200};
constexpr DWORD kTopFace = (1u << 16) | 1u;  // the block's top face

void BM_Drill(benchmark::State& state)
{
    static QuietSink sink;
    SetMessageSink(&sink);
    const int n = static_cast<int>(state.range(0));
    SResult result;
    for (auto _ : state) {
        state.PauseTiming();
        auto block = Block();
        const std::vector<CPoint3d> bases = ToolBases(n);
        state.ResumeTiming();
        if (!block) {
            state.SkipWithError("no block");
            return;
        }
        double first = 0.0, last = 0.0;
        for (int k = 0; k < n; ++k) {
            const double before = ThreadCpuMs();
            CSurface* top = block->GetSurfaceById(kTopFace);
            CSystemCoord cs;
            if (!top || top->GetPlaneCS(&cs)) {
                state.SkipWithError("no top face");
                return;
            }
            CPoint3d at(bases[k].x, bases[k].y, kHeight);
            at.ToLocal(cs);
            if (block->DrillHole(top, &at, kToolDiameter / 2, 0.0, 1, 0)) {
                state.SkipWithError("drilling failed");
                return;
            }
            const double ms = ThreadCpuMs() - before;
            if (k < 10) first += ms;
            if (k >= n - 10) last += ms;
        }
        result.firstCut = first;
        result.lastCut = last;
        if (!MeshAndMeasure(state, block, result)) return;
    }
    g_Results["drill/" + std::to_string(n)] = result;
}

#ifdef VEXO_BENCH_OCCT
// A block from its eight corners: the bottom four counter-clockwise seen
// from above, then the top four over them.
TopoDS_Shape OcctBlock(const gp_Pnt (&p)[8])
{
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    BRepBuilderAPI_Sewing sewing;
    for (const auto& q : quads) {
        BRepBuilderAPI_MakePolygon polygon(p[q[0]], p[q[1]], p[q[2]], p[q[3]], Standard_True);
        sewing.Add(BRepBuilderAPI_MakeFace(polygon.Wire(), Standard_True).Face());
    }
    sewing.Perform();
    TopoDS_Shape shell;
    for (TopExp_Explorer e(sewing.SewedShape(), TopAbs_SHELL); e.More(); e.Next()) shell = e.Current();
    if (shell.IsNull()) return shell;
    BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(shell));
    if (!solid.IsDone()) return TopoDS_Shape();
    TopoDS_Solid out = solid.Solid();
    BRepLib::OrientClosedSolid(out);
    return out;
}

TopoDS_Shape OcctBlock()
{
    const gp_Pnt p[8] = {{0, 0, 0},
                         {kLength, 0, 0},
                         {kLength, kWidth, 0},
                         {0, kWidth, 0},
                         {0, 0, kHeight},
                         {kLength, 0, kHeight},
                         {kLength, kWidth, kHeight},
                         {0, kWidth, kHeight}};
    return OcctBlock(p);
}

// A cylinder as a ruled loft between its two end circles.
TopoDS_Shape OcctCylinder(const CPoint3d& base, const CPoint3d& axis, double diameter, double height)
{
    BRepOffsetAPI_ThruSections loft(Standard_True, Standard_True);
    for (double t : {0.0, height}) {
        const CPoint3d c = base + axis * t;
        const gp_Circ circle(gp_Ax2(gp_Pnt(c.x, c.y, c.z), gp_Dir(axis.x, axis.y, axis.z)), diameter / 2);
        loft.AddWire(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
    }
    loft.Build();
    return loft.IsDone() ? loft.Shape() : TopoDS_Shape();
}

TopoDS_Shape OcctCylinder(const CPoint3d& base)
{
    return OcctCylinder(base, CPoint3d(0, 0, 1), kToolDiameter, kToolHeight);
}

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

// OpenCASCADE's side of a row, timed: the cut, then its mesh at the chord
// (chord deflection decides, the angular limit left loose, one thread); the
// triangles and the exact volume counted outside the timing. false (the
// benchmark skipped with the reason) when a step fails.
bool CutMeshAndMeasure(benchmark::State& state, const TopTools_ListOfShape& arguments,
                       const TopTools_ListOfShape& tools, SResult& result)
{
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    if (!cut.IsDone() || cut.HasErrors()) {
        state.SkipWithError("cut failed");
        return false;
    }
    BRepMesh_IncrementalMesh mesh(cut.Shape(), kChord, Standard_False, 1.5, Standard_False);
    if (!mesh.IsDone()) {
        state.SkipWithError("mesh failed");
        return false;
    }
    state.PauseTiming();
    result.triangles = CountTriangles(cut.Shape());
    GProp_GProps props;
    BRepGProp::VolumeProperties(cut.Shape(), props);
    result.volume = props.Mass();
    state.ResumeTiming();
    return true;
}

void BM_Occt(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    SResult result;
    for (auto _ : state) {
        state.PauseTiming();
        const TopoDS_Shape block = OcctBlock();
        TopTools_ListOfShape arguments, tools;
        arguments.Append(block);
        bool built = !block.IsNull();
        for (const CPoint3d& c : ToolBases(n)) {
            const TopoDS_Shape tool = OcctCylinder(c);
            built = built && !tool.IsNull();
            tools.Append(tool);
        }
        state.ResumeTiming();
        if (!built) {
            state.SkipWithError("shapes not built");
            return;
        }
        if (!CutMeshAndMeasure(state, arguments, tools, result)) return;
    }
    g_Results["occt/" + std::to_string(n)] = result;
    state.counters["tools"] = n;
}

gp_Pnt Turned(double x, double y, double z, int angle)
{
    const double a = angle * kPi / 180.0;
    return gp_Pnt(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a), z);
}

TopoDS_Shape OcctCentredBlock(const double (&size)[3], int angle)
{
    const double x = size[0] / 2, y = size[1] / 2, z = size[2] / 2;
    const gp_Pnt p[8] = {Turned(-x, -y, -z, angle), Turned(x, -y, -z, angle), Turned(x, y, -z, angle),
                         Turned(-x, y, -z, angle),  Turned(-x, -y, z, angle), Turned(x, -y, z, angle),
                         Turned(x, y, z, angle),    Turned(-x, y, z, angle)};
    return OcctBlock(p);
}

// The axis of the turned solid.
CPoint3d TurnedAxis(int angle)
{
    const double a = angle * kPi / 180.0;
    return CPoint3d(std::cos(a), std::sin(a), 0.0);
}

TopoDS_Shape OcctCentredCylinder(double radius, double length, int angle)
{
    const CPoint3d axis = TurnedAxis(angle);
    return OcctCylinder(axis * (-length / 2), axis, 2 * radius, length);
}

void BM_OcctCrossing(benchmark::State& state)
{
    const auto c = static_cast<Crossing>(state.range(0));
    const int angle = static_cast<int>(state.range(1));
    SResult result;
    for (auto _ : state) {
        state.PauseTiming();
        TopoDS_Shape target, tool;
        if (c == Crossing::Blocks) {
            target = OcctCentredBlock(kBlockSize, 0);
            tool = OcctCentredBlock(kBarSize, angle);
        } else {
            target = OcctCentredCylinder(kBigRadius, kLongCylinder, 0);
            tool = OcctCentredCylinder(c == Crossing::EqualCylinders ? kBigRadius : kSmallRadius, kShortCylinder,
                                       angle);
        }
        TopTools_ListOfShape arguments, tools;
        arguments.Append(target);
        tools.Append(tool);
        state.ResumeTiming();
        if (target.IsNull() || tool.IsNull()) {
            state.SkipWithError("shapes not built");
            return;
        }
        if (!CutMeshAndMeasure(state, arguments, tools, result)) return;
    }
    g_Results["occt/" + CrossingKey(c, angle)] = result;
}
#endif

void Register()
{
    auto once = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); };
    for (int n : kToolCounts) {
        once(benchmark::RegisterBenchmark(("ours/" + std::to_string(n)).c_str(), BM_Ours)->Arg(n));
#ifdef VEXO_BENCH_OCCT
        once(benchmark::RegisterBenchmark(("occt/" + std::to_string(n)).c_str(), BM_Occt)->Arg(n));
#endif
    }
    for (Crossing c : kCrossings)
        for (int angle : kAngles) {
            const std::string key = CrossingKey(c, angle);
            once(benchmark::RegisterBenchmark(("ours/" + key).c_str(), BM_OursCrossing)
                     ->Args({static_cast<int>(c), angle}));
#ifdef VEXO_BENCH_OCCT
            once(benchmark::RegisterBenchmark(("occt/" + key).c_str(), BM_OcctCrossing)
                     ->Args({static_cast<int>(c), angle}));
#endif
        }
    for (int n : kHoleCounts)
        once(benchmark::RegisterBenchmark(("drill/" + std::to_string(n)).c_str(), BM_Drill)->Arg(n));
}

class TimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && (r.aggregate_name.empty() || r.aggregate_name == "median"))
                ms[r.run_name.function_name] =
                    r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Register();
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto time = [&](const std::string& name) {
        auto it = reporter.ms.find(name);
        return it == reporter.ms.end() ? -1.0 : it->second;
    };
    std::printf("\nBlock minus n cylinders, then triangles at chord %.2f: CPU ms, triangles, volume error\n", kChord);
    std::printf("  %5s | %10s %8s %9s %9s %9s | %10s %8s %9s | %7s\n", "tools", "ours ms", "tri", "vol err",
                "1st cut", "last cut", "OCCT ms", "tri", "vol err", "OCCT/us");
    for (int n : kToolCounts) {
        const std::string k = std::to_string(n);
        const SResult ours = g_Results.count("ours/" + k) ? g_Results["ours/" + k] : SResult();
        const SResult occt = g_Results.count("occt/" + k) ? g_Results["occt/" + k] : SResult();
        const double a = time("ours/" + k), b = time("occt/" + k);
        std::printf("  %5d | %10.2f %8ld %8.3f%% %9.2f %9.2f | %10.2f %8ld %8.3f%% | %7.2f\n", n, a, ours.triangles,
                    (ours.volume / ExactVolume(n) - 1.0) * 100.0, ours.firstCut, ours.lastCut, b, occt.triangles,
                    (occt.volume / ExactVolume(n) - 1.0) * 100.0, a > 0 && b > 0 ? b / a : -1.0);
    }
    std::printf("\nCrossing solids, the second subtracted from the first, then triangles at chord %.2f\n", kChord);
    std::printf("  %-18s %5s | %10s %8s | %10s %8s | %9s | %7s\n", "solids", "angle", "ours ms", "tri", "OCCT ms", "tri",
                "vol diff", "OCCT/us");
    for (Crossing c : kCrossings)
        for (int angle : kAngles) {
            const std::string k = CrossingKey(c, angle);
            const SResult ours = g_Results.count("ours/" + k) ? g_Results["ours/" + k] : SResult();
            const SResult occt = g_Results.count("occt/" + k) ? g_Results["occt/" + k] : SResult();
            const double a = time("ours/" + k), b = time("occt/" + k);
            std::printf("  %-18s %5d | %10.2f %8ld | %10.2f %8ld | %8.4f%% | %7.2f\n", CrossingName(c), angle, a,
                        ours.triangles, b, occt.triangles,
                        occt.volume != 0.0 ? (ours.volume / occt.volume - 1.0) * 100.0 : 0.0,
                        a > 0 && b > 0 ? b / a : -1.0);
        }
    for (Crossing c : kCrossings)
        for (int angle : kAngles) {
            const std::string k = CrossingKey(c, angle);
            const double a = time("ours/" + k), b = time("occt/" + k);
            const double ratio = a > 0 && b > 0 ? b / a : 0.0;
            std::printf("GOAL crossing %s at %d deg, OCCT cut+mesh time / ours: %.2f (goal >= 1): %s\n",
                        CrossingName(c), angle, ratio, ratio >= 1.0 ? "MET" : "MISSED");
        }

    std::printf("\nThrough holes drilled one by one into the block: CPU ms, first and last 10 holes, volume error\n");
    std::printf("  %5s | %10s %10s %10s %9s\n", "holes", "ms", "first 10", "last 10", "vol err");
    for (int n : kHoleCounts) {
        const std::string k = "drill/" + std::to_string(n);
        const SResult r = g_Results.count(k) ? g_Results[k] : SResult();
        std::printf("  %5d | %10.2f %10.2f %10.2f %8.4f%%\n", n, time(k), r.firstCut, r.lastCut,
                    (r.volume / ExactVolume(n) - 1.0) * 100.0);
    }
    // A row that did not run leaves its goal missed.
    for (const char* side : {"drill", "ours"}) {
        const double a = time(std::string(side) + "/100"), b = time(std::string(side) + "/200");
        const double growth = a > 0 && b > 0 ? b / a : 1e9;
        std::printf("GOAL holes by %s, time of 200 / time of 100: %.2f (goal <= 2.20): %s\n",
                    side == std::string("drill") ? "the hole command" : "Boolean subtraction", growth,
                    growth <= 2.2 ? "MET" : "MISSED");
    }

    const int most = kToolCounts[std::size(kToolCounts) - 1];
    const std::string first = std::to_string(kToolCounts[0]), last = std::to_string(most);
    auto growth = [&](const std::string& side) {
        const double a = time(side + "/" + first), b = time(side + "/" + last);
        return a > 0 && b > 0 ? b / a : -1.0;
    };
    std::printf("\nGrowth from %s to %s tools: ours x%.0f, OCCT x%.0f\n", first.c_str(), last.c_str(), growth("ours"),
                growth("occt"));
    // A side that did not run leaves the goal missed.
    const double ours = time("ours/" + last), occt = time("occt/" + last);
    const double ratio = ours > 0 && occt > 0 ? occt / ours : 0.0;
    std::printf("GOAL block minus %d cylinders, OCCT cut+mesh time / ours: %.2f (goal >= 1): %s\n", most, ratio,
                ratio >= 1.0 ? "MET" : "MISSED");
    return 0;
}
