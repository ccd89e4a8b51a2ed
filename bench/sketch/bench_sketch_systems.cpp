// Sketches whose constraints must be met together, ours beside SolveSpace's
// solver library.
//
// The figure: a closed polygon of N segments whose target is the regular
// N-gon of side 10. Every segment keeps its length and the corners at nodes
// 1 .. N - 3 keep their angles (the interior angle of the regular polygon);
// the last three corners follow from the closure. Where the polygon lies
// and how it is turned is left free (the library keeps the start node put).
// The sketch starts from the regular polygon with every node but the first
// moved off it (up to half a percent of the side along x and y), so nothing
// holds until the solver has placed every node: the two closing segments
// meet at a node that only both lengths together determine. At N = 4 this is a four-bar linkage (ground, crank at a driven
// angle, coupler, rocker).
//
// Ours: a sketch figure (CSmartLine) in a document with its own dimension
// kinds, bound to numbers as the program binds them: CDimensPar on each
// segment (the end moves), CDimensAngle between neighbouring segments (the
// later segment turns); one UpdateByParams is one solve. The library: 2D points in one workplane, a line per segment,
// SLVS_C_PT_PT_DISTANCE, SLVS_C_ANGLE;
// one Slvs_Solve per solve. Both sides are started from the same moved
// nodes, and both answers are measured by the same residual: the largest
// error of a length, an angle (in radians) or the closure.
//
// The second figure: a rectangle of horizontal and vertical segments whose
// width (30) and diagonal (50) are given, solved from a 30 by 20 start: the
// height (40) follows only from both together. Ours: CLinkLineHor and
// CLinkLineVert segments, CDimensPar on the first segment and from node 0 to
// node 2. The library: lines with SLVS_C_HORIZONTAL and SLVS_C_VERTICAL, two
// SLVS_C_PT_PT_DISTANCE; node 0 held.
#include "slvs_system.h"

#include "architecture/smartline.h"
#include "curves/segments/linkline.h"
#include "curves/segments/linkline_hv.h"
#include "document/vexodoc.h"
#include "sketch/dimens.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kSide = 10.0;
// How far the start moves each node (up to half this along x and along y).
constexpr double kJitter = 0.1;
constexpr double kPi = 3.14159265358979323846;

double InteriorAngle(int n) { return kPi - 2 * kPi / n; }

// The regular polygon's nodes, node 0 at the origin, segment 0 along +x,
// turning left.
std::vector<CPoint3d> RegularNodes(int n)
{
    std::vector<CPoint3d> out;
    CPoint3d p(0, 0, 0);
    for (int i = 0; i < n; ++i) {
        out.push_back(p);
        const double a = 2 * kPi * i / n;
        p = p + CPoint3d(kSide * std::cos(a), kSide * std::sin(a), 0);
    }
    return out;
}

// The start: every node but the first moved off the polygon by up to
// half a percent of the side along x and y (the same on both sides).
std::vector<CPoint3d> StartNodes(int n)
{
    std::vector<CPoint3d> out = RegularNodes(n);
    unsigned r = 2024;
    auto next = [&r] {
        r = r * 1103515245u + 12345u;
        return ((r >> 8) & 0xFFFF) / 65536.0 - 0.5;
    };
    for (size_t i = 1; i < out.size(); ++i) out[i] = out[i] + CPoint3d(kJitter * next(), kJitter * next(), 0);
    return out;
}

// The left turn from direction a to direction b, in (-pi, pi].
double Turn(const CPoint3d& a, const CPoint3d& b) { return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y); }

// The largest error of the polygon's constraints at these nodes.
double PolygonResidual(const std::vector<CPoint3d>& nodes)
{
    const int n = static_cast<int>(nodes.size());
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        worst = std::max(worst, std::fabs(nodes[static_cast<size_t>(i)].DistanceTo(nodes[static_cast<size_t>((i + 1) % n)]) - kSide));
    for (int k = 1; k <= n - 3; ++k) {
        const CPoint3d in = nodes[static_cast<size_t>(k)] - nodes[static_cast<size_t>(k - 1)];
        const CPoint3d out = nodes[static_cast<size_t>(k + 1)] - nodes[static_cast<size_t>(k)];
        // Interior angle = pi - the left turn.
        worst = std::max(worst, std::fabs(kPi - Turn(in, out) - InteriorAngle(n)));
    }
    return worst;
}

CVexoDoc* g_Active = nullptr;

