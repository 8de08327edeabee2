#!/usr/bin/env bash
# Fails when a source file includes a header of a layer it must not see. Dependencies run one
# way: platform/ sees only itself; host/ sees platform/; the panel (control/ catalogue/ query/
# actions/) sees platform/ and host/ and no Qt; the reference viewer (viewer/) sees platform/
# and host/, never the panel, and inside it the object tree (viewer/tree/) and the staging
# folders of a shapefile's replacement (viewer/staging/) see nothing else of the viewer, the host
# objects (viewer/host/) see the tree, the import (viewer/import/) sees the tree and the staging
# folders, the export (viewer/export/) sees the tree, the host objects and the staging folders;
# the control's COM server (com/) sees the panel and below.
# Programs, tests, benchmarks and fuzzers may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0

# check FOLDERS ALLOWED QT: every project include ("folder/...") of a file below FOLDERS must
# begin with one of the ALLOWED folders; with QT=no, Qt headers are refused as well.
check() {
  local folders=$1 allowed=$2 qt=$3
  local files
  files=$(git ls-files -- $(for f in $folders; do echo "$f/*.cpp" "$f/*.h"; done))
  [ -n "$files" ] || return 0
  local line
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    echo "layering: $line (allowed: $allowed)" >&2
    status=1
  done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' $files |
             grep -Ev "#[[:space:]]*include[[:space:]]*\"($(echo "$allowed" | tr ' ' '|'))/" || true)
  if [ "$qt" = no ]; then
    while IFS= read -r line; do
      [ -n "$line" ] || continue
      echo "layering: $line (no Qt here)" >&2
      status=1
    done < <(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' $files || true)
  fi
}

check "platform" "platform" no
check "host" "platform host" no
check "control catalogue query actions" "platform host control catalogue query actions" no
check "viewer" "platform host viewer" yes
check "viewer/tree" "platform host viewer/tree" yes
check "viewer/host" "platform host viewer/tree viewer/host" yes
check "viewer/staging" "platform host viewer/staging" yes
check "viewer/import" "platform host viewer/tree viewer/staging viewer/import" yes
check "viewer/export" "platform host viewer/tree viewer/host viewer/staging viewer/export" yes
# The control's COM server (Windows) wraps the panel and sees what the panel sees.
check "com" "platform host control catalogue query actions com" no

if [ "$status" -eq 0 ]; then echo "layering: every include points down"; fi
exit "$status"
