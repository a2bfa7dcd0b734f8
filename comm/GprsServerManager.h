#pragma once

#include "comm/GprsModelViewer.h"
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
struct TGprsOperationTaken;

// Why a GPRS operation ends (TGprsServerManager::EndOperation).
enum class TGprsOperationEnd {
    Finished,   // its last step was answered
    Refused,    // the module answered with an error, or the step could not go
    Cancelled,  // the user cancelled its wait
    Unanswered, // a step without a wait window of its own had no answer in time
    LinkEnded,  // the module's link ended
    Dropped,    // the link is being dropped: the user disconnected, or another module is awaited instead
    Closed,     // the data file closes or the module server ends: nothing is told
};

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
// them, one package at a time, each next step when the module has answered
// (NextStep, StepError and PendingAction of the server).
//
// Main thread: everything here, the listening socket's accepts included; the
// connection threads hand their packages over through synchronised calls.
// The main window owns the manager, sets its events and its neighbours at
// once, and hands it the server list and the data file while one is open.
class TGprsServerManager : public QObject {
    Q_OBJECT
public:
    explicit TGprsServerManager(QObject* owner = nullptr);
    // Stops listening, ends every connection and waits for its thread.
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
    // The server whose connection or answer is awaited with the wait dialog
    // up; nil when none (also once that server has been freed).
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

    // Operations on modules, main thread.
    void RequestConnection(TServidorGprs* server);
    void DropConnection(TServidorGprs* server);
    void FindInstruments(TServidorGprs* server);
    // Sends the server's AlarmSendBuffer in pages; refused (StepError,
    // nothing sent) when it is empty or more than a module keeps.
    void SendAlarmConfig(TServidorGprs* server);
    void ReadAlarmConfig(TServidorGprs* server);
    void EnterConfigMode(TServidorGprs* server);
    void ExitConfigMode(TServidorGprs* server);
    void SyncClock(TServidorGprs* server);
    void SendFunction(TServidorGprs* server, TGprsFunctionParams params);
    void SendGroupFunction(TServidorGprs* server, TGprsFunctionParams params);
    // False when no plug-in is set for the server; true also when the send failed.
    bool SendWakeSms(TServidorGprs* server);
    // A server with an operation under way; the box says so when asked.
    bool IsBusy(TServidorGprs* server, bool tell);
    void ShowProgress();
    void CloseProgress();
    // The user pressed Cancel in the wait dialog.
    void CancelWait();
    // The data file closes: every operation of its servers ends without a
    // word, the rule transfers kept with them, and no end told before is
    // shown any more. Before the servers are disconnected and freed.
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
    // Ends the operations that no wait window offers to cancel once their
    // module, linked, has sent nothing for them (keep-alives aside) for
    // GprsTimings().PackageTimeout since their last package.
    void OnStepWatchTimer();

private:
    friend class TGprsRuleTransfer;
    // The one begin of every operation on a server: its code becomes the
    // server's CurrentOperation, and what it takes from here on is recorded
    // (TServidorGprs::Operation) for its end. An operation a caller chains
    // on the one before (a transfer's pages after configuration entry)
    // goes on with that one's record.
    void BeginOperation(TServidorGprs* server, std::int32_t code);
    // The one end of every operation, whatever its cause: clears its
    // operation and steps, takes back its packages not yet on the wire (a
    // leave of configuration mode aside),
    // brings the module out of configuration mode when it left it there
    // and the link is up (an answered last step has done so already, and a
    // caller may keep configuration mode on purpose), closes the wait
    // window when it is the server's, ends the server's rule transfers, and
    // tells the outcome once: its error step (a refusal, a step unanswered,
    // the awaited server's link ended), or nothing (Closed). Nothing when
    // no operation runs on the server.
    void EndOperation(TServidorGprs* server, TGprsOperationEnd why);
    // The live link of the server's module: its connection's thread has not
    // ended. Nil when none.
    TGprsConnection* LiveLinkOf(const TServidorGprs* server) const;
    // Closes the wait window when the server is the awaited one, or none is.
    void CloseProgressOf(TServidorGprs* server);
    // A rule transfer enters at its start and leaves at its end: the end
    // of its server's operation by anything but its own last answer ends
    // it too (TGprsRuleTransfer::Abandon).
    void TransferStarted(TGprsRuleTransfer* transfer);
    void TransferEnded(TGprsRuleTransfer* transfer);

    void Accept(int socket);
    // Room for one more connection on the accepted socket: under the cap,
    // and descriptors left for its thread and the reserve.
    bool HasRoomFor(int socket);
    void RefuseConnection(int socket);
    void OnConnThreadTerminate(TGprsConnThread* thread);
    // The end of a link taken in, once: at its thread's end, or sooner when
    // its server is connected again after the thread ended.
    void TakeInLinkEnd(TGprsConnection* connection);
    void ReportStatus(QObject* sender, const std::string& text);
    void ReportError(const std::exception& error, int code, std::int32_t id);
    void Authenticate(TGprsConnection& connection, TGprsPackage& received, TGprsPackage& reply);
    TServidorGprs* ServerOfConnection(std::int32_t id) const;
    void SetAwaitedServer(TServidorGprs* server);
    // Drops the connection of an awaited server other than this one; this
    // one becomes the awaited server.
    void AwaitInstead(TServidorGprs* server);
    std::string Text(const char* key) const { return m_language.Text(key); }
    void Warn(TServidorGprs* server, const std::string& text);
    void Monitor(const std::string& line);

