// The facade figure: its record, copying, area, rebuild, and the manager
// that lists every facade.
#include "furniture/facade.h"

#include "document/copy_relink.h"
#include "document/vexodoc.h"
#include "geometry/plane.h"
#include "history/parametr.h"
#include "materials/technology.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/messages.h"

#include <algorithm>

IMPLEMENT_SERIAL(CFacadeFurniture, CGroup, VERSIONABLE_SCHEMA | 1)

namespace {

// A copied facade swings its own door groups: each reference moves to the
// copy of its door group made by the same copy, and one whose door group
// was not copied is emptied (a rebuild of the copy would otherwise hang the
// source's door on the copy's parts).
void RelinkCopiedFacade(CGroup* copied)
{
    auto* facade = dynamic_cast<CFacadeFurniture*>(copied);
    CVexoDoc* doc = facade ? facade->m_pDoc : nullptr;
    if (!doc) return;
    for (CSelectPrim* ref : {&facade->m_DoorGroup1, &facade->m_DoorGroup2}) {
        if (ref->ID == 0) continue;
        CFigure* door = doc->GetFigureOfPrim(ref);
        if (door && door->m_LastCopy && door->m_LastCopy->m_pDoc == doc) *ref = ref->ForFigure(door->m_LastCopy);
        else *ref = CSelectPrim();
    }
}

const bool g_RelinkerAdded = (AddGroupCopyRelinker(&RelinkCopiedFacade), true);

}  // namespace

const char* const CFacadeFurniture::kKindNames[kKindCount] = {
    "Просто панель ДСП", "Профиль МДФ на панели", "Панель вклееная в профиль", "Профиль МДФ  AGT-1032",
    "Профиль МДФ Milano", "Рама", "Экран", "Профиль МДФ AGT-1035", "Экран+Рама", "Рама 2", "Фрезеровка по контуру",
    "Рама 3", "Hilde", "Bella", "Фасад Фрезерованный",
};

CSelectPrim FacadeEdgeRef(const CFigure* solid, DWORD faceId, int edge)
{
    CSelectPrim ref(solid);
    ref.SubKind = static_cast<int>(faceId);
    ref.Index = edge;
    ref.Kind = 0;
    return ref;
}

CFacadeFurniture::CFacadeFurniture() : m_Technology(new CTechnology)
{
    m_Name.Format("Facade Furniture %d", static_cast<int>(m_ID));
    if (CFacadeManager* manager = GetFacadeManager()) manager->Add(this);
}

CFacadeFurniture::~CFacadeFurniture()
{
    if (CFacadeManager* manager = GetFacadeManager()) manager->Remove(this);
    delete m_Technology;
    ClearObjects();
}

void CFacadeFurniture::ClearObjects()
{
    for (CObject* o : m_Objects) delete o;
    m_Objects.RemoveAll();
}

CVexoDoc* CFacadeFurniture::Doc() const { return m_pDoc ? m_pDoc : GetActiveDocumentForFigures(); }

CGroup* CFacadeFurniture::CreateNew() { return new CFacadeFurniture; }

void CFacadeFurniture::Serialize(CArchive& ar)
{
    CGroup::Serialize(ar);
    if (ar.IsStoring()) {
        m_Objects.Serialize(ar);
        m_Technology->Serialize(ar);
        ar << m_Reserved << DWORD(0) << m_Kind << m_WidthId << m_HeightId;
        ar << m_DoorGroup1 << m_DoorGroup2;
        ar << m_Infill;
        return;
    }
    ClearObjects();
    {
        // The facade destroys what it loads: nothing may be shared.
        CRejectSharedObjects owner(ar);
        m_Objects.Serialize(ar);
    }
    m_Technology->Serialize(ar);
    DWORD unused = 0;
    ar >> m_Reserved >> unused >> m_Kind >> m_WidthId >> m_HeightId;
    ar >> m_DoorGroup1 >> m_DoorGroup2;
    ar >> m_Infill;
    // The hinge edges name parts of the last build: the next rebuild
    // finds them again.
    m_Edge1 = CSelectPrim();
    m_Edge2 = CSelectPrim();
}

