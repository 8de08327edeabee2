#!/usr/bin/env bash
# Installs the Debian 12 packages a group of the project's commands needs, when any is missing.
# Quiet when everything is present; uses sudo when not run as root.
#
#   install-deps.sh [GROUP...]    (default: build)
#     build   configure, build, run the programs, the tests and the benchmarks (the desktop
#             viewer and its widget tests included, libpq for its database login, a font to
#             draw their text and Liberation Sans, metric-compatible with the Arial the search
#             panel's form asks for; strace for the tests that fail or kill the export at its
#             renames)
#     display the desktop viewer's end-to-end test under a virtual X server, and its windows
#             under a window manager (openbox; xprop from x11-utils reads its stacking)
#     checks  the format check (clang-format)
#     postgis the tests that read from a database: a PostgreSQL 15 server with PostGIS 3, whose
#             clusters the tests make and start themselves (initdb and pg_ctl), and ogr2ogr
#             (gdal-bin), which writes their tables; GDAL's library reads them with the
#             PostgreSQL driver it is built with
#     fuzz    the libFuzzer targets (clang and its fuzzer runtime)
#     package the Debian package (cpack -G DEB, dpkg-shlibdeps) and its checks: lintian, the
#             desktop entry and MIME types, the manual pages
#     windows the 32-bit Windows build (mingw-w64, widl and the system IDL files) and its tests
#             under wine (32-bit wine; adds the i386 architecture when it is missing). The
#             libraries Debian packages only for Linux (pugixml, Google Benchmark) are
#             built from Debian's source packages, which are unpacked into VX_WINDOWS_SOURCES
#             (default /usr/local/src/vx-windows); GoogleTest's sources come with its package.
#             sqlite3, PROJ and GDAL are built from theirs for the target once per machine,
#             into VX_WINDOWS_SOURCES/built (scripts/gdal-windows/build.sh). NSIS makes the
#             installer, vxsearch-setup.exe (scripts/package-windows.sh).
set -euo pipefail

packages=()
windows=false
for group in "${@:-build}"; do
  case "$group" in
    build)
      packages+=(cmake ninja-build g++ libgdal-dev libgeos-dev libpq-dev libpugixml-dev
                 nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
                 qt6-base-dev fonts-dejavu-core fonts-liberation strace) ;;
    display) packages+=(xvfb xauth openbox x11-utils) ;;
    checks) packages+=(clang-format) ;;
    postgis) packages+=(postgresql-15 postgresql-15-postgis-3 gdal-bin) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    package) packages+=(dpkg-dev file lintian desktop-file-utils shared-mime-info man-db) ;;
    windows)
      windows=true
      # The GDAL stack's build: SQLite's amalgamation is made with tclsh and make, PROJ's
      # database with the sqlite3 program.
      packages+=(tcl make sqlite3)
      packages+=(cmake ninja-build g++-mingw-w64-i686-posix mingw-w64-tools libwine-dev wine
                 wine32:i386 googletest nlohmann-json3-dev dpkg-dev xvfb xauth nsis) ;;
    *) echo "install-deps.sh: unknown group '$group' (build, display, checks, postgis, fuzz,"\
            "package, windows)" >&2
       exit 2 ;;
  esac
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  # wine32 is an i386 package: its architecture must be known to dpkg before the update.
  for p in "${missing[@]}"; do
    if [[ "$p" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
      $sudo dpkg --add-architecture i386
      break
    fi
  done
  $sudo apt-get update -q >&2
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

if $windows; then
  # Debian's source packages, fetched with apt-get through a source list of their own (the
  # machine's apt configuration is left as it is).
  dest="${VX_WINDOWS_SOURCES:-/usr/local/src/vx-windows}"
  sources=()
  for s in pugixml benchmark; do
    compgen -G "$dest/$s-*/" >/dev/null || sources+=("$s")
  done
  # The GDAL stack's sources (built below for the target).
  for s in sqlite3 proj gdal; do
    compgen -G "$dest/$s-*/" >/dev/null || sources+=("$s")
  done
  if [ ${#sources[@]} -ne 0 ]; then
    echo "Fetching the sources of: ${sources[*]} (into $dest)" >&2
    state="$(mktemp -d)"
    trap 'rm -rf "$state"' EXIT
    mkdir -p "$state/lists/partial"
    suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
    echo "deb-src http://deb.debian.org/debian $suite main" >"$state/sources.list"
    apt_src=(-q -o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/none"
             -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache")
    apt-get "${apt_src[@]}" update >&2
    $sudo mkdir -p "$dest"
    (cd "$dest" && $sudo apt-get "${apt_src[@]}" source "${sources[@]}" >&2)
  fi
  # The GDAL stack, built once for the machine's sources and toolchain.
  stack="$(dirname "$0")/gdal-windows/build.sh"
  if [ ! -f "$(VX_WINDOWS_SOURCES="$dest" "$stack" prefix)/complete" ]; then
    $sudo env VX_WINDOWS_SOURCES="$dest" CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-}" \
      "$stack" build
  fi
fi
