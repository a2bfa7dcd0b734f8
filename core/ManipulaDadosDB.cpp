// The data file object: creation of a new file, opening and upgrading an
// existing one, and what every row operation shares (ManipulaDadosDBRows.cpp).
#include "core/ManipulaDadosDB.h"

#include "core/Language.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "core/qvCreateSQL.h"
#include "core/qvSqliteApi.h"
#include "core/qvSqliteStorage.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/QtText.h"
#include "platform/Win1252.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDataFile, "tavrol.datafile")

TManipulaDadosDB* ManipulaDadosDB = nullptr;

namespace {

constexpr std::int32_t kSchemaVersion = 8;

// The schema of a new file, run in this order, each statement as it stands.
const std::array<const char*, 10> kSchema = {
    "create table grupos (id smallint not null, nome varchar(35) not null);",
    "create table servidores (id smallint not null, id_grupo smallint, nome varchar(35) not null, ativo char(1) not "
    "null, constraint grupo_id_fk foreign key (id_grupo) references grupos (id));",
    "create table servidor_local (serv_id smallint not null, ip varchar(30) not null, porta smallint not null, "
    "periodo smallint not null, usuario varchar(15), senha varchar(64), constraint servidor_local_id_fk foreign key "
    "(serv_id) references servidores (id));",
    "create table servidor_gprs  (serv_id smallint not null, phone varchar(30) not null, keepAlive smallint not "
    "null, imei varchar(15), pluginSMS varchar(30), constraint servidor_gprs_id_fk foreign key (serv_id) references "
    "servidores (id));",
    "create table instrumentos (id smallint not null, serv_id smallint not null, endereco smallint not null, modelo "
    "smallint not null, tipo smallint, tipo2 smallint, descricao varchar(30) not null, status smallint not null, "
    "constraint instrumentos_pk primary key (id));",
    "create table configuracao (versao smallint not null, adm_name varchar(64), adm_email varchar(50), adm_password "
    "varchar(32), pw_to_close char(1) not null);",
    "create table config_storage (Session varchar(256) not null, Name varchar(256) not null, Value varchar(500));",
    "create table alarmeGprs (id smallint not null, instr_id smallint not null, Sequencia smallint not null, "
    "Descricao varchar(50) not null, msg_erro varchar(150) not null, ativo char(1), constraint alarme_gprs_pk "
    "primary key (id));",
    "create table alarmeCondicao (sequenc smallint not null, alarme_id smallint not null, TipoDado smallint not "
    "null, PosPacote smallint not null, Operacao smallint not null, ValComp1 smallint not null, ValComp2 smallint "
    "not null, constraint alarme_condicao_pk primary key (sequenc, alarme_id), constraint alarme_condicao_fk "
    "foreign key (alarme_id) references alarmeGprs (id));",
    "insert into configuracao (versao, pw_to_close) values (8, '0');",
};
enum SchemaStatement { kServidores = 1, kServidorLocal = 2, kServidorGprs = 3, kInstrumentos = 4, kAlarmeGprs = 7,
                       kAlarmeCondicao = 8 };

const char* const kConnectError = "N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o banco de dados.";
// The engine's own words for the files it cannot use.
const char* const kCannotOpen = "unable to open database file";
const char* const kReadOnly = "attempt to write a readonly database";
const char* const kMalformed = "database disk image is malformed";
const char* const kNotADatabase = "file is not a database";

std::filesystem::path FilePath(const std::string& path)
{
    // File names are 8-bit texts; the file system takes UTF-8.
    return std::filesystem::path(win1252::ToUtf8(path));
}

// The engine's message at the end of a runner's detail (after its last line feed).
std::string EngineMessage(const TqvSqliteQuery& query)
{
    const std::string detail = query.GetLastErrorDetail();
    const auto feed = detail.rfind('\n');
    return feed == std::string::npos ? query.GetLastError() : detail.substr(feed + 1);
}

// A table the program reads, with the columns it reads of it.
struct TableColumns {
    const char* name;
    std::initializer_list<const char*> columns;
};
const TableColumns kGruposColumns{"grupos", {"id", "nome"}};
const TableColumns kServidoresColumns{"servidores", {"id", "id_grupo", "nome", "ativo"}};
// The first layout's servers, which the upgrade splits by kind.
const TableColumns kFirstServidoresColumns{
    "servidores", {"id", "id_grupo", "nome", "ativo", "ip", "porta", "periodo", "usuario", "senha"}};
const TableColumns kServidorLocalColumns{"servidor_local", {"serv_id", "ip", "porta", "periodo", "usuario", "senha"}};
const TableColumns kServidorGprsColumns{"servidor_gprs", {"serv_id", "phone", "keepAlive", "imei", "pluginSMS"}};
const TableColumns kConfiguracaoColumns{"configuracao",
                                        {"versao", "adm_name", "adm_email", "adm_password", "pw_to_close"}};
// The tables the upgrade makes when they are missing.
const TableColumns kMadeByUpgrade[] = {
    {"instrumentos", {"id", "serv_id", "endereco", "modelo", "tipo", "tipo2", "descricao", "status"}},
    {"alarmeGprs", {"id", "instr_id", "Sequencia", "Descricao", "msg_erro", "ativo"}},
    {"alarmeCondicao", {"sequenc", "alarme_id", "TipoDado", "PosPacote", "Operacao", "ValComp1", "ValComp2"}},
};
// The settings store's table, which attaching it makes when it is missing.
const TableColumns kStoreColumns{"config_storage_blob", {"Session", "Name", "Value"}};
// The store's blob table, made the same way; never read.
const char* const kStoreBlobTable = "REGISTERS_BLOB";

// Names as the engine compares them: ASCII letters without regard to case.
std::string Folded(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
        return static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    });
    return name;
}

