// The cell face: its cells, material reference, texture placement and record.
#include "surfaces/face.h"

#include "document/figure.h"
#include "geometry/textfunc.h"
#include "document/vexodoc.h"
#include "materials/material.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <string>

namespace {

constexpr UINT kStrNoMemory = 323;  // "Проблемма с памятью!"

// Empty: the program's debug dump file (a setting), never a fixed path in
// whatever folder the program was started from.
std::string& DebugFilePath()
{
    // Built on the first call, so a path can be set even while other static objects are still
    // being constructed.
    static std::string path;
    return path;
}

// The material shown when a face has none of the document's.
CMaterial& DefaultMaterial()
{
    static CMaterial material;
    return material;
}

}  // namespace

// Null and an empty string both drop the override, after which GetFaceDebugFile falls back to the
// program's dump file.
void SetFaceDebugFile(const char* path) { DebugFilePath() = path ? path : ""; }
std::string GetFaceDebugFile() { return DebugFilePath().empty() ? GetDebugDumpFile() : DebugFilePath(); }

CFace::~CFace() { Clear(); }

// Returns 1 only when the cells cannot be allocated. A count of zero or less still succeeds and
// leaves an empty face with neutral placement, which CopyFrom relies on. The material reference is
// not touched.
int CFace::Init(int n)
{
    Clear();
    m_TexOffsetX = m_TexOffsetY = 0.0f;
    m_TexScaleX = m_TexScaleY = 1.0f;
    m_TexAngle = 0.0f;
    m_TexMatrixReady = 0;
    m_TexMatrix.SetIdentity();
    m_Step = 10.0;
    if (n <= 0) return 0;
    try {
        m_Cells.assign(static_cast<size_t>(n), CQuadCell());
    } catch (const std::bad_alloc&) {
        m_Cells.clear();
        ErrorBoxId(kStrNoMemory);
        return 1;
    }
    return 0;
}

void CFace::Clear()
{
    // A face without cells holds no block at all.
    CCellList().swap(m_Cells);
    // Only the pointer is dropped; nothing is deleted through it here.
    m_Mesh = nullptr;
    FreeList();
}

// OpenGL display lists belong to a rendering context, so a face that holds one has to be cleared
// or destroyed while that context is current.
void CFace::FreeList()
{
    if (m_HasList) glDeleteLists(m_List, 1);
    m_List = 0;
    m_HasList = 0;
    m_ListDirty = 0;
}

// Unlike Init, a count of zero or less changes nothing, and the cells that fit the new count keep
// their contents. Pointers obtained from GetCell earlier must be fetched again.
int CFace::Resize(int n)
{
    if (n <= 0) return 0;
    try {
        m_Cells.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        ErrorBoxId(kStrNoMemory);
        return 1;
    }
    // The list is only marked as outdated, so resizing makes no OpenGL call.
    m_ListDirty = 1;
    return 0;
}

// A negative count is taken as zero and empties the array, where Resize would ignore it.
int CFace::ResizeAux(int n)
{
    try {
        m_CellParams.resize(static_cast<size_t>(std::max(n, 0)));
    } catch (const std::bad_alloc&) {
        ErrorBoxId(kStrNoMemory);
        return 1;
    }
    return 0;
}

int CFace::CopyFrom(const CFace& other)
{
    // Without this test Init(0) would empty the source before it is read.
    if (&other == this) return 0;
    if (Init(0)) return 1;
    try {
        m_Cells = other.m_Cells;
        // The copy holds the same cells under the same version: what was
        // worked out from them holds for it too.
        m_ClosureSums = other.m_ClosureSums;
        m_BoxOf = other.m_BoxOf;
        std::copy(other.m_BoxLo, other.m_BoxLo + 3, m_BoxLo);
        std::copy(other.m_BoxHi, other.m_BoxHi + 3, m_BoxHi);
    } catch (const std::bad_alloc&) {
        ErrorBoxId(kStrNoMemory);
        return 1;
    }
    // The display list is not carried over: two faces holding the same list number would both
    // delete it.
    CopyAllButCells(other);
    return 0;
}

