#!/usr/bin/env bash
# run.sh <build dir> <target> <minutes> [skin_fuzz options...]
# Runs the fuzzer on one target for a bounded time in a Wine prefix and an
# Xvfb display of its own (<build dir>/skin-fuzz/<target>/), so that test
# runs of the same build may go on meanwhile and end their own prefix.
# Findings and summary.txt go to <build dir>/skin-fuzz/<target>/out/.
set -eu
[ $# -ge 3 ] || { echo "usage: $0 <build dir> skin|text|zip|image <minutes> [options]" >&2; exit 2; }
build=$(cd "$1" && pwd)
target=$2
minutes=$3
shift 3
source=$(cd "$(dirname "$0")/../.." && pwd)
harness=$source/tests/harness
env=$build/skin-fuzz/$target
mkdir -p "$env/out"
sed -e "s|^export WINEPREFIX=.*|export WINEPREFIX=\"$env/wine-prefix\"|" \
    -e "s|^IXO_BUILD_DIR=.*|IXO_BUILD_DIR=\"$env\"|" "$build/wine-env.sh" >"$env/wine-env.sh"
"$harness/display.sh" start "$env"
trap '"$harness/wine-prefix.sh" stop "$env"; "$harness/display.sh" stop "$env"' EXIT
"$harness/wine-prefix.sh" start "$env"
. "$env/wine-env.sh"
"$IXO_WINE_LOADER" "$build/tools/skin_fuzz/skin_fuzz.exe" --target "$target" --seconds $((minutes * 60)) \
    --out "$env/out" "$@"
