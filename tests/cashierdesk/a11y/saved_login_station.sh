# Sourced by the AT-SPI checks: a fresh station folder ($station) logged in to a cloud simulator of its own with the
# demo shop (8001 / 8888) and the password kept, as the demo does, so that DUKAPO opens its login filled in.
# Sets $station, $port and $cloud and removes them on exit. Needs $bin.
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
