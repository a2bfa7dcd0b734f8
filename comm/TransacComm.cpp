#include "comm/TransacComm.h"

#include "comm/LinkTimings.h"
#include "comm/Packages.h"
#include "core/Formata.h"
#include "core/Geral.h"
#include "core/Language.h"
#include "platform/Exception.h"
#include "platform/QtText.h"
#include "platform/Secrets.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcLink, "tavrol.link")

using Clock = std::chrono::steady_clock;

constexpr const char* kConnectError = "ERRO_CONEX\xC3O_SERVIDOR";
constexpr const char* kTimeout = "TEMPO_ESGOTADO";
constexpr const char* kLost = "CONEX\xC3O_PERDIDA";
constexpr const char* kSendError = "ERRO_ENVIANDO_DADOS";
constexpr const char* kReceiveError = "ERRO_RECEBENDO_DADOS";
constexpr const char* kBadPort = "PORTA_INVALIDA";

// Bytes taken from the socket at a time, so that the receive bound is
// checked before much more than it is held.
constexpr qint64 kReadChunk = qint64{1} << 20;

// A host name looked up by the system's resolver on a thread of its own.
// The links' threads do not use Qt's lookup of names: its cache and its
// pool of threads are shared by every thread behind locks that thread
// checkers cannot see. A lookup whose link stops waiting ends unseen.
class THostLookup {
public:
    explicit THostLookup(const std::string& name) : m_state(std::make_shared<State>())
    {
        // Names beyond ASCII are looked up in their ASCII form, as Qt's
        // own lookup does.
        const QByteArray ascii = QUrl::toAce(ToQString(name));
        if (ascii.isEmpty()) {
            m_state->Finished = true;
            return;
        }
        std::thread([state = m_state, ascii = ascii.toStdString()] {
            addrinfo hints {};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_ADDRCONFIG;
            addrinfo* found = nullptr;
            std::vector<std::string> addresses;
            if (getaddrinfo(ascii.c_str(), nullptr, &hints, &found) == 0) {
                for (const addrinfo* each = found; each; each = each->ai_next) {
                    char text[NI_MAXHOST];
                    if (getnameinfo(each->ai_addr, each->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0
                        && std::find(addresses.begin(), addresses.end(), text) == addresses.end())
                        addresses.emplace_back(text);
                }
                freeaddrinfo(found);
            }
            const std::lock_guard guard(state->Lock);
            state->Addresses = std::move(addresses);
            state->Finished = true;
        }).detach();
    }

    bool Finished() const
    {
        const std::lock_guard guard(m_state->Lock);
        return m_state->Finished;
    }

    // In the resolver's order; none when the name was not found.
    std::vector<QHostAddress> Addresses() const
    {
        const std::lock_guard guard(m_state->Lock);
        std::vector<QHostAddress> addresses;
        for (const std::string& text : m_state->Addresses)
            addresses.emplace_back(ToQString(text));
        return addresses;
    }

private:
    struct State {
        mutable std::mutex Lock;
        bool Finished = false;              // guarded by Lock
        std::vector<std::string> Addresses; // guarded by Lock
    };
    std::shared_ptr<State> m_state;
};

// How often a link's thread looks whether its lookup has ended.
constexpr auto kLookupCheck = std::chrono::milliseconds(10);

} // namespace

struct TransacComm::HandedRequest {
    HandedRequest(std::string text, QThread* asker) : Text(std::move(text)), Asker(asker) {}
    const std::string Text;
    QThread* const Asker;
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false; // guarded by Mutex
    TTransactOutcome Outcome;
};

bool IsHostName(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 'A' && byte < 'z';
    });
}

TransacComm::TransacComm(QObject* /*owner*/, const Language* language) : m_language(language)
{
    if (!language)
        throw Exception("Parameter 'Lang' must be defined");
    m_cipher.SetCipherMode(cmECB);
    m_cipher.SetKeySize(ks128);
    m_cipher.GenerateKey(LinkPassPhrase());
}

TransacComm::~TransacComm()
{
    FailHandedRequests();
    ReleaseSocket();
}

void TransacComm::SetOwnerThread(QThread* thread)
{
    m_owner.store(thread);
}

bool TransacComm::OnOwnerThread() const
{
    return m_owner.load() == QThread::currentThread();
}

void TransacComm::MakeSocket()
{
    if (m_socket)
        return;
    m_socket = new QTcpSocket();
    // The link speaks straight to its server, as a plain socket does: no
    // system proxy is asked for, whose lookup Qt shares among all threads.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_timer = new QTimer();
    m_timer->setSingleShot(true);
    QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this] { SocketRead(); });
    QObject::connect(m_socket, &QAbstractSocket::errorOccurred, m_socket, [this](QAbstractSocket::SocketError error) {
        if (const std::optional<TSocketErrorKind> kind = SocketErrorKind(error, m_step))
            SocketError(*kind, WinsockCode(error));
    });
    std::lock_guard guard(m_wakeLock);
    m_dispatcher = QAbstractEventDispatcher::instance();
}

