// Local servers polled by their own threads against tools/monitor-sim: the
// reports reach the server on the main thread, every reply arrives through
// the server's queue and message 3759.
#include "comm/LinkTimings.h"
#include "comm/ManipulaDados.h"
#include "comm/PackageQueuedEvent.h"
#include "comm/Packages.h"
#include "comm/ThreadComunica.h"
#include "core/Instrumento.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "tests/comm/MonitorSim.h"

#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using test::MonitorSim;
using test::WaitUntil;

namespace {

// A listening socket whose accept queue is full, so that a connection to it
// waits for as long as the system's own connection time-out.
class FullBacklog {
public:
    FullBacklog()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 0);
        socklen_t size = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        for (int& filler : m_fillers) {
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        QThread::msleep(200);
    }
    ~FullBacklog()
    {
        for (int filler : m_fillers)
            close(filler);
        close(m_listener);
    }
    int port = 0;

private:
    int m_listener = -1;
    int m_fillers[4] = {};
};

// The main window's part: counts message 3759 by server id.
class Receiver : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != WM_PACKAGE_QUEUED)
            return QObject::event(event);
        ids.push_back(static_cast<TPackageQueuedEvent*>(event)->ServerId);
        return true;
    }
    std::vector<std::int32_t> ids;
};

class ThreadComunicaTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = LinkTimings();
        LinkTimings().LoginPause = 0ms;
        LinkTimings().ShortestPollWait = 10ms;
        TThreadComunica::Install();
        SetPackageQueuedReceiver(&receiver);
    }
    void TearDown() override
    {
        if (server) {
            server->Disconnect();
            WaitForThreadEnd();
            server.reset();
        }
        SetPackageQueuedReceiver(nullptr);
        LinkTimings() = m_saved;
        // Messages of a thread that was already posting are dropped with
        // the receiver, as the fixture goes.
    }

    // A server of this test, at the simulator's port.
    TServidorLocal& Server(int port, int pollSeconds = 0)
    {
        server = std::make_unique<TServidorLocal>();
        server->Id = 42;
        server->Name = "Loja 1";
        server->SetHost("127.0.0.1");
        server->SetPort(port);
        server->SetUser("operador");
        server->SetPassword("segredo");
        server->SetPollPeriod(pollSeconds);
        server->OnConnect = [this](TServidor*) { ++connects; };
        server->OnDisconnect = [this](TServidor*) { ++disconnects; };
        server->OnConnectionLost = [this](TServidor*) { ++losses; };
        return *server;
    }

    // A case of its own: a new server at the simulator's port, nothing
    // counted or received yet.
    void Fresh(int port)
    {
        Server(port, 0);
        connects = disconnects = losses = 0;
        receiver.ids.clear();
    }

    bool Connect()
    {
        server->Connect();
        thread = dynamic_cast<QObject*>(server->Thread());
        return thread != nullptr;
    }

    // The thread has ended and freed itself.
    bool WaitForThreadEnd(int timeoutMs = 20000)
    {
        return WaitUntil([this] { return thread.isNull(); }, timeoutMs);
    }

    Receiver receiver;
    std::unique_ptr<TServidorLocal> server;
    QPointer<QObject> thread;
    int connects = 0, disconnects = 0, losses = 0;

private:
    TLinkTimings m_saved;
};

} // namespace

TEST_F(ThreadComunicaTest, ConnectsLogsInAndPollsWithTheRealPause)
{
    LinkTimings().LoginPause = 2000ms;
    MonitorSim sim({QStringLiteral("--generate"), QStringLiteral("3:8"), QStringLiteral("--profile"),
                    QStringLiteral("5")});
    Server(sim.Port(), 1);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Connect());
    EXPECT_EQ(server->Status(), 0);
    ASSERT_TRUE(WaitUntil([&] { return connects == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2000ms);
    EXPECT_EQ(server->Status(), 1);
    EXPECT_EQ(server->Profile(), 5);

    ASSERT_TRUE(WaitUntil([&] { return receiver.ids.size() >= 2; }));
    EXPECT_EQ(receiver.ids[0], 42);
    PackagePtr reply = server->Queue().Pop();
    ASSERT_TRUE(reply);
    reply->SelectTable("DADOS_INSTR");
    int rows = 0;
    for (; reply->CurrentRow(); reply->NextRow())
        ++rows;
    EXPECT_EQ(rows, 3);
    // A period of one second between polls.
    const int polls = sim.Count("REQUEST plain DADOS_INSTR");
    EXPECT_LE(polls, 3);

    server->Disconnect();
    EXPECT_TRUE(WaitForThreadEnd(3000));
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(losses, 0);
}

TEST_F(ThreadComunicaTest, AtMostTwentyFiveRepliesWaitAndEachOneIsAnnounced)
{
    MonitorSim sim;
    Server(sim.Port(), 0);
    ASSERT_TRUE(Connect());
    // Nobody drains: polling goes on, later replies are dropped unannounced.
    ASSERT_TRUE(sim.WaitForCount("REQUEST plain DADOS_INSTR", 40));
    EXPECT_EQ(server->Queue().Count(), MaxQueuedPackages);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.ids.size(), 25u);
    // Draining one makes room for exactly one more.
    server->Queue().Pop();
    ASSERT_TRUE(WaitUntil([&] { return receiver.ids.size() == 26; }));
    const int polls = sim.Count("REQUEST plain DADOS_INSTR");
    ASSERT_TRUE(sim.WaitForCount("REQUEST plain DADOS_INSTR", polls + 10));
    EXPECT_EQ(receiver.ids.size(), 26u);
    EXPECT_EQ(server->Queue().Count(), MaxQueuedPackages);
}

