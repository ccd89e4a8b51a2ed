#include "drafting/draft_scale.h"
#include "drafting/view2d_mapping.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A screen of round numbers: 1000 x 1000 pixels, 400 x 300 mm, so a pixel
// is 0.4 mm wide and 0.3 mm high; the view's client is 500 x 400 pixels
// (200 x 120 mm).
CView2dScreen RoundScreen()
{
    CView2dScreen s;
    s.windowExtX = 4000.0;
    s.windowExtY = 3000.0;
    s.screenPixelsX = 1000;
    s.screenPixelsY = 1000;
    s.horzSize = 400.0;
    s.vertSize = 300.0;
    s.clientWidth = 500;
    s.clientHeight = 400;
    return s;
}

CView2dState State(double scale, double ox, double oy)
{
    CView2dState st;
    st.m_ScaleX = st.m_ScaleY = scale;
    st.m_OriginX = ox;
    st.m_OriginY = oy;
    return st;
}

}  // namespace

// A new view shows the model's (0, 0) at the left edge, 40 - V mm above the
// top (V = 300 here, so 260 mm = 866.67 pixels below it).
TEST(View2dMapping, NewViewAndConversions)
{
    CView2dState st;
    CView2dMapping map(st, RoundScreen());
    struct Case {
        int px, py;            // window pixel
        double x, y;           // model point there
        bool sheet;            // with a 1:100 sheet's scale applied
    };
    const Case cases[] = {
        {0, 0, 0.0, 260.0, false},
        {25, 800, 10.0, 20.0, false},       // 10 mm = 25 px; 300 - 40 - 20 = 240 mm = 800 px
        {500, 400, 200.0, 140.0, false},    // the client's far corner
        {0, 0, 0.0, 26000.0, true},
        {25, 800, 1000.0, 2000.0, true},
    };
    for (const Case& c : cases) {
        map.SetSheetScale(c.sheet ? 0.01 : 0.0);
        const CPoint3d p = map.ScreenToModel(c.px, c.py, true);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.px << "," << c.py;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.px << "," << c.py;
        EXPECT_EQ(p.z, 0.0);
        if (c.sheet) continue;
        EXPECT_EQ(map.ModelToScreen(CPoint3d(c.x, c.y, 0)), CPoint(c.px, c.py));
    }
    map.SetSheetScale(0.0);
    // The origin itself lands between pixels 866 and 867.
    EXPECT_EQ(map.ModelToScreen(CPoint3d(0, 0, 0)), CPoint(0, 867));
    // The drawing offsets of a paint and its logical scale.
    EXPECT_EQ(map.OffsetX(), 0.0);
    EXPECT_EQ(map.OffsetY(), -260.0);
    EXPECT_EQ(map.DrawScale(), 10.0);
}

// ZoomIn doubles the scale and moves the origin by c/(2 s') = -100/s' in x
// and +100/s' in y (c = -200, k = 200, s' the new scale); ZoomOut undoes
// both.
TEST(View2dMapping, ZoomInThenOutRestores)
{
    struct Case {
        double s, ox, oy;                // start
        double s2, ox2, oy2;             // after ZoomIn, by hand
        bool exact;                      // bit-exact round trip expected
    };
    const Case cases[] = {
        {1.0, 0.0, 40.0, 2.0, -50.0, 90.0, true},
        {0.25, 100.0, -60.0, 0.5, -100.0, 140.0, true},
        {4.0, -12.0, 8.0, 8.0, -24.5, 20.5, true},
        {0.3, 12.5, -7.0, 0.6, 12.5 - 500.0 / 3.0, -7.0 + 500.0 / 3.0, false},
    };
    for (const Case& c : cases) {
        CView2dState st = State(c.s, c.ox, c.oy);
        CView2dMapping map(st, RoundScreen());
        ASSERT_TRUE(map.ZoomIn());
        EXPECT_NEAR(st.m_ScaleX, c.s2, 1e-12);
        EXPECT_EQ(st.m_ScaleX, st.m_ScaleY);
        EXPECT_NEAR(st.m_OriginX, c.ox2, 1e-9) << c.s;
        EXPECT_NEAR(st.m_OriginY, c.oy2, 1e-9) << c.s;
        ASSERT_TRUE(map.ZoomOut());
        if (c.exact) {
            EXPECT_EQ(st.m_ScaleX, c.s);
            EXPECT_EQ(st.m_ScaleY, c.s);
            EXPECT_EQ(st.m_OriginX, c.ox);
            EXPECT_EQ(st.m_OriginY, c.oy);
        } else {
            EXPECT_DOUBLE_EQ(st.m_ScaleX, c.s);
            EXPECT_DOUBLE_EQ(st.m_OriginX, c.ox);
            EXPECT_DOUBLE_EQ(st.m_OriginY, c.oy);
        }
    }
}

