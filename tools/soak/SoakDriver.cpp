// A repeated run of the viewer's long-run work in one process, for heaptrack
// and for the memory the process keeps from round to round: the real main
// window (offscreen) on a data file of local servers, each on its own
// tools/monitor-sim process with a fault of its own, and three GPRS modules
// on tools/gprs-sim. Each round:
//   - the simulators of the local servers start (fresh, so that each round
//     meets its faults again: bomb replies, a flood, silence, drops, replies
//     that do not decode, merged and split frames, refusals, slowness);
//   - Conectar em todos; two modules, woken through the test SMS plug-in,
//     call in; the third does not, its time-out dialog's Parar gives up
//     and Conectar asks again, and it calls in; polls run, an alarm comes
//     and ends on every local server;
//   - one server's simulator is killed and started again: its link is lost
//     and connected again, as is every link the faults lost;
//   - GPRS operations, each way they end: module A answers a search (whose
//     question sends the stored rules again through the hidden editor), a
//     rule send and read in the editor, the clock and a function value;
//     module B refuses the clock, the search, the rules and the function;
//     module C answers a search late, leaves its clock unanswered until the
//     wait window's Esc cancels it, and a search and a rule send kept after
//     its editor closed are cut by a killed link, which comes back; C never
//     reports one of its instruments, whose lost-instruments dialog the
//     user closes keeping it; A's link drops and comes back;
//   - every server is disconnected and the local simulators stop.
// After each round it prints one line: the resident memory, the heap in use
// (the allocator's own count, after the deferred deletes have run), the
// live QObjects, the main window's dialogs still alive, the alarm list's
// rows and the boxes told so far. Then the bytes an ended alarm's row holds
// (the heap before and after the ended rows are cleared), the growth per
// round, and, once the data file is closed, what is left.
//
//   soak_driver [rounds] [--only-local | --only-gprs] [--trim] [--keep | --keep-closed]
//               [--default-allocator] [--pixmap-cache-kb N]
//
// --only-local and --only-gprs run one side's work alone. --trim gives the
// allocator's free memory back to the system (malloc_trim) before each
// measurement. --keep ends the process with the data file still open and
// nothing freed, for a heap profiler's count of what is still held;
// --keep-closed does so once the data file is closed. The
// allocator's thresholds are fixed as the program fixes them
// (platform/HeapPolicy.h) unless --default-allocator leaves them to the
// allocator. --pixmap-cache-kb sets the bound of Qt's cache of drawn
// pixmaps (10,240 KiB by default), which the style fills with the controls
// of every window made anew. The simulators are found under
// TAVROL_SOURCE_DIR, or the source folder the driver was built from, and
// run with TAVROL_PYTHON, or the interpreter the build names. See
// tools/soak/README.
#include "comm/GprsServerManager.h"
#include "comm/GprsTimings.h"
#include "comm/LinkTimings.h"
#include "core/AlarmeListVwr.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/ServidorLocal.h"
#include "core/SkinMessage.h"
#include "core/UConfiguracao.h"
#include "core/UdmGlobal.h"
#include "components/qvVistaChooseButton.h"
#include "platform/HeapPolicy.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinNumericEdit.h"
#include "ui/BarraProgresso.h"
#include "ui/CadAlarmeGprs.h"
#include "ui/ConfigAlarmesGprs.h"
#include "ui/DadosConfigViewer.h"
#include "ui/InstrumentosPerdidos.h"
#include "ui/MsgTimeoutConexGprs.h"
#include "ui/InterfaceUsuario.h"
#include "ui/Languages_form1.h"
#include "ui/Parametros.h"
#include "ui/TelaMonitor.h"
#include "viewers/ManipulaModelosVwr.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Qt's hook table (qhooks_p.h): the hooks run as each QObject is made and
// destroyed, on any thread.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace {

using namespace std::chrono_literals;

