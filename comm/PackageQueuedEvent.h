#pragma once

#include <QEvent>

#include <chrono>
#include <cstdint>

class QObject;

// Window message 3759: a polling thread queued a reply in its server's queue.
// The event carries the server's database id (0 asks the receiver to drain
// every local server); the replies themselves wait in the queue.
inline constexpr QEvent::Type WM_PACKAGE_QUEUED = static_cast<QEvent::Type>(3759);

class TPackageQueuedEvent : public QEvent {
public:
    explicit TPackageQueuedEvent(
        std::int32_t serverId, std::chrono::steady_clock::time_point posted = std::chrono::steady_clock::now())
        : QEvent(WM_PACKAGE_QUEUED), ServerId(serverId), Posted(posted)
    {
    }
    const std::int32_t ServerId;
    // When the reply was queued: how long it waited shows in measurements.
    const std::chrono::steady_clock::time_point Posted;
};

// The object that receives message 3759: the main window, set when it is made
// and cleared (nullptr) before it is destroyed. Main thread.
void SetPackageQueuedReceiver(QObject* receiver);
// Any thread: posts the message to the receiver, when there is one.
void PostPackageQueued(std::int32_t serverId);
