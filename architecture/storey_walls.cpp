#include "architecture/storey_walls.h"

#include "architecture/smartline.h"
#include "architecture/smartwall.h"
#include "curves/figures/linefig.h"
#include "curves/segments/linkline.h"
#include "document/floor.h"
#include "document/vexodoc.h"
#include "platform/messages.h"
#include "solids/solid.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<CSmartLine> Copy(CSmartLine* line)
{
    if (!line || line->GetLinkCount() == 0) return nullptr;
    return std::unique_ptr<CSmartLine>(static_cast<CSmartLine*>(line->Clone(FALSE)));
}

std::unique_ptr<CSmartLine> Cap(CSmartLine* left, CSmartLine* right, bool atEnd)
{
    if (!left || !right || left->GetLinkCount() == 0 || right->GetLinkCount() == 0) return nullptr;
    const CPoint3d a = atEnd ? *left->GetLastPoint() : *left->GetPoints();
    const CPoint3d b = atEnd ? *right->GetLastPoint() : *right->GetPoints();
    if (a.DistanceTo(b) < CSmartLine::kTolerance) return nullptr;
    const CPoint3d pts[2] = {a, b};
    return std::make_unique<CSmartLine>(pts, 2);
}

CFigure* StartWall(CFloor& floor, CVexoDoc* doc, double height, double thickness, int side)
{
    auto* wall = new CSmartWall(height, thickness, floor.m_Level, side);
    wall->SetDocument(doc);
    wall->m_PlanMode = 1;
    if (floor.AddFigure(wall, 1) != 0) {
        delete wall;
        return nullptr;
    }
    wall->m_NeedsRebuild = 1;
    wall->ReserveSolidParams();
    return wall;
}

int AddSegment(CFigure* figure, const CPoint3d& from, const CPoint3d& to, bool dimensions)
{
    auto* wall = dynamic_cast<CSmartWall*>(figure);
    if (!wall) return -1;
    const int before = wall->GetGener() ? wall->GetGener()->GetLinkCount() : 0;
    const int ended = wall->AddAxisSegment(&from, &to, dimensions);
    const int after = wall->GetGener() ? wall->GetGener()->GetLinkCount() : 0;
    if (after == before) return -1;
    return ended == 1 ? 1 : 0;
}

void SegmentAdded(CFloor& floor, CVexoDoc*, CFigure* figure, CFigure* previous)
{
    auto* wall = dynamic_cast<CSmartWall*>(figure);
    if (!wall) return;
    wall->CenterAxis(false);
    if (auto* prev = dynamic_cast<CSmartWall*>(previous)) wall->ContinueFrom(prev);
    wall->AddGrips();
    CSmartWall::RegenerateWallsShort(&floor, floor.m_JoinWalls != 0);
}

// The chain's last wall gets its grips; the storey's walls regenerate and
// every wall the chain made or touched gets its solid, so a chain ended
// anywhere (closed, Esc, the panel closed) leaves no wall half made.
void FinishWall(CFigure* figure)
{
    auto* wall = dynamic_cast<CSmartWall*>(figure);
    if (!wall) return;
    wall->CenterAxis(true);
    if (CFloor* floor = wall->GetFloor()) {
        CSmartWall::RegenerateWalls(floor);
        CSmartWall::RebuildMarkedWalls(floor);
    }
}

void RemoveEmptyWalls(CFloor& floor) { CSmartWall::RemoveDeletedWalls(&floor); }

void UpdateWalls(CFloor& floor, CVexoDoc*) { CSmartWall::RegenerateWalls(&floor); }

void SetEditing(CFloor& floor, CVexoDoc*, bool editing)
{
    for (CSmartWall* w : CSmartWall::WallsOf(&floor)) {
        w->m_PlanMode = editing ? 1 : 0;
        if (editing)
            w->ShowAxisAndGrips();
        else
            w->HideAxisAndMarks();
    }
}

int SegmentToArc(CVexoDoc*, CFigure* figure, const CPoint3d& picked, const CPoint3d& through)
{
    auto* wall = dynamic_cast<CSmartWall*>(figure);
    CSmartLine* axis = wall ? wall->GetGener() : nullptr;
    if (!axis || axis->GetLinkCount() == 0) return 1;
    const int index = axis->NearestLinkXY(picked);
    if (index < 0 || axis->LinkToArc(index, through) != 0) return 1;
    // The walls joined to this one name its new end knots.
    for (CSmartWall* w : CSmartWall::WallsOf(wall->GetFloor())) w->RefreshJoinRefs();
    wall->CreateOffsets();
    wall->UpdatePlanOutline();
    wall->m_NeedsRebuild = 1;
    if (CFloor* floor = wall->GetFloor()) CSmartWall::RegenerateWallsShort(floor, floor->m_JoinWalls != 0);
    return 0;
}