// The named objects of a connected file (tables, views, indexes, triggers)
// by folded name, read from its catalogue. Reads only.
class Catalogue {
public:
    explicit Catalogue(TqvSqliteQuery& query) : m_query(query) {}

    [[nodiscard]] bool Read()
    {
        if (!m_query.Execute("select type, name from sqlite_master;"))
            return false;
        for (; !m_query.Eof(); m_query.Next())
            m_types.emplace(Folded(m_query.FieldAsString("name")), Folded(m_query.FieldAsString("type")));
        m_query.Close();
        return true;
    }
    bool Exists(const char* name) const { return m_types.count(Folded(name)) != 0; }
    // A select from it runs: a table or a view.
    bool Selectable(const char* name) const
    {
        const auto found = m_types.find(Folded(name));
        return found != m_types.end() && (found->second == "table" || found->second == "view");
    }
    // Empty when the table is there with every column (but the one that may
    // be missing); else what lacks.
    std::string Lacking(const TableColumns& table, const char* mayLack = nullptr) const
    {
        const auto found = m_types.find(Folded(table.name));
        if (found == m_types.end() || found->second != "table")
            return std::string("table ") + table.name;
        // Only the program's own table names reach the statement.
        std::vector<std::string> columns;
        if (!m_query.Execute(std::string("PRAGMA table_info(") + table.name + ");"))
            return std::string("the columns of ") + table.name;
        for (; !m_query.Eof(); m_query.Next())
            columns.push_back(Folded(m_query.FieldAsString("name")));
        m_query.Close();
        for (const char* column : table.columns) {
            if (mayLack && Folded(column) == Folded(mayLack))
                continue;
            if (std::find(columns.begin(), columns.end(), Folded(column)) == columns.end())
                return std::string("column ") + table.name + "." + column;
        }
        return {};
    }

private:
    TqvSqliteQuery& m_query;
    std::map<std::string, std::string> m_types;
};

// Empty when the settings row reads, with its version; else what does not.
std::string UnreadableSettings(TqvSqliteQuery& probe, std::int32_t& version)
{
    // Read as LoadConfig and the upgrade read it: a value that does not
    // convert would leave the settings unread, the password with them.
    if (!probe.Execute("select * from configuracao;"))
        return "a readable configuracao table";
    std::string unreadable;
    if (probe.Eof())
        unreadable = "its configuracao row";
    for (const char* column : kConfiguracaoColumns.columns) {
        if (unreadable.empty() && probe.FieldType(column) == sqlite_api::kBlob)
            unreadable = std::string("a readable configuracao.") + column;
    }
    try {
        if (unreadable.empty()) {
            version = probe.FieldAsInteger("versao");
            (void)probe.FieldAsInteger("pw_to_close");
        }
    } catch (const Exception&) {
        unreadable = "a number in configuracao.versao and pw_to_close";
    }
    probe.Close();
    return unreadable;
}

} // namespace

