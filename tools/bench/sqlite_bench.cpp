// The statement runner against the raw SQLite C API on the same work: 10,000
// inserts in one transaction, each statement compiled, stepped and released,
// then one select reading every row back. Prints the ratio runner / raw.
#include "core/qvCreateSQL.h"
#include "core/qvSqliteApi.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Both sides build their statements with the same function and create the same table, each in a
// database file of its own. Each side times one insert transaction, then averages repeated full
// selects. The main function runs the two in turn over several rounds and compares the best times.
// The printed labels spell out 10000, so a new row count has to be changed there too.
constexpr int kRows = 10000;
constexpr int kSelectPasses = 20;
using Clock = std::chrono::steady_clock;

// Called inside both timed insert loops, so the cost of building the text counts equally for each
// side. The apostrophe in the description has to be escaped in an SQL literal; row 3 carries
// "freezer d'Alembert 21".
std::string InsertText(int i)
{
    TqvCreateSql sql;
    sql.Insert("t");
    sql.AddIntValue("id", i);
    sql.AddValue("name", "instrument " + std::to_string(i));
    sql.AddValue("descr", "freezer d'Alembert " + std::to_string(i * 7));
    return sql.GetSql();
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Both in seconds: insert covers the whole transaction, select is the mean of one pass over the
// table.
struct Times {
    double insert;
    double select;
};

Times RunRunner(const std::string& path)
{
    TqvSqliteServer server("", kEngineLibraryName);
    if (!server.Connect(path))
        throw std::runtime_error(server.GetLastError());
    TqvSqliteQuery query(server);
    (void)query.Execute("create table t (id integer, name varchar(40), descr varchar(60));");
    auto start = Clock::now();
    query.BeginTransaction();
    for (int i = 0; i < kRows; ++i)
        (void)query.Execute(InsertText(i));
    query.Commit();
    const double insert = Seconds(start);

    start = Clock::now();
    std::size_t bytes = 0;
    for (int pass = 0; pass < kSelectPasses; ++pass) {
        if (query.Execute("Select * from t;")) {
            // Fields are read before the first Next, so the loop relies on Execute leaving the
            // query on the first row.
            while (!query.Eof()) {
                bytes += static_cast<std::size_t>(query.FieldAsInteger("id"));
                bytes += query.FieldAsString("name").size() + query.FieldAsString("descr").size();
                query.Next();
            }
        }
        // Also reached when Execute fails, so each pass starts from a closed query.
        query.Close();
    }
    const double select = Seconds(start) / kSelectPasses;
    if (bytes == 0)
        std::printf("no rows read\n");
    return {insert, select};
}

Times RunRaw(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_exec(db, "create table t (id integer, name varchar(40), descr varchar(60));", nullptr, nullptr, nullptr);
    auto start = Clock::now();
    // Without an enclosing transaction SQLite commits each insert by itself, and the time would
    // mostly be that of the disk.
    sqlite3_exec(db, "BEGIN TRANSACTION", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRows; ++i) {
        const std::string text = InsertText(i);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, text.c_str(), -1, &stmt, nullptr);
        sqlite3_step(stmt);
        // Each statement has to be finalized before sqlite3_close, which otherwise refuses with
        // SQLITE_BUSY.
        sqlite3_finalize(stmt);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double insert = Seconds(start);

    start = Clock::now();
    std::size_t bytes = 0;
    for (int pass = 0; pass < kSelectPasses; ++pass) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "Select * from t;", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Columns go by position in the create statement, so reordering the table breaks these
            // indexes. Row 0 adds 0 + 12 + 20 = 32 to the sum.
            bytes += static_cast<std::size_t>(sqlite3_column_int64(stmt, 0));
            bytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))).size();
            bytes += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))).size();
        }
        sqlite3_finalize(stmt);
    }
    const double select = Seconds(start) / kSelectPasses;
    sqlite3_close(db);
    if (bytes == 0)
        std::printf("no rows read\n");
    return {insert, select};
}

} // namespace

int main()
{
    // The process id keeps runs going on at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("tavrol-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Times best{1e9, 1e9}, bestRaw{1e9, 1e9};
    for (int round = 0; round < 9; ++round) {
        // Each round needs new files, because "create table t" fails where the table already
        // exists.
        const std::string a = (dir / ("runner" + std::to_string(round) + ".db")).string();
        const std::string b = (dir / ("raw" + std::to_string(round) + ".db")).string();
        const Times runner = RunRunner(a);
        const Times raw = RunRaw(b);
        // Insert and select minimums are kept apart, so they may come from different rounds; the
        // 1e9 start values give way to the first round.
        best = {std::min(best.insert, runner.insert), std::min(best.select, runner.select)};
        bestRaw = {std::min(bestRaw.insert, raw.insert), std::min(bestRaw.select, raw.select)};
    }
    std::filesystem::remove_all(dir);
    std::printf("sqlite insert 10000 rows, runner: %.1f ms\n", best.insert * 1000);
    std::printf("sqlite insert 10000 rows, raw api: %.1f ms\n", bestRaw.insert * 1000);
    std::printf("sqlite insert ratio: %.2f (aim <= 1.5)\n", best.insert / bestRaw.insert);
    std::printf("sqlite select 10000 rows, runner: %.1f ms\n", best.select * 1000);
    std::printf("sqlite select 10000 rows, raw api: %.1f ms\n", bestRaw.select * 1000);
    std::printf("sqlite select ratio: %.2f (aim <= 1.5)\n", best.select / bestRaw.select);
    return 0;
}
