/*
 * Keeps the settings and services of the point-list engine behind function pointers, and does its
 * view projection and default outline drawing. Each setter swaps a null argument for a built-in
 * default, so the pointers are never null and the matching calls go through them unchecked. A
 * world point reaches the window either through the hooks of a live view or through column-major
 * matrices, a divide by w and the viewport. CViewProjector takes the second path with both
 * matrices multiplied beforehand.
 */
#include "curves/pointlist/lineenv.h"

#include "geometry/quadcell.h"
#include "geometry/viewbridge.h"
#include "platform/messages.h"
#include "platform/resources.h"
#include "platform/wnd.h"

#include <climits>
#include <cmath>

namespace {

// The program-wide modelling tolerance that the options code keeps up to date.
double DefaultTolerance() { return g_ModellTolerance; }
int NoStop() { return 0; }
void NoClear() {}
bool AlwaysDocument() { return true; }

CurveToleranceFn g_Tolerance = DefaultTolerance;
CurvePollStopFn g_Poll = NoStop;
CurveClearStopFn g_Clear = NoClear;
CurveHasDocumentFn g_HasDoc = AlwaysDocument;

}  // namespace

double CurveModelTolerance()
{
    double t = g_Tolerance();
    if (!(t >= 0.0003)) t = 0.02;  // also catches a NaN from a broken source
    return t;
}

void SetCurveToleranceSource(CurveToleranceFn fn) { g_Tolerance = fn ? fn : DefaultTolerance; }

void SetCurveStopHooks(CurvePollStopFn poll, CurveClearStopFn clear)
{
    g_Poll = poll ? poll : NoStop;
    g_Clear = clear ? clear : NoClear;
}
int CurvePollStop() { return g_Poll(); }
void CurveClearStop() { g_Clear(); }

void SetCurveHasDocument(CurveHasDocumentFn fn) { g_HasDoc = fn ? fn : AlwaysDocument; }
bool CurveHasActiveDocument() { return g_HasDoc(); }


void CurveErrorId(UINT id, const char* text)
{
    if (HasResString(id))
        ErrorBoxId(id);
    else
        ErrorBox(text);
}

int CurveInfoId(UINT id, const char* text)
{
    if (HasResString(id)) return InfoBoxId(id);
    return InfoBox(text, MB_ICONINFORMATION);
}

CViewProjection CViewProjection::OfView(const CView3d* v)
{
    // The model matrix is copied although Project goes through the hooks for a live view, because
    // ToViewAxes and FromViewAxes read it in that case too. Without a hook or a matrix it stays
    // the identity.
    CViewProjection vp;
    vp.view = v;
    const ViewProjectionHooks& hooks = GetViewProjectionHooks();
    if (v && hooks.viewMatrix) {
        if (const double* m = hooks.viewMatrix(v))
            for (int i = 0; i < 16; ++i) vp.model[i] = m[i];
    }
    return vp;
}

bool CViewProjection::Project(const CPoint3d& p, CPoint3d& out) const
{
    if (view) {
        const ViewProjectionHooks& hooks = GetViewProjectionHooks();
        if (!hooks.project) return false;
        CPoint3d w;
        // The hook writes to a local, so that out keeps its old value when the result is not
        // finite.
        hooks.project(view, p, w);
        if (!std::isfinite(w.x) || !std::isfinite(w.y)) return false;
        out = w;
        return true;
    }
    double e[4];
    const double in[4] = {p.x, p.y, p.z, 1.0};
    for (int r = 0; r < 4; ++r)
        e[r] = model[r] * in[0] + model[4 + r] * in[1] + model[8 + r] * in[2] + model[12 + r] * in[3];
    double c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = proj[r] * e[0] + proj[4 + r] * e[1] + proj[8 + r] * e[2] + proj[12 + r] * e[3];
    if (std::fabs(c[3]) < 1e-12) return false;
    double nx = c[0] / c[3], ny = c[1] / c[3], nz = c[2] / c[3];
    // Maps the range -1 to 1 onto the viewport. With a viewport of 0, 0, 800, 600, nx = 0 and ny =
    // 0.5 give wx = 400 and wy = 450, which flipY turns into 150.
    double wx = viewport[0] + viewport[2] * (nx + 1.0) * 0.5;
    double wy = viewport[1] + viewport[3] * (ny + 1.0) * 0.5;
    if (flipY) wy = viewport[3] - wy;
    if (!std::isfinite(wx) || !std::isfinite(wy)) return false;
    out = CPoint3d(wx, wy, (nz + 1.0) * 0.5);
    return true;
}

// m_View is a reference, so the view passed in must outlive the projector. The matrix product is
// fixed here while the viewport and flipY are read at each call; a later change of model or proj
// needs a new projector.
CViewProjector::CViewProjector(const CViewProjection& view) : m_View(view)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double v = 0.0;
            // Column-major product proj * model: row r of column c sits at c * 4 + r, and model
            // acts on the point first.
            for (int k = 0; k < 4; ++k) v += view.proj[k * 4 + r] * view.model[c * 4 + k];
            m_M[c * 4 + r] = v;
        }
}

bool CViewProjector::Project(const CPoint3d& p, CPoint3d& out) const
{
    if (m_View.view) return m_View.Project(p, out);
    const double* m = m_M;
    const double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) < 1e-12) return false;
    const double inv = 1.0 / w;
    const double nx = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) * inv;
    const double ny = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) * inv;
    const double nz = (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) * inv;
    const int* vp = m_View.viewport;
    double wx = vp[0] + vp[2] * (nx + 1.0) * 0.5;
    double wy = vp[1] + vp[3] * (ny + 1.0) * 0.5;
    if (m_View.flipY) wy = vp[3] - wy;
    if (!std::isfinite(wx) || !std::isfinite(wy)) return false;
    out = CPoint3d(wx, wy, (nz + 1.0) * 0.5);
    return true;
}

CPoint3d CViewProjection::ToViewAxes(const CPoint3d& p) const
{
    return {model[0] * p.x + model[4] * p.y + model[8] * p.z, model[1] * p.x + model[5] * p.y + model[9] * p.z,
            model[2] * p.x + model[6] * p.y + model[10] * p.z};
}

CPoint3d CViewProjection::FromViewAxes(const CPoint3d& p) const
{
    // The inverse of a rotation is its transpose.
    return {model[0] * p.x + model[1] * p.y + model[2] * p.z, model[4] * p.x + model[5] * p.y + model[6] * p.z,
            model[8] * p.x + model[9] * p.y + model[10] * p.z};
}

int TruncToDevice(double v)
{
    // NaN would pass both limit tests unnoticed and its cast to int is undefined, so it is caught
    // first. The limits keep the cast in range: 3.9 gives 3, -3.9 gives -3 and 1e12 gives INT_MAX.
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

void CDrawDC::Polyline(const CPoint* pts, int count)
{
    if (!pts || count < 2) return;
    MoveTo(pts[0].x, pts[0].y);
    for (int i = 1; i < count; ++i) LineTo(pts[i].x, pts[i].y);
}

void CDrawDC::Polygon(const CPoint* pts, int count)
{
    if (!pts || count < 2) return;
    Polyline(pts, count);
    // A list whose last point repeats the first is already closed and gets no extra zero-length
    // line.
    if (pts[count - 1] != pts[0]) LineTo(pts[0].x, pts[0].y);
}
