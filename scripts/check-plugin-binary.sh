#!/usr/bin/env bash
# Checks a built plug-in binary's interface with the system: what it exports and which libraries it needs.
#
#   scripts/check-plugin-binary.sh linux ZizEdovov.so
#       exports exactly plugMain and SetLogCallback; needs only the system's GL (libGL/libOpenGL/libGLX),
#       C and C++ runtime libraries: no GLEW, nothing else; no GLEW symbol, defined or wanted
#   scripts/check-plugin-binary.sh windows ZizEdovov.dll
#       exports exactly plugMain and SetLogCallback, undecorated; imports only DLLs every Windows has
#   scripts/check-plugin-binary.sh no-glew-host HOST ZizEdovov.so OUT.pam [HOST ARGS...]
#       HOST (our smoke host, zi_smoke) neither links libGLEW nor loads it while it loads the plug-in,
#       instantiates it and renders frames with it (HOST run ZizEdovov.so OUT.pam ...); needs an X display
# Exits non-zero with a message on the first failure.
set -euo pipefail

log() { printf '[check-plugin-binary] %s\n' "$*"; }
fail() {
    printf 'check-plugin-binary: %s\n' "$*" >&2
    exit 1
}

# The Linux libraries a plug-in may need: the GL dispatch libraries, the C and C++ runtimes.
LINUX_ALLOWED=" libGL.so.1 libOpenGL.so.0 libGLX.so.0 libstdc++.so.6 libgcc_s.so.1 libm.so.6 libc.so.6 libdl.so.2 libpthread.so.0 librt.so.1 ld-linux-x86-64.so.2 "

checkLinux() {
    local so="$1" needed name exports glew
    [[ -f $so ]] || fail "no file $so"
    needed="$(readelf -d "$so" | sed -n -E 's/.*\(NEEDED\).*\[(.+)\]$/\1/p')"
    for name in $needed; do
        [[ $LINUX_ALLOWED == *" $name "* ]] || fail "$so needs $name, which is not the system's GL, C or C++ runtime"
    done
    # ldd: everything it pulls in, transitively, must be found, and none of it may be GLEW.
    if ldd "$so" | grep -q 'not found'; then fail "$so: $(ldd "$so" | grep 'not found' | tr '\n' ' ')"; fi
    if ldd "$so" | grep -qi glew; then fail "$so loads GLEW: $(ldd "$so" | grep -i glew | tr '\n' ' ')"; fi
    exports="$(nm -D --defined-only "$so" | awk '$2 ~ /^[TDBWVRGiu]$/ { print $3 }' | sed 's/@.*//' | sort -u | tr '\n' ' ')"
    [[ $exports == "SetLogCallback plugMain " ]] || fail "$so exports '$exports', expected SetLogCallback and plugMain"
    glew="$(nm -D "$so" | grep -i glew || true)"
    [[ -z $glew ]] || fail "$so has GLEW symbols in its dynamic symbol table: $glew"
    log "$(basename "$so") exports: ${exports% }; needs: $(tr '\n' ' ' <<<"$needed")"
}

checkWindows() {
    local dll="$1" dump exports imports name
    [[ -f $dll ]] || fail "no file $dll"
    dump="$(x86_64-w64-mingw32-objdump -p "$dll")"
    exports="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
        sed -n -E 's/^[[:space:]]*\[ *[0-9]+\] (.+)$/\1/p' | sort -u | tr '\n' ' ')"
    [[ $exports == "SetLogCallback plugMain " ]] || fail "$dll exports '$exports', expected SetLogCallback and plugMain"
    imports="$(sed -n -E 's/^[[:space:]]*DLL Name: (.+)$/\1/p' <<<"$dump")"
    for name in $imports; do
        case "${name,,}" in
        kernel32.dll | user32.dll | gdi32.dll | opengl32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | \
            shell32.dll | advapi32.dll | ole32.dll) ;;
        *) fail "$dll imports $name, which a Windows machine may not have" ;;
        esac
    done
    log "$(basename "$dll") exports: ${exports% }; imports: $(tr '\n' ' ' <<<"$imports")"
}

checkNoGlewHost() {
    local hostExe="$1" so="$2" out="$3"
    shift 3
    [[ -x $hostExe ]] || fail "no host program $hostExe"
    if readelf -d "$hostExe" | grep -i 'NEEDED' | grep -qi glew; then fail "$hostExe links libGLEW itself"; fi
    if ldd "$hostExe" | grep -qi glew; then fail "$hostExe loads libGLEW: $(ldd "$hostExe" | grep -i glew)"; fi
    # Every library the process loads while it drives the plug-in, as the dynamic loader reports it.
    local trace
    trace="$(mktemp -d)"
    if ! LD_DEBUG=files LD_DEBUG_OUTPUT="$trace/ld" "$hostExe" run "$so" "$out" "$@" >"$trace/run.log" 2>&1; then
        cat "$trace/run.log" >&2
        fail "$hostExe could not load and run $so"
    fi
    if cat "$trace"/ld.* | grep -E 'file=[^ ]*[Gg][Ll][Ee][Ww]' | grep -q .; then
        fail "libGLEW was loaded into the host process: $(cat "$trace"/ld.* | grep -i 'file=.*glew' | head -n2)"
    fi
    grep -q "file=$so " "$trace"/ld.* || grep -q "file=$(basename "$so") " "$trace"/ld.* ||
        grep -q "$(basename "$so")" "$trace"/ld.* || fail "the loader trace does not show $so being loaded"
    rm -rf "$trace"
    log "$(basename "$hostExe") (no GLEW of its own) loaded $(basename "$so") and rendered with it"
}

case "${1:-}" in
linux) checkLinux "${2:?the .so}" ;;
windows) checkWindows "${2:?the .dll}" ;;
no-glew-host) shift; checkNoGlewHost "$@" ;;
*)
    echo "usage: scripts/check-plugin-binary.sh linux SO | windows DLL | no-glew-host HOST SO OUT.pam [ARGS]" >&2
    exit 2
    ;;
esac
