#!/usr/bin/env bash
# Installs the Debian packages that building and testing Orvane need, when any
# is missing, and generates the comma-decimal locale the locale tests run
# under. Uses sudo when not run as root.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
          libcli11-dev nlohmann-json3-dev libjpeg-dev libssl-dev python3 python3-mpmath
          python3-jsonschema
          qt6-base-dev qt6-charts-dev qt6-svg-dev libgl-dev fonts-dejavu-core
          xvfb xauth imagemagick locales clang-format
          # The manual pages, the Debian package and the checks of the
          # installation: validators, the file-type database, the window tools.
          help2man man-db dpkg-dev file binutils
          desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
          xdotool x11-utils
          # The screenshot tour's window manager, which draws the titles.
          openbox)
# The study report's test opens the page in a headless browser.
if [ "${ORVANE_BROWSER_DEPS:-0}" = 1 ]; then
  packages+=(chromium poppler-utils)
fi
if [ "${ORVANE_FUZZ_DEPS:-0}" = 1 ]; then
  packages+=(clang libclang-rt-14-dev)
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The tests set a German locale inside the process to prove that no number
# text depends on it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the locale de_DE.UTF-8"
  $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  $sudo locale-gen >/dev/null
fi
