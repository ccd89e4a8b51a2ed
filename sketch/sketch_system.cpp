#include "sketch/sketch_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The angle in (-pi, pi]. Taken as a remainder, not by turns of 2 pi: an
// angle of 1e20 radians would never come down by them. Not a number stays
// so (the solve refuses it before it starts).
double Wrapped(double a)
{
    if (!std::isfinite(a)) return a;
    double r = std::remainder(a, 2.0 * kPi);
    if (r <= -kPi) r += 2.0 * kPi;
    return r;
}

// Reverse Cuthill-McKee order of a graph given by its adjacency lists: a
// breadth-first walk from a far node, neighbours by rising degree, reversed.
// Rows of J J^T in this order keep their entries near the diagonal.
std::vector<int> ReverseCuthillMcKee(const std::vector<std::vector<int>>& adj)
{
    const int n = static_cast<int>(adj.size());
    std::vector<int> order;
    order.reserve(static_cast<size_t>(n));
    std::vector<char> seen(static_cast<size_t>(n), 0);
    std::vector<int> level;
    auto degree = [&](int v) { return adj[static_cast<size_t>(v)].size(); };
    // A breadth-first walk from `from` over unseen nodes; appends to `out`
    // and marks them in `mark`.
    auto walk = [&](int from, std::vector<char>& mark, std::vector<int>& out) {
        const size_t begin = out.size();
        out.push_back(from);
        mark[static_cast<size_t>(from)] = 1;
        std::vector<int> next;
        for (size_t k = begin; k < out.size(); ++k) {
            next.clear();
            for (int w : adj[static_cast<size_t>(out[k])])
                if (!mark[static_cast<size_t>(w)]) {
                    mark[static_cast<size_t>(w)] = 1;
                    next.push_back(w);
                }
            std::sort(next.begin(), next.end(), [&](int a, int b) { return degree(a) < degree(b); });
            out.insert(out.end(), next.begin(), next.end());
        }
    };
    for (int s = 0; s < n; ++s) {
        if (seen[static_cast<size_t>(s)]) continue;
        // The last node a first walk reaches lies far from its start: the
        // walk that counts starts there.
        std::vector<char> mark = seen;
        level.clear();
        walk(s, mark, level);
        walk(level.back(), seen, order);
    }
    std::reverse(order.begin(), order.end());
    return order;
}

// A symmetric positive definite matrix in envelope (profile) form: row p
// holds the columns first[p] .. p. Factored in place into L (A = L L^T);
// fill stays inside the envelope.
struct Envelope {
    std::vector<int> first;
    std::vector<size_t> start;  // where row p's column first[p] is kept
    std::vector<double> a;

    // Row p, column q (first[p] <= q <= p).
    double& At(int p, int q) { return a[Index(p, q)]; }
    double At(int p, int q) const { return a[Index(p, q)]; }
    size_t Index(int p, int q) const
    {
        return start[static_cast<size_t>(p)] + static_cast<size_t>(q - first[static_cast<size_t>(p)]);
    }
    int Size() const { return static_cast<int>(first.size()); }

    // false when a pivot falls below `floor` (not positive definite enough).
    bool Factor(double floor)
    {
        const int n = Size();
        for (int p = 0; p < n; ++p) {
            const int fp = first[static_cast<size_t>(p)];
            for (int q = fp; q < p; ++q) {
                const int k0 = std::max(fp, first[static_cast<size_t>(q)]);
                const double* lp = &a[Index(p, k0)];
                const double* lq = &a[Index(q, k0)];
                double s = At(p, q);
                for (int k = 0; k < q - k0; ++k) s -= lp[k] * lq[k];
                At(p, q) = s / At(q, q);
            }
            const double* lp = &a[Index(p, fp)];
            double s = At(p, p);
            for (int k = 0; k < p - fp; ++k) s -= lp[k] * lp[k];
            if (!(s > floor)) return false;
            At(p, p) = std::sqrt(s);
        }
        return true;
    }

