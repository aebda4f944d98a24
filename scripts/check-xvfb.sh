#!/usr/bin/env bash
# The X server the test runs stand on (scripts/xvfb.sh), under clients that come and go side by side as GL
# tests do under `ctest -j2`: an Xvfb that resets itself whenever its last client leaves drops a client
# that connects in that moment, and the test fails with "Failed to open display". Four loops of short X
# clients against a fresh server started the way the test runs start theirs; not one connection may fail.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v xdpyinfo >/dev/null || { echo "check-xvfb: xdpyinfo is missing (Debian package x11-utils)" >&2; exit 1; }
# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
zi_start_xvfb
clients=${ZI_XVFB_CLIENTS:-100}
loop() {
  local failed=0 i
  for ((i = 0; i < clients; ++i)); do xdpyinfo >/dev/null 2>&1 || failed=$((failed + 1)); done
  echo "$failed"
}
out=$(mktemp -d)
pids=()
for k in 1 2 3 4; do
  loop >"$out/$k" &
  pids+=($!)
done
wait "${pids[@]}"
failed=$(($(cat "$out"/1) + $(cat "$out"/2) + $(cat "$out"/3) + $(cat "$out"/4)))
rm -rf "$out"
if ((failed)); then
  echo "check-xvfb: $failed of $((4 * clients)) X connections to $DISPLAY failed"
  exit 1
fi
echo "check-xvfb: $((4 * clients)) X connections to $DISPLAY, none failed"
