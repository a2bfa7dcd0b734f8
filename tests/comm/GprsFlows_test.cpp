// The module operations step by step against tools/gprs-sim: the user's
// connection request with the SMS wake-up, instrument search, setups, alarm
// records, rule pages and read-back, clock and functions; the replies of the
// dispatcher and what reaches the main window.
#include "comm/GprsPayloads.h"
#include "core/ManipulaDadosDB.h"
#include "tests/comm/GprsServerFixture.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace std::chrono_literals;
using gprs::AlarmRecord;
using gprs::GprsServerTest;
using gprs::GprsSim;
using gprs::Hex;
using test::WaitUntil;

namespace {

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string PatternBytes(std::size_t count, int seed)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

std::vector<std::uint8_t> Raw(const std::string& bytes)
{
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

TEST_F(GprsServerTest, ConnectionRequestWakesTheModuleAndReadsItsInstrumentsSetupsAndAlarms)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "5511999990001");
    TInstrumento* camara = AddInstrument(server, 5, 12, "Camara fria");
    AddRule(camara, 1, 0, "");
    AddRule(camara, 2, 5, "Temperatura alta");
    server->Instruments.Clear(); // a disconnected server holds none
    const TDateTime recorded = Now() - 1.0 / 24;

    ASSERT_TRUE(server->Connect());
    ASSERT_EQ(Plugin().messages.size(), 1u);
    EXPECT_EQ(Plugin().messages[0], std::make_pair(std::string("#*QVCONEX*#"), std::string("5511999990001")));
    EXPECT_EQ(Plugin().unloads, 1);
    EXPECT_EQ(window.statusTexts, (std::vector<std::string> {"Sending SMS...", ""}));
    EXPECT_EQ(server->LinkState, 2);
    EXPECT_EQ(server->CurrentOperation(), 1);
    EXPECT_EQ(manager->AwaitedServer(), nullptr); // a known IMEI needs no wait dialog

    const std::string scenario = "{\"instruments\": [[5,12],[0,3],[250,1],[7,7]], \"frame_length\": 35, "
                                 "\"alarm_records\": [" + Quoted(AlarmRecord(recorded, {0, 1})) + "]}";
    GprsSim sim(manager->BoundPort(), {QStringLiteral("--imei"), QStringLiteral("111"), QStringLiteral("--conex"),
                                       QStringLiteral("1"), QStringLiteral("--scenario-json"),
                                       QString::fromStdString(scenario)});
    ASSERT_TRUE(sim.WaitForViewer(17));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    EXPECT_EQ(sim.ViewerCommands(), (std::vector<int> {11, 21, 16, 4, 23, 18, 17}));
    const auto sent = sim.FromViewer();
    EXPECT_EQ(sent[0].Payload, Hex("WELCOME"));
    EXPECT_EQ(sent[2].Payload, "0005");
    EXPECT_EQ(sent[3].Payload, "0720");
    EXPECT_EQ(sent[4].Payload, "ff");
    EXPECT_EQ(sim.With("KEEPALIVE "), std::vector<std::string> {"5"});
    EXPECT_EQ(server->LinkState, 1);
    EXPECT_TRUE(server->IsConnected());

    // The known instrument came from the data file, the new one was stored.
    ASSERT_EQ(server->Instruments.Count(), 2);
    TInstrumento* found = server->FindInstrument(7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Description, "Instrument 7");
    EXPECT_EQ(found->Model, 6);
    EXPECT_EQ(found->Tipo, 1);
    EXPECT_GT(found->Id, 0);
    EXPECT_TRUE(server->NewInstrumentsFound);
    EXPECT_EQ(viewers[6].applied, std::vector<std::int32_t> {7});
    EXPECT_TRUE(window.panels[server]->isVisible());

    // Bit 0 is the instrument's placeholder rule, bit 1 its first own rule.
    EXPECT_EQ(window.ActiveWith("Communication Error"), 1);
    EXPECT_EQ(window.ActiveWith("Temperatura alta"), 1);
    ASSERT_EQ(window.mergeTimes.size(), 1u);
    EXPECT_NEAR(window.mergeTimes[0], recorded, 1.0 / 1440);
    EXPECT_GT(window.soundUpdates, 0);
}

TEST_F(GprsServerTest, AModuleWithNoAlarmRecordedEndsTheConnectionRequestAndFreesTheServer)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    AddInstrument(server, 5, 12, "Camara");
    server->Instruments.Clear(); // a disconnected server holds none

    ASSERT_TRUE(server->Connect());
    // The module's scenario names no alarm record.
    GprsSim sim(manager->BoundPort(), {QStringLiteral("--imei"), QStringLiteral("111"), QStringLiteral("--conex"),
                                       QStringLiteral("1"), QStringLiteral("--scenario-json"),
                                       QStringLiteral("{\"instruments\": [[5,12]]}")});
    ASSERT_TRUE(sim.WaitForViewer(17));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    // The module reports only the end mark of its records, and the viewer takes it.
    std::vector<std::string> records;
    for (const gprs::WirePackage& p : sim.Wire())
        if (!p.FromViewer && (p.Command == 42 || p.Command == 43))
            records.push_back(std::to_string(p.Command) + " " + p.Payload);
    EXPECT_EQ(records, std::vector<std::string> {"43 ff" + std::string(88, '0')});
    EXPECT_EQ(sim.ViewerCommands(), (std::vector<int> {11, 21, 16, 23, 18, 17}));
    EXPECT_EQ(sim.FromViewer()[4].Payload, Hex("OK"));
    EXPECT_EQ(window.merges, 0);

    // The server is free for the next operation.
    manager->SyncClock(server);
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_TRUE(sim.WaitForViewer(22));
    EXPECT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
}

