/*
 * Runs the SQLite server and query wrappers on real database files in temporary folders. Results
 * are checked from two sides: through the query's fields and error texts, and through Shell, which
 * runs SQL on the same file by its path and so sees only what was committed. A query works on the
 * server it was made with, so the fixture connects the server first and drops the query first. The
 * lock tests have a separate sqlite3 process hold the file while the query tries to write.
 */
#include "core/qvSqliteApi.h"
#include "platform/Exception.h"
#include "tests/core/DataFileSupport.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The general text is the same whichever statement fails; what went wrong is told by
// GetLastErrorDetail.
const std::string kExecuteError = "N\xE3o foi poss\xEDvel executar comando Sql.";

using datafile::Shell;

class SqliteApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<TqvSqliteServer>("", kEngineLibraryName);
        ASSERT_TRUE(server->Connect(dir.File("data.db")));
        query = std::make_unique<TqvSqliteQuery>(*server);
        ASSERT_TRUE(query->Execute("create table t (id integer, name varchar(20), f float, b blob);"));
    }
    void TearDown() override
    {
        // The busy timing is static and shared by all queries, so the short budget of a lock test
        // would otherwise carry over into the tests after it.
        TqvSqliteQuery::SetBusyTiming({});
        // The query goes before its server, because destroying it commits a transaction still
        // open.
        query.reset();
        server.reset();
    }

    // Declared first and so destroyed last: the folder is removed only after the database in it
    // has been closed.
    test::TempDir dir;
    std::unique_ptr<TqvSqliteServer> server;
    std::unique_ptr<TqvSqliteQuery> query;
};

} // namespace

TEST(SqliteServer, RefusesAMissingOrIncompleteEngineLibrary)
{
    // The first library does not exist. The second is zlib, which loads but has none of SQLite's
    // functions; both must end in the same message.
    for (const std::string name : {"libnot-there.so.7", "libz.so.1"}) {
        try {
            TqvSqliteServer server("", name);
            FAIL() << name << " loaded";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "N\xE3o foi poss\xEDvel carregar o arquivo '" + name + "'");
        }
    }
}

TEST(SqliteServer, ConnectReportsTheEngineMessageAndOpensOnce)
{
    test::TempDir dir;
    TqvSqliteServer server("", kEngineLibraryName);
    // SQLite creates a missing file but not a missing folder, so this open fails.
    EXPECT_FALSE(server.Connect(dir.File("no/such/folder/x.db")));
    EXPECT_FALSE(server.IsConnected());
    EXPECT_EQ(server.GetLastError(),
              "N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o banco de dados.\nunable to open database file");
    ASSERT_TRUE(server.Connect(dir.File("a.db")));
    sqlite3* handle = server.Handle();
    // A second Connect succeeds without opening b.db: the handle and the name are still those of
    // a.db.
    EXPECT_TRUE(server.Connect(dir.File("b.db")));
    EXPECT_EQ(server.Handle(), handle);
    EXPECT_EQ(server.GetDatabaseName(), dir.File("a.db"));
    server.Disconnect();
    EXPECT_FALSE(server.IsConnected());
}

