// What both fuzz targets share: a sink that swallows the document and the
// terminal, and a private working directory with a small fixed phnames.lis.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <streambuf>
#include <string>

namespace fuzz {

// Swallows everything; the document's size does not grow memory.
class Discard : public std::streambuf {
protected:
  int overflow(int ch) override { return ch == traits_type::eof() ? 0 : ch; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

inline const std::filesystem::path& workdir() {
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

} // namespace fuzz
