// The GPRS module server under a crowd: 500 modules connected at once, each
// authenticated against a GPRS server of a data file, each sending a
// KeepAlive every 10 seconds for 60 seconds. The server runs here as the main
// window sets it up (server list and data file, the connect and disconnect
// handlers); the modules are this program run again as a child process (one
// thread, epoll), so that the figures of this process are the viewer's own.
// The modules answer what the server sends them as a module does (the leave
// of configuration mode at each module's first link among it all). Prints the
// viewer side's peak resident memory, its CPU use over the keep-alive minute
// as a share of one core, and the worst delay of a keep-alive's reply beyond
// the earliest moment the spacing rule allows it (1000 ms after the
// keep-alive arrived), each with its aim (under 300 MB, under 10 %, at most
// 1,100 ms), and whether every module kept its link for the whole run: the
// links the server ended or the modules lost, and the keep-alives sent
// against those due. The aims are met only when every link was kept.
//
// Arguments: [modules [seconds]] (500 and 60 by default).
#include "comm/GprsServerManager.h"
#include "comm/GprsTimings.h"
#include "core/Language.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "platform/DescriptorLimit.h"
#include "tools/GprsQuietMainWindow.h"
#include "tools/bench/GprsModuleCrowd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace {

constexpr int kModules = 500;
constexpr int kSeconds = 60;
constexpr int kKeepAliveSeconds = 10;
constexpr double kMemoryAimMb = 300.0;
constexpr double kCpuAim = 10.0;
constexpr double kDelayAimMs = 1100.0;
const char* const kImeiPrefix = "35693803564";

const LanguageTable kNoTexts[] = {{{"", "", "", "", ""}}};

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const char* Met(bool met)
{
    return met ? "met" : "NOT met";
}

// Runs the event loop, as the program idles in it, until done holds when
// the check fires (at every line of the crowd and every tenth of a second)
// or the time is up.
bool RunUntil(QProcess& crowd, const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QElapsedTimer timer;
    timer.start();
    auto test = [&] {
        if (done() || timer.elapsed() > timeoutMs)
            loop.quit();
    };
    QObject::connect(&check, &QTimer::timeout, &loop, test);
    QObject::connect(&crowd, &QProcess::readyReadStandardOutput, &loop, test);
    QObject::connect(&crowd, &QProcess::finished, &loop, &QEventLoop::quit);
    check.start(100);
    loop.exec();
    return done();
}

