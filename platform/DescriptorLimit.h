#pragma once

#include <cstdint>

// The process's limit of open descriptors (files, sockets, the wake-up
// descriptor of every thread's event dispatcher). The usual soft limit of
// 1024 is far below what the GPRS modules' connections may take, each a
// socket and a thread.

// Raises the soft limit to the hard one. The program does it once at
// start-up, before anything is open; false when the limit could not be
// read or set (the soft limit then stays as it was). The soft limit it
// raised from is kept for the programs the process starts.
bool RaiseDescriptorLimit();

// The soft limit RaiseDescriptorLimit found when it last raised it, that is
// the one the program was started with: programs the program starts get it
// back (ProgramLauncher), since many use select() or close every descriptor
// up to the limit and break or slow down far above 1024. -1 while it never
// raised one.
std::int64_t StartingDescriptorLimit();

// The soft limit now: descriptors 0 to the limit - 1 may be open.
std::int64_t DescriptorLimit();

// How many descriptors the process has open now (the system's list of
// them, /proc/self/fd); the limit when not even the list can be opened for
// want of descriptors, -1 when there is no such list.
std::int64_t OpenDescriptors();
