#pragma once

namespace orvalo::ui {

// Qt 6.4's accessibility of Qt Quick items reports every item as enabled: a
// control that is off (`enabled: false`) and drawn so still reads as one that
// can be pressed. This puts the missing "disabled" into what the bus hears of
// the app's controls (later Qt versions report it themselves; then this does
// nothing more than they do). Installed once per process, before the first
// window's interface is read.
void reportDisabledControls();

} // namespace orvalo::ui
