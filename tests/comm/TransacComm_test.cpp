// The transport and the client transactions on the test's own thread, through
// real sockets against tools/monitor-sim.
#include "comm/LinkTimings.h"
#include "comm/ManipulaDados.h"
#include "comm/Packages.h"
#include "comm/TransacComm.h"
#include "core/LinkErrorTable.h"
#include "platform/Exception.h"
#include "platform/Secrets.h"
#include "tests/comm/MonitorSim.h"
#include "tests/support/TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator counts what is in use (they replace malloc).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define TAVROL_TEST_SANITIZER_HEAP 1
#endif

using namespace std::chrono_literals;

namespace {

const Language& English()
{
    static const Language language(LinkErrorTable, LinkErrorTableRows, 2);
    return language;
}

std::string Enciphered(const std::string& text)
{
    TLbRijndael cipher;
    cipher.SetCipherMode(cmECB);
    cipher.SetKeySize(ks128);
    cipher.GenerateKey(LinkPassPhrase());
    return cipher.EncryptString(text);
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The package texts the simulator received, in order ("REQUEST <form> <name> <hex>").
std::vector<std::string> Requests(test::MonitorSim& sim, std::vector<std::string>* forms = nullptr)
{
    std::vector<std::string> texts;
    for (const std::string& line : sim.With("REQUEST ")) {
        const std::size_t form = line.find(' ');
        const std::size_t name = line.find(' ', form + 1);
        if (forms)
            forms->push_back(line.substr(0, form));
        texts.push_back(FromHex(line.substr(name + 1)));
    }
    return texts;
}

const char* const kScenario = R"({"profile": 7,
 "instruments": [
  {"endereco": 1, "id": 101, "status": 0, "descricao": "C\u00e2mara 1", "modelo": 12, "temp": "-18,5"},
  {"endereco": 2, "id": 102, "status": 3, "descricao": "Balc\u00e3o", "modelo": 40}],
 "alarms": [{"addr": 1, "msg": "Temperatura alta", "extra": ""}]})";

QString ScenarioFile(const test::TempDir& dir)
{
    const std::string path = dir.File("scenario.json");
    std::ofstream(path) << kScenario;
    return QString::fromStdString(path);
}

// A transport on this thread, connected and logged in.
struct Link {
    explicit Link(int port, std::chrono::milliseconds timeout = 5000ms, bool compressed = false)
        : transport(nullptr, &English()), transactions(&transport, &English())
    {
        transport.SetCompressedSend(compressed);
        connected = transport.Connect("127.0.0.1", port, timeout);
        loggedIn = connected && transactions.Login("operador", Enciphered("segredo"), &profile);
    }
    TransacComm transport;
    ClManipulaDados transactions;
    bool connected = false;
    bool loggedIn = false;
    std::int32_t profile = -1;
};

// Bytes of heap in use by the whole process.
std::size_t HeapInUse()
{
#ifdef TAVROL_TEST_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

const char* const kLogin = "TRANSAC=LOGIN\x83USER=operador\x83PWD=x\x83";
const char* const kPoll = "TRANSAC=DADOS_INSTR\x83";

// The number of the poll a reply of the simulator's --number-replies answers.
std::int32_t ReplyNumber(const std::string& reply)
{
    Packages package;
    package.Parse(reply);
    return package.GetFieldInt("NUMERO");
}

// The names of the requests the simulator read whole, in order.
std::vector<std::string> RequestNames(test::MonitorSim& sim)
{
    std::vector<std::string> names;
    for (const std::string& line : sim.With("REQUEST ")) {
        const std::size_t form = line.find(' ');
        names.push_back(line.substr(form + 1, line.find(' ', form + 1) - form - 1));
    }
    return names;
}

class TransacCommTest : public testing::Test {
protected:
    void SetUp() override { m_saved = LinkTimings(); }
    void TearDown() override { LinkTimings() = m_saved; }

private:
    TLinkTimings m_saved;
};

} // namespace

