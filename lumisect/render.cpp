// The progressive render loop and the wireframe preview.
#include "lumisect/internal.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace lumisect {

namespace {

// Samples (pixels times anti-aliasing samples) from which a render first
// moves the walk's arrays onto huge pages (Octree::SettleForLongRuns). The
// gain is on rays in all directions (reflections), a tenth each, while the
// move costs up to a few tenths of a second where the system is slow to
// give huge pages; a full-HD picture with 2 x 2 samples and up repays it.
constexpr uint64_t kLongRenderSamples = 8000000;

inline unsigned PackComponent(float c)
{
    if (c > 1.0f) return 255;
    if (c >= 0.0f) return static_cast<unsigned>(c * 255.0f);
    return 0;  // negative and NaN
}

// Window coordinates are truncated toward zero; values outside the int
// range (or not numbers at all) are pinned instead of overflowing.
inline int ToInt(float v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

// The primary ray of the sample at window position (sx, sy); false when
// the camera gives none there (the sample stays black).
bool SampleRay(const RtContext* c, double sx, double sy, Ray& ray)
{
    Vec3 nearP, farP;
    if (!Unproject(c->renderer.inverse, c->viewport, sx, sy, 0.0, nearP) ||
        !Unproject(c->renderer.inverse, c->viewport, sx, sy, 1.0, farP))
        return false;
    ray = Ray{nearP, Normalized(farP - nearP)};
    return true;
}

// The sample positions of the pixel at (wx, wy): n x n, row by row.
struct PixelSamples {
    unsigned n;
    double step, sx0, sy0;
    PixelSamples(unsigned level, double wx, double wy) : n(level), step(1.0 / level)
    {
        sx0 = wx - (0.5 - step / 2.0);
        sy0 = wy - (0.5 - step / 2.0);
    }
    double X(unsigned k) const { return sx0 + (k % n) * step; }
    double Y(unsigned k) const { return sy0 + (k / n) * step; }
};

// Primary rays found ahead of the pixels that use them, sixteen to a
// packet: rays that leave one camera side by side mostly meet the same
// cells, and the packet walk answers each of them as Nearest would.
struct PrimaryHits {
    struct Sample {
        Ray ray;
        Hit hit;
        bool ready = false;
    };
    std::vector<Sample> samples;  // pixel by pixel, sample by sample
    // For each sample, for each light, the first shadow query from its hit.
    std::vector<FoundAhead> shadows;
    unsigned lights = 0;
};

Vec3 PixelColour(RtContext* c, double wx, double wy, const PrimaryHits::Sample* ahead, const FoundAhead* shadows)
{
    const PixelSamples ps(Clamp(c->model.antiAliasLevel, 16), wx, wy);
    const unsigned n = ps.n;
    Vec3 sum{0, 0, 0};
    for (unsigned k = 0; k < n * n; ++k) {
        Ray ray;
        if (!SampleRay(c, ps.X(k), ps.Y(k), ray)) continue;  // a black sample
        // The hit found ahead serves when it was found for this very ray.
        const bool known = ahead && ahead[k].ready && std::memcmp(&ahead[k].ray, &ray, sizeof ray) == 0;
        sum = sum + Trace(c, ray, 1, known ? &ahead[k].hit : nullptr, known && shadows ? shadows + size_t(k) * c->lightCount : nullptr);
    }
    return sum * (1.0f / static_cast<float>(n * n));
}

// Finds the primary hits of the given pixels' samples, sixteen rays to a
// packet, into hits (sample k of pixel i at i * n * n + k); then, light by
// light, the first shadow query from each hit, sixteen to a packet too.
void TraceAhead(RtContext* c, const std::vector<std::pair<double, double>>& pixels, PrimaryHits& hits)
{
    const unsigned n = Clamp(c->model.antiAliasLevel, 16);
    const size_t per = static_cast<size_t>(n) * n;
    hits.samples.resize(pixels.size() * per);
    RayPacket packet{};
    size_t lane[16];
    int used = 0;
    auto flush = [&]() {
        if (used == 0) return;
        packet.active = (used == 16) ? 0xFFFFu : ((1u << used) - 1u);
        Hit out[16];
        c->octree.Nearest16(packet, out);
        for (int i = 0; i < used; ++i) {
            hits.samples[lane[i]].hit = out[i];
            hits.samples[lane[i]].ready = true;
        }
        used = 0;
    };
    for (size_t i = 0; i < pixels.size(); ++i) {
        const PixelSamples ps(n, pixels[i].first, pixels[i].second);
        for (unsigned k = 0; k < per; ++k) {
            PrimaryHits::Sample& s = hits.samples[i * per + k];
            s.ready = false;
            if (!SampleRay(c, ps.X(k), ps.Y(k), s.ray)) continue;
            packet.ox[used] = s.ray.origin.x;
            packet.oy[used] = s.ray.origin.y;
            packet.oz[used] = s.ray.origin.z;
            packet.dx[used] = s.ray.dir.x;
            packet.dy[used] = s.ray.dir.y;
            packet.dz[used] = s.ray.dir.z;
            packet.tmax[used] = FLT_MAX;
            lane[used++] = i * per + k;
            if (used == 16) flush();
        }
    }
    flush();

    hits.lights = c->lightCount;
    hits.shadows.resize(hits.samples.size() * hits.lights);
    for (FoundAhead& f : hits.shadows) f.ready = false;
    FoundAhead* pending[16];
    auto flushShadows = [&]() {
        if (used == 0) return;
        packet.active = (used == 16) ? 0xFFFFu : ((1u << used) - 1u);
        Hit out[16];
        c->octree.Nearest16(packet, out);
        for (int i = 0; i < used; ++i) {
            pending[i]->hit = out[i];
            pending[i]->ready = true;
        }
        used = 0;
    };
    for (unsigned li = 0; li < hits.lights; ++li) {
        const RtLight& l = c->lights[li];
        for (size_t i = 0; i < hits.samples.size(); ++i) {
            const PrimaryHits::Sample& smp = hits.samples[i];
            FoundAhead& f = hits.shadows[i * hits.lights + li];
            if (!smp.ready || !FirstShadowQuery(l, smp.ray, smp.hit, f.ray, f.tmax)) continue;
            packet.ox[used] = f.ray.origin.x;
            packet.oy[used] = f.ray.origin.y;
            packet.oz[used] = f.ray.origin.z;
            packet.dx[used] = f.ray.dir.x;
            packet.dy[used] = f.ray.dir.y;
            packet.dz[used] = f.ray.dir.z;
            packet.tmax[used] = f.tmax;
            pending[used++] = &f;
            if (used == 16) flushShadows();
        }
        flushShadows();
    }
}

void FillBlock(RtPixelBuffer& pb, unsigned x, unsigned y, unsigned size, unsigned colour)
{
    unsigned x1 = x + size < pb.width ? x + size : pb.width;
    unsigned y1 = y + size < pb.height ? y + size : pb.height;
    for (unsigned yy = y; yy < y1; ++yy) {
        unsigned* row = pb.pixels + static_cast<size_t>(yy) * pb.width;
        for (unsigned xx = x; xx < x1; ++xx) row[xx] = colour;
    }
}

}  // namespace

unsigned PackPixel(Vec3 c) { return (PackComponent(c.x) << 16) | (PackComponent(c.y) << 8) | PackComponent(c.z); }

unsigned PackColorRef(const float* c)
{
    return PackComponent(c[0]) | (PackComponent(c[1]) << 8) | (PackComponent(c[2]) << 16);
}

}  // namespace lumisect

