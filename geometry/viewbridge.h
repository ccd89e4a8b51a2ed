// What the geometry needs of a 3D view, supplied by the view code at start-up
// so that geometry stays free of windows and OpenGL.
#pragma once

class CView3d;
class CPoint3d;

struct ViewProjectionHooks {
    // True when the window really is a 3D view.
    bool (*isView3d)(const CView3d* view) = nullptr;
    // True in perspective projection.
    bool (*isPerspective)(const CView3d* view) = nullptr;
    // Window position of a world point, y counted from the top of the window.
    void (*project)(const CView3d* view, const CPoint3d& p, CPoint3d& out) = nullptr;
    // The view's 16-double model-view matrix, column-major; the rotation
    // columns are elements 0-2, 4-6 and 8-10.
    const double* (*viewMatrix)(const CView3d* view) = nullptr;
};

void SetViewProjectionHooks(const ViewProjectionHooks& hooks);
const ViewProjectionHooks& GetViewProjectionHooks();