TEST_F(TransacCommTest, LoginAndPollSendTheExactPackageTexts)
{
    test::TempDir dir;
    test::MonitorSim sim({QStringLiteral("--scenario"), ScenarioFile(dir)});
    Link link(sim.Port());
    ASSERT_TRUE(link.loggedIn) << link.transactions.GetLastError();
    EXPECT_EQ(link.profile, 7);

    Packages reply;
    int code = -9;
    ASSERT_TRUE(link.transactions.PollInstruments(reply, code));
    EXPECT_EQ(code, 0);

    std::vector<std::string> forms;
    const std::vector<std::string> requests = Requests(sim, &forms);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "TRANSAC=LOGIN\x83USER=operador\x83PWD=" + Enciphered("segredo") + "\x83");
    EXPECT_EQ(requests[1], "TRANSAC=DADOS_INSTR\x83");
    EXPECT_EQ(forms, (std::vector<std::string>{"plain", "plain"}));

    EXPECT_FALSE(reply.HasError());
    reply.SelectTable("dados_instr");
    const PackageRow* first = reply.CurrentRow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reply.GetRowFieldInt(first, "endereco"), 1);
    EXPECT_EQ(reply.GetRowField(first, "descricao"), "C\xE2mara 1");
    EXPECT_DOUBLE_EQ(reply.GetRowFieldFloat(first, "temp"), -18.5);
    reply.NextRow();
    EXPECT_EQ(reply.GetRowFieldInt(reply.CurrentRow(), "status"), 3);
    reply.SelectTable("DADOS_ALARMES");
    EXPECT_EQ(reply.GetRowField(reply.CurrentRow(), "msg"), "Temperatura alta");
}

TEST_F(TransacCommTest, EitherReplyFormIsReadWhateverTheRequestForm)
{
    const struct {
        bool compressedRequest;
        const char* replyForm;
        const char* requestForm;
    } cases[] = {
        {false, "same", "plain"},     {true, "same", "compressed"}, {false, "compressed", "plain"},
        {true, "plain", "compressed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.replyForm) + (c.compressedRequest ? " after a compressed request" : ""));
        test::MonitorSim sim({QStringLiteral("--reply-form"), QString::fromLatin1(c.replyForm)});
        Link link(sim.Port(), 5000ms, c.compressedRequest);
        ASSERT_TRUE(link.loggedIn) << link.transactions.GetLastError();
        ASSERT_TRUE(link.transport.Transact("TRANSAC=DADOS_INSTR\x83"));
        EXPECT_EQ(link.transport.GetReply().rfind("TRANSAC=DADOS_INSTR\x83", 0), 0u);
        std::vector<std::string> forms;
        Requests(sim, &forms);
        EXPECT_EQ(forms.back(), c.requestForm);
    }
}

TEST_F(TransacCommTest, EveryArrivingByteRestartsTheReplyWait)
{
    {
        // About 90 bytes, one every 60 ms: far longer than the 800 ms wait.
        test::MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("trickle:60")});
        Link link(sim.Port(), 800ms);
        ASSERT_TRUE(link.loggedIn);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(link.transport.Transact("TRANSAC=DADOS_INSTR\x83")) << link.transport.GetErrorText();
        EXPECT_GT(std::chrono::steady_clock::now() - start, 2s);
    }
    {
        test::MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("slow:3000")});
        Link link(sim.Port(), 800ms);
        ASSERT_TRUE(link.loggedIn);
        EXPECT_FALSE(link.transport.Transact("TRANSAC=DADOS_INSTR\x83"));
        EXPECT_EQ(link.transport.GetErrorCode(), LinkErrorTimeout);
        EXPECT_EQ(link.transport.GetErrorText(), "Wait time exceeded");
    }
}

