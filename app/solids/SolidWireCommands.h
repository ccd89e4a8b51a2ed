// The solid page's commands for wires, claddings, sheets, solids between two
// sections, frames and rolled profiles. Each picks what it needs in the 3D
// view, asks its sizes in its dialog and adds the new solid with one undo
// step, and only when the operation built it: a failed operation adds
// nothing.
#pragma once

#include "platform/cstring.h"

class CVexoDoc;
class CFrameBox;
class CProfileBox;
class CSheet1Box;

int CmdSolidWire(CVexoDoc* doc);
int CmdSolidCladding(CVexoDoc* doc);
int CmdSolidSheet(CVexoDoc* doc);
int CmdSolidTwoSections(CVexoDoc* doc);
int CmdSolidFrame(CVexoDoc* doc);
int CmdSolidRolledProfile(CVexoDoc* doc);

void WorkSolidWire(int flag, CVexoDoc* doc, void* argument);
void WorkSolidCladding(int flag, CVexoDoc* doc, void* argument);
void WorkSolidSheet(int flag, CVexoDoc* doc, void* argument);
void WorkSolidTwoSections(int flag, CVexoDoc* doc, void* argument);
void WorkSolidFrame(int flag, CVexoDoc* doc, void* argument);

// The texts the commands remember between runs, and the dialogs they keep.
struct WireCommandTexts {
    CString wireDiameter = "10";
    CString claddingThickness = "3";
    CString sheetThickness = "3";
    CString sheetDepth = "100";
};
WireCommandTexts& SolidWireTexts();
CSheet1Box& SolidSheetBox();
CFrameBox& SolidFrameBox();
CProfileBox& SolidProfileBox();
