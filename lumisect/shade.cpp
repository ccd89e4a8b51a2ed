// Tracing one ray: nearest hit, face colours and textures, lights with
// shadows through transparent faces, reflection and straight transmission.
#include "lumisect/internal.h"

#include <cstring>

#include <ctime>
#include <new>

namespace lumisect {

namespace {

// The length of Renderer::sets. BuildSampleSets allocates this many jitter sets and PrepareSamples
// wraps setIndex by it, so the two must agree.
constexpr unsigned kSetCount = 61;

// A small 15-bit generator of our own, so contexts share no hidden state.
unsigned NextRandom(uint32_t& state)
{
    // The multiplication wraps modulo 2^32, which is defined for unsigned. The result is taken
    // from bit 16 up because the low bits of such a generator repeat after short periods.
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFFu;
}

// Negative components count as black too, which a filter above 1 can produce in ShadowRay.
inline bool IsBlack(Vec3 c) { return c.x < kFltEpsilon && c.y < kFltEpsilon && c.z < kFltEpsilon; }
inline bool IsWhite(Vec3 c)
{
    const float w = 1.0f - kFltEpsilon;
    return c.x > w && c.y > w && c.z > w;
}
inline Vec3 Mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// Floor modulo of a texel coordinate already truncated toward zero; safe for
// any float, including huge and non-finite values.
inline unsigned Wrap(double v, unsigned size)
{
    // fmod of an infinity gives NaN, and converting NaN to unsigned is undefined, so these values
    // take texel 0.
    if (!std::isfinite(v)) return 0;
    double r = std::fmod(v, static_cast<double>(size));
    // fmod keeps the sign of its first argument: -1 with size 4 gives -1, which becomes 3.
    if (r < 0) r += size;
    unsigned i = static_cast<unsigned>(r);
    // Adding size to a tiny negative remainder can round up to size itself, one past the last
    // texel.
    return i < size ? i : size - 1;
}

inline Vec3 Texel(const RtTexture* t, unsigned x, unsigned y)
{
    // Rows lie one after another, with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    unsigned w = t->bits[static_cast<size_t>(y) * t->width + x];
    return {((w >> 16) & 0xFF) / 255.0f, ((w >> 8) & 0xFF) / 255.0f, (w & 0xFF) / 255.0f};
}

Vec3 Lookup(const RtTexture* t, float s, float tc, unsigned level)
{
    const unsigned w = t->width, h = t->height;
    if (level <= 1) {
        double x = std::trunc(static_cast<double>(static_cast<float>(w) * s));
        double y = std::trunc(static_cast<double>(static_cast<float>(h) * tc));
        return Texel(t, Wrap(x, w), Wrap(y, h));
    }
    // Texel centres lie at half coordinates, hence the shift. With w = 4, s = 0.5 gives fx = 1.5,
    // an even blend of texels 1 and 2; s = 0 gives -0.5, an even blend of texels 3 and 0 across
    // the seam.
    float fx = static_cast<float>(w) * s - 0.5f, fy = static_cast<float>(h) * tc - 0.5f;
    double flx = std::floor(fx), fly = std::floor(fy);
    // Infinity minus its own floor would be NaN and spoil all four weights.
    float wx = std::isfinite(fx) ? static_cast<float>(fx - flx) : 0.0f;
    float wy = std::isfinite(fy) ? static_cast<float>(fy - fly) : 0.0f;
    unsigned x0 = Wrap(flx, w), y0 = Wrap(fly, h), x1 = Wrap(flx + 1.0, w), y1 = Wrap(fly + 1.0, h);
    Vec3 c00 = Texel(t, x0, y0), c10 = Texel(t, x1, y0), c01 = Texel(t, x0, y1), c11 = Texel(t, x1, y1);
    float k00 = (1 - wx) * (1 - wy), k10 = wx * (1 - wy), k01 = (1 - wx) * wy, k11 = wx * wy;
    return c00 * k00 + c10 * k10 + c01 * k01 + c11 * k11;
}

Vec3 Slot(const RtFace* f, int slot, float s, float t, unsigned level)
{
    // A texture replaces the face colour rather than modulating it. Only slots 0 to 4 have a
    // colour to fall back on; Trace reads the bump map in slot 5 directly.
    if (f->tex[slot]) return Lookup(f->tex[slot], s, t, level);
    const float* colours[5] = {f->ambient, f->diffuse, f->specular, f->filter, f->reflectivity};
    return Load3(colours[slot]);
}

void InterpolateTexCoords(const RtTriangle* tri, float u, float v, float& s, float& t)
{
    const RtVertex* p = tri->v;
    // u weighs vertex 1 and v vertex 2, leaving 1 - u - v for vertex 0, the same weighting Trace
    // uses for normals.
    s = p[0].s + (p[1].s - p[0].s) * u + (p[2].s - p[0].s) * v;
    t = p[0].t + (p[1].t - p[0].t) * u + (p[2].t - p[0].t) * v;
}

float Height(const RtTexture* b, double x, double y)
{
    // Only the low byte, blue, serves as the height.
    return static_cast<float>(b->bits[static_cast<size_t>(Wrap(y, b->height)) * b->width + Wrap(x, b->width)] & 0xFF);
}

Vec3 BumpOffset(const RtTriangle* tri, const RtTexture* b, float s, float t)
{
    double x = std::trunc(static_cast<double>(static_cast<float>(b->width) * s));
    double y = std::trunc(static_cast<double>(static_cast<float>(b->height) * t));
    float du = (Height(b, x + 1, y) - Height(b, x - 1, y)) / 255.0f;
    float dv = (Height(b, x, y + 1) - Height(b, x, y - 1)) / 255.0f;
    const RtVertex* p = tri->v;
    Vec3 e1 = Vec3{p[1].x, p[1].y, p[1].z} - Vec3{p[0].x, p[0].y, p[0].z};
    Vec3 e2 = Vec3{p[2].x, p[2].y, p[2].z} - Vec3{p[0].x, p[0].y, p[0].z};
    float ds1 = p[1].s - p[0].s, ds2 = p[2].s - p[0].s;
    float dt1 = p[1].t - p[0].t, dt2 = p[2].t - p[0].t;
    // Along a the coordinate s stays constant, and along bb t does. The sign test below turns both
    // toward falling coordinates, so the normal leans away from rising height. With texture
    // corners (0,0), (1,0), (0,1) the determinant is -1, and bb and a end up along -e1 and -e2.
    Vec3 a = Normalized(e1 * ds2 - e2 * ds1);
    Vec3 bb = Normalized(e1 * dt2 - e2 * dt1);
    if (ds2 * dt1 - ds1 * dt2 <= kFltEpsilon) bb = bb * -1.0f;
    else a = a * -1.0f;
    return bb * du + a * dv;
}

// A point exactly on the plane counts as the front side. Callers compare the results for two
// points to learn whether the plane separates them.
inline bool PlaneSide(const RtTriangle* t, Vec3 x) { return Dot(Load3(t->normal), x) - t->dist >= 0.0f; }

// Places the samples of one light for the hit point p on triangle tri.
void PrepareSamples(RtContext* c, const RtLight& l, Vec3 p, const RtTriangle* tri)
{
    Renderer& r = c->renderer;
    const bool directional = (l.flags & RT_DIRECTIONAL) != 0;
    const Vec3 lpos = Load3(l.pos), ldir = Load3(l.dir);
    // Written as a negation so that a NaN size also takes the single-sample path, matching the
    // test in FirstShadowQuery. The current set is reused without advancing, and its jitter stays
    // untouched.
    if (!(l.size >= kEpsilon)) {
        Sample& s = r.sets[r.setIndex][0];
        if (directional) {
            s.pos = p;
            s.dir = ldir;
        } else {
            s.pos = lpos;
            s.dir = Normalized(lpos - p);
        }
        r.inUse = 1;
        return;
    }
    // Moving to the next set gives neighbouring hit points different jitter, which turns banding
    // in soft shadows into noise.
    r.setIndex = (r.setIndex + 1) % kSetCount;
    std::vector<Sample>& set = r.sets[r.setIndex];
    const unsigned n = r.side;
    const float cell = l.size / static_cast<float>(n);
    // Centres the grid on the light. With size 4 and n = 4, cell is 1 and offset 1.5, so the first
    // cell spans about -2 to -1 and the last about 1 to 2.
    const float offset = static_cast<float>(n - 1) * cell / 2.0f;
    const Vec3 up{0.0f, 1.0f, 0.0f};
    Vec3 w{}, u, v;
    if (directional) {
        u = Normalized(Cross(ldir, up));
        v = Normalized(Cross(ldir, u));
    } else {
        w = Normalized(lpos - p);
        u = Normalized(Cross(w, up));
        v = Normalized(Cross(w, u));
    }
    const Vec3 nt = Load3(tri->normal);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = 0; j < n; ++j) {
            Sample& s = set[j + i * n];
            float a = cell * i + cell * s.jx - offset;
            float b = cell * j + cell * s.jy - offset;
            if (directional) {
                Vec3 q = p + u * a + v * b;
                float den = Dot(nt, ldir);
                // Slides the start along the light direction onto the triangle's plane, so the
                // shadow ray leaves from the surface. When the light runs parallel to the plane
                // there is no such point, and q stays where it is.
                s.pos = std::fabs(den) < kFltEpsilon ? q : q + ldir * ((tri->dist - Dot(nt, q)) / den);
                s.dir = ldir;
            } else {
                s.pos = lpos + u * a + v * b;
                s.dir = Normalized(s.pos - p);
            }
        }
    r.inUse = n * n;
}

// Follows one shadow ray through transparent occluders, tinting t.
void ShadowRay(RtContext* c, const RtLight& l, const Sample& s, Vec3 p, Vec3& t, const FoundAhead* ahead)
{
    const bool positional = !(l.flags & RT_DIRECTIONAL);
    Ray ray{positional ? p : s.pos, s.dir};
    // Past the light nothing can shadow; the bound only prunes the search.
    float tmax = FLT_MAX;
    if (positional) {
        Vec3 d = s.pos - p;
        // The margin keeps rounding from cutting off an occluder close to the light; hits just
        // beyond the light are sorted out by the side test in the loop.
        tmax = std::sqrt(Dot(d, d)) * 1.001f + kMinT;
    }
    const unsigned level = c->model.texAntiAliasLevel;
    // Each step moves on by more than the minimum distance; the cap guards
    // against coordinates so large that a step no longer moves the point.
    size_t guard = c->octree.tris.size() + 2;
    while (guard-- > 0) {
        const Hit h = ahead && ahead->Serves(ray, tmax) ? ahead->hit : c->octree.Nearest(ray, tmax);
        // The prepared hit answers only the first query; later steps start from other origins.
        ahead = nullptr;
        if (!h.tri) return;
        // An occluder lies between the point and the light only if its plane separates them.
        if (positional && PlaneSide(h.tri, s.pos) == PlaneSide(h.tri, p)) return;
        float st, tt;
        InterpolateTexCoords(h.tri, h.u, h.v, st, tt);
        Vec3 f = Slot(h.tri->face, 3, st, tt, level);
        // A filter of 1 is opaque. Two faces with filter 0.25 leave 0.75 * 0.75 = 0.5625 of the
        // light.
        t = Mul(t, Vec3{1.0f - f.x, 1.0f - f.y, 1.0f - f.z});
        if (IsBlack(t)) return;
        if (positional) {
            // The origin moves up to the hit, so the remaining distance to the light shrinks by as
            // much.
            tmax -= h.t;
        }
        ray.origin = h.point;
    }
}

}  // namespace

