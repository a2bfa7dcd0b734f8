#include "comm/GprsServerManager.h"

#include "comm/CommMonitor.h"
#include "comm/GprsConnThread.h"
#include "comm/IGprsDialogs.h"
#include "comm/GprsMainWindow.h"
#include "comm/GprsPackage.h"
#include "comm/GprsRuleTransfer.h"
#include "comm/GprsServerTable.h"
#include "comm/GprsTimings.h"
#include "core/AlarmeListVwr.h"
#include "core/MainThreadCall.h"
#include "core/Instrumento.h"
#include "core/ManipulaDadosDB.h"
#include "core/ServidorGPRS.h"
#include "core/qvSqliteStorage.h"
#include "core/SkinMessage.h"
#include "core/UdmGlobal.h"
#include "platform/Beep.h"
#include "platform/DescriptorLimit.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QLoggingCategory>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <thread>

TGprsServerManager* GprsServer = nullptr;

namespace {

Q_LOGGING_CATEGORY(lcGprs, "tavrol.gprs.server")

// Milliseconds from then to now (date-times are days: counted to the
// millisecond, so that whole seconds and minutes do not lose one to rounding).
std::int64_t MillisecondsSince(TDateTime then)
{
    return std::llround((Now() - then) * 86400000.0);
}

// The cap of module connections when the setting is missing: twice the 500
// modules the server is built to serve at once (tools/bench), far more than
// one viewer's sites; a thousand threads of 256 KiB stacks and their 2,000
// descriptors stay well within a desktop machine.
constexpr std::int32_t kDefaultMaxConnections = 1000;

// The machine-wide setting GprsMaxConnections, a whole number above 0.
std::int32_t MaxConnectionsSetting()
{
    const std::string text = ReadMachineSetting("GprsMaxConnections", "");
    if (text.empty())
        return kDefaultMaxConnections;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
        qCWarning(lcGprs) << "The setting GprsMaxConnections" << ToQString(text)
                          << "is not a whole number above 0; the module server takes" << kDefaultMaxConnections;
        return kDefaultMaxConnections;
    }
    return value;
}

// The descriptors kept free below the limit for the program's own files and
// links (the data file and its journal, settings, sounds, plug-ins, the
// display, and a socket and a thread for every local server's link): a
// quarter of the limit, at least 64.
std::int64_t DescriptorReserve(std::int64_t limit)
{
    return std::max<std::int64_t>(64, limit / 4);
}

// Accepts per turn of the event loop: a flood of connections leaves the
// windows and the modules' hand-overs their turns.
constexpr int kAcceptsPerTurn = 64;

} // namespace

TGprsListenSocket::TGprsListenSocket(std::function<void(int socket)> onAccepted, QObject* parent)
    : QTcpServer(parent),
      m_onAccepted(std::move(onAccepted)),
      m_notifier(new QSocketNotifier(QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { AcceptWaiting(); });
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (isListening())
            m_notifier->setEnabled(true);
    });
}

bool TGprsListenSocket::Open(const QHostAddress& address, quint16 port)
{
    Close();
    // Modules call back together after the viewer or the network comes
    // back: room for all of them in the accept queue, not Qt's 50.
    setListenBacklogSize(1024);
    if (!listen(address, port))
        return false;
    pauseAccepting();
    m_notifier->setSocket(socketDescriptor());
    m_notifier->setEnabled(true);
    return true;
}

void TGprsListenSocket::Close()
{
    m_retry.stop();
    // Disabled as it is set (not deleted: this may run inside its activation).
    m_notifier->setSocket(-1);
    close();
}

