// Speed of the surface engine: point and first-derivative evaluation of a
// bicubic CSurface, and the adaptive sample net (CNet::Sample) of square
// grids from 10 x 10 to 200 x 200 nodes at one chord tolerance. Where
// OpenCASCADE is built in, the same surface (converted exactly into a cubic
// B-spline) is evaluated with Geom_BSplineSurface and meshed with
// BRepMesh_IncrementalMesh at the same chord tolerance, and a table of
// per-call times, triangle counts and time per triangle is printed after
// the run.
//
// Two more comparisons grow with the grid (8 to 64 nodes a side): the whole
// cell face (CSurface::BuildNet) against BRepMesh at one chord tolerance,
// and the intersection of a wavy surface with a wavy wall standing across
// it (CSurface::Intersect, one traced line; CSurface::IntersectAll, every
// line, which also searches the cell faces' crossings) against
// GeomAPI_IntSS on the same two B-spline surfaces.
#include "surfaces/intersect_trace.h"
#include "surfaces/net.h"
#include "surfaces/paramline.h"
#include "surfaces/surface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#ifdef VEXO_BENCH_OCCT
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <GeomAPI_IntSS.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#endif

namespace {

constexpr int kSamples = 4096;
// Chord tolerance of the meshing runs, in model units (node spacing 10).
constexpr double kChord = 0.05;
constexpr int kSides[] = {10, 25, 50, 100, 200};

// A wavy square grid of n x n nodes 10 apart, fitted.
std::unique_ptr<CSurface> MakeWavy(int n)
{
    auto s = std::make_unique<CSurface>();
    if (s->Create(n, n)) return nullptr;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            s->GetNodeAt(i, j)->SetPoint(CPoint3d(10.0 * i, 10.0 * j, 6.0 * std::sin(0.35 * i) * std::cos(0.3 * j)));
    if (s->Rebuild(1)) return nullptr;
    return s;
}

CSurface& Surface(int n)
{
    static std::map<int, std::unique_ptr<CSurface>> cache;
    auto& s = cache[n];
    if (!s) s = MakeWavy(n);
    return *s;
}

// Random grid positions (s, t) in [1, n] and the same points as parameters.
struct Samples {
    std::vector<double> s, t, u, v;
    explicit Samples(const CSurface& surface)
    {
        unsigned r = 12345;
        auto next = [&r] {
            r = r * 1103515245u + 12345u;
            return ((r >> 8) & 0xFFFF) / 65536.0;
        };
        for (int k = 0; k < kSamples; ++k) {
            s.push_back(1.0 + (surface.m_np - 1) * next());
            t.push_back(1.0 + (surface.m_nl - 1) * next());
            double pu, pv;
            surface.GridToParam(s.back(), t.back(), pu, pv);
            u.push_back(pu);
            v.push_back(pv);
        }
    }
};

constexpr int kEvalSide = 50;
Samples& EvalSamples()
{
    static Samples samples(Surface(kEvalSide));
    return samples;
}

void bench_surface_point(benchmark::State& state)
{
    const CSurface& surface = Surface(kEvalSide);
    Samples& f = EvalSamples();
    size_t k = 0;
    CPoint3d p;
    for (auto _ : state) {
        const size_t i = k++ & (kSamples - 1);
        surface.Evaluate(f.s[i], f.t[i], p, 1);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bench_surface_point);

void bench_surface_derivatives(benchmark::State& state)
{
    const CSurface& surface = Surface(kEvalSide);
    Samples& f = EvalSamples();
    size_t k = 0;
    CPoint3d p, ds, dt;
    for (auto _ : state) {
        const size_t i = k++ & (kSamples - 1);
        surface.EvaluateD1(f.s[i], f.t[i], p, ds, dt, 1);
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(ds);
        benchmark::DoNotOptimize(dt);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(bench_surface_derivatives);

std::map<int, long> g_OurTriangles;

void bench_net_sample(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const CSurface& surface = Surface(n);
    long triangles = 0;
    for (auto _ : state) {
        CNet net;
        if (net.Sample(surface, kChord)) {
            state.SkipWithError("sampling failed");
            return;
        }
        triangles = 2L * (net.m_np - 1) * (net.m_nl - 1);
        benchmark::DoNotOptimize(net.m_Nodes.data());
    }
    g_OurTriangles[n] = triangles;
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(bench_net_sample)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);


// ---- Whole cell faces and surface-surface intersection, growing grids ---------------

constexpr int kGrowSides[] = {8, 16, 32, 64};
// Chord tolerance of the cell-face comparison.
constexpr double kFaceChord = 0.05;

std::map<int, long> g_OurFaceTriangles;

void bench_face_build(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CSurface surface(Surface(n));
    long triangles = 0;
    for (auto _ : state) {
        if (surface.BuildNet(kFaceChord, 0)) {
            state.SkipWithError("tessellation failed");
            return;
        }
        benchmark::DoNotOptimize(surface.m_Face.m_Cells.data());
    }
    for (const CQuadCell& c : surface.m_Face.m_Cells) triangles += c.V3.P == c.V0.P ? 1 : 2;
    g_OurFaceTriangles[n] = triangles;
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(bench_face_build)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

// A wavy wall of n nodes along x and 4 lines up z, standing across the
// middle of the n x n wavy surface from one end to the other.
std::unique_ptr<CSurface> MakeWall(int n)
{
    auto s = std::make_unique<CSurface>();
    if (s->Create(n, 4)) return nullptr;
    const double middle = 10.0 * (n - 1) / 2.0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < n; ++i)
            s->GetNodeAt(i, j)->SetPoint(
                CPoint3d(10.0 * i, middle + 8.0 * std::sin(0.5 * i) + 1.5 * j, -15.0 + 10.0 * j));
    if (s->Rebuild(1)) return nullptr;
    return s;
}

CSurface& Wall(int n)
{
    static std::map<int, std::unique_ptr<CSurface>> cache;
    auto& s = cache[n];
    if (!s) s = MakeWall(n);
    return *s;
}

struct SIntersectCount {
    long lines = 0, points = 0;
    double worstGap = 0.0;    // between the two surfaces at a point
    double worstChord = 0.0;  // between a segment's middle and the curve
};
std::map<std::string, SIntersectCount> g_Crossings;

SIntersectCount CountLines(const CSurface& a, const CSurface& b, const CLineParamsList& lines)
{
    SIntersectCount c;
    for (const CLineParams* line : lines) {
        ++c.lines;
        c.points += line->GetCount();
        for (const P2_ST& p : line->m_p) {
            CPoint3d P, Q;
            a.Evaluate(p.s1, p.t1, P, 3);
            b.Evaluate(p.s2, p.t2, Q, 3);
            c.worstGap = std::max(c.worstGap, P.DistanceTo(Q));
        }
        // Each segment's middle against the curve point there (the middle
        // parameters pulled onto both surfaces).
        CLineParams middles;
        for (int k = 0; k + 1 < line->GetCount(); ++k) {
            const P2_ST& p = line->m_p[static_cast<size_t>(k)];
            const P2_ST& q = line->m_p[static_cast<size_t>(k + 1)];
            middles.m_p.push_back(
                P2_ST{(p.s1 + q.s1) / 2, (p.t1 + q.t1) / 2, (p.s2 + q.s2) / 2, (p.t2 + q.t2) / 2, 0});
        }
        PolishLine(a, b, middles);
        for (int k = 0; k + 1 < line->GetCount(); ++k) {
            CPoint3d P, Q, M;
            a.Evaluate(line->m_p[static_cast<size_t>(k)].s1, line->m_p[static_cast<size_t>(k)].t1, P, 3);
            a.Evaluate(line->m_p[static_cast<size_t>(k + 1)].s1, line->m_p[static_cast<size_t>(k + 1)].t1, Q, 3);
            a.Evaluate(middles.m_p[static_cast<size_t>(k)].s1, middles.m_p[static_cast<size_t>(k)].t1, M, 3);
            c.worstChord = std::max(c.worstChord, M.DistanceTo((P + Q) * 0.5));
        }
    }
    return c;
}

// cold: the cell faces are made again in every call, as for surfaces just
// built; warm: they are there already, as for surfaces shown or tested before.
void IntersectRun(benchmark::State& state, bool all, bool cold, double chord = 0.0)
{
    const int n = static_cast<int>(state.range(0));
    CSurface a(Surface(n)), b(Wall(n));
    CLineParamsList lines;
    for (auto _ : state) {
        if (cold) a.m_Tessellated = b.m_Tessellated = 0;
        DeleteLineParamsList(lines);
        if (all) {
            if (a.IntersectAll(b, lines)) state.SkipWithError("intersection failed");
            if (chord > 0.0)
                for (CLineParams* line : lines) RefineLine(a, b, *line, chord);
        } else {
            auto* line = new CLineParams;
            if (a.Intersect(b, *line)) state.SkipWithError("intersection failed");
            lines.push_back(line);
        }
        benchmark::DoNotOptimize(lines.data());
    }
    const SIntersectCount c = CountLines(a, b, lines);
    g_Crossings[std::string(all ? "all" : "one") + (cold ? "/cold/" : "/warm/") + (chord > 0.0 ? "fine/" : "") +
                std::to_string(n)] = c;
    state.counters["lines"] = static_cast<double>(c.lines);
    state.counters["points"] = static_cast<double>(c.points);
    DeleteLineParamsList(lines);
}

void bench_intersect_one_warm(benchmark::State& state) { IntersectRun(state, false, false); }
void bench_intersect_all_warm(benchmark::State& state) { IntersectRun(state, true, false); }
void bench_intersect_all_cold(benchmark::State& state) { IntersectRun(state, true, true); }
// Refined until every chord keeps within GeomAPI_IntSS's tolerance below.
constexpr double kIntersectChord = 1e-3;
void bench_intersect_fine_cold(benchmark::State& state) { IntersectRun(state, true, true, kIntersectChord); }
BENCHMARK(bench_intersect_one_warm)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_intersect_all_warm)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_intersect_all_cold)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_intersect_fine_cold)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

#ifdef VEXO_BENCH_OCCT
// --- the same surface in OpenCASCADE --------------------------------------------

Handle(Geom_BSplineSurface) OcctSurface(const CSurface& f)
{
    const int p = f.m_np, q = f.m_nl;
    std::vector<double> ku(2 * p + 4), kv(2 * q + 4), w(4 * p * q), cp(12 * p * q);
    NumBicubicToBSpline(p, q, &f.m_Nodes[0].x, ku.data(), kv.data(), w.data(), cp.data());
    TColgp_Array2OfPnt poles(1, 2 * p, 1, 2 * q);
    for (int j = 0; j < 2 * q; ++j)
        for (int i = 0; i < 2 * p; ++i) {
            const double* c = &cp[(j * 2 * p + i) * 3];
            poles.SetValue(i + 1, j + 1, gp_Pnt(c[0], c[1], c[2]));
        }
    TColStd_Array1OfReal uk(1, p), vk(1, q);
    TColStd_Array1OfInteger um(1, p), vm(1, q);
    for (int i = 0; i < p; ++i) {
        uk.SetValue(i + 1, f.m_Nodes[i].s);
        um.SetValue(i + 1, i == 0 || i == p - 1 ? 4 : 2);
    }
    for (int j = 0; j < q; ++j) {
        vk.SetValue(j + 1, f.m_Nodes[j * p].t);
        vm.SetValue(j + 1, j == 0 || j == q - 1 ? 4 : 2);
    }
    return new Geom_BSplineSurface(poles, uk, vk, um, vm, 3, 3);
}

// The two surfaces agree at the sample points (checked before timing).
bool SameSurface(const CSurface& ours, const Handle(Geom_BSplineSurface) & theirs, const Samples& f)
{
    for (int k = 0; k < 64; ++k) {
        CPoint3d p;
        if (ours.Evaluate(f.s[k], f.t[k], p, 1)) return false;
        const gp_Pnt q = theirs->Value(f.u[k], f.v[k]);
        if (std::fabs(q.X() - p.x) + std::fabs(q.Y() - p.y) + std::fabs(q.Z() - p.z) > 1e-8) return false;
    }
    return true;
}

void occt_surface_point(benchmark::State& state)
{
    Samples& f = EvalSamples();
    Handle(Geom_BSplineSurface) s = OcctSurface(Surface(kEvalSide));
    if (!SameSurface(Surface(kEvalSide), s, f)) state.SkipWithError("surfaces differ");
    size_t k = 0;
    gp_Pnt q;
    for (auto _ : state) {
        const size_t i = k++ & (kSamples - 1);
        s->D0(f.u[i], f.v[i], q);
        benchmark::DoNotOptimize(q);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(occt_surface_point);

void occt_surface_derivatives(benchmark::State& state)
{
    Samples& f = EvalSamples();
    Handle(Geom_BSplineSurface) s = OcctSurface(Surface(kEvalSide));
    size_t k = 0;
    gp_Pnt q;
    gp_Vec du, dv;
    for (auto _ : state) {
        const size_t i = k++ & (kSamples - 1);
        s->D1(f.u[i], f.v[i], q, du, dv);
        benchmark::DoNotOptimize(q);
        benchmark::DoNotOptimize(du);
        benchmark::DoNotOptimize(dv);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(occt_surface_derivatives);

std::map<int, long> g_OcctTriangles;

// The triangle count of the face's mesh, read from the shape's text form
// (its "Triangulations" section gives the node and triangle counts of each
// mesh): this header set lacks what the triangulation class needs.
long TriangleCount(const TopoDS_Face& face)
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

void occt_mesh(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Handle(Geom_BSplineSurface) s = OcctSurface(Surface(n));
    TopoDS_Face face = BRepBuilderAPI_MakeFace(s, Precision::Confusion());
    long triangles = 0;
    for (auto _ : state) {
        BRepTools::Clean(face);
        // Chord deflection alone decides (the angular limit is left loose),
        // one thread, as our sampling.
        BRepMesh_IncrementalMesh mesh(face, kChord, Standard_False, 1.5, Standard_False);
        benchmark::DoNotOptimize(mesh.IsDone());
    }
    triangles = TriangleCount(face);
    g_OcctTriangles[n] = triangles;
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(occt_mesh)->Arg(10)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

std::map<int, long> g_OcctFaceTriangles;

void occt_face_mesh(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Handle(Geom_BSplineSurface) s = OcctSurface(Surface(n));
    TopoDS_Face face = BRepBuilderAPI_MakeFace(s, Precision::Confusion());
    for (auto _ : state) {
        BRepTools::Clean(face);
        BRepMesh_IncrementalMesh mesh(face, kFaceChord, Standard_False, 1.5, Standard_False);
        benchmark::DoNotOptimize(mesh.IsDone());
    }
    g_OcctFaceTriangles[n] = TriangleCount(face);
    state.counters["triangles"] = static_cast<double>(g_OcctFaceTriangles[n]);
}
BENCHMARK(occt_face_mesh)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

std::map<int, SIntersectCount> g_OcctCrossings;

void occt_intersect(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Handle(Geom_BSplineSurface) a = OcctSurface(Surface(n));
    Handle(Geom_BSplineSurface) b = OcctSurface(Wall(n));
    SIntersectCount c;
    for (auto _ : state) {
        GeomAPI_IntSS inter(a, b, kIntersectChord);
        if (!inter.IsDone()) state.SkipWithError("intersection failed");
        c = SIntersectCount();
        c.lines = inter.NbLines();
        for (int k = 1; k <= inter.NbLines(); ++k) {
            Handle(Geom_BSplineCurve) curve = Handle(Geom_BSplineCurve)::DownCast(inter.Line(k));
            c.points += curve.IsNull() ? 2 : curve->NbPoles();
        }
        benchmark::DoNotOptimize(c);
    }
    g_OcctCrossings[n] = c;
    state.counters["lines"] = static_cast<double>(c.lines);
    state.counters["points"] = static_cast<double>(c.points);
}
BENCHMARK(occt_intersect)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
#endif

// Console output plus a record of each run's time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the median stands for the benchmark.
        for (const Run& r : runs)
            if (!r.error_occurred && (r.aggregate_name.empty() || r.aggregate_name == "median"))
                ns[r.run_name.str()] = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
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
        auto it = reporter.ns.find(name);
        return it == reporter.ns.end() ? -1.0 : it->second;
    };
#ifdef VEXO_BENCH_OCCT
    std::printf("\nPer-call CPU time against OpenCASCADE (the same bicubic surface, %d x %d nodes):\n", kEvalSide,
                kEvalSide);
    const char* pairs[][2] = {{"bench_surface_point", "occt_surface_point"},
                              {"bench_surface_derivatives", "occt_surface_derivatives"}};
    for (auto& p : pairs) {
        const double a = find(p[0]), b = find(p[1]);
        if (a > 0 && b > 0)
            std::printf("  %-28s %8.1f ns   OCCT %8.1f ns   ours %.2fx faster\n", p[0], a, b, b / a);
    }
    std::printf("\nMeshing at chord %.3f: time (ms), triangles, ns per triangle\n", kChord);
    std::printf("  %7s | %10s %10s %8s | %10s %10s %8s\n", "grid", "ours ms", "triangles", "ns/tri", "OCCT ms",
                "triangles", "ns/tri");
    for (int n : kSides) {
        const double a = find("bench_net_sample/" + std::to_string(n)) / 1e6;
        const double b = find("occt_mesh/" + std::to_string(n)) / 1e6;
        const long ta = g_OurTriangles[n], tb = g_OcctTriangles[n];
        std::printf("  %3dx%-3d | %10.2f %10ld %8.0f | %10.2f %10ld %8.0f\n", n, n, a, ta, ta ? a * 1e6 / ta : 0.0, b,
                    tb, tb ? b * 1e6 / tb : 0.0);
    }

    std::printf("\nWhole cell face at chord %.3f against BRepMesh (n x n nodes; OCCT: the exact 2n x 2n pole "
                "B-spline):\n", kFaceChord);
    std::printf("  %7s | %10s %10s | %10s %10s\n", "grid", "ours ms", "triangles", "OCCT ms", "triangles");
    for (int n : kGrowSides)
        std::printf("  %3dx%-3d | %10.3f %10ld | %10.3f %10ld\n", n, n,
                    find("bench_face_build/" + std::to_string(n)) / 1e6, g_OurFaceTriangles[n],
                    find("occt_face_mesh/" + std::to_string(n)) / 1e6, g_OcctFaceTriangles[n]);
    std::printf("\nIntersection of the wavy surface with the wall across it (ms; lines/points; worst gap "
                "between the two surfaces at our points; worst chord error of our segments):\n");
    std::printf("  %7s | %28s | %28s | %28s | %28s | %18s\n", "grid", "ours, one line (warm)", "ours, all (warm)",
                "ours, all (cold)", "ours, all, chord 1e-3 (cold)", "GeomAPI_IntSS");
    for (int n : kGrowSides) {
        const std::string k = std::to_string(n);
        auto cell = [&](const char* bench, const char* key) {
            const SIntersectCount& c = g_Crossings[std::string(key) + k];
            std::printf(" %8.3f %3ld/%-4ld %5.0e %5.0e |", find(std::string(bench) + k) / 1e6, c.lines, c.points,
                        c.worstGap, c.worstChord);
        };
        std::printf("  %3dx%-3d |", n, n);
        cell("bench_intersect_one_warm/", "one/warm/");
        cell("bench_intersect_all_warm/", "all/warm/");
        cell("bench_intersect_all_cold/", "all/cold/");
        cell("bench_intersect_fine_cold/", "all/cold/fine/");
        const SIntersectCount& o = g_OcctCrossings[n];
        std::printf(" %8.3f %3ld/%-4ld\n", find("occt_intersect/" + k) / 1e6, o.lines, o.points);
    }
#else
    for (int n : kSides)
        std::printf("  %3dx%-3d sample net: %10.2f ms, %ld triangles\n", n, n,
                    find("bench_net_sample/" + std::to_string(n)) / 1e6, g_OurTriangles[n]);
    std::printf("\nOpenCASCADE not built in: no comparison.\n");
#endif
    benchmark::Shutdown();
    return 0;
}
