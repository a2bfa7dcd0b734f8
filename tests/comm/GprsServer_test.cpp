// The GPRS module server against tools/gprs-sim: listening, authentication
// with its exact replies, connection ids, the connect time-out and the
// no-response watch.
#include "core/ManipulaDadosDB.h"
#include "tests/comm/GprsServerFixture.h"

#include <QTcpServer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

using namespace std::chrono_literals;
using gprs::GprsServerTest;
using gprs::GprsSim;
using gprs::Hex;
using test::WaitUntil;

namespace {

// Replies are compared as hex of the whole payload, so the spelling of these texts is part of what
// is checked.
const std::string kUnknownImei = Hex("Unknow IMEI");
const std::string kWaiting = Hex("Server waiting a requested connection");
const std::string kWelcome = Hex("WELCOME");

} // namespace

// The fixture already listens on a port picked by the system. Each later Listen here replaces that
// attempt, and a failure leaves the manager inactive rather than on its former port.
TEST_F(GprsServerTest, ListeningAndItsFailures)
{
    EXPECT_TRUE(manager->IsActive());
    EXPECT_GT(manager->BoundPort(), 0);
    // Holding the port with a second listener makes the bind fail on any machine, without relying
    // on a fixed port number.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    EXPECT_FALSE(manager->Listen(holder.serverPort(), QHostAddress::LocalHost));
    EXPECT_FALSE(manager->IsActive());
    // The port asked for is kept even though it could not be bound.
    EXPECT_EQ(manager->Port(), holder.serverPort());
    ASSERT_EQ(errors.size(), 1u);
    // Only the error code 2 and the id -1, which stands for no connection, are compared: the text
    // after them comes from the failure itself.
    EXPECT_EQ(errors[0].substr(0, 5), "2 -1 ");
    // Not an address of this machine: not bound either.
    EXPECT_FALSE(manager->Listen(0, QHostAddress(QStringLiteral("192.0.2.1"))));
    EXPECT_EQ(errors.back().substr(0, 5), "2 -1 ");
    // A negative limit is stored as 0.
    manager->SetMaxErrorCount(-5);
    EXPECT_EQ(manager->MaxErrorCount(), 0);
    manager->SetMaxErrorCount(4);
    EXPECT_EQ(manager->MaxErrorCount(), 4);
}

TEST_F(GprsServerTest, AuthenticationRepliesOnOneConnection)
{
    TServidorGprs* server = AddServer("Loja 1", "356938035643809", "5511999990001");
    // Its module is woken for a clock setting: its call must say CONEX=1.
    server->SetStatus(0);
    // With LinkState 3 the clock setting cannot go out at once, so SyncClock turns into a
    // connection request. That pending request is what makes the steps below depend on CONEX=1.
    server->LinkState = 3;
    manager->SyncClock(server);
    ASSERT_TRUE(server->ConnectionRequested());
    GprsSim sim(manager->BoundPort(), {QStringLiteral("--no-auth")});
    ASSERT_TRUE(sim.WaitFor("CONNECTED"));
    struct Step {
        std::string command;
        int reply;
        std::string payload;
    };
    // All steps run in order on one connection, so a refusal (19) must leave it open for the next
    // try. The eighth step is the first accepted one, and shows that blanks around fields and the
    // case of the key do not matter. After it, a second authentication is just an unknown command,
    // and keepalive is answered with OK instead of Need AUTH.
    const Step steps[] = {
        {"keepalive", 19, Hex("Need AUTH")},
        {"auth ;1.0;CONEX=1;ALARM=1;", 19, kUnknownImei},
        {"auth 356938035643809;", 19, kUnknownImei},
        {"auth 111;1.0;CONEX=1;ALARM=1;", 19, kUnknownImei},
        {"auth 356938035643809;1.0;CONEX=0;ALARM=1;", 19, kWaiting},
        // No ";" after the last field: it reads CONEX= .
        {"auth 356938035643809;1.0;ALARM=1;CONEX=1", 19, kWaiting},
        {"auth 356938035643809;1.0;CONEX=1", 19, kWaiting},
        {"auth  356938035643809 ; 2.7.1.30 ;conex=1;ALARM=0;", 15, kWelcome},
        {"auth 356938035643809;1.0;CONEX=1;ALARM=1;", 19, Hex("Unknow command '40'")},
        {"send 20 20", 19, Hex("Unknow command '20'")},
        {"keepalive", 18, Hex("OK")},
        {"asking", 18, Hex("OK")},
    };
    // Counts the replies since the start. Each command gets exactly one, so once the count reaches
    // the step's number, the last package received is the answer to that step.
    int expected = 0;
    for (const Step& step : steps) {
        sim.Command(step.command);
        ASSERT_TRUE(sim.WaitForCount("RECV", ++expected)) << step.command;
        const gprs::WirePackage reply = sim.FromViewer().back();
        EXPECT_EQ(reply.Command, step.reply) << step.command;
        EXPECT_EQ(reply.Payload, step.payload) << step.command;
    }
    EXPECT_EQ(server->ConnectionId, 1);
    EXPECT_EQ(server->Version, (2ull << 48) | (7ull << 32) | (1ull << 16) | 30);
    EXPECT_TRUE(server->Conex);
    EXPECT_EQ(server->Status(), 1);
    // The refused attempts before the welcome report no connection; only the accepted one does,
    // and once.
    EXPECT_EQ(connects, std::vector<std::int32_t> {1});
    EXPECT_TRUE(monitor.Contains(" <-- 0 40(Auth)"));
    // A package's text goes on a line of its own in the monitor, indented by 28 blanks.
    EXPECT_TRUE(monitor.Contains("\n" + std::string(28, ' ') + "Unknow IMEI"));
}

