#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

// The server link's transaction package (comm). The queue carries and frees
// packages without knowing the class: each one travels with its deleter.
class Packages;
using PackagesDeleter = void (*)(Packages*);
using PackagePtr = std::unique_ptr<Packages, PackagesDeleter>;

// The replies of one local server's polling thread waiting for the main window,
// oldest first. Owned by the server's shared part, so it outlives a freed server
// until the thread has ended. A pushed package belongs to the queue; a popped one
// to whoever popped it. Push, Pop and Clear run under the queue's re-entrant
// lock; Count is read without it. MaxQueuedPackages is the polling thread's
// bound, not the queue's.
class TPackageQueue {
public:
    TPackageQueue() = default;
    // Frees every package still queued.
    ~TPackageQueue();
    TPackageQueue(const TPackageQueue&) = delete;
    TPackageQueue& operator=(const TPackageQueue&) = delete;

    void Push(PackagePtr package);
    // A package in a plain unique_ptr, pushed where its class is complete
    // (the server link): it travels with a deleter made there.
    template <class P> void Push(std::unique_ptr<P> package)
    {
        Push(PackagePtr(package.release(), [](Packages* p) { delete static_cast<P*>(p); }));
    }
    // The oldest package; an empty queue raises Exception "List index out of bounds (0)".
    PackagePtr Pop();
    // Pops and frees every queued package.
    void Clear();
    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }
    std::int32_t Count() const { return m_count.load(std::memory_order_acquire); }

private:
    std::recursive_mutex m_lock;
    std::deque<PackagePtr> m_packages; // guarded by m_lock
    std::atomic<std::int32_t> m_count {0};
};

inline constexpr std::int32_t MaxQueuedPackages = 25;
