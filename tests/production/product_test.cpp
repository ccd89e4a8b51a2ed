// The product table: its layout and record against hand-written bytes, what
// a record read back keeps, the labour cost, and the materials report with
// bar stock cut into lamels (hand-computed counts) and wire totals; reports
// that cannot be written keep the old file.
#include "production/product.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "record_fixtures/bytes.h"
#include "support/message_capture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using fixtures::Writer;

namespace {

fixtures::Bytes Cp1251(const std::string& utf8)
{
    const std::string s = Utf8ToCp1251(utf8);
    return fixtures::Bytes(s.begin(), s.end());
}

// One product cell: centred both ways, text height 10.
void Cell(Writer& w, const std::string& text, float b, float t)
{
    w.dw(0x51).str1251(Cp1251(text)).dw(0xFFFFFFFF).dw(0xFFFFFF).dw(0xFF000000).b(0).str("isocpeur").f(10.0f).b(1);
    w.f(b).f(t).f(0.0f).f(200.0f).w(1).w(1).w(1).w(1).b(0).b(0);
}

// A detail of bar stock (code 0) or wire (code 2) of a grade.
CDetail* Detail(const char* name, const char* blank, int total, const char* grade, const char* group, short code,
                const char* bar)
{
    auto* d = new CDetail;
    d->m_Name = name;
    d->m_Designation = "Д";
    d->m_BlankSize = blank;
    d->m_Total = total;
    d->m_Sort.m_Name = grade;
    d->m_Sort.m_Group = group;
    d->m_Sort.m_Code = code;
    d->m_Sort.m_BlankSize = bar;
    return d;
}

std::string ReadUtf8(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return Cp1251ToUtf8(s.str());
}

}  // namespace

TEST(ProductTable, NewProductLayoutAndRecord)
{
    CProduct p;
    p.m_ID = 5;
    p.SetName("Изделие - 5");
    ASSERT_EQ(p.m_Rows, 2);
    ASSERT_EQ(p.m_Columns, 1);
    EXPECT_EQ(p.m_Width, 200.0);
    EXPECT_EQ(p.m_Height, 100.0);
    EXPECT_EQ(p.GetCell(0, 0)->m_Text, "Изделие - 5");
    EXPECT_EQ(p.GetCell(1, 0)->m_Text, ".00.00.00");
    EXPECT_TRUE(p.IsEmpty());
    auto* bought = new CPurchasedProduct;
    bought->m_Name = "Ручка";
    bought->m_Count = 4;
    p.m_Purchased.push_back(bought);
    p.m_LabourCost = 12.5;

    Writer w;
    w.w(29).dw(5).dw(0).dw(0).dw(0x808080).str1251(Cp1251("Изделие - 5"));
    w.d(0).d(0).d(0).emptyPartId();
    for (double v : {0., 0., 0., 1., 0., 0., 0., 1., 0., 0., 0., 1.}) w.d(v);
    w.b(0).w(0).w(0);
    w.w(2).newClass("CObArray", 0).w(1).newClass("CGridCell", 1);
    Cell(w, "Изделие - 5", -50.0f, 0.0f);
    w.w(0x8001).w(1).w(0x8003);
    Cell(w, ".00.00.00", -100.0f, -50.0f);
    w.i32(2).i32(1).d(0).d(0).d(0).d(200).d(100).i32(0).b(0).w(1);
    // No nodes, no details, one purchased product.
    w.w(0).w(0).w(1).newClass("CPurchasedProduct", 1);
    w.dw(0).i32(0).str1251(Cp1251("Ручка")).str("").i32(4);
    const fixtures::Bytes prim = fixtures::Store([&](CArchive& ar) { ar << bought->m_Ref; });
    w.append(prim);
    w.dw(0).i32(0).str(".00.00.00").str("").str("").f(10).f(20).f(5).f(1).d(12.5);
    const auto bytes = fixtures::Store([&](CArchive& ar) { p.Serialize(ar); });
    EXPECT_EQ(bytes, w.bytes());

    CProduct back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Name, "Изделие - 5");
    EXPECT_EQ(back.m_Designation, ".00.00.00");
    ASSERT_EQ(back.m_Purchased.size(), 1u);
    EXPECT_EQ(back.m_Purchased[0]->m_Name, "Ручка");
    EXPECT_EQ(back.m_LabourCost, 12.5);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { back.Serialize(ar); }), bytes);
}

