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
//
// The second figure is a closed chain in which arcs sit between straight
// segments and are tangent to both (described where it is built below); it
// is timed the same way on both sides, and the set-up stops the program when
// the two sides do not reach the same geometry.
#include "curves/segments/arc.h"
#include "curves/segments/linkline.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "curves/segments/linkline_hv.h"
#include "geometry/line2p.h"
#include "sketch/constraint.h"
#include "sketch/constraint_kinds.h"
#include "sketch/linksketch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "slvs_system.h"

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

// ---- The chain with tangent arcs -------------------------------------------------------
//
// A polygon of L straight segments whose corners 1 .. L - 2 are rounded: a
// quarter arc of radius kArcRadius sits between the two straight segments
// that met there and is tangent to both. Segments 1 .. L - 2 climb a
// staircase of unit steps, alternately vertical and horizontal:
//
//            corner L-1 ____(...)
//                 /      _)
//                /    __)            ) : a rounded corner
//               /  __)
//              / _)
//     corner 0 o-----)  corner 1
//
// Segment 0 runs from the dragged corner 0 to the first arc and is tangent
// to it; segment L - 2 keeps its length up to the sharp corner L - 1, and
// segment L - 1 closes the chain back to corner 0. The arcs keep their
// radii; nothing holds their centres, and our solver leaves them where they
// are (it re-places straight segments against arcs, not arcs), so a drag
// turns segment 0 about the first arc and segment L - 1 about corner L - 1.
// The library gets the centres as constants, which makes its answer the
// same and fully determined. N = L + L - 2 segments: L = N / 2 + 1.

constexpr double kArcRadius = 0.25;

struct RoundedStaircase {
    int lines = 0, arcs = 0;

    explicit RoundedStaircase(int n) : lines(n / 2 + 1), arcs(n / 2 - 1) {}
    int Count() const { return lines + arcs; }
    bool Rounded(int corner) const { return corner >= 1 && corner <= arcs; }
    static CPoint3d Corner(int k)
    {
        if (k <= 0) return CPoint3d(0.0, 0.0, 0.0);
        const int i = k / 2;
        return k % 2 ? CPoint3d(i + 1, i, 0.0) : CPoint3d(i, i, 0.0);
    }
    CPoint3d Dir(int line) const
    {
        const CPoint3d d = Corner((line + 1) % lines) - Corner(line);
        return d * (1.0 / d.Length());
    }
    // Segments 1 .. L - 2 are axis-parallel: odd ones vertical.
    bool Axis(int line) const { return line >= 1 && line <= lines - 2; }
    // The straight segment's ends, short of the rounded corners.
    CPoint3d LineStart(int j) const { return Corner(j) + Dir(j) * (Rounded(j) ? kArcRadius : 0.0); }
    CPoint3d LineEnd(int j) const
    {
        const int k = (j + 1) % lines;
        return Corner(k) - Dir(j) * (Rounded(k) ? kArcRadius : 0.0);
    }
    // The arc at a corner: from the end of the segment before to the start of the one after.
    CPoint3d ArcCentre(int k) const { return Corner(k) + (Dir(k) - Dir(k - 1)) * kArcRadius; }
    bool ArcTurnsLeft(int k) const
    {
        const CPoint3d a = Dir(k - 1), b = Dir(k);
        return a.x * b.y - a.y * b.x > 0;
    }
    double Length(int j) const { return LineStart(j).DistanceTo(LineEnd(j)); }
    // Chain position of straight segment j and of the arc at corner k.
    int LinePos(int j) const { return j + std::min(j, arcs); }
    int ArcPos(int k) const { return 2 * k - 1; }
};

// An arc's radius. It names the arc as a whole (no node): a tangency to
// the arc waits for constraints on the arc's centre, and one there would
// keep the straight neighbour waiting until the arc itself is linked.
class ArcRadiusConstraint : public ChainConstraint {
public:
    ArcRadiusConstraint(const CLinkLine* arc, double radius) : m_Radius(radius)
    {
        m_Kind = CONSTR_RAD;
        m_Prim.SubIndex = arc->m_id;
        m_Prim.Index = -1;
    }
    int GetTargetValue(double& value) override
    {
        value = m_Radius;
        return 0;
    }
    int Enforce(const CSystemCoord*) override
    {
        auto* arc = dynamic_cast<CArc*>(Link());
        if (!arc) return 1;
        Updated = 1;
        return arc->SetRadius(m_Radius);
    }
    int Check(const CSystemCoord*) override
    {
        const CLinkLine* arc = Link();
        if (!arc) return 1;
        return std::fabs(arc->GetRadius() - m_Radius) < 1e-9 ? 0 : 2;
    }

private:
    double m_Radius;
};

