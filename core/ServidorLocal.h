#pragma once

#include "core/PollingThread.h"
#include "core/Servidor.h"

#include <memory>

// A local monitoring server reached over TCP. Its connection settings, the
// profile, the package queue and the cipher live in its shared part
// (PolledServer), which its polling thread holds as well: freeing the server
// while a stopped thread has not ended yet hands that part over to the thread.
class TServidorLocal : public TServidor {
public:
    TServidorLocal();
    // Disconnects first when a polling thread runs (OnDisconnect fires).
    ~TServidorLocal() override;

    std::string Host() const { return m_polled->Host(); }
    void SetHost(const std::string& host) { m_polled->SetHost(host); }
    // 5005 at creation.
    std::int32_t Port() const { return m_polled->Port(); }
    void SetPort(std::int32_t port) { m_polled->SetPort(port); }
    std::string User() const { return m_polled->User(); }
    void SetUser(const std::string& user) { m_polled->SetUser(user); }
    // Plain in memory; the data file keeps it enciphered.
    std::string Password() const { return m_polled->Password(); }
    void SetPassword(const std::string& password) { m_polled->SetPassword(password); }
    // The user profile the last login returned; 0 at creation.
    std::int32_t Profile() const { return m_polled->Profile(); }
    void SetProfile(std::int32_t profile) { m_polled->SetProfile(profile); }
    // Seconds between two polls; 0 at creation.
    std::int32_t PollPeriod() const { return m_polled->PollPeriod(); }
    void SetPollPeriod(std::int32_t seconds) { m_polled->SetPollPeriod(seconds); }
    // The polling thread's replies waiting for the main window.
    TPackageQueue& Queue() { return m_polled->Queue(); }
    // The running polling thread, nil when none; not owned.
    TPollingThread* Thread() const { return m_thread; }
    // Set at creation and by every Connect; the main window clears it after
    // the first reply of the connection.
    bool FirstReplyPending = true;

    // The password as the login sends it (and the remote program gets it).
    std::string GetEncryptedPassword() const { return m_polled->GetEncryptedPassword(); }
    // The part the polling thread shares.
    const std::shared_ptr<PolledServer>& Polled() const { return m_polled; }

    // Copies Id, the group (through SetGroup), Name, Host, Port, User,
    // Password, Profile, PollPeriod, TreeNode and Active.
    void Assign(const TServidor* source) override;
    // True while a polling thread is set.
    bool IsConnected() const override { return m_thread != nullptr; }
    bool SameAs(const TServidor* other) const override;
    // Disconnects a running thread first, then starts a fresh one; always true.
    bool Connect() override;
    // Detaches the thread's hooks, stops and wakes it without waiting, then
    // status 2, frees the instruments and fires OnDisconnect.
    void Disconnect() override;
    // Silences the thread first: a save of limits waiting on it tells nothing.
    void DisconnectQuietly() override;
    std::string GetHint() const override;
    const char* ClassName() const override { return "TServidorLocal"; }

private:
    std::shared_ptr<PolledServer> m_polled;
    TPollingThread* m_thread = nullptr;
};