// The crowd's "KEY value" lines.
class CrowdOutput {
public:
    explicit CrowdOutput(QProcess& process) : m_process(process) {}
    void Read()
    {
        m_pending += m_process.readAllStandardOutput().toStdString();
        std::size_t end;
        while ((end = m_pending.find('\n')) != std::string::npos) {
            const std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            const std::size_t space = line.find(' ');
            m_values[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
        }
    }
    bool Has(const std::string& key)
    {
        Read();
        return m_values.count(key) > 0;
    }
    // The value's field of that index (fields are separated by spaces).
    double Number(const std::string& key, int field = 0) const
    {
        const auto found = m_values.find(key);
        if (found == m_values.end())
            return 0;
        std::size_t at = 0;
        for (int i = 0; i < field && at != std::string::npos; ++i)
            at = found->second.find(' ', at + 1);
        return at == std::string::npos ? 0 : std::atof(found->second.c_str() + at);
    }
    long Count(const std::string& key) const { return static_cast<long>(Number(key)); }

private:
    QProcess& m_process;
    std::string m_pending;
    std::map<std::string, std::string> m_values;
};

int RunCrowd(char** argv)
{
    bench::TModuleCrowdOptions options;
    options.Port = static_cast<std::uint16_t>(std::atoi(argv[2]));
    options.Count = std::atoi(argv[3]);
    options.Duration = std::chrono::seconds(std::atoi(argv[4]));
    options.Period = std::chrono::seconds(kKeepAliveSeconds);
    options.ImeiPrefix = kImeiPrefix;
    options.FirstSpacing = GprsTimings().FirstSpacing;
    options.Spacing = GprsTimings().Spacing;
    // Each module's socket.
    RaiseDescriptorLimit();
    return bench::RunModuleCrowd(options);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--modules") == 0)
        return RunCrowd(argv);

    QCoreApplication application(argc, argv);
    const int modules = argc > 1 ? std::atoi(argv[1]) : kModules;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : kSeconds;
    // As the program does at start-up: each module's socket and thread.
    RaiseDescriptorLimit();

    // The data file and its GPRS servers, loaded as the main window loads
    // them, each waiting for its module.
    QTemporaryDir folder;
    const Language texts(kNoTexts, 1, 2);
    TManipulaDadosDB dataFile(&texts);
    if (!folder.isValid() || !dataFile.Open(folder.filePath(QStringLiteral("modules.vwr")).toStdString())) {
        std::fprintf(stderr, "the data file did not open: %s\n", dataFile.GetLastError().c_str());
        return 1;
    }
    char number[12];
    for (int i = 0; i < modules; ++i) {
        std::snprintf(number, sizeof number, "%04d", i);
        TServidorGprs server;
        server.Name = std::string("Module ") + number;
        server.Imei = std::string(kImeiPrefix) + number;
        server.Phone = std::string("55519999") + number;
        if (!dataFile.AddServer(server)) {
            std::fprintf(stderr, "a server was not stored: %s\n", dataFile.GetLastError().c_str());
            return 1;
        }
    }
    TServidorList servers;
    if (!dataFile.LoadServers(servers) || servers.Count() != modules) {
        std::fprintf(stderr, "the servers did not load\n");
        return 1;
    }
    for (std::int32_t i = 0; i < servers.Count(); ++i)
        servers.Get(i)->SetStatus(0);

    // Authentications look up the no-response alarm and find none active.
    TGprsQuietMainWindow window;
    TGprsServerManager manager;
    manager.SetMainWindow(&window);
    auto byConnection = [&servers](std::int32_t id) -> TServidorGprs* {
        for (std::int32_t i = 0; i < servers.Count(); ++i) {
            auto* server = dynamic_cast<TServidorGprs*>(servers.Get(i));
            if (server && server->ConnectionId == id)
                return server;
        }
        return nullptr;
    };
    int errors = 0;
    // Links that ended while the crowd still held them.
    int linksEnded = 0;
    bool counting = false;
    manager.OnCliConnect = [&](TGprsServerManager*, std::int32_t id) {
        if (TServidorGprs* server = byConnection(id))
            server->SetConnected();
    };
    manager.OnCliDisconnect = [&](TGprsServerManager*, std::int32_t id) {
        if (counting)
            ++linksEnded;
        if (TServidorGprs* server = byConnection(id))
            server->SetConnectionLost();
    };
    manager.OnError = [&](TGprsServerManager*, const std::exception& error, int code, std::int32_t id) {
        if (errors++ == 0)
            std::fprintf(stderr, "server error %d on connection %d: %s\n", code, id, error.what());
    };
    manager.Servers = &servers;
    manager.DataFile = &dataFile;
    if (!manager.Listen(0, QHostAddress::LocalHost)) {
        std::fprintf(stderr, "the server did not listen\n");
        return 1;
    }
    const double idleMb = ResidentMb();
    // The kernel's high-water mark can lag behind the threads' own counts:
    // the resident size is sampled too, and the higher figure is the peak.
    double sampledMb = idleMb;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &sampler, [&] { sampledMb = std::max(sampledMb, ResidentMb()); });
    sampler.start(500);

