#pragma once

#include "comm/GprsLink.h"
#include "comm/GprsModelViewer.h"
#include "comm/GprsOperation.h"
#include "comm/GprsPackage.h"
#include "comm/GprsPayloads.h"
#include "core/EstruturaAlarmesGprs.h"
#include "core/InstrumentoList.h"
#include "core/Language.h"
#include "core/ServidorList.h"

#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <atomic>
#include <map>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class ICommMonitor;
class IGprsDialogs;
class IGprsMainWindow;
class IGprsProgress;
class ISmsPluginHost;
class TGprsConnThread;
class TGprsConnection;
class TGprsPackage;
class TGprsRuleTransfer;
struct TGprsKeptRuleTransfer;
class TManipulaDadosDB;
class TqvAlarmGprsList;
class TServidorGprs;

// The error codes of OnError: the listening port could not be bound, or any
// other error (the connection threads always report 0).
enum TqvErrorCode { qvErrorNone = 0, qvErrorPortBind = 2 };

// The listening socket: hands every accepted descriptor to the manager,
// which gives it a connection thread of its own. It accepts by itself
// rather than through QTcpServer, whose accepting spins at once on a
// socket it cannot accept for want of descriptors (EMFILE; Qt 6.4) or stops
// for good (later Qt): after such a failure it waits and tries again, the
// waiting connections kept in the system's queue meanwhile. Main thread.
class TGprsListenSocket : public QTcpServer {
    Q_OBJECT
public:
    explicit TGprsListenSocket(std::function<void(int socket)> onAccepted, QObject* parent = nullptr);

    // Listens anew (closed first when open); false with serverError() set.
    bool Open(const QHostAddress& address, quint16 port);
    void Close();
    // Accepts that failed for want of descriptors or memory so far.
    std::int32_t AcceptFailures() const { return m_acceptFailures; }
    // True from a failed accept until an accept has been handed on.
    bool Failing() const { return m_failing; }

protected:
    void incomingConnection(qintptr socket) override;

private:
    void AcceptWaiting();

    std::function<void(int socket)> m_onAccepted;
    // Watches the listening socket while it is open; QTcpServer's own
    // watch is paused.
    QSocketNotifier* m_notifier;
    QTimer m_retry;
    std::int32_t m_acceptFailures = 0;
    // One log line per spell of failed accepts; it ends with the next accept.
    bool m_failing = false;
};

// The viewer's server for the QVGPRS modules (global GprsServer): listens on
// the data file's GPRS port, gives every module connection its own
// TGprsConnThread, authenticates each module against the GPRS servers of the
// open data file, watches the modules' timing and runs every operation on
// them.
//
// Every operation is one TGprsOperation, made by its one begin and freed by
// its one end (EndOperation), whatever ends it; the server shows it through
// its views (CurrentOperation, NextStep, StepError, PendingAction,
// ConnectionRequested) and nothing outside this class writes it. A module's
// answer carries no request number: each connection's TGprsLink holds the
// one request on its wire, with the operation that sent it, and an answer
// moves only that operation, at that step; the answer to a request of an
// operation that has ended is taken in and moves nothing. The next
// operation's first package waits until the wire is free.
//
// Main thread: everything here, the listening socket's accepts included; the
// connection threads hand their packages over through synchronised calls.
// The main window owns the manager, sets its events and its neighbours at
// once, and hands it the server list and the data file while one is open.
class TGprsServerManager : public QObject {
    Q_OBJECT
public:
    explicit TGprsServerManager(QObject* owner = nullptr);
    // Ends every operation without a word, stops listening, ends every
    // connection and waits for its thread.
    ~TGprsServerManager() override;

    std::function<void(TGprsServerManager* sender, const std::exception& error, int errorCode, std::int32_t id)>
        OnError;
    std::function<void(TGprsServerManager* sender, std::int32_t id)> OnCliConnect;
    std::function<void(TGprsServerManager* sender, std::int32_t id)> OnCliDisconnect;
    std::function<void(TGprsServerManager* sender, std::int32_t id)> OnSendReceive;
    // Called from the accept and the main thread alike (both are the main
    // thread here).
    std::function<void(QObject* sender, const std::string& message)> OnStatus;

