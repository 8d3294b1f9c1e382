#!/bin/sh
# The man page renders without a single warning: groff -ww -z -man FILE.
# Arguments: the groff program, the man page.
set -u
warnings=$("$1" -ww -z -man "$2" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