CSelectPrim Knot(const CSmartLine* line, int segment, int index)
{
    CSelectPrim prim;
    prim.SetFigure(static_cast<const CFigure*>(line));
    prim.SubIndex = line->GetLink(segment)->m_id;
    prim.Index = index;
    prim.Kind = 10;
    return prim;
}

std::string Number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", v);
    return text;
}

// Our polygon: a smart line through the start nodes, closed, with its
// dimensions bound to the targets.
struct OurPolygon {
    std::unique_ptr<CVexoDoc> doc;
    CSmartLine* line = nullptr;
    int n;

    explicit OurPolygon(int count) : n(count)
    {
        doc = std::make_unique<CVexoDoc>();
        doc->OnNewDocument();
        g_Active = doc.get();
        SetActiveDocumentProvider([] { return g_Active; });
        // The dimensions are made on the polygon as it was meant, as a user
        // makes them on the shape drawn, and the nodes moved afterwards: an
        // angle dimension takes its sense (which way the corner turns) from
        // the lines it is made on, and at 1000 segments the start's moves
        // exceed the turn per corner (0.36 degrees), so 188 corners of the
        // start turn the other way.
        std::vector<CPoint3d> pts = RegularNodes(n);
        pts.push_back(pts.front());
        line = new CSmartLine(pts.data(), static_cast<int>(pts.size()));
        doc->AddFigure(line);
        for (int i = 0; i < n; ++i) {
            auto* d = new CDimensPar(Knot(line, i, 0), Knot(line, i, 1));
            line->AddDimension(d);
            d->m_Name = Number(kSide).c_str();
        }
        for (int k = 1; k <= n - 3; ++k) {
            const CPoint3d a = line->GetLink(k - 1)->PointXYZ(0), b = line->GetLink(k)->PointXYZ(0),
                           c = line->GetLink(k)->PointXYZ(1);
            auto* d = new CDimensAngle(Knot(line, k - 1, 0), Knot(line, k, 0), (a + b) * 0.5, (b + c) * 0.5);
            line->AddDimension(d);
            d->m_Name = Number(InteriorAngle(n) * 180 / kPi).c_str();
        }
        Reset();
    }
    ~OurPolygon()
    {
        SetActiveDocumentProvider(nullptr);
        g_Active = nullptr;
    }
    // Back to the start nodes.
    void Reset()
    {
        const std::vector<CPoint3d> pts = StartNodes(n);
        for (int i = 0; i < n; ++i) {
            line->GetLink(i)->SetPoint(0, pts[static_cast<size_t>(i)], 0);
            line->GetLink(i)->SetPoint(1, pts[static_cast<size_t>((i + 1) % n)], 0);
        }
    }
    int Solve() { return line->UpdateByParams(); }
    std::vector<CPoint3d> Nodes() const
    {
        std::vector<CPoint3d> out;
        for (int i = 0; i < n; ++i) out.push_back(line->GetLink(i)->PointXYZ(0));
        return out;
    }
    // The closure is part of the residual: the last segment's end against node 0.
    double Residual() const
    {
        return std::max(PolygonResidual(Nodes()), line->GetLink(n - 1)->PointXYZ(1).DistanceTo(line->GetLink(0)->PointXYZ(0)));
    }
};

// Our rectangle: four axis segments, the width on the first, the diagonal
// from node 0 to node 2.
constexpr double kWidth = 30, kDiagonal = 50, kStartHeight = 20;

std::vector<CPoint3d> RectangleStart()
{
    return {CPoint3d(0, 0, 0), CPoint3d(kWidth, 0, 0), CPoint3d(kWidth, kStartHeight, 0), CPoint3d(0, kStartHeight, 0)};
}

// The largest error of the rectangle's conditions at these nodes (the
// height is checked against Pythagoras too).
double RectangleResidual(const std::vector<CPoint3d>& n)
{
    const double height = std::sqrt(kDiagonal * kDiagonal - kWidth * kWidth);
    return std::max({std::fabs(n[0].DistanceTo(n[1]) - kWidth), std::fabs(n[0].DistanceTo(n[2]) - kDiagonal),
                     std::fabs(n[1].DistanceTo(n[2]) - height), std::fabs(n[0].y - n[1].y), std::fabs(n[1].x - n[2].x),
                     std::fabs(n[2].y - n[3].y), std::fabs(n[3].x - n[0].x)});
}

struct OurRectangle {
    std::unique_ptr<CVexoDoc> doc;
    CSmartLine* line = nullptr;

