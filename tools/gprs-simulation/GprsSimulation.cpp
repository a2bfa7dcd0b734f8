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
#include "platform/Label.h"
#include "platform/KeyState.h"
#include "platform/bsSkinButton.h"
#include "platform/bsSkinCheckRadioBox.h"
#include "platform/bsSkinEdit.h"
#include "platform/bsSkinNumericEdit.h"
#include "platform/bsSkinPanel.h"
#include "platform/bsSkinPopupMenu.h"
#include "tools/GprsQuietMainWindow.h"
#include "tools/gprs-simulation/GprsOperationAccess.h"
#include "ui/BarraProgresso.h"
#include "ui/CadAlarmeGprs.h"
#include "ui/ConfigAlarmesGprs.h"
#include "ui/GprsDialogs.h"
#include "ui/GprsViewerAdapter.h"
#include "ui/Languages_gprs.h"
#include "ui/MsgTimeoutConexGprs.h"
#include "ui/Parametros.h"
#include "viewers/ManipulaModelosVwr.h"
#include "viewers/VwrBaseInstrument.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QHostAddress>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <tuple>

namespace gprs_sim {

namespace {

using namespace std::chrono_literals;
using Command = TGprsCommand;
using Outcome = TGprsRuleTransfer::Outcome;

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

// The requests a module takes only in configuration mode.
bool NeedsConfigMode(std::uint16_t command)
{
    switch (static_cast<Command>(command)) {
    case Command::AddAlarm:
    case Command::AddAlarmPageBegin:
    case Command::AddAlarmPage:
    case Command::AddAlarmPageEnd:
    case Command::InstrSearch:
    case Command::GetSetup:
    case Command::GetAlarmCfg:
    case Command::SetFunction:
        return true;
    default:
        return false;
    }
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
        if (!rule->Ativo || rule->Condicao->Operacao == GprsOpPlaceholder)
            continue;
        const TqvAlarmCondicaoGprs& c = *rule->Condicao;
        keys.emplace_back(rule->Instrumento ? rule->Instrumento->Address : -1, c.TipoDado, c.PosPacote, c.Operacao,
                          c.ValComp1, GprsOperationHasSecondValue(c.Operacao) ? c.ValComp2 : 0);
    }
    std::sort(keys.begin(), keys.end());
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
// The send-function dialog's title and its outcomes.
constexpr const char* kDialogTitle = "Altera\xE7\xE3o de Par\xE2metros";
constexpr const char* kValueFailed = "Erro ao enviar valor de par\xE2metro!";
constexpr const char* kValueUnconfirmed =
    "O QVGPRS n\xE3o confirmou o valor de par\xE2metro enviado: n\xE3o se sabe se o instrumento o recebeu.";

// The editor's texts, in the language it shows without a global data module.
const Language& EditorTexts()
{
    static const Language texts(ConfigAlarmesGprsTable, ConfigAlarmesGprsTableRows, 1);
    return texts;
}

bool StartsWith(const std::string& text, const std::string& head)
{
    return text.compare(0, head.size(), head) == 0;
}

// The models of the two stores, as the program's viewer registry has them:
// a KV318Xt (frame of 35 bytes), a Wattrek (69) and a DR765 (167).
constexpr std::uint8_t kKv318 = 16, kWattrek = 28, kDr765 = 46;

// The stored rule sets a run begins with, in bytes of the module's form:
// empty, within one page, at a page's edge and past it, several pages, the
// module's whole buffer. (The editor's changes take a set past it.)
constexpr std::size_t kSetSizes[] = {0, 40, 150, 264, 265, 400, 528, 529, 792, 800, 1056, 1320, 1584};
constexpr int kSetSizeCount = static_cast<int>(std::size(kSetSizes));

// The registry of the program's viewers, made once: it makes a viewer of
// every model.
TManipulaModelos& Registry()
{
    static TManipulaModelos* registry = new TManipulaModelos(nullptr); // kept to the end of the process
    return *registry;
}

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

void TReach::Add(const TReach& other)
{
    for (const auto& [pages, count] : other.SetsByPages)
        SetsByPages[pages] += count;
    SetsTooLarge += other.SetsTooLarge;
    LargestSet = std::max(LargestSet, other.LargestSet);
    for (const auto& [band, count] : other.SetsBySize)
        SetsBySize[band] += count;
    for (const auto& [pages, count] : other.SetsOfWholePages)
        SetsOfWholePages[pages] += count;
    for (const auto& [pieces, count] : other.ReadsByPieces)
        ReadsByPieces[pieces] += count;
    LateAnswers += other.LateAnswers;
    Unanswered += other.Unanswered;
    ReportsInsideReads += other.ReportsInsideReads;
    CarriedOut += other.CarriedOut;
    ListsCrossed += other.ListsCrossed;
    for (const auto& [outcome, count] : other.Told)
        Told[outcome] += count;
    ValuesTaken += other.ValuesTaken;
    ValuesFailed += other.ValuesFailed;
    ValuesUnconfirmed += other.ValuesUnconfirmed;
    CancelsOnWire += other.CancelsOnWire;
    Events += other.Events;
}

std::string TReach::Text() const
{
    static const char* const outcomes[] = {"Sent",       "Read",        "Refused",   "Busy",       "SendFailed",
                                           "ReadFailed", "StoreFailed", "Cancelled", "Unconfirmed"};
    std::ostringstream out;
    out << "events " << Events << "\nsets sent by pages:";
    for (const auto& [pages, count] : SetsByPages)
        out << ' ' << pages << ":" << count;
    out << "\nsets refused as too large: " << SetsTooLarge << "\nlargest set sent: " << LargestSet
        << " bytes\nsets sent by size (100-byte bands):";
    for (const auto& [band, count] : SetsBySize)
        out << ' ' << band * 100 << "-" << band * 100 + 99 << ":" << count;
    out << "\nsets sent of whole pages, by pages:";
    for (const auto& [pages, count] : SetsOfWholePages)
        out << ' ' << pages << ":" << count;
    out << "\nreads told by pieces:";
    for (const auto& [pieces, count] : ReadsByPieces)
        out << ' ' << pieces << ":" << count;
    out << "\nanswers after the package wait: " << LateAnswers << "\nrequests left unanswered: " << Unanswered
        << "\nalarm reports between the pieces of a read: " << ReportsInsideReads
        << "\nrequests carried out as a link ended: " << CarriedOut
        << "\nown instrument lists crossing the request for the list: " << ListsCrossed << "\ntransfer outcomes told:";
    for (const auto& [outcome, count] : Told)
        out << ' ' << (outcome >= 0 && outcome < static_cast<int>(std::size(outcomes)) ? outcomes[outcome] : "?")
            << ":" << count;
    out << "\nfunction values taken: " << ValuesTaken << ", told failed: " << ValuesFailed << ", unconfirmed: " << ValuesUnconfirmed
        << "\nCancels given with a request on the wire: " << CancelsOnWire << "\n";
    return out.str();
}

// --- the neighbours of the module server -------------------------------------

struct TSimulation::TTransfer {
    int module = 0;
    bool reading = false;
    // Handed to the module server as its editor closed; made by a hidden
    // editor of the module server's own.
    bool kept = false;
    bool hidden = false;
    // The module's set and count of sets taken as it began, and the set it
    // sends (empty until known).
    std::vector<std::uint8_t> before;
    int setsTaken = 0;
    std::vector<std::uint8_t> sent;
    // The operation that carries its pages.
    std::uint64_t serial = 0;
    int tells = 0;
    // The editor whose rules a read fills, while it lives.
    QPointer<TfrmConfigAlarmesGprs> editor;
};

struct TSimulation::TEditor {
    int module = 0;
    std::unique_ptr<TfrmConfigAlarmesGprs> window;
    std::shared_ptr<TTransfer> transfer;
};

struct TSimulation::TDialog {
    int module = 0;
    std::unique_ptr<TfrmParametros> window;
    // The operation the dialog began last (0: none).
    std::uint64_t serial = 0;
    // The operator gave a value whose answer has not come: not given by the
    // module, its operation running (an ended link ends it once taken in),
    // not cancelled before it reached the module.
    bool valueOpen = false;
    // The module received that value.
    bool valueReached = false;
    // The operation whose entry into configuration mode the module
    // acknowledged.
    std::uint64_t entered = 0;
};

struct TSimulation::TState {
    std::uint64_t serial = 0;
    std::int32_t code = 0;
    bool next = false, error = false, pending = false, requested = false, awaited = false;
    bool operator==(const TState&) const = default;
};

struct TSimulation::TNeighbours : TGprsQuietMainWindow, IGprsDialogs, ISmsPluginHost, ISmsPlugin, ICommMonitor {
    explicit TNeighbours(TSimulation& simulation) : sim(simulation) {}

    // The main window, without panels: its real wait window, the alarms it
    // raises and the plug-in.
    std::string DefaultSmsPluginId() override { return "sim"; }
    std::unique_ptr<IGprsProgress> CreateProgress() override
    {
        auto made = std::make_unique<TProgresso>();
        progress = made.get();
        return made;
    }
    void MergeServerAlarms(TServidor* server, TAlarmeListVwr&, TDateTime time) override
    {
        for (int i = 0; i < 2; ++i)
            if (sim.Server(i) == server) {
                ++sim.m_raised[i];
                auto& unraised = sim.Module(i).RecordsUnraised;
                const auto it = unraised.find(time);
                if (it == unraised.end())
                    sim.Violation("an alarm was raised from no record the module sent");
                else
                    unraised.erase(it);
            }
    }

    // The GPRS windows: the real ones; the hidden editors' sends are
    // followed as the operator's are.
    bool HasConnectTimeoutDialog(TServidorGprs* server) override { return dialogs.HasConnectTimeoutDialog(server); }
    void ShowConnectTimeoutDialog(TServidorGprs* server) override { dialogs.ShowConnectTimeoutDialog(server); }
    void CloseConnectTimeoutDialog(TServidorGprs* server) override { dialogs.CloseConnectTimeoutDialog(server); }
    bool SendRulesFromEditor(TServidorGprs* server) override
    {
        int index = -1;
        for (int i = 0; i < 2; ++i)
            if (sim.Server(i) == server)
                index = i;
        const bool sent = dialogs.SendRulesFromEditor(server);
        for (TfrmConfigAlarmesGprs* editor : dialogs.HiddenEditors()) {
            if (index < 0 || followed.count(editor) || !editor->Running())
                continue;
            followed.insert(editor);
            auto transfer = std::make_shared<TTransfer>();
            transfer->module = index;
            transfer->hidden = true;
            transfer->editor = editor;
            const TModelModule& module = sim.Module(index);
            transfer->before = module.Rules;
            transfer->setsTaken = module.SetsTaken;
            transfer->serial = sim.Serial(index);
            sim.NoteSetSent(*transfer, editor->Alarmes);
            auto ended = editor->OnOperationEnded;
            editor->OnOperationEnded = [this, transfer, ended](Outcome outcome) {
                sim.TransferTold(transfer, static_cast<int>(outcome));
                if (ended)
                    ended(outcome);
            };
        }
        return sent;
    }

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

    // The viewers of the program, as the main window hands them over.
    IGprsModelViewer* Viewer(std::int32_t model)
    {
        TVwrBaseInstrument* viewer = Registry().GetViewer(model);
        if (!viewer)
            return nullptr;
        adapter.Viewer = viewer;
        return &adapter;
    }

    TfrmMsgTimeoutConexGprs* TimeoutDialogOf(TServidorGprs* server) const
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TfrmMsgTimeoutConexGprs*>(window);
            if (dialog && dialog->isVisible() && dialog->Servidor() == server)
                return dialog;
        }
        return nullptr;
    }

    TSimulation& sim;
    TGprsDialogs dialogs;
    std::set<const TfrmConfigAlarmesGprs*> followed;
    // When each server began to connect, on the simulation's clock.
    std::map<TServidorGprs*, Clock::time_point> connectingSince;
    QPointer<TProgresso> progress;
    TGprsViewerAdapter adapter;
    Language texts {kNoTexts, 1, 2};
    static constexpr LanguageTable kNoTexts[] = {{{"", "", "", "", ""}}};
    TMessageService::Presenter previousPresenter;
    std::function<bool()> previousCtrl;
    QtMessageHandler previousHandler = nullptr;
    bool ctrlDown = false;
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
    if (Terminated())
        return;
    if (m_answering) {
        m_queue.push_back({tag, std::move(package), m_simulation.Now()});
        return;
    }
    m_simulation.ViewerSent(m_module, *package, tag, false, m_simulation.Now());
    NoteSent(tag, package->GetCommand());
}

void TSimConnection::NoteSent(std::uint64_t tag, std::uint16_t command)
{
    if (tag == 0)
        return;
    m_lastSentTag = tag;
    m_lastSentCommand = command;
    if (m_onSent)
        m_onSent(tag, command);
}

