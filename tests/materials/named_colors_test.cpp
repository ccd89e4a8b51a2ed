// The colour/material dialog's named colours: the standard web colour set,
// and the material made from an entry.
#include "materials/material.h"
#include "materials/named_colors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

// Walks the whole table once for order and range, then looks up chosen names through
// FindNamedColor, both ones that must be found and ones that must be missing.
TEST(NamedColors, TableIsTheStandardSetInAlphabeticalOrder)
{
    const NamedColor* t = GetNamedColors();
    EXPECT_STREQ(t[0].Name, "aliceblue");
    EXPECT_STREQ(t[kNamedColorCount - 1].Name, "yellowgreen");
    std::set<std::string> names;
    for (int i = 0; i < kNamedColorCount; ++i) {
        names.insert(t[i].Name);
        // Rgb is packed as 0xRRGGBB, so the top byte has to stay clear.
        EXPECT_LE(t[i].Rgb, 0xFFFFFFu) << t[i].Name;
        if (i > 0) {
            // Strictly less, in strcmp's byte order, so an equal neighbour fails as well as a
            // misplaced one.
            EXPECT_LT(std::strcmp(t[i - 1].Name, t[i].Name), 0) << t[i].Name;
        }
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kNamedColorCount));
    // Spellings and pairs the table keeps; values from the colour standard.
    const std::pair<const char*, DWORD> known[] = {
        {"lightgrey", 0xD3D3D3}, {"darkgray", 0xA9A9A9}, {"dimgray", 0x696969}, {"gray", 0x808080},
        {"slategray", 0x708090}, {"aqua", 0x00FFFF},     {"cyan", 0x00FFFF},    {"fuchsia", 0xFF00FF},
        {"magenta", 0xFF00FF},   {"green", 0x008000},    {"lime", 0x00FF00},    {"tomato", 0xFF6347},
        {"rebeccapurple", 0},    {"grey", 0},            {"lightgray", 0},
    };
    // An rgb of 0 marks a name the table must not hold, so black itself can't be checked through
    // this list.
    for (auto [name, rgb] : known) {
        const NamedColor* c = FindNamedColor(name);
        if (rgb == 0) {
            EXPECT_EQ(c, nullptr) << name;
        } else {
            // Stops the test on a missing name, since the next line dereferences the result.
            ASSERT_NE(c, nullptr) << name;
            EXPECT_EQ(c->Rgb, rgb) << name;
        }
    }
    EXPECT_EQ(FindNamedColor(nullptr), nullptr);
}

TEST(NamedColors, MaterialTakesNameDiffuseAndFixedGreysOnly)
{
    CMaterial m;
    // Values set beforehand so that the checks at the end can tell an untouched field from an
    // overwritten one.
    m.m_Diffuse[3] = m.m_Ambient[3] = m.m_Specular[3] = 0.5f;
    m.m_Emission[0] = 0.25f;
    m.m_Shininess = 7.0f;
    ApplyNamedColor(m, *FindNamedColor("tomato"));
    EXPECT_EQ(m.m_Name, "tomato");
    EXPECT_NEAR(m.m_Diffuse[0], 1.0, 1e-6);
    // Tomato is 0xFF6347: green 0x63 is 99, and 99 / 255 = 0.3882353; blue 0x47 is 71, giving
    // 0.2784314.
    EXPECT_NEAR(m.m_Diffuse[1], 0.3882353, 1e-6);
    EXPECT_NEAR(m.m_Diffuse[2], 0.2784314, 1e-6);
    for (int i = 0; i < 3; ++i) {
        // The greys equal 30 / 255 and 40 / 255 in all three channels, whatever the entry's
        // colour.
        EXPECT_NEAR(m.m_Ambient[i], 0.11764706, 1e-6);
        EXPECT_NEAR(m.m_Specular[i], 0.15686275, 1e-6);
    }
    // Exact comparison works here because 0.5, 0.25 and 7 have exact float values and must come
    // through unchanged.
    EXPECT_EQ(m.m_Diffuse[3], 0.5f);
    EXPECT_EQ(m.m_Ambient[3], 0.5f);
    EXPECT_EQ(m.m_Specular[3], 0.5f);
    EXPECT_EQ(m.m_Emission[0], 0.25f);
    EXPECT_EQ(m.m_Shininess, 7.0f);
}
