// The data file's rows: servers, groups, instruments and GPRS alarm rules
// through save and load, the uniqueness checks, deletes and failed writes.
#include "core/EstruturaAlarmesGprs.h"
#include "core/GrupoServidor.h"
#include "core/GrupoServidorList.h"
#include "core/Instrumento.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/UConfiguracao.h"
#include "platform/Exception.h"
#include "tests/core/DataFileSupport.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace datafile;

namespace {

// The server starts in no list and with no stored row. Its Id stays unset until AddServer numbers
// it, and the caller's unique_ptr owns it unless it is released to a list.
std::unique_ptr<TServidorLocal> Local(const std::string& name, const std::string& host, std::int32_t port)
{
    auto server = std::make_unique<TServidorLocal>();
    server->Name = name;
    server->SetHost(host);
    server->SetPort(port);
    return server;
}

// An empty phone is a real value here: two GPRS servers with "" conflict like two with the same
// number, so a test that stores several must give them different phones.
std::unique_ptr<TServidorGprs> Gprs(const std::string& name, const std::string& phone)
{
    auto server = std::make_unique<TServidorGprs>();
    server->Name = name;
    server->Phone = phone;
    return server;
}

// Frees the rules a load appended (the rule list does not own them).
struct RuleList {
    // The same holder serves rules a test builds and releases into the list, so both sent and
    // loaded rules are freed when it goes out of scope. A rule still held by a unique_ptr must not
    // be added to it.
    TqvAlarmGprsList list;
    ~RuleList()
    {
        for (std::int32_t i = 0; i < list.Count(); ++i)
            delete list.Get(i);
    }
};

// Fills each condition field with a fixed value except the operation and the compared value.
// ValComp2 is the negated value, so -50 is stored as the pair -50 and 50 and a swap of the two
// columns would show. With value 0 both are 0 and a swap would not.
std::unique_ptr<TqvAlarmGprs> Rule(TInstrumento* instrument, std::int32_t sequence, std::int32_t operation,
                                   std::int32_t value)
{
    auto rule = std::make_unique<TqvAlarmGprs>();
    rule->Instrumento = instrument;
    rule->Sequencia = sequence;
    rule->Ativo = true;
    // The apostrophe and the single byte E1 travel through every save of a rule, so each test that
    // compares rows or rules also checks SQL quoting and that the byte is not converted.
    rule->MsgErro = "Temperatura alta d'\xE1gua";
    rule->Condicao->Sequenc = 1;
    rule->Condicao->TipoDado = 3;
    rule->Condicao->PosPacote = 12;
    rule->Condicao->Operacao = operation;
    rule->Condicao->ValComp1 = value;
    rule->Condicao->ValComp2 = -value;
    return rule;
}

// Each test gets its own open data file, reached in two ways: through db, the class under test,
// and through Shell on the file's path, which shows what is really stored or plants rows that db
// would not write itself.
class DataFileRowsTest : public DataFileTest {
protected:
    void SetUp() override { OpenFile(); }

    // A GPRS server stored with instruments of the given descriptions.
    TServidorGprs* StoredGprs(const std::string& name, const std::string& phone,
                              const std::vector<std::string>& instruments)
    {
        // The server is stored first because the instrument rows refer to its Id. Each instrument
        // is then put into the server before it is saved, since that sets its Server and
        // AddInstrument raises for an instrument without one. Addresses count from 5, so the
        // second instrument gets 6.
        auto server = Gprs(name, phone);
        // EXPECT and not ASSERT: a googletest ASSERT returns without a value, which does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(db->AddServer(*server)) << db->GetLastError();
        for (std::size_t i = 0; i < instruments.size(); ++i) {
            auto* instrument = new TInstrumento;
            instrument->Description = instruments[i];
            instrument->Address = static_cast<std::int32_t>(i) + 5;
            instrument->Model = 12;
            server->AddInstrument(instrument);
            EXPECT_TRUE(db->AddInstrument(*instrument)) << db->GetLastError();
        }
        // The raw pointer is taken before release() empties the unique_ptr. From then on the list
        // holds the server, so a test may use the returned pointer but must not delete it.
        TServidorGprs* kept = server.get();
        owned.AddUnique(server.release());
        return kept;
    }

    // Returns the shell's output as it is, line end included, so a count of three compares equal
    // to "3\n". It reads the file apart from db and therefore sees only committed rows.
    std::string Count(const std::string& table) { return Shell(path, "select count(*) from " + table + ";"); }

    TServidorList owned;
};

} // namespace

