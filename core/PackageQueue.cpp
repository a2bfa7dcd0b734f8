/*
 * Keeps the deque and its atomic count in step: each change stores the new size before m_lock is
 * released, so Count can be read without the lock.
 */
#include "core/PackageQueue.h"

#include "platform/Exception.h"

TPackageQueue::~TPackageQueue()
{
    Clear();
}

void TPackageQueue::Push(PackagePtr package)
{
    std::lock_guard guard(m_lock);
    m_packages.push_back(std::move(package));
    m_count.store(static_cast<std::int32_t>(m_packages.size()), std::memory_order_release);
}

PackagePtr TPackageQueue::Pop()
{
    std::lock_guard guard(m_lock);
    if (m_packages.empty())
        ListIndexError(0);
    PackagePtr package = std::move(m_packages.front());
    m_packages.pop_front();
    m_count.store(static_cast<std::int32_t>(m_packages.size()), std::memory_order_release);
    return package;
}

void TPackageQueue::Clear()
{
    // Declared outside the locked block, so the packages are freed after the guard has released
    // the lock.
    std::deque<PackagePtr> freed;
    {
        std::lock_guard guard(m_lock);
        freed.swap(m_packages);
        m_count.store(0, std::memory_order_release);
    }
}
