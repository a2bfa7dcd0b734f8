#include "core/MainThreadCall.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace {

Q_LOGGING_CATEGORY(lcMainThreadCall, "tavrol.mainthread")

// Calls handed to the main thread from other threads wait in a list of ours,
// under our lock, and wake the main thread through an eventfd that a socket
// notifier of its event loop watches. Qt's queue of posted events is not
// used for them: the main thread posts into that queue all the time (deferred
// deletes, zero-time timers, repaints), and Qt guards it with locks that
// thread checkers cannot see, so every worker's post that met one of the
// main thread's there would be reported as a race. Our lock alone orders a
// call with what its poster did before it, in both directions.
struct QueuedCall {
    // Nil for a synchronised call, which is never dropped unrun while the
    // main thread's loop lives.
    const QObject* Receiver = nullptr;
    std::function<void()> Call;
};

class CallBox;

std::mutex g_lock;
std::condition_variable g_changed;
// All guarded by g_lock.
std::deque<QueuedCall> g_calls;
std::unordered_set<const QObject*> g_receivers;
CallBox* g_box = nullptr;

// The main thread's end of the list: made with the application object, as
// its child, and freed with it.
class CallBox : public QObject {
public:
    explicit CallBox(QCoreApplication* application)
        : QObject(application), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (m_wake < 0) {
            qCCritical(lcMainThreadCall) << "No eventfd for calls to the main thread:" << strerror(errno);
            return;
        }
        m_notifier = new QSocketNotifier(m_wake, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
        const std::lock_guard guard(g_lock);
        g_box = this;
    }

    ~CallBox() override
    {
        std::deque<QueuedCall> dropped;
        {
            const std::lock_guard guard(g_lock);
            if (g_box == this)
                g_box = nullptr;
            dropped.swap(g_calls);
            g_receivers.clear();
        }
        // Freed outside the lock: a synchronised call dropped unrun lets its
        // caller go on, which takes the lock.
        dropped.clear();
        if (m_wake >= 0)
            ::close(m_wake);
    }

    // Under g_lock.
    void WakeLocked() const
    {
        if (m_wake >= 0)
            (void)eventfd_write(m_wake, 1);
    }

private:
    // Runs the calls waiting as it starts, one at a time and in order; one
    // that opens a nested loop (a box) leaves the next ones to that loop.
    void Drain()
    {
        eventfd_t count = 0;
        (void)eventfd_read(m_wake, &count);
        std::size_t waiting = 0;
        {
            const std::lock_guard guard(g_lock);
            waiting = g_calls.size();
        }
        for (; waiting > 0; --waiting) {
            QueuedCall next;
            bool live = false;
            {
                const std::lock_guard guard(g_lock);
                if (g_calls.empty())
                    return;
                next = std::move(g_calls.front());
                g_calls.pop_front();
                live = !next.Receiver || g_receivers.contains(next.Receiver);
                if (!g_calls.empty())
                    WakeLocked();
            }
            // A dropped call is freed here too, outside the lock.
            if (live)
                next.Call();
        }
    }

    int m_wake;
    QSocketNotifier* m_notifier = nullptr;
};

void MakeCallBox()
{
    new CallBox(QCoreApplication::instance());
}

Q_COREAPP_STARTUP_FUNCTION(MakeCallBox)

// What a synchronised call's caller waits for.
struct PostedCall {
    const std::function<void()>* call = nullptr;
    bool done = false;
    std::exception_ptr error;
};

void Finish(PostedCall& posted, std::exception_ptr error)
{
    const std::lock_guard<std::mutex> guard(g_lock);
    if (posted.done)
        return;
    posted.error = std::move(error);
    posted.done = true;
    g_changed.notify_all();
}

// Held by the queued call. A call dropped unrun (its application going away)
// still lets its caller go on.
class CallRunner {
public:
    explicit CallRunner(std::shared_ptr<PostedCall> posted) : m_posted(std::move(posted)) {}
    CallRunner(const CallRunner&) = delete;
    CallRunner& operator=(const CallRunner&) = delete;
    ~CallRunner() { Finish(*m_posted, {}); }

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
    const auto posted = std::make_shared<PostedCall>();
    posted->call = &call;
    auto runner = std::make_shared<CallRunner>(posted);
    std::unique_lock<std::mutex> lock(g_lock);
    if (!g_box)
        return;
    g_calls.push_back({nullptr, [runner = std::move(runner)] { runner->Run(); }});
    g_box->WakeLocked();
    g_changed.wait(lock, [&] { return posted->done; });
    // Taken out under the lock: the main thread may drop the shared record
    // last, and must then find no exception in it that this thread still uses.
    const std::exception_ptr error = std::move(posted->error);
    posted->error = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void ReceiveQueuedCalls(QObject* receiver)
{
    const std::lock_guard guard(g_lock);
    if (!g_box || !g_receivers.insert(receiver).second)
        return;
    // On the main thread, as the receiver goes: no call of it runs after.
    QObject::connect(receiver, &QObject::destroyed, g_box, [receiver] {
        std::deque<QueuedCall> dropped;
        {
            const std::lock_guard taken(g_lock);
            g_receivers.erase(receiver);
            std::deque<QueuedCall> kept;
            for (QueuedCall& each : g_calls)
                (each.Receiver == receiver ? dropped : kept).push_back(std::move(each));
            g_calls.swap(kept);
        }
        // Freed outside the lock, as the calls' captures please.
    });
}

void PostQueuedCall(QObject* receiver, std::function<void()> call)
{
    const std::lock_guard guard(g_lock);
    if (!g_box)
        return;
    if (!g_receivers.contains(receiver)) {
        qCWarning(lcMainThreadCall) << "A call posted to an object that takes no queued calls was dropped";
        return;
    }
    g_calls.push_back({receiver, std::move(call)});
    g_box->WakeLocked();
}
