// The demo's GPRS module (scripts/demo/gprs-module.sh, which scripts/try.sh
// runs) against the module server, with the silence drop and the module's
// own periods shortened, and a simulator slow to start (an interpreter that
// takes 1.5 s, as a version manager's shim does, against a recall period of
// 300 ms): connected as the user connects it, it keeps its link past several
// silence drops, and after the user's Disconnect and Connect it calls in
// again within seconds; it makes no call while one is open, starts another
// simulator when its own ends, and ends its simulator when it is ended.
#include "comm/GprsTimings.h"
#include "tests/comm/GprsServerFixture.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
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
        // The slow interpreter: each simulator's process id (kept by exec)
        // goes to a file, one a line.
        QFile shim(ShimPath());
        ASSERT_TRUE(shim.open(QIODevice::WriteOnly));
        shim.write(QStringLiteral("#!/bin/sh\necho $$ >>'%1'\nsleep 1.5\nexec '%2' \"$@\"\n")
                       .arg(SimulatorsPath(), test::SimPython())
                       .toLocal8Bit());
        shim.close();
        ASSERT_TRUE(shim.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    void TearDown() override
    {
        // The script, its simulator and its sleeps are one process group;
        // whatever the script left behind goes too.
        if (m_group > 0)
            ::kill(-m_group, SIGKILL);
        m_module.waitForFinished(5000);
        // Never a call while one was open: the simulator would have said so.
        EXPECT_EQ(Log().find("REPLACING"), std::string::npos);
        if (HasFailure())
            ADD_FAILURE() << "the module's events:\n" << Log();
        gprs::GprsServerTest::TearDown();
        GprsTimings() = m_timings;
    }
    void StartModule(const std::string& imei, bool sigpipeIgnored = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DEMO_MODULE_RECALL_MS"), QStringLiteral("300"));
        environment.insert(QStringLiteral("DEMO_MODULE_QUIET_MS"), QStringLiteral("400"));
        environment.insert(QStringLiteral("TAVROL_PYTHON"), ShimPath());
        m_module.setProcessEnvironment(environment);
        m_module.setChildProcessModifier([sigpipeIgnored] {
            ::signal(SIGPIPE, sigpipeIgnored ? SIG_IGN : SIG_DFL);
            // A process group of its own, to be killed whole, in this
            // session: a new session is a scheduling group of its own, whose
            // processes a busy machine left waiting for seconds.
            ::setpgid(0, 0);
        });
        m_module.setProcessChannelMode(QProcess::ForwardedChannels);
        m_module.start(QString::fromLocal8Bit(qgetenv("TAVROL_SOURCE_DIR")) +
                           QStringLiteral("/scripts/demo/gprs-module.sh"),
                       {QString::number(manager->BoundPort()), QString::fromStdString(imei), LogPath()});
        ASSERT_TRUE(m_module.waitForStarted(5000));
        m_group = static_cast<pid_t>(m_module.processId());
    }
    // Connected as the user connects it, with the module started after.
    TServidorGprs* ConnectedModule(bool sigpipeIgnored = false)
    {
        TServidorGprs* server = AddServer("Demo GPRS module", "356000000000001", "5599");
        EXPECT_TRUE(server->Connect());
        StartModule(server->Imei, sigpipeIgnored);
        EXPECT_TRUE(WaitUntil([&] { return connects.size() == 1 && server->CurrentOperation() == 0; }, 15000));
        return server;
    }
    bool Ended(std::int32_t connection) const
    {
        return std::count(disconnects.begin(), disconnects.end(), connection) > 0;
    }
    // Kept: no drop in several times the silence that drops a link. (Other
    // connections end too: the script's probes of the port.)
    void ExpectKept(TServidorGprs* server)
    {
        const std::int32_t connection = server->ConnectionId;
        gprs::Pump(2 * kSilenceMs);
        EXPECT_FALSE(Ended(connection));
        EXPECT_EQ(server->ConnectionId, connection);
        EXPECT_TRUE(server->IsConnected());
    }
    std::string Log() const
    {
        QFile log(LogPath());
        return log.open(QIODevice::ReadOnly) ? log.readAll().toStdString() : std::string();
    }
    // The process ids of the simulators started so far.
    std::vector<pid_t> Simulators() const
    {
        std::vector<pid_t> pids;
        QFile file(SimulatorsPath());
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    pids.push_back(static_cast<pid_t>(line.toInt()));
        return pids;
    }
    // Nothing of the script's is left, its simulators included.
    bool GroupGone() const { return ::kill(-m_group, 0) == -1 && errno == ESRCH; }

    // The module's simulator ends (here it is killed): the module notices,
    // by the write that fails too when SIGPIPE came ignored, and starts
    // another, which calls in.
    void ExpectAnotherSimulatorCallsIn(TServidorGprs* server)
    {
        ASSERT_EQ(Simulators().size(), 1u);
        ASSERT_EQ(::kill(Simulators()[0], SIGKILL), 0);
        ASSERT_TRUE(WaitUntil([&] { return connects.size() == 2 && server->IsConnected(); }, 15000));
        EXPECT_EQ(Simulators().size(), 2u);
        EXPECT_EQ(m_module.state(), QProcess::Running);
    }

    QProcess m_module;

private:
    QString LogPath() const { return m_folder.Path() + QStringLiteral("/gprs-sim.log"); }
    QString ShimPath() const { return m_folder.Path() + QStringLiteral("/slow-python"); }
    QString SimulatorsPath() const { return m_folder.Path() + QStringLiteral("/simulators"); }

    TGprsTimings m_timings;
    test::TempDir m_folder;
    pid_t m_group = 0;
};

} // namespace

TEST_F(DemoModuleTest, TheModuleKeepsItsLinkAndCallsAgainAfterADisconnectAndAConnect)
{
    TServidorGprs* server = ConnectedModule();
    ASSERT_FALSE(HasFailure());
    const std::int32_t connection = server->ConnectionId;
    ExpectKept(server);

    // The user's Disconnect ends the link; the module's calls meanwhile are
    // refused. Connect again: one of its next calls is welcomed.
    server->Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return Ended(connection); }, 5000));
    gprs::Pump(500);
    ASSERT_TRUE(server->Connect());
    ASSERT_TRUE(WaitUntil([&] { return connects.size() == 2 && server->CurrentOperation() == 0; }, 5000));
    ExpectKept(server);
}

TEST_F(DemoModuleTest, AModuleWhoseSimulatorEndsStartsAnotherThatCallsIn)
{
    TServidorGprs* server = ConnectedModule();
    ASSERT_FALSE(HasFailure());
    ExpectAnotherSimulatorCallsIn(server);
}

TEST_F(DemoModuleTest, AModuleStartedWithSigpipeIgnoredStartsAnotherSimulatorWhenItsOwnEnds)
{
    TServidorGprs* server = ConnectedModule(true);
    ASSERT_FALSE(HasFailure());
    ExpectAnotherSimulatorCallsIn(server);
}

TEST_F(DemoModuleTest, TheModuleEndedByItsProcessIdEndsItsSimulator)
{
    TServidorGprs* server = ConnectedModule();
    ASSERT_FALSE(HasFailure());
    const std::int32_t connection = server->ConnectionId;
    ASSERT_EQ(::kill(static_cast<pid_t>(m_module.processId()), SIGTERM), 0);
    EXPECT_TRUE(WaitUntil([&] { return m_module.state() == QProcess::NotRunning && GroupGone(); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return Ended(connection); }, 5000));
}
