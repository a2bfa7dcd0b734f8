/*
 * Stores named settings as rows of section, name and value, text in one table and streams in
 * another. Each path-like key is joined to the current section and split into a row's section and
 * name. The database is opened on first access through openDatabase, which returns at once while
 * borrowed objects are attached. One statement builder and one query serve all operations, so a
 * statement has to be built and run before the next is begun. Numbers, booleans and dates travel
 * as text through ReadString and WriteString.
 */
#include "core/qvSqliteStorage.h"

#include "core/qvCreateSQL.h"
#include "core/qvSqliteApi.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/Win1252.h"

namespace {

// At most one backslash goes from each end, so "\Forms\Main\" becomes "Forms\Main". Emptiness is
// tested twice because a key of a single backslash is already empty after the first step.
std::string StripBackslashes(std::string key)
{
    if (!key.empty() && key.front() == '\\')
        key.erase(0, 1);
    if (!key.empty() && key.back() == '\\')
        key.pop_back();
    return key;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

TqvSqliteStorage::TqvSqliteStorage() : m_driverDll(kEngineLibraryName) {}

TqvSqliteStorage::~TqvSqliteStorage()
{
    closeDatabase();
}

// The separator added after the section guarantees that rfind finds one, so a plain name splits
// too. With the section "SUBPATH", the key "Width" gives {"SUBPATH", "Width"} and "\Forms\Main\"
// gives {"SUBPATH\Forms", "Main"}.
std::pair<std::string, std::string> TqvSqliteStorage::SplitKeyPath(const std::string& key) const
{
    const std::string whole = m_subPath + "\\" + StripBackslashes(key);
    const auto last = whole.rfind('\\');
    return {whole.substr(0, last), whole.substr(last + 1)};
}

bool TqvSqliteStorage::openDatabase()
{
    if (m_open)
        return true;
    // Locals own the new objects until Connect succeeds, so a failed attempt leaves the members as
    // they were and the next access tries again.
    auto connection = std::make_unique<TqvSqliteServer>("", m_driverDll); // raises when the engine is missing
    auto sql = std::make_unique<TqvCreateSql>();
    if (!connection->Connect(m_databaseName))
        return false;
    m_ownConnection = std::move(connection);
    m_ownSql = std::move(sql);
    m_ownQuery = std::make_unique<TqvSqliteQuery>(*m_ownConnection);
    m_connection = m_ownConnection.get();
    m_sql = m_ownSql.get();
    m_query = m_ownQuery.get();
    // m_open is still false here; if creating the tables raises, everything is released so that a
    // later call starts afresh.
    try {
        createTables();
    } catch (...) {
        closeDatabase();
        throw;
    }
    m_open = true;
    return true;
}

void TqvSqliteStorage::closeDatabase()
{
    if (m_attached)
        return;
    m_ownSql.reset();
    // The query keeps a reference to the connection and its raw handle, so it has to go while both
    // are still valid.
    m_ownQuery.reset(); // commits an open transaction
    if (m_ownConnection)
        m_ownConnection->Disconnect();
    m_ownConnection.reset();
    m_connection = nullptr;
    m_sql = nullptr;
    m_query = nullptr;
    m_open = false;
}

void TqvSqliteStorage::CloseDatabase()
{
    closeDatabase();
}

void TqvSqliteStorage::createTables()
{
    if (!m_connection || !m_connection->IsConnected())
        return;
    createTable(m_tableInfo);
    createTable(m_tableBlobInfo);
}

// The SELECT is a probe: any failure is taken as a missing table and answered with CREATE TABLE,
// and an exception is raised when that fails too. SQLite does not enforce varchar lengths, so
// longer values are stored whole.
void TqvSqliteStorage::createTable(const TqvSqliteStoreTable& table)
{
    bool ok = m_query->Execute("Select * from " + table.TableName + ";");
    if (!ok)
        ok = m_query->Execute("CREATE TABLE " + table.TableName + " (" + table.FieldSubPath + " varchar(64), " +
                              table.FieldPath + " varchar(64), " + table.FieldValue + " varchar(500));");
    m_query->Close();
    if (!ok)
        throw Exception(m_query->GetLastError());
}

// Both sides are upper-cased, so keys that differ only in the case of ASCII letters reach the same
// rows.
void TqvSqliteStorage::WhereSection(const TqvSqliteStoreTable& table, const std::string& section)
{
    m_sql->Where("upper(" + table.FieldSubPath + ")", "=", AnsiUpperCase(section));
}

void TqvSqliteStorage::WhereValue(const TqvSqliteStoreTable& table, const std::string& section,
                                  const std::string& name)
{
    WhereSection(table, section);
    m_sql->AddWhere("AND", "upper(" + table.FieldPath + ")", "=", AnsiUpperCase(name));
}

bool TqvSqliteStorage::verificaRegistroExiste(const TqvSqliteStoreTable& table, const std::string& section,
                                              const std::string& name)
{
    m_sql->Select(table.TableName);
    WhereValue(table, section, name);
    const bool found = m_query->Execute(m_sql->GetSql()) && !m_query->Eof();
    m_query->Close();
    return found;
}

// The fallback covers a database that cannot be opened, a failed query and a missing row; a row
// holding an empty value returns that empty value.
std::string TqvSqliteStorage::ReadString(const std::string& key, const std::string& fallback)
{
    if (!openDatabase())
        return fallback;
    const auto [section, name] = SplitKeyPath(key);
    m_sql->Select(m_tableInfo.TableName);
    WhereValue(m_tableInfo, section, name);
    std::string value = fallback;
    if (m_query->Execute(m_sql->GetSql()) && !m_query->Eof())
        value = m_query->FieldAsString(m_tableInfo.FieldValue);
    m_query->Close();
    return value;
}

int TqvSqliteStorage::ReadInteger(const std::string& key, int fallback)
{
    return TryStrToInt(ReadString(key, "")).value_or(fallback);
}

bool TqvSqliteStorage::ReadBoolean(const std::string& key, bool fallback)
{
    const auto value = TryStrToInt(ReadString(key, ""));
    // Any integer other than 0 is true, so "-5" reads as true just like "1".
    return value ? *value != 0 : fallback;
}

double TqvSqliteStorage::ReadFloat(const std::string& key, double fallback)
{
    return TryStrToFloat(ReadString(key, "")).value_or(fallback);
}

TDateTime TqvSqliteStorage::ReadDateTime(const std::string& key, TDateTime fallback)
{
    return StorageTextToDateTime(ReadString(key, "")).value_or(fallback);
}

bool TqvSqliteStorage::ReadStream(const std::string& key, TStream* stream)
{
    if (!stream || !openDatabase())
        return false;
    const auto [section, name] = SplitKeyPath(key);
    m_sql->Select(m_tableBlobInfo.TableName);
    WhereValue(m_tableBlobInfo, section, name);
    bool found = false;
    if (m_query->Execute(m_sql->GetSql()) && !m_query->Eof()) {
        m_query->FieldToStream(m_tableBlobInfo.FieldValue, *stream);
        // Rewound so that the caller reads from the start; when no row is found the stream is left
        // untouched.
        stream->SetPosition(0);
        found = true;
    }
    m_query->Close();
    return found;
}

// The whole key names the section here, with no name split off: under "SUBPATH" the key "Recent"
// lists the rows of "SUBPATH\Recent" as "name=value", without those of sections below it. Entries
// are appended to what the list already holds.
bool TqvSqliteStorage::ReadListFieldAndValue(const std::string& key, std::vector<std::string>* list)
{
    if (!list || !openDatabase())
        return false;
    m_sql->Select(m_tableInfo.TableName);
    WhereSection(m_tableInfo, m_subPath + "\\" + StripBackslashes(key));
    bool found = false;
    if (m_query->Execute(m_sql->GetSql())) {
        while (!m_query->Eof()) {
            list->push_back(m_query->FieldAsString(m_tableInfo.FieldPath) + "=" +
                            m_query->FieldAsString(m_tableInfo.FieldValue));
            found = true;
            m_query->Next();
        }
    }
    m_query->Close();
    return found;
}

bool TqvSqliteStorage::Exists(const TqvSqliteStoreTable& table, const std::string& key)
{
    if (!openDatabase())
        return false;
    const auto [section, name] = SplitKeyPath(key);
    return verificaRegistroExiste(table, section, name);
}

bool TqvSqliteStorage::ValueExists(const std::string& key)
{
    return Exists(m_tableInfo, key);
}

bool TqvSqliteStorage::ValueExistsBlob(const std::string& key)
{
    return Exists(m_tableBlobInfo, key);
}

void TqvSqliteStorage::WriteRow(const TqvSqliteStoreTable& table, const std::string& key, const std::string* text,
                                TStream* stream)
{
    if (!openDatabase())
        return;
    const auto [section, name] = SplitKeyPath(key);
    // The lookup uses the same builder, so it has to finish before the UPDATE or INSERT is begun.
    const bool found = verificaRegistroExiste(table, section, name);
    if (found)
        m_sql->Update(table.TableName);
    else
        m_sql->Insert(table.TableName);
    // An UPDATE rewrites section and name too, so the row takes on the letter case of the latest
    // key.
    m_sql->AddValue(table.FieldSubPath, section);
    m_sql->AddValue(table.FieldPath, name);
    if (stream)
        m_sql->AddParam(table.FieldValue, stream);
    else
        m_sql->AddValue(table.FieldValue, *text);
    if (found)
        WhereValue(table, section, name);
    // Like every write of the store, its result is not reported.
    (void)m_query->Execute(m_sql->GetSql(), m_sql->GetParams());
}

void TqvSqliteStorage::WriteString(const std::string& key, const std::string& value)
{
    // Tested before WriteRow, so a refused write does not open the database.
    if (m_readOnly)
        return;
    WriteRow(m_tableInfo, key, &value, nullptr);
}

void TqvSqliteStorage::WriteInteger(const std::string& key, int value)
{
    WriteString(key, IntToStr(value));
}

void TqvSqliteStorage::WriteBoolean(const std::string& key, bool value)
{
    WriteString(key, value ? "1" : "0");
}

void TqvSqliteStorage::WriteFloat(const std::string& key, double value)
{
    WriteString(key, FloatToStr(value));
}

void TqvSqliteStorage::WriteDateTime(const std::string& key, TDateTime value)
{
    WriteString(key, DateTimeToStorageText(value));
}

void TqvSqliteStorage::WriteStream(const std::string& key, TStream& stream)
{
    WriteRow(m_tableBlobInfo, key, nullptr, &stream);
}

void TqvSqliteStorage::DeleteRows(const TqvSqliteStoreTable& table, const std::string& key)
{
    if (m_readOnly || !openDatabase())
        return;
    const auto [section, name] = SplitKeyPath(key);
    m_sql->Delete(table.TableName);
    WhereValue(table, section, name);
    (void)m_query->Execute(m_sql->GetSql());
}

void TqvSqliteStorage::DeleteRegister(const std::string& key)
{
    DeleteRows(m_tableInfo, key);
}

void TqvSqliteStorage::DeleteRegisterBlob(const std::string& key)
{
    DeleteRows(m_tableBlobInfo, key);
}

// Rows match on their whole section: under "SUBPATH" the value "Width" goes from both tables,
// while "Forms\Width", kept in section "SUBPATH\Forms", stays.
void TqvSqliteStorage::DeleteActualSubPath()
{
    if (m_readOnly || !openDatabase())
        return;
    for (const TqvSqliteStoreTable* table : {&m_tableInfo, &m_tableBlobInfo}) {
        m_sql->Delete(table->TableName);
        WhereSection(*table, m_subPath);
        (void)m_query->Execute(m_sql->GetSql());
    }
}

void TqvSqliteStorage::SetSubPath(const std::string& section)
{
    std::string value = section;
    if (!value.empty() && value.front() == '\\')
        value.erase(0, 1);
    if (!value.empty() && value.back() == '\\')
        value.pop_back();
    value = Trim(value);
    // A change of case alone keeps the earlier spelling, as lookups ignore case.
    if (AnsiUpperCase(value) != AnsiUpperCase(m_subPath))
        m_subPath = value;
}

// Closing makes the next access load the new library. While attached, the name is only stored, for
// when the store opens its own database again.
void TqvSqliteStorage::SetDriverDll(const std::string& name)
{
    const std::string value = Trim(name);
    if (AnsiUpperCase(value) == AnsiUpperCase(m_driverDll))
        return;
    m_driverDll = value;
    if (!m_attached)
        closeDatabase();
}

void TqvSqliteStorage::SetDatabaseName(const std::string& path)
{
    const std::string value = Trim(path);
    if (AnsiUpperCase(value) == AnsiUpperCase(m_databaseName))
        return;
    m_databaseName = value;
    if (!m_attached)
        closeDatabase();
}

// The store's own database is released before the arguments are checked, so a rejected call leaves
// it closed until the next access reopens it. Setting m_open makes openDatabase return at once, so
// no own connection is created while attached.
void TqvSqliteStorage::AttachExternalConnection(TqvSqliteServer* dbc, TqvCreateSql* sql, TqvSqliteQuery* qry)
{
    closeDatabase();
    if (!dbc)
        throw Exception("Parameter 'dbc' must not be NULL.");
    if (!sql)
        throw Exception("Parameter 'sql' must not be NULL.");
    if (!qry)
        throw Exception("Parameter 'qry' must not be NULL.");
    m_connection = dbc;
    m_sql = sql;
    m_query = qry;
    m_attached = true;
    m_open = true;
    createTables();
}

// Only the pointers are dropped. With m_open false, the next access opens the store's own database
// under m_databaseName.
void TqvSqliteStorage::DetachExternalConnection()
{
    m_connection = nullptr;
    m_sql = nullptr;
    m_query = nullptr;
    m_attached = false;
    m_open = false;
}
