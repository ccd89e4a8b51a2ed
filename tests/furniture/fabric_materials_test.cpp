// The factory's named materials: the two sets with their values, what a
// second offer keeps, the materials made on demand and the dressing of
// figures and faces.
#include "fabric_fixture.h"

#include "materials/material.h"
#include "solids/solid.h"

#include <string>

using fabric_fixture::FabricTest;

namespace {

// One expected material: the name is both the key it is looked up by and the label printed on a
// failure, and the fourth number of each colour is its opacity.
struct MaterialValues {
    const char* name;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float shininess;
    const char* texture;  // "" for none
};

// The values each set must give, typed in from the table of the sets.
const MaterialValues kFurniture[] = {
    {"Боковина", {0.0990f, 0.0566f, 0.0321f, 1}, {0.2510f, 0.2431f, 0.2157f, 1}, {0.5216f, 0.4644f, 0.4667f, 1}, 12, ""},
    {"Лицевая", {0.0990f, 0.0566f, 0.0321f, 1}, {0.2510f, 0.2431f, 0.2157f, 1}, {0.5216f, 0.4644f, 0.4667f, 1}, 12, ""},
    {"Профиль", {0.0990f, 0.0566f, 0.0321f, 1}, {0.2510f, 0.2431f, 0.2157f, 1}, {0.5216f, 0.4644f, 0.4667f, 1}, 12, ""},
    {"Glass", {0.0627f, 0.1361f, 0.1361f, 0.15f}, {0.4000f, 0.4431f, 0.6667f, 0.15f}, {0.4471f, 0.4980f, 0.7412f, 0.15f},
     4.21f, ""},
    {"ДВП", {0.1059f, 0.0824f, 0.0784f, 1}, {0.2824f, 0.2431f, 0.2314f, 1}, {0.4824f, 0.4644f, 0.4667f, 1}, 12, ""},
    {"Inside", {0.3216f, 0.2549f, 0.1961f, 1}, {0.7490f, 0.6000f, 0.4588f, 1}, {0.0784f, 0.0784f, 0.0471f, 1}, 12, ""},
    {"Steel", {0, 0, 0, 1}, {0, 0, 0, 1}, {0.7806f, 0.7740f, 0.7523f, 1}, 2.551f, ""},
};

// The Steel row is the same as the one in kFurniture, so the two sets meet on that name when both
// are offered to one document.
const MaterialValues kBuilding[] = {
    {"Wood", {0.2196f, 0.1333f, 0.0471f, 1}, {0, 0, 0, 1}, {0.2745f, 0.2196f, 0.1373f, 1}, 6, "\\wood\\Oak Red FC.jpg"},
    {"Steel", {0, 0, 0, 1}, {0, 0, 0, 1}, {0.7806f, 0.7740f, 0.7523f, 1}, 2.551f, ""},
    {"Brick", {0.1405f, 0.1405f, 0.1405f, 1}, {0.6108f, 0.6108f, 0.6108f, 1}, {0.7676f, 0.7568f, 0.7650f, 1}, 22.4324f,
     "\\surfaces\\BRKWEA_B_4.jpg"},
    {"Concrete", {0.1405f, 0.1405f, 0.1405f, 1}, {0.6108f, 0.6108f, 0.6108f, 1}, {0.7676f, 0.7568f, 0.7650f, 1},
     22.4324f, "\\surfaces\\Finishes.Painting.Paint.White.Flaking.jpg"},
};

// Colours and shininess are compared as floats within a few rounding steps, the texture name
// exactly.
void ExpectValues(CMaterial* m, const MaterialValues& v)
{
    // A missing material ends only this helper, so the caller's loop still goes on to the next
    // row.
    ASSERT_NE(m, nullptr) << v.name;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(m->m_Ambient[i], v.ambient[i]) << v.name << " ambient " << i;
        EXPECT_FLOAT_EQ(m->m_Diffuse[i], v.diffuse[i]) << v.name << " diffuse " << i;
        EXPECT_FLOAT_EQ(m->m_Specular[i], v.specular[i]) << v.name << " specular " << i;
    }
    EXPECT_FLOAT_EQ(m->m_Shininess, v.shininess) << v.name;
    EXPECT_EQ(std::string(m->m_Texture.GetFileName().GetString()), v.texture) << v.name;
}

}  // namespace