// Ours: the tangencies are the sketch's own kind, which finds its segment
// through the sketch figure in the active document, so this sketch is one.
struct OurTangentChain {
    std::unique_ptr<CVexoDoc> doc;
    SketchFigure* figure = nullptr;
    AxisValueConstraint* dragX = nullptr;
    AxisValueConstraint* dragY = nullptr;
    RoundedStaircase shape;

    explicit OurTangentChain(int n) : shape(n)
    {
        doc = std::make_unique<CVexoDoc>();
        doc->OnNewDocument();
        g_ActiveDocument = doc.get();
        SetActiveDocumentProvider([] { return g_ActiveDocument; });
        figure = new SketchFigure;
        for (int j = 0; j < shape.lines; ++j) {
            if (shape.Rounded(j)) {
                auto* arc = new CArc(shape.ArcCentre(j), shape.LineEnd(j - 1), shape.LineStart(j));
                arc->m_Sense = shape.ArcTurnsLeft(j) ? 0 : 1;
                figure->AddLink(arc);
            }
            const CPoint3d a = shape.LineStart(j), b = shape.LineEnd(j);
            if (!shape.Axis(j))
                figure->AddLink(new CLinkLine(a, b));
            else if (j % 2)
                figure->AddLink(new CLinkLineVert(a, b));
            else
                figure->AddLink(new CLinkLineHor(a, b));
        }
        figure->m_Closed = true;
        doc->AddFigure(figure);
        auto add = [&](CConstraint* c) {
            c->SetFigure(figure);
            figure->AddConstraint(c);
        };
        // The order counts: a segment's constraints come in the sketch's
        // order, and segment 0 wants its tangency before the dragged node's
        // constraints (the solve enforces the list from its end first, so
        // the drag is in place when the tangency is taken).
        for (int k = 1; k <= shape.arcs; ++k) {
            CLinkLine* arc = figure->GetLink(shape.ArcPos(k));
            add(new ArcRadiusConstraint(arc, kArcRadius));
            // Each straight neighbour's end tangent to the arc, made as the
            // program makes it: on the tangent point its end sits on.
            for (int end : {0, 1}) {
                CLinkLine* line = figure->GetLink(shape.ArcPos(k) + (end == 0 ? 1 : -1));
                CSelectPrim prim;
                prim.SetFigure(figure);
                prim.SubIndex = line->m_id;
                prim.Index = end;
                std::unique_ptr<CLinkConstraint> made(line->MakeTangentToPrevArc(prim));
                auto* t = dynamic_cast<CConstraintTantoCr*>(made.get());
                if (!t) {
                    std::fprintf(stderr, "tangent chain: no tangency at segment %d\n", line->m_id);
                    std::abort();
                }
                made.release();
                figure->AddConstraint(t);
            }
        }
        const int closing = shape.lines - 2;
        add(new SegmentLengthConstraint(figure->GetLink(shape.LinePos(closing)), shape.Length(closing)));
        CLinkLine* first = figure->GetLink(0);
        dragX = new AxisValueConstraint(CONSTR_X_CONST, first, 0, 0.0);
        dragY = new AxisValueConstraint(CONSTR_Y_CONST, first, 0, 0.0);
        add(dragX);
        add(dragY);
    }
    ~OurTangentChain()
    {
        SetActiveDocumentProvider(nullptr);
        g_ActiveDocument = nullptr;
    }

    int Drag(const CPoint3d& to)
    {
        dragX->m_Value = to.x;
        dragY->m_Value = to.y;
        return figure->Solve(nullptr);
    }

    // Every segment's start, then every arc's centre.
    std::vector<CPoint3d> Nodes() const
    {
        std::vector<CPoint3d> out;
        for (int i = 0; i < figure->GetLinkCount(); ++i) out.push_back(figure->GetLink(i)->PointXYZ(0));
        for (int i = 1; i <= shape.arcs; ++i) out.push_back(figure->GetLink(shape.ArcPos(i))->PointXYZ(1));
        return out;
    }
};

// ---- The library's side ---------------------------------------------------------------------

#ifdef VEXO_BENCH_SLVS

using slvsbench::kFixed;
using slvsbench::kSolved;

struct LibraryChain {
    slvsbench::System s;
    int n = 0;
    size_t dragU = 0, dragV = 0;  // indexes of the dragged node's parameters

