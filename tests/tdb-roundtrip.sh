#!/usr/bin/env bash
# The listing of a database converts to the very document of the database:
# for every database of the golden cases and of ../shared/tdb-samples (or
# $VELLUM_SHARED/tdb-samples), `vellum --listing x.tdb > x.dat && vellum
# x.dat` must give byte for byte the document of `vellum x.tdb`. Databases
# that give no document are passed over.
#   tdb-roundtrip.sh VELLUM SOURCE_DIR
set -u
vellum=$(realpath "$1")
src=$(realpath "$2")
shared=${VELLUM_SHARED:-$src/../shared}
dbs=()
while IFS= read -r f; do dbs+=("$f"); done < <(find -L "$src/tests/golden" -name '*.tdb' | sort)
if [ -d "$shared/tdb-samples" ]; then
  for f in "$shared"/tdb-samples/*.tdb; do dbs+=("$f"); done
else
  echo "SKIPPED the shared databases: $shared/tdb-samples not found (set VELLUM_SHARED)"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail=0
n=0
for db in "${dbs[@]}"; do
  n=$((n + 1))
  work="$scratch/$n"
  mkdir -p "$work"
  cp "$db" "$work/"
  [ -f "$(dirname "$db")/phnames.lis" ] && cp "$(dirname "$db")/phnames.lis" "$work/"
  name=$(basename "$db")
  stem=${name%.*} # a database's document drops only its ".tdb"
  (cd "$work" && "$vellum" --keep-going "$name" >/dev/null 2>&1)
  if [ ! -f "$work/$stem.tex" ]; then
    echo "no document (passed over): $db"
    continue
  fi
  mv "$work/$stem.tex" "$work/from-database.tex"
  # The listing under a name without "." (its document: roundtrip.tex).
  (cd "$work" && "$vellum" --keep-going --listing "$name" >roundtrip.dat 2>/dev/null)
  (cd "$work" && "$vellum" roundtrip.dat >/dev/null 2>&1)
  if cmp -s "$work/from-database.tex" "$work/roundtrip.tex"; then
    echo "same document: $db"
  else
    echo "DIFFERENT documents: $db"
    diff -u "$work/from-database.tex" "$work/roundtrip.tex" | head -20
    fail=1
  fi
done
exit $fail
