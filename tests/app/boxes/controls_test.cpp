// The toggle button and the anchoring of a resizable dialog's controls,
// driven without a display through their mouse handlers and window sizes.
#include "app/boxes/Controls.h"
#include "app/boxes/ValueBoxes.h"
#include "platform/winapp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window's rectangle in its parent's client coordinates.
CRect InParent(CWnd& w)
{
    // GetWindowRect answers in screen coordinates. Only the top left corner is converted; the size
    // is the same in both systems and is added back.
    const CRect s = w.GetWindowRect();
    const CPoint tl = w.GetParent()->ScreenToClient(CPoint(s.left, s.top));
    return CRect(tl.x, tl.y, tl.x + s.Width(), tl.y + s.Height());
}

// Puts a toggle with three items in place of a button of a real dialog. The dialog has to exist
// before the toggle can take over its control, and the row height h is read once the items are in.
// The tests give vertical positions in multiples of h, so they don't depend on the actual pixel
// height.
class Toggle : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxEnsureToolkit();
        ASSERT_TRUE(dialog.Create());
        dialog.ShowWindow(SW_SHOW);
        PumpWaitingMessages();
        // Success is the toggle's own address; failure is a null pointer.
        ASSERT_EQ(toggle.CreateFromControl(&dialog, CReversDirBox::IDC_REVERSE, 0), &toggle);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(toggle.AddItem(0), 0);
        h = toggle.m_ItemHeight;
        ASSERT_GT(h, 0);
    }
    CReversDirBox dialog;
    CButtonToggle toggle;
    int h = 0;
};

}  // namespace

TEST_F(Toggle, StandsInForTheControlAndKeepsItsPlace)
{
    EXPECT_EQ(toggle.m_Text, "Развернуть направление");
    EXPECT_TRUE(dialog.HasControl(CReversDirBox::IDC_REVERSE));
    EXPECT_TRUE(toggle.IsWindowVisible());
    const CRect r = InParent(toggle);
    EXPECT_EQ(r.left, toggle.m_X);
    EXPECT_EQ(r.top, toggle.m_Y);
    EXPECT_EQ(r.Width(), toggle.m_Width);
    EXPECT_EQ(r.Height(), h);
    // The first image added is the choice.
    EXPECT_EQ(toggle.m_Current, 0);
    EXPECT_TRUE(toggle.m_Items[0]->m_Visible && toggle.m_Items[0]->m_Pressed);
    EXPECT_FALSE(toggle.m_Items[1]->m_Visible);

    // An id the dialog lacks and a null dialog are both refused.
    CButtonToggle missing;
    EXPECT_EQ(missing.CreateFromControl(&dialog, 4242, 0), nullptr);
    EXPECT_EQ(missing.CreateFromControl(nullptr, CReversDirBox::IDC_REVERSE, 0), nullptr);
}

TEST_F(Toggle, IndexesOutsideTheItemsAreRefused)
{
    // These calls return 0 for success and 1 for refusal. Rows are stacked from the top, so row 1
    // spans h to 2 * h, even while only the chosen item is visible.
    CRect r;
    EXPECT_EQ(toggle.GetItemRect(1, r), 0);
    EXPECT_EQ(r.top, h);
    EXPECT_EQ(r.bottom, 2 * h);
    EXPECT_EQ(r.Width(), toggle.m_Width);
    EXPECT_EQ(toggle.GetItemRect(3, r), 1);
    EXPECT_EQ(toggle.GetItemRect(-1, r), 1);
    // With three items the last index is 2, so 3 is just past the end. A refused reset must leave
    // the old choice standing.
    EXPECT_EQ(toggle.ResetItems(3), 1);
    EXPECT_EQ(toggle.m_Current, 0);
    EXPECT_EQ(toggle.ResetItems(2), 0);
    EXPECT_EQ(toggle.m_Current, 2);
    EXPECT_TRUE(toggle.m_Items[2]->m_Pressed);
    EXPECT_FALSE(toggle.m_Items[0]->m_Visible);
}

