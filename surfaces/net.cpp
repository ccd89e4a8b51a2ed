#include "surfaces/net.h"

#include "geometry/geomfunc.h"
#include "platform/messages.h"
#include "surfaces/face.h"
#include "surfaces/freesurf.h"
#include "surfaces/surface.h"

#include <cmath>
#include <cstring>
#include <typeinfo>
#include <algorithm>
#include <cstdint>
#include <new>
#include <unordered_map>

namespace {

constexpr UINT kMemoryText = 323;
constexpr UINT kPointCountsDifferText = 389;

// Sizes past which sampling gives up rather than exhaust memory: a surface
// with damaged (enormous) nodes never satisfies any tolerance. A cell of
// the face made from a net takes about a kilobyte, so the node limit keeps
// one face (and each copy of it) to half a gigabyte; the finest net a
// model surface needs (200 x 200 wavy nodes at a chord of 0.05: 313 000
// cells) still fits.
constexpr int kMaxNetSide = 4096;
constexpr long long kMaxNetNodes = 1 << 19;
// What the straying cells of a round may ask for together (in cells), and
// what one span of a column or line may (in parts), before the net is given
// up at once: far beyond anything the node limit lets through.
constexpr double kUnsettledAtMost = 16.0 * kMaxNetNodes;
constexpr double kSpanPartsAtMost = 16.0 * kMaxNetSide;

// A plain grid (the free surface's too) is all its record describes: each
// stored node may stand for this many sampled ones, a small grid for the
// floor's. A span between two nodes that needs more than 32 x 32 sampled
// cells at the tolerance bends far beyond any shape a modelled grid takes
// (its stored twist or tangents are damaged), and sampling it to the
// common limit would cost seconds and hundreds of megabytes for a record
// of a few kilobytes. Surfaces of other kinds evaluate from more than their
// grid and keep the common limit.
constexpr long long kNetNodesPerGridNode = 1024;
constexpr long long kNetNodesOfAnyGrid = 16384;

long long NodeLimit(const CSurface& surface)
{
    if (typeid(surface) != typeid(CSurface) && typeid(surface) != typeid(CFreeSurface)) return kMaxNetNodes;
    const long long grid = static_cast<long long>(std::max(surface.m_np, 0)) * std::max(surface.m_nl, 0);
    return std::min(kMaxNetNodes, std::max(kNetNodesOfAnyGrid, grid * kNetNodesPerGridNode));
}

bool TooLarge(int np, int nl, long long most = kMaxNetNodes)
{
    return np > kMaxNetSide || nl > kMaxNetSide || static_cast<long long>(np) * nl > most;
}

}  // namespace

int CNet::Init(int np, int nl)
{
    m_Nodes.clear();
    m_np = m_nl = 0;
    m_Tolerance = 0.0;
    m_RenderMode = 7;
    if (np >= 2 && nl >= 2) {
        try {
            m_Nodes.assign(static_cast<size_t>(np) * nl, SSurfacePoint());
        } catch (const std::bad_alloc&) {
            ErrorBoxId(kMemoryText);
            return 1;
        }
    }
    m_np = np;
    m_nl = nl;
    return 0;
}

int CNet::Resize(int np, int nl)
{
    if (np < 0 || nl < 0) return 1;
    try {
        m_Nodes.resize(static_cast<size_t>(np) * nl);
    } catch (const std::bad_alloc&) {
        ErrorBoxId(kMemoryText);
        return 1;
    }
    m_np = np;
    m_nl = nl;
    return 0;
}

SSurfacePoint* CNet::P(int j, int i)
{
    if (i < 0 || i >= m_nl) {
        ErrorBox("Bad Index of line!\nCNet::P");
        return m_Nodes.empty() ? nullptr : &m_Nodes[0];
    }
    if (j < 0 || j >= m_np) return m_Nodes.empty() ? nullptr : &m_Nodes[0];
    return &m_Nodes[static_cast<size_t>(j) + static_cast<size_t>(i) * m_np];
}

