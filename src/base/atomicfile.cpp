#include "base/atomicfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "base/errors.hpp"

namespace vellum {

namespace {

std::atomic<unsigned> serial{0};

} // namespace

AtomicFile::AtomicFile(std::filesystem::path target, std::string label)
    : target_(std::move(target)), label_(std::move(label)) {
  std::error_code ec;
  // A document that is a symbolic link is written through it: its target
  // is replaced, and the link stays.
  for (int hops = 0; std::filesystem::is_symlink(target_, ec); ++hops) {
    const std::filesystem::path to = std::filesystem::read_symlink(target_, ec);
    if (ec || hops == 40)
      throw IoFailure{label_ + ": cannot create the document: " + std::strerror(ELOOP)};
    target_ = to.is_absolute() ? to : target_.parent_path() / to;
  }
  if (std::filesystem::is_directory(target_, ec))
    throw IoFailure{label_ + ": cannot create the document: " + std::strerror(EISDIR)};
  // A document made read-only is kept from being replaced (rename would
  // replace it all the same).
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && (st.st_mode & 0222) == 0)
    throw IoFailure{label_ + ": the document is read-only"};
  const std::filesystem::path dir = target_.parent_path();
  // A hidden name of its own in the target's folder, created exclusively
  // with the usual permissions (0666 less the umask).
  for (int attempt = 0;; ++attempt) {
    temp_ = dir / ("." + target_.filename().string() + ".vellum-" + std::to_string(::getpid()) + "-" +
                   std::to_string(serial.fetch_add(1)));
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    if (errno != EEXIST || attempt > 100)
      throw IoFailure{label_ + ": cannot create the document: " + std::strerror(errno)};
  }
  // The document writer buffers by itself: the file stream need not.
  out_.rdbuf()->pubsetbuf(nullptr, 0);
  out_.open(temp_, std::ios::binary | std::ios::trunc);
  if (!out_) {
    const int err = errno;
    std::remove(temp_.c_str());
    throw IoFailure{label_ + ": cannot create the document: " + std::strerror(err)};
  }
}

AtomicFile::~AtomicFile() {
  if (!done_) {
    out_.close();
    std::remove(temp_.c_str());
  }
}

void AtomicFile::commit() {
  out_.close();
  if (!out_)
    throw IoFailure{label_ + ": cannot write the document"};
  if (std::rename(temp_.c_str(), target_.c_str()) != 0)
    throw IoFailure{label_ + ": cannot replace the document: " + std::strerror(errno)};
  done_ = true;
}

} // namespace vellum
