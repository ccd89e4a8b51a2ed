/*
 * Checks the forms a material can take: its binary record, the shorter body without id and name,
 * the Inventor text file, a one-line text and a source listing. The binary forms are compared with
 * bytes written by hand and loaded back, and the text forms with exact strings or expected field
 * values. Further tests show which fields each way of copying takes along. The readers are also
 * given cut records, short lines and numbers that do not fit a float.
 */
#include "materials/material.h"
#include "materials/material_sort.h"
#include "record_fixtures/bytes.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using fixtures::Writer;

namespace {

// The default colours as the record stores them.
Writer& DefaultLook(Writer& w)
{
    // The order is ambient, diffuse, emission, shininess, specular and one more float, with four
    // floats per colour. That makes 18 floats, or 72 bytes.
    w.f(0.1405f).f(0.1405f).f(0.1405f).f(1.0f);
    w.f(0.6108f).f(0.6108f).f(0.6108f).f(1.0f);
    w.f(0).f(0).f(0).f(1.0f);
    w.f(22.4324f);
    w.f(0.7676f).f(0.7568f).f(0.765f).f(1.0f);
    return w.f(0.0f);
}

}  // namespace

TEST(MaterialRecord, DefaultMaterialMatchesTheHandWrittenBytes)
{
    CMaterial m;
    m.m_ID = 3;
    m.m_PartID.m_Depth = 1;
    m.m_PartID.m_Level[0] = 2;
    m.m_Name = "Wood";

    Writer expected;
    // The id comes first, then the part id: depth 1, level 2 and nine zero levels.
    expected.dw(3).b(1).w(2);
    for (int i = 0; i < 9; ++i) expected.w(0);
    expected.str("Wood");
    DefaultLook(expected);
    // The flag 1 is written even though there is no link; scheme 0 and slot -1, stored as
    // 0xFFFFFFFF, stand for none.
    expected.dw(1).emptyPartId().dw(0).dw(0xFFFFFFFFu);  // scheme link: none
    expected.str("").str("");                             // no textures
    auto bytes = fixtures::Store([&](CArchive& ar) { m.Serialize(ar); });
    EXPECT_EQ(bytes, expected.bytes());
    // 4 for the id, 21 for the part id, 5 for the name with its length byte, 72 for the look, 4
    // for the flag, 29 for the link and 2 for the empty texture names.
    EXPECT_EQ(bytes.size(), 137u);

    CMaterial back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Name, "Wood");
    EXPECT_EQ(back.m_PartID.m_Level[0], 2);
    EXPECT_EQ(back.m_SchemeIndex, -1);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

TEST(MaterialRecord, SchemeFlagZeroKeepsTheDefaults)
{
    Writer w;
    w.dw(1).emptyPartId().str("M");
    DefaultLook(w);
    // After a flag of 0 the texture names follow directly.
    w.dw(0).str("").str("");
    CMaterial m;
    // Set beforehand so that the load has to reset them; keeping the old link would be wrong for a
    // reused object.
    m.m_SchemeID = 9;
    m.m_SchemeIndex = 4;
    fixtures::Load(w, [&](CArchive& ar) { m.Serialize(ar); });
    EXPECT_EQ(m.m_SchemeID, 0u);
    EXPECT_EQ(m.m_SchemeIndex, -1);
}

TEST(MaterialRecord, BodyHoldsOnlyTheLook)
{
    CMaterial m;
    m.m_Name = "ignored";
    Writer expected;
    // The body ends with the link flag 0 and leaves out the name and the textures: 72 bytes of
    // look and 4 of flag.
    DefaultLook(expected).dw(0);
    auto bytes = fixtures::Store([&](CArchive& ar) { m.WriteBody(ar); });
    EXPECT_EQ(bytes, expected.bytes());
    EXPECT_EQ(bytes.size(), 76u);
    CMaterial back;
    back.m_Diffuse[0] = 0.5f;
    fixtures::Load(bytes, [&](CArchive& ar) { back.ReadBody(ar); });
    EXPECT_EQ(back.m_Diffuse[0], 0.6108f);
}

TEST(MaterialRecord, TruncatedRecordsThrow)
{
    CMaterial m;
    m.m_Name = "Wood";
    auto bytes = fixtures::Store([&](CArchive& ar) { m.Serialize(ar); });
    // The cuts are an empty input, one inside the id, one right after the name at 4 + 21 + 5 = 30,
    // and one that lacks just the length byte of the last texture name.
    for (size_t cut : {size_t(0), size_t(3), size_t(30), bytes.size() - 1}) {
        fixtures::Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        CMaterial back;
        EXPECT_THROW(fixtures::Load(part, [&](CArchive& ar) { back.Serialize(ar); }), CException) << cut;
    }
}