TEST_F(TransacCommTest, EveryFaultOfTheServerGivesItsOutcome)
{
    enum Expect { Reply, RefusedReply, Fails };
    const struct {
        const char* fault;
        Expect expect;
        int code;
        const char* text;
    } cases[] = {
        {"slow:300", Reply, 0, ""},
        {"split:4", Reply, 0, ""},
        {"merged", Reply, 0, ""},
        {"junk-prefix", Reply, 0, ""},
        {"junk-frame", Reply, 0, ""},
        {"transerr:No instruments today", RefusedReply, 0, ""},
        {"badbase64", Fails, LinkErrorReceive, "It was not possible to receive data from the server"},
        {"badzlib", Fails, LinkErrorReceive, "It was not possible to receive data from the server"},
        {"flood:17", Fails, LinkErrorReceive, "It was not possible to receive data from the server"},
        {"bomb:65", Fails, LinkErrorReceive, "It was not possible to receive data from the server"},
        {"silent", Fails, LinkErrorTimeout, "Wait time exceeded"},
        {"drop", Fails, LinkErrorNone, "Connection with the Tavrol was lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        test::MonitorSim sim({QStringLiteral("--fault"), QString::fromLatin1(c.fault), QStringLiteral("--fault-count"),
                              QStringLiteral("1")});
        Link link(sim.Port(), 1500ms);
        ASSERT_TRUE(link.loggedIn);
        Packages reply;
        int code = -9;
        const bool received = link.transactions.PollInstruments(reply, code);
        EXPECT_EQ(received, c.expect != Fails);
        EXPECT_EQ(code, c.code);
        if (c.expect == Fails) {
            EXPECT_EQ(link.transport.GetErrorText(), c.text);
            if (c.code == LinkErrorReceive) {
                EXPECT_EQ(link.transport.GetReply(), "");
            }
        } else {
            EXPECT_EQ(reply.GetName(), "DADOS_INSTR");
            EXPECT_EQ(reply.HasError(), c.expect == RefusedReply);
            EXPECT_EQ(reply.GetField("SEGUNDO"), ""); // a second frame in the same arrival is lost
        }
        // The link goes on: the next poll (without the fault) is answered,
        // on a new connection after a drop or a time-out.
        Packages next;
        EXPECT_TRUE(link.transactions.PollInstruments(next, code)) << link.transport.GetErrorText();
        EXPECT_FALSE(next.HasError());
        EXPECT_EQ(next.GetField("SEGUNDO"), "");
    }
}

TEST_F(TransacCommTest, AClosedLinkReconnectsAndReplaysTheLogin)
{
    LinkTimings().ReplayPause = 100ms;
    test::MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("drop-after"), QStringLiteral("--fault-count"),
                          QStringLiteral("1")});
    Link link(sim.Port());
    ASSERT_TRUE(link.loggedIn);
    EXPECT_TRUE(link.transport.Transact("TRANSAC=DADOS_INSTR\x83"));
    ASSERT_TRUE(test::WaitUntil([&] { return sim.Count("CLOSE") == 1; }));
    // The close is noticed while this request waits: it fails without a code.
    EXPECT_FALSE(link.transport.Transact("TRANSAC=DADOS_INSTR\x83"));
    EXPECT_EQ(link.transport.GetErrorCode(), LinkErrorNone);
    EXPECT_EQ(link.transport.GetErrorText(), "Connection with the Tavrol was lost");
    // The next one reconnects, replays the remembered LOGIN, then goes out.
    EXPECT_TRUE(link.transport.Transact("TRANSAC=DADOS_INSTR\x83")) << link.transport.GetErrorText();
    EXPECT_EQ(sim.Count("CONNECT"), 2);
    const std::vector<std::string> requests = Requests(sim);
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2], requests[0]); // the LOGIN again
    EXPECT_EQ(requests.back(), "TRANSAC=DADOS_INSTR\x83");
}

TEST_F(TransacCommTest, ARequestClosedAfterItsReconnectionsLoginWasAnsweredFailsWithoutACode)
{
    // The reconnection has succeeded once its replayed login is answered: a
    // request closed after that fails as one closed on the link it found,
    // and the next one reconnects again.
    test::MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("drop"), QStringLiteral("--fault-count"),
                          QStringLiteral("2")});
    Link link(sim.Port());
    ASSERT_TRUE(link.loggedIn);
    for (int closed = 1; closed <= 2; ++closed) {
        SCOPED_TRACE(closed);
        EXPECT_FALSE(link.transport.Transact(kPoll));
        EXPECT_EQ(link.transport.GetErrorCode(), LinkErrorNone);
        EXPECT_EQ(link.transport.GetErrorText(), "Connection with the Tavrol was lost");
    }
    EXPECT_TRUE(link.transport.Transact(kPoll)) << link.transport.GetErrorText();
    EXPECT_EQ(sim.Count("CONNECT"), 3);
    EXPECT_EQ(sim.Count("LOGIN accepted"), 3);
}

