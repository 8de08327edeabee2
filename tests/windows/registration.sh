#!/usr/bin/env bash
# regsvr32 and regsvr32 /u on the control under wine (run by wine-run.sh in a prefix of its own),
# with the registry read back after each: every key and value of the class, its ProgID and its
# type library after registering; none of them after unregistering. Twice each way, so that a
# second run of either is harmless.
#   registration.sh OCX CLSID LIBID IID DIID
set -euo pipefail
ocx=$1 clsid=$2 libid=$3 iid=$4 diid=$5
progid=DIVuravoduvaVidiz.VXSearch
failures=0
. "$(dirname "$0")/registry.sh"

# query KEY [VALUE-NAME] and exists KEY: reg_value and reg_exists under HKCR.
query() { reg_value "HKCR\\$1" "${@:2}"; }
exists() { reg_exists "HKCR\\$1"; }
expect() {  # expect KEY NAME VALUE (NAME "" for the default value)
  local got
  if [ -n "$2" ]; then got="$(query "$1" "$2")"; else got="$(query "$1")"; fi
  if [ "$got" != "$3" ]; then
    echo "FAIL: HKCR\\$1 ${2:-(default)} is '$got', expected '$3'" >&2
    failures=$((failures + 1))
  fi
}
expect_key() {
  if ! exists "$1"; then echo "FAIL: HKCR\\$1 missing" >&2; failures=$((failures + 1)); fi
}
expect_gone() {
  if exists "$1"; then echo "FAIL: HKCR\\$1 left behind" >&2; failures=$((failures + 1)); fi
}

ocx_path="$(winepath -w "$ocx")"
for round in 1 2; do
  wine regsvr32 /s "$ocx" || { echo "FAIL: regsvr32 (round $round)" >&2; exit 1; }
  expect "CLSID\\$clsid" "" "VXSearch"
  expect "CLSID\\$clsid\\InprocServer32" "" "$ocx_path"
  expect "CLSID\\$clsid\\InprocServer32" ThreadingModel Apartment
  expect "CLSID\\$clsid\\ProgID" "" "$progid"
  expect "CLSID\\$clsid\\VersionIndependentProgID" "" "$progid"
  expect_key "CLSID\\$clsid\\Control"
  expect "CLSID\\$clsid\\TypeLib" "" "$libid"
  expect "CLSID\\$clsid\\Version" "" "1.0"
  expect "CLSID\\$clsid\\MiscStatus" "" "0"
  expect "CLSID\\$clsid\\MiscStatus\\1" "" "131473"
  expect "$progid\\CLSID" "" "$clsid"
  expect "TypeLib\\$libid\\1.0" "" "DIVuravoduvaVidiz"
  expect "TypeLib\\$libid\\1.0\\409\\win32" "" "$ocx_path"
  expect_key "Interface\\$iid"
  expect_key "Interface\\$diid"
  # Nothing marks the control safe for scripting or initialization.
  expect_gone "CLSID\\$clsid\\Implemented Categories"
done
for round in 1 2; do
  wine regsvr32 /s /u "$ocx" || { echo "FAIL: regsvr32 /u (round $round)" >&2; exit 1; }
  for key in "CLSID\\$clsid" "$progid" "TypeLib\\$libid" "Interface\\$iid" "Interface\\$diid"; do
    expect_gone "$key"
  done
done
# The keys every class shares are still there.
expect_key "CLSID"
expect_key "Interface"
if [ "$failures" -ne 0 ]; then echo "$failures registry checks failed" >&2; exit 1; fi
echo "registration: every key written, and every one removed again"