void TGprsListenSocket::AcceptWaiting()
{
    // Whatever waits beyond this turn keeps the socket readable: the next
    // turn takes it.
    for (int turn = 0; turn < kAcceptsPerTurn && isListening(); ++turn) {
        const int socket = accept4(static_cast<int>(socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC);
        const int error = errno;
        if (socket >= 0) {
            incomingConnection(socket);
            m_failing = false;
            continue;
        }
        if (error == EINTR || error == ECONNABORTED || error == EPROTO)
            continue; // that connection is gone; the next may wait
        if (error == EAGAIN || error == EWOULDBLOCK)
            return;
        // Out of descriptors or memory (EMFILE, ENFILE, ENOBUFS, ENOMEM) or
        // another failure: the waiting connection keeps the socket readable,
        // so an accept at once would fail again in a busy loop.
        ++m_acceptFailures;
        if (!m_failing)
            qCWarning(lcGprs) << "The module server could not accept a connection:" << strerror(error)
                              << "- it tries again every" << GprsTimings().AcceptRetry.count() << "ms";
        m_failing = true;
        m_notifier->setEnabled(false);
        m_retry.start(static_cast<int>(GprsTimings().AcceptRetry.count()));
        return;
    }
}

void TGprsListenSocket::incomingConnection(qintptr socket)
{
    if (m_onAccepted)
        m_onAccepted(static_cast<int>(socket));
    else
        ::close(static_cast<int>(socket));
}

TGprsServerManager::TGprsServerManager(QObject* owner)
    : QObject(owner),
      m_socket(new TGprsListenSocket([this](int socket) { Accept(socket); }, this)),
      m_maxConnections(MaxConnectionsSetting()),
      m_language(GprsServerTable, GprsServerTableRows, CurrentLanguageNumber())
{
    setObjectName(QStringLiteral("GprsServer"));
    // The connection threads' ends come to it from the threads themselves.
    ReceiveQueuedCalls(this);
    m_connectTimer.setInterval(static_cast<int>(GprsTimings().ConnectCheckPeriod.count()));
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { OnConnectTimer(); });
    m_watchTimer.setInterval(static_cast<int>(GprsTimings().WatchPeriod.count()));
    connect(&m_watchTimer, &QTimer::timeout, this, [this] { OnWatchTimer(); });
    m_watchTimer.start();
    connect(&m_stepWatchTimer, &QTimer::timeout, this, [this] { OnStepWatchTimer(); });
}

TGprsServerManager::~TGprsServerManager()
{
    m_destroying = true;
    // Every operation ends without a word, its module out of configuration
    // mode; a transfer that outlives the manager (an editor's, at the
    // program's end) lets go of its server and of this object now: the
    // program is closing, and the waits below run the event loop.
    EndOperationsQuietly();
    m_connectTimer.stop();
    m_watchTimer.stop();
    m_stepWatchTimer.stop();
    m_socket->Close();
    std::vector<TGprsConnection*> connections;
    {
        std::lock_guard guard(m_connectionsLock);
        connections.swap(m_connections);
    }
    // The threads keep their finished handlers: a handler may be running
    // now, and what it uses is let go of only once its end has been seen,
    // when the thread is deleted below. A connection of no thread is its
    // owner's.
    std::vector<TGprsConnThread*> threads;
    for (TGprsConnection* connection : connections) {
        connection->Drop();
        if (auto* thread = dynamic_cast<TGprsConnThread*>(connection))
            threads.push_back(thread);
    }
    // A thread may be waiting for a hand-over to the main thread; it finds
    // itself dropped there and goes on to its end.
    for (TGprsConnThread* thread : threads) {
        while (!thread->wait(10))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        thread->EndSeen();
        delete thread;
    }
    // Threads that ended on their own still wait for their deferred delete,
    // which the children's deletion does; their finished handlers go with
    // this object's connections before that.
    for (TGprsConnThread* ended : findChildren<TGprsConnThread*>(Qt::FindDirectChildrenOnly)) {
        ended->wait();
        ended->EndSeen();
    }
    if (m_progress)
        m_progress->Finish();
    if (GprsServer == this)
        GprsServer = nullptr;
}

