// The Korvel CAD system's model text: polylines become polyline figures;
// solids and B-spline surfaces, which the file carries as tessellation
// cells, become cell solids.
#pragma once

#include <cstdio>

class CSolid;
class CVexoDoc;

// 0 on success, 1 on failure; *line gets the number of the record loop's
// line where the reading stopped. Figures read before a failure stay. A
// solid record that fails is skipped; how many were skipped is counted in
// *skippedSolids (when given) so the caller can say so.
int ImportKorvelText(const char* path, CVexoDoc* doc, int* line, int* skippedSolids = nullptr);

// The cell lines of a solid: FACE replaces the cells by n read ones (a
// normal line, then per vertex a position line and an s, t line), FACES
// appends n (per vertex position, normal and s, t lines). 0 on success.
int ReadKorvelCells(std::FILE* file, CSolid* solid, int n);
int AppendKorvelCells(std::FILE* file, CSolid* solid, int n);
