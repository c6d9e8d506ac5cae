#!/usr/bin/env bash
# Converts every bundled example, every listing under ../shared/listings and
# every database under ../shared/tdb-samples (or $VELLUM_SHARED; the run says
# so when they are absent) in a scratch folder, as a user would, and runs
# pdflatex on each document that the conversion completed, and on every
# document of the golden cases. Fails on any LaTeX error. Without pdflatex
# the test is skipped (exit 77), except under CI, where that is a failure.
# The classic documents of ../shared/tdb-corpus are typeset by tdb-corpus.sh.
#
# The journal style (--style journal) is typeset for the same examples,
# listings and databases and for every database of ../shared/tdb-corpus
# (with --keep-going where a run stops on items of the database); there an overfull box
# (\hbox or \vbox) fails the test as well. A term wider than its column
# is the one exception: the document says so in the log ("vellum: a term
# wider than its column") and sets it in a box of the column's width. A golden journal
# fragment is typeset inside manuscripts that load the packages its first
# line names: an article that inputs it twice; one that inputs it right
# after a paragraph's last line (no blank line between) and refers to its
# tables by their labels; a two-column article that sets it in one column
# (\onecolumn ... \twocolumn); and, where the classes are installed
# (Debian's texlive-publishers), an elsarticle and a revtex4-2 (preprint)
# manuscript; so are fragments of a few corpus databases with many items
# of several ranges, each after paragraphs of four lengths, in the
# elsarticle and revtex4-2 manuscripts. None may have an overfull box
# that the same manuscript without the fragment does not have
# (elsarticle's title page footer is 2.6 pt too wide by itself), nor an
# undefined reference; in the revtex4-2 manuscript no page may end after a
# row ended by \\* (a row that its item's next range or a phase's first
# row follows). The golden fragment of the characters beyond ASCII is
# typeset under pdflatex, xelatex and lualatex, none missing from a font.
#   latex.sh VELLUM SOURCE_DIR
#   latex.sh --journal VELLUM FILE WORKDIR   (one journal document, used by the above)
set -u
pdflatex=${VELLUM_PDFLATEX:-pdflatex}

# Typesets a journal document in its folder: no LaTeX error, no overfull box.
journal_compiles() { # FOLDER DOC LABEL
  if ! (cd "$1" && "$pdflatex" -no-shell-escape -halt-on-error -interaction=nonstopmode "$2" >latex.txt 2>&1); then
    echo "LaTeX error (journal): $3"
    grep -A4 '^!' "$1/latex.txt" | head -20
    return 1
  fi
  if grep -q 'Overfull \\[hv]box' "$1/${2%.tex}.log"; then
    echo "overfull box (journal): $3"
    grep -A2 'Overfull \\[hv]box' "$1/${2%.tex}.log" | head -12
    return 1
  fi
  echo "compiled (journal): $3"
}

# publishers CLASS ARGS...: manuscript_compiles ARGS in a class that
# texlive-publishers brings; skipped, and said, where the class is missing
# (a failure under CI).
publishers() {
  local cls=$1
  shift
  if kpsewhich "$cls.cls" >/dev/null 2>&1; then
    manuscript_compiles "$@"
  else
    echo "SKIPPED the $cls manuscript: $cls.cls not installed (texlive-publishers)"
    [ -z "${CI:-}" ]
  fi
}

