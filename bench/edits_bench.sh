#!/usr/bin/env bash
# RA /a/b/ on a full file (16380 lines of 160 characters) against sed
# replacing every a, and RT on a full file with tabs against expand -t 8;
# each run loads the file, changes every line, saves and quits.
source "$(dirname "$0")/common.sh"
full_file plain.txt
# Three tabs a line, the first inside the displayed columns.
full_file tabs.txt 'sprintf("%05d", i) "\t" substr(base, 1, 40) "\t" substr(base, 41, 40) "\tend"'
cd "$WORK"
# The empty line answers the pause after loading a full file; E turns the
# listing of the changed lines off.
printf '\nE\nRA /a/b/\nSAV\nQ\n' > replace.keys
printf '\nE\nRT\nSAV\nQ\n' > tabs.keys
compare "RA /a/b/" "bash -c '$TARNWICK plain.txt < replace.keys > /dev/null'" \
  "bash -c 'sed \"s/a/b/g\" plain.txt > out.txt'"
compare "RT" "bash -c '$TARNWICK tabs.txt < tabs.keys > /dev/null'" \
  "bash -c 'expand -t 8 tabs.txt > out.txt'"
