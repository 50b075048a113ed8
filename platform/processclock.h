#pragma once

#include <QtGlobal>

namespace orvalo::platform {

// Milliseconds since the kernel started this process (not since main()),
// so start-up figures include loading the program and its libraries.
qint64 millisecondsSinceProcessStart();

} // namespace orvalo::platform