bool TGprsServerManager::Listen(std::int32_t port, const QHostAddress& address)
{
    m_port = port;
    m_socket->Close();
    m_maxConnections = MaxConnectionsSetting();
    if (port < 0 || port > 65535) {
        ReportError(Exception("The port " + std::to_string(port) + " is not a TCP port (1 to 65535)."), qvErrorNone,
                    -1);
        return false;
    }
    if (m_socket->Open(address, static_cast<quint16>(port)))
        return true;
    const QAbstractSocket::SocketError error = m_socket->serverError();
    const bool bind = error == QAbstractSocket::AddressInUseError || error == QAbstractSocket::SocketAccessError ||
                      error == QAbstractSocket::SocketAddressNotAvailableError;
    ReportError(Exception(FromQString(m_socket->errorString())), bind ? qvErrorPortBind : qvErrorNone, -1);
    return false;
}

void TGprsServerManager::Stop()
{
    m_socket->Close();
    std::vector<TGprsConnection*> connections;
    {
        std::lock_guard guard(m_connectionsLock);
        connections = m_connections;
    }
    for (TGprsConnection* connection : connections)
        connection->Drop();
}

bool TGprsServerManager::IsActive() const
{
    return m_socket->isListening();
}

std::int32_t TGprsServerManager::BoundPort() const
{
    return m_socket->isListening() ? m_socket->serverPort() : 0;
}

void TGprsServerManager::SetMaxErrorCount(std::int32_t value)
{
    value = std::max(value, 0);
    if (value == m_maxErrorCount)
        return;
    m_maxErrorCount = value;
    std::lock_guard guard(m_connectionsLock);
    for (TGprsConnection* connection : m_connections)
        if (auto* thread = dynamic_cast<TGprsConnThread*>(connection))
            thread->SetMaxErrorCount(value);
}

GprsFrameLengthOf TGprsServerManager::FrameLengths() const
{
    return [lookup = m_viewers](const TInstrumento& instrument) -> std::optional<std::int32_t> {
        IGprsModelViewer* viewer = lookup ? lookup(instrument.Model) : nullptr;
        if (!viewer)
            return std::nullopt;
        return viewer->GetGprsFrameLength(instrument);
    };
}

TGprsConnection* TGprsServerManager::FindConnection(std::int32_t id) const
{
    std::lock_guard guard(m_connectionsLock);
    const auto it =
        std::find_if(m_connections.begin(), m_connections.end(),
                     [id](const TGprsConnection* connection) { return connection->ConnectionId() == id; });
    return it == m_connections.end() ? nullptr : *it;
}

std::int32_t TGprsServerManager::LiveConnections() const
{
    std::lock_guard guard(m_connectionsLock);
    return static_cast<std::int32_t>(m_connections.size());
}

bool TGprsServerManager::HasRoomFor(int socket)
{
    std::int64_t live = 0;
    std::int64_t starting = 0;
    {
        std::lock_guard guard(m_connectionsLock);
        live = static_cast<std::int64_t>(m_connections.size());
        if (live >= m_maxConnections)
            return false;
        for (const TGprsConnection* connection : m_connections)
            if (const auto* thread = dynamic_cast<const TGprsConnThread*>(connection))
                starting += !thread->Running();
    }
    // Every connection holds its socket and, once its thread has started,
    // its event dispatcher's wake-up descriptor; this one would too.
    const std::int64_t limit = DescriptorLimit();
    const std::int64_t budget = limit - DescriptorReserve(limit);
    // Descriptors are handed out lowest first: every one up to the accepted
    // socket is open, and the threads not started yet take one more each.
    if (socket + 2 + starting > budget)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (!m_otherCounted || now - m_otherCountedAt >= GprsTimings().DescriptorRecount || m_socket->Failing()) {
        std::int64_t open = OpenDescriptors();
        if (open < 0)
            open = socket + 1; // no list of them: what is sure
        // The rest of the program's: the accepted socket and the started
        // connections' two each are ours.
        m_otherDescriptors = std::max<std::int64_t>(0, open - 1 - 2 * live + starting);
        m_otherCounted = true;
        m_otherCountedAt = now;
    }
    return m_otherDescriptors + 2 * (live + 1) <= budget;
}

