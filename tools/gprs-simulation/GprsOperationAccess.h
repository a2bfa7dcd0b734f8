#pragma once

// How the simulation reads a server's operation, in one place.
#include "comm/GprsOperation.h"
#include "comm/GprsServerManager.h"
#include "core/ServidorGPRS.h"

#include <cstdint>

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

} // namespace gprs_sim
