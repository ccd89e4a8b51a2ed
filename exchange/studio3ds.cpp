#include "exchange/studio3ds.h"

#include "document/figure.h"
#include "document/group.h"
#include "document/lightsrc.h"
#include "document/vexodoc.h"
#include "document/view3d_state.h"
#include "geometry/quadcell.h"
#include "materials/material.h"
#include "platform/atomic_file.h"
#include "platform/collections.h"
#include "platform/cstring.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "surfaces/face.h"

#include <lib3ds/camera.h>
#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/light.h>
#include <lib3ds/material.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/vector.h>
#include <lib3ds/viewport.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The file's bytes in memory, behind the library's io callbacks.
struct Buffer {
    std::string bytes;
    long at = 0;
    bool failed = false;
    // What the library may read in all: a file is read about once, each
    // chunk's head two or three times. The library walks the chunks inside
    // one by their lengths and stops only at a chunk numbered 0, so a
    // chunk of length 0 deep inside would be read over and over for ever;
    // once the budget is spent every read fails and gives zeros, which ends
    // every such walk.
    size_t budget = 0;
    size_t read = 0;
    bool spent = false;
};

Lib3dsBool IoError(void* self) { return static_cast<Buffer*>(self)->failed ? LIB3DS_TRUE : LIB3DS_FALSE; }

long IoSeek(void* self, long offset, Lib3dsIoSeek origin)
{
    auto* b = static_cast<Buffer*>(self);
    long base = origin == LIB3DS_SEEK_SET ? 0 : origin == LIB3DS_SEEK_CUR ? b->at : static_cast<long>(b->bytes.size());
    const long to = base + offset;
    if (to < 0) {
        b->failed = true;
        return -1;
    }
    b->at = to;
    return 0;
}

long IoTell(void* self) { return static_cast<Buffer*>(self)->at; }

size_t IoRead(void* self, void* buffer, size_t size)
{
    auto* b = static_cast<Buffer*>(self);
    const long total = static_cast<long>(b->bytes.size());
    if (size > b->budget - std::min(b->read, b->budget)) b->spent = true;
    if (b->at >= total || b->spent) {
        b->failed = true;
        std::memset(buffer, 0, size);
        return 0;
    }
    const size_t n = std::min<size_t>(size, static_cast<size_t>(total - b->at));
    std::memcpy(buffer, b->bytes.data() + b->at, n);
    if (n < size) {
        std::memset(static_cast<char*>(buffer) + n, 0, size - n);
        b->failed = true;
    }
    b->at += static_cast<long>(n);
    b->read += size;
    return n;
}

size_t IoWrite(void* self, const void* buffer, size_t size)
{
    auto* b = static_cast<Buffer*>(self);
    const size_t at = static_cast<size_t>(b->at);
    if (b->bytes.size() < at + size) b->bytes.resize(at + size);
    std::memcpy(b->bytes.data() + at, buffer, size);
    b->at += static_cast<long>(size);
    return size;
}

struct FileFree {
    void operator()(Lib3dsFile* f) const { lib3ds_file_free(f); }
};
using FilePtr = std::unique_ptr<Lib3dsFile, FileFree>;

void CopyName(char (&to)[64], const std::string& name)
{
    std::memset(to, 0, sizeof to);
    std::strncpy(to, name.c_str(), sizeof to - 1);
}

std::string MaterialName(const CMaterial* m) { return FormatString("M_%08X", m ? m->m_ID : 0u).GetString(); }

