// The desk: each board of the default desk against its hand-computed
// extent, and the same boards after the width parameter changes (the
// sides ride with the top's ends, the back takes its new expression).
#include "fabric_fixture.h"

#include "furniture/assembled.h"
#include "furniture/desk.h"
#include "history/parametr.h"
#include "sketch/dimens.h"

#include <string>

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

}  // namespace

TEST_F(FabricTest, DeskBoardsStandAtTheirPlacesAndFollowTheWidth)
{
    CDesk desk;
    bool accepted = false;
    CAssembled* group = desk.Generate(&doc, &accepted);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(accepted);
    ASSERT_EQ(group->GetNumElements(), 4);
    EXPECT_EQ(group->GetItemCount(), 3);
    ASSERT_NE(group->GetMemberDimension(0), nullptr);
    EXPECT_EQ(group->GetMemberDimension(0)->m_ParamId, desk.m_ParamWidth->m_Id);
    EXPECT_EQ(std::string(desk.m_ParamWidth->GetName().GetString()), "Width");
    EXPECT_DOUBLE_EQ(desk.m_ParamThick->m_Value, 18.0);

    // The top 1100 x 500 x 18 at 700; 18-thick sides 700 high set 50 in
    // from the ends; the back 1100 - 2*18 - 100 = 964 wide and 500 high
    // hanging from the top between the sides, 5 in from their back edges.
    // At 1300 the second side and the back's far end move by 200.
    struct Board {
        const char* name;
        Extent at1100;
        Extent at1300;
    };
    const Board boards[] = {
        {"Верх", {0, 0, 700, 1100, 500, 718}, {0, 0, 700, 1300, 500, 718}},
        {"Боковина", {50, 0, 0, 68, 500, 700}, {50, 0, 0, 68, 500, 700}},
        {"Боковина 2", {1032, 0, 0, 1050, 500, 700}, {1232, 0, 0, 1250, 500, 700}},
        {"Задняя стенка", {68, 477, 200, 1032, 495, 700}, {68, 477, 200, 1232, 495, 700}},
    };
    for (int i = 0; i < 4; ++i) {
        CFigure* f = group->GetElement(i);
        ASSERT_NE(f, nullptr) << i;
        EXPECT_EQ(std::string(f->m_Name.GetString()), boards[i].name) << i;
        ExpectExtent(f, boards[i].at1100, std::string("1100: ") + boards[i].name);
    }

    CParametr* W = desk.m_ParamWidth;
    W->SetExpression("1300", doc.GetParamOwner(W));
    W->m_Changed = 1;
    ASSERT_EQ(doc.GetParamOwner(W)->Recalculate(), 0);
    ASSERT_EQ(doc.UpdateByParams(), 0);
    for (int i = 0; i < 4; ++i)
        ExpectExtent(group->GetElement(i), boards[i].at1300, std::string("1300: ") + boards[i].name);
}

// Typed names become the parameters' names; a name already in the table
// takes the new value.
TEST_F(FabricTest, DeskParametersTakeTheTypedNames)
{
    doc.AddParamValue("Wd", 900);
    CDesk desk;
    desk.m_WidthName = "Wd";
    desk.m_WidthValue = "1200";
    desk.m_DepthName = "Dp";
    ASSERT_NE(desk.Generate(&doc), nullptr);
    EXPECT_EQ(desk.m_ParamWidth, doc.GetParamByName(CPartID(), "Wd"));
    EXPECT_DOUBLE_EQ(desk.m_ParamWidth->m_Value, 1200.0);
    ASSERT_NE(doc.GetParamByName(CPartID(), "Dp"), nullptr);
    EXPECT_DOUBLE_EQ(doc.GetParamByName(CPartID(), "Dp")->m_Value, 500.0);
}