void ReleaseSampleSets(RtContext* c)
{
    // Swapping with an empty temporary gives the memory back, which clear() need not do.
    std::vector<std::vector<Sample>>().swap(c->renderer.sets);
    c->renderer.inUse = 0;
    c->renderer.setIndex = 0;
}

bool BuildSampleSets(RtContext* c)
{
    ReleaseSampleSets(c);
    Renderer& r = c->renderer;
    unsigned level = c->model.shadowAntiAliasLevel;
    // Gives 1, 16 or 64 samples per set.
    r.side = level <= 1 ? 1 : (level == 2 ? 4 : 8);
    const unsigned count = r.side * r.side;
    try {
        r.sets.assign(kSetCount, std::vector<Sample>(count));
    } catch (const std::bad_alloc&) {
        // rtRender turns this failure into a return of 0 instead of letting an exception out
        // through its C interface.
        ReleaseSampleSets(c);
        return false;
    }
    r.setIndex = 0;
    r.rng = static_cast<uint32_t>(std::time(nullptr));
    for (auto& set : r.sets)
        for (Sample& s : set) {
            unsigned r1 = NextRandom(r.rng);
            unsigned r2 = NextRandom(r.rng);
            // Maps 0 to -0.5 and 32766 to 0.5, so a sample stays within about half a cell of its
            // cell's centre.
            s.jx = -0.5f + static_cast<float>(r1) / 32766.0f;
            s.jy = -0.5f + static_cast<float>(r2) / 32766.0f;
            s.pos = s.dir = Vec3{0, 0, 0};
        }
    return true;
}

