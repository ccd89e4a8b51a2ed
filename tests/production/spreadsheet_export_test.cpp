// The spreadsheet exports through a real ODBC driver: the SQLite one named
// in the settings in place of the spreadsheet driver, the file read back
// with SQLite itself. The rows are the product's and the order's own; a
// failed export keeps the old file; a driver that is not installed is said.
#include "platform/profile.h"
#include "production/product.h"
#include "production/production_order.h"
#include "production/spreadsheet_export.h"
#include "materials/technology.h"
#include "support/message_capture.h"
#include "support/odbc_driver.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* kDriverLib = test_support::kSqliteOdbcDriver;

// A private driver list for the process: the driver manager reads it once.
const fs::path& OdbcFolder()
{
    static const fs::path folder = [] {
        const fs::path dir = fs::temp_directory_path() / ("vexo_sheet_" + std::to_string(getpid()));
        fs::create_directories(dir);
        test_support::KeepSqliteOdbcDriverLoaded();
        std::ofstream(dir / "odbcinst.ini") << "[SQLite3]\nDriver=" << kDriverLib << "\n";
        std::ofstream(dir / "odbc.ini") << "";
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
        static struct Cleanup {
            fs::path path;
            ~Cleanup()
            {
                std::error_code ec;
                fs::remove_all(path, ec);
            }
        } cleanup{dir};
        return dir;
    }();
    return folder;
}

using Rows = std::vector<std::vector<std::string>>;

// Every row of the table as text, in the order written.
Rows ReadBack(const fs::path& file, const char* table)
{
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return rows;
    }
    sqlite3_stmt* st = nullptr;
    const std::string sql = std::string("SELECT * FROM \"") + table + "\" ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* text = sqlite3_column_text(st, i);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
    } else {
        ADD_FAILURE() << sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

class SpreadsheetExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = OdbcFolder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(dir);
        AfxGetProfile().WriteProfileString(kSpreadsheetSection, kSpreadsheetDriverKey, "SQLite3");
    }
    void TearDown() override { AfxGetProfile().WriteProfileString(kSpreadsheetSection, kSpreadsheetDriverKey, ""); }

    fs::path dir;
    MessageCapture sink;
};

}  // namespace

TEST_F(SpreadsheetExport, TheDriverComesFromTheSettings)
{
    EXPECT_EQ(SpreadsheetDriver(), "SQLite3");
    AfxGetProfile().WriteProfileString(kSpreadsheetSection, kSpreadsheetDriverKey, "");
    EXPECT_EQ(SpreadsheetDriver(), "MICROSOFT EXCEL DRIVER (*.XLS)");
}

// A product of one node (2 in the product, with a step) holding a detail of
// 3, plus a detail and a step of its own.
TEST_F(SpreadsheetExport, TheProductsOwnRows)
{
    CProduct product;
    product.SetName("Шкаф");
    product.m_Designation = "ШК.01";
    product.m_LabourCost = 12.5;
    auto* paint = new COperation;
    paint->m_Name = "Покраска 'RAL'";
    paint->m_Cost = 2.5f;
    product.AddOperation(paint);
    auto* node = new CNode;
    node->m_Name = "Корпус";
    node->m_Designation = "ШК.01.1";
    node->m_Count = 2;
    node->m_Cost = 3.0f;
    auto* glue = new COperation;
    glue->m_Name = "Склейка";
    glue->m_Cost = 0.75f;
    node->AddOperation(glue);
    auto* side = new CDetail;
    side->m_Name = "Стенка";
    side->m_Count = 3;
    side->m_Cost = 1.0;
    node->AddDetail(side);
    product.AddNode(node);
    auto* door = new CDetail;
    door->m_Name = "Дверь";
    door->m_Designation = "ШК.01.2";
    door->m_Cost = 4.25;
    product.AddDetail(door);

    const fs::path file = dir / "product.xls";
    ASSERT_EQ(WriteSpreadsheet(file.string(), ProductSheet(product), SpreadsheetDriver()), 0);
    EXPECT_TRUE(sink.texts.empty());
    const Rows expected = {
        {"Изделие", "Шкаф", "ШК.01", "1", "12.5"},
        {"Операция", "Покраска 'RAL'", "", "1", "2.5"},
        {"Сборка", "Корпус", "ШК.01.1", "2", "3"},
        {"Операция", "Склейка", "", "1", "0.75"},
        {"Деталь", "Стенка", "", "3", "1"},
        {"Деталь", "Дверь", "ШК.01.2", "1", "4.25"},
    };
    EXPECT_EQ(ReadBack(file, "Product"), expected);
}

