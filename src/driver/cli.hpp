// The command line around the conversion: with no arguments the dialogue,
// otherwise each listing named is converted as if it had been typed at the
// prompt, optionally followed by a pdflatex run.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "driver/run.hpp"

namespace vellum {

// Runs the program for `args` (without the program's name) and returns its
// exit status: the highest status of the runs, 0 for --help and --version,
// 2 for a usage error. `err` receives every report.
int cli(const std::vector<std::string>& args, Environment& env, std::ostream& err);

} // namespace vellum
