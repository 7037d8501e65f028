#!/usr/bin/env bash
# display.sh start|stop <build dir>
# Starts a private Xvfb display for the test run and records its number in
# <build dir>/xvfb.display, where the Wine environment picks it up.
set -eu
action=$1
build=$2
pidfile=$build/xvfb.pid
numfile=$build/xvfb.display

case "$action" in
start)
    if [ -s "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then exit 0; fi
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # Detached from our output: ctest waits until every holder of its pipes is gone.
    setsid Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$fifo" </dev/null >/dev/null 2>&1 &
    echo $! >"$pidfile"
    read -r -t 20 num <"$fifo" || { echo "Xvfb did not start" >&2; rm -f "$fifo"; exit 1; }
    rm -f "$fifo"
    echo "$num" >"$numfile"
    ;;
stop)
    if [ -s "$pidfile" ]; then kill "$(cat "$pidfile")" 2>/dev/null || true; fi
    rm -f "$pidfile" "$numfile"
    ;;
*)
    echo "usage: $0 start|stop <build dir>" >&2; exit 2 ;;
esac
