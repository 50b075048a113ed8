#include "platform/memoryrelief.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvalo::platform {

namespace {

// Long enough for the first frames of a new page to have been drawn (the
// render thread frees its upload buffers then), short enough to come
// before the user does anything else.
constexpr int kSettleMs = 1500;

} // namespace

bool releaseFreeMemory()
{
#if defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

void releaseFreeMemorySoon()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(kSettleMs);
        QObject::connect(timer, &QTimer::timeout, [] { releaseFreeMemory(); });
    }
    timer->start();
}

} // namespace orvalo::platform
