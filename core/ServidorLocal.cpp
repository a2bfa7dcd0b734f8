/*
 * Runs a polling thread for each connection of a local server and shares a PolledServer with it.
 * Connect ends a previous thread, attaches the hooks and starts a new one. Disconnect cuts the
 * hooks, tells the thread to stop and lets go of it without waiting, since it frees itself; the
 * shared part lives on until the thread is done with it.
 */
#include "core/ServidorLocal.h"

#include "core/Instrumento.h"

TServidorLocal::TServidorLocal() : m_polled(std::make_shared<PolledServer>()) {}

TServidorLocal::~TServidorLocal()
{
    if (m_thread)
        TServidorLocal::Disconnect();
}

void TServidorLocal::Assign(const TServidor* source)
{
    const auto* other = dynamic_cast<const TServidorLocal*>(source);
    if (!other)
        AssignError(source);
    Id = other->Id;
    SetGroup(other->GroupId());
    Name = other->Name;
    SetHost(other->Host());
    SetPort(other->Port());
    SetUser(other->User());
    SetPassword(other->Password());
    SetProfile(other->Profile());
    SetPollPeriod(other->PollPeriod());
    TreeNode = other->TreeNode;
    Active = other->Active;
    m_polled->SetId(Id);
    m_polled->SetName(Name);
}

bool TServidorLocal::SameAs(const TServidor* other) const
{
    const auto* local = dynamic_cast<const TServidorLocal*>(other);
    return local && local->Host() == Host() && local->Port() == Port() && local->User() == User() &&
           local->Password() == Password();
}

bool TServidorLocal::Connect()
{
    if (m_thread)
        Disconnect();
    // Must follow the Disconnect above, which sets the flag; left set, the loss of the new link
    // would be ignored.
    SetClosing(false);
    FirstReplyPending = true;
    m_polled->SetId(Id);
    m_polled->SetName(Name);
    TPollingThread* thread = MakePollingThread(m_polled);
    thread->AttachHooks({
        .OnConnected = [this] { LinkConnected(); },
        .OnLinkLost = [this] { LinkLost(); },
        .OnLinkError = [this](const std::exception& error) { ShowLinkError(error); },
        .OnTerminate = [this] { LinkTerminated(); },
    });
    m_thread = thread;
    thread->Start();
    // Not too late after Start: reports run on the main thread, which is busy here, so none can
    // have set 1 yet.
    SetStatus(0);
    return true;
}

void TServidorLocal::Disconnect()
{
    SetClosing(true);
    if (TPollingThread* thread = m_thread) {
        thread->DetachHooks();
        thread->Stop();
        // Without this, a thread waiting out a 60-second poll period could linger until the period
        // ended.
        thread->Wake();
        m_thread = nullptr;
    }
    SetStatus(2);
    // The replies still queued belong to the link that has ended.
    Queue().Clear();
    Instruments.Clear();
    FireEvent(OnDisconnect, this);
}

void TServidorLocal::DisconnectQuietly()
{
    // Has to come before Disconnect, which clears m_thread.
    if (m_thread)
        m_thread->Silence();
    Disconnect();
}

std::string TServidorLocal::GetHint() const
{
    return Name + '\n' + Host();
}
