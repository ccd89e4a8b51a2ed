// The colour dialogs without a display: the object-colour dialog answered
// by a script, and the colour/material box driven through its list.
#include "app/boxes/ColorBoxes.h"
#include "platform/winapp.h"

#include <gtest/gtest.h>

#include <vector>

// The script plays the user. DoModal hands it the current colour by reference, and its return
// value becomes the dialog's result. What the script writes into that reference reaches GetColor
// only when it returns IDOK: 255 goes in and 0x123456 comes out, while after IDCANCEL the box
// still holds 0x00FF00.
TEST(ColorBox, ReturnsTheChosenColourOnlyAfterOk)
{
    COLORREF offered = 0;
    SetColorDialogScript([&](COLORREF& c) {
        offered = c;
        c = 0x123456;
        return static_cast<INT_PTR>(IDOK);
    });
    CColorBox box(255);
    EXPECT_TRUE(box.IsKindOf(RUNTIME_CLASS(CColorDialog)));
    EXPECT_EQ(box.DoModal(), IDOK);
    EXPECT_EQ(offered, 255u);
    EXPECT_EQ(box.GetColor(), 0x123456u);

    // Cancel keeps the colour the dialog was opened with, even when the
    // user had moved the selection.
    SetColorDialogScript([](COLORREF& c) {
        c = 0xABCDEF;
        return static_cast<INT_PTR>(IDCANCEL);
    });
    CColorBox cancelled(0x00FF00);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetColor(), 0x00FF00u);
    // The script is set through a free function and belongs to no box, so it is cleared here to
    // keep it from answering dialogs opened later.
    SetColorDialogScript(nullptr);
}

class ColorMaterialBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxEnsureToolkit();
        box.m_Deliver = [this](const CMaterial& m) { delivered.push_back(m.m_Name.GetString()); };
        ASSERT_TRUE(box.Create());
        list = dynamic_cast<CListBox*>(box.GetDlgItem(CColorMaterialBox::IDC_COLOR_LIST));
        ASSERT_NE(list, nullptr);
    }
    // Gives -1 for a name the list lacks. SetCurSel(-1) means no selection, so a misspelt name
    // would act as an empty choice.
    int Row(const char* name)
    {
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetText(i) == name) return i;
        return -1;
    }
    CColorMaterialBox box;
    CListBox* list = nullptr;
    std::vector<std::string> delivered;
};

TEST_F(ColorMaterialBoxTest, ListHoldsEveryNamedColourInOrder)
{
    ASSERT_EQ(list->GetCount(), 140);
    EXPECT_EQ(list->GetText(0), "aliceblue");
    EXPECT_EQ(list->GetText(139), "yellowgreen");
    // Each entry shows its own colour.
    EXPECT_EQ(list->GetItemSwatch(Row("tomato")), RGB(255, 99, 71));
    EXPECT_EQ(list->GetItemSwatch(0), RGB(240, 248, 255));
}

TEST_F(ColorMaterialBoxTest, DoubleClickDeliversAtOnceAndOkOnlyTakes)
{
    list->SetCurSel(Row("tomato"));
    box.OnListDblClk(CColorMaterialBox::IDC_COLOR_LIST);
    ASSERT_EQ(delivered, std::vector<std::string>{"tomato"});
    ASSERT_NE(box.GetMaterial(), nullptr);
    // Index 1 is green: tomato has 99 there, and 99 / 255 = 0.3882353.
    EXPECT_NEAR(box.GetMaterial()->m_Diffuse[1], 0.3882353, 1e-6);
    EXPECT_EQ(box.m_ColorRef, RGB(255, 99, 71));

    list->SetCurSel(Row("navy"));
    box.ClickDlgButton(IDOK);
    // Still the one delivery from the double click; OK changes only what GetMaterial returns.
    EXPECT_EQ(delivered.size(), 1u);  // OK does not deliver
    EXPECT_EQ(box.GetMaterial()->m_Name, "navy");
    EXPECT_NEAR(box.GetMaterial()->m_Diffuse[2], 128 / 255.0, 1e-6);
}

TEST_F(ColorMaterialBoxTest, OkWithoutAChoiceGivesNoMaterial)
{
    // Clears the selection, so OK has no row to build a material from.
    list->SetCurSel(-1);
    box.ClickDlgButton(IDOK);
    EXPECT_EQ(box.GetMaterial(), nullptr);
    EXPECT_TRUE(delivered.empty());
}
