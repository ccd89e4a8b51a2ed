// The solid page's clone, fillet, parametric move and rotate, and insert
// commands. Each keeps its state, its input buffers and its dialog for the
// program run; the picked solid is remembered by its identity between
// clicks, so a solid that left the document meanwhile is simply not found.
#pragma once

#include "geometry/point3d.h"

class CVexoDoc;

// Clone (1688): a click picks a solid, the direction box moves a new clone
// of it (of a clone: a copy keeping the same source) off it.
int CmdSolidClone(CVexoDoc* doc);
void WorkSolidClone(int flag, CVexoDoc* doc, void* argument);
// Fillet (1748): a click picks a solid and the edge nearest the cursor; the
// radius box makes a parameter and the edge chain is rounded with one undo
// step. A failed rounding leaves the solid as it was.
int CmdSolidFillet(CVexoDoc* doc);
void WorkSolidFillet(int flag, CVexoDoc* doc, void* argument);
// Parametric move (1030): the selected solids at once, else a picked one;
// each move is recorded as a "Move" step.
int CmdSolidMove(CVexoDoc* doc);
void WorkSolidMove(int flag, CVexoDoc* doc, void* argument);
// Parametric rotate (1228): a picked solid, an axis from the line box and an
// angle as "degrees minutes seconds" from the rotation box, recorded as a
// "Rotate" step.
int CmdSolidRotate(CVexoDoc* doc);
void WorkSolidRotate(int flag, CVexoDoc* doc, void* argument);
// Insert (1753): a click picks a solid and only redraws.
int CmdSolidInsert(CVexoDoc* doc);
void WorkSolidInsert(int flag, CVexoDoc* doc, void* argument);

// The angle of a rotation text: degrees as a real number, minutes and
// seconds as whole numbers; a first token beginning with "-" turns the
// other way, so "-0 30 0" is minus thirty minutes and "-10 30" minus ten
// degrees thirty minutes.
double SolidRotationAngle(const char* text);

// What the commands remember between runs (tests look at them).
struct SolidCloneMemory {
    CPoint3d moveDir{1, 0, 0};
    double moveDist = 0.0;
    CPoint3d cloneDir{1, 0, 0};
    double cloneDist = 0.0;
    CPoint3d axisPoint{0, 0, 0};
    CPoint3d axisDir{1, 0, 0};
    char angleText[48] = "90  0  0";
};
SolidCloneMemory& GetSolidCloneMemory();
// The fillet's radius box, made on first use with "10" and kept.
class CValueBox;
CValueBox& SolidFilletRadiusBox();
