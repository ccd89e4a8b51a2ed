// The move-and-rotate frame: what a press hits, and how corner, edge and
// inside drags move and scale the framed figures.
#include "document/figure.h"
#include "drafting/move_frame.h"
#include "geometry/selectprim.h"

#include <gtest/gtest.h>

namespace {

// A figure that is a box and keeps its transforms.
class BoxFigure : public CFigure {
public:
    BoxFigure(CPoint3d lo, CPoint3d hi) : CFigure(FIG_TYPE_POINT, 0), m_Lo(lo), m_Hi(hi) {}
    void GetBoundBoxCS(const CPoint3d&, const CPoint3d&, const CPoint3d&, CBoundBox& box) override
    {
        box.AddPoint(m_Lo);
        box.AddPoint(m_Hi);
    }
    void MoveTo(const CPoint3d& from, const CPoint3d& to) override
    {
        m_Lo += to - from;
        m_Hi += to - from;
    }
    void Scale(const CPoint3d& c, double kx, double ky, double kz) override
    {
        m_Lo.ScaleAbout(c, kx, ky, kz);
        m_Hi.ScaleAbout(c, kx, ky, kz);
        ++scales;
    }
    CPoint3d m_Lo, m_Hi;
    int scales = 0;
};

}  // namespace

TEST(MoveFrame, HitTests)
{
    BoxFigure f(CPoint3d(0, 0, 0), CPoint3d(100, 50, 0));
    CContainer frame;
    ASSERT_TRUE(frame.SetFigures({&f}));
    struct Case {
        double x, y;
        int state, index;
    };
    const Case cases[] = {
        {1, 1, CContainer::kCorner, 0},   {99, 49, CContainer::kCorner, 2}, {101, 0, CContainer::kCorner, 1},
        {50, 1, CContainer::kEdge, 0},    {100, 25, CContainer::kEdge, 1},  {50, 51, CContainer::kEdge, 2},
        {-1, 25, CContainer::kEdge, 3},   {50, 25, CContainer::kInside, 0}, {150, 25, CContainer::kNone, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frame.HitTest(CPoint3d(c.x, c.y, 0), 2.0), c.state) << c.x << ", " << c.y;
        if (c.state == CContainer::kCorner || c.state == CContainer::kEdge) {
            EXPECT_EQ(frame.m_HitIndex, c.index);
        }
    }
    // A single point: zero sizes, and the corner wins.
    BoxFigure point(CPoint3d(5, 5, 0), CPoint3d(5, 5, 0));
    ASSERT_TRUE(frame.SetFigures({&point}));
    EXPECT_EQ(frame.m_SizeX, 0.0);
    EXPECT_EQ(frame.HitTest(CPoint3d(5, 5, 0), 2.0), CContainer::kCorner);
    EXPECT_FALSE(frame.SetFigures({}));
    EXPECT_FALSE(frame.IsShown());
}

TEST(MoveFrame, Drags)
{
    struct Case {
        CPoint3d press, to;
        CPoint3d lo, hi;  // the figure's box after the drag
        double sizeX, sizeY;
    };
    const Case cases[] = {
        // The right edge from x 100 to 150: stretched by 1.5 about x 0.
        {{100, 25, 0}, {150, 30, 0}, {0, 0, 0}, {150, 50, 0}, 150, 50},
        // The top edge from y 50 to 100 about y 0.
        {{50, 50, 0}, {70, 100, 0}, {0, 0, 0}, {100, 100, 0}, 100, 100},
        // The left edge from x 0 to -100 about x 100: stretched by 2.
        {{0, 25, 0}, {-100, 25, 0}, {-100, 0, 0}, {100, 50, 0}, 200, 50},
        // Corner 0 halfway towards corner 2: half the size about corner 2.
        {{0, 0, 0}, {50, 25, 0}, {50, 25, 0}, {100, 50, 0}, 50, 25},
        // Inside: moved.
        {{50, 25, 0}, {60, 20, 0}, {10, -5, 0}, {110, 45, 0}, 100, 50},
    };
    for (const Case& c : cases) {
        BoxFigure f(CPoint3d(0, 0, 0), CPoint3d(100, 50, 0));
        CContainer frame;
        ASSERT_TRUE(frame.SetFigures({&f}));
        frame.HitTest(c.press, 2.0);
        frame.Drag(c.press, c.to);
        EXPECT_NEAR(f.m_Lo.x, c.lo.x, 1e-9) << c.to.x;
        EXPECT_NEAR(f.m_Lo.y, c.lo.y, 1e-9) << c.to.x;
        EXPECT_NEAR(f.m_Hi.x, c.hi.x, 1e-9) << c.to.x;
        EXPECT_NEAR(f.m_Hi.y, c.hi.y, 1e-9) << c.to.x;
        EXPECT_NEAR(frame.m_SizeX, c.sizeX, 1e-9);
        EXPECT_NEAR(frame.m_SizeY, c.sizeY, 1e-9);
        EXPECT_EQ(f.m_Hi.z, 0.0);  // z is never scaled
    }
    // A step about a point it starts on is skipped.
    BoxFigure f(CPoint3d(0, 0, 0), CPoint3d(100, 50, 0));
    CContainer frame;
    frame.SetFigures({&f});
    frame.ScaleUniform(CPoint3d(0, 0, 0), CPoint3d(0, 0, 0), CPoint3d(5, 5, 0));
    EXPECT_EQ(f.scales, 0);
}
