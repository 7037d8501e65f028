#!/bin/sh
# planted-library.sh <build dir> <startup probe> <program> <planted library> <names file>
# Copies the shipped program into a folder of its own with a library planted
# beside it under each name of the names file, the system libraries the
# program or the system code it calls could look for (version.dll, ...; a
# whole run's are checked by planted-library-run.sh), tells Wine to prefer such
# files to its own (WINEDLLOVERRIDES n,b), and starts the program as
# shipped-start.sh does, until its start page is painted, then closes it.
# Passes when the program ran and no planted library was ever loaded (each
# leaves "<name>.dll.loaded" when it is). Skipped (77) where no network
# namespace can be made.
set -eu
build=$1
probe=$2
program=$3
planted=$4
names_file=$5
unshare -n true 2>/dev/null || { echo "no network namespace can be made here: skipped"; exit 77; }
temp=$(mktemp -d "$build/planted-library.XXXXXX")
# The program's temporary folder lies on the prefix's own drive (C:), as in
# shipped-start.sh: its road is sound wherever the checkout lies, so the
# program does there what it does for a user (its logs included).
prefix=$(. "$build/wine-env.sh" && printf '%s' "$WINEPREFIX")
drive_temp=$(mktemp -d "$prefix/drive_c/ixo-planted-library.XXXXXX")
trap 'rm -rf "$temp" "$drive_temp"' EXIT
mkdir "$temp/app"
cp "$program" "$temp/app/"
names=$(sed 's/#.*//' "$names_file")
overrides=""
for name in $names; do
    cp "$planted" "$temp/app/$name.dll"
    overrides="$overrides${overrides:+,}$name"
done
export IXO_EXTRA_DLLOVERRIDES="$overrides=n,b"
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | sed 's#/#\\#g')"; }
out=$(unshare -n "$build/wine-run.sh" "$probe" --class IXO --temp "C:\\$(basename "$drive_temp")" \
    --settle 300 --close-click 580,16 --box ixo_ --timeout 60000 -- "$(winpath "$temp/app/$(basename "$program")")" \
    2>&1 | tr -d "\r") || true
echo "$out"
loaded=$(cd "$temp/app" && ls *.loaded 2>/dev/null || true)
[ -z "$loaded" ] || { echo "planted libraries were loaded: $loaded"; exit 1; }
echo "$out" | grep -q '^start_painted_ms=' || { echo "the start page was not painted"; exit 1; }
echo "$out" | grep -q '^exit_code=0$' || { echo "the program did not end with 0"; exit 1; }
echo "no planted library was loaded"
