#!/usr/bin/env bash
# Loading a full file (16380 lines of 160 characters), SAV and Q, against sed
# stripping trailing blanks from the same file; and the program's peak memory.
source "$(dirname "$0")/common.sh"
full_file big.txt
cd "$WORK"
printf '\nSAV\nQ\n' > keys  # Enter answers the full-file pause
compare "load, SAV, Q" "bash -c '$TARNWICK big.txt < keys > /dev/null'" \
  "bash -c 'sed -e \"s/ *\$//\" big.txt > out.txt'"
echo "peak memory: $(peak_memory "$TARNWICK big.txt < keys") KB"
