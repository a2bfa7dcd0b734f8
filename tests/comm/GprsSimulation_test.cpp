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
#include <cstdlib>
#include <vector>
#include <string>

namespace {

// TAVROL_GPRS_SIM_SEEDS sequences (default 1,000) from TAVROL_GPRS_SIM_FIRST
// (default 1), each of TAVROL_GPRS_SIM_EVENTS events (default 300); the first
// TAVROL_GPRS_SIM_FAILURES failures (default 3) of each slice are shown.
std::uint64_t Setting(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// The sequences run in slices, each a test of its own, so that a test run
// spreads them over its jobs; the last slice takes what does not divide.
constexpr int kSlices = 4;

class GprsSimulation : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(GprsSimulation, SeededSequencesKeepEveryRuleOfTheOperations)
{
    QLoggingCategory::setFilterRules(QStringLiteral("tavrol.gprs.*=false"));
    const std::uint64_t seeds = Setting("TAVROL_GPRS_SIM_SEEDS", 1000);
    const auto slice = static_cast<std::uint64_t>(GetParam());
    const std::uint64_t per = seeds / kSlices;
    const std::uint64_t first = Setting("TAVROL_GPRS_SIM_FIRST", 1) + slice * per;
    const std::uint64_t count = slice + 1 == kSlices ? seeds - slice * per : per;
    const int events = static_cast<int>(Setting("TAVROL_GPRS_SIM_EVENTS", 300));
    const std::uint64_t shown = Setting("TAVROL_GPRS_SIM_FAILURES", 3);
    std::uint64_t failures = 0;
    for (std::uint64_t seed = first; seed < first + count && failures < shown; ++seed) {
        const std::string failure = gprs_sim::RunSeed(seed, events);
        if (!failure.empty()) {
            ++failures;
            ADD_FAILURE() << failure;
        }
    }
    QLoggingCategory::setFilterRules(QString());
}

INSTANTIATE_TEST_SUITE_P(Slices, GprsSimulation, ::testing::Range(0, kSlices));

namespace {

using gprs_sim::TEvent;
using gprs_sim::TEventKind;
using gprs_sim::TSimulation;
using Kind = TEventKind;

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

// A script of events on one simulation: every check holds after each.
class GprsSimulationCase : public ::testing::Test {
protected:
    GprsSimulationCase() : choices(7), sim(choices, options) {}
    explicit GprsSimulationCase(gprs_sim::TSimOptions with) : choices(7), options(with), sim(choices, options) {}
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
    std::size_t Mark() const { return sim.Sent().size(); }
    // The last outcome a transfer told.
    int LastOutcome() const { return sim.Told().empty() ? -1 : sim.Told().back().Outcome; }

    gprs_sim::TSeededChoices choices;
    gprs_sim::TSimOptions options;
    TSimulation sim;
};

class GprsSimulationFirstCase : public GprsSimulationCase {
protected:
    GprsSimulationFirstCase() : GprsSimulationCase(gprs_sim::TSimOptions {true}) {}
};

constexpr int kSetCfgMode = 11, kExitCfgMode = 17, kGetSetup = 4, kSetKeepAlive = 16, kGetAlarmInfo = 23,
              kSetRtc = 22, kInstrSearch = 3;

} // namespace

TEST_F(GprsSimulationCase, ALateAnswerOfAnEndedOperationIsNotTheNextOnes)
{
    // A rule read's entry is cancelled while the module holds its answer;
    // another read begins before the answer comes: it reads the module's set.
    Linked(A);
    Do(Kind::RuleRead);
    ASSERT_TRUE(sim.WindowOpen());
    Do(Kind::CancelWait);
    Do(Kind::RuleRead);
    Idle();
    ASSERT_FALSE(sim.Told().empty());
    EXPECT_TRUE(sim.Told().back().Reading);
    EXPECT_EQ(LastOutcome(), static_cast<int>(TGprsRuleTransfer::Outcome::Read));
    EXPECT_FALSE(sim.Module(A).ConfigMode);

    // A re-read's entry goes unanswered until the package wait ends it; a
    // search then asks its question and leaves configuration mode.
    Do(Kind::Connect);
    Do(Kind::LongWait);
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 0);
    const std::size_t boxes = sim.Boxes().size();
    Do(Kind::Search);
    Idle();
    ASSERT_GT(sim.Boxes().size(), boxes);
    EXPECT_NE(std::find(sim.Boxes().begin() + static_cast<std::ptrdiff_t>(boxes), sim.Boxes().end(),
                        "Do you want to send the alarms of the Viewer to QVGPRS?"),
              sim.Boxes().end());
    EXPECT_FALSE(sim.Module(A).ConfigMode);
}

TEST_F(GprsSimulationCase, LateAnswersRunNoStepOfAnEndedOperation)
{
    // A search cancelled while the module holds its answer to InstrSearch.
    Linked(A);
    Do(Kind::Search);
    Do(Kind::Answer); // configuration mode
    Do(Kind::Drain);
    ASSERT_EQ(SentTo(sim, A, 0).back(), kInstrSearch);
    Do(Kind::CancelWait);
    std::size_t mark = Mark();
    Idle();
    EXPECT_FALSE(Contains(SentTo(sim, A, mark), kGetSetup));
    EXPECT_FALSE(sim.Module(A).ConfigMode);

    // A re-read ended by the package wait while the module holds its
    // instrument list.
    Do(Kind::Connect);
    Do(Kind::Answer); // configuration mode
    Do(Kind::LongWait);
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 0);
    mark = Mark();
    Idle();
    EXPECT_FALSE(Contains(SentTo(sim, A, mark), kSetKeepAlive));
    EXPECT_FALSE(Contains(SentTo(sim, A, mark), kGetAlarmInfo));
    EXPECT_FALSE(sim.Module(A).ConfigMode);
}