TEST_F(SqliteApiTest, ReadsColumnsByTypeAndNameInAnyCase)
{
    // 5000000000 is beyond the 32-bit limit of 2147483647, so it can be read as text but not as an
    // integer.
    ASSERT_TRUE(query->Execute("insert into t values (5000000000, 'd''Ouro \xE7\xE3', 2.5, x'00ff10');"));
    ASSERT_TRUE(query->Execute("insert into t values (-3, '', null, x'');"));
    // The descending order puts 5000000000 first and -3 second. The mixed case of the keyword must
    // not stop the statement from giving rows.
    ASSERT_TRUE(query->Execute("SeLeCt * from t order by id desc;"));
    ASSERT_FALSE(query->Eof());
    EXPECT_EQ(query->FieldAsString("ID"), "5000000000");
    // A number too large raises an error instead of being cut to a wrong value.
    EXPECT_THROW((void)query->FieldAsInteger("id"), EConvertError);
    EXPECT_EQ(query->FieldAsString("name"), "d'Ouro \xE7\xE3");
    EXPECT_EQ(query->FieldAsString("f"), "2.5");
    // A blob gives no text, and neither does an unknown column; the bytes of a blob come through
    // FieldToStream.
    EXPECT_EQ(query->FieldAsString("b"), "");
    EXPECT_EQ(query->FieldAsString("missing"), "");
    TMemoryStream blob;
    blob.WriteText("x");
    query->FieldToStream("b", blob);
    // The three bytes follow the "x" already in the stream, which makes four. The length is
    // spelled out because the second byte is zero.
    EXPECT_EQ(blob.Bytes(), std::string("x\x00\xff\x10", 4));
    query->FieldToStream("name", blob); // not a blob: nothing
    EXPECT_EQ(blob.Size(), 4);
    query->Next();
    ASSERT_FALSE(query->Eof());
    EXPECT_EQ(query->FieldAsInteger("id"), -3);
    // The column is null in this row, which reads as 0.
    EXPECT_EQ(query->FieldAsInteger("f"), 0);
    query->Next();
    EXPECT_TRUE(query->Eof());
    // No current row: empty texts, never a read of a finished statement.
    EXPECT_EQ(query->FieldAsString("id"), "");
    EXPECT_EQ(query->FieldAsInteger("id"), 0);
    query->Next();
    EXPECT_TRUE(query->Eof());
    query->Close();
    EXPECT_EQ(query->FieldAsString("id"), "");
}

TEST_F(SqliteApiTest, KeepsBytesOfTextsAndRefusesAZeroByte)
{
    std::string value;
    // All byte values but zero, most of them not valid UTF-8 in this sequence, must come back
    // unchanged.
    for (int b = 1; b < 256; ++b)
        value += static_cast<char>(b);
    std::string quoted;
    // Inside an SQL text a quote is written twice.
    for (char c : value)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    ASSERT_TRUE(query->Execute("insert into t (id, name) values (1, '" + quoted + "');"));
    ASSERT_TRUE(query->Execute("select name from t where id=1;"));
    EXPECT_EQ(query->FieldAsString("name"), value);

    // The length is given because a plain literal would end at the zero byte. The statement is
    // refused whole, not run up to that byte, so the count below stays at 1.
    EXPECT_FALSE(query->Execute(std::string("insert into t (id, name) values (2, 'a\0b');", 44)));
    EXPECT_EQ(query->GetLastError(), kExecuteError);
    EXPECT_NE(query->GetLastErrorDetail().find("zero byte"), std::string::npos);
    EXPECT_EQ(Shell(dir.File("data.db"), "select count(*) from t;"), "1\n");
}

TEST_F(SqliteApiTest, FailedStatementKeepsItsTextsAndHasNoRow)
{
    EXPECT_FALSE(query->Execute("select * from nowhere;"));
    EXPECT_EQ(query->GetLastError(), kExecuteError);
    // The detail is the statement, the result code in brackets, and the engine's message on a line
    // of its own.
    EXPECT_EQ(query->GetLastErrorDetail(), "select * from nowhere; (1) \nno such table: nowhere");
    EXPECT_TRUE(query->Eof());
    EXPECT_EQ(query->FieldAsString("id"), "");

    EXPECT_FALSE(query->Execute("insert into t (id) values (1"));
    EXPECT_EQ(query->GetLastErrorDetail(), "insert into t (id) values (1 (1) \nincomplete input");
    // An empty statement counts as a failure, not as nothing to do.
    EXPECT_FALSE(query->Execute(""));
}

