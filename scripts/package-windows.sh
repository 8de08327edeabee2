#!/usr/bin/env bash
# Builds the Windows installer, vxsearch-setup.exe, into the repository folder: installs what is
# missing (the `windows` group of install-deps.sh, NSIS among it), configures the 32-bit
# Windows build in build-win as scripts/test.sh does, builds the installer there (the target
# vx_installer: the servers and vxhost.exe first, then makensis) and copies it out. Run it on
# Windows, or under wine: wine vxsearch-setup.exe (/S installs without a window).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh windows
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-win --target vx_installer
cp -f build-win/vxsearch-setup.exe .
echo "package-windows.sh: built vxsearch-setup.exe ($(du -k vxsearch-setup.exe | cut -f 1) KiB);" \
     "run it on Windows, or with: wine vxsearch-setup.exe" >&2
