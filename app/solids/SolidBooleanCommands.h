// The solid page's Boolean and cutting commands: Subtract and Unite (a
// target solid, then the tool), Trim by a plane (solids, a plane, the point
// whose side stays), Trim by a free surface and Cut by a sketch pushed
// through the solid. Each change is one undo step; a failed operation
// leaves the solid and the undo list as they were.
#pragma once

class CVexoDoc;

int CmdSolidSubtract(CVexoDoc* doc);
int CmdSolidUnite(CVexoDoc* doc);
int CmdSolidTrimPlane(CVexoDoc* doc);
int CmdSolidTrimSurface(CVexoDoc* doc);
int CmdSolidCutSketch(CVexoDoc* doc);

// Their work functions (flag 1 starts, flag 0 delivers a click with the
// view, or a confirmed input box without one).
void WorkSolidSubtract(int flag, CVexoDoc* doc, void* view);
void WorkSolidUnite(int flag, CVexoDoc* doc, void* view);
void WorkSolidTrimPlane(int flag, CVexoDoc* doc, void* view);
void WorkSolidTrimSurface(int flag, CVexoDoc* doc, void* view);
void WorkSolidCutSketch(int flag, CVexoDoc* doc, void* view);