TEST_F(GprsServerTest, TheUserAskedConnectionIsWelcomedIntoConfigurationMode)
{
    TServidorGprs* server = AddServer("Loja 1", "356938035643809", "5511999990001");
    ASSERT_TRUE(server->Connect());
    EXPECT_EQ(server->CurrentOperation(), 1);
    EXPECT_EQ(server->LinkState, 2);
    GprsSim sim(manager->BoundPort(), {QStringLiteral("--imei"), QStringLiteral("356938035643809"),
                                       QStringLiteral("--conex"), QStringLiteral("1")});
    // A connection the user asked for is welcomed with command 11, whereas the other tests'
    // modules get 15. The payload is the same, so the command alone tells them apart.
    ASSERT_TRUE(sim.WaitForViewer(11));
    EXPECT_EQ(sim.FromViewer()[0].Payload, kWelcome);
    // The requested connection keeps LinkState 2 until its first exchange.
    EXPECT_EQ(server->LinkState, 2);
    EXPECT_TRUE(server->IsConnected());
}

TEST_F(GprsServerTest, OnlyTheFirstServerOfAnImeiCountsAndAnAwaitedOneAdoptsAnUnknownImei)
{
    TServidorGprs* first = AddServer("Loja 1", "4444", "1");
    TServidorGprs* second = AddServer("Loja 2", "4444", "2");
    // The second server is the one left in status 0, in which a module is accepted without a
    // request. The refusal therefore shows that the search stops at the first server with the IMEI
    // and does not go on to a better match.
    first->SetStatus(2);
    second->SetStatus(0);
    GprsSim refused(manager->BoundPort(), {QStringLiteral("--imei"), QStringLiteral("4444")});
    ASSERT_TRUE(refused.WaitForViewer(19));
    EXPECT_EQ(refused.FromViewer()[0].Payload, kUnknownImei);

    TServidorGprs* fresh = AddServer("Loja nova", "", "3");
    ASSERT_TRUE(fresh->Connect());
    EXPECT_EQ(manager->AwaitedServer(), fresh);
    EXPECT_EQ(window.progressLog.front(), "prepare 6 9 cancel");
    // Without CONEX=1 an unknown IMEI is not adopted.
    GprsSim unwoken(manager->BoundPort(), {QStringLiteral("--imei"), QStringLiteral("9999")});
    // Waiting for the refusal makes sure the attempt has been judged before the IMEI is checked to
    // be still empty.
    ASSERT_TRUE(unwoken.WaitForViewer(19));
    EXPECT_EQ(fresh->Imei, "");
    GprsSim woken(manager->BoundPort(),
                  {QStringLiteral("--imei"), QStringLiteral("9999"), QStringLiteral("--conex"), QStringLiteral("1")});
    ASSERT_TRUE(woken.WaitForViewer(11));
    EXPECT_EQ(fresh->Imei, "9999");
    // Refused connections use up ids too: the two before this one took 1 and 2.
    EXPECT_EQ(fresh->ConnectionId, 3);
    // Reading the servers back from the data file shows that the adopted IMEI was stored, not just
    // set in memory.
    TServidorList stored;
    ASSERT_TRUE(db->LoadServers(stored));
    const std::int32_t index = stored.IndexOfId(fresh->Id);
    ASSERT_GE(index, 0);
    EXPECT_EQ(static_cast<TServidorGprs*>(stored.Get(index))->Imei, "9999");
}

