/*
 * Draws a document into the current OpenGL context, for a window or for an off-screen picture.
 * RenderDocumentFrame clears, then either hands the frame to RenderHiddenLines or sets projection
 * and lights and lets DrawDocument3D draw the figures in a face pass and a line pass. The curve
 * and surface code learns about the pass and the camera through the hooks that InstallRenderHooks
 * fills, so it has to run before the first frame. Those hooks read g_TransparentPass and find the
 * camera through g_Resolve, some with g_FrameCamera as the fallback for frames without a window.
 */
#include "view3d/core/render.h"

#include "curves/figures/curveview.h"
#include "document/figure.h"
#include "document/lightsrc.h"
#include "document/part.h"
#include "document/vexodoc.h"
#include "surfaces/surfview.h"
#include "view3d/core/back_image.h"
#include "view3d/core/glcolor.h"
#include "view3d/core/light_gl.h"
#include "view3d/core/offscreen_gl.h"
#include "view3d/core/picker.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Despite the name this selects the pass: 1 while lines are drawn, 0 while faces are drawn and
// between frames. The hooks' isLinePass compares it with 1.
int g_TransparentPass = 0;

namespace {

// The dash of hidden edges in the hidden-line mode 11.
constexpr GLint kHiddenStippleFactor = 2;
constexpr GLushort kHiddenStipple = 0x0F0F;

void CollectPart(CPart* part, std::vector<CFigure*>& out)
{
    if (!part) return;
    for (INT_PTR i = 0; i < part->m_Figures.GetSize(); ++i) out.push_back(part->FigureAt(i));
    for (INT_PTR k = 0; k < part->m_SubParts.GetSize(); ++k) CollectPart(part->SubPartAt(k), out);
}

// Visible figures in the document's global order: its own list, then parts.
// While a sketch is edited it is the only one: the rest of the scene would
// hide the sketch the user works on.
void VisibleFigures(CVexoDoc* doc, std::vector<CFigure*>& out)
{
    out.clear();
    if (CFigure* sketch = doc->GetActiveSketch()) {
        out.push_back(sketch);
        return;
    }
    out.reserve(static_cast<size_t>(doc->m_Figures.GetSize()));
    std::vector<CFigure*> all;
    for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) all.push_back(doc->FigureAt(i));
    for (INT_PTR k = 0; k < doc->m_Parts.GetSize(); ++k) CollectPart(doc->PartAt(k), all);
    for (CFigure* f : all)
        if (f && !f->IsHidden()) out.push_back(f);
}

CView3dPicker* (*g_Resolve)(const CView3d*) = nullptr;
bool (*g_ShowKnots)(const CView3d*) = nullptr;
void (*g_DrawPoint)(const CView3d*, const CPoint3d&, COLORREF, float) = nullptr;
// The camera of the frame being rendered, for figures drawn without a
// window view (offscreen frames).
const CView3dPicker* g_FrameCamera = nullptr;

void DrawLightMarkerInView(CLightSrc& light, CView3d* handle)
{
    // Markers are drawn with the lines, after the faces.
    if (g_TransparentPass != 1) return;
    if (const CView3dPicker* camera = CameraOfHandle(handle)) DrawLightMarker(light, *camera);
}

}  // namespace

const CView3dPicker* CameraOfHandle(const CView3d* handle)
{
    // g_FrameCamera is what remains for a null or unresolved handle, so null comes back only when
    // no frame camera is set either.
    const CView3dPicker* camera = g_Resolve && handle ? g_Resolve(handle) : nullptr;
    return camera ? camera : g_FrameCamera;
}