# Typesets a fragment inside a manuscript, twice (its references resolved),
# in FOLDER/with, and the manuscript alone in FOLDER/alone: the line
# "%INPUT" of TEXT is where the fragment goes. No LaTeX error, no undefined
# reference, no overfull box the manuscript alone does not have.
manuscript_compiles() { # FOLDER FRAGMENT LABEL TEXT
  local dir=$1 run
  mkdir -p "$dir/alone" "$dir/with"
  cp "$2" "$dir/with/fragment.tex"
  printf '%s\n' "$4" >"$dir/alone/doc.tex"
  printf '%s\n' "$4" | sed 's/^%INPUT$/\\input{fragment}/' >"$dir/with/doc.tex"
  for run in alone with with; do
    if ! (cd "$dir/$run" && "$pdflatex" -no-shell-escape -halt-on-error -interaction=nonstopmode doc.tex >latex.txt 2>&1); then
      echo "LaTeX error (journal, $run): $3"
      grep -A4 '^!' "$dir/$run/latex.txt" | head -20
      return 1
    fi
  done
  local own all bad=0
  own=$(grep -c 'Overfull \\[hv]box' "$dir/alone/doc.log")
  all=$(grep -c 'Overfull \\[hv]box' "$dir/with/doc.log")
  if [ "$all" -ne "$own" ]; then
    echo "overfull box (journal): $3"
    grep -A2 'Overfull \\[hv]box' "$dir/with/doc.log" | head -12
    bad=1
  fi
  if grep -q "^$kept" "$dir/with/doc.log"; then
    echo "a page break after a row ended by \\\\* (journal): $3"
    bad=1
  fi
  [ $bad -eq 0 ] || return 1
  if grep -q 'undefined references' "$dir/with/doc.log"; then
    echo "undefined references (journal): $3"
    grep 'Reference .* undefined' "$dir/with/doc.log" | head -3
    return 1
  fi
  local note=""
  [ "$own" -eq 0 ] || note=", beside the overfull boxes of the class itself ($own, without the fragment too)"
  echo "compiled (journal): $3$note"
}

# What the probe writes in a manuscript's log when the output routine is
# given a page whose last item is a \penalty10000: the page broke at a
# penalty right after a row ended by \\* (the \nobreak it puts after
# the row), which revtex4-2 allows by a \penalty0 of its own after every
# row of a longtable.
kept='vellum: a page ends after a row kept with the next'
probe="\\def\\vellumkeptcheck{\\setbox0\\vbox{\\unvcopy255 \\ifnum\\lastpenalty=10000 \\immediate\\write16{$kept}\\fi}}
\\output\\expandafter{\\expandafter\\vellumkeptcheck\\the\\output}"

# A fragment in an elsarticle and in a revtex4-2 (preprint) manuscript,
# after TEXT; a class that is not installed is said and skipped. In the
# revtex4-2 manuscript every page the output routine is given is probed:
# revtex4-2 sets longtable's pages in an output routine of its own.
publisher_manuscripts() { # FOLDER FRAGMENT LABEL PACKAGES TEXT
  local dir=$1 doc=$2 label=$3 packages=$4 text=$5 fail=0
  publishers elsarticle "$dir/elsarticle" "$doc" "$label (in an elsarticle manuscript)" "\\documentclass[preprint,12pt]{elsarticle}
\\usepackage{$packages}
\\journal{Calphad}
\\begin{document}
\\begin{frontmatter}
\\title{An assessment}
\\author{A. Author}
\\end{frontmatter}
\\section{Parameters}
$text
%INPUT
\\end{document}" || fail=1
  publishers revtex4-2 "$dir/revtex" "$doc" "$label (in a revtex4-2 preprint)" "\\documentclass[preprint]{revtex4-2}
\\usepackage{$packages}
\\begin{document}
$probe
\\title{An assessment}
\\author{A. Author}
\\affiliation{A University}
\\maketitle
\\section{Parameters}
$text
%INPUT
\\end{document}" || fail=1
  return $fail
}

# A golden fragment in each manuscript; the classes that are not installed
# are said and skipped.
fragment_compiles() { # FOLDER FRAGMENT PACKAGES
  local dir=$1 doc=$2 packages=$3 fail=0 refs
  if ! grep -q '\\label{vellum:[^}]*:parameters}' "$doc"; then
    echo "no label vellum:STEM:parameters (journal): $doc"
    fail=1
  fi
  refs=$(grep -o '\\label{vellum:[^}]*}' "$doc" | sed 's/\\label{\(.*\)}/Table~\\ref{\1}/' | paste -sd ' ' -)
  # (a short last line: the fragment's own lines would join it)
  local text="The tables that vellum wrote: $refs.

The parameters of the assessment are given in the tables below."
  mkdir -p "$dir/twice"
  cp "$doc" "$dir/twice/fragment.tex"
  printf '\\documentclass{article}\n\\usepackage{%s}\n\\begin{document}\n\\input{fragment}\n\\input{fragment}\n\\end{document}\n' \
    "$packages" >"$dir/twice/doc.tex"
  journal_compiles "$dir/twice" doc.tex "$doc" || fail=1
  manuscript_compiles "$dir/paragraph" "$doc" "$doc (after a paragraph's text)" "\\documentclass{article}
\\usepackage{$packages}
\\begin{document}
$text
%INPUT
And the text goes on after the tables.
\\end{document}" || fail=1
  manuscript_compiles "$dir/twocolumn" "$doc" "$doc (in a twocolumn article)" "\\documentclass[twocolumn]{article}
\\usepackage{$packages}
\\begin{document}
\\section{Parameters}
$text
\\onecolumn
%INPUT
\\twocolumn
\\section{Discussion}
The text goes on in two columns.
\\end{document}" || fail=1
  publisher_manuscripts "$dir" "$doc" "$doc" "$packages" "$text" || fail=1
  return $fail
}