unsigned U16At(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

uint32_t U32At(const std::string& bytes, size_t at)
{
    return U16At(bytes, at) | static_cast<uint32_t>(U16At(bytes, at + 2)) << 16;
}

// lib3ds trusts the indices inside a mesh: on reading it works out each
// triangle's normal from the vertices the triangle names, and a material
// group writes its name into the triangles it lists. An index past the
// vertices or the triangles is a read or write past the library's lists,
// so every index is checked here, on the bytes, before the library sees
// them. The mesh's chunks [begin, end) are known to nest. Empty when the
// indices hold, else what is wrong.
std::string MeshIndexFault(const std::string& bytes, size_t begin, size_t end)
{
    // The library keeps the last vertex list it meets, whatever comes after.
    unsigned points = 0;
    for (size_t at = begin; at + 6 <= end; at += U32At(bytes, at + 2))
        if (U16At(bytes, at) == 0x4110) points = U16At(bytes, at + 6);
    for (size_t at = begin; at + 6 <= end; at += U32At(bytes, at + 2)) {
        if (U16At(bytes, at) != 0x4120) continue;
        const size_t chunkEnd = at + U32At(bytes, at + 2);
        const unsigned faces = U16At(bytes, at + 6);
        for (unsigned f = 0; f < faces; ++f)
            for (unsigned k = 0; k < 3; ++k) {
                const unsigned index = U16At(bytes, at + 8 + 8 * f + 2 * k);
                if (index >= points)
                    return FormatString("a triangle names vertex %u of a mesh of %u vertices", index, points)
                        .GetString();
            }
        for (size_t sub = at + 8 + 8 * static_cast<size_t>(faces); sub + 6 <= chunkEnd; sub += U32At(bytes, sub + 2)) {
            if (U16At(bytes, sub) != 0x4130) continue;
            const size_t subEnd = sub + U32At(bytes, sub + 2);
            // A material group: a NUL-ended name of at most 64 bytes, a
            // count and that many triangle numbers.
            const size_t name = sub + 6;
            const void* nul = std::memchr(bytes.data() + name, 0, std::min<size_t>(subEnd - name, 64));
            if (!nul) return "a material group's name has no end";
            const size_t list = static_cast<size_t>(static_cast<const char*>(nul) - bytes.data()) + 1;
            if (list + 2 > subEnd) return "a material group is cut short";
            const unsigned count = U16At(bytes, list);
            if (list + 2 + 2 * static_cast<size_t>(count) > subEnd) return "a material group is cut short";
            for (unsigned i = 0; i < count; ++i) {
                const unsigned index = U16At(bytes, list + 2 + 2 * i);
                if (index >= faces)
                    return FormatString("a material group names triangle %u of a mesh of %u triangles", index,
                                        faces)
                        .GetString();
            }
        }
    }
    return {};
}

// The chunks nest inside each other's lengths down to the leaves the reader
// takes apart, and every index inside a mesh lies inside its lists: a file
// that lies is refused before the library sees it. *fault says why when it
// is known beyond "damaged".
bool ChunksNest(const std::string& bytes, size_t begin, size_t end, int depth, std::string* fault)
{
    if (depth > 32) return false;
    size_t at = begin;
    while (at + 6 <= end) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        const unsigned id = p[0] | p[1] << 8;
        const uint32_t length = static_cast<uint32_t>(p[2]) | static_cast<uint32_t>(p[3]) << 8 |
                                static_cast<uint32_t>(p[4]) << 16 | static_cast<uint32_t>(p[5]) << 24;
        if (length < 6 || length > end - at) return false;
        // Lists whose count must fit in their chunk: points and texture
        // vertices (12 and 8 bytes each), triangles (8 bytes each, the
        // material groups after them).
        const size_t body = length - 6;
        auto count = [&] { return body >= 2 ? static_cast<size_t>(p[6] | p[7] << 8) : 0; };
        if ((id == 0x4110 || id == 0x4140 || id == 0x4120) && body < 2) return false;
        if (id == 0x4110 && 2 + 12 * count() > body) return false;
        if (id == 0x4140 && 2 + 8 * count() > body) return false;
        if (id == 0x4120) {
            const size_t list = 2 + 8 * count();
            if (list > body || !ChunksNest(bytes, at + 6 + list, at + length, depth + 1, fault)) return false;
        }
        // Containers whose contents are chunks again.
        static const unsigned kContainers[] = {0x4D4D, 0x3D3D, 0x4000, 0x4100, 0xAFFF, 0xB000};
        if (std::find(std::begin(kContainers), std::end(kContainers), id) != std::end(kContainers)) {
            // An object starts with its NUL-ended name.
            size_t inner = at + 6;
            if (id == 0x4000) {
                const void* nul = std::memchr(bytes.data() + inner, 0, at + length - inner);
                if (!nul) return false;
                inner = static_cast<size_t>(static_cast<const char*>(nul) - bytes.data()) + 1;
                // The library keeps a name in 64 bytes, its NUL included,
                // and a longer one overruns them.
                if (inner - (at + 6) > 64) return false;
            }
            if (!ChunksNest(bytes, inner, at + length, depth + 1, fault)) return false;
            if (id == 0x4100) {
                std::string why = MeshIndexFault(bytes, inner, at + length);
                if (!why.empty()) {
                    if (fault) *fault = std::move(why);
                    return false;
                }
            }
        }
        at += length;
    }
    // Inside a chunk the library reads a head from the last few bytes too,
    // past the end of the file, and starts the chunk it names: a mesh made
    // that way is lost when its reading fails.
    return depth == 0 || at == end;
}

