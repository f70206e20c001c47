#!/usr/bin/env bash
# Takes the software-centre screenshot (desktop/screenshots/main-window.png):
# the desktop program on the example case under a virtual display, after RUN
# with the decision maker's solution and the experts' scores shown.
# metainfo-screenshot.sh [BUILD_DIR] [OUT.png]. The clicks go to the run
# window's RUN and Solution buttons where the program places them on a
# 1280x1024 screen; look at the picture after a change of the run window.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/desktop/screenshots/main-window.png}"
[ -x "$build/orvane" ] || { echo "no $build/orvane: build the project first"; exit 1; }
work="$(mktemp -d)"
program="" xvfb=""
trap 'kill $program $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
mkdir "$work/home"
HOME="$work/home" ORVANE_NO_SPLASH=1 QT_QPA_PLATFORM=xcb "$build/orvane" "$root/examples/reactor.dtt" \
  >/dev/null 2>&1 &
program=$!
main="$(timeout 30 xdotool search --sync --name '^Orvane v1.0: reactor$' | head -n 1)"
sleep 1
xdotool windowfocus --sync "$main" 2>/dev/null
xdotool key alt+c 2>/dev/null  # Calculate: the run window
sleep 1.5
xdotool mousemove --window "$main" 797 421 click 1  # RUN
sleep 3
xdotool mousemove --window "$main" 848 529 click 1  # Solution
xdotool mousemove --window "$main" 1100 890         # the pointer off the tables
sleep 1.5
mkdir -p "$(dirname "$out")"
import -window "$main" "$work/shot.png"
# Without the picture's time stamps, so that an unchanged picture is the same file.
convert "$work/shot.png" -strip "$out"
echo "$out"
