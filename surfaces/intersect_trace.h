// Finding every line along which two surfaces meet: the crossings of their
// cell faces give start points anywhere on the intersection (also on closed
// curves that touch no border), and a marching tracer follows the line from
// each start point through the two surfaces' grid parameters.
#pragma once

#include "geometry/point3d.h"
#include "surfaces/paramline.h"
#include "surfaces/surfrecords.h"

#include <vector>

class CSurface;

// A place where a cell of the first face crosses a cell of the second: the
// point and its approximate grid parameters on both surfaces.
struct SCrossSeed {
    double s1 = 0.0, t1 = 0.0, s2 = 0.0, t2 = 0.0;
    CPoint3d P;
};

// The crossings of the two cell faces as they are (no tessellation here).
void CollectCrossSeeds(const CSurface& a, const CSurface& b, std::vector<SCrossSeed>& out);

// Traces the intersection line through the seed inside the two windows in
// both directions, until it leaves a window or closes on itself (its last
// point then repeats the first). Points follow one another within the chord
// tolerance of the true curve. 0 with the line, 1 when no intersection point
// could be found near the seed.
int TraceFromSeed(const CSurface& a, const SParamRange& ra, const CSurface& b, const SParamRange& rb,
                  const SCrossSeed& seed, double chord, CLineParams& out);

// Adds to lines (a's parameters first) every intersection line that the
// crossings of the two cell faces show and no line of the list passes
// through yet. unresolved: the crossings from which no line could be
// traced (surfaces touching without crossing, or cells crossing where the
// surfaces only come close). The number of lines added, -1 when memory ran
// out. With windowA, only crossings inside that window of a are followed
// and the lines stay inside it.
int AddFurtherLines(const CSurface& a, const CSurface& b, CLineParamsList& lines, int& unresolved,
                    const SParamRange* windowA = nullptr);

// Where two surfaces cross at a point and touch there (their normals are
// parallel: two cylinders of equal radius whose axes cross), the crossing
// lines change from one branch to the other and the side each line cuts off
// flips. Every line that comes within a short distance of such a point is
// made to end at it: a line passing is split there, lines that stopped
// short are led to it, and lines traced twice near it are dropped, so that
// all branches meeting there share the one point. Grids that fit the two
// circles each in their own way touch only nearly (a hair apart or
// crossing over a millimetre); such a point counts as well. Where no such
// point is found, a line is still split where the sense of its crossing
// flips. The number of lines added, -1 when memory ran out.
int SplitAtTouchingPoints(const CSurface& a, const CSurface& b, CLineParamsList& lines);

// Whether the two surfaces only touch along the line (a cylinder lying on a
// plane, two cylinders side by side): their normals are parallel all along
// it, so that neither surface passes to the other's far side there.
bool IsTouchingLine(const CSurface& a, const CSurface& b, const CLineParams& line);

// Whether the line (a's parameters first) keeps within a hair of an edge
// of b (a border of b's grid that is not a seam where b closes on itself,
// or the edge of one of b's trims) and ends inside a without closing: a cylinder touching a block's edge
// from outside meets the faces on both sides of the edge only there, in
// short arcs that bound nothing on the cylinder. (A cylinder's rim standing
// on a face also runs along an edge of the cylinder, but it closes or runs
// from border to border of the face it cuts.)
bool IsDanglingAlongAnEdge(const CSurface& a, const CSurface& b, const CLineParams& line);

// Whether every point of the line (a's parameters first) lies within the
// tolerance of one and the same trim edge of b.
bool RunsAlongACutout(const CSurface& a, const CSurface& b, const CLineParams& line, double tolerance);

// Pulls every point of the line onto both surfaces (a's parameters first)
// without moving it along the line; a point on a border of a's or b's grid
// stays on it. Points that cannot be pulled are left as they are.
void PolishLine(const CSurface& a, const CSurface& b, CLineParams& line);

// Pulls every line end that lies on a seam of either grid (where the grid
// closes on itself) onto both surfaces along that seam (a's parameters
// first): a line broken where it passes a seam ends there at a point read
// off the chord between its neighbours, which strays from both surfaces,
// and along the seam by more where the line crosses it at a shallow angle.
void PolishSeamEnds(const CSurface& a, const CSurface& b, CLineParamsList& lines);

// Inserts, between neighbouring points whose chord strays from the curve by
// more than chord, or the middle of whose parameters lies that far off the
// curve on either surface, the curve point at the middle of their
// parameters, until
// every chord keeps within it (each segment halved at most 12 times; unlike
// a traced line, not held to a trim line's size). The number of points
// inserted.
int RefineLine(const CSurface& a, const CSurface& b, CLineParams& line, double chord);
