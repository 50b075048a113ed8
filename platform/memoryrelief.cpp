#include "platform/memoryrelief.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif
#include <cstdint>

namespace orvalo::platform {

namespace {

// Long enough for the first frames of a new page to have been drawn (the
// render thread frees its upload buffers then), short enough to come
// before the user does anything else.
constexpr int kSettleMs = 1500;

#if defined(__GLIBC__)
// What start-up allocates, with room to spare: the interface's types and
// objects, a week of data and its page.
constexpr size_t kStartUpHeap = size_t(64) << 20;
constexpr size_t kLargePage = size_t(2) << 20;
// The allocator's own defaults for the two settings changed here.
constexpr int kDefaultTrimThreshold = 128 * 1024;
constexpr int kDefaultTopPad = 128 * 1024;
bool holdingStartUpHeap = false;
#endif

} // namespace

void prepareHeapForStartUp()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
    // Grow the heap once, by all that start-up needs, and keep it while
    // start-up lasts: given back, a later growth would come in small pages.
    mallopt(M_TRIM_THRESHOLD, int(kStartUpHeap));
    mallopt(M_TOP_PAD, int(kStartUpHeap));
    auto *const before = static_cast<char *>(sbrk(0));
    // Blocks under the size the allocator maps on their own, until one no
    // longer fits the heap's free top and makes it grow.
    constexpr size_t kProbe = 100 * 1024;
    void *probes[16] = {};
    for (void *&probe : probes) {
        probe = malloc(kProbe);
        if (static_cast<char *>(sbrk(0)) != before)
            break;
    }
    for (void *probe : probes)
        free(probe);
    auto *const after = static_cast<char *>(sbrk(0));
    mallopt(M_TOP_PAD, kDefaultTopPad);
    // Pages are backed only when touched, and start-up fills the heap from
    // its bottom up: large pages cost little beyond what it uses.
    const uintptr_t from =
        (reinterpret_cast<uintptr_t>(before) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(after) & ~(kLargePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    holdingStartUpHeap = true;
#endif
}

bool releaseFreeMemory()
{
#if defined(__GLIBC__)
    if (holdingStartUpHeap) {
        holdingStartUpHeap = false;
        mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
    }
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
