// The connection thread against tools/gprs-sim over real sockets: framing by
// the length field, the hand-over and its reply, the queued packages, the
// spacing on the wire, the silent drop, the monitor dump, and what it tells
// and keeps as written.
#include "comm/GprsConnThread.h"
#include "comm/GprsServerManager.h"
#include "comm/GprsTimings.h"
#include "core/MainThreadCall.h"
#include "platform/Exception.h"
#include "tests/comm/GprsTestSupport.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

using namespace std::chrono_literals;
using gprs::GprsSim;
using gprs::WirePackage;
using test::WaitUntil;

namespace {

const std::string kNeedAuth = gprs::Hex("Need AUTH");

// A bare connection thread that counts the packages it has done with: read,
// handed over, answered and its queue drained.
class CountingConnThread : public TGprsConnThread {
public:
    using TGprsConnThread::TGprsConnThread;
    std::atomic<int> rounds {0};
    // Set before the thread starts: runs on the thread before each package
    // it writes itself (a reply, a package of its queue), with its command.
    std::function<void(std::uint16_t command)> beforeWrite;

protected:
    bool ReadPackage() override
    {
        const bool sent = TGprsConnThread::ReadPackage();
        ++rounds;
        return sent;
    }
    bool SendPackage(std::unique_ptr<TGprsPackage> package) override
    {
        if (package && beforeWrite && QThread::currentThread() == this)
            beforeWrite(package->GetCommand());
        return TGprsConnThread::SendPackage(std::move(package));
    }
};

// A listening socket whose connections get bare connection threads, so that
// a test decides what the hand-over does.
class ThreadHarness {
public:
    ThreadHarness()
        : socket([this](int fd) {
              auto* thread = new CountingConnThread(&owner, nullptr, nullptr, ++count, fd, &monitor);
              thread->OnPackage = onPackage;
              thread->OnError = [this](TGprsConnThread*, const std::exception& error, int code, std::int32_t id) {
                  errors.push_back(std::string(error.what()) + " " + std::to_string(code) + " " +
                                   std::to_string(id));
              };
              thread->SetMaxErrorCount(maxErrors);
              thread->beforeWrite = beforeWrite;
              if (onSent)
                  thread->SetOnSent(onSent);
              // The thread's end as the module server marks it: its last code.
              QObject::connect(thread, &QThread::finished, thread, [thread] { thread->MarkEnded(); },
                               Qt::DirectConnection);
              threads.emplace_back(thread);
              thread->start();
          })
    {
        EXPECT_TRUE(socket.listen(QHostAddress::LocalHost, 0));
        // What a thread writes from its queue is told through the owner.
        ReceiveQueuedCalls(&owner);
    }
    ~ThreadHarness()
    {
        for (auto& thread : threads) {
            thread->Drop();
            while (!thread->wait(10))
                QCoreApplication::processEvents();
            // Seen ended before its destructors rewrite what the thread read.
            thread->EndSeen();
        }
    }
    int Port() const { return socket.serverPort(); }
    CountingConnThread* Thread() { return threads.empty() ? nullptr : threads.back().get(); }

    QObject owner;
    gprs::FakeMonitor monitor;
    TGprsConnThread::PackageEvent onPackage;
    std::function<void(std::uint16_t command)> beforeWrite;
    TGprsConnection::SentEvent onSent;
    std::vector<std::string> errors;
    std::int32_t maxErrors = 0;
    int count = 0;
    std::vector<std::unique_ptr<CountingConnThread>> threads;
    TGprsListenSocket socket;
};

class GprsConnThreadTest : public testing::Test {
protected:
    void SetUp() override { m_saved = GprsTimings(); }
    // The connection threads read the timings: they end with the manager,
    // before the timings are put back.
    void TearDown() override
    {
        manager.reset();
        GprsTimings() = m_saved;
    }

    // A module server with no data file: every package of a connection that
    // has not authenticated gets "Need AUTH".
    TGprsServerManager& Server()
    {
        manager = std::make_unique<TGprsServerManager>();
        manager->SetMonitor(&monitor);
        EXPECT_TRUE(manager->Listen(0, QHostAddress::LocalHost));
        return *manager;
    }
    static std::vector<WirePackage> Replies(GprsSim& sim)
    {
        return sim.FromViewer();
    }

