/*
 * Holds the state of a 3D view and turns it into GL matrices. A parallel view is a turn matrix,
 * m_ViewMatrix, plus the rectangle m_ViewBox in view coordinates; a perspective view is an eye, a
 * target and an angle. Fits, zooms, drags and standard views change these members; SetProjection
 * then builds the matrices in m_Viewport and loads them into GL, which needs a current context.
 * The scene's size is asked through GetSceneExtent and its two siblings, whose bodies here answer
 * that there is none. Some methods redraw by themselves, while drags in a parallel view leave that
 * to the caller.
 */
#include "view3d/core/camera.h"

#include "platform/messages.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace view3d;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMaxSide = 1e10;

CPoint3d Unit(const CPoint3d& v)
{
    CPoint3d u = v;
    u.Normalize();
    return u;
}

// The square rectangle around a box: the larger side L gets a margin of
// L / 50 at both ends and the smaller side is centred on the same length.
// 1 for a point box, 2 for a side over 1e10, else 0.
int SquareAround(double xmin, double xmax, double ymin, double ymax, double* r)
{
    const double w = std::fabs(xmax - xmin), h = std::fabs(ymax - ymin);
    if (w > kMaxSide || h > kMaxSide) return 2;
    if (w == 0.0 && h == 0.0) return 1;
    const double L = std::max(w, h);
    // A box 100 wide and 40 high has L = 100, so half is 50 + 2 = 52 and the square is 104 on a
    // side. r is written only when the result is 0.
    const double half = L / 2.0 + L / 50.0;
    const double cx = (xmin + xmax) / 2.0, cy = (ymin + ymax) / 2.0;
    r[0] = cx - half;
    r[1] = cx + half;
    r[2] = cy - half;
    r[3] = cy + half;
    return 0;
}

// Left normal, in plan, of the direction from a to b; zero when they
// coincide in plan.
CPoint3d PlanLeftNormal(const CPoint3d& a, const CPoint3d& b)
{
    // From (0, 0) to (1, 0) this gives (0, 1), which is to the left when looking from a to b.
    // Heights are ignored.
    CPoint3d n(-(b.y - a.y), b.x - a.x, 0.0);
    n.Normalize();
    return n;
}

}  // namespace

CView3dCamera::CView3dCamera()
{
    MatIdentity(m_SavedMatrix);
}

void CView3dCamera::SetClientSize(int cx, int cy)
{
    // A size of 0 x 0 keeps the last one. A single zero side is stored, however, so the code that
    // divides by m_Width or m_Height tests them first.
    if (cx <= 0 && cy <= 0) return;
    m_Width = cx;
    m_Height = cy;
    m_Aspect = cy > 0 ? static_cast<double>(cx) / cy : 1.0;
}

void CView3dCamera::ResizeViewport(int width, int height)
{
    SetClientSize(width, height);
    // The viewport takes a size: the whole client area.
    glViewport(0, 0, std::max(m_Width, 0), std::max(m_Height, 0));
    // Only the matrices are renewed. The rectangle keeps its old proportions until FitAspect,
    // KeepProportions or a new fit changes it.
    SetProjection(-20000.0, 200000.0);
}

void CView3dCamera::ResetView()
{
    CView3dState::ResetView();
    m_ViewMode = 0;
    m_DragRotate = m_DragZoom = m_DragPan = 0;
    m_PlaneMode = 0;
    m_RotCenter = CPoint3d();
    ClearTemporaries();
    // Comes last because it widens whatever rectangle the reset has left.
    FitAspect();
}

void CView3dCamera::CopyViewState(const CView3dState& o)
{
    // The client size, the saved view and the rotation centre stay this camera's own. The
    // rectangle is copied as it stands, with the other window's proportions, so KeepProportions is
    // needed when the two windows differ in shape.
    std::memcpy(m_Background, o.m_Background, sizeof m_Background);
    std::memcpy(m_ViewMatrix, o.m_ViewMatrix, sizeof m_ViewMatrix);
    std::memcpy(m_ViewBox, o.m_ViewBox, sizeof m_ViewBox);
    m_RenderMode = o.m_RenderMode;
    m_Perspective = o.m_Perspective;
    m_Eye = o.m_Eye;
    m_Target = o.m_Target;
    m_CameraAngle = o.m_CameraAngle;
    m_CameraPlaced = o.m_CameraPlaced;
}

// ---- Axes and rectangle ---------------------------------------------------

