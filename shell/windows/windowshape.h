#pragma once

class QWindow;

namespace orvalo::shell {

// A transparent window's corners are only clean where a compositor draws what
// lies under them; without one they show black. There the window is shaped to
// its rounded panel (`radius`), following its size; with one it is not shaped,
// so that its shadow shows.
void roundWhereUncomposited(QWindow *window, int radius);

} // namespace orvalo::shell
