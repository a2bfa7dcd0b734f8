/*
 * Loads the SQLite library at run time, opens a database with it and runs statements one at a
 * time. The server fills a table of engine functions and owns the connection; a query takes both
 * from it, so Connect comes before a query is made. Execute compiles, binds and makes the first
 * step, after which the fields of the current row can be read and Next moves on. Busy or failing
 * file access is retried within a time budget shared by all queries, and a failed statement rolls
 * back the open transaction.
 */
#include "core/qvSqliteApi.h"

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/Registry.h"
#include "platform/Win1252.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace sqlite_api {
// Extended codes keep the primary code in their low byte, so the mask catches all variants: 517, a
// busy snapshot, gives 517 & 0xFF = 5, plain busy.
bool IsRetryable(int result)
{
    const int primary = result & 0xFF;
    return primary == kBusy || primary == kLocked || primary == kIoErr || primary == kCantOpen;
}
} // namespace sqlite_api

namespace {

using namespace sqlite_api;
using Clock = std::chrono::steady_clock;

const char* const kExecuteError = "N\xE3o foi poss\xEDvel executar comando Sql.";

// Shared by all queries and atomic, so a change from another thread is seen by waits already
// running: the loops load the values afresh on every pass.
std::atomic<std::int64_t> g_busyBudgetMs{30000};
std::atomic<std::int64_t> g_compilePauseMs{150};

bool WithinBudget(Clock::time_point start)
{
    return Clock::now() - start < std::chrono::milliseconds(g_busyBudgetMs.load());
}

template <typename F>
bool Resolve(const DynamicLibrary& library, F& target, const char* name)
{
    target = library.Function<F>(name);
    return target != nullptr;
}

} // namespace

std::string ResolveEngineLibrary(const std::string& name)
{
    // Only the standard engine name, in any letter case, is redirected to the machine setting;
    // another name is used as given.
    if (AnsiSameText(name, kEngineLibraryName))
        return ReadMachineSetting("SqliteLibrary", "libsqlite3.so.0");
    return name;
}

// --- TqvSqliteDb ---

TqvSqliteDb::~TqvSqliteDb()
{
    Close();
}

bool TqvSqliteDb::Open(const std::string& fileName, bool readOnly)
{
    Close();
    // The engine takes UTF-8 file names; the system's names are 8-bit texts.
    const std::string utf8 = win1252::ToUtf8(fileName);
    // Flag 1 opens for reading only, so a missing file is an error, while plain open creates it.
    const int result = readOnly ? m_api.open_v2(utf8.c_str(), &m_handle, 1, nullptr)
                                : m_api.open(utf8.c_str(), &m_handle);
    if (result != kOk) {
        // The engine mostly hands out a handle even when opening fails. It holds the error text
        // and must still be closed, so the text is copied first; a null handle means there was no
        // memory for one.
        m_lastError = std::string("N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o banco de dados.") + "\n" +
                      (m_handle ? m_api.errmsg(m_handle) : "out of memory");
        if (m_handle)
            m_api.close(m_handle);
        m_handle = nullptr;
        return false;
    }
    // From here on results may carry detail above the low byte, which is why later checks mask
    // with 0xFF.
    m_api.extended_result_codes(m_handle, 1);
    m_opened = true;
    return true;
}

void TqvSqliteDb::Close()
{
    if (m_handle) {
        m_api.close(m_handle);
        m_handle = nullptr;
    }
    m_opened = false;
}

// --- TqvSqliteServer ---

