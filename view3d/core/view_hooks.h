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
    // Figures compare what this answers with the cursor's view point
    // (CView3dPicker::GetCursorViewPoint): window pixels in perspective, the
    // point in the view's axes in parallel projection, where picks measure
    // in world units.
    h.project = [](const CView3d* v, const CPoint3d& p, CPoint3d& out) {
        if (!v) return;
        auto* picker = static_cast<const CView3dPicker*>(static_cast<const View*>(v));
        if (picker->m_Perspective) {
            picker->Project(p, out);
            return;
        }
        const double* m = picker->m_ViewMatrix;
        out = CPoint3d(m[0] * p.x + m[4] * p.y + m[8] * p.z, m[1] * p.x + m[5] * p.y + m[9] * p.z,
                       m[2] * p.x + m[6] * p.y + m[10] * p.z);
    };
    h.viewMatrix = [](const CView3d* v) -> const double* {
        return v ? static_cast<const CView3dPicker*>(static_cast<const View*>(v))->m_ViewMatrix : nullptr;
    };
    SetViewProjectionHooks(h);
}
