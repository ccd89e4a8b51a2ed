/*
 * Draws the coordinate axes in the 3D view, through OpenGL or with plain pen lines, and clears the
 * 2D view to white. OnResizeGL only stores the size; OnDrawGL sets viewport, projection and camera
 * from it on each paint.
 */
#include "app/Views.h"

#include "app/MainFrm.h"
#include "app/resource.h"

#include <GL/gl.h>
#include <GL/glu.h>

IMPLEMENT_DYNCREATE(CView3d, CGLView)
IMPLEMENT_DYNCREATE(CView2d, CView)

CView3d::CView3d() { m_BackColor = RGB(255, 255, 255); }

void CView3d::OnInitGL()
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LINE_SMOOTH);
}

void CView3d::OnResizeGL(int cx, int cy)
{
    // Kept at 1 or more because OnDrawGL divides by m_cy, and a window can shrink to height 0.
    m_cx = cx > 0 ? cx : 1;
    m_cy = cy > 0 ? cy : 1;
}

void CView3d::OnDrawGL()
{
    glViewport(0, 0, m_cx, m_cy);
    glClearColor(GetRValue(m_BackColor) / 255.0f, GetGValue(m_BackColor) / 255.0f, GetBValue(m_BackColor) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The cast keeps the ratio fractional: 800 by 600 gives 1.333, where integer division would
    // give 1. The origin, about 730 units from the eye, lies well inside the depth range.
    gluPerspective(30.0, static_cast<double>(m_cx) / m_cy, 1.0, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // An isometric look at the origin.
    gluLookAt(400.0, -500.0, 350.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glColor3f(0.85f, 0.1f, 0.1f);
    glVertex3d(0, 0, 0);
    glVertex3d(100, 0, 0);
    glColor3f(0.1f, 0.6f, 0.1f);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 100, 0);
    glColor3f(0.1f, 0.2f, 0.85f);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, 100);
    glEnd();
    glLineWidth(1.0f);
}

void CView3d::OnDraw(CDC* dc)
{
    // Without GL (offscreen platforms) the view still shows its background
    // and the axes in a plain projection.
    CRect r = GetClientRect();
    dc->FillSolidRect(r, m_BackColor);
    CPoint o(r.Width() / 2, r.Height() / 2);
    // Pixel offsets from the window's centre. Since y grows downwards, dy = -90 points up. The
    // colours match the GL axes: 0.85 * 255 is about 217.
    struct Axis { int dx, dy; COLORREF c; } axes[] = {{80, 30, RGB(217, 26, 26)}, {60, -35, RGB(26, 153, 26)}, {0, -90, RGB(26, 51, 217)}};
    for (const auto& a : axes) {
        dc->SelectPen(CPen(PS_SOLID, 2, a.c));
        dc->MoveTo(o.x, o.y);
        dc->LineTo(o.x + a.dx, o.y + a.dy);
    }
}

void CView3d::OnActivateView(bool) {}

void CView3d::OnMouseMove(UINT, CPoint p)
{
    // Until the camera is in place the cursor shows its window position.
    if (CMainFrame* f = GetMainFrame()) f->ShowCursorPos(p.x, p.y, 0.0);
}

void CView3d::OnContextMenu(CPoint screen)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_VIEW3D_CONTEXT)) return;
    if (CMenu* sub = menu.GetSubMenu(0)) TrackPopupMenu(*sub, screen);
}

void CView2d::OnDraw(CDC* dc)
{
    CRect r = GetClientRect();
    dc->FillSolidRect(r, RGB(255, 255, 255));
}
