// What the document's picks, snaps, grips and command road need of a 3D
// view: the cursor in view and world coordinates, the pick tolerance, the
// projection of a point, the input state that button presses write, the
// rubber line and the tracking marks, and a redraw.
//
// The 3D view's pick geometry (CView3dPicker in view3d/core) implements
// this; the document reaches it through CInteractionHooks::GetPicker and
// never sees the view's classes. Pixels count from the top-left corner of
// the view's client area (y down).
#pragma once

#include "geometry/line2p.h"
#include "geometry/point3d.h"
#include "platform/types.h"

class CVexoDoc;

// Interaction modes of a 3D view (CPickView::m_ViewMode).
namespace view3d {
inline constexpr short kModeIdle = 0;
inline constexpr short kModeZoomArmed = 1;
inline constexpr short kModeZoomRect = 2;
inline constexpr short kModeCommandDrag = 3;
inline constexpr short kModeRubberSelect = 5;
inline constexpr short kModeRubberLine = 7;
inline constexpr short kModeSnapOnly = 8;
}  // namespace view3d

class CPickView {
public:
    CPickView() = default;
    CPickView(const CPickView&) = default;
    CPickView& operator=(const CPickView&) = default;
    virtual ~CPickView() = default;

    // ---- Input state ----------------------------------------------------------
    short m_ViewMode = 0;  // interaction mode (above)
    short m_SavedViewMode = 0;
    int m_DownPos[2] = {0, 0};
    int m_MovePos[2] = {0, 0};
    int m_LastMouse[2] = {0, 0};
    int m_DownFlags = 0;
    CPoint3d m_ClickPoint;
    const CPoint3d* m_RubberAnchor = nullptr;
    const CPoint3d* m_RubberSecond = nullptr;
    int m_RubberSecondOn = 0;
    CPoint3d m_RubberEnd;

    // ---- Pick geometry ----------------------------------------------------------
    virtual bool IsPerspective() const = 0;
    // The view's 16-double model-view matrix, column-major.
    virtual const double* ViewMatrix() const = 0;
    virtual CPoint3d ScreenToViewPoint(double px, double py) const = 0;
    virtual CPoint3d ClientToWorld(double px, double py) const = 0;
    // View point of m_DownPos (the pixel itself in perspective).
    virtual CPoint3d GetCursorViewPoint() const = 0;
    // World point of m_DownPos.
    virtual CPoint3d GetCursorPoint() const = 0;
    // Window x, y (y from the top) and depth; false when the point is on
    // the eye's plane.
    virtual bool Project(const CPoint3d& world, CPoint3d& window) const = 0;
    virtual double GetPickTolerance() const = 0;

    // ---- Rubber line and tracking -----------------------------------------------
    // Rubber end for the cursor at client (px, py) with the move's key
    // flags; stored in m_RubberEnd and returned.
    virtual CPoint3d SnapRubberEnd(int px, int py, int keyFlags) = 0;
    virtual double NearestMarkDistance(const CPoint3d& p, LINE_2P& nearest) const = 0;
    virtual double NearestSegmentDistance(const CPoint3d& p, LINE_2P& nearest) const = 0;
    virtual void EndRubberLine() = 0;

    // ---- The window behind the view -------------------------------------------
    virtual void Redraw() = 0;
    virtual void ClearTemporaries() = 0;
    // Waits for the next input message and answers true when it is of the
    // awaited kind (or when no message can come any more), with its key
    // flags and position; false for any other.
    virtual bool TrackInput(UINT awaited, int& keyFlags, int& x, int& y) = 0;
};

// A drag handle in the document's grip list (the document owns and deletes
// them). The 3D view's grips (CGrip in view3d/core) implement it.
class CDragHandle {
public:
    virtual ~CDragHandle() = default;
    virtual void Draw3D(const CPickView* view) const = 0;
    // True when the cursor (client x, y) is over the handle.
    virtual bool HitTest(const CPickView* view, int keyFlags, int x, int y) const = 0;
    // The whole drag until the button release; its result.
    virtual int Drag(CPickView* view, int keyFlags, int x, int y) = 0;
    // Re-reads the handle's point from the document.
    virtual void UpdateFromPick(CVexoDoc* doc) = 0;
};
