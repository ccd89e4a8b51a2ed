// Time of one re-solve of a sketch while one of its nodes is dragged.
//
// The figure is the same on every side: a closed chain of N axis-parallel
// segments, a staircase of N - 2 steps closed by one horizontal and one
// vertical segment back to the start:
//
//     (0,m) <-------------------- (m,m)
//       |                       __|
//       |                    __|
//       |                 __|
//     (0,0) -> (1,0)      ...          m = (N - 2) / 2
//
// Every segment keeps its direction (horizontal or vertical). The steps
// after the first keep their lengths; the first and the two closing segments
// are free. The start node is dragged: every re-solve moves it a little, and
// the rest of the chain follows. The first segment's far end keeps its x
// (that is what our solver does with a free first segment, and pinning it in
// the library as well gives both the same, fully determined answer).
//
// Ours is CLinkSketch::Solve with horizontal and vertical segments, constant-x
// and constant-y constraints on the dragged node and length constraints on the
// steps. The library (in the comparison build) gets the same points as 2D
// points in one workplane, a line per segment with horizontal and vertical
// constraints, point-to-point distances for the lengths and the dragged node
// as a constant.
#include "curves/segments/linkline.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "curves/segments/linkline_hv.h"
#include "geometry/line2p.h"
#include "sketch/constraint.h"
#include "sketch/linksketch.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#ifdef VEXO_BENCH_SLVS
#include <slvs.h>
#endif

namespace {

// ---- The figure ---------------------------------------------------------------------

// The chain's nodes in order; node i is the start of segment i.
std::vector<CPoint3d> StaircaseNodes(int n)
{
    const int m = (n - 2) / 2;
    std::vector<CPoint3d> nodes;
    nodes.reserve(static_cast<size_t>(n));
    for (int k = 0; k < m; ++k) {
        nodes.emplace_back(k, k, 0.0);      // start of a horizontal step
        nodes.emplace_back(k + 1, k, 0.0);  // start of a vertical step
    }
    nodes.emplace_back(m, m, 0.0);    // the closing horizontal segment
    nodes.emplace_back(0.0, m, 0.0);  // the closing vertical segment
    return nodes;
}

bool IsHorizontal(int segment) { return segment % 2 == 0; }
// The steps after the first keep their lengths; the closing pair is free.
bool KeepsLength(int segment, int n) { return segment >= 1 && segment <= n - 3; }

// Where the dragged node goes at re-solve k: a small circle around its place.
CPoint3d DragTarget(long k)
{
    const double a = 0.37 * static_cast<double>(k % 1000);
    return CPoint3d(0.05 * std::cos(a), 0.05 * std::sin(a), 0.0);
}

// ---- Our side -----------------------------------------------------------------------------

// The constraints below find their segment as the sketch's own kinds do,
// through the sketch figure in the active document, or, for a sketch
// outside any document, in the sketch they were given.
class ChainConstraint : public CConstraint {
public:
    void SetSketch(CLinkSketch* sketch) { m_Sketch = sketch; }

protected:
    CLinkLine* Link() const { return m_Sketch ? m_Sketch->GetLinkById(m_Prim.SubIndex) : GetElement(); }

private:
    CLinkSketch* m_Sketch = nullptr;
};

// A node of a segment held on a constant x (kind 1) or y (kind 2); the value
// is what a drag changes.
class AxisValueConstraint : public ChainConstraint {
public:
    AxisValueConstraint(short kind, const CLinkLine* link, int node, double value) : m_Value(value)
    {
        m_Kind = kind;
        m_Prim.SubIndex = link->m_id;
        m_Prim.Index = node;
    }
    double m_Value;

