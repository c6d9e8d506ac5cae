// A database's reference lists (LIST_OF_REFERENCES, ADD_REFERENCES) read
// into entries, key and text as written, and the keys that its functions
// and parameters cite matched to them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tdb/database.hpp"

namespace vellum::tdb {

// A reference list's body as written: its "$" comments blanked, its line
// ends kept.
struct ReferenceList {
  std::string text;
  int line = 0;   // where it begins
  int column = 1; // where it begins on that line
};

// Reads `lists`, in order, into db.references, noting in db.refnotes what
// is out of form; `db` read otherwise, for the keys it cites (`whole` when
// all of it is, not only up to a syntax error).
//
// A list whose texts are quoted has each key followed by its text in
// quotes, which may span lines; a quote inside a word (O'Neill) is part
// of it. Any other list has an entry a line, "KEY TEXT", continued on each
// following line that begins no entry: a line indented deeper than the
// list's keys, or one whose first word is not followed by the text of an
// entry (it is not cited and cannot be a key, or nothing follows it).
//
// A key cited in another form than its list writes it (6 for REF6, REF6
// for 6, MatCalc's 0 for A00201-0) is that entry: db.references gains the
// key as cited, with its entry's text, and a note says so. A whole
// database that cites keys and lists none has a note in db.notes, which
// both styles give.
void readreferences(const std::vector<ReferenceList>& lists, Database& db, bool whole);

} // namespace vellum::tdb
