/*
 * Maps between client pixels, the view plane and the world, and builds on that mapping the pick
 * rays, zooming, rubber-line snapping and tracking guides. In parallel projection the view
 * rectangle m_ViewBox, stored as xmin, xmax, ymin, ymax, and m_ViewMatrix carry the conversion; in
 * perspective m_Viewport does it from its captured matrices. Pixel y runs downward while view y
 * runs upward, so the conversions flip it against m_Height. The zoom methods change m_ViewBox and
 * then redraw, and the pick tolerance and mark size follow it once UpdateFrameScale runs.
 */
#include "view3d/core/picker.h"

#include "geometry/geomfunc.h"
#include "view3d/core/glcolor.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace view3d;

// ---- Coordinate services -----------------------------------------------------

CPoint3d CView3dPicker::ScreenToViewPoint(double px, double py) const
{
    const double* r = m_ViewBox;
    if (m_Width <= 0 || m_Height <= 0) return {r[0], r[2], 0.0};
    // For a rectangle of 0 to 200 by 0 to 100 in a 400 by 200 window, pixel (100, 50) gives x =
    // 200 / 400 * 100 = 50 and y = 100 / 200 * (200 - 50) = 75.
    return {r[0] + (r[1] - r[0]) / m_Width * px, r[2] + (r[3] - r[2]) / m_Height * (m_Height - py), 0.0};
}

CPoint3d CView3dPicker::ScreenToWorld(double px, double py) const
{
    CPoint3d p = ScreenToViewPoint(px, py);
    p.FromViewAxes(m_ViewMatrix);
    return p;
}

CPoint3d CView3dPicker::ClientToWorld(double px, double py) const
{
    if (!m_Perspective) return ScreenToWorld(px, py);
    CPoint3d w;
    UnProject(px, py, w);
    return w;
}

CPoint3d CView3dPicker::GetCursorViewPoint() const
{
    // A perspective pixel has no single view point, so the raw pixel is passed on; GetPickRay
    // expects it in that form and does the y flip itself.
    if (m_Perspective) return {static_cast<double>(m_DownPos[0]), static_cast<double>(m_DownPos[1]), 0.0};
    return ScreenToViewPoint(m_DownPos[0], m_DownPos[1]);
}

CPoint3d CView3dPicker::GetMoveViewPoint() const
{
    if (m_Perspective) return {static_cast<double>(m_MovePos[0]), static_cast<double>(m_MovePos[1]), 0.0};
    return ScreenToViewPoint(m_MovePos[0], m_MovePos[1]);
}

bool CView3dPicker::Project(const CPoint3d& world, CPoint3d& window) const
{
    if (!m_Viewport.Project(world, window)) return false;
    window.y = m_Height - window.y;
    return true;
}

bool CView3dPicker::UnProject(double px, double py, CPoint3d& world) const
{
    return m_Viewport.UnProject(px, m_Height - py, 0.0, world);
}

void CView3dPicker::WorldToScreen(const CPoint3d& world, int& x, int& y) const
{
    if (m_Perspective) {
        CPoint3d w;
        Project(world, w);
        x = static_cast<int>(w.x);
        y = static_cast<int>(w.y);
        return;
    }
    CPoint3d p = world;
    p.ToViewAxes(m_ViewMatrix);
    const double* r = m_ViewBox;
    const double w = r[1] - r[0], h = r[3] - r[2];
    x = w != 0.0 ? static_cast<int>((p.x - r[0]) / w * m_Width) : 0;
    y = h != 0.0 ? static_cast<int>(m_Height - m_Height * (p.y - r[2]) / h) : 0;
}

void CView3dPicker::GetPickRay(const CViewTransform::Inverse& inv, const CPoint3d& vp, CPoint3d& p0,
                               CPoint3d& p1) const
{
    if (m_Perspective) {
        m_Viewport.UnProject(inv, vp.x, m_Height - vp.y, 0.0, p0);
        m_Viewport.UnProject(inv, vp.x, m_Height - vp.y, kPickRayFarDepth, p1);
        return;
    }
    p0 = vp;
    p1 = {vp.x, vp.y, vp.z + 100.0};
    p0.FromViewAxes(m_ViewMatrix);
    p1.FromViewAxes(m_ViewMatrix);
}

void CView3dPicker::GetPickRay(const CPoint3d& vp, CPoint3d& p0, CPoint3d& p1) const
{
    GetPickRay(m_Perspective ? m_Viewport.MakeInverse() : CViewTransform::Inverse{}, vp, p0, p1);
}

