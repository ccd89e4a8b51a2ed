// Evaluation of the bicubic patches and the mapping between grid
// coordinates and the nodes' parameter values.
#include "surfaces/surface.h"

#include "geometry/numeric/numeric_grid.h"

#include <cmath>

namespace {

// A unit vector, or zero when the vector is too short to have a direction.
CPoint3d UnitOrZero(const CPoint3d& v)
{
    const double len = v.Length();
    if (!(len >= 1e-6) || !std::isfinite(len)) return {};
    return v * (1.0 / len);
}

CPoint3d Cross(const CPoint3d& a, const CPoint3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

void CSurface::GetNumDesc(int32_t* desc, int code) const
{
    desc[0] = code;
    desc[1] = code;
    desc[2] = 22;
    desc[3] = 14;
    desc[4] = m_np;
    desc[5] = m_nl;
    desc[6] = kNumSurfaceHermite;
    desc[7] = 0;
}

// Point, derivative along s and along t (nine doubles); with pointOnly the
// point alone (three doubles), which costs about half as much.
int CSurface::EvaluateRaw(double s, double t, int code, double* out, bool pointOnly) const
{
    if (!m_Nodes || m_np < 2 || m_nl < 2) return 1;
    if (code < 1 || code > 3) return 1;
    if (NumSurfaceGridPoint(out, code, pointOnly, m_np, m_nl, s, t, &m_Nodes[0].x)) return 1;
    for (int k = 0; k < (pointOnly ? 3 : 9); ++k)
        if (!std::isfinite(out[k])) return 1;
    return 0;
}

int CSurface::Evaluate(double s, double t, CPoint3d& point, int code) const
{
    double e[9];
    if (EvaluateRaw(s, t, code, e, true)) return 1;
    point = CPoint3d(e[0], e[1], e[2]);
    return 0;
}

int CSurface::EvaluateD1(double s, double t, CPoint3d& point, CPoint3d& ds, CPoint3d& dt, int code) const
{
    double e[9];
    if (EvaluateRaw(s, t, code, e)) return 1;
    point = CPoint3d(e[0], e[1], e[2]);
    ds = CPoint3d(e[3], e[4], e[5]);
    dt = CPoint3d(e[6], e[7], e[8]);
    return 0;
}

int CSurface::EvaluateFull(double s, double t, SSurfacePoint& out, int code) const
{
    double e[9];
    if (EvaluateRaw(s, t, code, e)) return 1;
    out.P = CPoint3d(e[0], e[1], e[2]);
    out.N = UnitOrZero(Cross(UnitOrZero({e[3], e[4], e[5]}), UnitOrZero({e[6], e[7], e[8]})));
    if (m_Flip) out.N = -out.N;
    out.s = s;
    out.t = t;
    return 0;
}

int CSurface::EvaluateFrame(double s, double t, SSurfaceFrame& out, int code) const
{
    double e[9];
    if (EvaluateRaw(s, t, code, e)) return 1;
    out.P = CPoint3d(e[0], e[1], e[2]);
    out.Ts = UnitOrZero({e[3], e[4], e[5]});
    out.Tt = UnitOrZero({e[6], e[7], e[8]});
    out.N = UnitOrZero(Cross(out.Ts, out.Tt));
    if (m_Flip) out.N = -out.N;
    out.s = s;
    out.t = t;
    return 0;
}

void CSurface::GetGridDomain(double& sFrom, double& sTo, double& tFrom, double& tTo, double& sStep,
                             double& tStep) const
{
    sFrom = 1.0;
    sTo = m_np;
    tFrom = 1.0;
    tTo = m_nl;
    sStep = 1.0;
    tStep = 1.0;
}

void CSurface::GetParamRange(SParamRange& range, int widen) const
{
    auto one = [widen](short half, int n, double& from, double& to) {
        if (half == 0) {
            from = 1.0;
            to = n;
        } else if (half == 1) {
            from = 1.0;
            to = (n + 1.5) * 0.5;
        } else if (half == 2) {
            from = (n + 0.5) * 0.5;
            to = n;
        }
        if (widen) {
            from -= n / 5.0;
            to += n / 5.0;
        }
    };
    one(m_HalfS, m_np, range.sFrom, range.sTo);
    one(m_HalfT, m_nl, range.tFrom, range.tTo);
}

void CSurface::SetHalves(short halfS, short halfT, int planeWhole)
{
    if (planeWhole && m_Type == SURFACE_PLANE) halfS = halfT = 0;
    m_HalfS = halfS;
    m_HalfT = halfT;
}

namespace {

// Grid coordinate g (from 1) to the parameter value along one direction,
// whose n node values are value(0) .. value(n - 1).
template <class Value>
double GridToParam1(double g, int n, Value value)
{
    if (n < 2) return 0.0;
    if (n == 2) {
        // The same sums as below without the floor, which a grid of two
        // nodes (a plane's) does not need: mapping the texture of a face
        // with many holes asks this for every corner of every cell.
        const double d = value(1) - value(0);
        if (g < 1.0) return d * (g - 1.0);
        if (g < 2.0) return value(0) + (g - 1.0) * d;
        return value(1) + (g - 2.0) * d;
    }
    if (g < 1.0) return (value(1) - value(0)) * (g - 1.0);
    const double k = std::floor(g);
    if (k < n) {
        const int ki = static_cast<int>(k);
        return value(ki - 1) + (g - k) * (value(ki) - value(ki - 1));
    }
    return value(n - 1) + (g - n) * (value(n - 1) - value(n - 2));
}

template <class Value>
double ParamToGrid1(double p, int n, Value value)
{
    if (n < 2) return 1.0;
    if (p == 0.0) return 1.0;
    if (p < 0.0) {
        const double d = value(1) - value(0);
        return d != 0.0 ? 1.0 + (p - value(0)) / d : 1.0;
    }
    int i = n - 1;
    for (int k = 0; k < n; ++k)
        if (value(k) >= p) {
            i = k;
            break;
        }
    if (i == 0) i = 1;  // p > 0 never lies before the first node's 0
    const double d = value(i) - value(i - 1);
    // The node i sits at grid coordinate i + 1; p lies in the span before it.
    return d != 0.0 ? 1.0 + i + (p - value(i)) / d : 1.0 + i;
}

}  // namespace

void CSurface::GridToParam(double s, double t, double& ps, double& pt) const
{
    if (!m_Nodes) {
        ps = pt = 0.0;
        return;
    }
    ps = GridToParam1(s, m_np, [this](int i) { return m_Nodes[i].s; });
    pt = GridToParam1(t, m_nl, [this](int j) { return m_Nodes[static_cast<ptrdiff_t>(j) * m_np].t; });
}

double CSurface::ParamToGridS(double ps) const
{
    if (!m_Nodes) return 1.0;
    return ParamToGrid1(ps, m_np, [this](int i) { return m_Nodes[i].s; });
}

double CSurface::ParamToGridT(double pt) const
{
    if (!m_Nodes) return 1.0;
    return ParamToGrid1(pt, m_nl, [this](int j) { return m_Nodes[static_cast<ptrdiff_t>(j) * m_np].t; });
}

void CSurface::NearestNode(const CPoint3d& p, SSurfacePoint& out) const
{
    double best = 1e15;
    const int count = m_np * m_nl;
    for (int k = 0; k < count; ++k) {
        const double d = m_Nodes[k].Point().DistanceTo(p);
        if (d < best) {
            best = d;
            out.P = m_Nodes[k].Point();
            out.s = m_Nodes[k].s;
            out.t = m_Nodes[k].t;
        }
    }
}
