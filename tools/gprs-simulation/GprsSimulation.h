#pragma once

// A deterministic simulation of the GPRS module server with the program's
// own GPRS windows. Two modules of the simulation's own making
// (TModelModule) call in on connections without a socket (TSimConnection),
// which hand their packages to the dispatch as a connection thread does; a
// clock moves only when an event says so; the operator works the real wait
// window, rule editor, send-function dialog and connection time-out dialog;
// and sequences of events, chosen by a seeded generator or by a fuzzer's
// bytes, begin every kind of operation and end it every way an operator, a
// module or the clock can. After every event the simulation checks what must
// always hold against what the model modules really hold (TSimulation::
// Check), and stops at the first violation with the events that led to it.
//
// Main thread; needs a QApplication (the windows are real; the offscreen
// platform does). One simulation at a time (it installs the process's
// message presenter, key probe, plug-in host and the windows' globals).

#include "comm/GprsConnection.h"
#include "comm/GprsPackage.h"

#include <array>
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
class TqvAlarmGprsList;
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
// take it back); anything else goes to the module at once. Dropped while it
// answers, it sends what it queued and then ends, as a connection thread
// does.
class TSimConnection : public TGprsConnection {
public:
    TSimConnection(TSimulation& simulation, TModelModule& module, std::int32_t id);

    std::int32_t ConnectionId() const override { return m_id; }
    const std::string& RemoteAddress() const override { return m_address; }
    bool Authenticated() const override { return m_authenticated; }
    void SetAuthenticated() override { m_authenticated = true; }
    bool Terminated() const override { return m_terminated || m_closing; }
    void QueuePackage(std::unique_ptr<TGprsPackage> package, std::uint64_t tag) override;
    std::size_t Withdraw(std::uint64_t tag) override;
    void SetOnSent(SentEvent onSent) override { m_onSent = std::move(onSent); }
    bool LastSent(std::uint64_t tag, std::uint16_t command) const override
    {
        return tag != 0 && m_lastSentTag == tag && m_lastSentCommand == command;
    }
    void Drop() override;

    // The module hands one package over: the dispatch runs, its reply goes
    // to the module, and what it queued waits.
    void HandOver(std::uint16_t command, const std::vector<std::uint8_t>& payload);
    // The next queued package goes out; false when none waits.
    bool DrainOne();
    bool Queued() const { return !m_queue.empty(); }
    // The command of the next package to go out; 0 when none waits.
    std::uint16_t NextQueued() const { return m_queue.empty() ? 0 : m_queue.front().Package->GetCommand(); }
    // The module's side ends the link: nothing more goes either way.
    void Cut();
    // Ended for good (not closing with packages still to send).
    bool Ended() const { return m_terminated; }
    // The module server dropped it: it knows the link is gone, whether or
    // not its end has been taken in.
    bool Dropped() const { return m_dropped; }
    int ModuleIndex() const;

private:
    void End();
    // A tagged package written: kept as the last, and told.
    void NoteSent(std::uint64_t tag, std::uint16_t command);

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
    // Dropped while it answers: it ends once what it queued has gone.
    bool m_closing = false;
    bool m_dropped = false;
    // From a hand-over until its queue has been drained; and while the
    // dispatch runs, before its reply has gone.
    bool m_answering = false;
    bool m_handingOver = false;
    std::deque<TQueued> m_queue;
    SentEvent m_onSent;
    std::uint64_t m_lastSentTag = 0;
    std::uint16_t m_lastSentCommand = 0;
};

// A request of the viewer's as the module keeps it until it answers.
struct TModuleRequest {
    std::uint16_t Command = 0;
    std::vector<std::uint8_t> Payload;
    // Which of the viewer's requests it was, in the order sent, and the
    // operation it went out for (0: nobody's).
    std::uint64_t Sequence = 0;
    std::uint64_t Tag = 0;
    // It was the reply to a package of the module's (whose operation it
    // went out for is then the simulation's reckoning).
    bool Reply = false;
};

