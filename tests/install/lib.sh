# Helpers of the installation tests: a failure count that the test's exit
# status reports, and a way to run an installed program where the source and
# build folders cannot be read.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# The files an installation holds, relative to its prefix: the programs, the
# example case, the documents and the desktop's files. SOURCE is the source
# folder, for the documents.
expected_files() {
  local source="$1" size doc
  printf '%s\n' bin/orvane bin/orvane-cli \
    share/applications/org.orvane.Orvane.desktop \
    share/icons/hicolor/scalable/apps/org.orvane.Orvane.svg \
    share/man/man1/orvane.1.gz share/man/man1/orvane-cli.1.gz \
    share/metainfo/org.orvane.Orvane.metainfo.xml \
    share/mime/packages/org.orvane.Orvane.xml \
    share/orvane/examples/reactor.dtt share/orvane/examples/reactor.rls \
    share/doc/orvane/README.md
  for size in 16 22 24 32 48 64 128 256; do
    echo "share/icons/hicolor/${size}x${size}/apps/org.orvane.Orvane.png"
  done
  for doc in "$source"/docs/*.md; do
    echo "share/doc/orvane/docs/$(basename "$doc")"
  done
}

# without_trees SOURCE BUILD COMMAND...: runs COMMAND with empty folders
# mounted over the source and build folders (in a mount namespace of its
# own), so that an installed program that looked for its files there fails.
without_trees() {
  local source="$1" build="$2"
  shift 2
  local unshare=()
  if unshare -m true 2>/dev/null; then
    unshare=(unshare -m)
  elif unshare -rm true 2>/dev/null; then
    unshare=(unshare -rm)
  else
    echo "note: no mount namespace here; running with the source and build folders in place"
    "$@"
    return
  fi
  "${unshare[@]}" bash -c '
    build="$1"; source="$2"; shift 2
    for d in "$build" "$source"; do
      [ -d "$d" ] && mount -t tmpfs none "$d"
    done
    exec "$@"' hide "$build" "$source" "$@"
}
