#pragma once

#include "comm/GprsConnection.h"
#include "comm/GprsFramer.h"
#include "comm/GprsPackage.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class ICommMonitor;

// The IP address of a connected socket's peer as dotted text (an IPv4 peer
// of an IPv6 socket as IPv4); empty when it cannot be had.
std::string GprsPeerAddress(int socket);

// One GPRS module's connection: the thread owns the accepted socket for the
// life of the connection and does blocking I/O on it (poll, recv, send). It
// reads the module's packages one at a time, hands each to the main thread
// (OnPackage, a synchronised call) with a fresh reply, sends the reply that
// call filled (an untouched reply fails its checksum and is dropped), then
// the packages the main thread queued meanwhile, one at a time.
//
// Timing on the wire: every send waits until the spacing has passed since the
// connection's last package read or sent (250 ms until the first package has
// been handled, its reply included, then 1000 ms); a connection without data
// and without sends for 120 s is dropped; a package whose rest does not come
// within 30 s is dropped. The waits are GprsTimings().
//
// Threads: made and wired on the main thread, then run; its socket is read
// only by the thread. Sends come from the thread (replies, queued packages)
// and from the main thread (QueuePackage outside a hand-over); both go through
// the one send path, whose turn is taken under m_sendLock but held as a flag,
// so that no lock is held while waiting for the spacing or sending. The
// connection never holds a lock while it calls into the main thread.
class TGprsConnThread : public QThread, public TGprsConnection {
    Q_OBJECT
public:
    using ErrorEvent =
        std::function<void(TGprsConnThread* sender, const std::exception& error, int errorCode, std::int32_t id)>;
    using SendReceiveEvent = std::function<void(TGprsConnThread* sender, std::int32_t id)>;
    using PackageEvent = std::function<void(TGprsConnThread* sender, TGprsPackage& received, TGprsPackage& reply)>;

    // Takes over the connected socket descriptor (closed when the thread
    // ends). The counters are the manager's running totals (may be nil);
    // the monitor may be nil.
    TGprsConnThread(QObject* manager, std::atomic<std::uint32_t>* bytesReceived,
                    std::atomic<std::uint32_t>* bytesSent, std::int32_t connectionId, int socket,
                    ICommMonitor* monitor);
    // The thread must have ended. Packages still queued are discarded.
    ~TGprsConnThread() override;

    // Set on the main thread before the thread starts; run on the main thread.
    ErrorEvent OnError;
    SendReceiveEvent OnSendReceive;
    PackageEvent OnPackage;

    QObject* Manager() const { return m_manager; }
    std::int32_t ConnectionId() const override { return m_connectionId; }
    // The module's IP address as dotted text.
    const std::string& RemoteAddress() const override { return m_remoteAddress; }
    // Exceptions equal to this count (0: never) end the connection.
    void SetMaxErrorCount(std::int32_t count) { m_maxErrorCount.store(count); }
    std::int32_t MaxErrorCount() const { return m_maxErrorCount.load(); }
    std::int32_t ErrorCount() const { return m_errorCount.load(); }
    // Main thread: set once the module's Auth has been accepted.
    bool Authenticated() const override { return m_authenticated.load(); }
    void SetAuthenticated() override { m_authenticated.store(true); }
    std::uint32_t TotalReceived() const { return m_totalReceived.load(); }
    std::uint32_t TotalSent() const { return m_totalSent.load(); }
    // The connection is ending or has ended: nothing more is queued on it
    // or handed over from it.
    bool Terminated() const override { return m_terminated.load() || m_closing.load(); }
    // True from the start of run(): the thread's event dispatcher, and its
    // wake-up descriptor, exist by then.
    bool Running() const { return m_running.load(); }

    // Main thread.
    void QueuePackage(std::unique_ptr<TGprsPackage> package, std::uint64_t tag = 0) override;
    std::size_t Withdraw(std::uint64_t tag) override;
    // Before the thread starts: it reads the handler from then on. What it
    // writes from its queue is told through the manager's queued calls.
    void SetOnSent(SentEvent onSent) override { m_onSent = std::move(onSent); }
    bool LastSent(std::uint64_t tag, std::uint16_t command) const override;
    // Any thread: a received package is being answered, from its hand-over
    // until the queue has been drained; what the main thread sends
    // meanwhile waits in the queue.
    bool Answering();
    // Any thread: ends the connection. While a received package is being
    // answered, its reply and what the main thread queued meanwhile still go
    // out (a leave of configuration mode owed to the module among them),
    // then the socket is shut down; otherwise it is shut down at once. The
    // thread closes it as it ends.
    void Drop() override;

