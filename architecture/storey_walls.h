// The storey's walls behind the storey's slab work and the floor panel: the
// plan pieces a storey's slabs are made from, and the wall model the panel
// draws with. InstallStoreyWalls hands both to the storey (once is enough;
// again is harmless).
#pragma once

#include "architecture/storey.h"

class CFloor;
class CVexoDoc;

void InstallStoreyWalls();

// Every wall's face spans (right side, then left) and a cap across each end
// of an open axis that is neither joined nor touching; the marked walls'
// solids are rebuilt first. wallCount: how many walls the storey has.
OutlinePieces StoreyWallPieces(CFloor& floor, CVexoDoc* doc, int& wallCount);

// One wall per segment of a polyline or smart line (axes in the middle of
// the thickness), then the storey's walls regenerate. 0 when made; a figure
// that is no line: "Bad Type of Line!".
int WallsFromLine(CFloor& floor, CVexoDoc* doc, CFigure* line, double height, double thickness, int side);

// After loading: every wall relinks (its record's values, its joined walls)
// and the storey's walls regenerate (face lines, spans, outlines).
void RelinkStoreyWalls(CFloor& floor, CVexoDoc* doc);

// After an undo step put figures of the storey back: the walls relink and
// regenerate, their solids and the storey's slabs follow (slabs of rooms the
// walls no longer close go, and the ceiling with the last wall; so do the
// references to slabs the step took away), the grips re-read their points.
void StoreyUndone(CFloor& floor, CVexoDoc* doc);
