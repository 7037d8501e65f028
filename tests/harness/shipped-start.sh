#!/bin/sh
# shipped-start.sh <build dir> <startup probe> <program>
# Starts the shipped program as a user would, with no network at all (a
# network namespace of its own: its placeholder hosts reach nothing, not even
# a name server), waits for its skinned start page to be shown and painted,
# and closes it through its close button and the box that asks. Passes when
# the program reports a painted 600-wide window and exits with 0 and its log
# in the temporary folder ends its message loop. Skipped (77) where no network
# namespace can be made.
set -eu
build=$1
probe=$2
program=$3
unshare -n true 2>/dev/null || { echo "no network namespace can be made here: skipped"; exit 77; }
# The temporary folder lies on the prefix's own drive (C:): the program writes
# its log only where no other account can change any level of the road, and
# a checkout under /tmp lies under a folder that every account may change.
prefix=$(. "$build/wine-env.sh" && printf '%s' "$WINEPREFIX")
temp=$(mktemp -d "$prefix/drive_c/ixo-shipped-start.XXXXXX")
trap 'rm -rf "$temp"' EXIT
out=$(unshare -n "$build/wine-run.sh" "$probe" --class IXO --temp "C:\\$(basename "$temp")" \
    --settle 300 --close-click 580,16 --box ixo_ --timeout 60000 -- "$program" 2>&1 | tr -d "\r") || true
echo "$out"
echo "$out" | grep -q '^start_painted_ms=' || { echo "the start page was not painted"; exit 1; }
echo "$out" | grep -q '^window_width=600$' || { echo "the window is not 600 wide"; exit 1; }
echo "$out" | grep -q '^exit_code=0$' || { echo "the program did not end with 0"; exit 1; }
grep -q 'MessageLoop end' "$temp/Talvenor/IXO/vqIXO.log" || { echo "the program log has no end of its message loop"; exit 1; }
