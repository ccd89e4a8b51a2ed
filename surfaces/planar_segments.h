// A flat face bounded by the curves of a closed contour's own segments.
//
// A cap fitted through the contour's polyline parts from the side faces
// standing on the segments by the polyline's chord. Built here instead, each
// segment's spline becomes one trim line through the segment's own nodes
// (point, tangent, arc length), so that the cap's boundary is the very curve
// its side face is built on and the two share their edge.
#pragma once

#include "geometry/point3d.h"
#include "surfaces/trimline.h"

#include <functional>
#include <vector>

class CContour;
class CSpline;
class CSurface;
class CSystemCoord;
using CTrimLineList = std::vector<CTrimLine*>;

// The segments run with the contour, in any order; they must join end to
// start into one closed chain. clockwise: as CSurface::MakePlanar gives it
// (1 when the contour runs clockwise in its own frame). 0, or 1 when the
// segments do not close up or the face cannot be made (the surface is then
// to be discarded, and the caller may fall back on MakePlanar).
int MakePlanarFromSegments(CSurface& surface, CContour& contour, const std::vector<const CSpline*>& segments,
                           short& clockwise);

// Makes the surface a flat two-by-two grid over the rectangle x0..x1,
// y0..y1 of the frame, mapped into the document system docCS. The trim
// numbering goes on from what the surface had. 0, or 1 on failure.
int SetFlatGrid(CSurface& surface, double x0, double x1, double y0, double y1, const CSystemCoord& frame,
                const CSystemCoord& docCS);

// The trim lines of segments that join end to start (within gap, in any
// order) into one closed chain, one line per segment through the segment's
// own nodes (point, tangent, arc length), in chain order, appended to out
// (the caller's). The face is a flat 2 x 2 grid over the rectangle x0..x1,
// y0..y1 of a frame, into which toFrame maps a node; a node farther than
// flat off the frame's plane fails. Every line removes the side dir and
// takes the trim number given. 0, or 1 (nothing appended).
int ChainTrimLines(const std::vector<const CSpline*>& segments, double gap, double flat,
                   const std::function<CPoint3d(const CPoint3d&)>& toFrame, double x0, double x1, double y0,
                   double y1, BYTE dir, short trimNo, CTrimLineList& out);

// CSurface::MakeFromGenerators, where segments, when given, holds each
// contour's segment curves (those the side faces standing on the contour
// are made from): a contour whose segments close up is bounded by them
// instead of its polyline.
int MakeFromGeneratorSegments(CSurface& surface, const std::vector<CContour*>* contours,
                              const std::vector<std::vector<const CSpline*>>* segments);