TEST_F(GprsServerTest, SearchOffersLostInstrumentsReadsEverySetupAndSendsTheRules)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    TInstrumento* camara = AddInstrument(server, 5, 12, "Camara");
    TInstrumento* gone = AddInstrument(server, 6, 3, "Balcao");
    AddRule(camara, 1, 0, "");
    AddRule(camara, 2, 5, "Temperatura alta");
    AddRule(gone, 3, 0, "");
    const std::int32_t goneId = gone->Id;
    window.confirmLost = true;
    // Without an editor the module server sends the stored rules itself.
    dialogs.hasEditor = false;
    auto sim = Connected(server, "{\"search\": [[5,12],[9,30]], \"frame_length\": 48}");
    manager->FindInstruments(server);
    EXPECT_EQ(server->CurrentOperation(), 3);
    ASSERT_TRUE(sim->WaitForViewer(17));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    EXPECT_EQ(dialogs.rulesSent, 1);
    EXPECT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 11, 3, 4, 4, 11, 6, 17}));
    const auto sent = sim->FromViewer();
    EXPECT_EQ(sent[3].Payload, "0920");
    EXPECT_EQ(sent[4].Payload, "0520");
    // Each instrument's placeholder first, then its rules; the new one at 9
    // has only its placeholder. The data file holds the set as sent.
    EXPECT_EQ(sent[6].Payload, "050c2302" "00000000" "01000500" "091e3001" "00000000");
    EXPECT_EQ(sim->With("RULES "), std::vector<std::string> {sent[6].Payload});
    TqvAlarmGprsList rules;
    ASSERT_TRUE(db->LoadGprsAlarmsOfServer(*server, rules));
    rules.SortBySequence();
    ASSERT_EQ(rules.Count(), 3);
    EXPECT_EQ(rules.Get(1)->MsgErro, "Temperatura alta");
    EXPECT_EQ(rules.Get(2)->Instrumento, server->FindInstrument(9));
    for (std::int32_t i = 0; i < rules.Count(); ++i) {
        EXPECT_EQ(rules.Get(i)->Sequencia, i + 1);
        delete rules.Get(i);
    }
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(window.lostOffered, std::vector<std::int32_t> {6});
    EXPECT_EQ(server->FindInstrument(6), nullptr);
    EXPECT_EQ(server->Instruments.Count(), 2);
    TServidorGprs stored;
    stored.Id = server->Id;
    ASSERT_TRUE(db->LoadInstruments(stored));
    EXPECT_EQ(stored.Instruments.IndexOfId(goneId), -1);
    EXPECT_EQ(stored.Instruments.Count(), 2);
    EXPECT_EQ(server->CurrentOperation(), 0);
    EXPECT_EQ(viewers[30].applied, std::vector<std::int32_t> {9});
    const auto& log = window.progressLog;
    for (const char* text : {"message Entering configuration...", "message Searching instruments...",
                             "message Searching information on the new instruments..."})
        EXPECT_NE(std::find(log.begin(), log.end(), text), log.end()) << text;
}

TEST_F(GprsServerTest, ASearchWithoutChangesAsksBeforeSendingTheRules)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    AddInstrument(server, 5, 12, "Camara");
    auto sim = Connected(server, "{\"search\": [[5,12]]}");
    boxes.Answer(mrCancel);
    manager->FindInstruments(server);
    ASSERT_TRUE(sim->WaitForViewer(17));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Title, "Alarms");
    EXPECT_EQ(boxes.Boxes[0].Text, "Do you want to send the alarms of the Viewer to QVGPRS?");
    EXPECT_EQ(dialogs.rulesSent, 0);

    boxes.Answer(mrOk);
    manager->FindInstruments(server);
    ASSERT_TRUE(WaitUntil([&] { return dialogs.rulesSent == 1; }));
    EXPECT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 11, 3, 4, 17, 11, 3, 4}));
}

// The stored instruments are read when the module first reports its list: a
// row that does not convert is skipped and named in one box, the rest load.
TEST_F(GprsServerTest, AStoredInstrumentRowThatDoesNotConvertIsSkippedAndNamed)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    const std::int32_t camara = AddInstrument(server, 5, 12, "Camara")->Id;
    const std::int32_t balcao = AddInstrument(server, 6, 12, "Balcao")->Id;
    datafile::Shell(path, "update instrumentos set tipo2 = 99999999999 where id = " + std::to_string(balcao) + ";");
    server->Instruments.Clear(); // as the window loads it: without instruments
    auto sim = Connected(server, "{\"search\": [[5,12]]}");
    manager->FindInstruments(server);
    ASSERT_TRUE(sim->WaitForViewer(17));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    ASSERT_FALSE(boxes.Boxes.empty());
    EXPECT_EQ(boxes.Boxes[0].Type, mtWarning);
    EXPECT_EQ(boxes.Boxes[0].Title, "Loja 1");
    EXPECT_EQ(boxes.Boxes[0].Text, "Rows of the data file that could not be read were skipped:\ninstrumentos id " +
                                       std::to_string(balcao) + " (Balcao)");
    for (std::size_t i = 1; i < boxes.Boxes.size(); ++i)
        EXPECT_EQ(boxes.Boxes[i].Text.find("Rows of the data file"), std::string::npos);
    ASSERT_NE(server->FindInstrument(5), nullptr);
    EXPECT_EQ(server->FindInstrument(5)->Id, camara);
}