    explicit LibraryChain(int count) : n(count)
    {
        const std::vector<CPoint3d> nodes = StaircaseNodes(n);
        s.params.reserve(static_cast<size_t>(2 * n + 8));
        // Node i is entity 100 + i; segment i is entity 100 + n + i.
        for (int i = 0; i < n; ++i) {
            const CPoint3d& p = nodes[static_cast<size_t>(i)];
            // The dragged node is constant; so is the x of the first segment's end.
            const Slvs_hGroup gu = (i == 0 || i == 1) ? kFixed : kSolved;
            const Slvs_hGroup gv = i == 0 ? kFixed : kSolved;
            const size_t at = s.Point(static_cast<Slvs_hEntity>(100 + i), gu, gv, p.x, p.y);
            if (i == 0) {
                dragU = at;
                dragV = at + 1;
            }
        }
        for (int i = 0; i < n; ++i)
            s.Line(static_cast<Slvs_hEntity>(100 + n + i), static_cast<Slvs_hEntity>(100 + i),
                   static_cast<Slvs_hEntity>(100 + (i + 1) % n));
        for (int i = 0; i < n; ++i) {
            const Slvs_hEntity line = static_cast<Slvs_hEntity>(100 + n + i);
            s.Constrain(IsHorizontal(i) ? SLVS_C_HORIZONTAL : SLVS_C_VERTICAL, 0.0, 0, 0, line, 0);
            if (KeepsLength(i, n))
                s.Constrain(SLVS_C_PT_PT_DISTANCE, 1.0, static_cast<Slvs_hEntity>(100 + i),
                            static_cast<Slvs_hEntity>(100 + (i + 1) % n), 0, 0);
        }
        s.Finish();
    }

    int Drag(const CPoint3d& to)
    {
        s.params[dragU].val = to.x;
        s.params[dragV].val = to.y;
        return s.Solve();
    }

    std::vector<CPoint3d> Nodes() const
    {
        std::vector<CPoint3d> out;
        // The nodes' parameters follow the workplane's seven, two per node.
        for (int i = 0; i < n; ++i)
            out.emplace_back(s.params[static_cast<size_t>(7 + 2 * i)].val, s.params[static_cast<size_t>(8 + 2 * i)].val,
                             0.0);
        return out;
    }
};

// The chain with tangent arcs: a 2D point per node (node i is the start of
// segment i) and per arc centre, a line or an arc of circle per segment.
// Segment L - 2 is horizontal or vertical and keeps its length, every arc
// keeps its diameter, and each arc is tangent to both straight neighbours.
// The dragged node and the centres are constants.
struct LibraryTangentChain {
    slvsbench::System s;
    RoundedStaircase shape;
    int n = 0;
    std::vector<size_t> nodeParam;    // index of node i's u; v follows
    std::vector<size_t> centreParam;  // of arc k's centre (k - 1)

