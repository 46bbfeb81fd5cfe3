#!/usr/bin/env bash
# The real DUKAPO, DUKAPOSVR and cloudsim on a virtual display, driven through AT-SPI (check_desk_day.py); the
# cloud must have heard the logout at the end. Exit 77 (skipped) when the display server, D-Bus or pyatspi is missing.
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
    /usr/bin/python3 "$2/check_desk_day.py" "$0" "$1" "$3"
    status=$?
    for _ in $(seq 120); do kill -0 $desk 2>/dev/null || break; sleep 0.25; done
    if kill -0 $desk 2>/dev/null; then
        echo "FAIL: DUKAPO still runs after 退出"
        kill $desk
        status=1
    elif [ $status -eq 0 ]; then
        echo "ok   DUKAPO ended after 退出"
    fi
    wait $desk 2>/dev/null
    exit $status' "$bin" "$station" "$here" "$port"
status=$?
if grep -q "logout shop=8001" "$station/cloudsim.log"; then
    echo "ok   the cloud heard the logout"
else
    echo "FAIL: no logout in the cloud's log"
    status=1
fi
for copy in Data/kdb.back "DataBack/$(date +%F).db"; do
    if [ -s "$station/$copy" ]; then
        echo "ok   the exit wrote $copy"
    else
        echo "FAIL: the exit wrote no $copy"
        status=1
    fi
done
exit $status
