// CSmartWall: construction, the record, copies and relinks, accessors.
#include "architecture/smartwall.h"

#include "architecture/paramdata.h"
#include "architecture/smartline.h"
#include "curves/figures/linefig.h"
#include "curves/pointlist/line.h"
#include "curves/segments/linkline.h"
#include "curves/segments/linkline_hv.h"
#include "document/floor.h"
#include "document/vexodoc.h"
#include "history/parametr.h"
#include "materials/material.h"
#include "materials/technology.h"
#include "platform/archive.h"
#include "platform/messages.h"
#include "solids/solid.h"
#include "solids/solid_edit.h"

#include <cmath>
#include <memory>

// Makes, stores, copies and reconnects a wall, and gives the accessors its other methods read it
// through. A wall's data lives in two places: its own fields (axis, face lines, joins) and the
// record of the first step of its solid, which is group member 0. Serialize stores neither height,
// thickness, base level nor axis side, so RelinkAfterLoad must run after a load to take them from
// that record and to turn join references into pointers. Copies go through CopyFrom, then Relink
// points the copied solid's opening steps at the copy's own windows and doors.
IMPLEMENT_SERIAL(CSmartWall, CGroup, VERSIONABLE_SCHEMA | 1)

namespace {

// While a hook is null its user falls back on a default; Relink, for one, then tests the runtime
// class.
WallOpeningHooks g_OpeningHooks;

}  // namespace

// Replaces the whole set: a caller that wants to change one hook must start from
// GetWallOpeningHooks, or the others fall back to null.
void SetWallOpeningHooks(const WallOpeningHooks& hooks) { g_OpeningHooks = hooks; }
const WallOpeningHooks& GetWallOpeningHooks() { return g_OpeningHooks; }

// Built on the first call and shared by the walls that use it, so a caller must not delete it or
// alter it for one wall.
CMaterial* CSmartWall::WallMaterial()
{
    static CMaterial* material = [] {
        const float ambient[4] = {0.1405f, 0.1405f, 0.1405f, 1.0f};
        const float diffuse[4] = {0.6108f, 0.6108f, 0.6108f, 1.0f};
        const float emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float specular[4] = {0.7676f, 0.7568f, 0.7650f, 1.0f};
        return new CMaterial(ambient, diffuse, emission, 22.4324f, specular);
    }();
    return material;
}

// Run by every constructor. Serialize and CopyFrom use m_Gener and m_Technology without a null
// test, so both must exist from the start.
void CSmartWall::Init()
{
    m_Name = "Smart Wall ";
    m_Gener = new CSmartLine;
    m_Gener->SetLineStyle(LineTypeByName("CENTER"));
    m_Technology = new CTechnology;
}

CSmartWall::CSmartWall() { Init(); }

CSmartWall::CSmartWall(CFigure* solid)
{
    Init();
    if (!solid) return;
    m_SourceRef.SetFigure(solid);
    // Added while the group has no members, the solid becomes member 0, the place where GetSolid
    // looks for it.
    AddFigure(solid);
    solid->SetMaterial(WallMaterial());
}

CSmartWall::CSmartWall(double height, double thickness, double baseLevel, int axisSide)
{
    Init();
    m_Height = height;
    m_Thickness = thickness;
    m_BaseLevel = baseLevel;
    m_AxisSide = axisSide;
}

// Frees only what the wall owns itself. The doors, windows and joined walls are borrowed pointers
// and are left alone.
CSmartWall::~CSmartWall()
{
    delete m_Technology;
    delete m_Gener;
    delete m_OffsetRight;
    delete m_OffsetLeft;
    DeleteSpans();
    DeleteOutlines();
}

// The lists are cleared as well as freed because a load calls this and then appends to them.
void CSmartWall::DeleteSpans()
{
    for (CSmartLine* s : m_RightSpans) delete s;
    for (CSmartLine* s : m_LeftSpans) delete s;
    m_RightSpans.clear();
    m_LeftSpans.clear();
}

void CSmartWall::DeleteOutlines()
{
    for (CLine* l : m_PlanOutlines) delete l;
    m_PlanOutlines.clear();
}

// ---- The record ---------------------------------------------------------------------------------------

