#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace bench {

// A crowd of simulated QVGPRS modules on one thread (epoll), for the module
// server's benchmark: every module connects at once, authenticates with its
// own IMEI (the prefix followed by its number, four digits), then sends a
// KeepAlive every period for the duration, the crowd's keep-alives spread
// evenly over the period. Each reply is timed against the earliest moment
// the server's spacing rule allows it: the package it answers arrived no
// earlier than it was sent, so that moment is no earlier than the send plus
// the spacing (the first spacing for the Auth reply).
struct TModuleCrowdOptions {
    std::uint16_t Port = 0;
    int Count = 500;
    std::string ImeiPrefix = "35693803564";
    std::chrono::milliseconds Period {10000};
    std::chrono::milliseconds Duration {60000};
    std::chrono::milliseconds FirstSpacing {250};
    std::chrono::milliseconds Spacing {1000};
    // How long the connections and authentications may take.
    std::chrono::milliseconds ConnectTimeout {60000};
};

// Runs the crowd and prints its figures as "KEY value" lines on standard
// output: "AUTHENTICATED <n> <ms>" once every module has been answered (or
// the time-out passed), "KEEPALIVES_DONE" when the last reply came in (or
// could no longer be waited for), then the totals and "DONE". Returns the
// process's exit code.
int RunModuleCrowd(const TModuleCrowdOptions& options);

} // namespace bench
