#include "platform/dcmapping.h"

#include <gtest/gtest.h>

// Device sizes in whole millimetres from pixels and dots per inch, and the
// capability indices that report them.
TEST(DCMapping, DeviceSizes)
{
    struct Case {
        const char* what;
        int w, h;
        double dpi;
        int mmX, mmY;
    };
    const Case cases[] = {
        {"screen 1280x1024 at 96", 1280, 1024, 96, 339, 271},   // 338.67, 270.93
        {"A4 page at 600", 4961, 7016, 600, 210, 297},           // 210.02, 297.01
        {"thumbnail 180x135 at 96", 180, 135, 96, 48, 36},       // 47.63, 35.72
        {"one pixel", 1, 1, 600, 1, 1},                          // never 0 mm
    };
    for (const Case& c : cases) {
        CDeviceMetrics d;
        d.widthPx = c.w;
        d.heightPx = c.h;
        d.dpiX = d.dpiY = c.dpi;
        EXPECT_EQ(d.GetDeviceCaps(HORZSIZE), c.mmX) << c.what;
        EXPECT_EQ(d.GetDeviceCaps(VERTSIZE), c.mmY) << c.what;
        EXPECT_EQ(d.GetDeviceCaps(HORZRES), c.w) << c.what;
        EXPECT_EQ(d.GetDeviceCaps(VERTRES), c.h) << c.what;
        EXPECT_EQ(d.GetDeviceCaps(LOGPIXELSY), static_cast<int>(c.dpi)) << c.what;
    }
}

// The metric mapping: a tenth of a millimetre a unit, y upward, the origin
// where the viewport origin puts it; the text mapping is the identity.
TEST(DCMapping, LogicalToDevice)
{
    CDCMapping m;
    m.device.widthPx = 400;
    m.device.heightPx = 300;
    m.device.dpiX = m.device.dpiY = 254.0;  // 10 pixels a millimetre: 40 x 30 mm
    struct Case {
        int mode;
        double ox, oy;    // viewport origin
        double lx, ly;    // logical point
        double dx, dy;    // device point
    };
    const Case cases[] = {
        {MM_TEXT, 0, 0, 12, 34, 12, 34},
        {MM_LOMETRIC, 0, 0, 100, -50, 100, 50},
        {MM_LOMETRIC, 0, 0, 400, -300, 400, 300},
        {MM_LOMETRIC, -20, -10, 100, -50, 80, 40},  // a buffer for a clip at (20, 10)
    };
    for (const Case& c : cases) {
        m.mode = c.mode;
        m.viewportOrgX = c.ox;
        m.viewportOrgY = c.oy;
        EXPECT_DOUBLE_EQ(m.ToDeviceX(c.lx), c.dx);
        EXPECT_DOUBLE_EQ(m.ToDeviceY(c.ly), c.dy);
        EXPECT_DOUBLE_EQ(m.ToLogicalX(c.dx), c.lx);
        EXPECT_DOUBLE_EQ(m.ToLogicalY(c.dy), c.ly);
    }
    m.mode = MM_LOMETRIC;
    EXPECT_EQ(m.WindowExtX(), 400.0);
    EXPECT_EQ(m.WindowExtY(), 300.0);
    // At 96 dpi the scale is pixels over whole millimetres: 1280 / 3390.
    m.device.widthPx = 1280;
    m.device.dpiX = 96.0;
    EXPECT_DOUBLE_EQ(m.ScaleX(), 1280.0 / 3390.0);
}
