// libFuzzer target: the whole conversion, in process, with the fuzz input as
// the listing. Runs in a private temporary working directory that holds a
// small fixed phnames.lis; the document and the terminal are discarded.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "driver/run.hpp"

namespace {

// Swallows everything; the document's size does not grow memory.
class Discard : public std::streambuf {
protected:
  int overflow(int ch) override { return ch == traits_type::eof() ? 0 : ch; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

const std::filesystem::path& workdir() {
  static const std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vellum-fuzz-XXXXXX").string();
    std::filesystem::path d = ::mkdtemp(tmpl.data());
    std::ofstream(d / "phnames.lis") << "LIQUID                  Liquid\n"
                                        "FCC_A1                  fcc\n"
                                        "BCC_A2                  bcc\n"
                                        "HCP_A3                  hcp\n"
                                        "SIGMA                   \\sigma\n";
    return d;
  }();
  return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Discard sink;
  std::ostream term(&sink);
  std::istringstream in;
  const std::string listing(reinterpret_cast<const char*>(data), size);
  vellum::Environment env{in, term, workdir(), {}, {}, {}};
  env.openlisting = [&](const std::filesystem::path&) { return std::make_unique<std::istringstream>(listing); };
  env.createdoc = [](const std::filesystem::path&) { return std::make_unique<std::ostream>(&sink); };
  (void)vellum::convert(env, "fuzz.dat");
  return 0;
}
