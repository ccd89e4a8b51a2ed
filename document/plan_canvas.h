// The plan drawing surface that annotation figures and drawing sheets draw
// on: one interface over the window's, the printer's (and its preview's and
// PDF file's) and the thumbnail's 2D drawing context. Coordinates are the
// context's logical units (0.1 mm, y up, in the metric mapping). The shell
// installs the opener; without it nothing is drawn.
#pragma once

#include "platform/types.h"
#include "platform/wnd.h"

#include <memory>
#include <vector>

class CDC;

// One closed outline of a glyph: straight runs and curved pieces, in font
// units with y up and the pen's start at the origin.
struct CGlyphContour {
    struct Piece {
        int degree = 1;                // 1 a straight line, 2 quadratic, 3 cubic
        double c1x = 0, c1y = 0;       // first control point (degree 2 and 3)
        double c2x = 0, c2y = 0;       // second control point (degree 3)
        double x = 0, y = 0;           // end point
    };
    double startX = 0, startY = 0;
    std::vector<Piece> pieces;
};

class CPlanCanvas {
public:
    virtual ~CPlanCanvas() = default;
    // style: 0 solid, 1 dashed, 2 dotted; width: logical units, or device
    // pixels with deviceWidth (0 a hairline).
    virtual void SelectPen(int style, int width, COLORREF colour, bool deviceWidth) = 0;
    // A solid or hatched (HS_... style >= 0) brush, or none.
    virtual void SelectBrush(COLORREF colour, int hatch) = 0;
    virtual void SelectNullBrush() = 0;
    virtual void Polyline(const CPoint* pts, int count) = 0;
    virtual void Polygon(const CPoint* pts, int count) = 0;
    // A font of a height in logical units, turned by escapement tenths of a
    // degree counter-clockwise.
    virtual void SelectFont(const char* face, int height, int escapement) = 0;
    virtual void SetTextColor(COLORREF colour) = 0;
    // The text's extent in logical units in the selected font.
    virtual CSize GetTextExtent(const char* text) = 0;
    // Writes the text with the left end of its baseline at the point.
    virtual void TextOutBaseline(int x, int y, const char* text) = 0;
    // A printer page or its preview.
    virtual bool IsPrinting() const = 0;
    // Whether the page is a preview rather than paper.
    virtual bool IsPreview() const { return false; }
    virtual int GetDeviceCaps(int index) const = 0;
    // The outlines of one character (UTF-8) of a face at a height (font
    // units, y up, unturned); false when the face or the character has none.
    virtual bool GlyphOutline(const char* face, int height, const char* ch, std::vector<CGlyphContour>& contours) = 0;
};

using PlanCanvasOpener = std::unique_ptr<CPlanCanvas> (*)(CDC* dc);
void SetPlanCanvasOpener(PlanCanvasOpener opener);
// The canvas over a drawing context; null when none can be made.
std::unique_ptr<CPlanCanvas> OpenPlanCanvas(CDC* dc);

// A model coordinate rounded to a device coordinate, held to the int range.
int PlanDeviceCoord(double v);
