#!/usr/bin/env bash
# Prepares a Debian 12 machine (as root) to build and test the installer:
# system packages, then libcurl, minizip and GoogleTest cross-built for both
# Windows targets, or for those named (setup.sh x86_64, setup.sh i686). What
# it builds goes under $IXO_DEPS (outside the work tree), one prefix per
# target, keyed by versions, so a second run skips it.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
deps_root=${IXO_DEPS:-/opt/ixo-deps}
src_root=$deps_root/src
jobs=$(nproc)

curl_version=7.88.1
zlib_source_version=1:1.2.13.dfsg-1

log() { printf '[setup] %s\n' "$*"; }

install_packages() {
    local sources=/etc/apt/sources.list.d/debian.sources
    if [ -f "$sources" ] && grep -q '^Types: deb$' "$sources"; then
        log "enabling source entries"
        sed -i 's/^Types: deb$/Types: deb deb-src/' "$sources"
        rm -f /var/lib/apt/lists/lock
        apt-get update -qq
    fi
    local pkgs=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
                libz-mingw-w64-dev wine wine64 xvfb xauth googletest libstb-dev cmake ninja-build
                python3 openssl fonts-liberation imagemagick dpkg-dev nginx aria2 file mono-mcs xcompmgr)
    local missing=()
    for p in "${pkgs[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        log "installing ${missing[*]}"
        [ -n "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v lock)" ] || apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null \
            || { apt-get update -qq; DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null; }
    fi
}

fetch_sources() {
    mkdir -p "$src_root"
    cd "$src_root"
    if [ ! -d "curl-$curl_version" ]; then
        log "fetching curl source"
        apt-get source -qq "curl=$(apt-cache showsrc curl | awk '/^Version:/{print $2; exit}')" >/dev/null 2>&1 \
            || apt-get source -qq curl >/dev/null
    fi
    if [ ! -d zlib-1.2.13.dfsg ]; then
        log "fetching zlib source"
        apt-get source -qq "zlib=$zlib_source_version" >/dev/null
    fi
}

build_target() {
    local triplet=$1
    local prefix=$deps_root/$triplet/$deps_key
    if [ -f "$prefix/.complete" ]; then
        log "$triplet: dependencies present in $prefix"
        ln -sfn "$prefix" "$deps_root/$triplet/current"
        return
    fi
    log "$triplet: building dependencies into $prefix"
    rm -rf "$prefix"
    mkdir -p "$prefix"
    local work
    work=$(mktemp -d "$deps_root/build-$triplet.XXXX")
    local tc=$here/cmake/toolchain-$triplet.cmake

    cmake -S "$src_root/curl-$curl_version" -B "$work/curl" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
        -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_USE_LIBSSH2=OFF \
        -DUSE_LIBIDN2=OFF -DCURL_USE_LIBPSL=OFF -DENABLE_UNICODE=ON \
        -DCURL_ZLIB=ON -DZLIB_LIBRARY=/usr/$triplet/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$triplet/include \
        -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF >"$work/curl.log" 2>&1 \
        || { tail -40 "$work/curl.log"; exit 1; }
    cmake --build "$work/curl" -j "$jobs" >>"$work/curl.log" 2>&1 || { tail -40 "$work/curl.log"; exit 1; }
    cmake --install "$work/curl" >>"$work/curl.log" 2>&1

    cmake -S "$here/cmake/minizip" -B "$work/minizip" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DMINIZIP_SOURCE_DIR="$src_root/zlib-1.2.13.dfsg/contrib/minizip" \
        >"$work/minizip.log" 2>&1 || { tail -40 "$work/minizip.log"; exit 1; }
    cmake --build "$work/minizip" -j "$jobs" >>"$work/minizip.log" 2>&1 || { tail -40 "$work/minizip.log"; exit 1; }
    cmake --install "$work/minizip" >>"$work/minizip.log" 2>&1

    cmake -S /usr/src/googletest -B "$work/gtest" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$tc" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF \
        >"$work/gtest.log" 2>&1 || { tail -40 "$work/gtest.log"; exit 1; }
    cmake --build "$work/gtest" -j "$jobs" >>"$work/gtest.log" 2>&1 || { tail -40 "$work/gtest.log"; exit 1; }
    cmake --install "$work/gtest" >>"$work/gtest.log" 2>&1

    rm -rf "$work"
    touch "$prefix/.complete"
    ln -sfn "$prefix" "$deps_root/$triplet/current"
}

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(x86_64 i686)
for arch in "${targets[@]}"; do
    case "$arch" in x86_64|i686) ;; *) echo "setup.sh: unknown target $arch (x86_64 or i686)" >&2; exit 2 ;; esac
done
if [ "$(id -u)" -ne 0 ]; then
    echo "setup.sh installs system packages: run it as root" >&2
    exit 1
fi
# Two set-ups may meet (the test command and the run command in two
# terminals, or CI beside a developer's build): the second waits for the
# first instead of deleting its half-built dependencies or meeting it in apt.
mkdir -p "$deps_root"
exec 9>"$deps_root/.setup.lock"
if ! flock -n 9; then
    log "another set-up is running; waiting for it"
    flock 9
fi
install_packages
# Keyed by the versions that go into the build (known once googletest is installed).
deps_key=curl-${curl_version}_zlib-1.2.13_gtest-$(dpkg-query -W -f='${Version}' googletest)_v1
fetch_sources
# The two targets side by side: much of a dependency's build is its
# configuration's checks, one compiler run after another, which leave the
# other cores idle.
builders=()
for arch in "${targets[@]}"; do
    build_target "$arch-w64-mingw32" &
    builders+=($!)
done
status=0
for builder in "${builders[@]}"; do
    wait "$builder" || status=1
done
[ "$status" -eq 0 ] || { log "a dependency build failed"; exit 1; }
log "done; dependencies under $deps_root"
