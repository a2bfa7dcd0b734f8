// How operations on modules end against tools/gprs-sim: whatever ends one
// takes what it set and nothing of another's, brings the module out of
// configuration mode and leaves its server free.
#include "comm/GprsConnThread.h"
#include "comm/GprsRuleTransfer.h"
#include "tests/comm/GprsServerFixture.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using gprs::GprsServerTest;
using gprs::GprsSim;
using test::WaitUntil;

namespace {

// The commands the viewer sent after the first n, but its "OK" replies.
std::vector<int> CommandsAfter(GprsSim& sim, std::size_t n)
{
    const std::vector<int> all = sim.ViewerCommands();
    std::vector<int> after;
    for (std::size_t i = n; i < all.size(); ++i)
        if (all[i] != 18)
            after.push_back(all[i]);
    return after;
}
} // namespace

TEST_F(GprsServerTest, AReReadOfALiveLinkEndsByItselfWhenTheModuleRefusesOrLeavesAStepUnanswered)
{
    // Connected again, a module is read again on its link with no wait
    // window, so nothing offers Cancel: its operation must end by itself,
    // the module out of configuration mode, the server free. An unanswered
    // request stays the one on the wire, and with no window to wait with
    // the link is dropped: the module's next call is brought out first.
    GprsTimings().PackageTimeout = 400ms;
    struct Case {
        const char* name;
        const char* scenario;
        std::vector<int> commands; // after the welcome
        bool dropped;
    };
    const Case cases[] = {
        // Not in configuration mode: nothing to leave.
        {"configuration mode refused", R"({"instruments": [[5,12]], "refuse": [11]})", {11}, false},
        {"the current alarms refused", R"({"instruments": [[5,12]], "refuse": [23]})", {11, 21, 16, 23, 17}, false},
        {"the current alarms unanswered", R"({"instruments": [[5,12]], "ignore": [23]})", {11, 21, 16, 23}, true},
    };
    int imei = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::to_string(++imei);
        TServidorGprs* server = AddServer(c.name, id, id);
        AddInstrument(server, 5, 12, "Camara");
        auto sim = Connected(server, c.scenario);
        const std::size_t welcomed = sim->ViewerCommands().size();
        const int windows = window.progressMade;
        ASSERT_TRUE(server->Connect());
        ASSERT_EQ(server->CurrentOperation(), 1);
        // Its keep-alives go on meanwhile; they answer no step.
        for (int i = 0; i < 3 && server->CurrentOperation() != 0; ++i) {
            sim->Command("keepalive");
            WaitUntil([&] { return server->CurrentOperation() == 0; }, 300);
        }
        ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
        ASSERT_TRUE(WaitUntil([&] { return CommandsAfter(*sim, welcomed).size() >= c.commands.size(); }));
        gprs::Pump(200);
        EXPECT_EQ(CommandsAfter(*sim, welcomed), c.commands);
        EXPECT_FALSE(server->NextStep());
        EXPECT_FALSE(server->StepError());
        EXPECT_FALSE(server->PendingAction());
        EXPECT_FALSE(manager->IsBusy(server, false));
        EXPECT_EQ(window.progressMade, windows);
        EXPECT_TRUE(boxes.Boxes.empty());
        if (c.dropped) {
            ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
            const std::size_t dropped = sim->ViewerCommands().size();
            sim->Command("connect");
            ASSERT_TRUE(sim->WaitForViewer(17, 1));
            ASSERT_TRUE(WaitUntil([&] { return server->IsConnected() && server->CurrentOperation() == 0; }));
            EXPECT_EQ(CommandsAfter(*sim, dropped), (std::vector<int> {15, 17}));
        }

        // The next operation goes out.
        const std::size_t before = sim->ViewerCommands().size();
        manager->SyncClock(server);
        ASSERT_TRUE(sim->WaitForViewer(22));
        EXPECT_EQ(CommandsAfter(*sim, before), std::vector<int> {22});
        EXPECT_TRUE(boxes.Boxes.empty());
        ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
        sim->Command("close");
        ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    }
}

