#!/usr/bin/env bash
# Sourced: starts a private Xvfb on a free display, exports DISPLAY and stops it when the shell exits.
# GL then runs on Mesa's software renderer through GLX. -noreset: by default the server resets itself when
# its last client leaves and drops a client that connects in that moment, so of two test processes run
# side by side (ctest -j2) one would now and then fail with "Failed to open display" (scripts/check-xvfb.sh).
zi_start_xvfb() {
  local n
  for n in $(seq 90 130); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      ZI_XVFB_PID=$!
      export DISPLAY=":${n}"
      for _ in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X${n}" ] && break
        sleep 0.1
      done
      trap 'kill "${ZI_XVFB_PID}" 2>/dev/null || true' EXIT
      export LIBGL_ALWAYS_SOFTWARE=1
      return 0
    fi
  done
  echo "no free X display for Xvfb" >&2
  return 1
}
