// The solid's data: construction, copying, the face list with its ids,
// contours, dimensions and tools, clearing, and its record in the document
// file.
#include "solids/solid.h"

#include "curves/figures/contour.h"
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/messages.h"
#include "sketch/dimens.h"

#include <algorithm>
#include <cstring>
#include <new>

IMPLEMENT_SERIAL(CSolid, CFigure, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr UINT kMemoryText = 323;
// The subclass byte every solid carries.
constexpr BYTE kSolidSubclass = 1;

// An object list as the archive writes it: count, then each object with
// its class.
template <class T>
void StoreList(CArchive& ar, const std::vector<T*>& list)
{
    ar.WriteCount(list.size());
    for (const T* o : list) ar.WriteObject(o);
}

// Reads an object list accepting only objects of the class; a null entry
// is dropped. The objects read so far are freed when the archive fails.
template <class T>
void LoadList(CArchive& ar, std::vector<T*>& list, const CRuntimeClass* required)
{
    // The solid deletes what it loads: nothing may be shared with another owner.
    CRejectSharedObjects owner(ar);
    const ULONGLONG n = ar.ReadCount();
    ar.CheckAvailable(n, 2);
    try {
        for (ULONGLONG i = 0; i < n; ++i)
            if (CObject* o = ar.ReadObject(required)) list.push_back(static_cast<T*>(o));
    } catch (...) {
        for (T* o : list) delete o;
        list.clear();
        throw;
    }
}

// Records this program wrote before it kept the technology record go from
// the tool list straight to the object list, which was always empty, and the
// cell face, whose record starts with its version 1: the bytes 00 00 01 00
// 00 00. A technology record starts with its grade's first value, and
// reading those bytes as one would make it 65536, which no grade has.
bool HoldsTechnologyRecord(CArchive& ar)
{
    static constexpr BYTE kOlderLayout[6] = {0, 0, 1, 0, 0, 0};
    BYTE next[sizeof kOlderLayout];
    if (!ar.Peek(next, sizeof next)) return true;
    return std::memcmp(next, kOlderLayout, sizeof next) != 0;
}

}  // namespace

CSolid::CSolid() : CFigure(FIG_TYPE_SOLID, kDefaultSolidColor) { Init(); }

CSolid::CSolid(const CSolid& src) : CFigure(FIG_TYPE_SOLID, src.m_Color)
{
    Init();
    CFigure::CopyFrom(&src);
    m_Version = kSolidSubclass;
    m_RenderMode = src.m_RenderMode;
    m_ElementKind = src.m_ElementKind;
    m_CellFace.CopyFrom(src.m_CellFace);
    for (const CSurface* f : src.m_Surface) m_Surface.push_back(f->Clone());
    for (CContour* c : src.m_Contours)
        if (CFigure* copy = c->Clone(FALSE)) m_Contours.push_back(static_cast<CContour*>(copy));
    for (const CDimens3D* d : src.m_Dimensions) {
        auto* copy = static_cast<CDimens3D*>(d->Clone());
        copy->SetFigure(this);
        m_Dimensions.push_back(copy);
    }
    // A copy replays the same history, so it keeps the tools of its Boolean
    // steps (an undo copy brought back must still find them).
    for (CSolid* t : src.m_Tools)
        if (CFigure* copy = t->Clone(TRUE)) m_Tools.push_back(static_cast<CSolid*>(copy));
    m_LastFaceID = src.m_LastFaceID;
    m_Density = src.m_Density;
    m_NextDimNumber = src.m_NextDimNumber;
    m_Technology.Copy(src.m_Technology);
    m_Reference = src.m_Reference;
    m_NextOperation = src.m_NextOperation;
}

CSolid::~CSolid()
{
    ClearGeometry();
    for (CSolid* t : m_Tools) delete t;
    m_Tools.clear();
    for (CObject* o : m_Figures) delete o;
    m_Figures.clear();
}

void CSolid::Init()
{
    m_Name = FormatString("Solid %d", static_cast<int>(m_ID));
    m_Density = kDefaultDensity;
    m_RenderMode = 7;
    m_Version = kSolidSubclass;
    m_ElementKind = 0;
    m_LastFaceID = 1;
    m_NextDimNumber = 1;
    m_Marked = 0;
    m_Tessellated = 0;
    m_NextOperation = 1;
    m_ReservedWord = 0;
    m_SmartWall = nullptr;
}

CFigure* CSolid::Clone(BOOL keepId)
{
    auto* copy = new (std::nothrow) CSolid(*this);
    if (!copy) {
        ErrorBoxId(kMemoryText);
        return nullptr;
    }
    copy->TakeCloneIdentity(*this, keepId);
    return copy;
}

void CSolid::CopyGeometryFrom(const CSolid& src)
{
    m_CellFace.CopyFrom(src.m_CellFace);
    m_RenderMode = src.m_RenderMode;
    for (const CSurface* f : src.m_Surface) m_Surface.push_back(f->Clone());
    for (CContour* c : src.m_Contours)
        if (CFigure* copy = c->Clone(FALSE)) m_Contours.push_back(static_cast<CContour*>(copy));
    for (const CDimens3D* d : src.m_Dimensions) m_Dimensions.push_back(static_cast<CDimens3D*>(d->Clone()));
    m_LastFaceID = src.m_LastFaceID;
}

