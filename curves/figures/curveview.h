// What curve figures need of a 3D view while they draw and pick, behind
// replaceable hooks: the 3D view installs its own answers when it starts;
// the defaults suit tests and offscreen drawing (every pass draws lines,
// knots are not shown, one world unit per pixel, knot marks as GL points).
// Window projections for picking come from CViewProjection::OfView
// (the geometry layer's view hooks).
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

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
};

void SetCurveViewHooks(const CurveViewHooks& hooks);

bool CurveIsLinePass();
bool CurveShowKnots(const CView3d* view);
double CurvePixelSize(const CView3d* view);
double CurveMergeDistance(const CView3d* view);
void CurveDrawPoint(const CView3d* view, const CPoint3d& p, COLORREF colour, float size);
CPoint3d CurveCursorPoint(const CView3d* view);

// The colour of knot marks and inner vertices.
constexpr COLORREF kKnotColor = 0x68CCCA;
