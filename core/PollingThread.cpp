/*
 * Holds the settings a server shares with its polling thread, brings the thread's reports to the
 * main thread, and makes new threads through an installed factory. The texts go in and out as
 * copies under one lock, so either thread may use them. A report blocks the polling thread while
 * the main thread looks up and runs the matching hook; after DetachHooks it finds none and does
 * nothing. A factory must be installed before MakePollingThread is called.
 */
#include "core/PollingThread.h"

#include "cipher/LbClass.h"
#include "core/MainThreadCall.h"
#include "platform/Exception.h"
#include "platform/Secrets.h"

#include <utility>

PolledServer::PolledServer() = default;

PolledServer::~PolledServer() = default;

std::string PolledServer::Name() const
{
    std::lock_guard guard(m_lock);
    return m_name;
}

std::string PolledServer::Host() const
{
    std::lock_guard guard(m_lock);
    return m_host;
}

std::string PolledServer::User() const
{
    std::lock_guard guard(m_lock);
    return m_user;
}

std::string PolledServer::Password() const
{
    std::lock_guard guard(m_lock);
    return m_password;
}

void PolledServer::SetName(const std::string& name)
{
    std::lock_guard guard(m_lock);
    m_name = name;
}

void PolledServer::SetHost(const std::string& host)
{
    std::lock_guard guard(m_lock);
    m_host = host;
}

void PolledServer::SetUser(const std::string& user)
{
    std::lock_guard guard(m_lock);
    m_user = user;
}

void PolledServer::SetPassword(const std::string& password)
{
    std::lock_guard guard(m_lock);
    m_password = password;
}

std::string PolledServer::GetEncryptedPassword() const
{
    const TLbRijndael* cipher = nullptr;
    {
        // The cipher has its own lock, released before Password() takes m_lock, so the two are not
        // held together here.
        std::lock_guard guard(m_cipherLock);
        if (!m_cipher) {
            // m_cipher is set only once the key is ready: if a step here throws, it stays empty
            // and the next call starts afresh.
            auto made = std::make_unique<TLbRijndael>(nullptr);
            made->SetCipherMode(cmECB);
            made->SetKeySize(ks128);
            made->GenerateKey(LinkPassPhrase());
            m_cipher = std::move(made);
        }
        cipher = m_cipher.get();
    }
    // A prepared cipher is only read: both threads may encipher at once.
    return cipher->EncryptString(Password());
}

TPollingThread::~TPollingThread() = default;

void TPollingThread::AttachHooks(TPollingHooks hooks)
{
    m_hooks = std::move(hooks);
    m_attached = true;
}

void TPollingThread::DetachHooks()
{
    m_hooks = {};
    m_attached = false;
}

void TPollingThread::ReportConnected()
{
    Synchronize([this] {
        const auto hook = m_hooks.OnConnected;
        if (hook)
            hook();
    });
}

void TPollingThread::ReportLinkLost()
{
    Synchronize([this] {
        // Run from a copy: a server's hook may disconnect, and DetachHooks then clears m_hooks
        // while the hook is still running.
        const auto hook = m_hooks.OnLinkLost;
        if (hook)
            hook();
    });
}

void TPollingThread::ReportLinkError(const std::exception& error)
{
    // The error is captured by reference, which holds because the caller waits here until the hook
    // has returned.
    Synchronize([this, &error] {
        const auto hook = m_hooks.OnLinkError;
        if (hook)
            hook(error);
    });
}

void TPollingThread::ReportTerminated()
{
    Synchronize([this] {
        const auto hook = m_hooks.OnTerminate;
        if (hook)
            hook();
    });
}

void TPollingThread::Synchronize(const std::function<void()>& call)
{
    RunOnMainThread(call);
}

namespace {

PollingThreadFactory& InstalledFactory()
{
    static PollingThreadFactory factory;
    return factory;
}

} // namespace

void SetPollingThreadFactory(PollingThreadFactory factory)
{
    InstalledFactory() = std::move(factory);
}

TPollingThread* MakePollingThread(std::shared_ptr<PolledServer> server)
{
    const PollingThreadFactory& factory = InstalledFactory();
    if (!factory)
        throw Exception("Polling thread factory must be defined");
    return factory(std::move(server));
}