    // The neighbours, not owned; each may be nil (what needs it is then
    // skipped). Set once at start-up.
    void SetMainWindow(IGprsMainWindow* window) { m_window = window; }
    void SetDialogs(IGprsDialogs* dialogs) { m_dialogs = dialogs; }
    void SetPluginHost(ISmsPluginHost* host) { m_plugins = host; }
    // Must outlive the manager's connections (they write to it themselves).
    void SetMonitor(ICommMonitor* monitor) { m_monitor = monitor; }
    void SetViewerLookup(GprsViewerLookup lookup) { m_viewers = std::move(lookup); }
    // The reading-frame length of an instrument's model by its viewer, as
    // the rule set's writer asks for it.
    GprsFrameLengthOf FrameLengths() const;

    // The open data file's servers and the data file; nil while none is open.
    TServidorList* Servers = nullptr;
    TManipulaDadosDB* DataFile = nullptr;

    // Listens on the port (0: any free port, see BoundPort) at the address.
    // A failure reports OnError with qvErrorPortBind when the port could not
    // be bound (in use, not allowed, no such address), else 0, and ID -1;
    // a port outside 0..65535 is refused so (never wrapped). Takes the
    // connection cap (GprsMaxConnections) in force from here on.
    bool Listen(std::int32_t port, const QHostAddress& address = QHostAddress::Any);
    // Closes the listening socket and ends every connection.
    void Stop();
    bool IsActive() const;
    std::int32_t Port() const { return m_port; }
    std::int32_t BoundPort() const;
    std::int32_t MaxErrorCount() const { return m_maxErrorCount; }
    void SetMaxErrorCount(std::int32_t value);
    std::int32_t ConnectionCount() const { return m_connectionCount; }
    // The most module connections at once: the machine-wide setting
    // GprsMaxConnections as the last Listen read it. A connection beyond it,
    // or one that would eat into the descriptors kept for the program's own
    // files and server links, is closed as soon as it is accepted, before
    // it gets a thread.
    std::int32_t MaxConnections() const { return m_maxConnections; }
    std::uint32_t BytesSent() const { return m_bytesSent.load(); }
    std::uint32_t BytesReceived() const { return m_bytesReceived.load(); }
    // The server whose operation holds the wait window: its module's call or
    // answer is awaited; nil when none.
    TServidorGprs* AwaitedServer() const;
    const TInstrumentoList& LostInstruments() const { return m_lostInstruments; }
    const Language& Lang() const { return m_language; }
    // The interface language (a LanguageNumber); the global data module's at creation.
    void SelectLanguage(std::int32_t languageNumber) { m_language.SetLanguage(languageNumber); }
    // The live connection of that id; nil when none.
    TGprsConnection* FindConnection(std::int32_t id) const;
    std::int32_t LiveConnections() const;

    // The connection thread's hand-over, main thread: answers one package.
    void DispatchPackage(QObject* sender, TGprsPackage& received, TGprsPackage& reply);
    void DispatchPackage(TGprsConnection& connection, TGprsPackage& received, TGprsPackage& reply);

    // A connection without a socket of its own (the module server's
    // simulation): it joins the live connections as an accepted one does,
    // and leaves them when its end is taken in, as a thread's end is. Not
    // owned.
    void AdoptConnection(TGprsConnection* connection);
    void ConnectionEnded(TGprsConnection* connection);
    // The clock of the operations' waits (steady_clock unless a test sets one).
    void SetClock(std::function<std::chrono::steady_clock::time_point()> clock) { m_clock = std::move(clock); }

    // Operations on modules, main thread. Each but those of a caller begins
    // an operation of the module server's own, refused with the busy box
    // while another runs on the server.
    // The user connects the server: its module is woken and read, or, with
    // its link up, read again on that link.
    void RequestConnection(TServidorGprs* server);
    // The user disconnects it, or another module is awaited instead.
    void DropConnection(TServidorGprs* server);
    void FindInstruments(TServidorGprs* server);
    void SyncClock(TServidorGprs* server);
    // A leave of configuration mode nobody's operation asks for; it goes once
    // the wire is free.
    void ExitConfigMode(TServidorGprs* server);