bool FoundAhead::Serves(const Ray& r, float t) const
{
    // Compares bits, not values: 0.0 and -0.0 count as different, which merely costs a fresh
    // search.
    return ready && std::memcmp(&ray, &r, sizeof r) == 0 && std::memcmp(&tmax, &t, sizeof t) == 0;
}

bool FirstShadowQuery(const RtLight& l, const Ray& primary, const Hit& hit, Ray& ray, float& tmax)
{
    // An area light jitters its samples when the point is shaded, so its first ray cannot be
    // foretold here.
    if (!hit.tri || (l.flags & RT_NO_SHADOW) || l.size >= kEpsilon) return false;
    const RtTriangle* tri = hit.tri;
    const Vec3 p = hit.point;
    const bool directional = (l.flags & RT_DIRECTIONAL) != 0;
    // As Trace and PrepareSamples and ShadowRay work it out.
    const Vec3 nt = Load3(tri->normal);
    const Vec3 ldir = Load3(l.dir), lpos = Load3(l.pos);
    bool faces;
    if (directional) faces = (Dot(ldir, nt) < 0.0f) != (Dot(primary.dir, nt) < 0.0f);
    else faces = PlaneSide(tri, lpos) == PlaneSide(tri, primary.origin);
    if (!faces) return false;
    if (directional) {
        ray = Ray{p, ldir};
        tmax = FLT_MAX;
    } else {
        // Keep these expressions identical to those in PrepareSamples and ShadowRay. A difference
        // in the last bit makes Serves refuse the hit, and the work done ahead is wasted.
        ray = Ray{p, Normalized(lpos - p)};
        const Vec3 d = lpos - p;
        tmax = std::sqrt(Dot(d, d)) * 1.001f + kMinT;
    }
    return true;
}