int CSolid::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    const auto* other = dynamic_cast<const CSolid*>(src);
    if (!other) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    if (other == this) return 0;
    ClearGeometry();
    CopyGeometryFrom(*other);
    // The other's tools replace ours (appending would keep two of each).
    for (CSolid* t : m_Tools) delete t;
    m_Tools.clear();
    for (const CSolid* t : other->m_Tools)
        if (CFigure* copy = const_cast<CSolid*>(t)->Clone(TRUE)) m_Tools.push_back(static_cast<CSolid*>(copy));
    return 0;
}

// ---- Faces -------------------------------------------------------------------

int CSolid::AddSurface(CSurface* face, int operation)
{
    if (!face) {
        ErrorBox("CSurface to Add=NULL");
        return 1;
    }
    if (std::find(m_Surface.begin(), m_Surface.end(), face) != m_Surface.end()) {
        ErrorBox("m_Surface[i]==surf!");
        return 1;
    }
    const DWORD op = static_cast<WORD>(operation ? operation : m_NextOperation);
    WORD index = 0;
    if (const CSurface* last = GetLastFaceOfOperation(static_cast<int>(op)))
        index = static_cast<WORD>((last->ID & 0xFFFF) + 1);
    face->ID = (op << 16) | index;
    // A face of a solid always has its border edges: edge picks, edge
    // queries and the stored record then never depend on whether the face
    // happened to be drawn or measured before.
    if (face->GetEdgeCount() == 0) face->BuildEdges();
    m_LastFaceID = face->ID;
    m_Surface.push_back(face);
    if (const CMaterial* material = m_CellFace.GetMaterial(1)) face->SetMaterial(material);
    return 0;
}

CSurface* CSolid::GetSurface(int index) const
{
    if (index < 0 || index >= GetSurfaceCount()) return nullptr;
    return m_Surface[static_cast<size_t>(index)];
}

CSurface* CSolid::GetSurfaceById(DWORD id) const
{
    for (CSurface* f : m_Surface)
        if (f->ID == id) return f;
    return nullptr;
}

DWORD CSolid::GetSurfaceIdOf(const CSurface* face) const
{
    for (const CSurface* f : m_Surface)
        if (f == face) return f->ID;
    ErrorBox("Surface ptr Foud!");
    return 0;
}

CSurface* CSolid::GetLastFaceOfOperation(int operation) const
{
    for (auto it = m_Surface.rbegin(); it != m_Surface.rend(); ++it)
        if (static_cast<int>((*it)->ID >> 16) == operation) return *it;
    return nullptr;
}

int CSolid::DeleteSurfaceAt(int index)
{
    if (index < 0 || index >= GetSurfaceCount()) {
        ErrorBox("Bad Number Surface to Delete!");
        return 1;
    }
    delete m_Surface[static_cast<size_t>(index)];
    m_Surface.erase(m_Surface.begin() + index);
    return 0;
}

int CSolid::DeleteSurface(CSurface* face)
{
    auto it = std::find(m_Surface.begin(), m_Surface.end(), face);
    if (!face || it == m_Surface.end()) {
        ErrorBox("Surface to Delete not Found!");
        return 1;
    }
    delete *it;
    m_Surface.erase(it);
    return 0;
}

void CSolid::ClearGeometry()
{
    m_Tessellated = 0;
    m_CellFace.Init(0);
    for (CSurface* f : m_Surface) delete f;
    m_Surface.clear();
    for (CContour* c : m_Contours) delete c;
    m_Contours.clear();
    for (CDimens3D* d : m_Dimensions) delete d;
    m_Dimensions.clear();
    m_NextDimNumber = 1;
    m_LastFaceID = 1;
}

int CSolid::Tessellate(double step, int flag)
{
    for (CSurface* f : m_Surface)
        if (f->BuildOutline(step, flag)) return 1;
    m_Tessellated = 1;
    return 0;
}

int CSolid::GetCellCount()
{
    int n = m_CellFace.GetCellCount();
    for (CSurface* f : m_Surface) n += f->GetFace().GetCellCount();
    return n;
}

BOOL CSolid::IsEmpty() { return m_Surface.empty() && m_CellFace.GetCellCount() == 0; }

void CSolid::CheckReferences(CVexoDoc* doc, std::vector<std::string>& told)
{
    CFigure::CheckReferences(doc, told);
    if (!doc) return;
    // Face 0 is the solid's own cell face, then the faces in order.
    auto check = [&](CFace& face, int number) {
        if (face.m_MaterialID == 0 || doc->GetMaterialById(face.m_MaterialPartID, face.m_MaterialID)) return;
        told.push_back(FormatString("%s: face %d has material %u, which is not in the document; it takes the default",
                                    DescribeFigureForLog(*this).GetString(), number,
                                    static_cast<unsigned>(face.m_MaterialID))
                           .GetString());
        face.m_MaterialID = 0;
        face.m_MaterialPartID = CPartID();
    };
    check(m_CellFace, 0);
    for (size_t i = 0; i < m_Surface.size(); ++i) check(m_Surface[i]->m_Face, static_cast<int>(i + 1));
}