void DrawDocument3D(CVexoDoc* doc, CView3d* handle)
{
    if (!doc) return;
    g_TransparentPass = 1;
    // The world coordinate-system figure, while the document shows it.
    if (doc->m_ShowLocalCS == 1) doc->m_WorldCS->Draw3D(handle);
    std::vector<CFigure*> figures;
    VisibleFigures(doc, figures);
    for (CFigure* f : figures)
        if (f->m_Type == FIG_TYPE_DIB) f->Draw3D(handle);
    // Faces of all figures go before the lines of any of them; with GL_LEQUAL a line at the same
    // depth as a face drawn earlier still shows. Each figure that is not a DIB therefore gets
    // Draw3D twice and can tell the passes apart by g_TransparentPass.
    for (int pass : {0, 1}) {
        g_TransparentPass = pass;
        for (CFigure* f : figures)
            if (f->m_Type != FIG_TYPE_DIB) f->Draw3D(handle);
    }
    g_TransparentPass = 0;
    // Grips last, over the scene.
    if (!doc->m_Grips.empty()) doc->DrawGrips(g_Resolve ? g_Resolve(handle) : nullptr);
}

int SetupDocumentLights(CVexoDoc* doc)
{
    glEnable(GL_LIGHTING);
    GLint maxLights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    // GL keeps light state between frames, so a light that has since been switched off would go on
    // shining without this.
    for (GLint i = 0; i < maxLights; ++i) glDisable(GL_LIGHT0 + i);
    if (!doc) return 0;
    CArray<CFigure*> sources;
    doc->GetLightSources(sources);
    std::vector<CLightSrc*> shining;
    // Sources that are off take no slot: on, off, on uses lights 0 and 1. Sources beyond the GL
    // limit are left out.
    for (INT_PTR i = 0; i < sources.GetSize() && static_cast<GLint>(shining.size()) < maxLights; ++i)
        if (auto* light = dynamic_cast<CLightSrc*>(sources[i]); light && light->IsOn()) shining.push_back(light);
    const SLightShares shares = SharedLightFactors(shining.data(), shining.size());
    int used = 0;
    for (CLightSrc* light : shining) light->SetupGL(used++, &shares);
    return used;
}

void SetupEyeLight()
{
    // Directional, from above-right of the eye, set in eye coordinates so it
    // follows the camera.
    const GLfloat direction[4] = {0.3f, 0.4f, 1.0f, 0.0f};
    const GLfloat white[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // glLightfv transforms the position by the current modelview matrix, so the identity keeps the
    // direction in eye space; w = 0 makes it directional.
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glPopMatrix();
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    // Light 0 may still hold the attenuation and cone of an earlier use, so both are reset; a
    // cutoff of 180 means no cone.
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
    glEnable(GL_LIGHT0);
}

void RenderHiddenLines(CView3dPicker& camera, CView3d* handle, CVexoDoc* doc)
{
    double zNear = -20000, zFar = 200000;
    camera.GetDepthRange(zNear, zFar);
    camera.SetProjection(zNear, zFar);
    glDisable(GL_LIGHTING);
    std::vector<CFigure*> figures;
    VisibleFigures(doc, figures);
    // Faces a little behind their own edges, so that the edges of visible
    // faces pass the less-or-equal test.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glDisable(GL_LINE_STIPPLE);
    // Faces write depth but no colour: they become invisible covers against which the edges are
    // tested.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    for (CFigure* f : figures) f->Draw3DDepth(handle);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    g_TransparentPass = 1;
    for (CFigure* f : figures) f->Draw3DEdges(handle);
    if (camera.m_RenderMode == 11) {
        // Hidden edges dashed: only what lies behind the faces passes.
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(kHiddenStippleFactor, kHiddenStipple);
        // Now an edge passes where its depth is beyond the stored one, thus behind a face. Over
        // empty background nothing passes, as the cleared depth 1.0 is already the farthest.
        glDepthFunc(GL_GREATER);
        for (CFigure* f : figures) f->Draw3DEdges(handle);
        glDisable(GL_LINE_STIPPLE);
    }
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_POLYGON_OFFSET_FILL);
    g_TransparentPass = 0;
    glEnable(GL_LIGHTING);
}

