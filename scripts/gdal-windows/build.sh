#!/usr/bin/env bash
# The GDAL stack of the 32-bit Windows build: sqlite3, PROJ and GDAL from Debian's source
# packages in VX_WINDOWS_SOURCES (which `install-deps.sh windows` unpacks), compiled as static
# libraries with cmake/mingw-i686.cmake. GDAL has the vector drivers the viewer reads and
# writes (shapefile, GeoJSON with TopoJSON, GeoPackage, SQLite, CSV, memory) and those it cannot
# be built without, no network access and no library besides these three and its internal zlib,
# json-c, libtiff and libgeotiff.
#
# The stack is installed into VX_WINDOWS_SOURCES/built/gdal-stack-KEY, KEY naming the three
# source versions and a digest of the toolchain file, the compilers' versions and this folder,
# so that every build on the machine with the same sources and toolchain uses one prefix. The
# prefix is taken only when its file `complete` is there, written once everything is installed;
# a prefix without it is what a stopped build left, and is built again.
#
#   build.sh prefix   prints the prefix's folder, built or not
#   build.sh build    builds the prefix unless it is complete (CMAKE_BUILD_PARALLEL_LEVEL: jobs)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
toolchain="$root/cmake/mingw-i686.cmake"
sources="${VX_WINDOWS_SOURCES:-/usr/local/src/vx-windows}"
built="$sources/built"

# source_dir NAME: the unpacked source package NAME.
source_dir() {
  local found=("$sources/$1"-*/)
  [ -d "${found[-1]}" ] || {
    echo "build.sh: no source of $1 in $sources: run scripts/install-deps.sh windows" >&2
    exit 1
  }
  echo "${found[-1]%/}"
}

sqlite_src="$(source_dir sqlite3)"
proj_src="$(source_dir proj)"
gdal_src="$(source_dir gdal)"

compilers="$(cmake -DTOOLCHAIN="$toolchain" -P "$here/compilers.cmake" 2>&1)" || {
  echo "build.sh: the toolchain's compilers do not run: run scripts/install-deps.sh windows" >&2
  exit 1
}
digest="$( { cat "$toolchain"; echo "$compilers"
             cd "$here" && find . -type f | LC_ALL=C sort | xargs cat; } | sha256sum | cut -c1-12)"
prefix="$built/gdal-stack-$(basename "$sqlite_src")_$(basename "$proj_src")_$(basename "$gdal_src")_$digest"

case "${1:-}" in
  prefix) echo "$prefix"; exit 0 ;;
  build) ;;
  *) echo "build.sh: prefix or build" >&2; exit 2 ;;
esac

mkdir -p "$built"
# One build at a time on the machine; a second waits and then finds the prefix complete.
exec 9>"$built/.lock"
flock 9
if [ -f "$prefix/complete" ]; then exit 0; fi

echo "Building sqlite3, PROJ and GDAL for the Windows target into $prefix" >&2
start=$SECONDS
rm -rf "$prefix" "$built"/.work-*
work="$(mktemp -d "$built/.work-XXXXXX")"
trap 'rm -rf "$work"; [ -f "$prefix/complete" ] || rm -rf "$prefix"' EXIT
log="$work/log"

# No Linux pkg-config file is seen by the cross builds.
mkdir "$work/no-pkgconfig"
export PKG_CONFIG_LIBDIR="$work/no-pkgconfig" PKG_CONFIG_PATH=""

# step NAME COMMAND...: runs a build step with its output in the log, shown when it fails.
step() {
  local name=$1
  shift
  echo "  $name" >&2
  if ! "$@" >>"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "build.sh: $name failed (the stack is not installed)" >&2
    exit 1
  fi
}

# cmake_project NAME SOURCE OPTIONS...: configures, builds and installs one CMake project.
cmake_project() {
  local name=$1 src=$2
  shift 2
  step "$name: configure" cmake -S "$src" -B "$work/$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PROJECT_INCLUDE="$here/find_root.cmake" \
    -DVX_GDAL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@"
  step "$name: build" cmake --build "$work/$name"
  step "$name: install" cmake --install "$work/$name"
}

# SQLite's amalgamation is generated with the machine's compiler and tclsh (its source tree
# is left untouched), then compiled for the target.
mkdir "$work/sqlite3-amalgamation"
step "sqlite3: amalgamation" \
  bash -c 'cd "$1" && "$2/configure" --disable-tcl && make sqlite3.c' _ \
  "$work/sqlite3-amalgamation" "$sqlite_src"
cmake_project sqlite3 "$here/sqlite3" -DVX_SQLITE3_AMALGAMATION="$work/sqlite3-amalgamation"

# PROJ's database is made with the machine's sqlite3 program.
cmake_project proj "$proj_src" -DENABLE_TIFF=OFF -DENABLE_CURL=OFF -DBUILD_APPS=OFF \
  -DNLOHMANN_JSON_ORIGIN=internal -DEXE_SQLITE3="$(command -v sqlite3)"

drivers=()
for d in CSV SQLITE GPKG SHAPE GEOJSON MEM; do drivers+=("-DOGR_ENABLE_DRIVER_$d=ON"); done
cmake_project gdal "$gdal_src" -DBUILD_APPS=OFF -DBUILD_DOCS=OFF \
  -DBUILD_PYTHON_BINDINGS=OFF -DBUILD_JAVA_BINDINGS=OFF -DBUILD_CSHARP_BINDINGS=OFF \
  -DGDAL_USE_EXTERNAL_LIBS=OFF -DGDAL_USE_INTERNAL_LIBS=OFF -DGDAL_USE_SQLITE3=ON \
  -DGDAL_USE_ZLIB_INTERNAL=ON -DGDAL_USE_JSONC_INTERNAL=ON -DGDAL_USE_TIFF_INTERNAL=ON \
  -DGDAL_USE_GEOTIFF_INTERNAL=ON -DGDAL_BUILD_OPTIONAL_DRIVERS=OFF \
  -DOGR_BUILD_OPTIONAL_DRIVERS=OFF "${drivers[@]}" -DENABLE_GNM=OFF

{ echo "sources: $sqlite_src $proj_src $gdal_src"
  echo "built in $((SECONDS - start)) s"; } >"$prefix/complete"
echo "Built the GDAL stack in $((SECONDS - start)) s" >&2
