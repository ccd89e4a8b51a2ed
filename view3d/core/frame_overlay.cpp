/*
 * Saves a finished frame in a texture, puts it back as one quad and draws lines inverted over it.
 * RestoreFrameFromTexture and DrawInvertedPaths both work inside a PixelSpace, which swaps in a
 * pixel-sized projection for its lifetime. An overlay repaint restores the frame first and then
 * inverts the new paths, because inversion works on whatever colours are already there. A GL
 * context must be current for everything except RectanglePath, which only builds data.
 */
#include "view3d/core/frame_overlay.h"

#include <GL/gl.h>

namespace view3d {

namespace {

// Pixel-exact 2D drawing: one unit is one pixel, (0, 0) the bottom-left
// corner; the caller's matrices and state come back on destruction.
class PixelSpace {
public:
    // Width and height must be above zero, since glOrtho rejects an empty range; both users return
    // early before they construct one.
    PixelSpace(int width, int height)
    {
        glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT | GL_CURRENT_BIT |
                     GL_DEPTH_BUFFER_BIT | GL_VIEWPORT_BIT | GL_STENCIL_BUFFER_BIT | GL_POINT_BIT);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LINE_STIPPLE);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_FOG);
        glDepthMask(GL_FALSE);
    }
    ~PixelSpace()
    {
        // Undone in reverse order, with both matrices popped before the attributes. The modelview
        // matrix is left as the current one.
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
    }
    PixelSpace(const PixelSpace&) = delete;
    PixelSpace& operator=(const PixelSpace&) = delete;
};

}  // namespace

unsigned CopyFrameToTexture(unsigned oldTexture, int width, int height)
{
    // The old name goes even when the new size is empty, so the caller must replace its stored
    // name with the result, including a 0.
    if (oldTexture) {
        GLuint old = oldTexture;
        glDeleteTextures(1, &old);
    }
    if (width <= 0 || height <= 0) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    // Saves the caller's texture binding, which the bind below replaces.
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    glPopAttrib();
    return name;
}

void RestoreFrameFromTexture(unsigned texture, int width, int height)
{
    if (!texture || width <= 0 || height <= 0) return;
    PixelSpace space(width, height);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor3f(1.0f, 1.0f, 1.0f);
    // The texture has one texel per pixel, so the quad reproduces the frame exactly only at the
    // width and height it was copied with.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(0, 0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(width, 0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(width, height);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(0, height);
    glEnd();
}

void DrawInvertedPaths(const std::vector<COverlayPath>& paths, int width, int height)
{
    if (paths.empty() || width <= 0 || height <= 0) return;
    PixelSpace space(width, height);
    glLineWidth(1.0f);
    // Every pixel is inverted once, however often the lines cross it (a
    // rasteriser may draw a shared vertex for both its segments): the first
    // write marks the stencil, later ones fail the test.
    glClearStencil(0);
    // Cleared once per call and not per path, so a pixel where two paths cross is inverted once as
    // well.
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_INVERT);
    // With height 100, client point (10, 0) lands on (10.5, 99.5), the centre of a pixel in the
    // top row.
    for (const COverlayPath& path : paths) {
        if (path.points.size() < 2) continue;
        glBegin(path.closed ? GL_LINE_LOOP : GL_LINE_STRIP);
        // Pixel centres, the client's y turned upward.
        for (const COverlayPoint& p : path.points) glVertex2d(p.x + 0.5, height - p.y - 0.5);
        glEnd();
        // Line rules leave out some segment ends; the vertices themselves
        // always belong to the figure.
        glPointSize(1.0f);
        glBegin(GL_POINTS);
        for (const COverlayPoint& p : path.points) glVertex2d(p.x + 0.5, height - p.y - 0.5);
        glEnd();
    }
    glDisable(GL_COLOR_LOGIC_OP);
}

COverlayPath RectanglePath(int x0, int y0, int x1, int y1)
{
    COverlayPath path;
    // The corners run round the outline, and the closing segment supplies the fourth side.
    path.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    path.closed = true;
    return path;
}

void DeleteFrameTexture(unsigned& texture)
{
    if (!texture) return;
    GLuint name = texture;
    glDeleteTextures(1, &name);
    texture = 0;
}

}  // namespace view3d
