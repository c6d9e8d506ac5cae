#!/usr/bin/env bash
# Builds the fuzz targets and fuzzes one for SECONDS (default 60): "convert"
# (the whole conversion of a listing, the default) or "tdb" (the database
# front end and the conversion of the listings it gives). The seed corpus
# holds the bundled examples and the golden cases' inputs; for "tdb" the
# shared real databases (the samples and the corpus of public databases)
# are read in place as further corpora when they are there. Findings are written to build/fuzz/findings/.
#   fuzz/run.sh [SECONDS] [convert|tdb] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
target=${2:-convert}
shift $(($# > 2 ? 2 : $#)) || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
corpus=$PWD/build/fuzz/corpus-$target
findings=$PWD/build/fuzz/findings
mkdir -p "$corpus" "$findings"
extra=()
case "$target" in
convert)
  for f in examples/*/*.dat tests/golden/*/input/*; do
    [ -f "$f" ] || continue
    case "$f" in *.lis | *.tdb | */.keep) continue ;; esac
    cp "$f" "$corpus/seed-$(echo "$f" | tr '/' '_')"
  done
  # Small listings in every form the reading takes.
  for n in 2 4 12; do
    python3 bench/genlisting.py 3000 "$n" --forms --elements "$n" >"$corpus/seed-forms-$n"
  done
  ;;
tdb)
  for f in tests/golden/*/input/*.tdb; do
    [ -f "$f" ] && cp "$f" "$corpus/seed-$(echo "$f" | tr '/' '_')"
  done
  # Lines of expressions alone, for the one-pass listing form.
  printf '%s\n' '-7976.15+137.093038*T-24.3671976*T*LN(T)-1.884662E-3*T**2' \
    '+GHSERAL#+10*t*log(p)-P1#*T**(-1)' '1.0*T**+2*T**-3' '-.5E+00*T**(4)+1D3' >"$corpus/seed-expressions"
  for d in ../shared/tdb-samples ../shared/tdb-corpus; do
    [ -d "$d" ] && extra+=("$(realpath "$d")")
  done
  ;;
*)
  echo "fuzz/run.sh: no target $target (convert or tdb)" >&2
  exit 2
  ;;
esac
# libFuzzer writes its logs (fuzz-N.log with -fork) in the working
# directory: run it from build/fuzz.
cd build/fuzz
exec "fuzz/fuzz_$target" "$corpus" "${extra[@]}" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@"
