#!/usr/bin/env bash
# Runs COMMAND... on the X server in DISPLAY under a window manager (openbox), started first
# and stopped afterwards: what the viewer's windows do where a window manager stacks them.
#
#   with_window_manager.sh COMMAND...
set -uo pipefail
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null' EXIT
# Up once it names itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