// ---- Contours, dimensions, tools -------------------------------------------------

int CSolid::AddContour(CContour* contour)
{
    if (!contour) {
        ErrorBox("Bad CContour to Add!");
        return 1;
    }
    contour->SetColor(m_Color);
    contour->SetLayer(m_Layer);
    contour->SetLineStyle(LineTypeByName("CENTER"));
    m_Contours.push_back(contour);
    return 0;
}

CContour* CSolid::GetContour(int index) const
{
    if (index < 0 || index >= GetContourCount()) {
        ErrorBox("Bad Index of Contour!");
        return nullptr;
    }
    return m_Contours[static_cast<size_t>(index)];
}

int CSolid::AddDim(CDimens3D* dim, int operation)
{
    if (!dim) {
        ErrorBox("dim==NULL");
        return 1;
    }
    m_Dimensions.push_back(dim);
    dim->SetFigure(this);
    dim->m_Number = m_NextDimNumber++;
    dim->m_Operation = static_cast<WORD>(operation ? operation : m_NextOperation);
    return 0;
}

CDimens3D* CSolid::GetDim(int index) const
{
    if (index < 0 || index >= GetDimCount()) return nullptr;
    return m_Dimensions[static_cast<size_t>(index)];
}

CDimens3D* CSolid::FindDimension(DWORD number) const
{
    for (CDimens3D* d : m_Dimensions)
        if (d->m_Number == number) return d;
    return nullptr;
}

CDimens3D* CSolid::FindDimByParamId(DWORD id) const
{
    for (CDimens3D* d : m_Dimensions)
        if (d->m_ParamId == id) return d;
    return nullptr;
}

CSolid* CSolid::FindToolSolid(const CSelectPrim& ref) const
{
    for (CSolid* t : m_Tools)
        if (t->m_ID == ref.ID) return t;
    ErrorBox("Tool Not Found!");
    return nullptr;
}

void CSolid::SetRenderMode(BYTE mode)
{
    m_RenderMode = mode;
    for (CSurface* f : m_Surface) f->SetRenderMode(mode);
}

// ---- The record in the document file ------------------------------------------------

void CSolid::Serialize(CArchive& ar)
{
    // The document may have given the solid its id after the dimensions were
    // bound: they are stored bound to what the solid is now.
    if (ar.IsStoring())
        for (CDimens3D* d : m_Dimensions) d->SetFigure(this);
    CFigure::Serialize(ar);
    if (ar.IsStoring()) {
        StoreList(ar, m_Contours);
        StoreList(ar, m_Dimensions);
        StoreList(ar, m_Tools);
        m_Technology.Serialize(ar);
        StoreList(ar, m_Figures);
        m_CellFace.StoreArchive(ar);
        ar << m_RenderMode << m_ElementKind;
        ar << static_cast<DWORD>(m_Surface.size());
        for (CSurface* f : m_Surface) f->Serialize(ar);
        ar << m_LastFaceID << m_NextDimNumber;
        ar << m_Reference;
        ar << m_NextOperation << m_ReservedWord;
        m_Version = kSolidSubclass;
        return;
    }
    // A load starts from an empty solid: what was held goes first.
    ClearGeometry();
    for (CSolid* t : m_Tools) delete t;
    m_Tools.clear();
    for (CObject* o : m_Figures) delete o;
    m_Figures.clear();

    LoadList(ar, m_Contours, RUNTIME_CLASS(CContour));
    LoadList(ar, m_Dimensions, RUNTIME_CLASS(CDimens3D));
    LoadList(ar, m_Tools, RUNTIME_CLASS(CSolid));
    m_Technology.ClearOperations();
    if (HoldsTechnologyRecord(ar)) m_Technology.Serialize(ar);
    else m_Technology.Copy(CTechnology());
    LoadList(ar, m_Figures, RUNTIME_CLASS(CFigure));
    for (CDimens3D* d : m_Dimensions) d->SetFigure(this);
    if (m_CellFace.LoadArchive(ar)) throw CArchiveException(CArchiveException::genericException, "solid cells");
    m_CellFace.UpdateCells();
    ar >> m_RenderMode >> m_ElementKind;
    DWORD n = 0;
    ar >> n;
    // Every face record holds at least its version, id and grid size.
    ar.CheckAvailable(n, 14);
    for (DWORD i = 0; i < n; ++i) {
        auto* face = new CSurface;
        try {
            face->Serialize(ar);
        } catch (...) {
            delete face;
            throw;
        }
        m_Surface.push_back(face);
    }
    ar >> m_LastFaceID >> m_NextDimNumber;
    ar >> m_Reference;
    ar >> m_NextOperation >> m_ReservedWord;
    m_Density = kDefaultDensity;
    m_TextureParams.clear();
    m_Marked = 0;
    m_Tessellated = 0;
    m_Version = kSolidSubclass;
}
