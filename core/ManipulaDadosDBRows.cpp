// The data file's rows: servers, groups, GPRS instruments, GPRS alarm rules and
// the administrator settings row.
#include "core/EstruturaAlarmesGprs.h"
#include "core/GrupoServidor.h"
#include "core/GrupoServidorList.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/UConfiguracao.h"
#include "core/qvCreateSQL.h"
#include "core/qvSqliteApi.h"
#include "platform/Exception.h"
#include "platform/Numbers.h"
#include "platform/QtText.h"

#include <QLoggingCategory>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// Turns rows of the data file into server, group, instrument and rule objects and back, building
// statements in m_builder or as plain text and running them on m_query. Both are shared by the
// methods here, so one result is closed before the next statement runs. Loads go through ReadRows,
// or through ReadRowsSkipping where one bad number should cost just its own row. Saving a server,
// group or instrument first asks RowFound whether its name or address is taken, and adding then
// gets an id from NextId. Storing or deleting a server, deleting an instrument and storing rules
// touch several tables, so they run inside a Transaction.
Q_DECLARE_LOGGING_CATEGORY(lcDataFile)

namespace {

// The escape \xC1 puts one fixed byte into the key whatever the encoding of this source file. It
// ends at the underscore, which is no hex digit; a letter from A to F there would be read as part
// of the escape.
const char* const kServerExists = "SERVIDOR_J\xC1_EXISTE";
const char* const kGroupExists = "GRUPO_J\xC1_EXISTE";
const char* const kAddressExists = "IP_J\xC1_EXISTE";
const char* const kPhoneExists = "PHONE_J\xC1_EXISTE";
const char* const kRowsSkipped = "LINHAS_IGNORADAS";
// The box names at most this many skipped rows.
constexpr std::size_t kSkippedRowsShown = 20;

// A value of the current row that does not convert: the row is skipped.
struct BadValue {
    // Both pointers are kept without a copy, so IntField has to be given string literals or other
    // text that outlives the throw.
    const char* table;
    const char* column;
};

// The text goes inside the brackets of an "in (...)", so it carries no closing semicolon.
std::string InstrumentsOfServer(std::int32_t serverId)
{
    return "select id from instrumentos where serv_id = " + IntToStr(serverId);
}

std::string RulesOfInstrument(std::int32_t instrumentId)
{
    return "select id from alarmeGprs where instr_id = " + IntToStr(instrumentId);
}

} // namespace

// --- ids ---

std::int32_t TManipulaDadosDB::NextId(const std::string& table)
{
    // The new id is one above the highest stored: with ids 2, 5 and 7 it is 8. Gaps are not
    // filled, but deleting the highest row makes its id available again. A failed query or an
    // unreadable value gives -1, which callers must test before they insert.
    m_builder->Select(table);
    m_builder->AddField("max(id) as maxid");
    if (!Run())
        return -1;
    std::int32_t id = -1;
    try {
        id = m_query->FieldAsInteger("maxid") + 1;
    } catch (const Exception& e) {
        TakeReadError(e, m_builder->GetSql());
    }
    m_query->Close();
    return id;
}

std::int32_t TManipulaDadosDB::NewServerId()
{
    return NextId("servidores");
}

std::int32_t TManipulaDadosDB::NewInstrumentId()
{
    return NextId("instrumentos");
}

std::int32_t TManipulaDadosDB::NewGprsAlarmId()
{
    return NextId("alarmeGprs");
}

// --- reading ---

std::int32_t TManipulaDadosDB::IntField(const char* table, const char* column) const
{
    // Changes a conversion error into BadValue, which ReadRowsSkipping catches. Use it just in row
    // functions run that way: plain ReadRows catches Exception alone, so a BadValue would leave it
    // with the query still open.
    try {
        return m_query->FieldAsInteger(column);
    } catch (const EConvertError&) {
        throw BadValue{table, column};
    }
}

// Wraps readRow so that a BadValue ends the current row and not the loop in ReadRows. Other
// exceptions still reach ReadRows and end the load. The statement must deliver a column "id" and
// the one given as nameColumn, since both are read to describe a skipped row.
bool TManipulaDadosDB::ReadRowsSkipping(const std::string& statement, const char* nameColumn,
                                        const std::function<void()>& readRow)
{
    return ReadRows(statement, [&] {
        try {
            readRow();
        } catch (const BadValue& bad) {
            // The id is read as text because it may itself be the value that did not convert.
            const std::string id = m_query->FieldAsString("id");
            qCWarning(lcDataFile) << "A row of" << bad.table << "with id" << ToQString(id) << "was skipped: its"
                                  << bad.column << "is no 32-bit integer";
            // A group row with id 4 and the name Norte becomes "grupos id 4 (Norte)"; without a
            // name the brackets are left out.
            std::string named = std::string(bad.table) + " id " + id;
            if (const std::string name = m_query->FieldAsString(nameColumn); !name.empty())
                named += " (" + name + ")";
            m_skippedRows.push_back(std::move(named));
        }
    });
}