TEST_F(SqliteApiTest, ExtendedResultCodesAreOnAndShownWhole)
{
    // The extended code holds the primary one in its low byte: 1299 is 5 * 256 + 19.
    ASSERT_TRUE(query->Execute("create table u (a integer not null);"));
    EXPECT_FALSE(query->Execute("insert into u values (null);"));
    // SQLITE_CONSTRAINT_NOTNULL, not the primary 19.
    EXPECT_EQ(query->GetLastErrorDetail(), "insert into u values (null); (1299) \nNOT NULL constraint failed: u.a");
}

TEST_F(SqliteApiTest, TransactionsNestCommitAndRollBackOnFailure)
{
    EXPECT_TRUE(query->BeginTransaction());
    EXPECT_TRUE(query->BeginTransaction()); // absorbed
    ASSERT_TRUE(query->Execute("insert into t (id) values (1);"));
    // Nested calls are not counted: one Commit ends the transaction although it was begun twice.
    EXPECT_TRUE(query->Commit());
    EXPECT_FALSE(query->InTransaction());
    EXPECT_TRUE(query->Commit()); // runs nothing
    EXPECT_EQ(Shell(dir.File("data.db"), "select count(*) from t;"), "1\n");

    ASSERT_TRUE(query->BeginTransaction());
    ASSERT_TRUE(query->Execute("insert into t (id) values (2);"));
    // A failing statement rolls back the whole transaction, so row 2 is lost as well and the count
    // stays at 1.
    EXPECT_FALSE(query->Execute("insert into nowhere values (3);"));
    // The rollback that followed did not overwrite the failure's texts.
    EXPECT_EQ(query->GetLastErrorDetail(), "insert into nowhere values (3); (1) \nno such table: nowhere");
    EXPECT_FALSE(query->InTransaction());
    // True only means that there was nothing left to commit. That row 2 is gone has to be learned
    // from the failed Execute.
    EXPECT_TRUE(query->Commit());
    EXPECT_EQ(Shell(dir.File("data.db"), "select count(*) from t;"), "1\n");

    ASSERT_TRUE(query->BeginTransaction());
    ASSERT_TRUE(query->Execute("insert into t (id) values (4);"));
    query->Rollback();
    EXPECT_FALSE(query->InTransaction());
    ASSERT_TRUE(query->BeginTransaction());
    ASSERT_TRUE(query->Execute("insert into t (id) values (5);"));
    query.reset(); // destroying a query commits its transaction
    // Rows 2 and 4 were rolled back; row 5 was committed when the query was destroyed.
    EXPECT_EQ(Shell(dir.File("data.db"), "select group_concat(id) from t;"), "1,5\n");
}

TEST_F(SqliteApiTest, ExceptionInsideATransactionScopeRollsBack)
{
    // The pattern every caller uses: a failure leaves nothing half-written.
    const auto writeTwo = [&](bool failHalfWay) {
        query->BeginTransaction();
        // Its destructor also runs while an exception unwinds the stack, so the rollback needs no
        // catch block.
        struct Guard {
            TqvSqliteQuery& q;
            bool done = false;
            ~Guard()
            {
                if (!done)
                    q.Rollback();
            }
        } guard{*query};
        (void)query->Execute("insert into t (id) values (10);");
        if (failHalfWay)
            throw Exception("half way");
        (void)query->Execute("insert into t (id) values (11);");
        // Taken from the result of Commit, so a commit that fails is followed by a rollback too.
        guard.done = query->Commit();
    };
    EXPECT_THROW(writeTwo(true), Exception);
    EXPECT_FALSE(query->InTransaction());
    EXPECT_EQ(Shell(dir.File("data.db"), "select count(*) from t;"), "0\n");
    writeTwo(false);
    EXPECT_EQ(Shell(dir.File("data.db"), "select count(*) from t;"), "2\n");
}

