#!/usr/bin/env bash
# Runs every input of a corpus through its fuzz target (20 times) and lists
# the inputs of at least 1 KiB that cost the most time per kilobyte. The
# corpora are those fuzz/run.sh keeps: build/fuzz/corpus-convert (the
# default) and build/fuzz/corpus-tdb, each read by its own target.
#   fuzz/slowest.sh [CORPUS] [TOP]
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-build/fuzz/corpus-convert}
top=${2:-5}
case "$corpus" in
*tdb*) target=fuzz_tdb ;;
*) target=fuzz_convert ;;
esac
bin=${FUZZ_BIN:-build/fuzz/fuzz/$target}
for f in "$corpus"/*; do
  size=$(stat -c %s "$f")
  [ "$size" -ge 1024 ] || continue
  start=$(date +%s%N)
  "$bin" -runs=20 "$f" >/dev/null 2>&1
  end=$(date +%s%N)
  awk -v n="$f" -v s="$size" -v t=$(((end - start) / 20)) 'BEGIN{ printf "%10.1f us/KiB %8d bytes  %s\n", t / 1000 / (s / 1024), s, n }'
done | sort -rn | head -n "$top"
