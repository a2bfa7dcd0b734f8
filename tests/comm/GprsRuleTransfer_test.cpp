// The rule transfer without the editor window against tools/gprs-sim: a set
// sent in pages, stored and read back; the sets and modules that fail it,
// what a failed or abandoned transfer leaves behind, and a transfer the
// module server keeps, which ends once whatever takes its steps.
#include "comm/GprsRuleTransfer.h"
#include "core/ManipulaDadosDB.h"
#include "core/qvSqliteStorage.h"
#include "tests/comm/GprsServerFixture.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <tuple>

using gprs::GprsServerTest;
using gprs::Hex;
using test::WaitUntil;
using Outcome = TGprsRuleTransfer::Outcome;

namespace {

// Rules the test owns, as the editor owns its own.
struct Rules {
    ~Rules()
    {
        for (std::int32_t i = 0; i < list.Count(); ++i)
            delete list.Get(i);
    }
    void Add(TInstrumento* instrument, std::int32_t type, std::int32_t position, std::int32_t operation,
             std::int32_t value1, std::int32_t value2, const std::string& message)
    {
        auto* rule = new TqvAlarmGprs;
        rule->Instrumento = instrument;
        rule->Ativo = true;
        rule->MsgErro = message;
        rule->Condicao->TipoDado = type;
        rule->Condicao->PosPacote = static_cast<std::uint8_t>(position);
        rule->Condicao->Operacao = operation;
        rule->Condicao->ValComp1 = value1;
        rule->Condicao->ValComp2 = value2;
        list.Add(rule);
    }
    // What goes to the module of each rule, in list order.
    std::vector<std::tuple<int, int, int, int, int, int>> Conditions() const
    {
        std::vector<std::tuple<int, int, int, int, int, int>> all;
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            const TqvAlarmGprs& rule = *list.Get(i);
            const TqvAlarmCondicaoGprs& c = *rule.Condicao;
            all.emplace_back(rule.Instrumento ? rule.Instrumento->Address : -1, c.TipoDado, c.PosPacote, c.Operacao,
                             c.ValComp1, c.ValComp2);
        }
        return all;
    }
    int Placeholders() const
    {
        int n = 0;
        for (std::int32_t i = 0; i < list.Count(); ++i)
            n += list.Get(i)->Condicao->Operacao == GprsOpPlaceholder;
        return n;
    }
    TqvAlarmGprsList list;
};

// A send whose last page's answer the module holds past the package wait;
// meanwhile runs once the wait has passed, then the module answers (with a
// refusal when the case says so).
struct LatePage {
    const char* name;
    int ranges; // -1: one page
    int answered;
    int page;
    bool refused;
};

class GprsRuleTransferTest : public GprsServerTest {
protected:
    // After a close of the data file, the module server has its servers,
    // the file and its listening port again, as the file's next opening
    // gives them.
    void OpenAgainIfClosed()
    {
        if (manager->DataFile)
            return;
        manager->Servers = &servers;
        manager->DataFile = db.get();
        ASSERT_TRUE(manager->Listen(0, QHostAddress::LocalHost));
    }
    // A server with two instruments, each with rules stored before.
    TServidorGprs* SiteWithStoredRules(const std::string& imei)
    {
        TServidorGprs* server = AddServer("Loja " + imei, imei, imei);
        camara = AddInstrument(server, 5, 12, "Camara");
        balcao = AddInstrument(server, 9, 30, "Balcao");
        AddRule(camara, 1, GprsOpPlaceholder, "");
        AddRule(camara, 2, GprsOpGreater, "Antiga");
        AddRule(balcao, 3, GprsOpPlaceholder, "");
        return server;
    }
    // Ranges of 7 bytes on the second instrument, listed first, then
    // one-byte compares of 4 bytes on the first: 60 ranges make 596 bytes
    // (three pages), 240 more than a module keeps.
    void Fill(Rules& rules, int ranges)
    {
        for (int i = 0; i < ranges; ++i)
            rules.Add(balcao, GprsTypeInt16, 10 + i % 30, GprsOpInsideInclusive, -50 - i, 120 + i,
                      "Faixa " + std::to_string(i));
        for (int i = 0; i < 40; ++i)
            rules.Add(camara, i % 2 ? GprsTypeInt8 : GprsTypeUInt8, i, GprsOpGreater, i % 2 ? -i : 200 + i % 50, 0,
                      "Alta " + std::to_string(i));
    }
    // The server's rules as the data file holds them, in sequence.
    void Stored(TServidorGprs* server, Rules& stored)
    {
        ASSERT_TRUE(db->LoadGprsAlarmsOfServer(*server, stored.list)) << db->GetLastError();
        stored.list.SortBySequence();
    }
    std::vector<std::string> StoredMessages(TServidorGprs* server)
    {
        // Read for a copy of the server, with the file's instruments: a
        // disconnected server holds none.
        TServidorGprs copy;
        copy.Id = server->Id;
        EXPECT_TRUE(db->LoadInstruments(copy)) << db->GetLastError();
        Rules stored;
        Stored(&copy, stored);
        std::vector<std::string> messages;
        for (std::int32_t i = 0; i < stored.list.Count(); ++i)
            messages.push_back(stored.list.Get(i)->MsgErro);
        return messages;
    }
    // Runs the transfer until it ends; meanwhile acts once it has started.
    Outcome Run(TGprsRuleTransfer& transfer, Rules& rules, bool reading, std::string* reason = nullptr,
                const std::function<void()>& meanwhile = {})
    {
        std::vector<Outcome> outcomes;
        transfer.OnFinished = [&](Outcome outcome, const std::string& why) {
            outcomes.push_back(outcome);
            if (reason)
                *reason = why;
        };
        if (reading)
            transfer.Read(rules.list);
        else
            transfer.Send(rules.list);
        if (meanwhile)
            meanwhile();
        EXPECT_TRUE(WaitUntil([&] { return !outcomes.empty(); }));
        gprs::Pump(50);
        EXPECT_EQ(outcomes.size(), 1u);
        transfer.OnFinished = nullptr;
        return outcomes.empty() ? Outcome::Busy : outcomes[0];
    }
    static void ExpectNothingPending(TServidorGprs* server)
    {
        EXPECT_FALSE(server->NextStep());
        EXPECT_FALSE(server->StepError());
        EXPECT_FALSE(server->PendingAction());
        EXPECT_TRUE(server->AlarmSendBuffer.Empty());
        EXPECT_TRUE(server->ReceiveBuffer.Empty());
        EXPECT_EQ(server->CurrentOperation(), 0);
    }
    Outcome SendWithLastPageLate(TServidorGprs* server, std::unique_ptr<gprs::GprsSim>& sim, const LatePage& c,
                                 Rules& rules, const std::function<void()>& meanwhile);
    // The module is out of configuration mode and the server free.
    void ExpectLeftClean(TServidorGprs* server, gprs::GprsSim& sim)
    {
        ASSERT_TRUE(sim.WaitForViewer(17));
        // Its answer, as the module tells it, may come a moment later.
        EXPECT_TRUE(WaitUntil([&] { return !sim.InConfigMode(); }));
        ExpectNothingPending(server);
        EXPECT_EQ(manager->AwaitedServer(), nullptr);
        sim.Command("close");
        ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    }

