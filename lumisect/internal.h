// Private layout of a ray-tracer context and the octree it compiles.
// Nothing here is part of the C interface; the benchmark links the static
// core to time the ray queries directly.
#pragma once

#include "lumisect/lumisect.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace lumisect {

constexpr float kEpsilon = RT_EPSILON;
constexpr float kFltEpsilon = FLT_EPSILON;
// Rays never report hits closer than this (in units of the direction length).
constexpr float kMinT = 1000.0f * RT_EPSILON;

constexpr unsigned kVersionMajor = 0;
constexpr unsigned kVersionMinor = 6;

// The widest vector, in floats, the build and the walks may use: 16 where the
// processor has AVX-512, 8 with AVX, else 4. LUMISECT_VECTOR in the
// environment ("avx2", "avx" or "sse2") caps it, so a machine with AVX-512
// can also measure and test the paths most users' processors take.
int WidestLanes();

struct Vec3 {
    float x, y, z;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Single-precision normalisation; a zero vector stays zero.
inline Vec3 Normalized(Vec3 v)
{
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}
inline Vec3 Load3(const float* p) { return {p[0], p[1], p[2]}; }

struct Ray {
    Vec3 origin;
    Vec3 dir;
};

struct Hit {
    float t;
    RtTriangle* tri;
    Vec3 point;
    float u, v;
    uint32_t index;
};

// Up to sixteen rays traced together, one to a lane; lanes outside
// `active` are left alone.
struct RayPacket {
    float ox[16], oy[16], oz[16];
    float dx[16], dy[16], dz[16];
    float tmax[16];
    uint32_t active;
};

struct Box {
    float lo[3], hi[3];
};

// Triangle data the traversal reads, four triangles side by side so a leaf
// is tested four (or sixteen) at a time: plane, projected inverse, the first
// vertex on the two projection axes, and the triangle's number with its
// projection axis code (1: x, y; 2: y, z; 3: z, x) above it. Built on the
// fly from a leaf's records. The empty constructor leaves it unwritten.
struct alignas(16) TriPack {
    TriPack() {}
    float nx[4], ny[4], nz[4], d[4];
    float a[4], b[4], c[4], e[4];
    float p0[4], p1[4];
    uint32_t index[4];  // into Octree::tris, with the axis code in the top two bits
};
constexpr uint32_t kPackIndexMask = 0x3FFFFFFFu;
constexpr int kPackAxisShift = 30;

// One triangle's test data, kept once however many leaves hold the
// triangle: the fields of one lane of a pack, in three groups of four that
// transpose into a pack's rows.
struct alignas(16) TriRec {
    float n[4];      // nx, ny, nz, d
    float inv[4];    // a, b, c, e
    float p[2];      // p0, p1
    uint32_t index;  // as in a pack
    uint32_t pad;
};

struct Node {
    float cx, cy, cz, h;
    uint32_t first;  // first child (inner) or first four of the leaf's slots (leaf: slots from 4 * first)
    uint32_t count;  // triangles of a leaf; for an inner node kInner | the mask of non-empty children
    // The box around every triangle below the node (whole triangles, not
    // clipped to the cube), widened by a margin that covers rounding: a ray
    // that misses it, or meets it only past the best hit so far, cannot hit
    // anything below, so the walk skips the node without changing a result.
    float lo[3], hi[3];
};
constexpr uint32_t kInner = 0x80000000u;
inline bool IsInner(const Node& n) { return (n.count & kInner) != 0; }

// What the ray queries walk: entries of up to kWide cells, each with the
// triangle boxes of its cells side by side, so they are tested against the
// ray together and only the ones it meets are visited, nearest first. An
// entry holds the children of an inner octree cell, with some inner
// children replaced by their own children while they fit, so a ray passes
// fewer entries than cells. The cells that hold triangles come first (used
// of them). A cell is an inner one (count kInner, child the index of its
// entry) or a leaf (count its triangles, child its first four slots).
constexpr unsigned kWide = 16;
struct alignas(64) WideNode {
    // One plane of all sixteen cells to a cache line, so one wide load
    // tests every cell on it. An unused cell has a NaN box and count 0.
    float lo[3][kWide];
    float hi[3][kWide];
    uint32_t child[kWide];
    uint32_t count[kWide];
};

// A second structure over the same triangles, for rays traced one at a
// time: a bounding volume hierarchy of eight children to a node, built with
// the octree at each compile. An octree leaf holds about sixteen triangles
// and a triangle lies in three leaves on average, so a lone ray walks a
// chain of entries and then tests a whole leaf; here every triangle lies in
// one leaf of at most eight, the boxes fit the triangles, and a ray tests
// fewer of them. A leaf's triangles are consecutive records (see
// Octree::recs), and the leaf is tested from their packs. The answers
// are those of the octree walk: the same record, the same test, the
// nearest hit and of equal ones the triangle made first; the boxes only
// decide which leaves are visited.
constexpr unsigned kBvhWide = 8;
// A leaf holds up to eight triangles, as one pack of four or two packs
// side by side: a part of five to eight left over when a node is full made
// a node of its own with two or three leaves (half the nodes), and a ray
// that met it paid that node's test on top of the leaves' tests.
constexpr unsigned kBvhLeafMost = 8;
struct alignas(64) BvhNode {
    // One plane of the eight children to half a cache line. An unused
    // child has a NaN box.
    float lo[3][kBvhWide];
    float hi[3][kBvhWide];
    uint32_t child[kBvhWide];  // an inner child's node, or a leaf's first pack (Octree::bvhPacks)
    uint32_t count[kBvhWide];  // a leaf's triangles; 0 for an inner (or unused) child
};
// Deeper hierarchies are not kept (the octree walk answers instead), so the
// walk's stack has a known size.
constexpr unsigned kBvhMaxDepth = 48;
// Scenes with more triangles get no hierarchy (see Octree::Build).
constexpr size_t kBvhMostTriangles = size_t(2) << 20;

// Memory for the large arrays of a scene: the triangle blocks, the
// compiler's working lists and the arrays the ray queries walk. Every page
// a process touches for the first time costs a fault, and on a virtual
// machine a fault on a 4 KB page can cost tens of microseconds, more than
// the compile's own work on the triangles that page holds. Arrays of 2 MB
// and more are therefore mapped on their own, aligned to 2 MB, with the
// kernel asked for transparent huge pages before anything is written: one
// fault for every 2 MB instead of 512. Where the kernel has no huge pages
// the block works the same on small ones. A ray in a random direction
// gains too: it reads a few cache lines on each of several pages far
// apart, and on small pages waits on the address translation as well.
// Smaller arrays come from the heap.
//
// The many smaller arrays of a compile (below 1 MB: one entry per triangle
// of a small scene, the per-cell lists, the hierarchy of a few thousand
// triangles) are cut from a few huge pages the octree keeps (WalkPool)
// rather than taken from the heap or given a huge page each: fresh heap memory arrives 4 KB at a time, and on a virtual
// machine each of those first touches can cost as much as faulting in a
// whole huge page does when the host has it at hand. The 5 000 long thin
// triangles of the benchmark paid about 180 such faults, a third of their
// first compile.
class WalkPool {
public:
    WalkPool() = default;
    WalkPool(const WalkPool&) = delete;
    WalkPool& operator=(const WalkPool&) = delete;
    ~WalkPool();
    // A block of `bytes` (below a huge page), 64-byte aligned; NULL when
    // the system has no room.
    void* Take(size_t bytes) noexcept;
    // Gives back a block Take made; its room is cut again by the next
    // block that fits it, so a compile's arrays made after others are
    // freed take pages it has already faulted in.
    void Give(void* p, size_t bytes) noexcept;
    // Returns the huge pages no block is cut from to the system.
    void Trim() noexcept;
    // Huge pages mapped, for tests.
    size_t Pages() const { return chunks_.size(); }

private:
    // The blocks cut from one huge page, by offset. A page whose table is
    // full takes no more (a compile has far fewer arrays).
    static constexpr unsigned kBlocks = 30;
    struct Chunk {
        char* base;
        unsigned live;  // blocks cut from it not yet given back
        uint32_t at[kBlocks];
        uint32_t size[kBlocks];
    };
    std::vector<Chunk> chunks_;
};
// With a pool, blocks below the size that gets a mapping of its own come
// from it; without one, from the heap.
void* AllocateWalkMemory(size_t bytes, WalkPool* pool = nullptr);
void FreeWalkMemory(void* p, size_t bytes, WalkPool* pool = nullptr) noexcept;
// Asks again for huge pages where the first request could not be met
// (the kernel gathers the block's small pages into huge ones).
void SettleWalkMemory(void* p, size_t bytes) noexcept;
// A triangle block of n triangles and one spare, all zero; freed with
// FreeTriangles and the same n.
RtTriangle* AllocateTriangles(size_t n) noexcept;
void FreeTriangles(RtTriangle* t, size_t n) noexcept;

template <class T>
struct WalkAllocator {
    using value_type = T;
    WalkPool* pool = nullptr;
    WalkAllocator() = default;
    explicit WalkAllocator(WalkPool* p) noexcept : pool(p) {}
    template <class U>
    WalkAllocator(const WalkAllocator<U>& o) noexcept : pool(o.pool) {}
    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateWalkMemory(n * sizeof(T), pool));
    }
    void deallocate(T* p, size_t n) noexcept { FreeWalkMemory(p, n * sizeof(T), pool); }
    template <class U>
    bool operator==(const WalkAllocator<U>& o) const noexcept { return pool == o.pool; }
};
template <class T>
using WalkVector = std::vector<T, WalkAllocator<T>>;

