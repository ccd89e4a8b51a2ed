// The "Hole" step: recording a hole operation and the record's exchange
// with the hole description the operation takes.
#pragma once

class CParamDataHole;
class CSolid;
struct HOLE_STRUCT;

// A new record of the description, parameter pointers as their ids (0 for
// a missing one); null when memory runs out (reported).
CParamDataHole* MakeHoleRecord(const HOLE_STRUCT& hole);
// The description of the record, each parameter looked up by id in the
// table of the solid's part, else the document's; the step parameters only
// where their count is set.
void HoleFromRecord(CSolid& solid, const CParamDataHole& record, HOLE_STRUCT& hole);
// Records the step at the end of the solid's history; the result of adding it.
int RecordHoleStep(CSolid& solid, const HOLE_STRUCT& hole);
