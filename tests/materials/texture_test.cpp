#include "materials/material.h"
#include "materials/texture.h"
#include "record_fixtures/bytes.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using fixtures::Writer;

namespace {

// An install folder with one texture image, for the load-time file check.
class TextureFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = folder.Path();
        std::filesystem::create_directories(home / "texture" / "wood");
        std::ofstream(home / "texture" / "wood" / "oak.jpg") << "x";
        const char* old = std::getenv("VEXO_HOME");
        if (old) saved = old;
        hadOld = old != nullptr;
        setenv("VEXO_HOME", home.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadOld) setenv("VEXO_HOME", saved.c_str(), 1);
        else unsetenv("VEXO_HOME");
        std::filesystem::remove_all(home);
    }
    TestFolder folder{"vexo_texture_home"};
    std::filesystem::path home;
    std::string saved;
    bool hadOld = false;
};

// The record of a default texture with the given name and relative flag.
Writer TextureBytes(const std::string& name, WORD relative, DWORD version = 1)
{
    Writer w;
    w.str(name).dw(version);
    w.dw(0x2100).dw(0x1102).dw(0x2600).dw(0x2601).dw(0x2901).dw(0x2901);
    w.d(1.0);
    w.dw(0).dw(0x2402).d(0).d(0).d(0).d(1);
    w.dw(0).dw(0x2402).d(0).d(0).d(0).d(1);
    w.dw(0).dw(3).dw(0).dw(0).dw(0).dw(0x1907).dw(0x1401);
    w.f(1).f(1).f(1);
    if (version != 0) w.w(relative);
    return w;
}

}  // namespace

TEST_F(TextureFolder, NamesFromOtherSystemsResolveInTheTextureFolder)
{
    struct Case {
        const char* name;
        int relative;
        std::string path;
    };
    const std::string folder = (home / "texture").string() + "/";
    const Case cases[] = {
        {"\\wood\\Oak Red FC.jpg", 1, folder + "wood/Oak Red FC.jpg"},
        {"\\natura\\Roof Tiles.jpg ", 1, folder + "natura/Roof Tiles.jpg"},
        {"stone/granite.jpg", 1, folder + "stone/granite.jpg"},
        {"/tmp/pictures/oak.jpg  ", 0, "/tmp/pictures/oak.jpg"},
    };
    for (const Case& c : cases) {
        CTexture t;
        t.SetFileName(c.name, c.relative);
        EXPECT_EQ(std::string(t.GetImagePath().GetString()), c.path) << c.name;
        // The stored name is kept as it was given.
        EXPECT_EQ(std::string(t.GetFileName().GetString()), c.name);
    }
}

TEST_F(TextureFolder, RecordMatchesTheHandWrittenBytes)
{
    CTexture t;
    t.SetFileName("wood\\oak.jpg", 0x101);  // only the low byte counts
    EXPECT_EQ(t.m_Relative, 1);
    EXPECT_EQ(t.GetImagePath(), (home / "texture" / "wood" / "oak.jpg").string());

    auto expected = TextureBytes("wood\\oak.jpg", 1);
    auto bytes = fixtures::Store([&](CArchive& ar) { t.Serialize(ar); });
    EXPECT_EQ(bytes, expected.bytes());
    EXPECT_EQ(bytes.size(), 158u + 1 + 12);

    MessageCapture cap;
    CTexture back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.GetFileName(), "wood\\oak.jpg");
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);

    // An empty record is the empty string alone.
    EXPECT_EQ(fixtures::Store([](CArchive& ar) { CTexture().Serialize(ar); }), fixtures::Bytes{0});
}

TEST_F(TextureFolder, VersionZeroHasNoRelativeFlagAndMissingImagesKeepTheirNames)
{
    CTexture t;
    t.m_Relative = 1;
    // Version 0: absolute path, no trailing WORD.
    std::string abs = (home / "texture" / "wood" / "oak.jpg").string();
    fixtures::Load(TextureBytes(abs, 0, 0), [&](CArchive& ar) { t.Serialize(ar); });
    EXPECT_EQ(t.m_Relative, 0);
    EXPECT_EQ(t.GetFileName(), abs.c_str());

    // A material whose texture image is gone is reported and keeps the
    // name: saving it again gives the same bytes, so the reference is not
    // lost while the file is away.
    MessageCapture cap;
    CMaterial m;
    m.m_Texture.SetFileName("gone.png", 1);
    auto bytes = fixtures::Store([&](CArchive& ar) { m.Serialize(ar); });
    CMaterial back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_NE(back.GetTexture(), nullptr);
    EXPECT_EQ(back.GetTexture()->GetFileName(), "gone.png");
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);
    // Without a picture decoder nothing reads: the name still stays.
    EXPECT_EQ(back.m_Texture.LoadImage(), 1);
    EXPECT_TRUE(back.m_Texture.LoadFailed());
    EXPECT_EQ(back.m_Texture.GetFileName(), "gone.png");
}

TEST(Texture, SizesAndPixels)
{
    EXPECT_EQ(CTexture::PowerOfTwoSide(100, 512), 128);
    EXPECT_EQ(CTexture::PowerOfTwoSide(60, 512), 64);
    EXPECT_EQ(CTexture::PowerOfTwoSide(300, 512), 512);
    EXPECT_EQ(CTexture::PowerOfTwoSide(2000, 512), 512);
    EXPECT_EQ(CTexture::PowerOfTwoSide(900, 128), 128);
    EXPECT_EQ(CTexture::PowerOfTwoSide(0, 512), 1);

    const BYTE rgb[] = {0, 0, 0, 1, 0, 0, 10, 20, 30};
    auto opaque = CTexture::MakeRGBA(rgb, 3, 1, false);
    auto masked = CTexture::MakeRGBA(rgb, 3, 1, true);
    EXPECT_EQ(opaque[3], 255);
    EXPECT_EQ(masked[3], 0);
    EXPECT_EQ(masked[7], 255);

    CTexture t;
    t.m_Rgba = masked;
    t.m_Width = 3;
    t.m_Height = 1;
    BYTE out[12];
    t.ModulateInto(1.0, 0.5, 2.0, out);
    EXPECT_EQ(out[8], 60);   // blue 30 x 2
    EXPECT_EQ(out[9], 10);   // green 20 x 0.5
    EXPECT_EQ(out[10], 10);  // red
    EXPECT_EQ(out[11], 255);
    EXPECT_EQ(t.CopyBGRA(out), 12);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[6], 1);
    t.MakeMask(out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[4], 255);
    EXPECT_EQ(out[7], 0);

    // A size that claims more pixels than there are copies only those there.
    t.m_Width = 1000;
    EXPECT_EQ(t.CopyBGRA(out), 12);

    CTexture other;
    other.SetFileName("a.png", 1);
    t.m_MagFilter = 0x2601;
    t.CopyFrom(&other);
    EXPECT_EQ(t.GetFileName(), "a.png");
    EXPECT_EQ(t.m_MagFilter, 0x2601);
    EXPECT_TRUE(t.m_Rgba.empty());
    t.CopyFrom(nullptr);
    EXPECT_TRUE(t.IsEmpty());
}
