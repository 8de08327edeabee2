#!/usr/bin/env bash
# Runs a command under wine in a 32-bit prefix of its own, made from the build's template prefix
# (files shared by hard links, registry files copied), and waits for the prefix's wine server
# to end so that no wine process outlives the test.
#
#   wine-run.sh setup TEMPLATE            makes the template prefix (once per build)
#   wine-run.sh run TEMPLATE PREFIX CMD...  runs CMD (a shell command line) in a fresh PREFIX;
#                                           CMD sees the prefix's C: drive as $WINE_C
set -euo pipefail

# winemenubuilder is off: a shortcut a test makes stays in the prefix, out of the desktop's menus.
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mode=$1 template=$(realpath -m "$2")
shift 2

case "$mode" in
  setup)
    if [ -f "$template/.ready-2" ]; then exit 0; fi
    rm -rf "$template"
    mkdir -p "$(dirname "$template")"
    export WINEPREFIX="$template"
    wineboot -i >/dev/null 2>&1 || { echo "wine-run.sh: wineboot failed in $template" >&2; exit 1; }
    # Tests that open windows run under a virtual X server without a window manager: wine is
    # told to manage its windows itself instead of waiting for one when a window goes away.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
    touch "$template/.ready-2"
    ;;
  run)
    prefix=$(realpath -m "$1")
    shift
    [ -f "$template/.ready-2" ] || { echo "wine-run.sh: no template prefix in $template" >&2; exit 2; }
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    cp -al "$template" "$prefix"
    for f in "$prefix"/*.reg; do
      rm "$f"
      cp "$template/$(basename "$f")" "$f"
    done
    export WINEPREFIX="$prefix" WINE_C="$prefix/drive_c"
    status=0
    bash -c "$1" || status=$?
    wineserver -w
    exit "$status"
    ;;
  *) echo "wine-run.sh: setup or run" >&2; exit 2 ;;
esac
