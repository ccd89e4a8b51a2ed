/*
 * Cuts door openings into a wall solid, gives each one a door figure, and takes a door or window
 * figure out of the document again when its step goes. InsertDoorInWall and CutDoorOpening share
 * one path: CutOpening first, then the door figure, and for a new operation the figure joins the
 * wall before the step is added to the solid. An op of 0 makes a new door and step; another number
 * updates the door the record names. The door carries its own record beside the one in the wall's
 * step, and a rebuild copies the step's over the door's. Wall callbacks for figures that are not
 * doors go on to the hooks kept in g_Previous.
 */
#include "architecture/wall_openings.h"

#include "architecture/door.h"
#include "architecture/paramdata.h"
#include "architecture/smartwall.h"
#include "architecture/wall_solid.h"
#include "architecture/window.h"
#include "document/floor.h"
#include "document/paramfunc.h"
#include "document/vexodoc.h"
#include "geometry/systemcoord.h"
#include "history/parametr.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <memory>

// Finds the figure through the step's record, stores the undo state, then removes the figure.
// Every check that can fail comes before the first change, so a result of 1 leaves the wall and
// the document as they were.
int ReleaseOpeningFigure(CParamFunction* step, CVexoDoc* doc)
{
    if (!step || !doc) return 1;
    const bool window = step->m_Code == kStepWindowInWall;
    if (!window && step->m_Code != kStepDoorInWall && step->m_Code != kStepDoorOpening) return 1;
    CParamData* data = step->GetParamData();
    if (!data) return ErrorBox("CParamData==NULL!"), 1;
    CFigure* figure = nullptr;
    CSelectPrim wallRef;
    if (window) {
        auto* rec = dynamic_cast<CParamDataWindow*>(data);
        figure = rec ? dynamic_cast<CWindow1*>(doc->GetFigureOfPrim(&rec->m_WindowFigure)) : nullptr;
        if (!figure) return ErrorBox("CWindow1 not found!"), 1;
        wallRef = rec->m_Wall;
    } else {
        auto* rec = dynamic_cast<CParamDataDoor*>(data);
        figure = rec ? dynamic_cast<CDoor*>(doc->GetFigureOfPrim(&rec->m_DoorFigure)) : nullptr;
        if (!figure) return ErrorBox("CDoor not found!"), 1;
        wallRef = rec->m_Wall;
    }
    // A record with wall ID 0, or one whose wall is no longer found, falls back to the group the
    // figure itself reports. If that is null too, the figure is treated as standing free in the
    // document.
    CGroup* group = wallRef.ID ? dynamic_cast<CGroup*>(doc->GetFigureOfPrim(&wallRef)) : nullptr;
    if (!group) group = figure->GetGroup();
    figure->Unhighlight();
    if (group) {
        // The wall's copy keeps copies of its members, the figure among
        // them: putting the wall back brings the figure back in it.
        doc->UndoCollectChanged(group->Clone(TRUE));
        // Has to follow the Clone above: a copy taken after this line would lack the figure, and
        // undo could not bring it back.
        group->RemoveElement(figure);
        if (auto* g = DynamicDowncast<CGroup>(figure)) doc->DeleteGroup(g);
        else doc->DeleteFigure(figure, 0);
    } else {
        // No group copy holds the figure here, so the figure itself goes to the undo collection
        // and is then taken out with RemoveFigure, not with the delete calls of the other branch.
        doc->UndoCollectDeleted(figure);
        doc->RemoveFigure(figure);
    }
    // The wall's lists of what stands in it must not keep the figure.
    if (auto* wall = dynamic_cast<CSmartWall*>(group)) {
        if (window) wall->CollectWindows();
        else wall->CollectDoors();
    }
    return 0;
}

