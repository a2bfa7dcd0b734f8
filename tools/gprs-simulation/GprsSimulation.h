#pragma once

// A deterministic simulation of the GPRS module server. Two modules of the
// simulation's own making (TModelModule) call in on connections without a
// socket (TSimConnection), which hand their packages to the dispatch as a
// connection thread does; a clock moves only when an event says so; and
// sequences of events, chosen by a seeded generator or by a fuzzer's bytes,
// begin every kind of operation and end it every way an operator, a module
// or the clock can. After every event the simulation checks what must always
// hold (TSimulation::Check), and stops at the first violation with the
// events that led to it.
//
// Main thread; needs a QCoreApplication. One simulation at a time (it
// installs the process's message presenter, key probe and plug-in host).

#include "comm/GprsConnection.h"
#include "comm/GprsPackage.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class QTemporaryDir;
class TGprsServerManager;
class TManipulaDadosDB;
class TServidorGprs;
class TServidorList;

namespace gprs_sim {

using Clock = std::chrono::steady_clock;

// Where the simulation's choices come from.
class TChoices {
public:
    virtual ~TChoices() = default;
    // A number below bound (bound > 0).
    virtual std::uint32_t Next(std::uint32_t bound) = 0;
    // No more choices: the run ends.
    virtual bool Exhausted() const = 0;
};

// A seeded generator: the same seed, the same run, on every machine.
class TSeededChoices : public TChoices {
public:
    explicit TSeededChoices(std::uint64_t seed) : m_random(seed) {}
    std::uint32_t Next(std::uint32_t bound) override { return static_cast<std::uint32_t>(m_random() % bound); }
    bool Exhausted() const override { return false; }

private:
    std::mt19937_64 m_random;
};

// A fuzzer's bytes, one or two a choice; exhausted at their end.
class TByteChoices : public TChoices {
public:
    TByteChoices(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint32_t Next(std::uint32_t bound) override;
    bool Exhausted() const override { return m_at >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

class TSimulation;
struct TModelModule;

// A module's connection without a socket. What the module server queues on
// it while it hands a package over waits until the simulation drains it,
// one package an event (so that an operation that ends meanwhile can still
// take it back); anything else goes to the module at once.
class TSimConnection : public TGprsConnection {
public:
    TSimConnection(TSimulation& simulation, TModelModule& module, std::int32_t id);

    std::int32_t ConnectionId() const override { return m_id; }
    const std::string& RemoteAddress() const override { return m_address; }
    bool Authenticated() const override { return m_authenticated; }
    void SetAuthenticated() override { m_authenticated = true; }
    bool Terminated() const override { return m_terminated; }
    void QueuePackage(std::unique_ptr<TGprsPackage> package, std::uint64_t tag) override;
    std::size_t Withdraw(std::uint64_t tag) override;
    void Drop() override;

    // The module hands one package over: the dispatch runs, its reply goes
    // to the module, and what it queued waits.
    void HandOver(std::uint16_t command, const std::vector<std::uint8_t>& payload);
    // The next queued package goes out; false when none waits.
    bool DrainOne();
    bool Queued() const { return !m_queue.empty(); }
    int ModuleIndex() const;

private:
    struct TQueued {
        std::uint64_t Tag;
        std::unique_ptr<TGprsPackage> Package;
        Clock::time_point Queued;
    };
    TSimulation& m_simulation;
    TModelModule& m_module;
    std::int32_t m_id;
    std::string m_address = "10.0.0.1";
    bool m_authenticated = false;
    bool m_terminated = false;
    // From a hand-over until its queue has been drained.
    bool m_answering = false;
    std::deque<TQueued> m_queue;
};

// A module request as the module keeps it until it answers.
struct TModuleRequest {
    std::uint16_t Command = 0;
    std::vector<std::uint8_t> Payload;
    // Which of the viewer's requests it was, in the order sent.
    std::uint64_t Sequence = 0;
};

// The model of a QVGPRS module: it answers the viewer's requests one at a
// time, in the order they came, each when the simulation says so (so that
// any answer may come late), and may refuse, ignore or drop any of them. It
// keeps the instruments it reports, the rule set it was last given whole
// (taken when it acknowledges the set's last page) and whether it is in
// configuration mode. Rule writes and reads, searches and setups are refused
// outside configuration mode.
struct TModelModule {
    int Index = 0;
    std::string Imei;
    std::string Phone;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> Instruments; // address, model
    std::vector<std::uint8_t> Rules;
    std::vector<std::uint8_t> Pages; // a set arriving in pages
    bool ConfigMode = false;
    // A set's last page went out to it on this link.
    bool SetSent = false;
    // It refused the last leave of configuration mode it was asked for.
    bool RefusedLeave = false;
    // An SMS asked it to call: its next call says CONEX=1.
    bool Woken = false;
    // The CONEX of its last call.
    bool Conex = false;
    std::unique_ptr<TSimConnection> Link;
    std::deque<TModuleRequest> Inbox;
    // The rest of an exchange under way (alarm records, its rule set), one
    // package after each "OK" of the viewer.
    std::deque<TModuleRequest> Pieces;
    bool OkReceived = false;
    // The viewer's request whose answer the module owes, as the simulation
    // follows the wire (not the module server's own record).
    struct TOutstanding {
        std::uint16_t Command = 0;
        std::uint64_t Tag = 0;
        Clock::time_point Since;
        std::uint64_t Sequence = 0;
    };
    std::optional<TOutstanding> Outstanding;
    // The module took a set whose answer the viewer could not take as its
    // own (never sent, or after the viewer's wait): the data file may hold
    // another set until the next send.
    bool RulesUnknown = false;
    // It answered a request whose wait had passed after another went out:
    // the viewer cannot tell which request that answered (no answer carries
    // a request number), so what it believes of the module may be wrong
    // until the link is made again. The checks of what the module holds
    // rest meanwhile.
    bool Desynced = false;
    // How many times it was.
    int Desyncs = 0;

    bool LinkUp() const;
};

// One rule transfer an operator started from an editor.
struct TSimTransfer;

// One event of a run.
enum class TEventKind {
    // The operator.
    Search,
    Clock,
    RuleSend,
    RuleRead,
    Connect,
    Disconnect,
    ConnectAll,
    DialogOpen,
    DialogSend,
    DialogClose,
    CancelWait,
    TimeoutStop,
    TimeoutConnect,
    TimeoutWait,
    EditorClosed,
    DataFileClosed,
    ModuleServerEnded,
    // A module.
    Answer,
    Refuse,
    TooMany,
    Ignore,
    NextPiece,
    GiveUpExchange,
    KeepAlive,
    AskingToClose,
    AlarmReport,
    OwnInstrumentList,
    DropLink,
    LinkEndTakenIn,
    Call,
    AuthAgain,
    // A connection sends what it queued.
    Drain,
    // Time passes: a few seconds, half the package wait, more than it.
    Tick,
    Wait,
    LongWait,
    Count
};

const char* EventName(TEventKind kind);

struct TEvent {
    TEventKind Kind = TEventKind::Tick;
    int Module = 0;  // 0 or 1: which server and module
    int Variant = 0; // a rule send's change, a value's form, Ctrl held
};

// What a rule transfer told, as the simulation saw it.
struct TToldOutcome {
    int Module = 0;
    bool Reading = false;
    int Outcome = 0; // TGprsRuleTransfer::Outcome
};

// How a simulation begins.
struct TSimOptions {
    // The first store's module has never called: its server has no IMEI
    // until the module's first call brings one.
    bool FirstImeiUnknown = false;
};

class TSimulation {
public:
    explicit TSimulation(TChoices& choices, TSimOptions options = {});
    ~TSimulation();
    TSimulation(const TSimulation&) = delete;
    TSimulation& operator=(const TSimulation&) = delete;

    // Runs chosen events until count have run, the choices run out or a
    // check fails; false at the first failure.
    bool Run(int count);
    // Runs one event (a chosen one or a script's); false when a check
    // failed, now or before.
    bool Do(const TEvent& event);
    // Every module answers what it owes and every connection sends what it
    // queued, until nothing is left; the clock stands still. False when a
    // check failed.
    bool RunUntilIdle();
    // As RunUntilIdle, then the package wait passes for whatever nobody
    // answers; a few times over.
    bool Settle();
    // The module's server connected and the module called in: its link up
    // and idle, no operation running.
    bool Linked(int index);
    const std::string& Failure() const { return m_failure; }
    // The events so far, one a line, the last ones.
    std::string Log(std::size_t last = 60) const;

    // What a script looks at.
    TModelModule& Module(int index) { return *m_modules[static_cast<std::size_t>(index)]; }
    TServidorGprs* Server(int index) const;
    TGprsServerManager& Manager() { return *m_manager; }
    // The rule set the data file holds for the server, in the module's form.
    std::vector<std::uint8_t> StoredRules(int index);
    const std::vector<TToldOutcome>& Told() const { return m_told; }
    // The texts of the boxes shown so far.
    const std::vector<std::string>& Boxes() const { return m_boxes; }
    // Every package the viewer sent, in order: module, command.
    const std::vector<std::pair<int, std::uint16_t>>& Sent() const { return m_sent; }
    bool WindowOpen() const;
    Clock::time_point Now() const { return m_now; }
    int Events() const { return m_events; }

    // For the connections and modules.
    // The module server queued it when (what it counts its wait from).
    void ViewerSent(TModelModule& module, const TGprsPackage& package, std::uint64_t tag, bool reply,
                    Clock::time_point queued);
    void Violation(const std::string& what);
    bool Dispatching() const { return m_dispatching; }
    void SetDispatching(bool on) { m_dispatching = on; }
    void LinkDropped(TModelModule& module);

private:
    struct TNeighbours;

    TEvent Choose();
    bool Enabled(const TEvent& event) const;
    void Act(const TEvent& event);
    void Check();
    // The module server as the main window sets it up, on the open file.
    void MakeManager();
    void EndManager();
    // Writes the two stores, their instruments and rules, to a new file.
    void WriteStores(const std::string& path, TSimOptions options);
    void OpenFile();
    void CloseFile();
    void WireServer(TServidorGprs* server);
    void Advance(std::chrono::milliseconds by);
    // Every connection sends what it queued, a spacing apart.
    void DrainAll();
    void TakeInLinkEnds();

    // The module's side.
    void Call(TModelModule& module);
    void Answer(TModelModule& module, TEventKind how);
    void ModuleSends(TModelModule& module, TGprsCommand command, const std::vector<std::uint8_t>& payload);
    std::vector<std::uint8_t> SetupFrame(const TModelModule& module, std::uint8_t address) const;

    // The operator's side.
    void StartTransfer(int index, bool reading, int change);
    void TransferFinished(TSimTransfer& transfer, int outcome);
    void OpenDialog(int index);
    void SendValue(int variant);
    void CloseDialog();

    // The operations as the checks follow them: the serial running on each
    // server before the event, and every serial seen to end.
    std::uint64_t Serial(int index) const;
    struct TState;
    TState StateOf(int index) const;

    TChoices& m_choices;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::string m_path;
    std::unique_ptr<TNeighbours> m_neighbours;
    std::unique_ptr<TManipulaDadosDB> m_dataFile;
    std::unique_ptr<TServidorList> m_servers;
    std::unique_ptr<TGprsServerManager> m_manager;
    std::vector<std::unique_ptr<TModelModule>> m_modules;
    // Connections whose end the module server has not taken in yet.
    std::vector<std::unique_ptr<TSimConnection>> m_ending;
    std::vector<std::shared_ptr<TSimTransfer>> m_transfers;
    struct TDialog;
    std::unique_ptr<TDialog> m_dialog;
    std::int32_t m_nextConnection = 0;
    std::uint64_t m_requests = 0;
    Clock::time_point m_now;
    // When the module server's watch last ran.
    Clock::time_point m_watched;
    int m_events = 0;
    bool m_dispatching = false;
    // Nothing may be told from here until the file is open again.
    bool m_quiet = false;
    std::set<std::uint64_t> m_ended;
    // Failures told, by module server, operation (or event) and server.
    std::map<std::tuple<int, std::uint64_t, int, int>, int> m_failureBoxes;
    int m_managers = 0;
    std::vector<TToldOutcome> m_told;
    std::vector<std::string> m_boxes;
    // The data file's rule sets as last read (StoredRules).
    std::optional<std::vector<std::uint8_t>> m_storedRules[2];
    std::vector<std::pair<int, std::uint16_t>> m_sent;
    std::deque<std::string> m_log;
    std::string m_failure;
    // The operations' serials before the event, per server.
    std::uint64_t m_before[2] = {0, 0};
    // What an answer being handed over may move.
    int m_answering = -1;
    std::uint64_t m_answerTag = 0;
    bool m_answerIsOwn = false;
};

// One run of count events from the seed; the failure and its log, or empty.
std::string RunSeed(std::uint64_t seed, int count);

} // namespace gprs_sim