TEST_F(GprsServerTest, ConnectionIdsAreNeverReusedAndReportedWithEveryEnd)
{
    TServidorGprs* server = AddServer("Loja 1", "5555", "1");
    for (int round = 1; round <= 3; ++round) {
        auto sim = Connected(server);
        EXPECT_EQ(server->ConnectionId, round);
        sim->Command("close");
        ASSERT_TRUE(WaitUntil([&] { return disconnects.size() == static_cast<std::size_t>(round); }));
        EXPECT_EQ(disconnects.back(), round);
        EXPECT_EQ(server->LinkState, 3);
        // The fixture's disconnect handler finds the server by its id and marks the connection
        // lost, which resets the id to -1. The next round can then be matched afresh.
        EXPECT_EQ(server->ConnectionId, -1);
    }
    EXPECT_EQ(connects, (std::vector<std::int32_t> {1, 2, 3}));
    // All three connections have ended by now, so this counts those ever accepted, not those still
    // open.
    EXPECT_EQ(manager->ConnectionCount(), 3);
}

TEST_F(GprsServerTest, AModuleAskedToConnectThatDoesNotBeepsAndShowsOneDialog)
{
    // The ticks come from the test until the end: a tick of the timer's own
    // while the module starts would beep once more.
    GprsTimings().ConnectCheckPeriod = 1h;
    TServidorGprs* late = AddServer("Loja 1", "1", "1");
    TServidorGprs* onTime = AddServer("Loja 2", "2", "2");
    late->SetStatus(0);
    // Times are in days, so 91.0 / 86400 is 91 seconds. The two servers lie on either side of a 90
    // second limit.
    late->RequestTime = Now() - 91.0 / 86400;
    onTime->SetStatus(0);
    onTime->RequestTime = Now() - 89.0 / 86400;
    manager->OnConnectTimer();
    manager->OnConnectTimer();
    // Two ticks with one late server give two beeps, but the dialog already open is not shown
    // again.
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_TRUE(dialogs.HasConnectTimeoutDialog(late));
    EXPECT_FALSE(dialogs.HasConnectTimeoutDialog(onTime));
    // Its module's authentication closes the dialog.
    GprsSim sim(manager->BoundPort(), {QStringLiteral("--imei"), QStringLiteral("1")});
    ASSERT_TRUE(sim.WaitForViewer(15));
    EXPECT_FALSE(dialogs.HasConnectTimeoutDialog(late));
    EXPECT_EQ(beeps, 2);
    // While a server is connecting the timer ticks by itself, one dialog for
    // all its beeps; once nobody is connecting it stops.
    GprsTimings().ConnectCheckPeriod = 20ms;
    onTime->RequestTime = Now() - 91.0 / 86400;
    manager->OnConnectTimer();
    // Two beeps were made before, so reaching six takes at least three ticks of the timer's own
    // after the one made by hand.
    ASSERT_TRUE(WaitUntil([&] { return beeps >= 6; }));
    EXPECT_EQ(dialogs.shown, 2);
    onTime->SetStatus(2);
    const int beeped = beeps;
    // 200 ms is ten periods of the timer, enough for a beep to show if it were still running.
    gprs::Pump(200);
    EXPECT_EQ(beeps, beeped);
}

