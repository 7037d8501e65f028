#!/bin/sh
# planted-library-run.sh <build dir> <window driver> <planted library> <names file>
# The planted-library check (planted-library.sh) over whole runs of the
# installer's windows against the run command's local world
# (tools/run_world/run_world.py on the test server of the build's fixture):
# the window driver (tools/window_run), which loads libraries as the shipped
# program does, is copied into a folder of its own with a library planted
# beside it under each name of the names file, Wine is told to prefer such
# files to its own (WINEDLLOVERRIDES n,b), and the driver runs three times:
#   - an ordinary run with its autopilot: the downloads and the web services
#     over TLS, the install, the product's start and the browser's page, the
#     close;
#   - a run whose product installer fails: the automatic log upload, the
#     failed page, the error report sent from it, the close;
#   - a run that crashes on a worker thread once the start page is prepared:
#     the crash filter's track report, its analytics record and the dump.
# Passes when every run ended as it should and no planted library was ever
# loaded: none left "<name>.dll.loaded" beside it, and Wine's load log
# (WINEDEBUG +loaddll) names no library of the driver's folder but the
# driver. Prints the libraries the runs loaded.
set -eu
build=$1
driver=$2
planted=$3
names_file=$4
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
world=$source_dir/tools/run_world/run_world.py
state=$build/testserver
wine=$build/wine-run.sh
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | sed 's#/#\\#g')"; }