// The indices of qtHookData that Qt has kept since its version 5.
enum { HookDataVersion = 0, HookDataSize = 1, AddQObject = 3, RemoveQObject = 4 };
std::atomic<long> g_liveObjects {0};
void ObjectAdded(QObject*)
{
    g_liveObjects.fetch_add(1, std::memory_order_relaxed);
}
void ObjectRemoved(QObject*)
{
    g_liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

QByteArray g_source;
QByteArray g_python;
bool g_trim = false;
bool g_keep = false;
bool g_keepClosed = false;
bool g_defaultAllocator = false;

class Simulator;
// The simulators alive, whose output Pump reads.
std::vector<Simulator*> g_simulators;

// A simulator from tools/ as a child process. Its standard output is read
// all the time (a simulator that fills its pipe stops answering); only the
// lines asked for are kept.
class Simulator {
public:
    Simulator(const QString& script, const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QString::fromLocal8Bit(g_python),
                        QStringList {QStringLiteral("-u"), QString::fromLocal8Bit(g_source) + QLatin1Char('/') + script}
                            + arguments);
        g_simulators.push_back(this);
    }
    ~Simulator()
    {
        std::erase(g_simulators, this);
        Kill();
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    void Read()
    {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            m_recent.push_back(line.toStdString());
            if (m_recent.size() > 12)
                m_recent.erase(m_recent.begin());
            if (line == "READY")
                m_ready = true;
            else if (line.startsWith("PORT "))
                m_port = line.mid(5).toInt();
            else if (line == "CONNECTED")
                ++m_connects;
            else if (line == "CLOSED")
                ++m_closes;
        }
    }
    bool Ready() const { return m_ready; }
    // The last lines it printed, for telling what went otherwise.
    std::string Recent() const
    {
        std::string text;
        for (const std::string& line : m_recent)
            text += "\n    " + line.substr(0, 80);
        return text;
    }
    int Connects() const { return m_connects; }
    int Closes() const { return m_closes; }
    bool Running() const { return m_process.state() != QProcess::NotRunning; }
    void Command(const char* line)
    {
        m_process.write(QByteArray(line) + '\n');
    }
    void Kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QProcess m_process;
    QByteArray m_pending;
    std::vector<std::string> m_recent;
    bool m_ready = false;
    int m_port = 0;
    int m_connects = 0;
    int m_closes = 0;
};

// Runs the main thread's events, the simulators' output read, until done
// answers true; false after timeoutMs.
bool Pump(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        for (Simulator* sim : g_simulators)
            sim->Read();
        if (done())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void Settle(int ms)
{
    Pump([] { return false; }, ms);
}

// What went otherwise than the round meant: counted and told once a kind.
std::map<std::string, int> g_misses;
std::function<std::string()> g_state;
bool Expect(bool holds, const std::string& what)
{
    if (!holds && g_misses[what]++ == 0)
        std::fprintf(stderr, "not as meant: %s (%s)\n", what.c_str(), g_state ? g_state().c_str() : "");
    return holds;
}

// Acts in the next modal window other than the one active now, from the
// loop that window runs; the window is closed if the act left it open.
QPointer<QTimer> InNextModal(std::function<void(QWidget*)> act)
{
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, before, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == before.data() || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        QPointer<QWidget> window(modal);
        act(modal);
        if (auto* dialog = qobject_cast<QDialog*>(window.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
    poll->start();
    return poll;
}

int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

double ResidentMb()
{
    std::ifstream status("/proc/self/statm");
    long pages = 0, resident = 0;
    status >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// Bytes the program holds from malloc: in the arenas and in mapped chunks.
long HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

// Deferred deletes run, then the allocator's spare memory optionally given back.
void Quiesce()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle(60);
    }
    if (g_trim)
        malloc_trim(0);
}

// The local servers: one simulator each, with the fault it plays from its
// third poll on (for the count given; 0 none).
struct LocalFault {
    const char* name;
    const char* fault; // empty: none
    int count;
};
const LocalFault kLocalFaults[] = {
    {"Loja limpa", "", 0},              // killed and started again each round
    {"Loja bomba", "bomb:64", 1},       // inflates past the 64 MiB bound
    {"Loja bomba menor", "bomb:40", 1}, // inflates whole: 40 MiB of reply
    {"Loja enchente", "flood:17", 1},   // past the receive bound
    {"Loja muda", "silent", 1},         // a reply time-out
    {"Loja lenta", "slow:3000", 1},     // answers after the reply time-out
    {"Loja queda", "drop", 2},          // closed twice: lost
    {"Loja queda depois", "drop-after", 2},
    {"Loja zlib", "badzlib", 1},
    {"Loja base64", "badbase64", 1},
    {"Loja dupla", "merged", 2},
    {"Loja partida", "split:3", 2},
    {"Loja lixo", "junk-frame", 1},
    {"Loja recusa", "transerr:Falha no servidor", 2},
};
constexpr int kLocalCount = sizeof kLocalFaults / sizeof kLocalFaults[0];

const char* const kScenarioWithAlarm = R"({"profile": 2, "instruments": [
  {"endereco": 1, "id": 11, "status": 1, "descricao": "Congelados", "modelo": 16, "tipo": 0, "Temperatura": -185},
  {"endereco": 2, "id": 12, "status": 0, "descricao": "Resfriados", "modelo": 16, "tipo": 0, "Temperatura": 40},
  {"endereco": 3, "id": 13, "status": 0, "descricao": "Antecamara", "modelo": 16, "tipo": 0, "Temperatura": 0}],
 "alarms": [{"addr": 1, "msg": "Temperatura alta", "extra": "-14.5"}]})";