struct BvhItem;   // a triangle being sorted into the hierarchy
struct BvhCurve;  // the order the hierarchy's build sorts them in first
struct BvhPart;   // a run of them the build splits

class Octree {
public:
    Octree() = default;
    Octree(const Octree&) = delete;
    Octree& operator=(const Octree&) = delete;

private:
    // Declared first: the arrays below take their smaller blocks from it,
    // and give them back before it goes.
    WalkPool pool_;

public:
    WalkVector<Node> nodes{WalkAllocator<Node>(&pool_)};          // nodes[0] is the root once built
    WalkVector<WideNode> wide{WalkAllocator<WideNode>(&pool_)};   // the inner cells as the queries walk them
    // A record no ray can hit (zero normal), then every triangle's test
    // data once, in the order of the hierarchy's leaves (bvh) or, without
    // one, the order the octree's leaves first meet them (either way a
    // leaf's own triangles and its neighbours' lie together); with the
    // hierarchy, three more unhittable records at the end, so four records
    // can be read from any leaf's first. An octree leaf lists its
    // triangles as slots into recs, padded to fours with slot 0; after the
    // leaves' lists come those of the small inner cells the walk takes as
    // one leaf.
    // Copying the data into every leaf instead took 3.25 copies of each
    // triangle, and a ray in a random direction waited on memory for most
    // of its time.
    WalkVector<TriRec> recs{WalkAllocator<TriRec>(&pool_)};
    WalkVector<uint32_t> slots{WalkAllocator<uint32_t>(&pool_)};
    // The triangles of each leaf in fours, by number: four k holds slots
    // 4k to 4k + 3 (a leaf's start at its node's first).
    struct LeafFour {
        uint32_t index[4];
    };
    class LeafFours {
    public:
        explicit LeafFours(const Octree& o) : o_(o) {}
        LeafFour operator[](size_t k) const
        {
            LeafFour f;
            for (int j = 0; j < 4; ++j) f.index[j] = o_.recs[o_.slots[4 * k + j]].index;
            return f;
        }
        size_t size() const { return o_.slots.size() / 4; }
        bool empty() const { return o_.slots.empty(); }