void CView3dPicker::UpdatePickTolerance()
{
    m_CatchDist = static_cast<short>(ReadCatchDistOption());
    if (m_Width <= 0) return;
    // With a rectangle 200 wide, a client 400 wide, m_TolScale 0.3125 and a catch distance of 6
    // this is 200 / 125 * 6 = 9.6 world units.
    m_PickTol = (m_ViewBox[1] - m_ViewBox[0]) / (m_Width * m_TolScale) * m_CatchDist;
}

void CView3dPicker::UpdateFrameScale()
{
    const double w = m_ViewBox[1] - m_ViewBox[0];
    if (m_Width > 0) m_PixelSize = static_cast<float>(std::max(0.1, w / m_Width));
    m_MarkSize = w / 13.0;
    UpdatePickTolerance();
}

int CView3dPicker::ClipLineToViewBox(const LINE_2P& line, CPoint3d& pa, CPoint3d& pb) const
{
    const double* r = m_ViewBox;
    // Picks the larger coefficient as divisor, taking a and b as a unit normal: 0.707107 is a line
    // at 45 degrees. The line x = 5 (a = 1, b = 0, c = -5) meets the top and bottom edges at x =
    // 5. The points are not cut at the other two edges, so they can lie outside the rectangle.
    if (std::fabs(line.a) >= 0.707107) {
        pa = {-(line.b * r[3] + line.c) / line.a, r[3], 0.0};
        pb = {-(line.b * r[2] + line.c) / line.a, r[2], 0.0};
        return 0;
    }
    if (line.b == 0.0) return 1;
    pa = {r[0], -(line.a * r[0] + line.c) / line.b, 0.0};
    pb = {r[1], -(line.a * r[1] + line.c) / line.b, 0.0};
    return 0;
}

double CView3dPicker::DragScaleFactor(const CPoint3d& centre, const CPoint3d& base, const CPoint3d& current) const
{
    const double w = m_ViewBox[1] - m_ViewBox[0];
    if (w == 0.0) return 1.0;
    const double d = base.DistanceTo(current);
    // Moving away from the centre enlarges, moving closer shrinks by the reciprocal: with a view
    // 100 wide and a drag of 25 the factor is 1.25 or 0.8.
    if (centre.DistanceTo(current) >= centre.DistanceTo(base)) return (w + d) / w;
    return w / (w + d);
}

void CView3dPicker::ZoomToRect(int x0, int y0, int x1, int y1)
{
    if (x0 == x1 && y0 == y1) return;
    SaveView();
    const CPoint3d a = ScreenToViewPoint(x0, y0), b = ScreenToViewPoint(x1, y1);
    const double xmin = std::min(a.x, b.x), ymin = std::min(a.y, b.y);
    // The longer side makes a square that grows from the lower-left corner: a drag of 30 by 10
    // gives 30 by 30, which FitAspect then adapts to the window.
    const double s = std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
    SetViewBox(xmin, xmin + s, ymin, ymin + s);
    FitAspect();
    Redraw();
    if (m_ViewMode == kModeRubberLine) DrawRubberLine();
}

void CView3dPicker::ZoomByWheel(short delta, int keyFlags, int wheelSpeed, int reverse)
{
    double s = wheelSpeed < 1 ? 50.0 : wheelSpeed;
    if (reverse == 1) s = -s;
    const double d = delta;
    if (d == 0.0) return;
    if (m_Perspective) {
        double k = -s / d;
        if (keyFlags & kKeyControl) k *= 3.0;
        MoveAlongSight(m_WalkSpeed * k);
        return;
    }
    if (m_Height <= 0) return;
    // The view point under the cursor before and after the zoom; the
    // rectangle then moves by their difference so that it stays put.
    const CPoint3d before = ScreenToViewPoint(m_LastMouse[0], m_LastMouse[1]);
    double g = (keyFlags & kKeyControl) ? -0.015 : -0.005;
    if (keyFlags & kKeyShift) g *= 3.0;
    const double e = s * g * d;
    // Both axes divide by m_Height, so width and height change by the same factor, 1 - 2e /
    // m_Height. At speed 50 without keys a delta of 120 gives e = -30 and widens the view; -120
    // gives e = 30, which in a window 200 high cuts both sides to 70 percent.
    const double r = (m_ViewBox[1] - m_ViewBox[0]) / m_Height * e;
    const double v = (m_ViewBox[3] - m_ViewBox[2]) / m_Height * e;
    m_ViewBox[0] += r;
    m_ViewBox[1] -= r;
    m_ViewBox[3] -= v;
    m_ViewBox[2] += v;
    const CPoint3d after = ScreenToViewPoint(m_LastMouse[0], m_LastMouse[1]);
    ShiftViewBox(after.x - before.x, after.y - before.y);
    Redraw();
    if (m_ViewMode == kModeRubberLine) DrawRubberLine();
}