    // A caller's operation (the alarm-rule transfer, the send-function
    // dialog): it begins with configuration mode, and the caller goes on
    // with its next steps from its Next, each with its own steps; it ends at
    // the caller's EndOperation, or by anything else that ends an operation,
    // which ended tells (Closed too, when the caller must tell nothing).
    // Holding: the caller keeps configuration mode between its steps (a
    // refused or cancelled step leaves the operation running). Empty when
    // refused (the busy box has told it).
    TGprsOperationId EnterConfigMode(TServidorGprs* server, TGprsCallerSteps steps,
                                     std::function<void(TGprsOperationEnd why)> ended, bool holding = false);
    // Sends the server's AlarmSendBuffer in pages; refused (the operation
    // ends, nothing sent) when it is empty or more than a module keeps.
    bool SendAlarmConfig(TGprsOperationId operation, TGprsCallerSteps steps);
    bool ReadAlarmConfig(TGprsOperationId operation, TGprsCallerSteps steps);
    bool ExitConfigMode(TGprsOperationId operation, TGprsCallerSteps steps);
    // A value inside the configuration mode the operation holds; refused with
    // the busy box while another value waits for its answer.
    bool SendFunction(TGprsOperationId operation, TGprsFunctionParams params, TGprsCallerSteps steps);
    bool SendGroupFunction(TGprsOperationId operation, TGprsFunctionParams params, TGprsCallerSteps steps);
    // The caller ends its operation: Finished after its last step, Released
    // when it lets go (the module leaves configuration mode).
    void EndOperation(TGprsOperationId operation, TGprsOperationEnd why);
    bool Runs(TGprsOperationId operation) const;

    // False when no plug-in is set for the server; true also when the send failed.
    bool SendWakeSms(TServidorGprs* server);
    // A server with an operation under way; the box says so when asked.
    bool IsBusy(TServidorGprs* server, bool tell);
    // Whether a new operation's requests go out on the server's module now:
    // nothing runs on the server, its module's link is up, and the link
    // knows whose answer comes next (no request of an ended operation, nor
    // one whose wait passed, is left on its wire). OperationsChanged tells
    // when this may have changed.
    bool TakesNewOperation(const TServidorGprs* server) const;
    void ShowProgress();
    // Closes the wait window; the operation that held it goes on without one.
    void CloseProgress();
    // The user pressed Cancel in the wait dialog.
    void CancelWait();
    // The data file closes: every operation ends without a word (Closed),
    // the rule transfers kept with them, and no end told before is shown
    // any more. Before the servers are disconnected and freed.
    void EndOperationsQuietly();
    // Sends or queues the package on the live connection of that id; the
    // package is discarded when there is none. The tag names the operation
    // it belongs to (0: none).
    void QueueToConnection(std::int32_t connectionId, std::unique_ptr<TGprsPackage> package,
                           std::uint64_t tag = 0);
    // Keeps a running rule transfer whose starter goes before it ends (an
    // editor closed meanwhile) until it has ended, with the rules it carries
    // moved out of the starter's list, then frees both: the module that
    // takes the set and the data file that stores it stay alike. Its
    // OnFinished, run at the end, must refer to nothing of the starter. A
    // transfer that is not running is freed at once.
    void KeepRuleTransfer(std::unique_ptr<TGprsRuleTransfer> transfer);
    // A rule transfer of the server kept under way: the set its module and
    // the data file are about to take is one no editor holds, so none may
    // open on the server before it ends. The box says so when asked, as for
    // a busy server.
    bool KeepsRuleTransferOf(TServidorGprs* server, bool tell);
    // The rule transfers kept now; each leaves once it has ended and told
    // its end, a server freed ending it too.
    std::size_t KeptRuleTransfers() const { return m_keptTransfers.size(); }

    // The module-answer checks, main thread (public for the timers' tests).
    void OnConnectTimer();
    void OnWatchTimer();
    void UpdateNoResponseAlarm(TServidorGprs* server);
    // The package wait: a request unanswered for GprsTimings().PackageTimeout
    // leaves the wire, and its operation ends when no wait window offers to
    // cancel it; so does an operation with nothing of its own on the wire
    // for as long.
    void OnStepWatchTimer();

signals:
    // What runs on the modules changed: an operation began or ended, or a
    // module's link came up or ended. Told from the event loop, once for the
    // changes since the last telling and never from inside the module
    // server's own calls, so that a window (the send-function dialog's
    // Enviar) reads what it needs anew without reaching into them.
    void OperationsChanged();

private:
    // Queues the telling of OperationsChanged, unless one is queued.
    void TellOperationsChanged();
    bool m_operationsChangedQueued = false;
    friend class TGprsRuleTransfer;
    friend class TGprsOperation;
    using Step = void (TGprsServerManager::*)(TServidorGprs* server);
    // Keeps what waits on a link from going out until it goes: a package
    // being answered (its steps' packages follow the reply), an operation
    // handing its configuration mode over to the next.
    class TLinkHold {
    public:
        TLinkHold(TGprsServerManager& manager, std::int32_t connectionId);
        ~TLinkHold();
        TLinkHold(const TLinkHold&) = delete;
        TLinkHold& operator=(const TLinkHold&) = delete;