int SegmentToBezier(CVexoDoc*, CFigure* figure, const CPoint3d& picked)
{
    auto* wall = dynamic_cast<CSmartWall*>(figure);
    CSmartLine* axis = wall ? wall->GetGener() : nullptr;
    if (!axis || axis->GetLinkCount() == 0) return 1;
    const int index = axis->NearestLinkXY(picked);
    if (index < 0 || axis->LinkToBezier(index) != 0) return 1;
    // The walls joined to this one name its new end knots.
    for (CSmartWall* w : CSmartWall::WallsOf(wall->GetFloor())) w->RefreshJoinRefs();
    // The faces follow the new segment at once, as after a bend into an arc.
    wall->CreateOffsets();
    wall->UpdatePlanOutline();
    wall->m_NeedsRebuild = 1;
    if (CFloor* floor = wall->GetFloor()) CSmartWall::RegenerateWallsShort(floor, floor->m_JoinWalls != 0);
    return 0;
}

void ShowPlans(CFloor& floor, bool show)
{
    for (CSmartWall* w : CSmartWall::WallsOf(&floor)) w->m_PlanMode = show ? 1 : 0;
}

const StoreyWallModel kWallModel = {
    &StartWall,    &AddSegment,     &SegmentAdded, &FinishWall,   &RemoveEmptyWalls,
    &UpdateWalls,  &SetEditing,     &WallsFromLine, &SegmentToArc, &SegmentToBezier,
    &ShowPlans,
};

}  // namespace

OutlinePieces StoreyWallPieces(CFloor& floor, CVexoDoc*, int& wallCount)
{
    OutlinePieces pieces;
    const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(&floor);
    wallCount = static_cast<int>(walls.size());
    if (walls.empty()) return pieces;
    CSmartWall::RebuildMarkedWalls(&floor);
    for (CSmartWall* w : walls) {
        // The face spans are the faces cut where other walls butt into them;
        // a wall that has none yet gives its whole face lines.
        for (auto* side : {&w->m_RightSpans, &w->m_LeftSpans}) {
            if (side->empty()) {
                CSmartLine* face = side == &w->m_RightSpans ? w->m_OffsetRight : w->m_OffsetLeft;
                if (auto c = Copy(face)) pieces.push_back(std::move(c));
                continue;
            }
            for (CSmartLine* span : *side)
                if (auto c = Copy(span)) pieces.push_back(std::move(c));
        }
        if (w->IsAxisClosed()) continue;
        if (!w->IsJoinedEnd())
            if (auto cap = Cap(w->m_OffsetLeft, w->m_OffsetRight, true)) pieces.push_back(std::move(cap));
        if (!w->IsJoinedBeg())
            if (auto cap = Cap(w->m_OffsetLeft, w->m_OffsetRight, false)) pieces.push_back(std::move(cap));
    }
    return pieces;
}

int WallsFromLine(CFloor& floor, CVexoDoc* doc, CFigure* figure, double height, double thickness, int side)
{
    if (!figure) return 1;
    std::unique_ptr<CSmartLine> owned;
    CSmartLine* line = dynamic_cast<CSmartLine*>(figure);
    if (auto* polyline = dynamic_cast<CLineFig*>(figure)) {
        owned = std::make_unique<CSmartLine>(static_cast<CLine*>(polyline));
        line = owned.get();
    }
    if (!line) {
        ErrorBox("Bad Type of Line!");
        return 1;
    }
    if (side != 2) {
        std::unique_ptr<CSmartLine> offset(line->MakeOffset(side == 1 ? thickness / 2 : -thickness / 2, 0));
        if (!offset) return 1;
        owned = std::move(offset);
        line = owned.get();
    }
    for (int i = 0; i < line->GetLinkCount(); ++i) {
        const CLinkLine* segment = line->GetLink(i);
        if (!segment) continue;
        auto* wall = new CSmartWall(height, thickness, floor.m_Level, 2);
        wall->SetDocument(doc);
        wall->m_NeedsRebuild = 1;
        if (floor.AddFigure(wall, 1) != 0) {
            delete wall;
            return 1;
        }
        wall->ReserveSolidParams();
        wall->SetAxisFromSegment(segment);
        wall->CenterAxis(true);
        wall->m_PlanMode = 1;
    }
    CSmartWall::RegenerateWalls(&floor);
    return 0;
}

void RelinkStoreyWalls(CFloor& floor, CVexoDoc*)
{
    const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(&floor);
    if (walls.empty()) return;
    for (CSmartWall* w : walls) w->RelinkAfterLoad();
    CSmartWall::RegenerateWalls(&floor);
}

