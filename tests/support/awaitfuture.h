#pragma once

#include <QCoreApplication>
#include <QFuture>

// Waits for a future while the test's event loop keeps running, so work
// posted to this thread (window operations, a fake server) is served.
template <typename T> T awaitFuture(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.result();
}
