#!/usr/bin/env bash
# The cashier desk's login with the real programs: logs a station in to the cloud simulator with the password kept
# (as the demo does), starts DUKAPO on it on a virtual display with the accessibility bridge on and walks its login
# dialog through AT-SPI (check_login.py).
#   run_login_check.sh cancel   presses 取消: DUKAPO must end by itself.
#   run_login_check.sh exit     with the service desk running: logs in, exits with 退出 / 是: DUKAPO must end, the
#                               service desk too; the cloud saw the logout; the backup and the spare copy exist.
# Exit 77 (skipped) when the display server, D-Bus or pyatspi is missing.
set -u
mode=${1:-cancel}
bin=${DUKAPO_BIN:?}
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null && command -v dbus-run-session >/dev/null && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    exit 77
station=$(mktemp -d)
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$bin/cloudsim" --port "$port" --seed demo >"$station/cloudsim.log" 2>&1 &
cloud=$!
svr=
trap 'kill $cloud $svr 2>/dev/null; wait $cloud $svr 2>/dev/null; rm -rf "$station"' EXIT
for _ in $(seq 100); do grep -q listening "$station/cloudsim.log" && break; sleep 0.1; done
printf '[cloud]\nlogin_url=http://127.0.0.1:%s/login.php\nsync_url=http://127.0.0.1:%s/syn.php\n' "$port" "$port" \
    >"$station/dukapo.ini"
export DUKAPO_HOME=$station
QT_QPA_PLATFORM=offscreen "$bin/station_login" --account 8001 --password 8888 --remember || exit 1
if [ "$mode" = exit ]; then
    QT_QPA_PLATFORM=offscreen "$bin/DUKAPOSVR" >"$station/svr.log" 2>&1 &
    svr=$!
fi
dbus-run-session -- xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
    export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
    "$0/DUKAPO" >"$1/desk.log" 2>&1 &
    desk=$!
    /usr/bin/python3 "$2/check_login.py" "$3"
    status=$?
    for _ in $(seq 240); do kill -0 $desk 2>/dev/null || break; sleep 0.25; done
    if kill -0 $desk 2>/dev/null; then
        echo "FAIL: DUKAPO still runs"
        kill $desk
        status=1
    elif [ $status -eq 0 ]; then
        echo "ok   DUKAPO ended"
    fi
    wait $desk 2>/dev/null
    exit $status' "$bin" "$station" "$here" "$mode"
status=$?
if [ "$mode" = exit ] && [ $status -eq 0 ]; then
    check() { if eval "$1"; then echo "ok   $2"; else echo "FAIL $2"; status=1; fi; }
    check '! kill -0 $svr 2>/dev/null' "the service desk ended with the cashier desk"
    check 'grep -q "logout" "$station/cloudsim.log"' "the cloud saw the logout"
    check '[ -s "$station/Data/kdb.back" ]' "spare copy Data/kdb.back"
    check '[ -s "$station/DataBack/$(date +%F).db" ]' "daily backup DataBack/$(date +%F).db"
fi
exit $status
