#!/usr/bin/env bash
# The run command: sets the machine up (as root), builds both programs, starts
# the local world (the project's test server as the maker's web services and
# the package host, serving the fake product installer's packages slowly
# enough to follow) and runs the installer's real windows against it through
# the window driver (tools/window_run), on the x86_64 twin under Wine.
#
# With a DISPLAY the person clicks through the installer on that screen.
# Without one it runs on a private Xvfb display with the driver's autopilot,
# which clicks as a user would (install, then waits for the end) and saves a
# picture of every page and dialog it passes.
#
# Ending the installer's window ends the world. Each run starts afresh: the
# run folder and the sample product's registration are made anew.
#
# RUN_PRIVACY=1 runs the privacy-mode installer instead (no start page);
# RUN_FAIL=1 makes the product's installer fail, so the run ends on the
# failed page. RUN_SCRIPT names an autopilot script (tools/window_run/README.md)
# in place of the default one, and RUN_AUTOPILOT=1 uses the autopilot also
# with a DISPLAY. RUN_SIZE_MIB (default 48) and RUN_RATE (bytes per second per
# connection) set the product package's size and speed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
[ "$(id -u)" -ne 0 ] || scripts/setup.sh
scripts/build.sh x86_64 i686

build=$here/build/x86_64
world=$build/run-world
state=$world/server
run=$world/run
mkdir -p "$world"
# A Wine prefix of the run's own: what the installer leaves in it (its logs,
# the sample product's registration) never meets the tests' prefix.
export IXO_RUN_PREFIX=$world/prefix

started_display=0
autopilot=()
if [ -z "${DISPLAY:-}" ]; then
    tests/harness/display.sh start "$build"
    started_display=1
    autopilot=(--autopilot)
elif [ "${RUN_AUTOPILOT:-0}" = "1" ]; then
    autopilot=(--autopilot)
fi
if [ ${#autopilot[@]} -gt 0 ] && [ -n "${RUN_SCRIPT:-}" ]; then
    autopilot=("--autopilot=Z:$(realpath "$RUN_SCRIPT" | sed 's#/#\\#g')")
fi

cleanup() {
    python3 tools/testserver/testserver.py stop --state-dir "$state" >/dev/null 2>&1 || true
    tests/harness/wine-prefix.sh stop "$build" >/dev/null 2>&1 || true
    if [ "$started_display" -eq 1 ]; then tests/harness/display.sh stop "$build"; fi
}
trap cleanup EXIT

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

options=()
[ "${RUN_PRIVACY:-0}" = "1" ] && options+=(--privacy)
[ "${RUN_FAIL:-0}" = "1" ] && options+=(--fail)
world_env=$(python3 tools/run_world/run_world.py prepare --build "$build" --state "$state" --run "$run" \
    --size-mib "${RUN_SIZE_MIB:-48}" --rate "${RUN_RATE:-393216}" "${options[@]}")
plan=$(sed -n 's/^IXO_FAKE_INSTALLER_PLAN=//p' <<<"$world_env")
browser_key=$(sed -n 's/^IXO_BROWSER_KEY=//p' <<<"$world_env")
browser=$(sed -n 's/^IXO_BROWSER_PATH=//p' <<<"$world_env")

wine=("$build/wine-run.sh")
# The browser the installer opens its pages in records them in the run folder;
# the sample product of an earlier run is forgotten, so the run installs anew.
"${wine[@]}" reg add "$browser_key" /ve /d "$browser" /f /reg:64 >/dev/null 2>&1
for view in 64 32; do
    "${wine[@]}" reg delete 'HKLM\Software\Talvenor\Quillory' /f "/reg:$view" >/dev/null 2>&1 || true
    "${wine[@]}" reg delete 'HKLM\Software\Talvenor\QuilloryHelper' /f "/reg:$view" >/dev/null 2>&1 || true
done

echo "[run] the installer is starting; its window shows on ${DISPLAY:-the private display $(cat "$build/xvfb.display" 2>/dev/null)}"
status=0
IXO_FAKE_INSTALLER_PLAN=$plan "${wine[@]}" "$build/tools/window_run/window_run.exe" "${autopilot[@]}" \
    "Z:${run//\//\\}" || status=$?
echo "[run] installer exited with $status"
python3 tools/run_world/run_world.py summary --state "$state" --run "$run"
log=$(ls -t "$IXO_RUN_PREFIX"/drive_c/users/*/Temp/Talvenor/IXO/vqIXO.log \
    "$IXO_RUN_PREFIX"/drive_c/users/*/AppData/Local/Temp/Talvenor/IXO/vqIXO.log 2>/dev/null | head -1 || true)
echo "[run] installer log: ${log:-not found}"
exit $status