    TInstrumento* camara = nullptr;
    TInstrumento* balcao = nullptr;
};

} // namespace

TEST_F(GprsRuleTransferTest, ASetGoesOutInPagesIsStoredInTheOrderSentAndReadsBackTheSame)
{
    TServidorGprs* server = SiteWithStoredRules("111");
    auto sim = Connected(server);
    Rules sent;
    Fill(sent, 60);
    TGprsRuleTransfer transfer(*manager, *server);
    ASSERT_EQ(Run(transfer, sent, false), Outcome::Sent);
    EXPECT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 11, 12, 13, 14, 17}));

    // The caller's rules in the order sent, without the placeholders; the
    // data file's in the same order with them, so that the module's alarm
    // numbers find their rules.
    ASSERT_EQ(sent.list.Count(), 100);
    EXPECT_EQ(sent.Placeholders(), 0);
    EXPECT_EQ(sent.list.Get(0)->MsgErro, "Alta 0");
    EXPECT_EQ(sent.list.Get(40)->MsgErro, "Faixa 0");
    Rules stored;
    Stored(server, stored);
    ASSERT_EQ(stored.list.Count(), 102);
    EXPECT_EQ(stored.Placeholders(), 2);
    EXPECT_EQ(stored.list.Get(1)->MsgErro, "Alta 0");
    EXPECT_EQ(stored.list.Get(42)->MsgErro, "Faixa 0");
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(SerializeAlarms(stored.list, manager->FrameLengths(), bytes, error)) << error;
    EXPECT_EQ(bytes.size(), 596u);
    ASSERT_EQ(sim->With("RULES ").size(), 1u);
    EXPECT_EQ(sim->With("RULES ")[0], Hex(std::string(bytes.begin(), bytes.end())));
    ExpectNothingPending(server);
    const auto& log = window.progressLog;
    const auto shown = std::find(log.rbegin(), log.rend(), "show");
    EXPECT_LT(std::find(log.rbegin(), log.rend(), "finish"), shown); // closed since
    EXPECT_NE(std::find(window.progressLog.begin(), window.progressLog.end(), "message Sending alarms..."),
              window.progressLog.end());

    // The module gives back what it keeps: the same rules replace the list.
    Rules back;
    back.Add(camara, GprsTypeUInt8, 1, GprsOpEqual, 1, 0, "Some");
    ASSERT_EQ(Run(transfer, back, true), Outcome::Read);
    EXPECT_EQ(back.Conditions(), sent.Conditions());
    EXPECT_EQ(back.list.Get(0)->Instrumento, camara);
    const std::vector<int> commands = sim->ViewerCommands();
    EXPECT_EQ(std::vector<int>(commands.begin() + 6, commands.end()),
              (std::vector<int> {11, 7, 18, 18, 18, 18, 18, 17}));
    EXPECT_EQ(sim->FromViewer()[7].Payload, "ff");
    ExpectNothingPending(server);
    // Reading stores nothing.
    EXPECT_EQ(StoredMessages(server).size(), 102u);
}

TEST_F(GprsRuleTransferTest, AFailedTransferIsToldLosesNoStoredRuleAndLeavesNothingToSendLater)
{
    struct Case {
        const char* name;
        int ranges;
        std::string scenario;
        bool storeRefused, dropLink;
        Outcome outcome;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"too large", 240, "{}", false, false, Outcome::Refused, {15}},
        // The module is brought out of the configuration mode it was left in.
        {"page refused", 60, "{\"refuse\": [12]}", false, false, Outcome::SendFailed, {15, 11, 12, 17}},
        {"link dropped", 60, "{\"ignore\": [13]}", false, true, Outcome::SendFailed, {15, 11, 12, 13}},
        {"store refused", 60, "{}", true, false, Outcome::StoreFailed, {15, 11, 12, 13, 14, 17}},
    };
    int imei = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TServidorGprs* server = SiteWithStoredRules(std::to_string(++imei));
        const std::vector<std::string> before = StoredMessages(server);
        auto sim = Connected(server, c.scenario);
        if (c.storeRefused)
            datafile::Shell(path, "create trigger refuse before insert on alarmeGprs "
                                  "begin select raise(abort, 'refused'); end;");
        Rules rules;
        Fill(rules, c.ranges);
        TGprsRuleTransfer transfer(*manager, *server);
        std::string reason;
        ASSERT_EQ(Run(transfer, rules, false, &reason,
                      [&] {
                          if (c.dropLink && sim->WaitForViewer(13))
                              sim->Command("close");
                      }),
                  c.outcome);
        if (c.storeRefused)
            datafile::Shell(path, "drop trigger refuse;");
        gprs::Pump(300);
        EXPECT_EQ(sim->ViewerCommands(), c.commands);
        if (c.outcome != Outcome::SendFailed) {
            EXPECT_FALSE(reason.empty());
        }
        EXPECT_EQ(sim->Count("RULES"), c.storeRefused ? 1 : 0);
        EXPECT_EQ(StoredMessages(server), before);
        EXPECT_EQ(rules.list.Count(), c.ranges + 40);
        EXPECT_EQ(rules.Placeholders(), 0);
        ExpectNothingPending(server);

        // The next acknowledgement of the module, here of a clock setting,
        // sends no page of the failed set. A module whose link dropped in
        // configuration mode is brought out of it on its next call first.
        std::unique_ptr<gprs::GprsSim> next;
        gprs::GprsSim* module = sim.get();
        std::size_t seen = sim->FromViewer().size();
        if (c.dropLink) {
            EXPECT_EQ(manager->AwaitedServer(), nullptr);
            next = Connected(server);
            module = next.get();
            seen = 1;
        }
        manager->SyncClock(server);
        ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
        gprs::Pump(200);
        const std::vector<int> after = module->ViewerCommands();
        EXPECT_EQ(std::vector<int>(after.begin() + static_cast<std::ptrdiff_t>(seen), after.end()),
                  (c.dropLink ? std::vector<int> {17, 22} : std::vector<int> {22}));
    }
}

TEST_F(GprsRuleTransferTest, ABusyServerTakesNoTransferAndAFreedOneIsNeverCalledBack)
{
    TServidorGprs* server = SiteWithStoredRules("111");
    auto sim = Connected(server);
    Rules rules;
    Fill(rules, 60);
    // A clock setting whose answer the module holds.
    sim->Command("hold 0");
    manager->SyncClock(server);
    {
        TGprsRuleTransfer transfer(*manager, *server);
        EXPECT_EQ(Run(transfer, rules, false), Outcome::Busy);
        EXPECT_EQ(Run(transfer, rules, true), Outcome::Busy);
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(2, "Another process is in progress. Please wait..."));
    EXPECT_EQ(rules.list.Count(), 100);
    EXPECT_EQ(rules.Placeholders(), 0);
    EXPECT_EQ(server->CurrentOperation(), 6);
    sim->Command("release");
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));

    // Freed half-way, the transfer ends its operation, the pages still to
    // go with it: the module's answer to the page under way calls nothing
    // freed, and the module is brought out of configuration mode.
    auto transfer = std::make_unique<TGprsRuleTransfer>(*manager, *server);
    bool finished = false;
    transfer->OnFinished = [&](Outcome, const std::string&) { finished = true; };
    sim->Command("hold 1");
    ASSERT_TRUE(transfer->Send(rules.list));
    EXPECT_FALSE(transfer->Send(rules.list)); // one at a time
    ASSERT_TRUE(sim->WaitForViewer(12));
    transfer.reset();
    EXPECT_FALSE(server->NextStep());
    EXPECT_FALSE(server->StepError());
    EXPECT_FALSE(server->PendingAction());
    EXPECT_TRUE(server->AlarmSendBuffer.Empty());
    EXPECT_EQ(server->CurrentOperation(), 0);
    sim->Command("release");
    ASSERT_TRUE(sim->WaitForViewer(17));
    gprs::Pump(300);
    EXPECT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 22, 11, 12, 17}));
    EXPECT_FALSE(finished);

    // A transfer outlives its server without reading it.
    TGprsRuleTransfer orphan(*manager, *server);
    servers.Remove(server);
    EXPECT_EQ(orphan.Server(), nullptr);
    EXPECT_FALSE(orphan.Send(rules.list));
}