TEST_F(ThreadComunicaTest, TimeOutsLongAfterTheLastReplyLoseTheLink)
{
    LinkTimings().ReplyTimeout = 1000ms;
    LinkTimings().LinkLostAfter = 3000ms;
    MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("silent"), QStringLiteral("--fault-from"),
                    QStringLiteral("2")});
    Server(sim.Port(), 0);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(WaitUntil([&] { return receiver.ids.size() == 1; }));
    const auto firstReply = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return losses == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - firstReply, 2800ms); // measured from when the test saw the reply
    // The time-outs within the window were retried.
    EXPECT_GE(sim.Count("REQUEST plain DADOS_INSTR"), 3);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(server->Status(), 2);
    EXPECT_TRUE(WaitForThreadEnd());
}

TEST_F(ThreadComunicaTest, AFirstPollThatTimesOutCountsFromTheLogin)
{
    // Connected long after the process started: a first poll that times out
    // is retried, and a server that never answers a poll is lost once the
    // lost-link wait has passed since its login, not at its first time-out.
    LinkTimings().ReplyTimeout = 600ms;
    LinkTimings().LinkLostAfter = 2500ms;
    const struct {
        const char* what;
        QStringList arguments;
        bool kept;
    } cases[] = {
        {"first poll answered late",
         {QStringLiteral("--number-replies"), QStringLiteral("--fault"), QStringLiteral("slow:1500"),
          QStringLiteral("--fault-count"), QStringLiteral("1")},
         true},
        {"no poll answered", {QStringLiteral("--fault"), QStringLiteral("silent")}, false},
    };
    ASSERT_TRUE(WaitUntil([] { return ProcessClockMs() > 2 * LinkTimings().LinkLostAfter.count(); }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MonitorSim sim(c.arguments);
        Fresh(sim.Port());
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(WaitUntil([&] { return connects == 1; }));
        const auto loggedIn = std::chrono::steady_clock::now();
        if (c.kept) {
            ASSERT_TRUE(WaitUntil([&] { return !receiver.ids.empty() || losses > 0; }));
            EXPECT_EQ(losses, 0);
            ASSERT_GE(server->Queue().Count(), 1);
            EXPECT_EQ(server->Queue().Pop()->GetFieldInt("NUMERO"), 2); // the late reply is never taken
            EXPECT_EQ(server->Status(), 1);
        } else {
            ASSERT_TRUE(WaitUntil([&] { return losses == 1; }));
            // measured from when the test saw the login
            EXPECT_GE(std::chrono::steady_clock::now() - loggedIn, LinkTimings().LinkLostAfter - 200ms);
            EXPECT_GE(sim.Count("REQUEST plain DADOS_INSTR"), 3);
            EXPECT_TRUE(receiver.ids.empty());
        }
        server->Disconnect();
        ASSERT_TRUE(WaitForThreadEnd());
        server.reset();
    }
}

TEST_F(ThreadComunicaTest, AServerThatStopsAnsweringIsLostAtTheFirstFailedRequestPastTheLostLinkWait)
{
    // The real waits divided by 12.5: a 2 s reply wait, a poll period of 80
    // ms, a replay pause of 8 ms, the lost link 9.6 s after the last reply.
    // Each unanswered request then ends about 2.09 s after the one before
    // (the first 2.08 s after the reply): the fourth at 8.34 s, within the
    // wait, the fifth at 10.43 s, past it, which tells the loss. With the
    // real waits that is 130.4 s after the last reply, within 120 to 133 s.
    LinkTimings().ReplyTimeout = 2000ms;
    LinkTimings().ShortestPollWait = 80ms;
    LinkTimings().ReplayPause = 8ms;
    LinkTimings().LinkLostAfter = 9600ms;
    // Both stop after the first poll: one answers its replayed logins and
    // leaves the polls unanswered, the other answers nothing at all.
    MonitorSim silent({QStringLiteral("--fault"), QStringLiteral("silent"), QStringLiteral("--fault-from"),
                       QStringLiteral("2")});
    MonitorSim mute({QStringLiteral("--fault"), QStringLiteral("mute"), QStringLiteral("--fault-from"),
                     QStringLiteral("2")});
    Server(silent.Port(), 0);
    TServidorLocal other;
    other.Id = 43;
    other.Name = "Loja 2";
    other.SetHost("127.0.0.1");
    other.SetPort(mute.Port());
    other.SetUser("operador");
    other.SetPassword("segredo");
    int otherLosses = 0;
    other.OnConnectionLost = [&](TServidor*) { ++otherLosses; };
    ASSERT_TRUE(Connect());
    other.Connect();
    QPointer<QObject> otherThread = dynamic_cast<QObject*>(other.Thread());
    std::chrono::steady_clock::time_point replied[2], lost[2];
    const auto replies = [&](std::int32_t id) { return std::count(receiver.ids.begin(), receiver.ids.end(), id); };
    ASSERT_TRUE(WaitUntil([&] {
        const auto now = std::chrono::steady_clock::now();
        for (const std::int32_t id : {42, 43}) {
            const int i = id - 42;
            if (replies(id) == 1 && replied[i] == std::chrono::steady_clock::time_point {})
                replied[i] = now;
        }
        if (losses == 1 && lost[0] == std::chrono::steady_clock::time_point {})
            lost[0] = now;
        if (otherLosses == 1 && lost[1] == std::chrono::steady_clock::time_point {})
            lost[1] = now;
        return losses == 1 && otherLosses == 1;
    }));
    EXPECT_TRUE(WaitForThreadEnd());
    EXPECT_TRUE(WaitUntil([&] { return otherThread.isNull(); }));
    const struct {
        const char* what;
        MonitorSim& sim;
        int polls;  // read by the server: the answered one and the unanswered ones
        int logins; // the first one and one replayed by each retry
    } servers[] = {{"polls unanswered", silent, 6, 5}, {"nothing answered", mute, 2, 5}};
    for (int i : {0, 1}) {
        const auto& s = servers[i];
        SCOPED_TRACE(s.what);
        // Not sooner than the wait, and not a retry later than the first
        // request that failed past it (measured from when the test saw the
        // reply and the loss).
        EXPECT_GE(lost[i] - replied[i], LinkTimings().LinkLostAfter - 200ms);
        EXPECT_LE(lost[i] - replied[i], LinkTimings().LinkLostAfter + 2100ms);
        // Five requests went unanswered, each retry on a connection of its
        // own after its login; none after the loss.
        EXPECT_EQ(s.sim.Count("REQUEST plain DADOS_INSTR"), s.polls);
        EXPECT_EQ(s.sim.Count("REQUEST plain LOGIN"), s.logins);
        EXPECT_EQ(s.sim.Count("CONNECT"), 5);
    }
    EXPECT_EQ(replies(42), 1);
    EXPECT_EQ(replies(43), 1);
    EXPECT_EQ(server->Status(), 2);
    EXPECT_EQ(other.Status(), 2);
}

TEST_F(ThreadComunicaTest, AServerThatAnswersThreePollsLateKeepsItsLinkAndEveryReplyIsItsPollsOwn)
{
    // Polls 3, 4 and 5 are answered 1.5 s late, after their 600 ms wait and
    // the retry's poll period of 100 ms; every later one at once. No reply
    // for 2.88 s loses the link: the reply and lost-link waits are the real
    // ones divided by 41.7, the poll period is four times as long as that.
    LinkTimings().ReplyTimeout = 600ms;
    LinkTimings().ShortestPollWait = 100ms;
    LinkTimings().ReplayPause = 2ms;
    LinkTimings().LinkLostAfter = 2880ms;
    MonitorSim sim({QStringLiteral("--number-replies"), QStringLiteral("--fault"), QStringLiteral("slow:1500"),
                    QStringLiteral("--fault-from"), QStringLiteral("3"), QStringLiteral("--fault-count"),
                    QStringLiteral("3")});
    Server(sim.Port(), 0);
    ASSERT_TRUE(Connect());
    std::vector<std::int32_t> numbers;
    const bool answeredAgain = WaitUntil(
        [&] {
            while (server->Queue().Count() > 0)
                numbers.push_back(server->Queue().Pop()->GetFieldInt("NUMERO"));
            return (!numbers.empty() && numbers.back() >= 9) || losses > 0;
        },
        15000);
    EXPECT_TRUE(answeredAgain) << sim.Count("REQUEST plain DADOS_INSTR") << " polls read whole";
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(server->Status(), 1);
    // The late replies were never taken for the retries'.
    numbers.resize(std::min<std::size_t>(numbers.size(), 6));
    EXPECT_EQ(numbers, (std::vector<std::int32_t> {1, 2, 6, 7, 8, 9}));
    // Every poll was read whole: each retry went out on a connection of its
    // own, after its login.
    EXPECT_EQ(sim.Count("FAULT slow"), 3);
    EXPECT_EQ(sim.Count("CONNECT"), 4);
    EXPECT_EQ(sim.Count("LOGIN accepted"), 4);
    EXPECT_GE(sim.Count("REQUEST plain DADOS_INSTR"), 9);
}

TEST_F(ThreadComunicaTest, AServerThatClosesIsReconnectedWithTheLoginReplayed)
{
    // One close, as when the server restarts quickly: after a reply, or
    // cutting a poll while it waits (the first one, or a later one); or two
    // polls closed in a row, as when it restarts twice, the second right
    // after its reconnection's login was answered. Each is retried
    // unreported, also long after the process started and with the
    // lost-link wait short: a first poll counts from its login.
    LinkTimings().LinkLostAfter = 2000ms;
    const auto fault = [](const QString& kind, int from, int count) {
        return QStringList {QStringLiteral("--fault"), kind, QStringLiteral("--fault-from"), QString::number(from),
                            QStringLiteral("--fault-count"), QString::number(count)};
    };
    const struct {
        const char* what;
        QStringList arguments;
        int connections;
    } cases[] = {
        {"closed after a reply", fault(QStringLiteral("drop-after"), 1, 1), 2},
        {"the first poll closed", fault(QStringLiteral("drop"), 1, 1), 2},
        {"a later poll closed", fault(QStringLiteral("drop"), 3, 1), 2},
        {"two polls closed in a row", fault(QStringLiteral("drop"), 2, 2), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MonitorSim sim(c.arguments);
        Fresh(sim.Port());
        ASSERT_TRUE(WaitUntil([] { return ProcessClockMs() > LinkTimings().LinkLostAfter.count(); }));
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(WaitUntil([&] { return receiver.ids.size() >= 3 || losses > 0; }));
        EXPECT_EQ(losses, 0);
        EXPECT_EQ(sim.Count("CONNECT"), c.connections);
        EXPECT_EQ(sim.Count("LOGIN accepted"), c.connections);
        EXPECT_EQ(connects, 1); // the replay is the transport's own: no second report
        EXPECT_EQ(server->Status(), 1);
        server->Disconnect();
        ASSERT_TRUE(WaitForThreadEnd());
        server.reset();
    }
}

TEST_F(ThreadComunicaTest, PollsThatKeepFailingLoseTheLink)
{
    // Whatever makes every poll fail, a closed link reconnected each time
    // with its login answered, or replies that do not decode on a link that
    // stays up, the link is lost once no reply has come for the lost-link
    // wait, and not before.
    LinkTimings().LinkLostAfter = 1500ms;
    const struct {
        const char* what;
        QStringList arguments;
        std::size_t replies;
        bool reconnects; // else the link stays up: one connection
    } cases[] = {
        {"every poll closed", {QStringLiteral("--fault"), QStringLiteral("drop")}, 0, true},
        {"polls closed from the second",
         {QStringLiteral("--fault"), QStringLiteral("drop"), QStringLiteral("--fault-from"), QStringLiteral("2")}, 1,
         true},
        {"replies undecodable from the second",
         {QStringLiteral("--fault"), QStringLiteral("badbase64"), QStringLiteral("--fault-from"), QStringLiteral("2")},
         1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMessageScript boxes;
        MonitorSim sim(c.arguments);
        Fresh(sim.Port());
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(WaitUntil([&] { return connects == 1; }));
        const auto loggedIn = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitUntil([&] { return losses == 1; })) << sim.Count("CONNECT") << " connections";
        // measured from when the test saw the login; the polls in between were retried
        EXPECT_GE(std::chrono::steady_clock::now() - loggedIn, LinkTimings().LinkLostAfter - 200ms);
        EXPECT_GE(sim.Count("REQUEST plain DADOS_INSTR"), 3);
        EXPECT_TRUE(WaitForThreadEnd());
        EXPECT_EQ(disconnects, 1);
        EXPECT_EQ(server->Status(), 2);
        EXPECT_TRUE(boxes.Boxes.empty());
        QCoreApplication::processEvents();
        EXPECT_EQ(receiver.ids.size(), c.replies);
        // None after the loss (the simulator may report the last one late).
        QThread::msleep(300);
        const int connections = sim.Count("CONNECT");
        if (c.reconnects) {
            EXPECT_GE(connections, 3);
            EXPECT_EQ(sim.Count("LOGIN accepted"), connections);
        } else {
            EXPECT_EQ(connections, 1);
        }
        QThread::msleep(300);
        EXPECT_EQ(sim.Count("CONNECT"), connections);
        EXPECT_EQ(connects, 1);
        server.reset();
    }
}

TEST_F(ThreadComunicaTest, FailuresToConnectOrLogInAreShownAndEndTheThread)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int closedPort = probe.serverPort();
    probe.close();
    MonitorSim refusing({QStringLiteral("--refusal"), QStringLiteral("Senha incorreta")});
    MonitorSim badProfile({QStringLiteral("--profile"), QStringLiteral("x1")});
    MonitorSim replayRefused({QStringLiteral("--fault"), QStringLiteral("drop"), QStringLiteral("--fault-count"),
                              QStringLiteral("1"), QStringLiteral("--refuse-login-from"), QStringLiteral("2")});
    const struct {
        const char* what;
        const char* host;
        int port;
        const char* password;
        const char* shown; // the error box's text; nullptr: the link is lost instead
    } cases[] = {
        {"connection refused", "127.0.0.1", closedPort, "segredo",
         "N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o servidor\nWinsock 10061: Connection refused."},
        // A name no host can have: no resolver is asked.
        {"host name not found", "no such host", refusing.Port(), "segredo",
         "N\xE3o foi poss\xEDvel estabelecer conex\xE3o com o servidor\nWinsock 11001: Host not found."},
        {"login refused", "localhost", refusing.Port(), "errada", "Senha incorreta"},
        {"profile not a number", "127.0.0.1", badProfile.Port(), "segredo", "'x1' is not a valid integer value"},
        {"replayed login refused", "127.0.0.1", replayRefused.Port(), "segredo", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMessageScript boxes;
        Server(c.port, 0).SetPassword(c.password);
        server->SetHost(c.host);
        connects = disconnects = losses = 0;
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(WaitUntil([&] { return disconnects == 1; }));
        ASSERT_TRUE(WaitForThreadEnd());
        if (c.shown) {
            ASSERT_EQ(boxes.Boxes.size(), 1u);
            EXPECT_EQ(boxes.Boxes[0].Title, "Loja 1");
            EXPECT_EQ(boxes.Boxes[0].Type, mtError);
            EXPECT_EQ(boxes.Boxes[0].Text, c.shown);
            EXPECT_EQ(connects, 0);
            EXPECT_EQ(losses, 0);
        } else {
            EXPECT_TRUE(boxes.Boxes.empty());
            EXPECT_EQ(connects, 1);
            EXPECT_EQ(losses, 1);
        }
        server.reset();
    }
}

TEST_F(ThreadComunicaTest, AUserDisconnectNeverReconnects)
{
    {
        SCOPED_TRACE("in the pause before the login");
        LinkTimings().LoginPause = 1500ms;
        MonitorSim sim;
        Server(sim.Port(), 0);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(sim.WaitForCount("CONNECT", 1));
        server->Disconnect();
        EXPECT_TRUE(WaitForThreadEnd(1000));
        QThread::msleep(1700);
        EXPECT_EQ(sim.Count("REQUEST"), 0);
        EXPECT_EQ(sim.Count("CONNECT"), 1);
        server.reset();
        LinkTimings().LoginPause = 0ms;
    }
    {
        SCOPED_TRACE("between two polls");
        MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("drop-after")});
        Server(sim.Port(), 30);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(WaitUntil([&] { return receiver.ids.size() == 1; }));
        server->Disconnect();
        EXPECT_TRUE(WaitForThreadEnd(1000));
        EXPECT_EQ(sim.Count("CONNECT"), 1);
        server.reset();
    }
    {
        SCOPED_TRACE("while a poll waits for its reply");
        MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("silent")});
        Server(sim.Port(), 0);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(sim.WaitForCount("REQUEST plain DADOS_INSTR", 1));
        server->Disconnect();
        EXPECT_TRUE(WaitForThreadEnd(1000));
        EXPECT_EQ(sim.Count("CONNECT"), 1);
        EXPECT_EQ(losses, 0);
        server.reset();
    }
    {
        SCOPED_TRACE("while a reconnection pauses before the replayed login");
        LinkTimings().ReplayPause = 1000ms;
        MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("drop-after"), QStringLiteral("--fault-count"),
                        QStringLiteral("1"), QStringLiteral("--close-from"), QStringLiteral("2")});
        Server(sim.Port(), 0);
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(sim.WaitForCount("CONNECT", 2));
        server->Disconnect();
        EXPECT_TRUE(WaitForThreadEnd(500));
        QThread::msleep(300);
        EXPECT_EQ(sim.Count("CONNECT"), 2);
        EXPECT_EQ(losses, 0); // a stopped thread reports nothing
        server.reset();
    }
}