void PutU16(std::string& v, unsigned x)
{
    v.push_back(static_cast<char>(x & 255));
    v.push_back(static_cast<char>((x >> 8) & 255));
}

void PutU32(std::string& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<char>((x >> (8 * i)) & 255));
}

// An uncompressed 32-bit BMP of the texture's image: blue, green, red and
// an opaque alpha a pixel, the rows bottom row first (a positive height).
std::string TextureBmp(const CTexture::Image& image)
{
    const uint32_t w = static_cast<uint32_t>(image.width), h = static_cast<uint32_t>(image.height);
    const uint32_t imageBytes = 4 * w * h;
    std::string v;
    v.reserve(54 + imageBytes);
    v += "BM";
    PutU32(v, 54 + imageBytes);
    PutU32(v, 0);
    PutU32(v, 54);
    PutU32(v, 40);
    PutU32(v, w);
    PutU32(v, h);
    PutU16(v, 1);
    PutU16(v, 32);
    PutU32(v, 0);
    PutU32(v, imageBytes);
    for (int i = 0; i < 4; ++i) PutU32(v, 0);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
        v.push_back(static_cast<char>(image.rgb[3 * i + 2]));
        v.push_back(static_cast<char>(image.rgb[3 * i + 1]));
        v.push_back(static_cast<char>(image.rgb[3 * i]));
        v.push_back(static_cast<char>(255));
    }
    return v;
}

// Writes a textured material's two side files into the folder: T_nnnn.IFL,
// the first number (hexadecimal, from 1) whose list file is not there yet,
// naming T_nnnn.BMP beside it. The list file's name, or empty when a file
// could not be written.
std::string WriteTextureFiles(const std::string& folder, const CTexture::Image& image)
{
    namespace fs = std::filesystem;
    for (unsigned n = 1; n <= 10000; ++n) {
        const std::string list = FormatString("T_%04X.IFL", n).GetString();
        std::error_code ec;
        if (fs::exists(fs::path(folder) / list, ec) || ec) continue;
        const std::string bitmap = FormatString("T_%04X.BMP", n).GetString();
        if (!WriteFileAtomically((fs::path(folder) / bitmap).string(), TextureBmp(image)) ||
            !WriteFileAtomically((fs::path(folder) / list).string(), bitmap + "\r\n"))
            return {};
        return list;
    }
    return {};
}