# The document's name of a listing or database: a database's drops its
# last extension, a listing's all from the first ".".
docname() { # NAME
  case "$1" in
  *.[tT][dD][bB]) echo "${1%.*}.tex" ;;
  *) echo "${1%%.*}.tex" ;;
  esac
}

if [ "${1:-}" = --journal ]; then
  vellum=$2 file=$3 work=$4
  mkdir -p "$work"
  cp "$file" "$work/"
  dir=$(dirname "$file")
  [ -f "$dir/phnames.lis" ] && cp "$dir/phnames.lis" "$work/"
  name=$(basename "$file")
  (cd "$work" && "$vellum" --style journal "$name" >terminal.txt 2>errors.txt)
  status=$?
  # A run that stops on items of the database (or on one that cannot be
  # typeset) is typeset as --keep-going writes it.
  if [ $status -eq 1 ] && [ ! -f "$work/$(docname "$name")" ]; then
    (cd "$work" && "$vellum" --style journal --keep-going "$name" >terminal.txt 2>errors.txt)
    status=$?
  fi
  doc=$(docname "$name")
  if [ ! -f "$work/$doc" ]; then
    if grep -q 'defines no PHASE' "$work/errors.txt"; then
      echo "no document (journal, no phase): $file"
      exit 0
    fi
    echo "not converted (journal, status $status): $file"
    head -3 "$work/errors.txt"
    exit 1
  fi
  journal_compiles "$work" "$doc" "$file"
  exit
fi

vellum=$(realpath "$1")
src=$(realpath "$2")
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
  case "$name" in
  *.[tT][dD][bB]) doc="${name%.*}.tex" ;;
  *) doc="${name%%.*}.tex" ;;
  esac
  if (cd "$work" && "$pdflatex" -no-shell-escape -halt-on-error -interaction=nonstopmode "$doc" >latex.txt 2>&1); then
    echo "compiled: $listing"
  else
    echo "LaTeX error: $listing"
    grep -A4 '^!' "$work/latex.txt" | head -20
    fail=1
  fi
done
# The journal documents, many at a time.
journals=("${listings[@]}")
if [ -d "$shared/tdb-corpus" ]; then
  while IFS= read -r f; do journals+=("$f"); done < <(find "$shared/tdb-corpus" -iname '*.tdb' | sort)
else
  echo "SKIPPED the corpus databases: $shared/tdb-corpus not found (set VELLUM_SHARED)"
fi
jobs=$(nproc 2>/dev/null || echo 4)
for i in "${!journals[@]}"; do printf '%s\0%s\0' "${journals[$i]}" "$scratch/journal-$i"; done |
  xargs -0 -n 2 -P "$jobs" bash "$0" --journal "$vellum" >"$scratch/journal.txt" 2>&1
grep -v '^compiled (journal)' "$scratch/journal.txt"
echo "journal documents compiled: $(grep -c '^compiled (journal)' "$scratch/journal.txt") of ${#journals[@]}"
if grep -q -e '^LaTeX error' -e '^overfull' -e '^not converted' "$scratch/journal.txt"; then
  fail=1
fi

# The documents of the golden cases compile too (a run that leaves items
# out of a database writes its document with status 1); a journal
# fragment inside a document of its own.
for exp in "$src"/tests/golden/*/expected; do
  [ -d "$exp/files" ] || continue # a case that stops leaves no document
  while IFS= read -r doc; do
    n=$((n + 1))
    work="$scratch/$n"
    mkdir -p "$work"
    # Its first line past the mark that names vellum and the source.
    first=$(grep -m1 -v '^% Written by vellum from ' "$doc")
    case "$first" in
    "% vellum journal tables"*)
      packages=$(printf '%s' "$first" | sed -n 's/.*\\usepackage{\([^}]*\)}.*/\1/p')
      fragment_compiles "$work" "$doc" "$packages" || fail=1
      continue
      ;;
    "\\documentclass[11pt,a4paper]{article}")
      cp "$doc" "$work/doc.tex"
      journal_compiles "$work" doc.tex "$doc" || fail=1
      continue
      ;;
    esac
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

