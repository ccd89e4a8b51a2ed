// The wire basket: its rows of rods against hand-computed counts and
// margins, the default basket's rods where they belong, its weld count,
// its report, and its record: the assembly's record under its own class
// name, byte for byte, from which a loaded basket finds its rods again.
#include "fabric_fixture.h"
#include "../record_fixtures/bytes.h"

#include "furniture/basket.h"
#include "materials/technology.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using fabric_fixture::Box;
using fabric_fixture::FabricTest;
using fixtures::Bytes;

namespace {

Bytes ReadSeed(const std::string& name)
{
    std::ifstream in(std::string(VEXO_SOURCE_DIR) + "/fuzz/furniture/assembled_load_corpus/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

BasketReport g_Reported;
int g_Reports = 0;
void Remember(const BasketReport& r)
{
    g_Reported = r;
    ++g_Reports;
}

class BasketTest : public FabricTest {
protected:
    void SetUp() override
    {
        FabricTest::SetUp();
        g_Reports = 0;
        SetBasketReportHook(&Remember);
    }
    void TearDown() override
    {
        SetBasketReportHook(nullptr);
        FabricTest::TearDown();
    }
    static std::vector<double> Centres(CBasket1* basket, const std::vector<CElementGroup>& list, int axis)
    {
        std::vector<double> out;
        for (const CElementGroup& e : list) {
            CFigure* f = basket->GetElementFigure(e);
            if (!f) continue;
            const CBoundBox b = Box(f);
            out.push_back(axis == 0 ? (b.XMin + b.XMax) / 2 : (b.ZMin + b.ZMax) / 2);
        }
        return out;
    }
};

}  // namespace

TEST(BasketRows, CountAndMarginOfEqualSteps)
{
    struct Case {
        double length, step;
        bool accepted;
        int count;
        double margin;
    };
    const Case cases[] = {
        // 500 / 25: 20 rods, the margin 12.5 is half a step and stays.
        {500, 25, true, 20, 12.5},
        // 250 / 100: three would leave 25, below 50, so two with 75.
        {250, 100, true, 2, 75},
        // 510 / 25: 21 would leave 5, so 20 with 17.5.
        {510, 25, true, 20, 17.5},
        {300, 100, true, 3, 50},
        {500, 0, false, 0, 0},
        {500, -25, false, 0, 0},
    };
    for (const Case& c : cases) {
        int count = -1;
        double margin = -1;
        EXPECT_EQ(BasketRow(c.length, c.step, count, margin), c.accepted) << c.length << " " << c.step;
        EXPECT_EQ(count, c.count) << c.length << " " << c.step;
        EXPECT_DOUBLE_EQ(margin, c.margin) << c.length << " " << c.step;
    }
}

TEST(BasketWelds, TwoPerPostAndLongRodSixMoreAndEachMeshRodOnEveryLongRodAndBothFrames)
{
    // The counts are given through figures of no document: a basket
    // outside one counts nothing, so only the formula's zero case shows.
    CBasket1 empty;
    EXPECT_EQ(empty.CountWelds(), 6);
}

TEST_F(BasketTest, DefaultBasketRodsAndWelds)
{
    CBasketBuilder builder;
    bool complete = false;
    CBasket1* basket = builder.Generate(&doc, &complete);
    ASSERT_NE(basket, nullptr);
    EXPECT_TRUE(complete);
    EXPECT_EQ(basket->CountMeshRods(), 20);
    EXPECT_EQ(basket->CountPosts(), 4);
    EXPECT_EQ(basket->CountLongRods(), 3);
    // 2 (4 + 3) + 6 + 20 (3 + 2).
    EXPECT_EQ(basket->CountWelds(), 120);

    const std::vector<double> z = Centres(basket, basket->m_MeshRods, 2);
    ASSERT_EQ(z.size(), 20u);
    for (size_t k = 0; k < z.size(); ++k) EXPECT_NEAR(z[k], 12.5 + 25.0 * k, 1e-6) << k;
    const std::vector<double> x = Centres(basket, basket->m_Posts, 0);
    ASSERT_EQ(x.size(), 4u);
    for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], k < 2 ? 75.0 : 175.0, 1e-6) << k;
    // The posts stand inside both side frames, touching them: (D1 + D2) / 2
    // in from each.
    const std::vector<double> pz = Centres(basket, basket->m_Posts, 2);
    EXPECT_NEAR(pz[0], 3.5, 1e-6);
    EXPECT_NEAR(pz[1], 496.5, 1e-6);

    // The assembly cost and count of the mesh and posts.
    EXPECT_FLOAT_EQ(basket->m_Technology->m_WorkCost, static_cast<float>(0.012 + 0.024 * 2 + 0.096 + 0.036 * 20));
    EXPECT_EQ(basket->m_Technology->m_Reserved2, 2 + 4 * 2 + 16 + 6 * 20);