TEST_F(TransacCommTest, ARetryNeverReachesTheServerGluedToAnotherRequestNorTakesALateReply)
{
    // The first two polls are answered later than the wait, every later one
    // at once; each request goes out as soon as the one before has failed,
    // while the server is still working on that one.
    test::MonitorSim sim({QStringLiteral("--number-replies"), QStringLiteral("--fault"), QStringLiteral("slow:1500"),
                          QStringLiteral("--fault-count"), QStringLiteral("2")});
    Link link(sim.Port(), 1000ms);
    ASSERT_TRUE(link.loggedIn);
    for (int late = 1; late <= 2; ++late) {
        SCOPED_TRACE(late);
        EXPECT_FALSE(link.transport.Transact(kPoll));
        EXPECT_EQ(link.transport.GetErrorCode(), LinkErrorTimeout);
        EXPECT_EQ(link.transport.GetErrorText(), "Wait time exceeded");
        // Nothing more is read on the connection the request went out on.
        EXPECT_FALSE(link.transport.IsActive());
    }
    // A new connection, the login replayed: the reply taken is the one for
    // the request that was sent.
    ASSERT_TRUE(link.transport.Transact(kPoll)) << link.transport.GetErrorText();
    EXPECT_EQ(ReplyNumber(link.transport.GetReply()), 3);
    ASSERT_TRUE(link.transport.Transact(kPoll)) << link.transport.GetErrorText();
    EXPECT_EQ(ReplyNumber(link.transport.GetReply()), 4);
    // Once both late replies have gone out on the connections they belong
    // to, the link still takes the replies of its own requests.
    ASSERT_TRUE(sim.WaitForCount("CLOSE", 2));
    ASSERT_TRUE(link.transport.Transact(kPoll)) << link.transport.GetErrorText();
    EXPECT_EQ(ReplyNumber(link.transport.GetReply()), 5);
    // Every request was read whole, each retry after its login on a
    // connection of its own.
    EXPECT_EQ(RequestNames(sim), (std::vector<std::string> {"LOGIN", "DADOS_INSTR", "LOGIN", "DADOS_INSTR", "LOGIN",
                                                            "DADOS_INSTR", "DADOS_INSTR", "DADOS_INSTR"}));
    EXPECT_EQ(sim.Count("CONNECT"), 3);
    EXPECT_EQ(sim.Count("LOGIN accepted"), 3);
}

TEST_F(TransacCommTest, AReplayedLoginUnansweredForTheWaitIsATimeOut)
{
    // The server answers nothing from the first poll on, logins included.
    test::MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("mute")});
    Link link(sim.Port(), 700ms);
    ASSERT_TRUE(link.loggedIn);
    EXPECT_FALSE(link.transport.Transact(kPoll));
    EXPECT_EQ(link.transport.GetErrorCode(), LinkErrorTimeout);
    // The next request reconnects; its replayed login goes unanswered: the
    // request fails as a time-out, not as a lost link, and is never sent.
    EXPECT_FALSE(link.transport.Transact(kPoll));
    EXPECT_EQ(link.transport.GetErrorCode(), LinkErrorTimeout);
    EXPECT_EQ(link.transport.GetErrorText(), "Wait time exceeded");
    EXPECT_FALSE(link.transport.IsActive());
    ASSERT_TRUE(sim.WaitForCount("REQUEST", 3));
    EXPECT_EQ(RequestNames(sim), (std::vector<std::string> {"LOGIN", "DADOS_INSTR", "LOGIN"}));
    EXPECT_EQ(sim.Count("CONNECT"), 2);
}

TEST_F(TransacCommTest, AReplyLaterThanTheRealWaitIsNeverTaken)
{
    // The real 25 s wait, with a poll answered 2 s after it ends.
    ASSERT_EQ(LinkTimings().ReplyTimeout, 25000ms);
    test::MonitorSim sim({QStringLiteral("--number-replies"), QStringLiteral("--fault"), QStringLiteral("slow:27000"),
                          QStringLiteral("--fault-count"), QStringLiteral("1")});
    Link link(sim.Port(), LinkTimings().ReplyTimeout);
    ASSERT_TRUE(link.loggedIn);
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.transport.Transact(kPoll));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 25000ms);
    EXPECT_EQ(link.transport.GetErrorCode(), LinkErrorTimeout);
    ASSERT_TRUE(link.transport.Transact(kPoll)) << link.transport.GetErrorText();
    EXPECT_EQ(ReplyNumber(link.transport.GetReply()), 2);
    EXPECT_EQ(sim.Count("CONNECT"), 2);
}