    private:
        TGprsServerManager& m_manager;
        std::int32_t m_connectionId;
    };

    // The one begin of every operation: its code becomes the server's
    // CurrentOperation. The server runs none.
    TGprsOperation& BeginOperation(TServidorGprs* server, std::int32_t code);
    // The one end of every operation, whatever its cause: its packages not
    // yet on the wire are taken back, its request on the wire stays for its
    // answer (which then moves nothing), its configuration mode is let go
    // (the link brings the module out once the wire is free, at once when
    // the data file or the module server closes), its wait window closes,
    // the module's call it asked for is no longer awaited, and its end is
    // told once: through its error step (a refusal, a step unanswered, the
    // awaited module's link ended) and to its caller. Nothing is told when
    // Closed, nor to the module server's own operations once it is ending.
    void EndOperation(TGprsOperation& operation, TGprsOperationEnd why);
    TGprsOperation* OperationOf(const TServidorGprs* server) const;
    TGprsOperation* Running(TGprsOperationId operation) const;
    // The live link of the server's module: its connection's thread has not
    // ended. Nil when none.
    TGprsLink* LinkOf(const TServidorGprs* server) const;
    TGprsLink* LinkOf(std::int32_t connectionId) const;
    // The watch of unanswered requests runs while anything may wait.
    void WatchSteps();
    // The data file or the module server closes, and the link with it: a
    // configuration mode nobody holds is left now, whatever is on the wire.
    void LeaveConfigModeNow(TGprsLink& link);
    // Sends what waits on the link, one request at a time, once the wire is
    // free and nothing holds it; first the leave of a configuration mode
    // nobody holds.
    void ServeLink(TGprsLink& link);
    // What the link takes in of an answer whose operation does not run or
    // has gone on: configuration mode entered or left.
    void TakeInAnswer(TGprsLink& link, const TGprsRequest& request, std::uint16_t command);
    // The reply of a package, when it asks the module something, is on the
    // wire for the operation (nil: nobody's) as soon as it goes.
    void ReplyAsks(TGprsLink& link, TGprsOperation* operation, const TGprsPackage& reply);
    // Closes the wait window when it is the operation's; the operation goes
    // on without one.
    void CloseProgressOf(TGprsOperation& operation);
    // A caller's operation left waiting for its caller (the send-function
    // dialog's, holding configuration mode with nothing on the wire) waits
    // with no window.
    void CloseWindowWhileHeld(TGprsOperation& operation);
    // The link's request whose wait passed is waited for only while its
    // operation's window waits with it: otherwise nothing could tell the
    // module's next answer from a newer request's, and the link is dropped
    // (its operation ending unanswered), for the module's next call to
    // start clean.
    void KeepOrGiveUp(TGprsLink& link);
    // The link is dropped, and the operation whose request is on its wire
    // ends unanswered at that step.
    void GiveUpLink(TGprsLink& link);
    // The link of the server as it is kept, also once its connection has
    // begun to end; nil when none.
    TGprsLink* KeptLinkOf(const TServidorGprs* server) const;
    // The operation takes the wait window with the text, unless another's
    // has it.
    void ShowProgressText(TGprsOperation& operation, const char* key);
    // Drops the connection of the module another operation awaits; this one
    // takes the window.
    void AwaitInstead(TGprsOperation& operation);
    GprsStep StepOf(Step step);
    void SetSteps(TGprsOperation& operation, TGprsCallerSteps steps);

