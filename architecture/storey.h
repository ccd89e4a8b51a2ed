// The slabs of a storey: every closed room outline inside the walls becomes
// a floor slab ("Floor-%d ") on the storey's layer "Floor" and level, and the
// outline around all walls, grown by 10, becomes the ceiling, whose top lies
// at the storey's level plus its height.
//
// The walls hand in the pieces of their plan: the trimmed lines of both of
// their faces and a cap across every free end. The pieces are chained into
// closed loops; the largest loop is the outer outline, the loops directly
// inside an outline are rooms.
// Each slab is an extrusion of a hidden smart line that the storey keeps, so
// a later update only gives the line its new shape and replays the slab.
#pragma once

#include "geometry/point3d.h"

#include <memory>
#include <vector>

class CFigure;
class CFloor;
class CSmartLine;
class CSolid;
class CVexoDoc;

using OutlinePieces = std::vector<std::unique_ptr<CSmartLine>>;

// Chains pieces onto a copy of the first one (taken out of the list), each
// time trying the others from the front, until the chain closes or no piece
// meets an end of it. Used pieces leave the list. The chain, or null when the
// list is empty or when a lone first piece is not closed itself.
std::unique_ptr<CSmartLine> ChainLoop(OutlinePieces& pieces);

// Chains all pieces: closed chains are loops, open ones are dropped. The
// outer outline is the first loop of the largest plan size (width plus depth
// of its box). The rooms are the loops that lie inside exactly one other
// loop: the inner faces round a room. The outer outline of a second house
// standing apart, or the outline of a wall standing free in a room, is
// neither, so the slabs of a set of walls do not depend on whether its
// houses were drawn apart and joined later or drawn joined. Nothing at all
// without a loop.
struct StoreyOutlines {
    std::unique_ptr<CSmartLine> outer;
    OutlinePieces loops;
    // Each room loop's plan polygon (its approximation at the model
    // tolerance, not closed), in the order of loops.
    std::vector<std::vector<CPoint3d>> polygons;
};
StoreyOutlines CollectOutlines(OutlinePieces pieces);

// How far the ceiling stands proud of the walls it covers: its outline is
// the walls' outer outline grown by this much, and its top lies this much
// above level + height, where walls of the storey's height end. A face of
// the ceiling in the plane of a wall's face would be drawn in stripes, the
// two fighting for each pixel; hidden inside the ceiling, the wall's top is
// not drawn at all. The storey above covers the rise with its floor.
inline constexpr double kCeilingRise = 10.0;

// The ceiling over the outline (already grown). An existing ceiling takes the
// new shape and replays its history; otherwise a hidden line, a solid
// "Ceiling" on the layer "Ceiling" with the material "Ceiling", extruded
// downwards by the ceiling thickness and moved up to level + height +
// kCeilingRise.
// 0 on success. A failed new extrusion leaves nothing behind (neither solid
// nor line nor reference): the failure is reported and 1 returned.
int UpdateCeiling(CFloor& floor, CVexoDoc* doc, const CSmartLine& outline);

// Slab number index over the outline: the existing slab takes the new shape
// and replays, or a new "Floor-%d " on the layer "Floor", extruded upwards
// by the slab thickness from the storey's level. 0 on success; a failed new
// slab leaves nothing behind, like the ceiling.
int UpdateFloor(CFloor& floor, CVexoDoc* doc, CSolid* slab, const CSmartLine& outline, int index);

// The storey's existing slabs in the order of their references (slabs the
// user deleted are skipped).
std::vector<CSolid*> GetSlabs(CFloor& floor, CVexoDoc* doc);
// The ceiling, or null when there is none (deleted or never built).
CSolid* GetCeiling(CFloor& floor, CVexoDoc* doc);

// Slabs and ceiling from the plan pieces of the walls: nothing without a
// closed loop; otherwise the ceiling over the outer outline grown by 10 and a
// slab per room, slab i over room i. Slabs past the last room go (see
// UpdateSlabs). 0 when every slab was made.
int UpdateSlabsFromPieces(CFloor& floor, CVexoDoc* doc, OutlinePieces pieces);

