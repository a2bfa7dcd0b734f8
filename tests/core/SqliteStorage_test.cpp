/*
 * Tests a store that keeps settings as rows of section, name and text in a SQLite file, with
 * streams in a second table. The sub path and the name passed to a call together form the key,
 * whose last part is the field and the rest the section. Setting the file name opens nothing: the
 * first read or write opens the file and creates the tables. Shell looks at the rows from outside
 * the store. The last test has the store work on a server and a query that belong to someone else.
 */
#include "core/qvCreateSQL.h"
#include "core/qvSqliteApi.h"
#include "core/qvSqliteStorage.h"
#include "platform/Exception.h"
#include "tests/core/DataFileSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using datafile::Shell;

class SqliteStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.File("cfViewer.db");
        // Only the name is stored here, so a test can still change the file or the engine library
        // before anything is opened.
        store.SetDatabaseName(file);
        store.SetSubPath("Configs");
    }
    test::TempDir dir;
    std::string file;
    TqvSqliteStorage store;
};

} // namespace

TEST(SqliteStorageKeys, SplitsSectionAndName)
{
    TqvSqliteStorage store;
    // The sub path a store has until one is set.
    EXPECT_EQ(store.SubPath(), "SUBPATH");
    store.SetSubPath("Configs\\PluginSMS");
    EXPECT_EQ(store.SplitKeyPath("PluginPadrao"), std::make_pair(std::string("Configs\\PluginSMS"), std::string("PluginPadrao")));
    store.SetSubPath("\\Configs\\");
    EXPECT_EQ(store.SubPath(), "Configs");
    // Backslashes at either end are dropped, and the inner part of the name moves into the
    // section: Configs plus PluginSMS, with PluginPadrao as the field.
    EXPECT_EQ(store.SplitKeyPath("\\PluginSMS\\PluginPadrao\\"),
              std::make_pair(std::string("Configs\\PluginSMS"), std::string("PluginPadrao")));
    store.SetSubPath("");
    // With no sub path, a plain name gets an empty section.
    EXPECT_EQ(store.SplitKeyPath("versao"), std::make_pair(std::string(""), std::string("versao")));
    store.SetSubPath("  Main ");
    EXPECT_EQ(store.SubPath(), "Main");
    store.SetSubPath("MAIN"); // a change of letter case alone keeps the old one
    EXPECT_EQ(store.SubPath(), "Main");
}

TEST_F(SqliteStorageTest, CreatesBothTablesOnFirstUseOnly)
{
    // A mere read is enough to create the file and both tables, although it finds nothing and
    // returns the default.
    EXPECT_EQ(store.ReadString("x", "def"), "def");
    EXPECT_EQ(Shell(file, ".schema"),
              "CREATE TABLE REGISTERS (SUBPATH varchar(64), FIELD varchar(64), VALUE varchar(500));\n"
              "CREATE TABLE REGISTERS_BLOB (SUBPATH varchar(64), FIELD varchar(64), VALUE varchar(500));\n");
    TqvSqliteStorage second;
    second.SetDatabaseName(file);
    second.SetSubPath("Configs");
    store.WriteString("x", "1");
    // The second store finds the tables in place and reads what the first one wrote, because both
    // go to the file.
    EXPECT_EQ(second.ReadString("x", ""), "1");
    EXPECT_EQ(Shell(file, "select count(*) from sqlite_master;"), "2\n");
}

TEST_F(SqliteStorageTest, WritesInsertThenUpdateTheSameRowInAnyCase)
{
    store.WriteString("PluginSMS\\PluginPadrao", "lyra");
    // Section and field match whatever their letter case, so this updates the row above. The
    // update also stores the new spelling of both, and the quote in the value has to survive the
    // SQL.
    store.WriteString("pluginsms\\PLUGINPADRAO", "pella d'Or \xE7");
    EXPECT_EQ(Shell(file, "select SUBPATH, FIELD, VALUE from REGISTERS;"),
              "Configs\\pluginsms|PLUGINPADRAO|pella d'Or \xE7\n");
    EXPECT_EQ(store.ReadString("PluginSMS\\PluginPadrao", ""), "pella d'Or \xE7");
    store.WriteString("empty", "");
    // An empty text that was stored is a value; the default is only for a name that is missing.
    EXPECT_EQ(store.ReadString("empty", "def"), "");
    EXPECT_TRUE(store.ValueExists("EMPTY"));
    EXPECT_FALSE(store.ValueExists("other"));
}

