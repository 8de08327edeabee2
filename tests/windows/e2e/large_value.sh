#!/usr/bin/env bash
# A first feature whose value is 10 MiB long (run by wine-run.sh in a prefix of its own): the
# platform's XML document under wine (libxml2, which takes no text node over 10,000,000 bytes)
# refuses the well-formed text, and the panel says so with the feature's ID and loads no fields
# and no rows; the Linux vxsearch, whose own document takes it, lists the field and both rows.
#   large_value.sh VXSEARCH VXSEARCH_COM HOST_DLL OCX
set -euo pipefail
linux=$1 windows=$2 host=$3 ocx=$4
if [ ! -x "$linux" ]; then
  echo "large_value.sh: no Linux vxsearch at $linux (scripts/test.sh builds it first)" >&2
  exit 1
fi
wine regsvr32 /s "$host"
wine regsvr32 /s "$ocx"
work="$WINE_C/large"
mkdir -p "$work"
scene="$work/large.json" script="$work/fields.vxs"
{
  printf '%s' '{"layers": [{"group": "Large", "children": [{"object": "big1", "x": 1, "y": 2, "text": "<FieldsData><name t=\"0,40\">'
  head -c $((10 << 20)) /dev/zero | tr '\0' 'v'
  printf '%s\n' '</name></FieldsData>"},'
  printf '%s\n' '{"object": "small2", "x": 3, "y": 4, "text": "<FieldsData><name t=\"0,40\">s</name></FieldsData>"}]}]}'
} >"$scene"
printf 'print fields\n' >"$script"

# Each program's stdout with every line cut to 40 characters, then its stderr and exit status.
set +e
"$linux" --script "$script" "$scene" 2>"$work/err" | cut -c1-40 >"$work/linux"
echo "exit ${PIPESTATUS[0]}" >>"$work/linux"
wine "$windows" --script "$(winepath -w "$script")" "$(winepath -w "$scene")" 2>"$work/err.windows" |
  tr -d '\r' | cut -c1-40 >"$work/windows"
echo "exit ${PIPESTATUS[0]}" >>"$work/windows"
set -e
cat "$work/err" >>"$work/linux"
# The component's reason is its own (wine's says "error" and its code).
tr -d '\r' <"$work/err.windows" |
  sed 's/\(cannot be read: \).\+\(DIVuravoduvaVidiz\)$/\1REASON \2/' >>"$work/windows"

tab=$'\t'
diff -u - "$work/linux" <<END
0${tab}# Pivot Location #${tab}3
1${tab}name${tab}0
Selected${tab}ObjID${tab}AnnotationID${tab}X${tab}Y${tab}name
0${tab}big1${tab}${tab}1${tab}2${tab}$(printf "v%.0s" {1..28})
0${tab}small2${tab}${tab}3${tab}4${tab}s
exit 0
count: 0 Objects Selected
END
diff -u - "$work/windows" <<END
0${tab}# Pivot Location #${tab}3
Selected${tab}ObjID${tab}AnnotationID${tab}X${tab}Y
exit 0
message: The attribute text of feature big1 is well-formed but cannot be read: REASON DIVuravoduvaVidiz
count: 0 Objects Selected
END
echo "large value: refused with the feature's ID under wine, loaded on Linux"