TEST_F(GprsServerTest, WithoutAnEditorRulesThatCannotBeStoredOrLoadedAreReported)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    TInstrumento* camara = AddInstrument(server, 5, 12, "Camara");
    AddRule(camara, 2, 5, "Temperatura alta");
    dialogs.hasEditor = false;
    auto sim = Connected(server, "{\"search\": [[5,12]]}");

    // The module takes the set; the data file refuses it.
    datafile::Shell(path, "create trigger refuse before insert on alarmeGprs "
                          "begin select raise(abort, 'refused'); end;");
    boxes.Answer(mrOk);
    manager->FindInstruments(server);
    ASSERT_TRUE(sim->WaitForViewer(17));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    EXPECT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 11, 3, 4, 11, 6, 17}));
    ASSERT_EQ(boxes.Boxes.size(), 2u); // after the question
    EXPECT_EQ(boxes.Boxes[1].Text, db->GetLastError());
    EXPECT_EQ(boxes.Boxes[1].Title, "Loja 1");

    // Rules that do not load whole are not sent: less than the stored set
    // would replace the module's and the stored one.
    datafile::Shell(path, "drop trigger refuse; drop table alarmeCondicao;");
    boxes.Answer(mrOk);
    manager->FindInstruments(server);
    ASSERT_TRUE(sim->WaitForViewer(17, 2));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    EXPECT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 11, 3, 4, 11, 6, 17, 11, 3, 4, 17}));
    ASSERT_EQ(boxes.Boxes.size(), 4u); // the data file's own error after the question
}

TEST_F(GprsServerTest, ABusyServerRefusesOperationsButLeavesConfigurationAndTheClockEndsItsAlarm)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    auto sim = Connected(server);
    TAlarmeItemVwr clock;
    clock.Message = "Server with invalid date";
    clock.Server = server;
    window.AddAlarm(server, clock);
    ASSERT_EQ(window.ActiveWith("Server with invalid date"), 1);

    manager->SyncClock(server);
    const TDateTime sentAt = Now();
    manager->FindInstruments(server);
    ASSERT_EQ(BoxTexts(), std::vector<std::string> {"Another process is in progress. Please wait..."});
    EXPECT_EQ(boxes.Boxes[0].Title, "Loja 1");
    manager->ExitConfigMode(server);
    ASSERT_TRUE(sim->WaitForViewer(17));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0 && sim->Count("SENT") >= 3; }));
    EXPECT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 22, 17}));
    const std::string rtc = sim->FromViewer()[1].Payload;
    ASSERT_EQ(rtc.size(), 14u);
    const auto byte = [&](int i) { return std::stoi(rtc.substr(2 * i, 2), nullptr, 16); };
    const TDateTime clockSent = EncodeDateTime(2000 + byte(2), byte(1), byte(0), byte(3), byte(4), byte(5));
    EXPECT_NEAR(clockSent, sentAt, 3.0 / 86400);
    EXPECT_EQ(byte(6), ToQDateTime(clockSent).date().dayOfWeek() % 7 + 1);
    EXPECT_EQ(window.ActiveWith("Server with invalid date"), 0);
}

TEST_F(GprsServerTest, AModuleThatCannotSetItsClockIsReported)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    auto sim = Connected(server, "{\"refuse\": [22]}");
    manager->SyncClock(server);
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    EXPECT_EQ(BoxTexts(), std::vector<std::string> {"The GPRS converter cannot process the last command!"});
    // Its operation over, it is awaited no more.
    EXPECT_EQ(manager->AwaitedServer(), nullptr);
    EXPECT_EQ(std::count(window.progressLog.begin(), window.progressLog.end(), "finish"), 1);
}

TEST_F(GprsServerTest, ALostModuleIsWokenAndTheStepWaitsForItsReturn)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "5511");
    auto first = Connected(server);
    first->Command("close");
    ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    EXPECT_TRUE(server->IsConnected());
    manager->FindInstruments(server);
    EXPECT_EQ(Plugin().messages.size(), 1u);
    EXPECT_EQ(manager->AwaitedServer(), server);
    EXPECT_TRUE(server->ConnectionRequested());
    gprs::Pump(300);
    EXPECT_EQ(first->ViewerCommands(), std::vector<int> {15});

    GprsSim again(manager->BoundPort(), {QStringLiteral("--imei"), QStringLiteral("111"), QStringLiteral("--conex"),
                                         QStringLiteral("1"), QStringLiteral("--scenario-json"),
                                         QStringLiteral("{\"search\": []}")});
    ASSERT_TRUE(again.WaitForViewer(3));
    EXPECT_EQ(again.ViewerCommands(), (std::vector<int> {15, 11, 3}));
}