void RenderDocumentFrame(CView3dPicker& camera, CView3d* handle, CVexoDoc* doc, const CRenderOptions& options)
{
    if (!doc) return;
    camera.UpdateFrameScale();
    if (options.axisFollowsView) {
        const double len = (camera.m_ViewBox[1] - camera.m_ViewBox[0]) / 2;
        doc->m_WorldCS.Axes().SetAxisLength(len);
    }
    glClearColor(camera.m_Background[0] / 255.0f, camera.m_Background[1] / 255.0f, camera.m_Background[2] / 255.0f,
                 static_cast<GLfloat>(camera.m_Background[3]));
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The refresh request is used up here. The figure test runs when the view was also turned and
    // the mode is 0, while the turned flag is cleared in either case.
    if (camera.m_RefreshFigures) {
        camera.m_RefreshFigures = 0;
        if (camera.m_ViewTurned && camera.m_RenderMode == 0) doc->AnyFigureTest(handle);
        camera.m_ViewTurned = 0;
    }
    // These modes end here, without background, lights, temporaries or overlay.
    if (camera.m_RenderMode == 10 || camera.m_RenderMode == 11) {
        RenderHiddenLines(camera, handle, doc);
        return;
    }
    double zNear = -20000, zFar = 200000;
    camera.GetDepthRange(zNear, zFar);
    if (options.background) options.background->Draw();
    camera.SetProjection(zNear, zFar);
    // After the projection, so that the lights' positions are taken in
    // world coordinates through this frame's view matrix.
    if (SetupDocumentLights(doc) == 0) SetupEyeLight();
    if (options.drawTemporaries) options.drawTemporaries(handle);
    g_FrameCamera = &camera;
    DrawDocument3D(doc, handle);
    if (options.drawOverlay) options.drawOverlay(handle);
    // Cleared because the camera can be a local, as in RenderDocumentToDib, and the pointer would
    // outlive it.
    g_FrameCamera = nullptr;
}

void InstallRenderHooks(CView3dPicker* (*resolve)(const CView3d*), bool (*showKnots)(const CView3d*),
                        void (*drawPoint)(const CView3d*, const CPoint3d&, COLORREF, float))
{
    g_DrawPoint = drawPoint;
    // The hook lambdas capture nothing and read these globals when called, so a second call with
    // other pointers takes effect for them too.
    g_Resolve = resolve;
    g_ShowKnots = showKnots;
    CLightSrcHooks lightHooks = GetLightSrcHooks();
    lightHooks.drawMarker = &DrawLightMarkerInView;
    SetLightSrcHooks(lightHooks);
    // Shown lights now have a marker, so they count in the scene's extent.
    g_bLightMarkersDrawn = true;
    CurveViewHooks hooks;
    hooks.isLinePass = [] { return g_TransparentPass == 1; };
    hooks.showKnots = [](const CView3d* v) { return g_ShowKnots && g_ShowKnots(v); };
    hooks.pixelSize = [](const CView3d* v) -> double {
        CView3dPicker* p = g_Resolve ? g_Resolve(v) : nullptr;
        return p ? p->m_PixelSize : 1.0;
    };
    hooks.mergeDistance = [](const CView3d* v) -> double {
        // Half a pixel in parallel projection, where one pixel has the same
        // model length everywhere; perspective draws every vertex.
        CView3dPicker* p = g_Resolve ? g_Resolve(v) : nullptr;
        if (!p || p->m_Perspective || p->m_Width <= 0) return 0.0;
        // A rectangle 200 wide on 400 pixels gives 0.5 * 200 / 400 = 0.25 model units.
        return 0.5 * (p->m_ViewBox[1] - p->m_ViewBox[0]) / p->m_Width;
    };
    hooks.cursorPoint = [](const CView3d* v) {
        CView3dPicker* p = g_Resolve ? g_Resolve(v) : nullptr;
        return p ? CPoint3d(p->m_LastMouse[0], p->m_LastMouse[1], 0) : CPoint3d();
    };
    hooks.cursorViewPoint = [](const CView3d* v) {
        CView3dPicker* p = g_Resolve ? g_Resolve(v) : nullptr;
        if (!p) return CPoint3d();
        // The raw pixel is the form GetPickRay expects in perspective.
        if (p->m_Perspective) return CPoint3d(p->m_LastMouse[0], p->m_LastMouse[1], 0);
        return p->ScreenToViewPoint(p->m_LastMouse[0], p->m_LastMouse[1]);
    };
    hooks.cursorWorldPoint = [](const CView3d* v) {
        CView3dPicker* p = g_Resolve ? g_Resolve(v) : nullptr;
        return p ? p->ClientToWorld(p->m_LastMouse[0], p->m_LastMouse[1]) : CPoint3d();
    };
    if (g_DrawPoint) hooks.drawPoint = g_DrawPoint;
    SetCurveViewHooks(hooks);
    SurfaceViewHooks surfaceHooks;
    surfaceHooks.isLinePass = [] { return g_TransparentPass == 1; };
    surfaceHooks.viewRenderMode = [](const CView3d* v) -> int {
        // CameraOfHandle, unlike g_Resolve alone, can also serve off-screen frames, whose handle
        // is null.
        const CView3dPicker* p = CameraOfHandle(v);
        return p ? p->m_RenderMode : 0;
    };
    surfaceHooks.pickRay = [](const CView3d* v, const CPoint3d& cursor, CPoint3d& p0, CPoint3d& p1) {
        const CView3dPicker* p = CameraOfHandle(v);
        if (!p) return false;
        p->GetPickRay(cursor, p0, p1);
        return true;
    };
    SetSurfaceViewHooks(surfaceHooks);
}

