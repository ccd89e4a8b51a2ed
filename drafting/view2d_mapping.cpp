#include "drafting/view2d_mapping.h"

#include <algorithm>
#include <cmath>

namespace {
struct ScaleGuard {
    double scale, ox, oy;
};
}  // namespace

CView2dScreen CView2dScreen::FromDevice(const CDeviceMetrics& device, int clientWidth, int clientHeight)
{
    CView2dScreen s;
    s.horzSize = device.HorzSize();
    s.vertSize = device.VertSize();
    s.windowExtX = s.horzSize * 10.0;
    s.windowExtY = s.vertSize * 10.0;
    s.screenPixelsX = std::max(1, device.widthPx);
    s.screenPixelsY = std::max(1, device.heightPx);
    s.clientWidth = clientWidth;
    s.clientHeight = clientHeight;
    return s;
}

CPoint3d CView2dMapping::ScreenToModel(int x, int y, bool applySheetScale) const
{
    const double s = m_State.m_ScaleX;
    const double dx = m_Screen.screenPixelsX * 10.0, dy = m_Screen.screenPixelsY * 10.0;
    CPoint3d p;
    p.x = (m_Screen.windowExtX / dx * x - m_State.m_OriginX * s) / s;
    p.y = (-y * m_Screen.windowExtY / dy - m_State.m_OriginY * s) / s + m_Screen.vertSize;
    p.z = 0.0;
    if (applySheetScale && m_SheetScale > 0.0) {
        p.x /= m_SheetScale;
        p.y /= m_SheetScale;
    }
    return p;
}

CPoint CView2dMapping::ModelToScreen(const CPoint3d& p) const
{
    const double s = m_State.m_ScaleX;
    const double dx = m_Screen.screenPixelsX * 10.0, dy = m_Screen.screenPixelsY * 10.0;
    const double x = dx * (m_State.m_OriginX * s + s * p.x) / m_Screen.windowExtX;
    const double y = -dy * ((p.y - m_Screen.vertSize) * s + s * m_State.m_OriginY) / m_Screen.windowExtY;
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

bool CView2dMapping::ScaleStep(double c, double k)
{
    const double s = m_State.m_ScaleX;
    if (!(k != 0.0)) return false;
    const double b = s * c / k;
    // A step that would leave no positive scale is refused: b = s would
    // divide the origin step by zero.
    if (!(b < s)) return false;
    m_State.m_ScaleX = s - b;
    m_State.m_ScaleY -= b;
    m_State.m_OriginX += c / (2.0 * m_State.m_ScaleX);
    m_State.m_OriginY -= c / (2.0 * m_State.m_ScaleY);
    return true;
}

bool CView2dMapping::Wheel(short delta, bool ctrl, bool shift, bool reverse, int wheelSpeed, CPoint cursor)
{
    const CPoint3d before = ScreenToModel(cursor.x, cursor.y, false);
    int d = -static_cast<int>(delta);
    if (reverse) d = -d;
    const double k = wheelSpeed < 1 ? 50.0 : 2.0 * wheelSpeed;
    double c = d >= 0 ? -50.0 : 25.0;
    if (ctrl) {
        c *= 3.0;
        if (shift) c *= 3.0;
    }
    if (!ScaleStep(c, k)) return false;
    // Keep the model point under the cursor: the conversion is linear in
    // the origin, so the origin moves by what the point drifted.
    const CPoint3d after = ScreenToModel(cursor.x, cursor.y, false);
    m_State.m_OriginX += after.x - before.x;
    m_State.m_OriginY += after.y - before.y;
    return true;
}

void CView2dMapping::PanBy(CPoint last, CPoint prev)
{
    const double s = m_State.m_ScaleX;
    const int w = std::max(1, m_Screen.clientWidth), h = std::max(1, m_Screen.clientHeight);
    m_State.m_OriginX += m_Screen.horzSize * 0.8 / w * (last.x - prev.x) / s;
    m_State.m_OriginY += m_Screen.vertSize * 0.85 / h * (prev.y - last.y) / s;
}

void CView2dMapping::ZoomToBox(double xmin, double xmax, double ymin, double ymax)
{
    if (!(xmax >= xmin) || !(ymax >= ymin)) return;
    const double w = xmax - xmin, h = ymax - ymin;
    const double margin = 0.15 * std::max(w, h);
    if (!(w + margin > 0.0) || !(h + margin > 0.0)) return;
    // The client area in screen millimetres.
    const double mmX = m_Screen.windowExtX / (m_Screen.screenPixelsX * 10.0);
    const double mmY = m_Screen.windowExtY / (m_Screen.screenPixelsY * 10.0);
    const double clientW = std::max(1, m_Screen.clientWidth) * mmX;
    const double clientH = std::max(1, m_Screen.clientHeight) * mmY;
    double s = std::min(clientW / (w + margin), clientH / (h + margin));
    if (!(s > 0.0) || !std::isfinite(s)) return;
    m_State.m_ScaleX = m_State.m_ScaleY = s;
    // The box's centre goes to the client's centre. (With a sheet the view
    // shows paper millimetres, and so is the box.)
    const double cx = (xmin + xmax) / 2.0, cy = (ymin + ymax) / 2.0;
    m_State.m_OriginX = clientW / (2.0 * s) - cx;
    m_State.m_OriginY = m_Screen.vertSize - clientH / (2.0 * s) - cy;
}

bool CView2dMapping::ZoomToPixelRect(CPoint a, CPoint b)
{
    if (a.x == b.x && a.y == b.y) return false;
    // Both corners without the sheet scale: with a sheet the view shows
    // paper millimetres, which is what the fit takes.
    const CPoint3d p = ScreenToModel(a.x, a.y, false), q = ScreenToModel(b.x, b.y, false);
    const double xmin = std::min(p.x, q.x), xmax = std::max(p.x, q.x);
    const double ymin = std::min(p.y, q.y), ymax = std::max(p.y, q.y);
    const ScaleGuard before{m_State.m_ScaleX, m_State.m_OriginX, m_State.m_OriginY};
    ZoomToBox(xmin, xmax, ymin, ymax);
    return before.scale != m_State.m_ScaleX || before.ox != m_State.m_OriginX || before.oy != m_State.m_OriginY;
}
