// Recording the primitive solids' construction steps, and the rebuild
// functions that replay them.
#pragma once

#include "geometry/point3d.h"

class CParametr;
class CSolid;

// Records the step of a new block or cylinder at the end of its history,
// with the corner or base point, the ids of the size parameters and the
// document's current coordinate system. The result of adding the step.
int RecordBlockStep(CSolid& solid, const CPoint3d& corner, const CParametr& dx, const CParametr& dy,
                    const CParametr& dz);
int RecordCylinderStep(CSolid& solid, const CPoint3d& base, const CParametr& diameter, const CParametr& height);
