/*
 * Serves one module's socket with a blocking loop: wait for data, gather a package, have the main
 * thread answer it, send the reply, then empty the queue. The main thread may also send by itself
 * while no answer is under way, so m_answering decides between queueing and sending, and m_sending
 * lets one sender at a time use the socket. Both senders share the traffic clock that spaces
 * packages. Ending takes two steps: Shut stops the traffic and wakes the thread, and CloseSocket
 * releases the descriptor once no send is using it.
 */
#include "comm/GprsConnThread.h"

#include "comm/CommMonitor.h"
#include "comm/GprsTimings.h"
#include "core/MainThreadCall.h"
#include "platform/Exception.h"

#include <QLoggingCategory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace {

Q_LOGGING_CATEGORY(lcGprsConn, "tavrol.gprs.connection")

// One blocking thread per module: a small stack keeps hundreds of them cheap.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kStackSize = 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr unsigned kStackSize = 1024 * 1024;
#else
constexpr unsigned kStackSize = 256 * 1024;
#endif
#else
constexpr unsigned kStackSize = 256 * 1024;
#endif

} // namespace

std::string GprsPeerAddress(int socket)
{
    sockaddr_storage address {};
    socklen_t size = sizeof address;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    // Zeroed so that an address of another family, or a failed conversion, comes back as an empty
    // string.
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const in6_addr& ip = reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&ip))
            inet_ntop(AF_INET, ip.s6_addr + 12, text, sizeof text);
        else
            inet_ntop(AF_INET6, &ip, text, sizeof text);
    }
    return text;
}

TGprsConnThread::TGprsConnThread(QObject* manager, std::atomic<std::uint32_t>* bytesReceived,
                                 std::atomic<std::uint32_t>* bytesSent, std::int32_t connectionId, int socket,
                                 ICommMonitor* monitor)
    : m_manager(manager),
      m_bytesReceived(bytesReceived),
      m_bytesSent(bytesSent),
      m_connectionId(connectionId),
      m_socket(socket),
      m_remoteAddress(GprsPeerAddress(socket)),
      m_monitor(monitor),
      m_lastTraffic(Clock::now().time_since_epoch().count()),
      m_lastActivity(Clock::now().time_since_epoch().count())
{
    setStackSize(kStackSize);
    setObjectName(QStringLiteral("GprsConnThread %1").arg(connectionId));
}

// The wait keeps the members alive until run() has returned. For a thread that was never started
// the socket is closed here; otherwise run() has closed it and the second CloseSocket finds
// m_socketOpen false.
TGprsConnThread::~TGprsConnThread()
{
    wait();
    EndSeen();
    CloseSocket();
}

void TGprsConnThread::run()
{
    m_running.store(true);
    // Two levels of handling: a std::exception costs one error and the loop goes on, while
    // anything else leaves the loop and ends the connection.
    try {
        while (!Ended()) {
            try {
                m_lastActivity.store(Clock::now().time_since_epoch().count());
                Wait waited = Wait::Empty;
                while (!Ended()) {
                    // Waiting in short steps lets the silence be measured between them. Sends move
                    // m_lastActivity too, so the limit runs from the later of this wait's start
                    // and the last send.
                    waited = WaitForData(GprsTimings().WaitStep);
                    if (waited != Wait::Empty)
                        break;
                    const Clock::time_point active {Clock::duration(m_lastActivity.load())};
                    if (Clock::now() - active >= GprsTimings().SilenceDrop) {
                        Log(" dropping " + m_remoteAddress);
                        Shut();
                    }
                }
                if (Ended())
                    break;
                if (waited == Wait::Closed || BytesWaiting() == 0) {
                    // Readable with nothing to read: the module has closed.
                    Shut();
                    break;
                }
                if (!ReadPackage())
                    ++m_errorCount;
                // Cleared only after ReadPackage has returned, so the first reply still uses the
                // shorter spacing. An exception skips this line and leaves the flag set.
                m_firstPackage.store(false);
            } catch (const std::exception& error) {
                ++m_errorCount;
                HandleError(error, 0);
                if (m_errorCount.load() == m_maxErrorCount.load())
                    Shut();
            }
        }
    } catch (...) {
        qCWarning(lcGprsConn) << "The connection" << m_connectionId << "ended by an unknown exception";
    }
    CloseSocket();
}