void TGprsServerManager::RefuseConnection(int socket)
{
    const std::string address = GprsPeerAddress(socket);
    ::close(socket);
    if (!m_refusing)
        qCWarning(lcGprs) << "Module connections are closed as they come, from" << ToQString(address) << "on:"
                          << LiveConnections() << "connections of at most" << m_maxConnections
                          << "(GprsMaxConnections), descriptor limit" << DescriptorLimit();
    m_refusing = true;
    ReportStatus(m_socket, " " + address + " refused: too many connections");
}

void TGprsServerManager::Accept(int socket)
{
    if (!HasRoomFor(socket)) {
        RefuseConnection(socket);
        return;
    }
    m_refusing = false;
    ++m_connectionCount;
    auto* thread = new TGprsConnThread(this, &m_bytesReceived, &m_bytesSent, m_connectionCount, socket, m_monitor);
    // The manager's child, so that none outlives it.
    thread->setParent(this);
    Adopt(thread);
    // The end is posted from the ending thread itself rather than through a
    // queued connection, so that the thread checker is told of the hand-over.
    connect(
        thread, &QThread::finished, this,
        [this, thread, guarded = QPointer<TGprsConnThread>(thread)] {
            // The manager's destructor frees the threads it finds still running.
            if (!m_destroying.load())
                PostQueuedCall(this, [this, guarded] {
                    if (guarded && !m_destroying.load())
                        OnConnThreadTerminate(guarded);
                });
            thread->MarkEnded();
        },
        Qt::DirectConnection);
    thread->SetMaxErrorCount(m_maxErrorCount);
    // Each report is a synchronised call: the thread gets one only when
    // somebody listens.
    if (OnSendReceive)
        thread->OnSendReceive = [this](TGprsConnThread*, std::int32_t id) {
            if (OnSendReceive && !m_destroying)
                OnSendReceive(this, id);
        };
    thread->OnError = [this](TGprsConnThread*, const std::exception& error, int code, std::int32_t id) {
        ReportError(error, code, id);
    };
    thread->OnPackage = [this](TGprsConnThread* sender, TGprsPackage& received, TGprsPackage& reply) {
        DispatchPackage(sender, received, reply);
    };
    try {
        ReportStatus(m_socket, " " + thread->RemoteAddress() + " connected");
    } catch (...) {
        thread->start();
        throw;
    }
    thread->start();
}

void TGprsServerManager::OnConnThreadTerminate(TGprsConnThread* thread)
{
    TakeInLinkEnd(thread);
    thread->deleteLater();
}

void TGprsServerManager::AdoptConnection(TGprsConnection* connection)
{
    Adopt(connection);
}

void TGprsServerManager::Adopt(TGprsConnection* connection)
{
    {
        std::lock_guard guard(m_connectionsLock);
        m_connections.push_back(connection);
    }
    const std::int32_t id = connection->ConnectionId();
    m_links[id] = std::make_unique<TGprsLink>(*connection);
    connection->SetOnSent([this, id](std::uint64_t serial, std::uint16_t command) {
        if (!m_destroying.load())
            PackageSent(id, serial, command);
    });
}

void TGprsServerManager::ConnectionEnded(TGprsConnection* connection)
{
    TakeInLinkEnd(connection);
}

void TGprsServerManager::TakeInLinkEnd(TGprsConnection* connection)
{
    TEntry entry(*this);
    std::int32_t id = -1;
    {
        std::lock_guard guard(m_connectionsLock);
        const auto it = std::find(m_connections.begin(), m_connections.end(), connection);
        if (it == m_connections.end())
            return;
        id = connection->ConnectionId();
        m_connections.erase(it);
    }
    TServidorGprs* server = ServerOfConnection(id);
    if (const auto link = m_links.find(id); server && link != m_links.end())
        NoteConfigModeLeft(*server, *link->second);
    ReportStatus(this, " Client disconnected");
    // No answer comes on a link that ended: the operation of its server
    // ends now, told through its error step whether it held the wait
    // window or not.
    if (TGprsOperation* operation = OperationOf(server))
        EndOperation(*operation, TGprsOperationEnd::LinkEnded);
    m_links.erase(id);
    if (OnCliDisconnect)
        OnCliDisconnect(this, id);
    TellOperationsChanged();
}

