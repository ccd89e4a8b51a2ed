/*
 * Stores and loads the parameter records of walls, windows, doors and embrasures, and lets the
 * parameter ids they hold be replaced. Each Serialize writes and reads its fields in one fixed
 * order, so its storing and loading sides must change together. Widths, heights, distances and
 * wall thickness are kept as parameter ids, not as values. ReplaceParamId and BoundParamIds name
 * the same ids within each record, so an id added to one belongs in the other as well.
 */
#include "architecture/paramdata.h"

#include "curves/figures/contour.h"
#include "document/figure.h"
#include "document/vexodoc.h"
#include "platform/archive.h"

#include <initializer_list>

IMPLEMENT_SERIAL(CParamDataWall, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataWindow, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamDataDoor, CParamData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CParamEmbrasure, CParamData, VERSIONABLE_SCHEMA | 1)

namespace {

// Answers 0 when an id was replaced and 1 when none matched. It stops at the first match, so the
// order of the list matters: with ids 7 and 7, replacing 7 by 9 leaves 9 and 7, and the second one
// needs another call.
int ReplaceFirst(std::initializer_list<DWORD*> ids, DWORD oldId, DWORD newId)
{
    for (DWORD* id : ids) {
        if (*id == oldId) {
            *id = newId;
            return 0;
        }
    }
    return 1;
}

// Null until SetAxisOfWall is called; up to then a wall record with the smart-wall flag set refers
// to no figure.
CParamDataWall::AxisOfWall g_AxisOfWall = nullptr;

// The figure's source sketch is asked for as a contour; this folder may
// know the curves' classes, the history's own layer may not.
const bool g_ContourCastInstalled =
    (SetParamContourCast([](CFigure* f) -> CContour* { return DynamicDowncast<CContour>(f); }), true);

}  // namespace

// ---------------------------------------------------------------------------
// Wall

CParamDataWall::CParamDataWall(const CSelectPrim& generator, DWORD idThick, DWORD idHeight, DWORD alignment,
                               DWORD material, double baseLevel)
    : m_Gener(generator), m_IdThick(idThick), m_IdHeight(idHeight), m_Alignment(alignment), m_Material(material),
      m_BaseLevel(baseLevel)
{
}

void CParamDataWall::Serialize(CArchive& ar)
{
    SerializeReference(ar, m_Gener);
    if (ar.IsStoring()) {
        // The version stands after the base level here, while window and door records begin with
        // it. Moving it would make stored walls unreadable.
        ar << m_IdThick << m_IdHeight << m_Alignment << m_Material << m_BaseLevel << kVersion << m_SmartWall;
        return;
    }
    DWORD version = 0;
    ar >> m_IdThick >> m_IdHeight >> m_Alignment >> m_Material >> m_BaseLevel >> version;
    // Set before the version is tested, so a version 0 record gets 1 even when it is loaded into
    // an object that held another value.
    m_SmartWall = 1;
    if (version > 0) ar >> m_SmartWall;
}

int CParamDataWall::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdThick, &m_IdHeight}, oldId, newId);
}
// The pointers lead into this record: writing through them changes its ids, and they are good only
// while the record lives.
std::vector<DWORD*> CParamDataWall::BoundParamIds() { return {&m_IdThick, &m_IdHeight}; }

void CParamDataWall::SetAxisOfWall(AxisOfWall resolver) { g_AxisOfWall = resolver; }

CFigure* CParamDataWall::GetReferencedFigure(CVexoDoc* doc)
{
    if (!doc) return nullptr;
    // The lookup takes a pointer, so it is given a copy and cannot change the stored reference.
    CSelectPrim prim = m_Gener;
    CFigure* gener = doc->GetFigureOfPrim(&prim);
    if (!m_SmartWall) return gener;
    // A flagged wall whose generator is not found, or that has no resolver, gives null; it does
    // not fall back to the generator.
    return gener && g_AxisOfWall ? g_AxisOfWall(gener) : nullptr;
}

// ---------------------------------------------------------------------------
// Window

CParamDataWindow::CParamDataWindow(const CFigure* wall, double wallThickness, DWORD idWidth, DWORD idHeight,
                                   WORD windowType)
    : m_WindowType(windowType), m_IdWidth(idWidth), m_IdHeight(idHeight)
{
    m_Wall = CSelectPrim(wall);
    // Only the fourth value changes: a wall 150 thick gets 50 instead of 60, while one of exactly
    // 200 keeps 60.
    if (wallThickness < kThinWall) m_WinValues[3] = kThinWallFrame;
}

