// Recording the steps of the section-moving operations (sweeps, profiles
// along lines, the tapered extrusion) at the end of a solid's history.
#pragma once

#include "geometry/systemcoord.h"
#include "platform/types.h"

class CFigure;
class CParamData;
class CSolid;

// Adds a step of the code with the record (taken, also on failure); the
// result of adding it.
int RecordProfileStep(CFigure& figure, DWORD code, CParamData* record);
// The document's current local system; the world without a document.
CSystemCoord CurrentSystemOf(const CFigure& figure);