    QProcess crowd;
    crowd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    crowd.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--modules"), QString::number(manager.BoundPort()), QString::number(modules),
                 QString::number(seconds)});
    CrowdOutput output(crowd);
    if (!RunUntil(crowd, [&] { return output.Has("AUTHENTICATED"); }, 120000)) {
        std::fprintf(stderr, "the modules did not authenticate\n");
        return 1;
    }
    const double connectedMb = ResidentMb();
    const int live = manager.LiveConnections();
    counting = true;
    const double cpuBefore = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    if (!RunUntil(crowd, [&] { return output.Has("KEEPALIVES_DONE"); }, (seconds + 3 * kKeepAliveSeconds) * 1000)) {
        std::fprintf(stderr, "the keep-alives did not end\n");
        return 1;
    }
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    const double cpu = 100.0 * (CpuSeconds() - cpuBefore) / elapsed;
    // The crowd still holds every link it kept, until it is told to end.
    const int liveAtEnd = manager.LiveConnections();
    counting = false;
    crowd.write("end\n");
    crowd.closeWriteChannel();
    RunUntil(crowd, [&] { return output.Has("DONE"); }, 10000);
    crowd.waitForFinished(10000);
    // Every connection ends with the crowd.
    RunUntil(crowd, [&] { return manager.LiveConnections() == 0; }, 15000);
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double peak = std::max(static_cast<double>(usage.ru_maxrss) / 1024.0, std::max(sampledMb, ResidentMb()));
    const double worst = output.Number("REPLY_BEYOND_WORST_MS");
    const long missing = output.Count("MISSING");

    const double mean = output.Number("REPLY_BEYOND_MEAN_MS");
    const bool memoryMet = peak < kMemoryAimMb;
    const bool cpuMet = cpu < kCpuAim;
    const bool delayMet = worst <= kDelayAimMs && missing == 0;
    const long due = output.Count("KEEPALIVES_DUE");
    const long sent = output.Count("KEEPALIVES");
    const long dropped = output.Count("DROPPED");
    const long kept = output.Count("LINKED_WHOLE_RUN");
    const bool linksKept = output.Count("EVERY_LINK_KEPT") == 1 && kept == modules && dropped == 0 &&
                           sent == due && linksEnded == 0 && liveAtEnd == modules;
    std::printf("modules: %d\n", modules);
    std::printf("modules authenticated: %ld\n", output.Count("AUTHENTICATED"));
    std::printf("connect and authentication time: %.0f ms\n", output.Number("AUTHENTICATED", 1));
    std::printf("live connections after authentication: %d\n", live);
    std::printf("first-link requests answered, keep-alives begin: %.0f ms\n", output.Number("SETTLED_MS"));
    std::printf("keep-alive time: %.1f s\n", elapsed);
    std::printf("server requests answered: %ld (leaves of configuration mode: %ld)\n", output.Count("REQUESTS"),
                output.Count("EXIT_CFG_MODES"));
    std::printf("keep-alives sent: %ld of %ld due\n", sent, due);
    std::printf("keep-alive replies: %ld\n", output.Count("REPLIES"));
    std::printf("keep-alive replies missing: %ld\n", missing);
    std::printf("other packages: %ld\n", output.Count("UNEXPECTED"));
    std::printf("links dropped or closed during the run: %ld seen by the modules, %d by the server\n", dropped,
                linksEnded);
    std::printf("live connections at the end of the run: %d\n", liveAtEnd);
    std::printf("modules linked for the whole run: %ld of %d (%s)\n", kept, modules,
                linksKept ? "every link kept" : "NOT every link kept");
    std::printf("server errors: %d\n", errors);
    std::printf("memory listening: %.1f MB\n", idleMb);
    std::printf("memory per connected module: %.1f KB\n", (connectedMb - idleMb) * 1024.0 / std::max(modules, 1));
    std::printf("peak memory: %.1f MB (aim: under %.0f MB, %s)\n", peak, kMemoryAimMb, Met(memoryMet));
    std::printf("cpu use: %.2f %% of one core (aim: under %.0f %%, %s)\n", cpu, kCpuAim, Met(cpuMet));
    std::printf("worst keep-alive reply beyond the spacing rule: %.1f ms (aim: at most %.0f ms, %s)\n", worst,
                kDelayAimMs, Met(delayMet));
    std::printf("mean keep-alive reply beyond the spacing rule: %.1f ms\n", mean);
    std::printf("earliest keep-alive reply beyond the spacing rule: %.1f ms\n",
                output.Number("REPLY_BEYOND_EARLIEST_MS"));
    // Timed from the Auth's send: with every module connecting at once, the
    // wait of a connection in the listening socket's backlog counts too.
    std::printf("worst auth reply beyond the first spacing: %.1f ms\n", output.Number("AUTH_BEYOND_WORST_MS"));
    std::printf("aims met: %s\n", memoryMet && cpuMet && delayMet && linksKept ? "yes" : "no");
    return 0;
}