std::string TManipulaDadosDB::TakeSkippedRowsText()
{
    // Entries gather over several loads until this call, which hands them out once and empties the
    // list. An empty result means that nothing was skipped since the last call.
    if (m_skippedRows.empty())
        return {};
    std::string text = m_language->Text(kRowsSkipped);
    for (std::size_t i = 0; i < m_skippedRows.size() && i < kSkippedRowsShown; ++i)
        text += "\n" + m_skippedRows[i];
    // With 23 skipped rows, 20 are named and the last line reads "... (+3)".
    if (m_skippedRows.size() > kSkippedRowsShown)
        text += "\n... (+" + std::to_string(m_skippedRows.size() - kSkippedRowsShown) + ")";
    m_skippedRows.clear();
    return text;
}

// Runs the statement and calls readRow once for each row, with m_query standing on that row. The
// callback must not run another statement, because m_query is still in use by this loop. A result
// without rows is a success and calls nothing.
bool TManipulaDadosDB::ReadRows(const std::string& statement, const std::function<void()>& readRow)
{
    if (!Run(statement)) {
        ShowLastError();
        return false;
    }
    // The try block covers stepping to the next row as well as reading it. Rows handled before an
    // error stay handled, so a list may be partly filled when false comes back.
    try {
        for (; !m_query->Eof(); m_query->Next())
            readRow();
    } catch (const Exception& e) {
        // The error is taken and the query closed before the message is shown, so the result is no
        // longer open at that point.
        TakeReadError(e, statement);
        m_query->Close();
        ShowLastError();
        return false;
    }
    m_query->Close();
    return true;
}

// Runs the statement waiting in m_builder and looks just for a first row. Three results are needed
// so that a failed query is not mistaken for a free name.
TManipulaDadosDB::Check TManipulaDadosDB::RowFound()
{
    if (!Run())
        return Check::Failed;
    const bool found = !m_query->Eof();
    m_query->Close();
    return found ? Check::Taken : Check::Free;
}

// --- servers ---

bool TManipulaDadosDB::LoadServers(TServidorList& list)
{
    if (!IsOpen())
        return false;
    // The list is emptied before the first query, so a failed load does not bring back the former
    // servers. If the local servers cannot be read, the GPRS servers are not tried.
    list.Clear();
    const TStoredTextCipher cipher;
    return LoadLocalServers(list, cipher) && LoadGprsServers(list);
}

// Fills the fields that both kinds of server share from the joined row. It uses IntField, so it
// belongs inside ReadRowsSkipping.
void TManipulaDadosDB::ReadServerRow(TServidor& server)
{
    server.Id = IntField("servidores", "id");
    server.SetGroup(IntField("servidores", "id_grupo"));
    server.Name = m_query->FieldAsString("nome");
    server.Active = IntField("servidores", "ativo") != 0;
}

bool TManipulaDadosDB::LoadLocalServers(TServidorList& list, const TStoredTextCipher& cipher)
{
    // Joins each server to its row in servidor_local. A server without such a row does not appear
    // here, which is how the two loads tell the kinds apart.
    m_builder->Select("servidores, servidor_local");
    m_builder->WhereRaw("servidor_local.serv_id", "=", "servidores.id");
    m_builder->OrderBy("nome");
    return ReadRowsSkipping(m_builder->GetSql(), "nome", [&] {
        // Until release the unique_ptr owns the server, so one left half filled by a BadValue or
        // dropped as a double is freed.
        auto server = std::make_unique<TServidorLocal>();
        ReadServerRow(*server);
        server->SetHost(m_query->FieldAsString("ip"));
        server->SetPort(IntField("servidor_local", "porta"));
        server->SetPollPeriod(IntField("servidor_local", "periodo"));
        server->SetUser(m_query->FieldAsString("usuario"));
        server->SetPassword(cipher.Decrypt(m_query->FieldAsString("senha")));
        // A second row of the same server (a doubled row) is dropped.
        if (list.IndexOfId(server->Id) < 0)
            list.AddUnique(server.release());
    });
}

