#!/usr/bin/env bash
# Builds the Debian package (vxsearch_VERSION_ARCH.deb, into the repository folder) with
# `cpack -G DEB` from the build in build/, installing what is missing first, and checks it with
# lintian. Install it with: sudo apt install ./vxsearch_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build package
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_SHARED_CORE=ON >/dev/null
cmake --build build
rm -rf build/package
cpack --config build/CPackConfig.cmake -G DEB -B build/package >/dev/null
deb=$(basename build/package/vxsearch_*.deb)
mv -f "build/package/$deb" .
echo "package.sh: lintian $deb" >&2
lintian --tag-display-limit 0 "$deb"
echo "package.sh: built $deb; install it with: sudo apt install ./$deb" >&2