const char* const kScenarioQuiet = R"({"profile": 2, "instruments": [
  {"endereco": 1, "id": 11, "status": 0, "descricao": "Congelados", "modelo": 16, "tipo": 0, "Temperatura": -190},
  {"endereco": 2, "id": 12, "status": 0, "descricao": "Resfriados", "modelo": 16, "tipo": 0, "Temperatura": 41},
  {"endereco": 3, "id": 13, "status": 0, "descricao": "Antecamara", "modelo": 16, "tipo": 0, "Temperatura": 1}],
 "alarms": []})";

// Setup frames long enough for every model, and no alarm recorded.
const std::string kModuleQuiet = "\"frame_length\": 120, \"alarm_records\": [\"ff" + std::string(88, '0') + "\"]";

class Soak {
public:
    Soak(TForm1& form, const QString& folder) : m_form(form), m_folder(folder) {}

    bool MakeDataFile(const std::string& path)
    {
        const Language language(Form1Table, Form1TableRows, 2);
        TManipulaDadosDB data(&language);
        if (!data.Open(path))
            return false;
        for (int i = 0; i < kLocalCount; ++i) {
            m_localPorts.push_back(FreePort());
            TServidorLocal server;
            server.Name = kLocalFaults[i].name;
            server.SetHost("127.0.0.1");
            server.SetPort(m_localPorts.back());
            server.SetUser("admin");
            server.SetPassword("admin");
            server.SetPollPeriod(1);
            if (!data.AddServer(server))
                return false;
        }
        const struct {
            const char* name;
            const char* imei;
        } modules[] = {{"Modulo A", "111"}, {"Modulo B", "222"}, {"Modulo C", "333"}};
        for (const auto& module : modules) {
            TServidorGprs server;
            server.Name = module.name;
            server.Imei = module.imei;
            server.Phone = std::string("55") + module.imei;
            if (!data.AddServer(server))
                return false;
            auto* camara = new TInstrumento;
            camara->Address = 5;
            camara->Model = 12;
            camara->Description = "Camara";
            camara->Server = &server;
            if (!data.AddInstrument(*camara))
                return false;
            server.AddInstrument(camara);
            if (server.Imei == "333") {
                // Known to the file, never reported by the module: lost at
                // every call-in and search.
                auto* balcao = new TInstrumento;
                balcao->Address = 7;
                balcao->Model = 16;
                balcao->Description = "Balcao";
                balcao->Server = &server;
                if (!data.AddInstrument(*balcao))
                    return false;
                server.AddInstrument(balcao);
            }
        }
        m_gprsPort = FreePort();
        TConfiguracao config(&data);
        if (!config.Load())
            return false;
        config.WaitGprs = true;
        config.GprsPort = m_gprsPort;
        return config.Save();
    }

    bool Open(const std::string& path)
    {
        if (!m_form.OpenDataFile(path))
            return false;
        for (int i = 0; i < kLocalCount; ++i)
            m_local.push_back(dynamic_cast<TServidorLocal*>(Find(kLocalFaults[i].name)));
        m_a = dynamic_cast<TServidorGprs*>(Find("Modulo A"));
        m_b = dynamic_cast<TServidorGprs*>(Find("Modulo B"));
        m_c = dynamic_cast<TServidorGprs*>(Find("Modulo C"));
        return m_a && m_b && m_c;
    }

    void StartModules()
    {
        const auto module = [&](const char* imei, const std::string& extra) {
            const std::string scenario = "{\"instruments\": [[5,12]], " + kModuleQuiet + extra + "}";
            auto sim = std::make_unique<Simulator>(
                QStringLiteral("tools/gprs-sim/gprs_sim.py"),
                QStringList {QStringLiteral("--port"), QString::number(m_gprsPort), QStringLiteral("--imei"),
                             QString::fromLatin1(imei), QStringLiteral("--conex"), QStringLiteral("1"),
                             QStringLiteral("--scenario-json"), QString::fromStdString(scenario)});
            return sim;
        };
        m_simA = module("111", "");
        // Refuses the clock, the search, a rule set and a function value.
        m_simB = module("222", ", \"refuse\": [22, 3, 6, 12, 5]");
        // Leaves the clock unanswered.
        m_simC = module("333", ", \"ignore\": [22]");
        Pump([&] { return m_simA->Ready() && m_simB->Ready() && m_simC->Ready(); }, 20000);
        // They wait to be woken: the first connect of each round calls in.
        for (Simulator* sim : {m_simA.get(), m_simB.get(), m_simC.get()})
            sim->Command("close");
        Pump([&] { return m_simA->Closes() > 0 && m_simB->Closes() > 0 && m_simC->Closes() > 0; }, 10000);
        Settle(1000);
    }

