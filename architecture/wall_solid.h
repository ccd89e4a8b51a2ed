// The wall solid operations: a wall body along a free line ("Wall 1") or
// along a smart wall's face lines ("Wall 2"), and openings cut into walls.
#pragma once

class CFigure;
class CParametr;
class CParamFunction;
class CSelectPrim;
class CSmartLine;
class CSmartWall;
class CSolid;
class CSystemCoord;
class CParamDataWall;

// A wall of thickness and height along the generator: side 0 the line on the
// right face, 1 on the left, 2 in the middle; a negative height builds
// downwards (faces turned accordingly), 0 is refused. Records step 19 for a
// new operation (op 0). 0, or 1 (reported).
int CreateWallByLine(CSolid* solid, CSmartLine* gener, double level, CParametr* thick, CParametr* height, int side,
                     int material, int op);

// The solid of a smart wall from its face lines; records step 32 for a new
// operation. 0, or 1 (reported).
int CreateWall(CSolid* solid, CSmartWall* wall, double level, CParametr* thick, CParametr* height, int alignment,
               int material, int op);

// An opening of width by height at the distance along the axis segment the
// reference names, its bottom sill above the wall's base level: shape 0
// rectangle, 1 semicircular head, 2 segmental arch. A sill of 0 or less
// opens the bottom. out (when given) gets the opening's system. No step is
// recorded. 0, or 1 (reported).
int CutOpening(CSolid* solid, const CSelectPrim* axisSegment, CParametr* dist, double sill, CParamDataWall* wallData,
               CParametr* width, CParametr* height, int shape, CSystemCoord* out, int op);

// The opening shape a window kind asks for: kinds above 5 have a
// semicircular head, the others a rectangle.
int OpeningShapeOfWindow(int windowKind);

// An embrasure: the opening alone, recorded as step 20 for a new operation.
int CreateEmbrasure(CSolid* solid, const CSelectPrim* axisSegment, CParametr* dist, double sill,
                    CParamDataWall* wallData, CParametr* width, CParametr* height, int shape, CSystemCoord* out, int op);

// The rebuild functions of the wall steps (installed by CSmartWall::InstallServices).
int RebuildWallByLineStep(CFigure* figure, CParamFunction* step);
int RebuildWallStep(CFigure* figure, CParamFunction* step);
int RebuildEmbrasureStep(CFigure* figure, CParamFunction* step);
