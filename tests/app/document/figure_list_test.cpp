// The figure list of the layer edit box: the visible and lock switches in
// front of each name, clicked in the running program without a display.
#include "view3d_window/app_view_fixture.h"

#include "app/document/FigureListBox.h"
#include "app/document/LayersBox.h"
#include "curves/figures/linefig.h"
#include "document/layer.h"
#include "support/dialog_templates.h"

#include <gtest/gtest.h>

using FigureList = AppViewTest;

// Row i's switches: the visibility one at x 10, the lock one at x 30.
TEST_F(FigureList, SwitchesHideShowAndLockTheFigures)
{
    CLineFig* a = AddLine({{0, 0, 0}, {10, 0, 0}});
    CLineFig* b = AddLine({{0, 10, 0}, {10, 10, 0}});
    CLayer* layer = doc->Get_Layer_by_ID(a->m_Layer);
    ASSERT_NE(layer, nullptr);
    CLayerEditBox edit(doc, layer);
    ASSERT_TRUE(edit.Create());
    ExpectMatchesTemplate(edit, nullptr, {1019, 1020});
    CFigureListBox& list = edit.m_List;
    int rowA = -1, rowB = -1;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetFigure(i) == a) rowA = i;
        if (list.GetFigure(i) == b) rowB = i;
    }
    ASSERT_GE(rowA, 0);
    ASSERT_GE(rowB, 0);
    auto at = [](int row, int x) { return CPoint(x, row * CFigureListBox::kItemHeight + 5); };

    list.OnLButtonDown(MK_LBUTTON, at(rowA, 10));
    EXPECT_TRUE(a->IsHidden());
    EXPECT_FALSE(b->IsHidden());
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{rowA});
    list.OnLButtonDown(MK_LBUTTON, at(rowA, 20));
    EXPECT_FALSE(a->IsHidden());

    list.OnLButtonDown(MK_LBUTTON, at(rowB, 30));
    EXPECT_TRUE(b->m_Flags & FIG_LOCKED);
    EXPECT_TRUE(b->IsUnselectable());
    list.OnLButtonDown(MK_LBUTTON, at(rowB, 40));
    EXPECT_FALSE(b->m_Flags & FIG_LOCKED);

    // Right of both switches a click only selects.
    list.OnLButtonDown(MK_LBUTTON, at(rowB, 41));
    EXPECT_FALSE(b->IsHidden());
    EXPECT_FALSE(b->m_Flags & FIG_LOCKED);
    EXPECT_EQ(list.GetSelItems(), std::vector<int>{rowB});

    // Unselectable through its layer: the lock switch clears a flag that
    // was not set, and the figure stays unselectable.
    layer->m_Selectable = 0;
    list.OnLButtonDown(MK_LBUTTON, at(rowA, 30));
    EXPECT_FALSE(a->m_Flags & FIG_LOCKED);
    EXPECT_TRUE(a->IsUnselectable());

    // The box's radio buttons act on the selected rows.
    list.OnLButtonDown(MK_LBUTTON, at(rowA, 100));
    list.OnLButtonDown(MK_LBUTTON | MK_CONTROL, at(rowB, 100));
    edit.ClickDlgButton(1025);
    EXPECT_TRUE(a->IsHidden());
    EXPECT_TRUE(b->IsHidden());
}
