// The drawer builder: each board of a 600/200/500/16 drawer against its
// hand-computed extent, the front, the handle's offset, the sliding
// group, and a refused handle that leaves the plain group behind; the
// cabinet with drawers stacked on its bottom board.
#include "fabric_fixture.h"

#include "document/group.h"
#include "furniture/assembled.h"
#include "furniture/facade.h"
#include "furniture/tumba.h"
#include "history/parametr.h"

#include <map>
#include <string>
#include <vector>

using fabric_fixture::Box;
using fabric_fixture::FabricTest;

namespace {

struct Extent {
    double x0, y0, z0, x1, y1, z1;
};

void ExpectExtent(CFigure* f, const Extent& e, const std::string& what)
{
    ASSERT_NE(f, nullptr) << what;
    const CBoundBox b = Box(f);
    const double got[6] = {b.XMin, b.YMin, b.ZMin, b.XMax, b.YMax, b.ZMax};
    const double want[6] = {e.x0, e.y0, e.z0, e.x1, e.y1, e.z1};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 0.01) << what << " bound " << i;
}

class DrawerTest : public FabricTest {
protected:
    CGroupDynamic* Make(int handle)
    {
        fabric.CreateDefaultMaterials();
        return fabric.CreateDrawer(doc.AddParamValue("W", 600), doc.AddParamValue("H", 200),
                                   doc.AddParamValue("D", 500), doc.AddParamValue("T", 16), 0, handle, 0);
    }
};

}  // namespace

TEST_F(DrawerTest, BoardsFrontAndHandleStandAtTheirHandComputedPlaces)
{
    CGroupDynamic* drawer = Make(1);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(std::string(drawer->m_Name.GetString()), "Box");
    ASSERT_EQ(drawer->GetNumElements(), 6);
    // Bottom (W - 2T - 60) x (D - 2T) from x = 30; sides H - 40 high just
    // outside its ends; the back W - 60 wide from 30 - T, behind at D - T;
    // the front 600 x 200 x 18 stood up, 18 to the left, 20 below; the bar
    // handle (-75..75, -26..4, -10..0 as made) moved by (270, -16, 80).
    struct Member {
        const char* name;  // "" for the unnamed bottom and handle
        Extent at;
    };
    const Member members[] = {
        {"", {30, 0, 0, 538, 468, 16}},
        {"Боковина", {14, 0, 0, 30, 468, 160}},
        {"Боковина 2", {538, 0, 0, 554, 468, 160}},
        {"Зад", {14, 468, 0, 554, 484, 160}},
        {"", {-18, -18, -20, 582, 0, 180}},
        {"Furniture 2", {195, -42, 70, 345, -12, 80}},
    };
    for (int i = 0; i < 6; ++i) {
        CFigure* f = drawer->GetElement(i);
        ASSERT_NE(f, nullptr) << i;
        if (*members[i].name) {
            EXPECT_EQ(std::string(f->m_Name.GetString()), members[i].name) << i;
        }
        ExpectExtent(f, members[i].at, std::string("member ") + std::to_string(i));
        EXPECT_TRUE(f->m_Flags & FIG_GROUPED) << i;
    }
    // The front is a facade of the kind asked for: a plain 18 board.
    auto* front = dynamic_cast<CFacadeFurniture*>(drawer->GetElement(4));
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->GetKind(), 0);
    ASSERT_EQ(front->GetNumElements(), 1);
    EXPECT_EQ(std::string(front->GetElement(0)->m_Name.GetString()), "Фасад");
    // It slides along side 2's top edge, driven by the handle, reversed.
    EXPECT_EQ(drawer->m_MotionKind, 1u);
    EXPECT_EQ(drawer->m_Reversed, 1u);
    EXPECT_EQ(drawer->GetDrivenFigure(), drawer->GetElement(5));
    EXPECT_EQ(drawer->m_Axis.ID, drawer->GetElement(2)->m_ID);
    EXPECT_GT(drawer->m_Length, 0.0);
    // The plain group is gone: the dynamic group and the front are the
    // only groups.
    EXPECT_EQ(doc.CountGroups(), 2);
}

