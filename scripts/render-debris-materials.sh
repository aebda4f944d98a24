#!/usr/bin/env bash
# The ten debris materials side by side (docs/debris-materials.png): fxrender walks the demo figure through
# build/ZizEdovov.so once per material, from the same start and for the same frames, and the last frame of
# each run becomes one labelled tile over a dark backdrop (ImageMagick's montage). As root on Debian 12,
# after a build with fxrender (scripts/render-demo.sh builds it). BUILD_DIR chooses another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build}"
work="${OUT_DIR:-out}/debris-materials"

missing=()
for p in imagemagick fonts-dejavu-core; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
source scripts/xvfb.sh
zi_start_xvfb

materials=("Fragment" "Solid" "Leaf Paper" "Water" "Viscous" "Gas Fire" "Light" "Sparks" "Sand Dust" "Digital")
rm -rf "$work"
mkdir -p "$work"
tiles=()
for i in "${!materials[@]}"; do
  m="${materials[$i]}"
  dir="$work/$i"
  # Two seconds of the walk at 12 frames per second; the tile is the last frame (t = 3.25 s).
  "$build/fxrender" --source demo --size 320x180 --frames 24 --fps 12 --start 1.333333 \
    --param Scope=Person --param Palette=Cyber --param "Material=$m" --param Debris=0.8 --quiet --out "$dir"
  tiles+=("$dir/frame_0023.png")
done

args=()
for i in "${!materials[@]}"; do args+=(-label "${materials[$i]}" "${tiles[$i]}"); done
montage -background '#26262e' -fill '#e8e8f0' -font DejaVu-Sans -pointsize 14 "${args[@]}" \
  -tile 5x2 -geometry 320x180+6+6 docs/debris-materials.png
echo "wrote docs/debris-materials.png"
