// Construction steps of the primitive solids.
#include "solids/solid_record.h"

#include "solids/solid.h"

// Until the history's step records exist the primitives build without
// recording a step: the solid keeps its geometry and no history.
int RecordBlockStep(CSolid&, const CPoint3d&, const CParametr&, const CParametr&, const CParametr&) { return 0; }
int RecordCylinderStep(CSolid&, const CPoint3d&, const CParametr&, const CParametr&) { return 0; }
