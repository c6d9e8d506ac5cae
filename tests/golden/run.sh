#!/usr/bin/env bash
# Runs one golden case: copies its input/ into a fresh working directory,
# runs vellum there with the case's stdin (and args, one per line), and
# compares the exit status, the terminal output and every file under
# expected/files byte for byte; the error stream must contain expected/stderr
# (and be empty when there is none); every name in expected/exists must
# exist. A case may set variables (env: NAME=VALUE lines) and may need
# pdflatex (a file needs-pdflatex: skipped with status 77 without it, a
# failure under CI). A case may read real data in place: each line of its
# file `shared` names a file of the shared folder (../shared beside the
# project, or $VELLUM_SHARED), copied into the working directory before the
# run; without the folder the case is skipped (77).
#   run.sh VELLUM CASE          check
#   run.sh VELLUM CASE --bless  write what the run gives into CASE/expected
set -u
vellum=$(realpath "$1")
case=$(realpath "$2")
bless=${3:-}
work=$(mktemp -d)
out=$(mktemp -d)
trap 'rm -rf "$work" "$out"' EXIT

if [ -f "$case/needs-pdflatex" ] && ! command -v pdflatex >/dev/null 2>&1; then
  [ -n "${CI:-}" ] && { echo "pdflatex not found, and CI needs it"; exit 1; }
  echo "skipped: pdflatex not found"
  exit 77
fi
[ -d "$case/input" ] && cp -rL "$case/input/." "$work/"
# An input that is a bundled example's folder may hold what a user's run
# there wrote (its documents, which git ignores): they are no part of the
# case.
case "$(readlink "$case/input" 2>/dev/null)" in
*/examples/*) (cd "$work" && rm -f -- *.tex *.pdf *.aux *.log) ;;
esac
if [ -f "$case/shared" ]; then
  shared=${VELLUM_SHARED:-$case/../../../../shared}
  while IFS= read -r f; do
    [ -f "$shared/$f" ] || { echo "skipped: $shared/$f not found (set VELLUM_SHARED)"; exit 77; }
    cp "$shared/$f" "$work/"
  done <"$case/shared"
fi
if [ -f "$case/env" ]; then
  while IFS= read -r kv; do export "${kv//@CASE@/$case}"; done <"$case/env"
fi
args=()
[ -f "$case/args" ] && mapfile -t args <"$case/args"
stdin=/dev/null
[ -f "$case/stdin" ] && stdin="$case/stdin"
(cd "$work" && exec "$vellum" "${args[@]}" <"$stdin" >"$out/stdout" 2>"$out/stderr")
status=$?

exp="$case/expected"
if [ "$bless" = --bless ]; then
  # What is kept by hand beside the run's results: the names that must
  # (not) exist.
  keep=$(mktemp -d)
  for f in absent exists; do [ -f "$exp/$f" ] && cp "$exp/$f" "$keep/"; done
  rm -rf "$exp"
  mkdir -p "$exp/files"
  echo "$status" >"$exp/status"
  cp "$out/stdout" "$exp/stdout"
  [ -s "$out/stderr" ] && cp "$out/stderr" "$exp/stderr"
  (cd "$work" && find . -type f ! -name '*.aux' ! -name '*.log' ! -name '*.pdf') | while read -r f; do
    # The shared real data stays where it is: never a copy in the project.
    if [ -f "$case/shared" ] && grep -qx ".*/${f#./}" "$case/shared"; then
      continue
    fi
    if [ ! -f "$case/input/$f" ] || ! cmp -s "$work/$f" "$case/input/$f"; then
      mkdir -p "$exp/files/$(dirname "$f")"
      cp "$work/$f" "$exp/files/$f"
    fi
  done
  for f in absent exists; do [ -f "$keep/$f" ] && cp "$keep/$f" "$exp/"; done
  rm -rf "$keep"
  echo "blessed $(basename "$case"): status $status"
  exit 0
fi

fail=0
want=$(cat "$exp/status")
if [ "$status" != "$want" ]; then
  echo "exit status $status, expected $want"
  fail=1
fi
if ! cmp -s "$out/stdout" "$exp/stdout"; then
  echo "terminal output differs:"
  diff -u "$exp/stdout" "$out/stdout" | head -40
  fail=1
fi
if [ -f "$exp/stderr" ]; then
  if [[ "$(cat "$out/stderr")" != *"$(cat "$exp/stderr")"* ]]; then
    echo "error stream lacks: $(cat "$exp/stderr")"
    echo "it holds: $(cat "$out/stderr")"
    fail=1
  fi
elif [ -s "$out/stderr" ]; then
  echo "unexpected error stream: $(cat "$out/stderr")"
  fail=1
fi
if [ -d "$exp/files" ]; then
  while read -r f; do
    if [ ! -f "$work/$f" ]; then
      echo "missing file $f"
      fail=1
    elif ! cmp -s "$work/$f" "$exp/files/$f"; then
      echo "file $f differs:"
      diff -u "$exp/files/$f" "$work/$f" | head -40
      fail=1
    fi
  done < <(cd "$exp/files" && find . -type f)
fi
if [ -f "$exp/absent" ]; then
  while read -r f; do
    [ ! -e "$work/$f" ] || { echo "$f exists, and must not"; fail=1; }
  done <"$exp/absent"
fi
# A run never leaves a temporary document behind.
leftover=$(cd "$work" && find . -name '.*.vellum-*')
[ -z "$leftover" ] || { echo "temporary files left: $leftover"; fail=1; }
if [ -f "$exp/exists" ]; then
  while read -r f; do
    [ -e "$work/$f" ] || { echo "missing $f"; fail=1; }
  done <"$exp/exists"
fi
exit $fail
