/*
 * Implements a storey as a part that saves its dimensions and slab references, decides which of
 * its figures count as visible, and passes wall events to installed functions. Visibility has
 * layers: wall mode overrides everything, then the part's own state, the figure's layer and the
 * figure's flag are asked in turn. The three hooks at the end are shared by all storeys and do
 * nothing until set.
 */
#include "document/floor.h"

#include "document/figure.h"
#include "document/layer.h"
#include "document/records.h"
#include "platform/archive.h"

IMPLEMENT_SERIAL(CFloor, CPart, VERSIONABLE_SCHEMA | 1)

// A storey's two materials are registered by the document that adds it, in
// itself rather than in whichever document is active. A loaded or merged
// storey brings none: the file holds the document's materials, exactly.
// Registering them here, while a file was being read, put the defaults in
// front of the file's own list, so every open and save doubled them.
CFloor::CFloor() = default;

// Only this constructor makes the four layers; the default one, used when an archive creates the
// object, adds none.
CFloor::CFloor(const char* name, WORD number) : CPart(name, number)
{
    for (const char* layer : {"Sketch", "Wall", "Ceiling", "Floor"}) AddLayer(new CLayer(layer), 1);
    m_CeilingVisible = 1;
}

void CFloor::Serialize(CArchive& ar)
{
    CPart::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(1) << m_Level << m_Height << m_FloorThick << m_CeilingThick << m_Ceiling;
        ar << static_cast<DWORD>(m_Slabs.GetSize());
        for (const CSelectPrim& s : m_Slabs) ar << s;
        return;
    }
    DWORD version = 0;
    ar >> version >> m_Level;
    // A version 0 record ends after the level, so the other members keep their defaults.
    if (version == 0) return;
    ar >> m_Height >> m_FloorThick >> m_CeilingThick >> m_Ceiling;
    DWORD n = 0;
    ar >> n;
    ar.CheckAvailable(n, 48);
    for (DWORD i = 0; i < n; ++i) {
        CSelectPrim s;
        ar >> s;
        m_Slabs.Add(s);
    }
}

CFloor::~CFloor()
{
    for (CFigure* f : m_Dropped) delete f;
}

bool CFloor::IsPutBack(const CFigure* figure) const { return figure && IsPutBack(CSelectPrim(figure)); }

// Compares id and part rather than addresses, so a different object with the same identity still
// matches.
bool CFloor::IsPutBack(const CSelectPrim& ref) const
{
    for (const CSelectPrim& r : m_PutBack)
        if (r.ID == ref.ID && CPartID::IsEqual(r.PartID, ref.PartID)) return true;
    return false;
}

void CFloor::KeepDropped(CFigure* figure)
{
    if (figure) m_Dropped.push_back(figure);
}

int CFloor::AddFigure(CFigure* figure, BYTE assignId)
{
    if (!figure) return 1;
    if (CPart::AddFigure(figure, assignId) != 0) return 1;
    // The name is extended only after the base call has succeeded, since that call may assign the
    // id. A figure named Wall with id 12 becomes "Wall ID=12".
    figure->m_Name = FormatString("%s ID=%d", figure->m_Name.GetString(), static_cast<int>(figure->m_ID));
    return 0;
}

BOOL CFloor::IsHidden()
{
    if (m_PlanShown) return FALSE;
    return CPart::IsHidden();
}

BOOL CFloor::IsFigureHidden(CFigure* figure)
{
    if (!figure) return TRUE;
    if (m_WallsOnly) {
        // The class is looked up by name, so this code needs no wall header. If it isn't
        // registered, every figure counts as hidden. Layer and hidden flags are not consulted in
        // this mode.
        const CRuntimeClass* wall = CRuntimeClass::FromName("CSmartWall");
        return !(wall && figure->IsKindOf(wall));
    }
    if (IsHidden()) return TRUE;
    CLayer* layer = Get_Layer_by_ID(figure->m_Layer);
    if (!layer || !layer->m_Visible) return TRUE;
    return figure->IsHiddenFlag();
}

void CFloor::RestoreVisibility()
{
    // m_WasHidden starts at 1, so the storey is hidden unless it was set to 0 beforehand.
    if (m_WasHidden)
        Hide();
    else
        Show();
}

void CFloor::BeginWallMode(BYTE joinWalls)
{
    m_WallsOnly = 1;
    m_JoinWalls = joinWalls;
    ShowWallPlans();
}

void CFloor::EndWallMode()
{
    m_WallsOnly = 0;
    Hide();
    // While m_PlanShown is set, IsHidden answers FALSE whatever Hide did, so it must be cleared
    // too.
    HideWallPlans();
}

void CFloor::SetCeilingVisible(bool visible)
{
    // Id 0 means the storey has no ceiling slab; a reference that finds no figure is ignored as
    // well.
    if (m_Ceiling.ID == 0) return;
    CFigure* ceiling = GetFigureOfPrim(&m_Ceiling);
    if (!ceiling) return;
    if (visible)
        ceiling->Show();
    else
        ceiling->Hide();
}

bool CFloor::IsCeilingHidden()
{
    if (m_Ceiling.ID == 0) return false;
    CFigure* ceiling = GetFigureOfPrim(&m_Ceiling);
    return ceiling && ceiling->IsHiddenFlag();
}

namespace {
FloorLoadedHook g_FloorLoaded = nullptr;
FloorLoadedHook g_FloorUndone = nullptr;
FloorWallGoneHook g_WallGone = nullptr;
}  // namespace

void SetFloorWallGoneHook(FloorWallGoneHook hook) { g_WallGone = hook; }

void CFloor::ForgetWall(CFigure* wall)
{
    // The document is read from the wall itself, so call this while the wall still exists and
    // m_pDoc is still set.
    if (g_WallGone && wall) g_WallGone(*this, wall->m_pDoc, wall);
}

void SetFloorUndoneHook(FloorLoadedHook hook) { g_FloorUndone = hook; }

void RunFloorUndoneHook(CFloor& floor, CVexoDoc* doc)
{
    if (g_FloorUndone) g_FloorUndone(floor, doc);
}

void SetFloorLoadedHook(FloorLoadedHook hook) { g_FloorLoaded = hook; }

void RunFloorLoadedHook(CFloor& floor, CVexoDoc* doc)
{
    if (g_FloorLoaded) g_FloorLoaded(floor, doc);
}
