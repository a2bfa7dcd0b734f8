#pragma once

#include "platform/DateTime.h"
#include "platform/Stream.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TqvSqliteServer;
class TqvSqliteQuery;
class TqvCreateSql;

// The names of one table of a store.
struct TqvSqliteStoreTable {
    std::string TableName;
    std::string FieldSubPath;
    std::string FieldPath;
    std::string FieldValue;
};

// Named settings under path-like keys, kept in two tables of an SQLite database:
// its own file, or a connection borrowed from the data file. Used from the main
// thread only; no lock of its own. Writes and deletes report nothing; reads fall
// back to the caller's default.
class TqvSqliteStorage {
public:
    TqvSqliteStorage();
    ~TqvSqliteStorage();
    TqvSqliteStorage(const TqvSqliteStorage&) = delete;
    TqvSqliteStorage& operator=(const TqvSqliteStorage&) = delete;

    std::string ReadString(const std::string& key, const std::string& fallback);
    int ReadInteger(const std::string& key, int fallback);
    bool ReadBoolean(const std::string& key, bool fallback);
    double ReadFloat(const std::string& key, double fallback);
    TDateTime ReadDateTime(const std::string& key, TDateTime fallback);
    bool ReadStream(const std::string& key, TStream* stream);
    bool ReadListFieldAndValue(const std::string& key, std::vector<std::string>* list);
    bool ValueExists(const std::string& key);
    bool ValueExistsBlob(const std::string& key);

    void WriteString(const std::string& key, const std::string& value);
    void WriteInteger(const std::string& key, int value);
    void WriteBoolean(const std::string& key, bool value);
    void WriteFloat(const std::string& key, double value);
    void WriteDateTime(const std::string& key, TDateTime value);
    void WriteStream(const std::string& key, TStream& stream);
    void DeleteRegister(const std::string& key);
    void DeleteRegisterBlob(const std::string& key);
    void DeleteActualSubPath();

    void SetSubPath(const std::string& section);
    void SetDriverDll(const std::string& name);
    void SetDatabaseName(const std::string& path);
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void SetTableInfo(const TqvSqliteStoreTable& table) { m_tableInfo = table; }
    void SetTableBlobInfo(const TqvSqliteStoreTable& table) { m_tableBlobInfo = table; }
    const std::string& SubPath() const { return m_subPath; }
    const std::string& DriverDll() const { return m_driverDll; }
    const std::string& DatabaseName() const { return m_databaseName; }
    bool ReadOnly() const { return m_readOnly; }
    bool AttachedDB() const { return m_attached; }
    bool IsOpen() const { return m_open; }
    const TqvSqliteStoreTable& TableInfo() const { return m_tableInfo; }
    const TqvSqliteStoreTable& TableBlobInfo() const { return m_tableBlobInfo; }

    void CloseDatabase();
    // The store then works with the caller's objects and never frees them.
    void AttachExternalConnection(TqvSqliteServer* dbc, TqvCreateSql* sql, TqvSqliteQuery* qry);
    void DetachExternalConnection();

    // Section and value name of a key under the current section.
    std::pair<std::string, std::string> SplitKeyPath(const std::string& key) const;

private:
    bool openDatabase();
    void closeDatabase();
    void createTables();
    void createTable(const TqvSqliteStoreTable& table);
    bool verificaRegistroExiste(const TqvSqliteStoreTable& table, const std::string& section,
                                const std::string& name);
    void WhereValue(const TqvSqliteStoreTable& table, const std::string& section, const std::string& name);
    void WhereSection(const TqvSqliteStoreTable& table, const std::string& section);
    void WriteRow(const TqvSqliteStoreTable& table, const std::string& key, const std::string* text,
                  TStream* stream);
    void DeleteRows(const TqvSqliteStoreTable& table, const std::string& key);
    bool Exists(const TqvSqliteStoreTable& table, const std::string& key);

    std::string m_driverDll;
    std::string m_databaseName = "configFile.db";
    bool m_readOnly = false;
    std::string m_subPath = "SUBPATH";
    bool m_attached = false;
    TqvSqliteStoreTable m_tableInfo{"REGISTERS", "SUBPATH", "FIELD", "VALUE"};
    TqvSqliteStoreTable m_tableBlobInfo{"REGISTERS_BLOB", "SUBPATH", "FIELD", "VALUE"};

    bool m_open = false;
    // Own objects while the store has its own database; the pointers below point
    // to them, or to borrowed ones while attached.
    std::unique_ptr<TqvSqliteServer> m_ownConnection;
    std::unique_ptr<TqvCreateSql> m_ownSql;
    std::unique_ptr<TqvSqliteQuery> m_ownQuery;
    TqvSqliteServer* m_connection = nullptr;
    TqvCreateSql* m_sql = nullptr;
    TqvSqliteQuery* m_query = nullptr;
};
