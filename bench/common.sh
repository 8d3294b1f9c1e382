# Shared by the bench scripts: the program, a scratch directory, a full file,
# and timing of two commands in one run.
set -euo pipefail
BUILD=$(cd "${BUILD:-$(dirname "${BASH_SOURCE[0]}")/../build}" && pwd)
TARNWICK=$BUILD/tarnwick
[ -x "$TARNWICK" ] || { echo "build the program first: $TARNWICK" >&2; exit 1; }
command -v hyperfine >/dev/null || { apt-get update >/dev/null && apt-get install -y hyperfine >/dev/null; }
[ -x /usr/bin/time ] || { apt-get update >/dev/null && apt-get install -y time >/dev/null; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# full_file NAME [awk expression for line i]: 16380 lines of 160 characters.
full_file() {
  local name=$1 expr=${2:-'substr(sprintf("%05d ", i) base base base, 1, 160)'}
  awk -v n=16380 'BEGIN { base = "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. 0123456789 abcdefghij";
    for (i = 1; i <= n; i++) print '"$expr"' }' > "$WORK/$name"
}

# compare LABEL TARNWICK-COMMAND PEER-COMMAND: both timed by hyperfine in one
# run; prints the ratio of the means.
compare() {
  local label=$1 ours=$2 peer=$3
  hyperfine -N --warmup 2 --runs ${RUNS:-10} --export-json "$WORK/h.json" \
    --command-name tarnwick "$ours" --command-name peer "$peer" >/dev/null 2>&1 ||
    hyperfine --warmup 2 --runs ${RUNS:-10} --export-json "$WORK/h.json" \
      --command-name tarnwick "$ours" --command-name peer "$peer" >/dev/null
  python3 - "$WORK/h.json" "$label" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print(f'{sys.argv[2]}: tarnwick {r["tarnwick"]*1000:.1f} ms, peer {r["peer"]*1000:.1f} ms, ratio {r["tarnwick"]/r["peer"]:.2f}x')
PY
}

# peak_memory COMMAND: the maximum resident set size in kilobytes.
peak_memory() {
  /usr/bin/time -f '%M' bash -c "$1" 2>&1 >/dev/null | tail -n 1
}
