#!/usr/bin/env bash
# The run command: sets the machine up (as root), builds what the run runs
# (the program, the window driver and the world's tools; no test programs),
# starts the local world (the project's test server as the maker's web
# services and the package host, serving the fake product installer's
# packages slowly enough to follow) and runs the installer's real windows
# against it through the window driver (tools/window_run) under Wine: the
# shipped i686 build where this machine runs 32-bit code, its x86_64 twin
# elsewhere (RUN_ARCH=i686|x86_64 chooses).
#
# With a DISPLAY the person clicks through the installer on that screen; the
# command says so when no compositing manager runs there (without one the
# installer's translucent windows show black). Without a DISPLAY it runs on a
# private Xvfb display with a compositing manager (Debian's xcompmgr) and the
# driver's autopilot, which clicks as a user would and saves a picture of
# every page and box it passes, each also as the whole screen shows it.
#
# Ending the installer's window ends the world; so does Ctrl-C, which stops
# the installer too (exit 130). Each run starts afresh, wherever the
# checkout lies: the run folder and the Wine prefix (a copy of one booted
# once) are made anew. The last line says how the run ended; the exit status
# is 0 when it ended as its variant means (installed and started, close type
# 0; with RUN_FAIL=1 the failed page closed, close type 9), the installer's
# own exit code when that is not 0, 4 when the installer ended otherwise (a
# window closed early), 130 after an interrupt.
#
# RUN_PRIVACY=1 runs the privacy-mode installer (no start page); RUN_FAIL=1
# makes the product's installer fail, so the run ends on the failed page;
# each brings its own autopilot script (tools/run_world/scripts/). RUN_SCRIPT
# names another script (tools/window_run/README.md), and RUN_AUTOPILOT=1 uses
# the autopilot also with a DISPLAY. RUN_SIZE_MIB (default 48) and RUN_RATE
# (bytes per second per connection) set the product package's size and speed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
began=$(date +%s)
arch=${RUN_ARCH:-}
if [ -z "$arch" ]; then
    if scripts/can-run-32bit.sh && [ -x /usr/lib/wine/wine ]; then arch=i686; else arch=x86_64; fi
fi
case "$arch" in i686|x86_64) ;; *) echo "[run] RUN_ARCH must be i686 or x86_64" >&2; exit 2 ;; esac
# The dependencies of the target it runs only.
[ "$(id -u)" -ne 0 ] || scripts/setup.sh "$arch"
build=$here/build/$arch

# Only what the run runs. A build folder configured before is used as it is
# (its test programs stay unbuilt); the Wine environment of the harness
# comes with the test set-up, so that is switched on where it is off.
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-$arch-w64-mingw32.cmake" \
        -DIXO_DEPS_PREFIX="${IXO_DEPS:-/opt/ixo-deps}/$arch-w64-mingw32/current" -DBUILD_TESTING=ON >/dev/null
elif [ ! -x "$build/wine-run.sh" ]; then
    cmake -S "$here" -B "$build" -DBUILD_TESTING=ON >/dev/null
fi
cmake --build "$build" --target QuilloryInstaller window_run fake_installer launch_recorder
tests/harness/check-exe-format.sh "$build/app/QuilloryInstaller.exe" "$arch"
echo "[run] built the $arch program, driver and world tools ($(($(date +%s) - began)) s since the start)"

world=$build/run-world
state=$world/server
run=$world/run
mkdir -p "$world"
# A Wine prefix of the run's own: what the installer leaves in it (its logs,
# the sample product's registration) never meets the tests' prefix. Each run
# gets it anew (below) as a copy of one booted once.
export IXO_RUN_PREFIX=$world/prefix
booted=$world/prefix-booted

started_display=0
compositor_pid=
shooter_pid=
installer_pid=
interrupted=0
# before, running or ended: what an interrupt says and does.
phase=before
status=0
autopilot=()

