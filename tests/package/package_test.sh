#!/usr/bin/env bash
# The Debian package as a user gets it: made from the build with cpack, unpacked with
# dpkg-deb -x into a scratch root, and used from there. The programs must find their shared
# library and the picking cursor in the unpacked tree (never in the build), give the build's
# answers to the README's example query, and come with manual pages, a desktop entry and a
# completion script that are valid and name every option the programs take.
#
#   package_test.sh BUILD_DIR SOURCE_DIR [XVFB_RUN]
#
# XVFB_RUN (the path of xvfb-run) also runs the unpacked viewer's screenshot mode; lintian,
# when installed, must report no error.
set -uo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
xvfb_run=${3:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/vxsearch-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# must DESCRIPTION COMMAND...: runs COMMAND; a failure is reported with DESCRIPTION.
must() {
  local what=$1
  shift
  "$@" || fail "$what"
}

# --- The package -------------------------------------------------------------------------------
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
fi
debs=("$work"/out/vxsearch_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: cpack made no single vxsearch_*.deb: ${debs[*]}" >&2
  exit 1
fi
deb=${debs[0]}
echo "package: ${deb##*/}"

# The dependencies are what dpkg-shlibdeps found: run-time libraries, each a package this
# system knows, and no development package.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
[[ $depends == *libgdal* && $depends == *libpugixml* ]] ||
  fail "Depends lacks GDAL or pugixml: $depends"
for dep in $(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/|.*//' | tr -d ' '); do
  [[ $dep == *-dev ]] && fail "Depends names a development package: $dep"
  dpkg-query -W "$dep" >/dev/null 2>&1 || apt-cache show "$dep" >/dev/null 2>&1 ||
    fail "Depends names $dep, which no package repository here knows"
done

root=$work/root
dpkg-deb -x "$deb" "$root" || {
  echo "FAIL: dpkg-deb -x" >&2
  exit 1
}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
libdir=$root/usr/lib/$multiarch/vxsearch
sample=$root/usr/share/vxsearch/world-cities-2000.geojson
viewer=$root/usr/bin/vxviewer
[ -e "$build/app/qt/vxviewer" ] || viewer=
for file in usr/bin/vxsearch "usr/lib/$multiarch/vxsearch/libvxsearch.so" \
  "usr/lib/$multiarch/vxsearch/cursor_m.cur" usr/share/vxsearch/world-cities-2000.geojson \
  usr/share/vxsearch/README.md usr/share/doc/vxsearch/copyright usr/share/doc/vxsearch/changelog.gz \
  usr/share/man/man1/vxsearch.1.gz usr/share/bash-completion/completions/vxsearch \
  ${viewer:+usr/bin/vxviewer usr/share/man/man1/vxviewer.1.gz usr/share/applications/vxviewer.desktop} \
  ${viewer:+usr/share/icons/hicolor/scalable/apps/vxviewer.svg usr/share/bash-completion/completions/vxviewer} \
  ${viewer:+usr/share/mime/packages/vxsearch.xml}; do
  [ -f "$root/$file" ] || fail "the package has no /$file"
done

# The programs look for the library beside their own folder, and nowhere in the build.
for program in "$root/usr/bin/vxsearch" ${viewer:+"$viewer"}; do
  runpath=$(readelf -d "$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ "$runpath" = "\$ORIGIN/../lib/$multiarch/vxsearch" ] ||
    fail "${program##*/}: RUNPATH is '$runpath'"
done
for elf in "$root/usr/bin/"* "$libdir/libvxsearch.so"; do
  readelf -d "$elf" | grep -E '\((RPATH|RUNPATH)\)' | grep -qF "$build" &&
    fail "${elf##*/} names the build folder in its library path"
done

# --- The command-line program as installed ------------------------------------------------------
# The README's example query, run on the unpacked sample.
query=$(sed -n "s|^ *vxsearch --query \"\\(.*\\)\" /usr/share/vxsearch/world-cities-2000.geojson\$|\\1|p" \
  "$source/README.md" | head -n 1)
[ -n "$query" ] || fail "README.md shows no example query on /usr/share/vxsearch/world-cities-2000.geojson"
echo "query: $query"

# unpacked COMMAND...: runs an unpacked program, with the loader's log of the libraries it
# loads in $work/loader.*.
loader_log=(env -u LD_LIBRARY_PATH LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/loader")
unpacked() {
  rm -f "$work"/loader.*
  "${loader_log[@]}" "$@"
}
# loaded_from_root NAME: the unpacked library was loaded, and no file of the build.
loaded_from_root() {
  local loaded
  loaded=$(sed -n 's/.*calling init: \(.*libvxsearch\.so\)$/\1/p' "$work"/loader.* | sort -u)
  [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$libdir/libvxsearch.so")" ] ||
    fail "$1 did not load $libdir/libvxsearch.so but '$loaded'"
  grep -m 3 -F "$build" "$work"/loader.* && fail "$1 looked for files in the build folder"
}

unpacked "$root/usr/bin/vxsearch" --query "$query" "$sample" >"$work/table.tsv" 2>"$work/table.err"
status=$?
loaded_from_root vxsearch
[ $status -eq 0 ] || fail "vxsearch --query exits with $status: $(cat "$work/table.err")"
"$build/app/cli/vxsearch" --query "$query" "$source/data/world-cities-2000.geojson" \
  >"$work/build.tsv" 2>"$work/build.err"
must "the unpacked vxsearch prints another table than the build's" \
  cmp -s "$work/table.tsv" "$work/build.tsv"
count=$(sed -n 's/^count: //p' "$work/table.err")
[ "$count" = "$(sed -n 's/^count: //p' "$work/build.err")" ] ||
  fail "count '$count' is not the build's '$(sed -n 's/^count: //p' "$work/build.err")'"
grep -q $'^1\t' "$work/table.tsv" || fail "the example query selects no row"
echo "count: $count"

# The pick button hands the viewer the cursor beside the unpacked library.
printf 'select SearchAttribute 0\nclick GetPoint1\n' >"$work/pick.txt"
unpacked "$root/usr/bin/vxsearch" --script "$work/pick.txt" --log-calls "$work/calls.txt" \
  "$sample" >/dev/null 2>"$work/pick.err" || fail "the pick script fails: $(cat "$work/pick.err")"
grep -qxF "KXWindow.SetCursorFile \"$libdir/cursor_m.cur\"" "$work/calls.txt" ||
  fail "the cursor file handed to the viewer is not $libdir/cursor_m.cur: $(grep SetCursorFile "$work/calls.txt")"
must "the installed cursor is not the one the build draws" \
  cmp -s "$libdir/cursor_m.cur" "$build/cursor_m.cur"

# --- Manual pages, desktop entry, completion ----------------------------------------------------
# options PROGRAM: the long options its usage text lists, and --help.
options() {
  { QT_QPA_PLATFORM=offscreen "$1" --help 2>&1; echo --help; } | grep -o -- '--[a-z][a-z-]*' | sort -u
}
for program in "$root/usr/bin/vxsearch" ${viewer:+"$viewer"}; do
  name=${program##*/}
  page=$root/usr/share/man/man1/$name.1.gz
  MANWIDTH=100 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$work/$name.txt" 2>"$work/$name.warnings" ||
    fail "man -l $name.1.gz fails"
  [ -s "$work/$name.warnings" ] && fail "man -l $name.1.gz warns: $(cat "$work/$name.warnings")"
  # Each option has its own entry under OPTIONS (a tag line at the left margin of the section).
  for option in $(options "$program"); do
    grep -qE -- "^ {7}$option([ ,]|\$)" "$work/$name.txt" || fail "$name.1 does not describe $option"
  done
done

if command -v desktop-file-validate >/dev/null && [ -n "$viewer" ]; then
  desktop=$root/usr/share/applications/vxviewer.desktop
  desktop-file-validate "$desktop" >"$work/desktop.txt" 2>&1 || fail "desktop-file-validate fails"
  [ -s "$work/desktop.txt" ] && cat "$work/desktop.txt" && fail "desktop-file-validate reports problems"
  # Every type it opens is one the shared MIME database or the package defines.
  shared_mime=/usr/share/mime/packages/freedesktop.org.xml
  if [ -f "$shared_mime" ] && command -v update-mime-database >/dev/null; then
    for type in $(sed -n 's/^MimeType=//p' "$desktop" | tr ';' ' '); do
      grep -qF "type=\"$type\"" "$shared_mime" "$root/usr/share/mime/packages/vxsearch.xml" ||
        fail "the desktop entry opens $type, which no MIME package defines"
    done
    mkdir -p "$work/mime/packages"
    cp "$root/usr/share/mime/packages/vxsearch.xml" "$work/mime/packages/"
    XDG_DATA_DIRS=$work update-mime-database "$work/mime" >"$work/mime.txt" 2>&1 &&
      ! [ -s "$work/mime.txt" ] ||
      fail "update-mime-database rejects vxsearch.xml: $(cat "$work/mime.txt")"
  else
    echo "no shared MIME database: the desktop entry's types are not checked"
  fi
elif [ -n "$viewer" ]; then
  echo "desktop-file-validate not installed: the desktop entry is not checked"
fi

# The completion script parses, and offers what the programs accept.
completion=$root/usr/share/bash-completion/completions/vxsearch
must "bash -n rejects the completion script" bash -n "$completion"
# completions WORD...: what the completion offers for the last WORD of the command line.
completions() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vxsearch
           printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" "$@" | sort -u
}
# same WHAT EXPECTED ACTUAL: the two word lists agree.
same() {
  [ "$2" = "$3" ] || fail "completion of $1: expected $(echo $2), offered $(echo $3)"
}
for program in "$root/usr/bin/vxsearch" ${viewer:+"$viewer"}; do
  name=${program##*/}
  same "$name --" "$(options "$program")" "$(completions "$name" --)"
done
perform=$("$root/usr/bin/vxsearch" --perform none x 2>&1 | sed -n 's/.*--perform takes one of //p' | tr '|' '\n' | sort -u)
same "--perform" "$perform" "$(completions vxsearch --perform '')"
operations=$("$root/usr/bin/vxsearch" --fail none x 2>&1 | sed -n 's/.*(one of \(.*\))$/\1/p' | tr -d ',' | tr ' ' '\n' | sort -u)
same "--fail" "$operations" "$(completions vxsearch --fail '')"
same "--select" "$(printf '%s\n' all clear invert)" "$(completions vxviewer --select '')"

# --- The viewer as installed, under a virtual X server ------------------------------------------
if [ -n "$viewer" ] && [ -n "$xvfb_run" ]; then
  shots=$work/shots
  rm -f "$work"/loader.*
  "$xvfb_run" -a -s "-screen 0 1400x740x24" "${loader_log[@]}" QT_QPA_PLATFORM=xcb \
    "$viewer" --query "$query" --perform show --screenshot "$shots" "$sample" \
    >"$work/viewer.out" 2>&1
  status=$?
  [ $status -eq 0 ] || fail "vxviewer --screenshot exits with $status: $(cat "$work/viewer.out")"
  loaded_from_root vxviewer
  for shot in viewer.png panel.png state.json; do
    [ -s "$shots/$shot" ] || fail "vxviewer --screenshot saved no $shot"
  done
  grep -qF "\"countLabel\": \"$count\"" "$shots/state.json" ||
    fail "the viewer's count label is not the command line's '$count': $(grep countLabel "$shots/state.json")"
elif [ -n "$viewer" ]; then
  echo "no xvfb-run: the unpacked viewer is not run"
fi

# --- lintian ------------------------------------------------------------------------------------
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1
  grep -E '^[EWI]:' "$work/lintian.txt"
  grep -q '^E:' "$work/lintian.txt" && fail "lintian reports errors"
else
  echo "lintian not installed: the package is not linted"
fi

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "the package passes"
