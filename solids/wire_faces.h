// Small pieces the wire, sheet, frame and section builders share: curves cut
// into spline segments, normals and nodes of faces, and adding a face that is
// freed again when the solid refuses it.
#pragma once

#include "geometry/point3d.h"

#include <vector>

class CContour;
class CSolid;
class CSpline;
class CSurface;

// The curve as spline segments in order: a sketch gives one per segment and
// then one per rounded corner, a polyline one per straight piece and fillet
// arc, any other curve one spline through its approximation. The caller owns
// the splines. 1 when nothing came of it.
int SplitIntoSplines(CContour* curve, std::vector<CSpline*>& out);
void DeleteSplines(std::vector<CSpline*>& splines);

// The face's normal (its flip included) at grid parameters s, t (1-based);
// zero when it cannot be evaluated.
CPoint3d FaceNormalAt(const CSurface& face, double s, double t);

// The grid node of the face nearest to p.
CPoint3d NearestFaceNode(const CSurface& face, const CPoint3d& p);

// Adds the face to the solid under the operation; on refusal the face is
// deleted and 1 returned, so the caller never keeps a face the solid does
// not own.
int AddOwnedFace(CSolid& solid, CSurface* face, int operation);

// A point inside a closed curve's outline in its plane; false when none.
bool InnerPointOf(CContour* curve, CPoint3d& out);