// One wheel notch scales by the factor of its direction and keys; a step
// that would leave no positive scale changes nothing. The model point
// under the cursor stays there.
TEST(View2dMapping, WheelFactorsKeepTheCursorPoint)
{
    struct Case {
        const char* what;
        short delta;  // positive: away from the user
        bool ctrl, shift, reverse;
        int speed;
        double factor;  // 0: refused
    };
    const Case cases[] = {
        {"toward", -120, false, false, false, 50, 1.5},
        {"away", 120, false, false, false, 50, 0.75},
        {"ctrl toward", -120, true, false, false, 50, 2.5},
        {"ctrl away", 120, true, false, false, 50, 0.25},
        {"ctrl shift toward", -120, true, true, false, 50, 5.5},
        {"ctrl shift away", 120, true, true, false, 50, 0.0},
        {"reversed toward", -120, false, false, true, 50, 0.75},
        {"reversed away", 120, false, false, true, 50, 1.5},
        {"speed 0 counts as divisor 50", -120, false, false, false, 0, 2.0},
        {"speed 100", 120, false, false, false, 100, 0.875},
    };
    for (const Case& c : cases) {
        CView2dState st = State(0.8, 15.0, 30.0);
        CView2dMapping map(st, RoundScreen());
        const CPoint cursor(123, 321);
        const CPoint3d before = map.ScreenToModel(cursor.x, cursor.y, false);
        const bool done = map.Wheel(c.delta, c.ctrl, c.shift, c.reverse, c.speed, cursor);
        EXPECT_EQ(done, c.factor != 0.0) << c.what;
        const double expected = c.factor != 0.0 ? 0.8 * c.factor : 0.8;
        EXPECT_NEAR(st.m_ScaleX, expected, 1e-12) << c.what;
        EXPECT_NEAR(st.m_ScaleY, expected, 1e-12) << c.what;
        const CPoint3d after = map.ScreenToModel(cursor.x, cursor.y, false);
        EXPECT_NEAR(after.x, before.x, 1e-9) << c.what;
        EXPECT_NEAR(after.y, before.y, 1e-9) << c.what;
        if (!done) {
            EXPECT_EQ(st.m_OriginX, 15.0);
            EXPECT_EQ(st.m_OriginY, 30.0);
        }
    }
}

