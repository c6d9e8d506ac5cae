// libFuzzer target: the whole conversion, in process, with the fuzz input as
// the listing, in the classic style and in the journal style, which must
// complete or stop alike, and in the classic style with two phases chosen,
// which must end as the whole run does. Runs in a private temporary working directory that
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
  env.route = vellum::Route::Journal;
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
  // Two phases chosen: the others are still read, so the run ends as the
  // whole one does, unless the whole one completed and a phase named is
  // not in the listing.
  env.route = vellum::Route::Classic;
  env.request.phases = {"LIQUID", "FCC_A1"};
  const vellum::Outcome chosen = vellum::convert(env, "fuzz.dat");
  const bool missing = classic.status == vellum::kCompleted && chosen.status == vellum::kFailed &&
                       chosen.message.find(": no phase ") != std::string::npos;
  if (!missing && (chosen.status != classic.status || chosen.message != classic.message)) {
    std::fprintf(stderr, "the chosen phases end otherwise:\n whole %d %s\n chosen %d %s\n", classic.status,
                 classic.message.c_str(), chosen.status, chosen.message.c_str());
    std::abort();
  }
  return 0;
}
