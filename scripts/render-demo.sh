#!/usr/bin/env bash
# The whole demo on a fresh Debian 12 machine, as root: packages, a private Xvfb, configure, build, then
# fxrender feeds the built-in walking figure through build/ZizEdovov.so into out/ (PNG frames and
# out/contact-sheet.png). Extra arguments go to fxrender and override the settings below, e.g.
#   bash scripts/render-demo.sh --param Palette=Toxic --frames 24
# BUILD_DIR and OUT_DIR choose other folders (defaults build and out).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build}"
out="${OUT_DIR:-out}"

bash scripts/setup-debian.sh
source scripts/xvfb.sh
zi_start_xvfb

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target fxrender -j"$(nproc)"

# Four seconds of the figure's walk at 12 frames per second: the glitch on the keyed person only, over
# the palette's solid background.
"$build/fxrender" --source demo --size 640x360 --frames 48 --fps 12 --start 1 \
  --param Scope=Person --param Background=Solid --param Palette=Cyber --param Data=0.9 \
  --sheet-tiles 8 --sheet-columns 4 --thumb-width 240 \
  --out "$out" "$@"
