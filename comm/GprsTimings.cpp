/*
 * Builds the shared timings on the first call and returns that same object afterwards.
 */
#include "comm/GprsTimings.h"

TGprsTimings& GprsTimings()
{
    static TGprsTimings timings;
    return timings;
}