using namespace lumisect;

extern "C" int rtRender(RtContext* ctx, RtProgressFunc progress, void* user)
{
    if (!(ctx->state & RT_COMPILED) || (ctx->state & RT_RENDERING)) return 0;
    ctx->state &= ~(RT_CANCELLED | RT_COMPLETE);
    ctx->state |= RT_RENDERING;
    Renderer& r = ctx->renderer;
    if (!BuildSampleSets(ctx)) {
        ctx->state &= ~RT_RENDERING;
        return 0;
    }
    const unsigned width = static_cast<unsigned>(ctx->viewport[2]);
    const unsigned height = static_cast<unsigned>(ctx->viewport[3]);
    r.stats.pixNum = width * height;
    r.stats.pixTraced = 0;
    r.stats.lumisectd = 0;

    // A camera that cannot be inverted cannot give rays; rendering on with
    // the previous camera would show a picture of something else.
    float product[16];
    MultiplyMatrix(product, ctx->projection, ctx->modelView);
    if (!InvertMatrix(r.inverse, product)) {
        ctx->state &= ~RT_RENDERING;
        return 0;
    }

    std::free(r.pixbuf.pixels);
    r.pixbuf = {0, 0, nullptr};
    const size_t count = static_cast<size_t>(width) * height;
    if (count > 0) {
        r.pixbuf.pixels = static_cast<unsigned*>(std::malloc(count * sizeof(unsigned)));
        if (!r.pixbuf.pixels) {
            ctx->state &= ~RT_RENDERING;
            return 0;
        }
    }
    r.pixbuf.width = width;
    r.pixbuf.height = height;
    const unsigned background = PackPixel(Load3(ctx->back));
    for (size_t i = 0; i < count; ++i) r.pixbuf.pixels[i] = background;

    // A long render pays for moving the walk's arrays onto huge pages many
    // times over; a small picture would not.
    const unsigned aa = Clamp(ctx->model.antiAliasLevel, 16);
    if (static_cast<uint64_t>(count) * aa * aa >= kLongRenderSamples) ctx->octree.SettleForLongRuns();

    bool cancelled = false;
    // The settings live in a record the caller can write through; keep them
    // in range here rather than trust them.
    unsigned block = 1u << (Clamp(ctx->model.numPasses, 16) - 1);
    bool first = true;
    // The pixels of a row are taken a few at a time: their primary rays are
    // traced together first (at least sixteen samples' worth), then each
    // pixel is computed in turn, the progress callback before each as ever.
    std::vector<std::pair<double, double>> pending;
    std::vector<unsigned> pendingX;
    PrimaryHits ahead;
    while (!cancelled) {
        for (unsigned y = 0, row = 0; y < height && !cancelled; y += block, ++row) {
            const double wy = static_cast<double>(ctx->viewport[1]) + y;
            for (unsigned x = 0, col = 0; x < width && !cancelled;) {
                const unsigned aa = Clamp(ctx->model.antiAliasLevel, 16);
                const size_t want = aa * aa >= 16 ? 1 : 16 / (aa * aa);
                pending.clear();
                pendingX.clear();
                for (; x < width && pending.size() < want; x += block, ++col) {
                    if (!first && !(row & 1) && !(col & 1)) continue;
                    pending.emplace_back(static_cast<double>(ctx->viewport[0]) + x, wy);
                    pendingX.push_back(x);
                }
                if (pending.empty()) break;
                TraceAhead(ctx, pending, ahead);
                const size_t per = static_cast<size_t>(aa) * aa;
                for (size_t i = 0; i < pending.size(); ++i) {
                    if (progress && progress(user) == 0) {
                        cancelled = true;
                        break;
                    }
                    // The samples found ahead serve only while the level
                    // they were found for holds.
                    const bool same = Clamp(ctx->model.antiAliasLevel, 16) == aa;
                    const bool lightsSame = ahead.lights == ctx->lightCount && ahead.lights > 0;
                    Vec3 colour = PixelColour(ctx, pending[i].first, pending[i].second, same ? &ahead.samples[i * per] : nullptr,
                                              same && lightsSame ? &ahead.shadows[i * per * ahead.lights] : nullptr);
                    r.stats.pixTraced++;
                    FillBlock(r.pixbuf, pendingX[i], y, block, PackPixel(colour));
                }
            }
        }
        if (block == 1) break;
        block /= 2;
        first = false;
    }
    ctx->state &= ~RT_RENDERING;
    ctx->state |= cancelled ? RT_CANCELLED : RT_COMPLETE;
    return cancelled ? 0 : 1;
}

