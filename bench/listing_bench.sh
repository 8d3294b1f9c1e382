#!/bin/sh
# Listing speed: tarnwick listing every line of a full file (LA, output to a
# pipe) against an awk one-liner that prints the same 76-character listing
# and ruler. Prints the ratio tarnwick / awk of the mean times; the target is
# at most 1.0.
#
#   bench/listing_bench.sh [path/to/tarnwick]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-${BUILD:-$root/build}/tarnwick}
[ -x "$program" ] || { echo "no program at $program (build it, or give its path)" >&2; exit 2; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
if ! command -v hyperfine >/dev/null 2>&1; then
  echo "hyperfine is missing: installing it" >&2
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y hyperfine >&2; else sudo apt-get install -y hyperfine >&2; fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# 16380 lines (the table's capacity) of 0 to 160 printable characters, CR LF ended.
awk 'BEGIN {
  for (i = 1; i <= 16380; i++) {
    n = (i * 37) % 161; s = ""
    for (j = 1; j <= n; j++) s = s sprintf("%c", 33 + (i + j) % 94)
    printf "%s\r\n", s
  }
}' >"$work/full.txt"
# The empty line answers the pause after a file that fills the table.
printf '\nLA\nQ\n' >"$work/cmd"

cat >"$work/list.awk" <<'AWK'
BEGIN { RS = "\r\n"; fill = sprintf("%70s", ""); gsub(/ /, "-", fill) }
{ t = substr($0, 1, 70); printf "%5d %s%s\n", NR, t, substr(fill, 1, 70 - length(t)) }
END { print "      1...5...10...15...20...25...30...35...40...45...50...55...60...65...70" }
AWK

# Both must print the same listing before their times mean anything.
(cd "$work" && "$program" full.txt <cmd) | sed -n '/^>LA$/,/^      1\.\.\.5/p' | sed 1d >"$work/tarnwick.out"
awk -f "$work/list.awk" "$work/full.txt" >"$work/awk.out"
if ! cmp -s "$work/tarnwick.out" "$work/awk.out"; then
  echo "the two listings differ" >&2
  exit 1
fi

cd "$work"
hyperfine --warmup 3 --min-runs 20 --output=pipe --export-json times.json \
  -n tarnwick "'$program' full.txt <cmd" \
  -n awk "awk -f list.awk full.txt" >&2

awk '/"mean"/ { gsub(/[^0-9.e-]/, "", $2); m[++n] = $2 }
     END { printf "tarnwick / awk: %.2fx\n", m[1] / m[2] }' times.json
