// "Изделие..." in the running program without a display: the dialogs
// against their templates; the command makes the document's product, the
// dialog names it, adds a node and a detail, deletes the line's own
// operation (not another list's entry at that index), computes the cost and
// writes the labour report to the file chosen.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/production/ProductBox.h"
#include "platform/codepage.h"
#include "platform/shell.h"
#include "document/part.h"
#include "production/product.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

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
                                               1344, 33228, 33229, 1345, 1925, 1932, 1933});
    CNodeBox node;
    ExpectMatchesTemplate(node, "Сборка", {1080, 1906, 1817, 1279, 1814, 1904, 1905, 1344, 33228, 33229, 1345});
    CDetailBox detail;
    ExpectMatchesTemplate(detail, "Деталь", {1080, 1906, 1817, 1509, 1505, 1917, 1910, 1909});
    CCalculationCoastBox cost;
    ExpectMatchesTemplate(cost, "Расчет стоимости изделия");
    CDetailTemplateBox standard;
    ExpectMatchesTemplate(standard, "Типовая деталь", {1298, 1913, 1914, 1509});
    EXPECT_NE(detail.GetTemplate()->Find(CDetailBox::IDC_TEMPLATE), nullptr);
    COperationTemplateBox typical;
    ExpectMatchesTemplate(typical, "Типовая Операция", {1916, 1919, 1920, 1922, 1928, 1929, 1509});
    COperationBox operation;
    ExpectMatchesTemplate(operation, "Операция технологическая", {1080, 1916, 1386, 1445, 1918, 1606, 1349, 1607});
}

