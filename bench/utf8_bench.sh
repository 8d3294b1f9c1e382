#!/usr/bin/env bash
# A full file of UTF-8 text (16380 lines of 160 characters, accented Latin and
# Cyrillic) in a UTF-8 locale: RA, L and SD against awk doing comparable work
# on characters, and the peak memory of the full table (limit: 24 MB).
source "$(dirname "$0")/common.sh"
export LC_ALL=C.UTF-8
full_file utf8.txt 'substr(sprintf("%05d ", i) base base base, 1, 160)'
# The same shape of file, its letters replaced by accented and Cyrillic ones.
python3 - "$WORK/utf8.txt" <<'PY'
import sys
text = open(sys.argv[1], encoding="ascii").read()
table = str.maketrans("abcdefghijklmnopqrstuvwxyz", "äбвгдéжзийклмнöпрстüфхцчшщ")
open(sys.argv[1], "w", encoding="utf-8").write(text.translate(table))
PY
cd "$WORK"
printf 'RA 1-* /ö/o/\nQ\nn\n' > ra
compare "RA /ö/o/ (UTF-8)" "bash -c '$TARNWICK utf8.txt < ra > /dev/null'" \
  "bash -c 'awk \"{ gsub(/ö/, \\\"o\\\"); print }\" utf8.txt > out.txt'"
printf 'L *\nQ\n' > list
compare "L * (UTF-8)" "bash -c '$TARNWICK utf8.txt < list > /dev/null'" \
  "bash -c 'awk \"{ printf \\\"%5d %s\\n\\\", NR, substr(\\\$0, 1, 70) }\" utf8.txt > out.txt'"
printf 'SD 7 5\nQ\nn\n' > sort
compare "SD 7 5 (UTF-8)" "bash -c '$TARNWICK utf8.txt < sort > /dev/null'" \
  "bash -c 'sort -s -k1.7,1.11 utf8.txt > out.txt'"
echo "peak memory, full table of 160 accented and Cyrillic characters a line: $(peak_memory "$TARNWICK utf8.txt < list") KB"