TEST(Material, CopiesAndLooks)
{
    CMaterial src;
    src.m_ID = 7;
    src.m_Name = "Src";
    src.m_Diffuse[1] = 0.25f;
    src.m_Texture.SetFileName("wood.jpg", 1);
    src.m_BumpTexture.SetFileName("bump.bmp", 0);
    src.m_SchemeIndex = 2;

    // The copy constructor takes the id, the look and the scheme link, but the copy reports no
    // textures.
    CMaterial copy(src);
    EXPECT_EQ(copy.m_ID, 7u);
    EXPECT_EQ(copy.m_Diffuse[1], 0.25f);
    EXPECT_EQ(copy.m_SchemeIndex, 2);
    EXPECT_EQ(copy.GetTexture(), nullptr);
    EXPECT_EQ(copy.GetBumpTexture(), nullptr);

    CMaterial look;
    look.m_Name = "Mine";
    look.m_ID = 1;
    // CopyLook works the other way round: colours and textures come over, while the name, the id
    // and the link stay as they were.
    look.CopyLook(&src);
    EXPECT_EQ(look.m_Name, "Mine");
    EXPECT_EQ(look.m_ID, 1u);
    EXPECT_EQ(look.m_Diffuse[1], 0.25f);
    ASSERT_NE(look.GetTexture(), nullptr);
    EXPECT_EQ(look.GetTexture()->GetFileName(), "wood.jpg");
    EXPECT_EQ(look.GetTexture()->m_Relative, 1);
    EXPECT_EQ(look.GetBumpTexture()->GetFileName(), "bump.bmp");
    EXPECT_EQ(look.m_SchemeIndex, -1);

    // CopyRefs with the flag: this takes the scheme link, the source our look.
    CMaterial slot;
    slot.m_Diffuse[0] = 0.9f;
    // With flag 0 the source stays untouched; look takes over slot's link, which is -1 on both
    // sides.
    look.CopyRefs(&slot, 0);
    EXPECT_EQ(look.m_SchemeIndex, -1);
    // The link of src goes from 2 to slot's -1, while slot receives the look of src, as its
    // diffuse green of 0.25 shows.
    src.CopyRefs(&slot, 1);
    EXPECT_EQ(src.m_SchemeIndex, -1);
    EXPECT_EQ(slot.m_Diffuse[1], 0.25f);

    // 0.6108 * 255 is 155.75, so the fraction is dropped, not rounded.
    EXPECT_EQ(CMaterial().GetDiffuseColorRef(), RGB(155, 155, 155));
    CMaterial bright;
    bright.m_Diffuse[0] = 7.0f;
    bright.m_Diffuse[1] = -1.0f;
    // Values outside 0 to 1 are limited before the conversion: 7 gives 255 and -1 gives 0.
    EXPECT_EQ(bright.GetDiffuseColorRef(), RGB(255, 0, 155));
}

TEST(MaterialInventor, WritesTheExactText)
{
    CMaterial m;
    const TestFolder folder;
    std::string path = folder.File("vexo_default.mtl");
    ASSERT_EQ(m.WriteInventor(path.c_str()), 0);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "#Inventor V1.0 ascii\n\nMaterial {\n"
              "ambientColor\t 0.14049999 0.14049999 0.14049999 \n"
              "diffuseColor\t 0.61080003 0.61080003 0.61080003 \n"
              "specularColor\t 0.76760000 0.75680000 0.76499999 \n"
              "emissiveColor\t 0.00000000 0.00000000 0.00000000 \n"
              "shininess\t 0.89729599 \n"
              "transparency\t 0.00000000 \n"
              "}\n");
    std::remove(path.c_str());
}