bool TManipulaDadosDB::LoadGprsServers(TServidorList& list)
{
    m_builder->Select("servidores, servidor_gprs");
    m_builder->WhereRaw("servidor_gprs.serv_id", "=", "servidores.id");
    m_builder->OrderBy("nome");
    return ReadRowsSkipping(m_builder->GetSql(), "nome", [&] {
        auto server = std::make_unique<TServidorGprs>();
        ReadServerRow(*server);
        server->Phone = m_query->FieldAsString("phone");
        server->KeepAlive = IntField("servidor_gprs", "keepAlive");
        server->Imei = m_query->FieldAsString("imei");
        server->PluginId = m_query->FieldAsString("pluginSMS");
        // The list already holds the local servers at this point, so an id that has rows in both
        // kind tables stays the local server.
        if (list.IndexOfId(server->Id) < 0)
            list.AddUnique(server.release());
    });
}

// Passes the same object twice: once to be read, once as the place for the new id. StoreServer
// takes a non-null second argument as the sign to insert.
bool TManipulaDadosDB::AddServer(TServidor& server)
{
    return IsOpen() && StoreServer(server, &server);
}

bool TManipulaDadosDB::SaveServer(const TServidor& server)
{
    return IsOpen() && StoreServer(server, nullptr);
}

// Checks the name, then the address, then writes the common row and the row of the server's kind
// in one transaction. When added is given it must point to the same object as server, because the
// new id is written through added and read back through server.
bool TManipulaDadosDB::StoreServer(const TServidor& server, TServidor* added)
{
    const bool adding = added != nullptr;
    const auto* local = dynamic_cast<const TServidorLocal*>(&server);
    const auto* gprs = dynamic_cast<const TServidorGprs*>(&server);
    if (!local && !gprs)
        throw Exception("Parameter 'Servidor' must be implemented");
    // When saving, the server's own row is left out of the search; otherwise storing it with an
    // unchanged name would report that name as taken.
    switch (ServerNameInUse(server, !adding)) {
    case Check::Taken:
        return TakeMessage(kServerExists);
    case Check::Failed:
        return false;
    case Check::Free:
        break;
    }
    switch (AddressInUse(server, !adding)) {
    case Check::Taken:
        return TakeMessage(local ? kAddressExists : kPhoneExists);
    case Check::Failed:
        return false;
    case Check::Free:
        break;
    }
    // Both checks are done before the transaction begins, so a refused name or address writes
    // nothing. The returns below leave without reaching Commit.
    Transaction transaction(*m_query);
    if (!transaction.Begin())
        return TakeQueryError();
    if (!SaveServerRow(server, added))
        return false;
    if (!(local ? SaveLocalServer(*local, adding) : SaveGprsServer(*gprs, adding)))
        return false;
    return transaction.Commit() || TakeQueryError();
}

// Looks for the name among servers of both kinds, so a local and a GPRS server cannot share one.
TManipulaDadosDB::Check TManipulaDadosDB::ServerNameInUse(const TServidor& server, bool saving)
{
    m_builder->Select("servidores");
    m_builder->Where("nome", "=", server.Name);
    if (saving)
        m_builder->AddWhereInt("and", "id", "<>", server.Id);
    return RowFound();
}

// Host and port among the local servers, the phone among the GPRS servers.
TManipulaDadosDB::Check TManipulaDadosDB::AddressInUse(const TServidor& server, bool saving)
{
    // Host and port count together: two local servers may use the same host on different ports.
    // The cast in the other branch relies on StoreServer having refused a server of neither kind.
    if (const auto* local = dynamic_cast<const TServidorLocal*>(&server)) {
        m_builder->Select("servidor_local");
        m_builder->Where("ip", "=", local->Host());
        m_builder->AddWhereInt("and", "porta", "=", local->Port());
    } else {
        m_builder->Select("servidor_gprs");
        m_builder->Where("phone", "=", static_cast<const TServidorGprs&>(server).Phone);
    }
    if (saving)
        m_builder->AddWhereInt("and", "serv_id", "<>", server.Id);
    return RowFound();
}

bool TManipulaDadosDB::SaveServerRow(const TServidor& server, TServidor* added)
{
    const bool adding = added != nullptr;
    if (adding) {
        // The id is set in the caller's object before the insert, and the kind's row uses it later
        // as serv_id. After a failure the object keeps the id it was given, or -1 if none could be
        // found.
        added->Id = NewServerId();
        if (added->Id == -1)
            return false;
        m_builder->Insert("servidores");
        m_builder->AddIntValue("id", server.Id);
    } else {
        m_builder->Update("servidores");
    }
    m_builder->AddValue("nome", server.Name);
    m_builder->AddCharValue("ativo", server.Active ? 1 : 0);
    m_builder->AddIntValue("id_grupo", server.GroupId());
    // The condition is added after the values, and it limits the update to this server; without
    // it, all servers would get these values.
    if (!adding)
        m_builder->WhereInt("id", "=", server.Id);
    return Run();
}