TEST_F(Toggle, UnfoldsUpwardsAroundTheChoiceAndTakesTheRowOfTheRelease)
{
    toggle.ResetItems(2);
    toggle.OnLButtonDown(MK_LBUTTON, CPoint(5, h / 2));
    // Image 2 stays under the cursor: the strip starts two rows higher.
    CRect r = InParent(toggle);
    // m_Y keeps the folded position while the window moves. Row 2 begins 2 * h below the new top,
    // which is exactly m_Y, and the release can put the window back there.
    EXPECT_EQ(r.top, toggle.m_Y - 2 * h);
    EXPECT_EQ(r.Height(), 3 * h);
    EXPECT_EQ(toggle.m_Expanded, 1);
    for (auto& item : toggle.m_Items) EXPECT_TRUE(item->m_Visible);

    // Outside the rows the choice stays; the release there keeps it.
    toggle.OnMouseMove(MK_LBUTTON, CPoint(5, 3 * h + 4));
    EXPECT_EQ(toggle.m_Current, 2);
    EXPECT_TRUE(toggle.m_Items[2]->m_Pressed);
    // The move went below the last row; this release is above the first, so both ends are covered.
    toggle.OnLButtonUp(0, CPoint(5, -4));
    EXPECT_EQ(toggle.m_Current, 2);
    EXPECT_EQ(toggle.m_Expanded, 0);
    r = InParent(toggle);
    EXPECT_EQ(r.top, toggle.m_Y);
    EXPECT_EQ(r.Height(), h);
    EXPECT_FALSE(toggle.m_Items[0]->m_Visible);

    // Over row 0, released over row 1: row 1 is chosen.
    toggle.OnLButtonDown(MK_LBUTTON, CPoint(5, h / 2));
    // The same point as in the press now means another row. Mouse points are relative to the
    // toggle, whose top moved up by two rows, so h / 2 lies in row 0.
    toggle.OnMouseMove(MK_LBUTTON, CPoint(5, h / 2));
    EXPECT_EQ(toggle.m_Current, 0);
    EXPECT_TRUE(toggle.m_Items[0]->m_Pressed);
    EXPECT_FALSE(toggle.m_Items[2]->m_Pressed);
    // No move comes before this release, so the row must be worked out from the release point
    // itself: 1.5 * h falls in row 1.
    toggle.OnLButtonUp(0, CPoint(5, h + h / 2));
    EXPECT_EQ(toggle.m_Current, 1);
    EXPECT_TRUE(toggle.m_Items[1]->m_Visible && toggle.m_Items[1]->m_Pressed);
}

