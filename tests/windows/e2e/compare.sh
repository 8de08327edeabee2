#!/usr/bin/env bash
# Runs every script of cases/ with the Linux vxsearch and with vxsearch_com under wine (run by
# wine-run.sh in a prefix of its own, with the platform's XML document and script control) on
# the same scene, and compares what they print and how they end: they must agree. The scripts
# of differs/ are the cases where wine's VBScript engine is known to answer otherwise (each says
# why): they must differ from Linux, and give what NAME.windows beside them records. A script's
# first line names its layer ("# layer: NAME"). With --record, the .windows files are written.
# With --own-engines, vxsearch_com uses our own XML document and script engine (as a control
# built with VX_WIN_OWN_ENGINES does), and every script of both folders must agree. With
# --vxhost, VXSEARCH_COM is vxhost.exe instead, which drives the control hosted in place through
# its windows (run it under an X server); its messages name it where vxsearch names itself.
#   compare.sh [--record] [--own-engines | --vxhost] VXSEARCH VXSEARCH_COM SCENE HOST_DLL OCX
set -euo pipefail
record=false own=false program=vxsearch
if [ "${1:-}" = --record ]; then record=true; shift; fi
if [ "${1:-}" = --own-engines ]; then own=true; shift; fi
if [ "${1:-}" = --vxhost ]; then program=vxhost; shift; fi
engines=()
if $own; then engines=(--own-engines); fi
linux=$1 windows=$2 scene=$3 host=$4 ocx=$5
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -x "$linux" ]; then
  echo "compare.sh: no Linux vxsearch at $linux (scripts/test.sh builds it first)" >&2
  exit 1
fi
wine regsvr32 /s "$host"
wine regsvr32 /s "$ocx"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# run CASE: the outputs of both programs in $work/NAME.{linux,windows}: stdout, a line
# "--- stderr", stderr, and the exit status.
run() {
  local case=$1 name layer status
  name="$(basename "$case" .vxs)"
  layer="$(sed -n '1s/^# layer: //p' "$case")"
  set +e
  "$linux" --layer "$layer" --script "$case" "$scene" >"$work/out" 2>"$work/err"
  status=$?
  { cat "$work/out"; echo "--- stderr"; cat "$work/err"; echo "exit $status"; } \
    >"$work/$name.linux"
  wine "$windows" "${engines[@]}" --layer "$layer" --script "$(winepath -w "$case")" "$(winepath -w "$scene")" \
    >"$work/out" 2>"$work/err"
  status=$?
  set -e
  { tr -d '\r' <"$work/out"; echo "--- stderr"
    tr -d '\r' <"$work/err" | sed "s/^$program: /vxsearch: /"; echo "exit $status"; } \
    >"$work/$name.windows"
}

agreeing=("$here"/cases/*.vxs)
if $own; then agreeing+=("$here"/differs/*.vxs); fi
for case in "${agreeing[@]}"; do
  name="$(basename "$case" .vxs)"
  run "$case"
  if diff -u "$work/$name.linux" "$work/$name.windows"; then
    echo "agree: $name ($(grep -c . "$work/$name.linux") lines)"
  else
    echo "DIFFER: $name"
    failures=$((failures + 1))
  fi
done
for case in "$here"/differs/*.vxs; do
  if $own; then break; fi
  name="$(basename "$case" .vxs)"
  run "$case"
  if $record; then cp "$work/$name.windows" "$here/differs/$name.windows"; fi
  if cmp -s "$work/$name.linux" "$work/$name.windows"; then
    echo "NO LONGER DIFFERS: $name"
    failures=$((failures + 1))
  elif diff -u "$here/differs/$name.windows" "$work/$name.windows"; then
    echo "differs as recorded: $name"
  else
    echo "DIFFERS OTHERWISE: $name"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || { echo "$failures scripts fail" >&2; exit 1; }
if $own; then
  echo "Linux and COM under wine with our own engines agree on every script"
else
  echo "Linux and $program under wine agree on every script of cases/, and differ only as recorded"
fi
