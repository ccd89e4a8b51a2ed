// Point editing, evaluation and the trim side of a trim line.
#include "surfaces/trimline.h"

#include "curves/figures/cubspline.h"
#include "curves/segments/spline.h"
#include "surfaces/surface.h"
#include "surfaces/trimline_work.h"
#include "geometry/geomfunc.h"
#include "geometry/numeric/numeric.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace {
// Adds, removes and reverses the nodes of a trim line, evaluates the curve between them, and hands
// the nodes on as spline objects. Node i sits at parameter i, and its p is the length along the
// line, which GetPointAtLength uses to turn a length into a parameter for GetPoint. Evaluation and
// GetSplineNodes share one work table. Moving or dropping nodes does not recompute p or the
// tangents, so an edit is normally finished with UpdateSpline, as CutByPlane does.
constexpr UINT kImpossibleText = 363;
constexpr const char* kEvalFailed = "INKM Unknow Error\nCTrimLine::GetPoint";
}  // namespace

int CTrimLine::AppendPoint(const SSurfacePoint& point, int reset)
{
    if (Resize(m_n + 1, 1)) return 1;
    CTrimPoint& p = m_p[m_n - 1];
    p.x = point.P.x, p.y = point.P.y, p.z = point.P.z;
    // The surface point's N is stored as the node's tangent.
    p.tx = point.N.x, p.ty = point.N.y, p.tz = point.N.z;
    p.s = point.s;
    p.t = point.t;
    p.p = 0.0;
    p.iz = 0;
    if (reset && m_n > 1) return ResetSpline();
    return 0;
}

int CTrimLine::DeletePoint(int i, int keepTwo)
{
    if (keepTwo && m_n == 2) {
        ErrorBoxId(kImpossibleText);
        return 1;
    }
    if (i < 0 || i >= m_n) {
        ErrorBox("Bad Number point to delete!");
        return 1;
    }
    for (int k = i; k + 1 < m_n; ++k) m_p[k] = m_p[k + 1];
    --m_n;
    return 0;
}

int CTrimLine::RemoveClosePoints(double distance)
{
    if (m_n < 2) return 1;
    // The earlier node of a close pair goes, so the last node of the line survives. With nodes at
    // 0, 0.004, 0.008 and 1 and a distance of 0.01, those at 0.008 and 1 remain. The inner loop
    // stays at i because the next node moves into that place.
    for (int i = 0; i < m_n - 1; ++i) {
        while (i < m_n - 1) {
            const CTrimPoint& a = m_p[i];
            const CTrimPoint& b = m_p[i + 1];
            if (!(VectorLength(b.x - a.x, b.y - a.y, b.z - a.z) < distance)) break;
            if (DeletePoint(i, 1)) return 1;
        }
    }
    return 0;
}

void CTrimLine::Reverse()
{
    for (int i = 0, j = m_n - 1; i < j; ++i, --j) std::swap(m_p[i], m_p[j]);
    // The line now runs the other way, so its tangents must too. The p values travelled with their
    // nodes and still count from the old start, so GetPointAtLength needs a spline update first.
    for (int i = 0; i < m_n; ++i) {
        m_p[i].tx = -m_p[i].tx;
        m_p[i].ty = -m_p[i].ty;
        m_p[i].tz = -m_p[i].tz;
    }
    m_outlineValid = 0;
}

int CTrimLine::UpdateDirTrim(const CSurface& surface, const CPoint3d& direction)
{
    m_dir = 0;
    if (m_n < 2) {
        ErrorBox("CTrimLine::m_n<2\nUpdateDirTrim");
        return 0;
    }
    const double s0 = m_p[0].s, t0 = m_p[0].t;
    const double ds = m_p[1].s - s0, dt = m_p[1].t - t0;
    const double len = std::sqrt(ds * ds + dt * dt);
    double rs = s0, rt = t0;
    // The probe lies a little to the right of the first span (s right, t up).
    if (len >= 1e-6) {
        // The step is the span's direction turned a quarter to the right and 0.01 long. For ds = 3
        // and dt = 4 it is +0.008 in s and -0.006 in t.
        rs = s0 + 0.01 * dt / len;
        rt = t0 - 0.01 * ds / len;
    }
    SSurfacePoint a, b;
    surface.EvaluateFull(s0, t0, a, 3);
    surface.EvaluateFull(rs, rt, b, 3);
    CPoint3d v;
    UnitDirection(a.P, b.P, v);
    if (!direction.IsSameDirection(v)) m_dir = 1;
    return m_dir;
}