    gprs::FakeMonitor monitor;
    std::unique_ptr<TGprsServerManager> manager;

private:
    TGprsTimings m_saved;
};

} // namespace

TEST_F(GprsConnThreadTest, RepliesKeepTheSpacingOnTheWire)
{
    Server();
    GprsSim sim(manager->BoundPort(), {QStringLiteral("--no-auth")});
    ASSERT_TRUE(sim.WaitFor("CONNECTED"));
    sim.Command("keepalive");
    ASSERT_TRUE(sim.WaitForViewer(19, 1));
    // At once after the first reply: the next one waits 1000 ms from the
    // package read, the one after that from a package sent 1.5 s later.
    sim.Command("keepalive");
    ASSERT_TRUE(sim.WaitForViewer(19, 2));
    gprs::Pump(1500);
    sim.Command("keepalive");
    ASSERT_TRUE(sim.WaitForViewer(19, 3));
    const std::vector<WirePackage> wire = sim.Wire();
    ASSERT_EQ(wire.size(), 6u);
    for (std::size_t i = 0; i < wire.size(); i += 2) {
        EXPECT_FALSE(wire[i].FromViewer);
        EXPECT_TRUE(wire[i + 1].FromViewer);
        EXPECT_EQ(wire[i + 1].Payload, kNeedAuth);
    }
    // On the wire, less what the simulator may be late in stamping a
    // package; at the connection, exactly.
    EXPECT_GE(wire[1].Ms - wire[0].Ms, 200);
    EXPECT_GE(wire[3].Ms - wire[2].Ms, 950);
    EXPECT_GE(wire[5].Ms - wire[4].Ms, 950);
    // The connection writes a reply's line once it has sent it: the module
    // may have the reply before the line is written.
    ASSERT_TRUE(WaitUntil([&] { return monitor.Times(" --> ").size() >= 3; }));
    const auto read = monitor.Times(" <-- ");
    const auto sent = monitor.Times(" --> ");
    ASSERT_EQ(read.size(), 3u);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_GE(sent[0] - read[0], 250ms);
    EXPECT_LT(sent[0] - read[0], 600ms);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_GE(sent[i] - read[i], 1000ms) << i;
        EXPECT_LT(sent[i] - read[i], 1400ms) << i;
    }
}

TEST_F(GprsConnThreadTest, FramingBySplitMergedAndHalfPackages)
{
    GprsTimings().FirstSpacing = 10ms;
    GprsTimings().Spacing = 100ms;
    GprsTimings().PackageTimeout = 1500ms;
    Server();
    GprsSim sim(manager->BoundPort(), {QStringLiteral("--no-auth")});
    ASSERT_TRUE(sim.WaitFor("CONNECTED"));
    // Two halves 700 ms apart make one package.
    sim.Command("split 700 48 20");
    ASSERT_TRUE(sim.WaitForViewer(19, 1));
    // Two packages in one segment: two rounds, two replies.
    sim.Command("sendmany 48:20 21:050c");
    ASSERT_TRUE(sim.WaitForViewer(19, 3));
    // A package whose rest never comes is dropped after the wait (its line
    // is written as it is dropped); the stream goes on with the next
    // package. A bad checksum is answered.
    sim.Command("half 48 2020");
    ASSERT_TRUE(WaitUntil([&] { return monitor.Times(" <-- ").size() >= 4; }));
    EXPECT_EQ(sim.Count("RECV"), 3);
    sim.Command("badsum 48 20");
    ASSERT_TRUE(sim.WaitForViewer(19, 4));
    gprs::Pump(300);
    EXPECT_EQ(sim.Count("RECV"), 4);
    EXPECT_TRUE(monitor.Contains(" <-- 0 48(KeepAlive)  0 3 32 0 83"));
    EXPECT_TRUE(monitor.Contains(" --> 0 19(Ack_ERROR)  0 11 78 101 101 100 32 65 85 84 72 2 236\n" +
                                 std::string(28, ' ') + "Need AUTH"));
    EXPECT_EQ(manager->BytesReceived(), 7u + 7u + 8u + 4u + 7u);
}

