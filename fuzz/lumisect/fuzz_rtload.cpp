// Feeds arbitrary bytes to rtLoad; whatever loads is then compiled, rendered
// small, drawn as a wireframe and saved again, so hostile scenes reach the
// octree and the shading too.
#include "lumisect/lumisect.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

int Read(void* user, void* buffer, unsigned size)
{
    Source* s = static_cast<Source*>(user);
    size_t left = s->size - s->pos;
    size_t n = size < left ? size : left;
    if (n) std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

int Sink(void*, const void*, unsigned size) { return static_cast<int>(size); }
void Line(void*, int, int, int, int, unsigned) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RtContext* both = rtCreateContext();
    Source a{data, size, 0};
    rtLoad(both, Read, &a, RT_MODEL | RT_PIXBUF);
    rtSave(both, Sink, nullptr, RT_MODEL | RT_PIXBUF);
    rtDeleteContext(both);

    RtContext* ctx = rtCreateContext();
    Source b{data, size, 0};
    if (rtLoad(ctx, Read, &b, RT_MODEL) >= 0) {
        // Keep the work bounded whatever the file asks for.
        rtViewport(ctx, 0, 0, 3, 2);
        rtAntiAliasLevel(ctx, 1);
        rtNumPasses(ctx, 2);
        if (rtModelStats(ctx)->depth > 3) rtDepth(ctx, 3);
        if (rtModelStats(ctx)->shadowAntiAliasLevel > 2) rtShadowAntiAliasLevel(ctx, 2);
        if (rtCompile(ctx, nullptr, nullptr)) rtRender(ctx, nullptr, nullptr);
        rtRenderWire(ctx, Line, nullptr);
        rtSave(ctx, Sink, nullptr, RT_MODEL | RT_PIXBUF);
    }
    rtDeleteContext(ctx);
    return 0;
}
