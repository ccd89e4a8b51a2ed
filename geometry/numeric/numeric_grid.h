// The modeller's common evaluation of a grid surface, without the control
// and parameter records of the general call.
#pragma once

// NumSurfaceEval at (u, v) over the grid's whole range with record size 14,
// both extrapolation flags `code` and result flag 11 (pointOnly) or 22.
int NumSurfaceGridPoint(double* out, int code, bool pointOnly, int nu, int nv, double u, double v,
                        const double* grid);
