#!/usr/bin/env bash
# install.sh BUILD PREFIX: a fresh `cmake --install` of the build folder into
# PREFIX, which the other installation tests look at.
set -euo pipefail
build="$1" prefix="$2"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed into $prefix"