    private:
        const Octree& o_;
    };
    const LeafFours leafPacks{*this};
    // The hierarchy the one-ray queries walk (bvh[0] its root) when bvhWalk
    // is set; empty when it could not be built. Each build sets bvhWalk when
    // the hierarchy promises a ray less work than the octree (see
    // BvhCost); a test or a benchmark may set it either way.
    WalkVector<BvhNode> bvh{WalkAllocator<BvhNode>(&pool_)};
    // The hierarchy's leaves, each the pack of its triangles, or two packs
    // side by side for more than four (a leaf's child in bvh is its first
    // pack), padded with records no ray can hit: the walk tests a leaf
    // without gathering it from the records.
    WalkVector<TriPack> bvhPacks{WalkAllocator<TriPack>(&pool_)};
    bool bvhWalk = true;
    // Builds the hierarchy even where it cannot promise less work than the
    // octree (which otherwise skips it), so a test can compare its walk.
    bool bvhAlways = false;
    // Rays whose origin lies within this of zero on every axis may test the
    // hierarchy's boxes with fused multiply-adds (see BvhRay): their
    // rounding then stays far inside the boxes' margin. Set at each build.
    float bvhFuseReach = 0.0f;
    WalkVector<RtTriangle*> tris{WalkAllocator<RtTriangle*>(&pool_)};  // accepted triangles in creation order
    RtCompilerStats stats{0, 0};
    RtProgressFunc progress = nullptr;
    void* user = nullptr;
    unsigned expected = 0;
    unsigned done = 0;