// A drag pan moves the origin by H·0.8/width (and V·0.85/height) per pixel
// over the scale; a zoom to a box centres it in the client with a margin.
TEST(View2dMapping, PanAndZoomToBox)
{
    CView2dState st = State(2.0, 0.0, 40.0);
    CView2dMapping map(st, RoundScreen());
    map.PanBy(CPoint(11, 20), CPoint(10, 22));
    EXPECT_NEAR(st.m_OriginX, 400.0 * 0.8 / 500 / 2.0, 1e-12);           // 0.32
    EXPECT_NEAR(st.m_OriginY, 40.0 + 300.0 * 0.85 / 400 * 2 / 2.0, 1e-12);  // 40.6375

    struct Case {
        double xmin, xmax, ymin, ymax;
        double scale;  // client 200 x 120 mm over the box plus 15 % of its larger side
    };
    const Case cases[] = {
        {0, 100, 0, 50, 200.0 / 115.0},     // the width decides
        {-30, 10, 5, 205, 120.0 / 230.0},   // the height decides
        {0, 420, 0, 297, 120.0 / 360.0},    // an A3 landscape sheet
    };
    for (const Case& c : cases) {
        CView2dState z;
        CView2dMapping zm(z, RoundScreen());
        zm.ZoomToBox(c.xmin, c.xmax, c.ymin, c.ymax);
        EXPECT_NEAR(z.m_ScaleX, c.scale, 1e-12);
        const CPoint3d centre = zm.ScreenToModel(250, 200, false);
        EXPECT_NEAR(centre.x, (c.xmin + c.xmax) / 2, 1e-9);
        EXPECT_NEAR(centre.y, (c.ymin + c.ymax) / 2, 1e-9);
        for (const CPoint3d& corner : {CPoint3d(c.xmin, c.ymin, 0), CPoint3d(c.xmax, c.ymax, 0)}) {
            const CPoint px = zm.ModelToScreen(corner);
            EXPECT_GE(px.x, 0);
            EXPECT_LE(px.x, 500);
            EXPECT_GE(px.y, 0);
            EXPECT_LE(px.y, 400);
        }
    }
    // An inverted box changes nothing.
    CView2dState keep;
    CView2dMapping km(keep, RoundScreen());
    km.ZoomToBox(10, 0, 0, 10);
    EXPECT_EQ(keep.m_ScaleX, 1.0);
    EXPECT_EQ(keep.m_OriginY, 40.0);
}

// The sheet scales: choosing an item stores its value, and the scale text
// shows six, five or one decimals by size.
TEST(DraftScale, ItemsAndText)
{
    struct Case {
        const char* item;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"1:1000", 0.001, "0.001000"}, {"1:800", 0.00125, "0.001250"}, {"1:200", 0.005, "0.005000"},
        {"1:100", 0.01, "0.01000"},    {"1:75", 1.0 / 75, "0.01333"},  {"1:15", 1.0 / 15, "0.06667"},
        {"1:2", 0.5, "0.50000"},       {"1:1", 1.0, "   1.0"},         {"2.5:1", 2.5, "   2.5"},
        {"100:1", 100.0, " 100.0"},
    };
    int n = 0;
    const CDraftScaleItem* items = DraftScaleItems(n);
    ASSERT_EQ(std::string(items[17].text), "1:1");
    for (const Case& c : cases) {
        const int i = FindDraftScaleItem(c.value);
        ASSERT_GE(i, 0) << c.item;
        EXPECT_STREQ(items[i].text, c.item);
        EXPECT_EQ(items[i].value, c.value) << c.item;
        EXPECT_EQ(std::string(FormatDraftScale(items[i].value).GetString()), c.text) << c.item;
    }
    EXPECT_EQ(FindDraftScaleItem(0.0133), -1);
    EXPECT_EQ(std::string(FormatDraftScale(0.0133).GetString()), "0.01330");
}

// A drawing view rescaled with its centre kept: the centre's place on the
// sheet, (c + position) x scale, is the same before and after.
TEST(DraftScale, RescaleKeepsTheCentre)
{
    struct Case {
        double m, s, cx, cy, x, y;
        double x2, y2;  // by hand: m (c + x) / s - c
    };
    const Case cases[] = {
        {1.0, 2.0, 10, 20, 30, 40, 10, 10},
        {0.5, 0.25, -4, 6, 12, -2, 20, 2},
        {1.0 / 75, 0.01, 150, -300, 0, 0, 50, -100},
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        ASSERT_TRUE(RescaleKeepingCentre(c.m, c.s, c.cx, c.cy, x, y));
        EXPECT_NEAR(x, c.x2, 1e-9);
        EXPECT_NEAR(y, c.y2, 1e-9);
        EXPECT_NEAR((c.cx + x) * c.s, (c.cx + c.x) * c.m, 1e-9);
        EXPECT_NEAR((c.cy + y) * c.s, (c.cy + c.y) * c.m, 1e-9);
    }
    double x = 5, y = 6;
    EXPECT_FALSE(RescaleKeepingCentre(1.0, 0.0, 1, 1, x, y));
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, 6.0);
}
