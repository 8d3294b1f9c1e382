#!/bin/sh
# Turns the session cases under tests/sessions into seeds for fuzz_session:
# the file the case loads, the separator (0x1E bytes, 0x1F for a case in a
# UTF-8 locale), then the typed lines. A case without a file to load gives its
# typed lines alone. Files larger than the target takes are left out.
# Usage: fuzz/make_corpus.sh [corpus directory]   (default fuzz/corpus)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/fuzz/corpus}
mkdir -p "$out"
limit=4096
find "$root/tests/sessions" -name cmd | sort | while read -r cmd; do
  dir=$(dirname "$cmd")
  name=$(echo "${dir#"$root"/tests/sessions/}" | tr / _)
  file=
  if [ -f "$dir/args" ]; then
    file=$dir/in/$(head -n 1 "$dir/args")
  fi
  seed=$out/session_$name
  if [ -n "$file" ] && [ -f "$file" ]; then
    [ "$(wc -c < "$file")" -le $limit ] || continue
    if grep -qi 'utf-\?8' "$dir/locale" 2>/dev/null; then sep='\037'; else sep='\036'; fi
    { cat "$file"; printf "$sep"; cat "$cmd"; } > "$seed"
  else
    cat "$cmd" > "$seed"
  fi
done
