/*
 * Provides the link's shared waits and a millisecond clock that, being steady, is unaffected by
 * changes to the system time.
 */
#include "comm/LinkTimings.h"

namespace {

const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

} // namespace

TLinkTimings& LinkTimings()
{
    static TLinkTimings timings;
    return timings;
}

std::int64_t ProcessClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart)
        .count();
}