void TGprsServerManager::NoteConfigModeLeft(TServidorGprs& server, const TGprsLink& link)
{
    // An entry or a leave unanswered may have been carried out or not.
    const bool unanswered = link.OnWire && (link.OnWire->Command == GprsCode(TGprsCommand::SetCfgMode) ||
                                            link.OnWire->Command == GprsCode(TGprsCommand::ExitCfgMode));
    server.MayBeInConfigMode = link.ConfigMode || unanswered;
}

void TGprsServerManager::TellOperationsChanged()
{
    if (std::exchange(m_operationsChangedQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_operationsChangedQueued = false;
            emit OperationsChanged();
        },
        Qt::QueuedConnection);
}

void TGprsServerManager::ReportStatus(QObject* sender, const std::string& text)
{
    if (OnStatus)
        OnStatus(sender, text);
}

void TGprsServerManager::ReportError(const std::exception& error, int code, std::int32_t id)
{
    if (OnError && !m_destroying)
        OnError(this, error, code, id);
}

void TGprsServerManager::Warn(TServidorGprs* server, const std::string& text)
{
    const TbsSkinMessage& box = SkinMessageBox();
    box.MessageDlg(text, server ? server->Name : std::string(), mtWarning, {mbOK});
}

void TGprsServerManager::Monitor(const std::string& line)
{
    if (m_monitor && m_monitor->IsMonitoring())
        m_monitor->PostLine(line);
}

TServidorGprs* TGprsServerManager::ServerOfConnection(std::int32_t id) const
{
    if (!Servers)
        return nullptr;
    for (std::int32_t i = 0; i < Servers->Count(); ++i) {
        auto* server = dynamic_cast<TServidorGprs*>(Servers->Get(i));
        if (server && server->ConnectionId == id)
            return server;
    }
    return nullptr;
}