TEST_F(GprsServerTest, FunctionValuesGoToTheInstrumentOrTheGroup)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    auto sim = Connected(server);
    // The send-function dialog's operation: configuration mode held, one
    // value a step.
    bool entered = false;
    int sent = 0;
    const TGprsOperationId held = manager->EnterConfigMode(
        server, {[&](TServidorGprs*) { entered = true; }, nullptr}, nullptr, true);
    ASSERT_TRUE(WaitUntil([&] { return entered; }));
    const TGprsCallerSteps counted {[&](TServidorGprs*) { ++sent; }, nullptr};
    TGprsFunctionParams params;
    params.Address = 5;
    params.Function = 12;
    params.Values[0] = 300;
    ASSERT_TRUE(manager->SendFunction(held, params, counted));
    EXPECT_EQ(server->CurrentOperation(), 8);
    EXPECT_EQ(window.progressLog.back(), "message Sending parameter...");
    // One value at a time.
    EXPECT_FALSE(manager->SendFunction(held, params, counted));
    EXPECT_EQ(BoxTexts(), std::vector<std::string> {"Another process is in progress. Please wait..."});
    ASSERT_TRUE(WaitUntil([&] { return sent == 1; }));
    EXPECT_EQ(server->CurrentOperation(), 7);
    EXPECT_EQ(manager->AwaitedServer(), nullptr);
    params.Group = 3;
    params.Command = 'A';
    ASSERT_TRUE(manager->SendGroupFunction(held, params, counted));
    ASSERT_TRUE(WaitUntil([&] { return sent == 2; }));
    const auto packages = sim->FromViewer();
    ASSERT_EQ(packages.size(), 4u);
    EXPECT_EQ(packages[2].Command, 5);
    EXPECT_EQ(packages[2].Payload, "05400c012c3e");
    EXPECT_EQ(packages[3].Payload, "0541030c012c41");

    // Without a live connection its operation has ended: no value goes.
    sim->Command("close");
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectionId == -1; }));
    EXPECT_FALSE(manager->Runs(held));
    EXPECT_FALSE(manager->SendFunction(held, params, counted));
    EXPECT_EQ(manager->AwaitedServer(), nullptr);
    EXPECT_EQ(server->CurrentOperation(), 0);
}

TEST_F(GprsServerTest, WakeUpFailuresAreShownAndAFailedSendStillWaits)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "5511");
    server->PluginId = "p2";
    ASSERT_TRUE(server->Connect());
    EXPECT_EQ(plugins.asked, std::vector<std::string> {"p2"});
    EXPECT_EQ(BoxTexts(), std::vector<std::string> {"A SMS plugin must be configured!"});
    EXPECT_EQ(boxes.Boxes[0].Title, "Loja 1");
    EXPECT_EQ(server->CurrentOperation(), 0);

    server->PluginId = "";
    Plugin().sendWorks = false;
    ASSERT_TRUE(server->Connect());
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Text,
              "It was not possible to send the SMS requesting connection to '5511'.\n\ngateway down");
    EXPECT_EQ(server->LinkState, 2);
    EXPECT_TRUE(server->ConnectionRequested());
    EXPECT_EQ(server->CurrentOperation(), 1);
    EXPECT_EQ(Plugin().loads, Plugin().unloads);

    // Connected again while it waits for its module: the module is asked
    // again, the request goes on.
    Plugin().loadWorks = false;
    ASSERT_TRUE(server->Connect());
    EXPECT_EQ(server->CurrentOperation(), 1);
    EXPECT_EQ(boxes.Boxes.back().Text, "It was not possible to send the SMS requesting connection to '5511'.\n\n");
    EXPECT_EQ(Plugin().messages.size(), 1u);
    EXPECT_EQ(plugins.settingsLoaded, 1);
}

TEST_F(GprsServerTest, RuleSetsGoOutInPagesEachAfterTheModulesAcknowledgement)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    auto sim = Connected(server);
    struct Case {
        std::size_t length;
        std::vector<int> commands;
        std::vector<std::size_t> sizes;
    };
    const Case cases[] = {
        {200, {6}, {200}},
        {264, {6}, {264}},
        {528, {12, 14}, {264, 264}},
        {529, {12, 13, 14}, {264, 264, 1}},
        {600, {12, 13, 14}, {264, 264, 72}},
        {1584, {12, 13, 13, 13, 13, 14}, {264, 264, 264, 264, 264, 264}},
    };
    int finished = 0;
    std::size_t seen = 1; // the AuthOK
    // As a transfer sends them: configuration mode, the pages, and its end
    // (which brings the module out).
    TGprsOperationId operation;
    const auto send = [&](TServidorGprs*) {
        manager->SendAlarmConfig(operation, {[&](TServidorGprs*) {
                                                 ++finished;
                                                 manager->EndOperation(operation, TGprsOperationEnd::Finished);
                                             },
                                             nullptr});
    };
    for (const Case& c : cases) {
        const std::string rules = PatternBytes(c.length, static_cast<int>(c.length));
        server->AlarmSendBuffer.Bytes = Raw(rules);
        const int before = finished;
        const auto shown = std::count(window.progressLog.begin(), window.progressLog.end(), "finish");
        operation = manager->EnterConfigMode(server, {send, nullptr}, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return finished == before + 1; })) << c.length;
        // One wait window across the entry, the pages' acknowledgements and
        // the end: it closes once, as the operation ends.
        EXPECT_EQ(std::count(window.progressLog.begin(), window.progressLog.end(), "finish"), shown + 1);
        ASSERT_TRUE(sim->WaitForViewer(17, static_cast<int>(&c - cases) + 1));
        const auto sent = sim->FromViewer();
        ASSERT_EQ(sent.size(), seen + c.commands.size() + 2) << c.length;
        EXPECT_EQ(sent[seen].Command, 11);
        for (std::size_t i = 0; i < c.commands.size(); ++i) {
            EXPECT_EQ(sent[seen + 1 + i].Command, c.commands[i]) << c.length;
            EXPECT_EQ(sent[seen + 1 + i].Payload.size(), 2 * c.sizes[i]) << c.length;
        }
        EXPECT_EQ(sent.back().Command, 17);
        seen = sent.size();
        EXPECT_EQ(sim->With("RULES ").back(), Hex(rules)) << c.length;
        EXPECT_TRUE(server->AlarmSendBuffer.Empty());
        ASSERT_TRUE(WaitUntil([&] { return sim->Count("SENT") >= static_cast<int>(seen); }));
    }

    // More than a module keeps is refused before any page goes out.
    int failed = 0;
    server->AlarmSendBuffer.Bytes = Raw(PatternBytes(1585, 1));
    bool refused = false;
    operation = manager->EnterConfigMode(
        server,
        {[&](TServidorGprs*) {
             refused = !manager->SendAlarmConfig(operation, {nullptr, [&](TServidorGprs*) { ++failed; }});
         },
         nullptr},
        nullptr);
    ASSERT_TRUE(WaitUntil([&] { return refused; }));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(server->CurrentOperation(), 0);
    ASSERT_TRUE(sim->WaitForViewer(17, static_cast<int>(std::size(cases)) + 1));
    gprs::Pump(300);
    EXPECT_EQ(sim->FromViewer().size(), seen + 2); // in and out of configuration mode
}

