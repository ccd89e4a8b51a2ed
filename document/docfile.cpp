// The "*.wrk" file of a document: the stream in both directions, new and
// emptied documents, the two passwords and the merging of another file.
#include "document/draft.h"
#include "document/empty_figures.h"
#include "document/open_boxes.h"
#include "document/floor.h"
#include "document/group.h"
#include "document/layer.h"
#include "document/lightsrc.h"
#include "document/part.h"
#include "document/records.h"
#include "document/thumbnail.h"
#include "document/undo.h"
#include "document/vexodoc.h"
#include "geometry/file_version.h"
#include "history/parametr.h"
#include "materials/color_scheme.h"
#include "materials/material.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"
#include "platform/profile.h"

#include <ctime>
#include <filesystem>
#include <optional>

namespace {
// A file refused on purpose (newer version, password): not a read error.
struct OpenRefused {};

// Restores the document's file version when a merge ends, however it ends.
struct FileVersionScope {
    DWORD& target;
    DWORD saved;
    FileVersionScope(DWORD& t, DWORD v) : target(t), saved(t) { target = v; }
    ~FileVersionScope() { target = saved; }
};

bool HoldsFloor(const CObArray& parts)
{
    for (CObject* o : parts)
        if (DynamicDowncast<CFloor>(o)) return true;
    return false;
}
}  // namespace

// ---------------------------------------------------------------------------
// Services for record readers

int GetArchiveFileVersion(CArchive& ar)
{
    if (auto* doc = dynamic_cast<CVexoDoc*>(ar.m_pDocument)) return static_cast<int>(static_cast<LONG>(doc->m_FileVersion));
    return 5;
}

void AddArchiveLoadMessage(CArchive& ar, const char* text)
{
    if (auto* doc = dynamic_cast<CVexoDoc*>(ar.m_pDocument); doc && ar.IsLoading()) doc->AddLoadMessage(text);
}

void ReportArchiveDamage(CArchive& ar, const char* text)
{
    if (auto* doc = dynamic_cast<CVexoDoc*>(ar.m_pDocument); doc && ar.IsLoading()) doc->ReportLoadDamage(text);
}

void CVexoDoc::AddLoadMessage(const char* text)
{
    if (!m_LoadLog || !text) return;
    m_LoadLog->Write(text, static_cast<UINT>(std::strlen(text)));
    m_LoadLog->Write("\r\n", 2);
}

void CVexoDoc::ReportLoadDamage(const char* text)
{
    // Only a load of the whole document has a log and decides the modified
    // flag; a merge marks the document changed anyway.
    if (!m_LoadLog) return;
    AddLoadMessage(text);
    m_LoadDamaged = true;
}

// ---------------------------------------------------------------------------
// New and empty documents

namespace {

// The layers a new document starts with ("Sketch" hidden).
void AddDefaultLayers(CVexoDoc& doc)
{
    for (const char* name : {"Tmp", "Light Src", "TK", "Sketch", "Dimension"}) {
        auto* layer = new CLayer(name);
        if (CString(name) == "Sketch") layer->m_Visible = 0;
        doc.AddLayer(layer);
    }
}

// The storeys a new document starts with: the first, the second at 2700 and
// the basement at -2200, 2200 high.
void AddDefaultFloors(CVexoDoc& doc)
{
    doc.AddFloor("Первый этаж");
    CFloor* second = doc.AddFloor("Второй этаж");
    if (second) second->m_Level = 2700.0;
    CFloor* basement = doc.AddFloor("Цокольный этаж");
    if (basement) {
        basement->m_Level = -2200.0;
        basement->m_Height = 2200.0;
    }
}

}  // namespace

bool CVexoDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument()) return false;
    m_PartCounter = 0;
    m_NextFigureId = 1;
    m_NextLayerNumber = 0;
    m_NextDraftId = 1;
    SetSystemCoord(CPoint3d(0, 0, 0), CPoint3d(1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1));
    m_CurrentLayer = 0;
    AddDefaultLayers(*this);
    if (GetDocumentHooks().HasMainWindow()) {
        GetDocumentHooks().UpdateLayerCombo(this, 1);
        GetDocumentHooks().ResetActiveView(this);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) {
        m_CreateYear = static_cast<DWORD>(local.tm_year + 1900);
        m_CreateMonth = static_cast<WORD>(local.tm_mon + 1);
        m_CreateDay = static_cast<WORD>(local.tm_mday);
    } else {
        m_CreateYear = 0;
        m_CreateMonth = 0;
        m_CreateDay = 0;
    }
    AddDefaultLights();
    AddDefaultFloors(*this);
    m_Password.Empty();
    m_ExportPassword.Empty();
    m_UndoRedo->MarkSaved();
    CDocument::SetModifiedFlag(false);
    return true;
}

