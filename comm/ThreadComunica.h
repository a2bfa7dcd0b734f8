#pragma once

#include "core/Language.h"
#include "core/PollingThread.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class ClManipulaDados;
class TransacComm;

// The wait after a poll for a server's poll period in seconds: the period,
// but never less than LinkTimings().ShortestPollWait (one second), so that no
// period a data file holds (0, or below) polls a server without pause. The
// period itself stays as stored.
std::chrono::milliseconds PollWait(std::int32_t periodSeconds);

// The polling thread of one local server: connects, logs in, then polls the
// server's instruments every poll period, queueing each reply in the server's
// queue and posting WM_PACKAGE_QUEUED to the main window. It reports
// connected, lost, error and its end to the main thread through the server's
// hooks, and frees itself when it has ended (after its end report, and not
// while a SaveAlarms of its ClManipulaDados is still running).
//
// Made, started, stopped and woken on the main thread; everything else runs
// on the thread itself. It owns its Language, transport and transactions; the
// server's shared part stays alive with it.
class TThreadComunica : public QThread, public TPollingThread {
    Q_OBJECT
public:
    explicit TThreadComunica(std::shared_ptr<PolledServer> server);
    ~TThreadComunica() override;

    void Start() override;
    // Closes and aborts the transport and marks the thread terminated; a
    // stopped thread never connects again, whatever step it is in.
    void Stop() override;
    // Ends the wait between two polls at once.
    void Wake() override;
    void Silence() override;
    ClManipulaDados* ManipulaDados() override;

    bool Terminated() const { return m_terminated.load(); }

    // Installs the factory that makes this thread for every local server.
    static void Install();

protected:
    void run() override;
    virtual void Execute();
    virtual void ReportError(const std::string& text);
    virtual void ReportException(const std::exception& error);

private:
    // Waits until the time has passed, the thread is terminated or (when
    // wakeable) woken; runs the transactions other threads hand over meanwhile.
    void WaitFor(std::chrono::milliseconds time, bool wakeable);
    void FreeWhenIdle();

    std::shared_ptr<PolledServer> m_server;
    std::unique_ptr<Language> m_language;
    std::unique_ptr<TransacComm> m_transport;
    std::unique_ptr<ClManipulaDados> m_transactions;
    std::atomic<bool> m_terminated{false};
    // The wait event between polls: reset when a wait begins.
    std::mutex m_waitLock;
    std::condition_variable m_waitEvent;
    bool m_woken = false; // guarded by m_waitLock
    // Process clock of the last queued reply; 0 at creation.
    std::int64_t m_lastSuccess = 0;
    // Process clock of the accepted login.
    std::int64_t m_loggedIn = 0;
};
