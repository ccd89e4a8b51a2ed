// The solid page's commands that make solids from section lines and
// surfaces: Extrude (one picked sketch through the extrusion dialog, or the
// selected smart lines at once), Rotate (a contour revolved about an axis
// from the line box) and Quilts (the selected free surfaces gathered into
// one solid). Each adds its solid with one undo step.
#pragma once

#include "geometry/point3d.h"

class CExtrudeBox;
class CVexoDoc;

int CmdSolidExtrude(CVexoDoc* doc);
void WorkSolidExtrude(int flag, CVexoDoc* doc, void* view);
int CmdSolidRevolve(CVexoDoc* doc);
void WorkSolidRevolve(int flag, CVexoDoc* doc, void* view);
int CmdSolidQuilts(CVexoDoc* doc);

// The dialogs of the single-sketch and the several-sketch extrusion (two
// instances, each made on first use and kept).
CExtrudeBox& SolidExtrudeBox();
CExtrudeBox& SolidExtrudeLinesBox();
// The axis the revolve command hands the line box.
CPoint3d& SolidRevolveAxisPoint();
CPoint3d& SolidRevolveAxisDir();