TEST_F(GprsRuleTransferTest, ATransferKeptByTheModuleServerAfterItsStarterWentEndsAsItWouldHave)
{
    TServidorGprs* server = SiteWithStoredRules("121");
    auto sim = Connected(server);
    auto starter = std::make_unique<Rules>();
    Fill(*starter, 60);
    std::vector<Outcome> outcomes;
    auto transfer = std::make_unique<TGprsRuleTransfer>(*manager, *server);
    transfer->OnFinished = [&outcomes](Outcome outcome, const std::string&) { outcomes.push_back(outcome); };
    ASSERT_TRUE(transfer->Send(starter->list));
    ASSERT_TRUE(sim->WaitForViewer(13));
    // The starter goes half-way with its list; the rules go on with the
    // module server.
    manager->KeepRuleTransfer(std::move(transfer));
    EXPECT_EQ(starter->list.Count(), 0);
    starter.reset();

    ASSERT_TRUE(WaitUntil([&] { return !outcomes.empty(); }));
    gprs::Pump(50);
    EXPECT_EQ(outcomes, std::vector<Outcome> {Outcome::Sent});
    EXPECT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 11, 12, 13, 14, 17}));
    // The data file holds what the module took.
    Rules stored;
    Stored(server, stored);
    ASSERT_EQ(stored.list.Count(), 102);
    EXPECT_EQ(stored.list.Get(1)->MsgErro, "Alta 0");
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(SerializeAlarms(stored.list, manager->FrameLengths(), bytes, error)) << error;
    ASSERT_EQ(sim->With("RULES ").size(), 1u);
    EXPECT_EQ(sim->With("RULES ")[0], Hex(std::string(bytes.begin(), bytes.end())));
    ExpectNothingPending(server);

    // One that is not under way is freed at once and calls nothing.
    auto idle = std::make_unique<TGprsRuleTransfer>(*manager, *server);
    idle->OnFinished = [&outcomes](Outcome outcome, const std::string&) { outcomes.push_back(outcome); };
    manager->KeepRuleTransfer(std::move(idle));
    gprs::Pump(50);
    EXPECT_EQ(outcomes.size(), 1u);
    ExpectNothingPending(server);
}

TEST_F(GprsRuleTransferTest, AKeptTransferEndsOnceWhateverTakesItsStepsAndLeavesItsServerFree)
{
    // Each way the user or the module may act while the module server keeps
    // a transfer of one module, which holds its answer to one step
    // meanwhile; in this order, since the last frees the server.
    TServidorGprs* server = SiteWithStoredRules("141");
    TServidorGprs* other = AddServer("Outra", "142", "142");
    struct Case {
        const char* name;
        int answered; // the module's answers before it keeps one back; -1:
                      // its link is lost first, and it is woken
        int awaited;  // the command whose answer is kept back
        std::function<void(gprs::GprsSim&)> act;
        Outcome outcome;
        std::vector<int> commands;
        bool busyBox = false; // the act was refused with the busy box
    };
    const Case cases[] = {
        {"left alone", 2, 13, {}, Outcome::Sent, {11, 12, 13, 14, 17}},
        // The module is brought out of the configuration mode it was left in.
        {"the wait cancelled", 2, 13, [this](gprs::GprsSim&) { window.lastProgress->Cancel(); }, Outcome::Cancelled,
         {11, 12, 13, 17}},
        {"the clock set while configuration mode is entered", 0, 11,
         [this, server](gprs::GprsSim&) { manager->SyncClock(server); }, Outcome::Sent, {11, 12, 13, 14, 17}, true},
        {"a search while configuration mode is entered", 0, 11,
         [this, server](gprs::GprsSim&) { manager->FindInstruments(server); }, Outcome::Sent,
         {11, 12, 13, 14, 17}, true},
        {"the clock set while the module is woken for configuration mode", -1, 0,
         [this, server](gprs::GprsSim&) { manager->SyncClock(server); }, Outcome::Sent, {15, 11, 12, 13, 14, 17},
         true},
        {"another sleeping module woken", 2, 13,
         [this](gprs::GprsSim&) {
             // A module that never called in is awaited with the wait
             // dialog: the one awaited before is dropped.
             ASSERT_TRUE(AddServer("Nova", "", "9")->Connect());
         },
         Outcome::SendFailed, {11, 12, 13}},
        {"its link lost while another server's step runs", 2, 13,
         [this, server, other](gprs::GprsSim& sim) {
             // The transfer keeps its wait window: another server's step
             // runs without one.
             manager->SyncClock(other);
             ASSERT_EQ(manager->AwaitedServer(), server);
             ASSERT_EQ(other->CurrentOperation(), 6);
             sim.Command("close");
         },
         Outcome::SendFailed, {11, 12, 13}},
        {"the user disconnects", 2, 13, [server](gprs::GprsSim&) { server->Disconnect(); }, Outcome::SendFailed,
         {11, 12, 13}},
        {"its server freed", 2, 13, [this, server](gprs::GprsSim&) { servers.Remove(server); }, Outcome::SendFailed,
         {11, 12, 13}},
    };
    auto otherSim = Connected(other);
    auto sim = ConnectedWoken(server);
    const auto acks = [&] { return WelcomeAcks(*sim); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!server->IsConnected() || server->LinkState != 1) {
            // The module calls in again; a user's disconnect let go of the
            // server's instruments.
            if (server->Instruments.Count() == 0) {
                ASSERT_TRUE(db->LoadInstruments(*server)) << db->GetLastError();
                camara = server->FindInstrument(5);
                balcao = server->FindInstrument(9);
            }
            const std::size_t acked = acks();
            server->SetStatus(0);
            sim->Command("connect");
            ASSERT_TRUE(WaitUntil([&] { return acks() > acked; }));
            gprs::Pump(100);
            ASSERT_EQ(server->LinkState, 1);
        }
        const std::vector<std::string> before = StoredMessages(server);
        const std::size_t rulesBefore = sim->With("RULES ").size();
        const std::size_t seen = sim->FromViewer().size();
        auto starter = std::make_unique<Rules>();
        Fill(*starter, 60);
        std::vector<Outcome> outcomes;
        auto transfer = std::make_unique<TGprsRuleTransfer>(*manager, *server);
        transfer->OnFinished = [&outcomes](Outcome outcome, const std::string&) { outcomes.push_back(outcome); };
        const bool woken = c.answered < 0;
        if (woken) {
            sim->Command("close");
            ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
        } else {
            sim->Command("hold " + std::to_string(c.answered));
        }
        ASSERT_TRUE(transfer->Send(starter->list));
        if (woken) {
            EXPECT_TRUE(server->ConnectionRequested());
            EXPECT_EQ(manager->AwaitedServer(), server);
        } else {
            ASSERT_TRUE(WaitUntil([&] { return sim->FromViewer().size() > seen + c.answered; }));
            EXPECT_EQ(sim->FromViewer().back().Command, c.awaited);
        }
        // The starter's own transfer is its own business.
        EXPECT_FALSE(manager->KeepsRuleTransferOf(server, false));
        manager->KeepRuleTransfer(std::move(transfer));
        starter.reset();
        EXPECT_EQ(manager->KeptRuleTransfers(), 1u);
        // Meanwhile no editor of the server opens.
        EXPECT_TRUE(manager->KeepsRuleTransferOf(server, false));
        EXPECT_TRUE(boxes.Boxes.empty());
        EXPECT_TRUE(manager->KeepsRuleTransferOf(server, true));
        ASSERT_EQ(boxes.Boxes.size(), 1u);
        EXPECT_EQ(boxes.Boxes[0].Title, server->Name);
        EXPECT_EQ(boxes.Boxes[0].Text, "Another process is in progress. Please wait...");
        boxes.Boxes.clear();

        if (c.act)
            c.act(*sim);
        const bool freed = servers.IndexOf(server) < 0;
        EXPECT_EQ(BoxTexts(),
                  std::vector<std::string>(c.busyBox ? 1 : 0, "Another process is in progress. Please wait..."));
        boxes.Boxes.clear();
        sim->Command(woken ? "connect" : "release");
        ASSERT_TRUE(WaitUntil([&] { return !outcomes.empty(); }));
        gprs::Pump(300);
        EXPECT_EQ(outcomes, std::vector<Outcome> {c.outcome});
        EXPECT_EQ(manager->KeptRuleTransfers(), 0u);
        const std::vector<int> sent = sim->ViewerCommands();
        EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(seen), sent.end()), c.commands);
        EXPECT_EQ(sim->With("RULES ").size(), rulesBefore + (c.outcome == Outcome::Sent));
        if (freed)
            break;
        EXPECT_FALSE(manager->KeepsRuleTransferOf(server, false));
        ExpectNothingPending(server);
        if (c.outcome != Outcome::Sent) {
            EXPECT_EQ(StoredMessages(server), before);
        }
        // A module still linked takes the next operation.
        if (server->IsConnected() && server->LinkState == 1) {
            const std::vector<int> all = sim->ViewerCommands();
            manager->SyncClock(server);
            ASSERT_TRUE(sim->WaitForViewer(22, static_cast<int>(std::count(all.begin(), all.end(), 22)) + 1));
            ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
        }
        EXPECT_TRUE(boxes.Boxes.empty());
        // Another server's wait, when the act began one, is ended.
        manager->CancelWait();
        gprs::Pump(50);
    }
}

