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
struct PostedCall {
    const std::function<void()>* call = nullptr;
    bool posted = false; // the poster's event is queued
    bool done = false;
    std::exception_ptr error;
};

std::mutex g_lock;
std::condition_variable g_changed;

void Finish(PostedCall& posted, std::exception_ptr error)
{
    const std::lock_guard<std::mutex> guard(g_lock);
    if (posted.done)
        return;
    posted.error = std::move(error);
    posted.done = true;
    g_changed.notify_all();
}

// Owned by the posted event. An event that is dropped unrun (its application
// going away) still lets its poster go on, as a blocking queued call does.
class CallRunner {
public:
    explicit CallRunner(std::shared_ptr<PostedCall> posted) : m_posted(std::move(posted)) {}
    CallRunner(const CallRunner&) = delete;
    CallRunner& operator=(const CallRunner&) = delete;
    ~CallRunner() { Finish(*m_posted, {}); }

    void Run()
    {
        {
            std::unique_lock<std::mutex> lock(g_lock);
            g_changed.wait(lock, [this] { return m_posted->posted; });
        }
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
    const auto posted = std::make_shared<PostedCall>();
    posted->call = &call;
    auto runner = std::make_shared<CallRunner>(posted);
    QMetaObject::invokeMethod(application, [runner = std::move(runner)] { runner->Run(); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(g_lock);
    posted->posted = true;
    g_changed.notify_all();
    g_changed.wait(lock, [&] { return posted->done; });
    if (posted->error)
        std::rethrow_exception(posted->error);
}