// The model of a QVGPRS module: it answers the viewer's requests one at a
// time, in the order they came, each when the simulation says so (so that
// any answer may come late, or never), and may refuse or drop any of them.
// A request it received before its link ended it carries out, unanswered.
// It keeps the instruments it reports, the rule set it was last given whole
// (taken with a set's last page), the function values it took and whether
// it is in configuration mode, across its links. Rule writes and reads,
// searches, setups and function values are refused outside configuration
// mode. It reports its own alarms at any moment, in one package or in
// several, but never inside the records of a GetAlarmInfo it answers.
struct TModelModule {
    int Index = 0;
    std::string Imei;
    std::string Phone;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> Instruments; // address, model
    std::vector<std::uint8_t> Rules;
    std::vector<std::uint8_t> Pages; // a set arriving in pages
    // Whole sets taken, and the operation whose pages brought the last one.
    int SetsTaken = 0;
    std::uint64_t LastSetTag = 0;
    // Function values taken.
    std::vector<std::pair<int, int>> Values; // function, value
    bool ConfigMode = false;
    // It refused the last leave of configuration mode it was asked for.
    bool RefusedLeave = false;
    // An SMS asked it to call: its next call says CONEX=1.
    bool Woken = false;
    // The CONEX of its last call.
    bool Conex = false;
    std::unique_ptr<TSimConnection> Link;
    std::deque<TModuleRequest> Inbox;
    // The rest of an answer under way (its rule set in pieces, alarm
    // records), one package after each "OK" of the viewer.
    std::deque<TModuleRequest> Pieces;
    bool OkReceived = false;
    // Its own alarm report under way: the records it sent in pieces so far,
    // and whether the viewer has said "OK" to the last one.
    std::optional<int> OwnReport;
    bool OwnReportOk = false;
    // The records it sent, by the time each names, not yet raised by the
    // viewer.
    std::multiset<double> RecordsUnraised;
    int RecordsSent = 0;
    // The viewer's request whose answer the module owes, as the simulation
    // follows the wire (not the module server's own record).
    struct TOutstanding {
        std::uint16_t Command = 0;
        std::uint64_t Tag = 0;
        Clock::time_point Since;
        std::uint64_t Sequence = 0;
    };
    std::optional<TOutstanding> Outstanding;
    // The truth of its wire, as the module knows it: the request whose
    // answer it gives in pieces; the last request it received; the request
    // of this link it left with no answer (ignored, or its answer given
    // up), which the viewer cannot tell from a slow answer;
    // the viewer's request for its instrument list that its own list
    // crossed, taken by the viewer as the answer (the two are alike), whose
    // answer it still owes.
    TModuleRequest PiecesOf;
    TModuleRequest LastRequest;
    std::uint64_t LeftUnanswered = 0;
    TModuleRequest LeftRequest;
    std::uint64_t CrossedList = 0;
    // The operator was told that the module did not confirm a rule set: the
    // data file may hold another set until a send or the operator's own
    // work brings the two together.
    bool RulesUnknown = false;
    // A rule set's last page reached it unanswered as the file or the
    // program closed, when nothing is told: the operator is owed that at
    // its next call; and that call came.
    bool UnconfirmedToTell = false;
    bool UnconfirmedCalled = false;
    // The operation whose set the operator was last told unconfirmed: a
    // close that cuts its answer short owes nothing more.
    std::uint64_t ToldUnconfirmed = 0;
    // The operation whose set's last page the module took as its side cut
    // the link, unanswered: the operation's end tells it unconfirmed once
    // the link's end is taken in, and a close before that owes the telling
    // at the module's next call.
    std::uint64_t CutSetTag = 0;
    // The operation whose wait the operator cancelled last: nothing more of
    // it goes out but a leave of configuration mode (until the operator
    // sends a value of the send-function dialog, whose operation goes on).
    std::uint64_t CancelledOp = 0;
    // Since when it has been in configuration mode, linked, with nothing of
    // the viewer holding it there.
    std::optional<Clock::time_point> UnheldSince;
    // The clock setting whose SetRTC it received last (its operation), and
    // whether it answered it (a refusal too; an ignored one stays
    // unanswered).
    std::uint64_t ClockOut = 0;
    bool ClockAnswered = false;

    bool LinkUp() const;
};

