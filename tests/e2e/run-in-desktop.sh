#!/usr/bin/env bash
# Runs a command inside a fresh virtual desktop: Xvfb, a private D-Bus
# session and the openbox window manager (without one, X applies neither
# maximizing nor stacking). ORVALO_DESKTOP_SCREEN sets the screen (WxHxDEPTH).
set -euo pipefail
if [ -z "${ORVALO_IN_DESKTOP:-}" ]; then
  export ORVALO_IN_DESKTOP=1
  exec xvfb-run -a -s "-screen 0 ${ORVALO_DESKTOP_SCREEN:-1280x800x24}" dbus-run-session -- "$0" "$@"
fi
unset QT_QPA_PLATFORM
a11y=""
if [ -n "${ORVALO_E2E_ACCESSIBILITY:-}" ]; then
  # The accessibility bus, through which tests find and press controls.
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  a11y=$!
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $a11y 2>/dev/null || true' EXIT
# Windows mapped before the window manager runs are never maximized: wait
# for it, however loaded the machine is.
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
"$@"
