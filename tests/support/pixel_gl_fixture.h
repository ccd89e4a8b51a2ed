// A fixture for GL readback tests of figures: a 64 x 64 offscreen picture
// in which world (x, y) is pixel (x, y) from the bottom, with no lights and
// no ambient, so lit geometry shows its material's emission; a document that
// is the active one, holding `material`, green by emission; and the surface
// view hooks answering from two settings a test changes: whether the line
// pass is running and the view's render mode.
//
// A derived SetUp calls PixelGLTest::SetUp first and returns when
// IsSkipped() or HasFatalFailure() (no offscreen GL on the machine).
#pragma once

#include "document/vexodoc.h"
#include "materials/material.h"
#include "surfaces/surfview.h"
#include "view3d/core/offscreen_gl.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace vexo_testing {

class PixelGLTest : public ::testing::Test {
public:
    using Rgb = std::array<int, 3>;
    static constexpr int W = 64, H = 64;

protected:
    void SetUp() override
    {
        s_LinePass = false;
        s_ViewMode = 0;
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << "no offscreen OpenGL context: " << why;
        ASSERT_TRUE(gl.Create(W, H)) << gl.GetError();
        ASSERT_TRUE(doc.OnNewDocument());
        s_Doc = &doc;
        SetActiveDocumentProvider([] { return s_Doc; });
        SurfaceViewHooks hooks;
        hooks.isLinePass = [] { return s_LinePass; };
        hooks.viewRenderMode = [](const CView3d*) { return s_ViewMode; };
        SetSurfaceViewHooks(hooks);
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, W, 0, H, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const float none[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + i);
        glDisable(GL_DEPTH_TEST);
        auto* m = new CMaterial;
        m->m_Emission[0] = 0.0f;
        m->m_Emission[1] = 1.0f;
        m->m_Emission[2] = 0.0f;
        doc.AddMaterial(m);
        material = m;
    }
    void TearDown() override
    {
        SetSurfaceViewHooks(SurfaceViewHooks());
        SetActiveDocumentProvider(nullptr);
        s_Doc = nullptr;
        s_ViewMode = 0;
        s_LinePass = false;
    }
    void Clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    Rgb Pixel(int x, int y)
    {
        BYTE px[4] = {0, 0, 0, 0};
        EXPECT_TRUE(gl.ReadPixel(x, y, px));
        return {px[0], px[1], px[2]};
    }
    static bool Near(const Rgb& got, const Rgb& want)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > 2) return false;
        return true;
    }

    // The view the figures draw into: only the hooks above read it.
    static inline CView3d* const kView = reinterpret_cast<CView3d*>(0x1000);
    static inline bool s_LinePass = false;
    static inline int s_ViewMode = 0;
    static inline CVexoDoc* s_Doc = nullptr;

    COffscreenGL gl;
    CVexoDoc doc;
    CMaterial* material = nullptr;
};

}  // namespace vexo_testing
