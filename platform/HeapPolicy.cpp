#include "platform/HeapPolicy.h"

#include <malloc.h>

void FixAllocatorThresholds()
{
    // Setting either one stops the allocator from moving both.
    (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(LargeBlockBytes));
    (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(LargeBlockBytes));
}