// Must follow SaveServerRow when adding, since serv_id is the id assigned there. An update changes
// just the row of this kind and never creates one.
bool TManipulaDadosDB::SaveLocalServer(const TServidorLocal& server, bool adding)
{
    if (adding) {
        m_builder->Insert("servidor_local");
        m_builder->AddIntValue("serv_id", server.Id);
    } else {
        m_builder->Update("servidor_local");
    }
    m_builder->AddValue("ip", server.Host());
    m_builder->AddIntValue("periodo", server.PollPeriod());
    m_builder->AddIntValue("porta", server.Port());
    m_builder->AddValue("usuario", server.User());
    // The password is stored encrypted and is decrypted again in LoadLocalServers; a change to one
    // side needs the matching change to the other.
    m_builder->AddValue("senha", EncryptStoredText(server.Password()));
    if (!adding)
        m_builder->WhereInt("serv_id", "=", server.Id);
    return Run();
}

// Follows the same order as SaveLocalServer: the id assigned by SaveServerRow links the new row to
// its server.
bool TManipulaDadosDB::SaveGprsServer(const TServidorGprs& server, bool adding)
{
    if (adding) {
        m_builder->Insert("servidor_gprs");
        m_builder->AddIntValue("serv_id", server.Id);
    } else {
        m_builder->Update("servidor_gprs");
    }
    m_builder->AddValue("phone", server.Phone);
    m_builder->AddIntValue("keepAlive", server.KeepAlive);
    m_builder->AddValue("imei", server.Imei);
    m_builder->AddValue("pluginSMS", server.PluginId);
    if (!adding)
        m_builder->WhereInt("serv_id", "=", server.Id);
    return Run();
}

bool TManipulaDadosDB::DeleteServer(std::int32_t id)
{
    if (!IsOpen())
        return false;
    const std::string instruments = InstrumentsOfServer(id);
    // The order matters. Conditions are found through the rules and rules through the instruments,
    // so the instruments go last; deleted earlier, they would leave the inner selects with nothing
    // to find. Both kind tables are cleared, so the caller need not know which kind the id has.
    const std::string statements[] = {
        "Delete from alarmeCondicao where alarme_id in (select id from alarmeGprs where instr_id in (" + instruments +
            "));",
        "Delete from alarmeGprs where instr_id in (" + instruments + ");",
        "Delete from servidor_local where serv_id=" + IntToStr(id) + ";",
        "Delete from servidor_gprs where serv_id=" + IntToStr(id) + ";",
        "Delete from servidores where id=" + IntToStr(id) + ";",
        "Delete from instrumentos where serv_id=" + IntToStr(id) + ";",
    };
    Transaction transaction(*m_query);
    bool deleted = transaction.Begin() || TakeQueryError();
    // After the first failure deleted stays false, and the remaining statements are passed over
    // without being run.
    for (const std::string& statement : statements)
        deleted = deleted && Run(statement);
    deleted = deleted && (transaction.Commit() || TakeQueryError());
    if (!deleted) {
        // Undoes the deletes already made before the message is shown, so a server is removed with
        // everything that hangs on it or not at all.
        transaction.Rollback();
        ShowLastError();
    }
    return deleted;
}

// --- groups ---

bool TManipulaDadosDB::LoadGroups(TGrupoServidorList& list)
{
    if (!IsOpen())
        return false;
    list.Clear();
    m_builder->Select("grupos");
    m_builder->OrderBy("nome");
    // A row with an unreadable id is skipped and noted, and a second row with an id already in the
    // list is dropped.
    return ReadRowsSkipping(m_builder->GetSql(), "nome", [&] {
        auto group = std::make_unique<TGrupoServidor>();
        group->Id = IntField("grupos", "id");
        group->SetName(m_query->FieldAsString("nome"));
        if (list.IndexOfId(group->Id) < 0)
            list.AddUnique(group.release());
    });
}

bool TManipulaDadosDB::AddGroup(TGrupoServidor& group)
{
    return IsOpen() && SaveGroupRow(group, &group);
}

bool TManipulaDadosDB::SaveGroup(const TGrupoServidor& group)
{
    return IsOpen() && SaveGroupRow(group, nullptr);
}