TEST_F(GprsRuleTransferTest, AKeptTransferEndsOnceWithTheWait)
{
    // Its page on the wire, a Cancel waits for the page's answer in the
    // window, which says so; the answer, or a second Cancel, ends it,
    // cancelled, once. The module is brought out of configuration mode.
    const bool secondCancel[] = {false, true};
    int imei = 150;
    for (const bool second : secondCancel) {
        SCOPED_TRACE(second ? "a second Cancel" : "the page answered");
        TServidorGprs* server = SiteWithStoredRules(std::to_string(++imei));
        auto sim = Connected(server);
        Rules rules;
        Fill(rules, 60);
        std::vector<Outcome> outcomes;
        auto transfer = std::make_unique<TGprsRuleTransfer>(*manager, *server);
        transfer->OnFinished = [&outcomes](Outcome outcome, const std::string&) { outcomes.push_back(outcome); };
        sim->Command("hold 2");
        ASSERT_TRUE(transfer->Send(rules.list));
        ASSERT_TRUE(sim->WaitForViewer(13));
        manager->KeepRuleTransfer(std::move(transfer));
        ASSERT_TRUE(manager->KeepsRuleTransferOf(server, false));
        EXPECT_EQ(manager->KeptRuleTransfers(), 1u);
        manager->CancelWait();
        gprs::Pump(100);
        EXPECT_TRUE(outcomes.empty());
        EXPECT_EQ(manager->AwaitedServer(), server);
        ASSERT_NE(window.lastProgress, nullptr);
        EXPECT_EQ(window.lastProgress->message, "Waiting for the QVGPRS to answer what was already sent...");
        EXPECT_EQ(window.progressLog.back(), "message " + window.lastProgress->message);
        EXPECT_NE(std::find(window.progressLog.end() - 3, window.progressLog.end(), "cancel shown"),
                  window.progressLog.end());
        if (second)
            manager->CancelWait();
        sim->Command("release");
        ASSERT_TRUE(WaitUntil([&] { return !outcomes.empty(); }));
        ASSERT_TRUE(sim->WaitForViewer(17));
        gprs::Pump(100);
        EXPECT_EQ(outcomes, std::vector<Outcome> {Outcome::Cancelled});
        EXPECT_EQ(manager->KeptRuleTransfers(), 0u);
        EXPECT_EQ(manager->AwaitedServer(), nullptr);
        EXPECT_EQ(sim->Count("RULES"), 0);
        const std::vector<int> sent = sim->ViewerCommands();
        EXPECT_EQ(std::vector<int>(sent.end() - 2, sent.end()), (std::vector<int> {13, 17}));
    }
}

