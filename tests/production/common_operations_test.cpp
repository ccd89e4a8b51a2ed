#include "production/common_operations.h"
#include "record_fixtures/bytes.h"
#include "support/odbc_driver.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

const char* kDriver = test_support::kSqliteOdbcDriver;

// A private ODBC set-up, one for the process (the driver manager reads the
// lists' places once): the SQLite driver and "ERP_Data" over a file that
// each test starts afresh.
const std::filesystem::path& OdbcFolder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("vexo_odbc_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        test_support::KeepSqliteOdbcDriverLoaded();
        std::ofstream(dir / "odbcinst.ini") << "[SQLite3]\nDriver=" << kDriver << "\n";
        std::ofstream(dir / "odbc.ini") << "[ERP_Data]\nDriver=SQLite3\nDatabase=" << (dir / "erp.db").string()
                                        << "\n";
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
        static struct Cleanup {
            std::filesystem::path path;
            ~Cleanup()
            {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        } cleanup{dir};
        return dir;
    }();
    return folder;
}

// A record set of the same table on a data source nobody made.
class MissingSourceRecord : public COperationComRecord {
public:
    using COperationComRecord::COperationComRecord;
    CString GetDefaultConnect() override { return "ODBC;DSN=Missing_Data"; }
};

class CommonOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Db = (OdbcFolder() / "erp.db").string();
        std::filesystem::remove(m_Db);
    }

    // Runs statements on the database file through the driver, named
    // without a data source. (The SQLite driver takes its values as written:
    // it does not strip braces.)
    void Execute(const std::vector<std::string>& statements)
    {
        CDatabase db;
        db.OpenEx(("DRIVER=SQLite3;Database=" + m_Db).c_str());
        for (const std::string& s : statements) db.ExecuteSQL(s.c_str());
    }

    void MakeTable()
    {
        Execute({"CREATE TABLE OperationCommon (ID INTEGER, Name VARCHAR(255), Coast REAL, CoastService REAL, "
                 "Notes VARCHAR(255))",
                 "INSERT INTO OperationCommon VALUES (7, 'Покраска', 3.0, 0, 'x')",
                 "INSERT INTO OperationCommon VALUES (2, 'Упаковка', 1.5, 4.25, NULL)"});
    }

    std::string m_Db;
};

}  // namespace

TEST(ConnectValues, AreBraced)
{
    const struct {
        const char* value;
        const char* braced;
    } cases[] = {{"C:\\data\\erp.xls", "{C:\\data\\erp.xls}"},
                 {"a.db;DSN=other", "{a.db;DSN=other}"},
                 {"odd}name", "{odd}}name}"},
                 {"", "{}"}};
    for (const auto& c : cases) EXPECT_EQ(BraceConnectValue(c.value), c.braced);
}

TEST_F(CommonOperations, RowsInTableOrderAndTheOrderLine)
{
    MakeTable();
    CString error;
    const std::vector<CCommonOperationRow> rows = ReadCommonOperations(error);
    EXPECT_EQ(std::string(error), "");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 7);
    EXPECT_EQ(std::string(rows[0].name), "Покраска");
    EXPECT_EQ(std::string(rows[1].name), "Упаковка");
    EXPECT_FLOAT_EQ(rows[1].coastService, 4.25f);

    CCommonOperationRow chosen;
    ASSERT_TRUE(FindCommonOperation(7, chosen, error));
    std::unique_ptr<COperationCommon> line(COperationCommon::FromRow(chosen, 4));
    EXPECT_FLOAT_EQ(line->m_Total, 12.0f);
    EXPECT_FALSE(FindCommonOperation(99, chosen, error));

    // Edited: 2.0 x 3 + 1.5
    line->SetValues("Покраска", 2.0f, 3.0f, 1.5f);
    EXPECT_FLOAT_EQ(line->m_Total, 7.5f);
}

// Costs that are no costs (infinite, beyond a float, negative) are read
// as the table holds them and refused by name; so are quantities that give
// no total.
TEST_F(CommonOperations, RowsWhoseCostsAreNoCostsAreRefusedByName)
{
    Execute({"CREATE TABLE OperationCommon (ID INTEGER, Name VARCHAR(255), Coast REAL, CoastService REAL, "
             "Notes VARCHAR(255))",
             "INSERT INTO OperationCommon VALUES (3, 'Сварка', 9e999, 0, '')",
             "INSERT INTO OperationCommon VALUES (4, 'Резка', -2.5, 0, '')",
             "INSERT INTO OperationCommon VALUES (5, 'Гибка', 1, 1e39, '')",
             "INSERT INTO OperationCommon VALUES (6, 'Сборка', 2, 0.5, '')"});
    CString error;
    const std::vector<CCommonOperationRow> rows = ReadCommonOperations(error);
    ASSERT_EQ(rows.size(), 4u) << error.GetString();
    const struct {
        const char* text;  // empty: a good row
    } expected[] = {{"Операция ID=3 \"Сварка\": [Coast]=inf не стоимость."},
                    {"Операция ID=4 \"Резка\": [Coast]=-2.5 не стоимость."},
                    {"Операция ID=5 \"Гибка\": [CoastService]=inf не стоимость."},
                    {""}};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(std::string(BadCommonOperationCosts(rows[i])).substr(0, std::string(expected[i].text).size()),
                  expected[i].text);
    const CCommonOperationRow& good = rows[3];
    EXPECT_TRUE(BadCommonOperationCosts(good).IsEmpty());
    for (double q : {std::nan(""), -1.0, HUGE_VAL, 1e39, 2e38})
        EXPECT_THAT(std::string(BadCommonOperationQuantity(good, q)), HasSubstr("ID=6 \"Сборка\": количество")) << q;
    EXPECT_TRUE(BadCommonOperationQuantity(good, 4).IsEmpty());
}

