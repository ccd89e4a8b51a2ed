// A production order in the running program without a display: the order
// dialog takes a common operation from "ERP_Data" (the real ODBC driver
// manager and SQLite driver over a file of the test's own) and a material;
// the order's table totals them. A missing table shows the driver's message
// and adds nothing.
#include "view3d_window/app_view_fixture.h"

#include "app/boxes/ValueBoxes.h"
#include "app/production/ProductionBox.h"
#include "platform/database.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "production/production_order.h"
#include "support/dialog_templates.h"
#include "support/message_capture.h"
#include "support/test_folder.h"
#include "support/odbc_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// "ERP_Data" over a SQLite file, for the whole process (the driver manager
// reads its lists' places once).
const std::filesystem::path& ErpFolder()
{
    static const std::filesystem::path folder = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("vexo_erp_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        test_support::KeepSqliteOdbcDriverLoaded();
        std::ofstream(dir / "odbcinst.ini") << "[SQLite3]\nDriver=" << test_support::kSqliteOdbcDriver << "\n";
        std::ofstream(dir / "odbc.ini") << "[ERP_Data]\nDriver=SQLite3\nDatabase=" << (dir / "erp.db").string() << "\n";
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
        return dir;
    }();
    return folder;
}

class ProductionOrderBox : public AppViewTest {
protected:
    void SetUp() override
    {
        AppViewTest::SetUp();
        m_Db = (ErpFolder() / "erp.db").string();
        std::filesystem::remove(m_Db);
    }
    void TearDown() override
    {
        SetModalBoxScript(nullptr);
        SetFileDialogScript(nullptr);
        AfxGetProfile().WriteProfileString("Spreadsheet Export", "Driver", "");
        std::error_code ec;
        std::filesystem::remove(m_Db, ec);
        AppViewTest::TearDown();
    }
    void MakeTable()
    {
        CDatabase db;
        db.OpenEx(("DRIVER=SQLite3;Database=" + m_Db).c_str());
        for (const char* s : {"CREATE TABLE OperationCommon (ID INTEGER, Name VARCHAR(255), Coast REAL, "
                              "CoastService REAL, Notes VARCHAR(255))",
                              "INSERT INTO OperationCommon VALUES (7, 'Покраска', 3.0, 0, 'x')",
                              "INSERT INTO OperationCommon VALUES (2, 'Упаковка', 1.5, 4.25, NULL)"})
            db.ExecuteSQL(s);
    }
    // The order dialog adds the operation named (quantity 4) and a material
    // 2.5 x 10, then OK; the chooser's list is kept.
    void Answer(const char* operation)
    {
        SetModalBoxScript([this, operation](CDialog& box) -> INT_PTR {
            if (dynamic_cast<CProductionBox*>(&box)) {
                box.ClickDlgButton(CProductionBox::IDC_ADD_WORK);
                box.ClickDlgButton(CProductionBox::IDC_ADD_MATERIAL);
                box.ClickDlgButton(IDOK);
                return box.m_nModalResult;
            }
            if (dynamic_cast<COperationComBox*>(&box)) {
                auto* list = static_cast<CListBox*>(box.GetDlgItem(COperationComBox::IDC_LIST));
                listed.clear();
                for (int i = 0; i < list->GetCount(); ++i) {
                    listed.push_back(list->GetText(i).str());
                    if (listed.back() == std::string(operation) + " ") list->SetCurSel(i);
                }
                box.SetDlgItemText(COperationComBox::IDC_QTY, "4");
                box.ClickDlgButton(IDOK);
                return box.m_nModalResult;
            }
            if (dynamic_cast<CMaterialItemBox*>(&box)) {
                box.SetDlgItemText(CMaterialItemBox::IDC_NAME, "Лист");
                box.SetDlgItemText(CMaterialItemBox::IDC_PRICE, "10");
                box.SetDlgItemText(CMaterialItemBox::IDC_QTY, "2.5");
                box.ClickDlgButton(IDOK);
                return box.m_nModalResult;
            }
            return IDCANCEL;
        });
    }
    std::string m_Db;
    std::vector<std::string> listed;
};

}  // namespace

TEST_F(ProductionOrderBox, DialogsMatchTheirTemplates)
{
    CProductionBox order(nullptr);
    ExpectMatchesTemplate(order, "Production", {1810, 1813, 1080, 1815, 1811, 1812, 1032, 1033, 1816});
    COperationComBox chooser;
    ExpectMatchesTemplate(chooser, nullptr, {1814, 1468});
    COperationCommonBox line;
    ExpectMatchesTemplate(line, "Операция технологическая", {1080, 1509, 1817, 1577});
    CMaterialItemBox material;
    ExpectMatchesTemplate(material, nullptr, {1080, 1509, 1817, 1298});
}

