// Openings of the wall solid that hold a figure: a door set into the wall,
// and a bare door opening ("Hole") that a door figure stands for.
#pragma once

class CParamData;
class CParamDataDoor;
class CParamFunction;
class CVexoDoc;
class CParamDataWall;
class CParametr;
class CSelectPrim;
class CSmartWall;
class CSolid;

// Step "Door in Wall": cuts the opening the record describes (a rectangle
// standing at the record's level) and builds the door the record names in
// it, or for a new operation (op 0) a new door of the wall's storey. A new
// operation takes the record over (the step owns it), makes the door a
// member of the wall and records the step. 0, or 1 (reported).
int InsertDoorInWall(CSolid* solid, CParamDataDoor* rec, int op);

// Step "Hole": the opening of the shape alone, with a door figure that
// stands for it (it has no members; its own step keeps a copy of the
// record). old is the step's record when rebuilding. 0, or 1 (reported).
int CutDoorOpening(CSolid* solid, CSmartWall* wall, const CSelectPrim* axisSegment, CParametr* dist, double sill,
                   CParamDataDoor* old, CParamDataWall* wallData, CParametr* width, CParametr* height, int shape,
                   int op);

// The wall record of the solid's first step; null with the message of what
// is missing ("No CParamFunction In Wall!", "This Solid Not Have
// CParamDataWall", "This Solid Not Wall").
CParamDataWall* WallRecordOfSolid(CSolid* solid);

// When a "Window in Wall" step (or a door step: "Door in Wall", "Hole") is
// deleted from a wall's history, the window or door it built leaves the wall
// and the document. Called inside an open undo group: the wall as it was
// (with the figure in it) goes into it, so one undo brings both back. 0 released; 1 for a
// step of another kind, or reported: "CParamData==NULL!", "CWindow1 not
// found!", "CDoor not found!".
int ReleaseOpeningFigure(CParamFunction* step, CVexoDoc* doc);

// Installs the rebuild functions of the two steps (done at start-up).
void InstallDoorOpeningSteps();
