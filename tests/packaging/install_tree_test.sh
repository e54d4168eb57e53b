#!/usr/bin/env bash
# Installs a built tree into a staging folder (DESTDIR) and checks what the
# desktop gets from it: every file in place, the desktop entry and AppStream
# metainfo valid, the profile file types handled by the panel, the man page in
# step with --help, and the installed panel itself running.
# usage: install_tree_test.sh BUILD_DIR PREFIX UDEV_RULE|- APP_ID VERSION ICON_SIZE...
set -euo pipefail
build=$1 prefix=$2 udev_rule=$3 app_id=$4 version=$5
shift 5
sizes=("$@")

failed=0
bad() { echo "FAIL: $*" >&2; failed=1; }
for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream \
            update-mime-database:shared-mime-info groff:groff-base file:file; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "FAIL: ${tool%%:*} not found: install ${tool#*:} (./build.sh installs it)" >&2; exit 1; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
if ! out=$(DESTDIR="$stage" cmake --install "$build" 2>&1); then
  echo "$out" >&2
  echo "FAIL: cmake --install" >&2
  exit 1
fi

root=$stage$prefix
share=$root/share
desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
panel=$root/bin/kx-dsp-audio
man_page=$share/man/man1/kx-dsp-audio.1.gz

expected=("$panel" "$desktop" "$metainfo" "$share/mime/packages/$app_id.xml"
          "$share/icons/hicolor/scalable/apps/$app_id.svg" "$man_page")
[ "$udev_rule" = - ] || expected+=("$stage$udev_rule")
for size in "${sizes[@]}"; do expected+=("$share/icons/hicolor/${size}x$size/apps/$app_id.png"); done
for f in "${expected[@]}"; do
  [ -s "$f" ] || bad "not installed: ${f#"$stage"}"
done
for size in "${sizes[@]}"; do
  png=$share/icons/hicolor/${size}x$size/apps/$app_id.png
  [ -f "$png" ] || continue
  file -b "$png" | grep -q "^PNG image data, $size x $size," || bad "${png#"$stage"} is $(file -b "$png")"
done
[ -x "$panel" ] || { bad "no runnable panel installed"; exit 1; }

version_line=$("$panel" --version) || bad "installed panel: --version failed"
[[ $version_line == *" v$version "* ]] || bad "installed panel reports \"$version_line\", the project is $version"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" || bad "metainfo has no release $version"

if ! out=$(desktop-file-validate "$desktop" 2>&1); then bad "desktop-file-validate: $out"; fi
# validate-tree checks the metainfo and, through its launchable, the desktop
# entry and the icon it names.
if ! out=$(appstreamcli validate-tree --no-net "$root" 2>&1); then bad "appstreamcli validate-tree: $out"; fi
if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then bad "appstreamcli validate: $out"; fi
grep -qF '<modalias>usb:v0483p5750d*</modalias>' "$metainfo" || bad "metainfo does not claim the amplifier's modalias"

# Both profile extensions must land on a type the desktop entry hands to the panel.
if ! out=$(update-mime-database "$share/mime" 2>&1); then bad "update-mime-database: $out"; fi
handled=";$(sed -n 's/^MimeType=//p' "$desktop")"
[[ $(grep -c '^Exec=kx-dsp-audio %f$' "$desktop") -eq 1 ]] || bad "desktop entry does not pass the file (%f)"
for ext in spf wpf; do
  type=$(awk -F: -v glob="*.$ext" '$3 == glob { print $2 }' "$share/mime/globs2" 2>/dev/null)
  if [ -z "$type" ]; then bad "no file type claims *.$ext"; continue; fi
  [[ $handled == *";$type;"* ]] || bad "*.$ext is $type, which the desktop entry does not list"
done

# The man page: no troff warnings, and every option --help names.
warnings=$(zcat "$man_page" | groff -man -ww -z -Tascii 2>&1) || bad "groff failed on the man page"
[ -z "$warnings" ] || bad "man page: $warnings"
page=$(zcat "$man_page" | groff -man -Tascii -rLL=300n -P-cbou 2>/dev/null)
for opt in $("$panel" --help | grep -oE -- '(^|[ [])--?[a-z][a-z-]*' | tr -d ' [' | sort -u); do
  grep -qF -- "$opt" <<<"$page" || bad "man page lacks $opt, which --help names"
done

# ... and every command of its "Commands" block.
for cmd in $("$panel" --help | sed -n '/^Commands/,/^[A-Z]/p' | grep -oE '^  [a-z]+' | sort -u); do
  grep -qE -- "^ *$cmd( |$)" <<<"$page" || bad "man page lacks the command $cmd, which --help names"
done

[ $failed -eq 0 ] && echo "installed tree under ${prefix}: ${#expected[@]} files, all checks passed"
exit $failed