TEST_F(FabricTest, EachSetGivesItsTableOfValuesAndASecondOfferAddsNothing)
{
    // A pointer to the factory method lets one loop run both sets; the rows decay to a bare
    // pointer, so count has to follow the table's length by hand.
    struct Set {
        void (CFurnitureFabric::*make)();
        const MaterialValues* rows;
        int count;
    };
    const Set sets[] = {{&CFurnitureFabric::CreateDefaultMaterials, kFurniture, 7},
                        {&CFurnitureFabric::CreateBuildingMaterials, kBuilding, 4}};
    for (const Set& set : sets) {
        // Each set starts in an emptied document. Otherwise the Steel left by the first set would
        // be kept, and the building set would add 3 materials instead of 4.
        doc.DeleteContents();
        ASSERT_TRUE(doc.OnNewDocument());
        // Counting from here leaves out whatever a new document already holds. After two offers
        // the furniture set must have added 7, not 14.
        const int before = doc.GetNumMaterial(1);
        (fabric.*set.make)();
        (fabric.*set.make)();
        EXPECT_EQ(doc.GetNumMaterial(1) - before, set.count);
        for (int i = 0; i < set.count; ++i) ExpectValues(doc.FindMaterial(set.rows[i].name, 1), set.rows[i]);
    }
}

// The building set goes first so that its Steel is already there when the furniture set offers its
// own. The edited values differ from both tables, so an overwrite by a later offer would show.
TEST_F(FabricTest, AColourTheUserChangedAndTheFirstSteelStay)
{
    fabric.CreateBuildingMaterials();
    CMaterial* steel = doc.FindMaterial("Steel", 1);
    ASSERT_NE(steel, nullptr);
    steel->m_Shininess = 50;
    fabric.CreateDefaultMaterials();
    CMaterial* side = doc.FindMaterial("Боковина", 1);
    ASSERT_NE(side, nullptr);
    side->m_Diffuse[0] = 0.9f;
    side->m_Texture.SetFileName("mine.jpg", 1);
    fabric.CreateDefaultMaterials();
    // The same pointer proves that the material was kept, not replaced by an equal one.
    EXPECT_EQ(doc.FindMaterial("Steel", 1), steel);
    EXPECT_FLOAT_EQ(steel->m_Shininess, 50);
    EXPECT_FLOAT_EQ(doc.FindMaterial("Боковина", 1)->m_Diffuse[0], 0.9f);
    EXPECT_EQ(std::string(side->m_Texture.GetFileName().GetString()), "mine.jpg");
    // A lookup by name gives one material even if there were two, so duplicates are counted by
    // walking the whole list.
    int steels = 0;
    for (int i = 0; i < doc.GetNumMaterial(1); ++i)
        if (doc.GetMaterialByIndex(i, 0)->m_Name == "Steel") ++steels;
    EXPECT_EQ(steels, 1);
}

TEST_F(FabricTest, GlassAloneIsSeeThrough)
{
    fabric.CreateDefaultMaterials();
    for (const MaterialValues& row : kFurniture) {
        CMaterial* m = doc.FindMaterial(row.name, 1);
        ASSERT_NE(m, nullptr);
        const bool glass = std::string(row.name) == "Glass";
        EXPECT_EQ(m->IsTransparent(), glass) << row.name;
        if (glass) {
            const std::string text = m->InventorText().GetString();
            const size_t at = text.find("transparency");
            ASSERT_NE(at, std::string::npos) << text;
            // The word is 12 characters long, so the number is read from just after it; stod skips
            // the blanks before it and stops at the first character past it. Opacity 0.15 is
            // written as transparency 1 - 0.15 = 0.85.
            EXPECT_NEAR(std::stod(text.substr(at + 12)), 0.85, 1e-6) << text;
            EXPECT_FLOAT_EQ(m->m_Reflectivity, 0.1f);
        }
    }
}

