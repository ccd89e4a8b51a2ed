// A stand-in picture codec and an offscreen fixture for the texture tests:
// pictures of known sizes and colours by file name, no image files.
#pragma once

#include "platform/image.h"
#include "view3d/core/offscreen_gl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace texture_test {

// Pictures by name: "WxH.png" is W x H of mid grey; "quad.png" is 2 x 2
// with a black and a (1, 0, 0) pixel on its top row and red, green below;
// anything else fails. Every BMP in memory decodes as red beside blue.
class StandInCodec : public CImageCodec {
public:
    bool DecodeFile(const char* path, CImagePixels& out) override
    {
        ++fileDecodes;
        const std::string p(path);
        const std::string name = p.substr(p.find_last_of('/') + 1);
        if (name == "quad.png") {
            out.width = out.height = 2;
            out.rgba = {0, 0, 0, 255, 1, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255};
            return true;
        }
        int w = 0, h = 0;
        if (std::sscanf(name.c_str(), "%dx%d.png", &w, &h) != 2) return false;
        out.width = w;
        out.height = h;
        out.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 128);
        return true;
    }
    bool DecodeData(const BYTE*, size_t, const char*, CImagePixels& out) override
    {
        out.width = 2;
        out.height = 1;
        out.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
        return true;
    }
    int fileDecodes = 0;
};

class TextureGL : public ::testing::Test {
protected:
    static constexpr int kW = 64;
    static constexpr int kH = 32;
    // One context for the suite: the tests make and free their own textures.
    static COffscreenGL* s_GL;
    COffscreenGL& gl = *Context();
    StandInCodec codec;
    CImageCodec* previous = nullptr;

    static COffscreenGL* Context()
    {
        if (!s_GL) s_GL = new COffscreenGL;
        return s_GL;
    }
    static void TearDownTestSuite()
    {
        delete s_GL;
        s_GL = nullptr;
    }
    void SetUp() override
    {
        std::string why;
        if (!COffscreenGL::IsAvailable(&why)) GTEST_SKIP() << "no offscreen OpenGL context: " << why;
        if (!gl.IsValid()) {
            ASSERT_TRUE(gl.Create(kW, kH)) << gl.GetError();
        }
        ASSERT_TRUE(gl.MakeCurrent());
        ASSERT_TRUE(gl.Resize(kW, kH));
        previous = GetImageCodec();
        SetImageCodec(&codec);
    }
    void TearDown() override { SetImageCodec(previous); }
};

inline COffscreenGL* TextureGL::s_GL = nullptr;

}  // namespace texture_test

using texture_test::TextureGL;
