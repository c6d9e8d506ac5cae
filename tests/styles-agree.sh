#!/usr/bin/env bash
# Both styles read a listing alike: on every listing here the journal style
# completes where the classic style completes and stops where it stops, with
# the same status and the same error line. The listings: every golden case's
# and bundled example's, the shared real ones and those made of the shared
# real databases (read in place, when there),
# generated ones in every form the reading takes for 2 to 12 elements, and
# the first N lines of some of them for every N. The one stop of the journal
# alone is an element row without its symbol or its reference phase.
#   styles-agree.sh VELLUM PROJECT_DIR
set -u
vellum=$(realpath "$1")
root=$(realpath "$2")
shared=${VELLUM_SHARED:-$root/../shared}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

checked=0
failed=0
# The error stream without notes, which only the journal gives.
errline() { grep -v '^vellum: [^ ]*: note: \|^vellum: [^ ]*:[0-9]*: note: ' "$1" || true; }

# agree LISTING [PHNAMES]: converts a copy of LISTING in both styles.
agree() {
  local listing=$1 table=${2:-}
  rm -rf "$work/run" && mkdir "$work/run"
  cp "$listing" "$work/run/x.dat"
  [ -n "$table" ] && cp "$table" "$work/run/phnames.lis"
  (cd "$work/run" && "$vellum" x.dat >classic.out 2>classic.err </dev/null)
  local classic=$?
  (cd "$work/run" && "$vellum" --style journal x.dat >journal.out 2>journal.err </dev/null)
  local journal=$?
  checked=$((checked + 1))
  local c j
  c=$(errline "$work/run/classic.err")
  j=$(errline "$work/run/journal.err")
  if [ "$journal" = 1 ] && [[ "$j" == *": an element without its reference phase: "* ||
    "$j" == *": an element row without its symbol in columns 5-6: "* ]]; then
    return 0
  fi
  if [ "$classic" != "$journal" ] || [ "$c" != "$j" ]; then
    echo "$3: classic $classic ($c), journal $journal ($j)"
    failed=$((failed + 1))
  fi
}

for f in "$root"/tests/golden/*/input/*.dat "$root"/tests/golden/*/input/*.lis "$root"/examples/*/*.dat; do
  [ -f "$f" ] || continue
  [ "$(basename "$f")" = phnames.lis ] && continue
  dir=$(dirname "$f")
  agree "$f" "$([ -f "$dir/phnames.lis" ] && echo "$dir/phnames.lis")" "${f#"$root"/}"
done
for f in "$shared"/listings/*/*/*.dat; do
  [ -f "$f" ] && agree "$f" "$(dirname "$f")/phnames.lis" "${f#"$shared"/}"
done

# The listings of the shared real databases, as --listing makes them.
for f in "$shared"/tdb-samples/*.tdb "$shared"/tdb-corpus/*.[tT][dD][bB]; do
  [ -f "$f" ] || continue
  "$vellum" --keep-going --listing "$f" >"$work/db.dat" 2>/dev/null
  agree "$work/db.dat" "" "--listing ${f#"$shared"/}"
done

gen="$root/bench/genlisting.py"
for n in 2 3 4 6 9 12; do
  for seed in 1 2 3; do
    python3 "$gen" 20000 "$seed" --forms --elements "$n" >"$work/gen.dat"
    agree "$work/gen.dat" "" "genlisting 20000 $seed --forms --elements $n"
  done
done

# Cut after every line.
python3 "$gen" 4000 5 --forms --elements 3 >"$work/forms.dat"
for f in "$root/examples/crni/crni.dat" "$root/examples/alcuzn/alcuzn.dat" "$work/forms.dat"; do
  n=$(wc -l <"$f")
  for ((k = 0; k <= n; k++)); do
    head -n "$k" "$f" >"$work/cut.dat"
    agree "$work/cut.dat" "" "$(basename "$f") cut after line $k"
  done
done

echo "$checked listings, $failed where the styles differ"
[ "$failed" = 0 ]