// Whether the s-edges (alongS) or the t-edges of cell (j, i) stray from the
// surface by more than the tolerance at a few fractions of their length.
int CNet::Deviates(const CSurface& surface, int j, int i, bool alongS, double tolerance) const
{
    for (double f : {0.33, 0.5, 0.76})
        for (int e = 0; e < 2; ++e) {
            const SSurfacePoint& a = alongS ? *P(j, i + e) : *P(j + e, i);
            const SSurfacePoint& b = alongS ? *P(j + 1, i + e) : *P(j + e, i + 1);
            const double s = alongS ? a.s + f * (b.s - a.s) : a.s;
            const double t = alongS ? a.t : a.t + f * (b.t - a.t);
            CPoint3d on;
            if (surface.Evaluate(s, t, on, 3)) return 1;
            if (on.DistToLine(a.P, b.P) > tolerance) return 1;
        }
    return 0;
}

namespace {

// Grid values from `from` to `to` by `step`, accumulated as the grid lines
// are (the last one exactly `to`).
std::vector<double> GridValues(double from, double to, double step, int count)
{
    std::vector<double> v;
    v.reserve(static_cast<size_t>(count));
    int k = 0;
    for (double x = from; x < to && k < count - 1; x += step, ++k) v.push_back(x);
    v.push_back(to);
    return v;
}

// Refines the spans of `values` (grid values along one direction) while
// `deviates(a, b)` says a chord between them strays: it answers the largest
// deviation over the tolerance (negative when it cannot tell), and a span
// that strays is cut into as many equal parts as that ratio asks for (the
// chord's deviation falls with the square of its length), each part checked
// again. The spans are settled left to right, so the result is sorted. 1
// when a span cannot be settled (evaluation failure, or the count limit).
template <class Deviates>
int RefineSpans(std::vector<double>& values, size_t limit, Deviates deviates)
{
    std::vector<double> out;
    out.reserve(values.size() * 2);
    out.push_back(values[0]);
    std::vector<double> pending;  // right ends still to reach, last first
    for (size_t k = 1; k < values.size(); ++k) {
        pending.assign(1, values[k]);
        while (!pending.empty()) {
            const double a = out.back(), b = pending.back();
            const double d = deviates(a, b);
            if (d < 0.0) return 1;
            const double mid = (a + b) / 2;
            if (d <= 1.0 || !(mid > a && mid < b)) {
                out.push_back(b);
                pending.pop_back();
                continue;
            }
            if (!(std::sqrt(d) <= kSpanPartsAtMost)) return 1;
            const int parts = static_cast<int>(std::min(16.0, std::max(2.0, std::ceil(std::sqrt(d)))));
            if (out.size() + pending.size() + static_cast<size_t>(parts) > limit) return 1;
            for (int m = parts - 1; m >= 1; --m) {
                const double at = a + (b - a) * m / parts;
                if (at > a && at < pending.back()) pending.push_back(at);
            }
        }
    }
    values.swap(out);
    return 0;
}

}  // namespace

