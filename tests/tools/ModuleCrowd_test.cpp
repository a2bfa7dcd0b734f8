// The module crowds against the real module server, through real sockets:
// the module bench's and tools/gprs-sim's (--count). Their modules answer
// what the server sends them as a module does, so that each keeps its link
// for the whole run, and a link the server ends is counted.
#include "tests/comm/GprsServerFixture.h"
#include "tests/comm/GprsTestSupport.h"
#include "tools/bench/GprsModuleCrowd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

class ModuleCrowdTest : public gprs::GprsServerTest {
protected:
    static constexpr int kModules = 3;

    void SetUp() override
    {
        // A request left unanswered drops its link well within the run.
        GprsTimings().PackageTimeout = 1000ms;
        gprs::GprsServerTest::SetUp();
        for (int i = 0; i < kModules; ++i) {
            TServidorGprs* server = AddServer("Module " + std::to_string(i), "35693803564000" + std::to_string(i),
                                              "5551999900" + std::to_string(i));
            // Not heard of since the file opened: the server brings each
            // module out of configuration mode at its first link.
            server->MayBeInConfigMode = true;
            server->SetStatus(0);
            modules.push_back(server);
        }
        options.Port = static_cast<std::uint16_t>(manager->BoundPort());
        options.Count = kModules;
        options.ImeiPrefix = "35693803564";
        options.Period = 400ms;
        options.Duration = 3200ms;
        options.FirstSpacing = GprsTimings().FirstSpacing;
        options.Spacing = GprsTimings().Spacing;
        options.ConnectTimeout = 10000ms;
        options.OnAuthenticated = [this](int, double) { authenticated = true; };
    }

    // Runs the crowd on a thread of its own while the main thread serves
    // the module server; during is run once every module is authenticated.
    // The links the server saw end are counted at the end of the run, while
    // the crowd still holds its own.
    bench::TModuleCrowdResult RunCrowd(const std::function<void()>& during = {})
    {
        std::atomic<bool> runEnded {false}, done {false};
        std::promise<void> counted;
        options.OnKeepAlivesDone = [&] {
            runEnded = true;
            counted.get_future().wait();
        };
        bench::TModuleCrowdResult result;
        std::thread crowd([&] {
            result = bench::RunModuleCrowdFor(options);
            done = true;
        });
        if (during && test::WaitUntil([&] { return authenticated.load(); }))
            during();
        EXPECT_TRUE(test::WaitUntil([&] { return runEnded.load(); }, 30000));
        linksEndedInRun = disconnects.size();
        counted.set_value();
        EXPECT_TRUE(test::WaitUntil([&] { return done.load(); }));
        crowd.join();
        return result;
    }

    std::vector<TServidorGprs*> modules;
    bench::TModuleCrowdOptions options;
    std::atomic<bool> authenticated {false};
    std::size_t linksEndedInRun = 0;
};

TEST_F(ModuleCrowdTest, EveryModuleKeepsItsLinkAcrossTheServersRequests)
{
    // Besides each module's leave of configuration mode at its first link,
    // a clock setting and a search, each a flow of requests; the search's
    // question is answered Yes, which sends the stored rules.
    boxes.Answer(mrYes);
    const bench::TModuleCrowdResult result = RunCrowd([&] {
        manager->SyncClock(modules[0]);
        manager->FindInstruments(modules[2]);
    });

    EXPECT_EQ(result.Authenticated, kModules);
    EXPECT_GE(result.ExitCfgModes, kModules);
    EXPECT_GT(result.Requests, result.ExitCfgModes);
    EXPECT_EQ(result.Unexpected, 0);
    EXPECT_EQ(modules[0]->CurrentOperation(), 0);
    EXPECT_EQ(modules[2]->CurrentOperation(), 0);
    // The search's question alone.
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(result.Dropped, 0);
    EXPECT_EQ(result.LinkedWholeRun, kModules);
    // 3.2 s of one keep-alive every 0.4 s from offsets 0 to 0.27 s: 8 each.
    EXPECT_EQ(result.KeepAlivesDue, 8 * kModules);
    EXPECT_EQ(result.KeepAlivesSent, result.KeepAlivesDue);
    EXPECT_EQ(result.Missing(), 0);
    EXPECT_TRUE(result.EveryLinkKept());
    EXPECT_EQ(linksEndedInRun, 0u);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ModuleCrowdTest, ALinkTheServerEndsIsCountedAndFailsTheRun)
{
    const bench::TModuleCrowdResult result = RunCrowd([&] { manager->DropConnection(modules[1]); });

    EXPECT_EQ(result.Authenticated, kModules);
    EXPECT_EQ(result.Dropped, 1);
    EXPECT_EQ(result.LinkedWholeRun, kModules - 1);
    EXPECT_EQ(result.KeepAlivesDue, 8 * kModules);
    EXPECT_LT(result.KeepAlivesSent, result.KeepAlivesDue);
    EXPECT_FALSE(result.EveryLinkKept());
    EXPECT_EQ(linksEndedInRun, 1u);
}

TEST_F(ModuleCrowdTest, TheSimulatorsCrowdAnswersTheServerAndKeepsEveryLink)
{
    gprs::GprsSim crowd(manager->BoundPort(),
                        {QStringLiteral("--count"), QString::number(kModules), QStringLiteral("--imei"),
                         QString::fromStdString(options.ImeiPrefix), QStringLiteral("--keepalive"),
                         QStringLiteral("0.4"), QStringLiteral("--duration"), QStringLiteral("2")});
    ASSERT_TRUE(crowd.WaitFor("DONE", 30000));
    const auto figure = [&](const std::string& key) {
        const std::vector<std::string> lines = crowd.With(key + " ");
        return lines.empty() ? -1L : std::stol(lines.front());
    };
    // Each module's leave of configuration mode answered, none dropped.
    EXPECT_EQ(figure("REQUESTS"), kModules);
    EXPECT_EQ(figure("UNEXPECTED"), 0);
    EXPECT_EQ(figure("DROPPED"), 0);
    EXPECT_EQ(figure("MISSING"), 0);
    EXPECT_GE(figure("KEEPALIVES"), 3 * kModules);
    EXPECT_EQ(figure("REPLIES"), figure("KEEPALIVES"));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