// Relies on the wall step being function 0 of the solid. An empty history and a first step of
// another type give the same message; a null solid returns null without one.
CParamDataWall* WallRecordOfSolid(CSolid* solid)
{
    if (!solid) return nullptr;
    auto* first = solid->GetNumFunctions() ? dynamic_cast<CParamFunction*>(solid->GetFunction(0)) : nullptr;
    if (!first) return ErrorBox("No CParamFunction In Wall!"), nullptr;
    if (!first->GetParamData()) return ErrorBox("This Solid Not Have CParamDataWall"), nullptr;
    auto* wallData = dynamic_cast<CParamDataWall*>(first->GetParamData());
    if (!wallData) return ErrorBox("This Solid Not Wall"), nullptr;
    return wallData;
}

namespace {

CVexoDoc* DocOf(CSolid* solid) { return solid->m_pDoc ? solid->m_pDoc : GetActiveDocumentForFigures(); }

// The record's reference wins; the solid's own m_SmartWall serves when the reference finds no
// wall, so the result can still be null and callers check it.
CSmartWall* WallOf(CSolid* solid, const CSelectPrim& ref)
{
    CVexoDoc* doc = DocOf(solid);
    if (auto* wall = doc ? dynamic_cast<CSmartWall*>(doc->GetFigureOfPrim(&ref)) : nullptr) return wall;
    return solid->m_SmartWall;
}

// A new door where the wall lives: its storey, or the document.
CDoor* NewDoorOf(CSmartWall* wall, CVexoDoc* doc)
{
    // The pointer owns the door until the storey or document has accepted it, so a refused door is
    // freed on return. After the release callers undo it with DeleteGroup, not delete.
    auto door = std::make_unique<CDoor>();
    door->m_pDoc = doc;
    CFloor* floor = wall->GetFloor();
    const int r = floor ? floor->AddFigure(door.get(), 1) : doc->AddFigure(door.get(), 0);
    if (r != 0) return nullptr;
    door->m_Name = FormatString("Door-%d", static_cast<int>(door->m_ID));
    return door.release();
}


}  // namespace

int InsertDoorInWall(CSolid* solid, CParamDataDoor* rec, int op)
{
    // For a new operation every early return below frees the record. On a rebuild the step already
    // owns it, so this holds null.
    std::unique_ptr<CParamDataDoor> owned(op == 0 ? rec : nullptr);
    if (!solid || !rec) return ErrorBox("CParamDataDoor==NULL"), 1;
    CParamDataWall* wallData = WallRecordOfSolid(solid);
    if (!wallData) return 1;
    CSystemCoord opening;
    // The looked-up parameters go in unchecked because CutOpening reports a null one itself. The
    // frame it returns is shifted off the axis: in a wall 200 thick the origin lies 100 to the
    // left for alignment 0, 100 to the right for alignment 1.
    if (CutOpening(solid, &rec->m_AxisSegment, solid->GetParametr(rec->m_IdDist), rec->m_SillLevel, wallData,
                   solid->GetParametr(rec->m_IdWidth), solid->GetParametr(rec->m_IdHeight), kOpeningRectangle,
                   &opening, op) != 0)
        return 1;
    CSmartWall* wall = WallOf(solid, rec->m_Wall);
    if (!wall) return ErrorBox("CSmartWall not found!"), 1;
    CVexoDoc* doc = DocOf(solid);
    if (!doc) return 1;
    // The opening's frame stands in the middle of the wall: leaf and lining
    // sit in the wall whatever side the axis runs on.
    const CSystemCoord& sc = opening;

    if (op != 0) {
        auto* door = dynamic_cast<CDoor*>(doc->GetFigureOfPrim(&rec->m_DoorFigure));
        if (!door) return ErrorBox("CDoor not found!"), 1;
        // The door's own record follows the wall's step (the dialog edits the
        // step's record); the door keeps its own reference.
        CParamDataDoor* own = door->GetRecord();
        if (!own) {
            if (door->RecordDoorStep(rec, false) != 0) return 1;
            own = door->GetRecord();
            if (!own) return 1;
        } else {
            *own = *rec;
        }
        // Must follow the record copy, which has just overwritten this reference with the step's.
        own->m_DoorFigure = CSelectPrim(static_cast<const CFigure*>(door));
        if (door->Create(own, &sc, true) != 0) return 1;
        wall->UpdatePlanOutline();
        return 0;
    }

    CDoor* door = NewDoorOf(wall, doc);
    if (!door) return 1;
    // Both references are set before the Clone so that the step's record and the door's copy name
    // the same door and wall.
    rec->SetReferencedFigure(door);
    rec->m_Wall = CSelectPrim(static_cast<const CFigure*>(wall));
    CParamDataDoor* copy = static_cast<CParamDataDoor*>(rec->Clone());
    if (!copy || door->Create(copy, &sc, false) != 0) {
        // The door was not built: it goes, and the record with it.
        if (door->GetNumFunctions() == 0) delete copy;
        doc->DeleteGroup(door);
        return 1;
    }
    wall->UpdatePlanOutline();
    wall->AddFigure(door);
    // From the release on, the record belongs to the step and is no longer freed here.
    if (AddStepWithRecord(*solid, kStepDoorInWall, owned.release()) != 0) return 1;
    wall->CollectDoors();
    wall->UpdatePlanOutline();
    return 0;
}