    // The end of the thread as a thread checker can see it (QThread's own
    // end is ordered by Qt's futex-based lock, which it cannot): the last
    // code of ours on the thread, its finished handler, calls MarkEnded;
    // whoever frees what the thread used calls EndSeen after wait().
    void MarkEnded() { m_ended.store(true, std::memory_order_release); }
    void EndSeen() const { (void)m_ended.load(std::memory_order_acquire); }

protected:
    void run() override;
    // Reads one package, hands it over and sends the reply and the queued
    // packages; the result is the reply's send.
    virtual bool ReadPackage();
    // Sends one package and lets go of it; false for nil or a package that
    // fails its checksum (nothing sent) or a socket that failed.
    virtual bool SendPackage(std::unique_ptr<TGprsPackage> package);
    // Keeps the error and reports it through OnError on the main thread.
    virtual void HandleError(const std::exception& error, int code);

private:
    std::atomic<bool> m_ended{false};
    using Clock = std::chrono::steady_clock;
    enum class Wait { Data, Empty, Closed };

    Wait WaitForData(std::chrono::milliseconds timeout);
    std::size_t BytesWaiting() const;
    bool SendAll(const std::uint8_t* bytes, std::size_t count);
    void SleepUntil(Clock::time_point when);
    void DrainQueue();
    // The package of that tag went out: told on the main thread.
    void TellSent(std::uint64_t tag, std::uint16_t command);
    // Kept as the last tagged package written (LastSent).
    void RememberSent(std::uint64_t tag, std::uint16_t command);
    void FlushCounters();
    void Log(const std::string& line);
    void CloseSocket();
    // Shuts the socket down at once.
    void Shut();
    // The thread's own view: the socket has been shut down.
    bool Ended() const { return m_terminated.load(); }

    QObject* const m_manager;
    std::atomic<std::uint32_t>* const m_bytesReceived;
    std::atomic<std::uint32_t>* const m_bytesSent;
    const std::int32_t m_connectionId;
    const int m_socket;
    std::string m_remoteAddress;
    ICommMonitor* const m_monitor;
    // Set before the thread starts, then only read.
    SentEvent m_onSent;
    // The tag and command of the last tagged package written (under m_sendLock).
    std::uint64_t m_lastSentTag = 0;
    std::uint16_t m_lastSentCommand = 0;

    std::atomic<bool> m_running {false};
    std::atomic<bool> m_terminated {false};
    // Dropped while answering: shut down once the queue has gone out.
    std::atomic<bool> m_closing {false};
    std::atomic<bool> m_authenticated {false};
    std::atomic<bool> m_firstPackage {true};
    std::atomic<std::int32_t> m_maxErrorCount {3};
    std::atomic<std::int32_t> m_errorCount {0};
    std::atomic<std::uint32_t> m_pendingReceived {0};
    std::atomic<std::uint32_t> m_pendingSent {0};
    std::atomic<std::uint32_t> m_totalReceived {0};
    std::atomic<std::uint32_t> m_totalSent {0};
    // The last package read or sent (spacing) and the last wait begun or
    // send made (silence), as steady-clock ticks.
    std::atomic<Clock::rep> m_lastTraffic;
    std::atomic<Clock::rep> m_lastActivity;

    TGprsFramer m_framer;          // the thread's only
    TGprsPackage m_received;       // reused for every package; the thread's only
    std::exception_ptr m_lastError; // the thread's only
    int m_lastErrorCode = 0;

    // Guards the fields below; never held while waiting, sending or calling
    // another thread.
    mutable std::mutex m_sendLock;
    std::condition_variable m_sendTurn;
    bool m_sending = false;  // a send holds the turn
    bool m_answering = false; // a received package is being answered
    struct TQueued {
        std::uint64_t Tag;
        std::unique_ptr<TGprsPackage> Package;
    };
    // A package leaves it only once its spacing has passed, as it goes out.
    std::deque<TQueued> m_outgoing;
    bool m_socketOpen = true;
};
