#!/usr/bin/env bash
# Measures vellum against a byte-per-byte pass (tr 'A-Z' 'a-z' into a file)
# over the same input, the two run in turn RUNS times (default 7) so that
# each ratio is taken pair by pair on a machine whose speed may drift:
#   - generated listings of 1 MB and 100 MB (three elements, many phases);
#   - a generated TDB database of 50 MB (80 elements), converted whole,
#     then its two halves: its listing made, and that listing converted;
# then a 1.2 MB, 80-element database converted whole, and a small real
# listing against the bare process start. The journal style is paired with
# the classic run of the same input (the 50 MB database, the 100 MB
# listing), its peak memory set against twice the input plus 8 MB. CPU time
# (user + system) and peak memory from GNU time. Not a test: nothing here
# passes or fails.
#   bench/bench.sh [BUILD_DIR] [RUNS]
# Without BUILD_DIR the default preset is built and measured; a BUILD_DIR
# given is measured as it is built (its vellum program).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
build=${1:-}
runs=${2:-7}
if [ -z "$build" ]; then
  build=build/default
  cmake --preset default >/dev/null
  cmake --build --preset default --target vellum >/dev/null
fi
vellum=$(realpath "$build/vellum")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp bench/phnames.lis "$work/"
cd "$work"

# cpu seconds and peak kilobytes of one run of "$@" (its last line: a
# command that fails has a line of its own before it)
cpu() {
  /usr/bin/time -f '%U %S %M' -o t.txt "$@" >/dev/null 2>&1 || true
  tail -1 t.txt | awk '{ printf "%.3f %d\n", $1 + $2, $3 }'
}

# median and range of a column of numbers
stats() {
  sort -g | awk '{ v[NR] = $1 } END { printf "%.2f (%.2f-%.2f)", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'
}

# LABEL FILE [ARG...]: vellum (given ARGs, or FILE) and tr over FILE in
# turn; the ratio pair by pair. A file under 10 MB is taken 20 times in each
# measurement, so that the times stand well above the clock's resolution.
paired() {
  local label=$1 file=$2 ratios="" peak=0 vs="" reps=1 args
  shift 2
  args=$(printf "'%s' " "${@:-$file}")
  [ "$(stat -c %s "$file")" -lt 10000000 ] && reps=20
  for _ in $(seq "$runs"); do
    read -r a k < <(cpu sh -c "for i in \$(seq $reps); do '$vellum' $args; done")
    read -r b _ < <(cpu sh -c "for i in \$(seq $reps); do tr 'A-Z' 'a-z' <'$file' >tr.out; done")
    a=$(awk -v a="$a" -v r="$reps" 'BEGIN{ printf "%.4f", a / r }')
    b=$(awk -v b="$b" -v r="$reps" 'BEGIN{ printf "%.4f", b / r }')
    ratios+="$(awk -v a="$a" -v b="$b" 'BEGIN{ printf "%.4f", (b > 0 ? a / b : 0) }')"$'\n'
    vs+="$a"$'\n'
    [ "$k" -gt "$peak" ] && peak=$k
  done
  local bytes
  bytes=$(stat -c %s "$file")
  printf '%-20s %6.1f MB  vellum %s s  vs tr %s  peak %.1f MiB\n' "$label" "$(awk -v b="$bytes" 'BEGIN{ print b / 1e6 }')" \
    "$(printf '%s' "$vs" | stats)" "$(printf '%s' "$ratios" | stats)" "$(awk -v k="$peak" 'BEGIN{ print k / 1024 }')"
}

echo "median (range) of $runs runs paired with tr; cpu seconds"
for mb in 1 100; do
  python3 "$src/bench/genlisting.py" $((mb * 1000000)) 7 >"l$mb.dat"
  paired "listing ${mb} MB" "l$mb.dat"
done
python3 "$src/bench/gentdb.py" 50000000 80 >d50.tdb
paired "database 50 MB" d50.tdb
# The same run in its two halves, each against tr over the database: the
# front end making the listing (read, chosen, written), and the conversion
# of that listing alone.
"$vellum" --listing d50.tdb >d50.dat 2>/dev/null || true
paired "  listing made" d50.tdb --listing d50.tdb
paired "  listing converted" d50.tdb d50.dat

