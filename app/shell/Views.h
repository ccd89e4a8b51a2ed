// The document's views as the shell makes them: the 3D view (OpenGL) of
// the "Modell" tab and the 2D drawing views of the drawing tabs. The 2D
// view is still the shell's own plain view: it clears to white.
#pragma once

#include "platform/frame.h"
#include "view3d/window/View3d.h"

class CView2d : public CView {
    DECLARE_DYNCREATE(CView2d)
public:
    void OnDraw(CDC* dc) override;
};