    // The walk tests an entry's sixteen boxes at once with AVX-512 when the
    // processor has it (decided at each build); both walks answer alike.
    bool wide16 = false;
    // Without it, the walk tests a hierarchy node's eight boxes at once
    // with AVX2 and fused multiply-adds when the processor has them (also
    // decided at each build); the answers are the same again.
    bool walk8 = false;

    // The accepted triangles as runs that lie side by side in memory (one
    // per triangle block, unless degenerate triangles were left out): a hit
    // finds its triangle from its number without reading tris, whose line
    // is rarely in the cache for a ray in a random direction. Empty when
    // there would be too many runs; then tris answers.
    struct Run {
        uint32_t first;     // number of the run's first triangle
        RtTriangle* tri;    // that triangle
    };
    std::vector<Run> runs;
    RtTriangle* Triangle(uint32_t index) const
    {
        if (runs.empty()) return tris[index];
        size_t lo = 0, hi = runs.size();
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            if (runs[mid].first <= index) lo = mid;
            else hi = mid;
        }
        return runs[lo].tri + (index - runs[lo].first);
    }

    // Moves the arrays the queries walk onto huge pages where the system
    // can (see WalkAllocator): worth it before many rays, about a tenth
    // off a ray in a random direction; the answers do not change. Once per
    // build.
    void SettleForLongRuns();

    // Drops the tree; keepMemory keeps the buffers for the next build.
    void Release(bool keepMemory = false);
    bool Empty() const { return nodes.empty() || slots.empty(); }

    // Nearest triangle hit with kMinT < t < tmax; tri NULL and t = FLT_MAX
    // when there is none.
    Hit Nearest(const Ray& ray, float tmax = FLT_MAX) const;
    // True when any triangle is hit with kMinT < t < tmax.
    bool Occluded(const Ray& ray, float tmax) const;
    // The same for the rays of a packet, each answered exactly as alone:
    // out[k] for every active lane k; the lanes Occluded answers true.
    // Quicker than one by one when the rays travel together.
    void Nearest16(const RayPacket& packet, Hit out[16]) const;
    uint32_t Occluded16(const RayPacket& packet) const;

    // Builds from the triangles (already set up) in tris. Returns false on
    // cancellation or when memory runs out.
    bool Build();

private:
    WalkVector<Box> boxes_{WalkAllocator<Box>(&pool_)};             // triangle boxes, while building
    WalkVector<uint32_t> lists_{WalkAllocator<uint32_t>(&pool_)};        // lists of the cells being split, while building
    WalkVector<uint8_t> masks_{WalkAllocator<uint8_t>(&pool_)};         // children each triangle of a cell overlaps, while building
    WalkVector<uint32_t> cellTris_{WalkAllocator<uint32_t>(&pool_)};     // triangles of each inner cell when it was split, while building
    bool settled_ = false;              // SettleForLongRuns done for this build
    uint32_t mark_ = 0;                 // the merged cell being listed (see SubtreeSlots)
    struct Corners {
        Vec3 v[3];
    };
    WalkVector<Corners> verts_{WalkAllocator<Corners>(&pool_)};         // triangle corners side by side, while building
    bool Subdivide(uint32_t node, size_t off, uint32_t count, unsigned level);
    void BoundLeaves();
    void ListLeaves();
    double OctreeCostBound(uint32_t node) const;
    bool BvhCannotWin() const;
    bool BuildBvh(float margin);
    double BvhCost() const;
    double OctreeCost() const;
    void PackBvhLeaves();
    uint32_t BvhNodeOf(const BvhPart& whole, unsigned depth, Box& box);
    unsigned bvhDepth_ = 0;             // deepest node made, while building
    float bvhMargin_ = 0.0f;            // the boxes' widening for rounding, while building
    BvhItem* bvhItems_ = nullptr;       // the triangles being split, while building
    const BvhCurve* bvhCurve_ = nullptr;  // the order they were sorted in, while building
    void FindRuns();
    void BoundNodes(const Box& scene);
    void Widen();
    uint32_t WidenCell(uint32_t node);
    void SubtreeSlots(uint32_t node);
};

// Separating-axis overlap of a triangle, its vertices relative to the cube
// centre, with the cube of half edge h; touching counts as overlap.
bool TriangleOverlapsCube(const Vec3 v[3], float h);
// The children of a split cell (bit i for child i, of those in `which`)
// that the triangle overlaps: a corner inside the child's cube, or else
// TriangleOverlapsCube on the vertices taken relative to its centre.
// cc[a] holds the low and high child centre on axis a; h is the children's
// half edge. Gives the same bits as that test child by child. All eight
// children are tested at once where the processor allows (widest), else
// four at a time.
unsigned ChildrenOverlapped(const Vec3 v[3], const float cc[3][2], float h, unsigned which, bool widest = true);
// The same for two triangles a and b at once (sixteen lanes where the
// processor has AVX-512): a's children in bits 0-7, b's in bits 8-15.
unsigned ChildrenOverlappedPair(const Vec3 a[3], const Vec3 b[3], const float cc[3][2], float h, unsigned whichA, unsigned whichB,
                                bool widest = true);

