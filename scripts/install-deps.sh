#!/usr/bin/env bash
# Installs the Debian 12 packages a group of the project's commands needs, when any is missing.
# Quiet when everything is present; uses sudo when not run as root.
#
#   install-deps.sh [GROUP...]    (default: build)
#     build   configure, build, run the programs, the tests and the benchmarks (the desktop
#             viewer and its widget tests included, with a font to draw their text)
#     display the desktop viewer's end-to-end test under a virtual X server
#     checks  the format check (clang-format)
#     fuzz    the libFuzzer targets (clang and its fuzzer runtime)
set -euo pipefail

packages=()
for group in "${@:-build}"; do
  case "$group" in
    build)
      packages+=(cmake ninja-build g++ libgdal-dev libpugixml-dev nlohmann-json3-dev
                 libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libabsl-dev qt6-base-dev
                 fonts-dejavu-core) ;;
    display) packages+=(xvfb xauth) ;;
    checks) packages+=(clang-format) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "install-deps.sh: unknown group '$group' (build, display, checks, fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q >&2
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
