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
    # Settings for unattended runs, once per prefix: a crashing test program
    # exits with its backtrace instead of waiting on a crash dialog nobody
    # sees; windows are not managed (without a window manager, hiding a
    # managed window costs seconds); the usual UI fonts map to the ones here.
    settings=$WINEPREFIX/ixo-settings-v1
    if [ ! -f "$settings" ]; then
        cat >"$settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"Segoe UI"="Liberation Sans"
"Arial"="Liberation Sans"
"Tahoma"="Liberation Sans"
REG
        "$IXO_WINE_LOADER" regedit /S "$settings.reg" </dev/null >/dev/null 2>&1 \
            || { echo "cannot write the prefix settings" >&2; exit 1; }
        "$server" -w
        rm -f "$settings.reg"
        touch "$settings"
    fi
    # Wine links the user's Desktop, Documents and similar folders to the build
    # machine's home folder; tests must never write there.
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
        if [ -L "$link" ]; then rm -f "$link"; mkdir -p "$link"; fi
    done
    # Drive P: holds only the folders that tests choose in the shell's folder
    # picker, which walks its tree one level at a time: there it needs a few
    # steps whatever else the machine's folders hold (tests/support/test_paths.h).
    mkdir -p "$build/picker-drive"
    ln -sfn "$build/picker-drive" "$WINEPREFIX/dosdevices/p:"
    # The persistent server and the prefix's own processes (services, explorer)
    # must not hold ctest's pipes, or the fixture never ends.
    # (A server that is already running, from an earlier start, is kept.)
    "$server" -p </dev/null >/dev/null 2>&1 || true
    "$IXO_WINE_LOADER" cmd /c exit 0 </dev/null >/dev/null 2>&1 \
        || { echo "wine cannot start programs in $WINEPREFIX" >&2; exit 1; }
    ;;
stop)
    "$server" -k 2>/dev/null || true
    "$server" -w 2>/dev/null || true
    ;;
*)
    echo "usage: $0 start|stop <build dir>" >&2; exit 2 ;;
esac
