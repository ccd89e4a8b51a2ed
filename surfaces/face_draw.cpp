// Drawing the cell face with OpenGL 1.1 in the caller's current context.
#include "surfaces/face.h"

#include "geometry/viewbridge.h"
#include "materials/material.h"
#include "surfaces/surfview.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// COLORREF keeps red in the lowest byte, then green, then blue: 0x000080FF gives red 255, green
// 128, blue 0.
void GlColor(COLORREF c)
{
    glColor3ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>((c >> 8) & 0xFF),
               static_cast<GLubyte>((c >> 16) & 0xFF));
}

// Clamps before the cast, since converting a double outside the byte's range is undefined. A NaN
// becomes 255, because fmin returns its other operand.
GLubyte Ramp(double v)
{
    const double c = std::fmax(0.0, std::fmin(255.0, v));
    return static_cast<GLubyte>(c);
}

// The normal goes first: glVertex3d emits the vertex with whatever normal is current at that
// moment.
void Vertex(const CQuadVertex& v)
{
    glNormal3d(v.D.x, v.D.y, v.D.z);
    glVertex3d(v.P.x, v.P.y, v.P.z);
}

void TexturedVertex(const CQuadVertex& v)
{
    // Texture coordinates count from 1 in the cells.
    glTexCoord2d(v.s - 1.0, v.t - 1.0);
    Vertex(v);
}

void Outline(const CQuadCell& c)
{
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 4; ++k) glVertex3d(c.GetVertex(k).P.x, c.GetVertex(k).P.y, c.GetVertex(k).P.z);
    glEnd();
}

// Whether the cell's mean normal, turned into the view's axes, points at
// the viewer (parallel projection looks down -Z).
bool FacesViewer(const CQuadCell& c, const CView3d* view)
{
    CPoint3d n;
    c.GetMeanNormal(n);
    const ViewProjectionHooks& h = GetViewProjectionHooks();
    const double* m = view && h.viewMatrix ? h.viewMatrix(view) : nullptr;
    // Elements 2, 6 and 10 are the third row of a matrix stored by columns, so this is the
    // normal's depth component in view axes. Without a view matrix the world z serves, as in a
    // plan seen from above.
    const double z = m ? m[2] * n.x + m[6] * n.y + m[10] * n.z : n.z;
    return z >= 0.01;
}

}  // namespace

// The caller runs this once per pass, and a face draws only in the pass that matches its material,
// wire modes included. The early returns leave the OpenGL state untouched; past them, texturing,
// alpha test and blending end up off whatever they were before.
void CFace::Draw(const CView3d* view, COLORREF colour, int mode)
{
    if (m_Cells.empty()) return;
    // The matrix may still be pending, because EditTextureMatrix keeps only the values when there
    // is no active document.
    if (!m_TexMatrixReady) ComputeTexMatrix();
    CMaterial* material = GetMaterial(0);
    if (!material) return;
    // Opaque faces draw in the first pass, transparent ones in the second.
    const bool transparentPass = SurfaceIsLinePass();
    if (material->IsTransparent() != transparentPass) return;
    if (mode == 7) mode = SurfaceViewRenderMode(view);

    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glCullFace(GL_FRONT);
    switch (mode) {
    case 0:
    case 8:
        glDisable(GL_LIGHTING);
        GlColor(colour);
        for (const CQuadCell& c : m_Cells) Outline(c);
        glEnable(GL_LIGHTING);
        break;
    case 1:
        material->ApplyColors();
        if (transparentPass) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
            glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
            // Far sides first, so that the near ones blend over them.
            for (int facing : {0, 1})
                for (const CQuadCell& c : m_Cells) {
                    // Each cell passes this test in exactly one of the two rounds, so none is
                    // blended twice. Cells facing the same way are not sorted by depth.
                    if (FacesViewer(c, view) != (facing == 1)) continue;
                    glBegin(GL_POLYGON);
                    for (int k = 0; k < 4; ++k) Vertex(c.GetVertex(k));
                    glEnd();
                }
        } else {
            glBegin(GL_QUADS);
            for (const CQuadCell& c : m_Cells)
                for (int k = 0; k < 4; ++k) Vertex(c.GetVertex(k));
            glEnd();
        }
        break;
    case 3:
    case 4:
        glDisable(GL_LIGHTING);
        for (const CQuadCell& c : m_Cells) {
            glBegin(GL_POLYGON);
            for (int k = 0; k < 4; ++k) {
                const CQuadVertex& v = c.GetVertex(k);
                // Maps a normal component from -1..1 to a byte: -1 gives 0, 0 gives 127, 1 gives
                // 254. Mode 4 runs the same scale backwards, so 1 gives 0.
                if (mode == 3) glColor3ub(Ramp((v.D.x + 1) * 127), Ramp((v.D.y + 1) * 127), Ramp((v.D.z + 1) * 127));
                else glColor3ub(Ramp((1 - v.D.x) * 127), Ramp((1 - v.D.y) * 127), Ramp((1 - v.D.z) * 127));
                glVertex3d(v.P.x, v.P.y, v.P.z);
            }
            glEnd();
        }
        glEnable(GL_LIGHTING);
        break;
    case 5: {
        glEnable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        material->Apply();
        // The cells' coordinates are column vectors to the placement matrix,
        // which is kept by rows; OpenGL takes its matrices by columns.
        GLdouble tex[16];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) tex[c * 4 + r] = m_TexMatrix.At(r, c);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixd(tex);
        glMatrixMode(GL_MODELVIEW);
        // The list holds only normals, texture coordinates and positions. Material and texture
        // matrix are set outside it, so changing them needs no recompiling, while moved vertices
        // do.
        if (!m_HasList || m_ListDirty) {
            if (!m_HasList) {
                m_List = glGenLists(1);
                // glGenLists returns 0 on failure; the face then draws nothing in this mode and
                // tries again at the next draw.
                m_HasList = m_List != 0;
            }
            if (m_HasList) {
                glNewList(m_List, GL_COMPILE);
                for (const CQuadCell& c : m_Cells) {
                    glBegin(GL_POLYGON);
                    for (int k = 0; k < 4; ++k) TexturedVertex(c.GetVertex(k));
                    glEnd();
                }
                glEndList();
                m_ListDirty = 0;
            }
        }
        if (m_HasList) glCallList(m_List);
        // The texture matrix outlives this call, so it is reset; otherwise the next textured
        // drawing, such as DrawWithMaterial, would inherit this face's placement.
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        break;
    }
    default:
        break;
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
}

// Sends the cells directly, without the display list or the face's texture placement: the texture
// matrix current in the context applies.
void CFace::DrawWithMaterial(CMaterial* material) const
{
    if (!material) return;
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    material->ApplyPreview();
    for (const CQuadCell& c : m_Cells) {
        glBegin(GL_POLYGON);
        for (int k = 0; k < 4; ++k) TexturedVertex(c.GetVertex(k));
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void CFace::DrawPolygons() const
{
    for (const CQuadCell& c : m_Cells) {
        glBegin(GL_POLYGON);
        for (int k = 0; k < 4; ++k) glVertex3d(c.GetVertex(k).P.x, c.GetVertex(k).P.y, c.GetVertex(k).P.z);
        glEnd();
    }
}

// Lighting is left on afterwards, even if it was off before the call.
void CFace::DrawEdges(COLORREF colour) const
{
    glDisable(GL_LIGHTING);
    GlColor(colour);
    for (const CQuadCell& c : m_Cells) Outline(c);
    glEnable(GL_LIGHTING);
}