    int GetLocusLine(LINE_2P& out, const CSystemCoord*) override
    {
        if (m_Kind == CONSTR_X_CONST) return out.Set(CPoint3d(m_Value, -1.0, 0.0), CPoint3d(m_Value, 1.0, 0.0));
        return out.Set(CPoint3d(-1.0, m_Value, 0.0), CPoint3d(1.0, m_Value, 0.0));
    }
    int Enforce(const CSystemCoord*) override
    {
        CLinkLine* link = Link();
        if (!link) return 1;
        CPoint3d p = link->PointXYZ(m_Prim.Index);
        (m_Kind == CONSTR_X_CONST ? p.x : p.y) = m_Value;
        Updated = 1;
        return link->SetPoint(m_Prim.Index, p, 1);
    }
    int Check(const CSystemCoord*) override
    {
        const CLinkLine* link = Link();
        if (!link) return 1;
        const CPoint3d p = link->PointXYZ(m_Prim.Index);
        return std::fabs((m_Kind == CONSTR_X_CONST ? p.x : p.y) - m_Value) < 1e-9 ? 0 : 2;
    }
};

// A segment's length: its end moves along its direction.
class SegmentLengthConstraint : public ChainConstraint {
public:
    SegmentLengthConstraint(const CLinkLine* link, double length) : m_Length(length)
    {
        m_Kind = CONSTR_LENGTH_CONST;
        m_Prim.SubIndex = link->m_id;
        m_Prim.Index = 1;
    }
    int GetTargetValue(double& value) override
    {
        value = m_Length;
        return 0;
    }
    int Enforce(const CSystemCoord*) override
    {
        CLinkLine* link = Link();
        if (!link) return 1;
        const CPoint3d a = link->PointXYZ(0), b = link->PointXYZ(1);
        const double d = a.DistanceTo(b);
        if (d < 1e-12) return 1;
        Updated = 1;
        return link->SetPoint(1, a + (b - a) * (m_Length / d), 1);
    }
    int Check(const CSystemCoord*) override
    {
        const CLinkLine* link = Link();
        if (!link) return 1;
        return std::fabs(link->PointXYZ(0).DistanceTo(link->PointXYZ(1)) - m_Length) < 1e-9 ? 0 : 2;
    }

private:
    double m_Length;
};

// A sketch that is a figure of a document.
class SketchFigure : public CFigure, public CLinkSketch {
public:
    CFigure* GetOwnerFigure() override { return this; }
    int GetPoint(const CSelectPrim* prim, CPoint3d& out) override { return prim ? GetPointOfRef(*prim, out) : 1; }
    BOOL IsEmpty() override { return m_Links.empty(); }
};

CVexoDoc* g_ActiveDocument = nullptr;

struct OurChain {
    std::unique_ptr<CVexoDoc> doc;         // only for a sketch in a document
    std::unique_ptr<CLinkSketch> outside;  // only for a sketch outside any
    CLinkSketch* sketch = nullptr;
    SketchFigure* figure = nullptr;
    AxisValueConstraint* dragX = nullptr;
    AxisValueConstraint* dragY = nullptr;

    explicit OurChain(int n, bool inDocument = false)
    {
        if (inDocument) {
            doc = std::make_unique<CVexoDoc>();
            doc->OnNewDocument();
            g_ActiveDocument = doc.get();
            SetActiveDocumentProvider([] { return g_ActiveDocument; });
            figure = new SketchFigure;
            sketch = figure;
        } else {
            outside = std::make_unique<CLinkSketch>();
            sketch = outside.get();
        }
        const std::vector<CPoint3d> nodes = StaircaseNodes(n);
        for (int i = 0; i < n; ++i) {
            const CPoint3d& a = nodes[static_cast<size_t>(i)];
            const CPoint3d& b = nodes[static_cast<size_t>((i + 1) % n)];
            if (IsHorizontal(i))
                sketch->AddLink(new CLinkLineHor(a, b));
            else
                sketch->AddLink(new CLinkLineVert(a, b));
        }
        sketch->m_Closed = true;
        if (figure) doc->AddFigure(figure);
        auto add = [&](ChainConstraint* c) {
            if (figure)
                c->SetFigure(figure);
            else
                c->SetSketch(sketch);
            sketch->AddConstraint(c);
        };
        dragX = new AxisValueConstraint(CONSTR_X_CONST, sketch->GetLink(0), 0, 0.0);
        dragY = new AxisValueConstraint(CONSTR_Y_CONST, sketch->GetLink(0), 0, 0.0);
        add(dragX);
        add(dragY);
        for (int i = 0; i < n; ++i)
            if (KeepsLength(i, n)) add(new SegmentLengthConstraint(sketch->GetLink(i), 1.0));
    }
    ~OurChain()
    {
        if (!doc) return;
        SetActiveDocumentProvider(nullptr);
        g_ActiveDocument = nullptr;
    }

    int Drag(const CPoint3d& to)
    {
        dragX->m_Value = to.x;
        dragY->m_Value = to.y;
        return sketch->Solve(nullptr);
    }