    void Round(int round)
    {
        m_round = round;
        if (WithLocal) {
            WriteScenario(kScenarioWithAlarm);
            StartLocalSimulators();
        }
        if (WithLocal && WithGprs) {
            m_form.actServerConnectAll->trigger();
        } else {
            for (TServidor* server : WithLocal ? std::vector<TServidor*>(m_local.begin(), m_local.end())
                                               : std::vector<TServidor*> {m_a, m_b, m_c}) {
                Select(server->TreeNode);
                m_form.actServerConnect->trigger();
            }
        }
        if (WithGprs) {
            // C does not call in: its time-out dialog comes, and the user
            // stops waiting; asked again, it calls in.
            for (Simulator* sim : {m_simA.get(), m_simB.get()})
                sim->Command("connect");
            Expect(Pump([&] { return frmMsgTimeoutConexGprs && frmMsgTimeoutConexGprs->isVisible(); }, 15000),
                   "C's connection time-out dialog shows");
            if (frmMsgTimeoutConexGprs)
                QTest::mouseClick(frmMsgTimeoutConexGprs->btnParar->ClickSurface(), Qt::LeftButton);
            Expect(Pump([&] { return m_c->Status() == 2; }, 5000), "C is disconnected by its time-out dialog");
            Select(m_c->TreeNode);
            m_form.actServerConnect->trigger();
            // A woken module calls some time after its message.
            Settle(500);
            m_simC->Command("connect");
            Expect(Pump([&] { return ModulesReady(); }, 30000), "the modules call in after Conectar em todos");
        }
        if (WithLocal) {
            Expect(Pump([&] { return LocalConnected() >= 1; }, 15000), "the local servers connect");
            // Polls meet their faults (polls 3 and 4), the alarm is seen.
            Settle(5000);
            WriteScenario(kScenarioQuiet);

            // A server whose simulator stops: its link is lost and comes back.
            m_localSims[0]->Kill();
            Expect(Pump([&] { return !m_local[0]->IsConnected(); }, 20000), "a killed server's link is lost");
            m_localSims[0] = StartLocal(0, false);
            Pump([&] { return m_localSims[0]->Ready(); }, 15000);
            ReconnectLostLocals();
        }
        if (WithGprs) {
            ModuleA();
            ModuleB();
            ModuleC();
            // A module's link drops and comes back.
            m_simA->Command("close");
            Expect(Pump([&] { return m_a->LinkState == 3; }, 10000), "A's dropped link is seen");
            ConnectModule(m_a, *m_simA);
        }
        if (WithLocal) {
            // The faults' lost links are connected again before the end, so
            // that each round ends as it began.
            ReconnectLostLocals();
            Settle(3000);
        }

        DisconnectAll();
        for (auto& sim : m_localSims)
            sim->Kill();
        Settle(500);
    }

    bool WithLocal = true;
    bool WithGprs = true;

    void StopModules()
    {
        m_simA.reset();
        m_simB.reset();
        m_simC.reset();
        m_localSims.clear();
    }

    std::string State() const
    {
        std::string text;
        for (TServidorGprs* s : {m_a, m_b, m_c})
            text += s->Name + " op " + std::to_string(s->CurrentOperation()) + " link " + std::to_string(s->LinkState) +
                    " conn " + std::to_string(s->ConnectionId) + "; ";
        TProgresso* wait = OpenWait();
        text += wait ? std::string("wait open ") + (wait->isVisible() ? "shown" : "hidden") +
                           (wait->CancelVisible() ? " cancel" : " nocancel") +
                           (wait->CancelSignalled() ? " cancelled" : "")
                     : std::string("no wait");
        text += "; kept " + std::to_string(GprsServer->KeptRuleTransfers());
        if (m_simC)
            text += "; C's simulator connected " + std::to_string(m_simC->Connects()) + " closed " +
                    std::to_string(m_simC->Closes()) + (m_simC->Running() ? "" : " ended") + m_simC->Recent();
        return text;
    }

    int Alarms() const { return m_form.Alarms ? m_form.Alarms->Count() : 0; }
    TServidorGprs* ModuleAServer() const { return m_a; }

private:
    TServidor* Find(const std::string& name) const
    {
        for (std::int32_t i = 0; i < m_form.Servers->Count(); ++i)
            if (m_form.Servers->Get(i)->Name == name)
                return m_form.Servers->Get(i);
        return nullptr;
    }

    void WriteScenario(const char* json)
    {
        const QString path = m_folder + QStringLiteral("/scenario.json");
        const QString temp = path + QStringLiteral(".new");
        std::ofstream(temp.toStdString()) << json;
        QThread::msleep(20);
        std::rename(temp.toStdString().c_str(), path.toStdString().c_str());
    }