# The golden fragment whose references and names hold Greek letters, the
# field's symbols, letters beyond ASCII and a character without a LaTeX
# form, in an article under each engine a manuscript may be set with: no
# LaTeX error, and no character the fonts lack ("Missing character" in the
# log, which \tracinglostchars=2 writes). An engine that is not installed
# is said and skipped (a failure under CI).
characters="$src/tests/golden/journal-fragment-characters/expected/files/chars.tex"
for engine in pdflatex xelatex lualatex; do
  program=$engine
  [ "$engine" = pdflatex ] && program=$pdflatex
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "SKIPPED the fragment under $engine: $engine not found (texlive-xetex, texlive-luatex)"
    [ -z "${CI:-}" ] || fail=1
    continue
  fi
  n=$((n + 1))
  work="$scratch/$n"
  mkdir -p "$work"
  cp "$characters" "$work/fragment.tex"
  first=$(grep -m1 -v '^% Written by vellum from ' "$characters")
  packages=$(printf '%s' "$first" | sed -n 's/.*\\usepackage{\([^}]*\)}.*/\1/p')
  printf '\\documentclass{article}\n\\usepackage{%s}\n\\tracinglostchars=2\n\\begin{document}\n\\input{fragment}\n\\end{document}\n' \
    "$packages" >"$work/doc.tex"
  if ! (cd "$work" && "$program" -no-shell-escape -halt-on-error -interaction=nonstopmode doc.tex >latex.txt 2>&1); then
    echo "LaTeX error ($engine): $characters"
    grep -A4 '^!' "$work/latex.txt" | head -20
    fail=1
  elif grep -q 'Missing character' "$work/doc.log"; then
    echo "a character the fonts lack ($engine): $characters"
    grep 'Missing character' "$work/doc.log" | head -5
    fail=1
  else
    echo "compiled ($engine): $characters"
  fi
done

# Fragments of real databases with many items of several ranges, in the
# publishers' manuscripts, each after a paragraph of a few lengths, so that
# their pages end at other rows.
real=(
  "by-student-2017__pycalphad-v.0.10.3-examples__Al-Mg-Zn__Qiu_2015.TDB --elements al,mg,zn"
  "by-student-2017__pycalphad-v.0.10.3-examples__B-Fe-Nd__Nd-mag-STAM_en.TDB"
  "sundmanbo__opencalphad__examples__macros__CHO-gas.TDB"
  "sundmanbo__opencalphad__examples__macros__cost507R.TDB"
)
if [ -d "$shared/tdb-corpus" ]; then
  for entry in "${real[@]}"; do
    read -r name args <<<"$entry"
    n=$((n + 1))
    work="$scratch/$n"
    mkdir -p "$work"
    cp "$shared/tdb-corpus/$name" "$work/"
    # shellcheck disable=SC2086 # the options of the entry, one word each
    if ! (cd "$work" && "$vellum" --fragment --keep-going $args -o fragment.tex "$name" >terminal.txt 2>errors.txt); then
      echo "not converted (journal fragment): $name $args"
      head -3 "$work/errors.txt"
      fail=1
      continue
    fi
    first=$(grep -m1 -v '^% Written by vellum from ' "$work/fragment.tex")
    packages=$(printf '%s' "$first" | sed -n 's/.*\\usepackage{\([^}]*\)}.*/\1/p')
    text="The parameters of the assessment are given in the tables below."
    for words in 0 40 80 120; do
      more=$(for ((i = 0; i < words; i++)); do printf ' word'; done)
      publisher_manuscripts "$work/$words" "$work/fragment.tex" "$entry (after $words more words)" \
        "$packages" "$text$more" || fail=1
    done
  done
else
  echo "SKIPPED the corpus fragments: $shared/tdb-corpus not found (set VELLUM_SHARED)"
fi
exit $fail
