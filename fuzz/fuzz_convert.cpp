// libFuzzer target: the whole conversion, in process, with the fuzz input as
// the listing, in the classic style and in the journal style. Runs in a private temporary working directory that holds
// a small fixed phnames.lis; the document and the terminal are discarded.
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Discard sink;
  std::ostream term(&sink);
  std::istringstream in;
  const std::string listing(reinterpret_cast<const char*>(data), size);
  vellum::Environment env{in, term, fuzz::workdir(), {}, {}, {}};
  env.openlisting = [&](const std::filesystem::path&) { return std::make_unique<std::istringstream>(listing); };
  env.createdoc = [](const std::filesystem::path&) { return std::make_unique<std::ostream>(&sink); };
  (void)vellum::convert(env, "fuzz.dat");
  env.journal = true;
  (void)vellum::convert(env, "fuzz.dat");
  return 0;
}