// Which children of a split cell (centres cc, half edge h as above) each
// triangle of `list` overlaps: masks[k] for list[k], bit i for child i, and
// counts[i] the triangles child i takes. A triangle's box decides the
// children it lies wholly in or misses; ChildrenOverlapped decides the
// children that hold part of it. boxes and corners (three a triangle) are
// indexed by the numbers the list holds (boxes holds boxCount). Sixteen
// boxes to a step where the processor has AVX-512 (widest), eight with
// AVX2, one at a time otherwise; the masks are the same.
void SplitMasks(uint8_t* masks, uint32_t counts[8], const uint32_t* list, uint32_t count, const Box* boxes, size_t boxCount,
                const Vec3* corners, const float cc[3][2], float h, bool widest = true);

// Sets a triangle up for intersection; false when it is degenerate.
bool SetUpTriangle(RtTriangle* t);

struct Sample {
    float jx, jy;
    Vec3 pos;
    Vec3 dir;
};

struct Renderer {
    float inverse[16];
    RtPixelBuffer pixbuf{0, 0, nullptr};
    RtRenderStats stats{0, 0, 0};
    std::vector<std::vector<Sample>> sets;  // 61 sets while rendering
    unsigned side = 1;
    unsigned setIndex = 0;
    unsigned inUse = 0;
    uint32_t rng = 1;
};

struct FaceGroup {
    RtFace* faces;
    unsigned count;
};

struct TexEntry {
    RtTexture** list;
    unsigned count;
};

}  // namespace lumisect

struct RtContext {
    unsigned char header[12];
    lumisect::Octree octree;
    std::vector<lumisect::TexEntry> textures;
    std::vector<lumisect::FaceGroup> groups;
    RtLight* lights = nullptr;
    unsigned lightCount = 0;
    float back[3] = {0, 0, 0};
    float modelView[16];
    float projection[16];
    int viewport[4] = {0, 0, 0, 0};
    unsigned state = 0;
    RtModelStats model{0, 0, 0, 0, 4, 1, 1, 2, 1};
    lumisect::Renderer renderer;
};

namespace lumisect {

inline bool Busy(const RtContext* c) { return (c->state & (RT_COMPILING | RT_RENDERING)) != 0; }

void ReleaseModel(RtContext* c);
void ReleasePixbuf(RtContext* c);
void ReleaseTexture(RtTexture* t);
void ReleaseFace(RtFace* f);

unsigned Clamp(unsigned n, unsigned maximum);

// Matrix helpers shared by the renderer, the wireframe and the loader.
void MultiplyMatrix(float out[16], const float a[16], const float b[16]);
bool InvertMatrix(float out[16], const float m[16]);
bool Project(const RtContext* c, Vec3 p, float& wx, float& wy);
bool Unproject(const float inverse[16], const int viewport[4], double wx, double wy, double wz, Vec3& out);

// Shading.
bool BuildSampleSets(RtContext* c);
void ReleaseSampleSets(RtContext* c);
// A nearest hit found ahead of the shading that asks for it: it serves a
// query only for the very same ray and limit.
struct FoundAhead {
    Ray ray;
    float tmax;
    Hit hit;
    bool ready;
    bool Serves(const Ray& r, float t) const;
};

// The colour a ray brings back. `first`, when given, is the ray's nearest
// hit already found (as Octree::Nearest gives it), so it is not looked for
// again; `shadows`, when given, holds for each light a shadow query from
// that hit found ahead.
Vec3 Trace(RtContext* c, const Ray& ray, unsigned depth, const Hit* first = nullptr, const FoundAhead* shadows = nullptr);
// The first shadow query Trace asks for a light of one sample (no size)
// from hit point p, as ray and limit; false for a light that asks none
// from there (no shadows, or the surface turns away from it).
bool FirstShadowQuery(const RtLight& l, const Ray& primary, const Hit& hit, Ray& ray, float& tmax);
unsigned PackPixel(Vec3 colour);
unsigned PackColorRef(const float* colour);

}  // namespace lumisect