void TGprsServerManager::Authenticate(TGprsConnection& connection, TGprsPackage& received, TGprsPackage& reply)
{
    const TGprsAuthText auth = ParseGprsAuth(received.GetPayloadText());
    const bool conex = auth.ConexSet();
    if (auth.Imei.empty() || auth.Version.empty()) {
        reply.Build(TGprsCommand::Ack_ERROR, "Unknow IMEI");
        return;
    }
    TServidorGprs* awaited = AwaitedServer();
    TServidorGprs* server = nullptr;
    // The IMEI belongs to a server of the file, connected or not.
    bool known = false;
    if (awaited && awaited->Imei == auth.Imei) {
        server = awaited;
    } else if (Servers) {
        for (std::int32_t i = 0; i < Servers->Count(); ++i) {
            auto* candidate = dynamic_cast<TServidorGprs*>(Servers->Get(i));
            if (!candidate || candidate->Imei != auth.Imei)
                continue;
            known = true;
            if (candidate->IsConnected() || candidate->Status() == 0)
                server = candidate;
            break;
        }
    }
    // Only a module no server knows is taken for the one awaited without an
    // IMEI: another server's module would be taken for it, and its IMEI
    // stored twice.
    if (!server && !known && awaited && awaited->Imei.empty() && conex) {
        awaited->Imei = auth.Imei;
        if (DataFile && !DataFile->SaveServer(*awaited))
            qCWarning(lcGprs) << "The IMEI of" << ToQString(awaited->Name)
                              << "was not stored:" << ToQString(DataFile->GetLastError());
        server = awaited;
    }
    if (!server) {
        reply.Build(TGprsCommand::Ack_ERROR, "Unknow IMEI");
        return;
    }
    if (server->ConnectionRequested() && !conex) {
        reply.Build(TGprsCommand::Ack_ERROR, "Server waiting a requested connection");
        return;
    }
    // An operation on the module's former link, not waiting for this call,
    // gets no answer there any more.
    TGprsOperation* operation = OperationOf(server);
    if (server->ConnectionId != connection.ConnectionId() && server->ConnectionId != -1) {
        if (const TGprsLink* former = KeptLinkOf(server))
            NoteConfigModeLeft(*server, *former);
        if (operation && !operation->m_connectionRequested) {
            EndOperation(*operation, TGprsOperationEnd::LinkEnded);
            operation = nullptr;
        }
    }
    server->ConnectionId = connection.ConnectionId();
    // A module left in configuration mode, or not heard of since the data
    // file opened, is brought out of it on this link unless an operation
    // takes it.
    if (TGprsLink* link = LinkOf(connection.ConnectionId()); link && server->MayBeInConfigMode)
        link->ConfigMode = true;
    LoadInstrumentsOf(server);
    server->Version = GprsVersionValue(auth.Version);
    server->Conex = conex;
    connection.SetAuthenticated();
    // A module called in for the user is welcomed into configuration mode;
    // the welcome asks the module something when it is configuration mode,
    // or when the module was woken (it acknowledges it).
    const bool requested = operation && operation->m_code == GprsOperationConnection;
    reply.Build(requested ? TGprsCommand::SetCfgMode : TGprsCommand::AuthOK, "WELCOME");
    if (TGprsLink* link = LinkOf(connection.ConnectionId()); link && (requested || conex)) {
        TGprsOperation* waiting = operation && operation->m_connectionRequested ? operation : nullptr;
        ReplyAsks(*link, requested ? operation : waiting, reply);
    }
    // The call asked for has come: the operation goes on on this link, and
    // the module's later calls are taken as any (a new link ends it).
    if (operation)
        operation->m_connectionRequested = false;
    if (OnCliConnect)
        OnCliConnect(this, connection.ConnectionId());
    TellOperationsChanged();
    if (m_dialogs)
        m_dialogs->CloseConnectTimeoutDialog(server);
    UpdateNoResponseAlarm(server);
    if (RulesUnconfirmed(*server))
        TellRulesUnconfirmedLater(*server);
}

namespace {

// Where the data file's settings keep the servers' unconfirmed rule sets.
class TUnconfirmedKey {
public:
    TUnconfirmedKey(TqvSqliteStorage& store, const TServidorGprs& server)
        : m_store(store), m_saved(store.SubPath()), Name("AlarmesNaoConfirmados" + std::to_string(server.Id))
    {
        m_store.SetSubPath("GPRS");
    }
    ~TUnconfirmedKey() { m_store.SetSubPath(m_saved); }
    TUnconfirmedKey(const TUnconfirmedKey&) = delete;
    TUnconfirmedKey& operator=(const TUnconfirmedKey&) = delete;

private:
    TqvSqliteStorage& m_store;
    const std::string m_saved;

public:
    const std::string Name;
};

} // namespace

void TGprsServerManager::NoteRulesUnconfirmed(const TServidorGprs& server, bool unconfirmed)
{
    TqvSqliteStorage* store = DataFile && DataFile->IsOpen() ? DataFile->Settings() : nullptr;
    if (!store)
        return;
    const TUnconfirmedKey key(*store, server);
    if (unconfirmed)
        store->WriteBoolean(key.Name, true);
    else if (store->ValueExists(key.Name))
        store->DeleteRegister(key.Name);
}

bool TGprsServerManager::RulesUnconfirmed(const TServidorGprs& server) const
{
    TqvSqliteStorage* store = DataFile && DataFile->IsOpen() ? DataFile->Settings() : nullptr;
    if (!store)
        return false;
    const TUnconfirmedKey key(*store, server);
    return store->ReadBoolean(key.Name, false);
}

