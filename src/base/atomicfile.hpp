// A file that takes its name only when it is complete: it is written under
// a temporary name in its own folder and renamed over its target by commit().
// Until then an earlier file of that name stays exactly as it was, and a
// file that is never committed leaves nothing behind.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace vellum {

class AtomicFile {
public:
  // Creates the temporary file beside `target`; `label` names the target in
  // reports. Throws IoFailure when the folder takes no file or the target is
  // a directory.
  AtomicFile(std::filesystem::path target, std::string label);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  std::ostream& stream() { return out_; }
  // Closes the file and gives it the target's name. Throws IoFailure.
  void commit();

private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::string label_;
  std::ofstream out_;
  bool done_ = false;
};

} // namespace vellum