void CView3dCamera::GetViewAxes(CPoint3d& X, CPoint3d& Y, CPoint3d& Z) const
{
    // GL stores matrices by columns, so each group of three is a column: X is the direction in
    // which the world's x axis appears in view coordinates, and likewise for Y and Z.
    const double* m = m_ViewMatrix;
    X = {m[0], m[1], m[2]};
    Y = {m[4], m[5], m[6]};
    Z = {m[8], m[9], m[10]};
}

void CView3dCamera::SetViewAxes(const CPoint3d& Xin, const CPoint3d& Yin, const CPoint3d&)
{
    // X is normalised too: callers pass unit vectors, and an animated turn
    // passes blends of them that would otherwise scale the picture.
    CPoint3d X = Xin;
    if (X.Normalize()) X = Xin;
    // The third argument is ignored: Z is rebuilt from X and Y, and Y from Z and X, so the axes
    // come out square to each other and only X keeps its direction. With X = (1, 0, 0) and Y =
    // (0.6, 0.8, 0), Z becomes (0, 0, 1) and Y becomes (0, 1, 0). X and Y must not be parallel,
    // for their cross product would then have no direction.
    CPoint3d Z = Unit(X.Cross(Yin));
    CPoint3d Y = Unit(Z.Cross(X));
    double* m = m_ViewMatrix;
    m[0] = X.x, m[1] = X.y, m[2] = X.z;
    m[4] = Y.x, m[5] = Y.y, m[6] = Y.z;
    m[8] = Z.x, m[9] = Z.y, m[10] = Z.z;
}

void CView3dCamera::SetViewBox(double xmin, double xmax, double ymin, double ymax)
{
    m_ViewBox[0] = xmin;
    m_ViewBox[1] = xmax;
    m_ViewBox[2] = ymin;
    m_ViewBox[3] = ymax;
}

void CView3dCamera::SetViewBoxAndRedraw(double xmin, double xmax, double ymin, double ymax)
{
    SetViewBox(xmin, xmax, ymin, ymax);
    Redraw();
}

int CView3dCamera::ShiftViewBox(double dx, double dy)
{
    // The rectangle moves against the shift, so the picture moves with it: 0..100 shifted by 10
    // becomes -10..90, and a point at 50 goes from the middle to 60% of the width. The caller
    // redraws.
    m_ViewBox[0] -= dx;
    m_ViewBox[1] -= dx;
    m_ViewBox[2] -= dy;
    m_ViewBox[3] -= dy;
    m_ViewChanged = 1;
    return 1;
}

void CView3dCamera::FitAspect()
{
    if (m_Width <= 0 || m_Height <= 0 || m_Width == m_Height) return;
    // Only the width is read, and the rectangle is taken to be square. In a 200 x 100 window,
    // 0..100 both ways gives e = 50 and the x range -50..150. A second call would widen it again,
    // to 400, so this belongs right after a square has been set.
    const double c = m_ViewBox[1] - m_ViewBox[0];
    if (m_Width > m_Height) {
        const double e = (c * m_Width / m_Height - c) / 2.0;
        m_ViewBox[0] -= e;
        m_ViewBox[1] += e;
    } else {
        const double e = (c * m_Height / m_Width - c) / 2.0;
        m_ViewBox[3] += e;
        m_ViewBox[2] -= e;
    }
}

void CView3dCamera::KeepProportions()
{
    if (m_Width <= 0 || m_Height <= 0) return;
    const double w = m_ViewBox[1] - m_ViewBox[0], h = m_ViewBox[3] - m_ViewBox[2];
    // Written as a negated test so that NaN sides are refused too.
    if (!(w > 0.0) || !(h > 0.0)) return;
    const double aspect = static_cast<double>(m_Width) / m_Height;
    if (std::fabs(w / h - aspect) <= 1e-9 * aspect) return;
    // The smaller side is what a fit made of its square, so it is kept and the other is worked out
    // anew. A 200 x 100 rectangle in a window turned to 100 x 200 becomes 100 x 200. Because of
    // this, repeated resizing does not make the rectangle creep larger, and a call with matching
    // proportions changes nothing.
    const double side = std::min(w, h);
    const double cx = (m_ViewBox[0] + m_ViewBox[1]) / 2.0, cy = (m_ViewBox[2] + m_ViewBox[3]) / 2.0;
    const double hw = (aspect >= 1.0 ? side * aspect : side) / 2.0;
    const double hh = (aspect >= 1.0 ? side : side / aspect) / 2.0;
    SetViewBox(cx - hw, cx + hw, cy - hh, cy + hh);
    m_ViewChanged = 1;
}