TEST_F(GprsServerTest, OneModulesFlowLeavesTheWaitWindowOfAnotherModuleAlone)
{
    // Module B's link is down: its clock setting waits for its call with
    // the wait window and Cancel. Module A, connected again, is read again
    // on its link meanwhile.
    TServidorGprs* a = AddServer("Loja A", "601", "1");
    AddInstrument(a, 5, 12, "Camara");
    TServidorGprs* b = AddServer("Loja B", "602", "2");
    auto simA = Connected(a, R"({"instruments": [[5,12]]})");
    auto simB = Connected(b);
    simB->Command("close");
    ASSERT_TRUE(WaitUntil([&] { return b->LinkState == 3; }));
    manager->SyncClock(b);
    ASSERT_EQ(manager->AwaitedServer(), b);
    const std::vector<std::string>& log = window.progressLog;
    ASSERT_EQ(log.back(), "show");
    const std::size_t shown = log.size();

    ASSERT_TRUE(a->Connect());
    ASSERT_TRUE(simA->WaitForViewer(17, 1));
    ASSERT_TRUE(WaitUntil([&] { return a->CurrentOperation() == 0; }));
    gprs::Pump(200);
    // B's window is untouched, B still awaited with its operation.
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(shown), log.end()),
              std::vector<std::string> {});
    EXPECT_EQ(manager->AwaitedServer(), b);
    EXPECT_EQ(b->CurrentOperation(), 6);
    // Its Cancel still ends it.
    window.lastProgress->Cancel();
    EXPECT_EQ(manager->AwaitedServer(), nullptr);
    EXPECT_EQ(b->CurrentOperation(), 0);
    EXPECT_FALSE(b->PendingAction());
}

TEST_F(GprsServerTest, ALinkEndedInItsThreadIsDownForConnectAndItsLateEndKeepsTheRequest)
{
    GprsTimings().ConnectTimeout = 0s;
    GprsTimings().ConnectCheckPeriod = 20ms;
    TServidorGprs* server = AddServer("Loja 1", "701", "5511");
    auto sim = ConnectedWoken(server);
    auto* thread = manager->FindConnection(server->ConnectionId);
    ASSERT_NE(thread, nullptr);
    // The link ends in its thread while the main thread is busy: its end
    // has not reached the main thread when the user connects the server.
    sim->Command("close");
    QElapsedTimer waited;
    waited.start();
    while (!thread->Terminated() && waited.elapsed() < 20000)
        QThread::msleep(5);
    ASSERT_TRUE(thread->Terminated());
    ASSERT_TRUE(server->LinkUp());
    ASSERT_TRUE(server->Connect());
    EXPECT_EQ(server->Status(), 0);
    EXPECT_EQ(Plugin().messages.size(), 1u);

    // The link's end, taken in, leaves the request as it is; the time-out
    // comes as for any module woken.
    gprs::Pump(300);
    EXPECT_EQ(server->Status(), 0);
    EXPECT_EQ(server->CurrentOperation(), 1);
    EXPECT_TRUE(server->ConnectionRequested());
    EXPECT_EQ(server->LinkState, 2);
    EXPECT_TRUE(server->PendingAction());
    ASSERT_TRUE(WaitUntil([&] { return dialogs.shown == 1; }));

    // Its call is welcomed into configuration mode and read.
    const std::size_t before = sim->ViewerCommands().size();
    sim->Command("connect");
    ASSERT_TRUE(sim->WaitForViewer(17));
    const std::vector<int> after = CommandsAfter(*sim, before);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), 11);
    EXPECT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0 && server->IsConnected(); }));
}

TEST_F(GprsServerTest, TheLeaveOwedAtTheEndGoesOutBehindTheReplyToAKeepAliveJustReceived)
{
    // A search waits for the module's instrument list, the module in
    // configuration mode. The module's keep-alive has just come and its
    // reply waits out the real spacing when the data file closes (its
    // operations end quietly, then the listener stops) or the module server
    // ends: the reply and the owed leave go out before the link closes.
    GprsTimings().Spacing = 1000ms;
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"the data file closes",
         [this] {
             manager->EndOperationsQuietly();
             manager->Stop();
         }},
        {"the module server ends", [this] { manager.reset(); }},
    };
    int imei = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!manager->IsActive()) {
            ASSERT_TRUE(manager->Listen(0, QHostAddress::LocalHost));
        }
        const std::string id = std::to_string(++imei);
        TServidorGprs* server = AddServer(c.name, id, id);
        AddInstrument(server, 5, 12, "Camara");
        auto sim = Connected(server, R"({"instruments": [[5,12]]})");
        sim->Command("hold 1");
        manager->FindInstruments(server);
        ASSERT_TRUE(sim->WaitForViewer(3));
        ASSERT_TRUE(WaitUntil([&] { return sim->InConfigMode(); }));
        auto* thread = dynamic_cast<TGprsConnThread*>(manager->FindConnection(server->ConnectionId));
        ASSERT_NE(thread, nullptr);
        const std::size_t seen = sim->ViewerCommands().size();
        const std::size_t lines = monitor.Lines().size();
        sim->Command("keepalive");
        // Read, and its connection still answering it; its hand-over to the
        // main thread done meanwhile, as a rule (the leave is owed whether
        // or not it was).
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<std::string> all = monitor.Lines();
            return std::any_of(all.begin() + static_cast<std::ptrdiff_t>(lines), all.end(),
                               [](const std::string& line) { return line.rfind(" <-- 0 48", 0) == 0; }) &&
                   thread->Answering();
        }));
        gprs::Pump(100);
        c.end();
        ASSERT_TRUE(sim->WaitFor("CLOSED"));
        EXPECT_EQ(CommandsAfter(*sim, seen), std::vector<int> {17});
    }
}