void CVexoDoc::AddDefaultLights()
{
    const CPoint3d positions[3] = {{100000, -100000, 100000}, {-136600, 36600, -60000}, {7860, 13888, 20000}};
    for (const CPoint3d& p : positions) {
        auto* light = new CLightSrc(p);
        light->m_pDoc = this;
        light->SetDefaults();
        light->m_Position = p;
        if (AddFigure(light, 1) != 0) delete light;
    }
}

void CVexoDoc::DeleteContents()
{
    // The selection names figures about to go; their highlight goes first.
    FreeSelected();
    // Grips stand for points of the figures about to go.
    ClearGrips();
    m_FigureIndex.Release();
    DeleteOwnedList(m_Figures);
    DeleteOwnedList(m_Layers);
    if (m_ParamTable) m_ParamTable->DeleteAll();
    DeleteOwnedList(m_Parts);
    if (m_UndoRedo) m_UndoRedo->Clear();
    DeleteOwnedList(m_Operations);
    DeleteOwnedList(m_Drafts);
    DeleteOwnedList(m_Materials);
    TouchFigureLists();
    CDocument::DeleteContents();
}

void CVexoDoc::PurgeEmptyFigures()
{
    // The last figure of the whole document is checked first and the
    // document's own first figure last, so a group is checked after the
    // empty figures behind it were dropped. Each list is walked in place:
    // finding every figure again by its number in the whole document cost a
    // count over the parts per figure.
    for (INT_PTR k = m_Parts.GetSize() - 1; k >= 0; --k)
        if (CPart* p = PartAt(k)) PurgeEmptyFiguresOfPart(*p);
    PurgeEmptyFiguresOfList(m_Figures);
}

void CVexoDoc::RemoveNullFigures()
{
    for (int i = GetNumFigure(0) - 1; i >= 0; --i)
        if (!Get_Figure_by_index(i)) RemoveFigureAt(i);
}

// ---------------------------------------------------------------------------
// The stream

void CVexoDoc::Serialize(CArchive& ar)
{
    delete m_LoadLog;
    m_LoadLog = new CMemFile(1024);
    m_SerializeFailed = false;
    m_LoadDamaged = false;
    m_OpenRefused = false;
    // Owners free what they read; no object may be handed to two of them.
    if (ar.IsLoading()) ar.SetRejectSharedObjects(true);
    try {
        if (ar.IsStoring())
            StoreDocument(ar);
        else
            LoadDocument(ar);
    } catch (const OpenRefused&) {
        m_OpenRefused = true;
        m_Loaded = 0;
        delete m_LoadLog;
        m_LoadLog = nullptr;
        return;
    } catch (const std::exception&) {
        m_Loaded = 0;
        m_SerializeFailed = true;
        ErrorBox("Problem to read file!");
        if (ar.IsLoading()) RepairAfterFailedLoad();
        delete m_LoadLog;
        m_LoadLog = nullptr;
        return;
    }
    if (ar.IsStoring()) {
        CommonEnd();
        m_UndoRedo->TrimToLimit();
    }
}

void CVexoDoc::CommonEnd()
{
    m_Loaded = 0;
    if (m_LoadLog && m_LoadLog->GetLength() != 0) {
        const auto& bytes = m_LoadLog->Data();
        GetDocumentHooks().ShowLoadLog(this, CString(std::string(bytes.begin(), bytes.end())));
    }
    delete m_LoadLog;
    m_LoadLog = nullptr;
    m_Loaded = 1;
}