TEST_F(TransacCommTest, ARefusedReplayOrAFailedReconnectionLosesTheLink)
{
    {
        test::MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("drop"), QStringLiteral("--fault-count"),
                              QStringLiteral("1"), QStringLiteral("--refuse-login-from"), QStringLiteral("2")});
        Link link(sim.Port());
        ASSERT_TRUE(link.loggedIn);
        EXPECT_FALSE(link.transport.Transact("TRANSAC=DADOS_INSTR\x83"));
        EXPECT_FALSE(link.transport.Transact("TRANSAC=DADOS_INSTR\x83"));
        EXPECT_EQ(link.transport.GetErrorCode(), LinkErrorLost);
        EXPECT_EQ(sim.Count("LOGIN refused"), 1);
    }
    {
        test::MonitorSim sim;
        Link link(sim.Port());
        ASSERT_TRUE(link.loggedIn);
        sim.Kill();
        EXPECT_FALSE(link.transport.Transact("TRANSAC=DADOS_INSTR\x83"));
        EXPECT_FALSE(link.transport.Transact("TRANSAC=DADOS_INSTR\x83"));
        EXPECT_EQ(link.transport.GetErrorCode(), LinkErrorLost);
        EXPECT_EQ(link.transport.GetErrorText(), "Connection with the Tavrol was lost");
    }
}

TEST_F(TransacCommTest, ConnectAndLoginFailuresCarryTheirTexts)
{
    // A port nobody listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closedPort = probe.serverPort();
    probe.close();
    TransacComm transport(nullptr, &English());
    EXPECT_FALSE(transport.Connect("127.0.0.1", closedPort, 25));
    EXPECT_EQ(transport.GetErrorCode(), LinkErrorConnect);
    EXPECT_EQ(transport.GetErrorText(),
              "It was not possible to establish connection with the server\nWinsock 10061: Connection refused.");

    test::MonitorSim sim({QStringLiteral("--refusal"), QStringLiteral("Usu\xE1rio ou senha inv\xE1lidos")});
    {
        TransacComm link(nullptr, &English());
        ClManipulaDados transactions(&link, &English());
        ASSERT_TRUE(link.Connect("localhost", sim.Port(), 25));
        EXPECT_FALSE(transactions.Login("operador", Enciphered("wrong")));
        EXPECT_EQ(transactions.GetLastError(), "Usu\xE1rio ou senha inv\xE1lidos");
        // A user name the package text cannot carry never leaves; an "=" in
        // a value is carried (the reader splits at the first one).
        EXPECT_FALSE(transactions.Login("opera\x83" "dor", Enciphered("segredo")));
        EXPECT_EQ(transactions.GetLastError(), "It was not possible to send data to Tavrol");
        EXPECT_FALSE(transactions.Login("a=b", Enciphered("segredo")));
        ASSERT_TRUE(sim.WaitForCount("REQUEST", 2));
        const std::vector<std::string> requests = Requests(sim);
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].substr(0, 23), "TRANSAC=LOGIN\x83USER=a=b\x83");
    }
    {
        test::MonitorSim notANumber({QStringLiteral("--profile"), QStringLiteral("gerente")});
        TransacComm link(nullptr, &English());
        ClManipulaDados transactions(&link, &English());
        ASSERT_TRUE(link.Connect("127.0.0.1", notANumber.Port(), 25));
        std::int32_t profile = 0;
        EXPECT_FALSE(transactions.Login("operador", Enciphered("segredo"), &profile));
        EXPECT_EQ(transactions.GetLastError(), "'gerente' is not a valid integer value");
        std::int32_t none = -1;
        test::MonitorSim noProfile;
        TransacComm other(nullptr, &English());
        ClManipulaDados login(&other, &English());
        ASSERT_TRUE(other.Connect("127.0.0.1", noProfile.Port(), 25));
        EXPECT_TRUE(login.Login("operador", Enciphered("segredo"), &none));
        EXPECT_EQ(none, 0);
    }
}

TEST(ClManipulaDados, NeedsATransportThenALanguage)
{
    TransacComm transport(nullptr, &English());
    try {
        ClManipulaDados none(nullptr, nullptr);
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Parameter 'client' must be defined");
    }
    try {
        ClManipulaDados noLanguage(&transport, nullptr);
        FAIL();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Parameter 'Lang' must be defined");
    }
}

TEST(TransacComm, HostNamesAndAddresses)
{
    for (const char* address : {"192.168.0.10", "A", "z", "10.0.0.1-2", "::1", ""})
        EXPECT_FALSE(IsHostName(address)) << address;
    for (const char* name : {"localhost", "B", "y", "server.example", "10.0.0.B"})
        EXPECT_TRUE(IsHostName(name)) << name;
}