cleanup() {
    if [ -n "$shooter_pid" ]; then kill "$shooter_pid" 2>/dev/null || true; fi
    python3 tools/testserver/testserver.py stop --state-dir "$state" >/dev/null 2>&1 || true
    tests/harness/wine-prefix.sh stop "$build" >/dev/null 2>&1 || true
    if [ -n "$compositor_pid" ]; then kill "$compositor_pid" 2>/dev/null || true; fi
    if [ "$started_display" -eq 1 ]; then tests/harness/display.sh stop "$world"; fi
}
trap cleanup EXIT
# Ctrl-C or a TERM: the installer is ended (the wait below then returns) and
# the run says so; before the installer runs, or once it has ended, the
# command ends at once.
on_interrupt() {
    interrupted=1
    case $phase in
    running) kill "$installer_pid" 2>/dev/null || true ;;
    before)
        echo "[run] interrupted before the installer started; the local world is stopped" >&2
        exit 130
        ;;
    ended)
        echo "[run] interrupted after the installer ended (exit code $status); the local world is stopped" >&2
        exit 130
        ;;
    esac
}
trap on_interrupt INT TERM

if [ -z "${DISPLAY:-}" ]; then
    # A private display of the run's own (its number and process in the
    # world folder), with a compositing manager so that Wine blends the
    # installer's layered windows as Windows does.
    tests/harness/display.sh start "$world"
    started_display=1
    export DISPLAY=":$(cat "$world/xvfb.display")"
    # A display that has just lost its last client resets and turns new
    # clients away for a moment: a compositing manager that could not
    # connect is started again.
    : >"$world/xcompmgr.log"
    for attempt in 1 2 3; do
        setsid xcompmgr -d "$DISPLAY" </dev/null >>"$world/xcompmgr.log" 2>&1 &
        compositor_pid=$!
        python3 tools/run_world/compositor.py wait --display "$DISPLAY" --timeout 30 --pid "$compositor_pid" \
            2>>"$world/xcompmgr.log" && break
        kill "$compositor_pid" 2>/dev/null || true
        compositor_pid=
    done
    if [ -z "$compositor_pid" ]; then
        echo "[run] the compositing manager did not start (see $world/xcompmgr.log)" >&2
        exit 1
    fi
    autopilot=(--autopilot)
else
    if ! python3 tools/run_world/compositor.py check; then
        echo "[run] no compositing manager runs on $DISPLAY: the installer's translucent windows (the mask over" \
            "the download page, the boxes' shadows) will show black. Start one, for example Debian's:" \
            "apt-get install xcompmgr; xcompmgr &" >&2
    fi
    [ "${RUN_AUTOPILOT:-0}" != "1" ] || autopilot=(--autopilot)
fi