// Adds the group when added is given and updates it otherwise. As in StoreServer, added must be
// the same object as group, because the insert reads group.Id after it was set through added.
bool TManipulaDadosDB::SaveGroupRow(const TGrupoServidor& group, TGrupoServidor* added)
{
    const bool adding = added != nullptr;
    m_builder->Select("grupos");
    m_builder->Where("nome", "=", group.Name);
    // Leaves out the group's own row, so that saving it under its present name is allowed.
    if (!adding)
        m_builder->AddWhereInt("and", "id", "<>", group.Id);
    switch (RowFound()) {
    case Check::Taken:
        return TakeMessage(kGroupExists);
    case Check::Failed:
        return false;
    case Check::Free:
        break;
    }
    if (adding) {
        // Held in a local first, so the group keeps its former id if no new one can be found.
        const std::int32_t id = NextId("grupos");
        if (id == -1)
            return false;
        added->Id = id;
        m_builder->Insert("grupos");
        m_builder->AddIntValue("id", group.Id);
        m_builder->AddValue("nome", group.Name);
    } else {
        m_builder->Update("grupos");
        m_builder->AddValue("nome", group.Name);
        m_builder->WhereInt("id", "=", group.Id);
    }
    return Run();
}

bool TManipulaDadosDB::DeleteGroup(std::int32_t id)
{
    if (!IsOpen())
        return false;
    // A failure is shown here, whereas adding or saving a group just returns false and leaves the
    // message to the caller.
    m_builder->Delete("grupos");
    m_builder->WhereInt("id", "=", id);
    if (Run())
        return true;
    ShowLastError();
    return false;
}

// --- instruments ---

bool TManipulaDadosDB::AddInstrument(TInstrumento& instrument)
{
    return IsOpen() && SaveInstrumentRow(instrument, &instrument);
}

bool TManipulaDadosDB::SaveInstrument(const TInstrumento& instrument)
{
    return IsOpen() && SaveInstrumentRow(instrument, nullptr);
}

// Stores the instrument under its Server, whose id must already be the stored one. A missing
// Server raises an exception instead of returning false.
bool TManipulaDadosDB::SaveInstrumentRow(const TInstrumento& instrument, TInstrumento* added)
{
    const bool adding = added != nullptr;
    if (!instrument.Server)
        throw Exception("Parameter 'instr->Servidor' must exists. Please inform Quorvel Controls.");
    const std::int32_t serverId = instrument.Server->Id;
    // Descriptions must differ within one server alone: servers 1 and 2 may each have an
    // instrument called "Pump".
    m_builder->Select("instrumentos");
    m_builder->Where("descricao", "=", instrument.Description);
    m_builder->AddWhereInt("and", "serv_id", "=", serverId);
    if (!adding)
        m_builder->AddWhereInt("and", "id", "<>", instrument.Id);
    switch (RowFound()) {
    case Check::Taken:
        return TakeMessage(kServerExists); // the key of a doubled server name
    case Check::Failed:
        return false;
    case Check::Free:
        break;
    }

    if (adding) {
        added->Id = NewInstrumentId();
        if (added->Id == -1)
            return false;
        m_builder->Insert("instrumentos");
        m_builder->AddIntValue("id", instrument.Id);
        m_builder->AddIntValue("serv_id", serverId);
    } else {
        m_builder->Update("instrumentos");
    }
    m_builder->AddValue("descricao", instrument.Description);
    m_builder->AddIntValue("endereco", instrument.Address);
    m_builder->AddIntValue("modelo", instrument.Model);
    m_builder->AddIntValue("tipo", instrument.Tipo);
    m_builder->AddIntValue("tipo2", instrument.Tipo2);
    m_builder->AddIntValue("status", instrument.Status);
    if (!adding) {
        // The row must match both the id and the server, and serv_id is not among the values
        // written. An update therefore reaches an instrument under its present server and does not
        // move it to another.
        m_builder->WhereInt("id", "=", instrument.Id);
        m_builder->AddWhereInt("and", "serv_id", "=", serverId);
    }
    return Run();
}

bool TManipulaDadosDB::DeleteInstrument(std::int32_t id)
{
    if (!IsOpen())
        return false;
    // The rules and the instrument's row are deleted together or not at all.
    // DeleteGprsAlarmsOfInstrument shows its own error, so that path returns without a second
    // message.
    Transaction transaction(*m_query);
    if (!transaction.Begin()) {
        TakeQueryError();
        ShowLastError();
        return false;
    }
    if (!DeleteGprsAlarmsOfInstrument(id))
        return false; // shown
    m_builder->Delete("instrumentos");
    m_builder->WhereInt("id", "=", id);
    if (Run() && (transaction.Commit() || TakeQueryError()))
        return true;
    transaction.Rollback();
    ShowLastError();
    return false;
}