// False when a texture's side files could not be written.
bool PutMaterials(Lib3dsFile* file, CVexoDoc* doc, const std::string& textureFolder)
{
    const int n = doc->GetNumMaterial(0);
    for (int i = 0; i < n; ++i) {
        CMaterial* m = doc->GetMaterialByIndex(i, 0);
        if (!m) continue;
        // A merged part may hold a copy of a material of the same number:
        // the file names each material once.
        if (lib3ds_file_material_by_name(file, MaterialName(m).c_str())) continue;
        Lib3dsMaterial* out = lib3ds_material_new();
        if (!out) continue;
        CopyName(out->name, MaterialName(m));
        for (int k = 0; k < 4; ++k) {
            out->ambient[k] = m->m_Ambient[k];
            out->diffuse[k] = m->m_Diffuse[k];
            out->specular[k] = m->m_Specular[k];
        }
        out->shininess = m->m_Shininess;
        out->shin_strength = 0.2f;
        out->transparency = 1.0f - m->m_Specular[3];
        out->shading = 3;
        out->soften = LIB3DS_TRUE;
        out->two_sided = LIB3DS_TRUE;
        CTexture* texture = m->GetTexture();
        // The image is read from its file when nothing has shown it yet.
        if (texture && texture->m_Image.rgb.empty() && !texture->LoadFailed()) texture->LoadImage();
        const bool image = texture && texture->m_Image.width > 0 && texture->m_Image.height > 0 &&
                           texture->m_Image.rgb.size() >= 3u * static_cast<size_t>(texture->m_Image.width) *
                                                              static_cast<size_t>(texture->m_Image.height);
        if (image && !textureFolder.empty()) {
            const std::string list = WriteTextureFiles(textureFolder, texture->m_Image);
            if (list.empty()) {
                lib3ds_material_free(out);
                return false;
            }
            CopyName(out->texture1_map.name, list);
            out->texture1_map.percent = 1.0f;
        }
        lib3ds_file_insert_material(file, out);
    }
    return true;
}

int PutFace(Lib3dsFile* file, CFace* face, unsigned number)
{
    const int cells = face->GetCellCount();
    if (cells <= 0) return 0;
    if (4L * cells > 65535) return 1;
    Lib3dsMesh* mesh = lib3ds_mesh_new(FormatString("F_%08X", number).GetString());
    if (!mesh) return 1;
    const unsigned vertices = static_cast<unsigned>(4 * cells);
    if (!lib3ds_mesh_new_point_list(mesh, vertices) || !lib3ds_mesh_new_texel_list(mesh, vertices) ||
        !lib3ds_mesh_new_face_list(mesh, static_cast<unsigned>(2 * cells))) {
        lib3ds_mesh_free(mesh);
        return 1;
    }
    const std::string material = MaterialName(face->GetMaterial(0));
    for (int j = 0; j < cells; ++j) {
        CQuadCell cell = *face->GetCell(j);
        cell.TransformTexCoords(face->m_TexMatrix);
        const CQuadVertex* v[4] = {&cell.V0, &cell.V1, &cell.V2, &cell.V3};
        for (int k = 0; k < 4; ++k) {
            Lib3dsPoint& p = mesh->pointL[4 * j + k];
            p.pos[0] = static_cast<float>(v[k]->P.x);
            p.pos[1] = static_cast<float>(v[k]->P.y);
            p.pos[2] = static_cast<float>(v[k]->P.z);
            mesh->texelL[4 * j + k][0] = static_cast<float>(v[k]->s);
            mesh->texelL[4 * j + k][1] = static_cast<float>(v[k]->t);
        }
        const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int half = 0; half < 2; ++half) {
            Lib3dsFace& f = mesh->faceL[2 * j + half];
            for (int k = 0; k < 3; ++k) f.points[k] = static_cast<Lib3dsWord>(4 * j + corners[half][k]);
            f.flags = 7;
            f.smoothing = 1;
            CopyName(f.material, material);
        }
    }
    lib3ds_file_insert_mesh(file, mesh);
    return 0;
}

// ---- The camera of an orthographic view ----------------------------------------

// A direction as lib3ds's camera matrix for eye, target and roll turns it.
CPoint3d CameraSpace(const CPoint3d& eye, const CPoint3d& target, float roll, const CPoint3d& d)
{
    Lib3dsVector pos = {static_cast<float>(eye.x), static_cast<float>(eye.y), static_cast<float>(eye.z)};
    Lib3dsVector tgt = {static_cast<float>(target.x), static_cast<float>(target.y), static_cast<float>(target.z)};
    Lib3dsMatrix m;
    lib3ds_matrix_camera(m, pos, tgt, roll);
    Lib3dsVector o = {0, 0, 0}, p = {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)};
    Lib3dsVector a, b;
    lib3ds_vector_transform(a, m, o);
    lib3ds_vector_transform(b, m, p);
    return CPoint3d(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
}

