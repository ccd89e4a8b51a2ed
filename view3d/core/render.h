// One frame of a document in a 3D view, free of any window: the scene part
// of CView3d::RenderScene (scale, clear, lights, depth range, projection,
// temporaries hook, the document's passes). The window view calls it with
// its own context current; tests and thumbnails call it inside an
// offscreen context (COffscreenGL) with a bare camera.
//
// Figures receive the view as the opaque CView3d* handle; the camera is
// passed separately because the two are different sub-objects of the
// window view.
#pragma once

#include "geometry/point3d.h"
#include "platform/types.h"

#include <vector>

class CBackImage;
class CVexoDoc;
class CView3d;
class CView3dPicker;

// The drawing-pass switch: 1 while curves, points, texts and transparent
// materials draw, 0 while opaque faces draw.
extern int g_TransparentPass;

struct CRenderOptions {
    // "Length Axis Var" of the modelling page: axis lengths follow the view.
    bool axisFollowsView = false;
    // Called after the projection is set, before the document draws
    // (the window view's temporary figures).
    void (*drawTemporaries)(CView3d* handle) = nullptr;
    // Called once the document is drawn (what the view draws over it).
    void (*drawOverlay)(CView3d* handle) = nullptr;
    // The view's background image, drawn before the projection is set (not
    // in the hidden-line modes).
    CBackImage* background = nullptr;
};

// The document's own drawing: the coordinate-system figure, raster images
// in the line pass, every other visible figure in the face pass and again in
// the line pass. Leaves g_TransparentPass at 0.
void DrawDocument3D(CVexoDoc* doc, CView3d* handle);

// Lights: every GL light off, then the document's lights that are on get
// GL_LIGHT0, GL_LIGHT1, ... in document order up to the implementation's
// maximum. Returns how many were switched on.
int SetupDocumentLights(CVexoDoc* doc);
// A light from the viewer's eye, for frames in which no light of the
// document shines: lit modes would otherwise show only the faint ambient
// term, and a new document's lights are off until the user shows them.
void SetupEyeLight();

// The frame without swap: needs a current context whose viewport is the
// camera's client size. Does nothing for a null document.
void RenderDocumentFrame(CView3dPicker& camera, CView3d* handle, CVexoDoc* doc,
                         const CRenderOptions& options = CRenderOptions());

// Installs the curve drawing hooks (line pass from g_TransparentPass, pixel
// size and knots from the camera found by the resolver; point marks through
// the view's own drawing when given).
void InstallRenderHooks(CView3dPicker* (*resolve)(const CView3d*), bool (*showKnots)(const CView3d*),
                        void (*drawPoint)(const CView3d*, const CPoint3d&, COLORREF, float) = nullptr);

// The camera a figure draws for: the window view's, else the camera of the
// frame being rendered (offscreen frames); null outside a frame.
const CView3dPicker* CameraOfHandle(const CView3d* handle);

// Renders the document offscreen at the given size with the camera (its
// client size is set to the picture's; the camera itself is not changed)
// into a packed 24-bit bottom-up DIB body (rows padded to 4 bytes, blue,
// green, red). false when no offscreen context can be made.
bool RenderDocumentToDib(const CView3dPicker& camera, CVexoDoc* doc, int width, int height,
                         std::vector<BYTE>& pixels);

// A mark shown over one frame only (a flashed point, circle or segment):
// world points drawn unlit in their colour, as GL points of the given size
// or as a line strip.
struct CFlashMark {
    std::vector<CPoint3d> points;
    COLORREF colour = RGB(255, 255, 255);
    float pointSize = 0.0f;  // above 0: points; else a line strip
};
// Draws the marks with the current projection, over everything (depth
// test off); GL state is restored.
void DrawFlashMarks(const std::vector<CFlashMark>& marks);
// The circle of a flash in the plane of two unit axes (the view's X and Y).
CFlashMark FlashCircleMark(const CPoint3d& centre, double radius, const CPoint3d& X, const CPoint3d& Y);
