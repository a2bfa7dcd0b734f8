#pragma once

#include "core/PackageQueue.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class ClManipulaDados;
class TLbRijndael;

// What a local server's polling thread reads and writes of its server. The
// server and its running thread share it, so a server freed right after its
// disconnect leaves this part (queue included) alive until the thread has
// ended. Every field is locked or atomic: the main thread edits the server
// while the thread reads.
class PolledServer {
public:
    PolledServer();
    ~PolledServer();
    PolledServer(const PolledServer&) = delete;
    PolledServer& operator=(const PolledServer&) = delete;

    // The server's database id and name as of its last Connect or Assign.
    std::int32_t Id() const { return m_id.load(); }
    std::string Name() const;
    std::string Host() const;
    std::int32_t Port() const { return m_port.load(); }
    std::string User() const;
    // Seconds between two polls; read anew for every poll.
    std::int32_t PollPeriod() const { return m_pollPeriod.load(); }
    // The user profile of the last login; written by the thread.
    std::int32_t Profile() const { return m_profile.load(); }
    void SetProfile(std::int32_t profile) { m_profile.store(profile); }
    // The password as the login sends it: AES-128 in ECB mode under the key
    // generated from the link pass phrase, as Base64 text. The cipher is made
    // once, on the first call from either thread, and kept.
    std::string GetEncryptedPassword() const;
    TPackageQueue& Queue() { return m_queue; }

private:
    friend class TServidorLocal;
    void SetId(std::int32_t id) { m_id.store(id); }
    void SetName(const std::string& name);
    void SetHost(const std::string& host);
    void SetPort(std::int32_t port) { m_port.store(port); }
    void SetUser(const std::string& user);
    std::string Password() const;
    void SetPassword(const std::string& password);
    void SetPollPeriod(std::int32_t seconds) { m_pollPeriod.store(seconds); }

    mutable std::mutex m_lock; // guards the four texts
    std::string m_name;
    std::string m_host;
    std::string m_user;
    std::string m_password;
    std::atomic<std::int32_t> m_id {0};
    std::atomic<std::int32_t> m_port {5005};
    std::atomic<std::int32_t> m_pollPeriod {0};
    std::atomic<std::int32_t> m_profile {0};
    mutable std::mutex m_cipherLock; // guards the making of m_cipher, on first use
    mutable std::unique_ptr<TLbRijndael> m_cipher; // read-only once made
    TPackageQueue m_queue;
};

// What a server runs on its polling thread's reports, on the main thread.
struct TPollingHooks {
    std::function<void()> OnConnected;
    std::function<void()> OnLinkLost;
    std::function<void(const std::exception& error)> OnLinkError;
    std::function<void()> OnTerminate;
};

// The polling thread of one local server as the model sees it; the server
// link implements it (TThreadComunica, a QThread). The thread frees itself
// when it ends, after its terminate report has returned; until then the server
// may call it, afterwards nobody holds it.
//
// Hooks are attached by the server before Start and detached by its
// Disconnect, both on the main thread, and they are only ever read on the main
// thread, inside the blocking call of a report. So a report of a stopping
// thread that was already queued when Disconnect ran finds no hook and does
// nothing, and no lock is shared with the thread for them.
class TPollingThread {
public:
    virtual ~TPollingThread();

    // Main thread.
    void AttachHooks(TPollingHooks hooks);
    void DetachHooks();
    bool HooksAttached() const { return m_attached; }

    // Main thread: runs the thread.
    virtual void Start() = 0;
    // Main thread: closes and aborts the transport and marks the thread
    // terminated; does not wait for it.
    virtual void Stop() = 0;
    // Main thread: ends the thread's wait between two polls at once.
    virtual void Wake() = 0;
    // Main thread, before Stop: the operator closed the data file or the
    // program, so nothing of this link is told any more: a save of limits
    // still waiting on it ends without a word.
    virtual void Silence() = 0;
    // The client transactions over the thread's transport (the viewers save
    // virtual-alarm limits through them on the main thread).
    virtual ClManipulaDados* ManipulaDados() = 0;

protected:
    // Polling thread: each runs its hook on the main thread and returns when
    // it has run; an exception the hook raises is rethrown here.
    void ReportConnected();
    void ReportLinkLost();
    void ReportLinkError(const std::exception& error);
    // The last call of the thread, whatever ended it; afterwards it frees itself.
    void ReportTerminated();

    // RunOnMainThread (core/MainThreadCall.h).
    static void Synchronize(const std::function<void()>& call);

private:
    TPollingHooks m_hooks; // main thread only
    bool m_attached = false; // main thread only
};

// Makes the polling thread of a server, not yet started. The server link
// installs it at start-up; tests install fakes.
using PollingThreadFactory = std::function<TPollingThread*(std::shared_ptr<PolledServer> server)>;
// Main thread; an empty factory removes the installed one.
void SetPollingThreadFactory(PollingThreadFactory factory);
// Raises Exception "Polling thread factory must be defined" when none is installed.
TPollingThread* MakePollingThread(std::shared_ptr<PolledServer> server);