TEST_F(SqliteStorageTest, TypedValuesAreTextsWithDefaults)
{
    store.WriteBoolean("on", true);
    store.WriteString("two", "2");
    store.WriteString("word", "abc");
    store.WriteFloat("half", 2.5);
    store.WriteString("comma", "2,5");
    store.WriteInteger("neg", -12);
    store.WriteDateTime("when", EncodeDateTime(2026, 12, 15, 3, 4, 5));
    // Sorting by rowid lists the rows in the order they were written.
    EXPECT_EQ(Shell(file, "select FIELD || '=' || VALUE from REGISTERS order by rowid;"),
              "on=1\ntwo=2\nword=abc\nhalf=2.5\ncomma=2,5\nneg=-12\nwhen=2026-12-15 03:04:05\n");
    EXPECT_TRUE(store.ReadBoolean("on", false));
    // A number other than 0 reads as true, even with false as the default; "abc" is no number and
    // gives the default.
    EXPECT_TRUE(store.ReadBoolean("two", false));
    EXPECT_TRUE(store.ReadBoolean("word", true));
    EXPECT_EQ(store.ReadInteger("word", 7), 7);
    EXPECT_EQ(store.ReadInteger("neg", 7), -12);
    EXPECT_EQ(store.ReadInteger("missing", 7), 7);
    EXPECT_DOUBLE_EQ(store.ReadFloat("half", 0), 2.5);
    // Only a point is taken as the decimal sign, so "2,5" is not read as 2 or 2.5 but gives the
    // default.
    EXPECT_DOUBLE_EQ(store.ReadFloat("comma", 9), 9);
    EXPECT_DOUBLE_EQ(store.ReadDateTime("when", 0), EncodeDateTime(2026, 12, 15, 3, 4, 5));
    EXPECT_DOUBLE_EQ(store.ReadDateTime("word", 1.5), 1.5);
}

TEST_F(SqliteStorageTest, StreamsListsAndDeletes)
{
    TMemoryStream blob(std::string("\x00\x01\xFE", 3));
    // The position is at the end, yet the whole stream must be written.
    blob.SetPosition(3);
    store.WriteStream("Layout", blob);
    TMemoryStream back;
    back.WriteText("?");
    EXPECT_TRUE(store.ReadStream("layout", &back));
    // The stored bytes are added after the "?" already there, and the stream is then set back to
    // its start, ready to be read.
    EXPECT_EQ(back.Bytes(), std::string("?\x00\x01\xFE", 4));
    EXPECT_EQ(back.Position(), 0);
    // Without a stream to fill, the answer is false even though the value exists.
    EXPECT_FALSE(store.ReadStream("layout", nullptr));
    EXPECT_TRUE(store.ValueExistsBlob("LAYOUT"));
    store.DeleteRegisterBlob("Layout");
    TMemoryStream none;
    EXPECT_FALSE(store.ReadStream("Layout", &none));
    EXPECT_EQ(none.Size(), 0);

    store.SetSubPath("Configs\\Plugins");
    store.WriteString("a", "1");
    store.WriteString("b", "x=y");
    store.SetSubPath("Configs");
    store.WriteString("top", "t");
    std::vector<std::string> list{"kept"};
    // The section is relative to the sub path, here Configs\Plugins. The pairs are added to the
    // list, and "kept" stays in front.
    EXPECT_TRUE(store.ReadListFieldAndValue("\\Plugins\\", &list));
    // A value may hold an equals sign itself, so "b=x=y" has to be split at the first one.
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "a=1", "b=x=y"}));
    EXPECT_FALSE(store.ReadListFieldAndValue("Nothing", &list));
    EXPECT_FALSE(store.ReadListFieldAndValue("Plugins", nullptr));

    store.DeleteRegister("TOP");
    EXPECT_FALSE(store.ValueExists("top"));
    store.WriteString("top", "t");
    store.WriteStream("blob", blob);
    store.DeleteActualSubPath(); // "Configs" only, not "Configs\Plugins"
    // The query covers both tables: the stream stored under Configs is gone along with the texts.
    EXPECT_EQ(Shell(file, "select SUBPATH, FIELD from REGISTERS union all select SUBPATH, FIELD from REGISTERS_BLOB;"),
              "Configs\\Plugins|a\nConfigs\\Plugins|b\n");
}

TEST_F(SqliteStorageTest, ReadOnlyStoreWritesOnlyStreams)
{
    store.WriteString("a", "1");
    // Set after the first write, so that there is a value for the refused calls to leave alone.
    store.SetReadOnly(true);
    store.WriteString("a", "2");
    store.WriteInteger("b", 3);
    store.DeleteRegister("a");
    store.DeleteActualSubPath();
    TMemoryStream blob("bytes");
    // Streams are still written in a read-only store; the text writes and the deletions above do
    // nothing and raise no error.
    store.WriteStream("s", blob);
    EXPECT_EQ(store.ReadString("a", ""), "1");
    EXPECT_FALSE(store.ValueExists("b"));
    EXPECT_TRUE(store.ValueExistsBlob("s"));
}