TEST_F(ThreadComunicaTest, SavedLimitsGoThroughThePollingThread)
{
    MonitorSim sim({QStringLiteral("--generate"), QStringLiteral("2:6")});
    Server(sim.Port(), 1);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(WaitUntil([&] { return connects == 1; }));
    TInstrumento instrument;
    instrument.Address = 2;
    instrument.alarme1H = 150;
    instrument.alarme1L = -25;
    instrument.alarme6H = 999;
    {
        TMessageScript boxes;
        EXPECT_TRUE(server->Thread()->ManipulaDados()->SaveAlarms(instrument));
        EXPECT_TRUE(boxes.Boxes.empty());
    }
    ASSERT_EQ(sim.With("SAVE ").size(), 1u);
    EXPECT_EQ(sim.With("SAVE ")[0],
              "ENDERECO=2 ALARME1H=150 ALARME1L=-25 ALARME2H=0 ALARME2L=0 ALARME3H=0 ALARME3L=0 ALARME4H=0 "
              "ALARME4L=0 ALARME5H=0 ALARME5L=0 ALARME6H=999 ALARME6L=0");
    server->Disconnect();
    ASSERT_TRUE(WaitForThreadEnd());

    MonitorSim refusing({QStringLiteral("--refuse-save"), QStringLiteral("Perfil sem permiss\xE3o")});
    Server(refusing.Port(), 1);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(WaitUntil([&] { return connects == 2; }));
    TMessageScript boxes;
    ClManipulaDados* transactions = server->Thread()->ManipulaDados();
    EXPECT_FALSE(transactions->SaveAlarms(instrument));
    EXPECT_EQ(transactions->GetLastError(), "Perfil sem permiss\xE3o");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Title, "Tavrol Remote");
    EXPECT_EQ(boxes.Boxes[0].Type, mtWarning);
    EXPECT_EQ(boxes.Boxes[0].Text, "Perfil sem permiss\xE3o");
}