int CFacadeFurniture::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    auto* s = DynamicDowncast<CFacadeFurniture>(src);
    if (!s) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    CGroup::CopyFrom(src);
    m_Technology->Copy(*s->m_Technology);
    ClearObjects();
    for (CObject* o : s->m_Objects)
        if (o) {
            // The list holds nothing the program makes; a loaded object is
            // copied through its class's stored record.
            CMemFile file;
            {
                CArchive out(&file, CArchive::store);
                out.WriteObject(o);
                out.Close();
            }
            CMemFile in(file.Data().data(), static_cast<UINT>(file.Data().size()));
            CArchive back(&in, CArchive::load);
            try {
                if (CObject* copy = back.ReadObject(nullptr)) m_Objects.Add(copy);
            } catch (...) {
            }
        }
    m_Reserved = s->m_Reserved;
    m_WidthId = s->m_WidthId;
    m_HeightId = s->m_HeightId;
    m_Kind = s->m_Kind;
    m_Infill = s->m_Infill;
    m_Edge1 = s->m_Edge1;
    m_Edge2 = s->m_Edge2;
    m_DoorGroup1 = s->m_DoorGroup1;
    m_DoorGroup2 = s->m_DoorGroup2;
    // A copy that takes the facade's place (undo) rebuilds with the same
    // derived parameters, not new ones each time.
    m_MadeParams = s->m_MadeParams;
    return 0;
}

void CFacadeFurniture::Mirror(const CPlane& given)
{
    const CPoint3d z = m_AxisZ;
    CGroup::Mirror(given);
    CPoint3d n = given.Normal();
    if (n.Length() < 1e-12) return;
    n.Normalize();
    m_AxisZ = z - n * (2 * z.Dot(n));
}

CParametr* CFacadeFurniture::Param(DWORD id)
{
    CVexoDoc* doc = Doc();
    return doc && id ? doc->GetParamById(m_PartID, id) : nullptr;
}

double CFacadeFurniture::GetArea2D()
{
    CParametr* w = Param(m_WidthId);
    CParametr* h = Param(m_HeightId);
    if (!w || !h) {
        ErrorBox("CFacadeFurniture::Rebuild\n !width || !height");
        return 0.0;
    }
    return w->m_Value * h->m_Value;
}

bool CFacadeFurniture::GetSize(double& width, double& height)
{
    CParametr* w = Param(m_WidthId);
    CParametr* h = Param(m_HeightId);
    if (!w || !h) return false;
    width = w->m_Value;
    height = h->m_Value;
    return true;
}

int CFacadeFurniture::SetKind(int kind)
{
    // A kind past the list has no construction: a rebuild would delete
    // every part and build nothing.
    if (kind < 0 || kind >= kKindCount) return 1;
    m_Kind = static_cast<DWORD>(kind);
    return 0;
}

int CFacadeFurniture::Generate(CParametr* width, CParametr* height, unsigned kind, int infill)
{
    m_Infill = static_cast<DWORD>(infill);
    m_Kind = kind;
    m_WidthId = width ? width->m_Id : 0;
    m_HeightId = height ? height->m_Id : 0;
    if (!width || !height || kind >= static_cast<unsigned>(kKindCount)) return 1;
    int result = 1;
    switch (kind) {
    case 0: result = BuildPlainPanel(width, height); break;
    case 1:
    case 3:
    case 4:
    case 7: result = BuildProfileOnPanel(width, height); break;
    case 2: result = BuildPanelInProfile(width, height); break;
    case 5:
    case 9: result = BuildMouldedFrame(width, height); break;
    case 6: result = BuildScreen(width, height); break;
    case 8: result = BuildScreenWithMoulding(width, height); break;
    case 10: result = BuildContourMilling(width, height); break;
    case 11:
    case 12:
    case 13: result = BuildFrameAndPanel(width, height); break;
    case 14: result = BuildMilledFacade(width, height); break;
    default: break;
    }
    FindHingeEdges();
    // What this build made is what the next rebuild may take again.
    m_MadeParams.swap(m_MadeNow);
    m_MadeNow.clear();
    return result;
}

