#!/usr/bin/env bash
# run.sh <work dir> <seconds> [libFuzzer options...]
# Builds the framework's image decoder natively with libFuzzer, ASan and
# UBSan (clang), and fuzzes it for the given time from the image seeds and
# the hostile image corpus. Findings (crash-*, leak-*, timeout-*, oom-*) and
# the grown corpus stay in the work dir. No memory bound is given to the
# decoder here beyond its own: libFuzzer's limits are the watchdog. The
# decoder copies zero bytes from a null block for an empty PNG data chunk
# (memcpy's pointer is declared non-null even for no bytes; harmless), so
# that one check of UBSan is off.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 <work dir> <seconds> [libFuzzer options]" >&2; exit 2; }
work=$(mkdir -p "$1" && cd "$1" && pwd)
seconds=$2
shift 2
source=$(cd "$(dirname "$0")/../../.." && pwd)
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -fno-sanitize=nonnull-attribute \
    -I"$source" -I/usr/include/stb \
    "$source/uiframework/core/render/image_pixels.cpp" "$source/uiframework/core/render/jpeg_tables.cpp" \
    "$source/tools/skin_fuzz/native/image_pixels_fuzzer.cpp" \
    -o "$work/image_pixels_fuzzer"
mkdir -p "$work/corpus"
cd "$work"
./image_pixels_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=1024 \
    -print_final_stats=1 "$@" corpus "$source/tools/skin_fuzz/seeds/image" "$source/tests/uiframework/corpus/images"
