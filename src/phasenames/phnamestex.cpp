#include "phasenames/phnamestex.hpp"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/errors.hpp"
#include "base/listing.hpp"
#include "base/text.hpp"

namespace vellum {

PhaseNames::PhaseNames(std::filesystem::path file, bool create, std::ostream& term, std::string label,
                       const std::atomic<unsigned>* changes)
    : file_(std::move(file)), changes_(changes), create_(create), term_(term), label_(std::move(label)) {
  const std::filesystem::path dir = file_.parent_path();
  dirfd_ = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  leaf_ = file_.filename().string();
  // The watch raises SIGIO at each event on it, which the caller counts.
  if (changes_) {
    notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int flags = notify_ >= 0 ? ::fcntl(notify_, F_GETFL) : -1;
    if (flags < 0 || ::fcntl(notify_, F_SETOWN, ::getpid()) != 0 || ::fcntl(notify_, F_SETFL, flags | O_ASYNC) != 0) {
      if (notify_ >= 0)
        ::close(notify_);
      notify_ = -1;
    }
  }
}

PhaseNames::~PhaseNames() {
  if (dirfd_ >= 0)
    ::close(dirfd_);
  if (notify_ >= 0)
    ::close(notify_);
}

// Whether anything happened to the watched file since the last look: only
// when the count of signals moved are the watch's events read (and
// dropped). Without a watch, as if it had changed.
bool PhaseNames::touched() {
  if (notify_ < 0 || watch_ < 0)
    return true;
  // Taken before the watch is read: an event queued after this look counts
  // again, and the next lookup reads the watch.
  const unsigned now = changes_->load(std::memory_order_acquire);
  if (now == seen_)
    return false;
  seen_ = now;
  bool any = false;
  alignas(struct inotify_event) char events[4096];
  for (;;) {
    const ssize_t n = ::read(notify_, events, sizeof events);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    return any || (n < 0 && errno != EAGAIN);
  }
}

// Each lookup sees the file as it is: with a watch, a lookup after which
// nothing happened to the file reads nothing; otherwise it looks at the
// file (one name in its folder, which is held open) and reads it again only
// when its identity, size or modification time changed.
void PhaseNames::refresh() {
  if (loaded_ && !touched())
    return;
  watch_ = -1;
  struct stat st {};
  auto look = [&] { return dirfd_ >= 0 ? ::fstatat(dirfd_, leaf_.c_str(), &st, 0) : ::stat(file_.c_str(), &st); };
  if (look() != 0) {
    if (errno != ENOENT || !create_)
      throw IoFailure{label_ + ": " + std::strerror(errno)};
    std::ofstream made(file_, std::ios::app);
    if (!made)
      throw IoFailure{label_ + ": cannot be created"};
    made.close();
    if (look() != 0)
      throw IoFailure{label_ + ": " + std::strerror(errno)};
  }
  if (S_ISDIR(st.st_mode))
    throw IoFailure{label_ + ": is a directory"};
  // The watch is set before the file is looked at again, so that a change
  // made while it is read is seen at the next lookup.
  if (notify_ >= 0) {
    watch_ = ::inotify_add_watch(notify_, file_.c_str(),
                                 IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF);
    if (watch_ >= 0 && look() != 0)
      throw IoFailure{label_ + ": " + std::strerror(errno)};
  }
  const std::int64_t mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  if (loaded_ && dev_ == st.st_dev && ino_ == st.st_ino && size_ == static_cast<std::uint64_t>(st.st_size) &&
      mtime_ == mtime)
    return;
  std::ifstream in(file_, std::ios::binary);
  if (!in)
    throw IoFailure{label_ + ": cannot be opened"};
  entries_.clear();
  LineReader reader(in);
  std::string text;
  while (reader.readtext(text, std::string::npos)) {
    // The name column without its trailing blanks: comparing these is
    // comparing the blank-filled columns. The form runs from column 25 to
    // its first blank, whatever its length.
    std::string name(trimmed(fit(text, kNameWidth)));
    const std::string_view rest = std::string_view(text).substr(std::min<std::size_t>(text.size(), kNameWidth));
    entries_.emplace_back(std::move(name), std::string(sig(rest)));
  }
  loaded_ = true;
  ++readings_;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  size_ = static_cast<std::uint64_t>(st.st_size);
  mtime_ = mtime;
}

const std::string* PhaseNames::find(std::string_view name) {
  refresh();
  name = name.substr(0, std::min<std::size_t>(name.size(), kNameWidth));
  name = trimmed(name);
  auto hit = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == name; });
  return hit == entries_.end() ? nullptr : &hit->second;
}

namespace {

// The fallback form of a name missing from the table: the name with every
// "_" turned into "-", and the characters that LaTeX would take for commands
// escaped, so that it typesets as it reads in math mode.
std::string fallback(std::string_view name) {
  std::string form;
  for (const char ch : sig(name)) {
    switch (ch) {
    case '_':
      form += '-';
      break;
    case '#':
    case '%':
    case '&':
    case '$':
    case '{':
    case '}':
      form += '\\';
      form += ch;
      break;
    case '^':
      form += "\\mbox{\\textasciicircum}";
      break;
    case '~':
      form += "\\mbox{\\textasciitilde}";
      break;
    case '\\':
      form += "{\\backslash}";
      break;
    default:
      form += ch;
    }
  }
  return form;
}

} // namespace

void phnamestex(PhaseNames& table, std::string_view name, std::string& form, std::int32_t& length, Unset* unset) {
  if (const std::string* hit = table.find(name)) {
    form = *hit;
  } else {
    const std::string key = fit(name, kNameWidth);
    table.term() << " Phase " << key << " unknown\n"
                 << " Please add in file \"" << table.label() << "\"\n";
    form = fallback(key);
    if (!printableascii(form))
      form = latexforeign(form, TeXMode::Any, unset);
  }
  length = static_cast<std::int32_t>(form.size());
}

} // namespace vellum