TEST_F(TransacCommTest, AServerThatAcceptsAndClosesAtOnceFailsEachRequestWithoutGrowingTheStackOrHoldingOffAStop)
{
    // Every reconnection meets a link closed again before the replayed login
    // is answered: each request makes its one attempt and fails (code 3),
    // thousands of requests in a row, each reconnecting anew.
    LinkTimings().ReplayPause = 1ms;
    constexpr int kRounds = 3000;
    // Far more than a flat loop takes, far less than the thread's stack.
    constexpr std::ptrdiff_t kTooDeep = 256 * 1024;
    TransacComm transport(nullptr, &English());
    std::atomic<int> accepted {0};
    std::atomic<std::ptrdiff_t> deepest {0};
    std::atomic<bool> tooDeep {false};
    std::atomic<int> transactions {0};
    std::atomic<int> otherOutcomes {0}; // a request that did not fail with code 3
    std::unique_ptr<QThread> owner(QThread::create([&] {
        const auto* base = static_cast<const char*>(__builtin_frame_address(0));
        // The server runs on the link's thread, inside the link's own waits,
        // so that its close is there before the pause ends.
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost))
            return;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* client = server.nextPendingConnection()) {
                client->abort();
                delete client;
                accepted.fetch_add(1);
            }
        });
        // Runs inside the link's waits too, at whatever depth they are.
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
            const std::ptrdiff_t depth = base - static_cast<const char*>(__builtin_frame_address(0));
            if (depth > deepest.load())
                deepest.store(depth);
            if (depth > kTooDeep) {
                tooDeep.store(true);
                transport.Abort();
            }
        });
        probe.start();
        (void)transport.Connect("127.0.0.1", server.serverPort(), 5000ms);
        (void)transport.TransactRemember(kLogin);
        while (!transport.Aborted()) {
            if (transport.Transact(kPoll) || transport.GetErrorCode() != LinkErrorLost)
                otherOutcomes.fetch_add(1);
            transactions.fetch_add(1);
        }
        transport.ReleaseSocket();
    }));
    // The thread's end as the thread checker can see it. QThread::wait
    // orders the end under Qt's own locks only, so that what Qt made on the
    // thread (its queue of posted events) would be reported as freed with
    // the thread object unordered.
    std::atomic<bool> ended {false};
    QObject::connect(owner.get(), &QThread::finished, owner.get(), [&ended] { ended.store(true); },
                     Qt::DirectConnection);
    owner->start();

    ASSERT_TRUE(test::WaitUntil([&] { return accepted.load() >= 200 || owner->isFinished(); }));
    const std::size_t heapEarly = HeapInUse();
    const std::ptrdiff_t depthEarly = deepest.load();
    const bool reached = test::WaitUntil([&] { return accepted.load() >= kRounds || owner->isFinished(); }, 60000);
    const std::size_t heapLate = HeapInUse();

    const auto asked = std::chrono::steady_clock::now();
    transport.Abort();
    EXPECT_TRUE(owner->wait(QDeadlineTimer(2000)));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 500ms);
    EXPECT_TRUE(ended.load());

    EXPECT_TRUE(reached);
    EXPECT_FALSE(tooDeep.load()) << "the stack grew past " << kTooDeep << " bytes after " << accepted.load()
                                 << " rounds";
    EXPECT_GE(accepted.load(), kRounds);
    EXPECT_LT(deepest.load() - depthEarly, 16 * 1024);
    EXPECT_LT(heapLate, heapEarly + (std::size_t {2} << 20));
    // One connection per request (and the first one, of the login), whether
    // the close came during the pause or while the replay waited.
    EXPECT_EQ(otherOutcomes.load(), 0);
    EXPECT_LE(std::abs(accepted.load() - (transactions.load() + 1)), 2)
        << accepted.load() << " connections for " << transactions.load() << " requests";
    EXPECT_EQ(transport.GetErrorCode(), LinkErrorLost);
}

