// Recording the steps of wires, sheets, rolled profiles, frames and solids
// between two sections, and the rebuild functions that replay them.
#pragma once

#include "platform/types.h"

class CContour;
class CParametr;
class CSolid;

// Each appends its step at the end of the solid's history with references
// to the curves and the ids of the bound parameters; the result of adding
// the step.
int RecordWireStep(CSolid& solid, const CContour& guide, const CParametr& diameter);
int RecordSheetStep(CSolid& solid, const CContour& gener, const CParametr& thick, const CParametr& depth, BYTE side);
// The profile also keeps the document's current coordinate system, from
// which its replay places it.
int RecordProfileStep(CSolid& solid, DWORD kind, const CParametr& a, const CParametr& b, const CParametr& length,
                      const CParametr& t);
int RecordFrameStep(CSolid& solid, const CContour& profile, const CParametr& width, const CParametr& height);
int RecordTwoSectionsStep(CSolid& solid, const CContour& first, const CContour& second);
