/*
 * Reads and raises the soft descriptor limit through getrlimit and setrlimit, remembers the value
 * it was raised from, and counts open descriptors from /proc/self/fd.
 */
#include "platform/DescriptorLimit.h"

#include <dirent.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <limits>

namespace {

std::atomic<std::int64_t> g_startingLimit {-1};

} // namespace

bool RaiseDescriptorLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    // Below the hard limit, so never the infinite one.
    const auto found = static_cast<std::int64_t>(limit.rlim_cur);
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    // Stored only after setrlimit succeeded. A later call that finds both limits equal returns
    // early and leaves this value alone.
    g_startingLimit = found;
    return true;
}

std::int64_t StartingDescriptorLimit()
{
    return g_startingLimit;
}

std::int64_t DescriptorLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > static_cast<rlim_t>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(limit.rlim_cur);
}

std::int64_t OpenDescriptors()
{
    DIR* list = opendir("/proc/self/fd");
    if (!list)
        return errno == EMFILE || errno == ENFILE ? DescriptorLimit() : -1;
    std::int64_t count = 0;
    // Skips "." and "..". With descriptors 0 to 2 open, the list's own makes 4 entries, and 3 is
    // returned.
    while (const dirent* entry = readdir(list))
        count += entry->d_name[0] != '.';
    closedir(list);
    // Less the list's own.
    return count - 1;
}