void CVexoDoc::StoreDocument(CArchive& ar)
{
    const unsigned before = GetFigureListEpoch();
    PurgeEmptyFigures();
    // When the check dropped nothing, storing the parts need not check their
    // figures again.
    std::optional<CNoEmptyFiguresScope> checked;
    if (GetFigureListEpoch() == before) checked.emplace(this);
    m_FileVersion = kFileVersion;

    CTNBitmap thumbnail;
    std::vector<BYTE> pixels;
    if (GetDocumentHooks().MakeThumbnail(this, kThumbWidth, kThumbHeight, pixels))
        thumbnail.SetPicture(kThumbWidth, kThumbHeight, std::move(pixels));
    else
        thumbnail.Fill(kThumbWidth, kThumbHeight, RGB(255, 255, 255));
    thumbnail.Serialize(ar);

    ar << static_cast<WORD>(kFileVersion) << m_CreateYear << m_CreateMonth << m_CreateDay;
    ar << m_Password << m_ExportPassword;
    CView3dState* view3d = GetDocumentHooks().GetView3dState(this);
    (view3d ? view3d : &m_HiddenView3d)->Serialize(ar);
    CView2dState* view2d = GetDocumentHooks().GetView2dState(this);
    (view2d ? view2d : &m_HiddenView2d)->Serialize(ar);
    m_LocalCS->Serialize(ar);
    WriteOwnedList(ar, m_Layers);
    WriteOwnedList(ar, m_Figures);
    ar << m_CurrentLayer << m_NextFigureId << m_NextLayerNumber << m_NextDraftId;
    ar << m_MaterialCounter << m_Reserved << m_PartCounter;
    ar << m_ColorSchemeCounter;
    WriteOwnedList(ar, m_ColorSchemes);
    m_ParamTable->Serialize(ar);
    WriteOwnedList(ar, m_Parts);
    WriteOwnedList(ar, m_Materials);
    m_MaterialManager.Serialize(ar);
    WriteOwnedList(ar, m_Operations);
    WriteOwnedList(ar, m_Drafts);
}

void CVexoDoc::LoadDocument(CArchive& ar)
{
    m_FileVersion = kFileVersion;
    // The lists that emptying the document keeps are replaced by the file's.
    DeleteOwnedList(m_ColorSchemes);
    m_MaterialManager.DeleteFamilies();
    {
        CTNBitmap thumbnail;
        thumbnail.Serialize(ar);
        // The picture is never used here; losing it costs nothing else.
        if (thumbnail.WasDropped())
            ReportLoadDamage(FormatString("Damaged thumbnail (%s): the picture is dropped", thumbnail.DropReason()));
    }
    short version = 0;
    ar >> version;
    m_FileVersion = static_cast<DWORD>(static_cast<LONG>(version));
    if (version > kFileVersion) {
        ErrorBox(CString("New File Version!\n New Version Zintar see ") + GetMakerSiteAddress());
        throw OpenRefused{};
    }
    ar >> m_CreateYear >> m_CreateMonth >> m_CreateDay >> m_Password;
    if (!m_Password.IsEmpty()) {
        CString typed;
        if (!GetDocumentHooks().AskPassword(this, typed)) throw OpenRefused{};
        if (typed != m_Password) {
            ErrorBox("Bad Password!");
            throw OpenRefused{};
        }
    }
    if (version > 3) ar >> m_ExportPassword;
    CView3dState* view3d = GetDocumentHooks().GetView3dState(this);
    (view3d ? view3d : &m_HiddenView3d)->Serialize(ar);
    CView2dState* view2d = GetDocumentHooks().GetView2dState(this);
    (view2d ? view2d : &m_HiddenView2d)->Serialize(ar);
    m_LocalCS->Serialize(ar);
    m_LocalCS->m_pDoc = this;
    ReadOwnedList(ar, m_Layers, RUNTIME_CLASS(CLayer));
    ReadOwnedList(ar, m_Figures, RUNTIME_CLASS(CFigure));
    TouchFigureLists();
    ar >> m_CurrentLayer;
    GetDocumentHooks().UpdateLayerCombo(this, 1);
    ar >> m_NextFigureId >> m_NextLayerNumber >> m_NextDraftId;
    for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i)
        if (CFigure* f = FigureAt(i)) f->SetDocument(this);
    ar >> m_MaterialCounter >> m_Reserved >> m_PartCounter;
    if (version > 1) {
        ar >> m_ColorSchemeCounter;
        ReadOwnedList(ar, m_ColorSchemes, ColorSchemeClass());
    }
    m_ParamTable->Serialize(ar);
    ReadOwnedList(ar, m_Parts, RUNTIME_CLASS(CPart));
    TouchFigureLists();
    for (INT_PTR i = 0; i < m_Parts.GetSize(); ++i)
        if (CPart* p = PartAt(i)) p->SetDocument(this);
    ReadOwnedList(ar, m_Materials, MaterialClass());
    // A storey needs its two materials in its own document; a file written
    // without them gets them after its own list, never in front of it. The
    // document then differs from its file: the log says so and it opens as
    // changed.
    if (HoldsFloor(m_Parts)) {
        const int before = GetNumMaterial(1);
        RegisterFloorMaterials(this);
        if (const int added = GetNumMaterial(1) - before; added > 0 && m_LoadLog) {
            AddLoadMessage(FormatString("Materials of the storeys added: %d", added));
            m_LoadDamaged = true;
        }
    }
    m_MaterialManager.Serialize(ar);
    ReadOwnedList(ar, m_Operations, OperationClass());
    ReadOwnedList(ar, m_Drafts, DraftClass());
    for (CObject* o : m_Drafts)
        if (auto* sheet = DynamicDowncast<CDraft>(o)) sheet->SetDocument(this);
    // Nothing follows the sheets. Bytes left over mean that some record was
    // read with the wrong length, so what was read is not what was stored.
    if (const ULONGLONG left = ar.BytesRemaining(); left != 0)
        ReportLoadDamage(FormatString("Unread data after the end of the document: %llu bytes",
                                      static_cast<unsigned long long>(left)));
    // New figures must not take an id a loaded one already has.
    RecountIds();
    CheckLoadedReferences();
    for (INT_PTR i = 0; i < m_Parts.GetSize(); ++i)
        if (auto* floor = DynamicDowncast<CFloor>(m_Parts[i])) RunFloorLoadedHook(*floor, this);

    m_WorldCS.Axes().m_LengthX = m_LocalCS.Axes().m_LengthX;
    m_WorldCS.Axes().m_LengthY = m_LocalCS.Axes().m_LengthY;
    m_WorldCS.Axes().m_LengthZ = m_LocalCS.Axes().m_LengthZ;
    // Sheet tabs and the other window steps only run with a main window;
    // the common end (load log, loaded flag) runs either way.
    if (GetDocumentHooks().HasMainWindow()) GetDocumentHooks().AfterLoad(this);
    CommonEnd();
}

