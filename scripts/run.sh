#!/usr/bin/env bash
# Sets the machine up (as root), builds both programs, and starts the x86_64
# twin of the installer under Wine on a private Xvfb display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
[ "$(id -u)" -ne 0 ] || scripts/setup.sh
scripts/build.sh x86_64 i686

build=$here/build/x86_64
tests/harness/display.sh start "$build"
tests/harness/wine-prefix.sh start "$build"
trap 'tests/harness/wine-prefix.sh stop "$build"; tests/harness/display.sh stop "$build"' EXIT
status=0
"$build/wine-run.sh" "$build/app/QuilloryInstaller.exe" || status=$?
echo "[run] installer exited with $status; its log is under $build/wine-prefix/drive_c/users/*/Temp/Talvenor/IXO/"
exit $status
