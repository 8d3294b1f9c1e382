#!/usr/bin/env bash
# The cost of keeping undo history: a session of 1 + N one-line changes on a
# full file (16380 lines of 160 characters) against a session of 1, both with
# history kept as always; the difference over N is what one more change costs,
# the comparison of every line with the history's copy included. Also the
# peak memory of each session.
source "$(dirname "$0")/common.sh"
N=${N:-400}
full_file plain.txt
cd "$WORK"
{
  printf '\nE\nR 100 /quick/QUICK/\n'
  for ((k = 0; k < N / 2; k++)); do printf 'R 100 /QUICK/quick/\nR 100 /quick/QUICK/\n'; done
  printf 'Q\nn\n'
} > many.keys
printf '\nE\nR 100 /quick/QUICK/\nQ\nn\n' > one.keys
hyperfine -N --warmup 2 --runs ${RUNS:-10} --export-json "$WORK/h.json" \
  --command-name many "bash -c '$TARNWICK plain.txt < many.keys > /dev/null'" \
  --command-name one "bash -c '$TARNWICK plain.txt < one.keys > /dev/null'" >/dev/null
python3 - "$WORK/h.json" "$N" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
n = int(sys.argv[2])
print(f'one-line change with undo kept: 1 change {r["one"]*1000:.1f} ms, {n + 1} changes {r["many"]*1000:.1f} ms, '
      f'{(r["many"] - r["one"]) / n * 1e6:.0f} us per further change')
PY
echo "peak memory: 1 change $(peak_memory "$TARNWICK plain.txt < one.keys") KB, $((N + 1)) changes $(peak_memory "$TARNWICK plain.txt < many.keys") KB"
