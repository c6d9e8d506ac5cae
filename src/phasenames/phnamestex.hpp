// Phase-name translation: the LaTeX form of a phase name, looked up in the
// user's two-column table phnames.lis.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/latextext.hpp"

namespace vellum {

// The table file. Every lookup sees the file as it is at that moment; its
// entries are kept in memory while its identity, size and modification time
// stay the same. A caller that takes SIGIO and counts it in `changes` lets
// the table watch the file: a lookup then looks at the file only after an
// event on it (the library sets no signal handler of its own).
class PhaseNames {
public:
  // `create` makes a missing file as an empty one (the default table in the
  // working directory); otherwise a missing file is an IoFailure.
  PhaseNames(std::filesystem::path file, bool create, std::ostream& term, std::string label = "phnames.lis",
             const std::atomic<unsigned>* changes = nullptr);
  ~PhaseNames();
  PhaseNames(const PhaseNames&) = delete;
  PhaseNames& operator=(const PhaseNames&) = delete;

  // The form of `name` (from column 25 to its first blank), or nullptr when
  // the table lacks it.
  const std::string* find(std::string_view name);
  std::ostream& term() { return term_; }
  // The file's name as the not-found report gives it.
  const std::string& label() const { return label_; }
  // How often the file was read.
  std::size_t readings() const { return readings_; }

private:
  void refresh();
  bool touched();
  std::filesystem::path file_;
  // The file's folder, held open so that each lookup's look at the file
  // walks one name, not the whole path.
  int dirfd_ = -1;
  // The watch on the file, and the count of the signals its events raise
  // as last seen.
  const std::atomic<unsigned>* changes_ = nullptr;
  int notify_ = -1;
  int watch_ = -1;
  unsigned seen_ = 0;
  std::string leaf_;
  bool create_;
  std::ostream& term_;
  std::string label_;
  std::vector<std::pair<std::string, std::string>> entries_; // name without trailing blanks, form
  bool loaded_ = false;
  std::size_t readings_ = 0;
  std::uint64_t dev_ = 0, ino_ = 0, size_ = 0;
  std::int64_t mtime_ = 0;
};

// Fills `form` and its `length` for `name`. A name missing from the table is
// reported on the terminal and typeset as itself with every "_" turned into
// "-" and the characters special to LaTeX escaped, any other character as
// the source-text escaper sets it in math; those without a LaTeX form go to
// `unset` when given.
void phnamestex(PhaseNames& table, std::string_view name, std::string& form, std::int32_t& length,
                Unset* unset = nullptr);

} // namespace vellum