    // Solves L L^T y = b in place.
    void Solve(std::vector<double>& b) const
    {
        const int n = Size();
        for (int p = 0; p < n; ++p) {
            const int fp = first[static_cast<size_t>(p)];
            double s = b[static_cast<size_t>(p)];
            for (int k = fp; k < p; ++k) s -= At(p, k) * b[static_cast<size_t>(k)];
            b[static_cast<size_t>(p)] = s / At(p, p);
        }
        for (int p = n - 1; p >= 0; --p) {
            const int fp = first[static_cast<size_t>(p)];
            const double y = b[static_cast<size_t>(p)] / At(p, p);
            b[static_cast<size_t>(p)] = y;
            for (int k = fp; k < p; ++k) b[static_cast<size_t>(k)] -= At(p, k) * y;
        }
    }
};

}  // namespace

void CSketchSystem::Row::Add(int v, double value)
{
    for (int k = 0; k < count; ++k)
        if (var[k] == v) {
            d[k] += value;
            return;
        }
    var[count] = v;
    d[count] = value;
    ++count;
}

int CSketchSystem::AddNode(double x, double y)
{
    m_X.push_back(x);
    m_X.push_back(y);
    return NodeCount() - 1;
}

int CSketchSystem::NodeOf(int segmentId, int point) const
{
    const auto it = m_Ends.find(segmentId);
    if (it == m_Ends.end()) return -1;
    if (point == 0) return it->second.start;
    if (point == 1) return it->second.end;
    return -1;
}

void CSketchSystem::AddDistance(const SketchPoint& a, const SketchPoint& b, double value)
{
    Equation e;
    e.kind = Kind::Distance;
    e.p[0] = a;
    e.p[1] = b;
    e.points = 2;
    e.value = value;
    m_Eqs.push_back(e);
}

void CSketchSystem::AddOffset(int axis, const SketchPoint& base, const SketchPoint& node, double value)
{
    Equation e;
    e.kind = Kind::Offset;
    e.axis = axis == 0 ? 0 : 1;
    e.p[0] = base;
    e.p[1] = node;
    e.points = 2;
    e.value = value;
    m_Eqs.push_back(e);
}

void CSketchSystem::AddTurn(const SketchPoint& b0, const SketchPoint& b1, const SketchPoint& pivot,
                            const SketchPoint& moving, double angle)
{
    Equation e;
    e.kind = Kind::Turn;
    e.p[0] = b0;
    e.p[1] = b1;
    e.p[2] = pivot;
    e.p[3] = moving;
    e.points = 4;
    e.value = angle;
    m_Eqs.push_back(e);
}

double CSketchSystem::Value(const Equation& e, const std::vector<double>& x, Row* row) const
{
    double px[4], py[4];
    for (int k = 0; k < e.points; ++k) {
        const SketchPoint& p = e.p[k];
        if (p.node >= 0) {
            px[k] = x[2 * static_cast<size_t>(p.node)];
            py[k] = x[2 * static_cast<size_t>(p.node) + 1];
        } else {
            px[k] = p.x;
            py[k] = p.y;
        }
    }
    // Derivatives by point: (d/dx, d/dy) of each point, added to the row for
    // the points that are nodes (a node named twice gets both).
    double gx[4] = {0, 0, 0, 0}, gy[4] = {0, 0, 0, 0};
    double f = 0.0;
    switch (e.kind) {
    case Kind::Distance: {
        const double dx = px[1] - px[0], dy = py[1] - py[0];
        const double d = std::hypot(dx, dy);
        f = d - e.value;
        // Coincident points: any direction will do to start them apart.
        const double ux = d > 0.0 ? dx / d : 1.0, uy = d > 0.0 ? dy / d : 0.0;
        gx[1] = ux;
        gy[1] = uy;
        gx[0] = -ux;
        gy[0] = -uy;
        break;
    }
    case Kind::Offset:
        f = (e.axis == 0 ? px[1] - px[0] : py[1] - py[0]) - e.value;
        (e.axis == 0 ? gx : gy)[1] = 1.0;
        (e.axis == 0 ? gx : gy)[0] = -1.0;
        break;
    case Kind::Turn: {
        const double bx = px[1] - px[0], by = py[1] - py[0];
        const double mx = px[3] - px[2], my = py[3] - py[2];
        f = Wrapped(std::atan2(bx * my - by * mx, bx * mx + by * my) - e.value);
        const double m2 = mx * mx + my * my, b2 = bx * bx + by * by;
        if (m2 > 0.0) {
            gx[3] = -my / m2;
            gy[3] = mx / m2;
            gx[2] = -gx[3];
            gy[2] = -gy[3];
        }
        if (b2 > 0.0) {
            gx[1] = by / b2;
            gy[1] = -bx / b2;
            gx[0] = -gx[1];
            gy[0] = -gy[1];
        }
        break;
    }
    }
    if (row) {
        row->count = 0;
        for (int k = 0; k < e.points; ++k) {
            const int n = e.p[k].node;
            if (n < 0) continue;
            row->Add(2 * n, gx[k] * e.weight);
            row->Add(2 * n + 1, gy[k] * e.weight);
        }
    }
    return f * e.weight;
}