    std::unique_ptr<Simulator> StartLocal(int i, bool withFault)
    {
        QStringList args;
        args << QStringLiteral("--port") << QString::number(m_localPorts[i]) << QStringLiteral("--scenario")
             << m_folder + QStringLiteral("/scenario.json") << QStringLiteral("--watch") << QStringLiteral("--quiet");
        if (withFault && *kLocalFaults[i].fault)
            args << QStringLiteral("--fault") << QString::fromLatin1(kLocalFaults[i].fault)
                 << QStringLiteral("--fault-from") << QStringLiteral("3") << QStringLiteral("--fault-count")
                 << QString::number(kLocalFaults[i].count);
        return std::make_unique<Simulator>(QStringLiteral("tools/monitor-sim/monitor_sim.py"), args);
    }

    void StartLocalSimulators()
    {
        m_localSims.clear();
        for (int i = 0; i < kLocalCount; ++i)
            m_localSims.push_back(StartLocal(i, true));
        Expect(Pump(
                   [&] {
                       for (auto& sim : m_localSims)
                           if (!sim->Ready())
                               return false;
                       return true;
                   },
                   30000),
               "the local simulators start");
    }

    int LocalConnected() const
    {
        int n = 0;
        for (TServidorLocal* server : m_local)
            n += server->IsConnected();
        return n;
    }

    bool ModulesReady() const
    {
        for (TServidorGprs* server : {m_a, m_b, m_c})
            if (!server->LinkUp() || server->CurrentOperation() != 0)
                return false;
        return true;
    }

    bool Idle(TServidorGprs* server) const
    {
        return server->CurrentOperation() == 0 && GprsServer->KeptRuleTransfers() == 0;
    }

    void ReconnectLostLocals()
    {
        for (TServidorLocal* server : m_local)
            if (!server->IsConnected()) {
                Select(server->TreeNode);
                m_form.actServerConnect->trigger();
            }
        // A server still playing its fault may be lost again meanwhile.
        Pump([&] { return LocalConnected() == kLocalCount; }, 8000);
    }

    // The node selected; one selected already has its actions brought up to
    // date as its context menu does (a server's link changing does not).
    void Select(QTreeWidgetItem* node)
    {
        if (m_form.tvwServidores->currentItem() == node)
            m_form.UpdateActions();
        else
            m_form.tvwServidores->setCurrentItem(node);
    }

    void ConnectModule(TServidorGprs* server, Simulator& sim)
    {
        Select(server->TreeNode);
        m_form.actServerConnect->trigger();
        Settle(500);
        sim.Command("connect");
        Expect(Pump([&] { return server->LinkUp() && server->CurrentOperation() == 0; }, 20000),
               server->Name + " calls in again");
    }

    TProgresso* OpenWait() const
    {
        for (TProgresso* wait : m_form.findChildren<TProgresso*>())
            if (!wait->Finished())
                return wait;
        return nullptr;
    }

    void Search(TServidorGprs* server)
    {
        Select(server->TreeNode);
        m_form.actServGprsFindInstr->trigger();
    }
    void Clock(TServidorGprs* server)
    {
        Select(server->TreeNode);
        m_form.actServGprsSyncRTC->trigger();
    }

    // The editor of the server: a rule of the first instrument given a new
    // value, sent; then read back, and closed. keep: the module holds its
    // answer to the rules, and the editor closes while the send waits.
    void EditRules(TServidorGprs* server, Simulator& sim, bool read, bool keep)
    {
        const int round = m_round;
        InNextModal([&, round](QWidget* shown) {
            auto* editor = qobject_cast<TfrmConfigAlarmesGprs*>(shown);
            if (!Expect(editor != nullptr, "the rule editor opens"))
                return;
            QApplication::setActiveWindow(editor);
            TfrmCadAlarmeGprs* row = nullptr;
            for (TfrmCadAlarmeGprs* each : editor->Linhas)
                if (each->isVisible())
                    row = each;
            if (!row) {
                QTest::mouseClick(editor->btnNovoAlarme, Qt::LeftButton);
                if (!Expect(!editor->Linhas.empty(), "a new rule row"))
                    return;
                row = editor->Linhas.back();
                QTest::keyClicks(row->edtDescricao, QStringLiteral("Quente"));
            }
            row->cmbVariavel->setCurrentIndex(0);
            emit row->cmbVariavel->activated(0);
            row->edtValor1->setFocus();
            row->edtValor1->selectAll();
            QTest::keyClick(row->edtValor1, Qt::Key_Delete);
            QTest::keyClicks(row->edtValor1, QString::number(round % 50) + QStringLiteral(".5"));
            const std::size_t boxes = m_boxCount;
            if (keep)
                sim.Command("hold 1");
            QTest::mouseClick(editor->btnEnviarAlarmes, Qt::LeftButton);
            if (keep) {
                Settle(300);
                QTest::mouseClick(editor->btnFechar, Qt::LeftButton);
                return;
            }
            Expect(Pump([&] { return m_boxCount > boxes; }, 20000), "the rule send tells its end");
            if (read) {
                const std::size_t before = m_boxCount;
                QTest::mouseClick(editor->btnLerAlarmes, Qt::LeftButton);
                Expect(Pump([&] { return m_boxCount > before; }, 20000), "the rule read tells its end");
            }
            QTest::mouseClick(editor->btnFechar, Qt::LeftButton);
        });
        Select(server->TreeNode);
        m_form.actServGprsConfigAlrms->trigger();
    }

