#!/bin/bash
# Runs a command as under a screen reader: a private session bus with the AT-SPI bus on it, a
# listener asking for every event's object (bench/support/screen-reader-listener.py), and Qt's
# bridge on (xcb platform on $DISPLAY, which must be set, e.g. an Xvfb).
#
#   DISPLAY=:7 bench/support/with-screen-reader.sh build/release/bin/bench_start --benchmark_filter=...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${DISPLAY:?set DISPLAY to an X display (Xvfb)}"
exec dbus-run-session -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    sleep 1
    /usr/bin/python3 "$0/screen-reader-listener.py" &
    listener=$!
    sleep 1
    trap "kill $listener $launcher 2>/dev/null || true" EXIT
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "${@}"
' "$here" "$@"