TEST_F(GprsConnThreadTest, LengthFieldAboveWhatAPackageHoldsIsRefused)
{
    GprsTimings().FirstSpacing = 10ms;
    GprsTimings().Spacing = 100ms;
    Server();
    GprsSim sim(manager->BoundPort(), {QStringLiteral("--no-auth")});
    ASSERT_TRUE(sim.WaitFor("CONNECTED"));
    sim.Command("raw 0030ffff" + std::string(65535 * 2, 'a'));
    sim.Command("keepalive");
    ASSERT_TRUE(sim.WaitForViewer(19, 1));
    gprs::Pump(300);
    EXPECT_EQ(sim.Count("RECV"), 1);
    EXPECT_EQ(manager->LiveConnections(), 1);
}

TEST_F(GprsConnThreadTest, SilentConnectionIsDroppedAndATalkingOneStays)
{
    GprsTimings().WaitStep = 100ms;
    GprsTimings().SilenceDrop = 3s;
    GprsTimings().FirstSpacing = 10ms;
    GprsTimings().Spacing = 50ms;
    Server();
    std::vector<std::string> statuses;
    manager->OnStatus = [&](QObject*, const std::string& text) { statuses.push_back(text); };
    GprsSim silent(manager->BoundPort(), {QStringLiteral("--no-auth")});
    GprsSim talking(manager->BoundPort(), {QStringLiteral("--no-auth")});
    ASSERT_TRUE(silent.WaitFor("CONNECTED"));
    ASSERT_TRUE(talking.WaitFor("CONNECTED"));
    // The talking one talks for twice the silence, and on until the silent
    // one has seen its link closed: twelve times in each silence, so that a
    // busy machine's delay of a few talks (or a slow build's) does not make
    // it silent.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 6s || !silent.Has("CLOSED")) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, 30s) << "the silent connection was not dropped";
        talking.Command("keepalive");
        gprs::Pump(250);
    }
    EXPECT_FALSE(talking.Has("CLOSED"));
    EXPECT_TRUE(monitor.Contains(" dropping 127.0.0.1"));
    ASSERT_TRUE(WaitUntil([&] { return manager->LiveConnections() == 1; }));
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), " 127.0.0.1 connected"), 2);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), " Client disconnected"), 1);
}

// The real 120 s of silence, against a module that talks once a minute.
TEST_F(GprsConnThreadTest, RealSilenceOfTwoMinutesDrops)
{
    Server();
    // The silence counts from the silent module's accept, just before its
    // thread starts waiting; the talking one is started only after it.
    std::chrono::steady_clock::time_point start {};
    manager->OnStatus = [&](QObject*, const std::string& text) {
        if (text == " 127.0.0.1 connected" && start == std::chrono::steady_clock::time_point {})
            start = std::chrono::steady_clock::now();
    };
    GprsSim silent(manager->BoundPort(), {QStringLiteral("--no-auth")});
    ASSERT_TRUE(WaitUntil([&] { return manager->LiveConnections() == 1; }));
    GprsSim talking(manager->BoundPort(), {QStringLiteral("--no-auth")});
    ASSERT_TRUE(talking.WaitFor("CONNECTED"));
    ASSERT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() - start > 60s; }, 70000));
    talking.Command("keepalive");
    ASSERT_TRUE(WaitUntil([&] { return silent.Has("CLOSED"); }, 70000));
    const auto dropped = std::chrono::steady_clock::now() - start;
    EXPECT_GE(dropped, 120s);
    EXPECT_LT(dropped, 124s);
    EXPECT_FALSE(talking.Has("CLOSED"));
    EXPECT_TRUE(monitor.Contains(" dropping 127.0.0.1"));
}

