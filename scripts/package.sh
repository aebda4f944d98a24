#!/usr/bin/env bash
# Builds the plug-in for Linux and Windows and writes the release archives:
#   dist/ZizEdovov-<version>-linux-x86_64.tar.gz   ZizEdovov.so
#   dist/ZizEdovov-<version>-windows-x64.zip       ZizEdovov.dll
# and beside it every other effect scripts/release-effects.txt lists,
# each in a folder ZizEdovov-<version>-<platform>/ with the user guide (USER-GUIDE.md), the parameter
# reference (parameters.md), ZizEdovov's own licence (LICENSE), the licence texts of what is linked in
# (licenses/) and SHA256SUMS over those files; dist/SHA256SUMS lists the two archives. The version is
# what the built plug-in reports in its information record (code 13), asked through the host interface by
# build/fxparams.
#
# Run as root on a fresh Debian 12 machine (packages come from scripts/setup-debian.sh and
# scripts/build-windows.sh). Reuses build/ and build-windows/: only what changed is rebuilt.
#
#   scripts/package.sh
#   ZI_LINUX_BUILD_DIR=... ZI_WINDOWS_BUILD_DIR=... ZI_DIST_DIR=... scripts/package.sh
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LINUX_BUILD="${ZI_LINUX_BUILD_DIR:-$ROOT/build}"
WIN_BUILD="${ZI_WINDOWS_BUILD_DIR:-$ROOT/build-windows}"
DIST="${ZI_DIST_DIR:-$ROOT/dist}"
JOBS="${JOBS:-$(nproc)}"

# The shipped effects, scripts/release-effects.txt without its comments; the first names the archives.
mapfile -t EFFECTS < <(grep -v '^[[:space:]]*\(#\|$\)' "$ROOT/scripts/release-effects.txt")

log() { printf '[package] %s\n' "$*"; }
fail() {
    printf 'package: %s\n' "$*" >&2
    exit 1
}

# The Linux plug-in with GLEW built in, and fxparams to ask it.
buildLinux() {
    bash "$ROOT/scripts/build-glew.sh" linux "$LINUX_BUILD/deps"
    # Configure (again): a build folder made before its deps/ existed picks the static GLEW up now.
    log "configuring $LINUX_BUILD"
    cmake -S "$ROOT" -B "$LINUX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    log "building ${EFFECTS[*]} and fxparams in $LINUX_BUILD"
    cmake --build "$LINUX_BUILD" -j "$JOBS" --target "${EFFECTS[@]}" fxparams
    local fx
    for fx in "${EFFECTS[@]}"; do bash "$ROOT/scripts/check-plugin-binary.sh" linux "$LINUX_BUILD/$fx.so"; done
}

buildWindows() {
    log "building the Windows plug-in in $WIN_BUILD"
    ZI_WINDOWS_BUILD_DIR="$WIN_BUILD" bash "$ROOT/scripts/build-windows.sh"
    local fx
    for fx in "${EFFECTS[@]}"; do bash "$ROOT/scripts/check-plugin-binary.sh" windows "$WIN_BUILD/$fx.dll"; done
}

# What every archive holds besides the plug-in: the guide, the parameter reference, the licences.
stageCommon() {
    local dir="$1" deps="$2"
    cp "$ROOT/docs/user-guide.md" "$dir/USER-GUIDE.md"
    cp "$ROOT/docs/parameters.md" "$dir/parameters.md"
    cp "$ROOT/LICENSE" "$dir/LICENSE"
    mkdir -p "$dir/licenses"
    cp "$deps/share/glew/LICENSE.txt" "$dir/licenses/GLEW-LICENSE.txt"
    cp "$deps/share/glew/copyright" "$dir/licenses/GLEW-debian-copyright.txt"
}

# SHA256SUMS over every other file of the folder, paths relative to it.
writeSums() {
    local dir="$1"
    (cd "$dir" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)
}

stageLinux() {
    local dir="$1" glewSource
    mkdir -p "$dir"
    # The build carries debug information; the user gets the plug-in without it.
    local fx
    for fx in "${EFFECTS[@]}"; do strip --strip-unneeded -o "$dir/$fx.so" "$LINUX_BUILD/$fx.so"; done
    stageCommon "$dir" "$LINUX_BUILD/deps"
    glewSource="$(cat "$LINUX_BUILD/deps/share/glew/SOURCE")"
    cat >"$dir/licenses/README.txt" <<TXT
ZizEdovov itself is under the MIT licence: ../LICENSE.
ZizEdovov.so contains, linked in statically:
  - GLEW ($glewSource, from Debian's glew source package): GLEW-LICENSE.txt (modified BSD, Mesa 3-D MIT
    and Khronos MIT licences), GLEW-debian-copyright.txt.
It uses the system's OpenGL, C and C++ runtime libraries, which are not part of this archive.
TXT
    writeSums "$dir"
}

