#!/usr/bin/env bash
# Checks the release archives scripts/package.sh wrote: names and version, the files each holds, their
# checksums, ZizEdovov's own licence (LICENSE) beside the licences of what is linked in, the plug-ins'
# dependencies and exports, and that the archived Linux plug-in loads and still says what
# docs/parameters.md says (and, with an X display, renders in our host without GLEW).
#
#   scripts/check-release.sh [DIST] [LINUX_BUILD]      (defaults dist/ and build/)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DIST="${1:-$ROOT/dist}"
LINUX_BUILD="${2:-${ZI_LINUX_BUILD_DIR:-$ROOT/build}}"
work=""

# The shipped effects (scripts/release-effects.txt): each archive holds exactly their binaries.
mapfile -t EFFECTS < <(grep -v '^[[:space:]]*\(#\|$\)' "$ROOT/scripts/release-effects.txt")

log() { printf '[check-release] %s\n' "$*"; }
fail() {
    printf 'check-release: %s\n' "$*" >&2
    exit 1
}

# The exact file list of an unpacked archive folder.
expectFiles() {
    local dir="$1" plugins="$2" extra="$3" actual expected
    actual="$(cd "$dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')"
    expected="$(printf '%s\n' $plugins USER-GUIDE.md parameters.md LICENSE SHA256SUMS licenses/README.txt \
        licenses/GLEW-LICENSE.txt licenses/GLEW-debian-copyright.txt $extra | LC_ALL=C sort | tr '\n' ' ')"
    [[ $actual == "$expected" ]] || fail "$(basename "$dir") holds '$actual', expected '$expected'"
}

checkCommon() {
    local dir="$1"
    (cd "$dir" && sha256sum --quiet -c SHA256SUMS) || fail "$(basename "$dir"): checksums do not match"
    local listed
    listed="$(cd "$dir" && find . -type f ! -name SHA256SUMS | wc -l)"
    [[ $(wc -l <"$dir/SHA256SUMS") -eq $listed ]] || fail "$(basename "$dir"): SHA256SUMS does not list every file"
    cmp -s "$dir/parameters.md" "$ROOT/docs/parameters.md" || fail "$(basename "$dir"): parameters.md is not docs/parameters.md"
    cmp -s "$dir/USER-GUIDE.md" "$ROOT/docs/user-guide.md" || fail "$(basename "$dir"): USER-GUIDE.md is not docs/user-guide.md"
    grep -q '(parameters.md)' "$dir/USER-GUIDE.md" || fail "the user guide does not point to parameters.md"
    grep -q 'GLEW' "$dir/licenses/README.txt" || fail "$(basename "$dir"): licenses/README.txt does not name GLEW"
    cmp -s "$dir/LICENSE" "$ROOT/LICENSE" || fail "$(basename "$dir"): LICENSE is not the repository's LICENSE"
    grep -q '^MIT License$' "$dir/LICENSE" && grep -q 'Copyright (c) 2026 the ZizEdovov authors' "$dir/LICENSE" ||
        fail "$(basename "$dir"): LICENSE is not the MIT licence of the ZizEdovov authors"
    grep -q '\.\./LICENSE' "$dir/licenses/README.txt" || fail "$(basename "$dir"): licenses/README.txt does not point to LICENSE"
}

main() {
    [[ -x $LINUX_BUILD/fxparams ]] || fail "no $LINUX_BUILD/fxparams (build it first)"
    local version
    version="$("$LINUX_BUILD/fxparams" --plugin "$LINUX_BUILD/ZizEdovov.so" --version)"
    local linuxName="ZizEdovov-$version-linux-x86_64" windowsName="ZizEdovov-$version-windows-x64"
    local tgz="$DIST/$linuxName.tar.gz" zip="$DIST/$windowsName.zip"
    [[ -f $tgz ]] || fail "no $tgz"
    [[ -f $zip ]] || fail "no $zip"
    (cd "$DIST" && sha256sum --quiet -c SHA256SUMS) || fail "dist/SHA256SUMS does not match the archives"
    grep -q " $linuxName.tar.gz\$" "$DIST/SHA256SUMS" && grep -q " $windowsName.zip\$" "$DIST/SHA256SUMS" ||
        fail "dist/SHA256SUMS does not list both archives"

    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    tar -C "$work" -xzf "$tgz"
    unzip -q "$zip" -d "$work"
    local top
    top="$(cd "$work" && ls | tr '\n' ' ')"
    [[ $top == "$linuxName $windowsName " ]] || fail "the archives unpack into '$top', expected one folder each"

    local lin="$work/$linuxName" win="$work/$windowsName"
    expectFiles "$lin" "${EFFECTS[*]/%/.so}" ""
    expectFiles "$win" "${EFFECTS[*]/%/.dll}" "licenses/GCC-runtime-debian-copyright.txt licenses/GPL-3.txt licenses/mingw-w64-debian-copyright.txt"
    checkCommon "$lin"
    checkCommon "$win"
    grep -q 'Runtime Library Exception' "$win/licenses/GCC-runtime-debian-copyright.txt" ||
        fail "the GCC runtime licence text lacks the Runtime Library Exception"
    grep -q 'winpthreads' "$win/licenses/mingw-w64-debian-copyright.txt" || fail "the mingw-w64 licence text lacks winpthreads"

    local fx
    for fx in "${EFFECTS[@]}"; do
        bash "$ROOT/scripts/check-plugin-binary.sh" linux "$lin/$fx.so"
        bash "$ROOT/scripts/check-plugin-binary.sh" windows "$win/$fx.dll"
    done

    # The archived plug-in itself: its version matches the archive's name, its parameters the reference.
    local archived
    archived="$("$LINUX_BUILD/fxparams" --plugin "$lin/ZizEdovov.so" --version)"
    [[ $archived == "$version" ]] || fail "the archived plug-in says version $archived, the archive's name $version"
    "$LINUX_BUILD/fxparams" --plugin "$lin/ZizEdovov.so" --check "$lin/parameters.md" >/dev/null ||
        fail "the archived plug-in disagrees with the archived parameters.md"
    if [[ -n ${DISPLAY:-} && -x $LINUX_BUILD/zi_smoke ]]; then
        bash "$ROOT/scripts/check-plugin-binary.sh" no-glew-host "$LINUX_BUILD/zi_smoke" "$lin/ZizEdovov.so" \
            "$work/archived.pam" --frames 2 --size 160x90
    fi
    log "$linuxName.tar.gz and $windowsName.zip are complete"
}

main "$@"