// Builds one instrument from the current row and hands it to the server. Server is set before
// AddInstrument is called, so the instrument is complete when it is handed over.
void TManipulaDadosDB::ReadInstrumentRow(TServidor& server)
{
    auto instrument = std::make_unique<TInstrumento>();
    instrument->Id = IntField("instrumentos", "id");
    instrument->Description = m_query->FieldAsString("descricao");
    instrument->Address = IntField("instrumentos", "endereco");
    instrument->Model = IntField("instrumentos", "modelo");
    instrument->Status = IntField("instrumentos", "status");
    instrument->Tipo = IntField("instrumentos", "tipo");
    instrument->Tipo2 = IntField("instrumentos", "tipo2");
    instrument->Server = &server;
    // Ownership passes on only when AddInstrument returns an index. For a doubled id or a negative
    // result the unique_ptr still owns the instrument and frees it.
    if (server.Instruments.IndexOfId(instrument->Id) < 0 && server.AddInstrument(instrument.get()) >= 0)
        instrument.release(); // the server's list owns it now
}

bool TManipulaDadosDB::LoadInstruments(TServidor& server)
{
    if (!IsOpen())
        return false;
    server.Instruments.Clear();
    m_builder->Select("instrumentos");
    m_builder->WhereInt("serv_id", "=", server.Id);
    m_builder->OrderBy("descricao");
    return ReadRowsSkipping(m_builder->GetSql(), "descricao", [&] { ReadInstrumentRow(server); });
}

bool TManipulaDadosDB::LoadGprsInstruments(TServidorList& list)
{
    if (!IsOpen())
        return false;
    // Reads the instruments of all GPRS servers with one query and uses this map to find the owner
    // of each row. The map holds plain pointers, so the servers must stay in place until the load
    // ends.
    std::unordered_map<std::int32_t, TServidor*> owners;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        TServidor* server = list.Get(i);
        // Local servers are passed over and keep their instruments. If two servers in the list
        // have the same id, the first one is cleared and gets the rows.
        if (dynamic_cast<TServidorGprs*>(server) && owners.emplace(server->Id, server).second)
            server->Instruments.Clear();
    }
    // Each server's rows come in the order its own load gives them.
    m_builder->Select("instrumentos");
    m_builder->OrderBy("serv_id, descricao");
    return ReadRowsSkipping(m_builder->GetSql(), "descricao", [&] {
        // A row whose server id does not convert belongs to no server, as
        // for LoadInstruments.
        const std::optional<std::int32_t> serverId = TryStrToInt(m_query->FieldAsString("serv_id"));
        const auto owner = serverId ? owners.find(*serverId) : owners.end();
        // Rows of local servers, or of servers not in the list, have no owner here and are passed
        // over without being noted as skipped.
        if (owner != owners.end())
            ReadInstrumentRow(*owner->second);
    });
}

// --- GPRS alarm rules ---

namespace {

// A rule holds one condition: a further condition row of a rule already
// taken for the instrument (from firstNew on) adds no second rule.
void AddRuleOnce(TqvAlarmGprsList& list, std::int32_t firstNew, std::unique_ptr<TqvAlarmGprs> rule)
{
    // Only the rules added since firstNew are compared. If the list held 4 rules before the load,
    // the search starts at index 4. Rows come ordered by cond.sequenc within a Sequencia, so a
    // rule with conditions 1 and 2 keeps condition 1; the second is freed with its unique_ptr.
    for (std::int32_t i = firstNew; i < list.Count(); ++i)
        if (list.Get(i)->Id == rule->Id)
            return;
    list.Add(rule.release());
}

// The join leaves out a rule that has no condition row and repeats a rule that has several. Text
// added behind it must start with a space.
const char* const kRulesWithConditions = "Select * from alarmeGprs as alrm join alarmeCondicao as cond"
                                         " On alrm.ID = cond.alarme_ID";

} // namespace

// Reads the rule and its condition from one joined row. It calls FieldAsInteger directly and not
// IntField, so a bad number ends the whole load instead of skipping the row.
std::unique_ptr<TqvAlarmGprs> TManipulaDadosDB::ReadRuleRow(TInstrumento* instrument)
{
    auto rule = std::make_unique<TqvAlarmGprs>();
    rule->Id = m_query->FieldAsInteger("id");
    rule->Sequencia = m_query->FieldAsInteger("Sequencia");
    rule->Descricao = m_query->FieldAsString("Descricao");
    rule->MsgErro = m_query->FieldAsString("msg_erro");
    rule->Ativo = m_query->FieldAsInteger("ativo") != 0;
    rule->Instrumento = instrument;
    TqvAlarmCondicaoGprs& condition = *rule->Condicao;
    condition.Sequenc = m_query->FieldAsInteger("sequenc");
    condition.TipoDado = m_query->FieldAsInteger("TipoDado");
    // The cast keeps the lowest eight bits: a stored 300 becomes 44.
    condition.PosPacote = static_cast<std::uint8_t>(m_query->FieldAsInteger("PosPacote"));
    condition.Operacao = m_query->FieldAsInteger("Operacao");
    condition.ValComp1 = m_query->FieldAsInteger("ValComp1");
    condition.ValComp2 = m_query->FieldAsInteger("ValComp2");
    return rule;
}