stageWindows() {
    local dir="$1" glewSource gccVersion
    mkdir -p "$dir"
    local fx
    for fx in "${EFFECTS[@]}"; do x86_64-w64-mingw32-strip --strip-unneeded -o "$dir/$fx.dll" "$WIN_BUILD/$fx.dll"; done
    stageCommon "$dir" "$WIN_BUILD/deps"
    # The DLL links the GCC runtimes (libstdc++, libgcc), winpthreads and the mingw-w64 CRT statically.
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$dir/licenses/GCC-runtime-debian-copyright.txt"
    cp /usr/share/common-licenses/GPL-3 "$dir/licenses/GPL-3.txt"
    cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$dir/licenses/mingw-w64-debian-copyright.txt"
    glewSource="$(cat "$WIN_BUILD/deps/share/glew/SOURCE")"
    gccVersion="$(x86_64-w64-mingw32-g++-posix -dumpversion)"
    cat >"$dir/licenses/README.txt" <<TXT
ZizEdovov itself is under the MIT licence: ../LICENSE.
ZizEdovov.dll contains, linked in statically:
  - GLEW ($glewSource, from Debian's glew source package): GLEW-LICENSE.txt (modified BSD, Mesa 3-D MIT
    and Khronos MIT licences), GLEW-debian-copyright.txt.
  - The GCC $gccVersion runtime libraries libstdc++ and libgcc (mingw-w64 cross compiler): GPL-3 with the
    GCC Runtime Library Exception, GCC-runtime-debian-copyright.txt (which includes the exception) and
    GPL-3.txt.
  - The mingw-w64 C runtime start-up code and winpthreads: mingw-w64-debian-copyright.txt (ZPL-2.1,
    public domain and MIT-style licences; winpthreads under "mingw-w64-libraries/winpthreads").
It imports only KERNEL32.dll, msvcrt.dll and OPENGL32.dll, which are part of Windows.
TXT
    writeSums "$dir"
}

main() {
    if [[ $(id -u) -eq 0 ]]; then bash "$ROOT/scripts/setup-debian.sh"; fi
    command -v zip >/dev/null || fail "zip is missing (scripts/setup-debian.sh installs it)"
    [[ ${EFFECTS[0]:-} == ZizEdovov ]] || fail "scripts/release-effects.txt must list ZizEdovov first"
    buildLinux
    buildWindows

    local version
    version="$("$LINUX_BUILD/fxparams" --plugin "$LINUX_BUILD/ZizEdovov.so" --version)"
    [[ $version =~ ^[0-9]+\.[0-9]+$ ]] || fail "the plug-in reports no usable version ('$version')"
    log "version $version (from the plug-in's information record)"
    # The reference in the archives must be what this plug-in says.
    "$LINUX_BUILD/fxparams" --plugin "$LINUX_BUILD/ZizEdovov.so" --check "$ROOT/docs/parameters.md" >/dev/null ||
        fail "docs/parameters.md is out of date: build/fxparams --out docs/parameters.md"

    [[ -f $ROOT/LICENSE ]] || fail "no LICENSE at the top of the repository"
    local linuxName="ZizEdovov-$version-linux-x86_64" windowsName="ZizEdovov-$version-windows-x64"
    local stage="$DIST/stage"
    rm -rf "$stage"
    mkdir -p "$stage"
    stageLinux "$stage/$linuxName"
    stageWindows "$stage/$windowsName"

    rm -f "$DIST/$linuxName.tar.gz" "$DIST/$windowsName.zip" "$DIST/SHA256SUMS"
    # Same bytes for the same files: fixed owner, order and times.
    local stamp
    stamp="$(git -C "$ROOT" log -1 --format=%cI 2>/dev/null || date -u +%Y-%m-%dT%H:%M:%SZ)"
    find "$stage" -exec touch -d "$stamp" {} +
    tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mode='u+rw,go+r,go-w' \
        -cf - "$linuxName" | gzip -9n >"$DIST/$linuxName.tar.gz"
    (cd "$stage" && find "$windowsName" | LC_ALL=C sort | zip -X -q -9 "$DIST/$windowsName.zip" -@)
    (cd "$DIST" && sha256sum "$linuxName.tar.gz" "$windowsName.zip" >SHA256SUMS)
    rm -rf "$stage"
    log "wrote $DIST/$linuxName.tar.gz"
    log "wrote $DIST/$windowsName.zip"
    log "wrote $DIST/SHA256SUMS"
}

main "$@"
