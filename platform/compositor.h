#pragma once

namespace orvalo::platform {

// Whether the desktop composites windows, so that a window's transparent
// pixels show what lies under it. Without a compositor (a bare X11 window
// manager) they show black. Wayland always composites.
bool compositorRunning();

} // namespace orvalo::platform
