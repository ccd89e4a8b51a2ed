// Rows of the common-operations table as a data source may hold them: the
// input is cut into rows (an id, a name of any bytes, two costs as raw
// doubles or as text), written into a SQLite file through the ODBC driver
// (the table emptied first) and read back as the program reads them. Every row is checked, and each
// one whose costs are costs becomes an order line that is stored and loaded
// again. Nothing may crash, leak, or make a total that is no number.
#include "fuzz/record_harness.h"
#include "production/common_operations.h"
#include "tests/support/odbc_driver.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A private ODBC set-up for the process: the SQLite driver and "ERP_Data"
// over one file. The file is neither synced nor journalled on disk (the
// data source's own options), so that writing the rows of an input costs no
// waits on the disk; the rows are a fuzz input's, not anyone's data.
const char* const kFastOptions = "SyncPragma=OFF;JournalMode=MEMORY";

const std::string& Database()
{
    static const std::string db = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("vexo_fuzz_odbc_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        test_support::KeepSqliteOdbcDriverLoaded();
        std::ofstream(dir / "odbcinst.ini") << "[SQLite3]\nDriver=" << test_support::kSqliteOdbcDriver << "\n";
        std::ofstream(dir / "odbc.ini") << "[ERP_Data]\nDriver=SQLite3\nDatabase=" << (dir / "erp.db").string()
                                        << "\nSyncPragma=OFF\nJournalMode=MEMORY\n";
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
        return (dir / "erp.db").string();
    }();
    return db;
}

// The harness's own connection, which writes each input's rows: opened once
// for the process, with the table made once and emptied for each input.
// The reader still opens its own connection for every read, as it does in
// the program.
CDatabase& Writer()
{
    static CDatabase* const db = [] {
        const std::string& file = Database();
        static CDatabase d;
        d.OpenEx(("DRIVER=SQLite3;Database=" + file + ";" + kFastOptions).c_str());
        d.ExecuteSQL("CREATE TABLE OperationCommon (ID INTEGER, Name TEXT, Coast REAL, CoastService REAL, Notes TEXT)");
        return &d;
    }();
    return *db;
}

// Bytes as an SQL literal no byte can break out of.
std::string HexText(const uint8_t* p, size_t n)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s = "CAST(X'";
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s + "' AS TEXT)";
}

// A cost: the flag byte says whether the 8 bytes are a double (written out
// in full, infinities and NaN as SQLite spells them) or text.
std::string Cost(uint8_t flag, const uint8_t* p)
{
    if (flag & 1) return HexText(p, 8);
    double v;
    std::memcpy(&v, p, 8);
    if (std::isnan(v)) return "NULL";
    if (std::isinf(v)) return v > 0 ? "9e999" : "-9e999";
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::QuietMessages();
    std::vector<std::string> rows;
    // A row: id (2 bytes), name length (1 byte, then the name), flags (1
    // byte), two costs (8 bytes each). At most 16 rows.
    size_t at = 0;
    while (rows.size() < 16 && at + 4 <= size) {
        const int id = data[at] | data[at + 1] << 8;
        const size_t len = std::min<size_t>(data[at + 2], size - at - 3);
        const std::string name = HexText(data + at + 3, len);
        at += 3 + len;
        if (at + 17 > size) break;
        const uint8_t flags = data[at];
        rows.push_back("INSERT INTO OperationCommon VALUES (" + std::to_string(id) + ", " + name + ", " +
                       Cost(flags, data + at + 1) + ", " + Cost(flags >> 1, data + at + 9) + ", '')");
        at += 17;
    }
    try {
        CDatabase& d = Writer();
        d.ExecuteSQL("DELETE FROM OperationCommon");
        for (const std::string& s : rows) d.ExecuteSQL(s.c_str());
    } catch (const CDBException&) {
        return 0;
    }
    CString error;
    for (const CCommonOperationRow& row : ReadCommonOperations(error)) {
        if (!BadCommonOperationCosts(row).IsEmpty()) continue;
        for (double q : {0.0, 1.0, 3.5, 1e30}) {
            if (!BadCommonOperationQuantity(row, q).IsEmpty()) continue;
            std::unique_ptr<COperationCommon> line(COperationCommon::FromRow(row, static_cast<float>(q)));
            if (!std::isfinite(line->m_Total)) std::abort();
            fuzzing::StoreAgain(line.get());
        }
    }
    return 0;
}