// --- Transaction ---

bool TManipulaDadosDB::Transaction::Begin()
{
    if (m_query.InTransaction())
        return true;
    m_began = m_query.BeginTransaction();
    return m_began;
}

bool TManipulaDadosDB::Transaction::Commit()
{
    return !m_began || m_query.Commit();
}

void TManipulaDadosDB::Transaction::Rollback()
{
    if (m_began && m_query.InTransaction())
        m_query.Rollback();
    m_began = false;
}

// --- TManipulaDadosDB ---

TManipulaDadosDB::TManipulaDadosDB(const Language* lang, std::unique_ptr<TqvSqliteServer> connection)
    : m_language(lang)
{
    if (!lang)
        throw Exception("Parameter 'Lang' must be defined");
    m_settings = std::make_unique<TqvSqliteStorage>();
    m_settings->SetSubPath("");
    m_settings->SetTableInfo({"config_storage_blob", "Session", "Name", "Value"});
    m_builder = std::make_unique<TqvCreateSql>();
    if (connection) {
        m_connection = std::move(connection);
        m_query = std::make_unique<TqvSqliteQuery>(*m_connection);
        m_settings->AttachExternalConnection(m_connection.get(), m_builder.get(), m_query.get());
    } else {
        m_connection = std::make_unique<TqvSqliteServer>("", kEngineLibraryName);
    }
}

TManipulaDadosDB::~TManipulaDadosDB()
{
    Close();
}

void TManipulaDadosDB::Close()
{
    if (m_saves)
        (void)m_saves->Commit(); // as the runner does with a transaction left open
    m_saves.reset();
    m_settings->DetachExternalConnection();
    m_query.reset(); // commits a transaction left open
    if (m_connection && m_connection->IsConnected())
        m_connection->Disconnect();
}

bool TManipulaDadosDB::IsOpen() const
{
    return m_connection && m_connection->IsConnected();
}

std::string TManipulaDadosDB::GetFileName() const
{
    return m_connection ? m_connection->GetDatabaseName() : std::string();
}

TqvSqliteStorage* TManipulaDadosDB::Settings() const
{
    return m_settings->AttachedDB() ? m_settings.get() : nullptr;
}

void TManipulaDadosDB::ShowLastError()
{
    if (dmGlobal) {
        dmGlobal->ShowDatabaseError(m_lastError, m_lastErrorDetail);
    } else {
        const TbsSkinMessage unskinned(nullptr);
        unskinned.MessageDlg(m_lastError, "", mtError, {mbOK});
    }
    m_lastErrorDetail.clear();
}

bool TManipulaDadosDB::Open(const std::string& path)
{
    if (IsOpen())
        Close();
    m_skippedRows.clear();
    std::error_code error;
    const bool existed = std::filesystem::exists(FilePath(path), error) || error;
    if (!existed) {
        if (!CreateDataFile(path)) {
            // A file made only part of the way would later pass for a damaged one.
            std::filesystem::remove(FilePath(path), error);
            std::filesystem::remove(FilePath(path + "-journal"), error);
            return false;
        }
    } else {
        if (!CheckExistingFile(path))
            return false;
        if (!m_connection->Connect(path)) {
            m_lastError = m_connection->GetLastError();
            return false;
        }
        // Opening reads nothing yet: a file that is no database, or a damaged
        // one, shows only at its first statement. Nothing is written before.
        bool usable = false;
        {
            TqvSqliteQuery probe(*m_connection);
            if (!probe.Execute("PRAGMA quick_check;"))
                m_lastError = std::string(kConnectError) + "\n" + EngineMessage(probe);
            else if (probe.FieldAsString("quick_check") != "ok")
                m_lastError = std::string(kConnectError) + "\n" + kMalformed;
            else
                usable = true;
            m_lastErrorDetail.clear();
        }
        if (!usable || !HoldsDataFileLayout(true)) {
            m_connection->Disconnect();
            return false;
        }
    }

    m_settings->DetachExternalConnection();
    m_query = std::make_unique<TqvSqliteQuery>(*m_connection);
    if (existed) {
        (void)UpgradeSchema(); // reports its own outcome
        // An upgrade that failed on the file's rows was rolled back and left
        // the old layout, which the program cannot read.
        if (!HoldsDataFileLayout(false)) {
            Close();
            return false;
        }
    }
    try {
        m_settings->AttachExternalConnection(m_connection.get(), m_builder.get(), m_query.get());
    } catch (const Exception& e) {
        m_lastError = e.Message();
        m_lastErrorDetail = m_query->GetLastErrorDetail();
        Close();
        return false;
    }
    return true;
}