void CParamDataWindow::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_IdWidth << m_IdHeight << m_WindowType;
        for (float v : m_WinValues) ar << v;
        for (WORD c : m_WinCounts) ar << c;
        ar << m_IdDist << m_AxisSegment << m_Wall << m_WindowFigure << m_WinWord << m_SillLevel << m_Flip;
        return;
    }
    DWORD version = 0;
    ar >> version >> m_IdWidth >> m_IdHeight >> m_WindowType;
    for (float& v : m_WinValues) ar >> v;
    for (WORD& c : m_WinCounts) ar >> c;
    ar >> m_IdDist >> m_AxisSegment >> m_Wall >> m_WindowFigure >> m_WinWord >> m_SillLevel;
    // Cleared first, so a version 0 record does not keep the flip of whatever the object held
    // before.
    m_Flip = 0;
    if (version > 0) ar >> m_Flip;
}

int CParamDataWindow::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdDist, &m_IdHeight, &m_IdWidth}, oldId, newId);
}
std::vector<DWORD*> CParamDataWindow::BoundParamIds() { return {&m_IdDist, &m_IdHeight, &m_IdWidth}; }

void CParamDataWindow::SetReferencedFigure(CFigure* figure) { m_WindowFigure = CSelectPrim(figure); }

// ---------------------------------------------------------------------------
// Door

void CParamDataDoor::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion << m_DoorType << m_IdWidth << m_IdHeight << m_DoorSizeA << m_Material << m_IdDist
           << m_SillLevel << m_AxisSegment << m_Wall << m_DoorFigure << m_DoorFlag << m_Flip << m_HandleSide
           << m_DoubleDoor << m_DoorRatio << m_HandleType;
        ar << m_OpeningOnly << m_OpeningShape << m_DoorExtra1 << m_DoorExtra2 << m_WithFrame << m_DoorSizeB;
        return;
    }
    DWORD version = 0;
    ar >> version >> m_DoorType >> m_IdWidth >> m_IdHeight >> m_DoorSizeA >> m_Material >> m_IdDist >>
        m_SillLevel >> m_AxisSegment >> m_Wall >> m_DoorFigure >> m_DoorFlag >> m_Flip >> m_HandleSide >>
        m_DoubleDoor >> m_DoorRatio >> m_HandleType;
    // An older record ends here: the later fields keep their defaults.
    const CParamDataDoor defaults;
    // The defaults come from a fresh record, so a changed initial value in the class applies here
    // too. They are set before the version test, so an object loaded twice keeps nothing from its
    // earlier contents.
    m_OpeningOnly = defaults.m_OpeningOnly;
    m_OpeningShape = defaults.m_OpeningShape;
    m_DoorExtra1 = defaults.m_DoorExtra1;
    m_DoorExtra2 = defaults.m_DoorExtra2;
    m_WithFrame = defaults.m_WithFrame;
    m_DoorSizeB = defaults.m_DoorSizeB;
    if (version > 0)
        ar >> m_OpeningOnly >> m_OpeningShape >> m_DoorExtra1 >> m_DoorExtra2 >> m_WithFrame >> m_DoorSizeB;
}

int CParamDataDoor::ReplaceParamId(DWORD oldId, DWORD newId)
{
    // If height and width share an id, the height is the one replaced, because it comes first.
    return ReplaceFirst({&m_IdDist, &m_IdHeight, &m_IdWidth}, oldId, newId);
}
std::vector<DWORD*> CParamDataDoor::BoundParamIds() { return {&m_IdDist, &m_IdHeight, &m_IdWidth}; }

void CParamDataDoor::SetReferencedFigure(CFigure* figure) { m_DoorFigure = CSelectPrim(figure); }

// ---------------------------------------------------------------------------
// Embrasure

CParamEmbrasure::CParamEmbrasure(const CSelectPrim& axisSegment, DWORD idWidth, DWORD idHeight, DWORD idDist,
                                 double sillLevel)
    : m_AxisSegment(axisSegment), m_IdWidth(idWidth), m_IdHeight(idHeight), m_IdDist(idDist), m_SillLevel(sillLevel)
{
}

// This record has no version number, so a field added here could not be told apart from older
// data. The shape takes a WORD, whereas the door stores its shape as a DWORD.
void CParamEmbrasure::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) ar << m_OpeningShape << m_AxisSegment << m_IdWidth << m_IdHeight << m_IdDist << m_SillLevel;
    else ar >> m_OpeningShape >> m_AxisSegment >> m_IdWidth >> m_IdHeight >> m_IdDist >> m_SillLevel;
}

int CParamEmbrasure::ReplaceParamId(DWORD oldId, DWORD newId)
{
    return ReplaceFirst({&m_IdWidth, &m_IdHeight, &m_IdDist}, oldId, newId);
}
std::vector<DWORD*> CParamEmbrasure::BoundParamIds() { return {&m_IdWidth, &m_IdHeight, &m_IdDist}; }
