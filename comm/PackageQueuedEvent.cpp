#include "comm/PackageQueuedEvent.h"

#include "core/MainThreadCall.h"

#include <QCoreApplication>
#include <QObject>

#include <mutex>

namespace {

// Posting happens under the lock, so the receiver cannot be cleared and
// destroyed while a polling thread is posting to it.
std::mutex receiverLock;
QObject* receiver = nullptr;

} // namespace

void SetPackageQueuedReceiver(QObject* object)
{
    if (object)
        ReceiveQueuedCalls(object);
    std::lock_guard guard(receiverLock);
    receiver = object;
}

void PostPackageQueued(std::int32_t serverId)
{
    std::lock_guard guard(receiverLock);
    if (!receiver)
        return;
    // A queued call that delivers the message, rather than a posted event,
    // so that the polling threads stay out of Qt's queue of posted events;
    // the call is dropped with its receiver.
    QObject* const target = receiver;
    PostQueuedCall(target, [target, serverId, posted = std::chrono::steady_clock::now()] {
        TPackageQueuedEvent message(serverId, posted);
        QCoreApplication::sendEvent(target, &message);
    });
}