TEST(TransacComm, SocketErrorsByKind)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closedPort = probe.serverPort();
    probe.close();
    const std::string lost = "Connection with the Tavrol was lost";
    const std::string refused =
        "It was not possible to establish connection with the server\nWinsock 10061: Connection refused.";
    const std::string receiving = "It was not possible to receive data from the server";
    const std::string connecting = "It was not possible to establish connection with the server";
    const std::string aborted = "\nWinsock 10053: Software caused connection abort.";
    const std::string reset = "\nWinsock 10054: Connection reset by peer.";
    enum Before { Lost, Refused };
    const struct {
        Before before; // code 0 with the text of a lost link, or code 1 of a refused connection
        TSocketErrorKind kind;
        int systemCode;
        int code;
        std::string text;
    } cases[] = {
        {Lost, TSocketErrorKind::Send, 10053, LinkErrorNone, lost + aborted},
        {Refused, TSocketErrorKind::Send, 10053, LinkErrorConnect, refused + aborted},
        {Lost, TSocketErrorKind::Receive, 10054, LinkErrorReceive, receiving + reset},
        {Refused, TSocketErrorKind::Receive, 0, LinkErrorReceive, receiving},
        {Lost, TSocketErrorKind::Connect, 10061, LinkErrorConnect, connecting + "\nWinsock 10061: Connection refused."},
        {Lost, TSocketErrorKind::Lookup, 0, LinkErrorConnect, connecting},
        {Lost, TSocketErrorKind::General, 10054, LinkErrorNone, lost + reset},
        {Refused, TSocketErrorKind::General, 0, LinkErrorConnect, refused},
        {Lost, TSocketErrorKind::Disconnect, 10054, LinkErrorNone, lost + reset},
        {Lost, TSocketErrorKind::Accept, 0, LinkErrorNone, lost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SCOPED_TRACE(c.before == Lost ? "after a lost link" : "after a refused connection");
        TransacComm transport(nullptr, &English());
        if (c.before == Lost) {
            ASSERT_EQ(transport.GetErrorText(), lost);
        } else {
            ASSERT_FALSE(transport.Connect("127.0.0.1", closedPort, 25));
            ASSERT_EQ(transport.GetErrorText(), refused);
        }
        transport.SocketError(c.kind, c.systemCode);
        EXPECT_EQ(transport.GetErrorCode(), c.code);
        EXPECT_EQ(transport.GetErrorText(), c.text);
    }
    // The error flag is set by every kind: an empty text stays empty instead
    // of becoming the lost link's.
    TransacComm fresh(nullptr, &English());
    fresh.SocketError(TSocketErrorKind::General, 0);
    EXPECT_EQ(fresh.GetErrorText(), "");
}

TEST(TransacComm, QtSocketErrorsAndTheirKinds)
{
    using S = QAbstractSocket;
    using K = TSocketErrorKind;
    using P = TSocketStep;
    const struct {
        QAbstractSocket::SocketError error;
        TSocketStep step;
        std::optional<TSocketErrorKind> kind;
    } cases[] = {
        {S::HostNotFoundError, P::Connecting, K::Lookup},
        {S::ConnectionRefusedError, P::Connecting, K::Connect},
        {S::SocketTimeoutError, P::Connecting, K::Connect},
        {S::NetworkError, P::Connecting, K::Connect},
        {S::SocketResourceError, P::Connecting, K::Connect},
        {S::ProxyConnectionRefusedError, P::Connecting, K::Connect},
        {S::NetworkError, P::Sending, K::Send},
        {S::SocketResourceError, P::Sending, K::Send},
        {S::NetworkError, P::Waiting, K::Receive},
        {S::SocketResourceError, P::Waiting, K::Receive},
        {S::UnknownSocketError, P::Waiting, K::General},
        {S::OperationError, P::Waiting, K::General},
        {S::TemporaryError, P::Waiting, K::General},
        {S::RemoteHostClosedError, P::Waiting, std::nullopt},
        {S::RemoteHostClosedError, P::Sending, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SocketErrorKind(c.error, c.step), c.kind) << c.error << " step " << static_cast<int>(c.step);
}

TEST(TransacComm, APortOutsideOneTo65535IsRefusedNeverWrapped)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const int p = listener.serverPort();
    for (const int port : {0, -1, 65536, 65536 + p, -65536 + p}) {
        SCOPED_TRACE(port);
        TransacComm transport(nullptr, &English());
        EXPECT_FALSE(transport.Connect("127.0.0.1", port, 25));
        EXPECT_FALSE(transport.IsActive());
        EXPECT_EQ(transport.GetErrorCode(), LinkErrorConnect);
        EXPECT_EQ(transport.GetErrorText(),
                  "The server's port " + std::to_string(port) + " is not valid: give a port from 1 to 65535");
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(listener.hasPendingConnections());
    TransacComm transport(nullptr, &English());
    EXPECT_TRUE(transport.Connect("127.0.0.1", p, 25));
}
