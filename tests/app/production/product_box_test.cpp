// "Изделие..." in the running program without a display: the dialogs
// against their templates; the command makes the document's product, the
// dialog names it, adds a node and a detail, deletes the line's own
// operation (not another list's entry at that index), computes the cost and
// writes the labour report to the file chosen.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/production/ProductBox.h"
#include "platform/shell.h"
#include "production/product.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr UINT kProduct = 33227;

class ProductCommand : public AppViewTest {
protected:
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        SetFileDialogScript(nullptr);
        SetReportOpener(nullptr);
        DropProductBoxes();
        AppViewTest::TearDown();
    }
    CProduct* FirstProduct()
    {
        for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i)
            if (auto* p = DynamicDowncast<CProduct>(doc->FigureAt(i))) return p;
        return nullptr;
    }
};

}  // namespace

TEST_F(ProductCommand, DialogsMatchTheirTemplates)
{
    CProductBox product;
    ExpectMatchesTemplate(product, "Изделие", {1080, 1906, 1127, 1238, 1427, 1279, 1814, 1934, 1115, 1260, 1904, 1905,
                                               1344, 33228, 1345, 1925, 1932, 1933});
    CNodeBox node;
    ExpectMatchesTemplate(node, "Сборка", {1080, 1906, 1817});
    CDetailBox detail;
    ExpectMatchesTemplate(detail, "Деталь", {1080, 1906, 1817, 1509, 1505, 1917, 1910, 1909});
    CCalculationCoastBox cost;
    ExpectMatchesTemplate(cost, "Расчет стоимости изделия");
}

TEST_F(ProductCommand, BuildsTheTreeAndWritesItsReport)
{
    EXPECT_TRUE(app->GetMainFrame()->IsCommandEnabled(kProduct));
    TestFolder dir;
    const std::string report = dir.File("labour.txt");
    SetFileDialogScript([&](CFileDialog& d) -> INT_PTR {
        d.SetPathName(report.c_str());
        return IDOK;
    });
    std::vector<std::string> opened;
    SetReportOpener([&](const std::string& path) { opened.push_back(path); });
    MessageCapture messages;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (auto* p = dynamic_cast<CProductBox*>(&box)) {
            box.SetDlgItemText(CProductBox::IDC_NAME, "Стол");
            box.SetDlgItemText(CProductBox::IDC_DESIGNATION, "СТ.01");
            box.ClickDlgButton(CProductBox::IDC_ADD_NODE);
            box.ClickDlgButton(CProductBox::IDC_ADD_DETAIL);
            // Two own operations; the list is sorted, so the second line is
            // "Б" whatever the order they were added in.
            box.ClickDlgButton(CProductBox::IDC_ADD_OPERATION);
            box.ClickDlgButton(CProductBox::IDC_ADD_OPERATION);
            auto* ops = static_cast<CListBox*>(box.GetDlgItem(CProductBox::IDC_OPERATIONS));
            EXPECT_EQ(ops->GetCount(), 2);
            for (int i = 0; i < ops->GetCount(); ++i)
                if (reinterpret_cast<COperation*>(ops->GetItemData(i))->m_Name == "Б") ops->SetCurSel(i);
            box.ClickDlgButton(CProductBox::IDC_DELETE_OPERATION);
            EXPECT_EQ(p->m_Product->m_Operations.size(), 1u);
            EXPECT_EQ(p->m_Product->m_Operations[0]->m_Name, "А");
            box.ClickDlgButton(CProductBox::IDC_CALCULATION);
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        }
        if (dynamic_cast<CNodeBox*>(&box)) {
            box.SetDlgItemText(CNodeBox::IDC_NAME, "Каркас");
            box.SetDlgItemText(CNodeBox::IDC_COUNT, "2");
        } else if (dynamic_cast<CDetailBox*>(&box)) {
            box.SetDlgItemText(CDetailBox::IDC_NAME, "Крышка");
            box.SetDlgItemText(CDetailBox::IDC_COUNT, "3");
            box.SetDlgItemText(CDetailBox::IDC_BLANK, "800");
        } else if (auto* v = dynamic_cast<CValueBox*>(&box)) {
            static int n = 0;
            v->m_Text = n++ % 2 == 0 ? "Б" : "А";
            return IDOK;
        } else if (dynamic_cast<CCalculationCoastBox*>(&box)) {
            box.CheckDlgButton(CCalculationCoastBox::IDC_LABOUR, 1);
        } else {
            return IDCANCEL;
        }
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    app->GetMainFrame()->RunCommand(kProduct);
    CProduct* p = FirstProduct();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_Name, "Стол");
    EXPECT_EQ(p->GetCell(0, 0)->m_Text, "Стол");
    EXPECT_EQ(p->GetCell(1, 0)->m_Text, "СТ.01");
    EXPECT_EQ(p->m_Extra, 10.0f);
    ASSERT_EQ(p->m_Nodes.size(), 1u);
    EXPECT_EQ(p->m_Nodes[0]->m_Name, "Каркас");
    EXPECT_EQ(p->m_Nodes[0]->m_Count, 2);
    ASSERT_EQ(p->m_Details.size(), 1u);
    EXPECT_EQ(p->m_Details[0]->m_Name, "Крышка");
    EXPECT_EQ(p->m_Details[0]->m_BlankSize, "800");
    // Without steps in the tree the work costs nothing.
    bool costShown = false;
    for (const std::string& t : messages.texts) costShown = costShown || t == "Стоимость работы=  0.00";
    EXPECT_TRUE(costShown);
    ASSERT_TRUE(std::filesystem::exists(report));
    EXPECT_GT(std::filesystem::file_size(report), 0u);
    EXPECT_EQ(opened, std::vector<std::string>{report});

    // The command again takes the same product.
    SetModalBoxScript([](CDialog&) -> INT_PTR { return IDCANCEL; });
    app->GetMainFrame()->RunCommand(kProduct);
    EXPECT_EQ(GetProductCommandBox()->m_Product, p);
    int products = 0;
    for (INT_PTR i = 0; i < doc->m_Figures.GetSize(); ++i) products += DynamicDowncast<CProduct>(doc->FigureAt(i)) ? 1 : 0;
    EXPECT_EQ(products, 1);
}
