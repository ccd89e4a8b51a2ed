// The document's views as the shell makes them: the 3D view (OpenGL) of
// the "Modell" tab and the 2D drawing views of the drawing tabs. These are
// the shell's own simple views until the view work replaces them: the 3D
// view clears to its background colour and draws the coordinate axes.
#pragma once

#include "platform/frame.h"

class CView3d : public CGLView {
    DECLARE_DYNCREATE(CView3d)
public:
    CView3d();
    void OnInitGL() override;
    void OnResizeGL(int cx, int cy) override;
    void OnDrawGL() override;
    void OnDraw(CDC* dc) override;
    void OnActivateView(bool activate) override;
    void OnMouseMove(UINT flags, CPoint p) override;
    void OnContextMenu(CPoint screen) override;
    // Called by the frame when its child window is (de)activated.
    void OnFrameActivate(bool activate) { m_bFrameActive = activate; }
    void LeavePlaneMode() {}
    void ResetView() {}
    void ResetCamera() {}
    bool m_bFrameActive = false;

private:
    int m_cx = 1, m_cy = 1;
};

class CView2d : public CView {
    DECLARE_DYNCREATE(CView2d)
public:
    void OnDraw(CDC* dc) override;
};