TEST(CtrlResize, ControlsFollowTheirAnchoredEdges)
{
    AfxEnsureToolkit();
    CWnd parent;
    ASSERT_TRUE(parent.CreateChild(nullptr, 0, CRect(0, 0, 400, 300)));
    // The flags are a sum of anchored edges: 1 top, 2 left, 4 right, 8 bottom. Two opposite edges
    // stretch the control, while right or bottom alone shifts it. For example 5 is top and right:
    // x goes from 300..380 to 400..480 and y stays.
    struct Case {
        UINT id;
        int flags;
        CRect start, after;
    };
    // The parent grows by 100 x 60.
    const Case cases[] = {
        {11, 15, CRect(10, 10, 110, 60), CRect(10, 10, 210, 120)},     // stretches both ways
        {12, 5, CRect(300, 10, 380, 40), CRect(400, 10, 480, 40)},     // keeps its size, follows the right
        {13, 6, CRect(10, 250, 390, 280), CRect(10, 250, 490, 280)},   // stretches sideways, stays put below
        {14, 8, CRect(20, 200, 60, 220), CRect(20, 260, 60, 280)},     // moves with the bottom
        {15, 9, CRect(200, 100, 240, 140), CRect(200, 100, 240, 200)}, // stretches down
        {16, 0, CRect(150, 150, 170, 170), CRect(150, 150, 170, 170)}, // stays
    };
    // Held by pointer so that each window keeps its address when the vector grows.
    std::vector<std::unique_ptr<CWnd>> children;
    CCtrlResize resize;
    EXPECT_EQ(resize.AddControl(11, 15, CRect()), 1);  // no parent yet
    EXPECT_EQ(resize.Init(), 1);
    resize.SetParent(&parent);
    for (const Case& c : cases) {
        children.push_back(std::make_unique<CWnd>());
        ASSERT_TRUE(children.back()->CreateChild(&parent, c.id, c.start));
        EXPECT_EQ(resize.AddControl(static_cast<int>(c.id), c.flags, CRect()), 0);
    }
    // No child has id 99, so the call is refused and the count below stays at the number of cases.
    EXPECT_EQ(resize.AddControl(99, 15, CRect()), 1);
    EXPECT_EQ(resize.m_Controls.size(), std::size(cases));
    // Init records the parent's size that later growth is measured from, so it comes after the
    // controls are added and before the first resize.
    ASSERT_EQ(resize.Init(), 0);
    EXPECT_EQ(resize.m_rcInitial.Width(), 400);

    parent.MoveWindow(CRect(0, 0, 500, 360));
    // The test calls OnSize itself after moving the parent. The growth is 500 - 400 = 100 across
    // and 360 - 300 = 60 down.
    resize.OnSize();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CRect r = InParent(*children[i]);
        const CRect& want = cases[i].after;
        EXPECT_EQ(r.left, want.left) << cases[i].id;
        EXPECT_EQ(r.top, want.top) << cases[i].id;
        EXPECT_EQ(r.right, want.right) << cases[i].id;
        EXPECT_EQ(r.bottom, want.bottom) << cases[i].id;
    }

    // Back to the first size: back to the first places.
    parent.MoveWindow(CRect(0, 0, 400, 300));
    resize.OnSize();
    const CRect r = InParent(*children[0]);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 60);

    // A hidden parent moves nothing.
    parent.ShowWindow(SW_HIDE);
    parent.MoveWindow(CRect(0, 0, 600, 400));
    resize.OnSize();
    // Had the resize been applied, the right edge would have followed the 200 pixels of growth to
    // 310.
    EXPECT_EQ(InParent(*children[0]).right, 110);
    parent.DestroyWindow();
}

