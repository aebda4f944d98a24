#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine, as root: packages, Xvfb, configure, build, ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
source scripts/xvfb.sh
zi_start_xvfb

# GLEW from Debian's glew source package, built into the plug-in (CMake finds it in build/deps).
bash scripts/build-glew.sh linux build/deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j1

# A short show: the aged build's instances made 10 hours back in the real-time clock, then the host clock;
# every call and picture checked, and in windows at its start and end probes of the clock, the glitch
# pattern, the variety of the random choices, the glyph scroll, debris and effect memory at ages up to a week
# against young ones, and a probe across the wrap of time with the 3D relief, the motion reveal, debris and
# the glyphs on (every feature together; in the host-clock show also each alone) (docs/testing.md,
# "Show-length check").
LP_NUM_THREADS=0 build/tools/fxshow/fxshow --clock realtime --age-hours 10 --minutes 0.25 --instances 2 \
  --size 256x16 --window-every 15 --window-patterns 24 --wrap-probe all
LP_NUM_THREADS=0 build/tools/fxshow/fxshow --clock host --minutes 0.25 --instances 1 --size 256x16 \
  --window-every 15 --window-patterns 24 --wrap-probe each
# Every other effect the build makes (build/effect-binaries.txt: the example effect and each one-file effect)
# through the same show: every call, picture and GL object checked. No measurement windows: their probes
# read the shipped effect's own glitch pattern.
while read -r name file; do
  [[ $name == ZizEdovov ]] && continue
  LP_NUM_THREADS=0 build/tools/fxshow/fxshow --plugin "$file" --memory-plugin none --clock host \
    --minutes 0.25 --instances 2 --size 256x16 --window-every 0
done <build/effect-binaries.txt

# The plug-in and the fuzz driver under AddressSanitizer and UndefinedBehaviorSanitizer: a bounded fuzz run.
bash scripts/fuzz-sanitized.sh

# Windows: cross-build the DLL and smoke-test it under wine against build/ZizEdovov.so.
bash scripts/test-windows.sh

# Release archives from the two builds above (nothing is built twice), then their contents.
bash scripts/package.sh
bash scripts/check-release.sh
