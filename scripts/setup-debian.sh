#!/usr/bin/env bash
# Installs the Debian 12 packages the Linux build, the tests and the tools need. Run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libglew-dev libglfw3-dev libgl1-mesa-dri libglx-mesa0 mesa-utils xvfb xauth x11-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libimgui-dev
  glslang-tools
  zip unzip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
