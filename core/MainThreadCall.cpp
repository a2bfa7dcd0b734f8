#include "core/MainThreadCall.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// The calls posted to the main thread, handed over on the standard library's
// lock in both directions rather than through a blocking queued connection:
// Qt orders those on its own futex-based locks, which thread checkers cannot
// see, so that every access around the call would be reported as a race.
// The posted event carries nothing; it runs the oldest call once its poster
// has finished posting.
struct PostedCall {
    const std::function<void()>* call = nullptr;
    bool posted = false; // the poster's event is queued
    bool done = false;
    std::exception_ptr error;
};

std::mutex g_lock;
std::condition_variable g_changed;
std::deque<std::shared_ptr<PostedCall>> g_calls; // in the order they were posted

void RunOldestCall()
{
    std::shared_ptr<PostedCall> next;
    {
        std::unique_lock<std::mutex> lock(g_lock);
        g_changed.wait(lock, [] { return !g_calls.empty() && g_calls.front()->posted; });
        next = std::move(g_calls.front());
        g_calls.pop_front();
    }
    std::exception_ptr error;
    try {
        (*next->call)();
    } catch (...) {
        error = std::current_exception();
    }
    const std::lock_guard<std::mutex> guard(g_lock);
    next->error = std::move(error);
    next->done = true;
    g_changed.notify_all();
}

} // namespace

void RunOnMainThread(const std::function<void()>& call)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (QThread::currentThread() == application->thread()) {
        call();
        return;
    }
    const auto posted = std::make_shared<PostedCall>();
    posted->call = &call;
    {
        const std::lock_guard<std::mutex> guard(g_lock);
        g_calls.push_back(posted);
    }
    QMetaObject::invokeMethod(application, [] { RunOldestCall(); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(g_lock);
    posted->posted = true;
    g_changed.notify_all();
    g_changed.wait(lock, [&] { return posted->done; });
    if (posted->error)
        std::rethrow_exception(posted->error);
}
