#pragma once

#include <functional>

// The synchronised call of a worker thread: runs the call on the main thread
// and waits for it (directly when called on the main thread; not at all once
// the application object is gone). An exception the call raises is carried
// back and rethrown in the caller. The caller must hold no lock that the main
// thread may wait for.
void RunOnMainThread(const std::function<void()>& call);

class QObject;

// Runs call later on receiver's thread, from its event loop (a queued call),
// unless receiver is gone first. Use it for calls posted from one thread to
// another: the thread checker is told of the hand-over that Qt's event queue
// makes, which it cannot see on its own.
void PostQueuedCall(QObject* receiver, std::function<void()> call);
