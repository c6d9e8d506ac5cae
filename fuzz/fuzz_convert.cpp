// libFuzzer target: the whole conversion, in process, with the fuzz input as
// the listing, in the classic style and in the journal style, which must
// complete or stop alike. Runs in a private temporary working directory that
// holds a small fixed phnames.lis; the document and the terminal are
// discarded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "driver/run.hpp"
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Discard sink;
  std::ostream term(&sink);
  std::istringstream in;
  const std::string listing(reinterpret_cast<const char*>(data), size);
  vellum::Environment env{in, term, fuzz::workdir(), {}, {}, {}};
  env.openlisting = [&](const std::filesystem::path&) { return std::make_unique<std::istringstream>(listing); };
  env.createdoc = [](const std::filesystem::path&) { return std::make_unique<std::ostream>(&sink); };
  const vellum::Outcome classic = vellum::convert(env, "fuzz.dat");
  env.journal = true;
  const vellum::Outcome journal = vellum::convert(env, "fuzz.dat");
  // Both styles read a listing alike: the same completion, the same stop.
  // The journal alone stops on an element row without its symbol or its
  // reference phase.
  const bool norefphase =
      journal.status == vellum::kStopped &&
      (journal.message.find(": an element without its reference phase: ") != std::string::npos ||
       journal.message.find(": an element row without its symbol in columns 5-6: ") != std::string::npos);
  if (!norefphase && (classic.status != journal.status || classic.message != journal.message)) {
    std::fprintf(stderr, "the styles differ:\n classic %d %s\n journal %d %s\n", classic.status,
                 classic.message.c_str(), journal.status, journal.message.c_str());
    std::abort();
  }
  return 0;
}