TEST(DragList, DroppedRowMovesToTheTargetPlace)
{
    AfxEnsureToolkit();
    // The dragged row ends at the index of the row it is dropped on, in either direction: row 0
    // onto 2 lands below r2, row 3 onto 1 lands above r1. A drop on itself changes nothing and
    // sends no message.
    struct Case {
        int dragged;
        int onto;  // -1: below the last row
        std::vector<std::string> order;
        bool notified;
    };
    const Case cases[] = {
        {0, 2, {"r1", "r2", "r0", "r3"}, true},
        {3, 1, {"r0", "r3", "r1", "r2"}, true},
        {1, -1, {"r0", "r2", "r3", "r1"}, true},
        {2, 2, {"r0", "r1", "r2", "r3"}, false},
    };
    for (const Case& c : cases) {
        CWnd parent;
        ASSERT_TRUE(parent.CreateChild(nullptr, 0, CRect(0, 0, 400, 300)));
        CDragListCtrl list;
        ASSERT_TRUE(list.Create(&parent, 77, CRect(0, 0, 400, 300)));
        list.InsertColumn(0, "Деталь", 200);
        list.InsertColumn(1, "Кол-во", 100);
        for (int i = 0; i < 4; ++i) {
            const int at = list.InsertItem(i, FormatString("r%d", i).GetString());
            list.SetItemText(at, 1, FormatString("q%d", i).GetString());
            // The second column and the item data both carry the original row number, so a row
            // that moved only in part would show.
            list.SetItemData(at, static_cast<DWORD_PTR>(100 + i));
        }
        list.RegisterDropTarget();
        PumpWaitingMessages();
        std::vector<UINT> told;
        list.m_NotifyParent = [&](UINT message) { told.push_back(message); };

        ASSERT_TRUE(list.OnBeginDrag(c.dragged));
        EXPECT_EQ(list.m_DragItem, c.dragged);
        const CRect last = list.GetItemRect(3);
        ASSERT_FALSE(last.IsRectEmpty());
        // Ten pixels under the last row, where HitTest finds no item and gives -1.
        CPoint drop(20, last.bottom + 10);
        if (c.onto >= 0) {
            const CRect r = list.GetItemRect(c.onto);
            drop = CPoint(20, (r.top + r.bottom) / 2);
        }
        EXPECT_EQ(list.HitTest(drop), c.onto);
        list.OnDrop(drop);

        ASSERT_EQ(list.GetItemCount(), 4);
        for (int i = 0; i < 4; ++i) {
            const std::string name = list.GetItemText(i, 0).GetString();
            EXPECT_EQ(name, c.order[static_cast<size_t>(i)]) << c.dragged << " onto " << c.onto;
            // Every column and the item data travel with the row.
            const int original = name[1] - '0';
            // The digit in the name identifies the source row: "r2" must still have "q2" and 102
            // beside it.
            EXPECT_EQ(list.GetItemText(i, 1), FormatString("q%d", original));
            EXPECT_EQ(list.GetItemData(i), static_cast<DWORD_PTR>(100 + original));
        }
        // Comparing the whole vector also catches a message sent twice.
        EXPECT_EQ(told, c.notified ? std::vector<UINT>{CDragListCtrl::kMsgOrderChanged} : std::vector<UINT>{});
        parent.DestroyWindow();
    }
    // This list was never created and has no rows, so there is nothing to drag.
    CDragListCtrl empty;
    EXPECT_FALSE(empty.OnBeginDrag(0));
}

namespace {

struct ColourOwner : CColorListOwner {
    std::vector<int> taken;
    void TakeColour(int deliver) override { taken.push_back(deliver); }
};

}  // namespace

TEST(ColorList, EntriesShowTheirColourAndAClickChoosesOne)
{
    AfxEnsureToolkit();
    // The layers list dialog's list stands in for a colour dialog's.
    CDialog dialog(155);
    ASSERT_TRUE(dialog.Create());
    ColourOwner owner;
    CColorListBox list(&owner);
    EXPECT_FALSE(list.SubclassDlgItem(4242, &dialog));
    ASSERT_TRUE(list.SubclassDlgItem(1009, &dialog));
    // AddEntry gets a pointer to each entry; being static, the array outlives the list.
    static const CColorListBox::CEntry entries[] = {{"red", 0xFF0000}, {"blue", 0x0000FF}, {"olive", 0x808000}};
    for (const auto& e : entries) list.AddEntry(&e);
    ASSERT_EQ(list.GetCount(), 3);
    // Stored as 0xRRGGBB, drawn as the colour it names.
    EXPECT_EQ(list.GetItemSwatch(0), RGB(255, 0, 0));
    // A COLORREF keeps red in its low byte, the reverse of 0xRRGGBB. Passed on unchanged, 0x0000FF
    // would show as red, so red and blue have to be swapped.
    EXPECT_EQ(list.GetItemSwatch(1), RGB(0, 0, 255));
    EXPECT_EQ(list.GetItemSwatch(2), RGB(128, 128, 0));
    EXPECT_EQ(list.GetText(1), "blue");

    list.OnClick();  // nothing selected yet
    EXPECT_EQ(list.m_Chosen, 0);
    list.SetCurSel(1);
    list.OnClick();
    EXPECT_EQ(list.m_Chosen, 1);
    // The chosen colour stays in the entry's 0xRRGGBB form; only the swatch is converted.
    EXPECT_EQ(list.m_Colour, 0x0000FFu);
    EXPECT_EQ(list.m_Name, "blue");
    list.OnDblClk();
    // One entry after two single clicks and a double click: only the double click reports to the
    // owner, and it passes 1.
    EXPECT_EQ(owner.taken, std::vector<int>{1});
}
