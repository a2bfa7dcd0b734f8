#pragma once

#include "core/ServidorGPRS.h"

#include <chrono>
#include <cstdint>
#include <functional>

class TGprsServerManager;

// Why a GPRS operation ends (TGprsServerManager::EndOperation).
enum class TGprsOperationEnd {
    Finished,   // its last step was answered
    Refused,    // the module answered with an error, or the step could not go
    Cancelled,  // the user cancelled its wait
    Unanswered, // its module, linked, left a step unanswered for the package wait
    LinkEnded,  // the module's link ended
    Dropped,    // the link is dropped: the user disconnected, another module is awaited instead, the server went
    Released,   // its caller let go of it (the send-function dialog closed)
    Closed,     // the data file closes or the module server ends: nothing is told
    // A request of it that commits (a rule set's last page, a function
    // value, a clock setting) went out and its answer will not be had: its
    // link ended or was dropped, or the operator stopped waiting for it.
    // Nobody knows whether the module took it.
    Unconfirmed,
};

// Names one operation. It stays a valid name once the operation has ended,
// and then names none.
struct TGprsOperationId {
    std::uint64_t Serial = 0;
    explicit operator bool() const { return Serial != 0; }
    bool operator==(const TGprsOperationId&) const = default;
};

// A caller's part in a step of its operation (the alarm-rule transfer, the
// send-function dialog): Next runs once the module has answered the step,
// Failed when it refused it or left it unanswered. Each is run at most once.
struct TGprsCallerSteps {
    GprsStep Next;
    GprsStep Failed;
};

// One operation on one module, from its one begin to its one end: its
// steps, the requests it sends, the wait window it holds, the module's call
// it asked for, the caller it serves. The module server makes it, sets and
// runs its steps, and frees it at its end; the server points to it
// meanwhile (TServidorGprs::Operation). Main thread.
class TGprsOperation final : public IGprsOperationView {
public:
    TGprsOperation(TGprsServerManager& manager, TServidorGprs& server, std::uint64_t serial, std::int32_t code)
        : m_manager(manager), m_serial(serial), m_server(&server), m_code(code)
    {
    }
    TGprsOperation(const TGprsOperation&) = delete;
    TGprsOperation& operator=(const TGprsOperation&) = delete;

    std::int32_t Code() const override { return m_code; }
    bool HasNextStep() const override { return static_cast<bool>(m_nextStep); }
    bool HasStepError() const override { return static_cast<bool>(m_stepError); }
    bool HasPendingAction() const override { return static_cast<bool>(m_pendingAction); }
    bool ConnectionRequested() const override { return m_connectionRequested; }
    std::uint64_t Serial() const override { return m_serial; }
    void ServerFreed() override;
    TGprsOperationId Id() const { return {m_serial}; }
    // Nil once it has ended.
    TServidorGprs* Server() const { return m_server; }

private:
    // What it holds is the module server's to set.
    friend class TGprsServerManager;

    TGprsServerManager& m_manager;
    const std::uint64_t m_serial;
    TServidorGprs* m_server;
    std::int32_t m_code;
    // The steps: what runs at the module's answer, at its refusal, and at its
    // next acknowledgement (or once it called back, when woken).
    GprsStep m_nextStep;
    GprsStep m_stepError;
    GprsStep m_pendingAction;
    bool m_connectionRequested = false;
    // It made the server's LinkState 2 (a first exchange) and puts it back.
    bool m_firstExchange = false;
    // A caller's operation: the caller's steps are run once each, and the
    // caller ends it (an answer with no step left does not).
    bool m_caller = false;
    // The caller holds configuration mode through it between its steps: a
    // refused or cancelled step leaves it running.
    bool m_holding = false;
    // The request the operator cancelled while it was on the wire (0: none):
    // its answer is awaited in the open window and then ends the operation,
    // unless it commits, when the answer is taken as it comes. A second
    // Cancel stops the wait.
    std::uint32_t m_cancelledStep = 0;
    // A question of its own is open (a modal box of a step): it waits for the
    // operator, not for its module.
    bool m_asking = false;
    // Counts the requests it sent; an answer moves it only when it answers
    // the last.
    std::uint32_t m_step = 0;
    // When it last sent a request or the module answered one.
    std::chrono::steady_clock::time_point m_lastActivity;
    // Run once at its end, whatever the cause: the caller's.
    std::function<void(TGprsOperationEnd why)> m_ended;
};
