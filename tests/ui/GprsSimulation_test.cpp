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
// spreads them over its jobs; the last slice takes what does not divide.
constexpr int kSlices = 4;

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