// Materials 2.5 x 10, then a common operation 3 x 4 with 0.5 service.
TEST_F(SpreadsheetExport, TheOrdersOwnRows)
{
    CProduction order;
    order.m_Materials.push_back(new CMaterialItem("Лист ПВХ", 10.0f, 2.5f));
    auto* work = new COperationCommon;
    work->m_Name = "Фрезеровка";
    work->m_Quantity = 3;
    work->m_Coast = 4;
    work->m_CoastService = 0.5f;
    work->m_Total = 12.5f;
    order.m_Works.push_back(work);
    const fs::path file = dir / "order.xls";
    ASSERT_EQ(WriteSpreadsheet(file.string(), ProductionSheet(order), SpreadsheetDriver()), 0);
    EXPECT_EQ(ReadBack(file, "Production"),
              (Rows{{"Лист ПВХ", "2.5", "10", "25"}, {"Фрезеровка", "3", "4", "12.5"}}));
}

// A path holding ";" and "=" stays one value: the file is written where the
// user asked or not at all, never elsewhere, and an old file survives a
// failed export; a second export replaces the first whole.
TEST_F(SpreadsheetExport, OldFileReplacedOnlyByACompleteExport)
{
    CSheetTable t;
    t.name = "T";
    t.columns = {{"A", false}, {"B", true}};
    t.rows = {{"x", "1"}};
    const fs::path file = dir / "a.xls";
    ASSERT_EQ(WriteSpreadsheet(file.string(), t, "SQLite3"), 0);
    t.rows = {{"y", "2"}, {"z", "3"}};
    ASSERT_EQ(WriteSpreadsheet(file.string(), t, "SQLite3"), 0);
    EXPECT_EQ(ReadBack(file, "T"), (Rows{{"y", "2"}, {"z", "3"}}));

    // A row that cannot be written after one that was: the old file stays,
    // the reason is shown.
    t.rows = {{"w", "4"}, {"v", "not a number"}};
    EXPECT_EQ(WriteSpreadsheet(file.string(), t, "SQLite3"), 1);
    EXPECT_TRUE(sink.Saw("Ошибка при записи Excel "));
    EXPECT_EQ(ReadBack(file, "T"), (Rows{{"y", "2"}, {"z", "3"}}));

    // A name holding ";" and "=" is the file's name and nothing more.
    const fs::path odd = dir / "b;Database=evil.xls";
    t.rows = {{"x", "1"}};
    ASSERT_EQ(WriteSpreadsheet(odd.string(), t, "SQLite3"), 0);
    EXPECT_EQ(ReadBack(odd, "T"), (Rows{{"x", "1"}}));
    for (const fs::path& folder : {dir, fs::current_path()})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find("evil.xls}"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// "nan", "inf" and their kin read as numbers but are none: refused like any
// other text in a number column, the old file kept; numbers with an
// exponent still go in.
TEST_F(SpreadsheetExport, NotANumberAndInfinityAreRefused)
{
    CSheetTable t;
    t.name = "T";
    t.columns = {{"A", false}, {"B", true}};
    const fs::path file = dir / "n.xls";
    t.rows = {{"x", "1"}, {"e", "2.5e3"}};
    ASSERT_EQ(WriteSpreadsheet(file.string(), t, "SQLite3"), 0);
    const Rows kept = ReadBack(file, "T");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(std::stod(kept[1][1]), 2500.0);
    for (const char* bad : {"nan", "NaN", "-nan", "nan(1)", "inf", "-inf", "INF", "infinity", "1e999"}) {
        SCOPED_TRACE(bad);
        sink.texts.clear();
        t.rows = {{"y", "2"}, {"z", bad}};
        EXPECT_EQ(WriteSpreadsheet(file.string(), t, "SQLite3"), 1);
        EXPECT_TRUE(sink.Saw("Не число в столбце B"));
        EXPECT_EQ(ReadBack(file, "T"), kept);
    }
}

TEST_F(SpreadsheetExport, ADriverNotInstalledIsSaid)
{
    CSheetTable t;
    t.name = "T";
    t.columns = {{"A", false}};
    const fs::path file = dir / "c.xls";
    std::ofstream(file) << "old";
    EXPECT_EQ(WriteSpreadsheet(file.string(), t, "MICROSOFT EXCEL DRIVER (*.XLS)"), 2);
    EXPECT_TRUE(sink.Saw("MICROSOFT EXCEL DRIVER (*.XLS)"));
    EXPECT_TRUE(sink.Saw("не установлен"));
    std::ifstream in(file);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
}
