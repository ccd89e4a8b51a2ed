#include "app/shell/Views.h"
#include "curves/figures/linefig.h"
#include "document/vexodoc.h"
#include "platform/winapp.h"

#include <gtest/gtest.h>

// The 2D view draws the document's figures through their own 2D drawing, in
// the metric mapping: a model point (x, y) shows (x + originX)·s mm right of
// the left edge and (y + originY − V)·s mm above the top. On a 40 x 30 mm
// device at 254 dpi (V = 30, 10 pixels a millimetre) the line y = −20 from
// x 0 to 20 lands on the pixels worked out by hand below.
TEST(View2d, DrawsTheDocumentsFiguresWhereTheMappingPutsThem)
{
    AfxEnsureToolkit();
    CVexoDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(doc.AddFigure(new CLineFig(CPoint3d(0, -20, 0), CPoint3d(20, -20, 0))), 0);
    // A figure hidden with its flag is left out.
    auto* hidden = new CLineFig(CPoint3d(0, -25, 0), CPoint3d(20, -25, 0));
    hidden->Hide();
    ASSERT_EQ(doc.AddFigure(hidden), 0);
    struct Probe {
        int x, y;
        bool dark;
    };
    struct Case {
        double scale, ox, oy;
        Probe probes[3];
    };
    const Case cases[] = {
        // row −(−20 + 40 − 30)·10 = 100, columns 0..200; the hidden line
        // would be on row 150
        {1.0, 0.0, 40.0, {{100, 100, true}, {100, 150, false}, {250, 100, false}}},
        // row 200, columns 0..400
        {2.0, 0.0, 40.0, {{300, 200, true}, {300, 100, false}, {300, 206, false}}},
        // row −(−20 + 25 − 30)·10 = 250, columns 100..300
        {1.0, 10.0, 25.0, {{200, 250, true}, {50, 250, false}, {200, 100, false}}},
    };
    for (const Case& c : cases) {
        CView2d view;
        view.m_pDocument = &doc;
        view.m_State.m_ScaleX = view.m_State.m_ScaleY = c.scale;
        view.m_State.m_OriginX = c.ox;
        view.m_State.m_OriginY = c.oy;
        CBitmap picture;
        picture.CreateBitmap(400, 300, RGB(0, 255, 0));
        {
            CDC dc(picture);
            CDeviceMetrics device;
            device.widthPx = 400;
            device.heightPx = 300;
            device.dpiX = device.dpiY = 254.0;
            dc.SetDeviceMetrics(device);
            view.OnDraw(&dc);
        }
        EXPECT_EQ(view.m_OffsetY, c.oy - 30.0);
        EXPECT_EQ(view.m_DrawScale, c.scale * 10.0);
        // The background is the view's colour all over, the line excepted.
        EXPECT_EQ(picture.GetPixel(399, 0), RGB(255, 255, 255));
        // A one-pixel line may fall on either row next to a whole logical unit.
        for (const Probe& p : c.probes) {
            bool drawn = false;
            for (int y = p.y - 1; y <= p.y + 1; ++y) drawn |= picture.GetPixel(p.x, y) != RGB(255, 255, 255);
            EXPECT_EQ(drawn, p.dark) << c.scale << " " << c.ox << " at " << p.x << "," << p.y;
        }
        view.m_pDocument = nullptr;
    }
}