TEST_F(ThreadComunicaTest, ASaveAfterTheThreadStoppedFailsAtOnce)
{
    MonitorSim sim;
    Server(sim.Port(), 30);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(WaitUntil([&] { return connects == 1; }));
    ClManipulaDados* transactions = server->Thread()->ManipulaDados();
    // While a box of the save is open, the user disconnects: the thread ends
    // but is freed only after the save has returned.
    TMessageScript boxes;
    boxes.OnBox = [&](const TMessageBox&) { WaitForThreadEnd(500); };
    server->Thread()->Stop();
    TInstrumento instrument;
    EXPECT_FALSE(transactions->SaveAlarms(instrument));
    EXPECT_EQ(transactions->GetLastError(), "A conex\xE3o com o Tavrol foi perdida");
    EXPECT_FALSE(thread.isNull());
    server->Disconnect();
    EXPECT_TRUE(WaitForThreadEnd());
    EXPECT_EQ(sim.Count("SAVE"), 0);
}

TEST_F(ThreadComunicaTest, ASaveWaitingWhenItsLinkEndsEndsAtOnceAndIsToldUnlessTheOperatorClosed)
{
    // The server answers the save 20 s late. The link ends while it waits:
    // by the operator's disconnect of the server, which tells the lost link;
    // or by the close of the data file or the program, which tells nothing.
    const struct {
        const char* what;
        void (TServidorLocal::*end)();
        bool told;
    } cases[] = {
        {"the server disconnected", &TServidorLocal::Disconnect, true},
        {"the data file or the program closed", &TServidorLocal::DisconnectQuietly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MonitorSim sim({QStringLiteral("--generate"), QStringLiteral("2:6"), QStringLiteral("--slow-save"),
                        QStringLiteral("20000")});
        Server(sim.Port(), 1);
        connects = 0;
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(WaitUntil([&] { return connects == 1; }));
        ClManipulaDados* transactions = server->Thread()->ManipulaDados();
        std::chrono::steady_clock::time_point ended;
        QTimer ending;
        ending.setInterval(5);
        QObject::connect(&ending, &QTimer::timeout, &ending, [&] {
            if (sim.Count("SAVE ") == 0)
                return;
            ending.stop();
            ended = std::chrono::steady_clock::now();
            (server.get()->*c.end)();
        });
        ending.start();
        TMessageScript boxes;
        TInstrumento instrument;
        instrument.Address = 1;
        EXPECT_FALSE(transactions->SaveAlarms(instrument));
        ASSERT_NE(ended, std::chrono::steady_clock::time_point {});
        EXPECT_LT(std::chrono::steady_clock::now() - ended, 3s);
        EXPECT_EQ(transactions->Silenced(), !c.told);
        EXPECT_EQ(transactions->GetLastError(), "A conex\xE3o com o Tavrol foi perdida");
        if (c.told) {
            ASSERT_EQ(boxes.Boxes.size(), 1u);
            EXPECT_EQ(boxes.Boxes[0].Title, "Tavrol Remote");
            EXPECT_EQ(boxes.Boxes[0].Text, "A conex\xE3o com o Tavrol foi perdida");
        } else {
            EXPECT_TRUE(boxes.Boxes.empty()) << boxes.Boxes[0].Text;
        }
        EXPECT_TRUE(WaitForThreadEnd());
        server.reset();
    }
}

TEST_F(ThreadComunicaTest, ADisconnectEndsAConnectionAttemptAtOnce)
{
    FullBacklog nobodyAccepts;
    TMessageScript boxes;
    Server(nobodyAccepts.port, 0);
    ASSERT_TRUE(Connect());
    QThread::msleep(300);
    EXPECT_FALSE(thread.isNull()); // still connecting
    server->Disconnect();
    EXPECT_TRUE(WaitForThreadEnd(1000));
    EXPECT_TRUE(boxes.Boxes.empty()); // the stopped thread's report reaches nobody
    EXPECT_EQ(connects, 0);
}

TEST_F(ThreadComunicaTest, AReportThatRaisesEndsTheThreadAndItsEndIsStillReported)
{
    MonitorSim sim;
    Server(sim.Port(), 0);
    server->OnConnect = [](TServidor*) { throw std::runtime_error("the handler failed"); };
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(WaitForThreadEnd());
    EXPECT_EQ(disconnects, 1); // the end report disconnected the server
    EXPECT_EQ(server->Status(), 2);
    EXPECT_EQ(sim.Count("REQUEST plain DADOS_INSTR"), 0);
}

TEST_F(ThreadComunicaTest, APollPeriodOfZeroOrBelowPollsAtMostOnceASecond)
{
    LinkTimings().ShortestPollWait = TLinkTimings().ShortestPollWait;
    const struct {
        std::int32_t period;
        std::chrono::milliseconds wait;
    } waits[] = {
        {0, 1000ms}, {-5, 1000ms}, {INT32_MIN, 1000ms}, {1, 1000ms}, {7, 7000ms},
        {INT32_MAX, std::chrono::milliseconds(std::int64_t {INT32_MAX} * 1000)},
    };
    for (const auto& w : waits)
        EXPECT_EQ(PollWait(w.period).count(), w.wait.count()) << w.period;

    // Both periods at once, over one window of about two and a half seconds.
    MonitorSim sim({QStringLiteral("--ports"), QStringLiteral("2")});
    ASSERT_EQ(sim.Ports().size(), 2u);
    Server(sim.Ports()[0], 0);
    ASSERT_TRUE(Connect());
    TServidorLocal negative;
    negative.Id = 43;
    negative.Name = "Loja 2";
    negative.SetHost("127.0.0.1");
    negative.SetPort(sim.Ports()[1]);
    negative.SetUser("operador");
    negative.SetPassword("segredo");
    negative.SetPollPeriod(-5);
    negative.Connect();
    QPointer<QObject> negativeThread = dynamic_cast<QObject*>(negative.Thread());
    const auto replies = [&](std::int32_t id) { return std::count(receiver.ids.begin(), receiver.ids.end(), id); };
    ASSERT_TRUE(WaitUntil([&] { return replies(42) >= 1 && replies(43) >= 1; }));
    WaitUntil([] { return false; }, 2500);
    EXPECT_GE(replies(42), 2);
    EXPECT_LE(replies(42), 3);
    EXPECT_GE(replies(43), 2);
    EXPECT_LE(replies(43), 3);
    EXPECT_EQ(negative.PollPeriod(), -5); // what the file holds stays as it was
    negative.Disconnect();
    EXPECT_TRUE(WaitUntil([&] { return negativeThread.isNull(); }));
}

TEST_F(ThreadComunicaTest, AServerThatKeepsAcceptingAndClosingLosesTheLinkAfterOneReconnection)
{
    // The first connection logs in and is closed after the first poll's
    // reply; every later one is closed as soon as it is accepted, before the
    // replayed login is answered.
    MonitorSim sim({QStringLiteral("--fault"), QStringLiteral("drop-after"), QStringLiteral("--fault-count"),
                    QStringLiteral("1"), QStringLiteral("--close-from"), QStringLiteral("2")});
    Server(sim.Port(), 0);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(sim.WaitForCount("CLOSE", 1));
    const auto firstClose = std::chrono::steady_clock::now();
    // The request that reconnects makes its one attempt and fails: the link
    // is lost, as for a server that is gone.
    ASSERT_TRUE(WaitUntil([&] { return losses == 1; }, 3000)) << sim.Count("CONNECT") << " connections";
    EXPECT_LT(std::chrono::steady_clock::now() - firstClose, 3s);
    EXPECT_TRUE(WaitForThreadEnd(1000));
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(server->Status(), 2);
    // One reconnection, and none after the loss (the simulator may report
    // the last one late).
    QThread::msleep(300);
    EXPECT_EQ(sim.Count("CONNECT"), 2);
    EXPECT_EQ(sim.Count("LOGIN accepted"), 1);
    EXPECT_EQ(connects, 1);
    server.reset();
}

TEST_F(ThreadComunicaTest, APortOutsideOneTo65535IsShownAndNeverConnects)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const int p = listener.serverPort();
    for (const int port : {0, -1, 65536, 65536 + p}) {
        SCOPED_TRACE(port);
        TMessageScript boxes;
        Server(port, 0);
        connects = disconnects = losses = 0;
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(WaitUntil([&] { return disconnects == 1; }));
        ASSERT_TRUE(WaitForThreadEnd());
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Title, "Loja 1");
        EXPECT_EQ(boxes.Boxes[0].Type, mtError);
        EXPECT_EQ(boxes.Boxes[0].Text, "A porta " + std::to_string(port) +
                                           " do servidor n\xE3o \xE9 v\xE1lida: informe uma porta de 1 a 65535");
        EXPECT_EQ(server->Port(), port);
        EXPECT_EQ(connects, 0);
        EXPECT_EQ(server->Status(), 2);
        server.reset();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(listener.hasPendingConnections());
}

