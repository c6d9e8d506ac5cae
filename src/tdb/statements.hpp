// The statements of a TDB database: commands that end at "!", "$" comments
// to the line end, line breaks and tabs as blanks, a carriage return before
// a line end part of the line end. "'" quotes nothing: "!" ends every
// command, database information included. A UTF-8 byte-order mark before
// the first command is no part of it. Each statement keeps the line where
// it starts, and the lines of its pieces, for reports.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace vellum::tdb {

enum class Keyword {
  Element,
  Species,
  Function,
  Phase,
  Constituent,
  Parameter,
  TypeDefinition,
  TemperatureLimits,
  DatabaseInfo,
  DefineSystemDefault,
  DefaultCommand,
  ListOfReferences,
  AddReferences,
  AssessedSystems,
  VersionDate,
  ReferenceFile,
  Unknown,
};

// The keyword a command word stands for: "-" counts as "_", each "_"-piece
// of the word is a prefix of the keyword's piece, at least three characters
// in all (PAR, TYPE-DEF, TEMP-LIM ...). `ambiguous` is set when the word
// fits more than one keyword.
Keyword keyword(std::string_view word, bool& ambiguous);

// `word` is `key` or an abbreviation of it by the same rule ("-" as "_",
// each "_"-piece a prefix of the key's piece): A_P_D of
// AMEND_PHASE_DESCRIPTION.
bool abbreviates(std::string_view word, std::string_view key);

struct Statement {
  Keyword keyword = Keyword::Unknown;
  std::string word; // the command word as written, upper case
  std::string body; // the rest up to "!", upper case, blanks for line breaks
  // A reference list's body as written (its texts keep their case), its
  // line ends kept; of a PARAMETER or FUNCTION, the text after its last
  // "N" as written, where its reference key stands, when it holds a small
  // letter (empty otherwise).
  std::string owncase;
  int owncolumn = 1; // where a reference list's body begins on its line
  int line = 0;      // where the command starts
  // Where in `body` each further line of the command begins, for reports
  // on a piece of it.
  std::vector<std::size_t> breaks;
  int lineat(std::size_t offset) const {
    int l = line;
    for (std::size_t b : breaks)
      l += b <= offset;
    return l;
  }
  bool ambiguous = false;
  // A data command (ELEMENT, SPECIES, FUNCTION, PHASE, CONSTITUENT,
  // PARAMETER, TYPE_DEFINITION, TEMPERATURE_LIMITS) whose body holds a line
  // that begins with one of these keywords written in full has lost the
  // "!" before that line: its line and keyword, 0 when there is none.
  int runon = 0;
  std::string runonword;
  // The file ended inside this command, which is read as if a "!" ended it.
  bool unended = false;
};

struct Scan {
  std::vector<Statement> statements;
  // The line of the last command when the file ends inside it (no "!").
  int unterminated = 0;
};

// Splits a whole database text into its statements, handing each to `each`
// as it is read; returns the line of a command the text ends inside of
// (handed on all the same, marked `unended`), 0 when there is none. Text after a "!" on the same line that does not
// begin a command is reference text and ignored.
int statements(std::string_view text, const std::function<void(Statement&)>& each);
// The same over a stream, read in blocks that grow to `block` bytes (or to
// a command's size, when one is longer): the text is never held whole.
// `unreadable` is set when the stream fails.
int statements(std::istream& in, const std::function<void(Statement&)>& each, bool& unreadable,
               std::size_t block = std::size_t{1} << 20);
// All statements at once.
Scan statements(std::string_view text);

} // namespace vellum::tdb