namespace {

// The storey's walls relinked, their joins made mutual again, regenerated;
// then the solids of the marked walls and the slabs. A wall for which
// keepMark answers true is rebuilt only when it was marked before the
// passes (no solid, a join taken back or let go), or with facesMoved when
// its faces came to end elsewhere: the passes mark every mitred wall, and
// a rebuild makes the frames and glass of its windows anew under new ids.
template <class KeepMark>
void RefitStorey(CFloor& floor, const KeepMark& keepMark, bool facesMoved)
{
    const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(&floor);
    for (CSmartWall* w : walls) {
        w->RelinkAfterLoad();
        // A wall put back as it stood before its solid was made gets one.
        if (!w->GetSolid()) w->m_NeedsRebuild = 1;
    }
    // A wall put back after its delete still names its neighbours, which
    // let go of it when it left: they take it back.
    for (CSmartWall* w : walls) w->RestoreJoinsBack();
    std::vector<std::pair<CSmartWall*, BYTE>> marked;
    for (CSmartWall* w : walls)
        if (keepMark(w)) marked.emplace_back(w, w->m_NeedsRebuild);
    if (!walls.empty()) CSmartWall::RegenerateWalls(&floor);
    for (const auto& [w, mark] : marked) w->m_NeedsRebuild = mark || (facesMoved && w->m_FacesMoved);
}

// The slabs follow the walls; walls no longer edited leave their editing
// state, walls being edited get their grips again.
void FinishRefit(CFloor& floor, CVexoDoc* doc)
{
    // Walls taken back take the rooms they closed, and the last of them
    // the ceiling, with them.
    FitSlabsToWalls(floor, doc);
    if (!doc) return;
    // Walls put back as they stood while the floor panel edited them come
    // back out of that state when the storey is no longer edited.
    if (!floor.m_WallsOnly) {
        for (CSmartWall* w : CSmartWall::WallsOf(&floor)) {
            if (!w->m_ShowAxis && !w->m_PlanMode) continue;
            w->m_PlanMode = 0;
            w->HideAxisAndMarks();
        }
    }
    // Walls being edited get their grips again (the undo may have taken the
    // document's grips with the figures they named).
    bool editing = false;
    for (CSmartWall* w : CSmartWall::WallsOf(&floor)) editing = editing || w->m_ShowAxis;
    if (editing) {
        doc->ClearGrips();
        for (CSmartWall* w : CSmartWall::WallsOf(&floor))
            if (w->m_ShowAxis) w->AddGrips();
    }
    doc->UpdateGrips();
}

}  // namespace

void StoreyUndone(CFloor& floor, CVexoDoc* doc)
{
    // A wall whose solid the undo put back has it as it was; so has a wall
    // put back whole, whose copy brings its solid and members back with it
    // (built again, a door in it would get new members).
    const auto putBack = [&floor](CSmartWall* w) {
        CSolid* solid = w->GetSolid();
        return solid && (floor.IsPutBack(solid) || floor.IsPutBack(w));
    };
    // The walls put back come with their solids as they were.
    RefitStorey(floor, putBack, false);
    // The walls the put-back wall may meet were rebuilt when it left (an end
    // that butted into its face got free, and nothing of that end names
    // it): they are rebuilt against it again, as they were before.
    const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(&floor);
    for (CSmartWall* back : walls) {
        if (!putBack(back)) continue;
        for (CSmartWall* w : walls)
            if (w != back && !putBack(w) && w->MayMeet(back)) w->m_NeedsRebuild = 1;
    }
    ForgetSlabsTakenAway(floor);
    FinishRefit(floor, doc);
}


// A figure of the storey left the document. When it is a wall, the walls
// joined to it let go of it (it may be freed at once, or later when the undo
// list drops it), and the storey is made to fit the walls that are left:
// the freed ends get their caps, the rooms the wall closed lose their slabs
// and the ceiling follows the new outline.
void StoreyWallGone(CFloor& floor, CVexoDoc* doc, CFigure* figure)
{
    auto* gone = dynamic_cast<CSmartWall*>(figure);
    if (!gone) return;
    for (CSmartWall* w : CSmartWall::WallsOf(&floor)) w->ForgetWall(gone);
    // The wall leaves no touch behind either: nothing of it is found again.
    gone->m_JoinedWallBeg = nullptr;
    gone->m_JoinedWallEnd = nullptr;
    if (!doc) doc = GetActiveDocumentForFigures();
    // Only the walls the deleted one met are built again.
    // A wall whose faces came to end elsewhere is rebuilt all the same: an
    // end that butted into the deleted wall reaches its axis end again.
    RefitStorey(floor, [](CSmartWall*) { return true; }, true);
    FinishRefit(floor, doc);
}

void InstallStoreyWalls()
{
    SetFloorWallGoneHook(&StoreyWallGone);
    SetFloorLoadedHook(&RelinkStoreyWalls);
    SetFloorUndoneHook(&StoreyUndone);
    SetWallPiecesSource(&StoreyWallPieces);
    SetStoreyWallModel(&kWallModel);
}
