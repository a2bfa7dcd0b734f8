#include "tools/gprs-simulation/GprsSimulation.h"

#include "comm/CommMonitor.h"
#include "comm/GprsModelViewer.h"
#include "comm/GprsPayloads.h"
#include "comm/GprsRuleTransfer.h"
#include "comm/GprsServerManager.h"
#include "comm/GprsTimings.h"
#include "comm/IGprsDialogs.h"
#include "comm/SmsPlugin.h"
#include "core/AlarmeListVwr.h"
#include "core/EstruturaAlarmesGprs.h"
#include "core/Instrumento.h"
#include "core/Language.h"
#include "core/ManipulaDadosDB.h"
#include "core/qvSqliteApi.h"
#include "core/ServidorGPRS.h"
#include "core/ServidorList.h"
#include "core/SkinMessage.h"
#include "platform/DynamicLibrary.h"
#include "platform/KeyState.h"
#include "tools/GprsQuietMainWindow.h"
#include "tools/gprs-simulation/GprsOperationAccess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <tuple>

namespace gprs_sim {

namespace {

using namespace std::chrono_literals;
using Command = TGprsCommand;

constexpr std::uint16_t Code16(Command command)
{
    return static_cast<std::uint16_t>(command);
}

std::chrono::milliseconds PackageWait()
{
    return GprsTimings().PackageTimeout;
}

// What the module owes for each of the viewer's requests, as the
// simulation follows the wire: the package that ends its answer...
bool EndsAnswer(std::uint16_t request, std::uint16_t answer)
{
    if (answer == Code16(Command::Ack_ERROR_QVCel) || answer == Code16(Command::TooManyAlarms))
        return true;
    switch (static_cast<Command>(request)) {
    case Command::InstrumentList:
        return answer == Code16(Command::InstrumentList);
    case Command::InstrSearch:
        return answer == Code16(Command::InstrSearch);
    case Command::GetSetup:
        return answer == Code16(Command::GetSetup);
    case Command::GetAlarmCfg:
        return answer == Code16(Command::GetAlarmCfgEnd);
    default:
        return answer == Code16(Command::Ack_OK_QVCel);
    }
}

// ...and the pieces on its way.
bool PieceOfAnswer(std::uint16_t request, std::uint16_t answer)
{
    if (request == Code16(Command::GetAlarmCfg))
        return answer == Code16(Command::GetAlarmCfg);
    if (request == Code16(Command::GetAlarmInfo))
        return answer == Code16(Command::AlarmInfoAppend) || answer == Code16(Command::AlarmInfoEnd);
    return false;
}

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A rule's content as the module checks it.
using RuleKey = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

std::vector<RuleKey> Keys(const TqvAlarmGprsList& rules)
{
    std::vector<RuleKey> keys;
    for (std::int32_t i = 0; i < rules.Count(); ++i) {
        const TqvAlarmGprs* rule = rules.Get(i);
        const TqvAlarmCondicaoGprs& c = *rule->Condicao;
        keys.emplace_back(rule->Instrumento ? rule->Instrumento->Address : -1, c.TipoDado, c.PosPacote, c.Operacao,
                          c.ValComp1, GprsOperationHasSecondValue(c.Operacao) ? c.ValComp2 : 0);
    }
    return keys;
}

// Frees the rules of a list it fills.
struct OwnedRules {
    ~OwnedRules()
    {
        for (std::int32_t i = 0; i < List.Count(); ++i)
            delete List.Get(i);
    }
    TqvAlarmGprsList List;
};

constexpr const char* kFailedCommand = "The GPRS converter cannot process the last command!";

} // namespace

std::uint32_t TByteChoices::Next(std::uint32_t bound)
{
    if (m_at >= m_size)
        return 0;
    std::uint32_t value = m_data[m_at++];
    if (bound > 256 && m_at < m_size)
        value = value << 8 | m_data[m_at++];
    return value % bound;
}

bool TModelModule::LinkUp() const
{
    return Link && !Link->Terminated();
}

// --- the neighbours of the module server -------------------------------------

namespace {

// The wait window: shown until finished; the last one made is the one a
// user sees.
class SimProgress : public IGprsProgress {
public:
    explicit SimProgress(SimProgress*& last) : m_last(last) { m_last = this; }
    ~SimProgress() override
    {
        if (m_last == this)
            m_last = nullptr;
    }
    void Prepare(int, int, bool cancel) override { Cancel = cancel; }
    void SetEndless(bool) override {}
    void SetCancelVisible(bool visible) override { Cancel = visible; }
    void SetMessageKey(int) override {}
    void SetMessage(const std::string& text) override { Message = text; }
    void Show() override { Open = !m_finished; }
    void Finish() override
    {
        m_finished = true;
        Open = false;
    }
    bool Open = false;
    bool Cancel = false;
    std::string Message;

private:
    SimProgress*& m_last;
    bool m_finished = false;
};

class SimViewer : public IGprsModelViewer {
public:
    explicit SimViewer(std::int32_t length) : m_length(length) {}
    std::int32_t GetGprsFrameLength(const TInstrumento&) override { return m_length; }
    void ApplyGprsFrame(TInstrumento&, const std::uint8_t*, std::size_t) override {}

private:
    std::int32_t m_length;
};

} // namespace

struct TSimulation::TNeighbours : TGprsQuietMainWindow, IGprsDialogs, ISmsPluginHost, ISmsPlugin, ICommMonitor {
    explicit TNeighbours(TSimulation& simulation) : sim(simulation) {}

    // The main window, without panels: its wait windows and the plug-in.
    std::string DefaultSmsPluginId() override { return "sim"; }
    std::unique_ptr<IGprsProgress> CreateProgress() override { return std::make_unique<SimProgress>(progress); }

    // The GPRS windows.
    bool HasConnectTimeoutDialog(TServidorGprs* server) override { return timeoutShown.count(server) > 0; }
    void ShowConnectTimeoutDialog(TServidorGprs* server) override { timeoutShown.insert(server); }
    void CloseConnectTimeoutDialog(TServidorGprs* server) override { timeoutShown.erase(server); }
    bool SendRulesFromEditor(TServidorGprs*) override { return false; }

    // The SMS plug-in: the text reaches the module of that phone.
    ISmsPlugin* FindById(const std::string& id) override { return id == "sim" ? this : nullptr; }
    void LoadPluginSettings(ISmsPlugin&, TqvSqliteStorage*) override {}
    bool Load() override { return true; }
    bool SendSMS(const std::string&, const std::string& phone) override
    {
        for (auto& module : sim.m_modules)
            if (module->Phone == phone)
                module->Woken = true;
        return true;
    }
    std::string GetError() override { return {}; }
    void Unload() override {}

    // The monitor.
    bool IsMonitoring() override { return false; }
    void PostLine(const std::string&) override {}

