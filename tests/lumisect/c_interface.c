/* The public header compiled as C: the interface must stay usable from C. */
#include "lumisect/lumisect.h"

#include <stddef.h>

static int Continue(void* user)
{
    (void)user;
    return 1;
}

/* Builds, compiles and renders one lit triangle; returns the centre pixel. */
unsigned LumisectRenderFromC(void)
{
    RtContext* ctx = rtCreateContext();
    RtFace* face;
    RtTriangle* tri;
    RtLight* light;
    unsigned pixel = 0xFFFFFFFFu;
    if (!ctx) return pixel;
    face = rtFaces(ctx, 1);
    rtFaceColor(face, 1.0f, 0.5f, 0.25f, RT_AMBIENT);
    rtFaceColor(face, 1.0f, 1.0f, 1.0f, RT_FILTER);
    tri = rtTriangles(face, 1);
    rtPoint(rtVertex(tri, 0), -3.0f, -3.0f, 0.0f);
    rtPoint(rtVertex(tri, 1), 3.0f, -3.0f, 0.0f);
    rtPoint(rtVertex(tri, 2), 0.0f, 3.0f, 0.0f);
    rtuCalcNormals(tri, 1);
    light = rtLight(ctx);
    rtLightType(light, RT_POINT);
    rtLightColor(light, 1.0f, 1.0f, 1.0f, RT_AMBIENT);
    rtViewport(ctx, 0, 0, 2, 2);
    if (rtCompile(ctx, Continue, NULL) && rtRender(ctx, Continue, NULL))
        pixel = rtPixelBuffer(ctx)->pixels[1 + 1 * 2];
    rtDeleteContext(ctx);
    return pixel;
}
