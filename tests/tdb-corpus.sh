#!/usr/bin/env bash
# Converts every database of ../shared/tdb-corpus (or $VELLUM_SHARED/tdb-corpus)
# whole, each in a scratch folder of its own, and checks what a user relies on:
#  - a run completes (status 0) and its document compiles with pdflatex, or
#    it stops (status 1) only on items it reports one by one, and then
#    completes with --keep-going, leaving those items out; a database without
#    any PHASE says so (status 1);
#  - nothing is lost without a word: every PARAMETER and PHASE command of the
#    file, counted here on its own text, is in the listing or named by a
#    report (one by one, or in a count);
#  - in its journal document no two rows of one phase have one symbol and
#    different values.
# Prints one line per database that falls short, then a summary line.
#   tdb-corpus.sh VELLUM SOURCE_DIR
#   tdb-corpus.sh --one VELLUM DATABASE OUTDIR   (one database, used by the above)
set -u

# The PARAMETER and PHASE commands of a database, counted on its text: "$"
# begins a comment, "!" ends a command, and after a "!" the rest of its line
# is reference text unless a command begins there. A command word is a
# keyword or an abbreviation of each of its "_"-pieces.
count_commands() {
  awk '
    BEGIN {
      n = split("ELEMENT SPECIES FUNCTION PHASE CONSTITUENT PARAMETER TYPE_DEFINITION TEMPERATURE_LIMITS " \
                "DATABASE_INFO DEFINE_SYSTEM_DEFAULT DEFAULT_COMMAND LIST_OF_REFERENCES ADD_REFERENCES " \
                "ASSESSED_SYSTEMS VERSION_DATE REFERENCE_FILE", keys, " ")
      start = 1
    }
    function fits(w, key,    wp, kp, nw, nk, i) {
      nw = split(w, wp, "_"); nk = split(key, kp, "_")
      if (nw > nk) return 0
      for (i = 1; i <= nw; i++)
        if (wp[i] == "" || length(wp[i]) > length(kp[i]) || substr(kp[i], 1, length(wp[i])) != wp[i]) return 0
      return 1
    }
    function keyword(w,    i, found, letters) {
      gsub(/-/, "_", w)
      letters = w; gsub(/_/, "", letters)
      if (length(letters) < 3) return ""
      for (i = 1; i <= n; i++) if (w == keys[i]) return keys[i]
      found = ""
      for (i = 1; i <= n; i++) if (fits(w, keys[i])) { if (found != "") return "?"; found = keys[i] }
      return found
    }
    {
      line = $0
      if (NR == 1) sub(/^\xef\xbb\xbf/, "", line)
      sub(/\r$/, "", line)
      sub(/\$.*/, "", line)
      afterbang = 0
      nparts = split(line, parts, "!")
      for (i = 1; i <= nparts; i++) {
        if (start && match(parts[i], /[^ \t]+/)) {
          w = toupper(substr(parts[i], RSTART, RLENGTH))
          k = keyword(w)
          if (afterbang && k == "") break # reference text to the line end
          start = 0
          if (k == "PARAMETER") parameters++
          if (k == "PHASE") phases++
        }
        if (i < nparts) { start = 1; afterbang = 1 }
      }
    }
    END { print parameters + 0, phases + 0 }
  ' "$1"
}

# What the reports of a run (and the listing it made) account for, as
# "LISTED_PARAMETERS NAMED_PARAMETERS LISTED_PHASES NAMED_PHASES".
account() {
  local listing=$1 reports=$2
  local listedp listedph
  listedp=$(grep -cE '^    [^ ]+\(' "$listing")
  listedph=$(grep -c 'EXCESS MODEL IS' "$listing")
  awk -v lp="$listedp" -v lph="$listedph" '
    / note: parameter .* given again/ { np++; next }
    /: parameter .*; left out$/ { np++; next }
    / left out: parameter / { np++; next }
    / note: [0-9]+ (mobility )?parameters? .*left out/ { match($0, / note: [0-9]+/); np += substr($0, RSTART + 7, RLENGTH - 7) }
    / note: phase .*left out, with its [0-9]+ parameter/ {
      match($0, /with its [0-9]+/); np += substr($0, RSTART + 9, RLENGTH - 9)
    }
    / note: phase [^ ]+ defined again/ { nph++ }
    / note: phase [^ ]+ (has no|is of the)/ && /left out/ { nph++ }
    END { print lp, np + 0, lph, nph + 0 }
  ' "$reports"
}

# The symbols of a journal document that two rows of one phase share with
# different values, one a line: in the parameters' table a group row begins
# a phase, a row of a parameter begins with its symbol in "$".
alike_symbols() {
  awk '
    /^\\endlastfoot/ && !table { table = 1; next }
    !table { next }
    /^\\end\{longtable\}/ { exit }
    /^\\multicolumn/ { delete seen; next }
    /^\$/ {
      at = index($0, " & ")
      symbol = substr($0, 1, at - 1); rest = substr($0, at)
      if ((symbol in seen) && seen[symbol] != rest) print symbol
      else if (!(symbol in seen)) seen[symbol] = rest
    }
  ' "$1"
}

