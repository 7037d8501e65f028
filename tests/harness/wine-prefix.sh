#!/usr/bin/env bash
# wine-prefix.sh start|stop <build dir>
# start: boots the build's throwaway prefix once and keeps one wineserver alive,
#        so every test program starts in well under a second.
# stop:  ends that wineserver and everything still running in the prefix.
set -eu
action=$1
build=$2
. "$build/wine-env.sh"
server=/usr/lib/wine/wineserver

case "$action" in
start)
    mkdir -p "$WINEPREFIX"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        "$IXO_WINE_LOADER" wineboot -i </dev/null >/dev/null 2>&1 || true
        "$server" -w  # the registry files are written when the server ends
    fi
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wine prefix $WINEPREFIX did not boot" >&2; exit 1; }
    # The persistent server and the prefix's own processes (services, explorer)
    # must not hold ctest's pipes, or the fixture never ends.
    "$server" -p </dev/null >/dev/null 2>&1
    "$IXO_WINE_LOADER" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
    ;;
stop)
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
    ;;
*)
    echo "usage: $0 start|stop <build dir>" >&2; exit 2 ;;
esac
