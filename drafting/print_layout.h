// How a 2D drawing goes onto paper: how many pages a drawing needs, where
// each page's strip of the drawing lies, how wide and in which colour lines
// are drawn on paper and on screen, and the print scale that fits a drawing
// onto one page. Numbers only, so that the rules can be checked apart from
// any printer.
#pragma once

#include "document/draw_options.h"
#include "platform/types.h"

// Pages for a drawing whose height runs from ymin to ymax (model mm) at a
// print scale (paper mm per model mm) on paper paperHeight hundredths of a
// millimetre high: the strips of whole paper heights it covers, at least 1.
int PrintPageCount(double ymin, double ymax, double printScale, int paperHeight);

// The drawing offsets of a printed page (1 the first): a model point (x, y)
// lands at ((x + x0)·k, (y + y0)·k) on the page, k = print scale × 10. Each
// page shows the strip one paper height below the one before.
void PrintPageOffsets(double printOriginX, double printOriginY, int pageVertSize, int paperHeight, int page,
                      double& x0, double& y0);

// The print scale and origin at which a drawing (model mm) fills a page of
// horzSize x vertSize mm from its top-left corner.
struct CPrintFit {
    double scale = 1.0;
    double originX = 0.0;
    double originY = 0.0;
};
bool FitDrawingToPage(double xmin, double xmax, double ymin, double ymax, int horzSize, int vertSize,
                      CPrintFit& fit);

// Whether a drawing from xmin to xmax (model mm) lies within the page's
// width, horzSize mm, at the print scale and origin. The pages only go
// down the drawing: what lies beside the page is not printed. Half a
// millimetre is allowed for rounding.
bool DrawingFitsPageWidth(double xmin, double xmax, double printScale, double printOriginX, int horzSize);

// The print preview's mouse: a drag of d pixels upward shrinks the drawing
// (refused when it would leave no positive scale); a drag pans the origin
// by the page millimetres the pixels stand for.
bool PreviewZoomDrag(double& scale, double& originX, double& originY, int d);
void PreviewPan(double& originX, double& originY, double scale, int dx, int dy, int horzSize, int vertSize,
                int clientWidth, int clientHeight);

// A line's pen. style is the line type's pen style (0 solid, 1 dash, 2 dot,
// 3 dash-dot, 4 dash-dot-dot, -1 thin solid); width the line's own width
// code (-1 none).
struct CLinePenRequest {
    int style = 0;
    int width = 0;
    COLORREF colour = 0;
    bool highlighted = false;
    COLORREF background = 0xFFFFFF;
    bool printing = false;    // drawing on a printer (or its preview)
    int printerDpiY = 600;    // LOGPIXELSY of the printer
};
struct CLinePen {
    int style = 0;            // PS_SOLID, PS_DASH, PS_DOT
    int width = 0;            // on paper: device pixels; on screen: logical units (0.1 mm)
    bool deviceWidth = false; // width counts device pixels
    COLORREF colour = 0;
};
CLinePen ChooseLinePen(const CLinePenRequest& request, const CPrintOptions& options);