int CFacadeFurniture::Rebuild()
{
    CParametr* width = Param(m_WidthId);
    CParametr* height = Param(m_HeightId);
    if (!width || !height) {
        ErrorBox("CFacadeFurniture::Rebuild\n !width || !height");
        return 1;
    }
    CVexoDoc* doc = Doc();
    if (!doc || m_Kind >= static_cast<DWORD>(kKindCount)) return 2;
    for (int i = GetNumElements() - 1; i >= 0; --i)
        if (CFigure* part = GetElement(i)) doc->DeleteFigure(part, 0);
    RemoveAllElements();

    const int built = Generate(width, height, m_Kind, static_cast<int>(m_Infill));

    // The parts were built in the construction frame; the facade's own
    // frame has followed every move and turn of the facade since.
    CSystemCoord cs;
    GetSystemCoord(cs);
    for (int i = 0; i < GetNumElements(); ++i)
        if (CFigure* part = GetElement(i)) {
            part->GeometryFromCS(cs.m_Origin, cs.m_AxisX, cs.m_AxisY, cs.m_AxisZ);
            part->SetLayer(m_Layer);
        }
    if (auto* door = dynamic_cast<CGroupDynamic*>(doc->GetFigureOfPrim(&m_DoorGroup1))) door->SetAxis(m_Edge1);
    if (auto* door = dynamic_cast<CGroupDynamic*>(doc->GetFigureOfPrim(&m_DoorGroup2))) door->SetAxis(m_Edge2);
    return built == 0 ? 0 : 2;
}

// ---- The manager --------------------------------------------------------------------------------------

void CFacadeManager::Add(CFacadeFurniture* facade)
{
    if (facade) m_List.push_back(facade);
}

void CFacadeManager::Register(CFacadeFurniture* facade)
{
    if (!facade) return;
    Remove(facade);
    m_List.push_back(facade);
}

namespace {
void ListLoadedFacade(CFigure* figure)
{
    if (CFacadeManager* manager = GetFacadeManager()) manager->Register(dynamic_cast<CFacadeFurniture*>(figure));
}
const bool g_FacadeListerSet = (CVexoDoc::SetFacadeLister(&ListLoadedFacade), true);
}  // namespace

void CFacadeManager::Remove(CFacadeFurniture* facade)
{
    m_List.erase(std::remove(m_List.begin(), m_List.end(), facade), m_List.end());
}

void CFacadeManager::ForgetDocument(const CVexoDoc* doc)
{
    if (!doc) return;
    m_List.erase(std::remove_if(m_List.begin(), m_List.end(), [doc](CFacadeFurniture* f) { return f->m_pDoc == doc; }),
                 m_List.end());
}

std::vector<CFacadeFurniture*> CFacadeManager::Facades() const
{
    std::vector<CFacadeFurniture*> out;
    for (CFacadeFurniture* f : m_List)
        if (f->m_pDoc && (!m_IsOpen || m_IsOpen(f->m_pDoc)) && f->m_pDoc->GetFigure(f->m_PartID, f->m_ID) == f)
            out.push_back(f);
    return out;
}

int CFacadeManager::RebuildAll()
{
    int failed = 0;
    for (CFacadeFurniture* f : Facades())
        if (f->Rebuild() != 0) ++failed;
    if (CVexoDoc* doc = GetActiveDocumentForFigures()) doc->RedrawActiveView();
    return failed;
}

void CFacadeManager::SetKindAll(int kind)
{
    for (CFacadeFurniture* f : Facades()) f->SetKind(kind);
}

double CFacadeManager::GetTotalArea() const
{
    double sum = 0.0;
    for (CFacadeFurniture* f : Facades()) sum += f->GetArea2D();
    return sum;
}

double CFacadeManager::GetTotalArea(const CVexoDoc* doc) const
{
    double sum = 0.0;
    for (CFacadeFurniture* f : Facades())
        if (f->m_pDoc == doc) sum += f->GetArea2D();
    return sum;
}

CFacadeManager* GetFacadeManager()
{
    // Never destroyed: facades that outlive static destruction still
    // leave its list.
    static CFacadeManager* manager = new CFacadeManager;
    return manager;
}
