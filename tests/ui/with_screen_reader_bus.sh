#!/bin/sh
# Runs a command where a screen reader could listen: under an X server of
# its own (Xvfb), with a session bus that carries the accessibility bus, so
# Qt's accessibility is on and widgets send their accessibility events.
# Usage: with_screen_reader_bus.sh LAUNCHER COMMAND [ARGUMENTS...]
#
# Xvfb picks a free display itself and says which (-displayfd), so tests
# that run at the same time never race for one.
set -eu
launcher=$1
shift
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
place=$(mktemp -d)
# Xvfb tells its parent that it is ready with SIGUSR1 when it starts with
# that signal ignored (as xvfb-run waits for it); the display number it
# writes comes earlier, before it takes connections. It never resets: by
# default an X server starts afresh when its last client leaves (the
# accessibility bus's launcher looks in and leaves at once), and refuses
# connections meanwhile.
trap : USR1
(trap '' USR1; exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$place/display" 2>"$place/log") &
server=$!
# The server is waited for as it ends: it removes its display's socket file
# as it goes, which must not happen after another server took the display.
trap 'kill "$server" 2>/dev/null && wait "$server" 2>/dev/null; rm -rf "$place"' EXIT
wait "$server" || :
if ! kill -0 "$server" 2>/dev/null || [ ! -s "$place/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$place/log" >&2
  exit 1
fi
DISPLAY=:$(cat "$place/display")
export DISPLAY
status=0
dbus-run-session -- sh -c '
  launcher=$1
  shift
  "$launcher" &
  bus=$!
  # Wait until the accessibility bus has its name on the session bus.
  tries=0
  until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true; do
    tries=$((tries + 1))
    [ "$tries" -lt 100 ] || { echo "the accessibility bus did not start" >&2; exit 1; }
    sleep 0.05
  done
  status=0
  "$@" || status=$?
  kill "$bus" 2>/dev/null || true
  exit "$status"
' sh "$launcher" "$@" || status=$?
if [ "$status" -ne 0 ] && [ -s "$place/log" ]; then
  echo "The X server said:" >&2
  cat "$place/log" >&2
fi
exit "$status"
