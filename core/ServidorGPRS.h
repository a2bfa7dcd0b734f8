#pragma once

#include "core/Servidor.h"
#include "platform/DateTime.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TServidorGprs;

// The CurrentOperation of configuration mode entered for a caller that goes
// on from there (the alarm-rule transfer, the send-function dialog): until
// the module has answered, the server is busy for every other operation, so
// none takes the caller's steps. The other codes: 1 connection request, 3
// instrument search, 4 reading and 5 sending alarm rules, 6 clock, 8
// function value.
constexpr std::int32_t GprsOperationConfigMode = 7;

// What the operation under way on a server has taken, as the GPRS module
// server's one begin of operations records it for their one end. It lasts
// from an operation's begin to its end, across the operations a caller
// chains on one configuration mode (entry, pages, exit).
struct TGprsOperationTaken {
    // Tags the packages it queued to the module's connection; 0: none runs.
    std::uint64_t Serial = 0;
    // It asked for configuration mode and has not left it.
    bool ConfigMode = false;
    // When it last sent a package or the module last sent one, keep-alives
    // aside: an operation waits for its module from then on.
    std::chrono::steady_clock::time_point LastTraffic;
    // The command of its last package.
    std::uint16_t LastSent = 0;
};

// A step of a GPRS module operation, run with the server it concerns.
using GprsStep = std::function<void(TServidorGprs* server)>;

// Bytes a module sends over several packages (its alarm records, its alarm-rule
// set), or the rule set that goes out in pages; Position is where reading or
// sending has got to.
struct TGprsByteBuffer {
    std::vector<std::uint8_t> Bytes;
    std::size_t Position = 0;

    std::size_t Length() const { return Bytes.size(); }
    bool Empty() const { return Bytes.empty(); }
    void Clear()
    {
        Bytes.clear();
        Bytes.shrink_to_fit();
        Position = 0;
    }
};

// A QVGPRS module that connects in to the GPRS module server, which drives its
// link fields and operation steps. Main thread only.
class TServidorGprs : public TServidor {
public:
    TServidorGprs();
    // NewInstruments lets go of its entries; Instruments frees them, each once.
    ~TServidorGprs() override;

    // The user disconnected the module.
    bool UserDisconnected = false;
    // Fired by Connect: the main window hands the server to the GPRS module
    // server, which wakes the module.
    std::function<void(TServidorGprs* sender)> OnConnectRequest;
    // Fired by Disconnect: the GPRS module server drops the module's connection.
    std::function<void(TServidorGprs* sender)> OnDisconnectRequest;
    // When Connect last asked for the module.
    TDateTime RequestTime = 0;
    // When the module last authenticated or its link last dropped.
    TDateTime LastContact = 0;
    // What to run when the module answers the current step, or when the step
    // fails or the link drops; set and run by the GPRS module server.
    GprsStep NextStep;
    GprsStep StepError;
    // 0 initial, 1 connected, 2 connection requested by the user, 3 link lost,
    // 4 link closed after the user disconnected.
    std::int32_t LinkState = 0;
    std::string Phone;
    // Keep-alive period in minutes.
    std::int32_t KeepAlive = 5;
    std::string Imei;
    // The SMS plug-in chosen for the server; "" for the preferences' default.
    std::string PluginId;
    bool ConnectionRequested = false;
    // The GPRS operation under way; 0 for none.
    std::int32_t CurrentOperation = 0;
    // What it has taken; the GPRS module server's alone.
    TGprsOperationTaken Operation;
    // The CONEX flag of the module's last authentication.
    bool Conex = false;
    bool NewInstrumentsFound = false;
    // The module's current connection; -1 for none.
    std::int32_t ConnectionId = -1;
    // The firmware version the module reported, in the 64-bit form of a
    // four-part version (Major << 48 | Minor << 32 | Release << 16 | Build);
    // 0 is 0.0.0.0.
    std::uint64_t Version = 0;
    // The step kept while a connection is requested; run once by RunPendingAction.
    GprsStep PendingAction;
    // What the module sends over several packages (GetAlarmCfg pieces, alarm
    // records); emptied when the link drops.
    TGprsByteBuffer ReceiveBuffer;
    // The rule set going out to the module in pages (StoreAlarmsForSending
    // fills it, TakeNextAlarmPage takes it page by page), kept apart from the
    // incoming pieces so that neither spoils the other. A dropped link sends
    // it again from its first page.
    TGprsByteBuffer AlarmSendBuffer;
    // Instruments collected while a module's instrument list or search is
    // handled; they are also in Instruments, which owns them.
    TInstrumentoList NewInstruments {false};

    // Copies Id, the group (through SetGroup), Name, Phone, KeepAlive, Imei,
    // PluginId, ConnectionId, Version and Active.
    void Assign(const TServidor* source) override;
    // True while Status is 1.
    bool IsConnected() const override { return Status() == 1; }
    // Connected, and the module's link is up: it authenticated on a
    // connection whose end has not been reported.
    bool LinkUp() const { return IsConnected() && ConnectionId != -1; }
    bool SameAs(const TServidor* other) const override;
    // False, with nothing else changed but UserDisconnected, when no
    // OnConnectRequest is set. A module whose link is up stays connected:
    // Status, LinkState and RequestTime are left as they are, and the GPRS
    // module server wakes nothing.
    bool Connect() override;
    void Disconnect() override;
    std::string GetHint() const override;
    const char* ClassName() const override { return "TServidorGprs"; }

    // Shown connecting from now: asked to call, and waited for.
    void SetConnecting();
    // The module connected and authenticated.
    void SetConnected();
    // The module's connection closed.
    void SetConnectionLost();
    // False when no action is pending; otherwise clears it, then runs it (so
    // it may store a new one) and returns true.
    bool RunPendingAction();
};
