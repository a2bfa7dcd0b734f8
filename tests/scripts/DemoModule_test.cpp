// The demo's GPRS module (scripts/demo/gprs-module.sh, which scripts/try.sh
// runs) against the module server, with the silence drop and the module's
// own periods shortened: connected as the user connects it, it keeps its
// link past several silence drops, and after the user's Disconnect and
// Connect it calls in again within seconds.
#include "comm/GprsTimings.h"
#include "tests/comm/GprsServerFixture.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <unistd.h>

namespace {

using test::WaitUntil;

constexpr int kSilenceMs = 1500;

class DemoModuleTest : public gprs::GprsServerTest {
protected:
    void SetUp() override
    {
        // Before the module server listens, as its timings ask.
        m_timings = GprsTimings();
        GprsTimings().WaitStep = std::chrono::milliseconds(100);
        GprsTimings().SilenceDrop = std::chrono::milliseconds(kSilenceMs);
        gprs::GprsServerTest::SetUp();
    }
    void TearDown() override
    {
        // The script, its simulator and its sleeps are one process group.
        if (m_module.state() != QProcess::NotRunning) {
            ::kill(-static_cast<pid_t>(m_module.processId()), SIGKILL);
            m_module.waitForFinished(5000);
        }
        if (HasFailure()) {
            QFile log(LogPath());
            if (log.open(QIODevice::ReadOnly))
                ADD_FAILURE() << "the module's events:\n" << log.readAll().toStdString();
        }
        gprs::GprsServerTest::TearDown();
        GprsTimings() = m_timings;
    }
    void StartModule(const std::string& imei)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DEMO_MODULE_RECALL_MS"), QStringLiteral("300"));
        environment.insert(QStringLiteral("DEMO_MODULE_QUIET_MS"), QStringLiteral("400"));
        m_module.setProcessEnvironment(environment);
        m_module.setChildProcessModifier([] { ::setsid(); });
        m_module.setProcessChannelMode(QProcess::ForwardedChannels);
        m_module.start(QString::fromLocal8Bit(qgetenv("TAVROL_SOURCE_DIR")) +
                           QStringLiteral("/scripts/demo/gprs-module.sh"),
                       {QString::number(manager->BoundPort()), QString::fromStdString(imei),
                        LogPath()});
        ASSERT_TRUE(m_module.waitForStarted(5000));
    }

private:
    QString LogPath() const { return m_folder.Path() + QStringLiteral("/gprs-sim.log"); }

    TGprsTimings m_timings;
    test::TempDir m_folder;
    QProcess m_module;
};

} // namespace

TEST_F(DemoModuleTest, TheModuleKeepsItsLinkAndCallsAgainAfterADisconnectAndAConnect)
{
    TServidorGprs* server = AddServer("Demo GPRS module", "356000000000001", "5599");
    ASSERT_TRUE(server->Connect());
    ASSERT_NO_FATAL_FAILURE(StartModule(server->Imei));
    ASSERT_TRUE(WaitUntil([&] { return connects.size() == 1 && server->CurrentOperation == 0; }, 15000));
    const std::int32_t connection = server->ConnectionId;

    // Kept: no drop in several times the silence that drops a link. (Other
    // connections end too: the script's probes of the port.)
    const auto ended = [this](std::int32_t id) { return std::count(disconnects.begin(), disconnects.end(), id) > 0; };
    gprs::Pump(2 * kSilenceMs);
    EXPECT_FALSE(ended(connection));
    EXPECT_EQ(server->ConnectionId, connection);
    EXPECT_TRUE(server->IsConnected());

    // The user's Disconnect ends the link; the module's calls meanwhile are
    // refused. Connect again: one of its next calls is welcomed.
    server->Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return ended(connection); }, 5000));
    gprs::Pump(500);
    ASSERT_TRUE(server->Connect());
    ASSERT_TRUE(WaitUntil([&] { return connects.size() == 2 && server->CurrentOperation == 0; }, 5000));
    const std::int32_t again = server->ConnectionId;
    gprs::Pump(2 * kSilenceMs);
    EXPECT_FALSE(ended(again));
    EXPECT_EQ(server->ConnectionId, again);
    EXPECT_TRUE(server->IsConnected());
}
