#include "tdb/references.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tdbfixture.hpp"

namespace vellum::tdb {
namespace {

using test::said;
using Entries = std::vector<std::pair<std::string, std::string>>;

// A database of a reference list `list` (after "LIST_OF_REFERENCES" on
// line 1), when there is one, and then functions that cite `keys` (one
// function each): a list is read once the whole database is.
Database withlist(const std::vector<std::string>& keys, const std::string& list) {
  std::string text;
  if (!list.empty())
    text += " LIST_OF_REFERENCES" + list + " !\n";
  for (std::size_t k = 0; k < keys.size(); ++k)
    text += " FUNCTION F" + std::to_string(k) + " 298.15 +1; 6000 N " + keys[k] + " !\n";
  std::optional<Report> error;
  Database db = readdatabase(text, error);
  EXPECT_FALSE(error) << error->text;
  return db;
}

struct Case {
  std::vector<std::string> cited;
  const char* list;
  Entries entries;
  std::vector<const char*> notes; // of the reference lists, each "LINE: TEXT"
};

void expect(const Case& c) {
  const Database db = withlist(c.cited, c.list);
  EXPECT_EQ(db.references, c.entries) << c.list;
  const std::string notes = said(db.refnotes);
  for (const char* want : c.notes)
    EXPECT_NE(notes.find(want), std::string::npos) << want << "\n" << notes;
  EXPECT_EQ(db.refnotes.size(), c.notes.size()) << c.list << "\n" << notes;
}

// A list without quotes continues an entry on every line that begins none:
// one indented deeper than its keys, or one whose first word is not
// followed by the text of an entry; no piece of a text becomes an entry of
// its own.
TEST(References, UnquotedListsContinueEntriesOnTheLinesThatBeginNone) {
  const Case cases[] = {
      // Continuation lines at the column of the keys, and less far in.
      {{"10WIT", "91DIN"},
       "\n NUMBER  SOURCE\n"
       "   10WIT  Witusiewicz, V. T., et al. \"Experimental study and thermodynamic\n"
       " re-assessment of the binary Al-Ni system\", J. Alloys Compd. 465 (2008)\n"
       " 92-106.\n"
       "   91DIN  Dinsdale, A. T., SGTE data for pure elements,\n"
       "   CALPHAD 15 (1991) 317-425.\n",
       {{"10WIT", "Witusiewicz, V. T., et al. \"Experimental study and thermodynamic re-assessment of the binary "
                  "Al-Ni system\", J. Alloys Compd. 465 (2008) 92-106."},
        {"91DIN", "Dinsdale, A. T., SGTE data for pure elements, CALPHAD 15 (1991) 317-425."}},
       {}},
      // Deeper lines continue, even where they begin with a key; a page
      // range, a year in brackets or an abbreviation begins no entry.
      {{"A1"},
       "\nA00201-0    unary   A.T. Dinsdale,\n            SGTE Data, A1 pp 317-425,\n317-425, 1991.\n"
       "(1991) Calphad\nJ. Phase Equilib.\nB2 Lukas, H. L.\n",
       {{"A00201-0", "unary A.T. Dinsdale, SGTE Data, A1 pp 317-425, 317-425, 1991. (1991) Calphad J. Phase Equilib."},
        {"B2", "Lukas, H. L."}},
       {}},
      // A cited key alone on its line is an entry without a text; a word
      // that is not cited and has no text after it continues the entry.
      {{"REF283", "REF281"},
       "\n NUMBER  SOURCE\n   REF283\n   REF281\n   REF276\n   REF3 Kumar, Calphad 12\n   REF6 Lee\n"
       " NUMBER  SOURCE\n",
       {{"REF283", ""}, {"REF281", "REF276"}, {"REF3", "Kumar, Calphad 12"}, {"REF6", "Lee"}},
       {"3: reference REF283 has no text"}},
      // Numbers begin entries only in a list whose keys are numbers.
      {{},
       "\n 1 SGTE data\n 2 A. T. Dinsdale, Calphad\n 15 (1991) 317-425.\n",
       {{"1", "SGTE data"}, {"2", "A. T. Dinsdale, Calphad"}, {"15", "(1991) 317-425."}},
       {}},
      {{},
       "\n R1 A. T. Dinsdale, Calphad\n 15 (1991) 317-425.\n R2 Kaufman, Calphad 2\n 1978 117-146.\n",
       {{"R1", "A. T. Dinsdale, Calphad 15 (1991) 317-425."}, {"R2", "Kaufman, Calphad 2 1978 117-146."}},
       {}},
      // MatCalc's keys, which look like no others.
      {{},
       "\nA00140-78   Co-Mo   Davydov,\n            J. Phase Equilib. 20\nA00141-79(=A00101-20) Co-Fe-Ni-W-C "
       "Guillermet\n"
       "000000-151  Hm vacancy Glicksman\n",
       {{"A00140-78", "Co-Mo Davydov, J. Phase Equilib. 20"},
        {"A00141-79(=A00101-20)", "Co-Fe-Ni-W-C Guillermet"},
        {"000000-151", "Hm vacancy Glicksman"}},
       {}},
      // Quotes inside words quote nothing.
      {{},
       "\n R1 M. O'Neill, the phases' data\n R2 Kaufman's data\n",
       {{"R1", "M. O'Neill, the phases' data"}, {"R2", "Kaufman's data"}},
       {}},
      // A key cited in another form begins an entry too.
      {{"6"},
       "\n REF5 Kumar\n REF6\n",
       {{"REF5", "Kumar"}, {"REF6", ""}, {"6", ""}},
       {"3: reference REF6 has no text", "3: reference cited as 6, listed as REF6"}},
  };
  for (const Case& c : cases)
    expect(c);
}

// A quote that ends a text early, and one that stands alone, are named by
// their line and column; a quote inside a word is part of it.
TEST(References, StrayQuotesAreNamedWhereTheyStand) {
  const Case cases[] = {
      {{},
       "\n R7 'the phases' data, Calphad 12'\n R8 'Lee'\n",
       {{"R7", "the phases' data, Calphad 12"}, {"R8", "Lee"}},
       {"2: reference R7: the quote at line 2, column 16 does not end its text, which is taken to the quote at line "
        "2, column 34"}},
      {{},
       "\n R7 'on the elements'\n   data, Calphad 12'\n R8 'Lee'\n",
       {{"R7", "on the elements' data, Calphad 12"}, {"R8", "Lee"}},
       {"2: reference R7: the quote at line 2, column 21 does not end its text, which is taken to the quote at line "
        "3, column 20"}},
      {{}, "\n R7 'O'Neill and Kaufman's data'\n", {{"R7", "O'Neill and Kaufman's data"}}, {}},
      // Without a later quote, the text outside quotes is kept with it.
      {{},
       "\n R7 'the phases' data, Calphad 12\n R8 'Lee'\n",
       {{"R7", "the phases' data, Calphad 12"}, {"R8", "Lee"}},
       {"2: reference R7: text outside quotes after the quote at line 2, column 16, kept with its text: data, Calphad "
        "12"}},
      {{},
       "\n R7 'Text.' '\n R8 'x'\n",
       {{"R7", "Text."}, {"R8", "x"}},
       {"2: reference list: a stray quote at line 2, column 13, ignored"}},
      {{},
       "\n R7 'Text.' '  '\n",
       {{"R7", "Text."}},
       {"2: reference list: quotes around no text at line 2, column 13, ignored"}},
      {{},
       "\n R7 '\n R8 'x'\n",
       {{"R7", ""}, {"R8", "x"}},
       {"2: reference R7 has no text: its quote at line 2, column 5 opens none"}},
      // Empty quotes then text: the entry has that text.
      {{},
       "\n pov14 ''Pov text'\n",
       {{"pov14", "'Pov text"}},
       {"2: reference pov14: the quote at line 2, column 9 does not end its text, which is taken to the quote at "
        "line 2, column 18"}},
      // A quote on the command's own line is counted from its column.
      {{}, " R7 'x' 'y'\n", {{"R7", "x y"}}, {"1: reference list: a text without a key, kept with that of R7: y"}},
  };
  for (const Case& c : cases)
    expect(c);
  const Database db = withlist({}, " R7 'x' ' \n");
  EXPECT_NE(said(db.refnotes).find("1: reference list: a stray quote at line 1, column 28, ignored"), std::string::npos)
      << said(db.refnotes);
}

// A key cited in another form than its list writes it is that entry, with
// one note for all such keys; keys match whatever their capitals.
TEST(References, KeysCitedInAnotherFormAreTheirEntries) {
  const Case cases[] = {
      {{"REF:6"},
       "\n REF6 'Kumar'\n",
       {{"REF6", "Kumar"}, {"6", "Kumar"}},
       {"2: reference cited as 6, listed as REF6"}},
      {{"REF6"}, "\n 6 'Kumar'\n", {{"6", "Kumar"}, {"REF6", "Kumar"}}, {"2: reference cited as REF6, listed as 6"}},
      {{"0", "21", "31"},
       "\nA00201-0    unary   A.T. Dinsdale,\n            SGTE Data\nA00126-21   Cr-N   K. Frisk\n",
       {{"A00201-0", "unary A.T. Dinsdale, SGTE Data"},
        {"A00126-21", "Cr-N K. Frisk"},
        {"0", "unary A.T. Dinsdale, SGTE Data"},
        {"21", "Cr-N K. Frisk"}},
       {"2: reference cited as 0, listed as A00201-0; and 1 more key cited in another form than listed"}},
      {{"ref6", "REF:pov14"},
       "\n REF6 'Kumar'\n REF:POV14 'Povoden'\n",
       {{"REF6", "Kumar"}, {"REF:POV14", "Povoden"}},
       {}},
      // Two entries that write it: neither.
      {{"6"}, "\n REF6 'Kumar'\n A00001-6 'Lee'\n", {{"REF6", "Kumar"}, {"A00001-6", "Lee"}}, {}},
      {{"6"}, "\n 6 'Lee'\n REF6 'Kumar'\n", {{"6", "Lee"}, {"REF6", "Kumar"}}, {}},
  };
  for (const Case& c : cases)
    expect(c);
}

// A database that cites keys and lists none says so once, in the notes
// that both styles give; one that stops on a syntax error is not known
// whole, and says nothing of it.
TEST(References, CitedKeysWithoutAListAreNotedOnce) {
  const struct {
    std::vector<std::string> cited;
    const char* list;
    const char* note; // "" for none
  } cases[] = {
      {{"91DIN", "91Din", "REF2"}, "", "2 keys cited; the database has no reference list"},
      {{"91DIN"}, "\n NUMBER SOURCE\n", "1 key cited; the database has no reference list"},
      {{}, "", ""},
      {{"91DIN"}, "\n 91DIN 'Dinsdale'\n", ""},
  };
  std::optional<Report> error;
  const Database stopped = readdatabase(" FUNCTION F 298.15 +1; 6000 N 91DIN !\n PHASE !\n", error);
  ASSERT_TRUE(error);
  EXPECT_EQ(said(stopped.notes), "");
  for (const auto& c : cases) {
    const Database db = withlist(c.cited, c.list);
    const std::string notes = said(db.notes);
    if (*c.note) {
      EXPECT_EQ(notes, std::string("0: ") + c.note + "\n") << c.list;
    } else {
      EXPECT_EQ(notes, "") << c.list;
    }
  }
}

} // namespace
} // namespace vellum::tdb
