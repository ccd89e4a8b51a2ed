// A solid's volume, area and box from its faces' patches and edge curves,
// not from the cells they are drawn with: the same at every display chord.
#pragma once

class CBoundBox;
class CSolid;

// False for a mesh solid, a solid without faces, or faces whose edges do
// not bound a closed skin (the callers then fall back on the cells); box
// may be null.
bool MeasureSolidExactly(CSolid& solid, double& volume, double& area, CBoundBox* box);

// True when every face is flat and every edge straight (blocks, walls,
// boards): their cells are the faces themselves, whatever the chord.
bool HasOnlyFlatFacesAndStraightEdges(const CSolid& solid);
