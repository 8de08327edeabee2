#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (the desktop viewer's under a
# virtual X server among them). VX_WERROR=ON makes every compiler warning an error (as CI
# builds). When the `windows` group of install-deps.sh is installed (CI installs it), the
# 32-bit Windows build follows in build-win and its tests run under wine; when clang is installed
# (the `fuzz` group), the fuzz targets are built and run over their seeds.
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

if command -v clang++ >/dev/null; then
  # The fuzz targets, so that they keep building: each runs once over its seed inputs.
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVX_BUILD_FUZZ=ON -DVX_BUILD_TESTS=OFF \
    -DVX_BUILD_BENCH=OFF -DVX_WERROR="${VX_WERROR:-OFF}" >/dev/null
  cmake --build build-fuzz
  for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    seeds=(fuzz/corpus/"$(basename "$target")"/*)
    "$target" "${seeds[@]}" >/dev/null 2>&1 || { echo "test.sh: $target fails on its seeds" >&2; exit 1; }
  done
  echo "test.sh: every fuzz target builds and passes its seeds" >&2
else
  echo "test.sh: the fuzz targets are skipped (scripts/install-deps.sh fuzz installs clang)" >&2
fi