// ---- Rubber line ------------------------------------------------------------------

void CView3dPicker::StartRubberLine(const CPoint3d* anchor)
{
    // The caller's point is kept by address and read again by SnapRubberEnd, so it must live until
    // EndRubberLine. Starting also switches the fixed angle off, so SetFixedAngle has to come
    // after it.
    m_RubberAnchor = anchor;
    m_RubberSecond = nullptr;
    m_RubberSecondOn = 0;
    m_FixedAngleOn = 0;
    m_ViewMode = kModeRubberLine;
}

void CView3dPicker::StartRubberLineFrom(const CPoint3d* anchor, const CPoint3d* second)
{
    m_RubberAnchor = anchor;
    m_RubberSecond = second;
    m_RubberSecondOn = 1;
    m_FixedAngleOn = 0;
    m_ViewMode = kModeRubberLine;
}

void CView3dPicker::EndRubberLine()
{
    m_ViewMode = kModeIdle;
    m_RubberAnchor = nullptr;
    m_RubberSecond = nullptr;
    m_RubberSecondOn = 0;
}

void CView3dPicker::SetFixedAngle(double radians)
{
    m_FixedAngleOn = 1;
    m_FixedAngle = radians;
}

CPoint3d CView3dPicker::SnapToFixedAngle(const CPoint3d& anchor, const CPoint3d& p, double angle)
{
    const CPoint3d d1(std::cos(angle), std::sin(angle), 0.0), d2(std::cos(angle), -std::sin(angle), 0.0);
    const CPoint3d v = p - anchor;
    // For an anchor at the origin, 45 degrees and p = (2, 1) the feet are (1.5, 1.5) and (0.5,
    // -0.5); the first is nearer and wins. Neither direction has a z part, so the result keeps the
    // anchor's z.
    const CPoint3d f1 = anchor + d1 * v.Dot(d1), f2 = anchor + d2 * v.Dot(d2);
    return p.DistanceTo(f1) <= p.DistanceTo(f2) ? f1 : f2;
}

CPoint3d CView3dPicker::AlignWithAxes(const CPoint3d& anchor, const CPoint3d& end, double maxDegrees)
{
    CPoint3d u = end - anchor;
    // A true result means that there is no direction to align, as when end and anchor coincide.
    if (u.Normalize()) return end;
    auto ang = [](double c) { return std::acos(std::clamp(c, -1.0, 1.0)); };
    const double a[4] = {ang(u.x), ang(u.y), ang(-u.x), ang(-u.y)};
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (a[i] < a[best]) best = i;
    // From the origin, (10, 1) lies 5.7 degrees off +X: a limit of 6 turns it into (10, 0), a
    // limit of 5 leaves it alone.
    if (a[best] > maxDegrees * std::numbers::pi / 180.0) return end;
    CPoint3d out = end;
    if (best == 0 || best == 2)
        out.y = anchor.y;
    else
        out.x = anchor.x;
    return out;
}

CPoint3d CView3dPicker::SnapRubberEnd(int px, int py, int keyFlags)
{
    if (!m_RubberAnchor) return m_RubberEnd;
    const CPoint3d& anchor = *m_RubberAnchor;
    CPoint3d end = ScreenToWorld(px, py);
    if (!m_Snapping || (keyFlags & kKeyShift)) return m_RubberEnd = end;
    // A figure point found here wins over the angle rules; when none is found, Ctrl falls through
    // to them.
    if (keyFlags & kKeyControl) {
        CPoint3d near;
        if (FindNearestFigurePoint(end, near)) return m_RubberEnd = near;
    }
    if (end.DistanceTo(anchor) < 0.00001) return m_RubberEnd = end;
    if (m_FixedAngleOn) return m_RubberEnd = SnapToFixedAngle(anchor, end, m_FixedAngle);
    return m_RubberEnd = AlignWithAxes(anchor, end, ReadAngleAlignmentOption());
}

bool CView3dPicker::FindNearestFigurePoint(const CPoint3d&, CPoint3d&) { return false; }

bool CView3dPicker::TrackInput(UINT, int&, int&, int&) { return true; }

// ---- Tracking marks and lines ------------------------------------------------

int CView3dPicker::AddTrackingMark(const CPoint3d& p)
{
    if (p.DistanceTo(m_ClickPoint) < kMarkTolerance) return 1;
    for (const CPoint3d& m : m_TrackMarks)
        if (p.DistanceTo(m) < kMarkTolerance) return 1;
    m_TrackMarks.push_back(p);
    Redraw();
    if (m_ViewMode == kModeRubberLine) DrawRubberLine();
    return 0;
}