namespace {

void StoreSpans(CArchive& ar, const std::vector<CSmartLine*>& spans)
{
    ar.WriteCount(spans.size());
    for (const CSmartLine* s : spans) ar.WriteObject(s);
}

void LoadSpans(CArchive& ar, std::vector<CSmartLine*>& spans)
{
    const ULONGLONG n = ar.ReadCount();
    // Each span is at least a class reference.
    ar.CheckAvailable(n, 2);
    for (ULONGLONG i = 0; i < n; ++i) {
        auto* line = static_cast<CSmartLine*>(ar.ReadObject(RUNTIME_CLASS(CSmartLine)));
        // A null object is dropped, so the list can end up shorter than the stored count.
        if (line) spans.push_back(line);
    }
}

}  // namespace

// The loading branch must read in exactly the order of the storing branch: right spans before
// left, the end's join reference before the beginning's, but the beginning's join kind before the
// end's.
void CSmartWall::Serialize(CArchive& ar)
{
    CGroup::Serialize(ar);
    m_Technology->Serialize(ar);
    m_Gener->Serialize(ar);
    if (ar.IsStoring()) {
        StoreSpans(ar, m_RightSpans);
        StoreSpans(ar, m_LeftSpans);
        // The leading 1 is the record version. On loading, version 0 means that only m_SourceRef
        // follows, without join references and kinds.
        ar << static_cast<DWORD>(1) << m_SourceRef << m_JoinRefEnd << m_JoinRefBeg
           << static_cast<DWORD>(m_JoinKindBeg) << static_cast<DWORD>(m_JoinKindEnd);
        // Face lines are derived; a wall never regenerated stores them empty.
        for (CSmartLine** face : {&m_OffsetRight, &m_OffsetLeft})
            if (!*face) {
                *face = new CSmartLine;
                (*face)->m_ID = 0;
                (*face)->m_pDoc = nullptr;
            }
        m_OffsetRight->Serialize(ar);
        m_OffsetLeft->Serialize(ar);
        return;
    }
    // A loaded wall starts with its axis hidden, whereas a newly constructed one has m_ShowAxis at
    // 1.
    m_ShowAxis = 0;
    DeleteSpans();
    LoadSpans(ar, m_RightSpans);
    LoadSpans(ar, m_LeftSpans);
    // Both face lines are needed as targets for the reads below; if either is missing, the pair is
    // made anew.
    if (!m_OffsetRight || !m_OffsetLeft) {
        delete m_OffsetRight;
        delete m_OffsetLeft;
        m_OffsetRight = new CSmartLine;
        m_OffsetLeft = new CSmartLine;
    }
    DWORD version = 0;
    ar >> version >> m_SourceRef;
    if (version != 0) {
        DWORD beg = 0, end = 0;
        ar >> m_JoinRefEnd >> m_JoinRefBeg >> beg >> end;
        // Kinds outside their ends' ranges would make the mitre pass pick
        // segments by the wrong rule: such a join is dropped.
        m_JoinKindBeg = (beg == 3 || beg == 4) ? static_cast<int>(beg) : 0;
        m_JoinKindEnd = (end == 1 || end == 2) ? static_cast<int>(end) : 0;
    }
    m_OffsetRight->Serialize(ar);
    m_OffsetLeft->Serialize(ar);
}

// ---- Copies ---------------------------------------------------------------------------------------------

CGroup* CSmartWall::CreateNew() { return new CSmartWall; }

// Returns 0 on success and 1 for a null source, a figure that is no wall, or a failed group copy.
// Joins are not taken over here; Clone adds them for a copy that keeps its id.
int CSmartWall::CopyFrom(const CFigure* src)
{
    if (!src) return 1;
    const auto* wall = dynamic_cast<const CSmartWall*>(src);
    if (!wall) {
        ErrorBox("Bad src to Copy!");
        return 1;
    }
    if (CGroup::CopyFrom(src) != 0) return 1;
    // GetGener may return a line of the document instead of the source's own m_Gener. Cloning it
    // gives the copy an axis it can own in either case.
    CSmartLine* axis = const_cast<CSmartWall*>(wall)->GetGener();
    if (axis) {
        auto* copy = static_cast<CSmartLine*>(axis->Clone(TRUE));
        if (copy) ReplaceAxis(copy);
    }
    m_Height = wall->m_Height;
    m_Thickness = wall->m_Thickness;
    m_BaseLevel = wall->m_BaseLevel;
    m_AxisSide = wall->m_AxisSide;
    m_PlanMode = wall->m_PlanMode;
    m_SolidParams[0] = wall->m_SolidParams[0];
    m_SolidParams[1] = wall->m_SolidParams[1];
    m_ShowAxis = wall->m_ShowAxis;
    m_Technology->Copy(*wall->m_Technology);
    return 0;
}