    std::vector<CPoint3d> Nodes() const
    {
        std::vector<CPoint3d> out;
        for (int i = 0; i < sketch->GetLinkCount(); ++i) out.push_back(sketch->GetLink(i)->PointXYZ(0));
        return out;
    }
};

// ---- The library's side ---------------------------------------------------------------------

#ifdef VEXO_BENCH_SLVS

// Groups: 1 holds the workplane and everything held constant, 2 is solved.
constexpr Slvs_hGroup kFixed = 1;
constexpr Slvs_hGroup kSolved = 2;

struct LibraryChain {
    std::vector<Slvs_Param> params;
    std::vector<Slvs_Entity> entities;
    std::vector<Slvs_Constraint> constraints;
    std::vector<Slvs_hConstraint> failed;
    Slvs_System sys{};
    int n = 0;
    size_t dragU = 0, dragV = 0;  // indexes of the dragged node's parameters

    explicit LibraryChain(int count) : n(count)
    {
        const std::vector<CPoint3d> nodes = StaircaseNodes(n);
        params.reserve(static_cast<size_t>(2 * n + 8));
        auto param = [&](Slvs_hGroup g, double v) {
            const Slvs_hParam h = static_cast<Slvs_hParam>(params.size() + 1);
            params.push_back(Slvs_MakeParam(h, g, v));
            return h;
        };
        // The workplane: the xy plane through the origin.
        const Slvs_hParam o0 = param(kFixed, 0), o1 = param(kFixed, 0), o2 = param(kFixed, 0);
        entities.push_back(Slvs_MakePoint3d(1, kFixed, o0, o1, o2));
        double qw, qx, qy, qz;
        Slvs_MakeQuaternion(1, 0, 0, 0, 1, 0, &qw, &qx, &qy, &qz);
        const Slvs_hParam q0 = param(kFixed, qw), q1 = param(kFixed, qx), q2 = param(kFixed, qy),
                          q3 = param(kFixed, qz);
        entities.push_back(Slvs_MakeNormal3d(2, kFixed, q0, q1, q2, q3));
        entities.push_back(Slvs_MakeWorkplane(3, kFixed, 1, 2));
        const Slvs_hEntity plane = 3;

        // Node i is entity 100 + i; segment i is entity 100 + n + i.
        for (int i = 0; i < n; ++i) {
            const CPoint3d& p = nodes[static_cast<size_t>(i)];
            // The dragged node is constant; so is the x of the first segment's end.
            const Slvs_hGroup gu = (i == 0 || i == 1) ? kFixed : kSolved;
            const Slvs_hGroup gv = i == 0 ? kFixed : kSolved;
            if (i == 0) dragU = params.size();
            const Slvs_hParam u = param(gu, p.x);
            if (i == 0) dragV = params.size();
            const Slvs_hParam v = param(gv, p.y);
            entities.push_back(Slvs_MakePoint2d(static_cast<Slvs_hEntity>(100 + i), kSolved, plane, u, v));
        }
        for (int i = 0; i < n; ++i)
            entities.push_back(Slvs_MakeLineSegment(static_cast<Slvs_hEntity>(100 + n + i), kSolved, plane,
                                                    static_cast<Slvs_hEntity>(100 + i),
                                                    static_cast<Slvs_hEntity>(100 + (i + 1) % n)));
        Slvs_hConstraint hc = 1;
        for (int i = 0; i < n; ++i) {
            const Slvs_hEntity line = static_cast<Slvs_hEntity>(100 + n + i);
            constraints.push_back(Slvs_MakeConstraint(hc++, kSolved,
                                                      IsHorizontal(i) ? SLVS_C_HORIZONTAL : SLVS_C_VERTICAL, plane,
                                                      0.0, 0, 0, line, 0));
            if (KeepsLength(i, n))
                constraints.push_back(Slvs_MakeConstraint(hc++, kSolved, SLVS_C_PT_PT_DISTANCE, plane, 1.0,
                                                          static_cast<Slvs_hEntity>(100 + i),
                                                          static_cast<Slvs_hEntity>(100 + (i + 1) % n), 0, 0));
        }
        failed.resize(constraints.size());
        sys.param = params.data();
        sys.params = static_cast<int>(params.size());
        sys.entity = entities.data();
        sys.entities = static_cast<int>(entities.size());
        sys.constraint = constraints.data();
        sys.constraints = static_cast<int>(constraints.size());
        sys.failed = failed.data();
        sys.faileds = static_cast<int>(failed.size());
        sys.calculateFaileds = 0;
    }

    int Drag(const CPoint3d& to)
    {
        params[dragU].val = to.x;
        params[dragV].val = to.y;
        Slvs_Solve(&sys, kSolved);
        return sys.result;
    }

