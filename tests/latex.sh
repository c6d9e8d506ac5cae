#!/usr/bin/env bash
# Converts every bundled example, every listing under ../shared/listings and
# every database under ../shared/tdb-samples (or $VELLUM_SHARED; the run says
# so when they are absent) in a scratch folder, as a user would, and runs
# pdflatex on each document that the conversion completed, and on every
# document of the golden cases. Fails on any LaTeX error. Without pdflatex
# the test is skipped (exit 77), except under CI, where that is a failure.
# The databases of ../shared/tdb-corpus are typeset by tdb-corpus.sh.
#   latex.sh VELLUM SOURCE_DIR
set -u
vellum=$(realpath "$1")
src=$(realpath "$2")
pdflatex=${VELLUM_PDFLATEX:-pdflatex}
if ! command -v "$pdflatex" >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "pdflatex not found, and CI needs it"
    exit 1
  fi
  echo "skipped: pdflatex not found (install texlive-latex-base to run this test)"
  exit 77
fi

listings=()
for f in "$src"/examples/*/*.dat; do listings+=("$f"); done
shared=${VELLUM_SHARED:-$src/../shared}
if [ -d "$shared/listings" ]; then
  while IFS= read -r f; do listings+=("$f"); done < <(find "$shared/listings" -name '*.dat' | sort)
else
  # Said on every run, CI included, so that a missing folder is never taken
  # for a pass over the real listings.
  echo "SKIPPED the shared real listings: $shared/listings not found (set VELLUM_SHARED)"
fi

# The shared real databases, each with the phase-name table of the listing
# made from it when there is one.
if [ -d "$shared/tdb-samples" ]; then
  for f in "$shared"/tdb-samples/*.tdb; do listings+=("$f"); done
else
  echo "SKIPPED the shared real databases: $shared/tdb-samples not found (set VELLUM_SHARED)"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail=0
n=0
for listing in "${listings[@]}"; do
  n=$((n + 1))
  work="$scratch/$n"
  mkdir -p "$work"
  cp "$listing" "$work/"
  dir=$(dirname "$listing")
  [ -f "$dir/phnames.lis" ] && cp "$dir/phnames.lis" "$work/"
  case "$listing" in *.tdb)
    table="$shared/listings/tdb-derived/$(basename "${listing%.tdb}")/phnames.lis"
    [ -f "$table" ] && cp "$table" "$work/" ;;
  esac
  name=$(basename "$listing")
  (cd "$work" && echo "$name" | "$vellum" >terminal.txt 2>errors.txt)
  status=$?
  if [ $status -ne 0 ]; then
    echo "not compiled (conversion status $status): $listing"
    continue
  fi
  doc="${name%%.*}.tex"
  if (cd "$work" && "$pdflatex" -no-shell-escape -halt-on-error -interaction=nonstopmode "$doc" >latex.txt 2>&1); then
    echo "compiled: $listing"
  else
    echo "LaTeX error: $listing"
    grep -A4 '^!' "$work/latex.txt" | head -20
    fail=1
  fi
done
# The documents of the golden cases compile too (a run that leaves items
# out of a database writes its document with status 1).
for exp in "$src"/tests/golden/*/expected; do
  [ -d "$exp/files" ] || continue # a case that stops leaves no document
  while IFS= read -r doc; do
    n=$((n + 1))
    work="$scratch/$n"
    mkdir -p "$work"
    cp "$doc" "$work/doc.tex"
    if (cd "$work" && "$pdflatex" -no-shell-escape -halt-on-error -interaction=nonstopmode doc.tex >latex.txt 2>&1); then
      echo "compiled: $doc"
    else
      echo "LaTeX error: $doc"
      grep -A4 '^!' "$work/latex.txt" | head -20
      fail=1
    fi
  done < <(find "$exp/files" -name '*.tex')
done
exit $fail
