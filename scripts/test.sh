#!/usr/bin/env bash
# The whole test run on a fresh Debian 12 machine, as root: packages, Xvfb, configure, build, ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
source scripts/xvfb.sh
zi_start_xvfb

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j1

# The plug-in and the fuzz driver under AddressSanitizer and UndefinedBehaviorSanitizer: a bounded fuzz run.
bash scripts/fuzz-sanitized.sh

# Windows: cross-build the DLL and smoke-test it under wine against build/ZizEdovov.so.
bash scripts/test-windows.sh