CPoint3d UnitOf(const CPoint3d& v)
{
    const double l = v.Length();
    return l > 0 ? v * (1.0 / l) : v;
}

// The roll, in the unit and sense in which readers of the file take it, that
// shows the world direction `up` upright through the camera from eye to
// target. The screen's up is found as world Z seen by a level camera; the
// roll is then the turn about the line of sight that brings `up` there,
// checked through the same camera matrix (a straight-down camera has no
// level of its own, so its roll is whatever that matrix makes of it).
float RollShowingUp(const CPoint3d& eye, const CPoint3d& target, const CPoint3d& up)
{
    const CPoint3d screenUp = UnitOf(CameraSpace(CPoint3d(0, -10, 0), CPoint3d(0, 0, 0), 0, CPoint3d(0, 0, 1)));
    const CPoint3d forward = UnitOf(CameraSpace(eye, target, 0, target - eye));
    CPoint3d seen = CameraSpace(eye, target, 0, up);
    seen = UnitOf(seen - forward * seen.Dot(forward));
    const double turn = std::atan2(seen.Cross(screenUp).Dot(forward), seen.Dot(screenUp));
    float best = 0;
    double bestScore = -2;
    for (const double r : {turn * 180.0 / std::numbers::pi, -turn * 180.0 / std::numbers::pi, turn, -turn}) {
        const double score = UnitOf(CameraSpace(eye, target, static_cast<float>(r), up)).Dot(screenUp);
        if (score > bestScore + 1e-6) {
            bestScore = score;
            best = static_cast<float>(r);
        }
    }
    return best;
}

// An orthographic view seen through a camera: on the view's direction,
// aimed at the middle of the visible rectangle at the depth of the middle
// of the exported meshes, as far off as the field of view needs to take in
// the rectangle (and never inside the meshes), rolled so that the view's
// up stays up.
void AimAtOrthographicView(Lib3dsCamera* camera, const CView3dState& view, const Lib3dsFile* file)
{
    // The view matrix turns world points into view coordinates; its rows
    // are the view's axes in the world.
    const double* m = view.m_ViewMatrix;
    const CPoint3d ex = UnitOf(CPoint3d(m[0], m[4], m[8]));
    const CPoint3d ey = UnitOf(CPoint3d(m[1], m[5], m[9]));
    const CPoint3d ez = UnitOf(CPoint3d(m[2], m[6], m[10]));
    if (ex.Length() == 0 || ey.Length() == 0 || ez.Length() == 0) return;
    const CPoint3d shift(m[12], m[13], m[14]);
    double zMin = 0, zMax = 0;
    bool any = false;
    for (const Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next)
        for (unsigned k = 0; k < mesh->points; ++k) {
            const float* q = mesh->pointL[k].pos;
            const double z = ez.Dot(CPoint3d(q[0], q[1], q[2])) + shift.z;
            zMin = any ? std::min(zMin, z) : z;
            zMax = any ? std::max(zMax, z) : z;
            any = true;
        }
    const double* box = view.m_ViewBox;
    const double cx = (box[0] + box[1]) / 2, cy = (box[2] + box[3]) / 2, cz = (zMin + zMax) / 2;
    const CPoint3d target = ex * (cx - shift.x) + ey * (cy - shift.y) + ez * (cz - shift.z);
    const double fov = camera->fov > 1.0f && camera->fov < 179.0f ? camera->fov : 40.0;
    const double half = std::max(std::fabs(box[1] - box[0]), std::fabs(box[3] - box[2])) / 2;
    double distance = half / std::tan(fov * std::numbers::pi / 360.0);
    distance = std::max(distance, zMax - cz + camera->near_range);
    if (!(distance > 0) || !std::isfinite(distance)) distance = camera->near_range;
    const CPoint3d eye = target + ez * distance;
    for (int k = 0; k < 3; ++k) {
        camera->position[k] = static_cast<float>(k == 0 ? eye.x : k == 1 ? eye.y : eye.z);
        camera->target[k] = static_cast<float>(k == 0 ? target.x : k == 1 ? target.y : target.z);
    }
    camera->roll = RollShowingUp(eye, target, ey);
}

}  // namespace