// Unlike InsertDoorInWall, it asks CutOpening for no frame and never calls Create, since the door
// figure only records the opening.
int CutDoorOpening(CSolid* solid, CSmartWall* wall, const CSelectPrim* axisSegment, CParametr* dist, double sill,
                   CParamDataDoor* old, CParamDataWall* wallData, CParametr* width, CParametr* height, int shape, int op)
{
    if (!solid || !wall || !axisSegment) return 1;
    if (CutOpening(solid, axisSegment, dist, sill, wallData, width, height, shape, nullptr, op) != 0) return 1;
    CVexoDoc* doc = DocOf(solid);
    if (!doc) return 1;
    if (op != 0) {
        auto* door = old ? dynamic_cast<CDoor*>(doc->GetFigureOfPrim(&old->m_DoorFigure)) : nullptr;
        if (!door) return ErrorBox("CDoor not found!"), 1;
        CParamDataDoor* own = door->GetRecord();
        if (!own) return 1;
        // The assignment below replaces the whole record, so the door's reference to itself is
        // saved and put back.
        const CSelectPrim self = own->m_DoorFigure;
        *own = *old;
        own->m_DoorFigure = self;
        return door->RecordDoorStep(own, true);
    }
    CDoor* door = NewDoorOf(wall, doc);
    if (!door) return 1;
    auto rec = std::make_unique<CParamDataDoor>();
    rec->m_AxisSegment = *axisSegment;
    rec->m_Wall = CSelectPrim(static_cast<const CFigure*>(wall));
    rec->SetReferencedFigure(door);
    // These pointers can be read without a check because CutOpening has already refused null ones.
    // The record keeps ids, so a rebuild looks up the values current at that time.
    rec->m_IdDist = dist->m_Id;
    rec->m_IdWidth = width->m_Id;
    rec->m_IdHeight = height->m_Id;
    rec->m_SillLevel = sill;
    rec->m_OpeningOnly = 1;
    rec->m_OpeningShape = static_cast<DWORD>(shape);
    // The door keeps a copy, so this record stays owned here until it is released to the wall's
    // step.
    if (door->RecordDoorStep(rec.get(), false) != 0) {
        doc->DeleteGroup(door);
        return 1;
    }
    wall->UpdatePlanOutline();
    wall->AddFigure(door);
    if (AddStepWithRecord(*solid, kStepDoorOpening, rec.release()) != 0) return 1;
    wall->CollectDoors();
    wall->UpdatePlanOutline();
    return 0;
}

// ---- Rebuilds -------------------------------------------------------------------------------------------------

