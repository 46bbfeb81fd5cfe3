#!/usr/bin/env bash
# The cashier desk's login dialog in the real program: DUKAPO on a station with the saved demo login, on a virtual
# display with the accessibility bridge on, walked through AT-SPI (check_login.py), which presses 取消; DUKAPO must
# then end by itself. Exit 77 (skipped) when the display server, D-Bus or pyatspi is missing.
set -u
bin=${DUKAPO_BIN:?}
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null && command -v dbus-run-session >/dev/null && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    exit 77
source "$here/saved_login_station.sh"
dbus-run-session -- xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
    export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0 DUKAPO_HOME=$1
    "$0/DUKAPO" >"$1/desk.log" 2>&1 &
    desk=$!
    /usr/bin/python3 "$2/check_login.py"
    status=$?
    for _ in $(seq 40); do kill -0 $desk 2>/dev/null || break; sleep 0.25; done
    if kill -0 $desk 2>/dev/null; then
        echo "FAIL: DUKAPO still runs after 取消"
        kill $desk
        status=1
    elif [ $status -eq 0 ]; then
        echo "ok   DUKAPO ended after 取消"
    fi
    wait $desk 2>/dev/null
    exit $status' "$bin" "$station" "$here"