TEST_F(DataFileRowsTest, ServersComeBackAsTheyWereSaved)
{
    // The name and password carry an apostrophe and bytes above 7F, which would break or change if
    // a statement were put together without quoting or the text were converted on its way.
    auto camara = Local("C\xE2mara d'\xC1gua", "10.0.0.7", 5005);
    camara->SetUser("oper");
    camara->SetPassword("s3nh@ d'ouro \xE7");
    camara->SetPollPeriod(15);
    camara->SetGroup(3);
    camara->Active = true;
    auto loja = Local("Loja", "loja.example", 5006);
    // The literal is split because a hex escape takes all the hex digits that follow: without the
    // break the "d" of "dulo" would become part of \xF3.
    auto modulo = Gprs("M\xF3" "dulo 1", "+55 11 99999");
    modulo->KeepAlive = 7;
    modulo->Imei = "356938035643809";
    modulo->PluginId = "lyra";
    modulo->Active = true;
    auto antena = Gprs("Antena", "");
    // The two kinds are stored in turn, so ids and load order differ: the local servers get 1 and
    // 3, the GPRS servers 2 and 4. The casts give the braced list one element type.
    for (TServidor* server : {static_cast<TServidor*>(camara.get()), static_cast<TServidor*>(modulo.get()),
                              static_cast<TServidor*>(loja.get()), static_cast<TServidor*>(antena.get())})
        ASSERT_TRUE(db->AddServer(*server)) << db->GetLastError();
    EXPECT_EQ(camara->Id, 1);
    // Both kinds are numbered from the one table servidores, so the second GPRS server gets 4 and
    // not 2.
    EXPECT_EQ(antena->Id, 4);

    // Texts are kept as their bytes; the password only in its stored form.
    EXPECT_EQ(Shell(path, "select hex(nome) from servidores where id = 1;"), "43E26D617261206427C1677561\n");
    EXPECT_EQ(Shell(path, "select senha from servidor_local where serv_id = 1;"),
              EncryptStoredText("s3nh@ d'ouro \xE7") + "\n");
    // The search covers the raw bytes of the file, so a plain copy of the password in another
    // table or column would be found as well.
    EXPECT_EQ(FileBytes(path).find("s3nh@"), std::string::npos);
    EXPECT_EQ(Shell(path, "select * from servidores order by id;"),
              "1|3|C\xE2mara d'\xC1gua|1\n2|0|M\xF3" "dulo 1|1\n3|0|Loja|0\n4|0|Antena|0\n");

    TServidorList servers;
    servers.AddUnique(new TServidorLocal); // emptied first
    ASSERT_TRUE(db->LoadServers(servers));
    ASSERT_EQ(servers.Count(), 4);
    // The cast checks that the load chose the class by the kind of the row. The ASSERT after it
    // stops the test before a null pointer is used.
    const auto* first = dynamic_cast<TServidorLocal*>(servers.Get(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name, "C\xE2mara d'\xC1gua");
    EXPECT_TRUE(first->SameAs(camara.get()));
    EXPECT_EQ(first->Password(), "s3nh@ d'ouro \xE7");
    EXPECT_EQ(first->PollPeriod(), 15);
    EXPECT_EQ(first->GroupId(), 3);
    EXPECT_TRUE(first->Active);
    EXPECT_EQ(servers.Get(1)->Name, "Loja");
    EXPECT_FALSE(servers.Get(1)->Active);
    // Local servers come first, then GPRS servers, each kind by name. Antena with id 4 therefore
    // stands before the server with id 2, which an order by id would reverse.
    EXPECT_EQ(servers.Get(2)->Name, "Antena");
    const auto* gprs = dynamic_cast<TServidorGprs*>(servers.Get(3));
    ASSERT_NE(gprs, nullptr);
    EXPECT_TRUE(gprs->SameAs(modulo.get()));
    EXPECT_EQ(gprs->KeepAlive, 7);
    EXPECT_EQ(gprs->Imei, "356938035643809");
    EXPECT_EQ(gprs->PluginId, "lyra");
    EXPECT_EQ(gprs->Id, 2);

    // Saving changes the rows of the server's own kind.
    camara->Name = "C\xE2mara 2";
    camara->SetPassword("");
    camara->SetGroup(0);
    ASSERT_TRUE(db->SaveServer(*camara));
    // The join reads both rows of the server at once. The name and group are in servidores and the
    // password in servidor_local, so one SaveServer has to change two tables. The line ends right
    // after the last bar because an empty password leaves an empty column.
    EXPECT_EQ(Shell(path, "select nome, id_grupo, senha from servidores, servidor_local where id = serv_id and id = 1;"),
              "C\xE2mara 2|0|\n");
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(DataFileRowsTest, NewIdsFollowTheLargestOne)
{
    auto a = Local("A", "h", 1), b = Local("B", "h", 2);
    ASSERT_TRUE(db->AddServer(*a));
    ASSERT_TRUE(db->AddServer(*b));
    EXPECT_EQ(b->Id, 2);
    // A new id is the largest stored id plus one. With 1 and 2 stored, deleting 2 leaves 1 as the
    // largest, so the next server gets 2 again. Ids are thus reused, and rows left behind by a
    // delete would attach themselves to the newcomer.
    ASSERT_TRUE(db->DeleteServer(b->Id));
    auto c = Local("C", "h", 3);
    ASSERT_TRUE(db->AddServer(*c));
    EXPECT_EQ(c->Id, 2);

    TGrupoServidor north, south;
    north.Name = "Norte";
    south.Name = "Sul";
    ASSERT_TRUE(db->AddGroup(north));
    ASSERT_TRUE(db->AddGroup(south));
    EXPECT_EQ(north.Id, 1);
    ASSERT_TRUE(db->DeleteGroup(south.Id));
    ASSERT_TRUE(db->AddGroup(south));
    EXPECT_EQ(south.Id, 2);

    TServidorGprs* server = StoredGprs("G", "1", {"x", "y"});
    // Instruments and rules are numbered in their own tables, apart from the servers: the second
    // instrument is 2 and the first rule 1, whatever the server's id is.
    EXPECT_EQ(server->Instruments.Get(1)->Id, 2);
    RuleList rules;
    auto rule = Rule(server->Instruments.Get(0), 1, 5, 75);
    ASSERT_TRUE(db->AddGprsAlarm(*rule));
    EXPECT_EQ(rule->Id, 1);
}

TEST_F(DataFileRowsTest, UniquenessIsExactAndCaseSensitive)
{
    auto first = Local("Frigor\xED" "fico d'Oeste", "10.0.0.1", 5005);
    auto gprs = Gprs("M\xF3" "dulo", "");
    ASSERT_TRUE(db->AddServer(*first));
    ASSERT_TRUE(db->AddServer(*gprs));

    const struct {
        std::unique_ptr<TServidor> server;
        const char* error; // nullptr: accepted
    } cases[] = {
        {Gprs("Frigor\xED" "fico d'Oeste", "9"), "There is already a server with this name"},
        {Local("M\xF3" "dulo", "10.0.0.9", 1), "There is already a server with this name"},
        {Local("frigor\xED" "fico d'oeste", "10.0.0.2", 5005), nullptr},
        {Local("Frigor\xED" "fico d''Oeste", "10.0.0.3", 5005), nullptr},
        {Local("Outro", "10.0.0.1", 5005), "A server containing the IP and Port informed already exists"},
        {Local("Outro 2", "10.0.0.1", 5006), nullptr},
        {Local("Outro 3", "10.0.0.1 ", 5005), nullptr},
        {Gprs("Outro 4", ""), "A server containing the phone number informed already exists"},
        {Gprs("Outro 5", "10.0.0.1"), nullptr},
    };
    for (const auto& c : cases) {
        const std::string rows = Count("servidores");
        // The array is const, but a const unique_ptr still gives access to a changeable server, so
        // AddServer can write the new Id into it.
        const bool added = db->AddServer(*c.server);
        EXPECT_EQ(added, c.error == nullptr) << c.server->Name;
        if (c.error) {
            EXPECT_EQ(db->GetLastError(), c.error) << c.server->Name;
            // The detail text belongs to failed SQL statements. A refusal by the uniqueness check
            // gives only the message and leaves the detail empty.
            EXPECT_EQ(db->GetLastErrorDetail(), "");
            EXPECT_EQ(Count("servidores"), rows);
        }
    }
    // Saving a server under its own name, host and port is no conflict.
    first->SetPollPeriod(99);
    EXPECT_TRUE(db->SaveServer(*first)) << db->GetLastError();
    gprs->KeepAlive = 9;
    EXPECT_TRUE(db->SaveServer(*gprs)) << db->GetLastError();
    // The name now belongs to the GPRS server, so the save is refused: the check leaves out only
    // the server's own row, not rows of the other kind.
    first->Name = "M\xF3" "dulo";
    EXPECT_FALSE(db->SaveServer(*first));

    TGrupoServidor group, again, other;
    group.Name = "Lojas d'\xC1rea";
    again.Name = "Lojas d'\xC1rea";
    // Differs from the first group in case alone, in the L and in the accented letter (E1 against
    // C1). It is accepted, so neither is folded.
    other.Name = "lojas d'\xE1rea";
    ASSERT_TRUE(db->AddGroup(group));
    EXPECT_FALSE(db->AddGroup(again));
    EXPECT_EQ(db->GetLastError(), "There is already a group with this name");
    EXPECT_TRUE(db->AddGroup(other));
    EXPECT_TRUE(db->SaveGroup(group));
    other.Name = group.Name;
    EXPECT_FALSE(db->SaveGroup(other));
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(DataFileRowsTest, AServerWhoseSecondRowFailsLeavesNoRow)
{
    // A local server takes a row in servidores and then one in servidor_local. The trigger lets
    // the first in and refuses the second, which is the only way to see that the first is rolled
    // back. Its text 'refused' must reach the error detail.
    Shell(path, "create trigger refuse before insert on servidor_local begin select raise(abort, 'refused'); end;");
    auto server = Local("A", "h", 1);
    EXPECT_FALSE(db->AddServer(*server));
    EXPECT_EQ(db->GetLastError(), "N\xE3o foi poss\xEDvel executar comando Sql.");
    EXPECT_NE(db->GetLastErrorDetail().find("Insert into servidor_local"), std::string::npos);
    EXPECT_NE(db->GetLastErrorDetail().find("refused"), std::string::npos);
    EXPECT_EQ(Count("servidores"), "0\n");
    EXPECT_EQ(server->Id, 1); // the id it would have had
    auto gprs = Gprs("B", "1");
    // The server has to be a GPRS one, because the trigger is still there and would refuse another
    // local server.
    EXPECT_TRUE(db->AddServer(*gprs)); // no transaction was left open
    EXPECT_EQ(Count("servidores"), "1\n");
}

TEST_F(DataFileRowsTest, InstrumentsLoadByDescriptionAndAreUniquePerServer)
{
    TServidorGprs* server = StoredGprs("G", "1", {"B", "A"});
    TServidorGprs* other = StoredGprs("H", "2", {"A"});
    // Get(0) is "B" with id 1, as the list still has the order in which the instruments were
    // added. The load further down puts "A" first.
    server->Instruments.Get(0)->Tipo = 4;
    server->Instruments.Get(0)->Status = 2;
    ASSERT_TRUE(db->SaveInstrument(*server->Instruments.Get(0)));

    auto twin = std::make_unique<TInstrumento>();
    twin->Description = "A";
    // Server is set directly, so the twin never enters the server's list: the unique_ptr stays its
    // only owner, and the refusal must come from the stored rows.
    twin->Server = server;
    EXPECT_FALSE(db->AddInstrument(*twin));
    EXPECT_EQ(db->GetLastError(), "There is already a server with this name");
    // The id is given out only after the uniqueness check, so a refused instrument keeps 0. A save
    // that fails later, in its SQL, can leave an id in the object.
    EXPECT_EQ(twin->Id, 0);
    // The other server takes a description that the first one already uses. This is accepted
    // because descriptions are compared only within one server.
    other->Instruments.Get(0)->Description = "B";
    EXPECT_TRUE(db->SaveInstrument(*other->Instruments.Get(0)));

    std::vector<std::string> added;
    // The callback runs for each instrument the load puts into the server, so the order in which
    // it collects names is the load order.
    server->OnAddInstrument = [&](TServidor*, TInstrumento* instrument) { added.push_back(instrument->Description); };
    ASSERT_TRUE(db->LoadInstruments(*server));
    EXPECT_EQ(added, (std::vector<std::string>{"A", "B"}));
    // Fetched again after the load, which rebuilds the server's list. An instrument pointer taken
    // before it must not be used any longer.
    const TInstrumento* b = server->Instruments.Get(1);
    EXPECT_EQ(b->Id, 1);
    EXPECT_EQ(b->Address, 5);
    EXPECT_EQ(b->Model, 12);
    EXPECT_EQ(b->Tipo, 4);
    EXPECT_EQ(b->Tipo2, -1);
    EXPECT_EQ(b->Status, 2);
    EXPECT_EQ(b->Server, server);

    TInstrumento orphan;
    orphan.Description = "X";
    // The catch is written out because the message is checked too. A missing server is a caller's
    // mistake and raises, unlike a duplicate or an SQL failure, which return false.
    try {
        (void)db->AddInstrument(orphan);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Parameter 'instr->Servidor' must exists. Please inform Quorvel Controls.");
    }
}

TEST_F(DataFileRowsTest, RulesComeBackInSequenceWithTheirConditions)
{
    TServidorGprs* server = StoredGprs("G", "1", {"Freezer", "Balc\xE3o"});
    TInstrumento* freezer = server->Instruments.Get(0);
    TInstrumento* balcao = server->Instruments.Get(1);
    RuleList sent;
    // The rules are sent in the sequence 3, 2, 1 and get their ids in the order sent: 1, 2, 3. The
    // two orders are opposed, so the load cannot pass by returning rows by id.
    sent.list.Add(Rule(freezer, 3, 9, -50).release());
    sent.list.Add(Rule(balcao, 2, 5, 75).release());
    sent.list.Add(Rule(freezer, 1, 0, 0).release());
    sent.list.Get(0)->Descricao = "faixa";
    sent.list.Get(0)->Condicao->CasasDecimais = 2;
    ASSERT_TRUE(db->ReplaceGprsAlarms(*server, sent.list));
    EXPECT_EQ(Shell(path, "select * from alarmeGprs order by id;"),
              "1|1|3|faixa|Temperatura alta d'\xE1gua|1\n2|2|2||Temperatura alta d'\xE1gua|1\n"
              "3|1|1||Temperatura alta d'\xE1gua|1\n");
    EXPECT_EQ(Shell(path, "select * from alarmeCondicao order by alarme_id;"),
              "1|1|3|12|9|-50|50\n1|2|3|12|5|75|-75\n1|3|3|12|0|0|0\n");

    RuleList loaded;
    ASSERT_TRUE(db->LoadGprsAlarmsOfServer(*server, loaded.list));
    ASSERT_EQ(loaded.list.Count(), 3);
    // Rules come grouped by instrument and by sequence within each: the freezer's sequences 1 and
    // 3 (ids 3 and 1), then the other instrument's 2 (id 2). A sort by sequence alone would put id
    // 2 in the middle.
    const TqvAlarmGprs* first = loaded.list.Get(0);
    EXPECT_EQ(first->Id, 3);
    EXPECT_EQ(first->Sequencia, 1);
    // The pointers are equal: a loaded rule refers to the server's own instrument object and not
    // to a copy. The rules are therefore usable only as long as those instruments live.
    EXPECT_EQ(first->Instrumento, freezer);
    const TqvAlarmGprs* range = loaded.list.Get(1);
    EXPECT_EQ(range->Id, 1);
    EXPECT_EQ(range->Descricao, "faixa");
    EXPECT_EQ(range->MsgErro, "Temperatura alta d'\xE1gua");
    EXPECT_TRUE(range->Ativo);
    EXPECT_EQ(range->Condicao->Sequenc, 1);
    EXPECT_EQ(range->Condicao->TipoDado, 3);
    EXPECT_EQ(range->Condicao->PosPacote, 12);
    EXPECT_EQ(range->Condicao->Operacao, 9);
    EXPECT_EQ(range->Condicao->ValComp1, -50);
    EXPECT_EQ(range->Condicao->ValComp2, 50);
    EXPECT_EQ(range->Condicao->CasasDecimais, 0); // not kept
    EXPECT_EQ(loaded.list.Get(2)->Instrumento, balcao);

    // A rule without condition is not loaded; a second condition row of a
    // rule adds no second rule.
    Shell(path, "insert into alarmeGprs values (9, 1, 0, '', 'sem', '1');"
                "insert into alarmeCondicao values (2, 3, 0, 0, 0, 0, 0);");
    RuleList again;
    ASSERT_TRUE(db->LoadGprsAlarms(*freezer, again.list));
    // The freezer now has rules 1, 3 and 9 in the table. Rule 9 has no condition and drops out,
    // and rule 3 has two but counts once, which leaves 2. A fresh list is used because this load
    // appends to what it is given.
    EXPECT_EQ(again.list.Count(), 2);
}

TEST_F(DataFileRowsTest, AFailedReplacementLeavesTheStoredRules)
{
    TServidorGprs* server = StoredGprs("G", "1", {"Freezer"});
    TInstrumento* freezer = server->Instruments.Get(0);
    RuleList first;
    first.list.Add(Rule(freezer, 1, 0, 0).release());
    first.list.Add(Rule(freezer, 2, 5, 75).release());
    ASSERT_TRUE(db->ReplaceGprsAlarms(*server, first.list));
    // The dump holds the schema and all rows as text, so comparing two dumps shows a change in any
    // table and not only in the rules.
    const std::string before = Shell(path, ".dump");

    // The third rule fails to go in.
    Shell(path, "create trigger refuse before insert on alarmeGprs when new.Sequencia = 3 "
                "begin select raise(abort, 'refused'); end;");
    // The trigger is part of the schema and appears in the dump, so the state before the failure
    // has to be taken again with it in place.
    const std::string withTrigger = Shell(path, ".dump");
    RuleList second;
    for (std::int32_t sequence = 1; sequence <= 4; ++sequence)
        second.list.Add(Rule(freezer, sequence, 6, sequence).release());
    // By the time sequence 3 is refused, sequences 1 and 2 of the new set are in. The equal dump
    // shows that those are gone and the old rules are back.
    EXPECT_FALSE(db->ReplaceGprsAlarms(*server, second.list));
    EXPECT_NE(db->GetLastErrorDetail().find("refused"), std::string::npos);
    EXPECT_EQ(Shell(path, ".dump"), withTrigger);

    // A rule without instrument in the middle raises: the scope's rollback
    // undoes what went in before it.
    Shell(path, "drop trigger refuse;");
    second.list.Get(2)->Instrumento = nullptr;
    EXPECT_THROW((void)db->ReplaceGprsAlarms(*server, second.list), Exception);
    // Dropping the trigger brings the schema back to the first dump, so that one is the right
    // comparison again.
    EXPECT_EQ(Shell(path, ".dump"), before);
    TGrupoServidor group;
    group.Name = "Depois";
    // The count after it reads the file from outside, where the group shows only once it is
    // committed. A transaction left open by the exception would hide it.
    EXPECT_TRUE(db->AddGroup(group)); // nothing was left open
    EXPECT_EQ(Count("grupos"), "1\n");
}

TEST_F(DataFileRowsTest, DeletingAServerTakesItsInstrumentsAndRules)
{
    TServidorGprs* server = StoredGprs("G", "1", {"Freezer", "Balc\xE3o"});
    TServidorGprs* other = StoredGprs("H", "2", {"C\xE2mara"});
    RuleList rules;
    rules.list.Add(Rule(server->Instruments.Get(1), 1, 5, 1).release());
    ASSERT_TRUE(db->ReplaceGprsAlarms(*server, rules.list));
    RuleList otherRules;
    otherRules.list.Add(Rule(other->Instruments.Get(0), 1, 5, 1).release());
    ASSERT_TRUE(db->ReplaceGprsAlarms(*other, otherRules.list));

    ASSERT_TRUE(db->DeleteServer(server->Id));
    // The instruments were numbered 1 and 2 for the first server and 3 for the second, and the
    // rules 1 and 2. Only what belongs to the second server may remain: instrument 3, rule 2 and
    // the condition of rule 2.
    EXPECT_EQ(Shell(path, "select id, serv_id from instrumentos;"), "3|2\n");
    EXPECT_EQ(Shell(path, "select id, instr_id from alarmeGprs;"), "2|3\n");
    EXPECT_EQ(Shell(path, "select alarme_id from alarmeCondicao;"), "2\n");
    EXPECT_EQ(Count("servidor_gprs"), "1\n");
    // Deleting an id that no row has is a success, not an error.
    EXPECT_TRUE(db->DeleteServer(77));

    // An instrument that gets the id of a deleted one has no rules.
    auto fresh = std::make_unique<TInstrumento>();
    fresh->Description = "Novo";
    // The server now holds the same pointer as the unique_ptr. The release at the end of the test
    // must stay, or both would delete the instrument.
    other->AddInstrument(fresh.get());
    ASSERT_TRUE(db->AddInstrument(*fresh));
    RuleList none;
    ASSERT_TRUE(db->LoadGprsAlarms(*fresh, none.list));
    EXPECT_EQ(none.list.Count(), 0);
    // This is instrument 3, which owns the last rule. Its rule and the condition of that rule go
    // with it, so both tables end up empty.
    ASSERT_TRUE(db->DeleteInstrument(other->Instruments.Get(0)->Id));
    EXPECT_EQ(Count("alarmeGprs"), "0\n");
    EXPECT_EQ(Count("alarmeCondicao"), "0\n");
    fresh.release(); // the server owns it
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(DataFileRowsTest, GroupsLoadByNameAndDeleteAlone)
{
    for (const char* name : {"Sul", "Norte", "Centro-Oeste"}) {
        TGrupoServidor group;
        group.Name = name;
        ASSERT_TRUE(db->AddGroup(group));
    }
    auto member = Local("A", "h", 1);
    // The groups get ids in the order stored, so 2 is "Norte", the one deleted below.
    member->SetGroup(2);
    ASSERT_TRUE(db->AddServer(*member));
    TGrupoServidorList groups;
    ASSERT_TRUE(db->LoadGroups(groups));
    ASSERT_EQ(groups.Count(), 3);
    EXPECT_EQ(groups.Get(0)->Name, "Centro-Oeste");
    EXPECT_EQ(groups.Get(0)->Id, 3);
    EXPECT_EQ(groups.Get(2)->Name, "Sul");
    ASSERT_TRUE(db->DeleteGroup(2));
    // Deleting a group does not touch its members: the server keeps 2 although no such group
    // exists, and code that reads a server's group must expect that.
    EXPECT_EQ(Shell(path, "select id_grupo from servidores;"), "2\n");
    ASSERT_TRUE(db->LoadGroups(groups));
    // The same list is loaded a second time and holds 2 groups, not 5, so the load empties it
    // first.
    EXPECT_EQ(groups.Count(), 2);
}

TEST_F(DataFileRowsTest, LoadsDropDuplicateRowsAndRefuseBadValues)
{
    // The tables accept a repeated id. Here two rows in servidores each match a local and a GPRS
    // row, which could make four servers, yet one is loaded.
    Shell(path, "insert into servidores values (1, 0, 'A', '1'); insert into servidores values (1, 0, 'A2', '1');"
                "insert into servidor_local values (1, 'h', 1, 10, '', '');"
                "insert into servidor_gprs values (1, '9', 5, '', '');"
                "insert into grupos values (1, 'G'); insert into grupos values (1, 'G2');");
    TServidorList servers;
    ASSERT_TRUE(db->LoadServers(servers));
    EXPECT_EQ(servers.Count(), 1);
    TGrupoServidorList groups;
    ASSERT_TRUE(db->LoadGroups(groups));
    EXPECT_EQ(groups.Count(), 1);

    // Dropped duplicates are not reported; only rows with a value that does not convert are.
    EXPECT_EQ(db->TakeSkippedRowsText(), "");
}

// A row holding a value that does not convert is skipped with a log line and
// the rest load; the skipped rows are named once, by table, id and name.
TEST_F(DataFileRowsTest, LoadsSkipRowsThatDoNotConvertAndKeepTheRest)
{
    // SQLite keeps text in a number column when it does not convert, so such rows can exist. Each
    // bad row has one wrong value. The port 4294967297 is 2^32 + 1: cut to 32 bits it would become
    // 1 and look valid, so it has to be refused by range.
    Shell(path, "insert into grupos values (1, 'Norte'); insert into grupos values ('x', 'Sul');"
                "insert into servidores values (1, 1, 'A', '1'); insert into servidor_local values (1, 'h', 1, 10, '', '');"
                "insert into servidores values (2, 0, 'B', '1'); insert into servidor_local values (2, 'h', 'porta', 10, "
                "'', '');"
                "insert into servidores values (3, 0, 'C', '1'); insert into servidor_local values (3, 'h', 4294967297, "
                "10, '', '');"
                "insert into servidores values (4, 0, 'D', '1'); insert into servidor_gprs values (4, '8', 'x', '', '');"
                "insert into servidores values (5, 'g', 'E', '1'); insert into servidor_local values (5, 'h', 2, 10, '', "
                "'');"
                "insert into servidores values (6, 0, 'F', 1.5); insert into servidor_gprs values (6, '9', 5, '', '');");
    LogRecorder log;
    TServidorList servers;
    // Skipped rows do not make the load fail. A caller that wants to know about them has to ask
    // TakeSkippedRowsText.
    ASSERT_TRUE(db->LoadServers(servers));
    TGrupoServidorList groups;
    ASSERT_TRUE(db->LoadGroups(groups));
    ASSERT_EQ(servers.Count(), 1);
    EXPECT_EQ(servers.Get(0)->Name, "A");
    ASSERT_EQ(groups.Count(), 1);
    EXPECT_EQ(groups.Get(0)->Name, "Norte");
    // The table named is the one that holds the bad value: server 5 has a good row in
    // servidor_local but a bad group, so servidores is named. The order is that of loading: local
    // servers, GPRS servers, then groups. An id that is no number is shown as its text.
    EXPECT_EQ(db->TakeSkippedRowsText(), "Rows of the data file that could not be read were skipped:\n"
                                         "servidor_local id 2 (B)\n"
                                         "servidor_local id 3 (C)\n"
                                         "servidores id 5 (E)\n"
                                         "servidor_gprs id 4 (D)\n"
                                         "servidores id 6 (F)\n"
                                         "grupos id x (Sul)");
    EXPECT_EQ(db->TakeSkippedRowsText(), ""); // named once
    EXPECT_EQ(log.Lines(), (std::vector<std::string> {
                               R"(A row of servidor_local with id "2" was skipped: its porta is no 32-bit integer)",
                               R"(A row of servidor_local with id "3" was skipped: its porta is no 32-bit integer)",
                               R"(A row of servidores with id "5" was skipped: its id_grupo is no 32-bit integer)",
                               R"(A row of servidor_gprs with id "4" was skipped: its keepAlive is no 32-bit integer)",
                               R"(A row of servidores with id "6" was skipped: its ativo is no 32-bit integer)",
                               R"(A row of grupos with id "x" was skipped: its id is no 32-bit integer)",
                           }));
    EXPECT_TRUE(boxes.Boxes.empty());

    // Many rows: the box names the first twenty and counts the others.
    for (int id = 10; id < 35; ++id)
        Shell(path, "insert into grupos values (" + std::to_string(id) + "0000000000, 'G');");
    // The 25 added ids run from 100000000000 upwards, too large for 32 bits. With the row 'x' that
    // is still there, 26 rows are skipped: 20 are named and 6 counted.
    ASSERT_TRUE(db->LoadGroups(groups));
    const std::string many = db->TakeSkippedRowsText();
    // A heading, 20 names and the closing count make 22 lines. The last has no line end, so there
    // are 21.
    EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 21);
    EXPECT_EQ(many.substr(many.rfind('\n') + 1), "... (+6)");
}

TEST_F(DataFileRowsTest, NothingHappensWithoutAnOpenFile)
{
    auto server = Local("A", "h", 1);
    ASSERT_TRUE(db->AddServer(*server));
    auto twin = Local("A", "h", 2);
    EXPECT_FALSE(db->AddServer(*twin));
    // A refused twin leaves a text in db. It must be the same at the end, which shows that the
    // calls on the closed object do not share their error with the open one.
    const std::string error = db->GetLastError();

    TManipulaDadosDB closed(&language);
    TServidorList servers;
    TGrupoServidorList groups;
    TGrupoServidor group;
    TInstrumento instrument; // no server: the closed file does not even look
    RuleList rules;
    TConfiguracao settings(&closed);
    EXPECT_FALSE(closed.LoadServers(servers));
    EXPECT_FALSE(closed.AddServer(*server));
    EXPECT_FALSE(closed.SaveServer(*server));
    EXPECT_FALSE(closed.DeleteServer(1));
    EXPECT_FALSE(closed.LoadGroups(groups));
    EXPECT_FALSE(closed.AddGroup(group));
    EXPECT_FALSE(closed.SaveGroup(group));
    EXPECT_FALSE(closed.DeleteGroup(1));
    EXPECT_FALSE(closed.AddInstrument(instrument));
    EXPECT_FALSE(closed.SaveInstrument(instrument));
    EXPECT_FALSE(closed.DeleteInstrument(1));
    EXPECT_FALSE(closed.LoadInstruments(*server));
    EXPECT_FALSE(closed.LoadGprsAlarms(instrument, rules.list));
    EXPECT_FALSE(closed.LoadGprsAlarmsOfServer(*server, rules.list));
    EXPECT_FALSE(closed.ReplaceGprsAlarms(*server, rules.list));
    EXPECT_FALSE(closed.LoadConfig(settings));
    EXPECT_FALSE(closed.SaveConfig(settings));
    // Without an open file a call returns false and sets no message, so a caller cannot count on a
    // text after every failure.
    EXPECT_EQ(closed.GetLastError(), "");
    EXPECT_EQ(db->GetLastError(), error);
    EXPECT_TRUE(boxes.Boxes.empty());
}

namespace {

// What the loads made of the servers' instruments and of the rules, in order.
std::string Picture(const TServidorList& servers, const TqvAlarmGprsList& rules)
{
    std::string text;
    for (std::int32_t s = 0; s < servers.Count(); ++s) {
        const TServidor* server = servers.Get(s);
        text += "server " + std::to_string(server->Id) + ":";
        for (std::int32_t i = 0; i < server->Instruments.Count(); ++i) {
            const TInstrumento* in = server->Instruments.Get(i);
            text += " " + std::to_string(in->Id) + "/" + in->Description + "/" + std::to_string(in->Address) + "/" +
                std::to_string(in->Model) + "/" + std::to_string(in->Tipo) + "/" + std::to_string(in->Tipo2) + "/" +
                std::to_string(in->Status) + (in->Server == server ? "" : "/elsewhere");
        }
        text += "\n";
    }
    for (std::int32_t r = 0; r < rules.Count(); ++r) {
        const TqvAlarmGprs* rule = rules.Get(r);
        // Needs a condition in every rule, which holds for loaded rules since those without one
        // are not loaded.
        const TqvAlarmCondicaoGprs& c = *rule->Condicao;
        text += "rule " + std::to_string(rule->Id) + " of " +
            (rule->Instrumento ? std::to_string(rule->Instrumento->Id) : std::string("none")) + ": " +
            std::to_string(rule->Sequencia) + " " + rule->Descricao + " " + rule->MsgErro + " " +
            std::to_string(rule->Ativo) + " " + std::to_string(c.Sequenc) + " " + std::to_string(c.TipoDado) + " " +
            std::to_string(c.PosPacote) + " " + std::to_string(c.Operacao) + " " + std::to_string(c.ValComp1) + " " +
            std::to_string(c.ValComp2) + "\n";
    }
    return text;
}

} // namespace

// The loads of a whole table hand every row to its owner as the loads of one
// server and one instrument do: the same objects in the same order, doubled
// condition rows dropped, rows of servers and instruments not loaded left
// alone, and the same failure.
TEST_F(DataFileRowsTest, WholeTableLoadsGiveWhatEachOwnersLoadGives)
{
    // Instruments get ids 1 to 3 for the first server and 4 and 5 for the second. "Balc\xE3o"
    // exists in both, so handing rows out by description instead of by server would show.
    TServidorGprs* g = StoredGprs("G", "1", {"Freezer", "Balc\xE3o", "Adega"});
    TServidorGprs* h = StoredGprs("H", "2", {"Balc\xE3o", "C\xE2mara"});
    auto local = Local("L", "h", 1);
    ASSERT_TRUE(db->AddServer(*local));
    RuleList sent;
    sent.list.Add(Rule(g->Instruments.Get(0), 3, 9, -50).release());
    sent.list.Add(Rule(g->Instruments.Get(2), 2, 5, 75).release());
    sent.list.Add(Rule(g->Instruments.Get(0), 1, 0, 0).release());
    ASSERT_TRUE(db->ReplaceGprsAlarms(*g, sent.list));
    RuleList sentH;
    sentH.list.Add(Rule(h->Instruments.Get(1), 1, 2, 30).release());
    ASSERT_TRUE(db->ReplaceGprsAlarms(*h, sentH.list));
    // A second condition of rule 3, a rule without condition, an instrument
    // and a rule of a server that is not loaded, an instrument row of the
    // local server.
    Shell(path, "insert into alarmeCondicao values (2, 3, 0, 0, 0, 0, 0);"
                "insert into alarmeGprs values (9, 1, 0, '', 'sem', '1');"
                "insert into instrumentos values (50, 99, 1, 12, 1, -1, 'Orf\xE3o', 0);"
                "insert into alarmeGprs values (10, 50, 1, '', 'orf\xE3', '1');"
                "insert into alarmeCondicao values (1, 10, 3, 12, 5, 75, 0);"
                "insert into instrumentos values (51, " + std::to_string(local->Id) + ", 1, 12, 1, -1, 'Local', 0);");

    // The reference result, owner by owner. Instruments are loaded before the rules because the
    // rules point at them, and the rule loads append to one list, which puts the rules in server
    // order.
    const auto eachOwner = [this](TServidorList& servers, TqvAlarmGprsList& rules) {
        EXPECT_TRUE(db->LoadServers(servers));
        for (std::int32_t i = 0; i < servers.Count(); ++i) {
            auto* gprs = dynamic_cast<TServidorGprs*>(servers.Get(i));
            if (gprs) {
                EXPECT_TRUE(db->LoadInstruments(*gprs));
                EXPECT_TRUE(db->LoadGprsAlarmsOfServer(*gprs, rules));
            }
        }
    };
    TServidorList one, whole;
    RuleList oneRules, wholeRules;
    eachOwner(one, oneRules.list);
    ASSERT_TRUE(db->LoadServers(whole));
    // A local server's instruments come from its server, not from the file.
    for (TServidorList* list : {&one, &whole}) {
        // Added after LoadServers, which empties the list. It must still be there after the
        // whole-table load, while stored row 51 of the same local server must not appear: both
        // pictures then show just "live".
        auto* live = new TInstrumento;
        live->Id = 77;
        live->Description = "live";
        list->Get(list->IndexOfId(local->Id))->AddInstrument(live);
    }
    // Has to run before the rules are loaded, as each rule is tied to an instrument already in its
    // server.
    ASSERT_TRUE(db->LoadGprsInstruments(whole));
    ASSERT_TRUE(db->LoadGprsAlarmsOfServers(whole, wholeRules.list));
    EXPECT_EQ(Picture(whole, wholeRules.list), Picture(one, oneRules.list));
    // Three rules of the first server and one of the second. Rule 9 has no condition, and rule 10
    // belongs to an instrument of server 99, which is not loaded.
    EXPECT_EQ(wholeRules.list.Count(), 4);
    EXPECT_EQ(whole.Get(whole.IndexOfId(g->Id))->Instruments.Get(0)->Description, "Adega");
    EXPECT_TRUE(boxes.Boxes.empty());

    // A value that is no number skips that row in both the same way; a row
    // whose server id is no number belongs to no server.
    Shell(path, "update instrumentos set endereco = 'x' where id = 4;"
                "insert into instrumentos values (60, 'h', 1, 12, 1, -1, 'Sem dono', 0);");
    TServidorList skipping;
    ASSERT_TRUE(db->LoadServers(skipping));
    auto* skippingH = skipping.Get(skipping.IndexOfId(h->Id));
    // Both passes fill the same server. The second replaces what the first loaded, so the count
    // stays 1. Each pass takes the skipped rows' text, so the next begins with none.
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole table" : "one server");
        EXPECT_TRUE(whole ? db->LoadGprsInstruments(skipping) : db->LoadInstruments(*skippingH));
        ASSERT_EQ(skippingH->Instruments.Count(), 1);
        EXPECT_EQ(skippingH->Instruments.Get(0)->Description, "C\xE2mara");
        // Only row 4 is named. Row 60 has a server id that is no number, so it matches no server
        // and is passed over without a report, also when the whole table is read.
        EXPECT_EQ(db->TakeSkippedRowsText(),
                  "Rows of the data file that could not be read were skipped:\ninstrumentos id 4 (Balc\xE3o)");
    }
    EXPECT_TRUE(boxes.Boxes.empty());
}

// Saves between BeginSaves and CommitSaves are one transaction: another
// reader sees none of them until the commit.
TEST_F(DataFileRowsTest, ManySavesRunInOneTransaction)
{
    // Stored before BeginSaves and so already committed; only the instruments wait for the commit.
    TServidorGprs* server = StoredGprs("G", "1", {});
    ASSERT_TRUE(db->BeginSaves());
    for (int i = 0; i < 3; ++i) {
        auto* instrument = new TInstrumento;
        instrument->Description = "I" + std::to_string(i);
        instrument->Server = server;
        server->AddInstrument(instrument);
        ASSERT_TRUE(db->AddInstrument(*instrument)) << db->GetLastError();
    }
    // The shell reads the file from outside and still finds nothing, although all three
    // AddInstrument calls have returned true. Success inside the transaction does not yet mean
    // stored for others.
    EXPECT_EQ(Count("instrumentos"), "0\n");
    EXPECT_TRUE(db->CommitSaves());
    EXPECT_EQ(Count("instrumentos"), "3\n");
    // The first commit closed the transaction, so a second one returns false: each CommitSaves
    // needs its own BeginSaves.
    EXPECT_FALSE(db->CommitSaves()); // none open
}
