#pragma once

#include <string>

// The communication monitor as the GPRS module server writes to it (the main
// window's frmTelaMonitor stands behind it). Both calls come from any thread
// (the connection threads dump their packages themselves), so an
// implementation must be safe to call from several threads at once; it lives
// as long as the GPRS module server that is given it.
class ICommMonitor {
public:
    virtual ~ICommMonitor() = default;
    // True while the monitor records; every writer asks before each line
    // (with the monitor's line limit, every call counts).
    virtual bool IsMonitoring() = 0;
    // Adds the time stamp "DD/MM/YY HH:NN:SS:ZZZ: " and appends the line.
    virtual void PostLine(const std::string& text) = 0;
};
