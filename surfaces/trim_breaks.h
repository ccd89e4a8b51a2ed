// Breaks of a face's cut-outs inserted into a line on the face.
#pragma once

class CSurface;
class CTrimLine;

// Inserts into the line the breaks of every cut-out of the face, the last
// cut-out first, as CSurface::InsertBreaksToLine does for each in turn.
// 0, or 1 on failure (reported).
int InsertBreaksOfCutouts(const CSurface& surface, CTrimLine& line);
