#include "comm/PackageQueuedEvent.h"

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
    std::lock_guard guard(receiverLock);
    receiver = object;
}

void PostPackageQueued(std::int32_t serverId)
{
    std::lock_guard guard(receiverLock);
    if (receiver)
        QCoreApplication::postEvent(receiver, new TPackageQueuedEvent(serverId));
}
