// What surface figures need of the 3D view while drawing, installed by the
// view code at start-up so that the model stays free of windows.
#pragma once

class CView3d;
class CPoint3d;

struct SurfaceViewHooks {
    // True in the document's line pass (the second of each frame).
    bool (*isLinePass)() = nullptr;
    // The view's own render mode (0 wire, 1 shaded, ...).
    int (*viewRenderMode)(const CView3d* view) = nullptr;
    // The pick line through a cursor point given as the view's projection
    // hook gives points (pixels in perspective, view axes in parallel
    // projection): p0 on the near side, p1 farther along the sight line.
    bool (*pickRay)(const CView3d* view, const CPoint3d& cursor, CPoint3d& p0, CPoint3d& p1) = nullptr;
};

void SetSurfaceViewHooks(const SurfaceViewHooks& hooks);
const SurfaceViewHooks& GetSurfaceViewHooks();
// Whether this is the line pass; true when no view says otherwise.
bool SurfaceIsLinePass();
int SurfaceViewRenderMode(const CView3d* view);
// The pick line through the cursor; false without a view that gives one.
bool SurfacePickRay(const CView3d* view, const CPoint3d& cursor, CPoint3d& p0, CPoint3d& p1);
