/*
 * Passes ownership of packages through a deque in arrival order and republishes its size after
 * each push or pop.
 */
#include "comm/PackageQueue.h"

TPackageQueue::~TPackageQueue()
{
    Clear();
}

void TPackageQueue::Push(std::unique_ptr<Packages> package)
{
    std::lock_guard guard(m_lock);
    m_packages.push_back(std::move(package));
    m_count.store(static_cast<int>(m_packages.size()), std::memory_order_release);
}

std::unique_ptr<Packages> TPackageQueue::Pop()
{
    std::lock_guard guard(m_lock);
    if (m_packages.empty())
        return nullptr;
    std::unique_ptr<Packages> package = std::move(m_packages.front());
    m_packages.pop_front();
    m_count.store(static_cast<int>(m_packages.size()), std::memory_order_release);
    return package;
}

void TPackageQueue::Clear()
{
    // Pop locks again on this thread, which only a recursive mutex allows; its nullptr on an empty
    // queue ends the loop.
    std::lock_guard guard(m_lock);
    while (std::unique_ptr<Packages> package = Pop()) {
    }
}