bool TManipulaDadosDB::LoadGprsAlarms(TInstrumento& instrument, TqvAlarmGprsList& list)
{
    if (!IsOpen())
        return false;
    const std::string statement = std::string(kRulesWithConditions) + " Where alrm.instr_id = " +
                                  IntToStr(instrument.Id) + " Order By alrm.Sequencia, cond.sequenc";
    // Rules are appended to what the list already holds; the caller empties it if that is not
    // wanted.
    const std::int32_t firstNew = list.Count();
    return ReadRows(statement, [&] { AddRuleOnce(list, firstNew, ReadRuleRow(&instrument)); });
}

bool TManipulaDadosDB::LoadGprsAlarmsOfServer(TServidor& server, TqvAlarmGprsList& list)
{
    if (!IsOpen())
        return false;
    // Runs one query for each instrument and stops at the first failure, with the rules of the
    // earlier instruments left in the list.
    for (std::int32_t i = 0; i < server.Instruments.Count(); ++i) {
        if (!LoadGprsAlarms(*server.Instruments.Get(i), list))
            return false;
    }
    return true;
}

bool TManipulaDadosDB::LoadGprsAlarmsOfServers(TServidorList& servers, TqvAlarmGprsList& list)
{
    if (!IsOpen())
        return false;
    // The rows of each wanted instrument, in the order its own load reads them.
    std::vector<TInstrumento*> order;
    // Collects the rows by instrument id, because the single query returns the rules of different
    // instruments mixed. The vector order is needed beside it, since an unordered_map keeps no
    // order of its own.
    std::unordered_map<std::int32_t, std::vector<std::unique_ptr<TqvAlarmGprs>>> rows;
    for (std::int32_t s = 0; s < servers.Count(); ++s) {
        TServidor* server = servers.Get(s);
        if (!dynamic_cast<TServidorGprs*>(server))
            continue;
        // Instrument ids are unique in the file: the rules go to the first
        // instrument of an id.
        for (std::int32_t i = 0; i < server->Instruments.Count(); ++i)
            if (rows.try_emplace(server->Instruments.Get(i)->Id).second)
                order.push_back(server->Instruments.Get(i));
    }
    const std::string statement = std::string(kRulesWithConditions) + " Order By alrm.Sequencia, cond.sequenc";
    const bool read = ReadRows(statement, [&] {
        // The instrument id is read for every row, so a bad one ends the load even for an
        // instrument nobody asked for. The other columns are read just for wanted instruments.
        const auto wanted = rows.find(m_query->FieldAsInteger("instr_id"));
        if (wanted != rows.end())
            wanted->second.push_back(ReadRuleRow(nullptr));
    });
    // Nothing has been added to the list yet, so a failed read leaves it as it was.
    if (!read)
        return false;
    // Rows arriving for instruments 7, 9, 7 are added as 7, 7, 9 if 7 comes first in order.
    // firstNew is taken anew for each instrument, which keeps the doubled-rule check within its
    // own rules.
    for (TInstrumento* instrument : order) {
        const std::int32_t firstNew = list.Count();
        for (auto& rule : rows[instrument->Id]) {
            rule->Instrumento = instrument;
            AddRuleOnce(list, firstNew, std::move(rule));
        }
    }
    return true;
}

bool TManipulaDadosDB::DeleteGprsAlarmsOfInstrument(std::int32_t instrumentId)
{
    if (!IsOpen())
        return false;
    // Conditions go first because they are found through the rules' ids. No transaction is opened
    // here; DeleteInstrument and ReplaceGprsAlarms call this inside their own.
    m_builder->Delete("alarmeCondicao");
    m_builder->WhereIn("alarme_id", RulesOfInstrument(instrumentId));
    bool deleted = Run();
    if (deleted) {
        m_builder->Delete("alarmeGprs");
        m_builder->WhereInt("instr_id", "=", instrumentId);
        deleted = Run();
    }
    if (!deleted)
        ShowLastError();
    return deleted;
}