std::size_t TSimConnection::Withdraw(std::uint64_t tag)
{
    if (tag == 0)
        return 0;
    const std::size_t withdrawn = std::erase_if(m_queue, [tag](const TQueued& queued) { return queued.Tag == tag; });
    // Nothing left to send after its reply: it answers no more, and a drop
    // that waited for its queue ends it now.
    if (withdrawn > 0 && m_queue.empty() && m_answering && !m_handingOver) {
        m_answering = false;
        if (m_closing)
            End();
    }
    return withdrawn;
}

void TSimConnection::Drop()
{
    if (Terminated())
        return;
    m_dropped = true;
    // Answering, it sends its reply and what it queued first.
    if (m_answering && (m_handingOver || !m_queue.empty())) {
        m_closing = true;
        return;
    }
    End();
}

void TSimConnection::Cut()
{
    if (m_terminated)
        return;
    m_queue.clear();
    End();
}

void TSimConnection::End()
{
    m_terminated = true;
    m_closing = false;
    m_answering = false;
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
    m_handingOver = true;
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
    m_handingOver = false;
    if (!m_terminated && reply.IsValid())
        m_simulation.ViewerSent(m_module, reply, 0, true, m_simulation.Now());
    if (m_queue.empty()) {
        m_answering = false;
        if (m_closing)
            End();
    }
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
    if (!m_terminated) {
        m_simulation.ViewerSent(m_module, *next.Package, next.Tag, false, next.Queued);
        NoteSent(next.Tag, next.Package->GetCommand());
    }
    if (m_queue.empty() && !m_terminated) {
        m_answering = false;
        if (m_closing)
            End();
    }
    return true;
}

// --- the simulation -------------------------------------------------------

const char* EventName(TEventKind kind)
{
    static const char* const names[] = {
        "search",        "clock",           "connect",        "disconnect",      "connect all",
        "editor open",   "dialog open",     "data file closed", "server ended",  "editor edit",
        "editor send",   "editor read",     "editor close",   "dialog value",    "dialog hide and show",
        "dialog close",  "cancel wait",     "timeout: stop",  "timeout: call",   "timeout: wait",
        "answer",        "refuse",          "too many",       "ignore",          "next piece",
        "give up",       "keep-alive",      "asking to close", "alarm report",   "alarm report piece",
        "own instrument list", "drop link", "link end taken in", "call",         "auth again",
        "drain",         "tick",            "wait",           "long wait",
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

// Two stores, each with its module. The first module has an instrument the
// file does not know yet. Each store has an instrument whose few rules the
// operator edits in the editor's rows (shown first), and one that carries
// the bulk of the stored set.
struct TStore {
    const char* name;
    const char* imei;
    const char* phone;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> stored, reported;
    std::uint8_t edited, bulk;
    int rules; // on the edited instrument
};
const TStore kStores[] = {
    {"Loja A", "351000000000001", "5511", {{4, kKv318}, {5, kKv318}}, {{4, kKv318}, {5, kKv318}, {6, kWattrek}}, 5, 4, 2},
    {"Loja B", "351000000000002", "5522", {{7, kDr765}, {8, kKv318}}, {{7, kDr765}, {8, kKv318}}, 7, 8, 1},
};

// A rule on one of the instrument's alarm variables: its number chooses the
// variable, the condition and the values.
TqvAlarmGprs* MakeRule(TInstrumento* instrument, const TqvAlarmVariaveisGprsList& variables, int number, bool range,
                       bool widest = false)
{
    auto* rule = new TqvAlarmGprs;
    rule->Instrumento = instrument;
    rule->Ativo = true;
    rule->MsgErro = "Regra " + std::to_string(number);
    // The numeric variables, or the widest of them.
    std::vector<const TqvAlarmVariavelGprs*> numeric;
    std::int32_t width = 0;
    for (std::int32_t i = 0; i < variables.Count(); ++i)
        if (!variables.Get(i)->IsDigital())
            width = std::max(width, GprsValueWidth(variables.Get(i)->TipoDado));
    for (std::int32_t i = 0; i < variables.Count(); ++i)
        if (!variables.Get(i)->IsDigital() && (!widest || GprsValueWidth(variables.Get(i)->TipoDado) == width))
            numeric.push_back(variables.Get(i));
    const TqvAlarmVariavelGprs* variable =
        numeric.empty() ? nullptr : numeric[static_cast<std::size_t>(number) % numeric.size()];
    rule->Condicao->Sequenc = 1;
    rule->Condicao->TipoDado = variable ? variable->TipoDado : GprsTypeUInt8;
    rule->Condicao->PosPacote = variable ? variable->PosPacote : 2;
    rule->Condicao->Operacao = range ? GprsOpInsideInclusive : GprsOpGreater;
    rule->Condicao->ValComp1 = number % 100;
    rule->Condicao->ValComp2 = range ? number % 100 + 10 : 0;
    return rule;
}

std::size_t SetSize(const TqvAlarmGprsList& rules, const GprsFrameLengthOf& lengths)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    (void)SerializeAlarms(rules, lengths, bytes, error, SIZE_MAX);
    return bytes.size();
}

// Takes the set from below the size to the size itself, where the bulk
// instrument's rules can make it: its last few rules taken back, and the gap
// filled with rules whose sizes add up to it (a page's multiple is then
// stored as it is).
void FillExactly(TqvAlarmGprsList& rules, TServidorGprs& server, TInstrumento* bulk,
                 const TqvAlarmVariaveisGprsList& variables, std::size_t target, const GprsFrameLengthOf& lengths)
{
    const auto measure = [&] {
        PrepareAlarmsForSending(rules, server);
        return SetSize(rules, lengths);
    };
    const auto lastBulk = [&]() -> std::int32_t {
        for (std::int32_t i = rules.Count() - 1; i >= 0; --i)
            if (rules.Get(i)->Instrumento == bulk && rules.Get(i)->Condicao->Operacao != GprsOpPlaceholder)
                return i;
        return -1;
    };
    std::size_t size = measure();
    if (!bulk || size >= target)
        return;
    // The bulk instrument's first rule brings its head along.
    if (lastBulk() < 0 && target - size >= 9) {
        rules.Add(MakeRule(bulk, variables, 0, false));
        size = measure();
    }
    if (lastBulk() < 0)
        return;
    // (Rules of 5 and 7 bytes make any gap from 24 on.)
    const auto bulkRules = [&] {
        int count = 0;
        for (std::int32_t i = 0; i < rules.Count(); ++i)
            count += rules.Get(i)->Instrumento == bulk && rules.Get(i)->Condicao->Operacao != GprsOpPlaceholder;
        return count;
    };
    for (int taken = 0; taken < 8 && target - size < 24 && bulkRules() > 1; ++taken) {
        const std::int32_t last = lastBulk();
        delete rules.Get(last);
        rules.Delete(last);
        size = measure();
    }
    if (lastBulk() < 0)
        return;
    // What each kind of rule adds at the end.
    struct TKind {
        int number;
        bool range;
        std::size_t adds;
    };
    std::vector<TKind> kinds;
    for (int v = 0; v < variables.Count(); ++v)
        for (const bool range : {false, true}) {
            std::unique_ptr<TqvAlarmGprs> rule(MakeRule(bulk, variables, v, range));
            rules.Add(rule.get());
            const std::size_t with = measure();
            for (std::int32_t r = rules.Count() - 1; r >= 0; --r)
                if (rules.Get(r) == rule.get())
                    rules.Delete(r);
            if (with > size)
                kinds.push_back({v, range, with - size});
        }
    (void)measure();
    const std::size_t gap = target - size;
    // The fewest rules whose sizes make the gap.
    std::vector<int> from(gap + 1, -1), count(gap + 1, 1 << 20);
    count[0] = 0;
    for (std::size_t g = 1; g <= gap; ++g)
        for (std::size_t k = 0; k < kinds.size(); ++k)
            if (kinds[k].adds <= g && count[g - kinds[k].adds] + 1 < count[g]) {
                count[g] = count[g - kinds[k].adds] + 1;
                from[g] = static_cast<int>(k);
            }
    if (from[gap] < 0)
        return;
    for (std::size_t g = gap; g > 0;) {
        const TKind& kind = kinds[static_cast<std::size_t>(from[g])];
        rules.Add(MakeRule(bulk, variables, kind.number, kind.range));
        g -= kind.adds;
    }
    (void)measure();
}

} // namespace

void TSimulation::WriteStores(const std::string& path, TSimOptions options)
{
    m_dataFile = std::make_unique<TManipulaDadosDB>(&m_neighbours->texts);
    if (!m_dataFile->Open(path))
        Violation("the data file did not open: " + m_dataFile->GetLastError());
    const GprsFrameLengthOf lengths = [this](const TInstrumento& instrument) -> std::optional<std::int32_t> {
        if (IGprsModelViewer* viewer = m_neighbours->Viewer(instrument.Model))
            return viewer->GetGprsFrameLength(instrument);
        return std::nullopt;
    };
    TServidorList made;
    for (int i = 0; i < 2; ++i) {
        const TStore& store = kStores[i];
        auto* server = new TServidorGprs;
        server->Name = store.name;
        server->Imei = i == 0 && options.FirstImeiUnknown ? std::string() : store.imei;
        server->Phone = store.phone;
        if (!m_dataFile->AddServer(*server))
            Violation("a server was not stored: " + m_dataFile->GetLastError());
        made.AddUnique(server);
        OwnedRules rules;
        std::map<std::uint8_t, TqvAlarmVariaveisGprsList> variables;
        for (const auto& [address, model] : store.stored) {
            auto* instrument = new TInstrumento;
            instrument->Address = address;
            instrument->Model = model;
            instrument->Description = "Instrumento " + std::to_string(address);
            instrument->Server = server;
            if (!m_dataFile->AddInstrument(*instrument))
                Violation("an instrument was not stored");
            server->AddInstrument(instrument);
            TVwrBaseInstrument* viewer = Registry().GetViewer(model);
            if (!viewer || viewer->GetGprsFrameLength(instrument) <= 0)
                Violation("the viewer registry has no model " + std::to_string(model));
            else
                viewer->GetGprsAlarmVariables(&variables[address], instrument);
        }
        TInstrumento* edited = server->FindInstrument(store.edited);
        TInstrumento* bulk = server->FindInstrument(store.bulk);
        for (int r = 0; r < store.rules; ++r)
            rules.List.Add(MakeRule(edited, variables[store.edited], r, false));
        // The bulk instrument's rules up to the size chosen, as near as its
        // variables allow: wide rules first, then the narrowest.
        const std::size_t target = kSetSizes[options.SetSize[i]];
        for (int number = 0; number < 1000; ++number) {
            PrepareAlarmsForSending(rules.List, *server);
            const std::size_t size = SetSize(rules.List, lengths);
            if (size >= target)
                break;
            const bool far = target - size > 24;
            std::unique_ptr<TqvAlarmGprs> next(MakeRule(bulk, variables[store.bulk], number, far, far));
            rules.List.Add(next.get());
            if (SetSize(rules.List, lengths) > target) {
                rules.List.Delete(rules.List.Count() - 1);
                // The narrowest rule that still fits, or none.
                bool fitted = false;
                for (int v = 0; v < variables[store.bulk].Count() && !fitted; ++v) {
                    next.reset(MakeRule(bulk, variables[store.bulk], v, false));
                    rules.List.Add(next.get());
                    fitted = SetSize(rules.List, lengths) <= target;
                    if (!fitted)
                        rules.List.Delete(rules.List.Count() - 1);
                }
                if (!fitted)
                    break;
            }
            (void)next.release();
        }
        FillExactly(rules.List, *server, bulk, variables[store.bulk], target, lengths);
        RemovePlaceholders(rules.List);
        for (std::int32_t r = 0; r < rules.List.Count(); ++r) {
            rules.List.Get(r)->Sequencia = r + 1;
            if (!m_dataFile->AddGprsAlarm(*rules.List.Get(r)))
                Violation("a rule was not stored");
        }
    }
    m_dataFile.reset();
}

