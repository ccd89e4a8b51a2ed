/*
 * Frames a set of figures and turns mouse movement into changes of both the figures and the frame.
 * SetFigures joins the figures' boxes into eight corners, sizes and a centre; HitTest records
 * which part of the plan rectangle was pressed; Drag picks a move, a uniform scale or a stretch
 * from that record, so it needs a HitTest first. The frame's corners take the same step as the
 * figures, because boxes are measured only in SetFigures. Rotate and MoveCentre work on the axis
 * from m_Centre to m_AxisPoint and are not reached from Drag.
 */
#include "drafting/move_frame.h"

#include "document/figure.h"
#include "document/plan_canvas.h"
#include "geometry/geomfunc.h"
#include "geometry/selectprim.h"

#include <algorithm>
#include <cmath>

bool CContainer::SetFigures(const std::vector<CFigure*>& figures)
{
    Clear();
    CBoundBox box;
    // The limits start inverted so that the first real box replaces them; if they are still
    // inverted after the loop, nothing was measured.
    box.XMin = box.YMin = box.ZMin = 1e20;
    box.XMax = box.YMax = box.ZMax = -1e20;
    for (CFigure* f : figures) {
        if (!f) continue;
        m_Figures.push_back(f);
        // Each figure's own box, joined: some figures start the box they
        // are given afresh.
        CBoundBox own;
        own.XMin = own.YMin = own.ZMin = 1e20;
        own.XMax = own.YMax = own.ZMax = -1e20;
        f->GetBoundBoxCS(CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1), own);
        // A figure without a plan box stays in m_Figures, so it still moves and scales with the
        // rest, but it does not widen the frame.
        if (own.XMin > own.XMax || own.YMin > own.YMax) continue;
        box.XMin = std::min(box.XMin, own.XMin);
        box.YMin = std::min(box.YMin, own.YMin);
        box.XMax = std::max(box.XMax, own.XMax);
        box.YMax = std::max(box.YMax, own.YMax);
        if (own.ZMin <= own.ZMax) {
            box.ZMin = std::min(box.ZMin, own.ZMin);
            box.ZMax = std::max(box.ZMax, own.ZMax);
        }
    }
    if (m_Figures.empty() || box.XMin > box.XMax || box.YMin > box.YMax) {
        m_Figures.clear();
        return false;
    }
    if (box.ZMin > box.ZMax) box.ZMin = box.ZMax = 0;
    const double x[2] = {box.XMin, box.XMax}, y[2] = {box.YMin, box.YMax}, z[2] = {box.ZMin, box.ZMax};
    // Corners 0..7: (xmin,ymin,zmin) (xmin,ymin,zmax) (xmax,ymin,zmax) (xmax,ymin,zmin), then the same at ymax.
    const int ix[4] = {0, 0, 1, 1}, iz[4] = {0, 1, 1, 0};
    for (int k = 0; k < 8; ++k) m_Corner[k] = CPoint3d(x[ix[k % 4]], y[k / 4], z[iz[k % 4]]);
    m_SizeX = box.XMax - box.XMin;
    m_SizeY = box.YMax - box.YMin;
    m_SizeZ = box.ZMax - box.ZMin;
    m_Centre = CPoint3d((box.XMin + box.XMax) / 2, (box.YMin + box.YMax) / 2, (box.ZMin + box.ZMax) / 2);
    // The axis starts with no length, so RotationAngle returns 0 until m_AxisPoint is set apart
    // from the centre.
    m_AxisPoint = m_Centre;
    m_Shown = 1;
    return true;
}

void CContainer::Clear()
{
    m_Dragging = 0;
    m_Shown = 0;
    m_Figures.clear();
}

// The rectangle is rebuilt from m_Corner[0] and the two plan sizes, so code that changes one must
// keep the other in step. The mask wraps the index: 4 gives corner 0, and 3 + 2 = 5 gives corner
// 1, the one opposite corner 3.
CPoint3d CContainer::PlanCorner(int i) const
{
    const CPoint3d& c = m_Corner[0];
    switch (i & 3) {
    case 0: return c;
    case 1: return CPoint3d(c.x + m_SizeX, c.y, c.z);
    case 2: return CPoint3d(c.x + m_SizeX, c.y + m_SizeY, c.z);
    default: return CPoint3d(c.x, c.y + m_SizeY, c.z);
    }
}

