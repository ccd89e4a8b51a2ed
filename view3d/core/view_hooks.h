// Connects the geometry's view-projection hooks (geometry/viewbridge.h) to
// the 3D view: CPoint3d::ProjectToView and the view-axes turns then use the
// view's camera. CView3d calls InstallViewProjectionHooks<CView3d>() once at
// start-up; View must derive from CView3dPicker.
#pragma once

#include "geometry/viewbridge.h"
#include "view3d/core/picker.h"

template <class View>
void InstallViewProjectionHooks(bool (*isView3d)(const CView3d*) = nullptr)
{
    ViewProjectionHooks h;
    h.isView3d = isView3d;
    h.isPerspective = [](const CView3d* v) {
        return v && static_cast<const CView3dPicker*>(static_cast<const View*>(v))->m_Perspective != 0;
    };
    h.project = [](const CView3d* v, const CPoint3d& p, CPoint3d& out) {
        if (v) static_cast<const CView3dPicker*>(static_cast<const View*>(v))->Project(p, out);
    };
    h.viewMatrix = [](const CView3d* v) -> const double* {
        return v ? static_cast<const CView3dPicker*>(static_cast<const View*>(v))->m_ViewMatrix : nullptr;
    };
    SetViewProjectionHooks(h);
}