void CView3dCamera::WidenToWindow(double& xmin, double& xmax, double& ymin, double& ymax) const
{
    // The shorter direction of the rectangle grows about its centre until
    // the rectangle has the window's proportions, so nothing is stretched.
    if (m_Width <= 0 || m_Height <= 0 || m_Width == m_Height) return;
    const double rx = xmax - xmin, ry = ymax - ymin;
    if (rx <= 0.0 || ry <= 0.0) return;
    const double aspect = static_cast<double>(m_Width) / m_Height;
    // Unlike FitAspect this takes a rectangle of any shape and only ever enlarges it, so what was
    // inside stays inside.
    if (rx / ry < aspect) {
        const double e = (ry * aspect - rx) / 2.0;
        xmin -= e;
        xmax += e;
    } else {
        const double e = (rx / aspect - ry) / 2.0;
        ymin -= e;
        ymax += e;
    }
}

void CView3dCamera::FitViewBox(double xmin, double xmax, double ymin, double ymax, bool redraw)
{
    double r[4];
    // A point box or one that is too large leaves the view as it was, without a message.
    if (SquareAround(xmin, xmax, ymin, ymax, r) != 0) return;
    SetViewBox(r[0], r[1], r[2], r[3]);
    // Needs the square just set, and the grid is refitted only after the rectangle has its final
    // shape.
    FitAspect();
    RefitGrid();
    if (redraw) Redraw();
}

int CView3dCamera::MakeViewBox(const CBoundBox& box, double* rect) const
{
    double r[4];
    const int res = SquareAround(box.XMin, box.XMax, box.YMin, box.YMax, r);
    // Both failures return 1, but only the oversized scene is reported. The camera itself is not
    // changed, and rect is written only on success.
    if (res == 2) ErrorBoxId(kStrSceneTooLarge);
    if (res != 0) return 1;
    WidenToWindow(r[0], r[1], r[2], r[3]);
    std::memcpy(rect, r, sizeof r);
    return 0;
}

void CView3dCamera::ZoomToBox(const CBoundBox& box)
{
    if (m_Perspective) {
        CPoint3d eye, target;
        PlacePerspectiveCamera(eye, target);
        Redraw();
        return;
    }
    FitViewBox(box.XMin, box.XMax, box.YMin, box.YMax, true);
}

void CView3dCamera::ZoomBy(double factor)
{
    const double cx = (m_ViewBox[0] + m_ViewBox[1]) / 2.0, cy = (m_ViewBox[2] + m_ViewBox[3]) / 2.0;
    const double w = m_ViewBox[1] - m_ViewBox[0], h = m_ViewBox[3] - m_ViewBox[2];
    // The factor is applied on each side of the centre, so the new side is twice the factor times
    // the old: 0.5 changes nothing and 0.75 makes the rectangle 1.5 times as large.
    SetViewBox(cx - factor * w, cx + factor * w, cy - factor * h, cy + factor * h);
    RefitGrid();
}

void CView3dCamera::ZoomIn()
{
    const double cx = (m_ViewBox[0] + m_ViewBox[1]) / 2.0, cy = (m_ViewBox[2] + m_ViewBox[3]) / 2.0;
    // A third on each side of the centre leaves 2/3 of the size, which exactly undoes the 1.5 of
    // ZoomOut.
    const double hw = (m_ViewBox[1] - m_ViewBox[0]) / 3.0, hh = (m_ViewBox[3] - m_ViewBox[2]) / 3.0;
    SetViewBox(cx - hw, cx + hw, cy - hh, cy + hh);
    RefitGrid();
    Redraw();
}

void CView3dCamera::ZoomOut()
{
    ZoomBy(0.75);
    Redraw();
}

void CView3dCamera::SaveView()
{
    // There is one slot, overwritten by each call. It holds the turn and the rectangle but not the
    // perspective eye and target.
    std::memcpy(m_SavedMatrix, m_ViewMatrix, sizeof m_SavedMatrix);
    std::memcpy(m_SavedBox, m_ViewBox, sizeof m_SavedBox);
    m_ViewSaved = 1;
}

