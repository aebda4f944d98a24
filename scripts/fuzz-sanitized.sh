#!/usr/bin/env bash
# The plug-in, the example effect and the fuzz driver (tools/fxfuzz) built with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/, then bounded fuzz runs: random host calls, GL errors,
# host-state changes and invalid pixels counted, any memory error or undefined behaviour ends the run with a
# report.
# Needs an X display (scripts/test.sh starts Xvfb first). FXFUZZ_CALLS and FXFUZZ_SEED change the run.
set -euo pipefail
cd "$(dirname "$0")/.."

calls="${FXFUZZ_CALLS:-4000}"
seed="${FXFUZZ_SEED:-20261213}"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# GLEW built in, as in the shipped plug-in (scripts/build-glew.sh; nothing to do when build/deps has it).
bash scripts/build-glew.sh linux build/deps
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZI_BUILD_TESTS=OFF \
  "-DGLEW_STATIC_LIBRARY=${PWD}/build/deps/lib/libGLEW.a" "-DGLEW_INCLUDE_DIR=${PWD}/build/deps/include" \
  "-DCMAKE_CXX_FLAGS=${sanitize}" "-DCMAKE_C_FLAGS=${sanitize}" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
# Every effect binary the build makes under effects/ (build-sanitize/effect-binaries.txt).
mapfile -t effects < <(cut -d' ' -f1 build-sanitize/effect-binaries.txt)
cmake --build build-sanitize -j"$(nproc)" --target "${effects[@]}" fxfuzz

# Leaks are checked for the plug-in's GL objects by fxfuzz itself; the GL driver and X libraries keep
# allocations for the life of the process, which LeakSanitizer would report as ours.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
build-sanitize/tools/fxfuzz/fxfuzz --calls "${calls}" --seed "${seed}"
# Every other effect: a quarter of the calls, it shares all but its shader and parameters.
while read -r name file; do
  [[ $name == ZizEdovov ]] && continue
  build-sanitize/tools/fxfuzz/fxfuzz --plugin "$file" --calls "$((calls / 4))" --seed "${seed}"
done <build-sanitize/effect-binaries.txt
