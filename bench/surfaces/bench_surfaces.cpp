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
// GeomAPI_IntSS on the same two B-spline surfaces, ours refined to its
// tolerance (RefineLine) and both checked for it.
//
// The fair tessellation rows set our cell face (what the view draws) beside
// BRepMesh with both meshes measured against the exact surface and each
// meshed at the tolerance that gives the same measured deviation.
#include "surfaces/intersect_trace.h"
#include "surfaces/net.h"
#include "surfaces/paramline.h"
#include "surfaces/surface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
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
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <gp_Pnt2d.hxx>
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
        // The nets sampled before are kept for reuse; timing a net found
        // again would measure a lookup, not the sampling.
        state.PauseTiming();
        CNet::ForgetSampledNets();
        state.ResumeTiming();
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

// Chord tolerance of the cell-face comparison.
constexpr double kFaceChord = 0.05;

std::map<int, long> g_OurFaceTriangles;

void bench_face_build(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CSurface surface(Surface(n));
    long triangles = 0;
    for (auto _ : state) {
        // Sampled afresh each time, not taken from the nets kept.
        state.PauseTiming();
        CNet::ForgetSampledNets();
        state.ResumeTiming();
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
#ifndef VEXO_BENCH_OCCT
BENCHMARK(bench_intersect_fine_cold)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
#endif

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
    // How far OpenCASCADE's curves stray from the two surfaces: each curve
    // sampled at 200 parameters, every point projected onto both.
    {
        GeomAPI_IntSS inter(a, b, kIntersectChord);
        for (int k = 1; inter.IsDone() && k <= inter.NbLines(); ++k) {
            const Handle(Geom_Curve) curve = inter.Line(k);
            const double f = curve->FirstParameter(), l = curve->LastParameter();
            for (int i = 0; i <= 200; ++i) {
                const gp_Pnt p = curve->Value(f + (l - f) * i / 200.0);
                for (const Handle(Geom_BSplineSurface)& s : {a, b}) {
                    GeomAPI_ProjectPointOnSurf on(p, s);
                    if (on.NbPoints() > 0) c.worstGap = std::max(c.worstGap, on.LowerDistance());
                }
            }
        }
    }
    g_OcctCrossings[n] = c;
    state.counters["lines"] = static_cast<double>(c.lines);
    state.counters["points"] = static_cast<double>(c.points);
}
// Ours refined to the same tolerance and theirs in turn at each size.
BENCHMARK(bench_intersect_fine_cold)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(occt_intersect)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_intersect_fine_cold)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(occt_intersect)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_intersect_fine_cold)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(occt_intersect)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_intersect_fine_cold)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(occt_intersect)->Arg(64)->Unit(benchmark::kMillisecond);

// ---- Tessellation at the same measured deviation ------------------------------------
//
// Both meshes are judged by one measure, taken on the exact B-spline: every
// triangle is sampled at its edges and inside (barycentric steps of a
// quarter) and each sample is pulled onto the surface by Gauss-Newton from
// the parameters the triangle's corners give it; the largest distance is the
// mesh's deviation. Each side is then meshed at the largest nominal
// tolerance (found in steps of 2^(1/4) down from eight times the target,
// then by halving the last step four times) whose mesh keeps within the
// target, and timed there.

struct STriMesh {
    std::vector<gp_Pnt> p;
    std::vector<gp_Pnt2d> uv;  // knot parameters
    std::vector<std::array<int, 3>> tri;
};