// One event of a run.
enum class TEventKind {
    // The operator, in the main window.
    Search,
    Clock,
    Connect,
    Disconnect,
    ConnectAll,
    EditorOpen,
    DialogOpen,
    DataFileClosed,
    ModuleServerEnded,
    // The operator, in the rule editor.
    EditorEdit,
    EditorSend,
    EditorRead,
    EditorClose,
    // The operator, in the send-function dialog.
    DialogSend,
    DialogHideShow,
    DialogClose,
    // The operator, in the wait window and the connection time-out dialog.
    CancelWait,
    TimeoutStop,
    TimeoutConnect,
    TimeoutWait,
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
    AlarmReportPiece,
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
    int Variant = 0; // an edit's kind, a value's form, how Cancel is given
};

// What a rule transfer told, as the operator saw it.
struct TToldOutcome {
    int Module = 0;
    bool Reading = false;
    int Outcome = 0; // TGprsRuleTransfer::Outcome
};

// How far a run reached, summed over runs (tools/gprs-simulation/README).
struct TReach {
    // Rule sets that went out whole or in part, by pages (1 to 6), and sets
    // refused as too large before anything went out.
    std::map<int, long> SetsByPages;
    long SetsTooLarge = 0;
    // The largest set sent, in bytes; sets sent by size band of 100 bytes.
    std::size_t LargestSet = 0;
    std::map<int, long> SetsBySize;
    // Sets sent of a length that is a multiple of the page, by pages.
    std::map<int, long> SetsOfWholePages;
    // Reads told, by the pieces the module sent.
    std::map<int, long> ReadsByPieces;
    // Answers that came after the package wait, answers never given, alarm
    // reports of the module between the pieces of a read.
    long LateAnswers = 0;
    long Unanswered = 0;
    long ReportsInsideReads = 0;
    // Requests a module carried out as its link ended, unanswered; its own
    // instrument lists that crossed the viewer's request for the list.
    long CarriedOut = 0;
    long ListsCrossed = 0;
    // Outcomes told, by TGprsRuleTransfer::Outcome; function values the
    // modules took, values told failed and unconfirmed; Cancels given while
    // a request was on the wire.
    std::map<int, long> Told;
    long ValuesTaken = 0;
    long ValuesFailed = 0;
    long ValuesUnconfirmed = 0;
    long CancelsOnWire = 0;
    long Events = 0;
    void Add(const TReach& other);
    std::string Text() const;
};

// How a simulation begins.
struct TSimOptions {
    // The first store's module has never called: its server has no IMEI
    // until the module's first call brings one.
    bool FirstImeiUnknown = false;
    // The size of each store's stored rule set, an index in the sizes the
    // simulation offers (kSetSizes in its source); -1 chooses by the seed.
    int SetSize[2] = {-1, -1};
    // A calm run: the ends of things (drops, refusals, Cancels, closes,
    // long silences) come an eighth as often, so that long operations
    // (sets of many pages, reads of many pieces) run to their end.
    bool Calm = false;
    // A refusing run: the modules refuse a request four times as often.
    bool Refusing = false;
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
    // The windows the operator has open are closed (the editor and the
    // dialog), then as RunUntilIdle, then the package wait passes for
    // whatever nobody answers; a few times over.
    bool Settle();
    // The module's server connected and the module called in: its link up
    // and idle, no operation running.
    bool Linked(int index);
    // The stored set sent from the editor to a linked module that answers
    // everything: the module takes it whole, of whatever size, and the
    // operator is told it was sent. False when a check failed.
    bool SendsWhole(int index);
    // A set sent from the editor, closed while its last page awaits the
    // module's answer, and then the data file or the program closed: the
    // module's next call is owed the telling, once. False when a check
    // failed.
    bool ClosesOnLastPage(int index, bool program);
    const std::string& Failure() const { return m_failure; }
    // The events so far, one a line, the last ones.
    std::string Log(std::size_t last = 60) const;