    explicit OurRectangle(int)
    {
        doc = std::make_unique<CVexoDoc>();
        doc->OnNewDocument();
        g_Active = doc.get();
        SetActiveDocumentProvider([] { return g_Active; });
        const std::vector<CPoint3d> p = RectangleStart();
        line = new CSmartLine;
        line->AddLink(new CLinkLineHor(p[0], p[1]));
        line->AddLink(new CLinkLineVert(p[1], p[2]));
        line->AddLink(new CLinkLineHor(p[2], p[3]));
        line->AddLink(new CLinkLineVert(p[3], p[0]));
        doc->AddFigure(line);
        auto* width = new CDimensPar(Knot(line, 0, 0), Knot(line, 0, 1));
        line->AddDimension(width);
        width->m_Name = Number(kWidth).c_str();
        auto* diagonal = new CDimensPar(Knot(line, 0, 0), Knot(line, 1, 1));
        line->AddDimension(diagonal);
        diagonal->m_Name = Number(kDiagonal).c_str();
    }
    ~OurRectangle()
    {
        SetActiveDocumentProvider(nullptr);
        g_Active = nullptr;
    }
    void Reset()
    {
        const std::vector<CPoint3d> p = RectangleStart();
        for (int i = 0; i < 4; ++i) {
            line->GetLink(i)->AssignPoint(0, p[static_cast<size_t>(i)]);
            line->GetLink(i)->AssignPoint(1, p[static_cast<size_t>((i + 1) % 4)]);
        }
    }
    int Solve() { return line->UpdateByParams(); }
    std::vector<CPoint3d> Nodes() const
    {
        std::vector<CPoint3d> out;
        for (int i = 0; i < 4; ++i) out.push_back(line->GetLink(i)->PointXYZ(0));
        return out;
    }
    double Residual() const
    {
        return std::max(RectangleResidual(Nodes()), line->GetLink(3)->PointXYZ(1).DistanceTo(line->GetLink(0)->PointXYZ(0)));
    }
};

#ifdef VEXO_BENCH_SLVS
using slvsbench::kFixed;
using slvsbench::kSolved;

struct LibraryPolygon {
    slvsbench::System s;
    std::vector<size_t> nodeParam;
    int n;

    explicit LibraryPolygon(int count) : n(count)
    {
        const std::vector<CPoint3d> pts = StartNodes(n);
        auto node = [&](int i) { return static_cast<Slvs_hEntity>(100 + (i % n)); };
        auto segment = [&](int i) { return static_cast<Slvs_hEntity>(100 + n + i); };
        for (int i = 0; i < n; ++i) {
            const Slvs_hGroup g = i == 0 ? kFixed : kSolved;  // the start node stays put
            nodeParam.push_back(s.Point(node(i), g, g, pts[static_cast<size_t>(i)].x, pts[static_cast<size_t>(i)].y));
        }
        for (int i = 0; i < n; ++i) {
            s.Line(segment(i), node(i), node(i + 1));
            s.Constrain(SLVS_C_PT_PT_DISTANCE, kSide, node(i), node(i + 1), 0, 0);
        }
        // The library's angle between two lines is taken between their
        // directions: for a segment and the next one that is the turn, the
        // supplement of the interior angle.
        for (int k = 1; k <= n - 3; ++k)
            s.Constrain(SLVS_C_ANGLE, 180.0 - InteriorAngle(n) * 180 / kPi, 0, 0, segment(k - 1), segment(k));
        s.Finish();
    }
    void Reset()
    {
        const std::vector<CPoint3d> pts = StartNodes(n);
        for (int i = 0; i < n; ++i) {
            s.params[nodeParam[static_cast<size_t>(i)]].val = pts[static_cast<size_t>(i)].x;
            s.params[nodeParam[static_cast<size_t>(i)] + 1].val = pts[static_cast<size_t>(i)].y;
        }
    }
    int Solve() { return s.Solve(); }
    std::vector<CPoint3d> Nodes() const
    {
        std::vector<CPoint3d> out;
        for (size_t i : nodeParam) out.emplace_back(s.params[i].val, s.params[i + 1].val, 0.0);
        return out;
    }
    double Residual() const { return PolygonResidual(Nodes()); }
};

struct LibraryRectangle {
    slvsbench::System s;
    std::vector<size_t> nodeParam;