    void Accept(int socket);
    // Room for one more connection on the accepted socket: under the cap,
    // and descriptors left for its thread and the reserve.
    bool HasRoomFor(int socket);
    void RefuseConnection(int socket);
    void Adopt(TGprsConnection* connection);
    void OnConnThreadTerminate(TGprsConnThread* thread);
    // The end of a link taken in, once: at its thread's end, or sooner when
    // its server is connected again after the thread ended.
    void TakeInLinkEnd(TGprsConnection* connection);
    // What a link that ends (or that a new link of the module replaces)
    // leaves of the module's configuration mode for its next link.
    void NoteConfigModeLeft(TServidorGprs& server, const TGprsLink& link);
    // A rule set whose last page is on the wire (its connection wrote it)
    // and whose answer was not had stays noted in the data file until the
    // answer comes or the operator is told, so that a close meanwhile (when
    // nothing is told) is told at the module's next call, whenever that is.
    // A page taken back before it went out notes nothing.
    void NoteRulesUnconfirmed(const TServidorGprs& server, bool unconfirmed);
    // The connection wrote a package of the operation of that serial to
    // the wire: a rule set's last page, still awaiting its answer, is noted.
    void PackageSent(std::int32_t connectionId, std::uint64_t serial, std::uint16_t command);
    // The request on the link's wire is a rule set's last page.
    static bool CarriesLastPage(const TGprsLink& link, std::uint64_t serial);
    bool RulesUnconfirmed(const TServidorGprs& server) const;
    void TellRulesUnconfirmedLater(const TServidorGprs& server);
    void ReportStatus(QObject* sender, const std::string& text);
    void ReportError(const std::exception& error, int code, std::int32_t id);
    void Authenticate(TGprsConnection& connection, TGprsPackage& received, TGprsPackage& reply);
    TServidorGprs* ServerOfConnection(std::int32_t id) const;
    std::string Text(const char* key) const { return m_language.Text(key); }
    void Warn(TServidorGprs* server, const std::string& text);
    void Monitor(const std::string& line);

    // Runs a step taken out of its slot first, so that it may set a new one.
    static void RunTakenStep(GprsStep& slot, TServidorGprs* server);
    // Ended operations are freed only once no call of the module server is
    // under way (an operation may end inside one of its own steps, and a box
    // of a step runs the event loop): each entry counts itself in.
    class TEntry {
    public:
        explicit TEntry(TGprsServerManager& manager) : m_manager(manager) { ++m_manager.m_depth; }
        ~TEntry();
        TEntry(const TEntry&) = delete;
        TEntry& operator=(const TEntry&) = delete;

    private:
        TGprsServerManager& m_manager;
    };
    int m_depth = 0;
    void FreeEndedOperations();

    // Dispatch: an answer moves its operation.
    void Acknowledged(TGprsOperation& operation);
    void Refused(TGprsOperation& operation);
    void FinishStep(TGprsOperation& operation);
    // A server disconnected lets go of its instruments: they are loaded from
    // the data file again once its module is back, so that what is done on
    // it (its rules above all) concerns them all.
    void LoadInstrumentsOf(TServidorGprs* server);
    void MergeInstrumentList(TServidorGprs* server, TGprsPackage& package);
    bool ConfirmLostInstruments(TServidorGprs* server);
    void AppendToBuffer(TGprsByteBuffer& buffer, TGprsPackage& package);
    bool DecodeAlarmRecords(TServidorGprs* server);
    void DecodeAlarmRecord(TServidorGprs* server, TqvAlarmGprsList& rules, const std::uint8_t* record);
    void HandleSetupReply(TServidorGprs* server, TGprsPackage& package);
    void ClearClockAlarm(TServidorGprs* server);
    // The step an instrument list leaves for the module's next acknowledgement.
    GprsStep AfterInstrumentList(TServidorGprs* server);