namespace {

// Whose leave of configuration mode is on the wire, its answer still to
// come, as the data file or the program closes.
enum class LeaveOf { SearchEnded, DialogClosed, RuleTransfer };

struct LeaveAtClose {
    const char* name;
    LeaveOf leave;
    bool program; // Sair (the module server ends), or Fechar (the data file closes)
};

void PrintTo(const LeaveAtClose& c, std::ostream* out)
{
    *out << c.name;
}

class GprsLeaveAtCloseTest : public GprsServerTest, public ::testing::WithParamInterface<LeaveAtClose> {};

} // namespace

TEST_P(GprsLeaveAtCloseTest, TheModuleGetsOneLeaveForItsEntry)
{
    // The module takes the leave and has not answered it yet: the link
    // still counts it in configuration mode, but the leave it is owed has
    // gone, and the close sends no second one.
    const LeaveAtClose& c = GetParam();
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    AddInstrument(server, 5, 12, "Camara");
    auto sim = Connected(server, R"({"search": [[5,12]], "ignore": [17]})");
    TqvAlarmGprsList rules;
    TGprsRuleTransfer transfer(*manager, *server);
    switch (c.leave) {
    case LeaveOf::SearchEnded:
        // Nothing new found, and the rules are not sent: the search leaves.
        boxes.Answer(mrCancel);
        manager->FindInstruments(server);
        break;
    case LeaveOf::DialogClosed: {
        bool entered = false;
        const TGprsOperationId dialog =
            manager->EnterConfigMode(server, {[&](TServidorGprs*) { entered = true; }, nullptr}, nullptr, true);
        ASSERT_TRUE(WaitUntil([&] { return entered; }));
        manager->EndOperation(dialog, TGprsOperationEnd::Released);
        break;
    }
    case LeaveOf::RuleTransfer:
        ASSERT_TRUE(transfer.Send(rules));
        break;
    }
    ASSERT_TRUE(sim->WaitForViewer(17));
    ASSERT_NE(server->ConnectionId, -1);
    if (c.program) {
        manager.reset();
    } else {
        manager->EndOperationsQuietly();
        manager->Stop();
        manager->Servers = nullptr;
        manager->DataFile = nullptr;
    }
    ASSERT_TRUE(sim->WaitFor("CLOSED"));
    const std::vector<int> sent = sim->ViewerCommands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 17), 1);
    for (std::int32_t i = 0; i < rules.Count(); ++i)
        delete rules.Get(i);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GprsLeaveAtCloseTest,
    ::testing::Values(LeaveAtClose {"SearchEndedThenFechar", LeaveOf::SearchEnded, false},
                      LeaveAtClose {"SearchEndedThenSair", LeaveOf::SearchEnded, true},
                      LeaveAtClose {"DialogClosedThenFechar", LeaveOf::DialogClosed, false},
                      LeaveAtClose {"DialogClosedThenSair", LeaveOf::DialogClosed, true},
                      LeaveAtClose {"RuleTransferThenFechar", LeaveOf::RuleTransfer, false},
                      LeaveAtClose {"RuleTransferThenSair", LeaveOf::RuleTransfer, true}),
    [](const ::testing::TestParamInfo<LeaveAtClose>& info) { return std::string(info.param.name); });