int Export3dsBytes(CVexoDoc* doc, std::string& out, const std::string& textureFolder, const int* viewRect)
{
    if (!doc) {
        InfoBoxId(296);
        return 1;
    }
    FilePtr file(lib3ds_file_new());
    if (!file) return 1;
    for (int k = 0; k < 3; ++k) file->ambient[k] = 0.3f;
    const CView3dState* view = GetDocumentHooks().GetView3dState(doc);
    // Without a 3D view there is no picture to match: the stored camera.
    const bool seen = view != nullptr;
    CView3dState plain;
    if (!view) view = &plain;
    file->background.solid.use = LIB3DS_TRUE;
    for (int k = 0; k < 3; ++k) file->background.solid.col[k] = view->m_Background[k] / 255.0f;
    file->atmosphere.fog.use = LIB3DS_FALSE;
    Lib3dsCamera* camera = lib3ds_camera_new("Camera1");
    if (camera) {
        camera->position[0] = static_cast<float>(view->m_Eye.x);
        camera->position[1] = static_cast<float>(view->m_Eye.y);
        camera->position[2] = static_cast<float>(view->m_Eye.z);
        camera->target[0] = static_cast<float>(view->m_Target.x);
        camera->target[1] = static_cast<float>(view->m_Target.y);
        camera->target[2] = static_cast<float>(view->m_Target.z);
        camera->roll = 0;
        camera->fov = view->m_CameraAngle > 0 ? static_cast<float>(view->m_CameraAngle) : 40.0f;
        camera->see_cone = LIB3DS_TRUE;
        camera->near_range = 50.0f;
        camera->far_range = 300000.0f;
        lib3ds_file_insert_camera(file.get(), camera);
    }
    CArray<CFigure*> lights;
    doc->GetLightSources(lights);
    for (INT_PTR i = 0; i < lights.GetSize(); ++i) {
        auto* light = DynamicDowncast<CLightSrc>(lights[i]);
        if (!light || !light->IsOn()) continue;
        Lib3dsLight* out = lib3ds_light_new(light->m_Name.GetString());
        if (!out) continue;
        for (int k = 0; k < 3; ++k) out->color[k] = light->m_Diffuse[k];
        out->position[0] = static_cast<float>(light->m_Position.x);
        out->position[1] = static_cast<float>(light->m_Position.y);
        out->position[2] = static_cast<float>(light->m_Position.z);
        out->inner_range = 10.0f;
        out->outer_range = 100.0f;
        lib3ds_file_insert_light(file.get(), out);
    }
    if (!PutMaterials(file.get(), doc, textureFolder)) {
        ErrorBox(FormatString("3DS: the texture files cannot be written to %s", textureFolder.c_str()));
        return 1;
    }
    unsigned number = 0;
    // A group's faces are its members', and the members are figures of the
    // list themselves: the group is passed over, and a face met twice on
    // any other way is written once.
    std::unordered_set<const CFace*> exported;
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f || f->IsHidden() || DynamicDowncast<CGroup>(f)) continue;
        CPtrArray faces;
        f->CollectFaces(&faces);
        for (INT_PTR j = 0; j < faces.GetSize(); ++j) {
            auto* face = static_cast<CFace*>(faces[j]);
            if (!face || !exported.insert(face).second) continue;
            if (PutFace(file.get(), face, ++number)) {
                ErrorBox("3DS: a mesh has more than 65535 vertices");
                return 1;
            }
        }
    }
    // The camera shows what the user sees: the perspective view's own eye,
    // or a camera standing in for an orthographic view.
    if (camera && seen && !view->m_Perspective) AimAtOrthographicView(camera, *view, file.get());
    // A face without a material of the document names the plain one; the
    // file must hold every material its meshes name.
    for (Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next)
        for (unsigned k = 0; k < mesh->faces; ++k) {
            const char* name = mesh->faceL[k].material;
            if (!name[0] || lib3ds_file_material_by_name(file.get(), name)) continue;
            const CMaterial plain;
            Lib3dsMaterial* out = lib3ds_material_new();
            if (!out) return 1;
            CopyName(out->name, name);
            for (int c = 0; c < 4; ++c) {
                out->ambient[c] = plain.m_Ambient[c];
                out->diffuse[c] = plain.m_Diffuse[c];
                out->specular[c] = plain.m_Specular[c];
            }
            out->shininess = plain.m_Shininess;
            out->shin_strength = 0.2f;
            out->transparency = 1.0f - plain.m_Specular[3];
            out->shading = 3;
            out->soften = LIB3DS_TRUE;
            out->two_sided = LIB3DS_TRUE;
            lib3ds_file_insert_material(file.get(), out);
        }
    // The view the file opens in: one pane looking through "Camera1", the
    // size of the 3D view's window (centre and size).
    const int rect[4] = {viewRect ? viewRect[0] : 0, viewRect ? viewRect[1] : 0, viewRect ? viewRect[2] : 640,
                         viewRect ? viewRect[3] : 480};
    file->viewport.layout.style = LIB3DS_LAYOUT_SINGLE;
    file->viewport.layout.active = 0;
    file->viewport.layout.position[0] = 0;
    file->viewport.layout.position[1] = 0;
    file->viewport.layout.size[0] = static_cast<Lib3dsWord>(std::clamp(rect[2], 0, 65535));
    file->viewport.layout.size[1] = static_cast<Lib3dsWord>(std::clamp(rect[3], 0, 65535));
    lib3ds_viewport_set_views(&file->viewport, 1);
    if (file->viewport.layout.viewL) {
        Lib3dsView& v = file->viewport.layout.viewL[0];
        v.type = LIB3DS_VIEW_TYPE_CAMERA;
        v.position[0] = static_cast<Lib3dsIntw>(std::clamp(rect[0] + rect[2] / 2, -32768, 32767));
        v.position[1] = static_cast<Lib3dsIntw>(std::clamp(rect[1] + rect[3] / 2, -32768, 32767));
        v.size[0] = static_cast<Lib3dsIntw>(std::clamp(rect[2], 0, 32767));
        v.size[1] = static_cast<Lib3dsIntw>(std::clamp(rect[3], 0, 32767));
        v.zoom = 1.0f;
        std::strncpy(v.camera, "Camera1", sizeof v.camera - 1);
    }
    file->viewport.default_view.type = LIB3DS_VIEW_TYPE_CAMERA;
    std::strncpy(file->viewport.default_view.camera, "Camera1", sizeof file->viewport.default_view.camera - 1);
    Buffer buffer;
    Lib3dsIo* io = lib3ds_io_new(&buffer, &IoError, &IoSeek, &IoTell, &IoRead, &IoWrite);
    if (!io) return 1;
    const Lib3dsBool written = lib3ds_file_write(file.get(), io);
    lib3ds_io_free(io);
    if (!written || buffer.failed) return 1;
    out = std::move(buffer.bytes);
    return 0;
}

