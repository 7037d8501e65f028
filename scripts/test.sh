#!/usr/bin/env bash
# The test command: sets the machine up (as root), builds the shipped i686
# program and its x86_64 twin, and runs the test suite under Wine against the
# x86_64 build. Where the machine can execute 32-bit code, the suite also runs
# against the i686 build under a 32-bit Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

if [ "$(id -u)" -eq 0 ]; then
    scripts/setup.sh
elif [ ! -f "${IXO_DEPS:-/opt/ixo-deps}/x86_64-w64-mingw32/current/.complete" ]; then
    echo "Dependencies are missing: run scripts/setup.sh as root first." >&2
    exit 1
fi

run32=0
if scripts/can-run-32bit.sh; then run32=1; fi

# The x86_64 twin with every test program. The i686 build makes the shipped
# program (so all of the product's code passes the 32-bit compiler); its test
# programs and tools are built only where this machine can run them. The
# suite spends most of its time waiting for windows, processes and servers:
# the i686 build compiles beside the x86_64 suite, at a lower priority, with
# its output kept in build/i686-build.log.
scripts/build.sh x86_64
mkdir -p build
i686_log=build/i686-build.log
i686_targets=
[ "$run32" -eq 1 ] || i686_targets=QuilloryInstaller
# In a session of its own, so that an interrupted run ends all of it. The
# kernel schedules a session as one group that weighs as much as the suite's
# whatever its processes' nice value, so the group itself is set to the lowest
# weight too: otherwise the build takes half of the machine from the suite.
IXO_BUILD_TARGETS=$i686_targets setsid bash -c \
    'echo 19 >/proc/self/autogroup 2>/dev/null || true; exec nice -n 19 "$@"' \
    lowest scripts/build.sh i686 >"$i686_log" 2>&1 &
builder=$!
trap 'kill -- -"$builder" 2>/dev/null || true' EXIT

jobs=${IXO_TEST_JOBS:-$(nproc)}
status=0
(cd build/x86_64 && ctest --output-on-failure --timeout 900 -j "$jobs") || status=1

if wait "$builder"; then
    tail -n 3 "$i686_log"
else
    cat "$i686_log"
    echo "[test] the i686 build failed" >&2
    exit 1
fi
trap - EXIT

if [ "$run32" -eq 1 ]; then
    if ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed'; then
        dpkg --add-architecture i386
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q wine32:i386 >/dev/null
    fi
    (cd build/i686 && ctest --output-on-failure --timeout 900 -j "$jobs") || status=1
else
    echo "[test] this machine runs no 32-bit code: the i686 build was built and checked, not run"
fi
exit $status
