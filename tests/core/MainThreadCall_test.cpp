// Calls handed from worker threads to the main thread (the polling threads'
// synchronised calls and posted replies, the module connections' ends),
// while the main thread goes on posting events of its own, as the window
// does with its deferred deletes and zero-time timers.
#include "core/MainThreadCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

void PumpUntil(const std::function<bool()>& done, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

// The main thread's own posts meet the workers' in Qt's queue of posted
// events, whose locks the thread checker cannot see: the thread build
// checks that the workers never go through that queue.
TEST(MainThreadCallTest, WorkersCallTheMainThreadWhileItPostsItsOwnEvents)
{
    constexpr int kWorkers = 4;
    constexpr int kCallsEach = 200;
    QObject receiver;
    ReceiveQueuedCalls(&receiver);
    int posted = 0;
    int synchronised = 0;
    std::atomic<int> running {kWorkers};
    std::latch start(kWorkers + 1);
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back([&] {
            start.arrive_and_wait();
            for (int call = 0; call < kCallsEach; ++call) {
                PostQueuedCall(&receiver, [&posted] { ++posted; });
                if (call % 10 == 0)
                    RunOnMainThread([&synchronised] { ++synchronised; });
            }
            --running;
        });
    start.arrive_and_wait();
    int own = 0;
    for (int round = 0; running.load() > 0; ++round) {
        QTimer::singleShot(0, &receiver, [&own] { ++own; });
        (new QObject)->deleteLater();
        QCoreApplication::processEvents();
    }
    for (std::thread& worker : workers)
        worker.join();
    PumpUntil([&] { return posted == kWorkers * kCallsEach; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(posted, kWorkers * kCallsEach);
    EXPECT_EQ(synchronised, kWorkers * kCallsEach / 10);
    EXPECT_GT(own, 0);
}

// Calls run in the order posted, and a synchronised call's exception
// reaches its caller.
TEST(MainThreadCallTest, CallsRunInTheirOrderAndAnExceptionReachesTheCaller)
{
    QObject receiver;
    ReceiveQueuedCalls(&receiver);
    std::vector<int> order;
    std::string caught;
    std::atomic<bool> done {false};
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            PostQueuedCall(&receiver, [&order, i] { order.push_back(i); });
        RunOnMainThread([&order] { order.push_back(5); });
        try {
            RunOnMainThread([] { throw std::runtime_error("refused on the main thread"); });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
        done = true;
    });
    PumpUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(order, (std::vector<int> {0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(caught, "refused on the main thread");
}

// A receiver freed before its calls run drops them; a synchronised call
// made while the main thread waits in a nested loop (a box shown by an
// earlier call) runs in that loop.
TEST(MainThreadCallTest, AFreedReceiverDropsItsCallsAndANestedLoopRunsTheOthers)
{
    auto receiver = std::make_unique<QObject>();
    ReceiveQueuedCalls(receiver.get());
    int ran = 0;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i)
            PostQueuedCall(receiver.get(), [&ran] { ++ran; });
    });
    poster.join();
    receiver.reset();
    // Another object, likely at the freed one's address, is no receiver of
    // those calls.
    auto other = std::make_unique<QObject>();
    ReceiveQueuedCalls(other.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);

    bool inner = false;
    bool outerDone = false;
    std::thread worker;
    PostQueuedCall(other.get(), [&] {
        QEventLoop nested;
        worker = std::thread([&] {
            RunOnMainThread([&] {
                inner = true;
                nested.quit();
            });
        });
        QTimer::singleShot(10000, &nested, &QEventLoop::quit);
        nested.exec();
        outerDone = true;
    });
    PumpUntil([&] { return outerDone; });
    worker.join();
    EXPECT_TRUE(inner);
}
