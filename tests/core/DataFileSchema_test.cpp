// Creating, opening and upgrading data files, checked with the sqlite3 shell
// on files the shell wrote from the layouts' own statements.
#include "core/GrupoServidor.h"
#include "core/GrupoServidorList.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/UConfiguracao.h"
#include "core/qvSqliteApi.h"
#include "core/qvSqliteStorage.h"
#include "platform/Exception.h"
#include "tests/core/DataFileSupport.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace datafile;

namespace {

// The statements of the current layout, as a new file must be made.
const char* const kGrupos = "create table grupos (id smallint not null, nome varchar(35) not null);";
// The connection columns are absent here: ip, porta, periodo, usuario and senha live in
// servidor_local and are joined through serv_id. The first layout below still has them in this
// table.
const char* const kServidores =
    "create table servidores (id smallint not null, id_grupo smallint, nome varchar(35) not null, ativo char(1) not "
    "null, constraint grupo_id_fk foreign key (id_grupo) references grupos (id));";
// ip is not null here. The test of the failing upgrade relies on that: a first-layout row with a
// null address cannot be copied into this table.
const char* const kServidorLocal =
    "create table servidor_local (serv_id smallint not null, ip varchar(30) not null, porta smallint not null, "
    "periodo smallint not null, usuario varchar(15), senha varchar(64), constraint servidor_local_id_fk foreign key "
    "(serv_id) references servidores (id));";
// The two spaces before the bracket matter. SQLite keeps the text of a create statement after the
// table name as it was written, and the tests compare that text character by character.
const char* const kServidorGprs =
    "create table servidor_gprs  (serv_id smallint not null, phone varchar(30) not null, keepAlive smallint not "
    "null, imei varchar(15), pluginSMS varchar(30), constraint servidor_gprs_id_fk foreign key (serv_id) references "
    "servidores (id));";
// serv_id has no foreign key here, unlike in the two connection tables, so the schema itself does
// not tie an instrument to an existing server.
const char* const kInstrumentos =
    "create table instrumentos (id smallint not null, serv_id smallint not null, endereco smallint not null, modelo "
    "smallint not null, tipo smallint, tipo2 smallint, descricao varchar(30) not null, status smallint not null, "
    "constraint instrumentos_pk primary key (id));";
// versao and pw_to_close are the two columns without a null, which is why the short inserts in
// these tests name at least those two.
const char* const kConfiguracao =
    "create table configuracao (versao smallint not null, adm_name varchar(64), adm_email varchar(50), adm_password "
    "varchar(32), pw_to_close char(1) not null);";
const char* const kConfigStorage =
    "create table config_storage (Session varchar(256) not null, Name varchar(256) not null, Value varchar(500));";
const char* const kAlarmeGprs =
    "create table alarmeGprs (id smallint not null, instr_id smallint not null, Sequencia smallint not null, "
    "Descricao varchar(50) not null, msg_erro varchar(150) not null, ativo char(1), constraint alarme_gprs_pk "
    "primary key (id));";
// The key is the pair (sequenc, alarme_id), so the same sequence number may occur under different
// alarms.
const char* const kAlarmeCondicao =
    "create table alarmeCondicao (sequenc smallint not null, alarme_id smallint not null, TipoDado smallint not "
    "null, PosPacote smallint not null, Operacao smallint not null, ValComp1 smallint not null, ValComp2 smallint "
    "not null, constraint alarme_condicao_pk primary key (sequenc, alarme_id), constraint alarme_condicao_fk "
    "foreign key (alarme_id) references alarmeGprs (id));";
// The settings store's two tables, as it makes them and as the engine keeps them.
const char* const kStoreTables =
    "CREATE TABLE config_storage_blob (Session varchar(64), Name varchar(64), Value varchar(500));\n"
    "CREATE TABLE REGISTERS_BLOB (SUBPATH varchar(64), FIELD varchar(64), VALUE varchar(500));\n";
// sqlite_master keeps no closing semicolon, and the shell ends each row with a newline, so this is
// the output for both tables and not a script that could be run.
const char* const kStoredStoreTables =
    "CREATE TABLE config_storage_blob (Session varchar(64), Name varchar(64), Value varchar(500))\n"
    "CREATE TABLE REGISTERS_BLOB (SUBPATH varchar(64), FIELD varchar(64), VALUE varchar(500))\n";

// The first layout: the local servers' connection columns in servidores.
std::string FirstLayout(const char* ipColumn = "ip varchar(30) not null")
{
    // The layout is marked as version 3. Text is in single-byte accented characters, and a literal
    // is split where the next letter would be read as a hex digit, as in "\xED" "fico". The
    // encrypted password goes into the SQL unescaped, so it must hold no single quote. Server 2
    // names group 0, which has no row; the shell takes it because SQLite does not enforce foreign
    // keys unless told to.
    return std::string(kGrupos) +
           "create table servidores (id smallint not null, id_grupo smallint, nome varchar(35) not null, " + ipColumn +
           ", porta smallint not null, periodo smallint not null, usuario varchar(15), senha varchar(64), ativo "
           "char(1) not null, constraint grupo_id_fk foreign key (id_grupo) references grupos (id));" +
           kConfiguracao + kConfigStorage +
           "insert into configuracao (versao, adm_name, pw_to_close) values (3, 'Jo\xE3o d''Avila', '1');"
           "insert into grupos values (1, 'Frigor\xED" "fico d''Oeste');"
           "insert into servidores values (4, 1, 'C\xE2mara fria', '10.0.0.7', 5005, 15, 'oper', '" +
           EncryptStoredText("s3nh@ d'ouro") +
           "', '1');"
           "insert into servidores values (2, 0, 'Loja', 'loja.example', 5006, 60, NULL, NULL, '0');";
}

// Ordering by rowid lists the tables in the order in which they entered the schema, so a table
// that was dropped and made again moves behind those that stayed.
std::string Tables(const std::string& file)
{
    return Shell(file, "select name from sqlite_master where type = 'table' order by rowid;");
}

// The result ends with the shell's newline, so callers append one to the expected text. A table
// that does not exist gives an empty string, and the name is compared case-sensitively.
std::string SqlOf(const std::string& file, const std::string& table)
{
    return Shell(file, "select sql from sqlite_master where name = '" + table + "';");
}

// Makes a file or a folder unwritable for the test's lifetime, also for root
// (through the immutable flag, which root's rights do not pass).
class Unwritable {
public:
    explicit Unwritable(const std::string& path) : m_path(QString::fromStdString(path))
    {
        // Permission bits do not hold root back, hence the two ways. For other users the execute
        // bit stays set so that a folder can still be entered and the files in it read.
        if (geteuid() == 0)
            m_applied = test::RunProgram(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}, {}, nullptr) == 0;
        else
            m_applied = QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // False where the file system has no immutable flag (some containers).
    bool Applied() const { return m_applied; }
    // The right to write must come back before the fixture's temporary folder is removed. That
    // order holds because locals of a test body are destroyed before the fixture's members.
    ~Unwritable()
    {
        if (geteuid() == 0)
            test::RunProgram(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path}, {}, nullptr);
        else
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private:
    QString m_path;
    bool m_applied = false;
};

// An empty subclass gives these tests a suite name of their own while they use the shared fixture
// unchanged.
class DataFileSchemaTest : public DataFileTest {};

// What a file that is no data file is refused with.
const char* const kNotADataFile =
    "N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o banco de dados.\nfile is not a database";

} // namespace

