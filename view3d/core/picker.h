// Pick geometry and point tracking of a 3D view: mapping between client
// pixels, view coordinates and world coordinates, pick rays, the pick
// tolerance, the rubber-line snapping rules and the tracking marks and lines
// that point input shows.
//
// CView3d derives from this class, so these are CView3d's members and
// operations of the same names (CView3d::ScreenToViewPoint,
// CView3d::ClientToWorld, CView3d::Project, CView3d::UnProject,
// CView3d::WorldToScreen, CView3d::GetPickRay, CView3d::GetPickTolerance,
// CView3d::UpdatePickTolerance, CView3d::ClipLineToViewBox,
// CView3d::DragScaleFactor, CView3d::ZoomToRect, CView3d::SnapRubberEnd,
// CView3d::AddTrackingMark, CView3d::AddTrackingLine,
// CView3d::NearestMarkDistance, CView3d::NearestSegmentDistance,
// CView3d::ClearTrackingMarks, CView3d::DrawTrackingOverlays).
// The mouse-message routing itself belongs to CView3d. What the document
// asks of a view (CPickView in document/pick_view.h) is implemented here:
// the input state lives there, the geometry here.
//
// Client pixels count from the top-left corner of the window (y down).
// Parallel projection maps through the view rectangle and the view
// matrix; perspective through the matrices captured at the last
// SetProjection (m_Viewport), exactly as gluProject / gluUnProject would.
#pragma once

#include "document/pick_view.h"
#include "geometry/line2p.h"
#include "view3d/core/camera.h"

#include <utility>
#include <vector>

namespace view3d {
// Key flags of mouse messages.
inline constexpr int kKeyShift = 0x0004;
inline constexpr int kKeyControl = 0x0008;
// Interaction modes (m_ViewMode): see document/pick_view.h.
// Pick tolerance before the first render, and in perspective (pixels).
inline constexpr double kInitialPickTol = 10.0;
inline constexpr double kPerspectivePickTol = 5.0;
// Window depth of the far point of a perspective pick ray.
inline constexpr double kPickRayFarDepth = 10000.0;
// Marks closer than this to a mark or to the last click are not added.
inline constexpr double kMarkTolerance = 0.0003;
// Colours of the tracking overlays.
inline constexpr COLORREF kTrackLineColor = 0x0000FF;
inline constexpr COLORREF kTrackMarkColor = 0xB4B4B4;
// Message awaited by drags that end at the button release.
inline constexpr UINT kMsgLButtonUp = 0x0202;
}  // namespace view3d

class CView3dPicker : public CView3dCamera {
public:
    CView3dPicker() = default;

    // ---- Input state (the rest is CPickView's) ---------------------------------
    int m_FixedAngleOn = 0;
    double m_FixedAngle = 0.0;
    int m_Snapping = 1;
    std::vector<CPoint3d> m_TrackMarks;
    std::vector<LINE_2P> m_TrackLines;
    double m_PickTol = view3d::kInitialPickTol;
    short m_CatchDist = 6;
    float m_TolScale = 0.3125f;
    // World units per pixel (at least 0.1) and the size of marks and arrows.
    float m_PixelSize = 1.0f;
    double m_MarkSize = 1.0;
    // What every frame recomputes from the rectangle before drawing:
    // m_PixelSize, m_MarkSize (a thirteenth of the width) and the pick tolerance.
    void UpdateFrameScale();

    // ---- Coordinate services ----------------------------------------------
    bool IsPerspective() const override { return m_Perspective != 0; }
    const double* ViewMatrix() const override { return m_ViewMatrix; }
    CPoint3d ScreenToViewPoint(double px, double py) const override;
    CPoint3d ScreenToWorld(double px, double py) const;
    CPoint3d ClientToWorld(double px, double py) const override;
    // View point of m_DownPos / m_MovePos (the pixel itself in perspective).
    CPoint3d GetCursorViewPoint() const override;
    CPoint3d GetMoveViewPoint() const;
    CPoint3d GetCursorPoint() const override { return ClientToWorld(m_DownPos[0], m_DownPos[1]); }
    CPoint3d GetCenterPoint() const { return ScreenToWorld(m_Width / 2, m_Height / 2); }
    // Window x, y (y from the top) and depth; false when the point is on
    // the eye's plane.
    bool Project(const CPoint3d& world, CPoint3d& window) const override;
    // World point at client (px, py) on the near plane; false when the
    // captured matrices are singular.
    bool UnProject(double px, double py, CPoint3d& world) const;
    // Client pixel of a world point, truncated toward zero.
    void WorldToScreen(const CPoint3d& world, int& x, int& y) const;
    // The two points of the pick line through a view point (see
    // GetCursorViewPoint). Both run from the picked point toward the viewer:
    // in perspective the second point is unprojected at window depth 10000,
    // which lies on the same line just behind the eye; in parallel it is the
    // view point moved 100 along the view's z (toward the viewer).
    void GetPickRay(const CPoint3d& viewPoint, CPoint3d& p0, CPoint3d& p1) const;
    // The same with the unprojection matrix made once (for many rays).
    void GetPickRay(const CViewTransform::Inverse& inv, const CPoint3d& viewPoint, CPoint3d& p0,
                    CPoint3d& p1) const;
    double GetPickTolerance() const override { return m_Perspective ? view3d::kPerspectivePickTol : m_PickTol; }
    // m_CatchDist from the option "Catch Dist"; m_PickTol = view width /
    // (client width x 0.3125) x m_CatchDist. Kept when the window has no width.
    void UpdatePickTolerance();
    // The two points where a plan line leaves the view rectangle (across the
    // top and bottom edges when it is nearer vertical, else across the left
    // and right edges); 1 when the line does not cross them.
    int ClipLineToViewBox(const LINE_2P& line, CPoint3d& a, CPoint3d& b) const;
    double DragScaleFactor(const CPoint3d& centre, const CPoint3d& base, const CPoint3d& current) const;
    // CView3d::OnMouseWheel's camera part: the wheel delta d (a short) at
    // the last mouse position m_LastMouse, speed s = "Wheel Speed" (below 1:
    // 50), negated when "Whell Revers" is 1. Perspective moves along the
    // line of sight by walk speed x (-s / d), tripled with Ctrl. Parallel
    // zooms by e = s x g x d with g = -0.005 (-0.015 with Ctrl, tripled with
    // Shift) and keeps the point under the cursor in place. Redraws.
    void ZoomByWheel(short delta, int keyFlags, int wheelSpeed, int reverse);
    // Button up in zoom-rectangle mode: the square rectangle of the dragged
    // corners (client pixels), fitted to the window.
    void ZoomToRect(int x0, int y0, int x1, int y1);

