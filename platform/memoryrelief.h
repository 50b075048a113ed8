#pragma once

namespace orvalo::platform {

// Hands the heap's free pages back to the system a moment after a burst of
// work (a week read and laid out, a page built) has settled. The allocator
// keeps what such a burst freed, in every thread's arena, until it is asked
// to give it back; asking costs a few milliseconds, so requests close
// together are folded into one. Call from the GUI thread.
void releaseFreeMemorySoon();

// Gives the free pages back now. Answers whether anything was released.
bool releaseFreeMemory();

} // namespace orvalo::platform
