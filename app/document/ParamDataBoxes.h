// The dialogs that edit the parameter records of construction steps.
//
// Each is registered for its record class, so that a step's EditData (from
// the project tree or the history editor) opens it without the model
// knowing any window. Records whose dialog the program does not have yet
// say so when they are edited.
#pragma once

class CFigure;
class CParamData;

// Registers every record dialog this file provides (done once, by the
// shell's command registration).
void RegisterParamDataEditors();

// The direction and distance of a recorded move (CDirDistBox); 0 whether
// confirmed or not.
int EditMoveRecord(CParamData& record, CFigure* owner);
// The two shape values of a conic step (CDistBox, "%6.3f %6.3f"); 0.
int EditConicRecord(CParamData& record, CFigure* owner);
// The radius parameter of a fillet step (CDistBox, "%5.1f"): the typed text
// becomes the parameter's expression; 0, or 1 when the parameter is gone.
int EditFilletRecord(CParamData& record, CFigure* owner);
