// What surface figures need of the 3D view while drawing, installed by the
// view code at start-up so that the model stays free of windows.
#pragma once

class CView3d;

struct SurfaceViewHooks {
    // True in the document's line pass (the second of each frame).
    bool (*isLinePass)() = nullptr;
    // The view's own render mode (0 wire, 1 shaded, ...).
    int (*viewRenderMode)(const CView3d* view) = nullptr;
};

void SetSurfaceViewHooks(const SurfaceViewHooks& hooks);
const SurfaceViewHooks& GetSurfaceViewHooks();
// Whether this is the line pass; true when no view says otherwise.
bool SurfaceIsLinePass();
int SurfaceViewRenderMode(const CView3d* view);
