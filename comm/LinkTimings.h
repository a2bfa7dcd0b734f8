#pragma once

#include <chrono>
#include <cstdint>

// The long waits of the server link, process-wide. Tests shorten them before
// they start a transport or a polling thread; nothing else writes them.
struct TLinkTimings {
    // The wait for a reply, restarted by every arriving byte.
    std::chrono::milliseconds ReplyTimeout{25000};
    // The pause between connecting and logging in.
    std::chrono::milliseconds LoginPause{2000};
    // A poll that fails this long after the last queued reply (or after the
    // login, when that came later) means the link is lost.
    std::chrono::milliseconds LinkLostAfter{120000};
    // The pause before the remembered login is replayed on a reconnection.
    std::chrono::milliseconds ReplayPause{100};
    // The shortest wait between two polls of a server, whatever period it
    // holds: a period of 0 or below would poll without pause.
    std::chrono::milliseconds ShortestPollWait{1000};
};

TLinkTimings& LinkTimings();

// Milliseconds since the process started (the first use of the link's clock
// counts as its start, which happens at static initialisation).
std::int64_t ProcessClockMs();