TqvSqliteServer::TqvSqliteServer(const std::string& logFileName, const std::string& libraryFileName)
    : m_logFileName(logFileName)
{
    const std::string library = ResolveEngineLibrary(libraryFileName);
    bool ok = m_library.Load(library);
    // Once one step has failed, ok stays false and the remaining lookups are skipped.
    ok = ok && Resolve(m_library, m_api.open, "sqlite3_open");
    ok = ok && Resolve(m_library, m_api.open_v2, "sqlite3_open_v2");
    ok = ok && Resolve(m_library, m_api.close, "sqlite3_close");
    ok = ok && Resolve(m_library, m_api.prepare_v2, "sqlite3_prepare_v2");
    ok = ok && Resolve(m_library, m_api.step, "sqlite3_step");
    ok = ok && Resolve(m_library, m_api.reset, "sqlite3_reset");
    ok = ok && Resolve(m_library, m_api.finalize, "sqlite3_finalize");
    ok = ok && Resolve(m_library, m_api.column_count, "sqlite3_column_count");
    ok = ok && Resolve(m_library, m_api.column_type, "sqlite3_column_type");
    ok = ok && Resolve(m_library, m_api.column_name, "sqlite3_column_name");
    ok = ok && Resolve(m_library, m_api.column_int, "sqlite3_column_int");
    ok = ok && Resolve(m_library, m_api.column_int64, "sqlite3_column_int64");
    ok = ok && Resolve(m_library, m_api.column_text, "sqlite3_column_text");
    ok = ok && Resolve(m_library, m_api.column_double, "sqlite3_column_double");
    ok = ok && Resolve(m_library, m_api.column_blob, "sqlite3_column_blob");
    ok = ok && Resolve(m_library, m_api.bind_blob, "sqlite3_bind_blob");
    ok = ok && Resolve(m_library, m_api.column_bytes, "sqlite3_column_bytes");
    ok = ok && Resolve(m_library, m_api.errmsg, "sqlite3_errmsg");
    ok = ok && Resolve(m_library, m_api.extended_result_codes, "sqlite3_extended_result_codes");
    if (!ok) {
        // A library without every entry point is refused like one that does not load.
        m_library.Unload();
        throw Exception("N\xE3o foi poss\xEDvel carregar o arquivo '" + library + "'");
    }
}

TqvSqliteServer::~TqvSqliteServer()
{
    Disconnect();
}

bool TqvSqliteServer::Connect(const std::string& fileName, bool readOnly)
{
    // While connected, a further call keeps the open database whatever file it names; Disconnect
    // must come first to switch.
    if (m_connected)
        return true;
    auto db = std::make_unique<TqvSqliteDb>(m_api);
    if (!db->Open(fileName, readOnly)) {
        m_lastError = db->LastError();
        return false;
    }
    // The new connection is taken over only after it has opened, so a failed attempt leaves the
    // database name as it was.
    m_db = std::move(db);
    m_databaseName = fileName;
    m_connected = true;
    return true;
}

void TqvSqliteServer::Disconnect()
{
    m_db.reset();
    m_connected = false;
}

void TqvSqliteServer::Log(const std::string& text) const
{
    if (m_logFileName.empty())
        return;
    // Opened and closed for each entry, so a line has left the program's buffers when Log returns.
    // A log that cannot be opened is passed over.
    if (FILE* file = std::fopen(m_logFileName.c_str(), "a")) {
        std::fprintf(file, "%s - %06d> %s\n", FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()).c_str(),
                     static_cast<int>(getpid()), text.c_str());
        std::fclose(file);
    }
}

// --- TqvSqliteQuery ---

void TqvSqliteQuery::SetBusyTiming(BusyTiming timing)
{
    g_busyBudgetMs = timing.budget.count();
    g_compilePauseMs = timing.compilePause.count();
}

TqvSqliteQuery::BusyTiming TqvSqliteQuery::GetBusyTiming()
{
    return {std::chrono::milliseconds(g_busyBudgetMs.load()), std::chrono::milliseconds(g_compilePauseMs.load())};
}

TqvSqliteQuery::TqvSqliteQuery(TqvSqliteServer& connection)
    : m_api(connection.Api()), m_db(connection.Handle()), m_connection(connection)
{
}

TqvSqliteQuery::~TqvSqliteQuery()
{
    // A transaction still open is committed, not dropped; whoever wants to discard the work must
    // call Rollback before the query goes.
    if (m_transaction)
        (void)Commit();
    Close();
    m_connection.Log("Delete lock in TqvSqliteQuery");
}

bool TqvSqliteQuery::Execute(const std::string& statement, const Params* params)
{
    // The lock is taken here and not in ExecuteUnlocked, because that method calls itself for the
    // ROLLBACK after a failure.
    std::lock_guard guard(m_lock);
    return ExecuteUnlocked(statement, params);
}

