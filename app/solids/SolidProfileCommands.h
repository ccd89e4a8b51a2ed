// The solid page's commands that move sections along lines: the sweep of
// sketches along a guide, the profile construction along a guide sketch and
// rolled profiles along the selected polylines.
#pragma once

class CVexoDoc;
class CProfileBox;

// Swept: the selected sketches (or one picked) swept along a picked guide;
// Ctrl or Shift at the guide's click stands the last section across the
// guide by the orientation dialog instead. 0 when the command started.
int CmdSolidSwept(CVexoDoc* doc);
void WorkSolidSwept(int flag, CVexoDoc* doc, void* argument);
// Profile: a section sketch, then a guide sketch; a profile construction.
int CmdSolidProfileConstruction(CVexoDoc* doc);
void WorkSolidProfileConstruction(int flag, CVexoDoc* doc, void* argument);
// Profile Line: a rolled profile along each selected polyline; 0 when at
// least one was made.
int CmdSolidProfileLine(CVexoDoc* doc);
// The dialog the profile-line command keeps between runs.
CProfileBox& SolidProfileLineBox();
