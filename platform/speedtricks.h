#pragma once

namespace orvalo::platform {

// The start-up and drawing tricks that buy speed with machinery of their
// own. Each is on unless ORVALO_SPEED_TRICKS_OFF names it, so that its
// gain can be measured against the plain way (make bench does) and a fault
// in it can be ruled out by turning it off: a comma-separated list of the
// names below, or "all".
enum class SpeedTrick {
    // One malloc heap for every thread, grown once for start-up.
    StartUpHeap,
    // A frame of the page's kinds of drawing out of sight before the page.
    ShaderWarmUp,
    // The grid's cards painted a few hours of a day at a time, not a day.
    GridTiles,
    // Endless ambient animations rest in a window the user has left alone.
    AmbientRest,
    // Software OpenGL rasterises on a few threads, not one per core.
    RenderThreads,
};

const char *speedTrickName(SpeedTrick trick);

// Reads the environment each time: cheap, and safe before main() starts
// any thread (nothing here allocates).
bool speedTrickOn(SpeedTrick trick);

// Software OpenGL (Mesa's llvmpipe, what every machine without a GPU
// driver draws with) starts a rasterising thread per core, each with its
// own tile memory, and wakes all of them for every frame of every window,
// however small: on 16 cores the task window's tick cost more than on 2,
// and the threads held tens of megabytes. A desktop window's frames gain
// little past a few threads. Caps them at kSoftwareRenderThreads, unless
// the user chose (LP_NUM_THREADS) or the trick is off; call before the
// application object exists. A GPU driver ignores the setting.
constexpr int kSoftwareRenderThreads = 4;
void limitSoftwareRenderThreads();

} // namespace orvalo::platform