TEST(MaterialInventor, ReadsKeywordsAndIgnoresTheRest)
{
    CMaterial m;
    m.ReadInventorText(
        "#Inventor V1.0 ascii\nMaterial {\n"
        "diffuseColor 0.5 0.25 0.125\n"
        "AmbientColor 0.9 0.9 0.9\n"       // wrong case
        "emissiveColor 0.3 0.3\n"          // too few tokens
        "shininess\t0.5\n"
        "transparency 0.25\n}\n");
    EXPECT_EQ(m.m_Diffuse[0], 0.5f);
    EXPECT_EQ(m.m_Diffuse[2], 0.125f);
    EXPECT_EQ(m.m_Ambient[0], 0.1405f);
    EXPECT_EQ(m.m_Emission[0], 0.0f);
    // The file holds a fraction of 25, so 0.5 becomes 12.5; writing divides by 25 again.
    EXPECT_EQ(m.m_Shininess, 12.5f);
    // Transparency 0.25 is kept as an opacity of 1 - 0.25 = 0.75 in the fourth value of the
    // colours.
    EXPECT_EQ(m.m_Ambient[3], 0.75f);
    EXPECT_EQ(m.m_Specular[3], 0.75f);
    EXPECT_TRUE(m.IsTransparent());
    EXPECT_NE(m.InventorText().Find("shininess\t 0.50000000 \n"), -1);
    m.ReadInventorText("transparency 0\n");
    EXPECT_FALSE(m.IsTransparent());

    // Bad numbers read as 0; a line longer than 179 characters is read in
    // parts, so a keyword beyond the first part is a line of its own.
    m.ReadInventorText("shininess nan\n");
    EXPECT_EQ(m.m_Shininess, 0.0f);
    // The spaces fill the first part exactly, so the keyword starts the second part and 0.2 * 25
    // gives 5.
    std::string longLine(179, ' ');
    longLine += "shininess 0.2\n";
    m.ReadInventorText(longLine.c_str());
    EXPECT_FLOAT_EQ(m.m_Shininess, 5.0f);
}

TEST(MaterialInventor, RoundTripAndMissingFile)
{
    CMaterial a;
    a.m_Ambient[0] = 0.12345678f;
    a.m_Specular[3] = 0.4f;
    // Written as 64 / 25 = 2.56, so the text is not limited to the range 0 to 1.
    a.m_Shininess = 64.0f;
    const TestFolder folder;
    std::string path = folder.File("vexo_round.mtl");
    ASSERT_EQ(a.WriteInventor(path.c_str()), 0);
    CMaterial b;
    ASSERT_EQ(b.ReadInventor(path.c_str()), 0);
    EXPECT_NEAR(b.m_Ambient[0], 0.12345678f, 1e-7);
    EXPECT_FLOAT_EQ(b.m_Shininess, 64.0f);
    // The file has one transparency, taken here from the specular opacity: 1 - 0.4 = 0.6. Reading
    // turns it back into 0.4 for the diffuse colour too, although that was 1 in the source.
    EXPECT_FLOAT_EQ(b.m_Diffuse[3], 0.4f);
    std::remove(path.c_str());

    MessageCapture cap;
    CMaterial c;
    EXPECT_EQ(c.ReadInventor("/nonexistent/x.mtl"), 1);
    ASSERT_EQ(cap.texts.size(), 1u);
    EXPECT_EQ(cap.texts[0], "Не найден файл материала\n /nonexistent/x.mtl!");
    EXPECT_EQ(c.WriteInventor("/nonexistent/dir/x.mtl"), 1);
    EXPECT_EQ(cap.texts.back(), "Problem to open file !");
}

TEST(MaterialText, OneLineForm)
{
    CMaterial m;
    // Each label is followed by its values. Unlike in the Inventor form, the number after a is the
    // opacity itself and shininess is taken without the factor 25.
    const char* line = "a 0.5 amb 0.1 0.2 0.3 dif 0.4 0.5 0.6 em 0.7 0.8 0.9 sh 30 sp 0.11 0.12 0.13";
    ASSERT_EQ(m.FromText(line), 0);
    EXPECT_EQ(m.m_Specular[3], 0.5f);
    EXPECT_EQ(m.m_Ambient[2], 0.3f);
    EXPECT_EQ(m.m_Diffuse[0], 0.4f);
    EXPECT_EQ(m.m_Emission[1], 0.8f);
    EXPECT_EQ(m.m_Shininess, 30.0f);
    EXPECT_EQ(m.m_Specular[2], 0.13f);
    // The opacity goes to the specular colour; the ambient one keeps its 1.
    EXPECT_EQ(m.m_Ambient[3], 1.0f);

    MessageCapture cap;
    CMaterial n;
    EXPECT_EQ(n.FromText("too few tokens"), 1);
    ASSERT_EQ(cap.texts.size(), 1u);
    EXPECT_EQ(cap.texts[0], "Мало лексемм");
    // A line with too few words is refused before any field changes, so the default shininess is
    // still there.
    EXPECT_EQ(n.m_Shininess, 22.4324f);
}