TEST_F(GprsSimulationCase, AStepOfOneModuleLeavesTheWindowOfAnotherBeingWoken)
{
    Linked(A);
    Linked(B);
    Lost(B);
    Do(Kind::Clock, B);
    ASSERT_EQ(sim.Manager().AwaitedServer(), sim.Server(B));
    // A clock setting on A, then a function value on A.
    Do(Kind::Clock, A);
    Idle();
    EXPECT_EQ(sim.Manager().AwaitedServer(), sim.Server(B));
    EXPECT_TRUE(sim.WindowOpen());
    Do(Kind::DialogOpen, A);
    Idle();
    Do(Kind::DialogSend, A);
    Idle();
    Do(Kind::DialogClose, A);
    Idle();
    EXPECT_EQ(sim.Manager().AwaitedServer(), sim.Server(B));
    EXPECT_EQ(sim.Server(B)->CurrentOperation(), 6);
    // B's wait still ends by its Cancel, and its module's call sets the clock.
    Do(Kind::CancelWait);
    EXPECT_EQ(sim.Server(B)->CurrentOperation(), 0);
}

TEST_F(GprsSimulationCase, AnEndedWakeUpLocksNoModuleOut)
{
    // Cancelled.
    Linked(A);
    Lost(A);
    Do(Kind::Clock);
    Do(Kind::CancelWait);
    sim.Module(A).Woken = false; // it calls of its own: CONEX=0
    Do(Kind::Call);
    EXPECT_TRUE(sim.Module(A).Link->Authenticated());
    Idle();

    // Another module awaited instead.
    Linked(B);
    Lost(A);
    Lost(B);
    Do(Kind::Clock, A);
    Do(Kind::Clock, B);
    EXPECT_EQ(sim.Manager().AwaitedServer(), sim.Server(B));
    sim.Module(A).Woken = false;
    Do(Kind::Call, A);
    EXPECT_TRUE(sim.Module(A).Link->Authenticated());
}

TEST_F(GprsSimulationCase, TheFunctionDialogKeepsConfigurationModeWhateverBecomesOfAValue)
{
    Linked(A);
    Do(Kind::DialogOpen);
    Do(Kind::Answer); // configuration mode
    // Refused.
    Do(Kind::DialogSend);
    std::size_t mark = Mark();
    Do(Kind::Refuse);
    Idle();
    EXPECT_FALSE(Contains(SentTo(sim, A, mark), kExitCfgMode));
    EXPECT_TRUE(sim.Module(A).ConfigMode);
    // Its wait cancelled.
    Do(Kind::DialogSend, A, 1);
    mark = Mark();
    ASSERT_TRUE(sim.WindowOpen());
    Do(Kind::CancelWait);
    Idle();
    EXPECT_FALSE(Contains(SentTo(sim, A, mark), kExitCfgMode));
    EXPECT_TRUE(sim.Module(A).ConfigMode);
    // Answered: the window closes and nobody is awaited.
    Do(Kind::DialogSend, A, 2);
    Idle();
    EXPECT_FALSE(sim.WindowOpen());
    EXPECT_EQ(sim.Manager().AwaitedServer(), nullptr);
    mark = Mark();
    Do(Kind::DialogClose);
    Idle();
    EXPECT_EQ(SentTo(sim, A, mark), std::vector<int> {kExitCfgMode});
    EXPECT_FALSE(sim.Module(A).ConfigMode);
}

