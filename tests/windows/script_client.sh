#!/usr/bin/env bash
# The control from a VBScript client under wine's cscript (run by wine-run.sh in a prefix of its
# own): both servers registered, then client.vbs's lines compared with client.expected.
#   script_client.sh BUILD_DIR
set -euo pipefail
build=$1 here="$(cd "$(dirname "$0")" && pwd)"
wine regsvr32 /s "$build/KestraneHost.dll"
wine regsvr32 /s "$build/DIVuravoduvaVidiz.ocx"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
wine cscript //nologo "$(winepath -w "$here/client.vbs")" "$(winepath -w "$here/scenes/places.json")" Places |
  tr -d '\r' >"$out"
diff -u "$here/client.expected" "$out"
echo "script client: every line as expected"
