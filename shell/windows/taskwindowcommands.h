#pragma once

#include "platform/commandbridge.h"

#include <QString>

namespace orvalo::shell {

class WindowManager;
using platform::CommandReply;

// The task window's four commands. They run on worker threads and post the
// window work to the main thread's event loop, in order.
CommandReply open_task_window(WindowManager &windows);
CommandReply close_task_window(WindowManager &windows);
CommandReply is_task_window_open(WindowManager &windows);
CommandReply resize_task_window(WindowManager &windows, double width, double height);

inline constexpr double kMinTaskWindowWidth = 200;
inline constexpr double kMinTaskWindowHeight = 120;

} // namespace orvalo::shell
