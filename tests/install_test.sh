#!/bin/sh
# Installs into a temporary prefix and runs the installed program from another
# directory: H finds the installed help file, TARNWICK_HELP names another one,
# and without any the message names the places tried.
# Arguments: the cmake program, the build directory.
set -u
cmake=$1
build=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-install.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "install test: $*" >&2
  exit 1
}

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log"
  fail "cmake --install failed"
}
for file in bin/tarnwick share/man/man1/tarnwick.1 share/tarnwick/tarnwick.hlp; do
  [ -f "$prefix/$file" ] || fail "$file not installed"
done

work=$scratch/elsewhere
mkdir "$work" && cd "$work" || exit 1
printf 'one\n' >in.txt
unset TARNWICK_HELP

# The installed help: H TOPICS shows the topic list, then Enter leaves help.
printf 'H TOPICS\n\nQ\n' | HOME=$scratch "$prefix/bin/tarnwick" in.txt >out.txt 2>err.txt ||
  fail "installed program ended with status $?"
grep -q '^ TOPICS - type H' out.txt || fail "H did not find the installed help file: $(cat out.txt)"

# TARNWICK_HELP comes before the installed file.
printf 'help\n\nIMPORTANT\n%74s^?\nown help topic\n%-74s!END\n' '' 'end' >own.hlp
printf 'H\n\nQ\n' | HOME=$scratch TARNWICK_HELP=$work/own.hlp "$prefix/bin/tarnwick" in.txt >out.txt 2>err.txt ||
  fail "program with TARNWICK_HELP ended with status $?"
grep -q '^ own help topic' out.txt || fail "H did not read TARNWICK_HELP: $(cat out.txt)"

# No help file anywhere: the message names each place tried.
mkdir "$scratch/bare" && cp "$prefix/bin/tarnwick" "$scratch/bare/" || exit 1
printf 'H\nQ\n' | HOME=$scratch "$scratch/bare/tarnwick" in.txt >out.txt 2>err.txt ||
  fail "program without help ended with status $?"
for place in ' tarnwick.hlp' " $scratch/bare/tarnwick.hlp" " $scratch/share/tarnwick/tarnwick.hlp" ' $TARNWICK_HELP is not set'; do
  grep -qF -- "$place" out.txt || fail "the message does not name$place: $(cat out.txt)"
done
exit 0