TEST_F(GprsConnThreadTest, PackagesQueuedInAHandOverGoOutAfterTheReplyOneSecondApart)
{
    ThreadHarness harness;
    TGprsConnThread* thread = nullptr;
    harness.onPackage = [&](TGprsConnThread* sender, TGprsPackage& received, TGprsPackage& reply) {
        thread = sender;
        reply.Build(TGprsCommand::Ack_OK, "OK");
        for (const char* text : {"1", "2", "3"}) {
            auto queued = std::make_unique<TGprsPackage>();
            queued->Build(TGprsCommand::InstrumentList, text);
            sender->QueuePackage(std::move(queued));
        }
    };
    GprsSim sim(harness.Port(), {QStringLiteral("--no-auth")});
    ASSERT_TRUE(sim.WaitFor("CONNECTED"));
    sim.Command("quiet");
    sim.Command("keepalive");
    ASSERT_TRUE(sim.WaitForViewer(21, 3, 10000));
    const std::vector<WirePackage> sent = sim.FromViewer();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].Command, 18);
    EXPECT_EQ(sent[1].Payload, gprs::Hex("1"));
    EXPECT_EQ(sent[2].Payload, gprs::Hex("2"));
    EXPECT_EQ(sent[3].Payload, gprs::Hex("3"));
    // On the wire, less what the simulator may be late in stamping a
    // package; at the connection, to the moment the reply's line took. The
    // connection writes a package's line once it has sent it, and is done
    // with the keep-alive once its queue is empty.
    ASSERT_TRUE(WaitUntil([&] { return harness.Thread()->rounds.load() >= 1; }));
    const auto times = harness.monitor.Times(" --> ");
    ASSERT_EQ(times.size(), 4u);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_GE(sent[i].Ms - sent[i - 1].Ms, 950) << i;
        EXPECT_GE(times[i] - times[i - 1], 995ms) << i;
    }

    // Outside a hand-over the main thread sends itself, after the spacing;
    // a package that fails its checksum is not sent, an empty one raises.
    auto direct = std::make_unique<TGprsPackage>();
    direct->Build(TGprsCommand::ExitCfgMode, " ");
    thread->QueuePackage(std::move(direct));
    EXPECT_GE(std::chrono::steady_clock::now() - times.back(), 1000ms);
    ASSERT_TRUE(sim.WaitForViewer(17, 1));
    EXPECT_GE(sim.FromViewer().back().Ms - sent.back().Ms, 950);
    thread->QueuePackage(std::make_unique<TGprsPackage>());
    auto empty = std::make_unique<TGprsPackage>();
    empty->Build(TGprsCommand::ExitCfgMode, "");
    try {
        thread->QueuePackage(std::move(empty));
        ADD_FAILURE() << "an empty payload was sent";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Package can not have a null payload.\nPlease inform Quorvel.");
    }
    gprs::Pump(1200);
    EXPECT_EQ(sim.FromViewer().size(), 5u);
}

TEST_F(GprsConnThreadTest, APackagesLineComesBeforeTheLineOfItsAnswer)
{
    // The main thread sends at once, outside a hand-over, and its monitor
    // is slow to write: the module's answer is read meanwhile.
    ThreadHarness harness;
    harness.onPackage = [](TGprsConnThread*, TGprsPackage&, TGprsPackage&) {};
    GprsSim sim(harness.Port(), {QStringLiteral("--no-auth")});
    ASSERT_TRUE(sim.WaitFor("CONNECTED"));
    ASSERT_TRUE(WaitUntil([&] { return harness.Thread() != nullptr; }));
    harness.monitor.slowSentLineMs = 400;
    auto entry = std::make_unique<TGprsPackage>();
    entry->Build(TGprsCommand::SetCfgMode, " ");
    harness.Thread()->QueuePackage(std::move(entry));
    ASSERT_TRUE(WaitUntil([&] { return harness.monitor.Contains(" <-- 0 49("); }));
    const std::vector<std::string> lines = harness.monitor.Lines();
    const auto line = [&](const char* start) {
        return std::find_if(lines.begin(), lines.end(),
                            [start](const std::string& each) { return each.rfind(start, 0) == 0; });
    };
    ASSERT_NE(line(" --> 0 11("), lines.end());
    EXPECT_LT(line(" --> 0 11("), line(" <-- 0 49("));
}

