#pragma once

#include "core/Manipulable.h"
#include "core/qvSqliteApi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Language;
class TConfiguracao;
class TInstrumento;
class TqvAlarmGprs;
class TqvAlarmGprsList;
class TqvCreateSql;
class TqvSqliteStorage;
class TServidorGprs;
class TServidorLocal;
class TStoredTextCipher;

// The open data file (".vwr", an SQLite database of schema version 8): the
// servers, groups, GPRS instruments, GPRS alarm rules and administrator
// settings of the user's sites, and a key/value settings store in the same
// file. Opening creates a missing file and upgrades an older one.
//
// Main thread only. Every statement, the settings store's included, runs on
// the one statement runner, so an operation must run to its end before the
// next one starts; each operation begins and ends its own transaction.
// Operations return success and keep the failure's texts (GetLastError); the
// ones documented "shows" also show the failure themselves.
class TManipulaDadosDB : public IServerManipulable, public IGroupManipulable, public IInstrumentManipulable {
public:
    // The language's table (the main window's) holds the data file's message
    // keys; it is not owned and must outlive the object. Raises Exception
    // "Parameter 'Lang' must be defined" without one. A given connection is
    // taken over (the settings store is attached to it at once); without one
    // the object makes its own, not yet connected (raises when the engine
    // library cannot be loaded).
    explicit TManipulaDadosDB(const Language* lang, std::unique_ptr<TqvSqliteServer> connection = nullptr);
    // Commits a transaction left open, disconnects.
    ~TManipulaDadosDB() override;
    TManipulaDadosDB(const TManipulaDadosDB&) = delete;
    TManipulaDadosDB& operator=(const TManipulaDadosDB&) = delete;

    // Creates the file (readable and writable by its owner only) when none
    // exists at the path; otherwise opens it and upgrades its layout. An
    // existing file that is no readable, writable, undamaged SQLite
    // database, or whose tables, columns or settings row the program cannot
    // read once upgraded, is refused and left untouched. True also
    // when the upgrade failed or the file is of a newer version: the upgrade
    // tells the user itself and keeps its failure in GetLastError.
    [[nodiscard]] bool Open(const std::string& path);
    [[nodiscard]] bool CreateDataFile(const std::string& path);
    bool IsOpen() const;
    std::string GetFileName() const;
    std::string GetLastError() const { return m_lastError; }
    // The failed statement of the last failure (its values as written); empty
    // after ShowLastError.
    std::string GetLastErrorDetail() const { return m_lastErrorDetail; }
    // Shows the last failure through the global data module's database error
    // box (the statement goes, redacted, into the next crash report), then
    // forgets the statement.
    void ShowLastError();
    // The file's own settings store (sections "CONFIGS", "main"); nil while
    // it is not attached to an open file.
    TqvSqliteStorage* Settings() const;

    // IServerManipulable. LoadServers and DeleteServer show.
    [[nodiscard]] bool LoadServers(TServidorList& list) override;
    [[nodiscard]] bool AddServer(TServidor& server) override;
    [[nodiscard]] bool SaveServer(const TServidor& server) override;
    [[nodiscard]] bool DeleteServer(std::int32_t id) override;
    // IGroupManipulable. LoadGroups and DeleteGroup show.
    [[nodiscard]] bool AddGroup(TGrupoServidor& group) override;
    [[nodiscard]] bool SaveGroup(const TGrupoServidor& group) override;
    [[nodiscard]] bool DeleteGroup(std::int32_t id) override;
    [[nodiscard]] bool LoadGroups(TGrupoServidorList& list) override;
    // IInstrumentManipulable. DeleteInstrument and LoadInstruments show.
    // AddInstrument and SaveInstrument raise Exception "Parameter
    // 'instr->Servidor' must exists. Please inform Quorvel Controls." for an
    // instrument without Server.
    [[nodiscard]] bool AddInstrument(TInstrumento& instrument) override;
    [[nodiscard]] bool SaveInstrument(const TInstrumento& instrument) override;
    [[nodiscard]] bool DeleteInstrument(std::int32_t id) override;
    [[nodiscard]] bool LoadInstruments(TServidor& server) override;
    // LoadInstruments for every GPRS server of the list, with one statement
    // for the whole table; shows. Rows of other servers are not read.
    [[nodiscard]] bool LoadGprsInstruments(TServidorList& list);

    // GPRS alarm rules. The lists do not own their rules: the caller frees
    // the rules a load appends. LoadGprsAlarms shows; it appends the rules of
    // one instrument ordered by Sequencia.
    [[nodiscard]] bool LoadGprsAlarms(TInstrumento& instrument, TqvAlarmGprsList& list);
    // Every instrument of the server in list order; stops at the first failure.
    [[nodiscard]] bool LoadGprsAlarmsOfServer(TServidor& server, TqvAlarmGprsList& list);
    // LoadGprsAlarmsOfServer for every GPRS server of the list in list order,
    // with one statement for the rules and their conditions; shows.
    [[nodiscard]] bool LoadGprsAlarmsOfServers(TServidorList& servers, TqvAlarmGprsList& list);
    // In one transaction: the stored rules of every instrument of the server
    // are replaced by the list's, which get new ids. A failure leaves the
    // stored rules as they were.
    [[nodiscard]] bool ReplaceGprsAlarms(TServidor& server, TqvAlarmGprsList& list);
    // Stores one rule under a new id, inside the open transaction when there
    // is one, else in its own. Raises Exception "Parameter
    // 'alarme->Instrumento' must exists. Please inform Quorvel Controls."
    // for a rule without Instrumento.
    [[nodiscard]] bool AddGprsAlarm(TqvAlarmGprs& rule);
    // Shows; begins no transaction of its own.
    [[nodiscard]] bool DeleteGprsAlarmsOfInstrument(std::int32_t instrumentId);

