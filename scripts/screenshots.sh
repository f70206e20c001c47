#!/usr/bin/env bash
# Takes screenshots of the desktop program's windows under a virtual display:
# screenshots.sh [BUILD_DIR] [STOP ...]. The pictures go to BUILD_DIR/screenshots
# (default build/screenshots), one PNG per snap of the tour (tests/gui/tour).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ $# -gt 0 ] && shift
tour="$build/tests/orvane_tour"
[ -x "$tour" ] || { echo "no $tour: build the project first"; exit 1; }
out="$build/screenshots"
rm -rf "$out"
mkdir -p "$out"

# A free display number, so that several runs (and other sessions) can share
# the machine.
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
# A window manager draws the windows' title bars (the case name and the
# modified mark); without one the pictures show no titles.
wm=""
if command -v openbox >/dev/null; then
  DISPLAY="$display" openbox >/dev/null 2>&1 &
  wm=$!
  sleep 0.5
fi
trap 'kill "$xvfb" 2>/dev/null || true; [ -n "$wm" ] && kill "$wm" 2>/dev/null || true' EXIT
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$tour" "$out" "$@"
echo "screenshots in $out"