TEST_F(GprsConnThreadTest, ExceptionsOfTheHandOverAreCountedReportedAndEndTheConnectionAtTheLimit)
{
    GprsTimings().FirstSpacing = 10ms;
    GprsTimings().Spacing = 50ms;
    ThreadHarness harness;
    harness.maxErrors = 3;
    harness.onPackage = [](TGprsConnThread*, TGprsPackage& received, TGprsPackage&) {
        if (received.GetCommand() == 48)
            throw Exception("Should have a connected server! Please inform Quorvel Controls.");
    };
    GprsSim sim(harness.Port(), {QStringLiteral("--no-auth")});
    ASSERT_TRUE(sim.WaitFor("CONNECTED"));
    sim.Command("keepalive");
    ASSERT_TRUE(WaitUntil([&] { return harness.errors.size() == 1; }));
    EXPECT_EQ(harness.errors[0], "Should have a connected server! Please inform Quorvel Controls. 0 1");
    // A reply left untouched is not sent: it counts as an error, but only an
    // exception that makes the count equal the limit ends the connection.
    sim.Command("asking");
    ASSERT_TRUE(WaitUntil([&] { return harness.Thread()->ErrorCount() == 2; }));
    EXPECT_FALSE(sim.Has("CLOSED"));
    sim.Command("keepalive");
    ASSERT_TRUE(sim.WaitFor("CLOSED"));
    EXPECT_EQ(harness.errors.size(), 2u);
    EXPECT_EQ(harness.Thread()->ErrorCount(), 3);
    EXPECT_TRUE(sim.FromViewer().empty());
}

namespace {

using Written = std::pair<std::uint64_t, std::uint16_t>;
constexpr std::uint16_t kBegin = GprsCode(TGprsCommand::AddAlarmPageBegin);
constexpr std::uint16_t kPage = GprsCode(TGprsCommand::AddAlarmPage);
constexpr std::uint16_t kEnd = GprsCode(TGprsCommand::AddAlarmPageEnd);

std::unique_ptr<TGprsPackage> Built(std::uint16_t command)
{
    auto package = std::make_unique<TGprsPackage>();
    package->Build(static_cast<TGprsCommand>(command), " ");
    return package;
}

// Every telling the connection posted before now has run once this returns.
void TellingsArrived(QObject& owner)
{
    bool arrived = false;
    PostQueuedCall(&owner, [&arrived] { arrived = true; });
    ASSERT_TRUE(WaitUntil([&] { return arrived; }));
}

} // namespace