TEST_F(SqliteApiTest, BindsParameterStreamsWholeInOrder)
{
    TMemoryStream a(std::string("\x01\x00\x02", 3)), b("second");
    a.SetPosition(2); // bound from the start whatever the position
    // The parameters are pointers to the caller's streams; the first goes to the first
    // placeholder, the second to the next.
    const TqvSqliteQuery::Params params{&a, &b};
    ASSERT_TRUE(query->Execute("insert into t (id, name, b) values (1, ?, ?);", &params));
    // Binding leaves the caller's position where it was.
    EXPECT_EQ(a.Position(), 2);
    EXPECT_EQ(Shell(dir.File("data.db"), "select hex(name), hex(b) from t;"), "010002|7365636F6E64\n");

    // A query keeps its bound bytes while its cursor lives.
    ASSERT_TRUE(query->Execute("insert into t (id, b) values (2, x'0102');"));
    // One stream for two placeholders: SQLite takes an unbound one as null, and comparing with
    // null matches no row, so only row 2 is found.
    TMemoryStream key(std::string("\x01\x02", 2));
    const TqvSqliteQuery::Params where{&key};
    ASSERT_TRUE(query->Execute("select id from t where b=? or b=? order by id;", &where));
    EXPECT_EQ(query->FieldAsString("id"), "2");
    query->Next();
    EXPECT_TRUE(query->Eof());
}

namespace {

// A sqlite3 shell holding the file under an exclusive lock; with releaseAfter
// it lets go by itself after that many seconds.
void HoldLock(QProcess& holder, const std::string& file, const char* releaseAfter)
{
    holder.start(QStringLiteral("sqlite3"), {QString::fromStdString(file)});
    ASSERT_TRUE(holder.waitForStarted());
    // The word is printed only after the lock is taken and the row inserted. Waiting for it makes
    // sure that the test does not start too early.
    std::string script = "BEGIN EXCLUSIVE;\ninsert into t (id) values (99);\nselect 'held';\n";
    if (releaseAfter)
        script += std::string(".shell sleep ") + releaseAfter + "\nROLLBACK;\n";
    holder.write(script.c_str());
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readAll().trimmed(), "held");
}

// The rollback removes row 99 again. Waiting for the process to end makes sure that no lock of its
// own is left when the file is read next.
void Release(QProcess& holder)
{
    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
}

} // namespace

TEST_F(SqliteApiTest, LockedDatabaseIsReportedWhenTheBudgetRunsOut)
{
    // Dropped before the other process asks for its exclusive lock, which a transaction still open
    // here would prevent.
    query.reset();
    QProcess holder;
    HoldLock(holder, dir.File("data.db"), nullptr);
    query = std::make_unique<TqvSqliteQuery>(*server);
    TqvSqliteQuery::SetBusyTiming({std::chrono::milliseconds(400), std::chrono::milliseconds(20)});
    const auto start = std::chrono::steady_clock::now();
    const std::string insert = "insert into t (id) values (1);";
    EXPECT_FALSE(query->Execute(insert));
    // Only a lower limit is checked: the query must use up its 400 ms, and a slow machine may take
    // longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(query->GetLastError(), kExecuteError);
    // 5 is SQLITE_BUSY, the code for a file locked by another connection.
    EXPECT_EQ(query->GetLastErrorDetail(), insert + " (5) \ndatabase is locked");
    Release(holder);
    EXPECT_EQ(Shell(dir.File("data.db"), "select count(*) from t;"), "0\n");
}

TEST_F(SqliteApiTest, LockedDatabaseIsRetriedUntilReleased)
{
    query.reset();
    QProcess holder;
    HoldLock(holder, dir.File("data.db"), "0.5");
    query = std::make_unique<TqvSqliteQuery>(*server);
    // A budget of ten seconds against a lock of half a second, so the insert has to succeed within
    // it even on a slow machine.
    TqvSqliteQuery::SetBusyTiming({std::chrono::milliseconds(10000), std::chrono::milliseconds(20)});
    EXPECT_TRUE(query->Execute("insert into t (id) values (1);")) << query->GetLastErrorDetail();
    Release(holder);
    EXPECT_EQ(Shell(dir.File("data.db"), "select group_concat(id) from t;"), "1\n");
}
