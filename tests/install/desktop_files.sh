#!/usr/bin/env bash
# desktop_files.sh PREFIX: the desktop entry and the software-centre file pass
# their validators, the icons have the sizes their folders name, and the
# files name each other as the desktop looks them up.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
prefix="$1"
share="$prefix/share"
desktop="$share/applications/org.orvane.Orvane.desktop"
metainfo="$share/metainfo/org.orvane.Orvane.metainfo.xml"

out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
# Hints are advice; an error or a warning is not.
if grep -qE ': (error|warning):' <<< "$out"; then fail "desktop-file-validate: $out"; fi
out="$(appstreamcli validate --no-net "$metainfo" 2>&1)" || fail "appstreamcli validate: $out"

key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key GenericName)" = "Expert judgment" ] || fail "GenericName is $(key GenericName)"
[ "$(key Exec)" = "orvane %f" ] || fail "Exec is $(key Exec)"
[ "$(key Categories)" = "Science;Math;Education;" ] || fail "Categories are $(key Categories)"
[ -x "$prefix/bin/$(key Exec | cut -d' ' -f1)" ] || fail "Exec names no installed program"
icon="$(key Icon)"
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon $icon has no scalable picture"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  fail "the metainfo launches no $(basename "$desktop")"
grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo has no default screenshot"
for type in $(key MimeType | tr ';' ' '); do
  grep -q "<mime-type type=\"$type\">" "$share/mime/packages/org.orvane.Orvane.xml" ||
    fail "MimeType $type is not defined by the installed file types"
done

for dir in "$share"/icons/hicolor/*x*; do
  size="$(basename "$dir")"
  png="$dir/apps/$icon.png"
  info="$(file -b "$png")"
  grep -q "^PNG image data, ${size/x/ x }, 8-bit/color RGBA" <<< "$info" || fail "$png: $info"
done
[ "$(ls -d "$share"/icons/hicolor/*x* | wc -l)" -eq 8 ] || fail "not 8 icon sizes: $(ls "$share"/icons/hicolor)"
finish