TEST_F(GprsConnThreadTest, OnlyAQueuedPageWrittenIsToldAndKeptAsTheLastWrittenItselfNotItsOperation)
{
    // A rule set's pages share their operation's tag. A hand-over queues
    // them; the connection is held at one page's write while the module
    // resets its link (that write fails) or the rest of the set is taken
    // back. What was written is told, in order, and the last one written is
    // kept as itself: an earlier page of the same tag never answers for a
    // later one.
    GprsTimings().FirstSpacing = std::chrono::milliseconds(10);
    GprsTimings().Spacing = std::chrono::milliseconds(50);
    enum class At { Nothing, Reset, TakeBack };
    struct Case {
        const char* name;
        std::vector<std::uint16_t> pages;
        std::uint16_t held; // the page whose write waits; 0: none
        At at;
        std::vector<std::uint16_t> written;
    };
    const Case cases[] = {
        {"every page written", {kBegin, kPage, kEnd}, 0, At::Nothing, {kBegin, kPage, kEnd}},
        {"the last page's write failed on a reset", {kBegin, kEnd}, kEnd, At::Reset, {kBegin}},
        {"the last page taken back as the one before it goes", {kBegin, kPage, kEnd}, kPage, At::TakeBack,
         {kBegin, kPage}},
    };
    constexpr std::uint64_t tag = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the thread and its tellings use outlives it.
        gprs::ThreadGate gate;
        std::vector<Written> told;
        ThreadHarness harness;
        struct Opener {
            gprs::ThreadGate& gate;
            ~Opener() { gate.Open(); }
        } opener {gate};
        harness.onSent = [&told](std::uint64_t sentTag, std::uint16_t command) { told.emplace_back(sentTag, command); };
        harness.beforeWrite = [&gate, held = c.held](std::uint16_t command) {
            if (command == held)
                gate.Pass();
        };
        harness.onPackage = [&c](TGprsConnThread* sender, TGprsPackage&, TGprsPackage& reply) {
            reply.Build(TGprsCommand::Ack_OK, "OK");
            for (std::uint16_t page : c.pages)
                sender->QueuePackage(Built(page), tag);
        };
        GprsSim sim(harness.Port(), {QStringLiteral("--no-auth")});
        ASSERT_TRUE(sim.WaitFor("CONNECTED"));
        // The module answers no page: one hand-over, the keep-alive's.
        sim.Command("quiet");
        sim.Command("keepalive");
        if (c.held != 0) {
            ASSERT_TRUE(WaitUntil([&] { return gate.Reached(); }));
            if (c.at == At::Reset) {
                sim.Command("reset");
                ASSERT_TRUE(sim.WaitFor("CLOSED"));
            } else {
                EXPECT_EQ(harness.Thread()->Withdraw(tag), 1u);
            }
            gate.Open();
        }
        ASSERT_TRUE(WaitUntil([&] { return harness.Thread() && harness.Thread()->rounds.load() >= 1; }));
        TellingsArrived(harness.owner);

        std::vector<Written> expected;
        std::vector<int> wire {GprsCode(TGprsCommand::Ack_OK)};
        for (std::uint16_t page : c.written) {
            expected.emplace_back(tag, page);
            wire.push_back(page);
        }
        EXPECT_EQ(told, expected);
        EXPECT_EQ(sim.ViewerCommands(), wire);
        for (std::uint16_t page : {kBegin, kPage, kEnd})
            EXPECT_EQ(harness.Thread()->LastSent(tag, page), page == c.written.back()) << page;
    }
}

TEST_F(GprsConnThreadTest, ADirectWriteIsToldAtOnceOnlyOnceWrittenAndAnUntaggedOneIsNotKept)
{
    // Outside a hand-over the main thread writes itself: a tagged package
    // is told from inside QueuePackage and kept as the last written; an
    // untagged one is neither; one queued on a link the module closed is
    // not written, and neither told nor kept.
    GprsTimings().FirstSpacing = std::chrono::milliseconds(10);
    std::vector<Written> told;
    ThreadHarness harness;
    harness.onSent = [&told](std::uint64_t tag, std::uint16_t command) { told.emplace_back(tag, command); };
    GprsSim sim(harness.Port(), {QStringLiteral("--no-auth")});
    ASSERT_TRUE(sim.WaitFor("CONNECTED"));
    ASSERT_TRUE(WaitUntil([&] { return harness.Thread() != nullptr && harness.Thread()->Running(); }));
    CountingConnThread& thread = *harness.Thread();
    const std::uint16_t leave = GprsCode(TGprsCommand::ExitCfgMode);
    const std::uint16_t entry = GprsCode(TGprsCommand::SetCfgMode);

    thread.QueuePackage(Built(leave), 9);
    EXPECT_EQ(told, (std::vector<Written> {{9, leave}}));
    EXPECT_TRUE(thread.LastSent(9, leave));
    thread.QueuePackage(Built(entry), 0);
    EXPECT_TRUE(thread.LastSent(9, leave));
    EXPECT_FALSE(thread.LastSent(0, entry));
    ASSERT_TRUE(sim.WaitForViewer(entry));

    sim.Command("reset");
    ASSERT_TRUE(WaitUntil([&] { return thread.isFinished(); }));
    thread.QueuePackage(Built(leave), 10);
    TellingsArrived(harness.owner);
    EXPECT_EQ(told, (std::vector<Written> {{9, leave}}));
    EXPECT_FALSE(thread.LastSent(10, leave));
    EXPECT_TRUE(thread.LastSent(9, leave));
    EXPECT_EQ(sim.ViewerCommands(), (std::vector<int> {leave, entry}));
}
