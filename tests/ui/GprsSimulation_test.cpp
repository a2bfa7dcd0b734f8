// The module server against its simulation (tools/gprs-simulation): seeded
// sequences of every kind of operation and every way of ending one, checked
// after every event; and the cases those sequences and reviews found, each
// as the events that showed it.
#include "comm/GprsRuleTransfer.h"
#include "comm/GprsServerManager.h"
#include "core/ServidorGPRS.h"
#include "tools/gprs-simulation/GprsSimulation.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

namespace {

// TAVROL_GPRS_SIM_SEEDS sequences (default 1,000) from TAVROL_GPRS_SIM_FIRST
// (default 1), each of TAVROL_GPRS_SIM_EVENTS events (default 300); the first
// TAVROL_GPRS_SIM_FAILURES failures (default 3) of each slice are shown;
// TAVROL_GPRS_SIM_REACH=1 prints what each slice reached.
std::uint64_t Setting(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// The sequences run in slices, each a test of its own, so that a test run
// spreads them over its jobs and none comes near CTest's limit on two busy
// cores in the sanitised build; the last slice takes what does not divide.
constexpr int kSlices = 8;

class GprsSimulation : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(GprsSimulation, SeededSequencesKeepEveryRuleOfTheOperations)
{
    QLoggingCategory::setFilterRules(QStringLiteral("tavrol.gprs.*=false\nqt.qpa.*=false"));
    const std::uint64_t seeds = Setting("TAVROL_GPRS_SIM_SEEDS", 1000);
    const auto slice = static_cast<std::uint64_t>(GetParam());
    const std::uint64_t per = seeds / kSlices;
    const std::uint64_t first = Setting("TAVROL_GPRS_SIM_FIRST", 1) + slice * per;
    const std::uint64_t count = slice + 1 == kSlices ? seeds - slice * per : per;
    const int events = static_cast<int>(Setting("TAVROL_GPRS_SIM_EVENTS", 300));
    const std::uint64_t shown = Setting("TAVROL_GPRS_SIM_FAILURES", 3);
    std::uint64_t failures = 0;
    gprs_sim::TReach reach;
    for (std::uint64_t seed = first; seed < first + count && failures < shown; ++seed) {
        const std::string failure = gprs_sim::RunSeed(seed, events, &reach);
        if (!failure.empty()) {
            ++failures;
            ADD_FAILURE() << failure;
        }
    }
    // How far the slice reached, when asked (tools/gprs-simulation/README).
    if (Setting("TAVROL_GPRS_SIM_REACH", 0) != 0)
        std::printf("reach of seeds %llu to %llu:\n%s", static_cast<unsigned long long>(first),
                    static_cast<unsigned long long>(first + count - 1), reach.Text().c_str());
    QLoggingCategory::setFilterRules(QString());
}

INSTANTIATE_TEST_SUITE_P(Slices, GprsSimulation, ::testing::Range(0, kSlices));

namespace {

using gprs_sim::TEvent;
using gprs_sim::TEventKind;
using gprs_sim::TSimulation;
using Kind = TEventKind;
using Outcome = TGprsRuleTransfer::Outcome;

constexpr int A = 0;
constexpr int B = 1;

// The commands the viewer sent to the module since the nth package sent.
std::vector<int> SentTo(const TSimulation& sim, int module, std::size_t since)
{
    std::vector<int> commands;
    const auto& sent = sim.Sent();
    for (std::size_t i = since; i < sent.size(); ++i)
        if (sent[i].first == module && sent[i].second != 18)
            commands.push_back(sent[i].second);
    return commands;
}

bool Contains(const std::vector<int>& commands, int command)
{
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}

// A script of events on one simulation: every check holds after each. The
// stores begin with the stored sets of the sizes chosen (indexes of the
// simulation's sizes: 1 is 40 bytes, one page; 5 is 400 bytes, two pages
// and a read of four pieces; 9 is 800 bytes, four pages).
class GprsSimulationCase : public ::testing::Test {
protected:
    GprsSimulationCase() : GprsSimulationCase(Sized(1, 1)) {}
    explicit GprsSimulationCase(gprs_sim::TSimOptions with) : choices(7), options(with), sim(choices, options) {}
    static gprs_sim::TSimOptions Sized(int a, int b, bool firstUnknown = false)
    {
        gprs_sim::TSimOptions made;
        made.FirstImeiUnknown = firstUnknown;
        made.SetSize[0] = a;
        made.SetSize[1] = b;
        return made;
    }
    void Do(Kind kind, int module = A, int variant = 0)
    {
        ASSERT_TRUE(sim.Do(TEvent {kind, module, variant})) << sim.Failure() << "\n" << sim.Log();
    }
    void Idle() { ASSERT_TRUE(sim.RunUntilIdle()) << sim.Failure() << "\n" << sim.Log(); }
    void Linked(int module) { ASSERT_TRUE(sim.Linked(module)) << sim.Failure() << "\n" << sim.Log(); }
    // The module's link dropped and its end taken in: its server's link is lost.
    void Lost(int module)
    {
        Do(Kind::DropLink, module);
        Do(Kind::LinkEndTakenIn, module);
        ASSERT_EQ(sim.Server(module)->LinkState, 3);
    }
    // What the connection queued goes out and the module answers what it
    // owes, until the viewer's request of that command has reached the
    // module, unanswered.
    void UntilRequest(int module, int command)
    {
        for (int i = 0; i < 80 && !HasFailure(); ++i) {
            gprs_sim::TModelModule& each = sim.Module(module);
            if (!each.Inbox.empty() && each.Inbox.front().Command == command)
                return;
            if (each.Link && each.Link->Queued())
                Do(Kind::Drain, module);
            else if (!each.Pieces.empty() && each.OkReceived)
                Do(Kind::NextPiece, module);
            else if (!each.Inbox.empty())
                Do(Kind::Answer, module);
            else
                break;
        }
        FAIL() << "the viewer sent no command " << command << "\n" << sim.Log();
    }
    std::size_t Mark() const { return sim.Sent().size(); }
    // The last outcome a transfer told.
    Outcome LastOutcome() const
    {
        return sim.Told().empty() ? static_cast<Outcome>(-1) : static_cast<Outcome>(sim.Told().back().Outcome);
    }

    gprs_sim::TSeededChoices choices;
    gprs_sim::TSimOptions options;
    TSimulation sim;
};

constexpr int kSetCfgMode = 11, kExitCfgMode = 17, kAddAlarm = 6, kPageEnd = 14, kSetRtc = 22, kGetAlarmCfg = 7,
              kSetFunction = 5, kInstrSearch = 3;

class GprsSimulationPages : public GprsSimulationCase {
protected:
    GprsSimulationPages() : GprsSimulationCase(Sized(9, 5)) {}

    // The module linked and a set of two rules sent from the editor, its
    // pages answered until the last waits in the connection's queue behind
    // the spacing.
    void SendUntilLastPageQueued(int module)
    {
        Linked(module);
        Do(Kind::EditorOpen, module);
        Do(Kind::EditorEdit, module, 2);
        Do(Kind::EditorSend);
        for (int i = 0; i < 40 && sim.Module(module).Link->NextQueued() != kPageEnd && !HasFailure(); ++i)
            Do(sim.Module(module).Link->Queued() ? Kind::Drain : Kind::Answer, module);
    }
};
constexpr const char* kAwaitingText = "Waiting for the QVGPRS to answer what was already sent...";

} // namespace

TEST(GprsSimulationSizes, AModuleThatAnswersEverythingTakesEveryStoredSetWhole)
{
    // Every size the simulation stores (its sizes' indexes), the page's
    // multiples among them: 264, 528, 792, 1,056, 1,320 and 1,584 bytes; each
    // told sent, and the module holding it whole.
    constexpr std::size_t sizes[] = {21, 40, 150, 264, 265, 400, 528, 529, 792, 800, 1056, 1320, 1584};
    for (int size = 0; size < static_cast<int>(std::size(sizes)); ++size) {
        SCOPED_TRACE("size " + std::to_string(sizes[size]));
        gprs_sim::TSeededChoices choices(7);
        gprs_sim::TSimOptions options;
        options.SetSize[0] = 1;
        options.SetSize[1] = size;
        TSimulation sim(choices, options);
        ASSERT_TRUE(sim.Linked(B)) << sim.Failure();
        EXPECT_EQ(sim.StoredRules(B).size(), sizes[size]);
        EXPECT_TRUE(sim.SendsWhole(B)) << sim.Failure() << "\n" << sim.Log();
        ASSERT_FALSE(sim.Told().empty());
        EXPECT_EQ(sim.Told().back().Outcome, static_cast<int>(Outcome::Sent));
        EXPECT_EQ(sim.Module(B).Rules.size(), sizes[size]);
    }
}

TEST_F(GprsSimulationPages, AnAlarmReportBetweenThePiecesOfAReadMixesNothingIn)
{
    // A read of B's four pieces; between them the module reports alarms of
    // its own, in one package and in two. The read tells the module's rules
    // and every alarm raised is one of the reports' (the simulation checks
    // both at every event).
    Linked(B);
    Do(Kind::EditorOpen, B);
    Do(Kind::EditorRead);
    UntilRequest(B, kGetAlarmCfg);
    Do(Kind::Answer, B); // the first piece
    Do(Kind::AlarmReport, B);
    Do(Kind::NextPiece, B);
    Do(Kind::AlarmReportPiece, B);
    Do(Kind::NextPiece, B);
    Do(Kind::AlarmReport, B);
    Idle();
    EXPECT_EQ(LastOutcome(), Outcome::Read);
    EXPECT_TRUE(sim.Module(B).RecordsUnraised.empty());
    EXPECT_EQ(sim.Reach().ReportsInsideReads, 3);
    EXPECT_FALSE(sim.Module(B).ConfigMode);
}

TEST_F(GprsSimulationPages, ALateAnswerIsTheLateRequestsOwn)
{
    // The last page's wait passes with the wait window open: the link waits
    // on, and the module's late refusal is the page's: not sent, the data
    // file keeping its set.
    Linked(A);
    Do(Kind::EditorOpen, A);
    Do(Kind::EditorEdit, A, 2); // a value changed: another set
    Do(Kind::EditorSend);
    UntilRequest(A, kPageEnd);
    Do(Kind::LongWait);
    ASSERT_TRUE(sim.WindowOpen());
    EXPECT_TRUE(sim.Module(A).LinkUp());
    Do(Kind::Refuse, A);
    Idle();
    EXPECT_EQ(LastOutcome(), Outcome::SendFailed);
    EXPECT_FALSE(sim.Module(A).ConfigMode);

    // A clock setting whose window was cancelled twice, its request still
    // on the wire: the search that follows waits behind it, and the
    // module's refusal of the clock is the clock's, not the search's entry.
    Do(Kind::EditorClose);
    Do(Kind::Clock, A);
    UntilRequest(A, kSetRtc);
    Do(Kind::CancelWait);
    EXPECT_EQ(sim.WindowText(), kAwaitingText);
    Do(Kind::CancelWait);
    EXPECT_FALSE(sim.WindowOpen());
    std::size_t mark = Mark();
    Do(Kind::Search, A);
    Do(Kind::Drain, A);
    EXPECT_EQ(SentTo(sim, A, mark), std::vector<int> {});
    Do(Kind::Refuse, A);
    Do(Kind::Drain, A);
    EXPECT_EQ(SentTo(sim, A, mark), std::vector<int> {kSetCfgMode});
    Idle();
    EXPECT_FALSE(sim.Module(A).ConfigMode);

    // Its wait passed as well: the module server cannot tell the late
    // answer from the next request's, so it drops the link, and the
    // module's next call starts clean.
    Do(Kind::Clock, A);
    UntilRequest(A, kSetRtc);
    Do(Kind::LongWait);
    ASSERT_TRUE(sim.WindowOpen());
    Do(Kind::CancelWait);
    Do(Kind::CancelWait);
    EXPECT_FALSE(sim.Module(A).LinkUp());
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 0);
    Do(Kind::LinkEndTakenIn);
    Do(Kind::Call, A);
    Idle();
    mark = Mark();
    Do(Kind::Search, A);
    Do(Kind::Drain, A);
    EXPECT_EQ(SentTo(sim, A, mark), std::vector<int> {kSetCfgMode});
    Idle();
    EXPECT_FALSE(sim.Module(A).ConfigMode);
}

TEST_F(GprsSimulationPages, ACancelOfAQueuedLastPageSendsItNever)
{
    // The last page waits behind the spacing as the page before it is
    // acknowledged... and is taken back by the Cancel.
    SendUntilLastPageQueued(A);
    ASSERT_EQ(sim.Module(A).Link->NextQueued(), kPageEnd);
    ASSERT_TRUE(sim.WindowOpen());
    const std::size_t mark = Mark();
    Do(Kind::CancelWait);
    Idle();
    EXPECT_FALSE(Contains(SentTo(sim, A, mark), kPageEnd));
    EXPECT_EQ(LastOutcome(), Outcome::Cancelled);
    EXPECT_FALSE(sim.WindowOpen());
    EXPECT_FALSE(sim.Module(A).ConfigMode);
}

TEST_F(GprsSimulationPages, ALastPageStillQueuedAsTheLinkIsCutIsNotToldAfterAClose)
{
    // The editor closed, its transfer kept; the last page waits behind the
    // spacing as the module cuts its link, and the file closes before the
    // link's end is taken in: the page never went out, and the module's
    // next call tells nothing.
    const char* told = "The QVGPRS did not confirm the alarm configurations sent. Read the alarms from the QVGPRS "
                       "to know which ones it holds.";
    SendUntilLastPageQueued(A);
    ASSERT_EQ(sim.Module(A).Link->NextQueued(), kPageEnd);
    Do(Kind::EditorClose);
    const std::size_t mark = Mark();
    Do(Kind::DropLink, A);
    Do(Kind::DataFileClosed);
    EXPECT_FALSE(Contains(SentTo(sim, A, mark), kPageEnd));
    const std::size_t boxes = sim.Boxes().size();
    Linked(A);
    Idle();
    EXPECT_EQ(std::count(sim.Boxes().begin() + static_cast<std::ptrdiff_t>(boxes), sim.Boxes().end(), told), 0);
}

TEST_F(GprsSimulationCase, ACancelOnceTheSetWentOutWaitsInTheWindowForTheModulesAnswer)
{
    // The set's one page on the wire, its wait passed or not: a Cancel keeps
    // the window, which says what it awaits and offers Cancel again. The
    // answer tells the outcome; a second Cancel tells it unconfirmed.
    struct Case {
        const char* name;
        bool waitPassed;
        bool secondCancel;
        Outcome told;
    };
    const Case cases[] = {
        {"answered", false, false, Outcome::Sent},
        {"answered after its wait", true, false, Outcome::Sent},
        {"cancelled again", false, true, Outcome::Unconfirmed},
    };
    Linked(A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Do(Kind::EditorOpen, A);
        Do(Kind::EditorEdit, A, 2);
        Do(Kind::EditorSend);
        UntilRequest(A, kAddAlarm);
        if (c.waitPassed)
            Do(Kind::LongWait);
        Do(Kind::CancelWait);
        ASSERT_TRUE(sim.WindowOpen());
        EXPECT_TRUE(sim.WindowOffersCancel());
        EXPECT_EQ(sim.WindowText(), kAwaitingText);
        if (c.secondCancel)
            Do(Kind::CancelWait);
        Idle();
        EXPECT_EQ(LastOutcome(), c.told);
        EXPECT_FALSE(sim.WindowOpen());
        EXPECT_FALSE(sim.Module(A).ConfigMode);
        Do(Kind::EditorClose);
    }
}

TEST_F(GprsSimulationCase, ACancelWithTheLinkGoneTellsASetOnTheWireUnconfirmed)
{
    Linked(A);
    Do(Kind::EditorOpen, A);
    Do(Kind::EditorEdit, A, 2);
    Do(Kind::EditorSend);
    UntilRequest(A, kAddAlarm);
    Do(Kind::DropLink, A); // the module took the page as its link ended
    Do(Kind::CancelWait);
    EXPECT_EQ(LastOutcome(), Outcome::Unconfirmed);
}

TEST_F(GprsSimulationCase, ASetCutShortByACloseIsToldAtTheModulesNextCall)
{
    const char* told = "The QVGPRS did not confirm the alarm configurations sent. Read the alarms from the QVGPRS "
                       "to know which ones it holds.";
    // The page's answer still to come, or never to come: the module took
    // the page and answered nothing, or took it as it cut its link, whose
    // end the close comes before.
    const Kind closes[] = {Kind::DataFileClosed, Kind::ModuleServerEnded};
    const Kind pageEnds[] = {Kind::Count, Kind::Ignore, Kind::DropLink};
    for (const Kind close : closes) {
        for (const Kind pageEnd : pageEnds) {
            SCOPED_TRACE(std::string(gprs_sim::EventName(close)) +
                         (pageEnd == Kind::Count ? "" : std::string(", the page: ") + gprs_sim::EventName(pageEnd)));
            Linked(A);
            Do(Kind::EditorOpen, A);
            Do(Kind::EditorEdit, A, 2);
            Do(Kind::EditorSend);
            UntilRequest(A, kAddAlarm);
            if (pageEnd != Kind::Count)
                Do(pageEnd, A);
            Do(Kind::EditorClose);
            // Nothing is told as the file or the program closes.
            const std::size_t boxes = sim.Boxes().size();
            Do(close);
            EXPECT_EQ(sim.Boxes().size(), boxes);
            EXPECT_TRUE(sim.Module(A).UnconfirmedToTell);
            // The module's next call tells it, once.
            Linked(A);
            EXPECT_EQ(std::count(sim.Boxes().begin() + static_cast<std::ptrdiff_t>(boxes), sim.Boxes().end(), told), 1);
            EXPECT_TRUE(sim.Module(A).RulesUnknown);
            Do(Kind::DropLink, A);
            Do(Kind::Call, A);
            Idle();
            EXPECT_EQ(std::count(sim.Boxes().begin() + static_cast<std::ptrdiff_t>(boxes), sim.Boxes().end(), told), 1);
            // A send brings the module and the data file together again.
            Do(Kind::EditorOpen, A);
            Do(Kind::EditorSend);
            Idle();
            EXPECT_EQ(LastOutcome(), Outcome::Sent);
            EXPECT_FALSE(sim.Module(A).RulesUnknown);
            Do(Kind::EditorClose);
        }
    }
}

TEST_F(GprsSimulationCase, AModuleLeftInConfigurationModeIsBroughtOutAtItsNextCall)
{
    // Disconnected by the operator during a read, the module's link drops in
    // configuration mode; its next call is brought out of it.
    Linked(A);
    Do(Kind::EditorOpen, A);
    Do(Kind::EditorRead);
    UntilRequest(A, kGetAlarmCfg);
    Do(Kind::EditorClose);
    Do(Kind::Disconnect, A);
    ASSERT_TRUE(sim.Module(A).ConfigMode);
    const std::size_t mark = Mark();
    Do(Kind::Connect, A);
    Do(Kind::Call, A);
    Idle();
    EXPECT_TRUE(Contains(SentTo(sim, A, mark), kExitCfgMode));
    EXPECT_FALSE(sim.Module(A).ConfigMode);
}

TEST_F(GprsSimulationCase, TheDialogShownAgainBeginsNoSecondOperation)
{
    Linked(A);
    Do(Kind::DialogOpen, A);
    Idle(); // in configuration mode
    const std::size_t boxes = sim.Boxes().size();
    Do(Kind::DialogHideShow);
    Do(Kind::DialogHideShow);
    Idle();
    EXPECT_EQ(sim.Boxes().size(), boxes);
    // A value refused is told; one taken is not.
    Do(Kind::DialogSend);
    UntilRequest(A, kSetFunction);
    Do(Kind::Refuse, A);
    EXPECT_EQ(sim.Boxes().back(), "Erro ao enviar valor de par\xE2metro!");
    Do(Kind::DialogSend, A, 2);
    Idle();
    EXPECT_EQ(sim.Module(A).Values.size(), 1u);
    const std::size_t mark = Mark();
    Do(Kind::DialogClose);
    Idle();
    EXPECT_EQ(SentTo(sim, A, mark), std::vector<int> {kExitCfgMode});
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 0);
    EXPECT_FALSE(sim.Module(A).ConfigMode);
}