    explicit LibraryTangentChain(int count) : shape(count), n(shape.Count())
    {
        s.params.reserve(static_cast<size_t>(2 * n + 2 * shape.arcs + 8));
        const Slvs_hEntity plane = slvsbench::System::kPlane, normal = slvsbench::System::kNormal;

        // The nodes in chain order, as our side builds them.
        std::vector<CPoint3d> nodes;
        for (int j = 0; j < shape.lines; ++j) {
            if (shape.Rounded(j)) nodes.push_back(shape.LineEnd(j - 1));
            nodes.push_back(shape.LineStart(j));
        }
        // Node i is entity 100 + i; the centre of arc k is 100 + n + k;
        // segment i is 100 + 2 n + i.
        auto node = [&](int i) { return static_cast<Slvs_hEntity>(100 + (i % n)); };
        for (int i = 0; i < n; ++i) {
            const Slvs_hGroup g = i == 0 ? kFixed : kSolved;
            nodeParam.push_back(
                s.Point(node(i), g, g, nodes[static_cast<size_t>(i)].x, nodes[static_cast<size_t>(i)].y));
        }
        for (int k = 1; k <= shape.arcs; ++k) {
            const CPoint3d c = shape.ArcCentre(k);
            centreParam.push_back(s.Point(static_cast<Slvs_hEntity>(100 + n + k), kFixed, kFixed, c.x, c.y));
        }
        auto segment = [&](int i) { return static_cast<Slvs_hEntity>(100 + 2 * n + i); };
        for (int j = 0; j < shape.lines; ++j) {
            const int i = shape.LinePos(j);
            s.Line(segment(i), node(i), node(i + 1));
            // Between two arcs a segment's direction follows from its two
            // tangencies (the centres are constant); a horizontal or
            // vertical constraint there would be redundant, which the
            // library reports as a failure.
            if (j == shape.lines - 2)
                s.Constrain(j % 2 ? SLVS_C_VERTICAL : SLVS_C_HORIZONTAL, 0.0, 0, 0, segment(i), 0);
        }
        const int closing = shape.lines - 2;
        s.Constrain(SLVS_C_PT_PT_DISTANCE, shape.Length(closing), node(shape.LinePos(closing)),
                    node(shape.LinePos(closing) + 1), 0, 0);
        for (int k = 1; k <= shape.arcs; ++k) {
            const int i = shape.ArcPos(k);
            // The library's arcs run counter-clockwise: a right turn is the
            // arc from the chain's later node to the earlier.
            const bool left = shape.ArcTurnsLeft(k);
            const Slvs_hEntity centre = static_cast<Slvs_hEntity>(100 + n + k);
            s.entities.push_back(Slvs_MakeArcOfCircle(segment(i), kSolved, plane, normal, centre,
                                                      left ? node(i) : node(i + 1), left ? node(i + 1) : node(i)));
            s.Constrain(SLVS_C_DIAMETER, 2 * kArcRadius, 0, 0, segment(i), 0);
            // Tangent to the segment before at the chain's start of the arc
            // and to the one after at its end.
            s.Constrain(SLVS_C_ARC_LINE_TANGENT, 0.0, 0, 0, segment(i), segment(i - 1)).other = left ? 0 : 1;
            s.Constrain(SLVS_C_ARC_LINE_TANGENT, 0.0, 0, 0, segment(i), segment(i + 1)).other = left ? 1 : 0;
        }
        s.Finish();
    }

    int Drag(const CPoint3d& to)
    {
        s.params[nodeParam[0]].val = to.x;
        s.params[nodeParam[0] + 1].val = to.y;
        return s.Solve();
    }

    // Every node, then every arc's centre.
    std::vector<CPoint3d> Nodes() const
    {
        std::vector<CPoint3d> out;
        for (size_t i : nodeParam) out.emplace_back(s.params[i].val, s.params[i + 1].val, 0.0);
        for (size_t i : centreParam) out.emplace_back(s.params[i].val, s.params[i + 1].val, 0.0);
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

void BM_TangentDrag_Ours(benchmark::State& state) { RunDrags<OurTangentChain>(state, "tangent ours"); }
BENCHMARK(BM_TangentDrag_Ours)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

#ifdef VEXO_BENCH_SLVS
void BM_TangentDrag_Library(benchmark::State& state) { RunDrags<LibraryTangentChain>(state, "tangent library"); }
BENCHMARK(BM_TangentDrag_Library)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();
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
    // The chain with tangent arcs: the two sides must agree, or the timing
    // below would compare different work.
    for (int n : {10, 100}) {
        OurTangentChain ours(n);
        int failures = 0;
        for (long k = 1; k <= 20; ++k) failures += ours.Drag(DragTarget(k)) != 0;
        std::printf("tangent chain N=%d: ours %s", n, failures ? "FAILED" : "solved");
        if (failures) {
            std::printf("\n");
            return 1;
        }
#ifdef VEXO_BENCH_SLVS
        LibraryTangentChain lib(n);
        int libFailures = 0;
        for (long k = 1; k <= 20; ++k) libFailures += lib.Drag(DragTarget(k)) != 0;
        const std::vector<CPoint3d> a = ours.Nodes(), b = lib.Nodes();
        double worst = a.size() == b.size() ? 0.0 : 1e300;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, a[i].DistanceTo(b[i]));
        std::printf(", library %s (result %d), largest node difference %.3g", libFailures ? "FAILED" : "solved",
                    lib.s.sys.result, worst);
        // The library stops within its own convergence tolerance (about
        // 1e-9 here); ours lands on the tangent points exactly.
        if (libFailures || !(worst < 1e-6)) {
            std::printf("\nThe two sides do not reach the same geometry: no timing.\n");
            return 1;
        }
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
    std::printf("\nCPU time per re-solve of the chain with tangent arcs (us):\n"
                "     N        ours     library   library / ours\n");
    for (int n : {10, 100, 1000}) {
        const double a = at("tangent ours", n), b = at("tangent library", n);
        if (a < 0) continue;
        std::printf("  %4d  %10.1f", n, a);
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