bool RenderDocumentToDib(const CView3dPicker& camera, CVexoDoc* doc, int width, int height, std::vector<BYTE>& pixels)
{
    if (!doc || width <= 0 || height <= 0 || !COffscreenGL::IsAvailable()) return false;
    COffscreenGL gl;
    if (!gl.Create(width, height)) return false;
    // The picture keeps the camera's view of the scene at the new size.
    CView3dPicker shot(camera);
    shot.SetClientSize(width, height);
    shot.KeepProportions();
    glViewport(0, 0, width, height);
    RenderDocumentFrame(shot, nullptr, doc);
    glFinish();
    std::vector<BYTE> rgba = gl.ReadPixels();
    if (rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    // Rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes and is rounded to 16,
    // the extra byte staying 0.
    const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    pixels.assign(row * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Both buffers start with the bottom row, so y needs no flip; red and blue swap places
            // and alpha is dropped.
            const BYTE* in = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            BYTE* out = &pixels[row * y + static_cast<size_t>(x) * 3];
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    return true;
}

void DrawFlashMarks(const std::vector<CFlashMark>& marks)
{
    if (marks.empty()) return;
    // With lighting, depth test and texture off the marks show in their plain colour over the
    // scene; the pushed state brings the former settings back at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    for (const CFlashMark& m : marks) {
        glColor3ub(GetRValue(m.colour), GetGValue(m.colour), GetBValue(m.colour));
        if (m.pointSize > 0) glPointSize(m.pointSize);
        glBegin(m.pointSize > 0 ? GL_POINTS : GL_LINE_STRIP);
        for (const CPoint3d& p : m.points) glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    glPointSize(1.0f);
    glPopAttrib();
}

CFlashMark FlashCircleMark(const CPoint3d& centre, double radius, const CPoint3d& X, const CPoint3d& Y)
{
    CFlashMark mark;
    // Written as a negation so that a NaN radius is refused too; the mark then goes back without
    // points added.
    if (!(radius > 0) || !std::isfinite(radius)) return mark;
    constexpr int kSteps = 72;
    // The step is 5 degrees, and the 73rd point repeats the first to close the strip. X and Y are
    // taken as perpendicular unit vectors: i = 18 is 90 degrees and gives centre + Y * radius.
    for (int i = 0; i <= kSteps; ++i) {
        const double t = 2 * 3.14159265358979323846 * i / kSteps;
        mark.points.push_back(centre + X * (radius * std::cos(t)) + Y * (radius * std::sin(t)));
    }
    return mark;
}