TEST_F(GprsRuleTransferTest, AModulesOwnFlowDuringATransferTakesNothingOfIt)
{
    // The module reports its instruments unasked while its last page is
    // held: the list is merged and begins nothing, the server being busy;
    // the page's acknowledgement is the transfer's, which ends as sent, told
    // once, the module out of configuration mode. Whatever comes later
    // tells nothing more and runs nothing of it.
    struct Case {
        const char* name;
        bool kept;    // handed to the module server before the module's flow
        bool dropped; // the user disconnects later; else its holder frees it
    };
    const Case cases[] = {
        {"kept, the link dropped later", true, true},
        {"held by its editor, the link dropped later", false, true},
        {"held by its editor, which closes later", false, false},
    };
    int imei = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TServidorGprs* server = SiteWithStoredRules(std::to_string(++imei));
        auto sim = Connected(server, "{\"instruments\": [[5,12],[9,30]], \"ignore\": [16, 23]}");
        Rules rules;
        Fill(rules, 60);
        std::vector<Outcome> outcomes;
        auto transfer = std::make_unique<TGprsRuleTransfer>(*manager, *server);
        transfer->OnFinished = [&outcomes](Outcome outcome, const std::string&) { outcomes.push_back(outcome); };
        sim->Command("hold 3");
        ASSERT_TRUE(transfer->Send(rules.list));
        if (c.kept)
            manager->KeepRuleTransfer(std::move(transfer));
        ASSERT_TRUE(sim->WaitForViewer(14));
        sim->Command("send 21 050c091e");
        ASSERT_TRUE(WaitUntil([&] { return server->FindInstrument(9) != nullptr; }));
        const std::size_t seen = sim->ViewerCommands().size();
        sim->Command("release");
        ASSERT_TRUE(WaitUntil([&] { return !outcomes.empty(); }));
        ASSERT_TRUE(sim->WaitForViewer(17));
        gprs::Pump(300);
        EXPECT_EQ(outcomes, std::vector<Outcome> {Outcome::Sent});
        const std::vector<int> sent = sim->ViewerCommands();
        EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(seen), sent.end()),
                  std::vector<int> {17});
        EXPECT_FALSE(server->NextStep());
        EXPECT_FALSE(server->StepError());
        EXPECT_FALSE(server->PendingAction());
        EXPECT_EQ(server->CurrentOperation(), 0);
        EXPECT_EQ(manager->AwaitedServer(), nullptr);
        EXPECT_EQ(manager->KeptRuleTransfers(), 0u);

        if (c.dropped)
            server->Disconnect();
        else
            transfer.reset();
        gprs::Pump(100);
        EXPECT_EQ(outcomes, std::vector<Outcome> {Outcome::Sent});

        // The module, linked again, answers with an error unasked: nothing
        // of the ended transfer runs.
        if (c.dropped) {
            server->SetStatus(0);
            sim->Command("connect");
            ASSERT_TRUE(WaitUntil([&] { return server->IsConnected(); }));
        }
        const std::size_t wire = sim->Wire().size();
        sim->Command("send 50 4552524f");
        ASSERT_TRUE(WaitUntil([&] { return sim->Wire().size() > wire; }));
        gprs::Pump(200);
        EXPECT_EQ(outcomes, std::vector<Outcome> {Outcome::Sent});
        EXPECT_TRUE(boxes.Boxes.empty());
        EXPECT_EQ(server->CurrentOperation(), 0);
        transfer.reset();
        sim->Command("close");
        ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3 || server->LinkState == 4; }));
        manager->CancelWait();
    }
}

TEST_F(GprsRuleTransferTest, TheModuleServersEndTellsNoTransfersEndWhileAConnectionIsSlowToEnd)
{
    // One transfer kept by the module server, one its editor still holds;
    // each module holds its answer to the first page.
    Rules kept, held;
    TServidorGprs* server = SiteWithStoredRules("161");
    Fill(kept, 60);
    TServidorGprs* other = SiteWithStoredRules("162");
    Fill(held, 60);
    auto sim = Connected(server);
    auto otherSim = Connected(other);
    std::vector<Outcome> outcomes;
    const auto record = [&outcomes](Outcome outcome, const std::string&) { outcomes.push_back(outcome); };
    auto keptTransfer = std::make_unique<TGprsRuleTransfer>(*manager, *server);
    keptTransfer->OnFinished = record;
    auto heldTransfer = std::make_unique<TGprsRuleTransfer>(*manager, *other);
    heldTransfer->OnFinished = record;
    sim->Command("hold 1");
    otherSim->Command("hold 1");
    ASSERT_TRUE(keptTransfer->Send(kept.list));
    ASSERT_TRUE(heldTransfer->Send(held.list));
    ASSERT_TRUE(sim->WaitForViewer(12));
    ASSERT_TRUE(otherSim->WaitForViewer(12));
    manager->KeepRuleTransfer(std::move(keptTransfer));

    // The connection is slow to end when the program closes: its monitor
    // line of a keep-alive takes its time. The manager's end waits for it.
    monitor.slowReceivedLineMs = 1500;
    const std::size_t lines = monitor.Lines().size();
    sim->Command("keepalive");
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> all = monitor.Lines();
        return std::any_of(all.begin() + static_cast<std::ptrdiff_t>(lines), all.end(),
                           [](const std::string& line) { return line.rfind(" <-- 0 48", 0) == 0; });
    }));
    const auto begun = std::chrono::steady_clock::now();
    manager.reset();
    EXPECT_GT(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(500));
    gprs::Pump(100);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(boxes.Boxes.empty());
    // The editor's transfer lets go of its server without the module server.
    EXPECT_FALSE(other->NextStep());
    EXPECT_FALSE(other->StepError());
    heldTransfer.reset();
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(GprsRuleTransferTest, ACancelledSendSendsNothingMoreAndBringsTheModuleOutOfConfigurationMode)
{
    // The real spacing: the next page waits a second in the connection's
    // queue after the module's acknowledgement, and the user cancels then.
    // Not gone out, it is taken back, the last page too: the module keeps
    // its set.
    GprsTimings().Spacing = std::chrono::milliseconds(1000);
    struct Case {
        const char* name;
        bool last; // the third page of three, else the second
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"the second page queued", false, {11, 12, 17}},
        {"the last page queued", true, {11, 12, 13, 17}},
    };
    int imei = 170;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TServidorGprs* server = SiteWithStoredRules(std::to_string(++imei));
        auto sim = Connected(server);
        const std::vector<std::string> before = StoredMessages(server);
        Rules rules;
        Fill(rules, 60);
        std::vector<Outcome> outcomes;
        TGprsRuleTransfer transfer(*manager, *server);
        transfer.OnFinished = [&outcomes](Outcome outcome, const std::string&) { outcomes.push_back(outcome); };
        const std::size_t seen = sim->ViewerCommands().size();
        ASSERT_TRUE(transfer.Send(rules.list));
        // The page before acknowledged, the next one taken and queued; the
        // last one taken empties the set.
        const TGprsByteBuffer& set = server->AlarmSendBuffer;
        ASSERT_TRUE(WaitUntil([&] { return set.Position >= 2 * GprsAlarmPageSize; }));
        if (c.last) {
            ASSERT_TRUE(WaitUntil([&] { return set.Empty(); }));
        }
        window.lastProgress->Cancel();
        ASSERT_TRUE(WaitUntil([&] { return !outcomes.empty(); }));
        ASSERT_TRUE(sim->WaitForViewer(17));
        gprs::Pump(1500);
        EXPECT_EQ(outcomes, std::vector<Outcome> {Outcome::Cancelled});
        const std::vector<int> sent = sim->ViewerCommands();
        EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(seen), sent.end()), c.commands);
        EXPECT_EQ(sim->Count("RULES"), 0);
        EXPECT_TRUE(WaitUntil([&] { return !sim->InConfigMode(); }));
        ExpectNothingPending(server);
        EXPECT_EQ(manager->AwaitedServer(), nullptr);
        EXPECT_EQ(StoredMessages(server), before);
        EXPECT_TRUE(boxes.Boxes.empty());
        sim->Command("close");
        ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    }
}

