/*
 * Decides from the environment which speed tricks are on, and uses that answer to cap the software
 * renderer's threads. limitSoftwareRenderThreads() changes the process environment, so it must run
 * before the renderer reads it.
 */
#include "platform/speedtricks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace orvalo::platform {

const char *speedTrickName(SpeedTrick trick)
{
    switch (trick) {
    case SpeedTrick::StartUpHeap:
        return "startup-heap";
    case SpeedTrick::ShaderWarmUp:
        return "shader-warmup";
    case SpeedTrick::GridTiles:
        return "grid-tiles";
    case SpeedTrick::AmbientRest:
        return "ambient-rest";
    case SpeedTrick::RenderThreads:
        return "render-threads";
    }
    // Reached only for a value outside the enumerators; a new trick needs its case above to have a
    // name.
    return "";
}

bool speedTrickOn(SpeedTrick trick)
{
    const char *off = std::getenv("ORVALO_SPEED_TRICKS_OFF");
    if (!off)
        return true;
    const char *name = speedTrickName(trick);
    const size_t length = std::strlen(name);
    for (const char *at = off; *at;) {
        const char *end = std::strchr(at, ',');
        const size_t size = end ? size_t(end - at) : std::strlen(at);
        // Sizes are compared first, so "grid" does not match "grid-tiles". Spaces are not trimmed:
        // in "grid-tiles, all" the second item is " all" and matches nothing.
        if ((size == length && std::strncmp(at, name, length) == 0) ||
            (size == 3 && std::strncmp(at, "all", 3) == 0))
            return false;
        if (!end)
            break;
        at = end + 1;
    }
    return true;
}

void limitSoftwareRenderThreads()
{
    if (std::getenv("LP_NUM_THREADS") || !speedTrickOn(SpeedTrick::RenderThreads))
        return;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may answer 0 for unknown, which takes the cap itself; 2 cores give 2
    // threads, 16 give 4.
    const unsigned threads =
        cores == 0 ? kSoftwareRenderThreads : std::min<unsigned>(cores, kSoftwareRenderThreads);
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

} // namespace orvalo::platform
