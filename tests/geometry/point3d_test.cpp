#include "geometry/point3d.h"

#include <gtest/gtest.h>

TEST(Point3d, DefaultIsZero)
{
    CPoint3d p;
    EXPECT_EQ(p, CPoint3d(0, 0, 0));
}
