#include "phasenames/phnamestex.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "driver/base/errors.hpp"
#include "driver/base/listing.hpp"
#include "driver/base/text.hpp"

namespace vellum {

PhaseNames::PhaseNames(std::filesystem::path file, bool create, std::ostream& term, std::string label)
    : file_(std::move(file)), create_(create), term_(term), label_(std::move(label)) {
  const std::filesystem::path dir = file_.parent_path();
  dirfd_ = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  leaf_ = file_.filename().string();
}

PhaseNames::~PhaseNames() {
  if (dirfd_ >= 0)
    ::close(dirfd_);
}

// Each lookup looks at the file (one name in its folder, which is held
// open): it is read again only when its identity, size or modification
// time changed since it was read.
void PhaseNames::refresh() {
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

void phnamestex(PhaseNames& table, std::string_view name, std::string& form, std::int32_t& length) {
  if (const std::string* hit = table.find(name)) {
    form = *hit;
  } else {
    const std::string key = fit(name, kNameWidth);
    table.term() << " Phase " << key << " unknown\n"
                 << " Please add in file \"" << table.label() << "\"\n";
    form = fallback(key);
  }
  length = static_cast<std::int32_t>(form.size());
}

} // namespace vellum