compiles() {
  local dir=$1 doc=$2
  [ -n "${PDFLATEX:-}" ] || return 0
  (cd "$dir" && "$PDFLATEX" -no-shell-escape -halt-on-error -interaction=nonstopmode "$doc" >latex.txt 2>&1)
}

one() {
  local vellum=$1 db=$2 out=$3
  local name stem work
  name=$(basename "$db")
  stem=${name%%.*}
  work=$(mktemp -d "$out/work.XXXXXX")
  cp "$db" "$work/"
  local short=$name
  report() { echo "$short: $*" >"$out/$name.result"; }
  (cd "$work" && "$vellum" "$name" </dev/null >terminal.txt 2>reports.txt)
  local status=$?
  local keep=""
  if [ $status -eq 1 ]; then
    if tail -1 "$work/reports.txt" | grep -q 'defines no PHASE'; then
      echo "ok nophase" >"$out/$name.result"
      rm -rf "$work"
      return
    fi
    if ! tail -1 "$work/reports.txt" | grep -qE 'cannot be written in a listing; no document'; then
      report "FALLS SHORT: stops with: $(tail -1 "$work/reports.txt" | cut -c1-200)"
      return
    fi
    keep=--keep-going
    (cd "$work" && "$vellum" --keep-going "$name" </dev/null >terminal.txt 2>reports.txt)
    status=$?
    if [ $status -ne 1 ] || [ ! -f "$work/$stem.tex" ]; then
      report "FALLS SHORT: with --keep-going: status $status, $(tail -1 "$work/reports.txt" | cut -c1-200)"
      return
    fi
  elif [ $status -ne 0 ]; then
    report "FALLS SHORT: status $status: $(tail -1 "$work/reports.txt" | cut -c1-200)"
    return
  fi
  if [ ! -f "$work/$stem.tex" ]; then
    report "FALLS SHORT: no document"
    return
  fi
  if ! compiles "$work" "$stem.tex"; then
    report "FALLS SHORT: LaTeX error: $(grep -m1 '^!' "$work/latex.txt")"
    return
  fi
  # Nothing lost without a word.
  (cd "$work" && "$vellum" $keep --listing "$name" </dev/null >listing.txt 2>listreports.txt)
  local counted listed
  counted=$(count_commands "$db")
  listed=$(account "$work/listing.txt" "$work/listreports.txt")
  read -r cp cph <<<"$counted"
  read -r lp np lph nph <<<"$listed"
  if [ "$cp" -ne $((lp + np)) ] || [ "$cph" -ne $((lph + nph)) ]; then
    report "FALLS SHORT: $cp PARAMETER commands, $lp listed and $np named in reports; $cph PHASE commands, $lph listed and $nph named"
    return
  fi
  # Rows alike in the journal document.
  (cd "$work" && "$vellum" --style journal $keep "$name" </dev/null >terminal.txt 2>reports.txt)
  local alike
  alike=$(alike_symbols "$work/$stem.tex" | head -3 | tr '\n' ' ')
  if [ -n "$alike" ]; then
    report "FALLS SHORT: journal rows of one phase alike with different values: $alike"
    return
  fi
  echo "ok ${keep:-complete}" >"$out/$name.result"
  rm -rf "$work"
}

if [ "${1:-}" = --one ]; then
  one "$2" "$3" "$4"
  exit 0
fi

vellum=$(realpath "$1")
src=$(realpath "$2")
shared=${VELLUM_SHARED:-$src/../shared}
if [ ! -d "$shared/tdb-corpus" ]; then
  echo "skipped: $shared/tdb-corpus not found (set VELLUM_SHARED)"
  exit 77
fi
PDFLATEX=${VELLUM_PDFLATEX:-pdflatex}
if ! command -v "$PDFLATEX" >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "pdflatex not found, and CI needs it"
    exit 1
  fi
  echo "NOT COMPILED: pdflatex not found; the documents are made but not typeset"
  PDFLATEX=
fi
export PDFLATEX
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
find "$shared/tdb-corpus" -maxdepth 1 -type f \( -iname '*.tdb' \) -print0 |
  xargs -0 -P "$(nproc)" -I{} bash "$0" --one "$vellum" {} "$out"
total=0 complete=0 partial=0 nophase=0 short=0
for r in "$out"/*.result; do
  total=$((total + 1))
  case "$(cat "$r")" in
  "ok complete") complete=$((complete + 1)) ;;
  "ok --keep-going") partial=$((partial + 1)) ;;
  "ok nophase") nophase=$((nophase + 1)) ;;
  *) short=$((short + 1)); cat "$r" ;;
  esac
done
echo "corpus: $total databases: $complete complete, $partial complete with --keep-going, $nophase without PHASE, $short fall short"
[ "$total" -gt 0 ] && [ "$short" -eq 0 ]