void CView3dCamera::RestoreView()
{
    // Without an earlier SaveView there is nothing to go back to. The slot stays filled, so the
    // same view can be restored again.
    if (!m_ViewSaved) return;
    std::memcpy(m_ViewMatrix, m_SavedMatrix, sizeof m_ViewMatrix);
    std::memcpy(m_ViewBox, m_SavedBox, sizeof m_ViewBox);
    m_RefreshFigures = m_ViewTurned = 1;
    RefitGrid();
    Redraw();
}

void CView3dCamera::AnimateToView(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z, const CBoundBox& box)
{
    double target[4];
    const int res = SquareAround(box.XMin, box.XMax, box.YMin, box.YMax, target);
    if (res == 2) {
        ErrorBoxId(kStrSceneTooLarge);
        return;
    }
    // A point box gives no size to zoom to, so the present rectangle serves as the target and only
    // the axes turn.
    if (res == 1) std::memcpy(target, m_ViewBox, sizeof target);
    WidenToWindow(target[0], target[1], target[2], target[3]);

    CPoint3d sx, sy, sz;
    GetViewAxes(sx, sy, sz);
    double startBox[4];
    std::memcpy(startBox, m_ViewBox, sizeof startBox);
    for (int i = 1; i <= kAnimationFrames; ++i) {
        // Starts at 1 / kAnimationFrames, since the present view is already on the screen, and
        // ends at 1, the target itself.
        const double t = static_cast<double>(i) / kAnimationFrames;
        const CPoint3d x = sx + (X - sx) * t, y = sy + (Y - sy) * t, z = sz + (Z - sz) * t;
        // A half turn passes through degenerate blends; those frames keep
        // the last good axes.
        if (x.Cross(y).Length() > 1e-9) SetViewAxes(x, y, z);
        double b[4];
        for (int k = 0; k < 4; ++k) b[k] = startBox[k] + (target[k] - startBox[k]) * t;
        SetViewBoxAndRedraw(b[0], b[1], b[2], b[3]);
    }
    m_RefreshFigures = m_ViewTurned = 1;
}

void CView3dCamera::ZoomToPoints(const CPoint3d& X, const CPoint3d& Y, const CPoint3d& Z)
{
    CBoundBox box;
    box.XMin = m_ViewBox[0];
    box.XMax = m_ViewBox[1];
    box.YMin = m_ViewBox[2];
    box.YMax = m_ViewBox[3];
    // AnimateToView reads only the x and y sides, so the height range does not matter.
    box.ZMin = box.ZMax = 0.0;
    AnimateToView(X, Y, Z, box);
}

void CView3dCamera::SetPlanView()
{
    // Only the turn changes; the rectangle stays, whereas SetStandardView also fits the scene.
    SetViewAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    m_RefreshFigures = m_ViewTurned = 1;
    Redraw();
}

void CView3dCamera::ViewAlongLine(const CPoint3d& a, const CPoint3d& b)
{
    // The axes are the images of the world axes, i.e. the inverse turn: the
    // ends ordered by x with their y negated give it.
    CPoint3d p = a.x <= b.x ? a : b, q = a.x <= b.x ? b : a;
    // For a line from (0, 0) to (100, 100), q becomes (100, -100), X is (0.707, -0.707) and Y is
    // (0.707, 0.707). The line's direction (0.707, 0.707) then maps to 0.707 X + 0.707 Y = (1, 0),
    // so it lies level on the screen and runs to the right.
    p.y = -p.y;
    q.y = -q.y;
    CPoint3d X;
    // Coinciding ends have no direction, so the view is left alone.
    if (X.SetUnitDirectionLen(p, q) == 0.0) return;
    // The 100 only places a point to aim at; Y takes the direction from it, not the length.
    const CPoint3d side = p + PlanLeftNormal(p, q) * 100.0;
    CPoint3d Y;
    Y.SetUnitDirection(p, side);
    ZoomToPoints(X, Y, CPoint3d(0, 0, 1));
}