void CFace::CopyAllButCells(const CFace& other)
{
    if (&other == this) return;
    m_Center = other.m_Center;
    m_Radius = other.m_Radius;
    m_MaterialPartID = other.m_MaterialPartID;
    m_MaterialID = other.m_MaterialID;
    // The pointer is only a cache; GetMaterial finds the material again from the two copied ids.
    m_Material = nullptr;
    m_TexMatrix = other.m_TexMatrix;
    m_TexMatrixReady = other.m_TexMatrixReady;
    m_TexOffsetX = other.m_TexOffsetX;
    m_TexOffsetY = other.m_TexOffsetY;
    m_TexScaleX = other.m_TexScaleX;
    m_TexScaleY = other.m_TexScaleY;
    m_TexAngle = other.m_TexAngle;
}

CQuadCell* CFace::GetCell(int i)
{
    if (i < 0 || i >= GetCellCount()) return nullptr;
    return &m_Cells[static_cast<size_t>(i)];
}

const CQuadCell* CFace::GetCell(int i) const
{
    if (i < 0 || i >= GetCellCount()) return nullptr;
    return &m_Cells[static_cast<size_t>(i)];
}

// With column vectors the product scales first, then shifts, then turns about the origin, so the
// offset is rotated too. For scale 2, offset (1, 0) and 90 degrees, the point (1, 0) goes to (2,
// 0), (3, 0) and finally (0, 3).
void CFace::ComputeTexMatrix()
{
    const double a = m_TexAngle * std::numbers::pi / 180.0;
    // Only the entries that differ from identity are written below, so the three matrices must
    // start as identity.
    Matrix4x4 rot, move, scale;
    rot.At(0, 0) = std::cos(a);
    rot.At(0, 1) = -std::sin(a);
    rot.At(1, 0) = std::sin(a);
    rot.At(1, 1) = std::cos(a);
    move.At(0, 3) = m_TexOffsetX;
    move.At(1, 3) = m_TexOffsetY;
    scale.At(0, 0) = m_TexScaleX;
    scale.At(1, 1) = m_TexScaleY;
    m_TexMatrix = rot * move * scale;
    m_TexMatrixReady = 1;
}

void CFace::SetTexturePlacement(float ox, float oy, float kx, float ky, float angle)
{
    m_TexOffsetX = ox;
    m_TexOffsetY = oy;
    m_TexScaleX = kx;
    m_TexScaleY = ky;
    m_TexAngle = angle;
    ComputeTexMatrix();
}

void CFace::EditTextureMatrix(float ox, float oy, float kx, float ky, float angle, int)
{
    // The matrix is plain arithmetic here, so no rendering context is
    // needed for it whatever the caller asks.
    m_TexOffsetX = ox;
    m_TexOffsetY = oy;
    m_TexScaleX = kx;
    m_TexScaleY = ky;
    m_TexAngle = angle;
    // With no active document the new values are stored but the matrix keeps its old contents, and
    // the cleared flag tells that the two disagree.
    if (GetActiveDocumentForFigures()) ComputeTexMatrix();
    else m_TexMatrixReady = 0;
}

void CFace::ResetTextureMatrix()
{
    m_TexMatrix.SetIdentity();
    m_TexOffsetX = m_TexOffsetY = 0.0f;
    m_TexScaleX = m_TexScaleY = 1.0f;
    m_TexAngle = 0.0f;
}

// The part id is half of the key GetMaterial searches by, so a successful push makes the
// remembered pointer stale. A failed push leaves it alone.
int CFace::PushPartLevel(WORD level)
{
    if (m_MaterialPartID.PushLevel(level)) return 1;
    m_Material = nullptr;
    return 0;
}

// Null is ignored and the face keeps its present material. Only the ids are kept, never the object
// passed in.
void CFace::SetMaterial(const CMaterial* material)
{
    if (!material) return;
    m_MaterialID = material->m_ID;
    m_MaterialPartID = material->m_PartID;
    m_Material = nullptr;
}

// With refresh at 0 the result is never null, as the default material stands in. A nonzero refresh
// returns null when the document lacks the material, yet still gives the default when there is no
// document. The default is one object shared by all faces, so callers must not delete it.
CMaterial* CFace::GetMaterial(int refresh)
{
    CVexoDoc* doc = GetActiveDocumentForFigures();
    if (!doc) return &DefaultMaterial();
    // The document is asked every time: a remembered pointer would outlive
    // a material the user has deleted since.
    CMaterial* found = doc->GetMaterialById(m_MaterialPartID, m_MaterialID);
    m_Material = found;
    if (found) return found;
    return refresh ? nullptr : &DefaultMaterial();
}

