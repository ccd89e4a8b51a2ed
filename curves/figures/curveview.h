// What curve figures need of a 3D view while they draw and pick, behind
// replaceable hooks: the 3D view installs its own answers when it starts;
// the defaults suit tests and offscreen drawing (every pass draws lines,
// knots are not shown, one world unit per pixel, knot marks as GL points).
// Window projections for picking come from CViewProjection::OfView
// (the geometry layer's view hooks).
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <memory>

class CDC;
class CDrawDC;
class CView2d;
class CView3d;

struct CurveViewHooks {
    // True while the document draws its line pass (curves draw only then).
    bool (*isLinePass)() = nullptr;
    // True while the view shows the knots of curves.
    bool (*showKnots)(const CView3d* view) = nullptr;
    // The model length of one screen pixel at the last render.
    double (*pixelSize)(const CView3d* view) = nullptr;
    // Model distance under which neighbouring vertices of a long curve
    // fall on the same screen spot (0: draw every vertex).
    double (*mergeDistance)(const CView3d* view) = nullptr;
    // A GL point mark of the given size and colour.
    void (*drawPoint)(const CView3d* view, const CPoint3d& p, COLORREF colour, float size) = nullptr;
    // The cursor's window position (x, y from the top, z 0).
    CPoint3d (*cursorPoint)(const CView3d* view) = nullptr;
    // The cursor in the units the view's projection hook gives (view
    // coordinates in parallel projection, pixels in perspective), and the
    // world point under it.
    CPoint3d (*cursorViewPoint)(const CView3d* view) = nullptr;
    CPoint3d (*cursorWorldPoint)(const CView3d* view) = nullptr;
};

// A temporary arrow in a window view (a short one at a curve's start, a
// direction arrow elsewhere); installed by the window view.
using CurveArrowFn = int (*)(CView3d* view, const CPoint3d& base, const CPoint3d& dir, COLORREF colour,
                             bool shortArrow);
void SetCurveArrowHook(CurveArrowFn fn);
int CurveAddArrow(CView3d* view, const CPoint3d& base, const CPoint3d& dir, COLORREF colour, bool shortArrow);

void SetCurveViewHooks(const CurveViewHooks& hooks);

bool CurveIsLinePass();
bool CurveShowKnots(const CView3d* view);
double CurvePixelSize(const CView3d* view);
double CurveMergeDistance(const CView3d* view);
void CurveDrawPoint(const CView3d* view, const CPoint3d& p, COLORREF colour, float size);
CPoint3d CurveCursorPoint(const CView3d* view);
CPoint3d CurveCursorViewPoint(const CView3d* view);
CPoint3d CurveCursorWorldPoint(const CView3d* view);

// What curve figures need of a 2D view and its device context while they
// draw in 2D, installed by the 2D view; without it nothing reaches a device
// context and no knots are marked.
struct CurveView2dHooks {
    // The plan device context (pens, brushes, lines, polylines, polygons)
    // over a window's, printer's or bitmap's device context; null when the
    // context cannot be drawn on.
    std::unique_ptr<CDrawDC> (*openDC)(CDC* dc) = nullptr;
    // The 2D view's draw-knots switch (command 32905).
    bool (*drawKnots)(const CView2d* view) = nullptr;
    // One knot marker (shape 0 a circle, 1 a filled square) at the model
    // point p drawn at ((x + x0) k, (y + y0) k); nothing when the marker
    // would be larger than the limit. dc is what openDC gave.
    void (*drawKnot)(CView2d* view, CDrawDC* dc, const CPoint3d& p, double x0, double y0, double k, double limit,
                     COLORREF colour, int shape) = nullptr;
};
void SetCurveView2dHooks(const CurveView2dHooks& hooks);

std::unique_ptr<CDrawDC> CurveOpenDC(CDC* dc);
bool CurveDrawKnots2D(const CView2d* view);
void CurveDrawKnot2D(CView2d* view, CDrawDC* dc, const CPoint3d& p, double x0, double y0, double k, double limit,
                     COLORREF colour, int shape);

// The colour of knot marks and inner vertices.
constexpr COLORREF kKnotColor = 0x68CCCA;
