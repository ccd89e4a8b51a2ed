// The box of a surface that no point of it leaves, from its grid alone.
#pragma once

class CSurface;

// A box holding every point of the surface over its whole grid. Each cell
// is a bicubic Hermite patch, which lies in the convex hull of its sixteen
// Bezier points (each corner's point moved by a third of its tangents
// across the cell and a ninth of its twist), so the box of those points
// holds the cell. Far tighter than the cells' bounding spheres on a long
// thin face, whose spheres reach half its length sideways. false when the
// grid gives no finite box.
bool PatchHullBox(const CSurface& s, double lo[3], double hi[3]);