double CSketchSystem::Norm2(const std::vector<double>& x, double& worst) const
{
    double sum = 0.0;
    worst = 0.0;
    for (const Equation& e : m_Eqs) {
        const double f = Value(e, x, nullptr);
        sum += f * f;
        worst = std::max(worst, std::fabs(f));
    }
    return sum;
}

double CSketchSystem::Residual() const
{
    double worst = 0.0;
    Norm2(m_X, worst);
    return worst;
}

int CSketchSystem::Solve(double tolerance, int maxSteps)
{
    m_Steps = 0;
    const size_t m = m_Eqs.size();
    // A value or a node that is not a finite number (a damaged record, a
    // parameter out of range) makes every step meaningless: no answer.
    for (const double v : m_X)
        if (!std::isfinite(v)) return 1;
    for (const Equation& e : m_Eqs) {
        if (!std::isfinite(e.value)) return 1;
        for (int k = 0; k < e.points; ++k)
            if (e.p[k].node < 0 && !(std::isfinite(e.p[k].x) && std::isfinite(e.p[k].y))) return 1;
    }
    if (!(tolerance > 0.0)) return 1;
    const auto startedAt = std::chrono::steady_clock::now();
    // An angle is judged by how far it moves the end of its segment: its
    // error times the segment's length, so that every equation is a length
    // and the steps weigh them alike. The weights stay fixed in one solve.
    for (Equation& e : m_Eqs) {
        e.weight = 1.0;
        if (e.kind != Kind::Turn) continue;
        double mx = e.p[3].x - e.p[2].x, my = e.p[3].y - e.p[2].y;
        if (e.p[3].node >= 0) {
            mx = NodeX(e.p[3].node) - (e.p[2].node >= 0 ? NodeX(e.p[2].node) : e.p[2].x);
            my = NodeY(e.p[3].node) - (e.p[2].node >= 0 ? NodeY(e.p[2].node) : e.p[2].y);
        } else if (e.p[2].node >= 0) {
            mx = e.p[3].x - NodeX(e.p[2].node);
            my = e.p[3].y - NodeY(e.p[2].node);
        }
        const double len = std::hypot(mx, my);
        if (len > 0.0) e.weight = len;
    }
    double worst = 0.0;
    double norm = Norm2(m_X, worst);
    if (worst <= tolerance || m == 0) return worst <= tolerance ? 0 : 1;
    // Aim well below the tolerance: near the answer each step squares the
    // error, so the last one costs little and leaves the roundoff only.
    const double aim = tolerance * 1e-3;

    // The structure: which variables each equation reads, which equations
    // each variable enters, and from that the rows of J J^T that meet.
    const size_t nv = m_X.size();
    std::vector<Row> rows(m);
    for (size_t i = 0; i < m; ++i) Value(m_Eqs[i], m_X, &rows[i]);
    struct Use {
        int eq;
        int slot;
    };
    std::vector<std::vector<Use>> uses(nv);
    for (size_t i = 0; i < m; ++i)
        for (int k = 0; k < rows[i].count; ++k)
            uses[static_cast<size_t>(rows[i].var[k])].push_back({static_cast<int>(i), k});
    std::vector<std::vector<int>> adj(m);
    for (const std::vector<Use>& u : uses)
        for (const Use& a : u)
            for (const Use& b : u)
                if (a.eq != b.eq) adj[static_cast<size_t>(a.eq)].push_back(b.eq);
    for (std::vector<int>& l : adj) {
        std::sort(l.begin(), l.end());
        l.erase(std::unique(l.begin(), l.end()), l.end());
    }
    const std::vector<int> order = ReverseCuthillMcKee(adj);
    std::vector<int> pos(m);
    for (size_t p = 0; p < m; ++p) pos[static_cast<size_t>(order[p])] = static_cast<int>(p);
    Envelope env;
    env.first.resize(m);
    env.start.resize(m);
    size_t size = 0;
    for (size_t p = 0; p < m; ++p) {
        int f = static_cast<int>(p);
        for (int j : adj[static_cast<size_t>(order[p])]) f = std::min(f, pos[static_cast<size_t>(j)]);
        env.first[p] = f;
        env.start[p] = size;
        size += p - static_cast<size_t>(f) + 1;
    }
    env.a.assign(size, 0.0);

    std::vector<double> fx(m), y(m), dx(nv), trial(nv);
    double lambda = 1e-10;
    int slow = 0;
    while (m_Steps < maxSteps) {
        // However large the sketch, the user waits no longer than this for
        // an answer that may not come.
        if (m_Steps > 0 && std::chrono::steady_clock::now() - startedAt > std::chrono::duration<double>(m_TimeLimit))
            break;
        ++m_Steps;
        // J at the present point (the structure is the same every time).
        for (size_t i = 0; i < m; ++i) fx[i] = Value(m_Eqs[i], m_X, &rows[i]);
        std::fill(env.a.begin(), env.a.end(), 0.0);
        for (const std::vector<Use>& u : uses)
            for (const Use& a : u) {
                const int pa = pos[static_cast<size_t>(a.eq)];
                const double da = rows[static_cast<size_t>(a.eq)].d[a.slot];
                for (const Use& b : u) {
                    const int pb = pos[static_cast<size_t>(b.eq)];
                    if (pb > pa) continue;
                    env.At(pa, pb) += da * rows[static_cast<size_t>(b.eq)].d[b.slot];
                }
            }
        for (size_t p = 0; p < m; ++p) env.At(static_cast<int>(p), static_cast<int>(p)) += lambda;
        if (!env.Factor(0.5 * lambda)) {
            lambda *= 10.0;
            if (lambda > 1e12) break;
            continue;
        }
        for (size_t i = 0; i < m; ++i) y[static_cast<size_t>(pos[i])] = -fx[i];
        env.Solve(y);
        std::fill(dx.begin(), dx.end(), 0.0);
        for (size_t i = 0; i < m; ++i) {
            const double yi = y[static_cast<size_t>(pos[i])];
            for (int k = 0; k < rows[i].count; ++k) dx[static_cast<size_t>(rows[i].var[k])] += rows[i].d[k] * yi;
        }
        for (size_t v = 0; v < nv; ++v) trial[v] = m_X[v] + dx[v];
        double trialWorst = 0.0;
        const double trialNorm = Norm2(trial, trialWorst);
        if (trialNorm < norm) {
            // Steps that gain next to nothing: a least-squares point that is
            // no answer (conditions that contradict each other).
            slow = trialNorm > 0.999 * norm ? slow + 1 : 0;
            if (slow >= 5) break;
            m_X.swap(trial);
            norm = trialNorm;
            worst = trialWorst;
            lambda = std::max(lambda * 0.1, 1e-10);
            if (worst <= aim) break;
        } else {
            // Within the tolerance already, no step does better: roundoff.
            if (worst <= tolerance) break;
            // No better: a shorter step, nearer the gradient's direction.
            lambda *= 10.0;
            if (lambda > 1e12) break;
        }
    }
    return worst <= tolerance ? 0 : 1;
}