    void Function(TServidorGprs* server, bool waitAnswer)
    {
        InNextModal([&](QWidget* shown) {
            auto* dialog = qobject_cast<TfrmParametros*>(shown);
            if (!Expect(dialog != nullptr, "the function dialog opens"))
                return;
            QApplication::setActiveWindow(dialog);
            if (!Expect(Pump([&] { return dialog->btnEnviar->isEnabled(); }, 15000),
                        "the function dialog enters configuration mode"))
                return;
            dialog->edtFuncao->setText(QStringLiteral("12"));
            dialog->edtValor->setText(QStringLiteral("-300"));
            const std::size_t boxes = m_boxCount;
            QTest::mouseClick(dialog->btnEnviar, Qt::LeftButton);
            if (waitAnswer)
                // The dialog's operation holds configuration mode until it
                // closes; the value's step is over once the module answered.
                Expect(Pump([&] { return !server->NextStep() || m_boxCount > boxes; }, 15000),
                       "the function value is answered");
            Settle(200);
            dialog->setFocus();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Select(server->FindInstrument(5)->TreeNode);
        m_form.mnEnviarFuncao->trigger();
        Expect(Pump([&] { return Idle(server); }, 15000), "the function dialog's module leaves configuration mode");
    }

    void ModuleA()
    {
        Search(m_a);
        Expect(Pump([&] { return Idle(m_a); }, 20000), "A's search ends");
        EditRules(m_a, *m_simA, true, false);
        Expect(Pump([&] { return Idle(m_a); }, 20000), "A's editor's transfers end");
        Clock(m_a);
        Expect(Pump([&] { return Idle(m_a); }, 20000), "A's clock ends");
        Function(m_a, true);
    }

    void ModuleB()
    {
        Clock(m_b);
        Expect(Pump([&] { return Idle(m_b); }, 20000), "B's refused clock ends");
        Search(m_b);
        Expect(Pump([&] { return Idle(m_b); }, 20000), "B's refused search ends");
        EditRules(m_b, *m_simB, false, false);
        Expect(Pump([&] { return Idle(m_b); }, 20000), "B's refused rules end");
        Function(m_b, true);
    }

    // Esc on the wait window once it shows; false when none showed.
    bool CancelWait()
    {
        TProgresso* wait = nullptr;
        if (!Pump([&] { return (wait = OpenWait()) && wait->isVisible(); }, 10000))
            return false;
        QTest::keyClick(wait, Qt::Key_Escape);
        return true;
    }

    void ModuleC()
    {
        // A module slow to answer its search.
        m_simC->Command("hold 1");
        Search(m_c);
        Settle(1000);
        m_simC->Command("release");
        Expect(Pump([&] { return Idle(m_c); }, 10000), "C's slow search ends");

        // Left unanswered, and cancelled from its wait window.
        Clock(m_c);
        Settle(GprsTimingsWait());
        Expect(CancelWait(), "C's clock shows its wait");
        Expect(Pump([&] { return Idle(m_c); }, 10000), "C's cancelled clock ends");

        // Cut by a killed link: a search, and a rule send kept after its
        // editor closed.
        m_simC->Command("hold 1");
        Search(m_c);
        Settle(400);
        m_simC->Command("close");
        Expect(Pump([&] { return Idle(m_c) && m_c->LinkState == 3; }, 20000), "C's search ends with its link");
        m_simC->Command("release");
        ConnectModule(m_c, *m_simC);

        EditRules(m_c, *m_simC, false, true);
        m_simC->Command("close");
        Expect(Pump([&] { return Idle(m_c) && m_c->LinkState == 3; }, 20000), "C's kept send ends with its link");
        m_simC->Command("release");
        ConnectModule(m_c, *m_simC);
    }

    static int GprsTimingsWait() { return static_cast<int>(GprsTimings().PackageTimeout.count()) + 500; }

    void DisconnectAll()
    {
        for (std::int32_t i = 0; i < m_form.Servers->Count(); ++i) {
            TServidor* server = m_form.Servers->Get(i);
            if (server->Status() == 2)
                continue;
            Select(server->TreeNode);
            m_form.actServerDisconnect->trigger();
        }
        Expect(Pump(
                   [&] {
                       for (TServidorGprs* s : {m_a, m_b, m_c})
                           if (s->ConnectionId != -1)
                               return false;
                       return true;
                   },
                   10000),
               "the modules' links close on Desconectar");
    }

public:
    std::size_t m_boxCount = 0;

private:
    TForm1& m_form;
    QString m_folder;
    int m_round = 0;
    int m_gprsPort = 0;
    std::vector<int> m_localPorts;
    std::vector<TServidorLocal*> m_local;
    TServidorGprs *m_a = nullptr, *m_b = nullptr, *m_c = nullptr;
    std::vector<std::unique_ptr<Simulator>> m_localSims;
    std::unique_ptr<Simulator> m_simA, m_simB, m_simC;
};

struct Sample {
    double rss;
    long heap;
    long objects;
    int alarms;
    int windows; // the main window's editors, wait windows and dialogs alive
};

Sample Measure(const Soak& soak, const TForm1& form)
{
    Quiesce();
    const auto windows = form.findChildren<QDialog*>().size();
    return {ResidentMb(), HeapInUse(), g_liveObjects.load(), soak.Alarms(), static_cast<int>(windows)};
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        g_defaultAllocator = g_defaultAllocator || std::string(argv[i]) == "--default-allocator";
    // As the program does, unless the allocator's own behaviour is measured.
    if (!g_defaultAllocator)
        FixAllocatorThresholds();
    if (qtHookData[HookDataVersion] >= 1 && qtHookData[HookDataSize] > RemoveQObject) {
        qtHookData[AddQObject] = reinterpret_cast<quintptr>(&ObjectAdded);
        qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&ObjectRemoved);
    }
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int rounds = 5;
    int soakParts = 0; // 1: the local servers' work alone, 2: the modules' alone
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--only-local")
            soakParts = 1;
        else if (std::string(argv[i]) == "--only-gprs")
            soakParts = 2;
        else if (std::string(argv[i]) == "--trim")
            g_trim = true;
        else if (std::string(argv[i]) == "--keep")
            g_keep = true;
        else if (std::string(argv[i]) == "--keep-closed")
            g_keepClosed = true;
        else if (std::string(argv[i]) == "--default-allocator")
            g_defaultAllocator = true;
        else if (std::string(argv[i]) == "--pixmap-cache-kb" && i + 1 < argc)
            QPixmapCache::setCacheLimit(std::atoi(argv[++i]));
        else
            rounds = std::max(1, std::atoi(argv[i]));
    }
    g_source = qgetenv("TAVROL_SOURCE_DIR");
    if (g_source.isEmpty())
        g_source = TAVROL_SOAK_SOURCE_DIR;
    g_python = qgetenv("TAVROL_PYTHON");
    if (g_python.isEmpty())
        g_python = TAVROL_PYTHON;