TEST_F(GprsServerTest, AnOperationCutByItsLinksEndIsToldWhileAnotherModuleHoldsTheWaitWindow)
{
    // Module B's operation holds the wait window, its module silent; module
    // A's operation runs without a window, its request unanswered, when A's
    // link ends. What A's end owes is told once, as when it held the window.
    const std::string clock = manager->Lang().Text("RTC_NAO_CONFIRMADO");
    const std::string search = manager->Lang().Text("PROCURA_INTERROMPIDA");
    const std::string failed = "entry failed";
    struct Case {
        const char* name;
        int command; // A's request on the wire as its link ends
        const std::string& told;
    };
    const Case cases[] = {
        {"a clock setting", 22, clock},
        {"a search", 11, search},
        // A caller's failure step: the send-function dialog's entry.
        {"a caller's entry into configuration mode", 11, failed},
    };
    int imei = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string a = std::to_string(++imei), b = std::to_string(++imei);
        TServidorGprs* serverA = AddServer("Loja " + a, a, a);
        TServidorGprs* serverB = AddServer("Loja " + b, b, b);
        AddInstrument(serverA, 5, 12, "Camara");
        AddInstrument(serverB, 5, 12, "Camara");
        auto simA = Connected(serverA);
        auto simB = Connected(serverB);
        simA->Command("quiet");
        simB->Command("quiet");
        // B's operation takes the window, in turn: a search for a clock
        // setting, a clock setting for the others.
        if (c.command == 22)
            manager->FindInstruments(serverB);
        else
            manager->SyncClock(serverB);
        ASSERT_EQ(manager->AwaitedServer(), serverB);
        boxes.Boxes.clear();
        int entryFailed = 0;
        TGprsOperationId entry;
        if (c.command == 22)
            manager->SyncClock(serverA);
        else if (&c.told == &search)
            manager->FindInstruments(serverA);
        else
            entry = manager->EnterConfigMode(serverA, {nullptr, [&](TServidorGprs*) { ++entryFailed; }}, nullptr,
                                             true);
        ASSERT_NE(serverA->CurrentOperation(), 0);
        ASSERT_TRUE(simA->WaitForViewer(c.command));
        EXPECT_EQ(manager->AwaitedServer(), serverB);
        simA->Command("close");
        ASSERT_TRUE(WaitUntil([&] { return serverA->CurrentOperation() == 0; }));
        gprs::Pump(100);
        if (&c.told == &failed) {
            EXPECT_EQ(entryFailed, 1);
            EXPECT_TRUE(BoxTexts().empty());
        } else {
            ASSERT_EQ(BoxTexts(), std::vector<std::string> {c.told});
            EXPECT_EQ(boxes.Boxes[0].Title, serverA->Name);
        }
        // B's window waits on.
        EXPECT_EQ(manager->AwaitedServer(), serverB);
        simB->Command("close");
        ASSERT_TRUE(WaitUntil([&] { return serverB->CurrentOperation() == 0; }));
        boxes.Boxes.clear();
    }
}

TEST_F(GprsServerTest, AClockSettingGivenUpAfterItWentOutIsToldNotConfirmed)
{
    // Cancel, then Cancel again on the wait for the module's answer: the
    // clock setting went out and nobody knows whether the module took it.
    // Cancelled while it still waited behind another request on the wire,
    // it never went out, and nothing is told.
    const std::string clock = manager->Lang().Text("RTC_NAO_CONFIRMADO");
    const std::string waiting = manager->Lang().Text("AGUARDANDO_RESPOSTA");
    struct Case {
        const char* name;
        bool wentOut;
    };
    const Case cases[] = {{"its SetRTC went out", true}, {"its SetRTC waited behind a leave", false}};
    int imei = 950;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::to_string(++imei);
        TServidorGprs* server = AddServer("Loja " + id, id, id);
        AddInstrument(server, 5, 12, "Camara");
        auto sim = Connected(server, R"({"ignore": [17]})");
        if (!c.wentOut) {
            // The dialog closed: its leave is on the wire, unanswered.
            bool entered = false;
            const TGprsOperationId dialog =
                manager->EnterConfigMode(server, {[&](TServidorGprs*) { entered = true; }, nullptr}, nullptr, true);
            ASSERT_TRUE(WaitUntil([&] { return entered; }));
            manager->EndOperation(dialog, TGprsOperationEnd::Released);
            ASSERT_TRUE(sim->WaitForViewer(17));
        }
        sim->Command("quiet");
        boxes.Boxes.clear();
        manager->SyncClock(server);
        ASSERT_EQ(manager->AwaitedServer(), server);
        if (c.wentOut) {
            ASSERT_TRUE(sim->WaitForViewer(22));
            window.lastProgress->Cancel();
            ASSERT_EQ(window.lastProgress->message, waiting);
            EXPECT_TRUE(BoxTexts().empty());
        }
        window.lastProgress->Cancel();
        EXPECT_EQ(server->CurrentOperation(), 0);
        EXPECT_EQ(manager->AwaitedServer(), nullptr);
        gprs::Pump(100);
        EXPECT_EQ(BoxTexts(), c.wentOut ? std::vector<std::string> {clock} : std::vector<std::string> {});
        const std::vector<int> sent = sim->ViewerCommands();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 22), c.wentOut ? 1 : 0);
        sim->Command("close");
        ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    }
}
