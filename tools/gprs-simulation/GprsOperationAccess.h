#pragma once

// How the simulation reads a server's operation and plays the send-function
// dialog's part, in one place.
#include "comm/GprsOperation.h"
#include "comm/GprsPayloads.h"
#include "comm/GprsServerManager.h"
#include "core/ServidorGPRS.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace gprs_sim {

inline std::int32_t Code(const TServidorGprs& server)
{
    return server.CurrentOperation();
}
inline bool HasNextStep(const TServidorGprs& server)
{
    return server.NextStep();
}
inline bool HasStepError(const TServidorGprs& server)
{
    return server.StepError();
}
inline bool HasPendingAction(const TServidorGprs& server)
{
    return server.PendingAction();
}
inline bool Requested(const TServidorGprs& server)
{
    return server.ConnectionRequested();
}
// The running operation's serial, as its packages are tagged; 0 for none.
inline std::uint64_t RunningSerial(const TServidorGprs& server)
{
    return server.Operation() ? server.Operation()->Serial() : 0;
}

// The send-function dialog's module steps, as the dialog takes them: one
// operation that holds configuration mode from the dialog's showing until it
// closes, each value one step of it.
class TFunctionDialog {
public:
    std::function<void()> OnEntered, OnEntryFailed, OnSent, OnFailed;

    TFunctionDialog(TGprsServerManager& manager, TServidorGprs& server) : m_manager(manager)
    {
        auto alive = m_alive;
        m_operation = m_manager.EnterConfigMode(
            &server,
            {[this, alive](TServidorGprs*) {
                 if (!*alive)
                     return;
                 m_entered = true;
                 if (OnEntered)
                     OnEntered();
             },
             [this, alive](TServidorGprs*) {
                 if (*alive && OnEntryFailed)
                     OnEntryFailed();
             }},
            [this, alive](TGprsOperationEnd) {
                if (*alive)
                    m_operation = {};
            },
            true);
    }
    ~TFunctionDialog() { *m_alive = false; }

    // The dialog's operation runs and has entered configuration mode.
    bool Holds() const { return m_entered && m_manager.Runs(m_operation); }
    bool Entered() const { return Holds(); }
    bool Runs() const { return m_manager.Runs(m_operation); }
    // False when the value did not go (refused as busy, the operation gone).
    bool Send(const TGprsFunctionParams& params, bool group)
    {
        auto alive = m_alive;
        const TGprsCallerSteps steps {[this, alive](TServidorGprs*) {
                                          if (*alive && OnSent)
                                              OnSent();
                                      },
                                      [this, alive](TServidorGprs*) {
                                          if (*alive && OnFailed)
                                              OnFailed();
                                      }};
        return group ? m_manager.SendGroupFunction(m_operation, params, steps)
                     : m_manager.SendFunction(m_operation, params, steps);
    }
    void Close() { m_manager.EndOperation(m_operation, TGprsOperationEnd::Released); }

private:
    TGprsServerManager& m_manager;
    TGprsOperationId m_operation;
    bool m_entered = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace gprs_sim