    // The long waits, shortened so that a round takes half a minute; what
    // each wait does is the same.
    LinkTimings().LoginPause = 0ms;
    LinkTimings().ReplyTimeout = 2000ms;
    LinkTimings().LinkLostAfter = 8000ms;
    GprsTimings().FirstSpacing = 20ms;
    GprsTimings().Spacing = 50ms;
    GprsTimings().PackageTimeout = 2000ms;
    GprsTimings().ConnectTimeout = 2s;
    GprsTimings().ConnectCheckPeriod = 200ms;

    dmGlobal = new TdmGlobal(&application);
    dmGlobal->CurrentLanguage = 2;
    auto* form = new TForm1;
    Form1 = form;
    ManipulaModelos = new TManipulaModelos(&application);
    form->Preferences->PluginSMS->PluginPadrao = "sms.fake_to_test";
    // The send-function command is offered once the communication monitor exists.
    auto* monitor = new TfrmTelaMonitor;
    frmTelaMonitor = monitor;
    form->show();

    Soak soak(*form, home.path());
    soak.WithLocal = soakParts != 2;
    soak.WithGprs = soakParts != 1;
    g_state = [&] { return soak.State(); };
    // Every box is counted and answered as nobody there would, except the
    // search's question, which sends the viewer's rules to the module.
    std::map<std::string, int> boxes;
    MessageService().SetPresenter([&](const TMessageBox& box) {
        ++soak.m_boxCount;
        ++boxes[box.Title + ": " + box.Text.substr(0, 60)];
        if (box.Text.find("send the alarms of the Viewer") != std::string::npos)
            return TMessageAnswer {mrYes, {}};
        return TMessageService::CancelAnswer(box);
    });