    // Dispatch.
    void FinishStep(TServidorGprs* server);
    void MergeInstrumentList(TServidorGprs* server, TGprsPackage& package);
    bool ConfirmLostInstruments(TServidorGprs* server);
    void AppendToBuffer(TServidorGprs* server, TGprsPackage& package);
    bool DecodeAlarmRecords(TServidorGprs* server);
    void DecodeAlarmRecord(TServidorGprs* server, TqvAlarmGprsList& rules, const std::uint8_t* record);
    void HandleSetupReply(TServidorGprs* server, TGprsPackage& package);
    void ClearClockAlarm(TServidorGprs* server);

    // Operation steps: each sends one package.
    using Step = void (TGprsServerManager::*)(TServidorGprs* server);
    // A step of the manager's own as it waits in a server's slots, named so
    // that an operation knows the steps set for it: Owner is the operation
    // whose steps were being set when it was made (nil for the module's own
    // flows), and it sets them again while it runs, so that every step it
    // leaves behind is that operation's too.
    struct TManagerStep {
        TGprsServerManager* Manager;
        Step Run;
        const void* Owner;
        void operator()(TServidorGprs* server) const;
    };
    // While it lives, the steps the manager sets are the owner's.
    class TStepOwnerScope {
    public:
        TStepOwnerScope(TGprsServerManager& manager, const void* owner)
            : m_manager(manager), m_outer(std::exchange(manager.m_stepOwner, owner))
        {
        }
        ~TStepOwnerScope() { m_manager.m_stepOwner = m_outer; }
        TStepOwnerScope(const TStepOwnerScope&) = delete;
        TStepOwnerScope& operator=(const TStepOwnerScope&) = delete;

    private:
        TGprsServerManager& m_manager;
        const void* m_outer;
    };
    std::function<void(TServidorGprs*)> StepOf(Step step);
    // A step of the manager's set for that owner.
    static bool IsStepOf(const std::function<void(TServidorGprs*)>& step, const void* owner);
    // Runs the step now, or keeps it pending and wakes the module when its
    // link is lost.
    void RunOrWake(TServidorGprs* server, Step step);
    void RequestConnectionForStep(TServidorGprs* server);
    // A server connected again while its module's link is up: nothing is
    // woken or awaited; unless something runs on it, the module's
    // instruments and current alarms are read again on that link.
    void ReadLinkedModule(TServidorGprs* server);
    void Send(TServidorGprs* server, TGprsCommand command, const std::vector<std::uint8_t>& payload);
    void Send(TServidorGprs* server, TGprsCommand command, const std::string& text);
    // Every package of an operation goes out here, tagged with it (a leave
    // of configuration mode untagged: it is never taken back).
    void Send(TServidorGprs* server, std::unique_ptr<TGprsPackage> package);
    void NoteSent(TGprsOperationTaken& taken, std::uint16_t command);
    // Shows the wait window with the text for the server's operation, which
    // becomes the awaited one; nothing while another server's operation
    // has the window.
    void ShowProgressText(TServidorGprs* server, const char* key);
    void ShowCommandFailed(TServidorGprs* server);
    void FailStep(TServidorGprs* server);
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
    void SendFunctionPayload(TServidorGprs* server, const TGprsFunctionParams& params, bool group);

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
    // Holds at most the one awaited server; a server freed leaves it by itself.
    TServidorList m_awaited {false};
    std::unique_ptr<IGprsProgress> m_progress;
    // Closed dialogs wait here until the event loop is back: one may be
    // closed from inside its own cancel event.
    std::vector<std::unique_ptr<IGprsProgress>> m_closedProgress;
    QTimer m_connectTimer;
    QTimer m_watchTimer;
    QTimer m_stepWatchTimer;
    // The last operation's serial (TGprsOperationTaken::Serial).
    std::uint64_t m_operationSerial = 0;
    // Counts the quiet ends of all operations: an end told from the event
    // loop is dropped when one came between.
    std::uint64_t m_quietEnds = 0;
    Language m_language;
    // The server's instruments the module did not report; an instrument freed
    // leaves it by itself.
    TInstrumentoList m_lostInstruments {false};
    // The live connection threads; guarded by m_connectionsLock, which is
    // never held while calling into a thread or sending.
    mutable std::mutex m_connectionsLock;
    std::vector<TGprsConnection*> m_connections;
    std::function<std::chrono::steady_clock::time_point()> m_clock = [] { return std::chrono::steady_clock::now(); };
    std::atomic<std::uint32_t> m_bytesSent {0};
    std::atomic<std::uint32_t> m_bytesReceived {0};
    // Set as the destructor begins; the connection threads' end handlers
    // read it too.
    std::atomic<bool> m_destroying {false};
    // The operation whose steps are being set (TStepOwnerScope); nil outside any.
    const void* m_stepOwner = nullptr;
    // The rule transfers under way, of any starter; not owned. Before the
    // kept ones, which leave it as they go.
    std::vector<TGprsRuleTransfer*> m_transfers;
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
