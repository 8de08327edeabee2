#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (the desktop viewer's under a
# virtual X server among them). VX_WERROR=ON makes every compiler warning an error (as CI
# builds). When the `windows` group of install-deps.sh is installed (CI installs it), the
# 32-bit Windows build follows in build-win and its tests run under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build display package
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_WERROR="${VX_WERROR:-OFF}" >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"

if command -v i686-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  ./scripts/install-deps.sh windows
  cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_WERROR="${VX_WERROR:-OFF}" >/dev/null
  cmake --build build-win
  ctest --test-dir build-win --output-on-failure -j "$(nproc)"
else
  echo "test.sh: the Windows build is skipped (scripts/install-deps.sh windows installs it)" >&2
fi