void TransacComm::ReleaseSocket()
{
    {
        std::lock_guard guard(m_wakeLock);
        m_dispatcher = nullptr;
    }
    delete m_socket;
    m_socket = nullptr;
    delete m_timer;
    m_timer = nullptr;
}

void TransacComm::WakeOwner()
{
    std::lock_guard guard(m_wakeLock);
    if (m_dispatcher)
        m_dispatcher->wakeUp();
}

std::string TransacComm::Text(const char* key) const
{
    return m_language->Text(key);
}

void TransacComm::SetError(int code, const char* key)
{
    m_errorCode = code;
    m_errorText = Text(key);
}

bool TransacComm::IsActive() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TransacComm::Pump(Clock::time_point deadline)
{
    if (!m_abort.load()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        m_timer->start(static_cast<int>(std::clamp<long long>(left + 1, 1, 1000)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_timer->stop();
    }
    // A stopped transport closes its socket here, on its own thread; every
    // wait then ends because the socket is no longer connected.
    if (m_abort.load() && m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
}

void TransacComm::PauseMs(std::chrono::milliseconds pause)
{
    const auto deadline = Clock::now() + pause;
    while (Clock::now() < deadline && !m_abort.load())
        Pump(deadline);
}

bool TransacComm::Connect(const std::string& host, int port, int timeoutSeconds)
{
    return Connect(host, port, std::chrono::milliseconds(std::int64_t{timeoutSeconds} * 1000));
}

bool TransacComm::Connect(const std::string& host, int port, std::chrono::milliseconds timeout)
{
    QThread* expected = nullptr;
    m_owner.compare_exchange_strong(expected, QThread::currentThread());
    if (!OnOwnerThread())
        throw Exception("The server link connects only on its own thread");
    // A stopped transport never connects again, also when the stop came
    // before this attempt began.
    if (m_abort.load())
        return false;
    // A port is whatever the data file holds; the socket's 16-bit port would
    // turn 65536 + p into p, and 0 or below into some other server's port.
    if (port < 1 || port > 65535) {
        m_errorFlag = true;
        m_errorCode = LinkErrorConnect;
        m_errorText = FormatText(Text(kBadPort), {std::to_string(port)});
        return false;
    }
    if (IsHostName(host)) {
        m_host = host;
        m_address.clear();
    } else {
        m_host.clear();
        m_address = host;
    }
    m_port = port;
    m_timeout = timeout;
    m_errorFlag = false;
    m_errorCode = LinkErrorNone;
    MakeSocket();
    m_socket->abort();
    m_received.Discard();
    m_step = TSocketStep::Connecting;
    std::vector<QHostAddress> addresses;
    if (QHostAddress literal; literal.setAddress(ToQString(host))) {
        addresses.push_back(literal);
    } else {
        const THostLookup lookup(host);
        while (!lookup.Finished() && !m_abort.load())
            Pump(Clock::now() + kLookupCheck);
        addresses = lookup.Addresses();
        if (addresses.empty() && !m_abort.load())
            SocketError(TSocketErrorKind::Lookup, WinsockCode(QAbstractSocket::HostNotFoundError));
    }
    // Each address in turn until one connects; the last one's failure is
    // the one told.
    for (const QHostAddress& address : addresses) {
        if (m_abort.load())
            break;
        m_errorFlag = false;
        m_errorCode = LinkErrorNone;
        m_socket->connectToHost(address, static_cast<quint16>(port));
        while (m_socket->state() != QAbstractSocket::ConnectedState && !m_errorFlag && !m_abort.load()
               && m_socket->state() != QAbstractSocket::UnconnectedState)
            Pump(Clock::now() + std::chrono::seconds(1));
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            break;
        m_socket->abort();
    }
    m_step = TSocketStep::Waiting;
    if (m_abort.load())
        m_socket->abort();
    return IsActive();
}

void TransacComm::Close()
{
    if (m_socket)
        m_socket->abort();
    m_errorFlag = false;
}

void TransacComm::Abort()
{
    m_abort.store(true);
    WakeOwner();
}

void TransacComm::Lock()
{
    while (!m_lock.try_lock()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::yield();
    }
}

bool TransacComm::Transact(const std::string& text)
{
    if (m_owner.load() && !OnOwnerThread())
        return Exchange(text).Ok;
    return TransactHere(text);
}

bool TransacComm::TransactRemember(const std::string& text)
{
    m_remembered = text;
    return Transact(text);
}

bool TransacComm::TransactHere(const std::string& text)
{
    m_errorCode = LinkErrorNone;
    Lock();
    bool ok = false;
    try {
        // A request closed after its reconnection's login was answered fails
        // without a code, as on the link it found: the reconnection worked,
        // and the server may only have restarted once more. A server that
        // closes every poll is lost by the polling thread's lost-link wait.
        if (Send(text))
            ok = WaitReply();
    } catch (const std::exception& error) {
        qCWarning(lcLink) << "A transaction ended by an exception:" << error.what();
        m_errorCode = LinkErrorException;
        ok = false;
    }
    Unlock();
    return ok;
}

bool TransacComm::Send(const std::string& text)
{
    if (!IsActive()) {
        const TReconnect reconnected = Reconnect();
        if (reconnected != TReconnect::Done) {
            m_errorFlag = true;
            // A replayed login that is not answered in time is a time-out
            // like any other: the server may only be slow, and its lost link
            // is told by the same wait as for a poll.
            if (reconnected == TReconnect::TimedOut)
                SetError(LinkErrorTimeout, kTimeout);
            else
                SetError(LinkErrorLost, kLost);
            return false;
        }
    }
    return SendFrame(text);
}

TransacComm::TReconnect TransacComm::Reconnect()
{
    const std::string target = m_address.empty() ? m_host : m_address;
    if (!Connect(target, m_port, m_timeout))
        return TReconnect::Failed;
    if (m_remembered.empty())
        return TReconnect::Done;
    PauseMs(LinkTimings().ReplayPause);
    // A link closed again during the pause is this request's one attempt
    // failing, like a close before the replay's reply: reconnecting again
    // would keep the request here for as long as the server accepts and
    // closes, and the lost link would never be reported.
    if (!IsActive())
        return TReconnect::Failed;
    return Replay();
}

TransacComm::TReconnect TransacComm::Replay()
{
    try {
        if (!SendFrame(m_remembered))
            return TReconnect::Failed;
        if (!WaitReply())
            return m_errorCode == LinkErrorTimeout ? TReconnect::TimedOut : TReconnect::Failed;
    } catch (const std::exception& error) {
        qCWarning(lcLink) << "The replayed request ended by an exception:" << error.what();
        return TReconnect::Failed;
    }
    // A replayed login that the server refuses leaves a link on which
    // nothing else will be answered: the link is lost.
    Packages reply;
    reply.Parse(m_reply);
    return reply.HasError() ? TReconnect::Failed : TReconnect::Done;
}

bool TransacComm::SendFrame(const std::string& text)
{
    m_errorFlag = false;
    m_replyFlag = false;
    const std::string frame = RequestFrame(text, m_cipher, m_compressedSend);
    m_step = TSocketStep::Sending;
    const qint64 written = m_socket->write(frame.data(), static_cast<qint64>(frame.size()));
    m_socket->flush();
    m_step = TSocketStep::Waiting;
    if (written != static_cast<qint64>(frame.size())) {
        m_errorFlag = true;
        SetError(LinkErrorSend, kSendError);
    }
    return !m_errorFlag;
}

bool TransacComm::WaitReply()
{
    m_deadline = Clock::now() + m_timeout;
    while (!m_replyFlag && !m_errorFlag && IsActive()) {
        if (Clock::now() > m_deadline) {
            m_errorFlag = true;
            SetError(LinkErrorTimeout, kTimeout);
            DropUnanswered();
            break;
        }
        Pump(m_deadline);
    }
    return !m_errorFlag && IsActive();
}

void TransacComm::DropUnanswered()
{
    // A reply carries no request number: whatever the server still sends for
    // the request that timed out would be taken for the next request's reply,
    // and a request sent while the server still works on this one would
    // reach it glued to the next. The connection goes with its request; the
    // next transaction reconnects and replays the login.
    qCInfo(lcLink) << "A request went unanswered for the reply wait: its connection is closed";
    if (m_socket)
        m_socket->abort();
    m_received.Discard();
}

void TransacComm::SocketRead()
{
    // Every arrival restarts the wait, also one that does not complete a frame.
    m_deadline = Clock::now() + m_timeout;
    try {
        while (m_socket->bytesAvailable() > 0) {
            const QByteArray chunk = m_socket->read(std::min(m_socket->bytesAvailable(), kReadChunk));
            std::string reply;
            const TReplyBuffer::Outcome outcome
                = m_received.Receive(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())),
                                     m_cipher, reply);
            if (outcome == TReplyBuffer::Outcome::Incomplete)
                continue;
            if (outcome == TReplyBuffer::Outcome::Decoded) {
                m_reply = std::move(reply);
                m_replyFlag = true;
            } else if (outcome != TReplyBuffer::Outcome::Dropped) {
                qCWarning(lcLink) << (outcome == TReplyBuffer::Outcome::Overflow
                                          ? "A reply grew past the receive bound and was dropped"
                                          : "A reply that did not decode was dropped");
                m_reply.clear();
                m_errorFlag = true;
                SetError(LinkErrorReceive, kReceiveError);
            }
            // What came after the frame's end in the same arrival is lost.
            m_socket->readAll();
            break;
        }
    } catch (const std::exception& error) {
        qCWarning(lcLink) << "Reading the socket failed:" << error.what();
        m_errorFlag = true;
        SetError(LinkErrorReceive, kReceiveError);
    }
}

void TransacComm::SocketError(TSocketErrorKind kind, int systemCode)
{
    switch (kind) {
    case TSocketErrorKind::Receive:
        SetError(LinkErrorReceive, kReceiveError);
        break;
    case TSocketErrorKind::Connect:
    case TSocketErrorKind::Lookup:
        SetError(LinkErrorConnect, kConnectError);
        break;
    case TSocketErrorKind::General:
    case TSocketErrorKind::Send:
    case TSocketErrorKind::Disconnect:
    case TSocketErrorKind::Accept:
        break; // the text and the code stay as they are
    }
    const std::string reason = systemCode ? WinsockErrorText(systemCode) : std::string();
    if (!reason.empty())
        m_errorText += "\nWinsock " + std::to_string(systemCode) + ": " + reason;
    m_errorFlag = true;
}

std::string TransacComm::GetErrorText()
{
    if ((m_errorText.empty() || m_errorText == "0") && !m_errorFlag && !IsActive())
        m_errorText = Text(kLost);
    return m_errorText;
}

TTransactOutcome TransacComm::OutcomeHere(bool ok)
{
    TTransactOutcome outcome;
    outcome.Ok = ok;
    outcome.ErrorCode = m_errorCode;
    outcome.ErrorText = GetErrorText();
    outcome.Reply = m_reply;
    return outcome;
}

TTransactOutcome TransacComm::Exchange(const std::string& text)
{
    if (!m_owner.load() || OnOwnerThread())
        return OutcomeHere(TransactHere(text));

    auto request = std::make_shared<HandedRequest>(text, QThread::currentThread());
    std::function<void()> notifier;
    {
        std::lock_guard guard(m_handOffLock);
        if (m_handOffClosed || m_abort.load()) {
            TTransactOutcome lost;
            lost.ErrorCode = LinkErrorLost;
            lost.ErrorText = Text(kLost);
            return lost;
        }
        m_handed.push_back(request);
        notifier = m_handOffNotifier;
    }
    if (notifier)
        notifier();
    // The asking thread keeps its own events flowing while it waits, so that
    // the owner's reports to it (which it waits for in turn) get through.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (;;) {
        std::unique_lock lock(request->Mutex);
        if (!dispatcher) {
            request->Done.wait(lock, [&] { return request->Finished; });
            break;
        }
        if (request->Finished)
            break;
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return request->Outcome;
}

void TransacComm::FinishRequest(HandedRequest& request, TTransactOutcome outcome)
{
    {
        std::lock_guard guard(request.Mutex);
        request.Outcome = std::move(outcome);
        request.Finished = true;
    }
    request.Done.notify_all();
    // The asker waits in its own events; it is alive until Finished is seen.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(request.Asker))
        dispatcher->wakeUp();
}

bool TransacComm::HasHandedRequests() const
{
    std::lock_guard guard(m_handOffLock);
    return !m_handed.empty();
}

void TransacComm::SetHandOffNotifier(std::function<void()> notifier)
{
    std::lock_guard guard(m_handOffLock);
    m_handOffNotifier = std::move(notifier);
}

void TransacComm::RunHandedRequests()
{
    for (;;) {
        std::shared_ptr<HandedRequest> request;
        {
            std::lock_guard guard(m_handOffLock);
            if (m_handed.empty())
                return;
            request = m_handed.front();
            m_handed.pop_front();
        }
        FinishRequest(*request, OutcomeHere(TransactHere(request->Text)));
    }
}

void TransacComm::FailHandedRequests()
{
    std::deque<std::shared_ptr<HandedRequest>> failed;
    {
        std::lock_guard guard(m_handOffLock);
        m_handOffClosed = true;
        failed.swap(m_handed);
    }
    for (const auto& request : failed) {
        TTransactOutcome lost;
        lost.ErrorCode = LinkErrorLost;
        lost.ErrorText = Text(kLost);
        FinishRequest(*request, std::move(lost));
    }
}
