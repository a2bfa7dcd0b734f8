// The module server against its simulation (tools/gprs-simulation): seeded
// sequences of every kind of operation and every way of ending one, checked
// after every event; and the cases those sequences and reviews found, each
// as the events that showed it.
#include "tools/gprs-simulation/GprsSimulation.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// TAVROL_GPRS_SIM_SEEDS sequences (default 2,000) from TAVROL_GPRS_SIM_FIRST
// (default 1), each of TAVROL_GPRS_SIM_EVENTS events (default 300); the first
// TAVROL_GPRS_SIM_FAILURES failures (default 3) are shown.
std::uint64_t Setting(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

} // namespace

TEST(GprsSimulation, SeededSequencesKeepEveryRuleOfTheOperations)
{
    QLoggingCategory::setFilterRules(QStringLiteral("tavrol.gprs.*=false"));
    const std::uint64_t first = Setting("TAVROL_GPRS_SIM_FIRST", 1);
    const std::uint64_t seeds = Setting("TAVROL_GPRS_SIM_SEEDS", 2000);
    const int events = static_cast<int>(Setting("TAVROL_GPRS_SIM_EVENTS", 300));
    const std::uint64_t shown = Setting("TAVROL_GPRS_SIM_FAILURES", 3);
    std::uint64_t failures = 0;
    for (std::uint64_t seed = first; seed < first + seeds && failures < shown; ++seed) {
        const std::string failure = gprs_sim::RunSeed(seed, events);
        if (!failure.empty()) {
            ++failures;
            ADD_FAILURE() << failure;
        }
    }
    QLoggingCategory::setFilterRules(QString());
}