TEST(ProductTable, ReadBackKeepsTheTreeButNotTheOwnSteps)
{
    CProduct p;
    p.SetName("Стол");
    p.SetDesignation("СТ.01");
    p.m_ProductWidth = 800;
    p.m_Extra = 10;
    auto* node = new CNode;
    node->m_Name = "Каркас";
    node->AddDetail(Detail("Ножка", "700", 4, "Брус 40", "Дерево", 0, "2000"));
    p.AddNode(node);
    p.AddDetail(Detail("Крышка", "800", 1, "Плита 18", "Плиты", 1, ""));
    auto* own = new COperation;
    own->m_Name = "Сборка";
    p.AddOperation(own);
    EXPECT_FALSE(p.IsEmpty());
    // The own steps are not part of the labour cost.
    std::vector<COperation*> all;
    p.CollectOperations(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.back(), own);

    const auto bytes = fixtures::Store([&](CArchive& ar) { p.Serialize(ar); });
    CProduct back;
    fixtures::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_Name, "Стол");
    EXPECT_EQ(back.GetCell(1, 0)->m_Text, "СТ.01");
    EXPECT_EQ(back.m_ProductWidth, 800.0f);
    EXPECT_EQ(back.m_Extra, 10.0f);
    ASSERT_EQ(back.m_Nodes.size(), 1u);
    ASSERT_EQ(back.m_Nodes[0]->m_Details.size(), 1u);
    EXPECT_EQ(back.m_Nodes[0]->m_Details[0]->m_Name, "Ножка");
    ASSERT_EQ(back.m_Details.size(), 1u);
    EXPECT_TRUE(back.m_Operations.empty());
    EXPECT_EQ(back.ComputeCost(10, 30.0), 0.0);

    // A clone is a product of its own.
    std::unique_ptr<CFigure> copy(p.Clone(FALSE));
    auto* c = dynamic_cast<CProduct*>(copy.get());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->m_Nodes.size(), 1u);
    EXPECT_NE(c->m_Nodes[0], p.m_Nodes[0]);

    // Removing: a step wherever it sits, nodes and details of the product.
    EXPECT_TRUE(p.RemoveOperation(own));
    EXPECT_FALSE(p.RemoveOperation(own));
    EXPECT_TRUE(p.RemoveNode(p.m_Nodes[0]));
    EXPECT_TRUE(p.m_Nodes.empty());
    MessageCapture messages;
    EXPECT_FALSE(p.DeleteOperation(0));
    EXPECT_EQ(p.GetOperation(3), nullptr);
}