int CView3dPicker::AddTrackingLine(const LINE_2P& seg)
{
    const bool slanted = std::fabs(seg.a) >= 0.0003 && std::fabs(seg.b) >= 0.0003;
    if (!slanted) return 1;
    if (m_ViewMode == kModeRubberLine) {
        if (!m_RubberAnchor) return 1;
        const CPoint3d& anchor = *m_RubberAnchor;
        LINE_2P perp, par;
        // Both new lines are built before the old ones are cleared, so a failure here leaves the
        // tracking lines as they were.
        if (seg.Perpendicular(anchor, perp)) return 1;
        if (par.Set(anchor, anchor + (seg.p2 - seg.p1))) return 1;
        m_TrackLines.clear();
        m_TrackLines.push_back(perp);
        m_TrackLines.push_back(par);
        Redraw();
        DrawRubberLine();
        return 0;
    }
    m_TrackLines.push_back(seg);
    Redraw();
    return 0;
}

double CView3dPicker::NearestMarkDistance(const CPoint3d& p, LINE_2P& nearest) const
{
    // With no marks this large value comes back and nearest is left untouched. Otherwise a mark at
    // (10, 20) and p = (13, 21) inside the rectangle give 1 to the horizontal and 3 to the
    // vertical, so the horizontal is reported.
    double best = 1e15;
    const double* r = m_ViewBox;
    for (const CPoint3d& m : m_TrackMarks) {
        const double dh = DistPointSegment2d(p.x, p.y, r[1], m.y, r[0], m.y);
        if (dh < best) {
            best = dh;
            nearest = LINE_2P(CPoint3d(r[1], m.y, 0.0), CPoint3d(r[0], m.y, 0.0));
        }
        const double dv = DistPointSegment2d(p.x, p.y, m.x, r[3], m.x, r[2]);
        if (dv < best) {
            best = dv;
            nearest = LINE_2P(CPoint3d(m.x, r[3], 0.0), CPoint3d(m.x, r[2], 0.0));
        }
    }
    return best;
}

double CView3dPicker::NearestSegmentDistance(const CPoint3d& p, LINE_2P& nearest) const
{
    double best = 1e15;
    for (const LINE_2P& l : m_TrackLines) {
        // This is the distance to the unbounded line, not to the segment, and holds as a length
        // when a and b form a unit normal.
        const double d = std::fabs(l.a * p.x + l.b * p.y + l.c);
        if (d < best) {
            best = d;
            nearest = l;
        }
    }
    return best;
}

void CView3dPicker::ClearTrackingMarks()
{
    m_TrackMarks.clear();
    m_TrackLines.clear();
}

void CView3dPicker::GetTrackingOverlays(std::vector<Segment>& lines, std::vector<Segment>& crosshairs) const
{
    const double* r = m_ViewBox;
    lines.clear();
    crosshairs.clear();
    for (const LINE_2P& l : m_TrackLines) {
        if (std::fabs(l.a) < 1e-12) continue;  // parallel to the edges
        lines.emplace_back(CPoint3d(-(l.b * r[3] + l.c) / l.a, r[3], 0.0), CPoint3d(-(l.b * r[2] + l.c) / l.a, r[2], 0.0));
    }
    for (const CPoint3d& m : m_TrackMarks) {
        crosshairs.emplace_back(CPoint3d(r[1], m.y, 0.0), CPoint3d(r[0], m.y, 0.0));
        crosshairs.emplace_back(CPoint3d(m.x, r[3], 0.0), CPoint3d(m.x, r[2], 0.0));
    }
}

void CView3dPicker::DrawTrackingOverlays() const
{
    std::vector<Segment> lines, crosshairs;
    GetTrackingOverlays(lines, crosshairs);
    if (lines.empty() && crosshairs.empty()) return;
    // Lighting is off so that the plain GL colours apply. It is switched on at the end whatever
    // its state was before the call.
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_STIPPLE);
    // Dash-dot for the tracking lines, dashes for the crosshairs.
    glLineStipple(1, 0xF8E8);
    SetGLColor(kTrackLineColor);
    glBegin(GL_LINES);
    for (const Segment& s : lines) {
        glVertex3d(s.first.x, s.first.y, s.first.z);
        glVertex3d(s.second.x, s.second.y, s.second.z);
    }
    glEnd();
    glLineStipple(1, 0xF0F0);
    SetGLColor(kTrackMarkColor);
    glBegin(GL_LINES);
    for (const Segment& s : crosshairs) {
        glVertex3d(s.first.x, s.first.y, s.first.z);
        glVertex3d(s.second.x, s.second.y, s.second.z);
    }
    glEnd();
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LIGHTING);
}