TEST_F(GprsServerTest, TheModulesRulesAreCollectedForTheEditor)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    const std::string rules = PatternBytes(250, 3);
    auto sim = Connected(server, "{\"rules\": " + Quoted(Hex(rules)) + ", \"rules_chunk\": 100}");
    server->ReceiveBuffer.Bytes = {1, 2, 3}; // what an earlier transfer left
    std::vector<std::uint8_t> collected;
    TGprsOperationId operation;
    operation = manager->EnterConfigMode(server,
                                         {[&](TServidorGprs*) {
                                              manager->ReadAlarmConfig(operation, {[&](TServidorGprs* s) {
                                                                                       collected = s->ReceiveBuffer.Bytes;
                                                                                   },
                                                                                   nullptr});
                                              EXPECT_EQ(server->CurrentOperation(), 4);
                                          },
                                          nullptr},
                                         nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !collected.empty(); }));
    EXPECT_EQ(collected, Raw(rules));
    manager->EndOperation(operation, TGprsOperationEnd::Finished);
    ASSERT_TRUE(sim->WaitForViewer(17));
    EXPECT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 11, 7, 18, 18, 17}));
    EXPECT_EQ(sim->FromViewer()[2].Payload, "ff");
    // An empty piece is refused.
    sim->Command("send 7 -");
    ASSERT_TRUE(sim->WaitForViewer(19));
    EXPECT_EQ(sim->FromViewer().back().Payload, Hex("ERROR"));
}

TEST_F(GprsServerTest, AlarmRecordsInSeveralPiecesAreDecodedAgainstTheOrderedRules)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    TInstrumento* camara = AddInstrument(server, 5, 12, "Camara");
    AddRule(camara, 3, 5, "Umidade");
    AddRule(camara, 1, 0, "");
    AddRule(camara, 4, 5, "Porta");
    AddRule(camara, 2, 5, "Temperatura");
    const TDateTime now = Now();
    const QDate old = ToQDateTime(now - 366).date();
    std::string february = AlarmRecord(now, {0});
    february.replace(0, 4, "1f02"); // 31 February
    std::string stale = AlarmRecord(EncodeDateTime(old.year(), old.month(), old.day(), 12, 0), {1});
    const std::string records = Quoted(AlarmRecord(now - 0.01, {0, 3})) + "," +
                                Quoted(AlarmRecord(now - 0.005, {10})) + "," + Quoted(february) + "," +
                                Quoted(stale) + "," + Quoted(AlarmRecord(now, {1})) + "," +
                                Quoted("ff" + std::string(88, '0')) + "," + Quoted(AlarmRecord(now, {2}));
    auto sim = Connected(server, "{\"alarm_records\": [" + records + "], \"alarm_chunk\": 2, "
                                 "\"alarm_end_empty\": true}");
    // The module reports its known instruments: no new one, so its alarms are read.
    sim->Command("send 21 050c");
    ASSERT_TRUE(sim->WaitForViewer(23));
    ASSERT_TRUE(WaitUntil([&] { return sim->Count("RECV") >= 8; }));
    gprs::Pump(300);
    const auto sent = sim->FromViewer();
    // SetKeepAlive, GetAlarmInfo, then "OK" to each of the four pieces and the end.
    ASSERT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 16, 23, 18, 18, 18, 18, 18}));
    EXPECT_EQ(sent.back().Payload, Hex("OK"));
    // Five records until the end mark, each merged.
    ASSERT_EQ(window.merges, 5);
    EXPECT_GT(window.mergeTimes[0], 0);
    EXPECT_EQ(window.mergeTimes[2], 0); // 31 February: the clock is invalid
    EXPECT_EQ(window.mergeTimes[3], 0); // a year old
    // The last record leaves only Temperatura (rule at sequence 2) active.
    EXPECT_EQ(window.ActiveWith("Temperatura"), 1);
    EXPECT_EQ(window.ActiveWith("Porta"), 0);
    EXPECT_EQ(window.ActiveWith("Communication Error"), 0);
    EXPECT_EQ(window.ActiveWith("Server with invalid date"), 0);
    int everInvalid = 0;
    for (std::int32_t i = 0; i < window.alarms.Count(); ++i)
        everInvalid += window.alarms.Get(i)->Message == "Server with invalid date";
    EXPECT_EQ(everInvalid, 1);
}

