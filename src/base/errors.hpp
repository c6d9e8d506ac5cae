// How a run ends early. Both travel up to the entry of the conversion core,
// which turns them into an outcome; only the program's entry prints and exits.
#pragma once

#include <string>
#include <utility>

namespace vellum {

// The program's exit status: a completed run, a stop on the listing's
// content, a file, stream or usage failure.
enum Status : int { kCompleted = 0, kStopped = 1, kFailed = 2 };

// A condition the converter tests for: the run stops at once; the message
// ("unkown element", "error in G parameter" ...) goes to the error stream
// with the listing's name and line, exit status 1.
struct Stop {
  std::string message;
  // About the whole input, at no line of it (a database given where a
  // listing is read).
  bool whole = false;
  // A stop of the journal's own reading of a listing, where the classic
  // routines go on (an element row without its reference phase): said as
  // it stands, whatever else the listing holds.
  bool journals = false;
};

// A file or stream failed: the listing cannot be opened or ends where a line
// is needed, phnames.lis cannot be opened, the document cannot be written.
// Reported as one "vellum: " line, exit status 2.
struct IoFailure {
  std::string what;
};

} // namespace vellum
