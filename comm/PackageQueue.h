#pragma once

#include "comm/Packages.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

// Parsed replies of one local server on their way from its polling thread to
// the main window. A package pushed belongs to the queue; a package popped
// belongs to whoever popped it. Push, Pop and Clear run under the queue's
// re-entrant lock; Count is read without it.
class TPackageQueue {
public:
    TPackageQueue() = default;
    ~TPackageQueue();
    TPackageQueue(const TPackageQueue&) = delete;
    TPackageQueue& operator=(const TPackageQueue&) = delete;

    void Push(std::unique_ptr<Packages> package);
    // The oldest package, or nullptr when the queue is empty.
    std::unique_ptr<Packages> Pop();
    // Frees every queued package.
    void Clear();

    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }

    int Count() const { return m_count.load(std::memory_order_acquire); }

private:
    std::recursive_mutex m_lock;
    std::deque<std::unique_ptr<Packages>> m_packages; // guarded by m_lock
    std::atomic<int> m_count{0};
};

// The bound the polling thread applies before pushing; the queue itself does
// not enforce it.
inline constexpr int MaxQueuedPackages = 25;
