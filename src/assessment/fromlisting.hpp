// The assessment of a listing as LIST-DATA prints it: the element table,
// the species, each phase's header and parameters, the function list.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "assessment/assessment.hpp"

namespace vellum::assessment {

// Why a listing cannot be read, at its line.
struct ListingError {
  int line = 0;
  std::string text;
};

// Reads the listing `in` into `out` (as a listing's lines: 80 columns, a
// carriage return before a line end part of it). `lines` counts the lines
// read.
std::optional<ListingError> readlisting(std::istream& in, Assessment& out, int& lines);

} // namespace vellum::assessment