TEST_F(GprsServerTest, SetupFramesAreCheckedBeforeTheViewerTakesThem)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    AddInstrument(server, 5, 12, "Camara");
    AddInstrument(server, 8, 99, "Sem viewer");
    auto sim = Connected(server);
    viewers[12].frameLength = 6;
    auto frame = [](std::string body, bool goodSum, std::string padding = "") {
        unsigned sum = 0;
        for (unsigned char c : body)
            sum += c;
        if (!goodSum)
            ++sum;
        body += static_cast<char>((sum >> 8) & 0xFF);
        body += static_cast<char>(sum & 0xFF);
        return Hex(body + padding);
    };
    struct Case {
        std::string frame, line;
        std::size_t applied;
    };
    const Case cases[] = {
        {frame(std::string("\x05\x0C\x09\x01", 4), true), "", 1},
        {frame(std::string("\x05\x0C\x0A\x01", 4), true, "\xEE\xEE\xEE"), "", 2},
        {frame(std::string("\x05\x0C\x0B\x01", 4), false), " CheckSum inv\xE1lido!", 2},
        {frame(std::string("\x05\x0C", 2), true), "", 2}, // shorter than the model's frame
        {frame(std::string("\x06\x0C\x01\x01", 4), true), " modelo diferente!", 2},
        {frame(std::string("\x05\x1E\x01\x01", 4), true), " modelo diferente!", 2},
        {frame(std::string("\x08\x63\x01\x01", 4), true), " modelo n\xE3o implementado!", 2},
        {Hex(std::string("\x05", 1)), "", 2},
    };
    int replies = 0;
    for (const Case& c : cases) {
        // The keep-alive's reply shows that the frame before it was handled.
        sim->Command("send 4 " + c.frame);
        sim->Command("keepalive");
        ASSERT_TRUE(sim->WaitForViewer(18, ++replies)) << c.frame;
        EXPECT_EQ(viewers[12].applied.size(), c.applied) << c.frame;
        if (!c.line.empty()) {
            EXPECT_TRUE(monitor.Contains(c.line)) << c.frame;
        }
    }
    ASSERT_EQ(viewers[12].frames.size(), 2u);
    EXPECT_EQ(viewers[12].frames[1].size(), 9u); // handed over whole, padding included
    EXPECT_EQ(viewers[12].frames[1][2], 10);
    // No reply to a setup frame.
    EXPECT_EQ(sim->ViewerCommands().size(), 1 + std::size(cases));
}

TEST_F(GprsServerTest, AskingToCloseWithCtrlHeldReadsTheFirstInstrumentsSetupAgain)
{
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    AddInstrument(server, 5, 12, "Camara");
    AddInstrument(server, 6, 12, "Balcao");
    auto sim = Connected(server);
    ctrlDown = true;
    sim->Command("asking");
    ASSERT_TRUE(sim->WaitForViewer(4));
    const auto sent = sim->FromViewer();
    ASSERT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 11, 4}));
    EXPECT_EQ(sent[1].Payload, "20");
    EXPECT_EQ(sent[2].Payload, "0520");
    EXPECT_EQ(server->NewInstruments.Count(), 0);
}

TEST_F(GprsServerTest, TheWaitEndsCleanlyWhenCancelledOrItsObjectsGo)
{
    TServidorGprs* fresh = AddServer("Loja nova", "", "1");
    ASSERT_TRUE(fresh->Connect());
    ASSERT_EQ(manager->AwaitedServer(), fresh);
    // Cancel: the connecting server is disconnected, which drops the wait
    // from inside the dialog's own cancel event.
    std::vector<std::string>& log = window.progressLog;
    ASSERT_EQ(log.back(), "show");
    manager->ShowProgress();
    EXPECT_EQ(window.progressMade, 1);
    window.lastProgress->Cancel();
    EXPECT_EQ(manager->AwaitedServer(), nullptr);
    EXPECT_EQ(fresh->Status(), 2);
    EXPECT_EQ(fresh->CurrentOperation(), 0);
    EXPECT_FALSE(fresh->PendingAction());
    EXPECT_TRUE(WaitUntil([&] { return log.back() == "freed"; }));

    // A freed awaited server is no longer awaited.
    ASSERT_TRUE(fresh->Connect());
    ASSERT_EQ(manager->AwaitedServer(), fresh);
    servers.Remove(fresh);
    EXPECT_EQ(manager->AwaitedServer(), nullptr);
    EXPECT_EQ(log.back(), "finish");

    // A freed lost instrument leaves the lost list.
    TServidorGprs* server = AddServer("Loja 1", "111", "2");
    AddInstrument(server, 5, 12, "Camara");
    AddInstrument(server, 6, 3, "Balcao");
    auto sim = Connected(server, "{\"search\": [[5,12]]}");
    manager->FindInstruments(server);
    // The user keeps the lost one; the rules go out without asking.
    ASSERT_TRUE(WaitUntil([&] { return dialogs.rulesSent == 1; }));
    EXPECT_EQ(window.lostOffered, std::vector<std::int32_t> {6});
    EXPECT_EQ(manager->LostInstruments().Count(), 1);
    server->Disconnect();
    EXPECT_EQ(manager->LostInstruments().Count(), 0);
    EXPECT_TRUE(sim->WaitFor("CLOSED"));
}

