#!/usr/bin/env bash
# Smoke test of the Windows plug-in under wine (wine -> GLX -> Mesa llvmpipe on a private Xvfb gives a WGL
# 4.x core context). The platform layer's checks run as a Windows program; our smoke host, cross-built for
# Windows, drives build-windows/ZizEdovov.dll, and the same host built for Linux drives build/ZizEdovov.so
# with the same input, parameters and host times; the two last frames must match within a small
# tolerance. Then the performance log: a perf_on marker in %USERPROFILE%\Documents\ZevER\ of a profile
# folder with non-ASCII characters in its name must give perf.log lines from the DLL. Exits non-zero on
# any failure.
#
#   scripts/test-windows.sh
#   ZI_LINUX_BUILD_DIR=build-other scripts/test-windows.sh   # Linux reference from another build folder
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WIN_BUILD="${ZI_WINDOWS_BUILD_DIR:-$ROOT/build-windows}"
LINUX_BUILD="${ZI_LINUX_BUILD_DIR:-$ROOT/build}"
JOBS="${JOBS:-2}"
OUT="$WIN_BUILD/smoke"
RUN_TIMEOUT=300

log() { printf '[test-windows] %s\n' "$*"; }
fail() {
    printf 'test-windows: %s\n' "$*" >&2
    exit 1
}

ensurePackages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    if [[ ${#missing[@]} -gt 0 ]]; then
        log "apt-get install ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
}

cleanup() {
    # Only what this script started: the wine server of our private prefix and our Xvfb.
    if [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]]; then wineserver -k >/dev/null 2>&1 || true; fi
    if [[ -n ${ZI_XVFB_PID:-} ]]; then kill "$ZI_XVFB_PID" 2>/dev/null || true; fi
}

main() {
    [[ $(id -u) -eq 0 ]] || command -v wine >/dev/null || fail "run as root the first time (it installs packages)"
    # The Linux build's own packages come with the project's Linux set-up; these are the Windows test's.
    ensurePackages wine wine64 xvfb

    # The Linux reference: the plug-in and the smoke host from the Linux build folder.
    if [[ ! -f $LINUX_BUILD/CMakeCache.txt ]]; then
        log "configuring $LINUX_BUILD"
        cmake -S "$ROOT" -B "$LINUX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    log "building the Linux plug-in and smoke host in $LINUX_BUILD"
    cmake --build "$LINUX_BUILD" -j "$JOBS" --target ZizEdovov zi_smoke

    log "building the Windows plug-in and smoke host in $WIN_BUILD"
    bash "$ROOT/scripts/build-windows.sh" zi_smoke zi_platform_check
    local f
    for f in ZizEdovov.dll zi_smoke.exe zi_platform_check.exe; do
        [[ -f $WIN_BUILD/$f ]] || fail "the Windows build produced no $f"
    done
    # Exactly the two FFGL entry points, and only DLLs every Windows has (the C++ and GCC runtimes and GLEW
    # are linked in statically).
    bash "$ROOT/scripts/check-plugin-binary.sh" windows "$WIN_BUILD/ZizEdovov.dll" || fail "the DLL's interface is wrong"

    mkdir -p "$OUT"
    rm -f "$OUT/windows.pam" "$OUT/linux.pam"
    # shellcheck source=scripts/xvfb.sh
    source "$ROOT/scripts/xvfb.sh"
    zi_start_xvfb
    trap cleanup EXIT
    log "X display $DISPLAY"

    export WINEPREFIX="$WIN_BUILD/wineprefix" WINEARCH=win64 WINEDEBUG=-all
    # No Mono or Gecko: nothing here needs them and their installers would ask.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
        log "creating the wine prefix $WINEPREFIX"
        timeout "$RUN_TIMEOUT" wineboot -u >/dev/null 2>&1 || fail "wineboot failed"
        wineserver -w
    fi

    log "Windows: wine zi_platform_check.exe"
    (cd "$WIN_BUILD" && timeout "$RUN_TIMEOUT" wine ./zi_platform_check.exe) | tr -d '\r' ||
        fail "the Windows platform checks failed"

    log "Windows: wine zi_smoke.exe run ZizEdovov.dll"
    # Paths relative to the build folder, which wine sees as the current directory.
    (cd "$WIN_BUILD" && timeout "$RUN_TIMEOUT" wine ./zi_smoke.exe run ZizEdovov.dll smoke/windows.pam) | tr -d '\r' ||
        fail "the Windows smoke run failed"

    log "Linux: zi_smoke run ZizEdovov.so"
    timeout "$RUN_TIMEOUT" "$LINUX_BUILD/zi_smoke" run "$LINUX_BUILD/ZizEdovov.so" "$OUT/linux.pam" ||
        fail "the Linux smoke run failed"

    log "comparing the last frames"
    "$LINUX_BUILD/zi_smoke" compare "$OUT/windows.pam" "$OUT/linux.pam" || fail "Windows and Linux pictures differ"

    log "Windows: wine zi_smoke.exe perf ZizEdovov.dll (about six seconds of frames)"
    (cd "$WIN_BUILD" && timeout "$RUN_TIMEOUT" wine ./zi_smoke.exe perf ZizEdovov.dll smoke/perf) | tr -d '\r' ||
        fail "the Windows performance log wrote no line"
    log "passed"
}

main "$@"