void TGprsServerManager::TellRulesUnconfirmedLater(const TServidorGprs& server)
{
    // Told once the module's package has been taken in, under the server's
    // name, unless the file or the program closes first: the note stays
    // then, for the next call. It goes as its box is shown (the box runs the
    // event loop, in which the file may close), and only one of the module's
    // calls meanwhile tells it.
    const std::int32_t id = server.Id;
    const std::uint64_t ends = m_quietEnds;
    QTimer::singleShot(0, this, [this, id, ends] {
        if (m_destroying.load() || ends != m_quietEnds || !Servers)
            return;
        for (std::int32_t i = 0; i < Servers->Count(); ++i) {
            auto* server = dynamic_cast<TServidorGprs*>(Servers->Get(i));
            if (!server || server->Id != id || !RulesUnconfirmed(*server))
                continue;
            NoteRulesUnconfirmed(*server, false);
            Warn(server, Text("ALARMES_NAO_CONFIRMADOS"));
            return;
        }
    });
}

bool TGprsServerManager::CarriesLastPage(const TGprsLink& link, std::uint64_t serial)
{
    if (!link.Carries(serial))
        return false;
    const std::uint16_t command = link.OnWire->Command;
    return command == GprsCode(TGprsCommand::AddAlarm) || command == GprsCode(TGprsCommand::AddAlarmPageEnd);
}

void TGprsServerManager::PackageSent(std::int32_t connectionId, std::uint64_t serial, std::uint16_t command)
{
    // Still on the wire for its running operation, unanswered: an answer
    // taken in before this (or an end that told it) leaves nothing to note.
    const auto it = m_links.find(connectionId);
    if (it == m_links.end())
        return;
    const TGprsLink& link = *it->second;
    const TGprsOperation* operation = Running({serial});
    if (!operation || !CarriesLastPage(link, serial) || link.OnWire->Command != command ||
        link.OnWire->Step != operation->m_step)
        return;
    if (const TServidorGprs* server = ServerOfConnection(connectionId))
        NoteRulesUnconfirmed(*server, true);
}

void TGprsServerManager::OnConnectTimer()
{
    if (!Servers)
        return;
    m_connectTimer.stop();
    bool connecting = false;
    for (std::int32_t i = 0; i < Servers->Count(); ++i) {
        auto* server = dynamic_cast<TServidorGprs*>(Servers->Get(i));
        if (!server || server->Status() != 0)
            continue;
        connecting = true;
        if (MillisecondsSince(server->RequestTime) / 1000 <= GprsTimings().ConnectTimeout.count())
            continue;
        Beep();
        if (m_dialogs && !m_dialogs->HasConnectTimeoutDialog(server))
            m_dialogs->ShowConnectTimeoutDialog(server);
    }
    if (connecting)
        m_connectTimer.start(static_cast<int>(GprsTimings().ConnectCheckPeriod.count()));
}

void TGprsServerManager::OnWatchTimer()
{
    if (!Servers)
        return;
    m_watchTimer.stop();
    for (std::int32_t i = 0; i < Servers->Count(); ++i) {
        auto* server = dynamic_cast<TServidorGprs*>(Servers->Get(i));
        if (server && server->LinkState == 3)
            UpdateNoResponseAlarm(server);
    }
    m_watchTimer.start(static_cast<int>(GprsTimings().WatchPeriod.count()));
}

void TGprsServerManager::UpdateNoResponseAlarm(TServidorGprs* server)
{
    if (!m_window)
        return;
    TAlarmeItemVwr item;
    item.Address = 0;
    item.Message = Text("SERVIDOR_N\xC3O_RESPONDE");
    item.FirstTime = item.LastTime = Now();
    item.Server = server;
    const std::int64_t minutes = MillisecondsSince(server->LastContact) / 60000;
    if (minutes > 2 * static_cast<std::int64_t>(server->KeepAlive)) {
        item.Extra = std::to_string(minutes) + " min";
        m_window->AddAlarm(server, item);
        m_window->UpdateAlarmIcons(server);
    } else if (m_window->DeactivateAlarm(server, item, false)) {
        m_window->UpdateAlarmIcons(server);
    }
    m_window->UpdateAlarmSound();
}
