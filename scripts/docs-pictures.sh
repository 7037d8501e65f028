#!/usr/bin/env bash
# Remakes the README's pictures of the installer (docs/*.png) with the run
# command and the autopilot: an ordinary run (start page, settings, download
# page), a run whose product installer fails (failed page) and a privacy-mode
# run. Run it after a change of the skin; like the run command it sets up and
# builds first, and each run ends the world it started.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
pictures=$here/build/x86_64/run-world/run/pictures
scripts=$here/tools/run_world/scripts
mkdir -p docs

# run <script> <env...>: one run of the run command without a display.
run() {
    local script=$1
    shift
    env -u DISPLAY RUN_SCRIPT="$scripts/$script" RUN_SIZE_MIB=24 "$@" scripts/run.sh
}

# keep <shot> <file>: the autopilot numbers its pictures "NN-<shot>.png".
keep() {
    local found
    found=$(ls "$pictures"/[0-9][0-9]-"$1".png 2>/dev/null | head -1)
    [ -n "$found" ] || { echo "[docs] the run left no picture '$1'" >&2; exit 1; }
    cp "$found" "docs/$2"
}

run start_and_download.txt
keep start_page installer-start-page.png
keep start_page_settings installer-start-page-settings.png
keep download_page installer-download-page.png

run failed.txt RUN_FAIL=1
keep failed_page installer-failed-page.png

run privacy.txt RUN_PRIVACY=1
keep privacy_page installer-privacy-page.png

echo "[docs] pictures written to docs/"