TEST(MaterialReport, SourceListingLines)
{
    CMaterial m;
    m.m_Name = "Дуб";
    m.m_ID = 4;
    m.m_PartID.m_Level[0] = 1;
    m.m_PartID.m_Level[1] = 2;
    m.m_Texture.SetFileName("oak.jpg", 1);
    CMemFile file;
    m.DumpAsSource(&file);
    // A null file is accepted and adds nothing, as the exact comparison below shows.
    m.DumpAsSource(nullptr);
    std::string text(file.Data().begin(), file.Data().end());
    EXPECT_EQ(text,
              "Material Name= Дуб, Part= 12, m_ID=4\r\n"
              "Texture= oak.jpg ;\r\n"
              "float Specular[4]={0.7676f, 0.7568f, 0.7650f, 1.0000f};\r\n"
              "float Ambient[4]={0.1405f, 0.1405f, 0.1405f, 1.0000f};\r\n"
              "float Diffuse[4]={0.6108f, 0.6108f, 0.6108f, 1.0000f};\r\n"
              "float Emission[4]={0.0000f, 0.0000f, 0.0000f, 1.0000f};\r\n"
              "float Shininess= 22.4324f ;\r\n");
}

// Numbers a float cannot hold would turn into infinities in the material's
// look (and the grade's price); each reader takes them as 0 like any other
// number it cannot use, and keeps those a float can hold.
TEST(MaterialText, NumbersBeyondTheFloatRangeReadAsZero)
{
    // The limit, about 3.4e38, applies to the converted value. Shininess 1.3e37 gives 3.25e38 and
    // is kept, while 1e38 gives 2.5e39 and becomes 0. A transparency of -3.3e38 gives the opacity
    // 3.3e38, but one that does not fit makes the opacity 0, not the 1 that a transparency of 0
    // would give.
    struct Case {
        const char* text;
        float diffuse0, shininess, alpha;
    } cases[] = {
        {"diffuseColor 1e300 0 0\nshininess 1e38\ntransparency -1e308\n", 0.0f, 0.0f, 0.0f},
        {"diffuseColor -3.3e38 0 0\nshininess 1.3e37\ntransparency 0.5\n", -3.3e38f, 3.25e38f, 0.5f},
        {"diffuseColor 3.41e38 0 0\nshininess -1.4e37\ntransparency 3.5e38\n", 0.0f, 0.0f, 0.0f},
        {"diffuseColor 0.25 0 0\nshininess 0.5\ntransparency -3.3e38\n", 0.25f, 12.5f, 3.3e38f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        CMaterial m;
        m.ReadInventorText(k.text);
        EXPECT_EQ(m.m_Diffuse[0], k.diffuse0);
        EXPECT_FLOAT_EQ(m.m_Shininess, k.shininess);
        EXPECT_FLOAT_EQ(m.m_Specular[3], k.alpha);
        EXPECT_FLOAT_EQ(m.m_Ambient[3], k.alpha);
    }

    CMaterial line;
    // The numbers that do not fit become 0 one by one. Their neighbours, such as 0.2 in the same
    // colour, are still read, and 3e38 is kept because it fits.
    ASSERT_EQ(line.FromText("a 1e39 amb 1e300 0.2 0.3 dif 0.4 0.5 0.6 em 0.7 0.8 0.9 sh -1e40 sp 0.11 0.12 3e38"), 0);
    EXPECT_EQ(line.m_Specular[3], 0.0f);
    EXPECT_EQ(line.m_Ambient[0], 0.0f);
    EXPECT_EQ(line.m_Ambient[1], 0.2f);
    EXPECT_EQ(line.m_Shininess, 0.0f);
    EXPECT_EQ(line.m_Specular[2], 3e38f);

    CMaterialSort grade;
    ASSERT_EQ(grade.ParseLine("Tube\\40x2\\7\\6000\\1e300"), 0);
    EXPECT_EQ(grade.m_Price, 0.0f);
    // The same object is parsed again, so the new price has to replace the 0 left by the line
    // before.
    ASSERT_EQ(grade.ParseLine("Tube\\40x2\\7\\6000\\-2.5e38"), 0);
    EXPECT_EQ(grade.m_Price, -2.5e38f);
}