// The step dialog from the product's list: a new step is added only by OK
// (with 5.0 and norm 15 until it is costed), a double click edits the line's
// own step and costs it for a batch of 10 at 30 an hour; Cancel and a grade
// outside 2 to 6 leave the step as it was.
TEST_F(ProductCommand, OperationDialogAddsAndEditsTheLinesStep)
{
    struct Case {
        const char* what;
        const char* grade;
        bool ok;
        // What the edited step holds afterwards.
        WORD grade2;
        float main, cost;
    };
    // (aux 2 + main 10 + set-up 30 / 10) * 30 / 60 = 7.5
    const Case cases[] = {
        {"OK", "4", true, 4, 10.0f, 7.5f},
        {"Cancel", "4", false, 3, 0.0f, 5.0f},
        {"grade refused", "7", true, 3, 0.0f, 5.0f},
    };
    for (const Case& c : cases) {
        CProduct* product = nullptr;
        MessageCapture messages;
        int step = 0;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            if (auto* p = dynamic_cast<CProductBox*>(&box)) {
                product = p->m_Product;
                box.ClickDlgButton(CProductBox::IDC_ADD_OPERATION);  // cancelled
                box.ClickDlgButton(CProductBox::IDC_ADD_OPERATION);  // added
                auto* ops = static_cast<CListBox*>(box.GetDlgItem(CProductBox::IDC_OPERATIONS));
                EXPECT_EQ(ops->GetCount(), 1) << c.what;
                ops->SetCurSel(0);
                p->OnListDblClk(CProductBox::IDC_OPERATIONS);
                box.ClickDlgButton(IDCANCEL);
                return IDCANCEL;
            }
            auto* op = dynamic_cast<COperationBox*>(&box);
            if (!op) return IDCANCEL;
            ++step;
            if (step == 1) return IDCANCEL;
            if (step == 2) {
                box.SetDlgItemText(COperationBox::IDC_NAME, "Сверлить");
                box.ClickDlgButton(IDOK);
                return box.m_nModalResult;
            }
            box.SetDlgItemText(COperationBox::IDC_GRADE, c.grade);
            box.SetDlgItemText(COperationBox::IDC_MAIN, "10");
            box.SetDlgItemText(COperationBox::IDC_AUX, "2");
            box.SetDlgItemText(COperationBox::IDC_SETUP, "30");
            if (!c.ok) return IDCANCEL;
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult == IDOK ? IDOK : IDCANCEL;
        });
        app->GetMainFrame()->RunCommand(kProduct);
        ASSERT_NE(product, nullptr) << c.what;
        ASSERT_EQ(product->m_Operations.size(), 1u) << c.what;
        const COperation& op = *product->m_Operations[0];
        EXPECT_EQ(op.m_Name, "Сверлить") << c.what;
        EXPECT_EQ(op.m_Norm, 15.0f) << c.what;
        EXPECT_EQ(op.m_Grade, c.grade2) << c.what;
        EXPECT_FLOAT_EQ(op.m_MainTime, c.main) << c.what;
        EXPECT_FLOAT_EQ(op.m_Cost, c.cost) << c.what;
        product->RemoveOperation(product->m_Operations[0]);
    }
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
        } else if (dynamic_cast<COperationBox*>(&box)) {
            static int n = 0;
            box.SetDlgItemText(COperationBox::IDC_NAME, n++ % 2 == 0 ? "Б" : "А");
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

// A standard detail chosen in the detail dialog hands its typical steps to
// the detail on OK: the cut, then one bending or drilling step with p1 the
// bends or the holes when there are any; the empty type gives none, and
// Cancel in either dialog adds nothing.
TEST_F(ProductCommand, StandardDetailGivesItsTypicalSteps)
{
    struct Step {
        const char* name;
        int profession, line;
        double p1;
        const char* formula;
    };
    struct Case {
        int type;
        const char* bends;
        const char* holes;
        bool standardOk, detailOk;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {0, "3", "9", true, true, {{"Отрубить заготовку", 6, 0, 0, "0.1"}, {"Согнуть проволку", 7, 0, 3, "p1*0.12"}}},
        {0, "0", "9", true, true, {{"Отрубить заготовку", 6, 0, 0, "0.1"}}},
        {1, "2", "0", true, true, {{"Отрубить заготовку", 3, 0, 0, "0.3"}, {"Согнуть деталь", 8, 0, 2, "p1*0.2"}}},
        {2, "5", "4", true, true, {{"Отрезать профиль", 0, 3, 0, "0.4"}, {"Сверлить отверстие", 0, 0, 4, "p1*0.2"}}},
        {2, "5", "0", true, true, {{"Отрезать профиль", 0, 3, 0, "0.4"}}},
        {3, "5", "4", true, true, {}},
        {0, "3", "0", false, true, {}},
        {0, "3", "0", true, false, {}},
        // 501 bends are refused: the dialog stays open, nothing is chosen.
        {0, "501", "0", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " bends " << c.bends << " holes " << c.holes
                                        << " ok " << c.standardOk << c.detailOk);
        CProduct* product = nullptr;
        MessageCapture messages;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            if (auto* p = dynamic_cast<CProductBox*>(&box)) {
                product = p->m_Product;
                box.ClickDlgButton(CProductBox::IDC_ADD_DETAIL);
                box.ClickDlgButton(IDOK);
                return box.m_nModalResult;
            }
            if (dynamic_cast<CDetailBox*>(&box)) {
                box.ClickDlgButton(CDetailBox::IDC_TEMPLATE);
                if (!c.detailOk) return IDCANCEL;
                box.ClickDlgButton(IDOK);
                return box.m_nModalResult;
            }
            if (dynamic_cast<CDetailTemplateBox*>(&box)) {
                auto* combo = static_cast<CComboBox*>(box.GetDlgItem(CDetailTemplateBox::IDC_TYPE));
                EXPECT_EQ(combo->GetCount(), 4);
                combo->SetCurSel(c.type);
                box.SetDlgItemText(CDetailTemplateBox::IDC_BENDS, c.bends);
                box.SetDlgItemText(CDetailTemplateBox::IDC_HOLES, c.holes);
                if (!c.standardOk) return IDCANCEL;
                box.ClickDlgButton(IDOK);
                return box.m_nModalResult == IDOK ? IDOK : IDCANCEL;
            }
            return IDCANCEL;
        });
        app->GetMainFrame()->RunCommand(kProduct);
        ASSERT_NE(product, nullptr);
        if (!c.detailOk) {
            EXPECT_TRUE(product->m_Details.empty());
            continue;
        }
        ASSERT_EQ(product->m_Details.size(), 1u);
        const CDetail& d = *product->m_Details[0];
        ASSERT_EQ(d.m_Operations.size(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const auto* op = DynamicDowncast<COperationTemplate>(d.m_Operations[i]);
            ASSERT_NE(op, nullptr) << i;
            EXPECT_EQ(op->m_Name, c.steps[i].name) << i;
            EXPECT_EQ(op->m_Profession, c.steps[i].profession) << i;
            EXPECT_EQ(op->m_OperationIndex, c.steps[i].line) << i;
            EXPECT_EQ(op->m_VariantIndex, 0) << i;
            EXPECT_EQ(op->m_P1, c.steps[i].p1) << i;
            EXPECT_EQ(op->m_Formula, c.steps[i].formula) << i;
            // Their costs are not computed here.
            EXPECT_EQ(op->m_Cost, 0.0f) << i;
        }
        EXPECT_TRUE(product->RemoveDetail(product->m_Details[0]));
    }
}

