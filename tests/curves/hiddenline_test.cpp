// The hidden-line test of a segment against a face rectangle.
#include "curve_test_util.h"

#include "curves/pointlist/hiddenline.h"
#include "geometry/geomfunc.h"

namespace {

// The face rectangle as the drawing views keep it.
struct FaceRecord {
    CPoint3d corner[4];
    double edge[4][3];
    double plane[4];
};

// The face of the given corners (a triangle repeats its first), flat at
// the depth of the first.
FaceRecord Face(const CPoint3d (&c)[4])
{
    FaceRecord f{};
    for (int k = 0; k < 4; ++k) {
        f.corner[k] = c[k];
        const CPoint3d& n = c[(k + 1) % 4];
        LineEquation2d(c[k].x, c[k].y, n.x, n.y, f.edge[k][0], f.edge[k][1], f.edge[k][2]);
    }
    f.plane[0] = 0;
    f.plane[1] = 0;
    f.plane[2] = 1;
    f.plane[3] = -c[0].z;
    return f;
}

// The square [0, 10] x [0, 10] at depth z.
FaceRecord Square(double z)
{
    const CPoint3d c[4] = {{0, 0, z}, {10, 0, z}, {10, 10, z}, {0, 10, z}};
    return Face(c);
}

struct Case {
    CPoint3d p1, p2;
    int result;
    CPoint3d a1, b1, a2, b2;
};

void Check(const FaceRecord& face, const Case& c)
{
    SCOPED_TRACE(c.p1.x * 1000 + c.p2.x + c.p1.z);
    CPoint3d a1, b1, a2, b2;
    ASSERT_EQ(SegmentFaceTest(face, c.p1, c.p2, a1, b1, a2, b2, 0.3), c.result);
    if (c.result >= 1) {
        EXPECT_TRUE(Near(a1, c.a1, 1e-9));
        EXPECT_TRUE(Near(b1, c.b1, 1e-9));
    }
    if (c.result == 2) {
        EXPECT_TRUE(Near(a2, c.a2, 1e-9));
        EXPECT_TRUE(Near(b2, c.b2, 1e-9));
    }
}

}  // namespace

TEST(HiddenLine, SegmentAgainstFace)
{
    const FaceRecord face = Square(5);
    const Case cases[] = {
        {{2, 5, 8}, {8, 5, 8}, -1, {}, {}, {}, {}},                  // wholly above
        {{2, 5, 0}, {8, 5, 0}, 0, {}, {}, {}, {}},                   // wholly below, inside
        {{20, 5, 0}, {30, 5, 0}, -1, {}, {}, {}, {}},                // beside the face
        {{-5, 5, 0}, {5, 5, 0}, 1, {-5, 5, 0}, {0, 5, 0}, {}, {}},   // into the face
        {{5, 5, 0}, {15, 5, 0}, 1, {10, 5, 0}, {15, 5, 0}, {}, {}},  // out of it
        {{-5, 5, 0}, {15, 5, 0}, 2, {-5, 5, 0}, {0, 5, 0}, {10, 5, 0}, {15, 5, 0}},  // across
        {{15, 5, 0}, {-5, 5, 0}, 2, {15, 5, 0}, {10, 5, 0}, {0, 5, 0}, {-5, 5, 0}},  // across, reversed
        {{-5, 5, 9}, {15, 5, 9}, -1, {}, {}, {}, {}},                // across, in front
    };
    for (const Case& c : cases) Check(face, c);
}

// A segment that runs along an edge of a triangle or through its corners:
// the edge belongs to the face (a seam to the next cell, or its border), so
// what lies under it is hidden up to the corners and no further.
TEST(HiddenLine, SegmentAlongTheEdgesOfATriangle)
{
    const CPoint3d corners[4] = {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 0, 5}};
    const FaceRecord face = Face(corners);
    const Case cases[] = {
        {{-5, -5, 0}, {15, 15, 0}, 2, {-5, -5, 0}, {0, 0, 0}, {10, 10, 0}, {15, 15, 0}},  // along the slope
        {{2, 2, 0}, {8, 8, 0}, 0, {}, {}, {}, {}},                                        // under it
        {{-5, 0, 0}, {15, 0, 0}, 2, {-5, 0, 0}, {0, 0, 0}, {10, 0, 0}, {15, 0, 0}},     // along the bottom
        {{10, -5, 0}, {10, 5, 0}, 1, {10, -5, 0}, {10, 0, 0}, {}, {}},                   // up the side
        {{-5, 5, 0}, {5, -5, 0}, -1, {}, {}, {}, {}},                                    // through a corner
        {{0, 0, 5}, {10, 10, 5}, -1, {}, {}, {}, {}},                                    // its own edge
    };
    for (const Case& c : cases) Check(face, c);
}

TEST(HiddenLine, EdgeCrossings)
{
    struct WithPlane {
        CPoint3d corner[4];
        double edge[4][3];
        CPlane plane;
    } face{};
    const FaceRecord sq = Square(0);
    for (int k = 0; k < 4; ++k) {
        face.corner[k] = sq.corner[k];
        for (int j = 0; j < 3; ++j) face.edge[k][j] = sq.edge[k][j];
    }
    face.plane = CPlane(0, 0, 1, 0);
    CPoint3d q, r;
    // A sloping segment crosses the left edge at depth 1 and the right at 3.
    LINE_2P seg(CPoint3d(-5, 5, 0), CPoint3d(15, 5, 4));
    EXPECT_EQ(CrossRectEdges(seg, face, q, r, 0.3), 2);
    EXPECT_TRUE(Near(q, CPoint3d(10, 5, 3), 1e-9) || Near(q, CPoint3d(0, 5, 1), 1e-9));
    EXPECT_NEAR(std::fabs(q.z - r.z), 2.0, 1e-9);
    LINE_2P inside(CPoint3d(2, 2, 0), CPoint3d(8, 8, 0));
    EXPECT_EQ(CrossRectEdges(inside, face, q, r, 0.3), 0);
    // Ending 0.2 past an edge is within the tolerance: no crossing.
    LINE_2P shortOne(CPoint3d(-5, 5, 0), CPoint3d(0.2, 5, 0));
    EXPECT_EQ(CrossRectEdges(shortOne, face, q, r, 0.3), 0);
}
