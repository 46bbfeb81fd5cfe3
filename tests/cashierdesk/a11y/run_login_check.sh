#!/usr/bin/env bash
# Logs a station in to the cloud simulator with the password kept (as the demo does), starts DUKAPO on it on a
# virtual display with the accessibility bridge on, walks its login dialog through AT-SPI and presses "取消"; the
# program must then end by itself. Exit 77 (skipped) when the display server, D-Bus or pyatspi is missing.
set -u
bin=${DUKAPO_BIN:?}
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null && command -v dbus-run-session >/dev/null && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    exit 77
station=$(mktemp -d)
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$bin/cloudsim" --port "$port" --seed demo >"$station/cloudsim.log" 2>&1 &
cloud=$!
trap 'kill $cloud 2>/dev/null; wait $cloud 2>/dev/null; rm -rf "$station"' EXIT
for _ in $(seq 100); do grep -q listening "$station/cloudsim.log" && break; sleep 0.1; done
printf '[cloud]\nlogin_url=http://127.0.0.1:%s/login.php\nsync_url=http://127.0.0.1:%s/syn.php\n' "$port" "$port" \
    >"$station/dukapo.ini"
DUKAPO_HOME=$station QT_QPA_PLATFORM=offscreen "$bin/station_login" --account 8001 --password 8888 --remember ||
    exit 1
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
