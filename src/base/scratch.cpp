/*
 * Makes a uniquely named file with mkstemp, closes that descriptor, reopens the path as a stream
 * and then unlinks it.
 */
#include "base/scratch.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace vellum {

std::fstream scratchfile(std::string_view what, std::string& why) {
  why.clear();
  std::error_code ec;
  std::string path = (std::filesystem::temp_directory_path(ec) / ("vellum-" + std::string(what) + "-XXXXXX")).string();
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    why = "cannot make a scratch file for the " + std::string(what) + ": " + std::strerror(errno);
    return {};
  }
  ::close(fd);
  std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  // Kept before std::remove, which may set errno itself and so spoil the reason given in `why`.
  const int err = errno;
  std::remove(path.c_str());
  if (!io)
    why = "cannot open a scratch file for the " + std::string(what) + ": " + std::strerror(err);
  return io;
}

} // namespace vellum