Vec3 Trace(RtContext* c, const Ray& ray, unsigned depth, const Hit* first, const FoundAhead* shadows)
{
    Renderer& r = c->renderer;
    const Hit hit = first ? *first : c->octree.Nearest(ray);
    if (!hit.tri) {
        r.stats.lumisectd++;
        return Load3(c->back);
    }
    const RtTriangle* tri = hit.tri;
    const RtFace* face = tri->face;
    const Vec3 p = hit.point;
    const unsigned level = c->model.texAntiAliasLevel;
    float s, t;
    InterpolateTexCoords(tri, hit.u, hit.v, s, t);
    const Vec3 amb = Slot(face, 0, s, t, level);
    const Vec3 dif = Slot(face, 1, s, t, level);
    const Vec3 spe = Slot(face, 2, s, t, level);
    const Vec3 fil = Slot(face, 3, s, t, level);
    const Vec3 ref = Slot(face, 4, s, t, level);

    const RtVertex* v = tri->v;
    Vec3 n0{v[0].nx, v[0].ny, v[0].nz}, n1{v[1].nx, v[1].ny, v[1].nz}, n2{v[2].nx, v[2].ny, v[2].nz};
    Vec3 nrm = n0 + (n1 - n0) * hit.u + (n2 - n0) * hit.v;
    if (face->tex[5]) nrm = nrm + BumpOffset(tri, face->tex[5], s, t);
    nrm = Normalized(nrm);
    // The result is the same for nrm and -nrm, so the normal's orientation does not matter here.
    const Vec3 refl = Normalized(ray.dir - nrm * (2.0f * Dot(nrm, ray.dir)));

    Vec3 lit{0, 0, 0}, high{0, 0, 0};
    const Vec3 nt = Load3(tri->normal);
    const bool originSide = PlaneSide(tri, ray.origin);
    for (unsigned li = 0; li < c->lightCount; ++li) {
        const RtLight& l = c->lights[li];
        // Ambient light is added before the side test, so faces turned away from the light and
        // shadowed points receive it too.
        lit = lit + Mul(Load3(l.ambient), amb);
        const bool directional = (l.flags & RT_DIRECTIONAL) != 0;
        const Vec3 ldirStored = Load3(l.dir);
        bool faces;
        // The stored direction points toward the light and ray.dir away from the viewer, so
        // opposite signs mean that both are on the same side of the face.
        if (directional) faces = (Dot(ldirStored, nt) < 0.0f) != (Dot(ray.dir, nt) < 0.0f);
        else faces = PlaneSide(tri, Load3(l.pos)) == originSide;
        if (!faces) continue;

        // This overwrites the sample state shared through the renderer. The recursive calls to
        // Trace come only after the light loop, so they cannot disturb samples still in use.
        PrepareSamples(c, l, p, tri);
        Vec3 sum{0, 0, 0};
        for (unsigned k = 0; k < r.inUse; ++k) {
            const std::vector<Sample>& set = r.sets[r.setIndex];
            const Sample& smp = set[k];
            Vec3 tr{1, 1, 1};
            if (l.flags & RT_SPOT) {
                float cosA = Dot(ldirStored, smp.dir);
                if (cosA <= l.cosOuter) tr = {0, 0, 0};
                else if (cosA < l.cosInner) {
                    // Reached only when cosA lies strictly between the two cosines, so the divisor
                    // is positive. With outer 0.8 and inner 0.9, cosA = 0.85 gives 0.5.
                    float f = (cosA - l.cosOuter) / (l.cosInner - l.cosOuter);
                    tr = {f, f, f};
                }
            }
            if (!IsBlack(tr) && !(l.flags & RT_NO_SHADOW)) ShadowRay(c, l, smp, p, tr, shadows && k == 0 ? &shadows[li] : nullptr);
            sum = sum + tr;
        }
        Vec3 g = r.inUse ? sum * (1.0f / static_cast<float>(r.inUse)) : Vec3{0, 0, 0};
        const float density = l.density;
        // Density sets how dark a shadow gets: at 0.7 a fully shadowed point keeps 0.3 of the
        // light, and an unshadowed one keeps all of it.
        if (density != 1.0f) {
            if (IsBlack(g)) g = {1.0f - density, 1.0f - density, 1.0f - density};
            else g = g * density + Vec3{1.0f - density, 1.0f - density, 1.0f - density};
        }
        if ((l.flags & RT_ATTENUATION) && !IsBlack(g)) {
            Vec3 d = Load3(l.pos) - p;
            float dist = std::sqrt(Dot(d, d));
            if (dist > l.range) g = {0, 0, 0};
            else g = g * (1.0f / (l.constant + l.linear * dist + l.quadratic * dist * dist));
        }
        if (IsBlack(g)) continue;
        Vec3 ldir = directional ? ldirStored : Normalized(Load3(l.pos) - p);
        // The side test has already settled that the light reaches the visible side, so the sign
        // of the interpolated normal is dropped.
        float cs = std::fabs(Dot(nrm, ldir));
        if (cs > 0.0f) lit = lit + Mul(Mul(dif, Load3(l.diffuse)), g) * cs;
        float sp = std::pow(cs, face->shininess);
        // The reflected direction only decides whether there is a highlight; its strength comes
        // from cs.
        if (Dot(refl, ldir) > 0.0f) high = high + Mul(Mul(spe, Load3(l.specular)), g) * sp;
    }

    Vec3 cr{0, 0, 0}, ct{0, 0, 0};
    // Depth starts at 1, so a limit of 1 follows no further rays. Each hit can spawn two, so a
    // limit of 3 means up to 1 + 2 + 4 = 7 rays per sample.
    if (depth < c->model.depth) {
        if (!IsBlack(ref)) cr = Trace(c, Ray{p, refl}, depth + 1);
        if (!IsWhite(fil)) ct = Trace(c, Ray{p, ray.dir}, depth + 1);
    }
    const Vec3 one{1, 1, 1};
    // For one channel with lit 0.4, fil 0.75 and ct 0.8, the surface gives 0.3 + 0.2 = 0.5. With
    // ref 0.2 and cr 0.5 that becomes 0.4 + 0.1 = 0.5, plus the highlight at full strength. The
    // sum may exceed 1; PackComponent limits it.
    Vec3 result = Mul(Mul(lit, fil) + Mul(ct, one - fil), one - ref) + Mul(cr, ref) + high;
    r.stats.lumisectd++;
    return result;
}

}  // namespace lumisect