TEST(ProductMaterials, LamelsWiresAndTheReport)
{
    struct Case {
        const char* what;
        std::vector<CDetail*> details;
        int batch;
        std::vector<SLamelPortion> lamels;
        std::vector<std::pair<int, double>> wires;
    };
    // 295 + 5 = 300 a cut; 1000 / 300 = 3 a bar; 20 blanks on 7 bars, 100 left.
    std::vector<Case> cases;
    cases.push_back({"one length", {Detail("Рейка", "295", 2, "Брус", "Дерево", 0, "1000")}, 10, {{20, 295, 7, 100}}, {}});
    cases.push_back({"equal lengths merge",
                     {Detail("A", "295", 2, "Брус", "Дерево", 0, "1000"), Detail("B", "295", 1, "Брус", "Дерево", 0, "1000")},
                     10,
                     {{30, 295, 11, 100}},
                     {}});
    cases.push_back({"longest first",
                     {Detail("A", "195", 1, "Брус", "Дерево", 0, "1000"), Detail("B", "495", 1, "Брус", "Дерево", 0, "1000")},
                     3,
                     {{3, 495, 2, 0}, {3, 195, 1, 0}},
                     {}});
    // A bar shorter than the cut: no blanks from a bar, no division by zero.
    cases.push_back({"bar too short", {Detail("L", "995", 1, "Брус", "Дерево", 0, "1000")}, 2, {{2, 995, 2, 0}}, {}});
    cases.push_back({"wire", {Detail("W", "1000", 3, "Проволока 1", "Проволока", 2, "")}, 10, {}, {{30, 1000}}});
    cases.push_back({"sheet: neither", {Detail("S", "500", 3, "Лист", "Лист", 1, "")}, 10, {}, {}});
    for (Case& k : cases) {
        SCOPED_TRACE(k.what);
        CProduct p;
        for (CDetail* d : k.details) p.AddDetail(d);
        ASSERT_EQ(p.ComputeMaterials(k.batch), 0);
        ASSERT_EQ(p.m_Families.size(), 1u);
        ASSERT_EQ(p.m_Families[0].m_Sets.size(), 1u);
        const SMaterialSet& s = p.m_Families[0].m_Sets[0];
        ASSERT_EQ(s.m_Lamels.size(), k.lamels.size());
        for (size_t i = 0; i < k.lamels.size(); ++i) {
            EXPECT_EQ(s.m_Lamels[i].m_QtyDetail, k.lamels[i].m_QtyDetail);
            EXPECT_EQ(s.m_Lamels[i].m_LengthDetail, k.lamels[i].m_LengthDetail);
            EXPECT_EQ(s.m_Lamels[i].m_QtyLamel, k.lamels[i].m_QtyLamel);
            EXPECT_DOUBLE_EQ(s.m_Lamels[i].m_LengthOstatok, k.lamels[i].m_LengthOstatok);
        }
        ASSERT_EQ(s.m_Wires.size(), k.wires.size());
        for (size_t i = 0; i < k.wires.size(); ++i) {
            EXPECT_EQ(s.m_Wires[i].m_Qty, k.wires[i].first);
            EXPECT_EQ(s.m_Wires[i].m_Length, k.wires[i].second);
        }
    }

    // The report's exact lines for the first case.
    TestFolder dir;
    const auto path = dir.Path() / "materials.txt";
    CProduct p;
    p.SetName("Стул");
    p.SetDesignation("С.1");
    p.AddDetail(Detail("Рейка", "295", 2, "Брус", "Дерево", 0, "1000"));
    ASSERT_EQ(p.WriteMaterialsReport(path.string().c_str(), 10), 0);
    EXPECT_EQ(ReadUtf8(path),
              "\t\tИзделие  Стул С.1 \n"
              "================ Отчет по материалам ===============\n\n"
              "\n====  Дерево  ===\n"
              "\n-----   Брус    -----\n"
              "Рейка Д 295 Кол. = 2\n"
              "\n================ Расчет количества материалов на партию = 10 ===============\n\n"
              "\n-----   Брус    -----\n"
              "Длина=295.00 Число заготовок=20 Число ламелей =7 Длина отхода=100.00\n"
              "Суммарное Число ламелей=7  \n");

    // The labour report appends.
    const auto labour = dir.Path() / "labour.txt";
    p.m_LabourCost = 3.5;
    ASSERT_EQ(p.WriteTextReport(labour.string().c_str()), 0);
    ASSERT_EQ(p.WriteTextReport(labour.string().c_str()), 0);
    const std::string once = "==========Стул С.1=========\nГабариты  10.00  20.00   5.00\n\nСтоимость ЗП =   3.50 \n\n\n"
                             "\n==========Детали==========\n\n====Рейка, Д  Кол. на узел =1 Стоимость    0.00\n";
    EXPECT_EQ(ReadUtf8(labour), once + once);
    // A product without details: the header lines and the batch line only.
    CProduct empty;
    empty.SetName("П");
    ASSERT_EQ(empty.WriteMaterialsReport(path.string().c_str(), 5), 0);
    EXPECT_EQ(ReadUtf8(path), "\t\tИзделие  П .00.00.00 \n================ Отчет по материалам ===============\n\n"
                              "\n================ Расчет количества материалов на партию = 5 ===============\n\n");
}

