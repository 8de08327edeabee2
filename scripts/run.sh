#!/usr/bin/env bash
# Installs what is missing, builds everything and opens the desktop viewer on the bundled
# sample. Without an X display (DISPLAY unset; Wayland desktops provide one through XWayland)
# it says so and runs the panel on the command line instead: the result table of an example
# query, with its selection count last.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
sample=data/world-cities-2000.geojson
if [ -n "${DISPLAY:-}" ] && [ -x build/app/qt/vxviewer ]; then
  exec ./build/app/qt/vxviewer "$sample"
fi
echo "run.sh: no display to open the viewer on (DISPLAY is unset);" \
  "running the command-line demonstration instead." >&2
./build/app/cli/vxsearch --query "[population] >= 5000000 AND [country] #EQUALS# 'CN'" "$sample"
