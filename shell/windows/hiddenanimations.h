#pragma once

class QQuickWindow;

namespace orvalo::shell {

// While `window` is hidden or minimized the animations of its items are
// paused, and they go on where they were when it shows again: nobody sees
// them, yet a running animation keeps the animation timer ticking and
// re-evaluates bindings every frame. Lasts as long as the window.
void pauseAnimationsWhileHidden(QQuickWindow *window);

} // namespace orvalo::shell
