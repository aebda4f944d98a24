#!/usr/bin/env bash
# Cross-builds the Windows plug-in build-windows/ZizEdovov.dll, and every other effect's DLL, on Debian 12.
# Run as root on a fresh machine: installs the mingw-w64 compilers, builds a static GLEW from Debian's
# own glew source package into build-windows/deps, then configures and builds with CMake.
# Idempotent: a second run only rebuilds what changed.
#
#   scripts/build-windows.sh                # the DLL
#   scripts/build-windows.sh zi_smoke       # the DLL and further targets (our Windows smoke host)
#   JOBS=1 scripts/build-windows.sh         # fewer parallel compiles
#   ZI_WINDOWS_CMAKE_ARGS="-DZI_BUILD_HOST=OFF" scripts/build-windows.sh   # extra first-configure options
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${ZI_WINDOWS_BUILD_DIR:-$ROOT/build-windows}"
DEPS="$BUILD/deps"
JOBS="${JOBS:-2}"
TRIPLE=x86_64-w64-mingw32
CC_WIN="$TRIPLE-gcc-posix"

log() { printf '[build-windows] %s\n' "$*"; }

aptUpdate() {
    log "apt-get update"
    apt-get update -qq
}

# Installs the Debian packages that are not there yet; does nothing (and asks no server) otherwise.
ensurePackages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [[ ${#missing[@]} -gt 0 ]]; then
        aptUpdate
        log "apt-get install ${missing[*]}"
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
}

main() {
    if [[ $(id -u) -ne 0 ]] && ! command -v "$CC_WIN" >/dev/null; then
        echo "build-windows: run as root the first time (it installs packages with apt-get)" >&2
        exit 1
    fi
    ensurePackages g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build dpkg-dev g++ glslang-tools
    # Static GLEW (glew32s, GLEW_STATIC) from Debian's glew source, the same route as the Linux build.
    bash "$ROOT/scripts/build-glew.sh" windows "$DEPS"

    if [[ ! -f $BUILD/build.ninja ]]; then
        log "configuring $BUILD"
        local extra=()
        read -r -a extra <<<"${ZI_WINDOWS_CMAKE_ARGS:-}"
        cmake -S "$ROOT" -B "$BUILD" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" \
            -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_PREFIX_PATH="$DEPS" \
            -DGLEW_INCLUDE_DIR="$DEPS/include" \
            -DGLEW_STATIC_LIBRARY="$DEPS/lib/libglew32s.a" \
            -DZI_BUILD_TESTS=OFF "${extra[@]}" >/dev/null
    fi
    # Every effect binary made under effects/ (one-file effects included): their list is written at configure.
    local effects=()
    mapfile -t effects < <(cut -d' ' -f1 "$BUILD/effect-binaries.txt")
    log "building ${effects[*]}"
    cmake --build "$BUILD" -j "$JOBS" --target "${effects[@]}" "$@"
    log "built $BUILD/ZizEdovov.dll and the other effects' DLLs"
}

main "$@"