    // Many saves as one transaction (one write of the file instead of one per
    // row): the operations between Begin and Commit join it. Begin is false,
    // with the failure kept, when no transaction could be begun; a
    // transaction already open is joined and left to its owner.
    [[nodiscard]] bool BeginSaves();
    [[nodiscard]] bool CommitSaves();

    // The loads of servers, groups and instruments skip a row holding a value
    // that does not convert, with a log line naming its table and id, and
    // load the rest. The text of one box naming the rows skipped since the
    // last call, in the file's language; empty when none was.
    std::string TakeSkippedRowsText();

    // The configuracao row. Both show. A failed load changes nothing.
    [[nodiscard]] bool LoadConfig(TConfiguracao& settings);
    [[nodiscard]] bool SaveConfig(const TConfiguracao& settings);

private:
    // A transaction of one operation on the runner: joins one that is open
    // (whose owner then ends it) or begins its own, which it rolls back when
    // left without a commit, by a failure or an exception.
    class Transaction {
    public:
        explicit Transaction(TqvSqliteQuery& query) : m_query(query) {}
        ~Transaction() { Rollback(); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        [[nodiscard]] bool Begin();
        // True at once when the transaction was joined.
        [[nodiscard]] bool Commit();
        void Rollback();

    private:
        TqvSqliteQuery& m_query;
        bool m_began = false;
    };
    enum class Check { Free, Taken, Failed };

    [[nodiscard]] bool CreateSchema(const std::string& path, TqvSqliteServer& connection);
    [[nodiscard]] bool UpgradeSchema();
    [[nodiscard]] bool CheckExistingFile(const std::string& path);
    // Whether the connected file holds every table and column the program
    // reads, and a settings row that reads; beforeUpgrade: what the upgrade
    // makes may still be missing. Reads only. False with the not-a-data-file
    // error kept and what lacks logged.
    [[nodiscard]] bool HoldsDataFileLayout(bool beforeUpgrade);
    void Close();

    // Whether the builder's select finds a row.
    Check RowFound();
    Check ServerNameInUse(const TServidor& server, bool saving);
    Check AddressInUse(const TServidor& server, bool saving);
    // added: the object being added, which gets the new id; nil when saving.
    [[nodiscard]] bool StoreServer(const TServidor& server, TServidor* added);
    [[nodiscard]] bool SaveServerRow(const TServidor& server, TServidor* added);
    [[nodiscard]] bool SaveLocalServer(const TServidorLocal& server, bool adding);
    [[nodiscard]] bool SaveGprsServer(const TServidorGprs& server, bool adding);
    std::int32_t NewServerId();
    [[nodiscard]] bool LoadLocalServers(TServidorList& list, const TStoredTextCipher& cipher);
    [[nodiscard]] bool LoadGprsServers(TServidorList& list);
    [[nodiscard]] bool SaveGroupRow(const TGrupoServidor& group, TGrupoServidor* added);
    [[nodiscard]] bool SaveInstrumentRow(const TInstrumento& instrument, TInstrumento* added);
    std::int32_t NewInstrumentId();
    std::int32_t NewGprsAlarmId();
    // One more than the largest id of the table; -1 with the failure kept.
    std::int32_t NextId(const std::string& table);

    // Runs a query and hands each row to readRow; a failed query or row is
    // kept and shown.
    [[nodiscard]] bool ReadRows(const std::string& statement, const std::function<void()>& readRow);
    // ReadRows, but a row whose readRow meets a value that does not convert
    // (IntField) is skipped and kept for TakeSkippedRowsText, named by its
    // id and the text of its nameColumn.
    [[nodiscard]] bool ReadRowsSkipping(const std::string& statement, const char* nameColumn,
                                        const std::function<void()>& readRow);
    // The integer column of the current row; one that does not convert
    // raises, inside ReadRowsSkipping, what skips the row.
    std::int32_t IntField(const char* table, const char* column) const;
    void ReadServerRow(TServidor& server);
    // The current row as an instrument added to the server, unless the
    // server has one of its id already.
    void ReadInstrumentRow(TServidor& server);
    // The current row of a rule joined with its condition.
    std::unique_ptr<TqvAlarmGprs> ReadRuleRow(TInstrumento* instrument);
    // Runs the builder's statement; false with the runner's texts kept.
    [[nodiscard]] bool Run();
    [[nodiscard]] bool Run(const std::string& statement);
    // Keeps the runner's texts as the last failure; false.
    bool TakeQueryError();
    // Keeps a language text as the last failure (no statement); false.
    bool TakeMessage(const char* key);
    // Keeps an error met while reading the rows of the statement; false.
    bool TakeReadError(const std::exception& error, const std::string& statement);

    // Destroyed in reverse: the store and the runner before the connection.
    std::unique_ptr<TqvSqliteServer> m_connection;
    std::unique_ptr<TqvCreateSql> m_builder;
    std::unique_ptr<TqvSqliteQuery> m_query;
    std::unique_ptr<TqvSqliteStorage> m_settings;
    std::string m_lastError;
    std::string m_lastErrorDetail;
    const Language* m_language;
    std::unique_ptr<Transaction> m_saves; // the transaction BeginSaves began
    std::vector<std::string> m_skippedRows; // "table id N (name)" each
};

// The open data file; nil while none is open. Set and freed by the main window.
extern TManipulaDadosDB* ManipulaDadosDB;