double WorstDeviation(const Handle(Geom_BSplineSurface) & s, const STriMesh& m)
{
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    double worst = 0.0;
    constexpr int kSteps = 4;
    for (const auto& t : m.tri)
        for (int a = 0; a <= kSteps; ++a)
            for (int b = 0; a + b <= kSteps; ++b) {
                const int c = kSteps - a - b;
                if (a == kSteps || b == kSteps || c == kSteps) continue;  // the corners lie on the surface
                const double wa = double(a) / kSteps, wb = double(b) / kSteps, wc = double(c) / kSteps;
                const gp_Pnt& A = m.p[size_t(t[0])];
                const gp_Pnt& B = m.p[size_t(t[1])];
                const gp_Pnt& C = m.p[size_t(t[2])];
                const gp_Pnt q(wa * A.X() + wb * B.X() + wc * C.X(), wa * A.Y() + wb * B.Y() + wc * C.Y(),
                               wa * A.Z() + wb * B.Z() + wc * C.Z());
                double u = wa * m.uv[size_t(t[0])].X() + wb * m.uv[size_t(t[1])].X() + wc * m.uv[size_t(t[2])].X();
                double v = wa * m.uv[size_t(t[0])].Y() + wb * m.uv[size_t(t[1])].Y() + wc * m.uv[size_t(t[2])].Y();
                gp_Pnt S;
                gp_Vec Su, Sv;
                for (int it = 0; it < 8; ++it) {
                    s->D1(u, v, S, Su, Sv);
                    const gp_Vec r(q, S);
                    const double a11 = Su.Dot(Su), a12 = Su.Dot(Sv), a22 = Sv.Dot(Sv);
                    const double b1 = -Su.Dot(r), b2 = -Sv.Dot(r);
                    const double det = a11 * a22 - a12 * a12;
                    if (!(std::fabs(det) > 1e-300)) break;
                    const double du = (b1 * a22 - b2 * a12) / det, dv = (a11 * b2 - a12 * b1) / det;
                    u = std::clamp(u + du, u0, u1);
                    v = std::clamp(v + dv, v0, v1);
                    if (std::fabs(du) + std::fabs(dv) < 1e-12) break;
                }
                worst = std::max(worst, q.Distance(s->Value(u, v)));
            }
    return worst;
}

