#include "core/MainThreadCall.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// The caller's wait for its call. It is kept on the standard library's lock
// rather than a blocking queued connection, whose hand-back happens on a
// semaphore inside Qt that thread checkers cannot see: every access of the
// call after its run would be reported as a race.
struct Handshake {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
};

// Ends the wait when the posted call has run (on the main thread, so that
// what the call wrote is seen by the caller), or when it is destroyed unrun
// because the event queue drops it, as a blocking connection would release
// its caller.
class Completion {
public:
    explicit Completion(std::shared_ptr<Handshake> handshake) : m_handshake(std::move(handshake)) {}
    ~Completion() { Finish(nullptr); }
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    void Finish(std::exception_ptr error)
    {
        const std::lock_guard<std::mutex> guard(m_handshake->lock);
        if (m_handshake->done)
            return;
        m_handshake->error = std::move(error);
        m_handshake->done = true;
        m_handshake->finished.notify_all();
    }

private:
    std::shared_ptr<Handshake> m_handshake;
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
    const auto handshake = std::make_shared<Handshake>();
    {
        // Should the posted call be dropped unrun, the last holder of the
        // completion (the dropped call or this block) ends the wait.
        const auto completion = std::make_shared<Completion>(handshake);
        QMetaObject::invokeMethod(
            application,
            [completion, &call] {
                std::exception_ptr error;
                try {
                    call();
                } catch (...) {
                    error = std::current_exception();
                }
                completion->Finish(std::move(error));
            },
            Qt::QueuedConnection);
    }
    std::unique_lock<std::mutex> lock(handshake->lock);
    handshake->finished.wait(lock, [&] { return handshake->done; });
    if (handshake->error)
        std::rethrow_exception(handshake->error);
}
