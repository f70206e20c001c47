#!/usr/bin/env bash
# installed_tree.sh SOURCE BUILD PREFIX: the installation holds the programs,
# the example case, the documents and the desktop's files and nothing else;
# the installed programs run away from the source and build folders, the
# batch program through part of the README's worked session; the manual
# pages render and describe every command.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib.sh"
source_dir="$1" build="$2" prefix="$3"

# What is there, and nothing else.
diff <(expected_files "$source_dir" | sort) <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) \
  > /dev/null || fail "installed files differ from the expected ones (< expected, > installed):
$(diff <(expected_files "$source_dir" | sort) <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort))"
for f in reactor.dtt reactor.rls; do
  cmp -s "$source_dir/examples/$f" "$prefix/share/orvane/examples/$f" || fail "example $f differs from examples/$f"
done

# The programs keep no search path into the build folder.
for p in orvane orvane-cli; do
  if readelf -d "$prefix/bin/$p" | grep -q 'R\(UN\)\?PATH'; then
    fail "bin/$p has a library search path: $(readelf -d "$prefix/bin/$p" | grep 'R\(UN\)\?PATH')"
  fi
done

# The installed programs alone, in a folder of their own, with the source and
# build folders covered.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -a "$prefix" "$work/prefix"
session() {
  set -e
  export PATH="$1/bin:/usr/bin:/bin" HOME="$2"
  cd "$2"
  orvane --version
  orvane --help | head -n 1
  orvane-cli --version
  cp "$1"/share/orvane/examples/reactor.* .
  orvane-cli check reactor
  orvane-cli export-csv reactor tables >/dev/null
  orvane-cli import tables/assessments.csv tables/realisations.csv copy >/dev/null
  cmp copy.dtt reactor.dtt && cmp copy.rls reactor.rls && echo same
  orvane-cli run reactor --report results.txt > run.json
  grep -c 'Results of scoring experts' results.txt
  orvane-cli plot scores reactor --out scores.svg
}
export -f session
mkdir "$work/home"
out="$(without_trees "$source_dir" "$build" bash -c 'session "$0" "$1"' "$work/prefix" "$work/home" 2>&1)" ||
  fail "the installed programs failed in the session:
$out"
expected="orvane 1.0
Usage: orvane [CASEFILE]
orvane-cli 1.0
Experts: 6
Items: 14
Seed items: 10
Valid assessments: 84
Seed assessments: 60
Calibration seed count: 10
same
1
scores.svg"
[ "$(grep -v '^note:' <<< "$out")" = "$expected" ] || fail "the session printed
$out
instead of
$expected"

# The manual pages: they render without a warning, and orvane-cli's has a
# subsection for each command its --help lists.
for page in orvane orvane-cli; do
  file="$prefix/share/man/man1/$page.1.gz"
  warnings="$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man $page warns: $warnings"
  MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^NAME" || fail "man $page has no NAME section"
done
commands="$("$prefix/bin/orvane-cli" --help | sed -n '/^Subcommands:/,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')"
[ "$(wc -l <<< "$commands")" -ge 10 ] || fail "orvane-cli --help lists only: $commands"
page="$(zcat "$prefix/share/man/man1/orvane-cli.1.gz")"
for c in $commands; do
  section="$(awk -v c=".SS $c" '$0 == c { on = 1; next } /^\.S[SH] / { on = 0 } on' <<< "$page")"
  [ -n "$section" ] || fail "man orvane-cli has no section for $c"
  # Every option of the command's --help is in its section.
  for o in $("$prefix/bin/orvane-cli" "$c" --help | grep -o '^  --[a-z-]*'); do
    grep -q -- "$(sed 's/-/\\\\-/g' <<< "$o")" <<< "$section" || fail "man orvane-cli: $c lacks $o"
  done
done
grep -q 'CASEFILE' <<< "$(zcat "$prefix/share/man/man1/orvane.1.gz")" || fail "man orvane lacks the usage"
finish
