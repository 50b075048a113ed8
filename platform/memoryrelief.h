#pragma once

namespace orvalo::platform {

// Sets the allocator up for a desktop app's start-up; call first thing in
// main(), before any thread starts. Building the interface allocates tens of
// megabytes in small pieces on several threads (the QML type loader's, the
// render thread, the embedded service's): with an arena per thread, each
// grown a few pages at a time, a fair part of start-up went to page faults.
// Here every thread shares one heap, grown once and, where the system gives
// them on request, in large pages; it is held until the first release of
// free memory below, which also ends start-up.
void prepareHeapForStartUp();

// Hands the heap's free pages back to the system a moment after a burst of
// work (a week read and laid out, a page built) has settled. The allocator
// keeps what such a burst freed, in every thread's arena, until it is asked
// to give it back; asking costs a few milliseconds, so requests close
// together are folded into one. Call from the GUI thread.
void releaseFreeMemorySoon();

// Gives the free pages back now, and from now on as the allocator does by
// default. Answers whether anything was released.
bool releaseFreeMemory();

} // namespace orvalo::platform
