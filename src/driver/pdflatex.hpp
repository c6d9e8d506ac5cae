// The pdflatex child of `vellum --pdf`: typesets a completed document in its
// own folder.
#pragma once

#include <filesystem>
#include <ostream>

namespace vellum {

// Runs pdflatex (or the program named by VELLUM_PDFLATEX) on `doc` in its
// folder, never through a shell and never with shell escapes: the document
// carries text from the listing. False, with one "vellum: " line on `err`,
// when the program is missing or fails.
bool pdflatex(const std::filesystem::path& doc, std::ostream& err);

} // namespace vellum