// This test does without the fixture because it needs an object on which Open was never called.
TEST(DataFileObject, NeedsALanguageAndStartsWithoutFile)
{
    try {
        TManipulaDadosDB db(nullptr);
        // FAIL returns from the test, so the checks after the try block run only once the
        // exception has been caught.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Parameter 'Lang' must be defined");
    }
    const Language language(kMessages, static_cast<std::int32_t>(std::size(kMessages)), 1);
    TManipulaDadosDB db(&language);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.GetFileName(), "");
    EXPECT_EQ(db.Settings(), nullptr);
    TServidorList servers;
    // Loading without an open file must report failure through the result instead of throwing or
    // passing for an empty list.
    EXPECT_FALSE(db.LoadServers(servers));
}

TEST_F(DataFileSchemaTest, CreatesANewFileWithTheTenStatements)
{
    OpenFile();
    EXPECT_EQ(db->GetFileName(), path);
    // The shell is a separate process and reads while db is still open, so the new tables must
    // already be committed. The nine layout tables come first and the settings store's two last.
    EXPECT_EQ(Shell(path, "select sql from sqlite_master where type = 'table' order by rowid;"),
              Stored(kGrupos) + "\n" + Stored(kServidores) + "\n" + Stored(kServidorLocal) + "\n" +
                  Stored(kServidorGprs) + "\n" + Stored(kInstrumentos) + "\n" + Stored(kConfiguracao) + "\n" +
                  Stored(kConfigStorage) + "\n" + Stored(kAlarmeGprs) + "\n" + Stored(kAlarmeCondicao) + "\n" +
                  kStoredStoreTables);
    // The shell prints null and the empty text alike, so the columns are tested with "is null". A
    // second settings row would show up as a second output line.
    EXPECT_EQ(Shell(path, "select versao, adm_name is null, adm_email is null, adm_password is null, pw_to_close, "
                          "typeof(pw_to_close) from configuracao;"),
              "8|1|1|1|0|text\n");
    EXPECT_NE(db->Settings(), nullptr);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(DataFileSchemaTest, OpeningACurrentFileChangesNothing)
{
    OpenFile();
    // The object is released before the bytes are read, so that whatever closing might still write
    // is part of the comparison.
    db.reset();
    const std::string before = FileBytes(path);
    OpenFile();
    db.reset();
    // Comparing bytes is stricter than comparing rows: SQLite raises a change counter in the file
    // header on a write transaction, so even rewriting the same values would be noticed.
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(DataFileSchemaTest, UpgradesTheFirstLayoutInOneGo)
{
    Shell(path, FirstLayout());
    const std::string groupsBefore = Shell(path, "select * from grupos;");
    OpenFile();

    // grupos, configuracao and config_storage keep their places, while servidores now comes after
    // them because it was made anew. The exact list also shows that no renamed old table is left
    // behind.
    EXPECT_EQ(Tables(path), "grupos\nconfiguracao\nconfig_storage\nservidores\nservidor_local\nservidor_gprs\n"
                            "instrumentos\nalarmeGprs\nalarmeCondicao\nconfig_storage_blob\nREGISTERS_BLOB\n");
    // Only the first element spells out std::pair; the element type of the list is deduced from it
    // and the bare braces after it convert to that type.
    for (const auto& [table, statement] :
         {std::pair{"servidores", kServidores}, {"servidor_local", kServidorLocal}, {"servidor_gprs", kServidorGprs},
          {"instrumentos", kInstrumentos}, {"alarmeGprs", kAlarmeGprs}, {"alarmeCondicao", kAlarmeCondicao}})
        EXPECT_EQ(SqlOf(path, table), Stored(statement) + "\n") << table;
    // Both servers survive with id, group, name and active flag. Group 0 of server 2 is carried
    // over as it is, although no such group exists.
    EXPECT_EQ(Shell(path, "select * from servidores order by id;"), "2|0|Loja|0\n4|1|C\xE2mara fria|1\n");
    // The stored password is compared inside SQL, so a match prints 1. Server 2 has neither user
    // nor password: the null user prints as nothing, and comparing a null password gives null,
    // which prints as nothing too. That is why its line ends in two bars.
    EXPECT_EQ(Shell(path, "select serv_id, ip, porta, periodo, usuario, senha = '" +
                              EncryptStoredText("s3nh@ d'ouro") + "' from servidor_local order by serv_id;"),
              "2|loja.example|5006|60||\n4|10.0.0.7|5005|15|oper|1\n");
    // Just the version moves, from 3 to 8. The administrator's name and the close flag keep their
    // values, and the two empty fields are the e-mail and password that the old row left null.
    EXPECT_EQ(Shell(path, "select * from configuracao;"), "8|Jo\xE3o d'Avila|||1\n");
    EXPECT_EQ(Shell(path, "select * from grupos;"), groupsBefore);
    EXPECT_TRUE(boxes.Boxes.empty());

    TServidorList servers;
    ASSERT_TRUE(db->LoadServers(servers));
    ASSERT_EQ(servers.Count(), 2);
    // The first entry is server 4 although server 2 has the lower id, so the list is not in id
    // order. The cast also checks that a row with a servidor_local entry becomes a local server
    // object.
    const auto* camara = dynamic_cast<TServidorLocal*>(servers.Get(0));
    ASSERT_NE(camara, nullptr);
    EXPECT_EQ(camara->Name, "C\xE2mara fria");
    // The file holds the encrypted text, while the loaded object gives back the plain one. The
    // quote and the at sign check that special characters survive the way there and back.
    EXPECT_EQ(camara->Password(), "s3nh@ d'ouro");
    EXPECT_EQ(camara->GroupId(), 1);
}

TEST_F(DataFileSchemaTest, AddsTheMissingImeiColumnAndAlarmTables)
{
    // This servidor_gprs lacks imei, and the file below is made without the two alarm tables and
    // marked as version 7, one step before the current layout.
    const std::string gprsWithoutImei =
        "create table servidor_gprs  (serv_id smallint not null, phone varchar(30) not null, keepAlive smallint not "
        "null, pluginSMS varchar(30), constraint servidor_gprs_id_fk foreign key (serv_id) references servidores "
        "(id));";
    Shell(path, std::string(kGrupos) + kServidores + kServidorLocal + gprsWithoutImei + kInstrumentos + kConfiguracao +
                    kConfigStorage +
                    "insert into configuracao (versao, pw_to_close) values (7, '0');"
                    "insert into servidores values (1, 0, 'M\xF3" "dulo', '1');"
                    "insert into servidor_gprs values (1, '+5511999', 5, 'lyra');"
                    "insert into instrumentos values (1, 1, 5, 12, 1, -1, 'Freezer', 0);");
    OpenFile();
    // The added column stands after pluginSMS, whereas a new file has imei before it. Column order
    // therefore differs between upgraded and new files, and code that reads this table by position
    // instead of by name would mix the two up.
    EXPECT_EQ(SqlOf(path, "servidor_gprs"),
              "CREATE TABLE servidor_gprs  (serv_id smallint not null, phone varchar(30) not null, keepAlive smallint "
              "not null, pluginSMS varchar(30), imei varchar(15) default '', constraint servidor_gprs_id_fk foreign key "
              "(serv_id) references servidores (id))\n");
    // typeof tells the empty text from a null, which would print the same. The existing row must
    // have received the default ''.
    EXPECT_EQ(Shell(path, "select serv_id, phone, keepAlive, pluginSMS, imei, typeof(imei) from servidor_gprs;"),
              "1|+5511999|5|lyra||text\n");
    EXPECT_EQ(SqlOf(path, "alarmeGprs"), Stored(kAlarmeGprs) + "\n");
    EXPECT_EQ(SqlOf(path, "alarmeCondicao"), Stored(kAlarmeCondicao) + "\n");
    EXPECT_EQ(Shell(path, "select * from instrumentos;"), "1|1|5|12|1|-1|Freezer|0\n");
    EXPECT_EQ(Shell(path, "select versao from configuracao;"), "8\n");
}

TEST_F(DataFileSchemaTest, WarnsAboutANewerFileAndChangesNothing)
{
    Shell(path, std::string(kGrupos) + kServidores + kServidorLocal + kServidorGprs + kInstrumentos + kConfiguracao +
                    kConfigStorage + kAlarmeGprs + kAlarmeCondicao + kStoreTables +
                    "insert into configuracao (versao, pw_to_close) values (9, '0');");
    // The settings store's tables are already in the file, so opening has nothing to add and any
    // changed byte would come from an unwanted upgrade.
    const std::string before = FileBytes(path);
    OpenFile();
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Type, mtError);
    // The English text is expected because the fixture builds its Language with 2, and this is the
    // third of the strings in the VERSAO_DB_MAIOR row.
    EXPECT_EQ(boxes.Boxes[0].Text, "Warning!!\n\n This data file was created on a more recent version of Tavrol "
                                   "Viewer. Please update your software.");
    ASSERT_EQ(boxes.Boxes[0].Buttons.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Buttons[0].Result, mrOk);
    // The warning does not stop the opening: a newer file that has the tables and columns needed
    // stays usable.
    EXPECT_TRUE(db->IsOpen());
    db.reset();
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(DataFileSchemaTest, AnUpgradeFailingHalfWayLeavesTheFileAsItWasAndRefusesIt)
{
    // The old table let a server without address in; the new one refuses it
    // after servidores has already been renamed and made again. The rolled
    // back upgrade leaves the old layout, which the program cannot read.
    Shell(path, FirstLayout("ip varchar(30)") + "insert into servidores values (5, 0, 'Sem IP', NULL, 5005, 10, "
                                                "NULL, NULL, '1');" +
                    kStoreTables);
    const std::string before = FileBytes(path);
    // The fixture's OpenFile asserts that opening succeeds, so a test that expects a refusal makes
    // the object itself.
    db = std::make_unique<TManipulaDadosDB>(&language);
    EXPECT_FALSE(db->Open(path));
    ASSERT_EQ(boxes.Boxes.size(), 1u); // the upgrade's own
    EXPECT_EQ(boxes.Boxes[0].Type, mtError);
    EXPECT_EQ(boxes.Boxes[0].Text, "N\xE3o foi poss\xEDvel executar comando Sql.");
    // Two reports differ on purpose: the box tells of the SQL command that failed, while the last
    // error tells why the file was refused afterwards, with no detail left over from the failed
    // command.
    EXPECT_EQ(db->GetLastError(), kNotADataFile);
    EXPECT_EQ(db->GetLastErrorDetail(), "");
    EXPECT_FALSE(db->IsOpen());
    EXPECT_EQ(db->Settings(), nullptr);
    db.reset();
    EXPECT_EQ(FileBytes(path), before);
    // A journal left behind would be taken by SQLite for an interrupted transaction and be played
    // back at the next opening.
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

// Every data file has the settings table: a database without it (an empty
// file, another program's database) is refused as a file that is no data
// file, before anything is written into it.
TEST_F(DataFileSchemaTest, AFileWithoutTheSettingsTableIsRefusedUntouched)
{
    // SQLite itself accepts a file of zero bytes as an empty database, so this refusal has to come
    // from the data file's own check and not from the engine.
    const std::string empty = dir.File("empty.vwr");
    {
        QFile out(QString::fromStdString(empty));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    const std::string other = dir.File("other.vwr");
    Shell(other, "create table outra (x); insert into outra values (1);");
    for (const std::string& file : {empty, other}) {
        const std::string before = FileBytes(file);
        TManipulaDadosDB refused(&language);
        EXPECT_FALSE(refused.Open(file)) << file;
        EXPECT_EQ(refused.GetLastError(),
                  "N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o banco de dados.\nfile is not a database")
            << file;
        EXPECT_EQ(refused.GetLastErrorDetail(), "");
        EXPECT_FALSE(refused.IsOpen());
        EXPECT_EQ(refused.Settings(), nullptr);
        EXPECT_EQ(FileBytes(file), before) << file;
        EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
    }
    // The length must still be zero. A single table created before the check would have given the
    // file its first pages.
    EXPECT_EQ(FileBytes(empty), "");
    EXPECT_TRUE(boxes.Boxes.empty());

    // Names of tables and columns are matched as the engine matches them.
    const std::string upper = dir.File("upper.vwr");
    // The engine ignores case in identifiers, but comparing a name as text in sqlite_master does
    // not, so a check by plain comparison would turn this file away. The store's two tables are
    // missing here, and that must not lead to a refusal.
    Shell(upper, std::string(kGrupos) + kServidores + kServidorLocal + kServidorGprs + kInstrumentos +
                     "create table CONFIGURACAO (VERSAO smallint not null, Adm_Name varchar(64), adm_email "
                     "varchar(50), ADM_PASSWORD varchar(32), pw_to_close char(1) not null);" +
                     kConfigStorage + kAlarmeGprs + kAlarmeCondicao +
                     "insert into CONFIGURACAO (versao, pw_to_close) values (8, '0');");
    TManipulaDadosDB accepted(&language);
    EXPECT_TRUE(accepted.Open(upper)) << accepted.GetLastError();
}

// A file is a data file when it holds every table and column the program
// reads once the upgrade has run: what the upgrade makes may be missing
// before it, nothing else. Any other SQLite file is refused before anything
// is written into it.
TEST_F(DataFileSchemaTest, AFileLackingWhatTheProgramReadsIsRefusedUntouched)
{
    const std::string row = "insert into configuracao (versao, pw_to_close) values (8, '0');";
    const std::string current = std::string(kGrupos) + kServidores + kServidorLocal + kServidorGprs + kInstrumentos +
                                kConfiguracao + kConfigStorage + kAlarmeGprs + kAlarmeCondicao;
    // The current layout but for the table that is named.
    const auto without = [&](const char* table) {
        std::string layout;
        for (const char* statement : {kGrupos, kServidores, kServidorLocal, kServidorGprs, kInstrumentos,
                                      kConfiguracao, kConfigStorage, kAlarmeGprs, kAlarmeCondicao}) {
            // Comparing the find result with 0 drops the statement that begins with the name and
            // keeps those that merely mention it. For "grupos" the groups' own statement goes,
            // while servidores stays although its foreign key refers to grupos.
            if (std::string(statement).find(std::string("create table ") + table + " ") != 0)
                layout += statement;
        }
        return layout + row;
    };
    // Version 8 or 9 decides what may be missing: the alarm tables and imei are added to a version
    // 7 file, but a version 9 file is not upgraded and must bring them along. The index case works
    // because SQLite keeps tables and indexes in one set of names, so a table called instrumentos
    // could not be created beside it.
    const struct {
        const char* what;
        std::string sql;
    } cases[] = {
        {"another program's file with a settings table",
         "create table clientes (id integer primary key, nome text); insert into clientes values (1, 'Ana');" +
             std::string(kConfiguracao) + row},
        {"no servidores", without("servidores")},
        {"no grupos", without("grupos")},
        {"no servidor_gprs", without("servidor_gprs")},
        {"no servidor_local, and servidores not of the first layout", without("servidor_local")},
        {"the first layout without its senha column",
         std::string(kGrupos) +
             "create table servidores (id smallint not null, id_grupo smallint, nome varchar(35) not null, ip "
             "varchar(30) not null, porta smallint not null, periodo smallint not null, usuario varchar(15), ativo "
             "char(1) not null);" +
             kConfiguracao + "insert into configuracao (versao, pw_to_close) values (3, '0');"},
        {"a column missing",
         std::string(kGrupos) + kServidores +
             "create table servidor_local (serv_id smallint not null, ip varchar(30) not null, porta smallint not "
             "null, periodo smallint not null, usuario varchar(15));" +
             kServidorGprs + kConfiguracao + row},
        {"servidor_local a view", without("servidor_local") +
                                      "create view servidor_local as select id as serv_id, nome as ip, 1 as porta, "
                                      "1 as periodo, '' as usuario, '' as senha from servidores;"},
        {"a newer file, which is not upgraded, without alarmeCondicao",
         without("alarmeCondicao") + "update configuracao set versao = 9;"},
        {"a newer file without the imei column",
         std::string(kGrupos) + kServidores + kServidorLocal +
             "create table servidor_gprs (serv_id smallint not null, phone varchar(30) not null, keepAlive "
             "smallint not null, pluginSMS varchar(30));" +
             kInstrumentos + kConfiguracao + kAlarmeGprs + kAlarmeCondicao +
             "insert into configuracao (versao, pw_to_close) values (9, '0');"},
        {"the name of a table the upgrade makes taken by an index",
         without("instrumentos") + "create index instrumentos on grupos (nome);"},
        {"a settings store table without its value column",
         current + row + "create table config_storage_blob (Session varchar(64), Name varchar(64));"},
        {"no settings row", current},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop variable is a reference into the array, so the pointer difference is the index
        // of the case: the first one gets case0.vwr. Separate files keep one case from seeing the
        // tables of another.
        const std::string file = dir.File(std::string("case") + std::to_string(&c - cases) + ".vwr");
        Shell(file, c.sql);
        const std::string before = FileBytes(file);
        // FileBytes returns an empty string for a file it cannot read, so without this check the
        // comparison below could succeed on two empty strings.
        ASSERT_FALSE(before.empty());
        TManipulaDadosDB refused(&language);
        EXPECT_FALSE(refused.Open(file));
        EXPECT_EQ(refused.GetLastError(), kNotADataFile);
        EXPECT_EQ(refused.GetLastErrorDetail(), "");
        EXPECT_FALSE(refused.IsOpen());
        EXPECT_EQ(refused.Settings(), nullptr);
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_FALSE(std::filesystem::exists(file + "-journal"));
    }
    // A refusal is told through GetLastError alone. Showing it is left to the caller, so no box
    // may appear.
    EXPECT_TRUE(boxes.Boxes.empty());
}

// The settings row holds the administrator password: a file whose row does
// not read as LoadConfig reads it is refused, never opened without it.
TEST_F(DataFileSchemaTest, AFileWhoseSettingsRowDoesNotReadIsRefusedUntouched)
{
    const std::string layout = std::string(kGrupos) + kServidores + kServidorLocal + kServidorGprs + kInstrumentos +
                               kConfiguracao + kConfigStorage + kAlarmeGprs + kAlarmeCondicao + kStoreTables;
    // The password is properly encrypted, so in the cases that use it the refusal can come only
    // from the other value.
    const std::string password = EncryptStoredText("abc123");
    // SQLite does not hold a value to its declared type or length, so the shell stores all of
    // these. 4294967297 is 2 to the power of 32 plus 1; cut down to 32 bits it would read as
    // version 1 and pass for an old file.
    const struct {
        const char* what;
        std::string values; // versao, adm_password, pw_to_close
    } cases[] = {
        {"a close flag that is no number", "8, '" + password + "', 'maybe'"},
        {"a version that is no number", "'abc', '" + password + "', '1'"},
        {"a version beyond 32 bits", "4294967297, '" + password + "', '1'"},
        {"a password that is no text", "8, x'616263', '1'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.File(std::string("row") + std::to_string(&c - cases) + ".vwr");
        Shell(file, layout + "insert into configuracao (versao, adm_password, pw_to_close) values (" + c.values + ");");
        const std::string before = FileBytes(file);
        TManipulaDadosDB refused(&language);
        EXPECT_FALSE(refused.Open(file));
        EXPECT_EQ(refused.GetLastError(), kNotADataFile);
        EXPECT_FALSE(refused.IsOpen());
        EXPECT_EQ(FileBytes(file), before);
    }
    EXPECT_TRUE(boxes.Boxes.empty());

    // Empty values read (as 0 and the empty text).
    const std::string nulls = dir.File("nulls.vwr");
    // versao and pw_to_close are declared not null, so the empty text stands in for a missing
    // value there, while the other three columns take a real null.
    Shell(nulls, layout + "insert into configuracao values ('', NULL, NULL, NULL, '');");
    TManipulaDadosDB accepted(&language);
    EXPECT_TRUE(accepted.Open(nulls)) << accepted.GetLastError();
}

// The file holds the servers' passwords: a new one and the journal a save
// writes beside it are the owner's only; an existing file keeps its mode.
TEST_F(DataFileSchemaTest, NewFilesAndTheirJournalsAreTheOwnersOnly)
{
    // With this mask a file created with the usual mode would come out as 0644, so the 0600
    // expected below cannot be the mask's doing.
    const mode_t oldMask = ::umask(022);
    const auto mode = [](const std::string& file) {
        struct stat status {};
        // The mask strips the file type and keeps the permission bits. When the file does not
        // exist the result is a value that equals none of the expected modes.
        return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : mode_t(-1);
    };
    // The journal while a save is under way.
    const auto journalMode = [&](TManipulaDadosDB& data, const std::string& file, const std::string& name) {
        // The journal exists between the first write and the commit, so its mode has to be taken
        // after AddGroup and before CommitSaves. The group's name is a parameter because the
        // lambda runs twice on the same file.
        EXPECT_TRUE(data.BeginSaves());
        TGrupoServidor group;
        group.Name = name;
        EXPECT_TRUE(data.AddGroup(group)) << data.GetLastError();
        const mode_t journal = mode(file + "-journal");
        EXPECT_TRUE(data.CommitSaves());
        return journal;
    };

    OpenFile();
    EXPECT_EQ(mode(path), 0600u);
    EXPECT_EQ(journalMode(*db, path, "Norte"), 0600u);
    db.reset();

    // The mode is changed while the file is closed. The next session must leave it alone, and
    // SQLite gives the journal the mode of the database it belongs to, hence 0640 for both.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    OpenFile();
    EXPECT_EQ(journalMode(*db, path, "Sul"), 0640u);
    db.reset();
    EXPECT_EQ(mode(path), 0640u);
    // Two groups show that both saves were really committed and that the modes were not measured
    // on writes that came to nothing.
    EXPECT_EQ(Shell(path, "select count(*) from grupos;"), "2\n");
    ::umask(oldMask);
}

TEST_F(DataFileSchemaTest, RefusesFilesItCannotUseAndLeavesThemUntouched)
{
    // The object ends with the lambda, so the file is complete and closed before the test damages
    // or locks it.
    const auto makeDataFile = [this](const std::string& file) {
        TManipulaDadosDB made(&language);
        EXPECT_TRUE(made.Open(file)) << made.GetLastError();
    };
    const std::string text = dir.File("notes.vwr");
    {
        QFile out(QString::fromStdString(text));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Sites to visit on Monday: C\xE2mara 1, Loja, d'Oeste. Nothing else; this is no database.\n");
    }
    // A data file whose second page (the groups' table) is overwritten.
    const std::string damaged = dir.File("damaged.vwr");
    makeDataFile(damaged);
    {
        QFile out(QString::fromStdString(damaged));
        // ReadWrite is needed because QFile empties an existing file that is opened with WriteOnly
        // alone.
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        // The first 4096 bytes are page one with the header and the schema. They stay intact, so
        // the file is still recognised as a database and the damage shows only when the next page
        // is read.
        ASSERT_TRUE(out.seek(4096));
        out.write(QByteArray(200, '\xFF'));
    }
    const std::string locked = dir.File("locked.vwr");
    makeDataFile(locked);
    const Unwritable lockedFile(locked);
    QDir(dir.Path()).mkdir(QStringLiteral("share"));
    const std::string shared = dir.File("share/site.vwr");
    makeDataFile(shared);
    // The file inside stays writable, but no journal can be created beside it. The folder is
    // locked after the file was made, since creating it needs the same right.
    const Unwritable lockedFolder(dir.File("share"));
    if (!lockedFile.Applied() || !lockedFolder.Applied())
        GTEST_SKIP() << "this file system cannot make a file unwritable for root";

    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {text, "file is not a database"},
        {damaged, "database disk image is malformed"},
        {dir.Path().toStdString(), "unable to open database file"},
        {locked, "attempt to write a readonly database"},
        {shared, "attempt to write a readonly database"},
    };
    for (const auto& c : cases) {
        // For the folder among the cases FileBytes cannot open anything and gives an empty string
        // both before and after, so there the error text is the check that counts.
        const std::string before = FileBytes(c.file);
        TManipulaDadosDB refused(&language);
        EXPECT_FALSE(refused.Open(c.file)) << c.file;
        EXPECT_EQ(refused.GetLastError(),
                  "N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o banco de dados.\n" + c.reason)
            << c.file;
        EXPECT_FALSE(refused.IsOpen());
        EXPECT_EQ(refused.Settings(), nullptr);
        EXPECT_EQ(FileBytes(c.file), before) << c.file;
        EXPECT_FALSE(std::filesystem::exists(c.file + "-journal"));
    }
    EXPECT_TRUE(boxes.Boxes.empty());
}

TEST_F(DataFileSchemaTest, AFileThatCannotBeCreatedIsReported)
{
    TManipulaDadosDB refused(&language);
    EXPECT_FALSE(refused.Open(dir.File("missing/site.vwr")));
    EXPECT_EQ(refused.GetLastError(),
              "N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o banco de dados.\nunable to open database file");
    // Opening must not create the missing folder on the way.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

TEST_F(DataFileSchemaTest, ACreationFailingHalfWayLeavesNoFileBehind)
{
    // A disk that fills up after two pages: the third table does not fit.
    const auto timing = TqvSqliteQuery::GetBusyTiming();
    // The timing, the signal handler and the size limit below belong to the whole process, so the
    // old values are kept and put back for the tests that follow.
    TqvSqliteQuery::SetBusyTiming({std::chrono::milliseconds(50), std::chrono::milliseconds(5)});
    // By default this signal ends the process when a write passes the limit. Once it is ignored,
    // the write fails with an error that SQLite can report.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // 8192 bytes are two pages of 4096; a third would end at 12288 and is refused. The hard limit
    // stays as it was, because a process without privileges could not raise it again.
    const rlimit small{8192, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    TManipulaDadosDB made(&language);
    const bool opened = made.Open(path);
    // The limit is lifted before the first check, since it would also apply to other files this
    // process writes, such as a test report.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldSignal);
    TqvSqliteQuery::SetBusyTiming(timing);

    EXPECT_FALSE(opened);
    EXPECT_EQ(made.GetLastError(), "N\xE3o foi poss\xEDvel executar comando Sql.");
    // The detail must name the statement that failed, so that the report shows how far the
    // creation got.
    EXPECT_NE(made.GetLastErrorDetail().find("create table"), std::string::npos);
    EXPECT_FALSE(made.IsOpen());
    // A half-made file would be found at the next attempt and refused as no data file, so it has
    // to be gone for a new creation to start.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

TEST_F(DataFileSchemaTest, AGivenConnectionIsTakenOverWithTheSettingsAttached)
{
    {
        TManipulaDadosDB made(&language);
        ASSERT_TRUE(made.Open(path));
    }
    auto connection = std::make_unique<TqvSqliteServer>("", kEngineLibraryName);
    // The connection is already open when it is handed over, so the object below must be usable
    // without a call to Open.
    ASSERT_TRUE(connection->Connect(path));
    // Ownership moves into the object and the local pointer is null afterwards, so the connection
    // is not to be used from here on.
    TManipulaDadosDB attached(&language, std::move(connection));
    EXPECT_TRUE(attached.IsOpen());
    ASSERT_NE(attached.Settings(), nullptr);
    attached.Settings()->SetSubPath("main");
    attached.Settings()->WriteInteger("Width", 1024);
    // The sub path, the name and the number as text make up the row. The shell reads it while the
    // object is still open, so the value must have been committed by the write itself.
    EXPECT_EQ(Shell(path, "select * from config_storage_blob;"), "main|Width|1024\n");
    TGrupoServidorList groups;
    EXPECT_TRUE(attached.LoadGroups(groups));
}