void CVexoDoc::CheckLoadedReferences()
{
    std::vector<std::string> told;
    const int n = GetNumFigure(0);
    for (int i = 0; i < n; ++i)
        if (CFigure* f = Get_Figure_by_index(i)) f->CheckReferences(this, told);
    for (CObject* o : m_Drafts)
        if (auto* sheet = DynamicDowncast<CDraft>(o))
            for (CObject* f : sheet->m_Figures)
                if (auto* figure = DynamicDowncast<CFigure>(f)) figure->CheckReferences(this, told);
    // A member whose group lost its reference keeps its group flag: the
    // flag is cleared the first time the figure looks for its group (as for
    // a member whose group the user deleted), so it acts as a figure of its
    // own.
    for (const std::string& line : told) ReportLoadDamage(line.c_str());
}

void CVexoDoc::RepairAfterFailedLoad()
{
    RemoveNullFigures();
    for (INT_PTR i = 0; i < m_Figures.GetSize(); ++i)
        if (CFigure* f = FigureAt(i)) f->SetDocument(this);
    for (INT_PTR i = 0; i < m_Parts.GetSize(); ++i)
        if (CPart* p = PartAt(i)) p->SetDocument(this);
    // The parameters and the parts, operations read so far are freed, not
    // merely dropped from their lists.
    m_ParamTable->DeleteAll();
    m_ParamTable->RemoveAll();
    DeleteOwnedList(m_Parts);
    DeleteOwnedList(m_Operations);
    m_CurrentLayer = 0;
    TouchFigureLists();
    RecountIds();
    // The document stays open with what was read, to be worked on like a
    // new one. The storeys read so far went with the other parts: it gets
    // those a new document has, or no house command could build. A file
    // that is no document at all (a drawing of another kind) fails before
    // its layers: without a layer every figure drawn or imported into it
    // would be hidden.
    if (m_Layers.IsEmpty()) {
        AddDefaultLayers(*this);
        if (const CLayer* first = LayerAt(0)) m_CurrentLayer = first->m_Number;
    }
    AddDefaultFloors(*this);
    if (GetDocumentHooks().HasMainWindow()) GetDocumentHooks().UpdateLayerCombo(this, 1);
}

// ---------------------------------------------------------------------------
// Opening and saving

