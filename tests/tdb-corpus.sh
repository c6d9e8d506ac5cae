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
#  - each fault class of the database wing that a database shows is dealt
#    with, in the listing and in the journal's document (see faults below).
#  - its documents, classic and journal, are UTF-8 throughout;
#  - in its journal document phase names are upright, and R and RTLNP,
#    where a table uses them, are said in its caption.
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
    / REJECT_PHASE says: .*\([0-9]+ phases?, [0-9]+ parameters?\)$/ {
      match($0, /\([0-9]+ phase/); nph += substr($0, RSTART + 1, RLENGTH - 7)
      match($0, /, [0-9]+ parameter/); np += substr($0, RSTART + 2, RLENGTH - 12)
    }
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

# The database's text as commands: "$" comments dropped, one command a
# record (ended by "!"), its keyword first (reference text after a "!" on
# its line passed over).
commands() {
  sed -e 's/\r$//' -e 's/\$.*//' "$1" | awk '
    BEGIN { RS = "!" }
    {
      n = split($0, lines, "\n"); text = ""; found = 0
      for (i = 1; i <= n; i++) {
        if (!found) {
          if (split(lines[i], w, /[ \t]+/) == 0) continue
          first = w[1] == "" ? w[2] : w[1]
          if (i == 1 && NR > 1 && toupper(first) !~ /^(PHA|TYPE|PAR|FUN|ELE|SPE|CON|LIST|ADD)/) continue
          found = 1
        }
        text = text " " lines[i]
      }
      gsub(/[ \t]+/, " ", text); sub(/^ /, "", text)
      if (text != "") print toupper(text)
    }'
}

# The phases that a type definition for "@" gives a magnetic model: those
# whose PHASE lists its type code. One name a line.
atmagnetic() {
  commands "$1" | awk '
    $1 ~ /^TYPE[_-]DEF/ && $3 == "GES" && $5 == "@" && $6 ~ /^MAGNETIC/ { codes[$2] = 1 }
    $1 ~ /^PHA(S|SE)?$/ { name = $2; sub(/:.*/, "", name); if ($3 !~ /^[0-9.]/) types[name] = $3 }
    END { for (p in types) for (c in codes) if (index(types[p], c)) { print p; break } }'
}

# A listing's phases, "NAME MAGNETIC" (1 when its magnetic lines are there).
listedmagnetic() {
  awk '/EXCESS MODEL IS/ { name = prev; sub(/^ +/, "", name); getline nxt; print name, (nxt ~ /MAGNETIC ORDERING/) ? 1 : 0 }
       { prev = $0 }' "$1"
}

# Each fault class of the database wing, checked on what a run made of a
# database: prints what falls short, nothing when all holds.
#  - every phase given a magnetic model by "@" shows it in the listing, and
#    the journal's group rows carry as many magnetic models as the listing;
#  - no parameter of the listing names a constituent that its phase does
#    not list in that sublattice (the wildcard aside);
#  - a reference list's text outside quotes, or a quote that does not
#    close, has a note on a line of that list at or before it;
#  - a range's end written again after the last one ("N ; 6000.00 N") has
#    its note, and no Ref. cell of the journal is such text;
#  - every function listed but R and RTLNP is used by an item listed.
faults() {
  local db=$1 listing=$2 reports=$3 journal=$4 jreports=$5
  local missing listed rows
  missing=$(atmagnetic "$db" | sort | join - <(listedmagnetic "$listing" | sort) | awk '$2 == 0 { print $1 }' | head -3)
  [ -z "$missing" ] || echo "phases magnetic by @ without their magnetic lines: $missing"
  # (a phase without parameters in the system has no group row, said so)
  listed=$(listedmagnetic "$listing" | awk '$2 == 1 { print $1 }' |
    grep -vxF -f <(sed -n 's/.* note: phase \([^ ]*\) has no parameter in this system.*/\1/p' "$jreports"; echo " ") |
    wc -l)
  # (the group rows of the parameters' table: a table of other kinds
  # repeats a phase's group row)
  rows=$(awk '/\\end\{longtable\}/ { exit } { n += gsub(/magnetic contribution/, "") } END { print n + 0 }' "$journal")
  [ "$listed" -eq "$rows" ] || echo "$listed magnetic phases listed, $rows in the journal's group rows"
  awk '
    /^ *[0-9]+ SUBLATTICES/ { next }
    /^    CONSTITUENTS: / { cons = substr($0, 19); incons = 1; next }
    incons && /^ *$/ { incons = 0; sub(/[ :]+$/, "", cons); nsub = split(cons, subs, / *: */); for (k in set) delete set[k]
                       for (i = 1; i <= nsub; i++) { m = split(subs[i], cs, /,/); for (j = 1; j <= m; j++) { gsub(/ /, "", cs[j]); set[i, cs[j]] = 1 } }
                       next }
    incons { cons = cons " " $0; next }
    /^    [^ ]+\(/ {
      head = $1; sub(/^[^(]*\(/, "", head); sub(/\).*/, "", head); sub(/;.*/, "", head); sub(/^[^,]*,/, "", head)
      na = split(head, arr, /:/)
      for (i = 1; i <= na; i++) {
        m = split(arr[i], cs, /,/)
        for (j = 1; j <= m; j++) {
          if (cs[j] == "*") continue
          at = (na == 1 && nsub == 2 && !((1, cs[j]) in set)) ? 2 : i
          if (!((at, cs[j]) in set)) { print "a parameter of a constituent its phase lacks: " $1; exit }
        }
      }
    }' "$listing"
  sed -e 's/\r$//' "$db" | awk -v reports="$jreports" '
    BEGIN { while ((getline l < reports) > 0) if (match(l, /:[0-9]+: note: reference /)) noted[substr(l, RSTART + 1, RLENGTH - 19) + 0] = 1 }
    function notedin(a, b,    k) { for (k = a; k <= b; k++) if (k in noted) return 1; return 0 }
    { sub(/\$.*/, "") }
    !inlist && toupper($1) ~ /^(LIST_OF_REF|ADD_REF|LIST_OF_REFERENCES|ADD_REFERENCES)/ { inlist = 1; start = NR; odd = 0; seg = ""; segat = NR; sub(/^[ \t]*[^ \t]+/, "") }
    inlist {
      line = $0; done = 0
      if (index(line, "!")) { line = substr(line, 1, index(line, "!") - 1); done = 1 }
      n = length(line)
      for (i = 1; i <= n; i++) {
        ch = substr(line, i, 1)
        if (ch == "\047") {
          if (!odd) { w = split(seg, ws, /[ \t]+/); c = 0; for (k = 1; k <= w; k++) if (ws[k] != "" && toupper(ws[k]) != "NUMBER" && toupper(ws[k]) != "SOURCE") c++
                      if (quoted && c != 1 && !notedin(start, NR)) { print "reference list of line " start ": text outside quotes by line " NR " without a note"; exit } }
          odd = !odd; quoted = 1; seg = ""; continue
        }
        if (!odd) seg = seg ch
      }
      seg = seg " "
      if (done) {
        if (quoted && odd && !notedin(start, NR)) { print "reference list of line " start ": a quote that does not close, without a note"; exit }
        w = split(seg, ws, /[ \t]+/); c = 0; for (k = 1; k <= w; k++) if (ws[k] != "") c++
        if (quoted && !odd && c > 0 && !notedin(start, NR)) { print "reference list of line " start ": text outside quotes at its end without a note"; exit }
        inlist = 0; quoted = 0
      }
    }'
  grep -nE 'N[ \t]+;[ \t]*[0-9][0-9.]*[ \t]+N' "$db" | cut -d: -f1 | while read -r l; do
    grep -q ":$l: note: text after the last range" "$reports" || echo "line $l: a range's end after the last one without its note"
  done | head -1
  ! grep -qE '& [;,][^&]*\\\\\*?$' "$journal" || echo "a Ref. cell of the journal is not a reference key"
  awk '
    /^ SYMBOL  STATUS/ { infun = 1; next }
    infun && match($0, /^ *[0-9*]+ [^ ]+ +[0-9]+/) { split($0, w, / +/); own[NR] = w[3]; if (w[2] > 2) items[w[3]] = NR }
    { n = split($0, ws, /[^A-Z0-9_]+/); for (i = 1; i <= n; i++) if (ws[i] != "" && !(NR in own && own[NR] == ws[i])) used[ws[i]] = 1 }
    END { for (f in items) if (!(f in used)) { print "function " f " listed, used by nothing listed"; exit } }' "$listing"
}

# Whether a file is UTF-8 throughout, as every document is, whatever the
# encoding of its database.
utf8() {
  iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1
}

# The journal's own facts, checked on its document: prints what falls
# short, nothing when all holds.
#  - phase names are upright: in a table's rows no letter follows "^{" (a
#    phase's superscript) or a group row's "\raggedright $" (its name);
#  - a table whose rows use RTLNP says in its caption what RTLNP is.
journal_faults() {
  awk '
    /\\begin\{longtable\}/ { table++; uses = 0; said = 0; next }
    /\\caption\{/ && index($0, "\\mathrm{RTLNP} =") { said = 1 }
    /\\endlastfoot/ { rows = 1; next }
    /\\end\{longtable\}/ {
      if (uses && !said) { print "table " table " uses RTLNP without saying what it is"; exit }
      rows = 0; next
    }
    rows && /\\raggedright \$[A-Za-z]/ { print "a group row with an italic phase name: " substr($0, 1, 100); exit }
    rows && /\^\{[A-Za-z]/ { print "a row with an italic superscript: " substr($0, 1, 100); exit }
    # (a row of the functions table that defines RTLNP is no use of it)
    rows && index($0, "\\mathrm{RTLNP}") && index($0, "$\\mathrm{RTLNP}$ &") != 1 { uses = 1 }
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
  stem=${name%.*} # a database's document drops only its ".tdb"
  work=$(mktemp -d "$out/work.XXXXXX")
  cp "$db" "$work/"
  local short=$name
  report() { echo "$short: $*" >"$out/$name.result"; }
  # The check reads it whole, whatever it finds: status 0 or 1 as it
  # found an error, and its closing line last.
  (cd "$work" && "$vellum" --check "$name" </dev/null >check.txt 2>checkreports.txt)
  local checked=$? closing
  closing=$(tail -1 "$work/check.txt")
  local counts=${closing#"$name: "}
  local shape='^([0-9]+) errors?, [0-9]+ warnings?, [0-9]+ notes? \([0-9]+ functions?, [0-9]+ parameters?, [0-9]+ range limits?\)$'
  if [ "$counts" = "$closing" ] || ! [[ "$counts" =~ $shape ]] || [ "$checked" -ne $((BASH_REMATCH[1] > 0 ? 1 : 0)) ]; then
    report "FALLS SHORT: --check: status $checked, $(echo "$closing" | cut -c1-200) $(head -1 "$work/checkreports.txt")"
    return
  fi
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
  if ! utf8 "$work/$stem.tex"; then
    report "FALLS SHORT: the document holds a byte that is not UTF-8"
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
  # Each fault class, the journal's document beside the listing.
  (cd "$work" && "$vellum" --style journal --keep-going "$name" </dev/null >jterminal.txt 2>jreports.txt)
  if [ ! -f "$work/$stem.tex" ]; then
    report "FALLS SHORT: no journal document: $(tail -1 "$work/jreports.txt" | cut -c1-200)"
    return
  fi
  if ! utf8 "$work/$stem.tex"; then
    report "FALLS SHORT: the journal document holds a byte that is not UTF-8"
    return
  fi
  local alike
  alike=$(alike_symbols "$work/$stem.tex" | head -3 | tr '\n' ' ')
  if [ -n "$alike" ]; then
    report "FALLS SHORT: journal rows of one phase alike with different values: $alike"
    return
  fi
  local fault
  fault=$({
    faults "$db" "$work/listing.txt" "$work/listreports.txt" "$work/$stem.tex" "$work/jreports.txt"
    journal_faults "$work/$stem.tex"
  } | paste -sd ';' -)
  if [ -n "$fault" ]; then
    report "FALLS SHORT: $fault"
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
