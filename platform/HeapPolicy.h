#pragma once

#include <cstddef>

// How the process's allocator (glibc's malloc) gives memory back.
//
// By itself it raises its threshold for giving a block a mapping of its own
// each time such a block is freed, up to 32 MiB, and the trim threshold of
// its heaps to twice that. A few large replies of the server link (the
// buffers doubled while a reply inflates, up to its 64 MiB bound, or the
// receive buffer of a 16 MiB flood) raise both to the top for the rest of
// the run: every later block below 32 MiB is then carved from the heap of
// the thread that asks for it, and a thread's heap, at most 64 MiB, never
// has 64 MiB free at its end, so it never gives anything back. Each
// polling thread that meets a large reply leaves its heap holding what the
// reply took, and the threads of later connections take other heaps, up to
// eight for each processor: the resident memory grows with every such
// reply and falls back only when the process ends.
//
// With both thresholds fixed, a block of LargeBlockBytes or more has its
// own mapping, returned to the system as it is freed, and a heap gives back
// what it has free at its end beyond that much.
inline constexpr std::size_t LargeBlockBytes = std::size_t{1} << 20;

// Fixes the thresholds. The program does it once at start-up, before any
// thread runs. Under another allocator (the sanitizers') it does nothing.
void FixAllocatorThresholds();