bool TqvSqliteQuery::ExecuteUnlocked(const std::string& statement, const Params* params)
{
    Close();
    m_columns.clear();
    m_columnCount = 0;
    m_connection.Log(statement);

    const auto fail = [&](const std::string& message, const std::string& detail) {
        // Comes first because the engine keeps only the message of its latest call, which the
        // rollback below would replace.
        RecordError(message, detail);
        m_eof = true;
        if (m_statement) {
            m_api.finalize(m_statement);
            m_statement = nullptr;
        }
        m_bound.clear();
        if (m_transaction) {
            // One rollback, whose own failure starts no further one; the texts
            // of the failed statement are what the caller reads afterwards.
            const std::string error = m_lastError;
            const std::string errorDetail = m_lastErrorDetail;
            // Cleared before the nested call so that a failing ROLLBACK cannot start another. If
            // it does fail, the flag is set again and the transaction still counts as open.
            m_transaction = false;
            if (!ExecuteUnlocked("ROLLBACK", nullptr))
                m_transaction = true;
            m_lastError = error;
            m_lastErrorDetail = errorDetail;
            m_eof = true;
        }
        return false;
    };

    if (!m_db)
        return fail(kExecuteError, statement + " (" + IntToStr(kMisuse) + ") ");
    if (statement.find('\0') != std::string::npos) {
        // The engine would silently stop at the zero byte and run a shorter statement.
        return fail(kExecuteError, statement.substr(0, statement.find('\0')) + " (" + IntToStr(kMisuse) +
                                       ") \nthe statement holds a zero byte");
    }

    const auto compileStart = Clock::now();
    // Only the first statement of the text is compiled; anything after it is ignored. On an error
    // the engine sets the statement to null, so a retry has nothing to free.
    int result = m_api.prepare_v2(m_db, statement.c_str(), -1, &m_statement, nullptr);
    while (IsRetryable(result) && WithinBudget(compileStart)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(g_compilePauseMs.load()));
        result = m_api.prepare_v2(m_db, statement.c_str(), -1, &m_statement, nullptr);
    }
    if ((result & 0xFF) != kOk || !m_statement) {
        if ((result & 0xFF) == kOk)
            result = kMisuse; // an empty statement text compiles to nothing
        return fail(kExecuteError, statement + " (" + IntToStr(result) + ") ");
    }

    const std::string upper = AnsiUpperCase(statement);
    // The words count anywhere in the text, so "INSERT INTO a SELECT * FROM b" is treated as a
    // query too: it has no columns and stays open until the next Close.
    const bool query = upper.find("SELECT") != std::string::npos || upper.find("PRAGMA") != std::string::npos;
    if (query) {
        m_columnCount = m_api.column_count(m_statement);
        for (int i = 0; i < m_columnCount; ++i) {
            const char* name = m_api.column_name(m_statement, i);
            m_columns.emplace_back(name ? name : "");
        }
    }

    // Bound as static data: the copies live until the statement is closed.
    if (params) {
        m_bound.reserve(params->size()); // no reallocation may move bound bytes
        // The engine numbers its places from 1, so the first stream fills the first "?".
        int place = 1;
        for (TStream* stream : *params) {
            std::string bytes;
            // A null stream binds a blob of zero length, not NULL, since data() of an empty string
            // is not null.
            if (stream) {
                // The whole stream is bound wherever it stands, and its position is put back
                // afterwards. The second resize drops the tail if fewer bytes were read than Size
                // promised.
                const std::int64_t keep = stream->Position();
                stream->SetPosition(0);
                bytes.resize(static_cast<std::size_t>(stream->Size()));
                bytes.resize(stream->Read(bytes.data(), bytes.size()));
                stream->SetPosition(keep);
            }
            m_bound.push_back(std::move(bytes));
            const std::string& b = m_bound.back();
            m_api.bind_blob(m_statement, place++, b.data(), static_cast<int>(b.size()), nullptr);
        }
    }

    // Stepping gets a budget of its own, so with the default of 30000 ms one statement may wait
    // about 60 seconds in all.
    const auto stepStart = Clock::now();
    result = m_api.step(m_statement);
    while (IsRetryable(result) && WithinBudget(stepStart))
        result = m_api.step(m_statement);

    if (result == kRow || result == kDone) {
        // The first row is already fetched here: callers read its fields before they call Next. A
        // query without rows is at its end at once.
        m_eof = result == kDone;
        if (!query) {
            m_api.finalize(m_statement);
            m_statement = nullptr;
            m_bound.clear();
        }
        return true;
    }
    return fail(kExecuteError, statement + " (" + IntToStr(result) + ") ");
}

void TqvSqliteQuery::RecordError(const std::string& message, const std::string& detail)
{
    m_lastError = message;
    m_lastErrorDetail = detail;
    const char* engine = m_db ? m_api.errmsg(m_db) : nullptr;
    // "not an error" is the engine's text when its last call succeeded, as after a check made here
    // and not by the engine.
    if (engine && *engine && std::string(engine) != "not an error") {
        m_connection.Log(engine);
        m_lastErrorDetail += "\n";
        m_lastErrorDetail += engine;
    }
}

void TqvSqliteQuery::Next()
{
    // Stepping past the end is prevented because the engine would start the statement over.
    if (!m_statement || m_eof)
        return;
    if (m_api.step(m_statement) != kRow)
        m_eof = true;
}

