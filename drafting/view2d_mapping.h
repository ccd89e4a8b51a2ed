// The 2D view's conversions between window pixels and model millimetres,
// and its zoom and pan steps, apart from any window so that they can be
// checked with numbers. The view holds one over its stored state and
// refreshes the screen figures at every paint.
//
// The drawing is mapped in tenths of a millimetre with y upward and the
// origin at the window's top-left corner: a model point (x, y) is shown
// (x + originX)·s mm right of the left edge and (y + originY − V)·s mm above
// the top edge, s being the view scale and V the screen's height in mm.
#pragma once

#include "document/view2d_state.h"
#include "geometry/point3d.h"
#include "platform/wnd.h"

// What the conversions need of the screen and the window.
struct CView2dScreen {
    // Logical extents of the screen in tenths of a millimetre (the window
    // extents of a screen context in the metric mapping).
    double windowExtX = 3387.0, windowExtY = 2709.0;
    // The screen in pixels.
    int screenPixelsX = 1280, screenPixelsY = 1024;
    // The screen in millimetres.
    double horzSize = 339.0, vertSize = 271.0;
    // The view's client area in pixels.
    int clientWidth = 800, clientHeight = 600;

    // The figures of a screen context of these metrics.
    static CView2dScreen FromDevice(const CDeviceMetrics& device, int clientWidth, int clientHeight);
};

class CView2dMapping {
public:
    CView2dMapping(CView2dState& state, const CView2dScreen& screen) : m_State(state), m_Screen(screen) {}

    CView2dState& State() { return m_State; }
    const CView2dScreen& Screen() const { return m_Screen; }
    void SetScreen(const CView2dScreen& screen) { m_Screen = screen; }
    // The active sheet's scale (paper mm per model mm); 0 without a sheet.
    void SetSheetScale(double s) { m_SheetScale = s; }
    double SheetScale() const { return m_SheetScale; }

    // Model millimetres under a window pixel (z 0). With applySheetScale and
    // a sheet, the point is turned from paper into sheet model units.
    CPoint3d ScreenToModel(int x, int y, bool applySheetScale) const;
    // The window pixel of a model point (no sheet scale), rounded.
    CPoint ModelToScreen(const CPoint3d& p) const;

    // Drawing offsets of a paint: a model point goes to the logical point
    // ((x + OffsetX())·DrawScale(), (y + OffsetY())·DrawScale()).
    double OffsetX() const { return m_State.m_OriginX; }
    double OffsetY() const { return m_State.m_OriginY - m_Screen.vertSize; }
    double DrawScale() const { return m_State.m_ScaleY * 10.0; }

    // The common scale step: b = s·c/k; refused (false, nothing changes)
    // when b would leave no positive scale. The origin moves by c/(2·s').
    bool ScaleStep(double c, double k);
    // Twice and half the scale.
    bool ZoomIn() { return ScaleStep(-200.0, 200.0); }
    bool ZoomOut() { return ScaleStep(100.0, 200.0); }
    // One wheel notch at the cursor: toward the user (delta ≤ 0 after the
    // reversal switch) zooms in by 1.5, away out by 0.75; Ctrl triples the
    // step, Shift with it triples it again. The model point under the
    // cursor stays under it. The step's divisor is twice the wheel speed
    // (50 for a speed below 1), so the default speed 50 gives the factors
    // above.
    bool Wheel(short delta, bool ctrl, bool shift, bool reverse, int wheelSpeed, CPoint cursor);
    // Drag pan by the last mouse step (from prev to last pixel).
    void PanBy(CPoint last, CPoint prev);
    // Drag zoom by the last mouse step: dragging up by a pixel is the scale
    // step c = 1 of divisor 200, so 100 pixels up halve the scale and 100
    // pixels down give 1.5 times it.
    bool ZoomByDrag(CPoint last, CPoint prev) { return ScaleStep(prev.y - last.y, 200.0); }
    // Zooms to the rectangle dragged between two window pixels: the model
    // (or paper) box they span fills the client area. False (nothing
    // changes) for a rectangle of no width and no height.
    bool ZoomToPixelRect(CPoint a, CPoint b);
    // Fits the box (model mm; paper mm with a sheet) with a margin of 15 %
    // of its larger side into the client area, centred.
    void ZoomToBox(double xmin, double xmax, double ymin, double ymax);

private:
    CView2dState& m_State;
    CView2dScreen m_Screen;
    double m_SheetScale = 0.0;
};