// A true result means only that there was a solid to dress: Wood and Bronze also return true, yet
// no material of that name appears in the document. Only a null solid gives false.
TEST_F(FabricTest, OnlyRoofIsMadeWhenFirstApplied)
{
    struct Case {
        const char* name;
        bool made;
        const char* texture;
    };
    // The blank at the end of the Roof texture name is part of the expected value, since the names
    // are compared exactly.
    const Case cases[] = {{"Roof", true, "\\natura\\Roof Tiles.jpg "}, {"Wood", false, ""}, {"Bronze", false, ""}};
    for (const Case& c : cases) {
        CSolid* block = CFurnitureFabric::CreateBlock(100, 100, 100, nullptr, nullptr);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(CFurnitureFabric::ApplyMaterial(block, c.name)) << c.name;
        CMaterial* m = doc.FindMaterial(c.name, 1);
        EXPECT_EQ(m != nullptr, c.made) << c.name;
        if (m) {
            EXPECT_EQ(std::string(m->m_Texture.GetFileName().GetString()), c.texture);
            for (int i = 0; i < block->GetSurfaceCount(); ++i)
                EXPECT_EQ(block->GetSurface(i)->m_Face.m_MaterialID, m->m_ID) << c.name << " face " << i;
        }
        // The block belongs to the test, which has to delete it.
        delete block;
    }
    EXPECT_FALSE(CFurnitureFabric::ApplyMaterial(nullptr, "Roof"));
}

TEST_F(FabricTest, BronzeIsMadeOnceAndReturned)
{
    CMaterial* first = CFurnitureFabric::CreateBronzeMaterial();
    ASSERT_NE(first, nullptr);
    // The second call must find the first material by identity, so callers may ask for bronze
    // repeatedly without adding copies.
    EXPECT_EQ(CFurnitureFabric::CreateBronzeMaterial(), first);
    EXPECT_FLOAT_EQ(first->m_Diffuse[1], 0.1543f);
    EXPECT_FLOAT_EQ(first->m_Shininess, 4.0816f);
}

TEST_F(FabricTest, AFaceTakesAMaterialByItsIdAndUnknownOnesAreReported)
{
    fabric.CreateBuildingMaterials();
    CSolid* block = CFurnitureFabric::CreateBlock(200, 100, 50, nullptr, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(CFurnitureFabric::ApplyMaterialToFace(block, 0x10001, "Brick"));
    EXPECT_EQ(block->GetSurfaceById(0x10001)->m_Face.m_MaterialID, doc.FindMaterial("Brick", 1)->m_ID);
    // A neighbouring face must not take the material, which tells this call apart from
    // ApplyMaterial, where every face gets it.
    EXPECT_NE(block->GetSurfaceById(0x10000)->m_Face.m_MaterialID, doc.FindMaterial("Brick", 1)->m_ID);

    struct Case {
        DWORD face;
        const char* material;
        const char* message;
    };
    // Each case has one wrong argument: a known face with an unknown material, then a known
    // material with an unknown face.
    const Case cases[] = {{0x10001, "Marble", "Not Found Material\n Name=Marble"},
                          {0x10009, "Brick", "Surface by ID Not Foud!"}};
    for (const Case& c : cases) {
        // Cleared so that the message found below comes from this call and not from the case
        // before.
        sink.texts.clear();
        EXPECT_FALSE(CFurnitureFabric::ApplyMaterialToFace(block, c.face, c.material));
        EXPECT_TRUE(sink.Saw(c.message)) << c.message;
    }
    EXPECT_FALSE(CFurnitureFabric::ApplyMaterialToFace(nullptr, 0x10001, "Brick"));
    delete block;
}

TEST_F(FabricTest, NothingIsMadeWithoutADocument)
{
    // The factory reaches its document through the active one, so with none set each maker has to
    // give up; the block is refused although its sizes are valid.
    MakeActive(nullptr);
    fabric.CreateDefaultMaterials();
    EXPECT_EQ(CFurnitureFabric::CreateBronzeMaterial(), nullptr);
    EXPECT_EQ(CFurnitureFabric::CreateBlock(10, 10, 10, "Steel", nullptr), nullptr);
    MakeActive(&doc);
    // The document outlived the calls, so it can be asked directly whether anything slipped into
    // it.
    EXPECT_EQ(doc.FindMaterial("Боковина", 1), nullptr);
    EXPECT_EQ(doc.FindMaterial("Bronze", 1), nullptr);
}
