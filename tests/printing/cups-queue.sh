#!/usr/bin/env bash
# CUPS queues for the spooler tests.
#   cups-queue.sh up QUEUE URI [MODEL]   starts the scheduler when none runs and adds QUEUE printing to URI, with
#                                        the driver MODEL or raw (documents passed on unchanged). Prints "pid=N"
#                                        when it started the scheduler. Exit 2: CUPS cannot run here.
#   cups-queue.sh down QUEUE [PID]       removes QUEUE, and stops the scheduler PID that "up" started.
#   cups-queue.sh pdfdir                 where the cups-pdf backend writes the PDF files of this user.
set -uo pipefail
command=${1:?up, down or pdfdir}

running() { lpstat -r 2>/dev/null | grep -q "is running"; }

case $command in
up)
    queue=${2:?queue} uri=${3:?device uri} model=${4:-}
    for tool in cupsd lpadmin lpstat; do
        command -v "$tool" >/dev/null || { echo "no $tool: the Debian package cups is not installed"; exit 2; }
    done
    if ! running; then
        cupsd </dev/null >/dev/null 2>&1 || { echo "cupsd did not start (not root?)"; exit 2; }
        for _ in $(seq 100); do running && break; sleep 0.1; done
        running || { echo "the CUPS scheduler did not come up"; exit 2; }
        echo "pid=$(cat /run/cups/cupsd.pid 2>/dev/null)"
    fi
    lpadmin -p "$queue" -E -v "$uri" ${model:+-m "$model"} 2>/dev/null ||
        { echo "cannot add the queue $queue for $uri"; exit 2; }
    ;;
down)
    lpadmin -x "${2:?queue}" 2>/dev/null
    pid=${3:-}
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    ;;
pdfdir)
    out=$(sed -n 's/^Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n 1)
    out=${out:-'${HOME}/PDF'}
    echo "${out//'${HOME}'/$HOME}"
    ;;
esac
