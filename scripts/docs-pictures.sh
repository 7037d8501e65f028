#!/usr/bin/env bash
# Remakes the README's pictures of the installer (docs/*.png) with the run
# command and the autopilot: an ordinary run (start page, settings, folder
# picker, download page), a run whose product installer fails (failed page)
# and a privacy-mode run. Each picture is the installer's part of a shot of
# the whole screen (the run's private display, blended by its compositing
# manager), as a person sees it. Run it after a change of the skin; like the
# run command it sets up and builds first, and each run ends the world it
# started.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
arch=${RUN_ARCH:-}
if [ -z "$arch" ]; then
    if scripts/can-run-32bit.sh && [ -x /usr/lib/wine/wine ]; then arch=i686; else arch=x86_64; fi
fi
export RUN_ARCH=$arch
pictures=$here/build/$arch/run-world/run/pictures
scripts=$here/tools/run_world/scripts
mkdir -p docs

# run <env...>: one run of the run command without a display.
run() {
    env -u DISPLAY RUN_SIZE_MIB=24 "$@" scripts/run.sh
}

# keep <shot> <file>: the autopilot numbers its pictures "NN-<shot>.png"; the
# shot taker cuts the window's part of the screen as "NN-<shot>.window.png".
keep() {
    local found
    found=$(ls "$pictures"/[0-9][0-9]-"$1".window.png 2>/dev/null | head -1)
    [ -n "$found" ] || { echo "[docs] the run left no screen picture '$1'" >&2; exit 1; }
    cp "$found" "docs/$2"
}

run RUN_SCRIPT="$scripts/start_and_download.txt"
keep start_page installer-start-page.png
keep start_page_settings installer-start-page-settings.png
keep folder_picker installer-folder-picker.png
keep download_page installer-download-page.png

run RUN_FAIL=1
keep failed_page installer-failed-page.png

run RUN_PRIVACY=1
keep privacy_page installer-privacy-page.png

echo "[docs] pictures written to docs/"
