#pragma once

#include <functional>

namespace orvalo::ui {

class AudioService;
class NotificationService;

// What completing a task sounds like: the chime, and a system notification
// when the window is in the background. Never waits for the desktop.
void announceTaskCompleted(AudioService *audio, NotificationService *notifications,
                           const std::function<bool()> &windowHasFocus);

} // namespace orvalo::ui