int Export3ds(const char* path, CVexoDoc* doc, const int* viewRect)
{
    std::string bytes;
    std::string folder;
    if (path) {
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        folder = parent.empty() ? std::string(".") : parent.string();
    }
    if (Export3dsBytes(doc, bytes, folder, viewRect)) return 1;
    if (!path || !WriteFileAtomically(path, bytes)) {
        ErrorBox("Problem to open file !");
        return 1;
    }
    return 0;
}

int Import3dsBytes(const char* data, size_t size, CVexoDoc* doc)
{
    if (!doc) {
        InfoBoxId(296);
        return 1;
    }
    Buffer buffer;
    buffer.bytes.assign(data, size);
    buffer.budget = 16 * size + 4096;
    std::string fault;
    if (size < 6 || static_cast<uint8_t>(data[0]) != 0x4D || static_cast<uint8_t>(data[1]) != 0x4D ||
        !ChunksNest(buffer.bytes, 0, size, 0, &fault)) {
        ErrorBox(fault.empty() ? "3DS: the file is damaged" : ("3DS: the file is damaged: " + fault).c_str());
        return 1;
    }
    FilePtr file(lib3ds_file_new());
    if (!file) return 1;
    Lib3dsIo* io = lib3ds_io_new(&buffer, &IoError, &IoSeek, &IoTell, &IoRead, &IoWrite);
    if (!io) return 1;
    const Lib3dsBool read = lib3ds_file_read(file.get(), io);
    lib3ds_io_free(io);
    // A walk cut short by the budget may still end as a read the library
    // calls whole.
    if (!read || buffer.spent) {
        ErrorBox("3DS: the file is damaged");
        return 1;
    }
    std::map<std::string, CMaterial*> materials;
    for (Lib3dsMaterial* m = file->materials; m; m = m->next) {
        auto* made = new CMaterial();
        for (int k = 0; k < 4; ++k) {
            made->m_Ambient[k] = m->ambient[k];
            made->m_Diffuse[k] = m->diffuse[k];
            made->m_Specular[k] = m->specular[k];
        }
        made->m_Ambient[3] = made->m_Diffuse[3] = made->m_Specular[3] = 1.0f - m->transparency;
        made->m_Shininess = m->shininess;
        const std::string name(m->name, strnlen(m->name, sizeof m->name));
        CMaterial* kept = doc->AddMaterialIfNew(name.c_str(), made);
        if (kept != made) delete made;
        materials[name] = kept;
    }
    for (Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next) {
        // The material groups in the order they first appear.
        std::vector<std::string> groups;
        for (Lib3dsDword i = 0; i < mesh->faces; ++i) {
            const std::string name(mesh->faceL[i].material, strnlen(mesh->faceL[i].material, 64));
            if (name.empty()) continue;
            if (std::find(groups.begin(), groups.end(), name) == groups.end()) groups.push_back(name);
        }
        for (const std::string& group : groups) {
            std::vector<Lib3dsDword> triangles;
            for (Lib3dsDword i = 0; i < mesh->faces; ++i)
                if (group == std::string(mesh->faceL[i].material, strnlen(mesh->faceL[i].material, 64)))
                    triangles.push_back(i);
            auto solid = std::make_unique<CSolid>();
            CFace& face = solid->m_CellFace;
            if (face.Init(static_cast<int>(triangles.size()))) continue;
            for (size_t c = 0; c < triangles.size(); ++c) {
                const Lib3dsFace& t = mesh->faceL[triangles[c]];
                CPoint3d p[3];
                double s[3] = {}, tt[3] = {};
                for (int k = 0; k < 3; ++k) {
                    const Lib3dsWord index = t.points[k];
                    if (index < mesh->points) p[k] = CPoint3d(mesh->pointL[index].pos[0], mesh->pointL[index].pos[1],
                                                              mesh->pointL[index].pos[2]);
                    if (index < mesh->texels) {
                        s[k] = mesh->texelL[index][0];
                        tt[k] = mesh->texelL[index][1];
                    }
                }
                // A triangle is a cell whose last corner repeats its third.
                CQuadCell* cell = face.GetCell(static_cast<int>(c));
                cell->SetCorners(p[0], p[1], p[2], p[2]);
                CQuadVertex* v[4] = {&cell->V0, &cell->V1, &cell->V2, &cell->V3};
                for (int k = 0; k < 4; ++k) {
                    v[k]->s = s[std::min(k, 2)];
                    v[k]->t = tt[std::min(k, 2)];
                }
            }
            face.UpdateCells();
            if (auto it = materials.find(group); it != materials.end() && it->second) solid->SetMaterial(it->second);
            if (doc->AddFigure(solid.get(), 1) == 0) solid.release();
        }
    }
    return 0;
}

int Import3ds(const char* path, CVexoDoc* doc)
{
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) {
        ErrorBox("Problem to open file !");
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Import3dsBytes(bytes.data(), bytes.size(), doc);
}
