#!/usr/bin/env bash
# Mask matching speed: LP over a full file of 16380 lines against grep -c -E
# with the equivalent character classes, for a mask without an upper-case E
# (every start position is compared) and one with an E (the anchor scan jumps
# to the anchored character). Lines are 70 characters, so the displayed
# window LP searches is the whole line grep searches. Prints the ratio
# tarnwick / grep of the mean times measured in one hyperfine run each. The
# editor's time includes starting and loading the full file, as grep's
# includes reading it.
#
# Usage: BUILD=path/to/build bench/mask_bench.sh   (a Release build is best)
source "$(dirname "$0")/common.sh"
export LC_ALL=C

# Lower-case letters, digits and punctuation; every 97th line holds K42 and
# every 89th line q#17 somewhere in its 70 columns.
awk 'BEGIN { srand(11); chars = "abcdefghijklmnopqrstuvwxyz .,;-0123456789"
  for (i = 1; i <= 16380; i++) {
    s = ""; for (k = 0; k < 70; k++) s = s substr(chars, 1 + int(rand() * length(chars)), 1)
    if (i % 97 == 0) { p = 1 + int(rand() * 67); s = substr(s, 1, p - 1) "K42" substr(s, p + 3) }
    if (i % 89 == 0) { p = 1 + int(rand() * 66); s = substr(s, 1, p - 1) "q#17" substr(s, p + 4) }
    printf "%s\r\n", s } }' > "$WORK/full.txt"
tr -d '\r' < "$WORK/full.txt" > "$WORK/plain.txt"

# mask_case LABEL SAMPLE MASK REGEX
mask_case() {
  local label=$1 sample=$2 mask=$3 regex=$4
  # The empty line answers the pause after a file that fills the table.
  printf '\nLP /%s/%s/\nQ\n' "$sample" "$mask" > "$WORK/cmd-$label"
  # Both must find the same lines before their times mean anything.
  local listed found
  listed=$(cd "$WORK" && "$TARNWICK" full.txt < "cmd-$label" | sed -n '/^>LP /,/^      1\.\.\.5/p' | grep -c '^ *[0-9][0-9]* ')
  found=$(grep -c -E "$regex" "$WORK/plain.txt")
  if [ "$listed" != "$found" ]; then
    echo "$label: LP lists $listed lines, grep counts $found" >&2
    exit 1
  fi
  compare "LP /$sample/$mask/ ($found lines) vs grep -c -E '$regex'" \
    "cd $WORK && $TARNWICK full.txt < cmd-$label > /dev/null" \
    "grep -c -E '$regex' $WORK/plain.txt"
}

mask_case classes A12 ANN '[A-Z][0-9][0-9]'
mask_case anchored 'x#00' 'aENN' '[a-z]#[0-9][0-9]'