options=()
[ "${RUN_PRIVACY:-0}" = "1" ] && options+=(--privacy)
[ "${RUN_FAIL:-0}" = "1" ] && options+=(--fail)
script=${RUN_SCRIPT:-$(python3 tools/run_world/run_world.py script "${options[@]}")}
if [ ${#autopilot[@]} -gt 0 ] && [ -n "$script" ]; then
    autopilot=("--autopilot=Z:$(realpath "$script" | sed 's#/#\\#g')")
fi

# The run's prefix anew, so that nothing of an earlier run meets this one
# (a failed or interrupted run leaves its saved state and package, with which
# the installer resumes on the download page). A server still running in the
# old prefix (a run that was killed) is ended first.
tests/harness/wine-prefix.sh stop "$build" >/dev/null 2>&1 || true
if [ ! -f "$booted/ixo-settings-v1" ]; then
    rm -rf "$booted" "$booted.part"
    if ! IXO_RUN_PREFIX=$booted.part tests/harness/wine-prefix.sh start "$build" >&2; then
        IXO_RUN_PREFIX=$booted.part tests/harness/wine-prefix.sh stop "$build" >/dev/null 2>&1 || true
        echo "[run] the run's Wine prefix could not be booted ($booted.part)" >&2
        exit 1
    fi
    IXO_RUN_PREFIX=$booted.part tests/harness/wine-prefix.sh stop "$build"
    mv "$booted.part" "$booted"
fi
python3 tools/run_world/run_world.py fresh-prefix --booted "$booted" --prefix "$IXO_RUN_PREFIX"
tests/harness/wine-prefix.sh start "$build"
tests/harness/make-test-ca.sh "$build/test-ca" >/dev/null
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
# The server ends with this shell, whatever way the run ends.
if ! python3 tools/testserver/testserver.py start --state-dir "$state" --ca-dir "$build/test-ca" \
        --doh-account-id "$(cache IXO_DOH_ACCOUNT_ID)" --doh-secret "$(cache IXO_DOH_SECRET)" \
        --doh-access-key "$(cache IXO_DOH_ACCESS_KEY)" >/dev/null; then
    echo "[run] the local world did not start (see $state/server.log)" >&2
    exit 1
fi

world_env=$(python3 tools/run_world/run_world.py prepare --build "$build" --state "$state" --run "$run" \
    --size-mib "${RUN_SIZE_MIB:-48}" --rate "${RUN_RATE:-393216}" "${options[@]}")
plan=$(sed -n 's/^IXO_FAKE_INSTALLER_PLAN=//p' <<<"$world_env")
registry=$(sed -n 's/^IXO_REGISTRY_FILE=//p' <<<"$world_env")

wine=("$build/wine-run.sh")
# The browser the installer opens its pages in records them in the run folder;
# the sample product of an earlier run is forgotten, so the run installs anew.
if ! "${wine[@]}" reg import "$registry" /reg:64 >/dev/null 2>&1; then
    echo "[run] the run's registry entries could not be written ($registry)" >&2
    exit 1
fi

if [ ${#autopilot[@]} -gt 0 ]; then
    # The autopilot's pictures of the whole screen come from outside Wine.
    python3 tools/run_world/screen_shots.py --pictures "$run/pictures" --display "$DISPLAY" </dev/null &
    shooter_pid=$!
    autopilot+=(--screen-shots)
fi

echo "[run] the installer is starting ($(($(date +%s) - began)) s since the start); its window shows on" \
    "${DISPLAY}$([ "$started_display" -eq 1 ] && echo ' (a private display)')"
# In the background, so that an interrupt reaches the trap at once.
IXO_FAKE_INSTALLER_PLAN=$plan "${wine[@]}" "$build/tools/window_run/window_run.exe" "${autopilot[@]}" \
    "Z:${run//\//\\}" </dev/null &
installer_pid=$!
phase=running
while :; do
    wait "$installer_pid" && status=0 || status=$?
    # A wait cut short by a signal returns above 128 while the installer runs on.
    kill -0 "$installer_pid" 2>/dev/null || break
    if [ "$interrupted" -eq 1 ]; then
        # Told to end by the trap; a process that does not end within 5 s is killed.
        for _ in $(seq 50); do kill -0 "$installer_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$installer_pid" 2>/dev/null || true
    fi
done
phase=ended
installer_pid=
if [ "$interrupted" -eq 1 ]; then
    echo "[run] interrupted: ending the installer's processes and the local world"
    tests/harness/wine-prefix.sh stop "$build" >/dev/null 2>&1 || true
else
    echo "[run] installer exited with $status"
fi
if [ -n "$shooter_pid" ]; then kill "$shooter_pid" 2>/dev/null || true; shooter_pid=; fi

log=$(ls -t "$IXO_RUN_PREFIX"/drive_c/users/*/Temp/Talvenor/IXO/vqIXO.log \
    "$IXO_RUN_PREFIX"/drive_c/users/*/AppData/Local/Temp/Talvenor/IXO/vqIXO.log 2>/dev/null | head -1 || true)
summary=(--installer-exit "$status" --log "${log:-not found}")
[ "$interrupted" -eq 0 ] || summary+=(--interrupted)
result=0
python3 tools/run_world/run_world.py summary --state "$state" --run "$run" "${options[@]}" "${summary[@]}" ||
    result=$?
exit "$result"
