// Scratch files: a file of the run's own, nameless from the start. It is
// removed from its folder as soon as it is open, so it is gone when it
// closes, whatever ends the run.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace vellum {

// A scratch file for `what` ("listing", "tables"), open for reading and
// writing, in the folder for temporary files (TMPDIR, or the working
// directory when that is no folder). When it cannot be made or opened,
// `why` says so (and the stream is not open); otherwise `why` is empty.
std::fstream scratchfile(std::string_view what, std::string& why);

} // namespace vellum