TSimulation::TSimulation(TChoices& choices, TSimOptions options)
    : m_choices(choices), m_options(options), m_folder(RunFolder()), m_now(Clock::time_point() + 1h)
{
    // The database engine stays loaded from one run to the next: each data
    // file opened loads it, and loading it anew takes longer than a run.
    static DynamicLibrary engine;
    if (!engine.IsLoaded())
        (void)engine.Load(ResolveEngineLibrary(kEngineLibraryName));
    for (int& size : m_options.SetSize)
        if (size < 0 || size >= kSetSizeCount)
            size = static_cast<int>(m_choices.Next(kSetSizeCount));
    m_neighbours = std::make_unique<TNeighbours>(*this);
    m_neighbours->previousPresenter = MessageService().SetPresenter([this](const TMessageBox& box) {
        m_boxes.push_back(box.Text);
        m_eventBoxes.emplace_back(box.Title, box.Text);
        m_log.push_back("    box " + box.Title + ": " + box.Text);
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
        if (m_manager && box.Text == m_manager->Lang().Text("ERRO_PROCESSO_EM_ANDAMENTO"))
            for (int i = 0; i < 2; ++i)
                if (const TServidorGprs* server = Server(i); server && box.Title == server->Name)
                    BusyShown(i);
        BoxShown(box.Title, box.Text);
        TMessageAnswer answer;
        answer.Result = mrOk;
        // A question (the search's), answered either way.
        if (box.Buttons.size() > 1 && m_choices.Next(2) == 0)
            answer.Result = mrCancel;
        return answer;
    });
    m_neighbours->previousCtrl = SetCtrlKeyProbe([this] { return m_neighbours->ctrlDown; });
    ManipulaModelos = &Registry();
    // The offscreen platform says what it cannot do for a window at every
    // showing; it is the platform's, not the program's.
    static QtMessageHandler platform = nullptr;
    platform = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!text.startsWith(QStringLiteral("This plugin does not support")) && platform)
            platform(type, context, text);
    });
    m_neighbours->previousHandler = platform;

    m_path = m_folder->filePath(QStringLiteral("sim.vwr")).toStdString();
    // Every run of the same options begins from the same file: it is
    // written once and copied for each run.
    static std::unique_ptr<QTemporaryDir> made;
    if (!made)
        made = RunFolder();
    const QString first = made->filePath(QStringLiteral("stores-%1-%2-%3.vwr")
                                             .arg(m_options.FirstImeiUnknown ? 1 : 0)
                                             .arg(m_options.SetSize[0])
                                             .arg(m_options.SetSize[1]));
    if (!QFileInfo::exists(first))
        WriteStores(first.toStdString(), m_options);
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
    // The module holds the stored set, as far as it can: a set larger than
    // its buffer never reached it, so it holds an empty one.
    for (int i = 0; i < 2; ++i) {
        std::vector<std::uint8_t> stored = StoredRules(i);
        m_modules[static_cast<std::size_t>(i)]->Rules = stored;
    }
    MakeManager();
}

TSimulation::~TSimulation()
{
    m_quiet = true;
    m_dialog.reset();
    m_editor.reset();
    EndManager();
    m_kept.clear();
    m_servers.reset();
    ManipulaDadosDB = nullptr;
    m_dataFile.reset();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmMsgTimeoutConexGprs*>(window))
            delete window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_neighbours->followed.clear();
    MessageService().SetPresenter(m_neighbours->previousPresenter);
    SetCtrlKeyProbe(m_neighbours->previousCtrl);
    qInstallMessageHandler(m_neighbours->previousHandler);
    ManipulaModelos = nullptr;
}

void TSimulation::OpenFile()
{
    m_storedRules[0].reset();
    m_storedRules[1].reset();
    m_dataFile = std::make_unique<TManipulaDadosDB>(&m_neighbours->texts);
    if (!m_dataFile->Open(m_path))
        Violation("the data file did not open again: " + m_dataFile->GetLastError());
    ManipulaDadosDB = m_dataFile.get();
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
        for (int i = 0; i < 2; ++i)
            if (Server(i) == sender)
                m_cancelledCall[i] = false;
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
    // Its operations are numbered from the start again.
    m_cancels.clear();
    for (auto& module : m_modules) {
        module->CancelledOp = 0;
        module->ClockOut = 0;
    }
    m_manager = std::make_unique<TGprsServerManager>();
    GprsServer = m_manager.get();
    m_manager->SelectLanguage(2);
    m_manager->SetMainWindow(m_neighbours.get());
    m_manager->SetDialogs(m_neighbours.get());
    m_manager->SetPluginHost(m_neighbours.get());
    m_manager->SetMonitor(m_neighbours.get());
    m_manager->SetViewerLookup([this](std::int32_t model) { return m_neighbours->Viewer(model); });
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
    // The hidden editors go before the module server their steps are on.
    for (TfrmConfigAlarmesGprs* editor : m_neighbours->dialogs.HiddenEditors())
        delete editor;
    m_neighbours->followed.clear();
    m_manager.reset();
    GprsServer = nullptr;
    // Its connections' ends were its own to take in.
    m_ending.clear();
    FlushClosingLinks();
    for (auto& module : m_modules) {
        if (module->Link && !module->Link->Ended())
            module->Link->Cut();
        module->Link.reset();
    }
    m_ending.clear();
}

void TSimulation::CloseFile()
{
    // As the main window closes a data file: the operations end without a
    // word, the listening ends, the servers go.
    m_dialog.reset();
    m_editor.reset();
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
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmMsgTimeoutConexGprs*>(window))
            window->close();
    m_neighbours->connectingSince.clear();
    // What the connections still had to send goes out.
    DrainAll();
    m_servers.reset();
    ManipulaDadosDB = nullptr;
    m_dataFile.reset();
    TakeInLinkEnds();
    std::erase_if(m_kept, [](const auto& each) { return !each.second->kept; });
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
    PrepareAlarmsForSending(rules.List, stored);
    std::string error;
    // A set larger than the module's buffer is kept as it is: no module
    // holds it.
    if (!SerializeAlarms(rules.List, m_manager ? m_manager->FrameLengths()
                                               : GprsFrameLengthOf([this](const TInstrumento& instrument) {
                                                     IGprsModelViewer* viewer = m_neighbours->Viewer(instrument.Model);
                                                     return viewer ? std::optional<std::int32_t>(
                                                                         viewer->GetGprsFrameLength(instrument))
                                                                   : std::nullopt;
                                                 }),
                         bytes, error, SIZE_MAX))
        Violation("the stored rules do not make a set: " + error);
    if (bytes.size() > GprsAlarmBufferCapacity)
        bytes.assign(1, 0); // no module's
    if (bytes.empty())
        bytes.push_back(GprsEmptyAlarmSet);
    cached = bytes;
    return bytes;
}

bool TSimulation::RulesAgree(int index)
{
    TServidorGprs* server = Server(index);
    if (!server || !m_dataFile)
        return true;
    TServidorGprs stored;
    stored.Id = server->Id;
    OwnedRules rules;
    if (!m_dataFile->LoadInstruments(stored) || !m_dataFile->LoadGprsAlarmsOfServer(stored, rules.List)) {
        Violation("the rules did not load");
        return true;
    }
    TGprsAlarmParse parsed = ParseAlarms(Module(index).Rules, stored);
    OwnedRules held;
    parsed.MoveTo(held.List);
    return Keys(held.List) == Keys(rules.List);
}

bool TSimulation::WindowOpen() const
{
    // Stepped back for a window asked over it (a box, the editor, the
    // dialog), it is open still, and back once that one closes.
    const TProgresso* window = m_neighbours->progress;
    return window && !window->Finished() && (window->isVisible() || window->SteppedBack());
}

bool TSimulation::WindowOffersCancel() const
{
    const TProgresso* window = m_neighbours->progress;
    return window && window->isVisible() && window->CancelVisible() && window->btnCancel->isVisible() &&
           window->btnCancel->isEnabled();
}