// Servers named by host name are looked up by their threads at once; in the
// thread build no lookup is shared behind locks the checker cannot see.
TEST_F(ThreadComunicaTest, ServersNamedByHostAreLookedUpTogether)
{
    MonitorSim sim;
    constexpr int kServers = 4;
    std::vector<std::unique_ptr<TServidorLocal>> servers;
    std::vector<QPointer<QObject>> threads;
    int connected = 0;
    for (int i = 0; i < kServers; ++i) {
        auto& named = *servers.emplace_back(std::make_unique<TServidorLocal>());
        named.Id = 100 + i;
        named.Name = "Loja " + std::to_string(i);
        named.SetHost("localhost");
        named.SetPort(sim.Port());
        named.SetUser("operador");
        named.SetPassword("segredo");
        named.OnConnect = [&](TServidor*) { ++connected; };
    }
    const auto replies = [&](std::int32_t id) { return std::count(receiver.ids.begin(), receiver.ids.end(), id); };
    for (int round = 1; round <= 2; ++round) {
        threads.clear();
        for (auto& named : servers) {
            named->Connect();
            threads.emplace_back(dynamic_cast<QObject*>(named->Thread()));
        }
        ASSERT_TRUE(WaitUntil([&] {
            return connected == kServers * round
                   && std::all_of(servers.begin(), servers.end(), [&](auto& s) { return replies(s->Id) >= round; });
        }));
        for (auto& named : servers)
            named->Disconnect();
        ASSERT_TRUE(WaitUntil([&] { return std::all_of(threads.begin(), threads.end(), [](auto& t) { return t.isNull(); }); }));
    }

}
