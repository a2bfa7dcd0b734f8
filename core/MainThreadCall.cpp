#include "core/MainThreadCall.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// A call posted to the main thread, handed over on the standard library's
// lock in both directions rather than through a blocking queued connection:
// Qt orders those on its own futex-based locks, which thread checkers cannot
// see, so that every access around the call would be reported as a race.
//
// The poster holds the lock from before it posts until it waits, and the
// main thread takes the lock before it touches anything the poster made (the
// posted functor included), so the lock alone orders the two.
struct PostedCall {
    const std::function<void()>* call = nullptr;
    bool done = false;
    std::exception_ptr error;
};

std::mutex g_lock;
std::condition_variable g_changed;
// Set while this thread holds g_lock around posting: an event Qt drops at
// once, inside the post, is finished without taking the lock again.
thread_local bool t_posting = false;

void FinishLocked(PostedCall& posted, std::exception_ptr error)
{
    if (posted.done)
        return;
    posted.error = std::move(error);
    posted.done = true;
    g_changed.notify_all();
}

void Finish(PostedCall& posted, std::exception_ptr error)
{
    if (t_posting) {
        FinishLocked(posted, std::move(error));
        return;
    }
    const std::lock_guard<std::mutex> guard(g_lock);
    FinishLocked(posted, std::move(error));
}

// Owned by the posted event. An event that is dropped unrun (its application
// going away) still lets its poster go on, as a blocking queued call does.
class CallRunner {
public:
    explicit CallRunner(std::shared_ptr<PostedCall> posted) : m_posted(std::move(posted)) {}
    CallRunner(const CallRunner&) = delete;
    CallRunner& operator=(const CallRunner&) = delete;
    ~CallRunner() { Finish(*m_posted, {}); }

    // Entered with g_lock released again by the caller, once taken.
    void Run()
    {
        std::exception_ptr error;
        try {
            (*m_posted->call)();
        } catch (...) {
            error = std::current_exception();
        }
        Finish(*m_posted, std::move(error));
    }

private:
    std::shared_ptr<PostedCall> m_posted;
};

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
    std::unique_lock<std::mutex> lock(g_lock);
    const auto posted = std::make_shared<PostedCall>();
    posted->call = &call;
    auto runner = std::make_shared<CallRunner>(posted);
    t_posting = true;
    QMetaObject::invokeMethod(
        application,
        [runner = std::move(runner)] {
            // Taken before the capture is read: see above.
            { const std::lock_guard<std::mutex> guard(g_lock); }
            runner->Run();
        },
        Qt::QueuedConnection);
    t_posting = false;
    g_changed.wait(lock, [&] { return posted->done; });
    // Taken out under the lock: the main thread may drop the shared record
    // last, and must then find no exception in it that this thread still uses.
    const std::exception_ptr error = std::move(posted->error);
    posted->error = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void PostQueuedCall(QObject* receiver, std::function<void()> call)
{
    // Posted under the lock and read only once the lock has been taken, for
    // the same reason as above.
    const std::lock_guard<std::mutex> guard(g_lock);
    QMetaObject::invokeMethod(
        receiver,
        [call = std::move(call)] {
            { const std::lock_guard<std::mutex> taken(g_lock); }
            call();
        },
        Qt::QueuedConnection);
}
