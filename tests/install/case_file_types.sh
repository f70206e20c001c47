#!/usr/bin/env bash
# case_file_types.sh PREFIX SOURCE: with the installed file types and desktop
# entry in a user's data folder (XDG_DATA_HOME), as a desktop's package
# triggers would set them up, the case files have their types, by name or by
# the assessments file's header line, and open with Orvane.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
prefix="$1" source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data/mime/packages" "$data/applications" "$work/config" "$work/files"
cp "$prefix"/share/mime/packages/*.xml "$data/mime/packages/"
update-mime-database "$data/mime" || fail "update-mime-database refused the file types"
cp "$prefix"/share/applications/*.desktop "$data/applications/"
update-desktop-database "$data/applications" || fail "update-desktop-database failed"

# A clean environment, so that no desktop session's tools answer instead of
# the freedesktop.org database.
xdg() {
  env -i PATH=/usr/bin:/bin HOME="$work" XDG_DATA_HOME="$data" XDG_DATA_DIRS=/usr/share \
    XDG_CONFIG_HOME="$work/config" xdg-mime "$@" 2>/dev/null
}

cp "$source_dir/examples/reactor.dtt" "$work/files/panel"
printf 'Minutes of the elicitation meeting\r\n' > "$work/files/notes"
# file | its type
cases="$source_dir/examples/reactor.dtt|application/x-orvane-assessments
$source_dir/examples/reactor.rls|application/x-orvane-realisations
$work/files/panel|application/x-orvane-assessments
$work/files/notes|text/plain"
while IFS='|' read -r file want; do
  got="$(xdg query filetype "$file")"
  [ "$got" = "$want" ] || fail "xdg-mime query filetype $(basename "$file"): $got, not $want"
done <<< "$cases"

for type in application/x-orvane-assessments application/x-orvane-realisations; do
  got="$(xdg query default "$type")"
  [ "$got" = org.orvane.Orvane.desktop ] || fail "$type opens with '$got'"
done
finish
