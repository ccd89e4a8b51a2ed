// Saving and loading models and pixel buffers through caller callbacks.
//
// The stream is a short text preamble ended by a NUL byte, then the model
// section, then the pixel section, little-endian throughout. The loader
// treats the stream as hostile: every count it reads only lets lists grow as
// the matching bytes actually arrive, so a lying count cannot make it
// allocate more than the stream really holds.
#include "lumisect/internal.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace lumisect {

// Saves and loads a context by turning its records into 32-bit words that pass through caller
// callbacks. rtSave writes the preamble, then the model and pixel sections that the flags ask for,
// and rtLoad reads them back in that order, so each save step and its load counterpart must agree
// on every field. Textures come before faces, because faces name them by id. The loaders build
// each piece in local storage and hand it to the context once it is complete, so what a failed
// load leaves behind can still be freed by ReleaseModel and ReleasePixbuf.
class Stream {
public:
    virtual ~Stream() = default;
    virtual unsigned read(void* buffer, unsigned size) = 0;
    virtual unsigned write(const void* buffer, unsigned size) = 0;

    // A short transfer counts as failure and is not retried, so the callbacks must move the full
    // size in one call. A size of 0 succeeds without reaching the callback.
    bool Write(const void* p, unsigned size) { return size == 0 || write(p, size) == size; }
    bool Read(void* p, unsigned size) { return size == 0 || read(p, size) == size; }

    bool WriteU32(uint32_t v)
    {
        // Splitting by shifts fixes the byte order whatever the host uses: 0x01020304 goes out as
        // 04 03 02 01.
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        return Write(b, 4);
    }
    bool WriteF32(float f)
    {
        uint32_t v;
        // Copying the bits keeps every float pattern intact, including negative zero, and avoids
        // reading a float through an integer pointer, which the language does not allow.
        std::memcpy(&v, &f, 4);
        return WriteU32(v);
    }
    bool WriteFloats(const float* f, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            if (!WriteF32(f[i])) return false;
        return true;
    }
    bool ReadU32(uint32_t& v)
    {
        unsigned char b[4];
        if (!Read(b, 4)) return false;
        // The top byte is widened to unsigned before the shift, because a value of 128 or more
        // shifted by 24 would not fit in a signed int.
        v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }
    bool ReadF32(float& f)
    {
        uint32_t v;
        if (!ReadU32(v)) return false;
        std::memcpy(&f, &v, 4);
        return true;
    }
    bool ReadFloats(float* f, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            if (!ReadF32(f[i])) return false;
        return true;
    }

    bool WriteHeader(const unsigned char h[12]) { return Write(h, 12); }
    bool ReadHeader(unsigned char h[12]) { return Read(h, 12); }
    bool WriteWords(const unsigned* w, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            if (!WriteU32(w[i])) return false;
        return true;
    }
    bool ReadWords(unsigned* w, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i) {
            uint32_t v;
            if (!ReadU32(v)) return false;
            w[i] = v;
        }
        return true;
    }
    bool WriteLight(const RtLight& l)
    {
        if (!WriteU32(l.flags)) return false;
        // Walks from pos through density as one run of floats. With the flags word that makes 1 +
        // 23 = 24 words, or 96 bytes, which the two assertions below pin down. A new light field
        // means changing this count, the reader's count and the assertions.
        return WriteFloats(&l.pos[0], 23);
    }
    bool ReadLight(RtLight& l)
    {
        uint32_t flags;
        if (!ReadU32(flags)) return false;
        l.flags = flags;
        return ReadFloats(&l.pos[0], 23);
    }
};

static_assert(sizeof(RtLight) == 96, "the light record is stored field by field as 24 words");
static_assert(offsetof(RtLight, density) == 92, "the light record has no gaps");

