#!/usr/bin/env bash
# build.sh [x86_64|i686 ...]: configures and builds the given targets (default
# both) into build/<arch>. Dependencies must be set up (scripts/setup.sh).
# IXO_BUILD_TESTS=OFF leaves the test programs out (the program and the
# tools of the test world are still built); IXO_BUILD_TARGETS names the only
# targets to build (for example QuilloryInstaller).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(x86_64 i686)
for arch in "${targets[@]}"; do
    dir=$here/build/$arch
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-$arch-w64-mingw32.cmake" \
        -DIXO_DEPS_PREFIX="${IXO_DEPS:-/opt/ixo-deps}/$arch-w64-mingw32/current" \
        -DBUILD_TESTING="${IXO_BUILD_TESTS:-ON}" >/dev/null
    # shellcheck disable=SC2086
    cmake --build "$dir" ${IXO_BUILD_TARGETS:+--target $IXO_BUILD_TARGETS}
    "$here/tests/harness/check-exe-format.sh" "$dir/app/QuilloryInstaller.exe" "$arch"
done