bool CView3dCamera::StandardViewAxes(UINT id, CPoint3d& X, CPoint3d& Y, CPoint3d& Z, bool& axo)
{
    struct Row {
        UINT id;
        CPoint3d x, y, z;
        bool axo;
    };
    // Each vector is the image of a world axis in view coordinates, with x to the right, y up and
    // z towards the viewer. In kCmdViewFront the world's x goes right, its y goes away from the
    // viewer, and its z goes up.
    static const Row kRows[] = {
        {kCmdViewTop, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, false},
        {kCmdViewYX, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, false},
        {kCmdViewZX, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}, false},
        {kCmdViewFront, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, false},
        {kCmdViewRight, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, false},
        {kCmdViewBottom, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, false},
        {kCmdViewBack, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, false},
        {kCmdViewLeft, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, false},
        {kCmdViewSide, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, false},
        {kCmdViewSideAnimated, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, false},
        {kCmdAxonometry1, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, true},
        {kCmdAxonometry2, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, true},
        {kCmdAxonometry3, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, true},
        {kCmdAxonometry4, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, true},
        {kCmdAxonometryB1, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, true},
        {kCmdAxonometryB2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true},
        {kCmdAxonometryB3, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, true},
        {kCmdAxonometryB4, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, true},
    };
    for (const Row& r : kRows) {
        if (r.id != id) continue;
        X = r.x;
        Y = r.y;
        Z = r.z;
        axo = r.axo;
        return true;
    }
    // The outputs are written only on a match, so an unknown id leaves them untouched.
    return false;
}

bool CView3dCamera::SetStandardView(UINT id)
{
    CPoint3d X, Y, Z;
    bool axo = false;
    if (!StandardViewAxes(id, X, Y, Z, axo)) return false;
    if (id == kCmdViewSideAnimated) {
        CBoundBox box;
        // The extent is measured along the axes of the view to come, not the present one. Without
        // a scene the present rectangle is used instead.
        if (!GetSceneExtent(X, Y, Z, box)) {
            box.XMin = m_ViewBox[0], box.XMax = m_ViewBox[1];
            box.YMin = m_ViewBox[2], box.YMax = m_ViewBox[3];
        }
        AnimateToView(X, Y, Z, box);
        return true;
    }
    if (id == kCmdViewTop)
        MatIdentity(m_ViewMatrix);
    else
        SetViewAxes(X, Y, Z);
    // Has to follow the axes and come before FitToScene, which measures the scene along the
    // finished view axes.
    if (axo) ApplyAxonometricTurn();
    if (id != kCmdViewSide) m_RefreshFigures = m_ViewTurned = 1;
    FitToScene();
    return true;
}

void CView3dCamera::ApplyAxonometricTurn()
{
    double rx[16], ry[16], t[16], out[16];
    MatRotation(10.0, 1, 0, 0, rx);
    MatRotation(10.0, 0, 1, 0, ry);
    MatMul(rx, ry, t);
    // The turn stands to the left of the view matrix, so it acts about the view's own x and y axes
    // and not the world's. It adds to what is there: a second call would tilt the view further, so
    // callers set fresh axes first.
    MatMul(t, m_ViewMatrix, out);
    std::memcpy(m_ViewMatrix, out, sizeof out);
}

void CView3dCamera::SetInitialView()
{
    CPoint3d X, Y, Z;
    bool axo;
    // The result needs no test because this id is in the table. Its axes equal those of
    // kCmdAxonometry1, so the view starts with that turn, but without fitting or redrawing.
    StandardViewAxes(kCmdViewRight, X, Y, Z, axo);
    SetViewAxes(X, Y, Z);
    ApplyAxonometricTurn();
}

// ---- Drags ---------------------------------------------------------------

void CView3dCamera::RotateByDrag(int dx, int dy, int speed)
{
    // The perspective camera orbits instead of turning the view matrix.
    if (m_Perspective) {
        OrbitCamera(dx, dy);
        return;
    }
    // The default of 30 gives 0.3 for each pixel, so a drag of 100 pixels turns by 30.
    if (speed <= 0) speed = 30;
    const double k = speed / 100.0;
    CPoint3d before = m_RotCenter;
    before.ToViewAxes(m_ViewMatrix);
    double rx[16], ry[16], t[16], out[16];
    MatRotation(k * dy, 1, 0, 0, rx);
    MatRotation(k * dx, 0, 1, 0, ry);
    MatMul(rx, ry, t);
    MatMul(t, m_ViewMatrix, out);
    std::memcpy(m_ViewMatrix, out, sizeof out);
    CPoint3d after = m_RotCenter;
    after.ToViewAxes(m_ViewMatrix);
    // The rectangle follows the centre so that it stays under its pixel.
    ShiftViewBox(before.x - after.x, before.y - after.y);
    m_ViewTurned = 1;
}

