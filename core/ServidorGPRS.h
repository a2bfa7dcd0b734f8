#pragma once

#include "core/Servidor.h"
#include "platform/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TServidorGprs;

// The GPRS operations (CurrentOperation): what runs on a server's module.
enum : std::int32_t {
    // The connection the user asked for (the module woken, then its
    // instruments, setups and current alarms read), or the same read again
    // on a live link.
    GprsOperationConnection = 1,
    // The module's own call: its instrument list, then the setups of new
    // instruments or its current alarms.
    GprsOperationModuleCall = 2,
    GprsOperationSearch = 3,
    GprsOperationReadRules = 4,
    GprsOperationSendRules = 5,
    GprsOperationClock = 6,
    // Configuration mode entered for a caller that goes on from there (the
    // alarm-rule transfer) or holds it (the send-function dialog).
    GprsOperationConfigMode = 7,
    GprsOperationFunction = 8,
    // The module asked to close with the Ctrl key held: its first
    // instrument's setup is read again.
    GprsOperationAskingToClose = 9,
};

// A step of a GPRS module operation, run with the server it concerns.
using GprsStep = std::function<void(TServidorGprs* server)>;

// What the operation under way on a server shows of itself. The GPRS module
// server's operation objects are the only ones: it makes one as an operation
// begins and frees it as it ends, and nothing else writes what it holds.
class IGprsOperationView {
public:
    // The operation's code (GprsOperation...).
    virtual std::int32_t Code() const = 0;
    // Its steps: for the module's next answer, for its refusal, and the one
    // kept for its next acknowledgement (or its call, when it was woken).
    virtual bool HasNextStep() const = 0;
    virtual bool HasStepError() const = 0;
    virtual bool HasPendingAction() const = 0;
    // Its module was asked to call for it.
    virtual bool ConnectionRequested() const = 0;
    // Unique for the life of the program; its packages carry it.
    virtual std::uint64_t Serial() const = 0;
    // Its server is being freed: it ends now, telling nothing.
    virtual void ServerFreed() = 0;

protected:
    ~IGprsOperationView() = default;
};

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
    // 0 initial, 1 connected, 2 connection requested by the user, 3 link lost,
    // 4 link closed after the user disconnected.
    std::int32_t LinkState = 0;
    std::string Phone;
    // Keep-alive period in minutes.
    std::int32_t KeepAlive = 5;
    std::string Imei;
    // The SMS plug-in chosen for the server; "" for the preferences' default.
    std::string PluginId;
    // The CONEX flag of the module's last authentication.
    bool Conex = false;
    bool NewInstrumentsFound = false;
    // The module's current connection; -1 for none.
    std::int32_t ConnectionId = -1;
    // The firmware version the module reported, in the 64-bit form of a
    // four-part version (Major << 48 | Minor << 32 | Release << 16 | Build);
    // 0 is 0.0.0.0.
    std::uint64_t Version = 0;
    // The pieces of the module's alarm-rule set as a read collects them
    // (GetAlarmCfg, GetAlarmCfgEnd); emptied when the link drops.
    TGprsByteBuffer ReceiveBuffer;
    // The alarm records the module sends (AlarmInfoAppend, AlarmInfoEnd),
    // asked for or of its own, kept apart from a rule set being read so that
    // neither is taken for the other; emptied when the link drops.
    TGprsByteBuffer RecordBuffer;
    // The module may be in configuration mode with no link to bring it out:
    // a link of it ended so, or it has not called since the data file
    // opened. Its next link leaves configuration mode unless an operation
    // takes it. The GPRS module server's.
    bool MayBeInConfigMode = true;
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
    // The operation under way, as it shows itself; nil for none.
    const IGprsOperationView* Operation() const { return m_operation; }
    // Its code; 0 for none.
    std::int32_t CurrentOperation() const { return m_operation ? m_operation->Code() : 0; }
    bool NextStep() const { return m_operation && m_operation->HasNextStep(); }
    bool StepError() const { return m_operation && m_operation->HasStepError(); }
    bool PendingAction() const { return m_operation && m_operation->HasPendingAction(); }
    bool ConnectionRequested() const { return m_operation && m_operation->ConnectionRequested(); }

private:
    // Only the module server begins and ends operations.
    friend class TGprsServerManager;
    IGprsOperationView* m_operation = nullptr;
};
