// What the extrusions, sweeps and revolutions share: a section line as the
// spline segments its faces are made from, the direction a line extrudes
// along, and the recording of their construction steps.
#pragma once

#include "geometry/point3d.h"
#include "geometry/systemcoord.h"

#include <memory>
#include <vector>

class CContour;
class CFigure;
class CParamData;
class CSmartLine;
class CSolid;
class CSpline;

// The document's current system (the world without a document): points of
// section lines and of faces are given in it.
CSystemCoord DocumentSystem(const CFigure* figure);

// The line's own Z axis (negated when reverse is 1), in the document's
// current system.
CPoint3d SectionDirection(CContour& line, int reverse);

// One spline per segment of the line in order (a segment too short for a
// face gives none), then, for a smart line, one per rounded corner, each
// running the way the line runs. 1 when a rounded corner cannot be made
// into a spline.
int SectionSplines(CContour& line, std::vector<std::unique_ptr<CSpline>>& out);

// Twice the signed area of the line's outline seen along normal: positive
// when it runs counter-clockwise about it; 0 for an open or empty line.
double SignedAreaAbout(CContour& line, const CPoint3d& normal);

// Adds the step with its record (taken over, also on failure) to the solid.
int AddSolidStep(CSolid& solid, unsigned long code, CParamData* record);