// A typical step chosen in its dialog from a small technology folder: the
// step of the chosen line and variant, p1 hidden for a step without one;
// the product costs it for a batch of 10 at 30 an hour:
// (formula(p1) + 0 / 10) * 30 / 60 * complexity. Cancel adds nothing.
TEST_F(ProductCommand, TypicalStepDialogTakesTheChosenLine)
{
    TestFolder dir;
    const std::filesystem::path tech = std::filesystem::path(dir.File("Technology"));
    std::filesystem::create_directories(tech);
    std::ofstream(tech / "Profession.txt") << Utf8ToCp1251("Токарь\nСлесарь\n");
    std::ofstream(tech / "Слесарь.txt") << Utf8ToCp1251("Сверлить отверстие/Число отверстий/p1*0.2\n"
                                                       "Отрезать профиль/Число резов/ножовкой,пилой/p1*3/p1*0.4\n"
                                                       "Зачистить заусенцы/*/0.5\n");
    const char* home = std::getenv("VEXO_HOME");
    const std::string savedHome = home ? home : "";
    ::setenv("VEXO_HOME", dir.File("").c_str(), 1);

    struct Case {
        int line, variant;
        const char* p1;
        const char* complexity;
        bool ok;
        const char* name;
        const char* formula;
        const char* label;  // empty: p1 hidden
        float cost;
    };
    const Case cases[] = {
        {0, -1, "5", "1", true, "Сверлить отверстие", "p1*0.2", "Число отверстий", 0.5f},
        {0, -1, "5", "2", true, "Сверлить отверстие", "p1*0.2", "Число отверстий", 1.0f},
        {1, 0, "2", "1", true, "Отрезать профиль", "p1*3", "Число резов", 3.0f},
        {1, 1, "2", "1", true, "Отрезать профиль", "p1*0.4", "Число резов", 0.4f},
        {2, -1, "1", "1", true, "Зачистить заусенцы", "0.5", "", 0.25f},
        {0, -1, "5", "1", false, "", "", "Число отверстий", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " variant " << c.variant << " ok " << c.ok);
        CProduct* product = nullptr;
        MessageCapture messages;
        SetModalBoxScript([&](CDialog& box) -> INT_PTR {
            if (auto* p = dynamic_cast<CProductBox*>(&box)) {
                product = p->m_Product;
                box.ClickDlgButton(CProductBox::IDC_ADD_TYPICAL);
                box.ClickDlgButton(IDCANCEL);
                return IDCANCEL;
            }
            auto* t = dynamic_cast<COperationTemplateBox*>(&box);
            if (!t) return IDCANCEL;
            auto* professions = static_cast<CComboBox*>(box.GetDlgItem(COperationTemplateBox::IDC_PROFESSION));
            EXPECT_EQ(professions->GetCount(), 2);
            professions->SetCurSel(1);
            t->OnControlChange(COperationTemplateBox::IDC_PROFESSION);
            auto* lines = static_cast<CComboBox*>(box.GetDlgItem(COperationTemplateBox::IDC_OPERATION));
            EXPECT_EQ(lines->GetCount(), 3);
            lines->SetCurSel(c.line);
            t->OnControlChange(COperationTemplateBox::IDC_OPERATION);
            if (c.variant >= 0) {
                auto* variants = static_cast<CComboBox*>(box.GetDlgItem(COperationTemplateBox::IDC_VARIANT));
                EXPECT_EQ(variants->GetCount(), 2);
                variants->SetCurSel(c.variant);
                t->OnControlChange(COperationTemplateBox::IDC_VARIANT);
            }
            EXPECT_EQ(box.GetDlgItemText(COperationTemplateBox::IDC_P1_LABEL), c.label);
            EXPECT_EQ(box.GetDlgItem(COperationTemplateBox::IDC_P1)->IsWindowVisible() != FALSE, *c.label != 0);
            box.SetDlgItemText(COperationTemplateBox::IDC_P1, c.p1);
            box.SetDlgItemText(COperationTemplateBox::IDC_COMPLEXITY, c.complexity);
            if (!c.ok) return IDCANCEL;
            box.ClickDlgButton(IDOK);
            return box.m_nModalResult;
        });
        app->GetMainFrame()->RunCommand(kProduct);
        ASSERT_NE(product, nullptr);
        if (!c.ok) {
            EXPECT_TRUE(product->m_Operations.empty());
            continue;
        }
        ASSERT_EQ(product->m_Operations.size(), 1u);
        const auto* op = DynamicDowncast<COperationTemplate>(product->m_Operations[0]);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->m_Name, c.name);
        EXPECT_EQ(op->m_Profession, 1);
        EXPECT_EQ(op->m_OperationIndex, c.line);
        EXPECT_EQ(op->m_Formula, c.formula);
        EXPECT_FLOAT_EQ(op->m_Cost, c.cost);
        product->RemoveOperation(product->m_Operations[0]);
    }
    if (savedHome.empty()) ::unsetenv("VEXO_HOME");
    else ::setenv("VEXO_HOME", savedHome.c_str(), 1);
}

