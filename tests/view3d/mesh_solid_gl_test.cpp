// A mesh solid (cells, no faces) drawn offscreen in the wire-frame mode and
// read back: its cell outlines show in the solid's colour in the pass that
// draws its opaque cells, as in every other mode.
#include "document/figure.h"
#include "document/vexodoc.h"
#include "materials/material.h"
#include "curves/pointlist/line.h"
#include "solids/solid.h"
#include "surfaces/surfview.h"
#include "support/pixel_gl_fixture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

namespace {

class MeshSolidGL : public vexo_testing::PixelGLTest {};

}  // namespace

TEST_F(MeshSolidGL, WireFrameShowsTheCellOutlines)
{
    using Rgb = std::array<int, 3>;
    glDisable(GL_CULL_FACE);
    CSolid solid;
    CLine profile;
    profile.AddPoint(CPoint3d(0, 0, 0));
    profile.AddPoint(CPoint3d(0, 47, 0));
    // One cell from (8.5, 8.5) to (55.5, 55.5) in the plane z = 0.
    CPoint3d from(8.5, 8.5, 0), to(55.5, 8.5, 0);
    ASSERT_EQ(solid.AddCellStrip(&profile, &from, &to), 0);
    solid.m_CellFace.SetMaterial(material);
    solid.SetColor(RGB(255, 255, 0));
    const Rgb yellow = {255, 255, 0};
    int outlined = 0;
    for (bool linePass : {false, true}) {
        s_LinePass = linePass;
        for (int mode : {0, 8}) {
            solid.SetRenderMode(static_cast<BYTE>(mode));
            Clear();
            solid.Draw3D(kView);
            const Rgb inside = Pixel(32, 32);
            EXPECT_TRUE(Near(inside, Rgb{0, 0, 0})) << mode;
            // The outline shows exactly once over the two passes.
            bool seen = false;
            for (int x : {8, 9}) seen = seen || Near(Pixel(x, 32), yellow);
            if (seen) ++outlined;
        }
    }
    EXPECT_EQ(outlined, 2);
}