# LABEL FILE: the journal style against the classic run of FILE, in turn;
# the ratio pair by pair, and the journal's peak against 2 x FILE + 8 MB.
versus() {
  local label=$1 file=$2 ratios="" peak=0 vs=""
  for _ in $(seq "$runs"); do
    read -r a k < <(cpu "$vellum" --style journal "$file")
    read -r b _ < <(cpu "$vellum" "$file")
    ratios+="$(awk -v a="$a" -v b="$b" 'BEGIN{ printf "%.4f", (b > 0 ? a / b : 0) }')"$'\n'
    vs+="$a"$'\n'
    [ "$k" -gt "$peak" ] && peak=$k
  done
  local bytes
  bytes=$(stat -c %s "$file")
  printf '%-20s %6.1f MB  journal %s s  vs classic %s  peak %.1f MiB (bound %.1f MiB)\n' "$label" \
    "$(awk -v b="$bytes" 'BEGIN{ print b / 1e6 }')" "$(printf '%s' "$vs" | stats)" "$(printf '%s' "$ratios" | stats)" \
    "$(awk -v k="$peak" 'BEGIN{ print k / 1024 }')" "$(awk -v b="$bytes" 'BEGIN{ print (2 * b + 8e6) / 1048576 }')"
}
versus "journal database" d50.tdb
versus "journal listing" l100.dat

# LABEL FILE: --check against the classic run of FILE, in turn; the ratio
# pair by pair (a small file is taken 20 times in each measurement).
checked() {
  local label=$1 file=$2 ratios="" vs="" reps=1
  [ "$(stat -c %s "$file")" -lt 10000000 ] && reps=20
  for _ in $(seq "$runs"); do
    read -r a _ < <(cpu sh -c "for i in \$(seq $reps); do '$vellum' --check '$file'; done")
    read -r b _ < <(cpu sh -c "for i in \$(seq $reps); do '$vellum' '$file'; done")
    ratios+="$(awk -v a="$a" -v b="$b" 'BEGIN{ printf "%.4f", (b > 0 ? a / b : 0) }')"$'\n'
    vs+="$(awk -v a="$a" -v r="$reps" 'BEGIN{ printf "%.4f", a / r }')"$'\n'
  done
  printf '%-20s %6.1f MB  check %s s  vs classic %s\n' "$label" \
    "$(awk -v b="$(stat -c %s "$file")" 'BEGIN{ print b / 1e6 }')" "$(printf '%s' "$vs" | stats)" \
    "$(printf '%s' "$ratios" | stats)"
}
checked "check database" d50.tdb
# The largest of the shared real databases, when they are there (copied
# here: the runs write beside it).
corpus=${VELLUM_SHARED:-$src/../shared}/tdb-corpus
if [ -d "$corpus" ]; then
  largest=$(find "$corpus" -maxdepth 1 -type f -iname '*.tdb' -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
  cp "$largest" largest.tdb
  checked "check $(basename "$largest" | cut -c1-24)" largest.tdb
fi

python3 "$src/bench/gentdb.py" 1200000 80 >d1.tdb
times=""
for _ in $(seq "$runs"); do
  read -r a _ < <(cpu "$vellum" d1.tdb)
  times+="$a"$'\n'
done
printf 'database 1.2 MB, 80 elements, converted whole: %s s\n' "$(printf '%s' "$times" | stats)"

# A small real listing against the process start alone (20 runs each).
cp "$src/examples/crni/crni.dat" "$src/examples/crni/phnames.lis" .
start=$(date +%s%N)
for _ in $(seq 20); do "$vellum" --version >/dev/null; done
mid=$(date +%s%N)
for _ in $(seq 20); do "$vellum" crni.dat >/dev/null; done
end=$(date +%s%N)
awk -v a=$(((mid - start) / 20000)) -v b=$(((end - mid) / 20000)) 'BEGIN{
  printf "small listing (crni.dat, 85 lines): %d us per run; process start alone: %d us\n", b, a }'
