#pragma once

// How the simulation reads a server's operation and plays the send-function
// dialog's part, in one place.
#include "comm/GprsPayloads.h"
#include "comm/GprsServerManager.h"
#include "core/ServidorGPRS.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace gprs_sim {

inline std::int32_t Code(const TServidorGprs& server)
{
    return server.CurrentOperation;
}
inline bool HasNextStep(const TServidorGprs& server)
{
    return static_cast<bool>(server.NextStep);
}
inline bool HasStepError(const TServidorGprs& server)
{
    return static_cast<bool>(server.StepError);
}
inline bool HasPendingAction(const TServidorGprs& server)
{
    return static_cast<bool>(server.PendingAction);
}
inline bool Requested(const TServidorGprs& server)
{
    return server.ConnectionRequested;
}
// The running operation's serial, as its packages are tagged; 0 for none.
inline std::uint64_t RunningSerial(const TServidorGprs& server)
{
    return server.CurrentOperation != 0 || server.NextStep || server.StepError || server.PendingAction
               ? server.Operation.Serial
               : 0;
}

// The send-function dialog's module steps, as the dialog takes them: the
// module enters configuration mode as it shows, each value is one step, and
// it leaves configuration mode as it closes.
class TFunctionDialog {
public:
    std::function<void()> OnEntered, OnEntryFailed, OnSent, OnFailed;

    TFunctionDialog(TGprsServerManager& manager, TServidorGprs& server) : m_manager(manager), m_server(&server)
    {
        if (m_manager.IsBusy(m_server, true)) {
            m_server = nullptr;
            return;
        }
        auto alive = m_alive;
        m_server->NextStep = [this, alive](TServidorGprs*) {
            if (!*alive)
                return;
            m_server->NextStep = nullptr;
            m_server->StepError = nullptr;
            m_server->CurrentOperation = 0;
            m_entered = true;
            if (OnEntered)
                OnEntered();
        };
        m_server->StepError = [this, alive](TServidorGprs*) {
            if (!*alive)
                return;
            m_server->NextStep = nullptr;
            m_server->StepError = nullptr;
            if (OnEntryFailed)
                OnEntryFailed();
        };
        m_manager.EnterConfigMode(m_server);
    }
    ~TFunctionDialog() { *m_alive = false; }

    // The operation the dialog holds; none before it entered, or when busy.
    bool Holds() const { return m_server && m_entered; }
    bool Entered() const { return m_entered; }
    void Send(const TGprsFunctionParams& params, bool group)
    {
        if (!m_server || !m_entered)
            return;
        auto alive = m_alive;
        m_server->NextStep = [this, alive](TServidorGprs*) {
            if (!*alive)
                return;
            m_server->NextStep = nullptr;
            m_server->StepError = nullptr;
            m_server->CurrentOperation = 0;
            if (OnSent)
                OnSent();
        };
        m_server->StepError = [this, alive](TServidorGprs*) {
            if (!*alive)
                return;
            m_server->NextStep = nullptr;
            m_server->StepError = nullptr;
            m_server->CurrentOperation = 0;
            if (OnFailed)
                OnFailed();
        };
        if (group)
            m_manager.SendGroupFunction(m_server, params);
        else
            m_manager.SendFunction(m_server, params);
    }
    void Close()
    {
        if (!m_server)
            return;
        m_server->NextStep = nullptr;
        m_server->StepError = nullptr;
        m_manager.ExitConfigMode(m_server);
        m_server = nullptr;
    }

private:
    TGprsServerManager& m_manager;
    TServidorGprs* m_server;
    bool m_entered = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace gprs_sim
