#pragma once

#include <chrono>

// The long waits of the GPRS module server, process-wide. Tests shorten them
// before they start listening; nothing else writes them.
struct TGprsTimings {
    // A connection thread's wait for data, in steps between which it checks
    // whether it must stop.
    std::chrono::milliseconds WaitStep{1000};
    // A connection without data and without sends for this long is dropped.
    std::chrono::milliseconds SilenceDrop{120000};
    // The wait for the rest of a package that has begun.
    std::chrono::milliseconds PackageTimeout{30000};
    // The spacing of packages on the wire, measured from the last package
    // read or sent: before the module's first package has been handled, and
    // afterwards.
    std::chrono::milliseconds FirstSpacing{250};
    std::chrono::milliseconds Spacing{1000};
    // How long a send may wait for the socket to take the bytes.
    std::chrono::milliseconds SendTimeout{30000};
    // The check of modules asked to connect, and how long they may take.
    std::chrono::milliseconds ConnectCheckPeriod{1000};
    std::chrono::seconds ConnectTimeout{90};
    // The check of lost modules for the no-response alarm.
    std::chrono::milliseconds WatchPeriod{60000};
    // After the listening socket failed to accept (out of descriptors), the
    // wait before it tries again.
    std::chrono::milliseconds AcceptRetry{1000};
    // How long a count of the descriptors the rest of the program holds is
    // used before it is counted again: a count lists every open descriptor
    // (about a millisecond for 2,000), too slow for each connection of a
    // flood.
    std::chrono::milliseconds DescriptorRecount{1000};
};

TGprsTimings& GprsTimings();
