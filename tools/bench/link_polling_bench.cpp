// One process polling 100 local servers every second for 60 seconds, each
// server with its own polling thread, every reply drained on the main thread
// as the main window does (message 3759, pop, free). The servers are one
// tools/monitor-sim process listening on 100 ports (20 instruments of 10
// fields each). Prints this process's CPU use (share of one core, over the
// polling time after every server has connected) and its peak resident
// memory (aims: under 5 % and under 100 MB).
//
// Arguments: [seconds] (60 by default). The simulator is found under
// TAVROL_SOURCE_DIR, or the source folder the benchmark was built from, and
// run with TAVROL_PYTHON, or the interpreter the build names.
#include "comm/PackageQueuedEvent.h"
#include "comm/Packages.h"
#include "comm/ThreadComunica.h"
#include "core/ServidorLocal.h"
#include "tools/bench/BenchProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using bench::CpuSeconds;
using bench::PeakMb;
using bench::Pump;

namespace {

constexpr int kServers = 100;
constexpr double kCpuAim = 5.0;
constexpr double kMemoryAimMb = 100.0;

// The main window's part: drains the queue of the server a message names.
class Drainer : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != WM_PACKAGE_QUEUED)
            return QObject::event(event);
        const auto found = servers.find(static_cast<TPackageQueuedEvent*>(event)->ServerId);
        if (found != servers.end()) {
            TPackageQueue& queue = found->second->Queue();
            while (queue.Count() > 0) {
                PackagePtr reply = queue.Pop();
                reply->Serialize();
                reply->SelectTable("DADOS_INSTR");
                for (; reply->CurrentRow(); reply->NextRow())
                    rows += reply->GetRowFieldInt(reply->CurrentRow(), "status") >= 0;
                ++replies;
            }
        }
        return true;
    }
    std::map<std::int32_t, TServidorLocal*> servers;
    long replies = 0;
    long rows = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    QByteArray source = qgetenv("TAVROL_SOURCE_DIR");
    if (source.isEmpty())
        source = TAVROL_BENCH_SOURCE_DIR;
    QByteArray python = qgetenv("TAVROL_PYTHON");
    if (python.isEmpty())
        python = TAVROL_PYTHON;

    QProcess simulator;
    simulator.start(QString::fromLocal8Bit(python),
                    {QString::fromLocal8Bit(source) + QStringLiteral("/tools/monitor-sim/monitor_sim.py"),
                     QStringLiteral("--ports"), QString::number(kServers), QStringLiteral("--generate"),
                     QStringLiteral("20:10"), QStringLiteral("--quiet")});
    std::vector<int> ports;
    QByteArray output;
    if (!Pump(
            [&] {
                simulator.waitForReadyRead(10);
                output += simulator.readAllStandardOutput();
                return output.contains("READY");
            },
            20000)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("PORT "))
            ports.push_back(line.mid(5).toInt());

    TThreadComunica::Install();
    Drainer drainer;
    SetPackageQueuedReceiver(&drainer);
    std::vector<std::unique_ptr<TServidorLocal>> servers;
    int connected = 0;
    for (int i = 0; i < static_cast<int>(ports.size()); ++i) {
        auto server = std::make_unique<TServidorLocal>();
        server->Id = i + 1;
        server->Name = "Loja " + std::to_string(i + 1);
        server->SetHost("127.0.0.1");
        server->SetPort(ports[static_cast<std::size_t>(i)]);
        server->SetUser("admin");
        server->SetPassword("admin");
        server->SetPollPeriod(1);
        server->OnConnect = [&](TServidor*) { ++connected; };
        drainer.servers[server->Id] = server.get();
        server->Connect();
        servers.push_back(std::move(server));
    }
    // Every server connects after its two-second pause before the login.
    if (!Pump([&] { return connected == kServers; }, 30000)) {
        std::fprintf(stderr, "only %d of %d servers connected\n", connected, kServers);
        return 1;
    }

    const long repliesBefore = drainer.replies;
    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    Pump([&] { return wall.elapsed() >= seconds * 1000L; }, seconds * 1000 + 1000);
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    const double cpu = CpuSeconds() - cpuBefore;
    const long replies = drainer.replies - repliesBefore;

    for (auto& server : servers)
        server->Disconnect();
    Pump([] { return false; }, 1500); // let the threads end and free themselves
    SetPackageQueuedReceiver(nullptr);
    simulator.kill();
    simulator.waitForFinished();

    std::printf("servers: %d\n", kServers);
    std::printf("polling time: %.1f s\n", elapsed);
    std::printf("replies handled: %ld (%.2f per server per second)\n", replies,
                static_cast<double>(replies) / kServers / elapsed);
    std::printf("cpu use: %.2f %% of one core (aim: under %.0f %%)\n", 100.0 * cpu / elapsed, kCpuAim);
    std::printf("peak memory: %.1f MB (aim: under %.0f MB)\n", PeakMb(), kMemoryAimMb);
    return 0;
}
