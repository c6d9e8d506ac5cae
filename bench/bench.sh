#!/usr/bin/env bash
# Measures vellum on generated listings of 1 MB and 100 MB: listing megabytes
# per second, peak resident memory, and the ratio of its time to a
# byte-per-byte pass (tr 'A-Z' 'a-z' into a file) over the same listing; then
# a small real listing against the bare process start. Best of three runs.
# Not a test: nothing here passes or fails.
#   bench/bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
cmake --preset default >/dev/null
cmake --build --preset default --target vellum >/dev/null
vellum=$(realpath "$build/vellum")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp bench/phnames.lis "$work/"
cd "$work"

# best of three: "seconds kilobytes" (wall time by the clock, peak memory
# by GNU time)
measure() {
  local best="" rss=0 k
  for _ in 1 2 3; do
    local a b
    a=$(date +%s%N)
    /usr/bin/time -f '%M' -o t.txt "$@" >/dev/null 2>&1 || true
    b=$(date +%s%N)
    k=$(tail -n 1 t.txt)
    local s=$(((b - a) / 1000))
    if [ -z "$best" ] || [ "$s" -lt "$best" ]; then best=$s; fi
    [ "$k" -gt "$rss" ] && rss=$k
  done
  awk -v us="$best" -v k="$rss" 'BEGIN{ printf "%.6f %d\n", us / 1e6, k }'
}

printf '%-10s %10s %10s %12s %10s\n' listing seconds 'MB/s' 'peak RSS' 'vs tr'
for mb in 1 100; do
  python3 "$OLDPWD/bench/genlisting.py" $((mb * 1000000)) 7 >"l$mb.dat"
  bytes=$(stat -c %s "l$mb.dat")
  read -r vs vk < <(measure "$vellum" "l$mb.dat")
  read -r ts _ < <(measure sh -c "tr 'A-Z' 'a-z' <l$mb.dat >l$mb.low")
  awk -v n="$mb MB" -v s="$vs" -v k="$vk" -v b="$bytes" -v t="$ts" 'BEGIN{
    printf "%-10s %10.3f %10.1f %9.1f MB %10.2f\n", n, s, (s > 0 ? b / 1e6 / s : 0), k / 1024, (t > 0 ? s / t : 0) }'
done

# A small real listing against the process start alone (20 runs each).
cp "$OLDPWD/examples/crni/crni.dat" "$OLDPWD/examples/crni/phnames.lis" .
start=$(date +%s%N)
for _ in $(seq 20); do "$vellum" --version >/dev/null; done
mid=$(date +%s%N)
for _ in $(seq 20); do "$vellum" crni.dat >/dev/null; done
end=$(date +%s%N)
awk -v a=$(((mid - start) / 20000)) -v b=$(((end - mid) / 20000)) 'BEGIN{
  printf "small listing (crni.dat, 85 lines): %d us per run; process start alone: %d us\n", b, a }'
