#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace bench {

// A crowd of simulated QVGPRS modules on one thread (epoll), for the module
// server's benchmark: every module connects at once, authenticates with its
// own IMEI (the prefix followed by its number, four digits), then sends a
// KeepAlive every period for the duration, the crowd's keep-alives spread
// evenly over the period, once the server's requests at the modules' first
// links have been answered. Each reply is timed against the earliest moment
// the server's spacing rule allows it: the package it answers arrived no
// earlier than it was sent, so that moment is no earlier than the send plus
// the spacing (the first spacing for the Auth reply).
//
// Each module answers what the module server sends it as tools/gprs-sim's
// module does with an empty scenario (no instruments, no alarm records, the
// rule set "ff"): entries and leaves of configuration mode, the clock, a
// function value, the keep-alive period and rule sets are acknowledged
// (Ack_OK_QVCel), the instrument list and a search are answered empty, a
// setup with a frame of 35 bytes, a read of the rules with the set, a read
// of the alarm records with the end mark (then, after the server's OK, the
// acknowledgement of the read). A module does not call back once its link
// has ended.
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
    // Called on the crowd's thread once every module has been answered (or
    // the time-out passed), before the first keep-alive, and when the last
    // keep-alive's reply came in (or could no longer be waited for), every
    // link still as it was.
    std::function<void(int authenticated, double milliseconds)> OnAuthenticated;
    std::function<void()> OnKeepAlivesDone;
};

// What the crowd saw.
struct TModuleCrowdResult {
    bool Started = false; // its sockets could be made
    int Modules = 0;
    int Connected = 0;
    int Authenticated = 0;
    double AuthenticationMs = 0;
    // From the first connection until the server had sent nothing for two
    // spacings (its first-link requests answered), when the keep-alives begin.
    double SettledMs = 0;
    // Keep-alives: those the run owes (every module's, whether it could
    // send them or not), sent, and their replies.
    long KeepAlivesDue = 0;
    long KeepAlivesSent = 0;
    long Replies = 0;
    // The server's requests the modules answered, and packages they could
    // not place (neither a reply they waited for nor a request).
    long Requests = 0;
    long ExitCfgModes = 0;
    long Unexpected = 0;
    // Links of authenticated modules that the server closed or that failed
    // before the crowd ended them, and modules whose link stayed up, authenticated,
    // from the first keep-alive to the end of the run.
    int Dropped = 0;
    int Closed = 0; // every link that ended before the crowd's own end, refused ones included
    int LinkedWholeRun = 0;
    double ReplyBeyondWorstMs = 0;
    double ReplyBeyondMeanMs = 0;
    double ReplyBeyondEarliestMs = 0;
    double AuthBeyondWorstMs = 0;

    long Missing() const { return KeepAlivesSent - Replies; }
    // Every module authenticated and kept its link for the whole run, and
    // sent every keep-alive due, each answered.
    bool EveryLinkKept() const
    {
        return Started && Authenticated == Modules && LinkedWholeRun == Modules && Dropped == 0 &&
               KeepAlivesSent == KeepAlivesDue && Missing() == 0;
    }
};

// Runs the crowd on the calling thread and returns its figures.
TModuleCrowdResult RunModuleCrowdFor(const TModuleCrowdOptions& options);

// Runs the crowd and prints its figures as "KEY value" lines on standard
// output: "AUTHENTICATED <n> <ms>" once every module has been answered (or
// the time-out passed), "KEEPALIVES_DONE" when the last reply came in (or
// could no longer be waited for), every link still as it was until a line
// (or the end) comes on standard input, then the totals and "DONE". Returns
// the process's exit code.
int RunModuleCrowd(const TModuleCrowdOptions& options);

} // namespace bench