    // What a script looks at.
    TModelModule& Module(int index) { return *m_modules[static_cast<std::size_t>(index)]; }
    TServidorGprs* Server(int index) const;
    TGprsServerManager& Manager() { return *m_manager; }
    // The rule set the data file holds for the server, in the module's form.
    std::vector<std::uint8_t> StoredRules(int index);
    // The data file and the module hold the same rules (whatever rules for
    // instruments without a rule each set holds).
    bool RulesAgree(int index);
    const std::vector<TToldOutcome>& Told() const { return m_told; }
    // The texts of the boxes shown so far.
    const std::vector<std::string>& Boxes() const { return m_boxes; }
    // Every package the viewer sent, in order: module, command.
    const std::vector<std::pair<int, std::uint16_t>>& Sent() const { return m_sent; }
    // The wait window is shown; and it offers Cancel.
    bool WindowOpen() const;
    bool WindowOffersCancel() const;
    std::string WindowText() const;
    bool EditorOpen() const { return m_editor != nullptr; }
    bool DialogOpen() const { return m_dialog != nullptr; }
    Clock::time_point Now() const { return m_now; }
    int Events() const { return m_events; }
    const TReach& Reach() const { return m_reach; }

    // For the connections and modules.
    // The module server queued it when (what it counts its wait from).
    void ViewerSent(TModelModule& module, const TGprsPackage& package, std::uint64_t tag, bool reply,
                    Clock::time_point queued);
    void Violation(const std::string& what);
    void SetDispatching(bool on) { m_dispatching = on; }
    void LinkDropped(TModelModule& module);

private:
    struct TNeighbours;
    struct TEditor;
    struct TDialog;
    struct TTransfer;
    struct TState;

    TEvent Choose();
    bool Enabled(const TEvent& event) const;
    bool MainWindowFree() const { return !m_editor && !m_dialog; }
    void Act(const TEvent& event);
    void Check();
    void CheckModule(int index);
    // What an ended operation may not leave on its server, and the window
    // a running one holds.
    void CheckLeftovers(int index);
    // What the operations that ended in the event told: a clock setting
    // given up, an operation cut by its link's end; and the call a woken
    // module made.
    void CheckTellings(const TEvent& event);
    // A busy box under the server's name, as the event shows it.
    void BusyShown(int index);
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
    // What a request does to the module, answered or not; false when it is
    // refused outside configuration mode.
    bool CarryOut(TModelModule& module, const TModuleRequest& request);
    // What the module sends, and which request of the viewer's it truly
    // answers (nothing: a package of its own).
    void ModuleSends(TModelModule& module, TGprsCommand command, const std::vector<std::uint8_t>& payload,
                     const TModuleRequest* answers = nullptr);
    std::vector<std::uint8_t> SetupFrame(const TModelModule& module, std::uint8_t address) const;
    std::vector<std::uint8_t> NextRecord(TModelModule& module);
    void AuthText(TModelModule& module);

    // The operator's side.
    void OpenEditor(int index);
    void EditRules(int variant);
    void StartEditorTransfer(bool reading);
    void CloseEditor(int variant);
    void TransferTold(const std::shared_ptr<TTransfer>& transfer, int outcome);
    // The set a send that started puts out, as its rules now stand.
    void NoteSetSent(TTransfer& transfer, const TqvAlarmGprsList& rules);
    void OpenDialog(int index);
    void SendValue(int variant);
    void CloseDialog(int variant);
    void CancelWait(int variant);
    void TimeoutChoice(TServidorGprs* server, TEventKind kind);
    // A box, as the presenter saw it: what it tells of a transfer kept
    // after its editor closed, or of a function value.
    void BoxShown(const std::string& title, const std::string& text);
    // The send-function dialog holds its module in configuration mode.
    bool DialogHolds(int index) const;
    // The module server knows that the module has no link a value can go
    // out on: its link is down, dropped by the server or its end taken in,
    // and no link cut by the module waits to be taken in.
    bool KnownUnlinked(int index) const;
    // Enviar offered where no value can go out.
    void CheckEnviarWithheld(int index);

    // The operations as the checks follow them.
    std::uint64_t Serial(int index) const;
    TState StateOf(int index) const;
    // Whether the operator may be told that the module did not confirm what
    // the operation sent: its answer can no longer come.
    bool UnconfirmedMayBeTold(int index, std::uint64_t serial);
    // The request of the operation whose answer the module owes the viewer
    // on the link it holds now (its sequence; 0: none).
    static std::uint64_t AnswerOwed(const TModelModule& module, std::uint64_t serial);
    // The modules linked and authenticated now; after a close, those linked
    // before it are out of configuration mode.
    std::array<bool, 2> LinkedNow() const;
    void CheckLeftAtClose(const std::array<bool, 2>& linked);
    // The file or the program closes: the sets its close leaves untold.
    void OweCutSets();
    void FlushClosingLinks();

