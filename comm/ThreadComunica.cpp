#include "comm/ThreadComunica.h"

#include "comm/LinkTimings.h"
#include "comm/ManipulaDados.h"
#include "comm/PackageQueuedEvent.h"
#include "comm/Packages.h"
#include "comm/TransacComm.h"
#include "core/LinkErrorTable.h"
#include "core/MainThreadCall.h"
#include "core/UdmGlobal.h"
#include "platform/Exception.h"
#include "platform/QtText.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcPolling, "tavrol.link.thread")

// Holds the transport's lock from connecting to the end of the login, and
// lets it go before any report to the main thread.
class TransportLock {
public:
    explicit TransportLock(TransacComm& transport) : m_transport(transport) { m_transport.Lock(); }
    ~TransportLock() { Release(); }
    void Release()
    {
        if (m_held) {
            m_held = false;
            m_transport.Unlock();
        }
    }

private:
    TransacComm& m_transport;
    bool m_held = true;
};

} // namespace

std::chrono::milliseconds PollWait(std::int32_t periodSeconds)
{
    return std::max(std::chrono::milliseconds(std::int64_t {periodSeconds} * 1000), LinkTimings().ShortestPollWait);
}

TThreadComunica::TThreadComunica(std::shared_ptr<PolledServer> server)
    : m_server(std::move(server)),
      m_language(std::make_unique<Language>(LinkErrorTable, LinkErrorTableRows, CurrentLanguageNumber())),
      m_transport(std::make_unique<TransacComm>(nullptr, m_language.get())),
      m_transactions(std::make_unique<ClManipulaDados>(m_transport.get(), m_language.get()))
{
    if (!m_server)
        throw Exception("Parameter 'Servidor' must be implemented");
    m_transport->SetOwnerThread(this);
    m_transport->SetHandOffNotifier([this] {
        std::lock_guard guard(m_waitLock);
        m_waitEvent.notify_all();
    });
    // finished is emitted on the polling thread as it ends: its handling is
    // handed to the main thread as our own queued call, so that the thread
    // stays out of Qt's queue of posted events.
    ReceiveQueuedCalls(this);
    connect(
        this, &QThread::finished, this, [this] { PostQueuedCall(this, [this] { FreeWhenIdle(); }); },
        Qt::DirectConnection);
}

TThreadComunica::~TThreadComunica()
{
    wait();
    m_transactions.reset();
    m_transport.reset();
}

void TThreadComunica::Install()
{
    SetPollingThreadFactory(
        [](std::shared_ptr<PolledServer> server) -> TPollingThread* { return new TThreadComunica(std::move(server)); });
}

void TThreadComunica::Start()
{
    // The name debuggers and the system's thread list show.
    setObjectName(QStringLiteral("ThreadComunica - ") + ToQString(m_server->Name()));
    start();
}

void TThreadComunica::Stop()
{
    m_terminated.store(true);
    m_transport->Abort();
    {
        std::lock_guard guard(m_waitLock);
    }
    m_waitEvent.notify_all();
}

void TThreadComunica::Wake()
{
    {
        std::lock_guard guard(m_waitLock);
        m_woken = true;
    }
    m_waitEvent.notify_all();
}

void TThreadComunica::Silence()
{
    m_transactions->Silence();
}

ClManipulaDados* TThreadComunica::ManipulaDados()
{
    return m_transactions.get();
}

void TThreadComunica::FreeWhenIdle()
{
    // A SaveAlarms on the main thread may still be inside the transactions
    // object (showing its error box, say); the thread goes when it is done.
    if (m_transactions->InUse()) {
        QTimer::singleShot(10, this, [this] { FreeWhenIdle(); });
        return;
    }
    deleteLater();
}

void TThreadComunica::run()
{
    try {
        Execute();
    } catch (const std::exception& error) {
        qCWarning(lcPolling) << "The polling thread ended by an exception:" << error.what();
    } catch (...) {
        qCWarning(lcPolling) << "The polling thread ended by an unknown exception";
    }
    m_transport->FailHandedRequests();
    m_transport->ReleaseSocket();
    try {
        ReportTerminated();
    } catch (const std::exception& error) {
        qCWarning(lcPolling) << "The end report raised:" << error.what();
    }
}

void TThreadComunica::Execute()
{
    TransacComm& link = *m_transport;
    TransportLock lock(link);
    if (Terminated())
        return;
    bool connected = false;
    try {
        connected = link.Connect(m_server->Host(), m_server->Port(), LinkTimings().ReplyTimeout);
    } catch (const std::exception& error) {
        lock.Release();
        ReportException(error);
        return;
    }
    if (!connected) {
        const std::string text = link.GetErrorText();
        lock.Release();
        ReportError(text);
        return;
    }
    // A stop that lands in the pause ends the thread before it logs in.
    WaitFor(LinkTimings().LoginPause, false);
    if (Terminated())
        return;
    std::int32_t profile = 0;
    if (!m_transactions->Login(m_server->User(), m_server->GetEncryptedPassword(), &profile)) {
        const std::string text = m_transactions->GetLastError();
        lock.Release();
        ReportError(text);
        return;
    }
    m_server->SetProfile(profile);
    m_loggedIn = ProcessClockMs();
    lock.Release();
    ReportConnected();
    m_server->Queue().Clear();

    while (!Terminated()) {
        auto reply = std::make_unique<Packages>();
        int code = LinkErrorNone;
        const bool received = m_transactions->PollInstruments(*reply, code);
        TPackageQueue& queue = m_server->Queue();
        if (received && !Terminated() && queue.Count() < MaxQueuedPackages) {
            queue.Push(std::move(reply));
            PostPackageQueued(m_server->Id());
            m_lastSuccess = ProcessClockMs();
        } else if (!received) {
            // However a poll fails (a time-out, a link closed while waiting or
            // right after its reconnection, a reply that does not decode), a
            // link that has given no reply for so long is lost: it is never
            // shown live without replies. The wait counts from the later of
            // the last queued reply and the login, so that a slow or cut
            // first poll is retried like any other, however long the program
            // has run before the server was connected.
            const std::int64_t since = std::max(m_lastSuccess, m_loggedIn);
            if (ProcessClockMs() - since > LinkTimings().LinkLostAfter.count())
                code = LinkErrorLost;
            if (code == LinkErrorLost) {
                ReportLinkLost();
                return;
            }
        }
        // Any other failure, and a reply dropped because 25 wait, is retried
        // at the next poll; the transport reconnects by itself.
        if (!Terminated())
            WaitFor(PollWait(m_server->PollPeriod()), true);
    }
}

void TThreadComunica::ReportError(const std::string& text)
{
    ReportException(Exception(text));
}

void TThreadComunica::ReportException(const std::exception& error)
{
    ReportLinkError(error);
}

void TThreadComunica::WaitFor(std::chrono::milliseconds time, bool betweenPolls)
{
    const auto deadline = std::chrono::steady_clock::now() + time;
    std::unique_lock lock(m_waitLock);
    if (betweenPolls)
        m_woken = false; // a wake that came during the poll does not shorten this wait
    for (;;) {
        if (Terminated() || (betweenPolls && m_woken))
            return;
        // Between polls the link is idle: transactions that other threads
        // handed over (a save of alarm limits) run here, one at a time.
        if (betweenPolls && m_transport->HasHandedRequests()) {
            lock.unlock();
            m_transport->RunHandedRequests();
            lock.lock();
            continue;
        }
        if (m_waitEvent.wait_until(lock, deadline) == std::cv_status::timeout)
            return;
    }
}