TEST_F(GprsSimulationCase, EveryWaitWindowOffersCancelWhileItWaits)
{
    // The simulation checks it at every event; here every kind of step of
    // a search and a send, its wait passed or not.
    Linked(A);
    Do(Kind::Search, A);
    for (int i = 0; i < 30 && sim.WindowOpen() && !HasFailure(); ++i) {
        EXPECT_TRUE(sim.WindowOffersCancel()) << sim.WindowText();
        Do(i % 3 == 1 ? Kind::LongWait : Kind::Drain, A);
        if (!sim.Module(A).Inbox.empty())
            Do(Kind::Answer, A);
    }
    Idle();
    EXPECT_FALSE(sim.WindowOpen());
}

namespace {

// The module's own instrument list crosses the viewer's request for it on
// the wire: the viewer takes the list for the answer (the two are alike),
// and the module then answers the request as well, with its list again, not
// at all, or with a refusal that nobody can tell from the refusal of the
// viewer's next request.
class GprsSimulationCrossedList : public GprsSimulationCase, public ::testing::WithParamInterface<Kind> {};

constexpr int kInstrumentList = 21;

} // namespace

TEST_P(GprsSimulationCrossedList, TakesNoAnswerForAnotherRequestsAndLeavesTheModuleOutOfConfiguration)
{
    Linked(A);
    Do(Kind::Connect, A);
    UntilRequest(A, kInstrumentList);
    Do(Kind::OwnInstrumentList, A);
    ASSERT_EQ(sim.Reach().ListsCrossed, 1);
    Do(Kind::Drain, A);
    Do(GetParam(), A); // the module's answer to the request it still owed
    Idle();
    if (GetParam() == Kind::Refuse) {
        // Its link is given up, and its next call starts clean.
        EXPECT_FALSE(sim.Module(A).LinkUp());
        const std::size_t mark = Mark();
        Do(Kind::Call, A);
        Idle();
        EXPECT_TRUE(Contains(SentTo(sim, A, mark), kExitCfgMode));
    }
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 0);
    EXPECT_FALSE(sim.Module(A).ConfigMode);
}

