// Small pieces the section-moving operations share: a contour's segments as
// splines (with the ids of a sketch's segments), its winding seen along a
// direction, turning a face to point a given way, and the slope angle text.
#pragma once

#include "geometry/point3d.h"

#include <memory>
#include <vector>

class CContour;
class CFigure;
class CLine;
class CSpline;
class CSurface;

// The contour's segments as splines in order: a sketch's segments (ids: the
// segments' ids) followed by its corner fillets (ids: -1 - fillet index),
// any other curve through its own segment conversion (ids: the index).
// Segments shorter than 0.02 give nothing. 1 when nothing came of it.
int ContourSegmentSplines(CContour* contour, std::vector<std::unique_ptr<CSpline>>& out, std::vector<int>* ids);

// +1 when the closed contour runs counter-clockwise seen from the tip of
// dir, -1 clockwise, 0 for an open or degenerate one.
int ContourWinding(CFigure* contour, const CPoint3d& dir);

// The face's normal (flip included) at the middle of its grid; 1 on failure.
int FaceNormal(const CSurface& face, CPoint3d& normal);
// Flips the face when its normal points against `outward`.
void OrientFace(CSurface& face, const CPoint3d& outward);

// Moves the figure by the step from `from` to `to` (every figure class
// moves along a direction; not all of them move between two points).
void MoveFigure(CFigure& figure, const CPoint3d& from, const CPoint3d& to);

// The slope angle's text read as degrees (decimal), minutes and seconds
// (integers), blank-separated, in radians; a missing or unreadable first
// number gives 0. For negative degrees the minutes and seconds count
// against them.
double SlopeAngleOfText(const char* text);

// A flat face over closed section lines lying in any plane: one line's
// outline bounds it, further lines cut holes. 0, or 1 on failure.
int MakeSectionCap(CSurface& face, const std::vector<CContour*>& lines);

// The closed polyline's points projected along dir onto the plane through
// `on` with the normal; null when dir lies in the plane.
CLine* ProjectPolylineOnPlane(const CLine& line, const CPoint3d& dir, const CPoint3d& on, const CPoint3d& normal);
