// The geometry of a hip roof over a closed plan outline: flat facets of one
// slope, each rising from one eave edge towards the inside. The generators
// know, for each outline shape (four corners, an L of six, a T or a U of
// eight), which three facet planes meet at each ridge point, which points
// bound each facet and which ridges and hips get a cap. They work on plain
// points, so a roof can be checked without a document; CSmartRoof turns
// the plan into solids and caps.
//
// An outline here is a closed polygon in the world XY plane: its first
// point is repeated at the end, and it runs anticlockwise seen from +Z.
#pragma once

#include "geometry/plane.h"
#include "geometry/point3d.h"

#include <string>
#include <vector>

namespace roof {

using Outline = std::vector<CPoint3d>;

// Roof types by the outline's shape.
enum Type : int { kFourSided = 0, kSixSided = 1, kEightT = 2, kEightU = 3 };

struct Facet {
    int edge = 0;          // the eave edge (vertex edge to vertex edge + 1)
    CPlane plane;          // through the eave edge, rising inwards
    std::vector<CPoint3d> chain;  // the boundary, eave edge first, not closed
};

// A cap along a ridge or hip, from a (the end that is trimmed) to b.
struct Cap {
    CPoint3d a, b;
};

struct Plan {
    int type = kFourSided;
    char config = 'S';            // the configuration the generator chose
    Outline outline;              // the vertices after any re-start, closed
    std::vector<Facet> facets;
    std::vector<Cap> caps;
};

// Segments of a facet's chain shorter than this are dropped (a ridge point
// that meets another point drops out of the boundary).
inline constexpr double kShortSegment = 0.0003;
// Caps end this far short of their first point.
inline constexpr double kCapTrim = 60.0;

// The plane through the edge a-b rising at the slope to the left of the
// direction a to b, built through a point lift units off the edge's end.
CPlane FacetPlane(const CPoint3d& a, const CPoint3d& b, double slope, double lift);

// True for a closed polygon that runs clockwise seen from +Z.
bool IsClockwise(const Outline& closed);
// The polygon run the other way (still closed).
Outline Reversed(const Outline& closed);
// The closed polygon re-started at vertex k (k counted on the open ring).
Outline Restart(const Outline& closed, int k);
// Side of p against the line a to b: 1 left, 0 right, 2 on it (within tol).
int SideOf(const CPoint3d& a, const CPoint3d& b, const CPoint3d& p, double tol = 1e-6);
// First edge i with no vertex right of the line through vertices i, i+1;
// -1 when every edge has one.
int FindHullEdge(const Outline& closed);
// The type by the corner count; eight corners are a U when three or four
// vertices sit on the corners of the outline's box in the frame given by
// origin, X and Y (within tol), else a T. Other counts give type 1.
int ClassifyType(const Outline& closed, const CPoint3d& origin, const CPoint3d& X, const CPoint3d& Y, double tol);

// The roof's frame and type from an outline of either winding: the outline
// is turned anticlockwise; the frame has its origin on the first hull edge
// (moved along it to the outline's smallest x in the frame), X along that
// edge and Z up. False (outline and type as far as they got) when the
// outline is too small or has no hull edge.
struct Frame {
    CPoint3d origin, X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
};
bool SetupOutline(Outline& closed, Frame& frame, int& type, double tol);

// The generators. slope in radians; a failure leaves the plan without
// facets and gives the message to show.
bool BuildHip4(const Outline& closed, double slope, Plan& plan, std::string& error);
bool BuildHip6(const Outline& closed, double slope, Plan& plan, std::string& error);
bool BuildHipT(const Outline& closed, double slope, Plan& plan, std::string& error);
bool BuildHipU(const Outline& closed, double slope, Plan& plan, std::string& error);
// The generator of the type.
bool BuildPlan(int type, const Outline& closed, double slope, Plan& plan, std::string& error);

// The caps worth making: those at least a third of the cap profile's length.
std::vector<Cap> CapsToMake(const Plan& plan, double profileLength);

// The facet's boundary with the points closer than kShortSegment to their
// predecessor dropped (and a last point equal to the first).
std::vector<CPoint3d> FacetPolygon(const Facet& facet);
// Area of a plane polygon in space.
double PolygonArea(const std::vector<CPoint3d>& polygon);

}  // namespace roof