extern "C" void rtRenderWire(RtContext* ctx, RtLineFunc line, void* user)
{
    if (!line) return;
    auto point = [ctx](Vec3 p, int& x, int& y) {
        float wx, wy;
        Project(ctx, p, wx, wy);
        x = ToInt(wx);
        y = ToInt(wy);
    };
    // The callback may add face groups or triangle blocks (the library
    // accepts that outside compiling and rendering), so walk by index.
    for (size_t g = 0; g < ctx->groups.size(); ++g) {
        RtFace* faces = ctx->groups[g].faces;
        const unsigned faceCount = ctx->groups[g].count;
        for (unsigned f = 0; f < faceCount; ++f) {
            RtFace& face = faces[f];
            const unsigned colour = PackColorRef(face.ambient);
            for (unsigned b = 0; b < face.blockNum; ++b) {
                for (unsigned t = 0; t < face.blocks[b].count; ++t) {
                    const RtTriangle& tri = face.blocks[b].tris[t];
                    int x[3], y[3];
                    for (int k = 0; k < 3; ++k) point({tri.v[k].x, tri.v[k].y, tri.v[k].z}, x[k], y[k]);
                    line(user, x[0], y[0], x[1], y[1], colour);
                    line(user, x[1], y[1], x[2], y[2], colour);
                    line(user, x[2], y[2], x[0], y[0], colour);
                }
            }
        }
    }
    for (unsigned i = 0; i < ctx->lightCount; ++i) {
        int x, y;
        point(Load3(ctx->lights[i].pos), x, y);
        const unsigned white = 0xFFFFFF;
        auto off = [](int v, int d) { return static_cast<int>(static_cast<long long>(v) + d < INT_MIN ? INT_MIN : (static_cast<long long>(v) + d > INT_MAX ? INT_MAX : v + d)); };
        line(user, off(x, -3), off(y, 3), off(x, -3), off(y, -3), white);
        line(user, off(x, -3), off(y, -3), off(x, 3), off(y, -3), white);
        line(user, off(x, 3), off(y, -3), off(x, 3), off(y, 3), white);
        line(user, off(x, 3), off(y, 3), off(x, -3), off(y, 3), white);
    }
    const auto& nodes = ctx->octree.nodes;
    if (!nodes.empty() && IsInner(nodes[0])) {
        const uint32_t first = nodes[0].first;
        for (uint32_t i = 0; i < 8; ++i) {
            const Node n = ctx->octree.nodes[first + i];
            const float h = n.h;
            const float cx[4] = {n.cx - h, n.cx + h, n.cx + h, n.cx - h};
            const float cy[4] = {n.cy - h, n.cy - h, n.cy + h, n.cy + h};
            int tx[4], ty[4], bx[4], by[4];
            for (int k = 0; k < 4; ++k) {
                point({cx[k], cy[k], n.cz + h}, tx[k], ty[k]);
                point({cx[k], cy[k], n.cz - h}, bx[k], by[k]);
            }
            for (int k = 0; k < 4; ++k) line(user, tx[k], ty[k], tx[(k + 1) % 4], ty[(k + 1) % 4], 0xFFFF);
            for (int k = 0; k < 4; ++k) line(user, bx[k], by[k], bx[(k + 1) % 4], by[(k + 1) % 4], 0xFFFF);
            for (int k = 0; k < 4; ++k) line(user, tx[k], ty[k], bx[k], by[k], 0xFFFF);
        }
    }
}
