#!/usr/bin/env bash
# check-exe-format.sh <exe> <i686|x86_64>
# The shipped program is a 32-bit GUI executable; its twin a 64-bit one.
set -eu
exe=$1
arch=$2
desc=$(file -b "$exe")
case "$arch" in
i686)   want='PE32 executable (GUI) Intel 80386' ;;
x86_64) want='PE32+ executable (GUI) x86-64' ;;
*)      echo "unknown architecture $arch" >&2; exit 2 ;;
esac
case "$desc" in
"$want"*) echo "$exe: $desc" ;;
*) echo "$exe: expected '$want', got '$desc'" >&2; exit 1 ;;
esac
if [ "$arch" = i686 ]; then
    # Large-address aware: the 32-bit program may use up to 4 GiB on 64-bit Windows.
    chars=$(i686-w64-mingw32-objdump -p "$exe" | awk '/^Characteristics/{print $2}')
    if [ $(( chars & 0x20 )) -eq 0 ]; then
        echo "$exe: not large-address aware (characteristics $chars)" >&2; exit 1
    fi
fi
# Load-time imports: kernel32 and the C runtime only. Every other library is
# delay-loaded (app/delayload/) through the search the program limits to the
# system folder first thing, so no library beside the program is looked up
# before its code runs, nor any that a system library imports in turn.
objdump=x86_64-w64-mingw32-objdump
[ "$arch" = i686 ] && objdump=i686-w64-mingw32-objdump
for dll in $("$objdump" -p "$exe" | awk '/^\tDLL Name:/{print tolower($3)}'); do
    case "$dll" in
    kernel32.dll|msvcrt.dll) ;;
    *) echo "$exe: imports $dll at load time" >&2; exit 1 ;;
    esac
done
echo "$exe: load-time imports are kernel32 and msvcrt only"

# What a user downloads carries no debug information; it lies beside the
# program in <exe>.debug, which the program names in its debug link.
sections=$("$objdump" -h "$exe" | awk '$1 ~ /^[0-9]+$/ {print $2}')
if grep -q '^\.debug_' <<<"$sections"; then
    echo "$exe: carries debug sections:" $(grep '^\.debug_' <<<"$sections") >&2; exit 1
fi
if ! grep -qx '\.gnu_debuglink' <<<"$sections"; then
    echo "$exe: names no debug file (no .gnu_debuglink section)" >&2; exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"${arch}-w64-mingw32-objcopy" --dump-section .gnu_debuglink="$tmp/link" "$exe" "$tmp/copy"
link=$(tr '\0' '\n' <"$tmp/link" | head -n 1)
case "$link" in
"$(basename "$exe").debug") ;;
*) echo "$exe: its debug link names '$link', not $(basename "$exe").debug" >&2; exit 1 ;;
esac
if [ ! -s "$exe.debug" ] || ! "$objdump" -h "$exe.debug" | grep -q ' \.debug_info '; then
    echo "$exe.debug: missing, or without the program's debug information" >&2; exit 1
fi
echo "$exe: $(stat -c %s "$exe") bytes, debug information in $(basename "$exe").debug ($(stat -c %s "$exe.debug") bytes)"