TEST_F(DrawerTest, TheFrontIsListedByTheFacadeManagerAndBecomesAScreenInPlace)
{
    CGroupDynamic* drawer = Make(1);
    ASSERT_NE(drawer, nullptr);
    auto* front = dynamic_cast<CFacadeFurniture*>(drawer->GetElement(4));
    ASSERT_NE(front, nullptr);
    CFacadeManager* manager = GetFacadeManager();
    std::vector<CFacadeFurniture*> listed = manager->Facades();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], front);
    // 600 x 200 = 0.12 square metres.
    EXPECT_NEAR(manager->GetTotalArea(), 120000.0, 1e-6);

    // A screen: two stiles of 80 the full height, two rails of 80 between
    // them and the panel in the opening; the front keeps its place, 18 to
    // the left and 20 below the box.
    manager->SetKindAll(6);
    EXPECT_EQ(manager->RebuildAll(), 0);
    EXPECT_EQ(front->GetKind(), 6);
    EXPECT_EQ(front->GetNumElements(), 5);
    const CBoundBox b = Box(front);
    EXPECT_NEAR(b.XMin, -18, 0.01);
    EXPECT_NEAR(b.XMax, 582, 0.01);
    EXPECT_NEAR(b.ZMin, -20, 0.01);
    EXPECT_NEAR(b.ZMax, 180, 0.01);
    EXPECT_NEAR(b.YMax, 0, 0.01);
    for (int i = 0; i < front->GetNumElements(); ++i) EXPECT_TRUE(front->GetElement(i)->m_Flags & FIG_GROUPED) << i;
    // Rebuilt again, it is still one front of five parts.
    EXPECT_EQ(manager->RebuildAll(), 0);
    EXPECT_EQ(front->GetNumElements(), 5);
    EXPECT_EQ(manager->Facades().size(), 1u);
}

TEST_F(DrawerTest, ARefusedHandleOrFrontLeavesThePlainGroupWithWhatWasMade)
{
    struct Case {
        const char* what;
        int facade, handle;
        int members;  // of the plain group left behind
        int groups;   // made: the plain group, and the front when it was made
    };
    const Case cases[] = {
        {"handle kind 5", 0, 5, 5, 2},
        {"a facade kind past the list", 15, 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fabric.CreateDefaultMaterials();
        const int groups = doc.CountGroups();
        EXPECT_EQ(fabric.CreateDrawer(doc.AddParamValue(600), doc.AddParamValue(200), doc.AddParamValue(500),
                                      doc.AddParamValue(16), c.facade, c.handle, 0),
                  nullptr);
        ASSERT_EQ(doc.CountGroups(), groups + c.groups);
        // The newest "Drawer-<id>" group.
        CGroup* plain = nullptr;
        for (int i = 0; i < doc.GetNumFigure(1); ++i)
            if (auto* g = dynamic_cast<CGroup*>(doc.Get_Figure_by_index(i));
                g && std::string(g->m_Name.GetString()) == "Drawer-" + std::to_string(g->m_ID))
                plain = g;
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->GetNumElements(), c.members);
    }
}

TEST_F(FabricTest, ACabinetWithDrawersStacksThemFromTheBottomBoardUp)
{
    struct Case {
        const char* what;
        int legs;
        double lift;  // of the whole cabinet
        int members;  // carcass boards (no shelves), drawers, legs
    };
    const Case cases[] = {
        {"on legs", 1, 100, 5 + 3 + 4},
        {"without legs", 0, 0, 5 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTumba tumba;
        tumba.m_MakeLegs = c.legs;
        for (double h : {200.0, 200.0, 300.0}) {
            DRAWER_ITEM item;
            item.m_Height = h;
            tumba.m_Drawers.push_back(item);
        }
        CAssembled* carcass = tumba.Generate(&doc);
        ASSERT_NE(carcass, nullptr);
        ASSERT_EQ(carcass->GetNumElements(), c.members);
        // The carcass 600 x 800 x 500 of 18 boards: bottom 564 wide.
        const CBoundBox bottom = Box(carcass->GetElement(0));
        EXPECT_NEAR(bottom.XMax - bottom.XMin, 564, 0.01);
        EXPECT_NEAR(bottom.ZMin, c.lift, 0.01);
        // Drawers of 200, 200 and 300 at T, T + 201 and T + 402: each
        // drawer's own bottom board there, its box 500 - 2 x 18 deep.
        const double at[3] = {18, 18 + 201, 18 + 402};
        for (int k = 0; k < 3; ++k) {
            auto* drawer = dynamic_cast<CGroupDynamic*>(carcass->GetElement(5 + k));
            ASSERT_NE(drawer, nullptr) << k;
            const CBoundBox b = Box(drawer->GetElement(0));
            EXPECT_NEAR(b.ZMin, c.lift + at[k], 0.01) << k;
            EXPECT_NEAR(b.YMax - b.YMin, 464, 0.01) << k;
        }
        if (c.legs) {
            const CBoundBox leg = Box(carcass->GetElement(8));
            EXPECT_EQ(std::string(carcass->GetElement(8)->m_Name.GetString()), "Leg");
            EXPECT_NEAR(leg.ZMin, 0, 0.01);
            EXPECT_NEAR(leg.ZMax, 100, 0.01);
        }
    }
}
