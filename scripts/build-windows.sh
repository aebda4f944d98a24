#!/usr/bin/env bash
# Cross-builds the Windows plug-in build-windows/ZizEdovov.dll on Debian 12.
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
AR_WIN="$TRIPLE-ar"
SRC_LIST=/etc/apt/sources.list.d/zi-deb-src.sources

log() { printf '[build-windows] %s\n' "$*"; }

APT_UPDATED=0
aptUpdate() {
    if [[ $APT_UPDATED -eq 0 ]]; then
        log "apt-get update"
        apt-get update -qq
        APT_UPDATED=1
    fi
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

# Prints deb-src entries mirroring the Debian archive's deb entries (both source-list formats).
debSrcEntries() {
    local f line opts uri suite comps
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f ]] || continue
        # One-line entries ("deb [opts] uri suite components") become deb822 stanzas.
        while read -r line; do
            opts=""
            if [[ $line == \[* ]]; then opts="${line%%]*}"; line="${line#*]}"; fi
            read -r uri suite comps <<<"$line"
            [[ $uri == *debian* && -n $suite ]] || continue
            printf 'Types: deb-src\nURIs: %s\nSuites: %s\n' "$uri" "$suite"
            [[ -z $comps ]] || printf 'Components: %s\n' "$comps"
            if [[ $opts =~ signed-by=([^[:space:]]+) ]]; then printf 'Signed-By: %s\n' "${BASH_REMATCH[1]}"; fi
            printf '\n'
        done < <(sed -n -E 's/^[[:space:]]*deb[[:space:]]+//p' "$f")
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f && $f != "$SRC_LIST" ]] || continue
        # Stanzas are separated by blank lines; keep enabled Debian ones whose Types has deb.
        awk 'BEGIN { RS = ""; FS = "\n" }
             {
               types = ""; uris = ""; enabled = 1
               for (i = 1; i <= NF; i++) {
                 if ($i ~ /^Types:/) types = $i
                 if ($i ~ /^URIs:/) uris = $i
                 if ($i ~ /^Enabled:[ \t]*no/) enabled = 0
               }
               if (!enabled || types !~ /[: ]deb( |$)/ || uris !~ /debian/) next
               for (i = 1; i <= NF; i++) {
                 if ($i ~ /^Types:/) print "Types: deb-src"
                 else if ($i !~ /^#/) print $i
               }
               print ""
             }' "$f"
    done
}

# Makes `apt-get source glew` possible: adds deb-src entries next to the existing deb ones if needed.
ensureDebSrc() {
    if apt-cache showsrc glew 2>/dev/null | grep -q '^Package: glew$'; then
        return
    fi
    if [[ ! -f $SRC_LIST ]]; then
        local entries
        entries="$(debSrcEntries)"
        if [[ -z $entries ]]; then
            echo "build-windows: found no Debian deb entry in /etc/apt to mirror as deb-src" >&2
            exit 1
        fi
        log "adding $SRC_LIST"
        printf '# Added by scripts/build-windows.sh: source packages (glew) for the Windows cross build.\n%s\n' \
            "$entries" >"$SRC_LIST"
    fi
    APT_UPDATED=0
    aptUpdate
    if ! apt-cache showsrc glew 2>/dev/null | grep -q '^Package: glew$'; then
        echo "build-windows: the glew source package is still not known to apt (see $SRC_LIST)" >&2
        exit 1
    fi
}

# Static GLEW for Windows (glew32s, GLEW_STATIC) from Debian's glew source, into $DEPS.
buildGlew() {
    if [[ -f $DEPS/lib/libglew32s.a && -f $DEPS/include/GL/glew.h ]]; then
        return
    fi
    ensureDebSrc
    local work="$DEPS/src"
    rm -rf "$work"
    mkdir -p "$work"
    log "apt-get source glew"
    (cd "$work" && apt-get source -qq glew >/dev/null 2>"$work/apt-source.log") || {
        cat "$work/apt-source.log" >&2
        exit 1
    }
    local dir
    dir="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'glew-*' | head -n1)"
    if [[ -z $dir || ! -f $dir/src/glew.c ]]; then
        echo "build-windows: unpacked glew source has no src/glew.c" >&2
        exit 1
    fi
    log "compiling $(basename "$dir") for $TRIPLE"
    "$CC_WIN" -O2 -DGLEW_STATIC -DGLEW_NO_GLU -I"$dir/include" -c "$dir/src/glew.c" -o "$work/glew.o"
    mkdir -p "$DEPS/lib" "$DEPS/include/GL"
    rm -f "$DEPS/lib/libglew32s.a"
    "$AR_WIN" rcs "$DEPS/lib/libglew32s.a" "$work/glew.o"
    cp "$dir"/include/GL/*.h "$DEPS/include/GL/"
    rm -rf "$work"
}

main() {
    if [[ $(id -u) -ne 0 ]] && ! command -v "$CC_WIN" >/dev/null; then
        echo "build-windows: run as root the first time (it installs packages with apt-get)" >&2
        exit 1
    fi
    ensurePackages g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake ninja-build dpkg-dev
    buildGlew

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
    log "building"
    cmake --build "$BUILD" -j "$JOBS" --target ZizEdovov "$@"
    log "built $BUILD/ZizEdovov.dll"
}

main "$@"