// The deadline is fixed before the loop, so a wait interrupted by a signal resumes with the time
// left. The remainder is held at zero because a negative timeout would make poll wait without end.
// A hang-up also counts as Data; BytesWaiting then tells it from real input.
TGprsConnThread::Wait TGprsConnThread::WaitForData(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry {m_socket, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready > 0)
            return Wait::Data;
        if (ready == 0)
            return Wait::Empty;
        if (errno != EINTR)
            return Wait::Closed;
    }
}

std::size_t TGprsConnThread::BytesWaiting() const
{
    int count = 0;
    if (ioctl(m_socket, FIONREAD, &count) != 0 || count < 0)
        return 0;
    return static_cast<std::size_t>(count);
}

bool TGprsConnThread::ReadPackage()
{
    m_framer.Reset();
    while (!m_framer.Complete()) {
        // The timeout covers each wait, not the whole package: every piece that arrives starts it
        // afresh.
        if (WaitForData(GprsTimings().PackageTimeout) == Wait::Empty)
            break;
        const std::size_t waiting = BytesWaiting();
        if (waiting == 0)
            return false;
        std::uint8_t chunk[4096];
        // Never asks for more than the framer still misses, so bytes of a following package stay
        // in the socket for the next call.
        const std::size_t wanted = std::min({m_framer.Missing(), waiting, sizeof chunk});
        const ssize_t got = recv(m_socket, chunk, wanted, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (got <= 0)
            return false;
        m_framer.Feed(chunk, static_cast<std::size_t>(got));
        m_pendingReceived += static_cast<std::uint32_t>(got);
        if (Ended())
            break;
    }
    if (m_framer.Filled() > 0) {
        // A package the main thread is sending has its line first: what was
        // read may be its answer.
        {
            std::unique_lock lock(m_sendLock);
            m_sendTurn.wait(lock, [this] { return !m_sending; });
        }
        Log(GprsReceivedLine(m_framer.Bytes(), m_framer.Kept()));
    }
    if (Ended())
        return false;
    // Comes before the completeness checks, so the bytes of a package that broke off are counted
    // as well.
    FlushCounters();
    if (m_framer.Filled() == 0 || !m_framer.Complete())
        return false;
    if (m_framer.Refused()) {
        qCWarning(lcGprsConn) << "Connection" << m_connectionId << "dropped a package of" << m_framer.Filled()
                              << "bytes, more than a package can hold";
        return false;
    }

    // The reply's spacing runs from here and includes the main thread's work: with a spacing of
    // 1000 ms and an answer that took 300 ms, the send waits another 700 ms.
    m_lastTraffic.store(Clock::now().time_since_epoch().count());
    m_received.SetRaw(m_framer.Bytes(), m_framer.Filled());
    auto reply = std::make_unique<TGprsPackage>();
    {
        std::lock_guard guard(m_sendLock);
        // Set before the hand-over, so that packages queued by OnPackage wait behind the reply
        // instead of being sent ahead of it by the main thread.
        m_answering = true;
    }
    // Failures are held back until DrainQueue has run, because only it clears m_answering.
    // Skipping it would leave later packages queued and a Drop without its shutdown. The first
    // failure is the one rethrown.
    std::exception_ptr failure;
    bool sent = false;
    try {
        if (OnPackage)
            RunOnMainThread([this, &reply] {
                // Asked again on the main thread, since the connection may have been dropped while
                // the call waited its turn.
                if (!Terminated())
                    OnPackage(this, m_received, *reply);
            });
        sent = SendPackage(std::move(reply));
    } catch (...) {
        failure = std::current_exception();
    }
    // What the main thread queued meanwhile goes out also after a failed
    // hand-over: its steps expect it sent.
    try {
        DrainQueue();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    return sent;
}

void TGprsConnThread::DrainQueue()
{
    std::exception_ptr failure;
    for (;;) {
        bool drained = false;
        {
            // The empty check and the clearing share one lock with QueuePackage, so a package is
            // either seen here or sent directly, and none is stranded in the queue.
            std::lock_guard guard(m_sendLock);
            if (m_outgoing.empty()) {
                m_answering = false;
                drained = true;
            }
        }
        if (drained) {
            // Dropped while answering: all it owed has gone out.
            if (m_closing.load())
                Shut();
            break;
        }
        // The next package stays in the queue while its spacing runs, so
        // that an operation ended meanwhile can still take it back.
        SleepUntil(Clock::time_point {Clock::duration(m_lastTraffic.load())} + GprsTimings().Spacing);
        std::unique_ptr<TGprsPackage> next;
        std::uint64_t tag = 0;
        {
            std::lock_guard guard(m_sendLock);
            // Withdraw may have emptied the queue during the sleep; the next round then finishes
            // the drain.
            if (m_outgoing.empty())
                continue;
            next = std::move(m_outgoing.front().Package);
            tag = m_outgoing.front().Tag;
            m_outgoing.pop_front();
        }
        try {
            // Read before the move, which leaves next null.
            const std::uint16_t command = next ? next->GetCommand() : 0;
            if (SendPackage(std::move(next)))
                TellSent(tag, command);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        // Also set when nothing was written, so a refused package still costs the next one a full
        // spacing.
        m_lastTraffic.store(Clock::now().time_since_epoch().count());
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TGprsConnThread::QueuePackage(std::unique_ptr<TGprsPackage> package, std::uint64_t tag)
{
    {
        std::lock_guard guard(m_sendLock);
        if (m_closing.load())
            return; // dropped: nothing more goes out
        if (m_answering) {
            m_outgoing.push_back({tag, std::move(package)});
            return;
        }
    }
    // Outside the lock, because SendPackage takes the same non-recursive mutex.
    const std::uint16_t command = package ? package->GetCommand() : 0;
    // Written here, on the main thread: told at once.
    if (SendPackage(std::move(package)) && tag != 0) {
        // Recorded before the handler runs, so that a LastSent asked from inside it already
        // matches.
        RememberSent(tag, command);
        if (m_onSent)
            m_onSent(tag, command);
    }
}

void TGprsConnThread::RememberSent(std::uint64_t tag, std::uint16_t command)
{
    std::lock_guard guard(m_sendLock);
    m_lastSentTag = tag;
    m_lastSentCommand = command;
}

// Runs on the connection's thread. The handler is copied into the posted call, which therefore
// does not need this object when it runs, and the thread does not wait for it.
void TGprsConnThread::TellSent(std::uint64_t tag, std::uint16_t command)
{
    if (tag == 0)
        return;
    RememberSent(tag, command);
    if (!m_onSent)
        return;
    // Behind it in the main thread's one list of calls comes the hand-over
    // of whatever the module answers to it.
    PostQueuedCall(m_manager, [onSent = m_onSent, tag, command] { onSent(tag, command); });
}

bool TGprsConnThread::LastSent(std::uint64_t tag, std::uint16_t command) const
{
    std::lock_guard guard(m_sendLock);
    // Zero marks an untagged package and is also the field's starting value, so without the first
    // test it would match before anything was sent.
    return tag != 0 && m_lastSentTag == tag && m_lastSentCommand == command;
}

// Takes back only what is still queued and returns how many packages that was; one already popped
// for sending is not recalled.
std::size_t TGprsConnThread::Withdraw(std::uint64_t tag)
{
    if (tag == 0)
        return 0;
    std::lock_guard guard(m_sendLock);
    return std::erase_if(m_outgoing, [tag](const TQueued& queued) { return queued.Tag == tag; });
}

bool TGprsConnThread::Answering()
{
    std::lock_guard guard(m_sendLock);
    return m_answering;
}

bool TGprsConnThread::SendPackage(std::unique_ptr<TGprsPackage> package)
{
    if (!package || !package->IsValid())
        return false;
    // Thrown before the turn is taken, so m_sending cannot stay set because of it.
    if (package->GetPayloadLength() == 0)
        throw Exception("Package can not have a null payload.\nPlease inform Quorvel.");
    {
        std::unique_lock lock(m_sendLock);
        m_sendTurn.wait(lock, [this] { return !m_sending; });
        if (!m_socketOpen)
            return false;
        m_sending = true;
    }
    const auto spacing = m_firstPackage.load() ? GprsTimings().FirstSpacing : GprsTimings().Spacing;
    // The clock is read once the turn is held, so it includes the package of the sender before.
    // Ended is tested after the sleep because a drop may have come during it.
    SleepUntil(Clock::time_point {Clock::duration(m_lastTraffic.load())} + spacing);
    const bool sent = !Ended() && SendAll(package->Data(), package->Size());
    if (sent) {
        m_pendingSent += static_cast<std::uint32_t>(package->Size());
        const Clock::rep now = Clock::now().time_since_epoch().count();
        m_lastTraffic.store(now);
        m_lastActivity.store(now);
        // Written while the send holds its turn, so that the line of its
        // answer, read meanwhile, comes after it.
        Log(GprsSentLine(package->Data(), package->Size()));
    }
    {
        std::lock_guard guard(m_sendLock);
        m_sending = false;
    }
    // Wakes all, as another sender, the received line's wait and CloseSocket can be waiting on the
    // same condition.
    m_sendTurn.notify_all();
    if (!sent) {
        // A failed send may have written part of a package, after which the module could not tell
        // where the next one starts.
        Shut();
        return false;
    }
    FlushCounters();
    return true;
}

// The kernel may take only part: if 1000 of 1500 bytes go, the next send offers 500 from offset
// 1000. MSG_NOSIGNAL turns a broken connection into an error instead of a process signal. A full
// buffer is waited for up to SendTimeout each time.
bool TGprsConnThread::SendAll(const std::uint8_t* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = send(m_socket, bytes + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd entry {m_socket, POLLOUT, 0};
            const int timeout = static_cast<int>(GprsTimings().SendTimeout.count());
            if (poll(&entry, 1, timeout) > 0 && !(entry.revents & (POLLERR | POLLHUP)))
                continue;
        }
        return false;
    }
    return true;
}

void TGprsConnThread::SleepUntil(Clock::time_point when)
{
    if (Clock::now() < when)
        std::this_thread::sleep_until(when);
}

void TGprsConnThread::FlushCounters()
{
    // Both sending threads may flush; the exchange takes and clears in one step, so bytes are
    // neither lost nor counted twice.
    const std::uint32_t received = m_pendingReceived.exchange(0);
    const std::uint32_t sent = m_pendingSent.exchange(0);
    m_totalReceived += received;
    m_totalSent += sent;
    if (m_bytesReceived)
        *m_bytesReceived += received;
    if (m_bytesSent)
        *m_bytesSent += sent;
    if (OnSendReceive)
        RunOnMainThread([this] { OnSendReceive(this, m_connectionId); });
}

// Must be called from within a catch block, as std::current_exception is empty elsewhere. A
// std::exception from the handler is only logged; any other kind passes on to the outer catch in
// run() and ends the connection.
void TGprsConnThread::HandleError(const std::exception& error, int code)
{
    m_lastError = std::current_exception();
    m_lastErrorCode = code;
    if (!OnError)
        return;
    try {
        RunOnMainThread([this, &error, code] { OnError(this, error, code, m_connectionId); });
    } catch (const std::exception& raised) {
        qCWarning(lcGprsConn) << "The error report of connection" << m_connectionId << "raised:" << raised.what();
    }
}

void TGprsConnThread::Log(const std::string& line)
{
    if (m_monitor && m_monitor->IsMonitoring())
        m_monitor->PostLine(line);
}

void TGprsConnThread::Drop()
{
    {
        // Under the lock DrainQueue uses to clear m_answering: either the drain is still to finish
        // and will see m_closing, or it has finished and the shutdown happens here. Shutting twice
        // does no harm.
        std::lock_guard guard(m_sendLock);
        m_closing.store(true);
        // The thread sends what the answer queued, then shuts the socket.
        if (m_answering)
            return;
    }
    Shut();
}

// Uses shutdown, not close: it wakes a blocked poll while the descriptor number stays taken. The
// m_socketOpen test keeps it off a number the system may have given to another socket.
void TGprsConnThread::Shut()
{
    m_terminated.store(true);
    std::lock_guard guard(m_sendLock);
    if (m_socketOpen)
        shutdown(m_socket, SHUT_RDWR);
}

void TGprsConnThread::CloseSocket()
{
    m_terminated.store(true);
    // A send of the main thread in progress finishes with the socket first.
    std::unique_lock lock(m_sendLock);
    m_sendTurn.wait(lock, [this] { return !m_sending; });
    if (m_socketOpen) {
        // Cleared under the lock, so a sender still waiting for its turn finds the socket gone and
        // returns false.
        m_socketOpen = false;
        close(m_socket);
    }
}