bool CVexoDoc::OnOpenDocument(const char* path)
{
    CloseModelessBoxes();
    CFile file;
    if (!OpenForReading(path, file)) return false;
    // An empty file holds not even a thumbnail: it is no document, and opening
    // it as one would give a model without layers.
    if (file.GetLength() == 0) {
        file.Close();
        ErrorBox("Problem to read file!");
        return false;
    }
    DeleteContents();
    m_Password.Empty();
    m_ExportPassword.Empty();
    m_Reserved = 0;
    CDocument::SetModifiedFlag(true);
    m_SerializeFailed = false;
    m_LoadDamaged = false;
    m_OpenRefused = false;
    if (!ReadFromFile(file, path)) return false;
    if (m_OpenRefused) {
        // A protected or newer file never opens as an empty document under
        // its own name: a later save would destroy it.
        DeleteContents();
        m_Password.Empty();
        m_ExportPassword.Empty();
        return false;
    }
    m_OpenedPath = path;
    // A file whose reading failed (a drawing of another kind, or a damaged
    // document) is not this document's file: what was read is kept as a new
    // one, and a save asks for a name instead of writing over the file,
    // which would lose whatever the file held beyond what was read.
    if (m_SerializeFailed) DetachFromFile(path);
    RegisterFacades();
    m_UndoRedo->MarkSaved();
    // A damaged file opens with what could be read, but stays marked as
    // changed so that closing it asks before anything is overwritten.
    CDocument::SetModifiedFlag(m_SerializeFailed || m_LoadDamaged);
    if (m_Loaded && !m_LoadDamaged) SetStatusTextId(193);
    return true;
}

namespace {
void (*g_OpenBoxCommitter)(CVexoDoc*) = nullptr;
void (*g_OpenBoxCommandEnd)(CVexoDoc*) = nullptr;
}  // namespace

void SetOpenBoxCommandEnd(void (*ended)(CVexoDoc* doc)) { g_OpenBoxCommandEnd = ended; }

bool HasOpenBoxCommandEnd() { return g_OpenBoxCommandEnd != nullptr; }

void OpenBoxCommandEnded(CVexoDoc* doc)
{
    if (g_OpenBoxCommandEnd && doc) g_OpenBoxCommandEnd(doc);
}

void SetOpenBoxCommitter(void (*commit)(CVexoDoc* doc)) { g_OpenBoxCommitter = commit; }

void CommitOpenBox(CVexoDoc* doc)
{
    if (g_OpenBoxCommitter && doc) g_OpenBoxCommitter(doc);
}

bool CVexoDoc::OnSaveDocument(const char* path)
{
    CommitOpenBox(this);
    bool ok = false;
    try {
        // A record that cannot be stored was reported by Serialize; the
        // file is then left as it was.
        ok = StoreToFile(path, [this](CArchive& ar) {
            Serialize(ar);
            return !m_SerializeFailed;
        });
    } catch (const std::exception& e) {
        ReportSaveLoadException(path, &e, true);
    }
    if (!ok) {
        SetStatusTextId(195);
        return false;
    }
    m_UndoRedo->MarkSaved();
    CDocument::SetModifiedFlag(false);
    SetStatusTextId(196);
    return true;
}

// ---------------------------------------------------------------------------
// Merging another file as a new part

int CVexoDoc::OpenAndMerge(const char* path)
{
    CFile file;
    if (!OpenForReading(path, file)) return 0;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        ar.m_pDocument = this;
        ar.SetRejectSharedObjects(true);
        if (file.GetLength() != 0) {
            m_MergeSourceName = std::filesystem::path(path).filename().string();
            MergeFile(ar);
        }
        ar.Close();
        file.Close();
    } catch (const std::exception& e) {
        file.Abort();
        ReportSaveLoadException(path, &e, false);
        return 0;
    }
    return 1;
}

