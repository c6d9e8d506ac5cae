// The conversion core: the dialogue, the file names, and one run over a
// listing or a database by its route (a database through its source: the
// listing made from it, or for the journal and the check its assessment).
// It takes its streams and working directory from its caller and reports
// how the run ended instead of exiting.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "base/errors.hpp"
#include "tdb/frontend.hpp"

namespace vellum {

// What a run makes of its input: the classic document; the journal style's
// document (the assessment as a paper's tables) or its fragment (the tables
// alone, for \input into a manuscript); the check's findings (--check) on
// the terminal output, no document; or a database's listing there
// (--listing).
enum class Route { Classic, Journal, Fragment, Check, Listing };

struct Environment {
  std::istream& in;  // terminal input: the typed answer
  std::ostream& out; // terminal output
  std::filesystem::path workdir;
  // A phase-name table other than the phnames.lis beside the listing; it
  // must exist.
  std::optional<std::filesystem::path> phnames;
  // How the listing is opened and the document created; the defaults use
  // files, tests and the fuzz target put streams in their place.
  std::function<std::unique_ptr<std::istream>(const std::filesystem::path&)> openlisting;
  std::function<std::unique_ptr<std::ostream>(const std::filesystem::path&)> createdoc;
  // Reports on a database (notes, what cannot be written), one line each;
  // none when null.
  std::ostream* err = nullptr;
  // What a run asks of a database: its system and whether to leave out
  // what cannot be written (its use is the route's, below).
  tdb::Request request = {};
  // What the chosen system adds to a database's document name: its symbols
  // in lower case ("-al-zn"); empty for every element.
  std::string documenttag = {};
  // The document's name in place of the one made of the listing's (-o,
  // --output), for a run of one listing or database.
  std::optional<std::string> output = {};
  Route route = Route::Classic;
  // The count of SIGIO signals, when the caller takes that signal: the
  // phase-name table then watches its file instead of looking at it at
  // every lookup.
  const std::atomic<unsigned>* tablechanges = nullptr;
};

// How a run ended: completed (a database's run that left items out counts
// as stopped), stopped on the input's content, or a file, stream or usage
// failure. `message` is the one "vellum: " line for the error stream, empty
// for a completed run.
struct Outcome {
  Status status = kCompleted;
  std::string message;
  std::filesystem::path document; // the document's path, once written (by a run that completed, or
                                  // one that left items out)
};

struct FileNames {
  std::string listing;   // the listing's path, ".dat" added to a file name without "."
  std::string document;  // in the listing's folder: its file name up to the first "." (a
                         // database's: without ".tdb") and "tex"
  std::string phnames;   // the phase-name table beside the listing
  bool database = false; // the listing's name ends in ".tdb", any case: it names a database
};

// The names of a run for a listing's name as given (a path of any length,
// blanks included); a database's document has `tag` before its "tex"
// (Environment::documenttag).
FileNames filenames(std::string_view name, std::string_view tag = {});

// The banner, the prompt, the answer and the run.
Outcome dialogue(Environment& env);
// The run for a listing's name, as given on the command line or typed at the
// prompt (without the blanks around it).
Outcome convert(Environment& env, std::string_view name);

// The hook called once after the preamble.
void debugs();

} // namespace vellum
