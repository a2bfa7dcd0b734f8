#include "platform/DescriptorLimit.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cerrno>

#include <limits>

bool RaiseDescriptorLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    limit.rlim_cur = limit.rlim_max;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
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
    while (const dirent* entry = readdir(list))
        count += entry->d_name[0] != '.';
    closedir(list);
    // Less the list's own.
    return count - 1;
}
