/*
 * Sends the curve figures' questions about a view to function pointers held in file-wide hook
 * tables and supplies a fallback when a pointer is null. Each setter replaces its whole table, so
 * a pointer left out of a new table returns to its fallback. Most calls also skip the hook when
 * the view is null, so hooks behind that test can rely on having one.
 */
#include "curves/figures/curveview.h"

#include "curves/pointlist/lineenv.h"

#include <GL/gl.h>

namespace {
CurveViewHooks g_Hooks;
}

void SetCurveViewHooks(const CurveViewHooks& hooks) { g_Hooks = hooks; }

bool CurveIsLinePass() { return g_Hooks.isLinePass ? g_Hooks.isLinePass() : true; }

bool CurveShowKnots(const CView3d* view) { return view && g_Hooks.showKnots && g_Hooks.showKnots(view); }

double CurvePixelSize(const CView3d* view)
{
    const double size = (view && g_Hooks.pixelSize) ? g_Hooks.pixelSize(view) : 1.0;
    // Zero, negative and not-a-number sizes all fail this test and become 1.0, so callers can
    // derive a drawing tolerance from the result.
    return size > 0 ? size : 1.0;
}

double CurveMergeDistance(const CView3d* view)
{
    const double d = (view && g_Hooks.mergeDistance) ? g_Hooks.mergeDistance(view) : 0.0;
    return d > 0 ? d : 0.0;
}

void CurveDrawPoint(const CView3d* view, const CPoint3d& p, COLORREF colour, float size)
{
    if (g_Hooks.drawPoint) {
        g_Hooks.drawPoint(view, p, colour, size);
        return;
    }
    // The mark is drawn with plain GL calls, and the point size is set back to 1 afterwards; the
    // current colour stays changed.
    glPointSize(size);
    glColor3ub(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    glBegin(GL_POINTS);
    glVertex3d(p.x, p.y, p.z);
    glEnd();
    glPointSize(1.0f);
}

CPoint3d CurveCursorPoint(const CView3d* view)
{
    return (view && g_Hooks.cursorPoint) ? g_Hooks.cursorPoint(view) : CPoint3d();
}

CPoint3d CurveCursorViewPoint(const CView3d* view)
{
    // Without its own hook this falls back to the window position, which may itself fall back to
    // the origin.
    return (view && g_Hooks.cursorViewPoint) ? g_Hooks.cursorViewPoint(view) : CurveCursorPoint(view);
}

CPoint3d CurveCursorWorldPoint(const CView3d* view)
{
    return (view && g_Hooks.cursorWorldPoint) ? g_Hooks.cursorWorldPoint(view) : CPoint3d();
}

namespace {
CurveArrowFn g_Arrow = nullptr;
}  // namespace

void SetCurveArrowHook(CurveArrowFn fn) { g_Arrow = fn; }

int CurveAddArrow(CView3d* view, const CPoint3d& base, const CPoint3d& dir, COLORREF colour, bool shortArrow)
{
    // With no view or no arrow function, the result is 1.
    return (view && g_Arrow) ? g_Arrow(view, base, dir, colour, shortArrow) : 1;
}

namespace {
CurveView2dHooks g_Hooks2d;
}  // namespace

void SetCurveView2dHooks(const CurveView2dHooks& hooks) { g_Hooks2d = hooks; }

std::unique_ptr<CDrawDC> CurveOpenDC(CDC* dc) { return g_Hooks2d.openDC ? g_Hooks2d.openDC(dc) : nullptr; }

bool CurveDrawKnots2D(const CView2d* view) { return view && g_Hooks2d.drawKnots && g_Hooks2d.drawKnots(view); }

void CurveDrawKnot2D(CView2d* view, CDrawDC* dc, const CPoint3d& p, double x0, double y0, double k, double limit,
                     COLORREF colour, int shape)
{
    if (view && dc && g_Hooks2d.drawKnot) g_Hooks2d.drawKnot(view, dc, p, x0, y0, k, limit, colour, shape);
}