    TSimulation& sim;
    std::set<TServidorGprs*> timeoutShown;
    // When each server began to connect, on the simulation's clock.
    std::map<TServidorGprs*, Clock::time_point> connectingSince;
    SimProgress* progress = nullptr;
    std::map<std::int32_t, std::unique_ptr<SimViewer>> viewers;
    Language texts {kNoTexts, 1, 2};
    static constexpr LanguageTable kNoTexts[] = {{{"", "", "", "", ""}}};
    TMessageService::Presenter previousPresenter;
    std::function<bool()> previousCtrl;
    bool ctrlDown = false;
};

struct TSimTransfer {
    ~TSimTransfer()
    {
        transfer.reset();
        for (std::int32_t i = 0; i < rules.Count(); ++i)
            delete rules.Get(i);
    }
    int module = 0;
    bool reading = false;
    std::unique_ptr<TGprsRuleTransfer> transfer;
    TqvAlarmGprsList rules;
    std::vector<std::uint8_t> sent;
    // The module's desyncs as it began: one since makes its outcome unsure.
    int desyncs = 0;
    int tells = 0;
    bool kept = false;
};

struct TSimulation::TDialog {
    int module = 0;
    std::unique_ptr<TFunctionDialog> dialog;
    // Values sent whose outcome has not been told.
    int valuesUnderWay = 0;
};

struct TSimulation::TState {
    std::uint64_t serial = 0;
    std::int32_t code = 0;
    bool next = false, error = false, pending = false, requested = false, awaited = false;
    bool operator==(const TState&) const = default;
};

// --- connections ----------------------------------------------------------

TSimConnection::TSimConnection(TSimulation& simulation, TModelModule& module, std::int32_t id)
    : m_simulation(simulation), m_module(module), m_id(id)
{
}

void TSimConnection::QueuePackage(std::unique_ptr<TGprsPackage> package, std::uint64_t tag)
{
    if (!package || !package->IsValid())
        return;
    if (package->GetPayloadLength() == 0)
        m_simulation.Violation("a package with an empty payload was queued");
    if (m_terminated)
        return;
    if (m_answering) {
        m_queue.push_back({tag, std::move(package), m_simulation.Now()});
        return;
    }
    m_simulation.ViewerSent(m_module, *package, tag, false, m_simulation.Now());
}

std::size_t TSimConnection::Withdraw(std::uint64_t tag)
{
    if (tag == 0)
        return 0;
    return std::erase_if(m_queue, [tag](const TQueued& queued) { return queued.Tag == tag; });
}

void TSimConnection::Drop()
{
    if (m_terminated)
        return;
    m_terminated = true;
    m_queue.clear();
    m_simulation.LinkDropped(m_module);
}

void TSimConnection::HandOver(std::uint16_t command, const std::vector<std::uint8_t>& payload)
{
    TGprsPackage built;
    built.SetCommand(static_cast<Command>(command));
    built.SetPayload(payload.data(), payload.size());
    TGprsPackage received;
    received.SetRaw(built.Data(), built.Size());
    TGprsPackage reply;
    m_answering = true;
    m_simulation.SetDispatching(true);
    try {
        m_simulation.Manager().DispatchPackage(*this, received, reply);
    } catch (const std::exception& error) {
        // The connection counts it and the main window shows it: the module
        // server raises it only for a link whose server is gone.
        if (std::string(error.what()).find("Should have a connected server") == std::string::npos)
            m_simulation.Violation(std::string("the dispatch raised: ") + error.what());
    }
    m_simulation.SetDispatching(false);
    if (!m_terminated && reply.IsValid())
        m_simulation.ViewerSent(m_module, reply, 0, true, m_simulation.Now());
    if (m_queue.empty())
        m_answering = false;
}

int TSimConnection::ModuleIndex() const
{
    return m_module.Index;
}

bool TSimConnection::DrainOne()
{
    if (m_queue.empty())
        return false;
    TQueued next = std::move(m_queue.front());
    m_queue.pop_front();
    if (!m_terminated)
        m_simulation.ViewerSent(m_module, *next.Package, next.Tag, false, next.Queued);
    if (m_queue.empty())
        m_answering = false;
    return true;
}

// --- the simulation -------------------------------------------------------

const char* EventName(TEventKind kind)
{
    static const char* const names[] = {
        "search",        "clock",          "rule send",    "rule read",        "connect",       "disconnect",
        "connect all",   "dialog open",    "dialog value", "dialog close",     "cancel wait",   "timeout: stop",
        "timeout: call", "timeout: wait",  "editor closed", "data file closed", "server ended", "answer",
        "refuse",        "too many",       "ignore",       "next piece",       "give up",       "keep-alive",
        "asking to close", "alarm report", "own instrument list", "drop link", "link end taken in", "call",
        "auth again",    "drain",          "tick",         "wait",             "long wait",
    };
    static_assert(std::size(names) == static_cast<std::size_t>(TEventKind::Count));
    return names[static_cast<std::size_t>(kind)];
}

namespace {

// The data file of a run lives in memory where the system offers it: a run
// writes it on every event, and a disk's syncs would cost more than the run.
std::unique_ptr<QTemporaryDir> RunFolder()
{
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        return std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tavrol-gprs-sim-XXXXXX"));
    return std::make_unique<QTemporaryDir>();
}

// Two stores, each with its module; the first module has an instrument the
// file does not know yet.
struct TStore {
    const char* name;
    const char* imei;
    const char* phone;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> stored, reported;
    int rules;
};
const TStore kStores[] = {
    {"Loja A", "351000000000001", "5511", {{5, 12}}, {{5, 12}, {6, 30}}, 2},
    {"Loja B", "351000000000002", "5522", {{7, 6}}, {{7, 6}}, 1},
};

} // namespace

void TSimulation::WriteStores(const std::string& path, TSimOptions options)
{
    m_dataFile = std::make_unique<TManipulaDadosDB>(&m_neighbours->texts);
    if (!m_dataFile->Open(path))
        Violation("the data file did not open: " + m_dataFile->GetLastError());
    TServidorList made;
    for (int i = 0; i < 2; ++i) {
        auto* server = new TServidorGprs;
        server->Name = kStores[i].name;
        server->Imei = i == 0 && options.FirstImeiUnknown ? std::string() : kStores[i].imei;
        server->Phone = kStores[i].phone;
        if (!m_dataFile->AddServer(*server))
            Violation("a server was not stored: " + m_dataFile->GetLastError());
        made.AddUnique(server);
        for (const auto& [address, model] : kStores[i].stored) {
            auto* instrument = new TInstrumento;
            instrument->Address = address;
            instrument->Model = model;
            instrument->Description = "Instrument " + std::to_string(address);
            instrument->Server = server;
            if (!m_dataFile->AddInstrument(*instrument))
                Violation("an instrument was not stored");
            server->AddInstrument(instrument);
            for (int r = 0; r < kStores[i].rules; ++r) {
                TqvAlarmGprs rule;
                rule.Instrumento = instrument;
                rule.Sequencia = r + 1;
                rule.Ativo = true;
                rule.MsgErro = "Rule " + std::to_string(r + 1);
                rule.Condicao->Sequenc = 1;
                rule.Condicao->Operacao = GprsOpGreater;
                rule.Condicao->TipoDado = GprsTypeInt8;
                rule.Condicao->PosPacote = static_cast<std::uint8_t>(r);
                rule.Condicao->ValComp1 = 10 * (r + 1);
                if (!m_dataFile->AddGprsAlarm(rule))
                    Violation("a rule was not stored");
            }
        }
    }
    m_dataFile.reset();
}

TSimulation::TSimulation(TChoices& choices, TSimOptions options)
    : m_choices(choices), m_folder(RunFolder()), m_now(Clock::time_point() + 1h)
{
    // The database engine stays loaded from one run to the next: each data
    // file opened loads it, and loading it anew takes longer than a run.
    static DynamicLibrary engine;
    if (!engine.IsLoaded())
        (void)engine.Load(ResolveEngineLibrary(kEngineLibraryName));
    m_neighbours = std::make_unique<TNeighbours>(*this);
    m_neighbours->viewers[12] = std::make_unique<SimViewer>(35);
    m_neighbours->viewers[6] = std::make_unique<SimViewer>(35);
    m_neighbours->viewers[30] = std::make_unique<SimViewer>(48);
    m_neighbours->previousPresenter = MessageService().SetPresenter([this](const TMessageBox& box) {
        m_boxes.push_back(box.Text);
        if (m_quiet)
            Violation("a box after the close: " + box.Text);
        if (box.Text == kFailedCommand) {
            // Counted per operation: the one that ran as the event began, or
            // the event's own when none did.
            const int index = box.Title == "Loja B" ? 1 : 0;
            const auto key = m_before[index] != 0 ? std::make_tuple(m_managers, m_before[index], 0, index)
                                                  : std::make_tuple(m_managers, std::uint64_t(0), m_events, index);
            if (++m_failureBoxes[key] > 1)
                Violation("an operation's failure told twice");
        }
        TMessageAnswer answer;
        answer.Result = mrOk;
        // The search's question, answered either way.
        if (box.Buttons.size() > 1 && m_choices.Next(2) == 0)
            answer.Result = mrCancel;
        return answer;
    });
    m_neighbours->previousCtrl = SetCtrlKeyProbe([this] { return m_neighbours->ctrlDown; });

    m_path = m_folder->filePath(QStringLiteral("sim.vwr")).toStdString();
    // Every run of the same options begins from the same file: it is
    // written once and copied for each run.
    static std::unique_ptr<QTemporaryDir> made;
    if (!made)
        made = RunFolder();
    const QString first = made->filePath(options.FirstImeiUnknown ? QStringLiteral("unknown.vwr")
                                                                  : QStringLiteral("known.vwr"));
    if (!QFileInfo::exists(first))
        WriteStores(first.toStdString(), options);
    if (!QFile::copy(first, QString::fromStdString(m_path)))
        Violation("the data file was not copied");
    for (int i = 0; i < 2; ++i) {
        const TStore& store = kStores[i];
        auto module = std::make_unique<TModelModule>();
        module->Index = i;
        module->Imei = store.imei;
        module->Phone = store.phone;
        module->Instruments = store.reported;
        m_modules.push_back(std::move(module));
    }
    m_dataFile.reset();
    OpenFile();
    for (int i = 0; i < 2; ++i)
        m_modules[static_cast<std::size_t>(i)]->Rules = StoredRules(i);
    MakeManager();
}

TSimulation::~TSimulation()
{
    m_dialog.reset();
    m_transfers.clear();
    EndManager();
    m_servers.reset();
    m_dataFile.reset();
    MessageService().SetPresenter(m_neighbours->previousPresenter);
    SetCtrlKeyProbe(m_neighbours->previousCtrl);
}

void TSimulation::OpenFile()
{
    m_storedRules[0].reset();
    m_storedRules[1].reset();
    m_dataFile = std::make_unique<TManipulaDadosDB>(&m_neighbours->texts);
    if (!m_dataFile->Open(m_path))
        Violation("the data file did not open again: " + m_dataFile->GetLastError());
    m_servers = std::make_unique<TServidorList>();
    if (!m_dataFile->LoadServers(*m_servers))
        Violation("the servers did not load: " + m_dataFile->GetLastError());
    for (std::int32_t i = 0; i < m_servers->Count(); ++i)
        if (auto* server = dynamic_cast<TServidorGprs*>(m_servers->Get(i))) {
            if (!m_dataFile->LoadInstruments(*server))
                Violation("the instruments did not load");
            WireServer(server);
        }
    if (m_manager) {
        m_manager->Servers = m_servers.get();
        m_manager->DataFile = m_dataFile.get();
        if (!m_manager->Listen(0, QHostAddress::LocalHost))
            Violation("the module server did not listen");
    }
}

void TSimulation::WireServer(TServidorGprs* server)
{
    server->OnConnectRequest = [this](TServidorGprs* sender) {
        m_neighbours->connectingSince[sender] = m_now;
        if (m_manager)
            m_manager->RequestConnection(sender);
    };
    server->OnDisconnectRequest = [this](TServidorGprs* sender) {
        if (m_manager)
            m_manager->DropConnection(sender);
    };
}

TServidorGprs* TSimulation::Server(int index) const
{
    if (!m_servers || index >= m_servers->Count())
        return nullptr;
    return dynamic_cast<TServidorGprs*>(m_servers->Get(index));
}

void TSimulation::MakeManager()
{
    ++m_managers;
    m_manager = std::make_unique<TGprsServerManager>();
    m_manager->SelectLanguage(2);
    m_manager->SetMainWindow(m_neighbours.get());
    m_manager->SetDialogs(m_neighbours.get());
    m_manager->SetPluginHost(m_neighbours.get());
    m_manager->SetMonitor(m_neighbours.get());
    m_manager->SetViewerLookup([this](std::int32_t model) -> IGprsModelViewer* {
        const auto it = m_neighbours->viewers.find(model);
        return it == m_neighbours->viewers.end() ? nullptr : it->second.get();
    });
    m_manager->SetClock([this] { return m_now; });
    m_manager->OnCliConnect = [this](TGprsServerManager*, std::int32_t id) {
        for (int i = 0; i < 2; ++i)
            if (TServidorGprs* server = Server(i); server && server->ConnectionId == id)
                server->SetConnected();
    };
    m_manager->OnCliDisconnect = [this](TGprsServerManager*, std::int32_t id) {
        for (int i = 0; i < 2; ++i)
            if (TServidorGprs* server = Server(i); server && server->ConnectionId == id)
                server->SetConnectionLost();
    };
    m_manager->Servers = m_servers.get();
    m_manager->DataFile = m_dataFile.get();
    if (!m_manager->Listen(0, QHostAddress::LocalHost))
        Violation("the module server did not listen");
}

void TSimulation::EndManager()
{
    m_manager.reset();
    // Its connections' ends were its own to take in.
    m_ending.clear();
    for (auto& module : m_modules)
        module->Link.reset();
}

void TSimulation::CloseFile()
{
    // As the main window closes a data file: the operations end without a
    // word, the listening ends, the servers go.
    m_dialog.reset();
    if (m_manager) {
        m_manager->EndOperationsQuietly();
        if (m_manager->IsActive())
            m_manager->Stop();
        m_manager->Servers = nullptr;
        m_manager->DataFile = nullptr;
    }
    if (m_servers)
        for (std::int32_t i = m_servers->Count() - 1; i >= 0; --i)
            m_servers->Get(i)->Disconnect();
    m_neighbours->timeoutShown.clear();
    m_neighbours->connectingSince.clear();
    m_servers.reset();
    m_dataFile.reset();
    TakeInLinkEnds();
    m_transfers.erase(std::remove_if(m_transfers.begin(), m_transfers.end(),
                                     [](const auto& t) { return !t->kept; }),
                      m_transfers.end());
}

std::vector<std::uint8_t> TSimulation::StoredRules(int index)
{
    TServidorGprs* server = Server(index);
    std::vector<std::uint8_t> bytes;
    if (!server || !m_dataFile)
        return bytes;
    // The set changes only as a transfer stores one, at the module's
    // acknowledgement: read again only after one.
    auto& cached = m_storedRules[static_cast<std::size_t>(index)];
    if (cached)
        return *cached;
    // Read through a server of its own: what the data file holds, whatever
    // the live server has loaded (a disconnected one holds no instruments).
    TServidorGprs stored;
    stored.Id = server->Id;
    OwnedRules rules;
    if (!m_dataFile->LoadInstruments(stored) || !m_dataFile->LoadGprsAlarmsOfServer(stored, rules.List))
        Violation("the rules did not load");
    rules.List.SortBySequence();
    std::string error;
    const GprsFrameLengthOf lengths = [this](const TInstrumento& instrument) -> std::optional<std::int32_t> {
        const auto it = m_neighbours->viewers.find(instrument.Model);
        if (it == m_neighbours->viewers.end())
            return std::nullopt;
        return it->second->GetGprsFrameLength(instrument);
    };
    if (!SerializeAlarms(rules.List, lengths, bytes, error))
        Violation("the stored rules do not make a set: " + error);
    if (bytes.empty())
        bytes.push_back(GprsEmptyAlarmSet);
    cached = bytes;
    return bytes;
}

bool TSimulation::WindowOpen() const
{
    return m_neighbours->progress && m_neighbours->progress->Open;
}

std::uint64_t TSimulation::Serial(int index) const
{
    const TServidorGprs* server = Server(index);
    return server ? RunningSerial(*server) : 0;
}

TSimulation::TState TSimulation::StateOf(int index) const
{
    TState state;
    const TServidorGprs* server = Server(index);
    if (!server || !m_manager)
        return state;
    state.serial = RunningSerial(*server);
    state.code = Code(*server);
    state.next = HasNextStep(*server);
    state.error = HasStepError(*server);
    state.pending = HasPendingAction(*server);
    state.requested = Requested(*server);
    state.awaited = m_manager->AwaitedServer() == server;
    return state;
}

void TSimulation::Violation(const std::string& what)
{
    if (!m_failure.empty())
        return;
    m_failure = "event " + std::to_string(m_events) + ": " + what;
    // What each server runs, for the reader of the failure.
    std::string state;
    for (int i = 0; i < 2; ++i)
        if (const TServidorGprs* server = Server(i))
            state += std::string(i ? ", B: " : " (A: ") + "operation " + std::to_string(Code(*server)) + " #" +
                     std::to_string(RunningSerial(*server)) + " link state " + std::to_string(server->LinkState) +
                     " status " + std::to_string(server->Status()) + (Requested(*server) ? " woken" : "") +
                     (m_manager && m_manager->AwaitedServer() == server ? " awaited" : "");
    if (!state.empty())
        m_failure += state + ")";
}

std::string TSimulation::Log(std::size_t last) const
{
    std::ostringstream out;
    const std::size_t from = m_log.size() > last ? m_log.size() - last : 0;
    for (std::size_t i = from; i < m_log.size(); ++i)
        out << m_log[i] << '\n';
    return out.str();
}

// --- what the viewer sends -----------------------------------------------

void TSimulation::ViewerSent(TModelModule& module, const TGprsPackage& package, std::uint64_t tag, bool reply,
                             Clock::time_point queued)
{
    const std::uint16_t command = package.GetCommand();
    const std::uint8_t* data = package.GetPayload();
    std::vector<std::uint8_t> payload;
    if (data)
        payload.assign(data, data + package.GetPayloadLength());
    m_sent.emplace_back(module.Index, command);
    m_log.push_back("    --> " + std::string(module.Index == 0 ? "A " : "B ") + GprsCommandName(command) +
                    (tag ? " #" + std::to_string(tag) : std::string()));

    // No package of an ended operation goes out, but a leave of
    // configuration mode.
    const std::uint64_t running = Serial(module.Index);
    if (tag != 0 && tag != running && command != Code16(Command::ExitCfgMode))
        Violation(std::string("a package of an operation that does not run went out: ") + GprsCommandName(command));
    // An answer that is not an operation's moves no package of it.
    if (m_dispatching && m_answering == module.Index && running != 0 && tag == running &&
        (m_answerIsOwn || m_answerTag != running))
        Violation(std::string("an answer not its own moved an operation: ") + GprsCommandName(command));

    switch (static_cast<Command>(command)) {
    case Command::Ack_OK:
        if (!module.Pieces.empty())
            module.OkReceived = true;
        return;
    case Command::Ack_ERROR:
        return;
    case Command::AuthOK:
        // Only a module that was woken acknowledges its welcome.
        if (!module.Conex)
            return;
        break;
    default:
        break;
    }
    // One request on the wire at a time: the one before has had its answer,
    // or the package wait has passed; or the link is about to end with the
    // file or the module server, and nothing more is read from it.
    if (module.Outstanding && m_now - module.Outstanding->Since < PackageWait() && !m_quiet)
        Violation(std::string("a request went out while another waits for its answer: ") +
                  GprsCommandName(command) + " after " + GprsCommandName(module.Outstanding->Command));
    if (command == Code16(Command::AddAlarm) || command == Code16(Command::AddAlarmPageEnd))
        module.SetSent = true;
    // A reply that asks something is the running operation's.
    const std::uint64_t sequence = ++m_requests;
    module.Outstanding = TModelModule::TOutstanding {command, reply ? running : tag, queued, sequence};
    module.Inbox.push_back({command, payload, sequence});
}

void TSimulation::LinkDropped(TModelModule& module)
{
    module.SetSent = false;
    // What the viewer stored meanwhile may be what it believed the module took.
    if (module.Desynced)
        module.RulesUnknown = true;
    module.Desynced = false;
    module.Inbox.clear();
    module.Pieces.clear();
    module.Outstanding.reset();
    module.ConfigMode = false;
    module.Pages.clear();
    if (module.Link)
        m_ending.push_back(std::move(module.Link));
}

void TSimulation::TakeInLinkEnds()
{
    std::vector<std::unique_ptr<TSimConnection>> ending;
    ending.swap(m_ending);
    for (auto& connection : ending)
        if (m_manager)
            m_manager->ConnectionEnded(connection.get());
}

// --- the module ------------------------------------------------------------

void TSimulation::ModuleSends(TModelModule& module, Command command, const std::vector<std::uint8_t>& payload)
{
    if (!module.LinkUp())
        return;
    // A connection reads the module's next package only once what it
    // queued has gone out.
    while (module.Link->Queued()) {
        m_now += GprsTimings().Spacing;
        module.Link->DrainOne();
    }
    if (!module.LinkUp())
        return;
    const std::uint16_t code = Code16(command);
    m_log.push_back("    <-- " + std::string(module.Index == 0 ? "A " : "B ") + GprsCommandName(code));
    bool answer = false;
    std::uint64_t tag = 0;
    if (module.Outstanding) {
        if (EndsAnswer(module.Outstanding->Command, code)) {
            answer = true;
            tag = module.Outstanding->Tag;
            module.Outstanding.reset();
        } else if (PieceOfAnswer(module.Outstanding->Command, code)) {
            answer = true;
            tag = module.Outstanding->Tag;
            module.Outstanding->Since = m_now;
        }
    }
    const TState before[2] = {StateOf(0), StateOf(1)};
    // The data file takes a set only at an acknowledgement after a set's last
    // page went out.
    if (command == Command::Ack_OK_QVCel && module.SetSent)
        m_storedRules[static_cast<std::size_t>(module.Index)].reset();
    m_answering = module.Index;
    m_answerTag = tag;
    m_answerIsOwn = !answer;
    module.Link->HandOver(code, payload);
    m_answering = -1;
    const int other = 1 - module.Index;
    const TState after = StateOf(other);
    if (!(after == before[other]) && !(before[other].awaited && !after.awaited && after.serial != before[other].serial))
        Violation("a package of one module moved the other's operation");
    const TState mine = StateOf(module.Index);
    const std::uint64_t was = before[module.Index].serial;
    if (was != 0 && (!answer || tag != was) && mine.serial == was && !(mine == before[module.Index]))
        Violation(std::string("a package not its answer moved an operation: ") + GprsCommandName(code));
}

std::vector<std::uint8_t> TSimulation::SetupFrame(const TModelModule& module, std::uint8_t address) const
{
    std::uint8_t model = 0;
    for (const auto& [a, m] : module.Instruments)
        if (a == address)
            model = m;
    const std::size_t length = model == 30 ? 48 : 35;
    std::vector<std::uint8_t> frame {address, model};
    for (std::size_t i = 0; frame.size() + 2 < length; ++i)
        frame.push_back(static_cast<std::uint8_t>(i));
    std::uint32_t sum = 0;
    for (std::uint8_t b : frame)
        sum += b;
    frame.push_back(static_cast<std::uint8_t>(sum >> 8 & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    return frame;
}

void TSimulation::Answer(TModelModule& module, TEventKind how)
{
    TModuleRequest request = std::move(module.Inbox.front());
    module.Inbox.pop_front();
    const auto command = static_cast<Command>(request.Command);
    const bool attributable = module.Outstanding && module.Outstanding->Sequence == request.Sequence;
    const bool late = !attributable || m_now - module.Outstanding->Since >= PackageWait();
    if (!attributable && how != TEventKind::Ignore) {
        module.Desynced = true;
        ++module.Desyncs;
    }
    const auto acknowledge = [&] { ModuleSends(module, Command::Ack_OK_QVCel, Bytes(" ")); };
    bool allowed = true;
    switch (command) {
    case Command::AddAlarm:
    case Command::AddAlarmPageBegin:
    case Command::AddAlarmPage:
    case Command::AddAlarmPageEnd:
    case Command::InstrSearch:
    case Command::GetSetup:
    case Command::GetAlarmCfg:
    case Command::SetFunction:
        allowed = module.ConfigMode;
        break;
    default:
        break;
    }
    // A module that refuses to leave configuration mode stays in it: that
    // is its own doing.
    const bool refused = how == TEventKind::Refuse || how == TEventKind::TooMany || (how != TEventKind::Ignore && !allowed);
    if (refused && command == Command::ExitCfgMode)
        module.RefusedLeave = true;
    if (how == TEventKind::Refuse || (how != TEventKind::Ignore && !allowed)) {
        ModuleSends(module, Command::Ack_ERROR_QVCel, Bytes("ERRO"));
        return;
    }
    if (how == TEventKind::TooMany) {
        ModuleSends(module, Command::TooManyAlarms, Bytes(" "));
        return;
    }
    // What the request does to the module, answered or not (an ignored
    // request was carried out, its answer lost). A whole set is the
    // module's once it takes its last page.
    const bool ignored = how == TEventKind::Ignore;
    if (command == Command::SetCfgMode) {
        module.ConfigMode = true;
        module.RefusedLeave = false;
    } else if (command == Command::ExitCfgMode) {
        module.ConfigMode = false;
        module.RefusedLeave = false;
        module.Pages.clear();
    }
    if (allowed) {
        if (command == Command::AddAlarm) {
            module.Rules = request.Payload;
            module.RulesUnknown = ignored || late;
        } else if (command == Command::AddAlarmPageBegin) {
            module.Pages = request.Payload;
        } else if (command == Command::AddAlarmPage) {
            module.Pages.insert(module.Pages.end(), request.Payload.begin(), request.Payload.end());
        } else if (command == Command::AddAlarmPageEnd && !module.Pages.empty()) {
            module.Rules = module.Pages;
            module.Rules.insert(module.Rules.end(), request.Payload.begin(), request.Payload.end());
            module.Pages.clear();
            module.RulesUnknown = ignored || late;
        }
    }
    if (ignored)
        return;
    switch (command) {
    case Command::InstrumentList:
    case Command::InstrSearch: {
        std::vector<std::uint8_t> pairs;
        for (const auto& [address, model] : module.Instruments) {
            pairs.push_back(address);
            pairs.push_back(model);
        }
        ModuleSends(module, command, pairs);
        return;
    }
    case Command::GetSetup:
        ModuleSends(module, Command::GetSetup,
                    SetupFrame(module, request.Payload.empty() ? std::uint8_t(0) : request.Payload[0]));
        return;
    case Command::GetAlarmInfo: {
        // No record, or one, then the end mark; the module acknowledges the
        // request after the viewer's OK to the end.
        std::vector<std::uint8_t> end(45, 0);
        end[0] = 0xFF;
        module.Pieces.clear();
        if (m_choices.Next(2) == 0) {
            std::vector<std::uint8_t> record(45, 0);
            record[0] = 1;
            record[1] = 1;
            record[2] = 26;
            record[25] = 1;
            module.Pieces.push_back({Code16(Command::AlarmInfoEnd), end});
            module.Pieces.push_back({Code16(Command::Ack_OK_QVCel), Bytes(" ")});
            module.OkReceived = false;
            ModuleSends(module, Command::AlarmInfoAppend, record);
        } else {
            module.Pieces.push_back({Code16(Command::Ack_OK_QVCel), Bytes(" ")});
            module.OkReceived = false;
            ModuleSends(module, Command::AlarmInfoEnd, end);
        }
        return;
    }
    case Command::GetAlarmCfg: {
        std::vector<TModuleRequest> pieces;
        for (std::size_t at = 0; at < module.Rules.size(); at += 100) {
            const std::size_t to = std::min(module.Rules.size(), at + 100);
            pieces.push_back({Code16(Command::GetAlarmCfg),
                              std::vector<std::uint8_t>(module.Rules.begin() + static_cast<std::ptrdiff_t>(at),
                                                        module.Rules.begin() + static_cast<std::ptrdiff_t>(to))});
        }
        if (pieces.empty())
            pieces.push_back({Code16(Command::GetAlarmCfg), {GprsEmptyAlarmSet}});
        pieces.back().Command = Code16(Command::GetAlarmCfgEnd);
        TModuleRequest first = std::move(pieces.front());
        module.Pieces.assign(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
        module.OkReceived = false;
        ModuleSends(module, static_cast<Command>(first.Command), first.Payload);
        return;
    }
    case Command::SetCfgMode:
    case Command::ExitCfgMode:
    case Command::SetRTC:
    case Command::SetFunction:
    case Command::SetKeepAlive:
    case Command::AuthOK:
    case Command::AddAlarm:
    case Command::AddAlarmPageBegin:
    case Command::AddAlarmPage:
    case Command::AddAlarmPageEnd:
        acknowledge();
        return;
    default:
        // Nothing else is a request of the viewer's.
        return;
    }
}

void TSimulation::Call(TModelModule& module)
{
    if (module.Link)
        module.Link->Drop(); // one module, one connection: the old one ends first
    module.Link = std::make_unique<TSimConnection>(*this, module, ++m_nextConnection);
    module.Conex = module.Woken;
    module.Woken = false;
    module.ConfigMode = false;
    m_manager->AdoptConnection(module.Link.get());
    ModuleSends(module, Command::Auth,
                Bytes(module.Imei + ";1.4.0.12;CONEX=" + (module.Conex ? "1" : "0") + ";ALARM=1;"));
}

// --- the operator -------------------------------------------------------------

void TSimulation::StartTransfer(int index, bool reading, int change)
{
    TServidorGprs* server = Server(index);
    if (!server || !m_dataFile)
        return;
    auto slot = std::make_shared<TSimTransfer>();
    slot->module = index;
    slot->reading = reading;
    slot->desyncs = m_modules[static_cast<std::size_t>(index)]->Desyncs;
    slot->transfer = std::make_unique<TGprsRuleTransfer>(*m_manager, *server);
    TSimTransfer* held = slot.get();
    slot->transfer->OnFinished = [this, held](TGprsRuleTransfer::Outcome outcome, const std::string&) {
        TransferFinished(*held, static_cast<int>(outcome));
    };
    if (!reading) {
        if (!m_dataFile->LoadGprsAlarmsOfServer(*server, slot->rules))
            Violation("the editor's rules did not load");
        RemovePlaceholders(slot->rules);
        // The operator's edit: none, a rule more, one less, a value changed.
        if (change == 1 && server->Instruments.Count() > 0) {
            auto* rule = new TqvAlarmGprs;
            rule->Instrumento = server->Instruments.Get(0);
            rule->Ativo = true;
            rule->MsgErro = "Added";
            rule->Condicao->Sequenc = 1;
            rule->Condicao->Operacao = GprsOpLess;
            rule->Condicao->TipoDado = GprsTypeInt8;
            rule->Condicao->PosPacote = 3;
            rule->Condicao->ValComp1 = static_cast<std::int32_t>(m_events % 100);
            slot->rules.Add(rule);
        } else if (change == 2 && slot->rules.Count() > 0) {
            TqvAlarmGprs* last = slot->rules.Get(slot->rules.Count() - 1);
            slot->rules.Delete(slot->rules.Count() - 1);
            delete last;
        } else if (change == 3 && slot->rules.Count() > 0) {
            slot->rules.Get(0)->Condicao->ValComp1 = static_cast<std::int32_t>(m_events % 100);
        }
    }
    m_transfers.push_back(slot);
    const bool started = reading ? slot->transfer->Read(slot->rules) : slot->transfer->Send(slot->rules);
    if (started && !reading) {
        const GprsFrameLengthOf lengths = m_manager->FrameLengths();
        std::string error;
        if (!SerializeAlarms(slot->rules, lengths, slot->sent, error))
            Violation("a set that started does not make a set");
        if (slot->sent.empty())
            slot->sent.push_back(GprsEmptyAlarmSet);
    }
}

void TSimulation::TransferFinished(TSimTransfer& transfer, int outcome)
{
    using Outcome = TGprsRuleTransfer::Outcome;
    if (++transfer.tells > 1)
        Violation("a rule transfer told its end twice");
    if (m_quiet)
        Violation("a rule transfer told its end after the close");
    m_told.push_back({transfer.module, transfer.reading, outcome});
    m_log.push_back("    told " + std::string(transfer.reading ? "read " : "send ") + std::to_string(outcome));
    TModelModule& module = *m_modules[static_cast<std::size_t>(transfer.module)];
    if (module.Desynced || module.Desyncs != transfer.desyncs) {
        module.RulesUnknown = true;
        return;
    }
    if (transfer.reading) {
        // A kept read's rules went to its keeper; a server disconnected
        // meanwhile has let go of the instruments they were read for.
        if (static_cast<Outcome>(outcome) != Outcome::Read || !Server(transfer.module) || transfer.kept ||
            Server(transfer.module)->Instruments.Count() == 0)
            return;
        // What was read is what the module holds, read for the instruments
        // the data file holds (a server disconnected meanwhile has let go of
        // its own).
        TServidorGprs stored;
        stored.Id = Server(transfer.module)->Id;
        if (!m_dataFile || !m_dataFile->LoadInstruments(stored))
            return;
        TGprsAlarmParse parsed = ParseAlarms(module.Rules, stored);
        OwnedRules held;
        parsed.MoveTo(held.List);
        RemovePlaceholders(held.List);
        if (Keys(held.List) != Keys(transfer.rules))
            Violation("a read told " + std::to_string(transfer.rules.Count()) + " rules while the module holds " +
                      std::to_string(held.List.Count()));
        return;
    }
    if (static_cast<Outcome>(outcome) == Outcome::Busy || static_cast<Outcome>(outcome) == Outcome::Refused)
        return;
    // After a send's told outcome the module and the data file hold one set,
    // unless the module may still take the set's last page.
    for (const TModuleRequest& request : module.Inbox)
        if (request.Command == Code16(Command::AddAlarm) || request.Command == Code16(Command::AddAlarmPageEnd))
            return;
    const std::vector<std::uint8_t> stored = StoredRules(transfer.module);
    if (static_cast<Outcome>(outcome) == Outcome::Sent) {
        if (module.Rules != transfer.sent || stored != transfer.sent)
            Violation("a send told as sent while the module or the data file holds another set: sent " +
                      std::to_string(transfer.sent.size()) + " bytes, module " + std::to_string(module.Rules.size()) +
                      ", data file " + std::to_string(stored.size()));
    } else if (!module.RulesUnknown && module.Rules != stored) {
        Violation("a send told as not sent while the module took the set the data file does not hold: module " +
                  std::to_string(module.Rules.size()) + " bytes, data file " + std::to_string(stored.size()));
    }
}

void TSimulation::OpenDialog(int index)
{
    TServidorGprs* server = Server(index);
    if (!server)
        return;
    m_dialog = std::make_unique<TDialog>();
    m_dialog->module = index;
    m_dialog->dialog = std::make_unique<TFunctionDialog>(*m_manager, *server);
    TDialog* dialog = m_dialog.get();
    const auto told = [this, dialog] {
        if (m_quiet)
            Violation("the dialog was told something after the close");
        if (--dialog->valuesUnderWay < 0)
            Violation("a value's outcome told twice");
    };
    dialog->dialog->OnSent = told;
    dialog->dialog->OnFailed = told;
}

void TSimulation::SendValue(int variant)
{
    if (!m_dialog || !m_dialog->dialog->Entered())
        return;
    TGprsFunctionParams params;
    params.Address = 5;
    params.Group = 2;
    params.Function = static_cast<std::uint8_t>(variant + 1);
    params.Values[0] = static_cast<std::int16_t>(100 + variant);
    params.Count = 1;
    params.Command = variant % 2 ? 'A' : '@';
    // A value the module server refused as busy gets no outcome.
    ++m_dialog->valuesUnderWay;
    if (!m_dialog->dialog->Send(params, variant % 2 != 0))
        --m_dialog->valuesUnderWay;
}

void TSimulation::CloseDialog()
{
    if (!m_dialog)
        return;
    m_dialog->dialog->Close();
    m_dialog.reset();
}

// --- events -----------------------------------------------------------------

bool TSimulation::Enabled(const TEvent& event) const
{
    const TModelModule& module = *m_modules[static_cast<std::size_t>(event.Module)];
    const TServidorGprs* server = Server(event.Module);
    const bool dialog = m_dialog != nullptr;
    switch (event.Kind) {
    case TEventKind::Search:
    case TEventKind::Clock:
    case TEventKind::RuleSend:
    case TEventKind::RuleRead:
    case TEventKind::Connect:
    case TEventKind::Disconnect:
    case TEventKind::ConnectAll:
    case TEventKind::DialogOpen:
    case TEventKind::EditorClosed:
    case TEventKind::DataFileClosed:
    case TEventKind::ModuleServerEnded:
        // The dialog is modal: the main window waits for it.
        if (dialog || !server)
            return false;
        if (event.Kind == TEventKind::EditorClosed)
            return std::any_of(m_transfers.begin(), m_transfers.end(), [](const auto& t) {
                return !t->kept && t->tells == 0 && t->transfer && t->transfer->Running();
            });
        return true;
    case TEventKind::DialogSend:
        return dialog && m_dialog->dialog->Entered();
    case TEventKind::DialogClose:
        return dialog;
    case TEventKind::CancelWait:
        return WindowOpen();
    case TEventKind::TimeoutStop:
    case TEventKind::TimeoutConnect:
    case TEventKind::TimeoutWait:
        return server && m_neighbours->timeoutShown.count(const_cast<TServidorGprs*>(server)) > 0;
    case TEventKind::Answer:
    case TEventKind::Refuse:
    case TEventKind::TooMany:
    case TEventKind::Ignore:
        return module.LinkUp() && !module.Inbox.empty() && module.Pieces.empty();
    case TEventKind::NextPiece:
        return module.LinkUp() && !module.Pieces.empty() && module.OkReceived;
    case TEventKind::GiveUpExchange:
        return module.LinkUp() && !module.Pieces.empty();
    case TEventKind::KeepAlive:
    case TEventKind::AskingToClose:
        return module.LinkUp() && module.Link->Authenticated();
    case TEventKind::AlarmReport:
        return module.LinkUp() && module.Link->Authenticated() &&
               !(module.Outstanding && module.Outstanding->Command == Code16(Command::GetAlarmInfo));
    case TEventKind::OwnInstrumentList:
        return module.LinkUp() && module.Link->Authenticated() &&
               !(module.Outstanding && module.Outstanding->Command == Code16(Command::InstrumentList));
    case TEventKind::DropLink:
        return module.LinkUp();
    case TEventKind::LinkEndTakenIn:
        return !m_ending.empty();
    case TEventKind::Call:
        return server != nullptr;
    case TEventKind::AuthAgain:
        return module.LinkUp() && !module.Link->Authenticated();
    case TEventKind::Drain:
        return module.Link && module.Link->Queued();
    case TEventKind::Tick:
    case TEventKind::Wait:
    case TEventKind::LongWait:
        return true;
    case TEventKind::Count:
        break;
    }
    return false;
}

TEvent TSimulation::Choose()
{
    // Weights: the modules answer most often, so that operations get far;
    // the operator and the clock come between; the ends of everything seldom.
    static const std::pair<TEventKind, int> weights[] = {
        {TEventKind::Search, 3},          {TEventKind::Clock, 3},        {TEventKind::RuleSend, 4},
        {TEventKind::RuleRead, 3},        {TEventKind::Connect, 3},      {TEventKind::Disconnect, 1},
        {TEventKind::ConnectAll, 2},      {TEventKind::DialogOpen, 2},   {TEventKind::DialogSend, 8},
        {TEventKind::DialogClose, 4},     {TEventKind::CancelWait, 6},   {TEventKind::TimeoutStop, 1},
        {TEventKind::TimeoutConnect, 1},  {TEventKind::TimeoutWait, 1},  {TEventKind::EditorClosed, 2},
        {TEventKind::DataFileClosed, 1},  {TEventKind::ModuleServerEnded, 1}, {TEventKind::Answer, 30},
        {TEventKind::Refuse, 3},          {TEventKind::TooMany, 1},      {TEventKind::Ignore, 2},
        {TEventKind::NextPiece, 12},      {TEventKind::GiveUpExchange, 1}, {TEventKind::KeepAlive, 2},
        {TEventKind::AskingToClose, 2},   {TEventKind::AlarmReport, 1},  {TEventKind::OwnInstrumentList, 1},
        {TEventKind::DropLink, 2},        {TEventKind::LinkEndTakenIn, 8}, {TEventKind::Call, 5},
        {TEventKind::AuthAgain, 2},       {TEventKind::Drain, 10},       {TEventKind::Tick, 10},
        {TEventKind::Wait, 4},            {TEventKind::LongWait, 4},
    };
    // Events of neither module in particular are chosen once, not once a module.
    static const std::set<TEventKind> shared = {
        TEventKind::ConnectAll,     TEventKind::DialogSend, TEventKind::DialogClose,    TEventKind::CancelWait,
        TEventKind::EditorClosed,   TEventKind::DataFileClosed, TEventKind::ModuleServerEnded,
        TEventKind::LinkEndTakenIn, TEventKind::Tick,       TEventKind::Wait,           TEventKind::LongWait,
    };
    std::vector<std::pair<TEvent, int>> enabled;
    int total = 0;
    for (const auto& [kind, weight] : weights)
        for (int module = 0; module < (shared.count(kind) ? 1 : 2); ++module) {
            TEvent event {kind, module, 0};
            if (!Enabled(event))
                continue;
            // A module whose link is down, or that was woken, calls soon.
            const TModelModule& each = *m_modules[static_cast<std::size_t>(module)];
            const int w = kind == TEventKind::Call && (!each.LinkUp() || each.Woken) ? weight * 4 : weight;
            enabled.emplace_back(event, w);
            total += w;
        }
    std::uint32_t pick = m_choices.Next(static_cast<std::uint32_t>(total));
    for (auto& [event, weight] : enabled) {
        if (pick < static_cast<std::uint32_t>(weight)) {
            event.Variant = static_cast<int>(m_choices.Next(4));
            return event;
        }
        pick -= static_cast<std::uint32_t>(weight);
    }
    return {TEventKind::Tick, 0, 0};
}

void TSimulation::Advance(std::chrono::milliseconds by)
{
    DrainAll();
    TakeInLinkEnds();
    m_now += by;
    // A server still connecting after the connection time-out gets its dialog.
    for (int i = 0; i < 2; ++i) {
        TServidorGprs* server = Server(i);
        if (!server)
            continue;
        auto since = m_neighbours->connectingSince.find(server);
        if (server->Status() != 0)
            m_neighbours->connectingSince.erase(server);
        else if (since != m_neighbours->connectingSince.end() && m_now - since->second > GprsTimings().ConnectTimeout)
            m_neighbours->timeoutShown.insert(server);
    }
    if (m_manager)
        m_manager->OnStepWatchTimer();
    m_watched = m_now;
    DrainAll();
}

void TSimulation::DrainAll()
{
    for (bool any = true; any;) {
        any = false;
        for (auto& module : m_modules)
            if (module->Link && module->Link->Queued()) {
                m_now += GprsTimings().Spacing;
                module->Link->DrainOne();
                any = true;
            }
    }
}

bool TSimulation::Do(const TEvent& event)
{
    if (!m_failure.empty())
        return false;
    ++m_events;
    m_log.push_back(std::to_string(m_events) + " " + EventName(event.Kind) + " " + (event.Module ? "B" : "A") +
                    (event.Variant ? " " + std::to_string(event.Variant) : std::string()));
    while (m_log.size() > 400)
        m_log.pop_front();
    for (int i = 0; i < 2; ++i)
        m_before[i] = Serial(i);
    Act(event);
    // What the module server left for the event loop (closed windows freed,
    // ends told later); its timers never fire: the clock is the simulation's.
    QCoreApplication::sendPostedEvents();
    Check();
    return m_failure.empty();
}

void TSimulation::Act(const TEvent& event)
{
    TModelModule& module = *m_modules[static_cast<std::size_t>(event.Module)];
    TServidorGprs* server = Server(event.Module);
    switch (event.Kind) {
    case TEventKind::Search:
        m_manager->FindInstruments(server);
        break;
    case TEventKind::Clock:
        m_manager->SyncClock(server);
        break;
    case TEventKind::RuleSend:
        StartTransfer(event.Module, false, event.Variant);
        break;
    case TEventKind::RuleRead:
        StartTransfer(event.Module, true, 0);
        break;
    case TEventKind::Connect:
        server->Connect();
        break;
    case TEventKind::Disconnect:
        server->Disconnect();
        break;
    case TEventKind::ConnectAll:
        for (int i = 0; i < 2; ++i)
            if (TServidorGprs* each = Server(i))
                each->Connect();
        break;
    case TEventKind::DialogOpen:
        OpenDialog(event.Module);
        break;
    case TEventKind::DialogSend:
        SendValue(event.Variant);
        break;
    case TEventKind::DialogClose:
        CloseDialog();
        break;
    case TEventKind::CancelWait:
        if (WindowOpen() && m_neighbours->progress->OnCancel) {
            const auto cancel = m_neighbours->progress->OnCancel;
            cancel();
        }
        break;
    case TEventKind::TimeoutStop:
        m_neighbours->timeoutShown.erase(server);
        server->Disconnect();
        break;
    case TEventKind::TimeoutConnect:
        m_neighbours->timeoutShown.erase(server);
        server->Connect();
        break;
    case TEventKind::TimeoutWait:
        m_neighbours->timeoutShown.erase(server);
        m_neighbours->connectingSince[server] = m_now;
        break;
    case TEventKind::EditorClosed:
        for (auto& slot : m_transfers)
            if (!slot->kept && slot->tells == 0 && slot->transfer && slot->transfer->Running()) {
                slot->kept = true;
                m_manager->KeepRuleTransfer(std::move(slot->transfer));
                break;
            }
        break;
    case TEventKind::DataFileClosed:
        m_quiet = true;
        CloseFile();
        m_quiet = false;
        OpenFile();
        break;
    case TEventKind::ModuleServerEnded:
        m_quiet = true;
        m_dialog.reset();
        EndManager();
        m_transfers.clear();
        if (m_servers)
            for (std::int32_t i = m_servers->Count() - 1; i >= 0; --i)
                m_servers->Get(i)->Disconnect();
        m_servers.reset();
        m_dataFile.reset();
        m_neighbours->timeoutShown.clear();
        m_neighbours->connectingSince.clear();
        m_quiet = false;
        OpenFile();
        MakeManager();
        break;
    case TEventKind::Answer:
    case TEventKind::Refuse:
    case TEventKind::TooMany:
    case TEventKind::Ignore:
        Answer(module, event.Kind);
        break;
    case TEventKind::NextPiece: {
        TModuleRequest next = std::move(module.Pieces.front());
        module.Pieces.pop_front();
        module.OkReceived = false;
        ModuleSends(module, static_cast<Command>(next.Command), next.Payload);
        break;
    }
    case TEventKind::GiveUpExchange:
        module.Pieces.clear();
        break;
    case TEventKind::KeepAlive:
        ModuleSends(module, Command::KeepAlive, Bytes(" "));
        break;
    case TEventKind::AskingToClose:
        m_neighbours->ctrlDown = event.Variant % 2 != 0;
        ModuleSends(module, Command::AskingToClose, Bytes(" "));
        m_neighbours->ctrlDown = false;
        break;
    case TEventKind::AlarmReport: {
        std::vector<std::uint8_t> record(45, 0);
        record[0] = 2;
        record[1] = 2;
        record[2] = 26;
        record[25] = 2;
        ModuleSends(module, Command::AlarmInfoEnd, record);
        break;
    }
    case TEventKind::OwnInstrumentList: {
        std::vector<std::uint8_t> pairs;
        for (const auto& [address, model] : module.Instruments) {
            pairs.push_back(address);
            pairs.push_back(model);
        }
        ModuleSends(module, Command::InstrumentList, pairs);
        break;
    }
    case TEventKind::DropLink:
        module.Link->Drop();
        break;
    case TEventKind::LinkEndTakenIn: {
        std::unique_ptr<TSimConnection> ended = std::move(m_ending.front());
        m_ending.erase(m_ending.begin());
        m_manager->ConnectionEnded(ended.get());
        break;
    }
    case TEventKind::Call:
        Call(module);
        break;
    case TEventKind::AuthAgain:
        module.Conex = module.Conex || module.Woken;
        module.Woken = false;
        ModuleSends(module, Command::Auth,
                    Bytes(module.Imei + ";1.4.0.12;CONEX=" + (module.Conex ? "1" : "0") + ";ALARM=1;"));
        break;
    case TEventKind::Drain:
        m_now += GprsTimings().Spacing;
        module.Link->DrainOne();
        break;
    case TEventKind::Tick:
        Advance(std::chrono::milliseconds(1000 + 1000 * event.Variant));
        break;
    case TEventKind::Wait:
        Advance(PackageWait() / 2);
        break;
    case TEventKind::LongWait: {
        // Nothing that no window offers to cancel outlives the package wait.
        TState before[2] = {StateOf(0), StateOf(1)};
        const std::size_t sent = m_sent.size();
        Advance(PackageWait() + 1s);
        for (int i = 0; i < 2; ++i) {
            const TState now = StateOf(i);
            const TServidorGprs* each = Server(i);
            if (!each || now.serial == 0 || now.serial != before[i].serial || (now.awaited && WindowOpen()))
                continue;
            bool moved = false;
            for (std::size_t k = sent; k < m_sent.size(); ++k)
                moved = moved || m_sent[k].first == i;
            // The open dialog offers its own close.
            const bool held = m_dialog && m_dialog->module == i && m_dialog->dialog->Runs();
            const TModelModule& module = *m_modules[static_cast<std::size_t>(i)];
            const bool linked = module.LinkUp() && module.Link->Authenticated() &&
                                each->ConnectionId == module.Link->ConnectionId();
            if (!moved && !held && linked)
                Violation("an operation with no wait window outlived the package wait");
        }
        break;
    }
    case TEventKind::Count:
        break;
    }
}

void TSimulation::Check()
{
    if (!m_manager)
        return;
    const TServidorGprs* awaited = m_manager->AwaitedServer();
    if (WindowOpen() != (awaited != nullptr))
        Violation(WindowOpen() ? "a wait window open with no server awaited" : "a server awaited with no window");
    for (int i = 0; i < 2; ++i) {
        TServidorGprs* server = Server(i);
        if (!server)
            continue;
        const TModelModule& module = *m_modules[static_cast<std::size_t>(i)];
        const bool running = Code(*server) != 0 || HasNextStep(*server) || HasStepError(*server) ||
                             HasPendingAction(*server);
        if (!running && (Requested(*server) || awaited == server))
            Violation("a server with no operation is still awaited or asked to call");
        if (Code(*server) == 0 && (HasNextStep(*server) || HasStepError(*server) || HasPendingAction(*server)))
            Violation("a server with no operation keeps a step");
        // An operation whose module's link is down waits with a window that
        // offers Cancel, or for the connection time-out of a server
        // connecting.
        const bool ending = std::any_of(m_ending.begin(), m_ending.end(),
                                        [i](const auto& connection) { return connection->ModuleIndex() == i; });
        if (running && Requested(*server) && !module.LinkUp() && !ending && awaited != server &&
            server->Status() != 0)
            Violation("an operation waits for its module's call with no window and no time-out");
        // Idle, linked and held by nobody, the module is out of
        // configuration mode; the dialog keeps it there while it is open.
        // A request unanswered counts as gone once the module server's
        // watch has seen its wait pass.
        const bool idle = module.LinkUp() && module.Link->Authenticated() && module.Inbox.empty() &&
                          module.Pieces.empty() && !module.Link->Queued() &&
                          (!module.Outstanding || m_watched - module.Outstanding->Since >= PackageWait());
        const bool dialogHolds = m_dialog && m_dialog->module == i && m_dialog->dialog->Holds();
        if (idle && !running && !dialogHolds && module.ConfigMode && !module.RefusedLeave && !module.Desynced)
            Violation("the module was left in configuration mode");
        if (idle && dialogHolds && !module.ConfigMode && !module.Desynced)
            Violation("the module left configuration mode while the dialog is open");
        // Idle, the module holds the set the data file holds, unless it took
        // one whose answer could not be the viewer's.
        if (idle && !running && m_dataFile) {
            const bool same = module.Rules == StoredRules(i);
            if (!same && !module.RulesUnknown && !module.Desynced)
                Violation("the module and the data file hold different rule sets");
            if (same)
                m_modules[static_cast<std::size_t>(i)]->RulesUnknown = false;
        }
    }
}

bool TSimulation::RunUntilIdle()
{
    for (int round = 0; round < 400 && m_failure.empty(); ++round) {
        bool busy = false;
        for (int i = 0; i < 2; ++i) {
            TModelModule& module = *m_modules[static_cast<std::size_t>(i)];
            TEventKind kind = TEventKind::Count;
            if (module.Link && module.Link->Queued())
                kind = TEventKind::Drain;
            else if (module.LinkUp() && !module.Pieces.empty())
                kind = module.OkReceived ? TEventKind::NextPiece : TEventKind::GiveUpExchange;
            else if (module.LinkUp() && !module.Inbox.empty())
                kind = TEventKind::Answer;
            if (kind != TEventKind::Count) {
                Do({kind, i, 0});
                busy = true;
            }
        }
        if (!m_ending.empty()) {
            Do({TEventKind::LinkEndTakenIn, 0, 0});
            busy = true;
        }
        if (!busy)
            break;
    }
    return m_failure.empty();
}

bool TSimulation::Settle()
{
    for (int pass = 0; pass < 4 && m_failure.empty(); ++pass) {
        RunUntilIdle();
        Do({TEventKind::LongWait, 0, 0});
    }
    return m_failure.empty();
}

bool TSimulation::Linked(int index)
{
    Do({TEventKind::Connect, index, 0});
    Do({TEventKind::Call, index, 0});
    RunUntilIdle();
    const TServidorGprs* server = Server(index);
    if (m_failure.empty() && (!Module(index).LinkUp() || !Module(index).Link->Authenticated() || !server ||
                              Code(*server) != 0))
        Violation("the module did not call in and settle");
    return m_failure.empty();
}

bool TSimulation::Run(int count)
{
    for (int i = 0; i < count && m_failure.empty() && !m_choices.Exhausted(); ++i)
        Do(Choose());
    return m_failure.empty();
}

namespace {

// The events a failure shows: TAVROL_GPRS_SIM_LOG lines (default 60).
std::size_t LogLines()
{
    const char* text = std::getenv("TAVROL_GPRS_SIM_LOG");
    return text && *text ? std::strtoul(text, nullptr, 10) : 60;
}

} // namespace

std::string RunSeed(std::uint64_t seed, int count)
{
    TSeededChoices choices(seed);
    // One run in five begins with a module that has never called.
    TSimulation simulation(choices, TSimOptions {seed % 5 == 0});
    if (simulation.Run(count) && simulation.Settle())
        return {};
    return "seed " + std::to_string(seed) + ", " + simulation.Failure() + "\n" + simulation.Log(LogLines());
}

} // namespace gprs_sim
