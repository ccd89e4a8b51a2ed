// The opening builders' shared helpers: where a generated figure goes, and
// the one document material per preset name.
#include "wall_fixture.h"

#include "architecture/opening_build.h"
#include "materials/material.h"

#include <gtest/gtest.h>

namespace {

using wall_fixture::WallDocTest;

class OpeningBuildTest : public WallDocTest {};

// Where the owner lies decides the list the figure joins and how it is named.
TEST_F(OpeningBuildTest, FigureGoesWhereItsOwnerLies)
{
    struct Case {
        const char* what;
        int owner;  // 0 none, 1 an owner in the storey, 2 an owner in the document's own list
        bool inFloor;
        const char* nameSuffix;  // appended by the storey: " ID=" and the id
    };
    const Case cases[] = {
        {"owner in a storey", 1, true, " ID="},
        {"owner in no part", 2, false, ""},
        {"no owner", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSolid* owner = nullptr;
        if (c.owner == 1) {
            owner = new CSolid;
            ASSERT_EQ(floor->AddFigure(owner, 1), 0);
            owner->m_pDoc = &doc;
        } else if (c.owner == 2) {
            owner = new CSolid;
            owner->m_Name = "owner";
            ASSERT_EQ(doc.AddFigure(owner, 0), 0);
        }
        const int floorBefore = floor->GetNumFigure(1);
        const int ownBefore = doc.GetNumFigure(1);
        auto* made = new CSolid;
        made->m_Name = "Leaf";
        ASSERT_EQ(AddFigureToOwnerPart(owner, made), 0);
        EXPECT_EQ(floor->GetNumFigure(1), floorBefore + (c.inFloor ? 1 : 0));
        EXPECT_EQ(doc.GetNumFigure(1), ownBefore + (c.inFloor ? 0 : 1));
        EXPECT_EQ(made->m_pDoc, &doc);
        if (c.inFloor) {
            EXPECT_TRUE(made->m_PartID == floor->m_PartID);
            EXPECT_STREQ(made->m_Name.GetString(), FormatString("Leaf ID=%d", int(made->m_ID)).GetString());
            EXPECT_EQ(doc.GetFigure(floor->m_PartID, made->m_ID), made);
        } else {
            EXPECT_STREQ(made->m_Name.GetString(), "Leaf");
            EXPECT_EQ(doc.GetFigure(CPartID(), made->m_ID), made);
        }
    }
}

TEST_F(OpeningBuildTest, NullFigureIsRefusedWithItsMessage)
{
    auto* owner = new CSolid;
    ASSERT_EQ(floor->AddFigure(owner, 1), 0);
    const int floorBefore = floor->GetNumFigure(1);
    EXPECT_EQ(AddFigureToOwnerPart(owner, nullptr), 1);
    EXPECT_TRUE(sink.Saw("fig==NULL"));
    EXPECT_EQ(floor->GetNumFigure(1), floorBefore);
}

CMaterial Preset(const char* name, float red)
{
    const float ambient[4] = {red, 0.1f, 0.1f, 1.0f};
    const float diffuse[4] = {red, 0.4f, 0.6f, 0.15f};
    const float black[4] = {0, 0, 0, 1};
    const float specular[4] = {0.44f, 0.49f, 0.74f, 0.15f};
    CMaterial m(ambient, diffuse, black, 4.21f, specular);
    m.m_Name = name;
    m.m_ID = 77;  // a class-wide preset's own number, never the document's
    return m;
}

// Applications in order on one document: the name decides whether a material
// is added; a name already held keeps the document's material and its look.
TEST_F(OpeningBuildTest, OneDocumentMaterialPerPresetName)
{
    const float userRed = 0.9f;
    {
        const float a[4] = {userRed, 0, 0, 1}, black[4] = {0, 0, 0, 1};
        doc.AddMaterialIfNew("Steel", new CMaterial(a, a, black, 2.0f, black));
    }
    struct Step {
        const char* preset;
        float presetRed;
        int materialsAfter;     // the document's own materials after the step
        float redOfApplied;     // the applied material's ambient red
    };
    const int base = doc.GetNumMaterial(1);
    const Step steps[] = {
        {"Glass", 0.06f, base + 1, 0.06f},  // new: a copy of the preset
        {"Glass", 0.50f, base + 1, 0.06f},  // second window: found by name, nothing added
        {"Steel", 0.20f, base + 1, userRed},  // the document's own "Steel" stays as it is
        {"", 0.30f, base + 2, 0.30f},  // an empty name is a name like any other
        {"", 0.70f, base + 2, 0.30f},
    };
    CMaterial* glass = nullptr;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.preset);
        auto* figure = new CSolid;
        ASSERT_EQ(doc.AddFigure(figure, 0), 0);
        const CMaterial preset = Preset(s.preset, s.presetRed);
        CMaterial* applied = ApplyNamedMaterial(figure, &preset);
        ASSERT_NE(applied, nullptr);
        EXPECT_NE(applied, &preset);
        EXPECT_EQ(doc.GetNumMaterial(1), s.materialsAfter);
        EXPECT_EQ(doc.FindMaterial(s.preset, 1), applied);
        EXPECT_STREQ(applied->m_Name.GetString(), s.preset);
        EXPECT_FLOAT_EQ(applied->m_Ambient[0], s.redOfApplied);
        EXPECT_NE(applied->m_ID, 0u);
        // The figure now refers to the document's material.
        EXPECT_EQ(figure->m_CellFace.m_MaterialID, applied->m_ID);
        if (std::string(s.preset) == "Glass") {
            if (!glass) glass = applied;
            EXPECT_EQ(applied, glass);
            EXPECT_TRUE(applied->IsTransparent());
        }
    }
}

TEST_F(OpeningBuildTest, MaterialNeedsFigureAndPreset)
{
    const CMaterial preset = Preset("Glass", 0.1f);
    auto* figure = new CSolid;
    ASSERT_EQ(doc.AddFigure(figure, 0), 0);
    const int before = doc.GetNumMaterial(1);
    EXPECT_EQ(ApplyNamedMaterial(nullptr, &preset), nullptr);
    EXPECT_EQ(ApplyNamedMaterial(figure, nullptr), nullptr);
    EXPECT_EQ(doc.GetNumMaterial(1), before);
}

} // namespace
