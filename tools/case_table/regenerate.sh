#!/usr/bin/env bash
# Makes the panel's case table again: dumps the platform's VBScript case mapping under wine (in
# a prefix of its own, as the Windows tests run) into vbscript_case.txt beside this script, and
# makes platform/case_table.inc from it. The Windows build and the Linux build come first.
#   tools/case_table/regenerate.sh [BUILD_WIN [BUILD]]   (build-win and build by default)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
win="$(realpath "${1:-$root/build-win}")" linux="$(realpath "${2:-$root/build}")"
here="$root/tools/case_table" run="$root/tests/windows/wine-run.sh"
dump="$(mktemp)"
trap 'rm -f "$dump"' EXIT
"$run" setup "$win/wine/template"
"$run" run "$win/wine/template" "$win/wine/case_dump" \
  "wine '$win/tests/windows/vx_dump_vbscript_case.exe' >'$dump'"
"$linux/tests/vx_make_case_table" "$dump" "$root/platform/case_table.inc"
cp "$dump" "$here/vbscript_case.txt"
echo "regenerate.sh: vbscript_case.txt and platform/case_table.inc written (git diff shows changes)"