TEST_F(GprsServerTest, AnAwaitedStepCutByTheModulesLinkIsToldAsSuchNotAsARefusal)
{
    // The module's link ends with the step on the wire and no answer
    // behind it: a clock setting is told not confirmed, a search that it
    // stopped, whichever its step.
    const std::string clock = manager->Lang().Text("RTC_NAO_CONFIRMADO");
    const std::string search = manager->Lang().Text("PROCURA_INTERROMPIDA");
    struct Case {
        const char* name;
        bool clock;
        int step; // the command on the wire as the link ends
        const std::string& told;
    };
    const Case cases[] = {
        {"a clock setting", true, 22, clock},
        {"a search at its entry", false, 11, search},
        {"a search at its search", false, 3, search},
    };
    int imei = 650;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = std::to_string(++imei);
        TServidorGprs* server = AddServer("Loja " + id, id, id);
        AddInstrument(server, 5, 12, "Camara");
        auto sim = Connected(server);
        sim->Command("quiet");
        const std::size_t finished = std::count(window.progressLog.begin(), window.progressLog.end(), "finish");
        if (c.clock)
            manager->SyncClock(server);
        else
            manager->FindInstruments(server);
        if (c.step == 3) {
            ASSERT_TRUE(sim->WaitForViewer(11));
            sim->Command("send 49 20");
        }
        ASSERT_TRUE(sim->WaitForViewer(c.step));
        EXPECT_EQ(manager->AwaitedServer(), server);
        sim->Command("close");
        ASSERT_TRUE(WaitUntil([&] { return manager->AwaitedServer() == nullptr; }));
        gprs::Pump(100);
        EXPECT_EQ(BoxTexts(), std::vector<std::string> {c.told});
        EXPECT_NE(c.told, "The GPRS converter cannot process the last command!");
        // One window from the first step to the end.
        EXPECT_EQ(std::count(window.progressLog.begin(), window.progressLog.end(), "finish"), finished + 1);
        EXPECT_EQ(server->CurrentOperation(), 0);
        boxes.Boxes.clear();
    }
}

TEST_F(GprsServerTest, TheCloseLeavesConfigurationModeOnceForAnEntryOnTheWire)
{
    // A search's entry is on the wire, unanswered, as the data file closes:
    // the module is owed one leave, after the entry.
    TServidorGprs* server = AddServer("Loja 1", "111", "1");
    auto sim = Connected(server);
    sim->Command("hold 0");
    manager->FindInstruments(server);
    ASSERT_TRUE(sim->WaitForViewer(11));
    manager->EndOperationsQuietly();
    manager->Stop();
    manager->Servers = nullptr;
    manager->DataFile = nullptr;
    ASSERT_TRUE(sim->WaitFor("CLOSED"));
    const std::vector<int> sent = sim->ViewerCommands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 17), 1);
    EXPECT_EQ(sent.back(), 17);
}

TEST_F(GprsServerTest, AWokenModulesCallEndsItsRequestAndACancelledWaitLeavesNothingConnecting)
{
    // The module woken for a search calls: the call asked for has come.
    // Its later calls are taken as any, also without CONEX=1, and a new
    // link ends the operation of the former.
    GprsTimings().ConnectTimeout = 0s;
    GprsTimings().ConnectCheckPeriod = 20ms;
    TServidorGprs* server = AddServer("Loja 1", "111", "5511");
    AddInstrument(server, 5, 12, "Camara");
    auto first = Connected(server);
    first->Command("close");
    ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    manager->FindInstruments(server);
    ASSERT_TRUE(server->ConnectionRequested());
    GprsSim woken(manager->BoundPort(), {QStringLiteral("--imei"), QStringLiteral("111"), QStringLiteral("--conex"),
                                         QStringLiteral("1"), QStringLiteral("--scenario-json"),
                                         QStringLiteral("{\"ignore\": [11]}")});
    ASSERT_TRUE(woken.WaitForViewer(11));
    EXPECT_EQ(server->CurrentOperation(), GprsOperationSearch);
    EXPECT_FALSE(server->ConnectionRequested());
    GprsSim again(manager->BoundPort(), {QStringLiteral("--imei"), QStringLiteral("111")});
    ASSERT_TRUE(again.WaitForViewer(15));
    EXPECT_EQ(again.ViewerCommands(), std::vector<int> {15});
    EXPECT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    EXPECT_TRUE(server->IsConnected());

    // A wait for a woken module's call cancelled, for a step or for the
    // user's connection of a new module: nothing is connecting afterwards,
    // and no time-out dialog comes.
    again.Command("close");
    ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    manager->SyncClock(server);
    ASSERT_TRUE(server->ConnectionRequested());
    ASSERT_TRUE(server->Connect());
    window.lastProgress->Cancel();
    EXPECT_EQ(server->CurrentOperation(), 0);
    TServidorGprs* fresh = AddServer("Loja nova", "", "1");
    ASSERT_TRUE(fresh->Connect());
    ASSERT_EQ(manager->AwaitedServer(), fresh);
    window.lastProgress->Cancel();
    gprs::Pump(300);
    EXPECT_NE(server->Status(), 0);
    EXPECT_NE(fresh->Status(), 0);
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_EQ(beeps, 0);
}