    // The lost-instruments dialog, whenever it comes (C's instrument 7):
    // the user keeps the instruments.
    int lostDialogs = 0;
    QTimer lostHand;
    QObject::connect(&lostHand, &QTimer::timeout, &lostHand, [&] {
        if (auto* lost = qobject_cast<TfrmInstrumentosPerdidos*>(QApplication::activeModalWidget());
            lost && lost->isVisible()) {
            ++lostDialogs;
            lost->reject();
        }
    });
    lostHand.start(20);

    const std::string path = (home.path() + QStringLiteral("/soak.vwr")).toStdString();
    if (!soak.MakeDataFile(path) || !soak.Open(path)) {
        std::fprintf(stderr, "the data file could not be made and opened\n");
        return 1;
    }
    if (soak.WithGprs)
        soak.StartModules();

    const Sample start = Measure(soak, *form);
    std::printf("before: rss %.1f MB, heap %.2f MB, objects %ld\n", start.rss, start.heap / 1048576.0, start.objects);
    std::fflush(stdout);
    std::vector<Sample> samples;
    for (int round = 1; round <= rounds; ++round) {
        QElapsedTimer took;
        took.start();
        soak.Round(round);
        const Sample s = Measure(soak, *form);
        samples.push_back(s);
        std::printf("round %d: %.1f s, rss %.1f MB, heap %.2f MB, objects %ld, windows %d, alarm rows %d, boxes %zu\n",
                    round, took.elapsed() / 1000.0, s.rss, s.heap / 1048576.0, s.objects, s.windows, s.alarms,
                    soak.m_boxCount);
        std::fflush(stdout);
    }

    // What an ended alarm holds: the heap before and after the inactive
    // rows are cleared.
    const Sample kept = Measure(soak, *form);
    form->actListaAlarmesClearInactive->trigger();
    const Sample cleared = Measure(soak, *form);
    if (kept.alarms > cleared.alarms)
        std::printf("ended alarms: %d rows, %.0f bytes and %.1f objects each\n", kept.alarms - cleared.alarms,
                    static_cast<double>(kept.heap - cleared.heap) / (kept.alarms - cleared.alarms),
                    static_cast<double>(kept.objects - cleared.objects) / (kept.alarms - cleared.alarms));

    if (samples.size() >= 3) {
        // Growth per round, from the second round on (the first makes what
        // every later one reuses).
        const Sample& first = samples[1];
        const Sample& last = samples.back();
        const double n = static_cast<double>(samples.size() - 2);
        std::printf("per round after the second: rss %+.3f MB, heap %+.1f KB, objects %+.1f, alarm rows %+.1f\n",
                    (last.rss - first.rss) / n, (last.heap - first.heap) / 1024.0 / n,
                    (last.objects - first.objects) / n, (last.alarms - first.alarms) / n);
    }
    std::printf("lost-instruments dialogs: %d\n", lostDialogs);
    for (const auto& [text, count] : boxes)
        std::printf("box %dx %s\n", count, text.c_str());
    for (const auto& [text, count] : g_misses)
        std::printf("not as meant %dx: %s\n", count, text.c_str());

    soak.StopModules();
    if (g_keep) {
        // Everything the open data file holds stays allocated, nor do the
        // program's static objects go: a heap profiler then counts all of it
        // as leaked, and two runs of different lengths tell what grows with
        // the rounds.
        Settle(500);
        std::fflush(stdout);
        std::_Exit(0);
    }
    form->CloseDataFile();
    Settle(500);
    const Sample closed = Measure(soak, *form);
    std::printf("data file closed: rss %.1f MB, heap %.2f MB, objects %ld\n", closed.rss, closed.heap / 1048576.0,
                closed.objects);
    // What the allocator holds beside what is in use: free memory of its
    // heaps that it has not given back.
    const struct mallinfo2 info = mallinfo2();
    std::printf("allocator: heaps %.1f MB, of which free %.1f MB; blocks mapped apart %.1f MB\n",
                info.arena / 1048576.0, info.fordblks / 1048576.0, info.hblkhd / 1048576.0);
    if (g_keepClosed) {
        // As --keep, once the data file is closed: what the window and the
        // program's caches still hold.
        std::fflush(stdout);
        std::_Exit(0);
    }
    MessageService().SetPresenter({});
    frmTelaMonitor = nullptr;
    delete monitor;
    delete ManipulaModelos;
    ManipulaModelos = nullptr;
    delete form;
    Form1 = nullptr;
    delete dmGlobal;
    dmGlobal = nullptr;
    return 0;
}
