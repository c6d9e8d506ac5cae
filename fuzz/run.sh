#!/usr/bin/env bash
# Builds the fuzz target and fuzzes the conversion for SECONDS (default 60),
# starting from a seed corpus of the bundled examples and the golden cases'
# listings. Findings are written to build/fuzz/findings/.
#   fuzz/run.sh [SECONDS] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
corpus=$PWD/build/fuzz/corpus
findings=$PWD/build/fuzz/findings
mkdir -p "$corpus" "$findings"
for f in examples/*/*.dat tests/golden/*/input/*; do
  [ -f "$f" ] || continue
  case "$f" in *.lis | */.keep) continue ;; esac
  cp "$f" "$corpus/seed-$(echo "$f" | tr '/' '_')"
done
# libFuzzer writes its logs (fuzz-N.log with -fork) in the working
# directory: run it from build/fuzz.
cd build/fuzz
exec fuzz/fuzz_convert "$corpus" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@"