// Adapts the caller's callbacks to Stream and counts the bytes moved. rtSave leaves the reader
// null and rtLoad the writer, so a transfer in the wrong direction yields 0 and fails in Read or
// Write.
class FuncStream : public Stream {
public:
    FuncStream(RtWriteFunc w, RtReadFunc r, void* user) : writer_(w), reader_(r), user_(user) {}
    unsigned read(void* buffer, unsigned size) override
    {
        if (!reader_) return 0;
        int n = reader_(user_, buffer, size);
        // A negative result or one above the requested size is treated as nothing moved. This
        // keeps a callback's error code out of the byte total that rtSave and rtLoad return.
        if (n < 0 || static_cast<unsigned>(n) > size) return 0;
        total_ += static_cast<unsigned>(n);
        return static_cast<unsigned>(n);
    }
    unsigned write(const void* buffer, unsigned size) override
    {
        if (!writer_) return 0;
        int n = writer_(user_, buffer, size);
        if (n < 0 || static_cast<unsigned>(n) > size) return 0;
        total_ += static_cast<unsigned>(n);
        return static_cast<unsigned>(n);
    }
    unsigned total() const { return total_; }

private:
    RtWriteFunc writer_;
    RtReadFunc reader_;
    void* user_;
    unsigned total_ = 0;
};