    std::vector<CPoint3d> Nodes() const
    {
        std::vector<CPoint3d> out;
        // The nodes' parameters follow the workplane's seven, two per node.
        for (int i = 0; i < n; ++i)
            out.emplace_back(params[static_cast<size_t>(7 + 2 * i)].val, params[static_cast<size_t>(8 + 2 * i)].val,
                             0.0);
        return out;
    }
};

#endif

// ---- Benchmarks -------------------------------------------------------------------------------

template <class Chain>
void RunDrags(benchmark::State& state, const char* side)
{
    const int n = static_cast<int>(state.range(0));
    Chain chain(n);
    long k = 0;
    int failures = 0;
    for (auto _ : state) failures += chain.Drag(DragTarget(++k)) != 0;
    state.counters["N"] = n;
    state.counters["failed"] = failures;
    state.SetLabel(side);
    state.SetComplexityN(n);
}

void BM_SketchDrag_Ours(benchmark::State& state) { RunDrags<OurChain>(state, "ours"); }

// The same sketch as a figure of a document: every constraint finds its
// sketch and segment through the document, as in the program.
struct OurChainInDocument : OurChain {
    explicit OurChainInDocument(int n) : OurChain(n, true) {}
};
void BM_SketchDrag_OursInDocument(benchmark::State& state)
{
    RunDrags<OurChainInDocument>(state, "ours in a document");
}
BENCHMARK(BM_SketchDrag_OursInDocument)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_SketchDrag_Ours)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

#ifdef VEXO_BENCH_SLVS
void BM_SketchDrag_Library(benchmark::State& state) { RunDrags<LibraryChain>(state, "library"); }
BENCHMARK(BM_SketchDrag_Library)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();
#endif

// Keeps the CPU time per re-solve of every plain run (no aggregates) by
// side and N, for the table printed at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::pair<std::string, int>, double> us;  // (side, N) -> microseconds

    // Colours only on a terminal, as the library's own reporter does.
    TableReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0 || r.run_type != Run::RT_Iteration) continue;
            const auto n = r.counters.find("N");
            if (n == r.counters.end()) continue;
            const double t = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e6;
            const auto key = std::make_pair(r.report_label, static_cast<int>(n->second.value));
            // Of repetitions, the fastest counts.
            const auto old = us.find(key);
            if (old == us.end() || t < old->second) us[key] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

// Before timing: both sides drag the same chain through the same steps and
// must land on the same nodes; the largest difference is printed.
int main(int argc, char** argv)
{
    for (int n : {10, 100}) {
        OurChain ours(n);
        int failures = 0;
        for (long k = 1; k <= 20; ++k) failures += ours.Drag(DragTarget(k)) != 0;
        std::printf("sketch drag N=%d: ours %s", n, failures ? "FAILED" : "solved");
        {
            OurChain inDoc(n, true);
            int docFailures = 0;
            for (long k = 1; k <= 20; ++k) docFailures += inDoc.Drag(DragTarget(k)) != 0;
            const std::vector<CPoint3d> a = ours.Nodes(), b = inDoc.Nodes();
            double worst = 0.0;
            for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, a[i].DistanceTo(b[i]));
            std::printf(", in a document %s (difference %.3g)", docFailures ? "FAILED" : "solved", worst);
        }
#ifdef VEXO_BENCH_SLVS
        LibraryChain lib(n);
        int libFailures = 0;
        for (long k = 1; k <= 20; ++k) libFailures += lib.Drag(DragTarget(k)) != 0;
        const std::vector<CPoint3d> a = ours.Nodes(), b = lib.Nodes();
        double worst = 0.0;
        for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, a[i].DistanceTo(b[i]));
        std::printf(", library %s, largest node difference %.3g", libFailures ? "FAILED" : "solved", worst);
#endif
        std::printf("\n");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time per re-solve of the dragged chain (us):\n"
                "     N        ours  in a document     library   library / ours\n");
    auto at = [&](const char* side, int n) {
        const auto it = reporter.us.find({side, n});
        return it == reporter.us.end() ? -1.0 : it->second;
    };
    for (int n : {10, 100, 1000}) {
        const double a = at("ours", n), d = at("ours in a document", n), b = at("library", n);
        if (a < 0) continue;
        std::printf("  %4d  %10.1f", n, a);
        if (d >= 0)
            std::printf("  %13.1f", d);
        else
            std::printf("  %13s", "-");
        if (b >= 0)
            std::printf("  %10.1f   %6.1fx\n", b, b / a);
        else
            std::printf("           -\n");
    }
#ifndef VEXO_BENCH_SLVS
    std::printf("The solver library is not built in (VEXO_BENCH_COMPARE): no comparison.\n");
#endif
    benchmark::Shutdown();
    return 0;
}