CFigure* CSmartWall::Clone(BOOL keepId)
{
    auto* copy = static_cast<CSmartWall*>(CGroup::Clone(keepId));
    if (!copy || !keepId) return copy;
    // Only references and kinds are set, not the joined-wall pointers; RelinkAfterLoad finds those
    // again from the references.
    copy->m_JoinRefBeg = m_JoinRefBeg;
    copy->m_JoinRefEnd = m_JoinRefEnd;
    copy->m_JoinKindBeg = m_JoinKindBeg;
    copy->m_JoinKindEnd = m_JoinKindEnd;
    return copy;
}

// Matches by order, not by identity: members are first sorted into windows and doors, then each
// opening step takes the next one of its kind. With members W1, D1, W2 and steps window, window,
// door, the steps get W1, W2 and D1.
int CSmartWall::Relink()
{
    std::vector<CFigure*> windows, doors;
    const CRuntimeClass* windowClass = CRuntimeClass::FromName("CWindow1");
    const CRuntimeClass* doorClass = CRuntimeClass::FromName("CDoor");
    const WallOpeningHooks& hooks = GetWallOpeningHooks();
    for (int i = 0; i < GetNumElements(); ++i) {
        CFigure* f = GetElement(i);
        if (!f) continue;
        // An installed hook decides alone; the class test counts only without one, and is false
        // when the class is not registered.
        const bool window = hooks.isWindow ? hooks.isWindow(f) : windowClass && f->IsKindOf(windowClass);
        const bool door = hooks.isDoor ? hooks.isDoor(f) : doorClass && f->IsKindOf(doorClass);
        if (window) windows.push_back(f);
        if (door) doors.push_back(f);
    }
    CSolid* solid = GetSolid();
    if (!solid) return 1;
    // The copy's solid belongs to the copy.
    solid->SetSmartWall(this);
    // When the record is marked as belonging to a smart wall, its axis reference names the wall
    // itself, so in a copy it must name the copy.
    if (CParamDataWall* rec = WallRecord(); rec && rec->m_SmartWall)
        rec->m_Gener.SetFigure(static_cast<const CFigure*>(this));
    size_t nextWindow = 0, nextDoor = 0;
    int failed = 0;
    for (int i = 0; i < solid->GetNumFunctions(); ++i) {
        auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(i));
        if (!step) continue;
        if (step->m_Code == kStepWindowInWall) {
            auto* rec = dynamic_cast<CParamDataWindow*>(step->GetParamData());
            // A step without a usable record takes no member, so the following steps still get
            // theirs in order.
            if (!rec) continue;
            // With two window steps and one window, the second step keeps its old reference and
            // the result becomes 1, but the loop goes on so that the doors are still matched.
            if (nextWindow >= windows.size()) {
                failed = 1;
                continue;
            }
            CFigure* window = windows[nextWindow++];
            rec->SetReferencedFigure(window);
            rec->m_Wall.SetFigure(static_cast<const CFigure*>(this));
            // A window that is itself a group has inner references of its own to reconnect.
            if (auto* g = dynamic_cast<CGroup*>(window)) g->Relink();
        } else if (step->m_Code == kStepDoorInWall || step->m_Code == kStepDoorOpening) {
            // A bare door opening ("Hole") names its door like a door step:
            // left pointing at the original's door, the copy's rebuild would
            // pull that door onto the copy.
            auto* rec = dynamic_cast<CParamDataDoor*>(step->GetParamData());
            if (!rec) continue;
            if (nextDoor >= doors.size()) {
                failed = 1;
                continue;
            }
            rec->SetReferencedFigure(doors[nextDoor++]);
            rec->m_Wall.SetFigure(static_cast<const CFigure*>(this));
        }
    }
    if (failed) ErrorBox("CSmartWall::Relink: more openings than windows or doors");
    return failed;
}