    // ---- Rubber line and snapping -------------------------------------------
    void StartRubberLine(const CPoint3d* anchor);
    void StartRubberLineFrom(const CPoint3d* anchor, const CPoint3d* second);
    // Back to view mode 0 without anchors (the window view also shows the
    // command cursor and takes the line off the screen).
    void EndRubberLine() override;
    void SetSnapMode() { m_ViewMode = view3d::kModeSnapOnly; }
    void EnableSnap() { m_Snapping = 1; }
    void DisableSnap() { m_Snapping = 0; }
    void SetFixedAngle(double radians);
    // Rubber end for the cursor at client (px, py) with the move's key
    // flags; stored in m_RubberEnd and returned.
    CPoint3d SnapRubberEnd(int px, int py, int keyFlags) override;
    // The foot of the perpendicular from the point on the nearer of the two
    // lines through the anchor at +angle and -angle to the X axis.
    static CPoint3d SnapToFixedAngle(const CPoint3d& anchor, const CPoint3d& point, double angle);
    // The end aligned with the anchor when its direction is within
    // maxDegrees of +X, +Y, -X or -Y (in that order of preference on ties).
    static CPoint3d AlignWithAxes(const CPoint3d& anchor, const CPoint3d& end, double maxDegrees);

    // ---- Tracking marks and lines -------------------------------------------
    // 0 added; 1 refused (close to the last click or to a mark).
    int AddTrackingMark(const CPoint3d& p);
    // Rubber-line mode: a slanted segment replaces the tracking lines by its
    // perpendicular and its parallel through the anchor; otherwise a slanted
    // segment is appended. Horizontal and vertical segments are left to the
    // marks' crosshairs. 0 when something changed, 1 otherwise.
    int AddTrackingLine(const LINE_2P& segment);
    double NearestMarkDistance(const CPoint3d& p, LINE_2P& nearest) const override;
    double NearestSegmentDistance(const CPoint3d& p, LINE_2P& nearest) const override;
    void ClearTrackingMarks();
    // The overlays as segments in view coordinates: tracking lines clipped
    // to the rectangle's top and bottom edges, and the crosshairs through
    // the marks.
    using Segment = std::pair<CPoint3d, CPoint3d>;
    void GetTrackingOverlays(std::vector<Segment>& lines, std::vector<Segment>& crosshairs) const;
    // Draws them into the current context with the view's projection.
    void DrawTrackingOverlays() const;

    // ---- Hooks CView3d provides -------------------------------------------
    virtual int ReadCatchDistOption() { return m_CatchDist; }
    // The option "Angle Alignment" of the modelling page, degrees.
    virtual double ReadAngleAlignmentOption() { return 0.0; }
    // Nearest figure point to a world point (CVexoDoc::GetDistMinPoint with
    // mask 0x1FEFFFFF); false when there is none.
    virtual bool FindNearestFigurePoint(const CPoint3d& p, CPoint3d& out);
    // The XOR rubber line on the window, redrawn after a frame.
    virtual void DrawRubberLine() {}
    // CView3d::TrackInput: a nested message loop that waits for the next
    // message, dispatches it and answers true when it is of the awaited kind
    // (false for any other, Esc included), with its key flags and position.
    // It also answers true when no message can come any more (the window
    // went away), so that every wait ends. A bare picker has no messages: it
    // answers true at once.
    bool TrackInput(UINT awaited, int& keyFlags, int& x, int& y) override;
};
