#pragma once

#include "platform/DynamicLibrary.h"
#include "platform/Stream.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The SQLite engine is loaded at run time; these are the parts of its C
// interface the system calls, declared here so that nothing of the engine is
// linked at build time.
struct sqlite3;
struct sqlite3_stmt;

namespace sqlite_api {
using open_t = int (*)(const char*, sqlite3**);
using open_v2_t = int (*)(const char*, sqlite3**, int, const char*);
using close_t = int (*)(sqlite3*);
using prepare_v2_t = int (*)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
using step_t = int (*)(sqlite3_stmt*);
using reset_t = int (*)(sqlite3_stmt*);
using finalize_t = int (*)(sqlite3_stmt*);
using column_count_t = int (*)(sqlite3_stmt*);
using column_type_t = int (*)(sqlite3_stmt*, int);
using column_name_t = const char* (*)(sqlite3_stmt*, int);
using column_int_t = int (*)(sqlite3_stmt*, int);
using column_int64_t = std::int64_t (*)(sqlite3_stmt*, int);
using column_text_t = const unsigned char* (*)(sqlite3_stmt*, int);
using column_double_t = double (*)(sqlite3_stmt*, int);
using column_blob_t = const void* (*)(sqlite3_stmt*, int);
using bind_blob_t = int (*)(sqlite3_stmt*, int, const void*, int, void (*)(void*));
using column_bytes_t = int (*)(sqlite3_stmt*, int);
using errmsg_t = const char* (*)(sqlite3*);
using extended_result_codes_t = int (*)(sqlite3*, int);

// The 19 entry points, in the order they are resolved.
struct EntryPoints {
    open_t open = nullptr;
    open_v2_t open_v2 = nullptr;
    close_t close = nullptr;
    prepare_v2_t prepare_v2 = nullptr;
    step_t step = nullptr;
    reset_t reset = nullptr;
    finalize_t finalize = nullptr;
    column_count_t column_count = nullptr;
    column_type_t column_type = nullptr;
    column_name_t column_name = nullptr;
    column_int_t column_int = nullptr;
    column_int64_t column_int64 = nullptr;
    column_text_t column_text = nullptr;
    column_double_t column_double = nullptr;
    column_blob_t column_blob = nullptr;
    bind_blob_t bind_blob = nullptr;
    column_bytes_t column_bytes = nullptr;
    errmsg_t errmsg = nullptr;
    extended_result_codes_t extended_result_codes = nullptr;
};

// Result codes the system tests (on the primary, low 8 bits).
enum : int {
    kOk = 0, kBusy = 5, kLocked = 6, kIoErr = 10, kCantOpen = 14, kMisuse = 21, kRow = 100, kDone = 101
};
enum : int { kInteger = 1, kFloat = 2, kText = 3, kBlob = 4, kNull = 5 };

// Busy, locked, I/O-error and cannot-open results are retried.
bool IsRetryable(int result);
} // namespace sqlite_api

// The logical engine library name of the system; it stands for the library
// named by the machine-wide setting "SqliteLibrary" (default libsqlite3.so.0).
inline constexpr const char* kEngineLibraryName = "TavrolDb.dll";
std::string ResolveEngineLibrary(const std::string& name);

// One opened database handle and the text of its last open failure.
class TqvSqliteDb {
public:
    explicit TqvSqliteDb(const sqlite_api::EntryPoints& api) : m_api(api) {}
    ~TqvSqliteDb();
    TqvSqliteDb(const TqvSqliteDb&) = delete;
    TqvSqliteDb& operator=(const TqvSqliteDb&) = delete;

    bool Open(const std::string& fileName, bool readOnly);
    void Close();
    sqlite3* Handle() const { return m_handle; }
    bool Opened() const { return m_opened; }
    const std::string& LastError() const { return m_lastError; }

private:
    const sqlite_api::EntryPoints& m_api;
    sqlite3* m_handle = nullptr;
    std::string m_lastError;
    bool m_opened = false;
};

// A loaded engine and at most one open database. No lock: used from one thread.
class TqvSqliteServer {
public:
    // Raises Exception "Não foi possível carregar o arquivo '<name>'" when the
    // library cannot be loaded or lacks one of the entry points.
    TqvSqliteServer(const std::string& logFileName, const std::string& libraryFileName);
    ~TqvSqliteServer();
    TqvSqliteServer(const TqvSqliteServer&) = delete;
    TqvSqliteServer& operator=(const TqvSqliteServer&) = delete;

    [[nodiscard]] bool Connect(const std::string& fileName) { return Connect(fileName, false); }
    [[nodiscard]] bool Connect(const std::string& fileName, bool readOnly);
    void Disconnect();
    bool IsConnected() const { return m_connected; }
    std::string GetLastError() const { return m_lastError; }
    std::string GetDatabaseName() const { return m_databaseName; }
    void Log(const std::string& text) const;

    const sqlite_api::EntryPoints& Api() const { return m_api; }
    sqlite3* Handle() const { return m_db ? m_db->Handle() : nullptr; }

private:
    std::unique_ptr<TqvSqliteDb> m_db;
    sqlite_api::EntryPoints m_api;
    DynamicLibrary m_library;
    std::string m_logFileName;
    std::string m_databaseName;
    std::string m_lastError;
    bool m_connected = false;
};

// Runs one statement at a time on a connection and keeps a query's row cursor.
class TqvSqliteQuery {
public:
    using Params = std::vector<TStream*>;

    // How long busy results are retried and how long a compile pauses between tries.
    struct BusyTiming {
        std::chrono::milliseconds budget{30000};
        std::chrono::milliseconds compilePause{150};
    };
    static void SetBusyTiming(BusyTiming timing);
    static BusyTiming GetBusyTiming();

    explicit TqvSqliteQuery(TqvSqliteServer& connection);
    ~TqvSqliteQuery();
    TqvSqliteQuery(const TqvSqliteQuery&) = delete;
    TqvSqliteQuery& operator=(const TqvSqliteQuery&) = delete;

    [[nodiscard]] bool Execute(const std::string& statement, const Params* params = nullptr);
    bool Eof() const { return m_eof; }
    void Next();
    std::string FieldAsString(std::string_view columnName) const;
    // Raises EConvertError on a text that is no 32-bit integer.
    int FieldAsInteger(std::string_view columnName) const;
    // The engine's type of the named column of the current row (kInteger...
    // kNull); kNull when there is no such column or row.
    int FieldType(std::string_view columnName) const;
    void FieldToStream(std::string_view columnName, TStream& stream) const;
    void Close();

    bool BeginTransaction();
    bool Commit();
    void Rollback();
    bool InTransaction() const { return m_transaction; }

    std::string GetLastError() const { return m_lastError; }
    std::string GetLastErrorDetail() const { return m_lastErrorDetail; }

private:
    bool ExecuteUnlocked(const std::string& statement, const Params* params);
    void RecordError(const std::string& message, const std::string& detail);
    int ColumnIndex(std::string_view columnName) const;
    bool HasRow() const { return m_statement && !m_eof; }

    int m_columnCount = 0;
    const sqlite_api::EntryPoints& m_api;
    sqlite3* m_db;
    TqvSqliteServer& m_connection;
    sqlite3_stmt* m_statement = nullptr;
    std::vector<std::string> m_columns;
    std::vector<std::string> m_bound; // parameter bytes, kept while the statement lives
    bool m_eof = true;
    bool m_transaction = false;
    std::string m_lastError;
    std::string m_lastErrorDetail;
    std::recursive_mutex m_lock; // held by Execute from closing the old statement to the first step
};