void CView3dCamera::PanByDrag(int dx, int dy)
{
    if (m_Perspective) {
        PanCamera(dx, dy);
        return;
    }
    if (m_Width <= 0 || m_Height <= 0) return;
    // Pixels become view units: a rectangle 200 wide in a 400 pixel window moves by 5 for a drag
    // of 10. The signs differ because dy counts downwards in the window while the rectangle's y
    // goes up, and so the picture follows the pointer.
    const double sx = (m_ViewBox[1] - m_ViewBox[0]) / m_Width * dx;
    const double sy = (m_ViewBox[3] - m_ViewBox[2]) / m_Height * dy;
    m_ViewBox[0] -= sx;
    m_ViewBox[1] -= sx;
    m_ViewBox[2] += sy;
    m_ViewBox[3] += sy;
    m_ViewChanged = 1;
}

void CView3dCamera::ZoomByDrag(int dy)
{
    if (m_Height <= 0) return;
    const double g = dy * (m_ViewBox[3] - m_ViewBox[2]) / m_Height;
    if (m_Perspective) {
        // A purely sideways step does not move the camera.
        if (dy == 0) return;
        // Only the sign of the drag counts here, not its length: a positive g steps back by half
        // of m_WalkSpeed, a negative one forward.
        MoveAlongSight(m_WalkSpeed * (g > 0 ? -0.5 : 0.5));
        return;
    }
    // Both steps are divided by the height, so the proportions are kept: at a height of 400, dy =
    // 40 takes 20 off each end of a width of 200 and 10 off each end of a height of 100, leaving
    // 160 x 80.
    const double f = dy * (m_ViewBox[1] - m_ViewBox[0]) / m_Height;
    m_ViewBox[0] += f;
    m_ViewBox[1] -= f;
    m_ViewBox[3] -= g;
    m_ViewBox[2] += g;
    m_ViewChanged = 1;
}

void CView3dCamera::OrbitCamera(int dx, int dy)
{
    const CPoint3d up(0, 0, 1);
    if (m_LookAround) {
        // Here the eye stays and the target swings around it, first about the vertical. The tilt
        // axis is taken afterwards so that it is square to the new line of sight. Looking straight
        // up or down there is no such axis, and the tilt is skipped.
        m_Target.RotateAboutLine(m_Eye, m_Eye + up, -dx * 0.005 / kPi);
        const CPoint3d n = PlanLeftNormal(m_Eye, m_Target);
        if (n.Length() > 0.0) m_Target.RotateAboutLine(m_Eye, m_Eye + n, -dy * 0.005 / kPi);
        return;
    }
    CPoint3d eye, centre = m_Target;
    // Called only for the scene's middle; the eye it proposes is dropped. Without a scene it
    // writes nothing, and centre remains m_Target. The eye then circles this point, while m_Target
    // itself does not move.
    PlacePerspectiveCamera(eye, centre);
    m_Eye.RotateAboutLine(centre, centre + up, -dx * 0.01 / kPi);
    const CPoint3d n = PlanLeftNormal(centre, m_Eye);
    if (n.Length() > 0.0) m_Eye.RotateAboutLine(centre, centre + n, dy * 0.01 / kPi);
}

void CView3dCamera::PanCamera(int dx, int dy)
{
    if (m_Width <= 0 || m_Height <= 0) return;
    // The rectangle still supplies the units per pixel in perspective. Dragging to the right walks
    // to the left, so the scene follows the pointer.
    WalkLeft(static_cast<float>((m_ViewBox[1] - m_ViewBox[0]) / m_Width * dx), false);
    const double lift = (m_ViewBox[3] - m_ViewBox[2]) / m_Height * dy;
    m_Eye.z += lift;
    m_Target.z += lift;
}

void CView3dCamera::WalkByDrag(int a, int b)
{
    const float step = m_WalkSpeed / 10.0f;
    // The larger movement picks the direction, and a tie walks sideways. The length of the step is
    // fixed, however long the drag.
    if (std::abs(a) < std::abs(b)) {
        if (b <= 0)
            WalkBack(step, true);
        else
            WalkForward(step, true);
    } else {
        if (a <= 0)
            WalkRight(step, true);
        else
            WalkLeft(step, true);
    }
}

// ---- Perspective camera -----------------------------------------------------

