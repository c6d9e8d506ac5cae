// The conversion core: the dialogue, the file names, and one run over a
// listing. It takes its streams and working directory from its caller and
// reports how the run ended instead of exiting.
#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "driver/base/errors.hpp"

namespace vellum {

struct Environment {
  std::istream& in;  // terminal input: the typed answer
  std::ostream& out; // terminal output
  std::filesystem::path workdir;
  // A phase-name table other than phnames.lis in the working directory; it
  // must exist.
  std::optional<std::filesystem::path> phnames;
  // How the listing is opened and the document created; the defaults use
  // files, tests and the fuzz target put streams in their place.
  std::function<std::unique_ptr<std::istream>(const std::filesystem::path&)> openlisting;
  std::function<std::unique_ptr<std::ostream>(const std::filesystem::path&)> createdoc;
};

// How a run ended: completed, stopped with `message` (possibly empty), or a
// file or stream failed (`message` begins with "vellum: ").
struct Outcome {
  Status status = kCompleted;
  std::string message;
  std::filesystem::path document; // the document's path, once it was created
};

struct FileNames {
  std::string listing;
  std::string document;
};

// The listing's name from the typed answer (".dat" added to a name without
// "."), and the document's: the answer up to its first "." and "tex".
FileNames filenames(std::string_view answer);

// The banner, the prompt, the answer and the run.
Outcome dialogue(Environment& env);
// The run for an answer as if it had been typed at the prompt.
Outcome convert(Environment& env, std::string_view answer);

// The hook called once after the preamble.
void debugs();

} // namespace vellum
