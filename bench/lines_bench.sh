#!/usr/bin/env bash
# Times two line operations of the editor on a full file of 16380 lines against
# the standard tools doing the same work, and prints the ratios
# (editor time / tool time; at most 1.0 is the target):
#   SD 10 5   against  sort -s -k1.10,1.14
#   D /x/     against  sed '/x/d'     (every other line shows x)
# Each run loads the file, does the operation, saves and quits, so the
# editor's times include loading and saving, as the tools' include reading
# and writing.
#
# Usage: bench/lines_bench.sh [path to tarnwick]   (a Release build is best)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-${BUILD:-$root/build}/tarnwick}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
if ! command -v hyperfine >/dev/null; then
  apt-get install -y hyperfine >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C

# Keys of five letters at columns 10..14, no blanks (sort's field 1 is the whole line).
awk 'BEGIN { srand(7); for (i = 1; i <= 16380; i++) {
  key = ""; for (k = 0; k < 5; k++) key = key sprintf("%c", 97 + int(rand() * 26));
  printf "r%08d%s%s\r\n", i, key, substr("abcdefghijklmnopqrstuvwyz0123456789", 1, 20 + i % 15) } }' > sort-orig.txt
# Every other line shows an x among its first 70 columns.
awk 'BEGIN { for (i = 1; i <= 16380; i++) {
  if (i % 2) printf "line %05d with an x in it and some more text\r\n", i;
  else printf "line %05d without that letter, just more text\r\n", i } }' > del-orig.txt

# A full file stops once after loading (Enter continues); echo off keeps SD quiet.
printf '\nE\nSD 10 5\nSAV\nQ\n' > sort-cmd
printf '\nD /x/\nSAV\nQ\n' > del-cmd

hyperfine --warmup 3 --min-runs 20 --export-json sort.json \
  --prepare 'cp sort-orig.txt f.txt' \
  -n tarnwick "$program f.txt < sort-cmd" \
  -n sort "sort -s -k1.10,1.14 f.txt > out.txt" >/dev/null
hyperfine --warmup 3 --min-runs 20 --export-json del.json \
  --prepare 'cp del-orig.txt f.txt' \
  -n tarnwick "$program f.txt < del-cmd" \
  -n sed "sed '/x/d' f.txt > out.txt" >/dev/null

# Both ways must give the same file (the editor ends its lines with CR LF too).
cp sort-orig.txt f.txt && "$program" f.txt < sort-cmd > /dev/null && cp f.txt ed-sorted.txt
sort -s -k1.10,1.14 sort-orig.txt > tool-sorted.txt
cmp -s ed-sorted.txt tool-sorted.txt || echo "warning: SD 10 5 and sort differ" >&2
cp del-orig.txt f.txt && "$program" f.txt < del-cmd > /dev/null && cp f.txt ed-deleted.txt
sed '/x/d' del-orig.txt > tool-deleted.txt
cmp -s ed-deleted.txt tool-deleted.txt || echo "warning: D /x/ and sed differ" >&2

ratio() {
  jq -r '(.results[0].mean / .results[1].mean) as $r
         | "\(.results[0].command) \(.results[0].mean * 1000 | floor) ms, "
         + "\(.results[1].command) \(.results[1].mean * 1000 | floor) ms: ratio \($r * 100 | round / 100)x"' "$1"
}
echo "SD 10 5 vs sort -s -k1.10,1.14: $(ratio sort.json)"
echo "D /x/   vs sed '/x/d':           $(ratio del.json)"
