// OpenGL drawing of point lists (fixed-function GL 1.x). The geometry of the
// engine lives elsewhere, so nothing but these calls needs a GL context.
#include "curves/pointlist/line.h"

#include <GL/gl.h>

namespace {

void ColorFromRef(COLORREF c) { glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

void CLinePoints::DrawStrip(double mergeDistance) const
{
    if (m_n <= 0) return;
    glBegin(GL_LINE_STRIP);
    if (!(mergeDistance > 0) || m_n < 3) {
        for (int i = 0; i < m_n; ++i) glVertex3d(m_Points[i].x, m_Points[i].y, m_Points[i].z);
    } else {
        const double limit = mergeDistance * mergeDistance;
        const CPoint3d* last = &m_Points[0];
        glVertex3d(last->x, last->y, last->z);
        for (int i = 1; i + 1 < m_n; ++i) {
            const CPoint3d& p = m_Points[i];
            const double dx = p.x - last->x, dy = p.y - last->y, dz = p.z - last->z;
            if (dx * dx + dy * dy + dz * dz < limit) continue;
            glVertex3d(p.x, p.y, p.z);
            last = &p;
        }
        const CPoint3d& end = m_Points[m_n - 1];
        glVertex3d(end.x, end.y, end.z);
    }
    glEnd();
}

void CLine::Draw3D(CView3d*)
{
    if (m_n <= 0) return;
    ColorFromRef(m_Color);
    glDisable(GL_LIGHTING);
    DrawStrip();
    glEnable(GL_LIGHTING);
}

void CLine::DrawFilled(COLORREF colour)
{
    // Fewer than 3 points enclose nothing. Drawing runs every frame, so it
    // skips the fill quietly; an explicit Triangulate still reports it.
    if (m_n < 3) return;
    if (!m_TriangleValid || m_TriangleCount != m_n) {
        if (Triangulate()) return;
    }
    ColorFromRef(colour);
    glDisable(GL_LIGHTING);
    for (int t = 0; t < m_n - 2; ++t) {
        const int* tri = m_Triangles + 3 * t;
        glBegin(GL_POLYGON);
        for (int k = 0; k < 4; ++k) {
            const CPoint3d& p = m_Points[tri[k % 3]];
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
    }
    glEnable(GL_LIGHTING);
}
