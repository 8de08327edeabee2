#!/usr/bin/env bash
# The installer under wine (run by wine-run.sh in a fresh prefix, under a virtual X server), as
# a user meets it: a silent install, vxhost.exe from the install folder on the installed sample
# scene with a query, an export and a pick, the VBScript client on the installed servers, then
# a silent uninstall; the folder, the Start menu and the registry read back after each. Every
# identifier of the two IDL files is in the registry after the install and nowhere in it after
# the uninstall.
#   installer.sh SETUP CONTROL_IDL HOST_IDL
set -euo pipefail
setup=$1 idls=("$2" "$3")
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/registry.sh"
name="Vx Search"
dir="$WINE_C/Program Files/$name" windir="C:\\Program Files\\$name"
shortcut="$WINE_C/ProgramData/Microsoft/Windows/Start Menu/Programs/$name.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VxSearch'
progids=(DIVuravoduvaVidiz.VXSearch Kestrane.Application KXShapePlugin.KestranePlugin)
servers=(DIVuravoduvaVidiz.ocx KestraneHost.dll KestraneHost.dll)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

wine "$setup" /S || { echo "FAIL: the silent install ended with status $?" >&2; exit 1; }

# The folder: the servers, the program, the cursor beside the control, the data as the
# repository has it, the uninstaller.
for f in DIVuravoduvaVidiz.ocx KestraneHost.dll vxhost.exe cursor_m.cur uninstall.exe; do
  [ -s "$dir/$f" ] || fail "$f is not installed"
done
for f in "$VX_TEST_DATA"/world-cities-2000.geojson "$VX_TEST_DATA"/world-land-110m.topojson \
         "$VX_TEST_DATA"/README.md "$here/scenes/places.json"; do
  cmp -s "$f" "$dir/$(basename "$f")" || fail "$(basename "$f") is not installed as it is in the tree"
done
# Both servers registered from there, the uninstall entry, the Start menu entry on the scene.
for i in "${!progids[@]}"; do
  clsid="$(reg_value "HKCR\\${progids[$i]}\\CLSID")"
  got="$(reg_value "HKCR\\CLSID\\$clsid\\InprocServer32")"
  [ "$got" = "$windir\\${servers[$i]}" ] || fail "${progids[$i]} is served by '$got'"
done
got="$(reg_value "$uninstall_key" QuietUninstallString)"
[ "$got" = "\"$windir\\uninstall.exe\" /S" ] || fail "the uninstall entry's quiet command is '$got'"
[ "$(reg_value "$uninstall_key" DisplayName)" = "$name" ] || fail "the uninstall entry has no name"
if [ -f "$shortcut" ]; then
  strings -el "$shortcut" >"$out/shortcut"
  grep -qxF vxhost.exe "$out/shortcut" || fail "the Start menu entry does not start vxhost.exe"
  grep -qF "\"$windir\\places.json\"" "$out/shortcut" || fail "the Start menu entry opens no scene"
else
  fail "no Start menu entry"
fi

# vxhost.exe from the folder: a query, an export and a pick, whose cursor is the installed one.
mkdir -p "$WINE_C/exports"
status=0
printf 'click GetPoint1\nprint state\n' |
  wine "$dir/vxhost.exe" --layer Places --query "[country] #EQUALS# 'CH'" --perform export \
    --output 'C:\exports\swiss.shp' --script - "$windir\\places.json" 2>"$out/vxhost.err" |
  tr -d '\r' >"$out/vxhost.out" || status=$?
[ "$status" -eq 0 ] || { fail "vxhost ended with status $status"; cat "$out/vxhost.err" >&2; }
# The export plug-in writes the request and the objects the query selected (in any order)
# beside the path asked for.
export_file="$WINE_C/exports/swiss.shp.txt"
if [ -f "$export_file" ]; then
  tr -d '\r' <"$export_file" | cut -f 1 | { read -r request; echo "$request"; sort; } >"$out/export"
  printf '%s\n' '<FileName>C:\exports\swiss.shp</FileName>' p1 p10 p3 |
    diff -u - "$out/export" || fail "the export is not the query's three objects at C:\\exports"
else
  fail "the export wrote nothing"
fi
grep -qxF "CursorFile	${windir//\\/\\\\}\\\\cursor_m.cur" "$out/vxhost.out" ||
  fail "the pick did not take the cursor beside the installed control"

# The script client creates both by their ProgIDs.
wine cscript //nologo "$(winepath -w "$here/client.vbs")" "$windir\\places.json" Places |
  tr -d '\r' >"$out/client.out"
diff -u "$here/client.expected" "$out/client.out" || fail "the script client's lines differ"

# The registry as the wine server saves it, once every process has ended.
uuids="$(grep -ho 'uuid([0-9A-Fa-f-]*)' "${idls[@]}" | sed 's/uuid(\(.*\))/\1/')"
[ -n "$uuids" ] || { echo "FAIL: no identifiers in ${idls[*]}" >&2; exit 1; }
wineserver -w
for uuid in $uuids; do
  grep -qiF "$uuid" "$WINEPREFIX/system.reg" || fail "{$uuid} is not registered"
done

wine "$dir/uninstall.exe" /S || fail "the silent uninstall ended with status $?"
# The uninstaller hands over to a copy of itself outside the folder and ends at once; the wine
# server ends after the copy.
wineserver -w
if [ -e "$dir" ]; then
  fail "the install folder is left, with: $(ls -A "$dir" | tr '\n' ' ')"
fi
[ ! -e "$shortcut" ] || fail "the Start menu entry is left"
for text in $uuids "${progids[@]}" 'Uninstall\VxSearch' "$windir"; do
  if grep -iF -- "${text//\\/\\\\}" "$WINEPREFIX"/*.reg >&2; then fail "'$text' is left in the registry"; fi
done
if [ "$failures" -ne 0 ]; then echo "$failures installer checks failed" >&2; exit 1; fi
echo "installer: installed, used from Program Files and removed without a trace"