TEST_F(GprsServerTest, AConfigurationEntryWhoseOperationEndedIsLeftOnlyWhenTheModuleTookIt)
{
    // As the send-function dialog closed before the module answered its
    // entry: the operation ends at once, its entry stays on the wire, and
    // the answer decides. A module that took it is brought out; one that
    // refused it is not in it. The answer comes later, or is being taken in
    // by the connection as the dialog closes.
    struct Case {
        const char* imei;
        bool refused;
        bool whileTakenIn;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"111", true, false, {15, 11, 22}},
        {"112", true, true, {15, 11, 22}},
        {"113", false, false, {15, 11, 17, 22}},
        {"114", false, true, {15, 11, 17, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imei);
        TServidorGprs* server = AddServer(std::string("Loja ") + c.imei, c.imei, c.imei);
        auto sim = Connected(server, c.refused ? R"({"refuse": [11]})" : "{}");
        const std::size_t lines = monitor.Lines().size();
        if (!c.whileTakenIn)
            sim->Command("hold 0");
        int called = 0;
        const TGprsCallerSteps counted {[&called](TServidorGprs*) { ++called; },
                                        [&called](TServidorGprs*) { ++called; }};
        int ends = 0;
        const TGprsOperationId dialog =
            manager->EnterConfigMode(server, counted, [&ends](TGprsOperationEnd) { ++ends; }, true);
        EXPECT_TRUE(manager->IsBusy(server, false));
        if (c.whileTakenIn) {
            // The main thread's events wait meanwhile: the connection has
            // read the answer and waits to hand it over.
            auto* link = dynamic_cast<TGprsConnThread*>(manager->FindConnection(server->ConnectionId));
            ASSERT_NE(link, nullptr);
            const std::string answer = c.refused ? " <-- 0 50(" : " <-- 0 49(";
            const auto answerRead = [&] {
                const std::vector<std::string> all = monitor.Lines();
                return std::any_of(all.begin() + static_cast<std::ptrdiff_t>(lines), all.end(),
                                   [&](const std::string& line) { return line.rfind(answer, 0) == 0; });
            };
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!(answerRead() && link->Answering()) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(answerRead() && link->Answering());
        }
        manager->EndOperation(dialog, TGprsOperationEnd::Released);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(manager->IsBusy(server, false));
        EXPECT_EQ(manager->AwaitedServer(), nullptr);
        if (!c.whileTakenIn)
            sim->Command("release");
        const std::size_t answered = c.refused ? 2 : 3; // the welcome, the entry, the leave
        ASSERT_TRUE(WaitUntil([&] { return static_cast<std::size_t>(sim->Count("SENT")) >= answered; }));
        gprs::Pump(200);
        EXPECT_EQ(called, 0);
        // Its wait window is closed.
        const auto& log = window.progressLog;
        EXPECT_LT(std::find(log.rbegin(), log.rend(), "finish"), std::find(log.rbegin(), log.rend(), "show"));

        // The next operation goes out.
        manager->SyncClock(server);
        ASSERT_TRUE(sim->WaitForViewer(22));
        EXPECT_TRUE(boxes.Boxes.empty());
        EXPECT_EQ(sim->ViewerCommands(), c.commands);
        ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    }
}

TEST_F(GprsServerTest, AConnectedModuleConnectedAgainIsReadOnItsLinkWithNoWakeUpNorTimeout)
{
    GprsTimings().ConnectTimeout = 0s;
    GprsTimings().ConnectCheckPeriod = 20ms;
    TServidorGprs* server = AddServer("Loja 1", "111", "5511");
    AddInstrument(server, 5, 12, "Camara");
    auto sim = Connected(server, "{\"instruments\": [[5,12]]}");
    const TDateTime requested = server->RequestTime;

    // Connected again (connect all): it stays connected and its instrument
    // list and current alarms are read again, as after its call.
    ASSERT_TRUE(server->Connect());
    EXPECT_EQ(server->Status(), 1);
    EXPECT_EQ(server->RequestTime, requested);
    ASSERT_TRUE(sim->WaitForViewer(17));
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));
    EXPECT_EQ(sim->ViewerCommands(), (std::vector<int> {15, 11, 21, 16, 23, 18, 17}));
    EXPECT_EQ(server->LinkState, 1);
    // Its keep-alives go on past the connection time-out.
    for (int i = 0; i < 3; ++i) {
        sim->Command("keepalive");
        gprs::Pump(400);
    }
    EXPECT_EQ(server->Status(), 1);
    EXPECT_TRUE(Plugin().messages.empty());
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(window.progressMade, 0);
    EXPECT_TRUE(boxes.Boxes.empty());

    // While an operation runs on it, nothing of that operation is touched.
    sim->Command("hold 0");
    manager->SyncClock(server);
    ASSERT_TRUE(sim->WaitForViewer(22));
    ASSERT_TRUE(server->Connect());
    gprs::Pump(300);
    EXPECT_EQ(server->CurrentOperation(), 6);
    EXPECT_TRUE(server->StepError());
    EXPECT_EQ(sim->ViewerCommands().back(), 22);
    sim->Command("release");
    ASSERT_TRUE(WaitUntil([&] { return server->CurrentOperation() == 0; }));

    // A module whose link is down is woken, as before.
    sim->Command("close");
    ASSERT_TRUE(WaitUntil([&] { return server->LinkState == 3; }));
    ASSERT_TRUE(server->Connect());
    EXPECT_EQ(server->Status(), 0);
    EXPECT_EQ(Plugin().messages.size(), 1u);
}
