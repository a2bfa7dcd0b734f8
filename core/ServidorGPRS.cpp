/*
 * Carries a GPRS module's settings and moves its link state as the user and the module act.
 * Connect and Disconnect leave the work on the connection to their request handlers, and the
 * outcome comes back through SetConnected and SetConnectionLost. A link that drops unasked leaves
 * Status and the instruments alone, so a server can count as connected with no link up.
 */
#include "core/ServidorGPRS.h"

#include "core/Instrumento.h"

TServidorGprs::TServidorGprs() = default;

TServidorGprs::~TServidorGprs()
{
    // Its operation ends with it, while the server is still whole.
    if (m_operation)
        m_operation->ServerFreed();
    ReceiveBuffer.Clear();
    NewInstruments.Clear();
}

void TServidorGprs::Assign(const TServidor* source)
{
    const auto* other = dynamic_cast<const TServidorGprs*>(source);
    if (!other)
        AssignError(source);
    Id = other->Id;
    SetGroup(other->GroupId());
    Name = other->Name;
    Phone = other->Phone;
    KeepAlive = other->KeepAlive;
    Imei = other->Imei;
    PluginId = other->PluginId;
    ConnectionId = other->ConnectionId;
    Version = other->Version;
    Active = other->Active;
}

bool TServidorGprs::SameAs(const TServidor* other) const
{
    const auto* gprs = dynamic_cast<const TServidorGprs*>(other);
    return gprs && gprs->Phone == Phone && gprs->KeepAlive == KeepAlive && gprs->Imei == Imei;
}

bool TServidorGprs::Connect()
{
    UserDisconnected = false;
    if (!OnConnectRequest)
        return false;
    // A connected module is not asked to call, nor waited for.
    if (!LinkUp())
        SetConnecting();
    FireEvent(OnConnectRequest, this);
    return true;
}

void TServidorGprs::SetConnecting()
{
    RequestTime = Now();
    SetStatus(0);
    LinkState = 0;
}

void TServidorGprs::Disconnect()
{
    SetClosing(true);
    // Fired before ConnectionId is reset, so the handler can still read which connection to drop.
    FireEvent(OnDisconnectRequest, this);
    SetStatus(2);
    Instruments.Clear();
    ConnectionId = -1;
    UserDisconnected = true;
    FireEvent(OnDisconnect, this);
}

std::string TServidorGprs::GetHint() const
{
    return Name + '\n' + Phone;
}

void TServidorGprs::SetConnected()
{
    SetClosing(false);
    UserDisconnected = false;
    LastContact = Now();
    // A 2 is kept, so a link the user asked for stays distinct from a module's own call.
    if (LinkState != 2)
        LinkState = 1;
    LinkConnected();
}

void TServidorGprs::SetConnectionLost()
{
    if (UserDisconnected) {
        LinkState = 4;
        LinkTerminated();
    } else {
        LinkState = 3;
        ConnectionId = -1;
    }
    ReceiveBuffer.Clear();
    RecordBuffer.Clear();
    // Only rewound, not emptied: a 300-byte rule set stopped at 120 starts again from 0.
    AlarmSendBuffer.Position = 0;
    LastContact = Now();
}