TEST_F(SqliteStorageTest, ChangingTheFileClosesAndReopens)
{
    store.WriteString("k", "first");
    EXPECT_TRUE(store.IsOpen());
    // The spaces around the name are trimmed. A new name closes the open file, and the next read
    // opens the other one.
    store.SetDatabaseName(" " + dir.File("other.db") + " ");
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.DatabaseName(), dir.File("other.db"));
    EXPECT_EQ(store.ReadString("k", "none"), "none");
    store.SetDatabaseName(file);
    // The value is found again because it was in the file, not just in the store.
    EXPECT_EQ(store.ReadString("k", "none"), "first");
}

TEST_F(SqliteStorageTest, UnopenableFileReadsDefaultsAndMissingEngineRaises)
{
    store.SetDatabaseName(dir.File("no/folder/x.db"));
    // A file that cannot be opened is no error for the caller: reads give their default.
    EXPECT_EQ(store.ReadString("k", "def"), "def");
    store.WriteString("k", "v"); // nothing to write to: no effect, no crash
    EXPECT_FALSE(store.IsOpen());

    // Back to a usable file, so the exception below can only come from the missing library.
    store.SetDatabaseName(file);
    store.SetDriverDll("libnot-there.so.3");
    EXPECT_THROW(store.ReadString("k", ""), Exception);
}

TEST_F(SqliteStorageTest, AttachedStoreWorksOnTheLendersConnection)
{
    TqvSqliteServer server("", kEngineLibraryName);
    ASSERT_TRUE(server.Connect(dir.File("data.vwr")));
    TqvCreateSql sql;
    TqvSqliteQuery query(server);
    TqvSqliteStorage attached;
    // Each of the three arguments is null in turn. The casts give the tuples one common type,
    // which a bare nullptr would not.
    for (auto args : {std::make_tuple(static_cast<TqvSqliteServer*>(nullptr), &sql, &query),
                      std::make_tuple(&server, static_cast<TqvCreateSql*>(nullptr), &query),
                      std::make_tuple(&server, &sql, static_cast<TqvSqliteQuery*>(nullptr))}) {
        EXPECT_THROW(attached.AttachExternalConnection(std::get<0>(args), std::get<1>(args), std::get<2>(args)),
                     Exception);
        // A refused call leaves the store unattached, so it can be tried again.
        EXPECT_FALSE(attached.AttachedDB());
    }
    try {
        attached.AttachExternalConnection(&server, &sql, nullptr);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Parameter 'qry' must not be NULL.");
    }

    // Renames the table for texts and its three columns; the table for streams keeps its default
    // names, as the schema below shows.
    attached.SetTableInfo({"config_storage_blob", "Session", "Name", "Value"});
    attached.AttachExternalConnection(&server, &sql, &query);
    attached.SetSubPath("CONFIGS");
    ASSERT_TRUE(query.BeginTransaction());
    attached.WriteString("versao", "8");
    query.Rollback(); // the store ran inside the lender's transaction
    // The rollback of the lender's query took the store's write with it, so the default comes
    // back.
    EXPECT_EQ(attached.ReadString("versao", "none"), "none");
    attached.WriteString("versao", "8");
    EXPECT_EQ(Shell(dir.File("data.vwr"), ".schema"),
              "CREATE TABLE config_storage_blob (Session varchar(64), Name varchar(64), Value varchar(500));\n"
              "CREATE TABLE REGISTERS_BLOB (SUBPATH varchar(64), FIELD varchar(64), VALUE varchar(500));\n");
    EXPECT_EQ(Shell(dir.File("data.vwr"), "select * from config_storage_blob;"), "CONFIGS|versao|8\n");
    attached.SetDatabaseName(dir.File("ignored.db")); // attached: nothing closes
    EXPECT_TRUE(attached.IsOpen());
    attached.CloseDatabase();
    EXPECT_TRUE(attached.IsOpen());
    // Detaching only lets go of the connection: the server stays connected and the query usable,
    // as both belong to the lender.
    attached.DetachExternalConnection();
    EXPECT_FALSE(attached.IsOpen());
    EXPECT_TRUE(server.IsConnected());
    EXPECT_TRUE(query.Execute("select 1;"));
}
