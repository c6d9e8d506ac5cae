#!/usr/bin/env bash
# Runs two vellum binaries on the same inputs, by every route a user takes,
# and says where they differ: the status, the standard output, the error
# stream and every file the run wrote, byte for byte. For a change that is
# meant to change no behaviour: run it with the binary of the commit the
# change starts from and the binary of the change.
#   compare.sh OLD_VELLUM NEW_VELLUM [PROJECT_DIR]
# The inputs: every database of ../shared/tdb-corpus and ../shared/tdb-samples
# (classic, journal, fragment, journal --keep-going, --check, --listing, and
# --elements with the first two elements it declares), the shared listings
# and every golden case's listing (classic, journal, fragment, --check), and
# the bundled examples. Prints one line per difference, then a summary line;
# the status is 1 when any differs.
set -u
old=$(realpath "$1")
new=$(realpath "$2")
root=$(realpath "${3:-$(dirname "$0")/..}")
shared=${VELLUM_SHARED:-$root/../shared}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

runs=0
differ=0

# once BINARY DIR FILE ARGS...: runs BINARY in DIR on a copy of FILE named x.EXT
# (with phnames.lis beside it when there is one), leaving out.txt, err.txt,
# status.txt and whatever the run wrote.
once() {
  local bin=$1 dir=$2 file=$3
  shift 3
  mkdir -p "$dir"
  local name=x.${file##*.}
  cp "$file" "$dir/$name"
  [ -f "$(dirname "$file")/phnames.lis" ] && cp "$(dirname "$file")/phnames.lis" "$dir/"
  (cd "$dir" && "$bin" "$@" "$name" >out.txt 2>err.txt </dev/null; echo $? >status.txt)
}

# compare LABEL FILE ARGS...: one route on one input, old against new.
compare() {
  local label=$1 file=$2
  shift 2
  rm -rf "$work/old" "$work/new"
  once "$old" "$work/old" "$file" "$@"
  once "$new" "$work/new" "$file" "$@"
  runs=$((runs + 1))
  if ! diff -r -q "$work/old" "$work/new" >"$work/diff.txt" 2>&1; then
    differ=$((differ + 1))
    echo "differs: $label $* ($(tr '\n' ' ' <"$work/diff.txt" | cut -c1-300))"
  fi
}

# The first two elements a database declares, other than VA and /-.
firsttwo() {
  tr -d '\r' <"$1" | awk 'toupper($1) ~ /^ELEM/ && $2 !~ /^(VA|\/-|va)$/ { print $2 }' | head -2 | paste -sd, -
}

database() {
  local db=$1 label
  label=$(basename "$db")
  compare "$label" "$db"
  compare "$label" "$db" --style journal
  compare "$label" "$db" --style journal --keep-going
  compare "$label" "$db" --style journal --fragment -o frag.tex
  compare "$label" "$db" --check
  compare "$label" "$db" --listing
  local two
  two=$(firsttwo "$db")
  if [ -n "$two" ]; then
    compare "$label" "$db" --elements "$two"
    compare "$label" "$db" --style journal --elements "$two"
    compare "$label" "$db" --check --elements "$two"
  fi
}

listing() {
  local file=$1 label
  label=${file#"$root"/}
  compare "$label" "$file"
  compare "$label" "$file" --style journal
  compare "$label" "$file" --style journal --fragment -o frag.tex
  compare "$label" "$file" --check
}

for db in "$shared"/tdb-corpus/*.tdb "$shared"/tdb-corpus/*.TDB "$shared"/tdb-samples/*.tdb; do
  [ -f "$db" ] && database "$db"
done
for l in "$shared"/listings/tdb-derived/*/*.dat "$root"/examples/*/*.dat; do
  [ -f "$l" ] && listing "$l"
done
for case in "$root"/tests/golden/*/; do
  for f in "$case"input/*.dat "$case"input/*.tdb "$case"input/*.TDB; do
    [ -f "$f" ] && listing "$f"
  done
done

echo "compare: $runs runs, $differ differ"
[ "$differ" = 0 ]