void CSmartWall::RelinkAfterLoad()
{
    if (GetNumElements() > 0) {
        CSolid* solid = GetSolid();
        CParamDataWall* rec = WallRecord();
        CParametr* thick = rec ? solid->GetParametr(rec->m_IdThick) : nullptr;
        if (!thick) return;
        // The solid's parameters and record are the source of these values; the wall's fields are
        // copies of them.
        m_Thickness = thick->m_Value;
        m_AxisSide = static_cast<int>(rec->m_Alignment);
        m_BaseLevel = rec->m_BaseLevel;
        if (CParametr* height = solid->GetParametr(rec->m_IdHeight)) m_Height = height->m_Value;
        solid->SetSmartWall(this);
    }
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    // Finds the wall a join reference names. The sub-figure flag is cleared on a copy, leaving the
    // stored reference as it was. An id of 0, a figure that is no wall, or this wall itself gives
    // null.
    auto joined = [&](const CSelectPrim& ref) -> CSmartWall* {
        if (!doc || ref.ID == 0) return nullptr;
        CSelectPrim whole = ref;
        whole.IsSubFigure = 0;
        auto* w = dynamic_cast<CSmartWall*>(doc->GetFigureOfPrim(&whole));
        return w == this ? nullptr : w;
    };
    // The kind decides whether there is a join at all: with kind 0 the reference is not even
    // looked up.
    m_JoinedWallBeg = m_JoinKindBeg ? joined(m_JoinRefBeg) : nullptr;
    m_JoinedWallEnd = m_JoinKindEnd ? joined(m_JoinRefEnd) : nullptr;
    // A join whose wall is gone is no join.
    if (!m_JoinedWallBeg) m_JoinKindBeg = 0;
    if (!m_JoinedWallEnd) m_JoinKindEnd = 0;
    // Openings are collected before the axis and plan outline are updated, because the outline has
    // them cut out.
    CollectWindows();
    CollectDoors();
    UpdateAxisAndOpenings();
    UpdatePlanOutline();
}

// ---- Accessors ------------------------------------------------------------------------------------------

CSolid* CSmartWall::GetSolid()
{
    // While the cache is on, its pointer is returned as it is, even when null; a change of member
    // 0 would go unnoticed until the cache is switched off.
    if (m_SolidCached) return m_CachedSolid;
    if (GetNumElements() == 0) return nullptr;
    return dynamic_cast<CSolid*>(GetElement(0));
}

CParamDataWall* CSmartWall::WallRecord()
{
    CSolid* solid = GetSolid();
    if (!solid || solid->GetNumFunctions() == 0) return nullptr;
    auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(0));
    if (!step) return nullptr;
    return dynamic_cast<CParamDataWall*>(step->GetParamData());
}

// Without a solid, without steps, or with a "Wall 2" step first, the axis is the wall's own
// m_Gener. For any other first step it is the document line named by the wall record, which the
// caller must not delete. Null is possible, and is reported.
CSmartLine* CSmartWall::GetGener()
{
    CSolid* solid = GetSolid();
    if (!solid || solid->GetNumFunctions() == 0) return m_Gener;
    auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(0));
    if (!step || step->m_Code == kStepWall) return m_Gener;
    CParamData* data = step->GetParamData();
    if (!data) {
        ErrorBox("CParamData==NULL");
        return nullptr;
    }
    auto* rec = dynamic_cast<CParamDataWall*>(data);
    CVexoDoc* doc = m_pDoc ? m_pDoc : solid->m_pDoc;
    CFigure* line = rec && doc ? doc->GetFigureOfPrim(&rec->m_Gener) : nullptr;
    auto* axis = dynamic_cast<CSmartLine*>(line);
    if (!axis) ErrorBox("gener==NULL");
    return axis;
}

// Also refreshes m_Thickness from the solid's parameter, so the field is current after the call.
// Without a record or parameter the last known value is returned.
double CSmartWall::GetThickness()
{
    CSolid* solid = GetSolid();
    if (CParamDataWall* rec = WallRecord())
        if (CParametr* p = solid->GetParametr(rec->m_IdThick)) m_Thickness = p->m_Value;
    return m_Thickness;
}

// Reads the solid's record alone and does not fall back on m_BaseLevel: a wall without a solid
// yields 0 and a message.
double CSmartWall::GetBaseLevel()
{
    CSolid* solid = GetSolid();
    if (!solid || solid->GetNumFunctions() == 0) {
        ErrorBox("No CParamFunction In Wall!");
        return 0.0;
    }
    auto* step = dynamic_cast<CParamFunction*>(solid->GetFunction(0));
    if (!step || !step->GetParamData()) {
        ErrorBox("This Solid Not Have CParamDataWall");
        return 0.0;
    }
    auto* rec = dynamic_cast<CParamDataWall*>(step->GetParamData());
    if (!rec) {
        ErrorBox("This Solid Not Wall");
        return 0.0;
    }
    return rec->m_BaseLevel;
}

