// The solid page's Hole and Rift commands.
//
// Hole: a click on a flat face of a solid, then two edge clicks, each with
// the side of the edge the cursor is on and the distance from it typed into
// the distance box; the hole dialog then takes the hole's sizes as named
// parameters and the hole is drilled with one undo step.
// Rift: a click on a face of a solid, a click on the axis curve and the
// radius typed into the number box.
#pragma once

class CHoleBox;
class CVexoDoc;

int CmdSolidHole(CVexoDoc* doc);
void WorkSolidHole(int flag, CVexoDoc* doc, void* argument);
int CmdSolidRift(CVexoDoc* doc);
void WorkSolidRift(int flag, CVexoDoc* doc, void* argument);

// The dialog the Hole command keeps between runs (made on first use).
CHoleBox& SolidHoleBox();
