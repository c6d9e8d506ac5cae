// libFuzzer target: the database front end on the fuzz input as a TDB file,
// for the default system and for a two-element one, and the conversion core
// on every listing it gives. Runs in a private temporary working directory
// that holds a small fixed phnames.lis; document and terminal are discarded.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "driver/run.hpp"
#include "harness.hpp"
#include "tdb/frontend.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Discard sink;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int pass = 0; pass < 2; ++pass) {
    std::ostream term(&sink);
    std::istringstream in;
    vellum::Environment env{in, term, fuzz::workdir(), {}, {}, {}};
    env.err = &term;
    env.tdb.keepgoing = true;
    if (pass == 1)
      env.tdb.elements = {"AL", "ZN"};
    env.openlisting = [&](const std::filesystem::path&) { return std::make_unique<std::istringstream>(text); };
    env.createdoc = [](const std::filesystem::path&) { return std::make_unique<std::ostream>(&sink); };
    (void)vellum::convert(env, "fuzz.tdb");
  }
  return 0;
}