int CTrimLine::GetPoint(double x, CPoint7d& out, int code) const
{
    // Evaluation reads the two nodes of the span that x falls in (or the end
    // span beyond the ends), so only they pass through the work table.
    if (m_n < 2 || m_n > kMaxPoints || !std::isfinite(x)) {
        ErrorBox(kEvalFailed);
        return 1;
    }
    int k = x < 0.0 ? 0 : static_cast<int>(std::min(std::floor(x), static_cast<double>(m_n - 2)));
    if (k < 0) k = 0;
    // Taken before the shared table is filled and held until the result has been read out.
    CSplineTableGuard guard;
    CPoint7d* table = TrimSplineWorkTable();
    for (int j = 0; j < 2; ++j) {
        const CTrimPoint& p = m_p[k + j];
        table[j] = CPoint7d(CPoint3d(p.x, p.y, p.z), CPoint3d(p.tx, p.ty, p.tz), p.p);
    }
    int32_t control[7] = {code, 12, 7, 2, 0, 0, 0};
    // The table holds just the span's two nodes, at 1 and 2, so x = 3.25 in span 3 becomes 1.25.
    double param[3] = {x - k + 1.0, 1.0, 2.0};
    double res[6] = {};
    if (INKM(res, control, param, &table[0].x)) {
        ErrorBox(kEvalFailed);
        return 1;
    }
    out.x = res[0], out.y = res[1], out.z = res[2];
    out.tx = res[3], out.ty = res[4], out.tz = res[5];
    // Here s carries the parameter along the line, not a surface coordinate.
    out.s = x;
    if (m_type != 1) {
        const double len = VectorLength(out.tx, out.ty, out.tz);
        // A tangent too short to have a direction becomes zero instead of being divided by almost
        // nothing.
        if (len < 1e-6 || !std::isfinite(len)) {
            out.tx = out.ty = out.tz = 0.0;
        } else {
            out.tx /= len, out.ty /= len, out.tz /= len;
        }
    }
    return 0;
}

int CTrimLine::GetPointAtLength(double length, CPoint7d& out, int code) const
{
    if (m_n < 2) return GetPoint(0.0, out, code);
    if (m_p[0].p > 0.0) {
        ErrorBox("BAD spline!\n p[0].p>0");
        return 1;
    }
    int i = m_n - 1;
    if (!(length > m_p[m_n - 1].p)) {
        i = 0;
        while (i < m_n - 1 && length > m_p[i].p) ++i;
    }
    double x = 0.0;
    if (length > 0.0) {
        if (i < 1) i = 1;
        const double span = m_p[i].p - m_p[i - 1].p;
        // With p of 0, 4 and 10, a length of 7 stops at node 2 and gives 2 + (7 - 10) / 6 = 1.5. A
        // length of 13 gives 2.5, past the end, and -2 gives -0.5 in the branch below.
        x = span > 0.0 ? i + (length - m_p[i].p) / span : i;
    } else if (length < 0.0) {
        const double span = m_p[1].p - m_p[0].p;
        x = span > 0.0 ? (length - m_p[0].p) / span : 0.0;
    }
    return GetPoint(x, out, code);
}

const CPoint7d* CTrimLine::GetSplineNodes()
{
    if (m_n <= 0 || m_n > kMaxPoints) return nullptr;
    UpdateSpline();
    CPoint7d* table = TrimSplineWorkTable();
    for (int i = 0; i < m_n; ++i) {
        const CTrimPoint& p = m_p[i];
        table[i] = CPoint7d(CPoint3d(p.x, p.y, p.z), CPoint3d(p.tx, p.ty, p.tz), p.p);
    }
    // The table stays shared property: the next GetPoint overwrites its first two entries, so the
    // nodes have to be used at once.
    return table;
}

CSpline* CTrimLine::MakeSpline()
{
    const CPoint7d* nodes = GetSplineNodes();
    if (!nodes || m_n < 2) return nullptr;
    // The new spline belongs to the caller.
    auto* spline = new (std::nothrow) CSpline(nodes, m_n);
    if (!spline) ErrorBoxId(323);
    return spline;
}

CCubSpline* CTrimLine::MakeCubSpline()
{
    const CPoint7d* nodes = GetSplineNodes();
    if (!nodes || m_n < 2) return nullptr;
    auto* figure = new (std::nothrow) CCubSpline(nodes, m_n);
    if (!figure) ErrorBoxId(323);
    return figure;
}