void CView3dCamera::MoveAlongSight(double distance)
{
    // Taken once before either point moves, so that both get the same step and the distance
    // between them stays. Unlike WalkForward this follows the slope of the sight and changes the
    // height.
    const CPoint3d u = Unit(m_Target - m_Eye);
    m_Eye += u * distance;
    m_Target += u * distance;
    Redraw();
}

void CView3dCamera::WalkLeft(float distance, bool redraw)
{
    const CPoint3d n = PlanLeftNormal(m_Eye, m_Target);
    m_Eye += n * distance;
    m_Target += n * distance;
    if (redraw) Redraw();
}

void CView3dCamera::WalkRight(float distance, bool redraw) { WalkLeft(-distance, redraw); }

void CView3dCamera::WalkForward(float distance, bool redraw)
{
    const CPoint3d u = Unit(m_Target - m_Eye);
    // The height is dropped without stretching the rest, so a steep look gives a shorter step: 60
    // degrees downwards covers half the distance.
    const CPoint3d step(u.x * distance, u.y * distance, 0.0);
    m_Eye += step;
    m_Target += step;
    if (redraw) Redraw();
}

void CView3dCamera::WalkBack(float distance, bool redraw) { WalkForward(-distance, redraw); }

void CView3dCamera::TurnTarget(double angle)
{
    m_Target.RotateAboutLine(m_Eye, m_Eye + CPoint3d(0, 0, 1), angle);
    Redraw();
}

void CView3dCamera::RaiseCamera(double distance)
{
    m_Eye.z += distance;
    m_Target.z += distance;
    Redraw();
}

void CView3dCamera::MoveSceneLeft()
{
    // Left is the viewer's direction: the camera walks left, or the rectangle slides left by a
    // tenth of its width and the picture moves right.
    if (m_Perspective) return WalkLeft(m_WalkSpeed, true);
    ShiftViewBox((m_ViewBox[1] - m_ViewBox[0]) / 10.0, 0.0);
    Redraw();
}

void CView3dCamera::MoveSceneRight()
{
    if (m_Perspective) return WalkRight(m_WalkSpeed, true);
    ShiftViewBox(-(m_ViewBox[1] - m_ViewBox[0]) / 10.0, 0.0);
    Redraw();
}

void CView3dCamera::MoveSceneUp()
{
    if (m_Perspective) return WalkForward(m_WalkSpeed, true);
    // The negative shift raises the rectangle, so the picture moves down. In perspective the same
    // command walks forward instead.
    ShiftViewBox(0.0, -(m_ViewBox[3] - m_ViewBox[2]) / 10.0);
    Redraw();
}

void CView3dCamera::MoveSceneDown()
{
    if (m_Perspective) return WalkBack(m_WalkSpeed, true);
    ShiftViewBox(0.0, (m_ViewBox[3] - m_ViewBox[2]) / 10.0);
    Redraw();
}

int CView3dCamera::PlacePerspectiveCamera(CPoint3d& eye, CPoint3d& target)
{
    // The camera is placed in world coordinates (the height range is the
    // world's and the eye steps back along world y), so the scene's extent
    // is measured along the world axes too: measured along a turned view's
    // axes the target would land beside the scene.
    const CPoint3d X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    CBoundBox box;
    if (!GetSceneExtent(X, Y, Z, box)) return 1;
    // These stand when GetSceneZRange gives no answer; the middle height is then 0.
    double zmin = -200000.0, zmax = 200000.0;
    GetSceneZRange(zmin, zmax);
    const double w = std::fabs(box.XMax - box.XMin), h = std::fabs(box.YMax - box.YMin);
    target = {box.XMin + w / 2.0, box.YMin + h / 2.0, zmin + (zmax - zmin) / 2.0};
    eye = target;
    // Steps back from the middle by twice the scene's depth: for a depth of 50 the eye is 100 from
    // the middle and 75 from the near edge.
    eye.y -= 2.0 * h;
    m_CameraPlaced = 1;
    const double larger = std::max(box.XMax - box.XMin, box.YMax - box.YMin);
    if (larger > 0.0) m_PerspectiveScale = static_cast<float>(m_CameraAngle / larger);
    return 0;
}

void CView3dCamera::SetCameraAngle(int degrees)
{
    m_CameraAngle = degrees;
    CPoint3d X, Y, Z;
    GetViewAxes(X, Y, Z);
    CBoundBox box;
    if (GetSceneExtent(X, Y, Z, box)) {
        const double larger = std::max(box.XMax - box.XMin, box.YMax - box.YMin);
        if (larger > 0.0) m_PerspectiveScale = static_cast<float>(degrees / larger);
    }
    Redraw();
}