// OpenCASCADE's mesh of the face, read from the shape's text form (the
// header set lacks what its triangulation class needs). The form gives the
// node and triangle counts, then the points, the parameters (when kept),
// the normals (when kept) and the triangles by node; the reading is checked
// by the counts and by Euler's formula for a disc (nodes - edges +
// triangles = 1), which a misread list would break. Empty when it fails.
std::string ReadOcctMesh(const TopoDS_Face& face, STriMesh& m)
{
    m = STriMesh();
    std::ostringstream text;
    BRepTools::Write(face, text);
    std::istringstream in(text.str());
    std::string word;
    while (in >> word && word != "Triangulations") {
    }
    long count = 0;
    if (!(in >> count) || count != 1) return "not one triangulation";
    std::string header;
    std::getline(in, header);
    std::getline(in, header);
    std::istringstream h(header);
    std::vector<double> fields;
    for (double x; h >> x;) fields.push_back(x);
    // nodes, triangles, parameters kept, [normals kept,] deflection
    if (fields.size() < 4) return "bad header";
    const long nodes = long(fields[0]), triangles = long(fields[1]);
    const bool hasUV = fields[2] != 0.0, hasNormals = fields.size() >= 5 && fields[3] != 0.0;
    if (!hasUV) return "no parameters";
    m.p.resize(size_t(nodes));
    m.uv.resize(size_t(nodes));
    for (gp_Pnt& p : m.p) {
        double x, y, z;
        in >> x >> y >> z;
        p.SetCoord(x, y, z);
    }
    for (gp_Pnt2d& p : m.uv) {
        double x, y;
        in >> x >> y;
        p.SetCoord(x, y);
    }
    if (hasNormals)
        for (long k = 0; k < 3 * nodes; ++k) {
            double x;
            in >> x;
        }
    m.tri.resize(size_t(triangles));
    std::map<std::pair<int, int>, int> edges;
    for (auto& t : m.tri) {
        in >> t[0] >> t[1] >> t[2];
        for (int& i : t) {
            if (i < 1 || i > nodes) return "triangle names no node";
            --i;
        }
        for (int e = 0; e < 3; ++e) {
            const int a = t[size_t(e)], b = t[size_t((e + 1) % 3)];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    if (!in) return "text ends early";
    if (nodes - long(edges.size()) + triangles != 1) return "not a disc (Euler's formula fails)";
    for (const auto& [e, uses] : edges)
        if (uses > 2) return "an edge of three triangles";
    return "";
}

// Our cell face as the view draws it: each quadrilateral cell as two
// triangles (one for a cell whose last corner is its first), corners at
// their grid coordinates turned into knot parameters. The view hands the
// cells to OpenGL as quadrilaterals, which may divide them along either
// diagonal: with bothDiagonals the mesh holds the two triangles of each
// division, for measuring the deviation (the count is of one division).
void OurMesh(const CSurface& s, STriMesh& m, bool bothDiagonals = false)
{
    m = STriMesh();
    for (const CQuadCell& c : s.m_Face.m_Cells) {
        const int first = int(m.p.size());
        const int corners = c.V3.P == c.V0.P ? 3 : 4;
        for (int k = 0; k < corners; ++k) {
            const CQuadVertex& v = c.GetVertex(k);
            double u, w;
            s.GridToParam(v.s, v.t, u, w);
            m.p.emplace_back(v.P.x, v.P.y, v.P.z);
            m.uv.emplace_back(u, w);
        }
        m.tri.push_back({first, first + 1, first + 2});
        if (corners == 4) m.tri.push_back({first, first + 2, first + 3});
        if (corners == 4 && bothDiagonals) {
            m.tri.push_back({first, first + 1, first + 3});
            m.tri.push_back({first + 1, first + 2, first + 3});
        }
    }
}

struct SFairMesh {
    double tolerance = 0.0, deviation = 0.0;
    long triangles = 0;
    std::string problem;
};
constexpr double kTargetDeviation = 0.05;
std::map<std::pair<int, bool>, SFairMesh> g_Fair;

int OurFaceBuild(CSurface& s, double tolerance)
{
    return s.BuildNet(tolerance, 0);
}

const SFairMesh& Calibrate(int n, bool ours)
{
    auto found = g_Fair.find({n, ours});
    if (found != g_Fair.end()) return found->second;
    SFairMesh& r = g_Fair[{n, ours}];
    Handle(Geom_BSplineSurface) exact = OcctSurface(Surface(n));
    CSurface surface(Surface(n));
    TopoDS_Face face = BRepBuilderAPI_MakeFace(exact, Precision::Confusion());
    long count = 0;
    auto measure = [&](double tolerance, STriMesh& m) -> std::string {
        if (ours) {
            if (OurFaceBuild(surface, tolerance)) return "tessellation failed";
            OurMesh(surface, m);
            count = long(m.tri.size());
            OurMesh(surface, m, true);
            return "";
        }
        BRepTools::Clean(face);
        BRepMesh_IncrementalMesh mesh(face, tolerance, Standard_False, 1.5, Standard_False);
        const std::string problem = ReadOcctMesh(face, m);
        count = long(m.tri.size());
        return problem;
    };
    // Down from eight times the target in steps of 2^(1/4) to the first
    // tolerance within it, then halving the step between that and the one
    // above it four times.
    double fail = 0.0;
    for (int k = 12; k >= -16; --k) {
        const double tolerance = kTargetDeviation * std::pow(2.0, k / 4.0);
        STriMesh m;
        r.problem = measure(tolerance, m);
        if (!r.problem.empty()) return r;
        const double d = WorstDeviation(exact, m);
        if (d <= kTargetDeviation) {
            r.tolerance = tolerance;
            r.deviation = d;
            r.triangles = count;
            for (int half = 0; half < 4 && fail > 0.0; ++half) {
                const double mid = std::sqrt(r.tolerance * fail);
                r.problem = measure(mid, m);
                if (!r.problem.empty()) return r;
                const double dm = WorstDeviation(exact, m);
                if (dm <= kTargetDeviation) {
                    r.tolerance = mid;
                    r.deviation = dm;
                    r.triangles = count;
                } else {
                    fail = mid;
                }
            }
            return r;
        }
        fail = tolerance;
    }
    r.problem = "never within the target";
    return r;
}

void fair_mesh_ours(benchmark::State& state)
{
    const int n = int(state.range(0));
    const SFairMesh& f = Calibrate(n, true);
    if (!f.problem.empty()) {
        state.SkipWithError(f.problem.c_str());
        return;
    }
    CSurface surface(Surface(n));
    for (auto _ : state) {
        // Sampled afresh each time, not taken from the nets kept.
        state.PauseTiming();
        CNet::ForgetSampledNets();
        state.ResumeTiming();
        if (OurFaceBuild(surface, f.tolerance)) state.SkipWithError("tessellation failed");
        benchmark::DoNotOptimize(surface.m_Face.m_Cells.data());
    }
    state.counters["triangles"] = double(f.triangles);
}

void fair_mesh_occt(benchmark::State& state)
{
    const int n = int(state.range(0));
    const SFairMesh& f = Calibrate(n, false);
    if (!f.problem.empty()) {
        state.SkipWithError(f.problem.c_str());
        return;
    }
    TopoDS_Face face = BRepBuilderAPI_MakeFace(OcctSurface(Surface(n)), Precision::Confusion());
    for (auto _ : state) {
        BRepTools::Clean(face);
        BRepMesh_IncrementalMesh mesh(face, f.tolerance, Standard_False, 1.5, Standard_False);
        benchmark::DoNotOptimize(mesh.IsDone());
    }
    state.counters["triangles"] = double(f.triangles);
}
// The two sides in turn at each size.
BENCHMARK(fair_mesh_ours)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(fair_mesh_occt)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(fair_mesh_ours)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(fair_mesh_occt)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(fair_mesh_ours)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(fair_mesh_occt)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(fair_mesh_ours)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(fair_mesh_occt)->Arg(64)->Unit(benchmark::kMillisecond);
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

// The machine is shared: the load average goes beside the figures.
void PrintLoad(const char* when)
{
    double load[3] = {0, 0, 0};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3) load[0] = load[1] = load[2] = -1;
        std::fclose(f);
    }
    std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    PrintLoad("at the start");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto find = [&](const std::string& name) {
        auto it = reporter.ns.find(name);
        return it == reporter.ns.end() ? -1.0 : it->second;
    };
    PrintLoad("at the end");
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
        std::printf(" %8.3f %3ld/%-4ld %5.0e\n", find("occt_intersect/" + k) / 1e6, o.lines, o.points, o.worstGap);
    }
    std::printf("  (GeomAPI_IntSS: ms, lines/points (poles), worst distance of its curves from either surface)\n");
    for (int n : kGrowSides) {
        const std::string k = std::to_string(n);
        const double ours = find("bench_intersect_fine_cold/" + k), theirs = find("occt_intersect/" + k);
        const auto found = g_Crossings.find("all/cold/fine/" + k);
        if (ours <= 0 || theirs <= 0 || found == g_Crossings.end()) continue;
        const SIntersectCount& c = found->second;
        const bool reached = c.lines > 0 && c.worstChord <= kIntersectChord && c.worstGap <= kIntersectChord;
        std::printf("GOAL surface intersection at 0.001, %dx%d: our worst chord %.1e and gap %.0e (goal <= 1e-3), "
                    "OCCT time / ours %.1f (goal >= 1): %s\n",
                    n, n, c.worstChord, c.worstGap, theirs / ours, reached && theirs >= ours ? "MET" : "MISSED");
    }

    std::printf("\nTessellation at the same measured deviation (at most %.3f on the exact surface, measured on both "
                "meshes; nominal tolerance, measured deviation, triangles, CPU ms):\n", kTargetDeviation);
    std::printf("  %7s | %8s %8s %9s %9s | %8s %8s %9s %9s | %9s %9s\n", "grid", "ours tol", "dev", "triangles",
                "ms", "OCCT tol", "dev", "triangles", "ms", "OCCT/ours", "tri ratio");
    for (int n : kGrowSides) {
        const std::string k = std::to_string(n);
        const auto o = g_Fair.find({n, true}), t = g_Fair.find({n, false});
        if (o == g_Fair.end() || t == g_Fair.end()) continue;
        const double a = find("fair_mesh_ours/" + k) / 1e6, b = find("fair_mesh_occt/" + k) / 1e6;
        if (!o->second.problem.empty() || !t->second.problem.empty() || a <= 0 || b <= 0) {
            std::printf("  %3dx%-3d | ours: %s; OCCT: %s\n", n, n, o->second.problem.c_str(), t->second.problem.c_str());
            std::printf("GOAL tessellation at the same measured deviation, %dx%d: not measured: MISSED\n", n, n);
            continue;
        }
        const double speed = b / a, ratio = double(o->second.triangles) / double(t->second.triangles);
        std::printf("  %3dx%-3d | %8.4f %8.4f %9ld %9.3f | %8.4f %8.4f %9ld %9.3f | %8.1fx %9.2f\n", n, n,
                    o->second.tolerance, o->second.deviation, o->second.triangles, a, t->second.tolerance,
                    t->second.deviation, t->second.triangles, b, speed, ratio);
        std::printf("GOAL tessellation at the same measured deviation, %dx%d: OCCT time / ours %.1f (goal >= 1), "
                    "triangles ours / OCCT %.2f (goal <= 1.20): %s\n",
                    n, n, speed, ratio, speed >= 1.0 && ratio <= 1.2 ? "MET" : "MISSED");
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