std::string TSimulation::WindowText() const
{
    return m_neighbours->progress ? m_neighbours->progress->Label1->Caption() : std::string();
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
                     (m_manager && m_manager->AwaitedServer() == server ? " awaited" : "") +
                     (m_modules[static_cast<std::size_t>(i)]->ConfigMode ? " module in configuration mode" : "");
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

    // No package of an ended operation goes out, nor of a cancelled one,
    // but a leave of configuration mode.
    const std::uint64_t running = Serial(module.Index);
    if (tag != 0 && tag != running && command != Code16(Command::ExitCfgMode))
        Violation(std::string("a package of an operation that does not run went out: ") + GprsCommandName(command));
    if (tag != 0 && tag == module.CancelledOp && command != Code16(Command::ExitCfgMode))
        Violation(std::string("a package of a cancelled operation went out: ") + GprsCommandName(command));
    // An answer that is not an operation's moves no package of it.
    if (m_dispatching && m_answering == module.Index && running != 0 && tag == running &&
        (m_answerIsOwn || m_answerTag != running))
        Violation(std::string("an answer not its own moved an operation: ") + GprsCommandName(command));

    if (command == Code16(Command::SetFunction) && m_dialog && m_dialog->module == module.Index)
        m_dialog->valueReached = true;

    switch (static_cast<Command>(command)) {
    case Command::Ack_OK:
        if (reply && m_replyingToOwnReport)
            module.OwnReportOk = true;
        else if (reply && m_replyingToPiece)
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
    // One leave for each entry into configuration mode: none while the
    // module has yet to answer one it received, whatever closes meanwhile.
    if (command == Code16(Command::ExitCfgMode)) {
        const bool leaving =
            std::any_of(module.Inbox.begin(), module.Inbox.end(),
                        [](const TModuleRequest& each) { return each.Command == Code16(Command::ExitCfgMode); }) ||
            (module.LeftUnanswered != 0 && module.LeftRequest.Command == Code16(Command::ExitCfgMode));
        if (leaving)
            Violation("the module received a second leave of configuration mode while it had yet to answer the first");
    }
    if (command == Code16(Command::SetRTC)) {
        module.ClockOut = tag;
        module.ClockAnswered = false;
    }
    // One request on the wire at a time: the module has answered every
    // request before, whatever time passed, and left none unanswered on
    // this link; or the link is about to end with the file or the module
    // server, and nothing more is read from it. The only request it may
    // still owe is one for its list that its own list crossed, which the
    // viewer cannot tell from the answer: a refusal of it must then be
    // taken for nobody's (checked as the module sends).
    if (!m_quiet) {
        const auto owed = std::find_if(module.Inbox.begin(), module.Inbox.end(), [&module](const TModuleRequest& each) {
            return each.Sequence != module.CrossedList;
        });
        std::string before;
        if (owed != module.Inbox.end())
            before = GprsCommandName(owed->Command);
        else if (!module.Pieces.empty())
            before = std::string(GprsCommandName(module.PiecesOf.Command)) + ", whose answer is still coming";
        else if (module.LeftUnanswered)
            before = "a request the module left unanswered";
        if (!before.empty())
            Violation(std::string("a request went out while another waits for its answer: ") +
                      GprsCommandName(command) + " after " + before);
    }
    // A reply that asks something is the running operation's, but for the
    // keep-alive setting that answers the module's own instrument list while
    // an operation runs: nobody's.
    if (reply)
        tag = m_answering == module.Index && m_answerIsOwn && m_servingBefore != 0 &&
                      m_replyingTo == Code16(Command::InstrumentList)
                  ? 0
                  : running;
    const std::uint64_t sequence = ++m_requests;
    module.Outstanding = TModelModule::TOutstanding {command, tag, queued, sequence};
    module.Inbox.push_back({command, payload, sequence, module.Outstanding->Tag, reply});
    module.LastRequest = {command, {}, sequence, module.Outstanding->Tag, reply};
}

void TSimulation::LinkDropped(TModelModule& module)
{
    // What it received it carries out, unanswered. A page whose answer the
    // close cuts short (or that it left unanswered) is owed a telling.
    // Cut by the module's side, the set's operation tells it as the link's
    // end is taken in, unless a close comes first.
    const auto commits = [&module](const TModuleRequest& request) {
        return request.Tag != 0 && request.Tag != module.ToldUnconfirmed &&
               (request.Command == Code16(Command::AddAlarm) || request.Command == Code16(Command::AddAlarmPageEnd));
    };
    const auto owes = [this, &module](const TModuleRequest& request) {
        if (m_quiet)
            module.UnconfirmedToTell = true;
        else
            module.CutSetTag = request.Tag;
    };
    for (const TModuleRequest& request : module.Inbox) {
        (void)CarryOut(module, request);
        ++m_reach.CarriedOut;
        if (commits(request))
            owes(request);
    }
    if (module.LeftUnanswered != 0 && commits(module.LeftRequest))
        owes(module.LeftRequest);
    module.Inbox.clear();
    module.Pieces.clear();
    module.OwnReport.reset();
    module.Outstanding.reset();
    module.PiecesOf = {};
    module.LastRequest = {};
    module.LeftUnanswered = 0;
    module.CrossedList = 0;
    module.Pages.clear();
    module.UnheldSince.reset();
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

bool TSimulation::CarryOut(TModelModule& module, const TModuleRequest& request)
{
    const auto command = static_cast<Command>(request.Command);
    const bool allowed = !NeedsConfigMode(request.Command) || module.ConfigMode;
    if (command == Command::SetCfgMode) {
        module.ConfigMode = true;
        module.RefusedLeave = false;
    } else if (command == Command::ExitCfgMode) {
        module.ConfigMode = false;
        module.RefusedLeave = false;
        module.Pages.clear();
    }
    if (!allowed)
        return false;
    switch (command) {
    case Command::AddAlarm:
        module.Rules = request.Payload;
        ++module.SetsTaken;
        module.LastSetTag = request.Tag;
        break;
    case Command::AddAlarmPageBegin:
        module.Pages = request.Payload;
        break;
    case Command::AddAlarmPage:
        module.Pages.insert(module.Pages.end(), request.Payload.begin(), request.Payload.end());
        break;
    case Command::AddAlarmPageEnd:
        // A whole set is the module's once it takes its last page.
        if (!module.Pages.empty()) {
            module.Rules = module.Pages;
            module.Rules.insert(module.Rules.end(), request.Payload.begin(), request.Payload.end());
            module.Pages.clear();
            ++module.SetsTaken;
            module.LastSetTag = request.Tag;
        }
        break;
    case Command::SetFunction:
        module.Values.emplace_back(request.Payload.size() > 2 ? request.Payload[2] : 0,
                                   static_cast<int>(request.Payload.size()));
        ++m_reach.ValuesTaken;
        break;
    default:
        break;
    }
    return true;
}

std::vector<std::uint8_t> TSimulation::NextRecord(TModelModule& module)
{
    // Each record names a time of its own, this month, so that every alarm
    // raised tells which record it came from.
    const int n = module.RecordsSent++;
    const QDate today = QDate::currentDate();
    std::vector<std::uint8_t> record(GprsAlarmRecordSize, 0);
    record[0] = static_cast<std::uint8_t>(1 + n % 28);
    record[1] = static_cast<std::uint8_t>(today.month());
    record[2] = static_cast<std::uint8_t>(today.year() - 2000);
    record[3] = static_cast<std::uint8_t>(n / 28 % 24);
    record[4] = static_cast<std::uint8_t>(n / 672 % 60);
    record[25] = 1; // the first rule's alarm
    module.RecordsUnraised.insert(DecodeGprsAlarmRecord(record.data(), 0).Time);
    return record;
}

void TSimulation::AuthText(TModelModule& module)
{
    TServidorGprs* server = Server(module.Index);
    const bool wasUp = module.LinkUp() && module.Link->Authenticated();
    // Whether the module server must take this call: its server is known by
    // its IMEI and connected or connecting, and no operation of it waits
    // for a woken call while this one is not.
    const bool mustTake = server && server->Imei == module.Imei && (server->IsConnected() || server->Status() == 0) &&
                          (module.Conex || !Requested(*server)) && !wasUp;
    ModuleSends(module, Command::Auth,
                Bytes(module.Imei + ";1.4.0.12;CONEX=" + (module.Conex ? "1" : "0") + ";ALARM=1;"));
    if (mustTake && module.LinkUp() && !module.Link->Authenticated())
        Violation("a module's own call was refused with no operation waiting for a woken call of it");
    if (!wasUp && module.LinkUp() && module.Link->Authenticated() && module.UnconfirmedToTell)
        module.UnconfirmedCalled = true;
}

void TSimulation::ModuleSends(TModelModule& module, Command command, const std::vector<std::uint8_t>& payload,
                              const TModuleRequest* answers)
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
    const int index = module.Index;
    m_log.push_back("    <-- " + std::string(index == 0 ? "A " : "B ") + GprsCommandName(code));
    // The wire as the protocol reads it (answers told by their command),
    // for the reach and the events it enables.
    if (module.Outstanding) {
        if (EndsAnswer(module.Outstanding->Command, code)) {
            if (m_now - module.Outstanding->Since >= PackageWait())
                ++m_reach.LateAnswers;
            module.Outstanding.reset();
        } else if (PieceOfAnswer(module.Outstanding->Command, code)) {
            module.Outstanding->Since = m_now;
        }
    }
    const TState before[2] = {StateOf(0), StateOf(1)};
    // The data file takes a set only at an acknowledgement.
    if (command == Command::Ack_OK_QVCel)
        m_storedRules[static_cast<std::size_t>(index)].reset();
    // Whose answer it is, as the module knows it: the viewer may move an
    // operation only on the answer to the last request it sent. Its own
    // list, for the viewer's request for the list, is the one package the
    // viewer cannot tell from the answer: it is alike, and the answer is
    // then still owed.
    const bool answersLast = answers && answers->Sequence == module.LastRequest.Sequence;
    const bool owesLast =
        std::any_of(module.Inbox.begin(), module.Inbox.end(),
                    [&module](const TModuleRequest& each) { return each.Sequence == module.LastRequest.Sequence; });
    const bool leftLast = module.LeftUnanswered != 0 && module.LeftUnanswered == module.LastRequest.Sequence;
    const bool crossing = !answers && command == Command::InstrumentList &&
                          module.LastRequest.Command == Code16(Command::InstrumentList) && (owesLast || leftLast);
    m_answering = index;
    m_answerTag = answersLast ? answers->Tag : crossing ? module.LastRequest.Tag : 0;
    m_answerIsOwn = !answersLast && !crossing;
    m_servingBefore = before[index].serial;
    // Taken for the answer to a request the module left unanswered, it
    // leaves nothing owed; for one it has yet to answer, the answer is owed.
    if (crossing && owesLast) {
        module.CrossedList = module.LastRequest.Sequence;
        ++m_reach.ListsCrossed;
    }
    if (crossing && leftLast)
        module.LeftUnanswered = 0;
    if (answers && answers->Sequence == module.CrossedList)
        module.CrossedList = 0;
    // A function value's answer to the send-function dialog's step.
    const bool valueStep = answersLast && answers->Command == Code16(Command::SetFunction) && m_dialog &&
                           m_dialog->module == index && before[index].code == GprsOperationFunction &&
                           answers->Tag == before[index].serial;
    if (answers && answers->Command == Code16(Command::SetFunction) && m_dialog && m_dialog->module == index &&
        answers->Tag == m_dialog->serial)
        m_dialog->valueOpen = false;
    if (answers && answers->Command == Code16(Command::SetCfgMode) && command == Command::Ack_OK_QVCel && m_dialog &&
        m_dialog->module == index && answers->Tag != 0)
        m_dialog->entered = answers->Tag;
    m_replyingTo = code;
    m_raised[index] = 0;
    m_valueFailedBoxes = 0;
    m_valueUnconfirmedBoxes = 0;
    module.Link->HandOver(code, payload);
    m_answering = -1;
    m_replyingToOwnReport = false;
    m_replyingToPiece = false;
    const int other = 1 - index;
    const TState after = StateOf(other);
    if (!(after == before[other]) && !(before[other].awaited && !after.awaited && after.serial != before[other].serial))
        Violation("a package of one module moved the other's operation");
    const TState mine = StateOf(index);
    const std::uint64_t was = before[index].serial;
    // The call a woken module's operation asked for ends its request.
    TState called = before[index];
    if (command == Command::Auth)
        called.requested = false;
    if (was != 0 && (m_answerIsOwn || m_answerTag != was) && mine.serial == was && !(mine == before[index]) &&
        !(mine == called))
        Violation(std::string("a package not the answer to the last request moved an operation: ") +
                  GprsCommandName(code));
    // A refusal of the operation's request ends it then and there, but for
    // a value of the send-function dialog, which keeps its configuration
    // mode. (Whose a reply is the wire does not say.)
    const bool refusal = command == Command::Ack_ERROR_QVCel || command == Command::TooManyAlarms;
    if (refusal && answersLast && !answers->Reply && was != 0 && answers->Tag == was && mine.serial == was &&
        !valueStep)
        Violation(std::string("a refusal of its request left the operation running: ") +
                  GprsCommandName(answers->Command));
    if (m_raised[index] > 0 && command != Command::AlarmInfoEnd)
        Violation(std::string("alarms were raised by a package that ends no alarm report: ") + GprsCommandName(code));
    if (valueStep) {
        const bool refused = command != Command::Ack_OK_QVCel;
        if (refused && m_valueFailedBoxes != 1)
            Violation("a function value the module refused was not told as failed");
        if (!refused && (m_valueFailedBoxes != 0 || m_valueUnconfirmedBoxes != 0))
            Violation("a function value the module took was told as failed or unconfirmed");
    }
}

std::vector<std::uint8_t> TSimulation::SetupFrame(const TModelModule& module, std::uint8_t address) const
{
    std::uint8_t model = 0;
    for (const auto& [a, m] : module.Instruments)
        if (a == address)
            model = m;
    TInstrumento probe;
    probe.Address = address;
    probe.Model = model;
    TVwrBaseInstrument* viewer = Registry().GetViewer(model);
    const std::size_t length = viewer ? static_cast<std::size_t>(viewer->GetGprsFrameLength(&probe)) : 35;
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
    if (command == Command::SetRTC && how != TEventKind::Ignore)
        module.ClockAnswered = true;
    const bool allowed = !NeedsConfigMode(request.Command) || module.ConfigMode;
    // A module that refuses to leave configuration mode stays in it: that
    // is its own doing.
    const bool refused = how == TEventKind::Refuse || how == TEventKind::TooMany || (how != TEventKind::Ignore && !allowed);
    if (refused) {
        if (command == Command::ExitCfgMode)
            module.RefusedLeave = true;
        if (how == TEventKind::TooMany)
            ModuleSends(module, Command::TooManyAlarms, Bytes(" "), &request);
        else
            ModuleSends(module, Command::Ack_ERROR_QVCel, Bytes("ERRO"), &request);
        return;
    }
    // What the request does to the module, answered or not: an ignored
    // request was carried out, its answer lost.
    (void)CarryOut(module, request);
    if (how == TEventKind::Ignore) {
        ++m_reach.Unanswered;
        // The viewer took the module's own list for the answer to a list it
        // crossed: it waits for nothing more.
        if (request.Sequence == module.CrossedList)
            module.CrossedList = 0;
        else {
            module.LeftUnanswered = request.Sequence;
            module.LeftRequest = {request.Command, {}, request.Sequence, request.Tag, request.Reply};
        }
        return;
    }
    switch (command) {
    case Command::InstrumentList:
    case Command::InstrSearch: {
        std::vector<std::uint8_t> pairs;
        for (const auto& [address, model] : module.Instruments) {
            pairs.push_back(address);
            pairs.push_back(model);
        }
        ModuleSends(module, command, pairs, &request);
        return;
    }
    case Command::GetSetup:
        ModuleSends(module, Command::GetSetup,
                    SetupFrame(module, request.Payload.empty() ? std::uint8_t(0) : request.Payload[0]), &request);
        return;
    case Command::GetAlarmInfo: {
        // No record, one or two, then the end mark; the module acknowledges
        // the request after the viewer's OK to the end.
        std::vector<std::uint8_t> end(GprsAlarmRecordSize, 0);
        end[0] = 0xFF;
        module.Pieces.clear();
        const int records = static_cast<int>(m_choices.Next(3));
        for (int r = 1; r < records; ++r)
            module.Pieces.push_back({Code16(Command::AlarmInfoAppend), NextRecord(module)});
        module.Pieces.push_back({Code16(Command::AlarmInfoEnd), end});
        module.Pieces.push_back({Code16(Command::Ack_OK_QVCel), Bytes(" ")});
        module.OkReceived = false;
        m_replyingToPiece = true;
        module.PiecesOf = request;
        if (records > 0)
            ModuleSends(module, Command::AlarmInfoAppend, NextRecord(module), &request);
        else {
            module.Pieces.pop_front();
            ModuleSends(module, Command::AlarmInfoEnd, end, &request);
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
        m_readPieces[module.Index] = static_cast<int>(pieces.size());
        TModuleRequest first = std::move(pieces.front());
        module.Pieces.assign(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
        module.OkReceived = false;
        m_replyingToPiece = true;
        module.PiecesOf = request;
        ModuleSends(module, static_cast<Command>(first.Command), first.Payload, &request);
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
        ModuleSends(module, Command::Ack_OK_QVCel, Bytes(" "), &request);
        return;
    default:
        // Nothing else is a request of the viewer's.
        return;
    }
}

void TSimulation::Call(TModelModule& module)
{
    if (module.Link && !module.Link->Ended())
        module.Link->Cut(); // one module, one connection: the old one ends first
    module.Link = std::make_unique<TSimConnection>(*this, module, ++m_nextConnection);
    module.Conex = module.Woken;
    module.Woken = false;
    module.OwnReport.reset();
    m_manager->AdoptConnection(module.Link.get());
    AuthText(module);
}

// --- the operator -------------------------------------------------------------

namespace {

// A value typed into an edit as the user types it.
void TypeValue(QLineEdit* edit, const std::string& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromStdString(text));
}

} // namespace

void TSimulation::OpenEditor(int index)
{
    TServidorGprs* server = Server(index);
    if (!server)
        return;
    m_editor = std::make_unique<TEditor>();
    m_editor->module = index;
    m_editor->window = std::make_unique<TfrmConfigAlarmesGprs>();
    TfrmConfigAlarmesGprs& window = *m_editor->window;
    window.SetServidor(server);
    window.EnderecoInstrumento = kStores[index].edited;
    TEditor* editor = m_editor.get();
    window.OnOperationEnded = [this, editor](Outcome outcome) {
        if (const std::shared_ptr<TTransfer> transfer = editor->transfer)
            TransferTold(transfer, static_cast<int>(outcome));
    };
    window.show();
}

void TSimulation::EditRules(int variant)
{
    TfrmConfigAlarmesGprs& window = *m_editor->window;
    TServidorGprs* server = window.Servidor();
    if (!server || window.Running())
        return;
    const std::vector<TfrmCadAlarmeGprs*> shown = window.ShownRows();
    switch (variant) {
    case 0: {
        // A new row of the instrument shown, filled in (or its description
        // left empty, which the editor refuses to send).
        if (!window.btnNovoAlarme->isEnabled())
            return;
        window.btnNovoAlarme->click();
        TfrmCadAlarmeGprs* row = window.Linhas.back();
        if (m_choices.Next(8) != 0)
            row->edtDescricao->SetText("Nova " + std::to_string(m_events));
        if (row->cmbVariavel->count() > 0) {
            const int chosen = static_cast<int>(m_choices.Next(static_cast<std::uint32_t>(row->cmbVariavel->count())));
            row->cmbVariavel->setCurrentIndex(chosen);
            emit row->cmbVariavel->activated(chosen);
        }
        static const int conditions[] = {0, 4, 6, 9}; // =, >, inside, outside
        if (QAction* condition = row->pmCondicoes->Item(conditions[m_choices.Next(4)]))
            condition->trigger();
        TypeValue(row->edtValor1, std::to_string(m_choices.Next(50)));
        return;
    }
    case 1:
        // A shown row removed.
        if (shown.empty())
            return;
        shown[m_choices.Next(static_cast<std::uint32_t>(shown.size()))]->pnFundoClick();
        if (window.btnRemove->isEnabled())
            window.btnRemove->click();
        return;
    case 2:
        // A shown row's value changed.
        if (!shown.empty())
            TypeValue(shown[m_choices.Next(static_cast<std::uint32_t>(shown.size()))]->edtValor1,
                      std::to_string(m_choices.Next(90)));
        return;
    default: {
        // Many rules more or fewer on the instrument that carries the bulk
        // of the set, which the editor does not show: the set grows across
        // pages, up to more than the module holds, or shrinks.
        TInstrumento* bulk = server->FindInstrument(kStores[m_editor->module].bulk);
        if (!bulk)
            return;
        const int count = 1 + static_cast<int>(m_choices.Next(40));
        if (m_choices.Next(2) == 0) {
            const TqvAlarmVariaveisGprsList* variables = nullptr;
            for (std::int32_t i = 0; i < server->Instruments.Count(); ++i)
                if (server->Instruments.Get(i) == bulk && static_cast<std::size_t>(i) < window.VariaveisInstrumentos.size())
                    variables = window.VariaveisInstrumentos[static_cast<std::size_t>(i)].get();
            if (!variables)
                return;
            for (int n = 0; n < count; ++n)
                window.Alarmes.Add(MakeRule(bulk, *variables, m_events + n, m_choices.Next(2) == 0));
        } else {
            int removed = 0;
            for (std::int32_t i = window.Alarmes.Count() - 1; i >= 0 && removed < count; --i) {
                TqvAlarmGprs* rule = window.Alarmes.Get(i);
                const bool edited = std::any_of(window.Linhas.begin(), window.Linhas.end(),
                                                [rule](const TfrmCadAlarmeGprs* row) { return row->Alarme == rule; });
                if (rule->Instrumento != bulk || edited)
                    continue;
                window.Alarmes.Delete(i);
                delete rule;
                ++removed;
            }
        }
        return;
    }
    }
}

void TSimulation::NoteSetSent(TTransfer& transfer, const TqvAlarmGprsList& rules)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!m_manager || !SerializeAlarms(rules, m_manager->FrameLengths(), bytes, error)) {
        Violation("a send that started does not make a set: " + error);
        return;
    }
    if (bytes.empty())
        bytes.push_back(GprsEmptyAlarmSet);
    transfer.sent = bytes;
    const std::size_t size = bytes.size();
    const int pages = size <= GprsAlarmPageSize ? 1 : static_cast<int>((size + GprsAlarmPageSize - 1) / GprsAlarmPageSize);
    ++m_reach.SetsByPages[pages];
    ++m_reach.SetsBySize[static_cast<int>(size / 100)];
    if (size % GprsAlarmPageSize == 0)
        ++m_reach.SetsOfWholePages[pages];
    m_reach.LargestSet = std::max(m_reach.LargestSet, size);
}

void TSimulation::StartEditorTransfer(bool reading)
{
    TEditor& editor = *m_editor;
    TfrmConfigAlarmesGprs& window = *editor.window;
    if (window.Running())
        return;
    auto transfer = std::make_shared<TTransfer>();
    transfer->module = editor.module;
    transfer->reading = reading;
    transfer->editor = &window;
    const TModelModule& module = Module(editor.module);
    transfer->before = module.Rules;
    transfer->setsTaken = module.SetsTaken;
    editor.transfer = transfer;
    (reading ? window.btnLerAlarmes : window.btnEnviarAlarmes)->click();
    transfer->serial = Serial(editor.module);
    if (window.Running() && !reading)
        NoteSetSent(*transfer, window.Alarmes);
    if (!window.Running())
        editor.transfer.reset();
}

void TSimulation::CloseEditor(int variant)
{
    TEditor& editor = *m_editor;
    // Closed during a transfer, the editor hands it to the module server.
    if (editor.window->Running() && editor.transfer) {
        editor.transfer->kept = true;
        m_kept[editor.module] = editor.transfer;
    }
    switch (variant % 3) {
    case 0:
        editor.window->reject(); // Esc, or the window's close button
        break;
    case 1:
        editor.window->btnFechar->click();
        break;
    default:
        break; // freed by its owner as it is
    }
    m_editor.reset();
}

void TSimulation::TransferTold(const std::shared_ptr<TTransfer>& transfer, int outcome)
{
    if (++transfer->tells > 1)
        Violation("a rule transfer told its end twice");
    if (m_quiet)
        Violation("a rule transfer told its end after the close");
    const int index = transfer->module;
    m_told.push_back({index, transfer->reading, outcome});
    ++m_reach.Told[outcome];
    m_log.push_back("    told " + std::string(transfer->reading ? "read " : "send ") + std::to_string(outcome));
    TModelModule& module = Module(index);
    const auto told = static_cast<Outcome>(outcome);
    if (transfer->reading) {
        if (told != Outcome::Read)
            return;
        ++m_reach.ReadsByPieces[m_readPieces[index]];
        // What the editor shows is what the module holds, read for the
        // instruments the data file holds.
        TServidorGprs* server = Server(index);
        if (!transfer->editor || transfer->kept || !server || server->Instruments.Count() == 0 || !m_dataFile)
            return;
        TServidorGprs stored;
        stored.Id = server->Id;
        if (!m_dataFile->LoadInstruments(stored))
            return;
        TGprsAlarmParse parsed = ParseAlarms(module.Rules, stored);
        OwnedRules held;
        parsed.MoveTo(held.List);
        const std::vector<RuleKey> shown = Keys(transfer->editor->Alarmes);
        const std::vector<RuleKey> holds = Keys(held.List);
        if (shown != holds)
            Violation("a read told " + std::to_string(shown.size()) + " rules while the module holds " +
                      std::to_string(holds.size()));
        return;
    }
    m_storedRules[static_cast<std::size_t>(index)].reset();
    switch (told) {
    case Outcome::Sent: {
        const std::vector<std::uint8_t> stored = StoredRules(index);
        if (module.SetsTaken == transfer->setsTaken || module.LastSetTag != transfer->serial)
            Violation("a send told as sent while the module took no set of it");
        else if (!transfer->sent.empty() && module.Rules != transfer->sent)
            Violation("a send told as sent while the module holds another set than the one sent: sent " +
                      std::to_string(transfer->sent.size()) + " bytes, module " + std::to_string(module.Rules.size()));
        else if (!RulesAgree(index))
            Violation("a send told as sent while the data file holds another set than the module: module " +
                      std::to_string(module.Rules.size()) + " bytes, data file " + std::to_string(stored.size()));
        module.RulesUnknown = false;
        break;
    }
    case Outcome::Refused:
    case Outcome::SendFailed:
    case Outcome::Cancelled:
        if (told == Outcome::Refused && transfer->sent.empty())
            ++m_reach.SetsTooLarge;
        if (module.SetsTaken != transfer->setsTaken && module.LastSetTag == transfer->serial)
            Violation("a send told as not sent while the module took its set: " + std::to_string(module.Rules.size()) +
                      " bytes, before " + std::to_string(transfer->before.size()));
        else if (!module.RulesUnknown && !module.UnconfirmedToTell && !RulesAgree(index))
            Violation("a send told as not sent while the data file holds another set than the module");
        break;
    case Outcome::Unconfirmed:
    case Outcome::StoreFailed:
        // The operator is told that nobody knows what the module took.
        module.RulesUnknown = true;
        if (told == Outcome::Unconfirmed) {
            module.ToldUnconfirmed = transfer->serial;
            if (!UnconfirmedMayBeTold(index, transfer->serial))
                Violation("a set was told unconfirmed while its answer may still come");
        }
        break;
    default:
        break;
    }
}

void TSimulation::BoxShown(const std::string& title, const std::string& text)
{
    // A kept transfer's end, titled with its server.
    for (int i = 0; i < 2; ++i) {
        const TServidorGprs* server = Server(i);
        if (!server || title != server->Name)
            continue;
        const Language& texts = EditorTexts();
        int outcome = -1;
        if (text == texts.Text("MSG_ENVIADOS_SUCESSO"))
            outcome = static_cast<int>(Outcome::Sent);
        else if (StartsWith(text, texts.Text("ERR_ENVIO")))
            outcome = static_cast<int>(Outcome::SendFailed);
        else if (StartsWith(text, texts.Text("ERR_RECEBER")))
            outcome = static_cast<int>(Outcome::ReadFailed);
        else if (text == texts.Text("MSG_NAO_CONFIRMADO"))
            outcome = static_cast<int>(Outcome::Unconfirmed);
        // A set whose answer was not had before a close is told at the
        // module's next call.
        if (outcome < 0 && m_manager && text == m_manager->Lang().Text("ALARMES_NAO_CONFIRMADOS")) {
            // Told once: at the call after the close that left it untold,
            // never again at a later call or after a restart.
            if (!Module(i).UnconfirmedToTell)
                Violation("a set was told unconfirmed at the module's call while nothing was owed: told twice, or "
                          "never cut short");
            Module(i).RulesUnknown = true;
            Module(i).UnconfirmedToTell = false;
            ++m_reach.Told[static_cast<int>(Outcome::Unconfirmed)];
            continue;
        }
        if (outcome < 0)
            continue;
        const auto kept = m_kept.find(i);
        if (kept == m_kept.end()) {
            Violation("a rule transfer's end was told under a server that keeps no transfer: " + text);
            return;
        }
        const std::shared_ptr<TTransfer> transfer = kept->second;
        m_kept.erase(kept);
        TransferTold(transfer, outcome);
    }
    if (title == kDialogTitle && text == kValueFailed) {
        ++m_valueFailedBoxes;
        ++m_reach.ValuesFailed;
    } else if (title == kDialogTitle && text == kValueUnconfirmed) {
        ++m_valueUnconfirmedBoxes;
        ++m_reach.ValuesUnconfirmed;
        if (m_dialog) {
            const TModelModule& module = Module(m_dialog->module);
            if (module.LastRequest.Command == Code16(Command::SetFunction) &&
                !UnconfirmedMayBeTold(m_dialog->module, module.LastRequest.Tag))
                Violation("a function value was told unconfirmed while its answer may still come");
        }
    }
}

void TSimulation::OpenDialog(int index)
{
    TServidorGprs* server = Server(index);
    if (!server || server->Instruments.Count() == 0)
        return;
    m_dialog = std::make_unique<TDialog>();
    m_dialog->module = index;
    m_dialog->window = std::make_unique<TfrmParametros>();
    m_dialog->window->SetInstrumento(server->Instruments.Get(0));
    m_dialog->window->show();
}

void TSimulation::SendValue(int variant)
{
    TfrmParametros& window = *m_dialog->window;
    if (!window.btnEnviar->isEnabled())
        return;
    Module(m_dialog->module).CancelledOp = 0;
    const bool group = variant % 2 != 0;
    window.ckGrupo->SetChecked(group);
    if (group)
        window.edtGrupo->SetText(std::to_string(m_choices.Next(4)));
    window.edtFuncao->SetText(std::to_string(variant + 1));
    // Now and then a value the dialog refuses itself.
    const bool refusedHere = variant == 3 && m_choices.Next(4) == 0;
    window.edtValor->SetText(refusedHere ? "99999" : std::to_string(100 + m_events % 100));
    window.btnEnviar->click();
    if (!refusedHere) {
        m_dialog->valueOpen = true;
        m_dialog->valueReached = false;
    }
}

void TSimulation::CloseDialog(int variant)
{
    if (variant % 2 == 0)
        m_dialog->window->reject();
    else
        m_dialog->window->done(QDialog::Accepted);
    m_dialog.reset();
}

bool TSimulation::DialogHolds(int index) const
{
    const TServidorGprs* server = Server(index);
    if (!m_dialog || m_dialog->module != index || !server)
        return false;
    const std::int32_t code = Code(*server);
    return code == GprsOperationConfigMode || code == GprsOperationFunction;
}

void TSimulation::CancelWait(int variant)
{
    TProgresso* window = m_neighbours->progress;
    if (!window || !window->isVisible())
        return;
    // The awaited operation, and its request whose answer its module owes
    // (as the module knows it).
    int index = -1;
    std::uint64_t serial = 0;
    std::uint64_t owed = 0;
    if (const TServidorGprs* awaited = m_manager->AwaitedServer())
        for (int i = 0; i < 2; ++i)
            if (Server(i) == awaited) {
                const TModelModule& module = Module(i);
                index = i;
                serial = RunningSerial(*awaited);
                owed = AnswerOwed(module, serial);
                if (module.Outstanding)
                    ++m_reach.CancelsOnWire;
            }
    const bool acted = (variant == 2 || variant == 3 || WindowOffersCancel()) && serial != 0;
    const bool call = acted && Requested(*Server(index));
    const int given = acted && owed != 0 ? ++m_cancels[owed] : 0;
    if (acted)
        Module(index).CancelledOp = serial;
    switch (variant) {
    case 2:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
    case 3:
        window->close(); // by the window manager's hand
        break;
    default:
        if (WindowOffersCancel())
            window->btnCancel->click();
        break;
    }
    // A value Cancel took back before it reached the module is no longer
    // under way: the dialog's operation goes on without it.
    if (acted && m_dialog && m_dialog->module == index && m_dialog->serial == serial && m_dialog->valueOpen &&
        !m_dialog->valueReached)
        m_dialog->valueOpen = false;
    // A cancelled wait for the module's call leaves nothing to time out.
    if (acted && Serial(index) != serial) {
        m_cancelledCall[index] = m_cancelledCall[index] || call;
        if (Server(index)->Status() == 0)
            Violation("a cancelled wait left its server connecting: its time-out dialog would come later");
    }
    // What went out cannot be taken back: a first Cancel awaits its answer
    // in the open window, which says so.
    if (given == 1) {
        if (Serial(index) != serial)
            Violation("a first Cancel ended an operation whose request the module had yet to answer");
        else if (!window->isVisible() || WindowText() != m_manager->Lang().Text("AGUARDANDO_RESPOSTA"))
            Violation("a first Cancel with a request unanswered left no window awaiting its answer");
    }
}

std::uint64_t TSimulation::AnswerOwed(const TModelModule& module, std::uint64_t serial)
{
    // On the link it came by: what the module left unanswered the viewer
    // cannot tell from an answer still coming. (A reply is left out: whose
    // it is the wire does not say.)
    if (!module.LinkUp())
        return 0;
    for (auto each = module.Inbox.rbegin(); each != module.Inbox.rend(); ++each)
        if (each->Tag == serial && !each->Reply)
            return each->Sequence;
    if (!module.Pieces.empty() && module.PiecesOf.Tag == serial && !module.PiecesOf.Reply)
        return module.PiecesOf.Sequence;
    if (module.LeftUnanswered != 0 && module.LeftUnanswered == module.LastRequest.Sequence &&
        module.LastRequest.Tag == serial && !module.LastRequest.Reply)
        return module.LastRequest.Sequence;
    return 0;
}

bool TSimulation::UnconfirmedMayBeTold(int index, std::uint64_t serial)
{
    // Only once the answer cannot come (its link down or given up), or the
    // operator stopped waiting for it a second time.
    const std::uint64_t owed = AnswerOwed(Module(index), serial);
    return owed == 0 || m_cancels[owed] >= 2;
}

void TSimulation::TimeoutChoice(TServidorGprs* server, TEventKind kind)
{
    TfrmMsgTimeoutConexGprs* dialog = m_neighbours->TimeoutDialogOf(server);
    if (!dialog)
        return;
    switch (kind) {
    case TEventKind::TimeoutStop:
        dialog->btnPararClick();
        break;
    case TEventKind::TimeoutConnect:
        dialog->btnConectarClick();
        break;
    default:
        dialog->btnAguardarClick();
        m_neighbours->connectingSince[server] = m_now;
        break;
    }
}

// --- events -----------------------------------------------------------------

namespace {

// Events of neither module in particular: chosen once, not once a module.
bool Shared(TEventKind kind)
{
    switch (kind) {
    case TEventKind::ConnectAll:
    case TEventKind::DataFileClosed:
    case TEventKind::ModuleServerEnded:
    case TEventKind::EditorEdit:
    case TEventKind::EditorSend:
    case TEventKind::EditorRead:
    case TEventKind::EditorClose:
    case TEventKind::DialogSend:
    case TEventKind::DialogHideShow:
    case TEventKind::DialogClose:
    case TEventKind::CancelWait:
    case TEventKind::LinkEndTakenIn:
    case TEventKind::Tick:
    case TEventKind::Wait:
    case TEventKind::LongWait:
        return true;
    default:
        return false;
    }
}

} // namespace

bool TSimulation::Enabled(const TEvent& event) const
{
    const TModelModule& module = *m_modules[static_cast<std::size_t>(event.Module)];
    TServidorGprs* server = Server(event.Module);
    // The module sends one stream of alarm records at a time: a GetAlarmInfo
    // it answers, or its own report.
    const bool answeringRecords =
        (module.Outstanding && module.Outstanding->Command == Code16(Command::GetAlarmInfo)) ||
        std::any_of(module.Pieces.begin(), module.Pieces.end(), [](const TModuleRequest& piece) {
            return piece.Command == Code16(Command::AlarmInfoAppend) || piece.Command == Code16(Command::AlarmInfoEnd);
        });
    const bool authenticated = module.LinkUp() && module.Link->Authenticated();
    switch (event.Kind) {
    case TEventKind::Search:
    case TEventKind::Clock:
    case TEventKind::Connect:
    case TEventKind::Disconnect:
    case TEventKind::ConnectAll:
    case TEventKind::EditorOpen:
    case TEventKind::DataFileClosed:
    case TEventKind::ModuleServerEnded:
        // The editor and the dialog are modal: the main window waits for them.
        return MainWindowFree() && server;
    case TEventKind::DialogOpen:
        return MainWindowFree() && server && server->Instruments.Count() > 0;
    case TEventKind::EditorEdit:
    case TEventKind::EditorSend:
    case TEventKind::EditorRead:
    case TEventKind::EditorClose:
        return m_editor != nullptr;
    case TEventKind::DialogSend:
    case TEventKind::DialogHideShow:
    case TEventKind::DialogClose:
        return m_dialog != nullptr;
    case TEventKind::CancelWait:
        return WindowOpen() && m_neighbours->progress->isVisible();
    case TEventKind::TimeoutStop:
    case TEventKind::TimeoutConnect:
    case TEventKind::TimeoutWait:
        return MainWindowFree() && server && m_neighbours->TimeoutDialogOf(server);
    case TEventKind::Answer:
    case TEventKind::Refuse:
    case TEventKind::TooMany:
    case TEventKind::Ignore:
        return module.LinkUp() && !module.Inbox.empty() && module.Pieces.empty() &&
               !(module.OwnReport && module.Inbox.front().Command == Code16(Command::GetAlarmInfo));
    case TEventKind::NextPiece:
        return module.LinkUp() && !module.Pieces.empty() && module.OkReceived;
    case TEventKind::GiveUpExchange:
        return module.LinkUp() && (!module.Pieces.empty() || module.OwnReport);
    case TEventKind::KeepAlive:
    case TEventKind::AskingToClose:
        return authenticated;
    case TEventKind::AlarmReport:
    case TEventKind::AlarmReportPiece:
        return authenticated && !answeringRecords && (!module.OwnReport || module.OwnReportOk);
    case TEventKind::OwnInstrumentList:
        return authenticated;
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

namespace {

// What ends or spoils an operation before its end.
bool Hostile(TEventKind kind)
{
    switch (kind) {
    case TEventKind::Disconnect:
    case TEventKind::DataFileClosed:
    case TEventKind::ModuleServerEnded:
    case TEventKind::EditorClose:
    case TEventKind::DialogClose:
    case TEventKind::DialogHideShow:
    case TEventKind::CancelWait:
    case TEventKind::TimeoutStop:
    case TEventKind::Refuse:
    case TEventKind::TooMany:
    case TEventKind::Ignore:
    case TEventKind::GiveUpExchange:
    case TEventKind::AskingToClose:
    case TEventKind::DropLink:
    case TEventKind::AuthAgain:
    case TEventKind::LongWait:
        return true;
    default:
        return false;
    }
}

} // namespace

TEvent TSimulation::Choose()
{
    // Weights: the modules answer most often, so that operations get far;
    // the operator and the clock come between; the ends of everything seldom.
    static const std::pair<TEventKind, int> weights[] = {
        {TEventKind::Search, 3},         {TEventKind::Clock, 3},          {TEventKind::Connect, 3},
        {TEventKind::Disconnect, 1},     {TEventKind::ConnectAll, 2},     {TEventKind::EditorOpen, 5},
        {TEventKind::DialogOpen, 4},     {TEventKind::DataFileClosed, 1}, {TEventKind::ModuleServerEnded, 1},
        {TEventKind::EditorEdit, 6},     {TEventKind::EditorSend, 5},     {TEventKind::EditorRead, 3},
        {TEventKind::EditorClose, 3},    {TEventKind::DialogSend, 8},     {TEventKind::DialogHideShow, 1},
        {TEventKind::DialogClose, 4},    {TEventKind::CancelWait, 6},     {TEventKind::TimeoutStop, 1},
        {TEventKind::TimeoutConnect, 1}, {TEventKind::TimeoutWait, 1},    {TEventKind::Answer, 30},
        {TEventKind::Refuse, 3},         {TEventKind::TooMany, 1},        {TEventKind::Ignore, 2},
        {TEventKind::NextPiece, 12},     {TEventKind::GiveUpExchange, 1}, {TEventKind::KeepAlive, 2},
        {TEventKind::AskingToClose, 2},  {TEventKind::AlarmReport, 2},    {TEventKind::AlarmReportPiece, 2},
        {TEventKind::OwnInstrumentList, 1}, {TEventKind::DropLink, 2},    {TEventKind::LinkEndTakenIn, 8},
        {TEventKind::Call, 5},           {TEventKind::AuthAgain, 2},      {TEventKind::Drain, 10},
        {TEventKind::Tick, 10},          {TEventKind::Wait, 4},           {TEventKind::LongWait, 4},
    };
    std::vector<std::pair<TEvent, int>> enabled;
    int total = 0;
    for (const auto& [kind, weight] : weights)
        for (int module = 0; module < (Shared(kind) ? 1 : 2); ++module) {
            TEvent event {kind, module, 0};
            if (!Enabled(event))
                continue;
            // A module whose link is down, or that was woken, calls soon
            // when its server takes calls.
            const TModelModule& each = *m_modules[static_cast<std::size_t>(module)];
            const TServidorGprs* server = Server(module);
            const bool takes = server && (server->IsConnected() || server->Status() == 0);
            int w = kind == TEventKind::Call && takes && (!each.LinkUp() || each.Woken) ? weight * 4 : weight;
            // A call while the module's link is up ends that link.
            if (m_options.Calm && !Hostile(kind) && !(kind == TEventKind::Call && each.LinkUp()))
                w *= 8;
            if (m_options.Refusing && (kind == TEventKind::Refuse || kind == TEventKind::TooMany))
                w *= 4;
            // The module's own list crosses the viewer's request for it now
            // and then, and the request it then still owes is refused now
            // and then (the one refusal nobody can place).
            const bool listOwed = !each.Inbox.empty() &&
                                  each.Inbox.back().Command == Code16(Command::InstrumentList) &&
                                  each.Inbox.back().Sequence == each.LastRequest.Sequence;
            if (kind == TEventKind::OwnInstrumentList && listOwed)
                w *= 8;
            if (kind == TEventKind::Refuse && each.CrossedList != 0 && !each.Inbox.empty() &&
                each.Inbox.front().Sequence == each.CrossedList)
                w *= 6;
            // A dialog whose module is in configuration mode sends soon.
            if (kind == TEventKind::DialogSend && DialogHolds(m_dialog->module))
                w *= 3;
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
    // A server still connecting after the connection time-out gets its
    // dialog, as the module server's connection check gives it.
    for (int i = 0; i < 2; ++i) {
        TServidorGprs* server = Server(i);
        if (!server)
            continue;
        auto since = m_neighbours->connectingSince.find(server);
        if (server->Status() != 0)
            m_neighbours->connectingSince.erase(server);
        else if (since != m_neighbours->connectingSince.end() && m_now - since->second > GprsTimings().ConnectTimeout &&
                 !m_neighbours->HasConnectTimeoutDialog(server)) {
            if (m_cancelledCall[i])
                Violation("a cancelled wait for the module's call showed its connection time-out dialog");
            m_neighbours->ShowConnectTimeoutDialog(server);
        }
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
    ++m_reach.Events;
    m_log.push_back(std::to_string(m_events) + " " + EventName(event.Kind) +
                    (Shared(event.Kind) ? "" : event.Module ? " B" : " A") +
                    (event.Variant ? " " + std::to_string(event.Variant) : std::string()));
    static const std::size_t kept = std::getenv("TAVROL_GPRS_SIM_TRACE") ? SIZE_MAX : 400;
    while (m_log.size() > kept)
        m_log.pop_front();
    m_windowServer = -1;
    m_windowSerial = 0;
    m_eventBoxes.clear();
    for (int i = 0; i < 2; ++i) {
        m_before[i] = Serial(i);
        const TServidorGprs* server = Server(i);
        m_connectionBefore[i] = server ? server->ConnectionId : -1;
        m_requestedBefore[i] = server && m_manager && Requested(*server);
        // (Dropped while it answered, a connection ends once it has sent
        // what it queued.)
        const TSimConnection* link = m_modules[static_cast<std::size_t>(i)]->Link.get();
        m_linkGone[i] = server && server->ConnectionId != -1 &&
                        (std::any_of(m_ending.begin(), m_ending.end(),
                                     [server](const auto& connection) {
                                         return connection->ConnectionId() == server->ConnectionId;
                                     }) ||
                         (link && link->ConnectionId() == server->ConnectionId && link->Terminated()));
        m_beforeCode[i] = server && m_manager ? Code(*server) : 0;
        if (server && m_manager && m_manager->AwaitedServer() == server && WindowOpen()) {
            m_windowServer = i;
            m_windowSerial = m_before[i];
        }
    }
    Act(event);
    // What the module server and the windows left for the event loop
    // (closed windows freed, ends told later); their timers never fire:
    // the clock is the simulation's.
    // What those left for a later turn in their turn (the send-function
    // dialog begins its operation once shown, and what that ends tells its
    // end later again) comes within the event too.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The operation the dialog began, once shown or at a value; a value
    // is no longer under way once it has ended.
    if (m_dialog) {
        const int index = m_dialog->module;
        if ((event.Kind == TEventKind::DialogOpen || event.Kind == TEventKind::DialogSend) &&
            Serial(index) != m_before[index] && Serial(index) != 0)
            m_dialog->serial = Serial(index);
        if (Serial(index) == 0 || Serial(index) != m_dialog->serial)
            m_dialog->valueOpen = false;
    }
    for (auto& each : m_modules) {
        if (each->UnconfirmedCalled && each->UnconfirmedToTell)
            Violation("a set whose answer a close cut short was not told at the module's next call");
        each->UnconfirmedCalled = false;
        // Its operation ended, and told it.
        if (each->CutSetTag != 0 && Serial(each->Index) != each->CutSetTag)
            each->CutSetTag = 0;
    }
    // A kept transfer that ended without a word (cancelled, or a read) is
    // done with.
    std::erase_if(m_kept, [this](const auto& each) {
        const TServidorGprs* server = Server(each.first);
        return !m_manager || !server || !m_manager->KeepsRuleTransferOf(const_cast<TServidorGprs*>(server), false);
    });
    CheckTellings(event);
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
    case TEventKind::EditorOpen:
        OpenEditor(event.Module);
        break;
    case TEventKind::EditorEdit:
        EditRules(event.Variant);
        break;
    case TEventKind::EditorSend:
        StartEditorTransfer(false);
        break;
    case TEventKind::EditorRead:
        StartEditorTransfer(true);
        break;
    case TEventKind::EditorClose:
        CloseEditor(event.Variant);
        break;
    case TEventKind::DialogOpen:
        OpenDialog(event.Module);
        break;
    case TEventKind::DialogSend:
        SendValue(event.Variant);
        break;
    case TEventKind::DialogHideShow: {
        // Minimised and restored, or hidden and shown again: it begins
        // nothing (once its turns have come).
        m_dialog->window->hide();
        m_dialog->window->show();
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::sendPostedEvents();
        const int index = m_dialog->module;
        if (Serial(index) != 0 && Serial(index) != m_before[index])
            Violation("the send-function dialog shown again began an operation");
        break;
    }
    case TEventKind::DialogClose:
        CloseDialog(event.Variant);
        break;
    case TEventKind::CancelWait:
        CancelWait(event.Variant);
        break;
    case TEventKind::TimeoutStop:
    case TEventKind::TimeoutConnect:
    case TEventKind::TimeoutWait:
        TimeoutChoice(server, event.Kind);
        break;
    case TEventKind::DataFileClosed: {
        const std::array<bool, 2> linked = LinkedNow();
        OweCutSets();
        m_quiet = true;
        CloseFile();
        m_quiet = false;
        CheckLeftAtClose(linked);
        OpenFile();
        break;
    }
    case TEventKind::ModuleServerEnded: {
        // As the program ends and starts again on the same file.
        const std::array<bool, 2> linked = LinkedNow();
        OweCutSets();
        m_quiet = true;
        m_dialog.reset();
        m_editor.reset();
        EndManager();
        m_kept.clear();
        if (m_servers)
            for (std::int32_t i = m_servers->Count() - 1; i >= 0; --i)
                m_servers->Get(i)->Disconnect();
        m_servers.reset();
        ManipulaDadosDB = nullptr;
        m_dataFile.reset();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmMsgTimeoutConexGprs*>(window))
                window->close();
        m_neighbours->connectingSince.clear();
        m_quiet = false;
        CheckLeftAtClose(linked);
        OpenFile();
        MakeManager();
        break;
    }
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
        m_replyingToPiece = true;
        const TModuleRequest of = module.PiecesOf;
        ModuleSends(module, static_cast<Command>(next.Command), next.Payload, &of);
        // The wire is the answer's while it comes: the two package waits
        // for a leave count from its last piece.
        module.UnheldSince.reset();
        break;
    }
    case TEventKind::GiveUpExchange:
        if (!module.Pieces.empty()) {
            module.LeftUnanswered = module.PiecesOf.Sequence;
            module.LeftRequest = module.PiecesOf;
        }
        module.Pieces.clear();
        module.OwnReport.reset();
        break;
    case TEventKind::KeepAlive:
        ModuleSends(module, Command::KeepAlive, Bytes(" "));
        break;
    case TEventKind::AskingToClose:
        m_neighbours->ctrlDown = event.Variant % 2 != 0;
        ModuleSends(module, Command::AskingToClose, Bytes(" "));
        m_neighbours->ctrlDown = false;
        break;
    case TEventKind::AlarmReport:
    case TEventKind::AlarmReportPiece: {
        // The module's own alarms: a piece of a report, or its end (a
        // report of one record when none came before).
        if (std::any_of(module.Pieces.begin(), module.Pieces.end(), [](const TModuleRequest& piece) {
                return piece.Command == Code16(Command::GetAlarmCfg) ||
                       piece.Command == Code16(Command::GetAlarmCfgEnd);
            }))
            ++m_reach.ReportsInsideReads;
        const bool piece = event.Kind == TEventKind::AlarmReportPiece;
        if (piece) {
            module.OwnReport = module.OwnReport.value_or(0) + 1;
            module.OwnReportOk = false;
        } else {
            module.OwnReport.reset();
        }
        m_replyingToOwnReport = true;
        ModuleSends(module, piece ? Command::AlarmInfoAppend : Command::AlarmInfoEnd, NextRecord(module));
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
        module.Link->Cut();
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
        AuthText(module);
        break;
    case TEventKind::Drain:
        if (module.Link && module.Link->Queued()) {
            m_now += GprsTimings().Spacing;
            module.Link->DrainOne();
        }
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
            const TModelModule& each_module = Module(i);
            const bool linked = each_module.LinkUp() && each_module.Link->Authenticated() &&
                                each->ConnectionId == each_module.Link->ConnectionId();
            if (!moved && !DialogHolds(i) && linked)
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
    if (WindowOpen() && m_neighbours->progress->isVisible() && !WindowOffersCancel())
        Violation("a wait window waits without its Cancel: \"" + WindowText() + "\"");
    for (int i = 0; i < 2; ++i) {
        TServidorGprs* server = Server(i);
        if (!server)
            continue;
        const TModelModule& module = Module(i);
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
        CheckLeftovers(i);
        CheckModule(i);
        CheckEnviarWithheld(i);
    }
}

void TSimulation::CheckLeftovers(int index)
{
    const TServidorGprs* server = Server(index);
    const std::uint64_t serial = RunningSerial(*server);
    const std::int32_t code = Code(*server);
    // Nothing an operation set outlives it on its server, unless the one
    // running now holds it: the first exchange of a connection the operator
    // asked for, the connecting status (whose time-out would come with
    // nothing waiting for the call).
    if (server->LinkState == 2 && code != GprsOperationConnection)
        Violation(serial == 0 ? "an ended operation left its server's link state in its first exchange"
                              : "a server's link state is in a first exchange that its operation did not begin");
    // (A Connect given while an operation waits for no call sets only the
    // status: the operator's, not an operation's. Nor does a wait that
    // another module's awaited call ended: its module may still call, and is
    // taken when it does.)
    const TServidorGprs* other = Server(1 - index);
    const bool replaced = other && m_manager->AwaitedServer() == other && m_windowServer != 1 - index;
    if (server->Status() != 0 || (serial == 0 && replaced))
        m_askedCall[index] = false;
    else if (Requested(*server))
        m_askedCall[index] = true;
    else if (serial == 0 && m_askedCall[index])
        Violation("an ended operation that waited for its module's call left its server connecting, its time-out "
                  "to come");
    // The operation that had the wait window keeps it open while it runs
    // (the send-function dialog's lets it go as it waits for its next value).
    if (m_windowServer == index && serial == m_windowSerial && serial != 0 &&
        !(m_manager->AwaitedServer() == server && WindowOpen()) && code != GprsOperationConfigMode)
        Violation("a running operation's wait window closed before its end");
}

void TSimulation::CheckTellings(const TEvent& event)
{
    // The close's own ends are quiet, and checked as such.
    if (!m_manager || event.Kind == TEventKind::DataFileClosed || event.Kind == TEventKind::ModuleServerEnded)
        return;
    const std::string unconfirmed = m_manager->Lang().Text("RTC_NAO_CONFIRMADO");
    const std::string stopped = m_manager->Lang().Text("PROCURA_INTERROMPIDA");
    const auto shown = [this](const std::string& title, const std::string& text) {
        return static_cast<int>(std::count(m_eventBoxes.begin(), m_eventBoxes.end(), std::make_pair(title, text)));
    };
    for (int i = 0; i < 2; ++i) {
        const TServidorGprs* server = Server(i);
        if (!server)
            continue;
        const TModelModule& module = Module(i);
        const std::uint64_t was = m_before[i];
        const std::int32_t code = m_beforeCode[i];
        const bool ended = was != 0 && Serial(i) != was;
        // Its link had ended on the module's side and the end was taken in
        // now (also by a Connect of its server, or by the module's new call,
        // unless the operation waited for that call): it was cut by its
        // link's end. Whichever operation held the wait window.
        const bool own = event.Module == i && !Shared(event.Kind);
        const bool takesIn = event.Kind == TEventKind::LinkEndTakenIn || event.Kind == TEventKind::Tick ||
                             event.Kind == TEventKind::Wait || event.Kind == TEventKind::LongWait ||
                             (event.Kind == TEventKind::Connect && own);
        const bool called = event.Kind == TEventKind::Call && own;
        const bool cut = ended && ((m_linkGone[i] && takesIn) ||
                                   (called && !m_requestedBefore[i] && m_connectionBefore[i] != -1));
        const bool gone = m_linkGone[i] || called;
        const int clockTold = shown(server->Name, unconfirmed);
        const int searchTold = shown(server->Name, stopped);
        const int failedTold = shown(server->Name, kFailedCommand);

        // A clock setting whose SetRTC reached the module and whose answer
        // was given up (however: a second Cancel, its link's end or drop,
        // the package wait) is told not confirmed, once, never as refused;
        // one cut by its link's end before the module had it is told once.
        const bool clockEnded = ended && code == GprsOperationClock;
        const bool givenUp = clockEnded && module.ClockOut == was && !module.ClockAnswered;
        if (givenUp && (clockTold != 1 || failedTold != 0))
            Violation("a clock setting whose SetRTC went out and was given up was told " +
                      std::string(clockTold == 0 ? "nothing of it" : clockTold > 1 ? "not confirmed twice" : "as refused"));
        else if (clockEnded && cut && clockTold + failedTold != 1)
            Violation("a clock setting cut by its link's end was told " +
                      std::string(clockTold + failedTold == 0 ? "nothing" : "twice"));
        if (clockTold > 0 && !givenUp && !(clockEnded && gone))
            Violation("a clock setting was told not confirmed while its module had answered it or its link was up");

        // A search cut by its link's end says so, once; nothing else does.
        if (ended && code == GprsOperationSearch && cut && searchTold != 1)
            Violation(std::string("a search cut by its link's end was told ") + (searchTold == 0 ? "nothing" : "twice"));
        if (searchTold > 0 && !(ended && code == GprsOperationSearch && gone))
            Violation("a search was told stopped by its link's end while its link was up");

        // A value of the send-function dialog under way as its link's end
        // is taken in is told failed or not confirmed, once.
        if (ended && code == GprsOperationFunction && cut) {
            const int valueTold = shown(kDialogTitle, kValueFailed) + shown(kDialogTitle, kValueUnconfirmed);
            if (valueTold != 1)
                Violation(std::string("a function value cut by its link's end was told ") +
                          (valueTold == 0 ? "nothing" : "twice"));
        }

        // Once the module woken for an operation has called, the operation
        // waits for no call any more.
        if ((event.Kind == TEventKind::Call || event.Kind == TEventKind::AuthAgain) && own && module.LinkUp() &&
            module.Link->Authenticated() && server->ConnectionId == module.Link->ConnectionId() &&
            Requested(*server))
            Violation("a woken module's call left its operation waiting for a call");
    }
}

void TSimulation::BusyShown(int index)
{
    // Only another operation of the server, running as the operator asked,
    // makes it busy: not the dialog's own with no value of it under way,
    // nor one that ended.
    const std::uint64_t running = m_before[index];
    const bool own = m_dialog && m_dialog->module == index && m_dialog->serial == running && !m_dialog->valueOpen;
    if (running == 0 || own)
        Violation(std::string("a busy box with ") +
                  (running == 0 ? "no operation of the server running"
                                : "only the dialog's own operation running, no value of it under way"));
}

bool TSimulation::KnownUnlinked(int index) const
{
    const TModelModule& module = *m_modules[static_cast<std::size_t>(index)];
    if (module.LinkUp() && module.Link->Authenticated())
        return false;
    if (module.LinkUp() && !module.Link->Dropped())
        return false; // a new call not yet authenticated: the server knows no link of it
    return std::none_of(m_ending.begin(), m_ending.end(), [index](const auto& connection) {
        return connection->ModuleIndex() == index && !connection->Dropped();
    });
}

void TSimulation::CheckEnviarWithheld(int index)
{
    // Enviar is withheld where no value can go out: while the dialog's value
    // waits for the module's answer (the operator gave it, the module has
    // not answered it, nothing took it back, its operation runs), and while
    // the module has no link the server knows of (after a link's end, with
    // or without an operation running).
    if (!m_dialog || m_dialog->module != index || !m_dialog->window->btnEnviar->isEnabled())
        return;
    if (m_dialog->valueOpen)
        Violation("the dialog offers Enviar while its value waits for the module's answer");
    else if (KnownUnlinked(index))
        Violation("the dialog offers Enviar with its module's link ended");
}

void TSimulation::CheckModule(int index)
{
    TServidorGprs* server = Server(index);
    TModelModule& module = Module(index);
    const bool running = Code(*server) != 0;
    const bool holds = DialogHolds(index);
    const bool linked = module.LinkUp() && module.Link->Authenticated();
    // Idle, linked and held by nobody, the module is out of configuration
    // mode; the dialog keeps it there while it is open.
    const bool idle = linked && module.Inbox.empty() && module.Pieces.empty() && !module.OwnReport &&
                      !module.Link->Queued() && !module.Outstanding;
    if (idle && !running && !holds && module.ConfigMode && !module.RefusedLeave)
        Violation("the module was left in configuration mode");
    if (idle && holds && m_dialog->window->btnEnviar->isEnabled() && !module.ConfigMode)
        Violation("the module left configuration mode while the dialog is open");
    // The dialog offers Enviar when a value can go out: its operation holds
    // the module in configuration mode (its entry acknowledged) with no value
    // under way, or it has
    // ended and nothing else runs on the linked module (a value enters
    // configuration mode again); and not while its entry is still owed.
    if (idle && m_dialog && m_dialog->module == index && m_dialog->serial != 0) {
        const bool offered = m_dialog->window->btnEnviar->isEnabled();
        const std::uint64_t serial = RunningSerial(*server);
        const bool own = serial == m_dialog->serial;
        // (A request the module left unanswered holds the wire: nobody can
        // tell whose answer comes next.)
        const bool free = own ? Code(*server) == GprsOperationConfigMode && module.ConfigMode &&
                                    m_dialog->entered == serial
                              : serial == 0 && server->LinkUp() && server->ConnectionId == module.Link->ConnectionId() &&
                                    module.LeftUnanswered == 0;
        if (free && !offered)
            Violation(own ? "the dialog offers no Enviar while its configuration mode waits for a value"
                          : "the dialog offers no Enviar once its operation ended, with its module linked and free");
        if (own && offered && Code(*server) == GprsOperationConfigMode && !module.ConfigMode)
            Violation("the dialog offers Enviar before its module is in configuration mode");
    }
    // Idle, the module holds the set the data file holds, unless the
    // operator was told nobody knows which it took.
    if (idle && !running && m_dataFile) {
        const bool same = RulesAgree(index);
        if (!same && !module.RulesUnknown && !module.UnconfirmedToTell)
            Violation("the module and the data file hold different rule sets: module " +
                      std::to_string(module.Rules.size()) + " bytes, data file " +
                      std::to_string(StoredRules(index).size()));
        if (same)
            module.RulesUnknown = false;
    }
    // Linked in configuration mode that nothing of the viewer holds, the
    // module is brought out within two package waits, whatever it answers
    // meanwhile (unless it refused the leave, or the leave is on its way);
    // an answer of many pieces holds the wire while it comes.
    const bool leaving = std::any_of(module.Inbox.begin(), module.Inbox.end(), [](const TModuleRequest& request) {
        return request.Command == Code16(Command::ExitCfgMode);
    });
    if (linked && module.ConfigMode && !module.RefusedLeave && !running && !holds && !leaving) {
        if (!module.UnheldSince)
            module.UnheldSince = m_now;
        else if (m_now - *module.UnheldSince > 2 * PackageWait())
            Violation("the module stayed in configuration mode, held by nothing, for two package waits");
    } else {
        module.UnheldSince.reset();
    }
}

void TSimulation::OweCutSets()
{
    // A set taken as the module cut its link, whose operation still runs
    // (its link's end not yet taken in), ends with the close untold: the
    // operator is told at the module's next call.
    for (auto& module : m_modules) {
        if (module->CutSetTag != 0 && Serial(module->Index) == module->CutSetTag)
            module->UnconfirmedToTell = true;
        module->CutSetTag = 0;
    }
}

void TSimulation::FlushClosingLinks()
{
    // A link dropped while it answers sends what was queued on it first (as
    // the program's connections do as they end), nothing more read.
    const bool quiet = std::exchange(m_quiet, true);
    for (const auto& module : m_modules)
        while (module->Link && module->Link->Terminated() && !module->Link->Ended() && module->Link->DrainOne()) {
        }
    m_quiet = quiet;
}

std::array<bool, 2> TSimulation::LinkedNow() const
{
    std::array<bool, 2> linked {};
    for (int i = 0; i < 2; ++i)
        linked[static_cast<std::size_t>(i)] = m_modules[static_cast<std::size_t>(i)]->LinkUp() &&
                                             m_modules[static_cast<std::size_t>(i)]->Link->Authenticated();
    return linked;
}

void TSimulation::CheckLeftAtClose(const std::array<bool, 2>& linked)
{
    // A module linked as the file or the program closed got its leave of
    // configuration mode before its link went, unless it refused one.
    FlushClosingLinks();
    for (int i = 0; i < 2; ++i) {
        const TModelModule& module = Module(i);
        if (linked[static_cast<std::size_t>(i)] && !module.LinkUp() && module.ConfigMode && !module.RefusedLeave)
            Violation("a module linked at the close was left in configuration mode");
    }
}

bool TSimulation::RunUntilIdle()
{
    for (int round = 0; round < 600 && m_failure.empty(); ++round) {
        bool busy = false;
        for (int i = 0; i < 2; ++i) {
            TModelModule& module = *m_modules[static_cast<std::size_t>(i)];
            TEventKind kind = TEventKind::Count;
            if (module.Link && module.Link->Queued())
                kind = TEventKind::Drain;
            else if (module.LinkUp() && module.OwnReport)
                kind = module.OwnReportOk ? TEventKind::AlarmReport : TEventKind::GiveUpExchange;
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
    if (m_editor)
        Do({TEventKind::EditorClose, m_editor->module, 0});
    if (m_dialog)
        Do({TEventKind::DialogClose, m_dialog->module, 0});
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

bool TSimulation::SendsWhole(int index)
{
    const TServidorGprs* server = Server(index);
    if (!m_failure.empty() || !MainWindowFree() || !server || Code(*server) != 0 || !Module(index).LinkUp())
        return m_failure.empty();
    const std::vector<std::uint8_t> stored = StoredRules(index);
    const int taken = Module(index).SetsTaken;
    const std::size_t told = m_told.size();
    Do({TEventKind::EditorOpen, index, 0});
    Do({TEventKind::EditorSend, index, 0});
    const std::shared_ptr<TTransfer> transfer = m_editor ? m_editor->transfer : nullptr;
    RunUntilIdle();
    const TModelModule& module = Module(index);
    std::string what;
    if (!transfer)
        what = "did not start";
    else if (m_told.size() != told + 1 || m_told.back().Outcome != static_cast<int>(Outcome::Sent))
        what = m_told.size() == told ? "was told nothing" : "was told " + std::to_string(m_told.back().Outcome);
    else if (module.SetsTaken != taken + 1 || module.Rules != transfer->sent)
        what = "left the module without it";
    else if (stored.size() > 1 && transfer->sent.size() != stored.size())
        what = "sent another set than the stored one";
    if (!what.empty())
        Violation("a stored set of " + std::to_string(stored.size()) +
                  " bytes sent to a module that answers everything " + what);
    if (m_editor)
        Do({TEventKind::EditorClose, index, 0});
    return m_failure.empty();
}

bool TSimulation::ClosesOnLastPage(int index, bool program)
{
    const TServidorGprs* server = Server(index);
    if (!m_failure.empty() || !MainWindowFree() || !server || Code(*server) != 0 || !Module(index).LinkUp())
        return m_failure.empty();
    Do({TEventKind::EditorOpen, index, 0});
    Do({TEventKind::EditorSend, index, 0});
    TModelModule& module = Module(index);
    const auto lastPage = [&module] {
        return !module.Inbox.empty() && (module.Inbox.front().Command == Code16(Command::AddAlarm) ||
                                         module.Inbox.front().Command == Code16(Command::AddAlarmPageEnd));
    };
    for (int i = 0; i < 80 && m_failure.empty() && !lastPage(); ++i) {
        if (module.Link && module.Link->Queued())
            Do({TEventKind::Drain, index, 0});
        else if (module.LinkUp() && !module.Pieces.empty() && module.OkReceived)
            Do({TEventKind::NextPiece, index, 0});
        else if (module.LinkUp() && !module.Inbox.empty())
            Do({TEventKind::Answer, index, 0});
        else
            break;
    }
    if (m_editor)
        Do({TEventKind::EditorClose, index, 0});
    if (lastPage())
        Do({program ? TEventKind::ModuleServerEnded : TEventKind::DataFileClosed, index, 0});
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

std::string RunSeed(std::uint64_t seed, int count, TReach* reach)
{
    TSeededChoices choices(seed);
    // One run in five begins with a module that has never called.
    TSimOptions options;
    options.FirstImeiUnknown = seed % 5 == 0;
    // One run in three is calm.
    options.Calm = seed % 3 == 1;
    // One in six refuses often.
    options.Refusing = seed % 6 == 3;
    TSimulation simulation(choices, options);
    // Most runs begin with both modules linked, as after Conectar em todos.
    if (choices.Next(4) != 0)
        for (int i = 0; i < 2; ++i)
            (void)simulation.Linked(i);
    // One run in three begins with the second store's set sent whole (the
    // first module reports an instrument its store lacks, whose rule-less
    // entry the set then takes on).
    if (seed % 3 == 2)
        (void)simulation.SendsWhole(1);
    // One in six with a set cut short by a close, whose telling the module's
    // calls that follow are owed once.
    if (seed % 6 == 0)
        (void)simulation.ClosesOnLastPage(1, seed % 12 == 0);
    const bool passed = simulation.Run(count) && simulation.Settle();
    if (reach)
        reach->Add(simulation.Reach());
    // TAVROL_GPRS_SIM_TRACE=1: every event of the run, passed or not.
    if (std::getenv("TAVROL_GPRS_SIM_TRACE"))
        std::fprintf(stderr, "seed %llu:\n%s", static_cast<unsigned long long>(seed),
                     simulation.Log(SIZE_MAX).c_str());
    if (passed)
        return {};
    return "seed " + std::to_string(seed) + ", " + simulation.Failure() + "\n" + simulation.Log(LogLines());
}

} // namespace gprs_sim