namespace {

const unsigned char kPixHeader[12] = {'r', 't', 'p', 0, kVersionMajor, 0, kVersionMinor, 0, 4, 4, 4, 4};
constexpr unsigned kSlotCount = 6;
// Elements per read while filling a large array, so that a lying count
// costs no more memory than the bytes that really arrive.
constexpr size_t kChunk = 4096;

// The loader skips this text up to the NUL and never parses it, so the wording may change without
// breaking old files, as long as no NUL appears earlier. Unlike the other writers, this one
// returns 0 for success and -1 for failure.
int WritePreamble(Stream& s, const RtContext* c, unsigned flags)
{
    std::unique_ptr<char[]> buf(new (std::nothrow) char[1024]);
    if (!buf) return -1;
    const RtModelStats& m = c->model;
    const RtRenderStats& r = c->renderer.stats;
    // Even with every number at ten digits the lines stay well below 1024 bytes, so len cannot run
    // past the buffer in the calls that append.
    int len = std::snprintf(buf.get(), 1024, "lumisect %u.%u by the Vexo developers\r\nfile format %u.%u\r\n",
                            kVersionMajor, kVersionMinor, kVersionMajor, kVersionMinor);
    if (flags & RT_MODEL)
        len += std::snprintf(buf.get() + len, 1024 - len,
                             "model: faceNum %u, triNum %u, lightNum %u, texNum %u, depth %u, numPasses %u, "
                             "antiAliasLevel %u\r\n",
                             m.faceNum, m.triNum, m.lightNum, m.texNum, m.depth, m.numPasses, m.antiAliasLevel);
    if (flags & RT_PIXBUF)
        len += std::snprintf(buf.get() + len, 1024 - len, "pixbuf: pixNum %u, pixTraced %u, lumisectd %u\r\n",
                             r.pixNum, r.pixTraced, r.lumisectd);
    len += std::snprintf(buf.get() + len, 1024 - len, "\r\n");
    // The terminating NUL is part of the preamble.
    return s.Write(buf.get(), static_cast<unsigned>(len) + 1) ? 0 : -1;
}

bool SaveModel(Stream& s, const RtContext* c)
{
    if (!s.WriteHeader(c->header)) return false;
    // Counts go before the items they cover, and an entry with no textures is still written.
    // Dropping one would shift the positions that the ids of later textures refer to.
    if (!s.WriteU32(static_cast<uint32_t>(c->textures.size()))) return false;
    for (const TexEntry& e : c->textures) {
        if (!s.WriteU32(e.count)) return false;
        for (unsigned i = 0; i < e.count; ++i) {
            const RtTexture* t = e.list[i];
            if (!s.WriteU32(t->width) || !s.WriteU32(t->height)) return false;
            if (!s.WriteWords(t->bits, t->width * t->height)) return false;
        }
    }
    if (!s.WriteU32(static_cast<uint32_t>(c->groups.size()))) return false;
    for (const FaceGroup& g : c->groups) {
        if (!s.WriteU32(g.count)) return false;
        for (unsigned f = 0; f < g.count; ++f) {
            const RtFace& face = g.faces[f];
            if (!s.WriteU32(face.blockNum)) return false;
            for (unsigned b = 0; b < face.blockNum; ++b) {
                const RtTriBlock& blk = face.blocks[b];
                if (!s.WriteU32(blk.count)) return false;
                // A vertex is eight floats starting at x, so a triangle takes 3 * 8 * 4 = 96
                // bytes. The pointer to the owning face is not stored; LoadFaces rebuilds it.
                for (unsigned t = 0; t < blk.count; ++t)
                    for (const RtVertex& v : blk.tris[t].v)
                        if (!s.WriteFloats(&v.x, 8)) return false;
            }
            const float* colours[5] = {face.ambient, face.diffuse, face.specular, face.filter, face.reflectivity};
            for (const float* col : colours)
                if (!s.WriteFloats(col, 3)) return false;
            if (!s.WriteF32(face.shininess)) return false;
            // The mask tells the loader how many ids follow and for which slots. Textures in slots
            // 0 and 3 give a mask of 9, followed by two ids in slot order.
            uint32_t mask = 0;
            for (unsigned i = 0; i < kSlotCount; ++i)
                if (face.tex[i]) mask |= 1u << i;
            if (!s.WriteU32(mask)) return false;
            for (unsigned i = 0; i < kSlotCount; ++i)
                if (face.tex[i] && !s.WriteU32(face.tex[i]->id)) return false;
        }
    }
    if (!s.WriteU32(c->lightCount)) return false;
    for (unsigned i = 0; i < c->lightCount; ++i)
        if (!s.WriteLight(c->lights[i])) return false;
    if (!s.WriteFloats(c->back, 3) || !s.WriteFloats(c->modelView, 16) || !s.WriteFloats(c->projection, 16))
        return false;
    // The cast keeps the bits of a negative origin: -1 is stored as 0xFFFFFFFF, and LoadModel
    // casts it back to -1.
    for (int v : c->viewport)
        if (!s.WriteU32(static_cast<uint32_t>(v))) return false;
    if (!s.WriteU32(c->state)) return false;
    // Writes the statistics struct as nine consecutive words starting at faceNum. LoadModel picks
    // entries 4 to 8 by position, so the order of the struct's members is part of the format.
    return s.WriteWords(&c->model.faceNum, 9);
}

bool SavePixbuf(Stream& s, const RtContext* c)
{
    const Renderer& r = c->renderer;
    if (!s.WriteHeader(kPixHeader) || !s.WriteFloats(r.inverse, 16)) return false;
    if (!s.WriteU32(r.pixbuf.width) || !s.WriteU32(r.pixbuf.height)) return false;
    // With a zero width or height no pixel words are written. LoadPixbuf makes the same decision
    // from the product of the two sizes, and both must agree or the statistics after them would be
    // misread.
    if (r.pixbuf.width && r.pixbuf.height && !s.WriteWords(r.pixbuf.pixels, r.pixbuf.width * r.pixbuf.height))
        return false;
    return s.WriteWords(&r.stats.pixNum, 3);
}

// Reads n words into a freshly allocated array, growing it chunk by chunk
// as the words arrive. NULL on a short read or when memory runs out.
unsigned* ReadWordArray(Stream& s, uint64_t n)
{
    // The count arrives as 64 bits so that width times height cannot wrap before this test. The
    // limit then keeps the byte size passed to realloc within size_t.
    if (n == 0 || n > SIZE_MAX / sizeof(unsigned)) return nullptr;
    unsigned* data = nullptr;
    size_t have = 0;
    while (have < n) {
        // Adds one chunk at first and then doubles, never going past n. For n = 10000 the sizes
        // are 4096, 8192 and 10000, and each step is filled from the stream before the next
        // allocation.
        size_t next = have + static_cast<size_t>(std::min<uint64_t>(n - have, have > kChunk ? have : kChunk));
        void* grown = std::realloc(data, next * sizeof(unsigned));
        if (!grown) {
            std::free(data);
            return nullptr;
        }
        data = static_cast<unsigned*>(grown);
        if (!s.ReadWords(data + have, static_cast<unsigned>(next - have))) {
            std::free(data);
            return nullptr;
        }
        have = next;
    }
    return data;
}

RtTexture* ReadTexture(Stream& s, unsigned id)
{
    uint32_t w, h;
    if (!s.ReadU32(w) || !s.ReadU32(h)) return nullptr;
    // The library never makes an empty texture, and shading one would
    // divide by its size.
    if (w == 0 || h == 0) return nullptr;
    unsigned* bits = ReadWordArray(s, static_cast<uint64_t>(w) * h);
    if (!bits) return nullptr;
    // The texture owns the pixel array from here on. If the record cannot be made, the array has
    // no owner yet and must be freed on the spot.
    RtTexture* t = new (std::nothrow) RtTexture{w, h, bits, id};
    if (!t) std::free(bits);
    return t;
}

bool LoadTextures(Stream& s, RtContext* c)
{
    uint32_t entries;
    if (!s.ReadU32(entries)) return false;
    for (uint32_t e = 0; e < entries; ++e) {
        uint32_t count;
        if (!s.ReadU32(count)) return false;
        // Owns the textures of this entry until the context takes them over. The array for the
        // context is allocated after the last one has arrived, so its size follows the data and
        // not the stored count.
        std::vector<RtTexture*> list;
        bool ok = true;
        for (uint32_t i = 0; i < count && ok; ++i) {
            // Textures of one entry share the entry's index as their id. rtLoad clears the model
            // first, so that index is also the entry's position in the context.
            RtTexture* t = ReadTexture(s, e);
            if (!t) {
                ok = false;
                break;
            }
            try {
                list.push_back(t);
            } catch (const std::bad_alloc&) {
                // The failed push_back left this texture out of the list, so the clean-up loop
                // below would not reach it.
                ReleaseTexture(t);
                ok = false;
            }
        }
        RtTexture** arr = nullptr;
        if (ok && !list.empty()) {
            arr = static_cast<RtTexture**>(std::malloc(list.size() * sizeof(RtTexture*)));
            ok = arr != nullptr;
        }
        if (ok) {
            if (arr) std::memcpy(arr, list.data(), list.size() * sizeof(RtTexture*));
            try {
                // An entry without textures is kept, with a null array, so that later entries hold
                // their positions. LoadFace refuses ids that point to such an entry.
                c->textures.push_back({arr, static_cast<unsigned>(list.size())});
            } catch (const std::bad_alloc&) {
                std::free(arr);
                ok = false;
            }
        }
        if (!ok) {
            for (RtTexture* t : list) ReleaseTexture(t);
            return false;
        }
        // Counts entries rather than textures: after loading three entries texNum is 3, which is
        // the position the next rtTexture call will fill.
        c->model.texNum++;
    }
    return true;
}

// Reads one face into f (whose block list it owns); false on failure, with
// whatever was read released.
bool LoadFace(Stream& s, RtContext* c, RtFace& f)
{
    // Blocks already attached to f stay attached when a later read fails. LoadFaces frees them by
    // calling ReleaseFace on the same record.
    uint32_t blocks;
    if (!s.ReadU32(blocks)) return false;
    for (uint32_t b = 0; b < blocks; ++b) {
        uint32_t count;
        if (!s.ReadU32(count)) return false;
        // Triangles arrive 96 bytes each; collect them in chunks and make the
        // block's array of exactly the right size once they are all read.
        std::vector<RtTriangle> tris;
        try {
            for (uint32_t t = 0; t < count; ++t) {
                RtTriangle tri;
                // Clears the members that are not in the stream, above all the owner pointer,
                // which stays unset until the face has its final address.
                std::memset(&tri, 0, sizeof tri);
                for (RtVertex& v : tri.v)
                    if (!s.ReadFloats(&v.x, 8)) return false;
                tris.push_back(tri);
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        RtTriangle* arr = AllocateTriangles(tris.size());
        if (!arr) return false;
        if (!tris.empty()) std::memcpy(arr, tris.data(), tris.size() * sizeof(RtTriangle));
        void* grown = std::realloc(f.blocks, sizeof(RtTriBlock) * (f.blockNum + 1));
        if (!grown) {
            // The new array is not in the face's list yet, so ReleaseFace would miss it.
            FreeTriangles(arr, tris.size());
            return false;
        }
        f.blocks = static_cast<RtTriBlock*>(grown);
        f.blocks[f.blockNum++] = {arr, count};
    }
    float* colours[5] = {f.ambient, f.diffuse, f.specular, f.filter, f.reflectivity};
    for (float* col : colours)
        if (!s.ReadFloats(col, 3)) return false;
    if (!s.ReadF32(f.shininess)) return false;
    uint32_t mask;
    if (!s.ReadU32(mask)) return false;
    if (mask & ~0x3Fu) return false;  // the saver never writes other bits
    for (unsigned i = 0; i < kSlotCount; ++i) {
        if (!(mask & (1u << i))) continue;
        uint32_t id;
        if (!s.ReadU32(id)) return false;
        // A face may only name a texture of this file.
        if (id >= c->textures.size() || c->textures[id].count == 0) return false;
        // An id names an entry, and the face borrows the first texture in it. LoadTextures has
        // already finished, so the pointer stays good for as long as the model does.
        f.tex[i] = c->textures[id].list[0];
    }
    return true;
}

bool LoadFaces(Stream& s, RtContext* c)
{
    uint32_t groups;
    if (!s.ReadU32(groups)) return false;
    for (uint32_t g = 0; g < groups; ++g) {
        uint32_t count;
        if (!s.ReadU32(count)) return false;
        // Faces are kept in a growing list until the group is complete, then
        // moved into their final array; triangles learn their owner last.
        std::vector<RtFace> faces;
        bool ok = true;
        for (uint32_t i = 0; i < count && ok; ++i) {
            RtFace f;
            std::memset(&f, 0, sizeof f);
            f.context = c;
            ok = LoadFace(s, c, f);
            if (ok) {
                try {
                    faces.push_back(f);
                } catch (const std::bad_alloc&) {
                    ok = false;
                }
            }
            // After a successful push_back the list's copy owns the block pointers, so the local
            // record must be released only on failure. Doing it in both cases would free the same
            // blocks twice.
            if (!ok) ReleaseFace(&f);
        }
        RtFace* arr = nullptr;
        if (ok) {
            // One extra zeroed record, as in rtFaces, keeps the array valid for an empty group.
            arr = static_cast<RtFace*>(std::calloc(faces.size() + 1, sizeof(RtFace)));
            ok = arr != nullptr;
        }
        if (ok) {
            // A byte copy moves the block pointers along with the faces. If push_back then fails,
            // arr is freed as plain memory and the blocks are released once, through the list.
            if (!faces.empty()) std::memcpy(arr, faces.data(), faces.size() * sizeof(RtFace));
            try {
                c->groups.push_back({arr, static_cast<unsigned>(faces.size())});
            } catch (const std::bad_alloc&) {
                std::free(arr);
                ok = false;
            }
        }
        if (!ok) {
            for (RtFace& f : faces) ReleaseFace(&f);
            return false;
        }
        // The faces have reached their final address only now. Pointers set earlier would refer to
        // the temporary list, whose storage moves as it grows and is gone after this pass.
        for (unsigned i = 0; i < faces.size(); ++i) {
            RtFace& f = arr[i];
            for (unsigned b = 0; b < f.blockNum; ++b) {
                for (unsigned t = 0; t < f.blocks[b].count; ++t) f.blocks[b].tris[t].face = &f;
                c->model.triNum += f.blocks[b].count;
            }
        }
        c->model.faceNum += static_cast<unsigned>(faces.size());
    }
    return true;
}

// Each light is appended after its 96 bytes have been read, so the array grows no faster than the
// stream. Lights read before a failure remain in the context and are freed with the model.
bool LoadLights(Stream& s, RtContext* c)
{
    uint32_t count;
    if (!s.ReadU32(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        RtLight l;
        if (!s.ReadLight(l)) return false;
        void* grown = std::realloc(c->lights, sizeof(RtLight) * (c->lightCount + 1));
        if (!grown) return false;
        c->lights = static_cast<RtLight*>(grown);
        c->lights[c->lightCount++] = l;
        c->model.lightNum++;
    }
    return true;
}

bool LoadModel(Stream& s, RtContext* c)
{
    unsigned char header[12];
    if (!s.ReadHeader(header) || std::memcmp(header, c->header, 12) != 0) return false;
    // The counters are recounted from what arrives rather than trusted, so
    // that the ids of textures made after the load stay unique.
    if (!LoadTextures(s, c) || !LoadFaces(s, c) || !LoadLights(s, c)) return false;
    if (!s.ReadFloats(c->back, 3) || !s.ReadFloats(c->modelView, 16) || !s.ReadFloats(c->projection, 16))
        return false;
    for (int& v : c->viewport) {
        uint32_t u;
        if (!s.ReadU32(u)) return false;
        v = static_cast<int>(u);
    }
    // Negative sizes are stored by no saver; keep them as rtViewport would.
    if (c->viewport[2] < 0 || c->viewport[3] < 0) rtViewport(c, c->viewport[0], c->viewport[1], c->viewport[2], c->viewport[3]);
    uint32_t state;
    if (!s.ReadU32(state)) return false;
    // The stream holds no octree, so a loaded model must be compiled again even if it was compiled
    // when saved. The compiling and rendering bits describe work running at the time of saving and
    // are dropped as well. The remaining bits are taken over.
    c->state = state & ~(RT_COMPILING | RT_COMPILED | RT_RENDERING);
    unsigned stats[9];
    if (!s.ReadWords(stats, 9)) return false;
    RtModelStats& m = c->model;
    // Entries 0 to 3 are the counters and are ignored. The settings pass through the same limits
    // as in the setters, so a stored depth of 0 becomes 1 and one of 200 becomes 16.
    m.depth = Clamp(stats[4], 16);
    m.numPasses = Clamp(stats[5], 16);
    m.antiAliasLevel = Clamp(stats[6], 16);
    m.shadowAntiAliasLevel = Clamp(stats[7], 4);
    m.texAntiAliasLevel = Clamp(stats[8], 2);
    return true;
}

bool LoadPixbuf(Stream& s, RtContext* c)
{
    Renderer& r = c->renderer;
    unsigned char header[12];
    if (!s.ReadHeader(header) || std::memcmp(header, kPixHeader, 12) != 0) return false;
    if (!s.ReadFloats(r.inverse, 16)) return false;
    uint32_t w, h;
    if (!s.ReadU32(w) || !s.ReadU32(h)) return false;
    // Widening first matters: 65536 by 65536 is 4294967296, which would wrap to 0 in 32 bits and
    // be taken for an empty buffer.
    const uint64_t count = static_cast<uint64_t>(w) * h;
    if (count > 0) {
        unsigned* pixels = ReadWordArray(s, count);
        if (!pixels) return false;
        // The context owns the pixels from here, so a short read of the statistics below leaves
        // nothing to free at this point. The old buffer was released by rtClear in rtLoad; without
        // that step this assignment would lose it.
        r.pixbuf = {w, h, pixels};
    } else {
        r.pixbuf = {w, h, nullptr};
    }
    return s.ReadWords(&r.stats.pixNum, 3);
}

}  // namespace

}  // namespace lumisect

using namespace lumisect;

// Returns the number of bytes written, 0 when the flags name no section, or -1. A failure can come
// after the callback has already received data, so the caller must discard the output on -1.
extern "C" int rtSave(RtContext* ctx, RtWriteFunc write, void* user, unsigned flags)
{
    flags &= RT_MODEL | RT_PIXBUF;
    if (!flags) return 0;
    FuncStream s(write, nullptr, user);
    if (WritePreamble(s, ctx, flags) != 0) return -1;
    if (flags & RT_MODEL) {
        if (ctx->state & RT_COMPILING) return -1;
        if (!SaveModel(s, ctx)) return -1;
    }
    if ((flags & RT_PIXBUF) && !SavePixbuf(s, ctx)) return -1;
    return static_cast<int>(s.total());
}

extern "C" int rtLoad(RtContext* ctx, RtReadFunc read, void* user, unsigned flags)
{
    if (Busy(ctx)) return -1;
    flags &= RT_MODEL | RT_PIXBUF;
    // The old sections are dropped before the first byte is read, so a failed load does not bring
    // them back. It leaves the pieces that were read so far, which rtClear can remove.
    rtClear(ctx, flags);
    FuncStream s(nullptr, read, user);
    // The preamble has no stored length, so it is skipped byte by byte until its NUL. A stream
    // that ends before one fails here.
    for (;;) {
        unsigned char b;
        if (!s.Read(&b, 1)) return -1;
        if (b == 0) break;
    }
    if (flags & RT_MODEL) {
        if (!LoadModel(s, ctx)) return -1;
    }
    // No section can be skipped. A stream saved with both sections can be loaded for the model
    // alone, but asking for the pixels alone meets the model header and fails.
    if (flags & RT_PIXBUF) {
        if (!LoadPixbuf(s, ctx)) return -1;
    }
    return static_cast<int>(s.total());
}
