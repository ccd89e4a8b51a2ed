#include "surfaces/net.h"

#include "geometry/geomfunc.h"
#include "platform/messages.h"
#include "surfaces/face.h"
#include "surfaces/surface.h"

#include <cmath>
#include <algorithm>
#include <new>

namespace {

constexpr UINT kMemoryText = 323;
constexpr UINT kPointCountsDifferText = 389;

// Sizes past which sampling gives up rather than exhaust memory: a surface
// with damaged (enormous) nodes never satisfies any tolerance.
constexpr int kMaxNetSide = 4096;
constexpr long long kMaxNetNodes = 1 << 20;

bool TooLarge(int np, int nl)
{
    return np > kMaxNetSide || nl > kMaxNetSide || static_cast<long long>(np) * nl > kMaxNetNodes;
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

int CNet::Sample(const CSurface& surface, double x)
{
    double s0, s1, t0, t1, ds, dt;
    surface.GetGridDomain(s0, s1, t0, t1, ds, dt);
    if (!(ds > 0.0) || !(dt > 0.0) || !(s1 > s0) || !(t1 > t0) || !(x > 0.0)) return 1;
    const int np = static_cast<int>(std::ceil((s1 - s0) / ds)) + 1;
    const int nl = static_cast<int>(std::ceil((t1 - t0) / dt)) + 1;
    if (TooLarge(np, nl)) return 1;
    m_Tolerance = 0.0;
    if (Resize(np, nl)) return 1;
    auto fillLine = [&](int i, double t) {
        int j = 0;
        for (double s = s0; s < s1 && j < np - 1; s += ds, ++j)
            if (surface.EvaluateFull(s, t, *P(j, i), 3)) return 1;
        return surface.EvaluateFull(s1, t, *P(np - 1, i), 3);
    };
    int i = 0;
    for (double t = t0; t < t1 && i < nl - 1; t += dt, ++i)
        if (fillLine(i, t)) return 1;
    if (fillLine(nl - 1, t1)) return 1;

    // Chords along the lines, then across them. Each insertion halves a
    // span, so the loops end; the side limit guards against a surface that
    // cannot be followed (non-finite points).
    for (int from = 0;;) {
        int found = -1;
        for (int li = 0; li + 1 < m_nl && found < 0; ++li)
            for (int j = from; j + 1 < m_np; ++j)
                if (Deviates(surface, j, li, true, x)) {
                    found = j;
                    break;
                }
        if (found < 0) break;
        if (TooLarge(m_np + 1, m_nl) || InsertPoint(surface, found)) return 1;
        from = found;
    }
    for (int from = 0;;) {
        int found = -1;
        for (int li = from; li + 1 < m_nl && found < 0; ++li)
            for (int j = 0; j + 1 < m_np; ++j)
                if (Deviates(surface, j, li, false, x)) {
                    found = li;
                    break;
                }
        if (found < 0) break;
        if (TooLarge(m_np, m_nl + 1) || InsertLine(surface, found)) return 1;
        from = found;
    }
    // Twisted cells: split the worst until every cell's diagonals pass
    // within the tolerance of each other.
    for (;;) {
        double worst = -1.0;
        int wj = 0, wi = 0;
        for (int li = 0; li + 1 < m_nl; ++li)
            for (int j = 0; j + 1 < m_np; ++j) {
                const double d = DistLineLine3d(P(j, li)->P, P(j + 1, li + 1)->P, P(j, li + 1)->P, P(j + 1, li)->P);
                if (d > worst) worst = d, wj = j, wi = li;
            }
        if (!(worst > x)) break;
        if (TooLarge(m_np + 1, m_nl + 1)) return 1;
        if (InsertPoint(surface, wj) || InsertLine(surface, wi)) return 1;
    }
    m_Tolerance = x;
    return 0;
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
    if (face.Init((m_np - 1) * (m_nl - 1))) return 1;
    auto vertex = [this](int j, int i) {
        const SSurfacePoint* n = P(j, i);
        return CQuadVertex(n->P, n->N, n->s, n->t);
    };
    for (int i = 0; i + 1 < m_nl; ++i)
        for (int j = 0; j + 1 < m_np; ++j) {
            CQuadCell* cell = face.GetCell(j + i * (m_np - 1));
            cell->SetVertices(vertex(j, i), vertex(j + 1, i), vertex(j + 1, i + 1), vertex(j, i + 1));
            cell->m_Index = j + i * (m_np - 1);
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
