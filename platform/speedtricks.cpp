#include "platform/speedtricks.h"

#include <cstdlib>
#include <cstring>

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
    }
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
        if ((size == length && std::strncmp(at, name, length) == 0) ||
            (size == 3 && std::strncmp(at, "all", 3) == 0))
            return false;
        if (!end)
            break;
        at = end + 1;
    }
    return true;
}

} // namespace orvalo::platform
