#!/usr/bin/env bash
# Shows the main window with the demo shop on a virtual display with the accessibility bridge on, and walks it
# through AT-SPI. Exit 77 (skipped) when the display server, D-Bus or pyatspi is missing.
set -u
bin=${DUKAPO_BIN:?}
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null && command -v dbus-run-session >/dev/null && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    exit 77
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
    "$0/cashierdesk_screens" "$1" 60 >"$1/screens.log" 2>&1 &
    desk=$!
    for _ in $(seq 120); do grep -q showing "$1/screens.log" && break; sleep 0.5; done
    /usr/bin/python3 "$2/check_main_window.py" cashierdesk_screens
    status=$?
    kill $desk 2>/dev/null
    wait $desk 2>/dev/null
    exit $status' "$bin" "$out" "$here"
