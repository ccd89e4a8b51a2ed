// Drawing the mesh with OpenGL 1.1 in the caller's current context: wire,
// coloured by normals, or lit with its material from a display list.
#include "surfaces/mesh.h"

#include "materials/material.h"
#include "surfaces/surfview.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Clamps to 0..255 before the cast, since converting an out-of-range double to a byte is
// undefined; the fraction is dropped, so 126.9 gives 126.
GLubyte Ramp(double v)
{
    const double c = std::fmax(0.0, std::fmin(255.0, v));
    return static_cast<GLubyte>(c);
}

// COLORREF keeps red in its low byte, so kMeshColor 0xAF8FB0 comes out as red 176, green 143, blue
// 175.
void GlColor(COLORREF c)
{
    glColor3ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>((c >> 8) & 0xFF),
               static_cast<GLubyte>((c >> 16) & 0xFF));
}

}  // namespace

void CMesh3D::Draw3D(CView3d* view)
{
    CMaterial* material = GetMaterial(0);
    if (!material || m_Faces.empty()) return;
    // Opaque meshes draw in the first pass, transparent ones in the second.
    if (material->IsTransparent() != SurfaceIsLinePass()) return;
    // A stored mode of 7 follows the view's mode; other values override it for this mesh.
    const int mode = m_RenderMode == 7 ? SurfaceViewRenderMode(view) : m_RenderMode;

    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glCullFace(GL_FRONT);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    switch (mode) {
    case 0:
    case 8: DrawWire(view); break;
    case 3:
        glDisable(GL_LIGHTING);
        DrawNormalColoured();
        glEnable(GL_LIGHTING);
        break;
    case 5: {
        glEnable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        material->Apply();
        // The texture matrix is global GL state: it is loaded just for this mesh and set back to
        // identity after the call, or later figures would inherit it.
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixd(m_TextureMatrix);
        glMatrixMode(GL_MODELVIEW);
        if (!m_ListBuilt || m_ListStale) BuildDisplayList();
        if (m_ListBuilt) glCallList(m_List);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        break;
    }
    default: break;
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
}

// Compiles geometry only. Material and texture matrix are applied outside the list, so changing
// them needs no rebuild, while changed vertices or faces need MarkStale.
void CMesh3D::BuildDisplayList()
{
    if (m_ListBuilt && m_List) glDeleteLists(m_List, 1);
    m_List = glGenLists(1);
    m_ListBuilt = 0;
    // glGenLists returns 0 on failure; m_ListBuilt is already 0, so Draw3D skips the call and
    // tries again at the next drawing.
    if (!m_List) return;
    glNewList(m_List, GL_COMPILE);
    for (const CFace3ds& f : m_Faces) {
        glBegin(GL_POLYGON);
        // Corners go out as a, c, b, the reverse of the stored winding, which matters because
        // Draw3D selects GL_FRONT as the side to cull.
        for (WORD k : {f.a, f.c, f.b}) {
            const CVertex3ds& v = m_Vertices[k];
            glTexCoord2f(v.s, v.t);
            glNormal3f(v.nx, v.ny, v.nz);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    glEndList();
    m_ListBuilt = 1;
    m_ListStale = 0;
}

void CMesh3D::DrawWire(CView3d* view)
{
    glDisable(GL_LIGHTING);
    GlColor(kMeshColor);
    for (const CFace3ds& f : m_Faces) {
        glBegin(GL_LINE_LOOP);
        for (WORD k : {f.a, f.b, f.c}) glVertex3f(m_Vertices[k].x, m_Vertices[k].y, m_Vertices[k].z);
        glEnd();
    }
    const MeshDrawHooks& hooks = GetMeshDrawHooks();
    if (hooks.drawNormals && hooks.drawNormals()) {
        // Half the marker size: in a view 260 units wide the marker is 20, so a unit normal is
        // drawn 10 long.
        const double len = hooks.markerSize ? hooks.markerSize(view) / 2 : 0.0;
        glBegin(GL_LINES);
        for (const CFace3ds& f : m_Faces)
            for (WORD k : {f.a, f.b, f.c}) {
                const CVertex3ds& v = m_Vertices[k];
                glVertex3f(v.x, v.y, v.z);
                glVertex3d(v.x + v.nx * len, v.y + v.ny * len, v.z + v.nz * len);
            }
        glEnd();
    }
    glEnable(GL_LIGHTING);
}

void CMesh3D::DrawNormalColoured()
{
    for (const CFace3ds& f : m_Faces) {
        glBegin(GL_POLYGON);
        for (WORD k : {f.a, f.b, f.c}) {
            const CVertex3ds& v = m_Vertices[k];
            // Maps each component from -1..1 to 0..254: -1 gives 0, 0 gives 127, 1 gives 254.
            glColor3ub(Ramp((v.nx + 1) * 127), Ramp((v.ny + 1) * 127), Ramp((v.nz + 1) * 127));
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
}
