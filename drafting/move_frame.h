// The move-and-rotate frame of a 2D view: a rectangle around framed figures
// that moves them when dragged inside, scales them uniformly about the
// opposite corner when a corner is dragged and stretches them along one axis
// about the opposite edge when an edge is dragged. In a 3D view the same
// frame is a box that moves the figures, turns them about the line from
// m_Centre to m_AxisPoint, or moves that line. It is not stored.
//
// The rectangle has the corners p0 = (x0, y0), p1 = (x0 + sx, y0),
// p2 = (x0 + sx, y0 + sy), p3 = (x0, y0 + sy) and the edges 0 = p0-p1
// (bottom), 1 = p1-p2 (right), 2 = p2-p3 (top), 3 = p3-p0 (left).
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CDC;
class CFigure;

class CContainer {
public:
    enum HitState { kNone = 0, kCorner = 1, kEdge = 2, kInside = 3 };

    CContainer() = default;
    virtual ~CContainer() = default;

    // Frames the figures (borrowed) by their boxes in world axes; false and
    // hidden when there is none.
    bool SetFigures(const std::vector<CFigure*>& figures);
    // Hidden; the figures forgotten.
    void Clear();
    bool IsShown() const { return m_Shown != 0; }

    // The state a press at p (model mm) would drag with, within tolerance t:
    // a corner first, then an edge (ties to the lower index), then inside.
    int HitTest(const CPoint3d& p, double tolerance);
    // One drag step from the last to the current mouse point (model mm) in
    // the state of the last hit test.
    void Drag(const CPoint3d& from, const CPoint3d& to);

    void MoveBy(const CPoint3d& from, const CPoint3d& to);
    void Scale(const CPoint3d& about, double sx, double sy, double sz);
    void ScaleUniform(const CPoint3d& fixed, const CPoint3d& from, const CPoint3d& to);
    // The turn that takes from to to about the axis (m_Centre to
    // m_AxisPoint), seen in the plane across the axis: positive when it
    // turns right-handed about the axis direction; 0 when either point lies
    // on the axis or the axis has no length.
    double RotationAngle(const CPoint3d& from, const CPoint3d& to) const;
    // The figures and the corners turned by RotationAngle about the axis;
    // the centre and the sizes stay. The angle turned.
    double Rotate(const CPoint3d& from, const CPoint3d& to);
    // The axis (centre and axis point) moved by to - from; the figures stay.
    void MoveCentre(const CPoint3d& from, const CPoint3d& to);

    // The rectangle's corner i (0-3) in plan.
    CPoint3d PlanCorner(int i) const;
    // The dashed rectangle inflated by 1 mm with its four grips; a point
    // (x, y) at ((x + x0)·k, (y + y0)·k).
    void Draw2D(CDC* dc, double x0, double y0, double k, bool grips) const;

    double m_SizeX = 0, m_SizeY = 0, m_SizeZ = 0;
    CPoint3d m_Corner[8];
    int m_Shown = 0;
    short m_HitIndex = 0;
    BYTE m_Dragging = 0;
    COLORREF m_Color = 255;
    CPoint3d m_Centre;
    CPoint3d m_AxisPoint;
    short m_HitState = 0;
    std::vector<CFigure*> m_Figures;
};
