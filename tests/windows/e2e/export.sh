#!/usr/bin/env bash
# The export through the host's plug-in under wine (run by wine-run.sh in a prefix of its own):
# the selected objects are handed to "KXShapePlugin.KestranePlugin", which writes the request
# and the objects' IDs and attribute texts beside the requested path, and the layer's tree is
# as it was afterwards.
#   export.sh VXSEARCH_COM SCENE HOST_DLL OCX
set -euo pipefail
windows=$1 scene=$2 host=$3 ocx=$4
here="$(cd "$(dirname "$0")" && pwd)"
wine regsvr32 /s "$host"
wine regsvr32 /s "$ocx"
mkdir -p "$WINE_C/exports"
wine "$windows" --layer Places --script "$(winepath -w "$here/export.vxs")" \
  "$(winepath -w "$scene")" 2>/dev/null | tr -d '\r' >"$WINE_C/exports/run.out"
file="$WINE_C/exports/swiss.shp.txt"
[ -f "$file" ] || { echo "FAIL: no $file" >&2; exit 1; }
expected="$(mktemp)"
trap 'rm -f "$expected"' EXIT
{
  printf '%s\n' '<FileName>C:\exports\swiss.shp</FileName>'
  # In the table's order: the panel moves the rows in from the last, and the host keeps the
  # order they stood in.
  for id in p1 p3 p10; do
    text="$(grep -o "\"object\": \"$id\", [^}]*" "$scene" | sed 's/.*"text": "\(.*\)"$/\1/; s/\\"/"/g')"
    printf '%s\t%s\n' "$id" "$text"
  done
} >"$expected"
diff -u "$expected" "$file"
# Every object is back in its layer: the tree has no export group left.
if grep -q AttributeResultExportTemp_ "$WINE_C/exports/run.out"; then
  echo "FAIL: the export group is left in the tree" >&2
  exit 1
fi
grep -q $'^1\t2\tfeature\tp1\t1$' "$WINE_C/exports/run.out"
echo "export: the request and the three objects written beside the requested path"
