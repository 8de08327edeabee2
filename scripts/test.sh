#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (the desktop viewer's under a
# virtual X server among them). VX_WERROR=ON makes every compiler warning an error (as CI
# builds).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build display
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_WERROR="${VX_WERROR:-OFF}" >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
