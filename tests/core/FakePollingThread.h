#pragma once

// Stand-ins for a local server's polling thread: a scripted one whose reports
// the test makes on the main thread (directly, or queued as a real thread's
// would be while the main thread is busy), and a real QThread that reads its
// server's shared part until stopped.

#include "core/PollingThread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace test {

// Packages stand-ins: the queue frees them through their deleter.
inline std::atomic<int> FakePackagesFreed {0};
inline PackagePtr MakeFakePackage(int value = 7)
{
    return PackagePtr(reinterpret_cast<Packages*>(new int(value)), [](Packages* package) {
        delete reinterpret_cast<int*>(package);
        ++FakePackagesFreed;
    });
}
inline int FakePackageValue(const PackagePtr& package)
{
    return *reinterpret_cast<const int*>(package.get());
}

class ScriptedThread : public TPollingThread {
public:
    explicit ScriptedThread(std::shared_ptr<PolledServer> server) : server(std::move(server)) {}

    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    void Wake() override { ++wakes; }
    void Silence() override {}
    ClManipulaDados* ManipulaDados() override { return nullptr; }

    void Connected() { ReportConnected(); }
    void LinkLost() { ReportLinkLost(); }
    void LinkError(const std::string& text) { ReportLinkError(std::runtime_error(text)); }
    void Terminated() { ReportTerminated(); }
    // Queues a report to run on the main thread's next event processing, as a
    // real thread's synchronised call waits while the main thread is busy.
    void Queue(void (ScriptedThread::*report)())
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this, report] { (this->*report)(); },
                                  Qt::QueuedConnection);
    }

    std::shared_ptr<PolledServer> server;
    int starts = 0;
    int stops = 0;
    int wakes = 0;
};

// Installs a factory of scripted threads for the fixture's lifetime; the
// threads are kept (as a stopped real thread stays alive until it ends).
class ScriptedThreads {
public:
    ScriptedThreads()
    {
        SetPollingThreadFactory([this](std::shared_ptr<PolledServer> server) {
            threads.push_back(std::make_unique<ScriptedThread>(std::move(server)));
            return threads.back().get();
        });
    }
    ~ScriptedThreads() { SetPollingThreadFactory({}); }
    ScriptedThread& Last() { return *threads.back(); }

    std::vector<std::unique_ptr<ScriptedThread>> threads;
};

// A real thread that, until it notices the stop some time after it was asked,
// reads its server's fields and fills its queue, then reports its end and
// frees itself.
class ReadingThread : public QThread, public TPollingThread {
public:
    ReadingThread(std::shared_ptr<PolledServer> server, std::chrono::milliseconds noticeDelay, std::atomic<int>* freed)
        : m_server(std::move(server)), m_noticeDelay(noticeDelay), m_freed(freed)
    {
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    }
    ~ReadingThread() override { ++*m_freed; }

    void Start() override { start(); }
    void Stop() override { m_stopAsked = true; }
    void Wake() override {}
    void Silence() override {}
    ClManipulaDados* ManipulaDados() override { return nullptr; }

    std::atomic<int> polls {0};

protected:
    void run() override
    {
        ReportConnected();
        std::chrono::steady_clock::time_point noticeAt {};
        while (true) {
            if (m_stopAsked && noticeAt == std::chrono::steady_clock::time_point {})
                noticeAt = std::chrono::steady_clock::now() + m_noticeDelay;
            if (noticeAt != std::chrono::steady_clock::time_point {} && std::chrono::steady_clock::now() >= noticeAt)
                break;
            const std::string seen = m_server->Name() + m_server->Host() + m_server->User();
            (void)seen;
            (void)m_server->Id();
            (void)m_server->PollPeriod();
            m_server->SetProfile(2);
            if (m_server->Queue().Count() < MaxQueuedPackages)
                m_server->Queue().Push(MakeFakePackage());
            ++polls;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ReportTerminated();
    }

private:
    std::shared_ptr<PolledServer> m_server;
    std::chrono::milliseconds m_noticeDelay;
    std::atomic<int>* m_freed;
    std::atomic<bool> m_stopAsked {false};
};

} // namespace test
