/*
 * Works out page counts, page offsets, scales and line pens from plain numbers. The functions
 * share no state: FitDrawingToPage yields an origin meant for PrintPageOffsets, and the preview
 * functions change the caller's scale and origin in place, or leave them alone when the input is
 * unusable.
 */
#include "drafting/print_layout.h"

#include <algorithm>
#include <cmath>

// Paper height 29700 gives strips of 297, so a drawing 500 high at scale 1 covers 1.68 strips and
// needs 2 pages. The small amount taken off before rounding up keeps an exact fit from gaining a
// page through rounding error.
int PrintPageCount(double ymin, double ymax, double printScale, int paperHeight)
{
    const int strip = paperHeight / 100;
    if (strip <= 0 || !(printScale > 0.0)) return 1;
    const double height = (ymax - ymin) * printScale;
    if (!std::isfinite(height) || height <= 0.0) return 1;
    // A drawing of thousands of pages is a damaged extent, not a job.
    const double pages = std::ceil(height / strip - 1e-9);
    // Clamping comes before the cast, because a double too large for int has no defined
    // conversion.
    return static_cast<int>(std::clamp(pages, 1.0, 9999.0));
}

void PrintPageOffsets(double printOriginX, double printOriginY, int pageVertSize, int paperHeight, int page,
                      double& x0, double& y0)
{
    x0 = printOriginX;
    // The division drops part millimetres, as in PrintPageCount: with 29700, page 3 takes off 2 x
    // 297 = 594.
    y0 = printOriginY - pageVertSize - static_cast<double>(paperHeight / 100) * (page - 1);
}

bool DrawingFitsPageWidth(double xmin, double xmax, double printScale, double printOriginX, int horzSize)
{
    constexpr double kSlack = 0.5;
    const double left = (xmin + printOriginX) * printScale, right = (xmax + printOriginX) * printScale;
    return left >= -kSlack && right <= horzSize + kSlack;
}

bool FitDrawingToPage(double xmin, double xmax, double ymin, double ymax, int horzSize, int vertSize,
                      CPrintFit& fit)
{
    const double w = xmax - xmin, h = ymax - ymin;
    if (!(w > 0.0) || !(h > 0.0) || horzSize <= 0 || vertSize <= 0) return false;
    // The tighter direction decides: 400 x 200 on a 200 x 280 page gives min(1.4, 0.5) = 0.5.
    fit.scale = std::min(vertSize / h, horzSize / w);
    fit.originX = -xmin;
    // PrintPageOffsets takes the page height off again, so with the same height page 1 gets y0 =
    // -ymax and the drawing's top lands at 0.
    fit.originY = vertSize - ymax;
    return true;
}

bool PreviewZoomDrag(double& scale, double& originX, double& originY, int d)
{
    const double b = d * scale / 200.0;
    if (b > scale) return false;
    // This equals scale x (1 - d / 100): d = 20 turns 1.0 into 0.8, and d = 100 would leave
    // nothing and is refused below.
    const double s = scale - 2.0 * b;
    if (!(s > 0.0)) return false;
    scale = s;
    originX += d / s / 2.0;
    originY -= d / s / 2.0;
    return true;
}

void PreviewPan(double& originX, double& originY, double scale, int dx, int dy, int horzSize, int vertSize,
                int clientWidth, int clientHeight)
{
    if (!(scale > 0.0) || clientWidth <= 0 || clientHeight <= 0) return;
    // The cast avoids integer division. With 210 mm over 840 pixels, 40 pixels are 10 page mm, or
    // 20 model mm at scale 0.5.
    originX += dx * (static_cast<double>(horzSize) / clientWidth) / scale;
    originY += dy * (static_cast<double>(vertSize) / clientHeight) / scale;
}

CLinePen ChooseLinePen(const CLinePenRequest& r, const CPrintOptions& o)
{
    CLinePen pen;
    // Colour: constant black (white on a black background) or the figure's.
    if (o.colorVar == 1) {
        pen.colour = r.highlighted ? (r.colour ^ r.background) & 0xFFFFFF : r.colour;
    } else {
        pen.colour = r.highlighted ? RGB(255, 0, 0) : (r.background == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    switch (r.style) {
    case 1: pen.style = 1; break;  // dashed
    case 2: pen.style = 2; break;  // dotted
    case 3:
    case 4: pen.style = 1; break;  // dash-dot kinds draw dashed
    default: pen.style = 0; break;
    }
    // Only solid lines have a width; thin lines and "none" stay hairlines.
    if (r.style != 0 || r.width == -1) return pen;
    if (r.printing) {
        const double u = r.printerDpiY * 0.015;
        double w = u * o.thickness / 100.0;
        // At 600 dpi u is 9 pixels, so width code 2 gives 18. With thicknessVar 2, code 0 falls
        // back to the general thickness.
        if (o.thicknessVar == 1 || (o.thicknessVar == 2 && r.width != 0)) w = u * r.width;
        pen.width = static_cast<int>(w);
        pen.deviceWidth = true;
    } else {
        pen.width = 4 * r.width;
    }
    return pen;
}