TEST_F(ProductionOrderBox, TakesACommonOperationFromTheDatabase)
{
    MakeTable();
    auto* order = new CProduction;
    ASSERT_EQ(doc->AddFigure(order, 0), 0);
    Answer("Покраска");
    order->EditProperties();
    EXPECT_EQ(listed, (std::vector<std::string>{"Покраска ", "Упаковка "}));
    ASSERT_EQ(order->m_Works.size(), 1u);
    EXPECT_EQ(order->m_Works[0]->m_Name, "Покраска");
    // 3.0 x 4 + 0.
    EXPECT_FLOAT_EQ(order->m_Works[0]->m_Total, 12.0f);
    ASSERT_EQ(order->m_Materials.size(), 1u);
    // The table: the two lines, two empty rows, the totals 25.0 and 12.0.
    ASSERT_EQ(order->m_Rows, 7);
    EXPECT_EQ(order->GetCell(5, 0)->m_Text, "Итого Материал ");
    EXPECT_EQ(order->GetCell(5, 3)->m_Text, " 25.0");
    EXPECT_EQ(order->GetCell(6, 3)->m_Text, " 12.0");

    // The service cost is added once: 1.5 x 4 + 4.25.
    Answer("Упаковка");
    order->EditProperties();
    ASSERT_EQ(order->m_Works.size(), 2u);
    EXPECT_FLOAT_EQ(order->m_Works[1]->m_Total, 10.25f);
}

TEST_F(ProductionOrderBox, MissingTableShowsTheDriversMessage)
{
    auto* order = new CProduction;
    ASSERT_EQ(doc->AddFigure(order, 0), 0);
    MessageCapture messages;
    Answer("Покраска");
    order->EditProperties();
    EXPECT_TRUE(listed.empty());
    EXPECT_TRUE(order->m_Works.empty());
    bool driverMessage = false, noSelection = false;
    for (const std::string& t : messages.texts) {
        driverMessage = driverMessage || t.find("OperationCommon") != std::string::npos;
        noSelection = noSelection || t == "NO Selectrd Item";
    }
    EXPECT_TRUE(driverMessage);
    EXPECT_TRUE(noSelection);
}

// "Экспорт в Exel" writes the order's own rows through the driver the
// settings name (here the SQLite one); with the spreadsheet driver, which
// these machines lack, it says so and the old file stays.
TEST_F(ProductionOrderBox, ExportsTheOrdersRowsThroughTheNamedDriver)
{
    MakeTable();
    auto* order = new CProduction;
    ASSERT_EQ(doc->AddFigure(order, 0), 0);
    Answer("Покраска");
    order->EditProperties();
    ASSERT_EQ(order->m_Works.size(), 1u);

    TestFolder dir;
    const std::string file = dir.File("order.xls");
    SetFileDialogScript([&](CFileDialog& d) -> INT_PTR {
        EXPECT_EQ(std::string(d.m_strTitle.GetString()), "Экспорт в файл");
        d.SetPathName(file.c_str());
        return IDOK;
    });
    SetModalBoxScript([](CDialog& box) -> INT_PTR {
        if (dynamic_cast<CProductionBox*>(&box)) box.ClickDlgButton(CProductionBox::IDC_EXPORT);
        return IDCANCEL;
    });
    AfxGetProfile().WriteProfileString("Spreadsheet Export", "Driver", "SQLite3");
    MessageCapture messages;
    order->EditProperties();
    EXPECT_TRUE(messages.texts.empty());
    // A database of the driver's with the order's table (its rows are read
    // back in the model's tests).
    {
        std::ifstream in(file, std::ios::binary);
        std::string head(15, '\0');
        in.read(head.data(), 15);
        EXPECT_EQ(head, "SQLite format 3");
        CDatabase db;
        db.OpenEx(("DRIVER=SQLite3;DSN='';Database=" + file).c_str());
        EXPECT_NO_THROW(db.ExecuteSQL("SELECT [Наименование], [Количество], [Цена], [Сумма] FROM Production"));
    }
    AfxGetProfile().WriteProfileString("Spreadsheet Export", "Driver", "");
    order->EditProperties();
    EXPECT_TRUE(messages.Saw("\"MICROSOFT EXCEL DRIVER (*.XLS)\" не установлен"));
    EXPECT_TRUE(std::filesystem::exists(file));
}