namespace {

// Compares of one byte on the first instrument: a set of one page, read in
// one piece when there are few.
void Compares(Rules& rules, TInstrumento* instrument, int count)
{
    for (int i = 0; i < count; ++i)
        rules.Add(instrument, GprsTypeUInt8, i, GprsOpGreater, 100 + i, 0, "Alta " + std::to_string(i));
}

// The conditions in one order, whatever the order of the set; without the
// placeholders of instruments with no rule when asked.
std::vector<std::tuple<int, int, int, int, int, int>> Sorted(std::vector<std::tuple<int, int, int, int, int, int>> all,
                                                             bool withoutPlaceholders = false)
{
    if (withoutPlaceholders)
        std::erase_if(all, [](const auto& c) { return std::get<3>(c) == GprsOpPlaceholder; });
    std::sort(all.begin(), all.end());
    return all;
}

// The rules in the module's byte form.
std::string SetHex(const Rules& rules, const GprsFrameLengthOf& lengths)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(SerializeAlarms(rules.list, lengths, bytes, error)) << error;
    return Hex(std::string(bytes.begin(), bytes.end()));
}

} // namespace

TEST_F(GprsRuleTransferTest, AnAlarmReportInTheMiddleOfARuleReadIsNoPartOfTheRules)
{
    // The module reports its alarms of its own while it answers a read, in
    // between the pieces of its set or before the one piece: the read gives
    // the module's rules as it keeps them, the report's bytes are never
    // taken for rules nor the rules' for alarm records, and the rules read,
    // sent back, are the module's set again.
    const std::string endMark = "ff" + std::string(88, '0');
    // Bit 1: the server's rule at sequence 2, "Antiga".
    const std::string record = gprs::AlarmRecord(Now(), {1});
    struct Case {
        const char* name;
        int ranges; // -1: ten compares, one piece
        std::string reports;
        std::size_t packages;            // of the report
        std::vector<std::string> alarms; // active afterwards
    };
    const Case cases[] = {
        {"an AlarmInfoEnd after the first piece", 60, "[[1, 43, \"" + endMark + "\"]]", 1, {}},
        {"an AlarmInfoAppend after the second piece", 60, "[[2, 42, \"" + record + "\"]]", 1, {}},
        {"a report begun after the first piece and ended after the second", 60,
         "[[1, 42, \"" + record + "\"], [2, 43, \"" + endMark + "\"]]", 2, {"Antiga"}},
        {"an AlarmInfoAppend before the one piece", -1, "[[0, 42, \"" + record + "\"]]", 1, {}},
    };
    int imei = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TServidorGprs* server = SiteWithStoredRules(std::to_string(++imei));
        Rules module;
        if (c.ranges < 0)
            Compares(module, camara, 10);
        else
            Fill(module, c.ranges);
        const std::string set = SetHex(module, manager->FrameLengths());
        ASSERT_EQ(set.size() / 2 > 100, c.ranges >= 0); // read in pieces of 100 bytes
        auto sim = Connected(server, "{\"rules\": \"" + set + "\", \"read_reports\": " + c.reports + "}");

        Rules read;
        TGprsRuleTransfer transfer(*manager, *server);
        ASSERT_EQ(Run(transfer, read, true), Outcome::Read);
        ASSERT_EQ(read.list.Count(), module.list.Count());
        EXPECT_EQ(read.Conditions(), module.Conditions());
        EXPECT_EQ(SetHex(read, manager->FrameLengths()), set);
        // Every package of the report went out, each acknowledged as a
        // piece is: the read came to its end after them.
        std::size_t own = 0;
        for (const gprs::WirePackage& p : sim->Wire())
            own += !p.FromViewer && (p.Command == 42 || p.Command == 43);
        EXPECT_EQ(own, c.packages);
        std::vector<std::string> active;
        for (std::int32_t i = 0; i < window.alarms.Count(); ++i)
            if (window.alarms.Get(i)->IsActive && window.alarms.Get(i)->Server == server)
                active.push_back(window.alarms.Get(i)->Message);
        EXPECT_EQ(active, c.alarms);
        EXPECT_TRUE(WaitUntil([&] { return !sim->InConfigMode(); }));
        ExpectNothingPending(server);

        // Sent back, they are the module's rules again, and the data file's.
        ASSERT_EQ(Run(transfer, read, false), Outcome::Sent);
        Rules stored;
        Stored(server, stored);
        ASSERT_EQ(sim->With("RULES ").size(), 1u);
        EXPECT_EQ(sim->With("RULES ")[0], SetHex(stored, manager->FrameLengths()));
        EXPECT_EQ(Sorted(stored.Conditions(), true), Sorted(module.Conditions()));
        sim->Command("close");
        ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    }
}

Outcome GprsRuleTransferTest::SendWithLastPageLate(TServidorGprs* server, std::unique_ptr<gprs::GprsSim>& sim,
                                                   const LatePage& c, Rules& rules,
                                                   const std::function<void()>& meanwhile)
{
    sim = Connected(server, c.refused ? "{\"refuse\": [" + std::to_string(c.page) + "]}" : "{}");
    if (c.ranges < 0)
        Compares(rules, camara, 10);
    else
        Fill(rules, c.ranges);
    TGprsRuleTransfer transfer(*manager, *server);
    sim->Command("hold " + std::to_string(c.answered));
    return Run(transfer, rules, false, nullptr, [&] {
        ASSERT_TRUE(sim->WaitForViewer(c.page));
        gprs::Pump(1000); // the package wait passes
        meanwhile();
        sim->Command("release");
    });
}

TEST_F(GprsRuleTransferTest, APageRefusedAfterItsWaitPassedIsToldAsNotSent)
{
    // The module holds its answer to a page past the package wait, while
    // the send's window waits on; meanwhile it may report its instruments
    // of its own. Its late refusal is that page's: the send is told as not
    // sent, the data file keeps its set and the module leaves
    // configuration mode.
    GprsTimings().PackageTimeout = std::chrono::milliseconds(400);
    struct Case {
        LatePage late;
        bool ownList;
    };
    const Case cases[] = {
        {{"the one page", -1, 1, 6, true}, false},
        {{"the one page, the module's own list meanwhile", -1, 1, 6, true}, true},
        {{"the last of three pages, the module's own list meanwhile", 60, 3, 14, true}, true},
    };
    int imei = 420;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.late.name);
        TServidorGprs* server = SiteWithStoredRules(std::to_string(++imei));
        const std::vector<std::string> before = StoredMessages(server);
        std::unique_ptr<gprs::GprsSim> sim;
        Rules rules;
        const Outcome outcome = SendWithLastPageLate(server, sim, c.late, rules, [&] {
            EXPECT_EQ(manager->AwaitedServer(), server);
            if (c.ownList) {
                const std::size_t wire = sim->Wire().size();
                sim->Command("send 21 050c091e");
                ASSERT_TRUE(WaitUntil([&] { return sim->Wire().size() > wire; }));
                gprs::Pump(300);
            }
        });
        ASSERT_EQ(outcome, Outcome::SendFailed);
        EXPECT_EQ(StoredMessages(server), before);
        ExpectLeftClean(server, *sim);
    }
}

