// What both fuzz targets share: a sink that swallows the document and the
// terminal, and a private working directory with a small fixed phnames.lis.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <streambuf>
#include <string>
#include <system_error>

namespace fuzz {

// Swallows everything; the document's size does not grow memory.
class Discard : public std::streambuf {
protected:
  int overflow(int ch) override { return ch == traits_type::eof() ? 0 : ch; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The directory, made on first use and removed when the process ends.
class WorkDir {
public:
  WorkDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vellum-fuzz-XXXXXX").string();
    const char* made = ::mkdtemp(tmpl.data());
    if (!made)
      std::abort(); // nowhere to run: not a finding of the target's
    path_ = made;
    std::ofstream(path_ / "phnames.lis") << "LIQUID                  Liquid\n"
                                            "FCC_A1                  fcc\n"
                                            "BCC_A2                  bcc\n"
                                            "HCP_A3                  hcp\n"
                                            "SIGMA                   \\sigma\n";
  }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

inline const std::filesystem::path& workdir() {
  static const WorkDir dir;
  return dir.path();
}

} // namespace fuzz