temp=$(mktemp -d "$build/planted-library-run.XXXXXX")
# Each run's world folder and TEMP lie on the prefix's own drive (C:; the
# world's tool names such folders on C:): the installer keeps its downloads
# and its logs only where no other account can change any level of the road,
# and a checkout under /tmp lies under a folder that every account may
# change. Only the driver and its planted libraries stay in the build folder.
prefix=$(. "$build/wine-env.sh" && printf '%s' "$WINEPREFIX")
drive_temp_name=ixo-planted-library-$(basename "$temp")
drive_temp=$prefix/drive_c/$drive_temp_name
# The runs install the sample product of the run command's world into the
# build's prefix: forgotten afterwards, as the world's own preparation
# forgets an earlier one, so that no later test finds it installed.
forget() {
    for file in "$drive_temp"/*/registry.reg; do
        [ -f "$file" ] || continue
        key=$(sed -n 's/^\[HKEY_LOCAL_MACHINE\\\(.*\)\\chrome\.exe\]$/\1/p' "$file" | tr -d '\r\000' | head -n 1)
        printf 'Windows Registry Editor Version 5.00\r\n\r\n' >"$temp/forget.reg"
        for view in "" 'Wow6432Node\'; do
            for product in Quillory QuilloryHelper; do
                printf '[-HKEY_LOCAL_MACHINE\\Software\\%sTalvenor\\%s]\r\n\r\n' "$view" "$product" >>"$temp/forget.reg"
            done
        done
        [ -z "$key" ] || printf '[-HKEY_LOCAL_MACHINE\\%s]\r\n\r\n' "${key%\\App Paths}" >>"$temp/forget.reg"
        WINEDEBUG=-all "$wine" reg import "$(winpath "$temp/forget.reg")" /reg:64 >/dev/null 2>&1 || true
    done
}
trap 'forget; rm -rf "$temp" "$drive_temp"' EXIT

mkdir "$temp/app"
program=$temp/app/$(basename "$driver")
cp "$driver" "$program"
names=$(sed 's/#.*//' "$names_file")
overrides=""
for name in $names; do
    cp "$planted" "$temp/app/$name.dll"
    overrides="$overrides${overrides:+,}$name"
done
export IXO_EXTRA_DLLOVERRIDES="$overrides=n,b"

failures=""
fail() { failures="$failures
$1"; }

# run <name> <world option or ""> <driver options...>: prepares a world of
# its own in $drive_temp/<name> (--fail: the product's installer fails),
# starts the driver on it with a TEMP of the run's own (through a batch file:
# Wine takes TEMP from the prefix, not from this shell), keeps its load log in
# $temp/<name>.loads and its exit status in $status.
run() {
    name=$1
    variant=$2
    shift 2
    folder=$drive_temp/$name
    (umask 022 && mkdir -p "$folder.temp")
    env=$(python3 "$world" prepare --build "$build" --state "$state" --run "$folder" --size-mib 2 --rate 0 \
        ${variant:+"$variant"})
    plan=$(printf '%s\n' "$env" | sed -n 's/^IXO_FAKE_INSTALLER_PLAN=//p')
    registry=$(printf '%s\n' "$env" | sed -n 's/^IXO_REGISTRY_FILE=//p')
    WINEDEBUG=-all "$wine" reg import "$registry" /reg:64 >/dev/null 2>&1 ||
        { echo "$name: the world's registry entries could not be written"; exit 1; }
    {
        printf '@set TEMP=%s\r\n@set TMP=%s\r\n' "C:\\$drive_temp_name\\$name.temp" "C:\\$drive_temp_name\\$name.temp"
        printf '@%s %s %s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$(winpath "$program")" "$*" "C:\\$drive_temp_name\\$name"
    } >"$temp/$name.cmd"
    printf '== %s: %s %s (world in %s)\n' "$name" "$(basename "$program")" "$*" "$folder"
    status=0
    # Bounded: the autopilot's own steps give up well before.
    IXO_FAKE_INSTALLER_PLAN=$plan WINEDEBUG=+pid,+loaddll timeout 600 "$wine" cmd /c "$(winpath "$temp/$name.cmd")" \
        </dev/null >"$temp/$name.out" 2>"$temp/$name.loads" || status=$?
    tr -d '\r' <"$temp/$name.out"
}

# summary <name> <driver status> [--fail]: what the run left, as the run command says it.
summary() {
    python3 "$world" summary --state "$state" --run "$drive_temp/$1" --installer-exit "$2" ${3:+"$3"} 2>&1 || true
}

run ordinary "" --autopilot
out=$(summary ordinary "$status")
echo "$out"
echo "$out" | grep -q '^\[run\] result: the installer exited with 0; installed and started, close type 0 ' ||
    fail "the ordinary run did not end with the product installed and started (close type 0)"

cat >"$temp/failed_report.txt" <<'SCRIPT'
# The product's installer fails for good: the failed page, an error report
# sent from it, the box that thanks for it, the close.
on ixo_privacybox btn_agree_install
wait page start
click cbx_agree
click btn_install
wait page failed 300
type edit_contact user@example.test
type edit_remark The installation stopped with an error.
click btn_send_report
answer ixo_messagebox btn_ok
wait end
SCRIPT
run failed --fail "--autopilot=$(winpath "$temp/failed_report.txt")"
out=$(summary failed "$status" --fail)
echo "$out"
echo "$out" | grep -q '^\[run\] close type: 10$' && [ "$status" -eq 0 ] ||
    fail "the failing run did not end with its error report sent (close type 10) and exit code 0"

# The exit code is the exception's (0xC0000005), of which a shell sees the low byte.
run crash "" --crash=worker
out=$(summary crash "$status")
echo "$out"
echo "$out" | grep -q '^\[run\] close type: 5$' && [ "$status" -eq 5 ] ||
    fail "the crashing run did not end in the crash filter (close type 5, exit code 0xC0000005)"
[ -s "$program.dmp" ] || fail "the crashing run left no dump beside the program"

# Each line of the load log begins with the ids of its process and thread.
printf '== libraries the program loaded in the runs:\n'
for loads in "$temp"/*.loads; do
    ids=$(grep -F "\\$(basename "$program")\"" "$loads" | grep 'Loaded L"' | cut -d: -f1 | sort -u)
    for id in $ids; do grep "^$id:" "$loads"; done
done | grep -o 'Loaded L"[^"]*"' | sed 's/.*\\//; s/"$//' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' '
printf '\n'
loaded=$(cd "$temp/app" && ls ./*.loaded 2>/dev/null || true)
[ -z "$loaded" ] || fail "planted libraries ran: $(echo $loaded | sed 's#\./##g')"
# Wine names every library it maps, with its folder, even one whose own
# start never ran.
app=$(winpath "$temp/app" | sed 's#\\#\\\\#g')
beside=$(grep -hiF "Loaded L\"$app\\\\" "$temp"/*.loads | grep -viF "\\$(basename "$program")\"" || true)
[ -z "$beside" ] || fail "libraries were loaded from beside the program:
$beside"
if [ -n "$failures" ]; then
    printf 'FAILED:%s\n' "$failures"
    exit 1
fi
echo "no planted library was loaded in the three runs"