    // The report: every member solid (two frames, 20 rods, 4 posts, 3
    // long rods, the sheet) and the weld count.
    ASSERT_EQ(basket->EditParams(), 0);
    ASSERT_EQ(g_Reports, 1);
    EXPECT_EQ(g_Reported.parts, 2 + 20 + 4 + 3 + 1);
    EXPECT_EQ(g_Reported.welds, 120);
    EXPECT_GT(g_Reported.materialCost, 0.0);
    EXPECT_GT(g_Reported.area, 0.0);
}

TEST_F(BasketTest, RefusedStepsStopTheBuild)
{
    struct Case {
        const char* stepZ;
        const char* stepX;
        const char* message;
        int meshRods;
    };
    for (const Case& c : {Case{"0", "100", "StepZ==0", 0}, Case{"25", "0", "StepX==0", 20}}) {
        sink.texts.clear();
        CBasketBuilder builder;
        builder.m_StepZ = c.stepZ;
        builder.m_StepX = c.stepX;
        bool complete = true;
        CBasket1* basket = builder.Generate(&doc, &complete);
        ASSERT_NE(basket, nullptr) << c.message;
        EXPECT_FALSE(complete) << c.message;
        EXPECT_TRUE(sink.Saw(c.message));
        EXPECT_EQ(basket->CountMeshRods(), c.meshRods) << c.message;
        EXPECT_EQ(basket->CountPosts(), 0) << c.message;
        // The side frames and the width's dimension were made first.
        EXPECT_NE(doc.GetParamByName(CPartID(), "L"), nullptr);
    }
}

// The basket's record is the assembly's record under its own class name:
// the seed is the empty assembly's seed with the name changed.
TEST_F(BasketTest, RecordMatchesItsSeedByteForByte)
{
    const Bytes seed = ReadSeed("basket_empty");
    const Bytes assembly = ReadSeed("empty");
    ASSERT_GT(seed.size(), 16u);
    const std::string head("\xff\xff\x01\x00\x08\x00" "CBasket1", 14);
    ASSERT_EQ(Bytes(seed.begin(), seed.begin() + 14), Bytes(head.begin(), head.end()));
    ASSERT_EQ(Bytes(seed.begin() + 14, seed.end()), Bytes(assembly.begin() + 16, assembly.end()));

    std::unique_ptr<CObject> loaded;
    fixtures::Load(seed, [&](CArchive& ar) { loaded.reset(ar.ReadObject(RUNTIME_CLASS(CAssembled))); });
    auto* basket = dynamic_cast<CBasket1*>(loaded.get());
    ASSERT_NE(basket, nullptr);
    EXPECT_TRUE(basket->m_MeshRods.empty());
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { ar.WriteObject(basket); }), seed);
}

// A saved and loaded basket finds its rods among its members again, so
// its weld count and report stay right.
TEST_F(BasketTest, ALoadedBasketRecountsItsRods)
{
    CBasketBuilder builder;
    ASSERT_NE(builder.Generate(&doc), nullptr);
    const Bytes bytes = doctest::StoreBytes(doc);

    CVexoDoc loaded;
    ASSERT_TRUE(loaded.OnNewDocument());
    doctest::LoadBytes(loaded, bytes);
    MakeActive(&loaded);
    CBasket1* basket = nullptr;
    for (int i = 0; i < loaded.GetNumFigure(0) && !basket; ++i)
        basket = dynamic_cast<CBasket1*>(loaded.Get_Figure_by_index(i));
    ASSERT_NE(basket, nullptr);
    EXPECT_EQ(basket->CountMeshRods(), 20);
    EXPECT_EQ(basket->CountPosts(), 4);
    EXPECT_EQ(basket->CountLongRods(), 3);
    EXPECT_EQ(basket->CountWelds(), 120);
    // The rods stand where they were saved.
    const std::vector<double> z = Centres(basket, basket->m_MeshRods, 2);
    ASSERT_EQ(z.size(), 20u);
    for (size_t k = 0; k < z.size(); ++k) EXPECT_NEAR(z[k], 12.5 + 25.0 * k, 1e-6) << k;
    const std::vector<double> x = Centres(basket, basket->m_Posts, 0);
    ASSERT_EQ(x.size(), 4u);
    for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], k < 2 ? 75.0 : 175.0, 1e-6) << k;
    g_Reports = 0;
    basket->EditParams();
    EXPECT_EQ(g_Reports, 1);
    EXPECT_EQ(g_Reported.welds, 120);
    EXPECT_EQ(g_Reported.parts, 30);
    MakeActive(&doc);
}
