// The whole main window with 100 local servers of 20 instruments each,
// polled every second for 60 seconds through tools/monitor-sim (one process
// on 100 ports), every reply drained into panels and alarms on the main
// thread. Prints the main thread's busy share (its own CPU time), the
// process's CPU share, its peak resident
// memory and the worst delay from a reply being queued to its panels being
// updated (aims: under 10 % of one core, under 200 MB, no update later
// than 250 ms). Replies queued before the polling time, while the window
// was still building the first panels of the last servers, are timed apart.
//
// Arguments: [seconds] (60 by default). The simulator is found under
// TAVROL_SOURCE_DIR, or the source folder the benchmark was built from, and
// run with TAVROL_PYTHON, or the interpreter the build names.
#include "comm/PackageQueuedEvent.h"
#include "core/AlarmeListVwr.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/UdmGlobal.h"
#include "ui/InterfaceUsuario.h"
#include "ui/Languages_form1.h"
#include "tools/bench/BenchProcess.h"
#include "viewers/ManipulaModelosVwr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using bench::CpuSeconds;
using bench::PeakMb;
using bench::Pump;

namespace {

constexpr int kServers = 100;
using Clock = std::chrono::steady_clock;

// Times the window's handling of every reply message.
class ReplyTimer : public QObject {
public:
    explicit ReplyTimer(TForm1* form) : m_form(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_form || event->type() != WM_PACKAGE_QUEUED)
            return false;
        const auto posted = static_cast<TPackageQueuedEvent*>(event)->Posted;
        m_form->HandleMessage(event);
        if (measuring) {
            const double delay = std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
            // A reply queued before the polling time is the connect's backlog.
            double& slot = posted >= start ? worst : worstConnecting;
            slot = std::max(slot, delay);
            ++messages;
        }
        return true;
    }
    bool measuring = false;
    Clock::time_point start;
    double worst = 0;
    double worstConnecting = 0;
    long messages = 0;

private:
    TForm1* m_form;
};

// Runs the event loop itself (as the program does, without sleeping between
// turns) until done answers true, checked every 10 ms; false after timeoutMs.
bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QElapsedTimer elapsed;
    elapsed.start();
    bool result = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        result = done();
        if (result || elapsed.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(10);
    loop.exec();
    return result;
}

// The CPU time of the calling thread: the main thread's busy time.
double MainThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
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
    std::vector<int> ports;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("PORT "))
            ports.push_back(line.mid(5).toInt());

    const std::string path = (home.path() + QStringLiteral("/bench.vwr")).toStdString();
    {
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        if (!data.Open(path))
            return 1;
        for (std::size_t i = 0; i < ports.size(); ++i) {
            TServidorLocal server;
            server.Name = "Loja " + std::to_string(i + 1);
            server.SetHost("127.0.0.1");
            server.SetPort(ports[i]);
            server.SetUser("admin");
            server.SetPassword("admin");
            server.SetPollPeriod(1);
            if (!data.AddServer(server))
                return 1;
        }
    }

    dmGlobal = new TdmGlobal(&application);
    auto* form = new TForm1;
    Form1 = form;
    ManipulaModelos = new TManipulaModelos(&application);
    form->show();
    ReplyTimer timer(form);
    form->installEventFilter(&timer);
    if (!form->OpenDataFile(path))
        return 1;
    const double cpuAtStart = CpuSeconds();
    form->actServerConnectAll->trigger();
    auto connected = [&] {
        int count = 0;
        for (std::int32_t i = 0; i < form->Servers->Count(); ++i)
            count += form->Servers->Get(i)->Status() == 1 && form->Servers->Get(i)->Instruments.Count() > 0;
        return count;
    };
    if (!RunUntil([&] { return connected() == kServers; }, 60000)) {
        std::fprintf(stderr, "only %d of %d servers show their instruments\n", connected(), kServers);
        return 1;
    }
    const double settleCpu = CpuSeconds() - cpuAtStart;

    timer.start = Clock::now();
    timer.measuring = true;
    const double mainBefore = MainThreadSeconds();
    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &application, [] { QCoreApplication::exit(0); });
    application.exec();
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    const double cpu = CpuSeconds() - cpuBefore;
    const double busy = MainThreadSeconds() - mainBefore;
    timer.measuring = false;

    int instruments = 0;
    for (std::int32_t i = 0; i < form->Servers->Count(); ++i)
        instruments += form->Servers->Get(i)->Instruments.Count();
    const int alarms = form->Alarms ? form->Alarms->Count() : 0;
    form->CloseDataFile();
    Pump([] { return false; }, 1500);
    simulator.kill();
    simulator.waitForFinished();

    std::printf("servers: %d\n", kServers);
    std::printf("instruments shown: %d\n", instruments);
    std::printf("alarms listed: %d\n", alarms);
    std::printf("connect and first panels: %.1f s of cpu\n", settleCpu);
    std::printf("polling time: %.1f s\n", elapsed);
    std::printf("reply messages handled: %ld (%.2f per server per second)\n", timer.messages,
                static_cast<double>(timer.messages) / kServers / elapsed);
    std::printf("main thread busy: %.2f %% (aim: under 10 %%)\n", 100.0 * busy / elapsed);
    std::printf("process cpu: %.2f %% of one core (aim: under 10 %%)\n", 100.0 * cpu / elapsed);
    std::printf("peak memory: %.1f MB (aim: under 200 MB)\n", PeakMb());
    std::printf("worst reply to panel: %.1f ms (aim: under 250 ms)\n", timer.worst);
    std::printf("worst reply queued while connecting: %.1f ms (no aim)\n", timer.worstConnecting);
    delete ManipulaModelos;
    ManipulaModelos = nullptr;
    delete form;
    Form1 = nullptr;
    delete dmGlobal;
    dmGlobal = nullptr;
    return 0;
}
