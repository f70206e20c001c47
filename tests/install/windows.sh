#!/usr/bin/env bash
# windows.sh SOURCE BUILD build|installed PREFIX: starts the desktop program on
# the example case under a virtual display, from the build folder or from a
# copy of the installation with the source and build folders covered, and
# checks that it opens the case, that its windows carry the program's icon
# (the work space's child windows included, not Qt's generic one) and that
# Help shows the user guide.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
source_dir="$1" build="$2" mode="$3" prefix="$4"
work="$(mktemp -d)"
program_pid="" xvfb_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { fail "Xvfb did not start"; finish; }
export DISPLAY=":$(cat "$work/display")"

mkdir "$work/home"
run_env=(env HOME="$work/home" ORVANE_NO_SPLASH=1 QT_QPA_PLATFORM=xcb)
if [ "$mode" = build ]; then
  "${run_env[@]}" "$build/orvane" "$source_dir/examples/reactor.dtt" >"$work/log" 2>&1 &
else
  cp -a "$prefix" "$work/prefix"
  without_trees "$source_dir" "$build" "${run_env[@]}" "$work/prefix/bin/orvane" \
    "$work/prefix/share/orvane/examples/reactor.dtt" >"$work/log" 2>&1 &
fi
program_pid=$!

window() { timeout "$2" xdotool search --sync --name "$1" 2>/dev/null | head -n 1; }
icon_sizes() {
  xprop -len 100000000 -id "$1" _NET_WM_ICON | grep -o 'Icon ([0-9]* x' | tr -dc '0-9\n' | sort -n |
    tr '\n' ' '
}
# How many pixels of the picture's left strip, where the child windows' title
# bars start, are near the colour.
pixels_near() {
  convert "$1" -crop 40x2000+0+0 +repage -fuzz 15% -fill black +opaque "$2" -fill white -opaque "$2" \
    -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}
all_sizes="16 22 24 32 48 64 128 256 "

main="$(window '^Orvane v1.0: reactor$' 60)"
if [ -z "$main" ]; then
  fail "no main window with the example case open; the program said: $(cat "$work/log")"
  finish
fi
sleep 1
[ "$(icon_sizes "$main")" = "$all_sizes" ] || fail "main window icon sizes: $(icon_sizes "$main")"
import -window "$main" "$work/main.png"
# The items and experts sheets: the icon's gold in both title bars, and none
# of the green of Qt's own icon.
gold="$(pixels_near "$work/main.png" '#f0b43c')"
green="$(pixels_near "$work/main.png" '#41cd52')"
[ "$gold" -ge 20 ] && [ "$green" -eq 0 ] ||
  fail "the child windows' title bars show $gold pixels of the icon's gold, $green of Qt's green"

xdotool windowfocus --sync "$main" 2>/dev/null
xdotool key alt+h 2>/dev/null
sleep 0.5
xdotool key h 2>/dev/null
help="$(window '^Orvane Help$' 30)"
if [ -z "$help" ]; then
  fail "Help > ORVANE Help opened no help window"
else
  sleep 1
  [ "$(icon_sizes "$help")" = "$all_sizes" ] || fail "help window icon sizes: $(icon_sizes "$help")"
  import -window "$help" "$work/help.png"
  # The page under the tool bar: white when the guide was not found.
  shade="$(convert "$work/help.png" -crop +0+60 -colorspace gray -format '%[fx:mean]' info:)"
  awk -v s="$shade" 'BEGIN { exit !(s < 0.98) }' || fail "the help window is blank (mean shade $shade)"
fi
kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(cat "$work/log")"
finish