int TqvSqliteQuery::ColumnIndex(std::string_view columnName) const
{
    // An exact match wins over one that differs in case: with columns "ID" and "id", asking for
    // "id" gives 1, while "Id" gives 0. Of equal names the first is taken.
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == columnName)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (AnsiSameText(m_columns[i], columnName))
            return static_cast<int>(i);
    return -1;
}

std::string TqvSqliteQuery::FieldAsString(std::string_view columnName) const
{
    const int index = ColumnIndex(columnName);
    if (index < 0 || !HasRow())
        return {};
    // The type is asked before the value is fetched, as fetching may convert it and change the
    // answer. NULL and blobs give an empty text, so FieldType is needed to tell NULL from an empty
    // string.
    switch (m_api.column_type(m_statement, index)) {
    case kInteger:
        return IntToStr(m_api.column_int64(m_statement, index));
    case kFloat:
        return FloatToStr(m_api.column_double(m_statement, index));
    case kText: {
        // A text ends at its terminating zero, as the system's texts do.
        const unsigned char* text = m_api.column_text(m_statement, index);
        return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    }
    default:
        return {};
    }
}

int TqvSqliteQuery::FieldAsInteger(std::string_view columnName) const
{
    // An integer column converts without its text; the result is the same.
    const int index = ColumnIndex(columnName);
    if (index >= 0 && HasRow() && m_api.column_type(m_statement, index) == kInteger) {
        const std::int64_t value = m_api.column_int64(m_statement, index);
        // A larger value such as 3000000000 does not fit and is left to StrToInt by way of its
        // text.
        if (value >= INT32_MIN && value <= INT32_MAX)
            return static_cast<int>(value);
    }
    const std::string text = FieldAsString(columnName);
    if (text.empty())
        return 0;
    return StrToInt(text);
}

int TqvSqliteQuery::FieldType(std::string_view columnName) const
{
    const int index = ColumnIndex(columnName);
    if (index < 0 || !HasRow())
        return kNull;
    return m_api.column_type(m_statement, index);
}

void TqvSqliteQuery::FieldToStream(std::string_view columnName, TStream& stream) const
{
    const int index = ColumnIndex(columnName);
    // Only blobs are written, at the stream's current position; in all other cases the stream
    // stays untouched.
    if (index < 0 || !HasRow() || m_api.column_type(m_statement, index) != kBlob)
        return;
    const void* data = m_api.column_blob(m_statement, index);
    const int bytes = m_api.column_bytes(m_statement, index);
    if (data && bytes > 0)
        stream.Write(data, static_cast<std::size_t>(bytes));
}

void TqvSqliteQuery::Close()
{
    if (!m_statement)
        return;
    const auto start = Clock::now();
    // reset repeats the error of the last step, so a failure while fetching rows can surface here.
    int result = m_api.reset(m_statement);
    while (IsRetryable(result) && WithinBudget(start))
        result = m_api.reset(m_statement);
    if ((result & 0xFF) != kOk && (result & 0xFF) != kDone)
        RecordError("N\xE3o foi poss\xEDvel executar comando Sql SQL_Reset (" + IntToStr(result) + ") ", "");
    // Runs even when reset failed, so the statement is always freed; only afterwards may the bound
    // bytes go.
    result = m_api.finalize(m_statement);
    if ((result & 0xFF) != kOk && (result & 0xFF) != kDone)
        RecordError("N\xE3o foi poss\xEDvel executar comando Sql SQL_Finalize (" + IntToStr(result) + ") ", "");
    m_statement = nullptr;
    m_bound.clear();
    m_eof = true;
}

bool TqvSqliteQuery::BeginTransaction()
{
    // Transactions do not nest: a second call reports true without a new BEGIN, and a single
    // Commit ends them both.
    if (!m_transaction)
        m_transaction = ExecuteUnlocked("BEGIN TRANSACTION", nullptr);
    return m_transaction;
}

bool TqvSqliteQuery::Commit()
{
    if (!m_transaction)
        return true;
    // When COMMIT fails, ExecuteUnlocked has already tried a ROLLBACK. After a false result the
    // changes are therefore gone, unless that failed too and the transaction is still marked open.
    const bool ok = ExecuteUnlocked("COMMIT", nullptr);
    if (ok)
        m_transaction = false;
    return ok;
}

void TqvSqliteQuery::Rollback()
{
    if (!m_transaction)
        return;
    if (ExecuteUnlocked("ROLLBACK", nullptr))
        m_transaction = false;
}
