// Recording the steps of Boolean operations, trims by a face and cuts by a
// sketch, and the rebuild functions that replay them and a solid's mirror.
#pragma once

#include "platform/types.h"

class CFigure;
class CSelectPrim;
class CSolid;

// Subtract (subtract 1) or unite: the tool as the step's only source.
int RecordBooleanStep(CSolid& solid, int subtract, const CSolid& tool);
// The picked face as the source, the offset as the step's distance.
int RecordTrimByFaceStep(CSolid& solid, const CSelectPrim& face, float offset);
// The contour as the source, the flip flag as the step's kind.
int RecordCutBySketchStep(CSolid& solid, const CFigure& contour, int flip);
