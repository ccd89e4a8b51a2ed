// Mirrored solids: a mirror turns a body's orientation around, so a mirrored
// solid must still have its faces pointing out of it and measure its volume
// as a positive value, however it came to be mirrored: the whole figure
// mirrored by a plane, its faces mirrored by a history step, or its body
// placed in a left-handed frame (a mirrored assembly puts the parts it
// re-makes so).
#include "solid_shapes.h"

#include "geometry/plane.h"
#include "geometry/systemcoord.h"
#include "solids/solid.h"
#include "surfaces/surface.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Every cell of every face, as the face holds it now (`fresh` false) or as a
// new tessellation makes it (`fresh` true): a point a little outside the
// cell along its normal lies outside the body, a point a little inside lies
// inside; for a convex body the normal also points away from `centre`.
void ExpectOutward(CSolid& s, bool fresh, const CPoint3d* centre, const std::string& what)
{
    if (fresh) {
        ASSERT_EQ(s.Tessellate(0.5, 1), 0) << what;
    }
    int cells = 0;
    for (int i = 0; i < s.GetSurfaceCount(); ++i) {
        CSurface* f = s.GetSurface(i);
        for (const CQuadCell& c : f->m_Face.m_Cells) {
            CPoint3d n;
            c.GetMeanNormal(n);
            if (n.Length() < 1e-9) continue;
            n.Normalize();
            const CPoint3d m = c.m_Center;
            ++cells;
            if (centre) {
                EXPECT_GT((m - *centre).Dot(n), 0.0) << what << ", face " << i;
            }
            EXPECT_EQ(s.IsPointInside(m + n * 0.5), 0) << what << ", face " << i;
            EXPECT_EQ(s.IsPointInside(m - n * 0.5), 1) << what << ", face " << i;
        }
    }
    EXPECT_GT(cells, 0) << what;
}

// A left-handed frame: the mirror of the world frame by the plane x = 0,
// moved to x = 200.
void PlaceLeftHanded(CSolid& s)
{
    s.GeometryFromCS(CPoint3d(200, 0, 0), CPoint3d(-1, 0, 0), CPoint3d(0, 1, 0), CPoint3d(0, 0, 1));
}

}  // namespace

// A block 10 x 20 x 30 and the same block less a through slot 4 wide (a
// Boolean result, not convex), each mirrored in three ways: the volume is
// the analytic one, and every face points out, both with the cells the
// faces hold right after the mirror and with cells made afresh.
TEST(SolidMirror, MirroredSolidsPointOutAndKeepTheirVolume)
{
    MessageCapture sink;
    struct Shape {
        const char* name;
        std::function<std::unique_ptr<CSolid>()> make;
        double volume;
        bool convex;
    };
    const Shape shapes[] = {
        {"block", [] { return Block(10, 20, 30, CPoint3d(5, 0, 0)); }, 6000.0, true},
        {"block less a slot",
         [] {
             auto block = Block(10, 20, 30, CPoint3d(5, 0, 0));
             auto slot = Block(4, 40, 40, CPoint3d(8, -10, 10));
             if (!block || !slot || block->Subtract(slot.release(), 0)) return std::unique_ptr<CSolid>();
             return block;
         },
         6000.0 - 4 * 20 * 20, false},
    };
    struct Way {
        const char* name;
        std::function<int(CSolid&)> mirror;
        CPoint3d centre;  // where the block's centre goes (from (10, 10, 15))
    };
    const Way ways[] = {
        {"figure mirrored by x = 100", [](CSolid& s) { s.Mirror(CPlane(1, 0, 0, -100)); return 0; },
         CPoint3d(190, 10, 15)},
        {"figure mirrored by y = z", [](CSolid& s) { s.Mirror(CPlane(0, 1, -1, 0)); return 0; },
         CPoint3d(10, 15, 10)},
        {"faces mirrored by x = 0", [](CSolid& s) { return s.MirrorFaces(CPlane(1, 0, 0, 0)); },
         CPoint3d(-10, 10, 15)},
        {"body placed in a left-handed frame", [](CSolid& s) { PlaceLeftHanded(s); return 0; },
         CPoint3d(190, 10, 15)},
    };
    const CPoint3d home(10, 10, 15);
    for (const Shape& shape : shapes)
        for (const Way& way : ways) {
            const std::string what = std::string(shape.name) + ", " + way.name;
            auto s = shape.make();
            ASSERT_NE(s, nullptr) << what;
            ASSERT_EQ(s->Tessellate(0.5, 1), 0) << what;
            ASSERT_EQ(way.mirror(*s), 0) << what;
            const CPoint3d* centre = shape.convex ? &way.centre : nullptr;
            ExpectOutward(*s, false, centre, what + ", cells as held");
            EXPECT_NEAR(s->GetVolume(0.5), shape.volume, shape.volume * 1e-6) << what;
            ExpectOutward(*s, true, centre, what + ", cells made afresh");
            // Mirrored back, it is the solid it was.
            ASSERT_EQ(way.mirror(*s), 0) << what;
            EXPECT_NEAR(s->GetVolume(0.5), shape.volume, shape.volume * 1e-6) << what << ", mirrored back";
            ExpectOutward(*s, true, shape.convex ? &home : nullptr, what + ", mirrored back");
        }
    EXPECT_TRUE(sink.texts.empty()) << (sink.texts.empty() ? "" : sink.texts[0]);
}