TEST_F(GprsServerTest, ALostModuleIsReportedAfterTwiceItsKeepAlive)
{
    TServidorGprs* server = AddServer("Loja 1", "1", "1");
    server->KeepAlive = 5;
    server->LinkState = 3;
    // A day has 1440 minutes. With a keep-alive of 5 the limit is 10 minutes: 10.5 is not reported
    // yet, 11.2 is, and the alarm shows it as whole minutes.
    server->LastContact = Now() - 10.5 / 1440;
    manager->OnWatchTimer();
    EXPECT_EQ(window.ActiveWith("The server is not responding anymore"), 0);
    server->LastContact = Now() - 11.2 / 1440;
    manager->OnWatchTimer();
    ASSERT_EQ(window.ActiveWith("The server is not responding anymore"), 1);
    EXPECT_EQ(window.alarms.Get(0)->Extra, "11 min");
    EXPECT_EQ(window.alarms.Get(0)->Server, server);
    const int sounds = window.soundUpdates;
    // The module comes back: the alarm ends.
    GprsSim sim(manager->BoundPort(), {QStringLiteral("--imei"), QStringLiteral("1")});
    server->SetStatus(1);
    ASSERT_TRUE(sim.WaitForViewer(15));
    EXPECT_EQ(window.ActiveWith("The server is not responding anymore"), 0);
    EXPECT_GT(window.soundUpdates, sounds);
}

TEST_F(GprsServerTest, APackageOfAConnectionWithoutItsServerIsAnError)
{
    TServidorGprs* server = AddServer("Loja 1", "1", "1");
    auto sim = Connected(server);
    // Cuts the tie from the server's side only. The connection stays open and authenticated, so
    // its next package finds no server with id 1.
    server->ConnectionId = -1;
    sim->Command("keepalive");
    ASSERT_TRUE(WaitUntil([&] { return errors.size() == 1; }));
    EXPECT_EQ(errors[0], "0 1 Should have a connected server! Please inform Quorvel Controls.");
    gprs::Pump(300);
    // The one package received is the welcome: the keepalive got no reply.
    EXPECT_EQ(sim->Count("RECV"), 1);
}

// A module server freed as its connections end (stopped, or their modules
// gone) waits for each thread and lets go of what the threads used only once
// it has seen them end; no end is reported by a server being freed. The
// freeing comes at a different moment of the threads' ends in each round.
TEST(GprsServerManagerEnd, FreedAsItsConnectionsEndReportsNothing)
{
    // Plain sockets that never authenticate are enough here, since only the ends of the
    // connections matter.
    constexpr int kModules = 6;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        auto manager = std::make_unique<TGprsServerManager>();
        int reported = 0;
        manager->OnCliDisconnect = [&](TGprsServerManager*, std::int32_t) { ++reported; };
        ASSERT_TRUE(manager->Listen(0, QHostAddress::LocalHost));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(manager->BoundPort()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<int> modules;
        for (int i = 0; i < kModules; ++i) {
            modules.push_back(::socket(AF_INET, SOCK_STREAM, 0));
            ASSERT_GE(modules.back(), 0);
            ASSERT_EQ(::connect(modules.back(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        }
        // All connections must be live first, or a round could free the manager before some
        // threads had started.
        ASSERT_TRUE(WaitUntil([&] { return manager->LiveConnections() == kModules; }));
        // Even rounds end the connections from the manager's side, odd ones from the modules'
        // side. shutdown keeps the descriptors valid, so they can be closed after the check.
        if (round % 2 == 0)
            manager->Stop();
        else
            for (const int module : modules)
                ::shutdown(module, SHUT_RDWR);
        // The delay grows by 5 microseconds every two rounds, from 0 to 145, so both ways of
        // ending meet each delay. It is a busy loop because a sleep would be too coarse for such
        // steps, and it runs no event loop that could deliver an end early.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(5 * (round / 2));
        while (std::chrono::steady_clock::now() < until) {
        }
        manager.reset();
        EXPECT_EQ(reported, 0);
        for (const int module : modules)
            ::close(module);
    }
}