// The node dialog shows the node's own sub-nodes, details and steps and
// edits them in place: a sub-node, a detail and a step added, the step its
// line shows and the entry its row shows removed; what it did stays even
// when the dialog is cancelled, as the product dialog's edits do.
TEST_F(ProductCommand, NodeDialogEditsItsOwnTreeAndSteps)
{
    CNode node;
    node.m_Name = "Каркас";
    node.m_Count = 2;
    auto* old = new CNode;
    old->m_Name = "Старый";
    node.AddNode(old);
    auto* leg = new CDetail;
    leg->m_Name = "Ножка";
    node.AddDetail(leg);
    auto* saw = new COperation;
    saw->m_Name = "Распил";
    node.AddOperation(saw);

    MessageCapture messages;
    std::vector<std::string> rowsBefore, rowsAfter;
    auto rows = [](CDialog& box) {
        std::vector<std::string> out;
        auto* list = static_cast<CListBox*>(box.GetDlgItem(CNodeBox::IDC_TREE));
        for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetText(i).str());
        return out;
    };
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        if (auto* n = dynamic_cast<CNodeBox*>(&box); n && n->m_Node == &node) {
            EXPECT_EQ(std::string(box.GetDlgItemText(CNodeBox::IDC_NAME).GetString()), "Каркас");
            EXPECT_EQ(box.GetDlgItemInt(CNodeBox::IDC_COUNT), 2);
            rowsBefore = rows(box);
            auto* ops = static_cast<CListBox*>(box.GetDlgItem(CNodeBox::IDC_OPERATIONS));
            EXPECT_EQ(ops->GetCount(), 1);
            box.ClickDlgButton(CNodeBox::IDC_DELETE);  // nothing selected
            box.ClickDlgButton(CNodeBox::IDC_ADD_NODE);
            box.ClickDlgButton(CNodeBox::IDC_ADD_DETAIL);
            box.ClickDlgButton(CNodeBox::IDC_ADD_OPERATION);
            EXPECT_EQ(ops->GetCount(), 2);
            for (int i = 0; i < ops->GetCount(); ++i)
                if (reinterpret_cast<COperation*>(ops->GetItemData(i))->m_Name == "Распил") ops->SetCurSel(i);
            box.ClickDlgButton(CNodeBox::IDC_DELETE_OPERATION);
            auto* tree = static_cast<CListBox*>(box.GetDlgItem(CNodeBox::IDC_TREE));
            tree->SetCurSel(0);  // the old sub-node
            box.ClickDlgButton(CNodeBox::IDC_DELETE);
            rowsAfter = rows(box);
            return IDCANCEL;
        }
        if (dynamic_cast<CNodeBox*>(&box)) {
            box.SetDlgItemText(CNodeBox::IDC_NAME, "Полка");
        } else if (dynamic_cast<CDetailBox*>(&box)) {
            box.SetDlgItemText(CDetailBox::IDC_NAME, "Крышка");
        } else if (dynamic_cast<COperationBox*>(&box)) {
            box.SetDlgItemText(COperationBox::IDC_NAME, "Сверловка");
        } else {
            return IDCANCEL;
        }
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    CNodeBox box(&node);
    EXPECT_EQ(RunModalBox(box), IDCANCEL);
    EXPECT_TRUE(messages.Saw("Nothing item selected"));
    ASSERT_EQ(rowsBefore.size(), 2u);
    EXPECT_NE(rowsBefore[0].find("Старый"), std::string::npos);
    ASSERT_EQ(node.m_Nodes.size(), 1u);
    EXPECT_EQ(node.m_Nodes[0]->m_Name, "Полка");
    ASSERT_EQ(node.m_Details.size(), 2u);
    EXPECT_EQ(node.m_Details[1]->m_Name, "Крышка");
    ASSERT_EQ(node.m_Operations.size(), 1u);
    EXPECT_EQ(node.m_Operations[0]->m_Name, "Сверловка");
    ASSERT_EQ(rowsAfter.size(), 3u);
    EXPECT_NE(rowsAfter[0].find("Полка"), std::string::npos);
}