TEST_F(GprsRuleTransferTest, ACancelAfterTheLastPagesWaitPassedWaitsInTheWindowForTheModulesAnswer)
{
    // The last page went out and its wait passed; the user cancels. What
    // went out cannot be taken back: the window stays, says it awaits the
    // answer and offers Cancel again; the late answer tells the outcome,
    // and the data file follows what the module took.
    GprsTimings().PackageTimeout = std::chrono::milliseconds(400);
    const LatePage cases[] = {
        {"the one page, taken", -1, 1, 6, false},
        {"the one page, refused", -1, 1, 6, true},
        {"the last of three pages, taken", 60, 3, 14, false},
        {"the last of three pages, refused", 60, 3, 14, true},
    };
    int imei = 440;
    for (const LatePage& c : cases) {
        SCOPED_TRACE(c.name);
        TServidorGprs* server = SiteWithStoredRules(std::to_string(++imei));
        const std::vector<std::string> before = StoredMessages(server);
        std::unique_ptr<gprs::GprsSim> sim;
        Rules rules;
        const Outcome outcome = SendWithLastPageLate(server, sim, c, rules, [&] {
            const std::size_t logged = window.progressLog.size();
            window.lastProgress->Cancel();
            gprs::Pump(100);
            EXPECT_EQ(manager->AwaitedServer(), server);
            const std::vector<std::string> since(window.progressLog.begin() + static_cast<std::ptrdiff_t>(logged),
                                                 window.progressLog.end());
            EXPECT_EQ(since, (std::vector<std::string> {
                                 "cancel shown", "key -1",
                                 "message Waiting for the QVGPRS to answer what was already sent..."}));
        });
        ASSERT_EQ(outcome, c.refused ? Outcome::SendFailed : Outcome::Sent);
        if (c.refused) {
            EXPECT_EQ(StoredMessages(server), before);
        } else {
            Rules stored;
            Stored(server, stored);
            ASSERT_EQ(sim->With("RULES ").size(), 1u);
            EXPECT_EQ(sim->With("RULES ")[0], SetHex(stored, manager->FrameLengths()));
            EXPECT_EQ(stored.list.Count() - stored.Placeholders(), rules.list.Count());
        }
        ExpectLeftClean(server, *sim);
    }
}

TEST_F(GprsRuleTransferTest, ALateRefusalOfTheClockIsNotTakenForTheNextEntrysAnswer)
{
    // The module holds its refusal of a clock setting past the package
    // wait, and the user stops waiting for it (told not confirmed); a rule
    // read follows. Whether
    // the link waits on for the late answer or is given up for the module's
    // next call, the refusal is the clock's: the read enters configuration
    // mode, reads the set and leaves configuration mode.
    GprsTimings().PackageTimeout = std::chrono::milliseconds(400);
    TServidorGprs* server = SiteWithStoredRules("461");
    // It calls in as a woken module does, should the read have to wait for it.
    auto sim = ConnectedWoken(server, R"({"refuse": [22]})");
    sim->Command("hold 0");
    manager->SyncClock(server);
    ASSERT_TRUE(sim->WaitForViewer(22));
    gprs::Pump(1000); // the package wait passes
    // A first Cancel may wait on for what went out; a second stops waiting.
    for (int i = 0; i < 2 && server->CurrentOperation() != 0; ++i)
        manager->CancelWait();
    ASSERT_EQ(server->CurrentOperation(), 0);
    if (monitor.Contains(" dropping ")) {
        ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    }

    Rules read;
    std::vector<Outcome> outcomes;
    TGprsRuleTransfer transfer(*manager, *server);
    transfer.OnFinished = [&outcomes](Outcome outcome, const std::string&) { outcomes.push_back(outcome); };
    ASSERT_TRUE(transfer.Read(read.list));
    // Its entry goes out behind the clock setting, or the module is awaited.
    ASSERT_TRUE(WaitUntil([&] { return sim->WaitForViewer(11, 1, 0) || server->ConnectionRequested(); }));
    sim->Command("release");
    if (server->ConnectionRequested())
        sim->Command("connect");
    ASSERT_TRUE(WaitUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, std::vector<Outcome> {Outcome::Read});
    EXPECT_TRUE(sim->WaitForViewer(17, 1, 5000));
    gprs::Pump(100);
    EXPECT_TRUE(WaitUntil([&] { return !sim->InConfigMode(); }));
    EXPECT_EQ(sim->ViewerCommands().back(), 17);
    // The clock setting went out and was given up: not confirmed, once.
    EXPECT_EQ(BoxTexts(), std::vector<std::string> {manager->Lang().Text("RTC_NAO_CONFIRMADO")});
    ExpectNothingPending(server);
}

namespace {

// The data file's note of the server's rule set that went out unconfirmed,
// which the module's next call tells.
bool NotedUnconfirmed(TManipulaDadosDB& db, const TServidorGprs& server, const bool* write = nullptr)
{
    TqvSqliteStorage* store = db.Settings();
    const std::string saved = store->SubPath();
    store->SetSubPath("GPRS");
    const std::string key = "AlarmesNaoConfirmados" + std::to_string(server.Id);
    if (write)
        store->WriteBoolean(key, *write);
    const bool noted = store->ReadBoolean(key, false);
    store->SetSubPath(saved);
    return noted;
}

} // namespace

TEST_F(GprsRuleTransferTest, ASetIsNotedUnconfirmedOnlyOnceItsLastPageWentOut)
{
    // Two pages at the real spacing: the last one waits a second in the
    // connection's queue after the module's acknowledgement of the first.
    // Taken back then by a Cancel, a disconnection or the data file's
    // close, the set never reached the module: nothing is noted, nor told
    // at its next call. Once it went out, a close leaves it noted, and the
    // next call tells it once.
    GprsTimings().Spacing = std::chrono::milliseconds(1000);
    enum class End { Cancel, Disconnect, Close, CloseOnceSent };
    struct Case {
        const char* name;
        End end;
        bool told;
    };
    const Case cases[] = {
        {"a Cancel", End::Cancel, false},
        {"a disconnection", End::Disconnect, false},
        {"the data file's close", End::Close, false},
        {"the close once the last page went out", End::CloseOnceSent, true},
    };
    const std::string unconfirmed = manager->Lang().Text("ALARMES_NAO_CONFIRMADOS");
    int imei = 480;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TServidorGprs* server = SiteWithStoredRules(std::to_string(++imei));
        auto sim = Connected(server);
        // Its entry and first page answered, the last page's answer held.
        if (c.end == End::CloseOnceSent)
            sim->Command("hold 2");
        Rules rules;
        Fill(rules, 20);
        TGprsRuleTransfer transfer(*manager, *server);
        ASSERT_TRUE(transfer.Send(rules.list));
        // The last page taken empties the set: it is in the queue.
        ASSERT_TRUE(WaitUntil([&] { return server->AlarmSendBuffer.Empty(); }));
        if (c.end == End::CloseOnceSent) {
            ASSERT_TRUE(sim->WaitForViewer(14));
            EXPECT_TRUE(WaitUntil([&] { return NotedUnconfirmed(*db, *server); }));
        }
        switch (c.end) {
        case End::Cancel:
            window.lastProgress->Cancel();
            break;
        case End::Disconnect:
            server->Disconnect();
            break;
        case End::Close:
        case End::CloseOnceSent:
            manager->EndOperationsQuietly();
            manager->Stop();
            manager->Servers = nullptr;
            manager->DataFile = nullptr;
            break;
        }
        ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
        ASSERT_TRUE(sim->WaitForViewer(17));
        gprs::Pump(1200);
        EXPECT_EQ(sim->ViewerCommands().back(), 17);
        if (!c.told) {
            EXPECT_EQ(sim->Count("RULES"), 0);
        }
        EXPECT_EQ(NotedUnconfirmed(*db, *server), c.told);
        EXPECT_TRUE(boxes.Boxes.empty());
        sim.reset();
        OpenAgainIfClosed();

        // The module's next call.
        auto again = Connected(server);
        gprs::Pump(300);
        EXPECT_EQ(BoxTexts(), c.told ? std::vector<std::string> {unconfirmed} : std::vector<std::string> {});
        EXPECT_FALSE(NotedUnconfirmed(*db, *server));
        boxes.Boxes.clear();
        again->Command("close");
        ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    }
}