    explicit LibraryRectangle(int)
    {
        const std::vector<CPoint3d> p = RectangleStart();
        for (int i = 0; i < 4; ++i) {
            const Slvs_hGroup g = i == 0 ? kFixed : kSolved;  // node 0 stays put
            nodeParam.push_back(
                s.Point(static_cast<Slvs_hEntity>(100 + i), g, g, p[static_cast<size_t>(i)].x, p[static_cast<size_t>(i)].y));
        }
        for (int i = 0; i < 4; ++i) {
            const Slvs_hEntity line = static_cast<Slvs_hEntity>(110 + i);
            s.Line(line, static_cast<Slvs_hEntity>(100 + i), static_cast<Slvs_hEntity>(100 + (i + 1) % 4));
            s.Constrain(i % 2 == 0 ? SLVS_C_HORIZONTAL : SLVS_C_VERTICAL, 0.0, 0, 0, line, 0);
        }
        s.Constrain(SLVS_C_PT_PT_DISTANCE, kWidth, 100, 101, 0, 0);
        s.Constrain(SLVS_C_PT_PT_DISTANCE, kDiagonal, 100, 102, 0, 0);
        s.Finish();
    }
    void Reset()
    {
        const std::vector<CPoint3d> p = RectangleStart();
        for (size_t i = 0; i < 4; ++i) {
            s.params[nodeParam[i]].val = p[i].x;
            s.params[nodeParam[i] + 1].val = p[i].y;
        }
    }
    int Solve() { return s.Solve(); }
    double Residual() const
    {
        std::vector<CPoint3d> out;
        for (size_t i : nodeParam) out.emplace_back(s.params[i].val, s.params[i + 1].val, 0.0);
        return RectangleResidual(out);
    }
};
#endif

struct Outcome {
    bool solved = false;
    double residual = 0.0;
    double us = -1.0;  // CPU time per solve, from the start nodes
};

// Solves from the start nodes until about half a second of CPU time is
// spent (at least three times) and keeps the time per solve.
template <class System>
Outcome Measure(int n)
{
    System s(n);
    Outcome out;
    s.Reset();
    const int result = s.Solve();
    out.residual = s.Residual();
    out.solved = result == 0 && out.residual < 1e-6;
    if (!out.solved) return out;
    long runs = 0;
    const std::clock_t start = std::clock();
    std::clock_t now = start;
    while (runs < 3 || now - start < CLOCKS_PER_SEC / 2) {
        s.Reset();
        s.Solve();
        ++runs;
        now = std::clock();
    }
    out.us = 1e6 * static_cast<double>(now - start) / CLOCKS_PER_SEC / static_cast<double>(runs);
    return out;
}

// One table row: both sides, the residuals, and the goal line.
template <class Ours, class Library>
void Row(int n, const char* what)
{
    const Outcome ours = Measure<Ours>(n);
    std::printf("  %-34s | %-8s %12.3g %12.1f |", what, ours.solved ? "solved" : "FAILED", ours.residual, ours.us);
#ifdef VEXO_BENCH_SLVS
    const Outcome lib = Measure<Library>(n);
    std::printf(" %-8s %12.3g %12.1f\n", lib.solved ? "solved" : "FAILED", lib.residual, lib.us);
    char goal[200];
    std::snprintf(goal, sizeof goal, "sketch %s, library time / ours", what);
    if (!ours.solved && lib.solved)
        std::printf("GOAL %s: ours does not solve it (residual %.3g): MISSED\n", goal, ours.residual);
    else if (ours.solved && lib.solved)
        std::printf("GOAL %s: %.2f (goal >= 1.00): %s\n", goal, lib.us / ours.us, lib.us >= ours.us ? "MET" : "MISSED");
    else if (ours.solved)
        std::printf("GOAL %s: the library does not solve it (residual %.3g), ours does: MET\n", goal, lib.residual);
    else
        std::printf("GOAL %s: neither side solves it (ours residual %.3g, the library's %.3g): MISSED\n", goal,
                    ours.residual, lib.residual);
#else
    (void)sizeof(Library*);
    std::printf("\n");
#endif
}

#ifndef VEXO_BENCH_SLVS
// Without the library only our side runs.
struct LibraryPolygon;
struct LibraryRectangle;
#endif

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("Systems solved at once, from moved nodes (residual: the largest error of a condition)\n");
    std::printf("  %-34s | %-8s %12s %12s | %-8s %12s %12s\n", "system", "ours", "residual", "us/solve", "library",
                "residual", "us/solve");
    for (int n : {4, 10, 100, 1000}) {
        char what[80];
        std::snprintf(what, sizeof what, "polygon of %d segments%s", n, n == 4 ? " (a four-bar linkage)" : "");
        Row<OurPolygon, LibraryPolygon>(n, what);
    }
    Row<OurRectangle, LibraryRectangle>(4, "rectangle with a driving diagonal");
    benchmark::Shutdown();
    return 0;
}