short CView3dCamera::SwitchPerspective()
{
    m_Perspective = m_Perspective ? 0 : 1;
    if (m_Perspective) {
        if (!m_PerspectiveInitialised) {
            m_PerspectiveInitialised = 1;
            // Done once and only if no camera has been placed yet. Later switches keep the eye and
            // target where they were and set only the angle back.
            if (!m_CameraPlaced) PlacePerspectiveCamera(m_Eye, m_Target);
        } else {
            SetCameraAngle(static_cast<int>(m_ResetAngle));
        }
    }
    Redraw();
    return m_Perspective;
}

// ---- Projection ---------------------------------------------------------------

void CView3dCamera::GetDepthRange(double& zNear, double& zFar)
{
    // The longer side picks the depth range, so a side of 50 gets -1000..1000. Above 1000000
    // neither value is written, so the caller must pass in usable ones.
    const double a = std::max(m_ViewBox[3] - m_ViewBox[2], m_ViewBox[1] - m_ViewBox[0]);
    if (a <= 1.0) {
        zNear = -100.0, zFar = 100.0;
    } else if (a <= 100.0) {
        zNear = -1000.0, zFar = 1000.0;
    } else if (a <= 10000.0) {
        zNear = -20000.0, zFar = 20000.0;
    } else if (a <= 100000.0) {
        zNear = -200000.0, zFar = 200000.0;
    } else if (a <= 1000000.0) {
        zNear = -1000000.0, zFar = 2000000.0;
    }
    // A pending request for a new rotation centre is served here, so this call can change the
    // camera. The request is cleared even when the scene has no centre to give.
    if (!m_RotCenterFixed && m_RotCenterRequest) {
        CPoint3d c;
        if (GetSceneCenter(c)) m_RotCenter = c;
        m_RotCenterRequest = 0;
    }
}

void CView3dCamera::ComputeProjection(double zNear, double zFar, CViewTransform& out) const
{
    out.viewport[0] = 0;
    out.viewport[1] = 0;
    out.viewport[2] = std::max(m_Width, 0);
    out.viewport[3] = std::max(m_Height, 0);
    if (m_Perspective) {
        // In perspective the whole camera goes into the projection, with the look-at applied
        // before the perspective. The view matrix, the rectangle and the two depth arguments then
        // play no part.
        MatIdentity(out.modelView);
        double p[16], l[16];
        const double aspect = m_Height > 0 ? static_cast<double>(m_Width) / m_Height : 1.0;
        MatPerspective(m_CameraAngle, aspect, kPerspectiveNear, kPerspectiveFar, p);
        MatLookAt(m_Eye, m_Target, m_Up, l);
        MatMul(p, l, out.projection);
    } else {
        std::memcpy(out.modelView, m_ViewMatrix, sizeof out.modelView);
        MatOrtho(m_ViewBox[0], m_ViewBox[1], m_ViewBox[2], m_ViewBox[3], zNear, zFar, out.projection);
    }
}

// Makes no GL call, so it can run without a current context.
void CView3dCamera::CaptureMatrices(double zNear, double zFar) { ComputeProjection(zNear, zFar, m_Viewport); }

void CView3dCamera::SetProjection(double zNear, double zFar)
{
    CaptureMatrices(zNear, zFar);
    LoadMatricesToGL();
}

void CView3dCamera::LoadMatricesToGL() const
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m_Viewport.projection);
    // Leaves the model-view mode current for the drawing that follows.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m_Viewport.modelView);
}

// ---- Default hooks --------------------------------------------------------------

bool CView3dCamera::GetSceneExtent(const CPoint3d&, const CPoint3d&, const CPoint3d&, CBoundBox&) { return false; }

// A false answer leaves the arguments alone, which PlacePerspectiveCamera relies on for its
// default heights.
bool CView3dCamera::GetSceneZRange(double&, double&) { return false; }

bool CView3dCamera::GetSceneCenter(CPoint3d&) { return false; }

void CView3dCamera::FitToScene()
{
    CPoint3d X, Y, Z;
    GetViewAxes(X, Y, Z);
    CBoundBox box;
    // Measured along the present axes, so a new turn has to be set before. Without an extent
    // nothing is fitted or redrawn.
    if (GetSceneExtent(X, Y, Z, box)) ZoomToBox(box);
}