CFloor* CSmartWall::GetFloor()
{
    CVexoDoc* doc = m_pDoc ? m_pDoc : GetActiveDocumentForFigures();
    if (!doc) return nullptr;
    CPart* part = doc->GetPartById(m_PartID);
    if (!part) return nullptr;
    auto* floor = dynamic_cast<CFloor*>(part);
    // Only a part that exists but is no floor is reported; a missing document or part gives null
    // silently.
    if (!floor) ErrorBox("CSmartWall Is haven't CFloor!");
    return floor;
}

bool CSmartWall::IsAxisClosed()
{
    CSmartLine* axis = GetGener();
    return axis && axis->IsClosed() != 0;
}

// Looks at the owned line only, not through GetGener, so an axis kept as a document line does not
// count here.
bool CSmartWall::HasNoAxis() const { return !m_Gener || m_Gener->GetLinkCount() == 0; }

// Takes ownership of the new line and deletes the old one, so pointers to the former axis are
// invalid afterwards. The test for the same pointer keeps the current axis from being deleted and
// then kept.
void CSmartWall::ReplaceAxis(CSmartLine* axis)
{
    if (!axis || axis == m_Gener) return;
    delete m_Gener;
    m_Gener = axis;
}

void CSmartWall::SetAxisFromSegment(const CLinkLine* segment)
{
    if (!segment) return;
    auto line = std::make_unique<CSmartLine>();
    line->SetLineStyle(LineTypeByName("CENTER"));
    CLinkLine* copy = segment->Clone();
    // A nonzero result from AddLink means the line did not take the segment, so it is freed here
    // and the wall keeps its old axis.
    if (!copy || line->AddLink(copy) != 0) {
        delete copy;
        return;
    }
    ReplaceAxis(line.release());
}

void CSmartWall::CenterAxis(bool withGrips)
{
    const bool wasCentred = m_AxisSide == 2;
    if (!wasCentred && m_Gener && m_Gener->GetLinkCount() > 0) {
        const double t = GetThickness();
        // Half the thickness towards the middle, signed by the side: at thickness 200 an axis on
        // the right face (0) moves by +100, one on the left (1) by -100.
        const double d = m_AxisSide == 0 ? t * 0.5 : t * -0.5;
        std::unique_ptr<CSmartLine> offset(m_Gener->MakeOffset(d, 1));
        if (offset) {
            offset->SetLineStyle(LineTypeByName("CENTER"));
            // The new line takes over the old id, so that whatever names the axis by id still
            // matches.
            offset->m_ID = m_Gener->m_ID;
            ReplaceAxis(offset.release());
            // Set only once the offset line exists; if it cannot be made, axis and side stay as
            // they were and still agree.
            m_AxisSide = 2;
        }
    }
    // A wall that was already centred gets its grips even when withGrips is false.
    if (withGrips || wasCentred) AddGrips();
}

int CSmartWall::AddAxisSegment(const CPoint3d* from, const CPoint3d* to, bool addDimension)
{
    if (!m_Gener || !from || !to) return 0;
    if (from->DistanceTo(*to) < kPointTolerance) return 0;
    CLinkLine* link = nullptr;
    // Nearly axis-parallel segments become true vertical or horizontal links: from (0, 0) to
    // (0.0002, 500) is vertical, as 0.0002 is below 0.0003. The vertical test comes first and wins
    // if both would hold.
    if (std::fabs(from->x - to->x) < kPointTolerance)
        link = new CLinkLineVert(*from, *to);
    else if (std::fabs(from->y - to->y) < kPointTolerance)
        link = new CLinkLineHor(*from, *to);
    else
        link = new CLinkLine(*from, *to);
    if (m_Gener->AddLink(link) != 0) {
        delete link;
        return 0;
    }
    // It takes at least three segments to close an axis. A closed one has no ends to join, so the
    // join search is skipped and 1 ends the drawing.
    if (m_Gener->GetLinkCount() > 2 && m_Gener->IsClosedGeometry()) {
        m_Gener->RefreshClosed();
        StraightenLastSegment();
        return 1;
    }
    if (addDimension) AddAxisLengthDimension();
    // The answer is kept across CreateOffsets, since it tells the caller whether the drawing ends
    // here.
    const int joined = FindJoins();
    CreateOffsets();
    return joined;
}

int CSmartWall::EditParams()
{
    CSolid* solid = GetSolid();
    if (!solid) return 1;
    SetStatusText("Редактируйте, пожалуйста параметры.");
    SolidEditFigure(solid);
    return 0;
}

// Judged by the solid alone: a wall with axis segments but no solid yet counts as empty.
BOOL CSmartWall::IsEmpty() { return GetSolid() == nullptr; }

void CSmartWall::EditProperties() { AddGrips(); }