namespace {

int RebuildDoorInWall(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* rec = dynamic_cast<CParamDataDoor*>(step->GetParamData());
    if (!solid || !rec) return 1;
    // An op of 0 would mean a new operation: a second door, and the step's record taken over and
    // freed. A stored number of 7 is passed as 7, but 0 becomes 1.
    return InsertDoorInWall(solid, rec, step->m_IdPf ? step->m_IdPf : 1);
}

int RebuildDoorOpening(CFigure* figure, CParamFunction* step)
{
    if (!CheckRebuildArguments(figure, step)) return 1;
    auto* solid = dynamic_cast<CSolid*>(figure);
    auto* rec = dynamic_cast<CParamDataDoor*>(step->GetParamData());
    if (!solid || !rec) return 1;
    CParametr* width = solid->GetParametr(rec->m_IdWidth);
    CParametr* height = solid->GetParametr(rec->m_IdHeight);
    CParametr* dist = solid->GetParametr(rec->m_IdDist);
    CParamDataWall* wallData = WallRecordOfSolid(solid);
    if (!wallData) return 1;
    CSmartWall* wall = WallOf(solid, rec->m_Wall);
    if (!wall) return ErrorBox(" CSmartWall not found"), 1;
    // The step's record goes in as old, which the rebuild path needs to find the door; a stored
    // number of 0 again becomes 1.
    return CutDoorOpening(solid, wall, &rec->m_AxisSegment, dist, rec->m_SillLevel, rec, wallData, width, height,
                          static_cast<int>(rec->m_OpeningShape), step->m_IdPf ? step->m_IdPf : 1);
}

// The wall asks its doors to place themselves and for their outlines; any
// other opening goes to the hooks installed before.
WallOpeningHooks g_Previous;

void PlaceOpening(CFigure* opening, CSmartWall* wall)
{
    if (auto* door = dynamic_cast<CDoor*>(opening)) {
        door->PlaceInWall();
        return;
    }
    if (g_Previous.placeInWall) g_Previous.placeInWall(opening, wall);
}

// An opening that is no door has a null outline when no earlier hook was installed.
CLine* OutlineOfOpening(CFigure* opening, CSmartWall* wall)
{
    if (auto* door = dynamic_cast<CDoor*>(opening)) return door->GetOpeningOutline();
    return g_Previous.openingOutline ? g_Previous.openingOutline(opening, wall) : nullptr;
}

bool IsDoorFigure(CFigure* figure) { return dynamic_cast<CDoor*>(figure) != nullptr; }

void AddOpeningGrip(CFigure* opening)
{
    if (auto* door = dynamic_cast<CDoor*>(opening)) door->AddSwingGrip();
    else if (g_Previous.addGrip) g_Previous.addGrip(opening);
}

void ClearOpeningGrip(CFigure* opening)
{
    if (auto* door = dynamic_cast<CDoor*>(opening)) door->ClearGripShown();
    else if (g_Previous.clearGrip) g_Previous.clearGrip(opening);
}

void DrawOpeningInWall(CFigure* opening, CView3d* view)
{
    if (auto* door = dynamic_cast<CDoor*>(opening)) door->DrawInWall(view);
    else if (g_Previous.drawInWall) g_Previous.drawInWall(opening, view);
}

}  // namespace

void InstallDoorOpeningSteps()
{
    RegisterParamRebuild(kStepDoorInWall, &RebuildDoorInWall);
    RegisterParamRebuild(kStepDoorOpening, &RebuildDoorOpening);
    const WallOpeningHooks current = GetWallOpeningHooks();
    // On a second call the current hooks are already these. Saving them in g_Previous would make
    // PlaceOpening call itself without end for an opening that is not a door.
    if (current.placeInWall == &PlaceOpening) return;
    g_Previous = current;
    // Starting from the current set keeps any hook not replaced below.
    WallOpeningHooks hooks = current;
    hooks.placeInWall = &PlaceOpening;
    hooks.openingOutline = &OutlineOfOpening;
    hooks.isDoor = &IsDoorFigure;
    hooks.addGrip = &AddOpeningGrip;
    hooks.clearGrip = &ClearOpeningGrip;
    hooks.drawInWall = &DrawOpeningInWall;
    SetWallOpeningHooks(hooks);
}

namespace {
// The constant exists for its initialiser, which runs both installs at start-up. It must stay
// below g_Previous, because variables of one file are initialised in the order they are defined.
const bool g_DoorSteps = (InstallDoorServices(), InstallDoorOpeningSteps(), true);
}