void CFace::ReplaceMaterial(const CMaterial* newMaterial, const CMaterial* oldMaterial)
{
    if (!newMaterial || !oldMaterial) return;
    // Compared by ids, since m_Material may be null or out of date.
    if (m_MaterialID == oldMaterial->m_ID && CPartID::IsEqual(m_MaterialPartID, oldMaterial->m_PartID))
        SetMaterial(newMaterial);
}

CTexture* CFace::GetMaterialTexture()
{
    CMaterial* m = GetMaterial(0);
    CTexture* t = m ? m->GetTexture() : nullptr;
    // A nonzero result from MakePreview counts as failure, so the caller sees no texture.
    if (!t || t->MakePreview()) return nullptr;
    return t;
}

CTexture* CFace::GetMaterialTexture2()
{
    CMaterial* m = GetMaterial(0);
    CTexture* t = m ? m->GetBumpTexture() : nullptr;
    if (!t || t->MakePreview()) return nullptr;
    return t;
}

void CFace::WriteInfo(const char* label, std::FILE* file)
{
    std::FILE* own = nullptr;
    if (!file) {
        // Opened for appending, so successive dumps accumulate. A file supplied by the caller is
        // left open.
        own = std::fopen(GetFaceDebugFile().c_str(), "a");
        if (!own) return;
        file = own;
    }
    std::fprintf(file, "%s", label ? label : "");
    std::fprintf(file, "Num cell=%d\n", GetCellCount());
    std::fprintf(file, "m_MaterialID=%d\n", static_cast<int>(m_MaterialID));
    // Id 0 goes straight to the default material without asking the document.
    CMaterial* m = m_MaterialID == 0 ? &DefaultMaterial() : GetMaterial(0);
    if (m) m->DumpText(file);
    if (own) std::fclose(own);
}

// The order here must match LoadArchive exactly. The matrix is not written, because loading
// rebuilds it from the five placement values.
void CFace::StoreArchive(CArchive& ar) const
{
    ar << static_cast<DWORD>(1) << static_cast<DWORD>(m_Cells.size());
    for (const CQuadCell& c : m_Cells) c.WriteVertices(ar);
    ar << m_Edges << m_MaterialPartID << m_MaterialID;
    ar << m_TexOffsetX << m_TexOffsetY << m_TexScaleX << m_TexScaleY << m_TexAngle;
}

int CFace::LoadArchive(CArchive& ar)
{
    DWORD version = 0, n = 0;
    ar >> version >> n;
    // A count the rest of the record cannot hold is refused before anything
    // is allocated.
    ar.CheckAvailable(n, kCellRecordBytes);
    Clear();
    try {
        m_Cells.resize(n);
    } catch (const std::bad_alloc&) {
        // The face is left empty and the rest of its record unread.
        return 1;
    }
    for (CQuadCell& c : m_Cells) c.ReadVertices(ar);
    ar >> m_Edges >> m_MaterialPartID >> m_MaterialID;
    m_Material = nullptr;
    if (version == 0) {
        // Must come before the matrix is read, as it would overwrite it with identity. Version 0
        // stores the finished matrix and no separate placement values.
        ResetTextureMatrix();
        for (double& v : m_TexMatrix.m) ar >> v;
        m_TexMatrixReady = 1;
    } else {
        float ox, oy, kx, ky, angle;
        ar >> ox >> oy >> kx >> ky >> angle;
        SetTexturePlacement(ox, oy, kx, ky, angle);
    }
    UpdateCells();
    return 0;
}

// Returns 1 only when a material is missing; identical materials or no document count as success
// with nothing changed.
int ReplaceMaterialEverywhere(CVexoDoc* doc, const CMaterial* oldMaterial, const CMaterial* newMaterial)
{
    if (!oldMaterial || !newMaterial) {
        ErrorBox("Selected figure No Material");
        return 1;
    }
    if (oldMaterial == newMaterial) {
        InfoBox("Selected figure Has Same Material");
        return 0;
    }
    if (!doc) return 0;
    // A group's faces are its members', which the walk meets on their own.
    const int n = doc->GetNumFigure(0);
    for (int i = 0; i < n; ++i) {
        CFigure* f = doc->Get_Figure_by_index(i);
        if (!f || f->m_Type == FIG_TYPE_GROUP) continue;
        // A fresh array for each figure keeps earlier figures' faces from being visited again.
        CPtrArray faces;
        f->CollectFaces(&faces);
        for (INT_PTR k = 0; k < faces.GetSize(); ++k)
            static_cast<CFace*>(faces[k])->ReplaceMaterial(newMaterial, oldMaterial);
    }
    return 0;
}