int CContainer::HitTest(const CPoint3d& p, double t)
{
    m_HitState = kNone;
    double best = 1e300;
    int index = 0;
    for (int i = 0; i < 4; ++i) {
        const double d = Distance3d(p, PlanCorner(i));
        if (d < best) {
            best = d;
            index = i;
        }
    }
    // Corners are tried first because each also lies on two edges, which would otherwise claim the
    // press.
    if (best < t) {
        m_HitState = kCorner;
        m_HitIndex = static_cast<short>(index);
        return m_HitState;
    }
    best = 1e300;
    for (int i = 0; i < 4; ++i) {
        const CPoint3d a = PlanCorner(i), b = PlanCorner(i + 1);
        const double d = DistPointSegment2d(p.x, p.y, a.x, a.y, b.x, b.y);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    if (best < t) {
        m_HitState = kEdge;
        m_HitIndex = static_cast<short>(index);
        return m_HitState;
    }
    // Corners 0 and 2 are the low and high ends only while the sizes are not negative. m_HitIndex
    // keeps its old value here; Drag does not read it for an inside hit.
    const CPoint3d lo = PlanCorner(0), hi = PlanCorner(2);
    if (p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y) m_HitState = kInside;
    return m_HitState;
}

void CContainer::MoveBy(const CPoint3d& from, const CPoint3d& to)
{
    const CPoint3d d = to - from;
    for (CFigure* f : m_Figures) f->MoveTo(from, to);
    for (CPoint3d& c : m_Corner) c += d;
    m_Centre += d;
    m_AxisPoint += d;
}

void CContainer::Scale(const CPoint3d& about, double sx, double sy, double sz)
{
    for (CFigure* f : m_Figures) f->Scale(about, sx, sy, sz);
    for (CPoint3d& c : m_Corner) c.ScaleAbout(about, sx, sy, sz);
    m_Centre.ScaleAbout(about, sx, sy, sz);
    m_AxisPoint.ScaleAbout(about, sx, sy, sz);
    // PlanCorner adds the sizes to corner 0, so they take the same factors as the corners: a width
    // of 100 scaled by 1.5 becomes 150.
    m_SizeX *= sx;
    m_SizeY *= sy;
}

void CContainer::ScaleUniform(const CPoint3d& fixed, const CPoint3d& from, const CPoint3d& to)
{
    const double a = Distance3d(from, fixed), b = Distance3d(to, fixed);
    if (a == 0.0 || b == 0.0) return;
    Scale(fixed, b / a, b / a, 1.0);
}

double CContainer::RotationAngle(const CPoint3d& from, const CPoint3d& to) const
{
    CPoint3d r = m_AxisPoint - m_Centre;
    const double len = r.Length();
    if (len < 1e-12) return 0.0;
    r = r * (1.0 / len);
    // Both points taken into the plane across the axis through the centre.
    CPoint3d u = from - m_Centre, w = to - m_Centre;
    // Taking away the part along the axis means that movement along it adds nothing to the angle.
    u = u - r * u.Dot(r);
    w = w - r * w.Dot(r);
    const double lu = u.Length(), lw = w.Length();
    if (lu < 1e-9 || lw < 1e-9) return 0.0;
    // Rounding can push the cosine just past 1, where acos would give NaN.
    const double c = std::clamp(u.Dot(w) / (lu * lw), -1.0, 1.0);
    const double angle = std::acos(c);
    // acos gives no direction, so the cross product supplies it: about +z, going from (1,0,0) to
    // (0,1,0) is +90 degrees (in radians), and the reverse is negative.
    return u.Cross(w).Dot(r) < 0 ? -angle : angle;
}

double CContainer::Rotate(const CPoint3d& from, const CPoint3d& to)
{
    const double angle = RotationAngle(from, to);
    if (angle == 0.0) return 0.0;
    for (CFigure* f : m_Figures) f->Rotate(m_Centre, m_AxisPoint, angle);
    for (CPoint3d& c : m_Corner) c.RotateAboutLine(m_Centre, m_AxisPoint, angle);
    return angle;
}

void CContainer::MoveCentre(const CPoint3d& from, const CPoint3d& to)
{
    const CPoint3d d = to - from;
    m_Centre += d;
    m_AxisPoint += d;
}

void CContainer::Drag(const CPoint3d& from, const CPoint3d& to)
{
    switch (m_HitState) {
    case kInside: MoveBy(from, to); break;
    // PlanCorner returns a copy, so the fixed point holds still while Scale rewrites m_Corner.
    case kCorner: ScaleUniform(PlanCorner(m_HitIndex + 2), from, to); break;
    case kEdge: {
        CPoint3d a = from, b = to;
        const CPoint3d p0 = PlanCorner(0);
        const bool horizontalEdge = m_HitIndex == 0 || m_HitIndex == 2;
        // The fixed corner q shares this coordinate, so movement along the edge does not affect
        // the stretch.
        if (horizontalEdge) a.x = b.x = p0.x;
        else a.y = b.y = p0.y;
        // By edge number, a corner on the opposite edge. With equal z, pulling the bottom edge of
        // a 100 high rectangle from y = 0 to -50 measures from corner 3 at y = 100: 100 before,
        // 150 after, factor 1.5.
        static const int kFixed[4] = {3, 0, 0, 1};
        const CPoint3d q = PlanCorner(kFixed[m_HitIndex & 3]);
        const double d = Distance3d(a, q), c = Distance3d(b, q);
        if (d == 0.0 || c == 0.0) return;
        if (horizontalEdge) Scale(q, 1.0, c / d, 1.0);
        else Scale(q, c / d, 1.0, 1.0);
        break;
    }
    default: break;
    }
}

void CContainer::Draw2D(CDC* dc, double x0, double y0, double k, bool grips) const
{
    if (!m_Shown) return;
    std::unique_ptr<CPlanCanvas> canvas = OpenPlanCanvas(dc);
    if (!canvas) return;
    const int l = PlanDeviceCoord((m_Corner[0].x + x0) * k) - 10, b = PlanDeviceCoord((m_Corner[0].y + y0) * k) - 10;
    // The margin is 10 units on each side, so the size grows by 20: a corner at 100 with a width
    // of 500 gives l = 90 and r = 610.
    const int r = l + PlanDeviceCoord(m_SizeX * k) + 20, t = b + PlanDeviceCoord(m_SizeY * k) + 20;
    const CPoint box[5] = {{l, b}, {r, b}, {r, t}, {l, t}, {l, b}};
    canvas->SelectPen(1, 0, m_Color, false);
    canvas->SelectNullBrush();
    canvas->Polyline(box, 5);
    if (!grips) return;
    canvas->SelectPen(0, 0, RGB(0, 0, 0), false);
    canvas->SelectBrush(RGB(0, 0, 0), -1);
    for (const auto& [gx, gy] : {std::pair{l, b}, {r - 20, b}, {r - 20, t - 20}, {l, t - 20}}) {
        const CPoint grip[4] = {{gx, gy}, {gx + 20, gy}, {gx + 20, gy + 20}, {gx, gy + 20}};
        canvas->Polygon(grip, 4);
    }
    canvas->SelectNullBrush();
}