namespace {

// The nets sampled before, with what they were sampled from: a plain grid
// surface's points depend only on its nodes, its size and its flip flag, so
// a face tessellated again and again while it is cut (and its copies) gets
// the same net back without sampling its surface again. The flip flag only
// turns the normals (sampling decides by points and by the normals' line,
// never their sense), so a net is kept as the unflipped surface has it and
// serves both senses: the wall a tool's face leaves in the target is that
// face turned over. Enough nets are kept for a long run of Booleans (a
// tool's faces, sampled when it cuts, come back as the target's walls at
// the end); past the budget the store starts empty again.
struct SSampledNet {
    std::vector<unsigned char> input;
    std::vector<SSurfacePoint> nodes;
    int np = 0, nl = 0;
};
struct SSampledNets {
    std::unordered_map<uint64_t, std::vector<SSampledNet>> byKey;
    size_t bytes = 0;
    unsigned long fresh = 0;
};
constexpr size_t kSampledBytesAtMost = size_t(48) << 20;
constexpr size_t kSampledNodesAtMost = 4096;

// What the net of a plain grid surface is made from, as bytes (the flip
// flag left out); false for other kinds of surface (which may evaluate
// themselves from more) and for large grids.
bool SampleInput(const CSurface& surface, double tolerance, std::vector<unsigned char>& out)
{
    // The free surface figure evaluates as its grid does.
    if ((typeid(surface) != typeid(CSurface) && typeid(surface) != typeid(CFreeSurface)) || !surface.m_Nodes ||
        surface.m_np < 2 || surface.m_nl < 2)
        return false;
    const size_t nodes = static_cast<size_t>(surface.m_np) * static_cast<size_t>(surface.m_nl);
    if (nodes > kSampledNodesAtMost) return false;
    const int sizes[2] = {surface.m_np, surface.m_nl};
    out.resize(sizeof tolerance + sizeof sizes + nodes * sizeof(SSurfaceNode));
    unsigned char* at = out.data();
    std::memcpy(at, &tolerance, sizeof tolerance), at += sizeof tolerance;
    std::memcpy(at, sizes, sizeof sizes), at += sizeof sizes;
    std::memcpy(at, surface.m_Nodes, nodes * sizeof(SSurfaceNode));
    return true;
}

// A hash of the input, eight bytes at a time.
uint64_t InputKey(const std::vector<unsigned char>& input)
{
    uint64_t h = 0x9e3779b97f4a7c15ull ^ input.size();
    size_t k = 0;
    for (; k + 8 <= input.size(); k += 8) {
        uint64_t w;
        std::memcpy(&w, input.data() + k, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    for (; k < input.size(); ++k) h = (h ^ input[k]) * 0x100000001b3ull;
    return h;
}

SSampledNets& SampledNets()
{
    thread_local SSampledNets nets;
    return nets;
}

// The normals turned, for a surface turned over.
void TurnNormals(std::vector<SSurfacePoint>& nodes)
{
    for (SSurfacePoint& p : nodes) p.N = -p.N;
}

// A triangle made ready for measuring many points' distances to it: its
// unit normal and the two vectors that give a point's barycentric place.
struct STriangleGauge {
    CPoint3d a, b, c;
    CPoint3d n, du, dv;  // unit normal; place (v, w) = ((p - a) du, (p - a) dv)
    bool flat = false;   // fallen to a segment or a point

    STriangleGauge(const CPoint3d& a_, const CPoint3d& b_, const CPoint3d& c_) : a(a_), b(b_), c(c_)
    {
        const CPoint3d ab = b - a, ac = c - a;
        const CPoint3d m = ab.Cross(ac);
        const double m2 = m.Dot(m);
        const double scale = std::max(ab.Dot(ab), ac.Dot(ac));
        flat = !(m2 > 1e-24 * scale * scale);
        if (flat) return;
        n = m * (1.0 / std::sqrt(m2));
        du = ac.Cross(m) * (1.0 / m2);
        dv = m.Cross(ab) * (1.0 / m2);
    }

    // The distance from p: its height over the plane when its foot lies
    // inside, otherwise the distance to the nearest edge.
    double Distance(const CPoint3d& p) const
    {
        if (!flat) {
            const CPoint3d ap = p - a;
            const double v = ap.Dot(du), w = ap.Dot(dv);
            if (v >= 0.0 && w >= 0.0 && v + w <= 1.0) return std::fabs(ap.Dot(n));
        }
        return std::min({ToSegment(p, a, b), ToSegment(p, b, c), ToSegment(p, c, a)});
    }

    static double ToSegment(const CPoint3d& p, const CPoint3d& u, const CPoint3d& v)
    {
        const CPoint3d uv = v - u;
        const double len2 = uv.Dot(uv);
        const double f = len2 > 0.0 ? std::clamp((p - u).Dot(uv) / len2, 0.0, 1.0) : 0.0;
        return p.DistanceTo(u + uv * f);
    }
};

// How much longer one way than the other a straying cell must be to be
// split across its length alone.
constexpr double kLongSide = 1.5;

// How far the surface inside a cell strays from the two triangles the
// cell is drawn as, whichever diagonal divides it: points of the surface
// inside the cell against the nearer of the two triangles. A cell within
// the tolerance here is within it however it is drawn. The distance is
// taken to the triangles themselves, not to the point with the same
// parameters in them, so a flat cell whose parameters run unevenly (a
// disc's cells about its centre) is flat. The cell's edges are the chords
// the columns and lines were settled by. 1 when the surface cannot be
// evaluated.
int CellDeviation(const CSurface& surface, const SSurfacePoint& p00, const SSurfacePoint& p10,
                  const SSurfacePoint& p01, const SSurfacePoint& p11, double& d)
{
    d = 0.0;
    // Divided along 00-11, then along 10-01.
    const STriangleGauge a1(p00.P, p10.P, p11.P), a2(p00.P, p11.P, p01.P);
    const STriangleGauge b1(p00.P, p10.P, p01.P), b2(p10.P, p11.P, p01.P);
    CPoint3d n = p00.N + p10.N + p01.N + p11.N;
    const double length = n.Length();
    const bool middleNormal = length > 1e-9;
    if (middleNormal) n = n * (1.0 / length);
    static constexpr double kAt[3] = {0.25, 0.5, 0.75};
    for (double fs : kAt)
        for (double ft : kAt) {
            CPoint3d q;
            if (surface.Evaluate(p00.s + fs * (p10.s - p00.s), p00.t + ft * (p01.t - p00.t), q, 3)) return 1;
            d = std::max({d, std::min(a1.Distance(q), a2.Distance(q)), std::min(b1.Distance(q), b2.Distance(q))});
            // Seen from the triangles, the worst point of a twisted cell
            // is a diagonal's middle, whose nearest point of the surface
            // may lie away from the middle sample (a long skewed cell's):
            // the middles' heights over the surface there, along the
            // corners' mean normal (flat cells stay flat).
            if (fs == 0.5 && ft == 0.5 && middleNormal) {
                const CPoint3d m1 = (p00.P + p11.P) * 0.5, m2 = (p10.P + p01.P) * 0.5;
                d = std::max({d, std::fabs(n.Dot(m1 - q)), std::fabs(n.Dot(m2 - q))});
            }
        }
    return 0;
}

// The net of the surface sampled afresh to the chord tolerance x. It starts at the grid lines of the surface. Columns are then added
// by cutting spans along s until no line's chord strays from the surface,
// lines likewise along t until no column's chord does, and finally every
// cell whose triangles stray farther than the tolerance inside it
// (CellDeviation) is split by a column and a line through its middle (all
// such cells of a round at once) until none is left. Each decision depends only on the span's own ends, so
// a span is settled once; only points are evaluated while deciding and the
// nodes (points with normals) once at the end of each stage.
int SampleFresh(CNet& net, const CSurface& surface, double x)
{
    double s0, s1, t0, t1, ds, dt;
    surface.GetGridDomain(s0, s1, t0, t1, ds, dt);
    if (!(ds > 0.0) || !(dt > 0.0) || !(s1 > s0) || !(t1 > t0) || !(x > 0.0)) return 1;
    const int np0 = static_cast<int>(std::ceil((s1 - s0) / ds)) + 1;
    const int nl0 = static_cast<int>(std::ceil((t1 - t0) / dt)) + 1;
    const long long most = NodeLimit(surface);
    if (TooLarge(np0, nl0, most)) return 1;
    net.m_Tolerance = 0.0;
    std::vector<double> S = GridValues(s0, s1, ds, np0);
    std::vector<double> T = GridValues(t0, t1, dt, nl0);
    constexpr double kFractions[3] = {0.33, 0.5, 0.76};
    std::vector<CPoint3d> ends[2];

    // Columns: a span [a, b] along s is split while the chord of any line
    // strays. The points at a are those of the last settled column.
    auto column = [&](double s, std::vector<CPoint3d>& pts) {
        pts.resize(T.size());
        for (size_t i = 0; i < T.size(); ++i)
            if (surface.Evaluate(s, T[i], pts[i], 3)) return false;
        return true;
    };
    double known = std::nan("");
    std::vector<CPoint3d> atA, atB;
    auto deviatesAlongS = [&](double a, double b) -> double {
        if (!(a == known)) {
            if (!column(a, atA)) return -1.0;
            known = a;
        }
        if (!column(b, atB)) return -1.0;
        double worst = 0.0;
        for (size_t i = 0; i < T.size(); ++i)
            for (double f : kFractions) {
                CPoint3d on;
                if (surface.Evaluate(a + f * (b - a), T[i], on, 3)) return -1.0;
                worst = std::max(worst, on.DistToLine(atA[i], atB[i]) / x);
            }
        // b becomes the left end of the next span only when it is settled.
        return worst;
    };
    const size_t limitS = static_cast<size_t>(std::min<long long>(kMaxNetSide, most / static_cast<long long>(T.size())));
    if (RefineSpans(S, limitS + 1, [&](double a, double b) {
            const double d = deviatesAlongS(a, b);
            if (d >= 0.0 && d <= 1.0) {
                atA.swap(atB);
                known = b;
            }
            return d;
        }))
        return 1;

    // Lines: the same along t against every column.
    auto line = [&](double t, std::vector<CPoint3d>& pts) {
        pts.resize(S.size());
        for (size_t j = 0; j < S.size(); ++j)
            if (surface.Evaluate(S[j], t, pts[j], 3)) return false;
        return true;
    };
    known = std::nan("");
    auto deviatesAlongT = [&](double a, double b) -> double {
        if (!(a == known)) {
            if (!line(a, atA)) return -1.0;
            known = a;
        }
        if (!line(b, atB)) return -1.0;
        double worst = 0.0;
        for (size_t j = 0; j < S.size(); ++j)
            for (double f : kFractions) {
                CPoint3d on;
                if (surface.Evaluate(S[j], a + f * (b - a), on, 3)) return -1.0;
                worst = std::max(worst, on.DistToLine(atA[j], atB[j]) / x);
            }
        return worst;
    };
    const size_t limitT = static_cast<size_t>(std::min<long long>(kMaxNetSide, most / static_cast<long long>(S.size())));
    if (RefineSpans(T, limitT + 1, [&](double a, double b) {
            const double d = deviatesAlongT(a, b);
            if (d >= 0.0 && d <= 1.0) {
                atA.swap(atB);
                known = b;
            }
            return d;
        }))
        return 1;

    // The nodes, then the cells that stray, split by rounds. After a round
    // only the nodes of new columns and lines are evaluated, and only the
    // cells they cross measured again: the others have not changed.
    std::vector<SSurfacePoint> nodes, before;
    std::vector<double> dev, devBefore;  // each cell's deviation
    std::vector<int> fromS(S.size(), -1), fromT(T.size(), -1);  // a value's index in the round before, -1 if new
    int npBefore = 0;
    for (;;) {
        const int np = static_cast<int>(S.size()), nl = static_cast<int>(T.size());
        if (TooLarge(np, nl, most)) return 1;
        try {
            nodes.resize(static_cast<size_t>(np) * static_cast<size_t>(nl));
            dev.resize(static_cast<size_t>(np - 1) * static_cast<size_t>(nl - 1));
        } catch (const std::bad_alloc&) {
            return 1;
        }
        auto node = [&](int j, int i) -> SSurfacePoint& { return nodes[static_cast<size_t>(j) + static_cast<size_t>(i) * np]; };
        for (int i = 0; i < nl; ++i)
            for (int j = 0; j < np; ++j) {
                const int js = fromS[static_cast<size_t>(j)], it = fromT[static_cast<size_t>(i)];
                if (js >= 0 && it >= 0) node(j, i) = before[static_cast<size_t>(js) + static_cast<size_t>(it) * npBefore];
                else if (surface.EvaluateFull(S[static_cast<size_t>(j)], T[static_cast<size_t>(i)], node(j, i), 3)) return 1;
            }
        struct Straying {
            double d;
            int j, i;
        };
        std::vector<Straying> straying;
        for (int i = 0; i + 1 < nl; ++i)
            for (int j = 0; j + 1 < np; ++j) {
                const int js = fromS[static_cast<size_t>(j)], it = fromT[static_cast<size_t>(i)];
                const bool kept = js >= 0 && it >= 0 && fromS[static_cast<size_t>(j) + 1] == js + 1 &&
                                  fromT[static_cast<size_t>(i) + 1] == it + 1;
                double& d = dev[static_cast<size_t>(j) + static_cast<size_t>(i) * (np - 1)];
                if (kept) d = devBefore[static_cast<size_t>(js) + static_cast<size_t>(it) * (npBefore - 1)];
                else if (CellDeviation(surface, node(j, i), node(j + 1, i), node(j, i + 1), node(j + 1, i + 1), d)) return 1;
                if (d > x) straying.push_back({d, j, i});
            }
        if (straying.empty()) break;
        // A straying cell needs about d / x cells in its place (its twist and
        // bulge fall with the square of its sides). When the straying cells
        // together ask for many times the largest net, no splitting will
        // settle them: the face's points lie absurdly far apart for their
        // tolerance (a damaged record), and each further round would only
        // cost more, up to the node limit.
        double need = 0.0;
        for (const Straying& c : straying) need += std::min(c.d / x, 1e18);
        if (!(need <= kUnsettledAtMost * (static_cast<double>(most) / kMaxNetNodes))) return 1;
        // Worst first; a cell whose column or line is split already this
        // round waits for the next one, as that split may settle it.
        std::stable_sort(straying.begin(), straying.end(), [](const Straying& a, const Straying& b) { return a.d > b.d; });
        std::vector<char> splitS(static_cast<size_t>(np), 0), splitT(static_cast<size_t>(nl), 0);
        for (const Straying& c : straying) {
            if (splitS[static_cast<size_t>(c.j)] || splitT[static_cast<size_t>(c.i)]) continue;
            // A cell much longer one way than the other is split across its
            // length only: its middle's bulge and twist shrink with either
            // side, and a column or line through the whole net is spared.
            const SSurfacePoint &q00 = node(c.j, c.i), &q10 = node(c.j + 1, c.i);
            const SSurfacePoint &q01 = node(c.j, c.i + 1), &q11 = node(c.j + 1, c.i + 1);
            const double alongS = q00.P.DistanceTo(q10.P) + q01.P.DistanceTo(q11.P);
            const double alongT = q00.P.DistanceTo(q01.P) + q10.P.DistanceTo(q11.P);
            if (alongS > kLongSide * alongT) splitS[static_cast<size_t>(c.j)] = 1;
            else if (alongT > kLongSide * alongS) splitT[static_cast<size_t>(c.i)] = 1;
            else splitS[static_cast<size_t>(c.j)] = splitT[static_cast<size_t>(c.i)] = 1;
        }
        auto split = [](std::vector<double>& v, const std::vector<char>& marks, std::vector<int>& from) {
            std::vector<double> out;
            out.reserve(v.size() * 2);
            from.clear();
            for (size_t k = 0; k < v.size(); ++k) {
                out.push_back(v[k]);
                from.push_back(static_cast<int>(k));
                if (k + 1 < v.size() && marks[k]) {
                    const double mid = (v[k] + v[k + 1]) / 2;
                    if (mid > v[k] && mid < v[k + 1]) {
                        out.push_back(mid);
                        from.push_back(-1);
                    }
                }
            }
            const bool grew = out.size() > v.size();
            v.swap(out);
            return grew;
        };
        const bool grewS = split(S, splitS, fromS);
        const bool grewT = split(T, splitT, fromT);
        if (!grewS && !grewT) return 1;  // cells too small to split further
        nodes.swap(before);
        dev.swap(devBefore);
        npBefore = np;
    }
    if (net.Resize(static_cast<int>(S.size()), static_cast<int>(T.size()))) return 1;
    net.m_Nodes.swap(nodes);
    net.m_Tolerance = x;
    return 0;
}

}  // namespace

unsigned long CNet::FreshSamplings()
{
    return SampledNets().fresh;
}

void CNet::ForgetSampledNets()
{
    SampledNets().byKey.clear();
    SampledNets().bytes = 0;
}

int CNet::Sample(const CSurface& surface, double x)
{
    std::vector<unsigned char> input;
    uint64_t key = 0;
    if (SampleInput(surface, x, input)) {
        key = InputKey(input);
        auto& nets = SampledNets();
        const auto found = nets.byKey.find(key);
        if (found != nets.byKey.end())
            for (const SSampledNet& net : found->second)
                if (net.input == input) {
                    m_Tolerance = 0.0;
                    // The same grid failed before: sampling it again would
                    // spend as long (up to the node limit) to fail again,
                    // on every use of the face.
                    if (net.nodes.empty()) return 1;
                    if (Resize(net.np, net.nl)) return 1;
                    m_Nodes = net.nodes;
                    if (surface.m_Flip) TurnNormals(m_Nodes);
                    m_Tolerance = x;
                    return 0;
                }
    }
    ++SampledNets().fresh;
    bool failed = SampleFresh(*this, surface, x) != 0;
    // A plain grid is held to what its record can describe; when a sound
    // but large one (a big sphere of few nodes at a fine chord) needs more,
    // it is sampled coarser rather than left without a face: it stays drawn
    // and measured, and the work stays bounded by the same limit.
    if (failed && x > 0.0 && std::isfinite(x) && NodeLimit(surface) < kMaxNetNodes)
        for (int round = 1; failed && round <= 2; ++round) {
            const double coarser = x * (round == 1 ? 8.0 : 64.0);
            m_Nodes.clear();
            m_np = m_nl = 0;
            failed = SampleFresh(*this, surface, coarser) != 0;
        }
    if (failed) {
        m_Nodes.clear();
        m_np = m_nl = 0;
    }
    if (!input.empty()) {
        auto& nets = SampledNets();
        SSampledNet kept;
        kept.input = std::move(input);
        kept.nodes = m_Nodes;
        if (surface.m_Flip) TurnNormals(kept.nodes);
        kept.np = m_np, kept.nl = m_nl;
        const size_t bytes = kept.input.size() + kept.nodes.size() * sizeof(SSurfacePoint) + 64;
        if (nets.bytes + bytes > kSampledBytesAtMost) ForgetSampledNets();
        nets.bytes += bytes;
        nets.byKey[key].push_back(std::move(kept));
    }
    return failed ? 1 : 0;
}

int CNet::InsertPoint(const CSurface& surface, int k)
{
    if (k < 0 || k + 1 >= m_np) return 1;
    const double s = (P(k, 0)->s + P(k + 1, 0)->s) / 2;
    std::vector<SSurfacePoint> nodes;
    try {
        nodes.resize(static_cast<size_t>(m_np + 1) * m_nl);
    } catch (const std::bad_alloc&) {
        ErrorBoxId(kMemoryText);
        return 1;
    }
    const int np = m_np + 1;
    for (int i = 0; i < m_nl; ++i) {
        for (int j = 0; j < m_np; ++j) nodes[static_cast<size_t>(j + (j > k) + i * np)] = *P(j, i);
        if (surface.EvaluateFull(s, P(0, i)->t, nodes[static_cast<size_t>(k + 1 + i * np)], 3)) return 1;
    }
    m_Nodes.swap(nodes);
    m_np = np;
    return 0;
}

int CNet::InsertLine(const CSurface& surface, int k)
{
    if (k < 0 || k >= m_nl - 1) {
        ErrorBox("Bad number of lines for insert!!!");
        return 1;
    }
    const double t = (P(0, k)->t + P(0, k + 1)->t) / 2;
    std::vector<SSurfacePoint> line(static_cast<size_t>(m_np));
    for (int j = 0; j < m_np; ++j)
        if (surface.EvaluateFull(P(j, 0)->s, t, line[static_cast<size_t>(j)], 3)) return 1;
    try {
        m_Nodes.insert(m_Nodes.begin() + static_cast<ptrdiff_t>(k + 1) * m_np, line.begin(), line.end());
    } catch (const std::bad_alloc&) {
        ErrorBoxId(kMemoryText);
        return 1;
    }
    ++m_nl;
    return 0;
}

void CNet::RecomputeNormals()
{
    if (!HasGrid()) return;
    auto along = [&](int j, int i) {
        if (j == 0) return P(1, i)->P - P(0, i)->P;
        if (j == m_np - 1) return P(m_np - 1, i)->P - P(m_np - 2, i)->P;
        return P(j + 1, i)->P - P(j - 1, i)->P;
    };
    auto across = [&](int j, int i) {
        if (i == 0) return P(j, 1)->P - P(j, 0)->P;
        if (i == m_nl - 1) return P(j, m_nl - 1)->P - P(j, m_nl - 2)->P;
        return P(j, i + 1)->P - P(j, i - 1)->P;
    };
    auto setNormal = [](SSurfacePoint& n, const CPoint3d& a, const CPoint3d& c) {
        CPoint3d v(a.y * c.z - a.z * c.y, a.z * c.x - a.x * c.z, a.x * c.y - a.y * c.x);
        if (!v.Normalize()) n.N = v;
    };
    for (int i = 0; i < m_nl; ++i)
        for (int j = 0; j < m_np; ++j) setNormal(*P(j, i), along(j, i), across(j, i));
    // A closed seam: the first and last lines meet; both sides share a normal.
    for (int j = 0; j < m_np && m_nl > 2; ++j) {
        SSurfacePoint& first = *P(j, 0);
        SSurfacePoint& last = *P(j, m_nl - 1);
        if (first.P.DistanceTo(last.P) > 0.0003) continue;
        setNormal(first, along(j, 0), P(j, 1)->P - P(j, m_nl - 2)->P);
        last.N = first.N;
    }
}

int CNet::Join(const CNet& other)
{
    if (other.m_np != m_np) {
        ErrorBoxId(kPointCountsDifferText);
        return 1;
    }
    m_Nodes.insert(m_Nodes.end(), other.m_Nodes.begin(), other.m_Nodes.end());
    m_nl += other.m_nl;
    RecomputeNormals();
    return 0;
}

int CNet::MakeFace(CFace& face) const
{
    if (!HasGrid()) {
        face.Init(0);
        return 0;
    }
    // Tessellating again keeps the face's texture placement.
    const float place[5] = {face.m_TexOffsetX, face.m_TexOffsetY, face.m_TexScaleX, face.m_TexScaleY, face.m_TexAngle};
    const Matrix4x4 matrix = face.m_TexMatrix;
    const BYTE ready = face.m_TexMatrixReady;
    if (face.Init((m_np - 1) * (m_nl - 1))) return 1;
    face.m_TexOffsetX = place[0];
    face.m_TexOffsetY = place[1];
    face.m_TexScaleX = place[2];
    face.m_TexScaleY = place[3];
    face.m_TexAngle = place[4];
    face.m_TexMatrix = matrix;
    face.m_TexMatrixReady = ready;
    auto vertex = [this](int j, int i) {
        const SSurfacePoint* n = P(j, i);
        return CQuadVertex(n->P, n->N, n->s, n->t);
    };
    // One parameter rectangle per cell, in the net's grid numbering from 1.
    if (face.ResizeAux(face.GetCellCount())) return 1;
    for (int i = 0; i + 1 < m_nl; ++i)
        for (int j = 0; j + 1 < m_np; ++j) {
            const int k = j + i * (m_np - 1);
            CQuadCell* cell = face.GetCell(k);
            cell->SetVertices(vertex(j, i), vertex(j + 1, i), vertex(j + 1, i + 1), vertex(j, i + 1));
            cell->m_Index = k;
            SCellParams& r = face.m_CellParams[static_cast<size_t>(k)];
            r.sFrom = j + 1;
            r.sTo = j + 2;
            r.tFrom = i + 1;
            r.tTo = i + 2;
        }
    face.m_Step = m_Tolerance;
    face.UpdateCells();
    return 0;
}

double CNet::NearestNode(SSurfacePoint& out) const
{
    const CPoint3d at = out.P;
    double best = 1e15;
    for (const SSurfacePoint& n : m_Nodes) {
        const double d = n.P.DistanceTo(at);
        if (d < best) {
            best = d;
            out = n;
        }
    }
    return best;
}

CNet* CNet::Split(int k)
{
    if (!HasGrid() || k < 0 || k >= m_nl - 1) return nullptr;
    auto* tail = new (std::nothrow) CNet;
    if (!tail) {
        ErrorBoxId(kMemoryText);
        return nullptr;
    }
    if (tail->Init(m_np, m_nl - k)) {
        delete tail;
        return nullptr;
    }
    std::copy(m_Nodes.begin() + static_cast<ptrdiff_t>(k) * m_np, m_Nodes.end(), tail->m_Nodes.begin());
    tail->m_Color = m_Color;
    tail->m_Material = m_Material;
    Resize(m_np, k + 1);
    return tail;
}

int CNet::SectionSegments(const CPlane& plane, std::vector<std::pair<CPoint3d, CPoint3d>>& out) const
{
    out.clear();
    if (!HasGrid()) return 1;
    for (int i = 0; i + 1 < m_nl; ++i)
        for (int j = 0; j + 1 < m_np; ++j) {
            CQuadCell cell;
            auto v = [this](int jj, int ii) {
                const SSurfacePoint* n = P(jj, ii);
                return CQuadVertex(n->P, n->N, n->s, n->t);
            };
            cell.SetVertices(v(j, i), v(j + 1, i), v(j + 1, i + 1), v(j, i + 1));
            cell.Update(0);
            CQuadVertex a, b;
            if (cell.SectionByPlane(plane, a, b)) continue;
            const bool known = std::any_of(out.begin(), out.end(), [&](const auto& seg) {
                return (seg.first.DistanceTo(a.P) < 0.003 && seg.second.DistanceTo(b.P) < 0.003) ||
                       (seg.first.DistanceTo(b.P) < 0.003 && seg.second.DistanceTo(a.P) < 0.003);
            });
            if (!known) out.emplace_back(a.P, b.P);
        }
    return out.empty() ? 1 : 0;
}
