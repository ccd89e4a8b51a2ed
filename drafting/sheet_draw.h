// Drawing a sheet (frame and title block, drawing views, sheet figures) into
// a 2D drawing context: the same calls serve the screen, the printer, the
// PDF file and the thumbnail.
#pragma once

#include "drafting/print_layout.h"
#include "platform/types.h"

class CDC;
class CDraft;
class CDraftFrame;
class CObject;
class CPlanCanvas;
class CView2d;

// A drawing view draws itself: offsets, factors, whether its outline
// rectangle shows, and the sheet scale. The views' owner installs it; the
// default draws a view that is a figure through its plan drawing.
using SheetViewDrawer = void (*)(CObject* view, CView2d* view2d, CDC* dc, double x0, double y0, double kx,
                                 double ky, int showOutline, double sheetScale);
void SetSheetViewDrawer(SheetViewDrawer drawer);

// A point (x, y) in paper millimetres lands at ((x0 + x)·kx, (y0 + y)·ky).
// With extentsOnly only the sheet's extents are drawn, as a red dashed and
// hatched rectangle (while the print preview is dragged). background is the
// view's background colour (it decides the colour of constant lines).
void DrawSheet(CDraft& sheet, CView2d* view, CDC* dc, double x0, double y0, double kx, double ky, bool extentsOnly,
               COLORREF background);
// The frame's lines alone.
void DrawSheetFrame(const CDraftFrame& frame, CPlanCanvas& canvas, double x0, double y0, double k,
                    COLORREF background);
// A rectangle in model mm drawn as the outline of a drawing being dragged.
void DrawExtentsOutline(CPlanCanvas& canvas, double xmin, double xmax, double ymin, double ymax, double x0,
                        double y0, double kx, double ky);
// Selects the pen of a line into the canvas (print options, printer dots).
void SelectLinePen(CPlanCanvas& canvas, CLinePenRequest request);