    TChoices& m_choices;
    TSimOptions m_options;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::string m_path;
    std::unique_ptr<TNeighbours> m_neighbours;
    std::unique_ptr<TManipulaDadosDB> m_dataFile;
    std::unique_ptr<TServidorList> m_servers;
    std::unique_ptr<TGprsServerManager> m_manager;
    std::vector<std::unique_ptr<TModelModule>> m_modules;
    // Connections whose end the module server has not taken in yet.
    std::vector<std::unique_ptr<TSimConnection>> m_ending;
    std::unique_ptr<TEditor> m_editor;
    std::unique_ptr<TDialog> m_dialog;
    // Transfers whose editor closed, by module; and hidden editors' sends.
    std::map<int, std::shared_ptr<TTransfer>> m_kept;
    std::int32_t m_nextConnection = 0;
    std::uint64_t m_requests = 0;
    Clock::time_point m_now;
    // When the module server's watch last ran.
    Clock::time_point m_watched;
    int m_events = 0;
    bool m_dispatching = false;
    // Nothing may be told from here until the file is open again.
    bool m_quiet = false;
    // Failures told, by module server, operation (or event) and server.
    std::map<std::tuple<int, std::uint64_t, int, int>, int> m_failureBoxes;
    int m_managers = 0;
    std::vector<TToldOutcome> m_told;
    std::vector<std::string> m_boxes;
    // The boxes of the event under way: title, text.
    std::vector<std::pair<std::string, std::string>> m_eventBoxes;
    // As the event began, per server: its link had ended (on the module's
    // side, or dropped and closing), that end yet to be taken in; its operation waited for the
    // module's call; the connection it had.
    bool m_linkGone[2] = {false, false};
    bool m_requestedBefore[2] = {false, false};
    std::int32_t m_connectionBefore[2] = {-1, -1};
    // Boxes of the send-function dialog since the event began: a value
    // failed, a value unconfirmed.
    int m_valueFailedBoxes = 0;
    int m_valueUnconfirmedBoxes = 0;
    // The data file's rule sets as last read (StoredRules).
    std::optional<std::vector<std::uint8_t>> m_storedRules[2];
    std::vector<std::pair<int, std::uint16_t>> m_sent;
    std::deque<std::string> m_log;
    std::string m_failure;
    // The operations' serials and codes before the event, per server.
    std::uint64_t m_before[2] = {0, 0};
    std::int32_t m_beforeCode[2] = {0, 0};
    // The operation whose wait window was open as the event began (its
    // server, -1 for none, and serial).
    int m_windowServer = -1;
    std::uint64_t m_windowSerial = 0;
    // A wait for a woken module's call was cancelled, by server: no
    // connection time-out may come of it until the operator connects again.
    bool m_cancelledCall[2] = {false, false};
    // An operation waited for the module's call since its server began to
    // connect, by server.
    bool m_askedCall[2] = {false, false};
    // What an answer being handed over may move.
    int m_answering = -1;
    std::uint64_t m_answerTag = 0;
    bool m_answerIsOwn = false;
    // The operation that ran at the answering module as its package came.
    std::uint64_t m_servingBefore = 0;
    // The module package whose reply the viewer is giving.
    std::uint16_t m_replyingTo = 0;
    bool m_replyingToOwnReport = false;
    // ...a piece of an answer in several, after which the module waits for
    // the viewer's "OK".
    bool m_replyingToPiece = false;
    // Alarms the viewer raised, per module, during the current hand-over.
    int m_raised[2] = {0, 0};
    // The pieces of each module's last rule read.
    int m_readPieces[2] = {0, 0};
    // The Cancels given to the wait for each request's answer, by the
    // request's sequence.
    std::map<std::uint64_t, int> m_cancels;
    TReach m_reach;
};

// One run of count events from the seed; the failure and its log, or empty.
// The run's reach is added to reach when given.
std::string RunSeed(std::uint64_t seed, int count, TReach* reach = nullptr);

} // namespace gprs_sim
