// How a drawing context turns its logical units into device pixels. The
// text mapping is one pixel a unit with y downward; the metric mapping used
// by the drawings is a tenth of a millimetre a unit with y upward, the
// origin at the top-left corner of the drawing surface (so everything
// visible has y of 0 and below). The scale of the metric mapping is the
// device's pixel count over its size in tenths of a millimetre, the size
// being whole millimetres, so that code that converts with the extents gets
// exactly what the drawing shows.
#pragma once

#include <cmath>

enum : int { MM_TEXT = 1, MM_LOMETRIC = 2 };
// Device capability indices of GetDeviceCaps.
enum : int { HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, LOGPIXELSX = 88, LOGPIXELSY = 90 };

// The device a context draws on: the whole screen for a window (as the
// screen-wide metrics of a window's context are), the page for a printer,
// the picture for a bitmap.
struct CDeviceMetrics {
    int widthPx = 1280, heightPx = 1024;
    double dpiX = 96.0, dpiY = 96.0;

    // Size in whole millimetres, at least 1.
    int HorzSize() const { return SizeMm(widthPx, dpiX); }
    int VertSize() const { return SizeMm(heightPx, dpiY); }
    int GetDeviceCaps(int index) const
    {
        switch (index) {
        case HORZSIZE: return HorzSize();
        case VERTSIZE: return VertSize();
        case HORZRES: return widthPx;
        case VERTRES: return heightPx;
        case LOGPIXELSX: return static_cast<int>(std::lround(dpiX));
        case LOGPIXELSY: return static_cast<int>(std::lround(dpiY));
        default: return 0;
        }
    }

private:
    static int SizeMm(int px, double dpi)
    {
        if (!(dpi > 0.0) || px <= 0) return 1;
        const long mm = std::lround(px * 25.4 / dpi);
        return mm < 1 ? 1 : static_cast<int>(mm);
    }
};

struct CDCMapping {
    int mode = MM_TEXT;
    CDeviceMetrics device;
    // Device position of the logical origin.
    double viewportOrgX = 0.0, viewportOrgY = 0.0;

    // Logical extents of the whole device and its pixel extents (negative in
    // y for the metric mapping, whose y points up).
    double WindowExtX() const { return mode == MM_LOMETRIC ? device.HorzSize() * 10.0 : 1.0; }
    double WindowExtY() const { return mode == MM_LOMETRIC ? device.VertSize() * 10.0 : 1.0; }
    double ViewportExtX() const { return mode == MM_LOMETRIC ? device.widthPx : 1.0; }
    double ViewportExtY() const { return mode == MM_LOMETRIC ? -device.heightPx : 1.0; }
    // Pixels per logical unit (signed).
    double ScaleX() const { return ViewportExtX() / WindowExtX(); }
    double ScaleY() const { return ViewportExtY() / WindowExtY(); }

    double ToDeviceX(double x) const { return x * ScaleX() + viewportOrgX; }
    double ToDeviceY(double y) const { return y * ScaleY() + viewportOrgY; }
    double ToLogicalX(double x) const { return (x - viewportOrgX) / ScaleX(); }
    double ToLogicalY(double y) const { return (y - viewportOrgY) / ScaleY(); }
};