bool TManipulaDadosDB::CheckExistingFile(const std::string& path)
{
    // The engine would open a file it cannot write read-only without a word,
    // and a folder where it cannot make its journal fails every write late.
    const std::filesystem::path file = FilePath(path);
    std::filesystem::path folder = file.parent_path();
    if (folder.empty())
        folder = ".";
    struct stat status {};
    const char* reason = nullptr;
    if (stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || access(file.c_str(), R_OK) != 0)
        reason = kCannotOpen;
    else if (access(file.c_str(), W_OK) != 0 || access(folder.c_str(), W_OK | X_OK) != 0)
        reason = kReadOnly;
    if (!reason)
        return true;
    m_lastError = std::string(kConnectError) + "\n" + reason;
    m_lastErrorDetail.clear();
    return false;
}

bool TManipulaDadosDB::HoldsDataFileLayout(bool beforeUpgrade)
{
    // A file is refused rather than read in part: a table or column missing
    // would read as empty rows and values, and another program's database
    // that happens to hold a configuracao table would get the data file's
    // tables written into it.
    m_lastErrorDetail.clear();
    TqvSqliteQuery probe(*m_connection);
    Catalogue catalogue(probe);
    if (!catalogue.Read()) {
        m_lastError = std::string(kConnectError) + "\n" + EngineMessage(probe);
        return false;
    }
    std::string lacking = catalogue.Lacking(kConfiguracaoColumns);
    std::int32_t version = 0;
    if (lacking.empty())
        lacking = UnreadableSettings(probe, version);
    // The upgrade runs on a file of version 8 or older and makes what it adds.
    const bool upgrades = beforeUpgrade && version <= kSchemaVersion;
    const auto unused = [&](const char* name) {
        if (lacking.empty() && catalogue.Exists(name))
            lacking = std::string("a free name for the table ") + name;
    };
    const auto need = [&](const TableColumns& table, const char* mayLack = nullptr) {
        if (lacking.empty())
            lacking = catalogue.Lacking(table, mayLack);
    };
    need(kGruposColumns);
    // The upgrade's own probes decide what it makes, and so what must be there.
    if (catalogue.Selectable(kServidorLocalColumns.name)) {
        need(kServidorLocalColumns);
        need(kServidoresColumns);
        need(kServidorGprsColumns, upgrades ? "imei" : nullptr);
    } else if (upgrades) {
        need(kFirstServidoresColumns);
        for (const char* made : {"servidores_old", kServidorLocalColumns.name, kServidorGprsColumns.name})
            unused(made);
    } else {
        need(kServidorLocalColumns);
    }
    for (const TableColumns& table : kMadeByUpgrade) {
        if (catalogue.Selectable(table.name) || !upgrades)
            need(table);
        else
            unused(table.name);
    }
    if (catalogue.Selectable(kStoreColumns.name))
        need(kStoreColumns);
    else
        unused(kStoreColumns.name);
    if (!catalogue.Selectable(kStoreBlobTable))
        unused(kStoreBlobTable);
    if (lacking.empty())
        return true;
    qCWarning(lcDataFile) << "Not a data file:" << ToQString(m_connection->GetDatabaseName()) << "lacks"
                          << lacking.c_str();
    m_lastError = std::string(kConnectError) + "\n" + kNotADatabase;
    return false;
}

bool TManipulaDadosDB::BeginSaves()
{
    if (!IsOpen())
        return false;
    if (m_saves)
        return true;
    auto saves = std::make_unique<Transaction>(*m_query);
    if (!saves->Begin())
        return TakeQueryError();
    m_saves = std::move(saves);
    return true;
}

bool TManipulaDadosDB::CommitSaves()
{
    if (!m_saves)
        return false;
    const bool committed = m_saves->Commit() || TakeQueryError();
    m_saves.reset(); // rolls back what a failed commit left
    return committed;
}

bool TManipulaDadosDB::CreateDataFile(const std::string& path)
{
    return CreateSchema(path, *m_connection);
}