int CVexoDoc::MergeFile(CArchive& ar)
{
    if (ar.IsStoring()) {
        ErrorBox("Archive Is Storing!");
        return 1;
    }
    CDocumentHooks::MergeOptions options;
    CString name = m_MergeSourceName;
    if (const int dot = name.ReverseFind('.'); dot >= 0) name = name.Left(dot) + name.Mid(dot + 4 < name.GetLength() ? dot + 4 : name.GetLength());
    options.partName = name;
    if (!GetDocumentHooks().AskMergeOptions(this, options)) return 1;
    CPoint3d offset;
    offset.ParseParametric(options.offset);
    const double kx = EvalExpression(options.scaleX);
    const double ky = EvalExpression(options.scaleY);
    const double kz = EvalExpression(options.scaleZ);
    CPoint3d dir;
    const double distance = dir.SetUnitDirectionLen(CPoint3d(0, 0, 0), offset);

    {
        CTNBitmap thumbnail;
        thumbnail.Serialize(ar);
    }
    short version = 0;
    ar >> version;
    if (version > kFileVersion) {
        ErrorBox("New File Version!");
        return 1;
    }
    // Records of the merged file are read with that file's version.
    FileVersionScope scope(m_FileVersion, static_cast<DWORD>(static_cast<LONG>(version)));
    DWORD year = 0;
    WORD month = 0, day = 0;
    CString password;
    ar >> year >> month >> day >> password;
    if (!password.IsEmpty()) {
        CString typed;
        if (!GetDocumentHooks().AskPassword(this, typed)) return 1;
        if (typed != password) {
            ErrorBox("Bad Password!");
            return 1;
        }
    }
    CString exportPassword;
    if (version > 3) ar >> exportPassword;
    {
        CView3dState view3d;
        view3d.Serialize(ar);
        CView2dState view2d;
        view2d.Serialize(ar);
    }
    // The new part keeps the empty path while the file's records are read,
    // so that the figures and the references between them keep the paths
    // they were stored with; the whole part moves under its number at the end.
    auto* part = new CPart(options.partName, 0);
    ++m_PartCounter;
    m_Parts.Add(part);
    TouchFigureLists();

    // Reads into temporaries that are freed whatever happens.
    CObArray figures;
    struct Cleanup {
        CObArray& list;
        ~Cleanup() { DeleteOwnedList(list); }
    } cleanup{figures};
    {
        CSystemFigureSlot cs(100.0);
        cs->Serialize(ar);
    }
    CObArray layers;
    try {
        ReadOwnedList(ar, layers, RUNTIME_CLASS(CLayer));
    } catch (...) {
        DeleteOwnedList(layers);
        throw;
    }
    for (CObject* o : layers) part->AddLayer(static_cast<CLayer*>(o), 0);
    layers.RemoveAll();
    ReadOwnedList(ar, figures, RUNTIME_CLASS(CFigure));
    {
        DWORD d = 0;
        WORD w = 0;
        ar >> d >> d >> d >> d >> w >> d >> w;
    }
    if (version > 1) {
        WORD counter = 0;
        ar >> counter;
        ReadOwnedList(ar, part->m_ColorSchemes, ColorSchemeClass());
    }
    for (INT_PTR i = figures.GetSize() - 1; i >= 0; --i) {
        if (auto* light = DynamicDowncast<CLightSrc>(figures[i])) {
            delete light;
            figures.RemoveAt(i);
        }
    }
    for (INT_PTR i = 0; i < figures.GetSize(); ++i) {
        auto* f = static_cast<CFigure*>(figures[i]);
        figures[i] = nullptr;
        f->SetDocument(this);
        part->AddFigure(f, 0);
    }
    figures.RemoveAll();
    for (INT_PTR i = 0; i < part->m_Figures.GetSize(); ++i) {
        CFigure* f = part->FigureAt(i);
        if (!f || f->m_Type == FIG_TYPE_GROUP) continue;
        if (distance > 0) f->Move(dir, distance);
        if (kx != 1.0 || ky != 1.0 || kz != 1.0) f->Scale(CPoint3d(0, 0, 0), kx, ky, kz);
    }
    part->m_ParamTable->Serialize(ar);
    CObArray parts;
    Cleanup partsCleanup{parts};
    ReadOwnedList(ar, parts, RUNTIME_CLASS(CPart));
    for (CObject* o : parts) {
        auto* sub = static_cast<CPart*>(o);
        if (sub->GetNumFigure(0) > 0) {
            sub->SetDocument(this);
            part->AddSubPart(sub);
        } else {
            delete sub;
        }
    }
    parts.RemoveAll();
    ReadOwnedList(ar, part->m_Materials, MaterialClass());
    // Storeys merged into this document find their materials in it.
    if (HoldsFloor(part->m_SubParts)) RegisterFloorMaterials(this);

    // The whole new part moves one level down, under its new number.
    part->PushPartLevel(m_PartCounter);
    TouchFigureLists();
    part->DeleteEmptyFigures();
    TouchFigureLists();

    // Merging never strips export protection from what it brings in.
    if (!exportPassword.IsEmpty() && m_ExportPassword.IsEmpty()) m_ExportPassword = exportPassword;
    SetModifiedFlag(true);
    GetDocumentHooks().RefillProjectTree(this);
    return 0;
}