INSTANTIATE_TEST_SUITE_P(WhatTheModuleOwed, GprsSimulationCrossedList,
                         ::testing::Values(Kind::Answer, Kind::Ignore, Kind::Refuse),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Answer   ? std::string("ItsListAgain")
                                    : info.param == Kind::Ignore ? std::string("Nothing")
                                                                 : std::string("ARefusal");
                         });

TEST_F(GprsSimulationCase, AnAlarmReportCrossingTheRequestForTheRecordsMovesNothing)
{
    // The user's connection asks for the recorded alarms as the module
    // begins a report of its own: the report's records come first, taken
    // in as records, and only the module's acknowledgement of the request
    // ends the connection.
    constexpr int kSetKeepAlive = 16;
    Linked(A);
    Do(Kind::Connect, A);
    UntilRequest(A, kSetKeepAlive);
    Do(Kind::Answer, A);
    ASSERT_TRUE(sim.Module(A).Link->Queued()); // the request for the records
    Do(Kind::AlarmReport, A);
    Idle();
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 0);
    EXPECT_TRUE(sim.Module(A).RecordsUnraised.empty());
    EXPECT_FALSE(sim.Module(A).ConfigMode);
}

TEST_F(GprsSimulationCase, AClockSettingCutWhileItsWokenModulesCallIsWelcomedIsTold)
{
    // The clock setting wakes its module; the module's call is welcomed,
    // the SetRTC waiting for the welcome's acknowledgement, when the module
    // calls again: the former link's end cuts the setting before its SetRTC
    // went out. It is told once, as a command not carried out.
    const std::string failed = "The GPRS converter cannot process the last command!";
    Linked(A);
    Lost(A);
    Do(Kind::Clock, A);
    ASSERT_TRUE(sim.Server(A)->ConnectionRequested());
    Do(Kind::Call, A);
    ASSERT_FALSE(sim.Module(A).Inbox.empty());
    ASSERT_EQ(sim.Server(A)->CurrentOperation(), GprsOperationClock);
    const std::size_t boxes = sim.Boxes().size();
    Do(Kind::Call, A);
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 0);
    EXPECT_EQ(std::count(sim.Boxes().begin() + static_cast<std::ptrdiff_t>(boxes), sim.Boxes().end(), failed), 1);
}
