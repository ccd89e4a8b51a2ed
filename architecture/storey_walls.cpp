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

void StoreyUndone(CFloor& floor, CVexoDoc* doc)
{
    const std::vector<CSmartWall*> walls = CSmartWall::WallsOf(&floor);
    for (CSmartWall* w : walls) {
        w->RelinkAfterLoad();
        // A wall put back as it stood before its solid was made gets one.
        if (!w->GetSolid()) w->m_NeedsRebuild = 1;
    }
    if (!walls.empty()) CSmartWall::RegenerateWalls(&floor);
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

void InstallStoreyWalls()
{
    SetFloorLoadedHook(&RelinkStoreyWalls);
    SetFloorUndoneHook(&StoreyUndone);
    SetWallPiecesSource(&StoreyWallPieces);
    SetStoreyWallModel(&kWallModel);
}
