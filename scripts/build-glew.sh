#!/usr/bin/env bash
# Builds a static GLEW from Debian's own glew source package, for the plug-in to carry inside itself:
# the one place both plug-in builds get GLEW from (scripts/build-windows.sh calls it for Windows).
#
#   scripts/build-glew.sh linux   [DEPS]   # DEPS/lib/libGLEW.a: PIC, GLX, hidden symbols (default build/deps)
#   scripts/build-glew.sh windows [DEPS]   # DEPS/lib/libglew32s.a with mingw-w64 (default build-windows/deps)
#
# Both also install DEPS/include/GL/*.h and GLEW's licence texts (upstream LICENSE.txt and Debian's
# copyright file) into DEPS/share/glew/, which the release archives carry. Run as root the first time:
# to fetch the source it may add deb-src entries mirroring the machine's Debian deb entries in
# /etc/apt/sources.list.d/zi-deb-src.sources. Does nothing when DEPS already holds the result.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SRC_LIST=/etc/apt/sources.list.d/zi-deb-src.sources

log() { printf '[build-glew] %s\n' "$*"; }
fail() {
    printf 'build-glew: %s\n' "$*" >&2
    exit 1
}

APT_UPDATED=0
aptUpdate() {
    if [[ $APT_UPDATED -eq 0 ]]; then
        log "apt-get update"
        apt-get update -qq
        APT_UPDATED=1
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
            echo "build-glew: found no Debian deb entry in /etc/apt to mirror as deb-src" >&2
            exit 1
        fi
        log "adding $SRC_LIST"
        printf '# Added by scripts/build-glew.sh: source packages (glew) for the plug-in builds.\n%s\n' \
            "$entries" >"$SRC_LIST"
    fi
    APT_UPDATED=0
    aptUpdate
    if ! apt-cache showsrc glew 2>/dev/null | grep -q '^Package: glew$'; then
        echo "build-glew: the glew source package is still not known to apt (see $SRC_LIST)" >&2
        exit 1
    fi
}

# Unpacks Debian's glew source (patches applied) into $1.
fetchGlewSource() {
    local work="$1"
    ensureDebSrc
    log "apt-get source glew"
    (cd "$work" && apt-get source -qq glew >/dev/null 2>"$work/apt-source.log") || {
        cat "$work/apt-source.log" >&2
        exit 1
    }
}

main() {
    local target="${1:-}" deps="${2:-}" cc ar lib flags=()
    case "$target" in
    linux)
        deps="${deps:-$ROOT/build/deps}"
        cc="${CC:-cc}"
        ar=ar
        lib=libGLEW.a
        # Position-independent for the shared plug-in, GLX for Linux, and every GLEW symbol hidden so that
        # nothing but plugMain and SetLogCallback leaves the plug-in and a host's own GLEW never mixes in.
        flags=(-fPIC -fvisibility=hidden)
        ;;
    windows)
        deps="${deps:-$ROOT/build-windows/deps}"
        cc=x86_64-w64-mingw32-gcc-posix
        ar=x86_64-w64-mingw32-ar
        lib=libglew32s.a
        ;;
    *)
        echo "usage: scripts/build-glew.sh linux|windows [DEPS]" >&2
        exit 2
        ;;
    esac
    deps="$(mkdir -p "$deps" && cd "$deps" && pwd)"
    if [[ -f $deps/lib/$lib && -f $deps/include/GL/glew.h && -f $deps/share/glew/LICENSE.txt ]]; then
        return
    fi
    command -v "$cc" >/dev/null || fail "no compiler $cc"
    command -v dpkg-source >/dev/null || fail "apt-get source needs dpkg-source (Debian package dpkg-dev)"

    local work="$deps/src" dir
    rm -rf "$work"
    mkdir -p "$work"
    fetchGlewSource "$work"
    dir="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'glew-*' | head -n1)"
    [[ -n $dir && -f $dir/src/glew.c ]] || fail "unpacked glew source has no src/glew.c"
    log "compiling $(basename "$dir") for $target"
    "$cc" -O2 "${flags[@]}" -DGLEW_STATIC -DGLEW_NO_GLU -I"$dir/include" -c "$dir/src/glew.c" -o "$work/glew.o"
    mkdir -p "$deps/lib" "$deps/include/GL" "$deps/share/glew"
    rm -f "$deps/lib/$lib"
    "$ar" rcs "$deps/lib/$lib" "$work/glew.o"
    cp "$dir"/include/GL/*.h "$deps/include/GL/"
    cp "$dir/LICENSE.txt" "$deps/share/glew/LICENSE.txt"
    [[ ! -f $dir/debian/copyright ]] || cp "$dir/debian/copyright" "$deps/share/glew/copyright"
    basename "$dir" >"$deps/share/glew/SOURCE"
    rm -rf "$work"
    log "built $deps/lib/$lib"
}

main "$@"
