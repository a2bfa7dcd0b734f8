// The GPRS module server under more connections than it takes: the cap of
// the machine-wide setting, the descriptors it keeps for the program's own
// files under a limit of 256 open files (as `ulimit -n 256` leaves it), a
// listening socket that could not accept for want of descriptors, and the
// modules that are answered through all of it.
#include "platform/DescriptorLimit.h"
#include "platform/Registry.h"
#include "tests/comm/GprsServerFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <time.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;
using gprs::GprsIdleCrowd;
using gprs::GprsServerTest;
using gprs::GprsSim;
using gprs::Hex;
using test::WaitUntil;

namespace {

// The run under a low limit: the test below starts this program again with
// it, and the test of that run finds this variable set.
constexpr const char* kLowLimitRun = "TAVROL_LOW_DESCRIPTOR_LIMIT_RUN";
constexpr int kLowLimit = 256;

// A machine-wide setting of the program for the life of the object.
class MachineSetting {
public:
    MachineSetting(const char* name, const QString& value)
        : m_key(RegistryGroupPath(std::string(kViewerKey) + "\\" + name))
    {
        OpenRegistry(RegistryRoot::LocalMachine)->setValue(m_key, value);
    }
    ~MachineSetting() { OpenRegistry(RegistryRoot::LocalMachine)->remove(m_key); }

private:
    QString m_key;
};

int DescriptorsInUse()
{
    // Less the one the listing itself reads through.
    const QStringList open =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    return static_cast<int>(open.size()) - 1;
}

// The processor time this (the main) thread has taken so far.
std::chrono::nanoseconds MainThreadCpu()
{
    timespec used {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

// The module sends a KeepAlive and gets its "OK".
bool Answered(GprsSim& module)
{
    const auto okCount = [&] {
        int n = 0;
        for (const gprs::WirePackage& p : module.FromViewer())
            n += p.Command == 18 && p.Payload == Hex("OK");
        return n;
    };
    const int before = okCount();
    module.Command("keepalive");
    return WaitUntil([&] { return okCount() > before; }, 10000);
}

} // namespace

TEST_F(GprsServerTest, TheConnectionCapIsAMachineWideSettingWithADefault)
{
    EXPECT_EQ(manager->MaxConnections(), 1000);
    const struct {
        const char* text;
        int cap;
    } cases[] = {{"3", 3}, {"250000", 250000}, {"0", 1000}, {"-2", 1000}, {"12x", 1000}, {"", 1000}, {"many", 1000}};
    for (const auto& c : cases) {
        MachineSetting setting("GprsMaxConnections", QString::fromLatin1(c.text));
        ASSERT_TRUE(manager->Listen(0, QHostAddress::LocalHost));
        EXPECT_EQ(manager->MaxConnections(), c.cap) << c.text;
    }
}

TEST_F(GprsServerTest, ConnectionsBeyondTheCapAreClosedBeforeTheyGetAThread)
{
    MachineSetting cap("GprsMaxConnections", QStringLiteral("3"));
    ASSERT_TRUE(manager->Listen(0, QHostAddress::LocalHost));
    std::vector<std::string> status;
    manager->OnStatus = [&](QObject*, const std::string& text) { status.push_back(text); };
    TServidorGprs* a = AddServer("Loja A", "111", "1");
    TServidorGprs* b = AddServer("Loja B", "222", "2");
    auto moduleA = Connected(a);

    GprsIdleCrowd crowd(manager->BoundPort(), 6);
    ASSERT_EQ(crowd.Batch(), "6 0");
    // Two of them take the places left; the other four are closed at once.
    EXPECT_TRUE(WaitUntil([&] { return crowd.Open() == 2; })) << crowd.Open();
    EXPECT_EQ(manager->LiveConnections(), 3);
    EXPECT_EQ(manager->ConnectionCount(), 3);
    EXPECT_EQ(std::count(status.begin(), status.end(), " 127.0.0.1 refused: too many connections"), 4);
    EXPECT_TRUE(Answered(*moduleA));

    // Once the crowd has gone the next module is welcomed.
    crowd.Command("closeall");
    ASSERT_TRUE(WaitUntil([&] { return manager->LiveConnections() == 1; }));
    auto moduleB = Connected(b);
    EXPECT_EQ(b->ConnectionId, 4);
    EXPECT_TRUE(Answered(*moduleB));
    EXPECT_TRUE(Answered(*moduleA));
}

// Runs the test below in a child under a soft limit of 256 open files: a
// failure there (the program ended by running out of descriptors) must not
// end this run.
TEST(GprsConnectionLimits, UnderALimitOf256OpenFilesModulesAreAnsweredPastIt)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kLowLimitRun), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The hard limit stays: the simulators, children of the child, raise
    // their own soft limit for their crowd.
    child.setChildProcessModifier([] {
        rlimit limit {};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = kLowLimit;
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=GprsServerTest.UnderALowDescriptorLimit*")});
    ASSERT_TRUE(child.waitForFinished(180000));
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

TEST_F(GprsServerTest, UnderALowDescriptorLimitIdleConnectionsAreClosedAndModulesAnswered)
{
    if (!qEnvironmentVariableIsSet(kLowLimitRun))
        GTEST_SKIP() << "run by GprsConnectionLimits.UnderALimitOf256OpenFilesModulesAreAnsweredPastIt";
    ASSERT_EQ(DescriptorLimit(), kLowLimit);
    GprsTimings().AcceptRetry = 50ms;
    // Counted for every connection: the reserve is then kept exactly.
    GprsTimings().DescriptorRecount = 0ms;
    TServidorGprs* a = AddServer("Loja A", "111", "1");
    TServidorGprs* b = AddServer("Loja B", "222", "2");
    auto moduleA = Connected(a);

    // Far more idle connections than there are descriptors: those that get a
    // thread leave the reserve free, the others are closed as they come.
    GprsIdleCrowd crowd(manager->BoundPort(), 400);
    ASSERT_EQ(crowd.Batch(), "400 0");
    int open = -1;
    EXPECT_TRUE(WaitUntil([&] {
        open = crowd.Open();
        return open >= 0 && open < 400 && open == manager->LiveConnections() - 1;
    })) << open << " " << manager->LiveConnections();
    EXPECT_GT(open, 10);
    // The reserve for the program's own files is left.
    EXPECT_LE(DescriptorsInUse(), kLowLimit - 64);
    EXPECT_TRUE(Answered(*moduleA));

    // Every descriptor taken: the listening socket cannot accept. It tries
    // again after a pause, not in a busy loop, and accepts once descriptors
    // are free again.
    auto* listener = manager->findChild<TGprsListenSocket*>();
    ASSERT_NE(listener, nullptr);
    // The undefined-behaviour sanitizer checks an object's type, the first
    // time it meets one, through a pipe, which a process without a free
    // descriptor cannot open: the socket's notifier is met once beforehand.
    auto* notifier = listener->findChild<QSocketNotifier*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(notifier, nullptr);
    EXPECT_TRUE(notifier->isEnabled());
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    crowd.Command("open 3");
    EXPECT_EQ(crowd.Batch(2), "3 0");
    const std::chrono::nanoseconds before = MainThreadCpu();
    gprs::Pump(1000);
    const std::chrono::nanoseconds busy = MainThreadCpu() - before;
    for (int fd : taken)
        ::close(fd);
    EXPECT_GE(listener->AcceptFailures(), 1);
    EXPECT_LE(listener->AcceptFailures(), 40);
    // A busy loop would take most of the second.
    EXPECT_LT(busy, 200ms) << std::chrono::duration_cast<std::chrono::milliseconds>(busy).count() << " ms";
    EXPECT_TRUE(WaitUntil([&] { return crowd.Open() == manager->LiveConnections() - 1; }));
    crowd.Command("closeall");
    ASSERT_TRUE(WaitUntil([&] { return manager->LiveConnections() == 1; })) << manager->LiveConnections();
    auto moduleB = Connected(b);
    EXPECT_TRUE(b->IsConnected());
    EXPECT_TRUE(Answered(*moduleB));
    EXPECT_TRUE(Answered(*moduleA));
}

TEST_F(GprsServerTest, APortOutsideTheTcpRangeIsRefusedNotWrapped)
{
    for (const std::int32_t port : {-1, 65536, 65536 + 5009, -65536}) {
        errors.clear();
        EXPECT_FALSE(manager->Listen(port, QHostAddress::LocalHost)) << port;
        EXPECT_FALSE(manager->IsActive()) << port;
        EXPECT_EQ(manager->Port(), port);
        ASSERT_EQ(errors.size(), 1u) << port;
        EXPECT_EQ(errors[0], "0 -1 The port " + std::to_string(port) + " is not a TCP port (1 to 65535).");
    }
}