TEST_F(CommonOperations, LongNamesAreCut)
{
    Execute({"CREATE TABLE OperationCommon (ID INTEGER, Name TEXT, Coast REAL, CoastService REAL, Notes TEXT)",
             "INSERT INTO OperationCommon VALUES (1, '" + std::string(300, 'n') + "', 1, 0, '')"});
    CString error;
    const auto rows = ReadCommonOperations(error);
    ASSERT_EQ(rows.size(), 1u) << error.GetString();
    EXPECT_EQ(std::string(rows[0].name), std::string(255, 'n'));
}

// Hostile rows: costs that are no number, infinite, beyond a float or
// negative; names of 255 characters and more, in Cyrillic (two bytes a
// character), outside Windows-1251, or bytes of the 8-bit code page; empty
// values. Each row reads; a name keeps at most 255 characters, whole; a
// cost that is no cost is refused by the row's name, and the order line made
// from every other row stores and loads.
TEST_F(CommonOperations, HostileRows)
{
    const std::string cyr255 = [] {
        std::string s;
        for (int i = 0; i < 255; ++i) s += "ж";
        return s;
    }();
    struct Row {
        std::string values;  // the SQL values after the id
        std::string name;    // as read
        float coast, service;  // NAN where the cost is refused
    } rows[] = {
        {"'Резка', -12.5, -0.25, ''", "Резка", NAN, NAN},
        {"'inf', 9e999, -9e999, ''", "inf", NAN, NAN},
        {"'big', 1e300, 3.0e38, ''", "big", NAN, NAN},
        {"'nan', 'nan', '-NaN', NULL", "nan", NAN, NAN},
        {"'text cost', 'abc', '12x', ''", "text cost", 0.0f, 12.0f},
        {"'" + cyr255 + "', 1, 2, ''", cyr255, 1.0f, 2.0f},
        {"'" + cyr255 + "ЖЖ', 1, 2, ''", cyr255, 1.0f, 2.0f},
        {"'" + std::string(254, 'a') + "Ø9', 1, 2, ''", std::string(254, 'a') + "Ø", 1.0f, 2.0f},
        {"'Café ✓ 日本 😀', 1, 2, ''", "Café ✓ 日本 😀", 1.0f, 2.0f},
        {"CAST(X'CFEEEAF0E0F1EAE0' AS TEXT), 1, 2, ''", "Покраска", 1.0f, 2.0f},
        {"'', 0, 0, ''", "", 0.0f, 0.0f},
        {"NULL, NULL, NULL, NULL", "", 0.0f, 0.0f},
    };
    std::vector<std::string> sql = {
        "CREATE TABLE OperationCommon (ID INTEGER, Name TEXT, Coast REAL, CoastService REAL, Notes TEXT)"};
    for (size_t i = 0; i < std::size(rows); ++i)
        sql.push_back("INSERT INTO OperationCommon VALUES (" + std::to_string(i + 1) + ", " + rows[i].values + ")");
    Execute(sql);
    CString error;
    const auto read = ReadCommonOperations(error);
    ASSERT_EQ(read.size(), std::size(rows)) << error.GetString();
    EXPECT_EQ(std::string(error), "");
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].values);
        EXPECT_EQ(read[i].id, static_cast<long>(i + 1));
        EXPECT_EQ(std::string(read[i].name), rows[i].name);
        if (std::isnan(rows[i].coast)) {
            EXPECT_THAT(std::string(BadCommonOperationCosts(read[i])), HasSubstr("ID=" + std::to_string(i + 1) + " "));
            continue;
        }
        EXPECT_TRUE(BadCommonOperationCosts(read[i]).IsEmpty());
        EXPECT_FLOAT_EQ(read[i].coast, rows[i].coast);
        EXPECT_FLOAT_EQ(read[i].coastService, rows[i].service);
        std::unique_ptr<COperationCommon> line(COperationCommon::FromRow(read[i], 1));
        EXPECT_TRUE(std::isfinite(line->m_Total));
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            line->Serialize(ar);
            ar.Close();
        }
        file.SeekToBegin();
        COperationCommon back;
        CArchive ar(&file, CArchive::load);
        back.Serialize(ar);
        EXPECT_EQ(std::string(back.m_Name), rows[i].name);
        EXPECT_FLOAT_EQ(back.m_Total, line->m_Total);
    }
}

TEST_F(CommonOperations, MissingSourceOrTableGivesTheDriversText)
{
    CString error;
    // No table in the database yet.
    Execute({"CREATE TABLE Other (ID INTEGER)"});
    EXPECT_TRUE(ReadCommonOperations(error).empty());
    EXPECT_THAT(std::string(error), HasSubstr("no such table"));

    CDatabase db;
    MissingSourceRecord record(&db);
    try {
        record.Open();
        ADD_FAILURE() << "a source nobody made opened";
    } catch (const CDBException& e) {
        EXPECT_THAT(e.GetErrorMessage(), HasSubstr("Data source name not found"));
    }
    EXPECT_FALSE(db.IsOpen());
}

TEST(CommonOperationLine, RecordMatchesHandWrittenBytes)
{
    COperationCommon line("Paint", 3.0f, 0.5f, 4.0f, 12.5f);
    fixtures::Writer w;
    w.dw(0).str("Paint").f(3.0f).f(4.0f).f(0.5f).f(12.5f);
    EXPECT_EQ(fixtures::Store([&](CArchive& ar) { line.Serialize(ar); }), w.bytes());
    COperationCommon back;
    fixtures::Load(w, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(std::string(back.m_Name), "Paint");
    EXPECT_FLOAT_EQ(back.m_Total, 12.5f);
}
