// Input overlays drawn over the last finished frame without rendering the
// scene again: every full frame is copied into a texture, and an
// overlay-only repaint puts that picture back with one textured quad and
// draws the rubber line or rubber rectangle inverted over it (logic op
// INVERT: what a NOT pen does on a window), so "erase the old figure, draw
// the new one" becomes "restore the frame, draw the new one".
//
// Everything here needs a current context whose viewport is the client
// area; positions are client pixels counted from the top-left corner.
#pragma once

#include <vector>

namespace view3d {

struct COverlayPoint {
    int x = 0, y = 0;
};

// One polyline drawn inverted; closed ones return to their first point.
// Shared vertices are drawn once, so corners are not inverted twice.
struct COverlayPath {
    std::vector<COverlayPoint> points;
    bool closed = false;
};

// The frame buffer (client size, RGB unsigned bytes) copied into a new
// texture with nearest filtering and repeat wrapping; the old texture (when
// not 0) is deleted first. Returns the new name, 0 when the size is empty.
unsigned CopyFrameToTexture(unsigned oldTexture, int width, int height);
// The copied frame back on the whole client area: one textured quad,
// depth test, lighting and blending off; GL state and matrices are restored.
void RestoreFrameFromTexture(unsigned texture, int width, int height);
// The paths inverted over the frame; GL state and matrices are restored.
void DrawInvertedPaths(const std::vector<COverlayPath>& paths, int width, int height);
// The outline of the rectangle with corners (x0, y0) and (x1, y1).
COverlayPath RectanglePath(int x0, int y0, int x1, int y1);
// Deletes the texture (when not 0) and sets the name to 0.
void DeleteFrameTexture(unsigned& texture);

}  // namespace view3d