TEST_F(GprsSimulationFirstCase, TheFirstCallOfAModuleNeverSeenEndsByItselfOnceItsWindowHasClosed)
{
    Do(Kind::Connect);
    ASSERT_TRUE(sim.WindowOpen());
    Do(Kind::Call);
    // Up to the current alarms' end, which closes the window.
    for (int i = 0; i < 40 && sim.WindowOpen(); ++i) {
        if (sim.Module(A).Link->Queued())
            Do(Kind::Drain);
        else if (!sim.Module(A).Pieces.empty())
            Do(Kind::NextPiece);
        else
            Do(Kind::Answer);
    }
    ASSERT_FALSE(sim.WindowOpen());
    EXPECT_EQ(sim.Manager().AwaitedServer(), nullptr);
    // The module's acknowledgement of its alarms never comes.
    Do(Kind::GiveUpExchange);
    Do(Kind::LongWait);
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 0);
    Idle();
    EXPECT_FALSE(sim.Module(A).ConfigMode);
    EXPECT_FALSE(sim.Server(A)->Imei.empty());
}

TEST_F(GprsSimulationCase, AskingToCloseWithCtrlHeldIsAnOperationThatEndsByItself)
{
    Linked(A);
    Do(Kind::AskingToClose, A, 1);
    EXPECT_NE(sim.Server(A)->CurrentOperation(), 0);
    // The module leaves the welcome unanswered.
    Do(Kind::Ignore);
    Do(Kind::LongWait);
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 0);
    EXPECT_FALSE(sim.Server(A)->PendingAction());
    Idle();
    // The next clock setting's answer ends it, no stale step.
    const std::size_t mark = Mark();
    Do(Kind::Clock);
    Idle();
    EXPECT_EQ(SentTo(sim, A, mark), std::vector<int> {kSetRtc});
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 0);
}

TEST_F(GprsSimulationCase, ConnectWhileAClockStepWaitsForItsModuleKeepsTheStep)
{
    Linked(A);
    Lost(A);
    Do(Kind::Clock);
    ASSERT_EQ(sim.Server(A)->CurrentOperation(), 6);
    Do(Kind::Connect);
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 6);
    const std::size_t mark = Mark();
    Do(Kind::Call);
    Idle();
    EXPECT_TRUE(Contains(SentTo(sim, A, mark), kSetRtc));
    EXPECT_EQ(sim.Server(A)->CurrentOperation(), 0);
    EXPECT_FALSE(sim.WindowOpen());
}

TEST_F(GprsSimulationCase, ClosingTheDataFileDuringASendBringsTheModuleOutOfConfigurationMode)
{
    Linked(A);
    Do(Kind::RuleSend);
    Do(Kind::Answer); // configuration mode
    Do(Kind::Drain);  // the page
    const std::size_t mark = Mark();
    ASSERT_TRUE(sim.Module(A).ConfigMode);
    Do(Kind::DataFileClosed);
    EXPECT_TRUE(Contains(SentTo(sim, A, mark), kExitCfgMode));
}

TEST_F(GprsSimulationCase, ACancelAfterTheLastPageWentOutWaitsForItsAnswer)
{
    Linked(A);
    Do(Kind::RuleSend, A, 1); // a rule more: another set than the stored one
    Do(Kind::Answer);         // configuration mode
    ASSERT_TRUE(sim.WindowOpen());
    Do(Kind::CancelWait);
    Idle();
    // The module took the set: the data file holds it, and the operator is
    // told it was sent.
    EXPECT_EQ(sim.Module(A).Rules, sim.StoredRules(A));
    EXPECT_EQ(LastOutcome(), static_cast<int>(TGprsRuleTransfer::Outcome::Sent));
}

TEST_F(GprsSimulationFirstCase, AServerAwaitedWithoutAnImeiTakesNoOtherServersModule)
{
    // B is disconnected; A, which has never heard from its module, waits for
    // it. B's module calls as a woken one: it is B's, not A's.
    Do(Kind::Disconnect, B);
    Do(Kind::Connect, A);
    ASSERT_EQ(sim.Manager().AwaitedServer(), sim.Server(A));
    sim.Module(B).Woken = true;
    Do(Kind::Call, B);
    EXPECT_FALSE(sim.Module(B).Link->Authenticated());
    EXPECT_TRUE(sim.Server(A)->Imei.empty());
    // A's own module is taken.
    Do(Kind::Call, A);
    EXPECT_TRUE(sim.Module(A).Link->Authenticated());
    EXPECT_EQ(sim.Server(A)->Imei, sim.Module(A).Imei);
}