// A placed product opens again by a double click on it in the 3D view: its
// dialog shows the product itself (not the command's first product), OK
// renames it, and undo gives the old name back. "Изделие..." finds a product
// that lies in a part.
TEST_F(ProductCommand, PlacedProductOpensAgainByDoubleClickAndIsFoundInAPart)
{
    // The dialog lists operations with their professions; what it says
    // (here: no technology folder) is caught, not shown as a window that
    // would wait for a click.
    MessageCapture messages;
    ASSERT_EQ(doc->AddPart("Кухня"), 0);
    auto* inPart = new CProduct;
    inPart->m_PartID = doc->GetPartByIndex(0)->GetPartID();
    inPart->SetName("Шкаф");
    ASSERT_EQ(doc->AddFigure(inPart, 0), 0);
    // Picked by its origin: the client pixel (400, 300) is the world point
    // (400, 300).
    inPart->MoveTo(CPoint3d(0, 0, 0), CPoint3d(400, 300, 0));

    std::vector<CProduct*> shown;
    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        auto* p = dynamic_cast<CProductBox*>(&box);
        if (!p) return IDCANCEL;
        shown.push_back(p->m_Product);
        box.SetDlgItemText(CProductBox::IDC_NAME, "Шкаф-купе");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    // The command takes the product of the part rather than making one.
    app->GetMainFrame()->RunCommand(kProduct);
    ASSERT_EQ(shown, std::vector<CProduct*>{inPart});
    EXPECT_EQ(FirstProduct(), nullptr);
    EXPECT_EQ(inPart->m_Name, "Шкаф-купе");

    SetModalBoxScript([&](CDialog& box) -> INT_PTR {
        auto* p = dynamic_cast<CProductBox*>(&box);
        if (!p) return IDCANCEL;
        shown.push_back(p->m_Product);
        // The dialog of the double click is not the command's.
        EXPECT_NE(p, GetProductCommandBox());
        box.SetDlgItemText(CProductBox::IDC_NAME, "Комод");
        box.SetDlgItemText(CProductBox::IDC_DESIGNATION, "КМ.02");
        box.ClickDlgButton(IDOK);
        return box.m_nModalResult;
    });
    const int steps = doc->GetUndo()->GetNumSteps();
    view->OnLButtonDblClk(MK_LBUTTON, CPoint(402, 300));
    SetModalBoxScript(nullptr);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], inPart);
    EXPECT_EQ(inPart->m_Name, "Комод");
    EXPECT_EQ(inPart->GetCell(0, 0)->m_Text, "Комод");
    EXPECT_EQ(inPart->GetCell(1, 0)->m_Text, "КМ.02");
    EXPECT_EQ(doc->GetUndo()->GetNumSteps(), steps + 1);

    doc->GetUndo()->Undo();
    CProduct* back = nullptr;
    for (int i = 0; i < doc->GetNumFigure(0) && !back; ++i) back = DynamicDowncast<CProduct>(doc->Get_Figure_by_index(i));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Name, "Шкаф-купе");
    EXPECT_EQ(back->m_Designation, ".00.00.00");
}