// A detail named with letters the report files' code page lacks ("Café",
// "Ø40") is written as near as it goes, and the writer says so once.
TEST(ProductMaterials, ReportsWriteNamesTheirCodePageLacks)
{
    TestFolder dir;
    CProduct p;
    p.SetName("Café");
    p.AddDetail(Detail("Ø40", "295", 2, "Брус", "Дерево", 0, "1000"));
    MessageCapture messages;
    const auto labour = dir.Path() / "labour.txt";
    ASSERT_EQ(p.WriteTextReport(labour.string().c_str()), 0);
    const std::string text = ReadUtf8(labour);
    EXPECT_NE(text.find("==========Cafe "), std::string::npos) << text;
    EXPECT_NE(text.find("====O40, Д"), std::string::npos) << text;
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("é -> e"), std::string::npos) << messages.texts[0];
    EXPECT_NE(messages.texts[0].find("Ø -> O"), std::string::npos) << messages.texts[0];
    ASSERT_EQ(p.WriteMaterialsReport((dir.Path() / "materials.txt").string().c_str(), 3), 0);
    EXPECT_EQ(messages.texts.size(), 2u);
}

// A report that cannot be written (a full disk, a path that is a folder, a
// folder that is not there) says so, answers 1 and leaves the file that was
// there whole; the appending reports, written the same way, still append.
TEST(ProductMaterials, ReportsThatCannotBeWrittenSayItAndKeepTheOldFile)
{
    CProduct p;
    p.SetName("Стул");
    p.AddDetail(Detail("Рейка", "295", 2, "Брус", "Дерево", 0, "1000"));
    COperation cut;
    cut.m_Name = "Распил";
    cut.m_Cost = 1.5;
    const std::vector<COperation*> steps{&cut};
    struct ReportWriter {
        const char* what;
        std::function<int(const char*)> write;
    };
    const std::vector<ReportWriter> writers = {
        {"materials", [&](const char* path) { return p.WriteMaterialsReport(path, 10); }},
        {"labour", [&](const char* path) { return p.WriteTextReport(path); }},
        {"work order", [&](const char* path) { return WriteWorkOrder(path, steps); }},
    };
    const std::string old = "old report, kept whole\n";
    for (const ReportWriter& w : writers) {
        SCOPED_TRACE(w.what);
        TestFolder dir;
        const auto file = dir.Path() / "report.txt";
        std::ofstream(file, std::ios::binary) << old;

        // The disk fills up half-way through the write.
        {
            MessageCapture messages;
            vexo_testing::FailAtomicWritesAfter(8);
            const int result = w.write(file.string().c_str());
            vexo_testing::FailAtomicWritesAfter(-1);
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(messages.Saw("Error to Open File"));
            EXPECT_EQ(ReadUtf8(file), old);
        }
        // The path names a folder, or a folder that does not exist.
        std::filesystem::create_directory(dir.Path() / "folder.txt");
        for (const auto& bad : {dir.Path() / "folder.txt", dir.Path() / "missing" / "report.txt"}) {
            MessageCapture messages;
            EXPECT_EQ(w.write(bad.string().c_str()), 1) << bad;
            EXPECT_TRUE(messages.Saw("Error to Open File")) << bad;
        }
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "folder.txt"));
        EXPECT_EQ(ReadUtf8(file), old);

        // A write that succeeds: the materials report replaces the file,
        // the other two append to what was there.
        MessageCapture messages;
        ASSERT_EQ(w.write(file.string().c_str()), 0);
        EXPECT_TRUE(messages.texts.empty());
        const std::string text = ReadUtf8(file);
        if (std::string(w.what) == "materials")
            EXPECT_EQ(text.rfind("\t\tИзделие  Стул", 0), 0u) << text;
        else
            EXPECT_EQ(text.rfind(old, 0), 0u) << text;
        EXPECT_GT(text.size(), old.size());
    }
    // The work order's own lines after the old text, exactly.
    TestFolder dir;
    const auto order = dir.Path() / "order.txt";
    std::ofstream(order, std::ios::binary) << old;
    ASSERT_EQ(WriteWorkOrder(order.string().c_str(), steps), 0);
    ASSERT_EQ(WriteWorkOrder(order.string().c_str(), steps), 0);
    EXPECT_EQ(ReadUtf8(order), old + "\nРаспил      1.50\n" + "\nРаспил      1.50\n");
}