    // Operation steps: each sends one package for the server's operation.
    // Runs the step now, or keeps it pending and wakes the module when its
    // link is lost.
    void RunOrWake(TGprsOperation& operation, Step step);
    void RequestConnectionForStep(TGprsOperation& operation);
    // A server connected again while its module's link is up: nothing is
    // woken or awaited; unless something runs on it, the module's
    // instruments and current alarms are read again on that link.
    void ReadLinkedModule(TServidorGprs* server);
    // Every package goes out here, for the operation (nil: nobody's), when
    // the wire is free.
    void Send(TGprsOperation* operation, TServidorGprs* server, TGprsCommand command,
              const std::vector<std::uint8_t>& payload);
    void Send(TGprsOperation* operation, TServidorGprs* server, TGprsCommand command, const std::string& text);
    void Send(TGprsOperation* operation, TServidorGprs* server, std::unique_ptr<TGprsPackage> package);
    void ShowCommandFailed(TServidorGprs* server);
    void RequestInstrumentList(TServidorGprs* server);
    void EnterConfigForSearch(TServidorGprs* server);
    void ContinueSearch(TServidorGprs* server);
    void StartInstrumentSearch(TServidorGprs* server);
    void EnterConfigForSetup(TServidorGprs* server);
    void RequestNextSetup(TServidorGprs* server);
    void ReadCurrentAlarms(TServidorGprs* server);
    void FinishSearch(TServidorGprs* server);
    // Re-sends the server's stored rules: through a hidden alarm-rule editor
    // when the dialogs have one, else by a rule transfer of the manager's own.
    void SendRulesFromEditor(TServidorGprs* server);
    void SendStoredRules(TServidorGprs* server);
    // Holds the transfer until its end, after the OnFinished it has, then
    // frees it with its rules.
    void Keep(std::unique_ptr<TGprsKeptRuleTransfer> kept);
    void SendNextAlarmPage(TServidorGprs* server);
    void DoReadAlarmConfig(TServidorGprs* server);
    void DoEnterConfigMode(TServidorGprs* server);
    void DoExitConfigMode(TServidorGprs* server);
    void DoSyncClock(TServidorGprs* server);
    bool SendFunctionPayload(TGprsOperationId operation, const TGprsFunctionParams& params, bool group,
                             TGprsCallerSteps steps);

    TGprsListenSocket* m_socket;
    std::int32_t m_connectionCount = 0;
    std::int32_t m_maxErrorCount = 0;
    std::int32_t m_port = 0;
    std::int32_t m_maxConnections;
    // One log line per spell of refused connections, not one per
    // connection; it ends with the next connection that gets a thread.
    bool m_refusing = false;
    // The descriptors the rest of the program held when last counted.
    std::int64_t m_otherDescriptors = 0;
    bool m_otherCounted = false;
    std::chrono::steady_clock::time_point m_otherCountedAt;
    // The operations under way, one a server at most; an operation ended
    // waits in m_endedOperations until the event loop is back (it may end
    // inside one of its own steps).
    std::vector<std::unique_ptr<TGprsOperation>> m_operations;
    std::vector<std::unique_ptr<TGprsOperation>> m_endedOperations;
    // The operation that holds the wait window; nil when none.
    TGprsOperation* m_awaited = nullptr;
    // The wire of every live connection, by its id.
    std::map<std::int32_t, std::unique_ptr<TGprsLink>> m_links;
    std::unique_ptr<IGprsProgress> m_progress;
    // Closed dialogs wait here until the event loop is back: one may be
    // closed from inside its own cancel event.
    std::vector<std::unique_ptr<IGprsProgress>> m_closedProgress;
    QTimer m_connectTimer;
    QTimer m_watchTimer;
    QTimer m_stepWatchTimer;
    // The last operation's serial.
    std::uint64_t m_operationSerial = 0;
    // Counts the quiet ends of all operations: an end told from the event
    // loop is dropped when one came between.
    std::uint64_t m_quietEnds = 0;
    Language m_language;
    // The server's instruments the module did not report; an instrument freed
    // leaves it by itself.
    TInstrumentoList m_lostInstruments {false};
    // The live connections; guarded by m_connectionsLock, which is never
    // held while calling into a connection or sending.
    mutable std::mutex m_connectionsLock;
    std::vector<TGprsConnection*> m_connections;
    std::function<std::chrono::steady_clock::time_point()> m_clock = [] { return std::chrono::steady_clock::now(); };
    std::atomic<std::uint32_t> m_bytesSent {0};
    std::atomic<std::uint32_t> m_bytesReceived {0};
    // Set as the destructor begins; the connection threads' end handlers
    // read it too.
    std::atomic<bool> m_destroying {false};
    // The rule transfers the manager keeps (its own re-sends of stored
    // rules, and those of editors closed meanwhile), each freed once it has
    // ended or with the manager.
    std::vector<std::unique_ptr<TGprsKeptRuleTransfer>> m_keptTransfers;

    IGprsMainWindow* m_window = nullptr;
    IGprsDialogs* m_dialogs = nullptr;
    ISmsPluginHost* m_plugins = nullptr;
    ICommMonitor* m_monitor = nullptr;
    GprsViewerLookup m_viewers;
};

// The program's one GPRS module server; made by the main window.
extern TGprsServerManager* GprsServer;