TEST_F(GprsRuleTransferTest, ANoteOfAnUnconfirmedSetOutlivesACloseBeforeItsTelling)
{
    // The module calls, and the data file closes before the telling's turn
    // of the event loop: the note stays for the next call, which tells it
    // once.
    TServidorGprs* server = SiteWithStoredRules("491");
    const bool on = true;
    ASSERT_TRUE(NotedUnconfirmed(*db, *server, &on));
    const auto connected = manager->OnCliConnect;
    manager->OnCliConnect = [&](TGprsServerManager* sender, std::int32_t id) {
        connected(sender, id);
        QTimer::singleShot(0, manager.get(), [this] {
            manager->EndOperationsQuietly();
            manager->Stop();
            manager->Servers = nullptr;
            manager->DataFile = nullptr;
        });
    };
    {
        auto sim = Connected(server);
        ASSERT_TRUE(WaitUntil([&] { return manager->DataFile == nullptr; }));
        gprs::Pump(200);
    }
    EXPECT_TRUE(boxes.Boxes.empty());
    EXPECT_TRUE(NotedUnconfirmed(*db, *server));

    manager->OnCliConnect = connected;
    manager->Servers = &servers;
    manager->DataFile = db.get();
    ASSERT_TRUE(manager->Listen(0, QHostAddress::LocalHost));
    auto sim = Connected(server);
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Boxes.empty(); }));
    gprs::Pump(200);
    EXPECT_EQ(BoxTexts(), std::vector<std::string> {manager->Lang().Text("ALARMES_NAO_CONFIRMADOS")});
    EXPECT_FALSE(NotedUnconfirmed(*db, *server));
}

TEST_F(GprsRuleTransferTest, ALastPageThatNeverWentOutAfterAnEarlierPageDidIsNeverToldUnconfirmed)
{
    // Two pages, the module's link reset with the set's last page on its
    // way. Written, and its answer cut, the set is told not confirmed. Reset
    // as the module acknowledged the first page (the connection holds that
    // acknowledgement until the reset is in), the last page's write fails
    // although a page of the same set went out before it: the set never
    // reached the module, and "não confirmou" is told neither as the link's
    // end is taken in nor, once the data file closed before that, at the
    // module's next call.
    GprsTimings().Spacing = std::chrono::milliseconds(1000);
    enum class Reset { AfterTheLastPage, BeforeItsWrite, BeforeItsWriteThenClose };
    struct Case {
        const char* name;
        Reset reset;
        std::vector<Outcome> outcomes;
    };
    const Case cases[] = {
        {"written, its answer cut", Reset::AfterTheLastPage, {Outcome::Unconfirmed}},
        {"its write failed", Reset::BeforeItsWrite, {Outcome::SendFailed}},
        {"its write failed, the data file closed before the link's end was taken in",
         Reset::BeforeItsWriteThenClose, {}},
    };
    const std::uint16_t ack = GprsCode(TGprsCommand::Ack_OK_QVCel);
    int imei = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TServidorGprs* server = SiteWithStoredRules(std::to_string(++imei));
        const std::vector<std::string> before = StoredMessages(server);
        auto sim = Connected(server);
        // Shared with the connection's thread, which may still hold them
        // after a failed check; opened and unhooked at the case's end.
        const auto gate = std::make_shared<gprs::ThreadGate>();
        struct Unhook {
            gprs::FakeMonitor& monitor;
            std::shared_ptr<gprs::ThreadGate> gate;
            ~Unhook()
            {
                monitor.SetOnLine(nullptr);
                gate->Open();
            }
        } unhook {monitor, gate};
        if (c.reset == Reset::AfterTheLastPage) {
            // Its entry and first page answered, the last page's answer held.
            sim->Command("hold 2");
        } else {
            // The second acknowledgement from now, the first page's.
            const std::string read = " <-- 0 " + std::to_string(ack) + "(";
            monitor.SetOnLine([gate, read, acks = std::make_shared<std::atomic<int>>(0)](const std::string& line) {
                if (line.rfind(read, 0) == 0 && ++*acks == 2)
                    gate->Pass();
            });
        }
        Rules rules;
        Fill(rules, 20);
        std::vector<Outcome> outcomes;
        TGprsRuleTransfer transfer(*manager, *server);
        transfer.OnFinished = [&outcomes](Outcome outcome, const std::string&) { outcomes.push_back(outcome); };
        ASSERT_TRUE(transfer.Send(rules.list));
        if (c.reset == Reset::AfterTheLastPage) {
            ASSERT_TRUE(sim->WaitForViewer(GprsCode(TGprsCommand::AddAlarmPageEnd)));
            sim->Command("reset");
        } else {
            ASSERT_TRUE(WaitUntil([&] { return gate->Reached(); }));
            sim->Command("reset");
            ASSERT_TRUE(sim->WaitFor("CLOSED"));
            gate->Open();
        }
        if (c.reset == Reset::BeforeItsWriteThenClose) {
            // The last page taken empties the set: it is in the queue, and
            // goes to the wire a second later.
            ASSERT_TRUE(WaitUntil([&] { return server->AlarmSendBuffer.Empty(); }));
            const TGprsConnection* connection = manager->FindConnection(server->ConnectionId);
            ASSERT_NE(connection, nullptr);
            // Without the main thread's events the link's end is not taken in.
            const auto start = std::chrono::steady_clock::now();
            while (!connection->Terminated() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(connection->Terminated());
            manager->EndOperationsQuietly();
            manager->Stop();
            manager->Servers = nullptr;
            manager->DataFile = nullptr;
        }
        ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0 && sim->Has("CLOSED"); }));
        ASSERT_TRUE(WaitUntil([&] { return outcomes.size() == c.outcomes.size(); }));
        gprs::Pump(200);
        EXPECT_EQ(outcomes, c.outcomes);
        if (c.reset != Reset::AfterTheLastPage) {
            EXPECT_EQ(sim->Count("RULES"), 0);
            EXPECT_EQ(sim->ViewerCommands().back(), GprsCode(TGprsCommand::AddAlarmPageBegin));
            EXPECT_EQ(StoredMessages(server), before);
        }
        EXPECT_TRUE(boxes.Boxes.empty());
        EXPECT_FALSE(NotedUnconfirmed(*db, *server));
        sim.reset();
        OpenAgainIfClosed();

        // The module's next call tells nothing.
        auto again = Connected(server);
        gprs::Pump(300);
        EXPECT_EQ(BoxTexts(), std::vector<std::string> {});
        again->Command("close");
        ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    }
}