bool TManipulaDadosDB::CreateSchema(const std::string& path, TqvSqliteServer& connection)
{
    // The file holds the servers' passwords: it is made readable by its owner
    // only before the engine opens it (the engine gives its journal the
    // file's mode). A file that cannot be made here is left to the engine,
    // whose error then says why.
    const int made = ::open(FilePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made >= 0)
        ::close(made);
    if (!connection.Connect(path)) {
        m_lastError = connection.GetLastError();
        return false;
    }
    bool created = true;
    {
        TqvSqliteQuery runner(connection);
        for (const char* statement : kSchema) {
            if (!runner.Execute(statement)) {
                m_lastError = runner.GetLastError();
                m_lastErrorDetail = runner.GetLastErrorDetail();
                created = false;
                break;
            }
        }
    }
    if (!created)
        connection.Disconnect();
    return created;
}

bool TManipulaDadosDB::UpgradeSchema()
{
    if (!IsOpen())
        return false;
    m_builder->Select("configuracao");
    if (!Run())
        return false;
    std::int32_t version = 0;
    try {
        version = m_query->FieldAsInteger("versao");
    } catch (const Exception& e) {
        m_query->Close();
        return TakeReadError(e, m_builder->GetSql());
    }
    m_query->Close();

    if (version > kSchemaVersion) {
        const TbsSkinMessage& box = SkinMessageBox();
        box.MessageDlg(m_language->Text("VERSAO_DB_MAIOR"), "", mtError, {mbOK});
        return true;
    }

    // The probes run outside the transaction; what they find missing is made
    // inside it, all or nothing.
    std::vector<std::string> statements;
    if (m_query->Execute("select * from servidor_local")) {
        if (!m_query->Execute("select imei from servidor_gprs"))
            statements.emplace_back("alter table servidor_gprs ADD imei varchar(15) default ''");
    } else {
        // The first layout kept the local servers' connection in servidores.
        statements.emplace_back("alter table servidores rename to servidores_old");
        statements.emplace_back(kSchema[kServidores]);
        statements.emplace_back(kSchema[kServidorLocal]);
        statements.emplace_back(kSchema[kServidorGprs]);
        statements.emplace_back("insert into servidores (id, id_grupo, nome, ativo)  select id, id_grupo, nome, ativo "
                                "from servidores_old");
        statements.emplace_back("insert into servidor_local (serv_id, ip, porta, periodo, usuario, senha)  select id, "
                                "ip, porta, periodo, usuario, senha from servidores_old");
        statements.emplace_back("drop table servidores_old");
    }
    if (!m_query->Execute("select * from instrumentos"))
        statements.emplace_back(kSchema[kInstrumentos]);
    if (!m_query->Execute("select * from alarmeGprs"))
        statements.emplace_back(kSchema[kAlarmeGprs]);
    if (!m_query->Execute("select * from alarmeCondicao"))
        statements.emplace_back(kSchema[kAlarmeCondicao]);
    if (version < kSchemaVersion)
        statements.emplace_back("update configuracao set versao = " + IntToStr(kSchemaVersion));
    m_query->Close();

    Transaction transaction(*m_query);
    bool upgraded = transaction.Begin();
    for (std::size_t i = 0; upgraded && i < statements.size(); ++i)
        upgraded = m_query->Execute(statements[i]);
    upgraded = upgraded && transaction.Commit();
    if (!upgraded) {
        TakeQueryError();
        transaction.Rollback();
        ShowLastError();
    }
    m_query->Close();
    return upgraded;
}

bool TManipulaDadosDB::Run()
{
    return m_query->Execute(m_builder->GetSql(), m_builder->GetParams()) || TakeQueryError();
}

bool TManipulaDadosDB::Run(const std::string& statement)
{
    return m_query->Execute(statement) || TakeQueryError();
}

bool TManipulaDadosDB::TakeQueryError()
{
    m_lastError = m_query->GetLastError();
    m_lastErrorDetail = m_query->GetLastErrorDetail();
    return false;
}

bool TManipulaDadosDB::TakeMessage(const char* key)
{
    m_lastError = m_language->Text(key);
    m_lastErrorDetail.clear();
    return false;
}

bool TManipulaDadosDB::TakeReadError(const std::exception& error, const std::string& statement)
{
    m_lastError = error.what();
    m_lastErrorDetail = statement;
    return false;
}