bool TManipulaDadosDB::AddGprsAlarm(TqvAlarmGprs& rule)
{
    if (!IsOpen())
        return false;
    // The rule needs its instrument for instr_id, and Condicao must be set as well, since it is
    // read below without a test.
    if (!rule.Instrumento)
        throw Exception("Parameter 'alarme->Instrumento' must exists. Please inform Quorvel Controls.");
    Transaction transaction(*m_query);
    if (!transaction.Begin())
        return TakeQueryError();
    // Any id the rule had before is replaced, so adding a loaded rule stores it as a new one.
    rule.Id = NewGprsAlarmId();
    if (rule.Id == -1)
        return false;
    m_builder->Insert("alarmeGprs");
    m_builder->AddIntValue("id", rule.Id);
    m_builder->AddIntValue("instr_id", rule.Instrumento->Id);
    m_builder->AddIntValue("Sequencia", rule.Sequencia);
    m_builder->AddValue("Descricao", rule.Descricao);
    m_builder->AddValue("msg_erro", rule.MsgErro);
    m_builder->AddCharValue("ativo", rule.Ativo ? 1 : 0);
    if (!Run())
        return false;
    // An id can come back after the highest rule was deleted: with rule 9 gone, the next one is 9
    // again. Conditions still stored under that id would join the new rule, so they are removed
    // first.
    m_builder->Delete("alarmeCondicao");
    m_builder->WhereInt("alarme_id", "=", rule.Id);
    if (!Run())
        return false;
    const TqvAlarmCondicaoGprs& condition = *rule.Condicao;
    m_builder->Insert("alarmeCondicao");
    m_builder->AddIntValue("sequenc", condition.Sequenc);
    m_builder->AddIntValue("alarme_id", rule.Id);
    m_builder->AddIntValue("TipoDado", condition.TipoDado);
    m_builder->AddIntValue("PosPacote", condition.PosPacote);
    m_builder->AddIntValue("Operacao", condition.Operacao);
    m_builder->AddIntValue("ValComp1", condition.ValComp1);
    m_builder->AddIntValue("ValComp2", condition.ValComp2);
    if (!Run())
        return false;
    return transaction.Commit() || TakeQueryError();
}

// Deletes the rules of all the server's instruments and then stores the list in their place,
// giving each rule a new id. The rules go to the instruments they point to, so those should belong
// to this server; otherwise the new rules are added beside the old.
bool TManipulaDadosDB::ReplaceGprsAlarms(TServidor& server, TqvAlarmGprsList& list)
{
    if (!IsOpen())
        return false;
    // The outer transaction joins the deletes and the inserts. AddGprsAlarm begins and commits a
    // Transaction of its own inside it, so this relies on Transaction allowing that nesting.
    Transaction transaction(*m_query);
    if (!transaction.Begin())
        return TakeQueryError();
    for (std::int32_t i = 0; i < server.Instruments.Count(); ++i) {
        if (!DeleteGprsAlarmsOfInstrument(server.Instruments.Get(i)->Id))
            return false;
    }
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        if (!AddGprsAlarm(*list.Get(i)))
            return false;
    }
    return transaction.Commit() || TakeQueryError();
}

// --- administrator settings ---

bool TManipulaDadosDB::LoadConfig(TConfiguracao& settings)
{
    if (!IsOpen())
        return false;
    m_builder->Select("configuracao");
    // The first row alone is used and later ones are stepped over. An empty table leaves the
    // settings unchanged and still counts as success.
    bool first = true;
    return ReadRows(m_builder->GetSql(), [&] {
        if (!first)
            return;
        first = false;
        // Read whole before anything is set: a bad value changes nothing.
        const std::int32_t version = m_query->FieldAsInteger("versao");
        const bool askToClose = m_query->FieldAsInteger("pw_to_close") != 0;
        std::string name = m_query->FieldAsString("adm_name");
        std::string email = m_query->FieldAsString("adm_email");
        std::string password = m_query->FieldAsString("adm_password");
        settings.Versao = version;
        settings.PwToClose = askToClose;
        settings.AdmName = std::move(name);
        settings.AdmEmail = std::move(email);
        settings.AdmPassword = std::move(password);
    });
}

bool TManipulaDadosDB::SaveConfig(const TConfiguracao& settings)
{
    if (!IsOpen())
        return false;
    // The update has no condition, so it writes to whatever rows the table holds and does not
    // create one.
    m_builder->Update("configuracao");
    m_builder->AddIntValue("versao", settings.Versao);
    m_builder->AddValue("adm_name", settings.AdmName);
    m_builder->AddValue("adm_email", settings.AdmEmail);
    m_builder->AddValue("adm_password", settings.AdmPassword);
    m_builder->AddCharValue("pw_to_close", settings.PwToClose ? 1 : 0);
    if (Run())
        return true;
    ShowLastError();
    return false;
}
