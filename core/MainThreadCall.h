#pragma once

#include <functional>

class QObject;

// Calls handed to the main thread from other threads. They wait in a list of
// ours and are run by the main thread's event loop (nested loops included),
// in the order posted, both kinds together. They never go through Qt's queue
// of posted events, which the main thread shares with Qt's own posts under
// locks that thread checkers cannot see.

// The synchronised call of a worker thread: runs the call on the main thread
// and waits for it (directly when called on the main thread; not at all once
// the application object is gone). An exception the call raises is carried
// back and rethrown in the caller. The caller must hold no lock that the main
// thread may wait for.
void RunOnMainThread(const std::function<void()>& call);

// Makes receiver, an object of the main thread, one that PostQueuedCall
// posts to; its calls not yet run are dropped as it is destroyed. Main
// thread, before any other thread posts to it; again for the same object
// does nothing.
void ReceiveQueuedCalls(QObject* receiver);

// Runs call later on the main thread, from its event loop, unless receiver
// is destroyed first. A call to an object that ReceiveQueuedCalls has not
// made a receiver is dropped (and logged). Any thread.
void PostQueuedCall(QObject* receiver, std::function<void()> call);
