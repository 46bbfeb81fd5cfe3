#!/bin/sh
# DUKAPO release installer: this shell script followed by a tar archive of the release's files.
#
#     sh DUKAPO-<version>.run [station folder]
#
# The station folder defaults to the folder above the upgrade/ folder that the installer lies in. The installer
# waits until neither program of the station runs (each holds its lock file while it runs) and keeps both locks
# while it installs, so neither starts half-installed; it unpacks the archive beside the station folder and moves
# each file into place, leaving the station's data (Data/, Logs/, DataBack/, dukapo.ini) alone unless the release
# carries such a file. The cashier desk is started again when the station has one. Steps go to upgrade/install.log.
set -eu
umask 077

installer=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
station=${1:-$(dirname "$(dirname "$installer")")}
station=$(cd "$station" && pwd)
mkdir -p "$station/upgrade"
log=$station/upgrade/install.log
say() { printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$*" >>"$log"; }

say "安装 $(basename "$installer") 到 $station"
exec 8>>"$station/DUKAPOSOFTWARE.lock" 9>>"$station/DUKAPOSVR.lock"
if ! flock -w 60 8 || ! flock -w 60 9; then
    say "程序仍在运行，安装中止"
    exit 1
fi

unpacked=$(mktemp -d "$station/.install.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
payload=$(awk '/^__DUKAPO_PAYLOAD_BELOW__$/ { print NR + 1; exit }' "$installer")
if ! tail -n +"$payload" "$installer" | tar -xf - -C "$unpacked" --no-same-owner --no-same-permissions; then
    say "安装包已损坏，安装中止"
    exit 1
fi
(cd "$unpacked" && find . -mindepth 1 -type d) | while IFS= read -r folder; do
    mkdir -p "$station/$folder"
done
(cd "$unpacked" && find . -mindepth 1 ! -type d) | while IFS= read -r file; do
    mv -f "$unpacked/$file" "$station/$file"
    say "已安装 ${file#./}"
done
say "安装完成"

exec 8>&- 9>&-
if [ -x "$station/DUKAPO" ]; then
    DUKAPO_HOME=$station nohup "$station/DUKAPO" >/dev/null 2>&1 &
fi
exit 0
__DUKAPO_PAYLOAD_BELOW__