// Where the pieces of a storey's walls come from: the wall model installs it.
// Without it a storey has no walls and UpdateSlabs leaves it as it is.
using WallPiecesSource = OutlinePieces (*)(CFloor& floor, CVexoDoc* doc, int& wallCount);
void SetWallPiecesSource(WallPiecesSource source);

// The storey's slabs from its walls: with no wall, nothing changes. Slabs
// beyond the rooms the walls enclose (a room opened, or a slab a storey of
// an older file kept under a house's outer outline) go with their lines;
// in a step recorded for undo they go to the undo, which puts them back.
int UpdateSlabs(CFloor& floor, CVexoDoc* doc);

// As UpdateSlabs, with the slabs (and the ceiling) it adds or takes away
// collected for undo; what the walls' own rebuild adds is not.
int UpdateSlabsCollecting(CFloor& floor, CVexoDoc* doc);

// After an undo step: the references to slabs the step took away go. Such
// a slab was made by the step undone, so nothing brings it back; its
// reference would only be stored with the file, naming nothing. Slabs the
// step did not touch keep theirs, found or not: an earlier step may still
// put them back.
void ForgetSlabsTakenAway(CFloor& floor);

// The storey's slabs made to fit its walls as they stand after walls were
// taken back: as UpdateSlabs, and with no closed outline (no walls left)
// the ceiling goes too. 0 when every slab left was made.
int FitSlabsToWalls(CFloor& floor, CVexoDoc* doc);

// What the floor panel asks of the wall model, which installs it. Without
// it the panel edits storeys but draws no walls.
struct StoreyWallModel {
    // A new wall of the storey for the next segment of a chain (added to the
    // storey, marked for rebuilding); null when none can be made.
    CFigure* (*startWall)(CFloor& floor, CVexoDoc* doc, double height, double thickness, int side);
    // Gives the wall its axis segment: 0 added, 1 added and the chain ends
    // there (the axis closed or the end met another wall), -1 refused (the
    // points coincide).
    int (*addSegment)(CFigure* wall, const CPoint3d& from, const CPoint3d& to, bool dimensions);
    // After a segment was added: the wall is centred, joined to the previous
    // wall of the chain (null for the first), gets its grips, and the
    // storey's walls follow.
    void (*segmentAdded)(CFloor& floor, CVexoDoc* doc, CFigure* wall, CFigure* previous);
    // Drawing ended: the last wall of the chain is finished (grips), the
    // storey's walls regenerate and the walls without a current solid get one.
    void (*finishWall)(CFigure* wall);
    // Walls without a segment leave the storey.
    void (*removeEmptyWalls)(CFloor& floor);
    // The full regeneration of the storey's walls.
    void (*updateWalls)(CFloor& floor, CVexoDoc* doc);
    // The walls enter or leave their editing state (grips, plan display).
    void (*setEditing)(CFloor& floor, CVexoDoc* doc, bool editing);
    // One wall per segment of a polyline or smart line; 0 when made.
    int (*wallsFromLine)(CFloor& floor, CVexoDoc* doc, CFigure* line, double height, double thickness, int side);
    // The wall's axis segment nearest to the picked point becomes an arc
    // through the second point; 0 when done.
    int (*segmentToArc)(CVexoDoc* doc, CFigure* wall, const CPoint3d& picked, const CPoint3d& through);
    // The wall's axis segment nearest to the picked point becomes a Bezier
    // curve (straight at first; its two control points get grips); 0 when
    // done.
    int (*segmentToBezier)(CVexoDoc* doc, CFigure* wall, const CPoint3d& picked);
    // The storey's walls show (or stop showing) their plans: outlines, axes
    // and face lines, without grips (a reference storey's walls).
    void (*showPlans)(CFloor& floor, bool show);
};
void SetStoreyWallModel(const StoreyWallModel* model);
const StoreyWallModel* GetStoreyWallModel();
