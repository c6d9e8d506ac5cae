#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/scratch.hpp"
#include "harness.hpp"

namespace vellum {
namespace {

// Sets TMPDIR for the test's scope.
class TmpDir {
public:
  explicit TmpDir(const std::string& dir) {
    if (const char* old = std::getenv("TMPDIR"))
      old_ = old;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpDir() {
    if (old_.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", old_.c_str(), 1);
  }

private:
  std::string old_;
};

TEST(Scratch, AFileOfItsOwnWithoutAName) {
  test::TempDir dir;
  const TmpDir tmp(dir.path().string());
  std::string why = "not yet";
  std::fstream io = scratchfile("tables", why);
  EXPECT_EQ(why, "");
  ASSERT_TRUE(io.is_open());
  io << "a row\n";
  io.flush();
  io.seekg(0);
  std::string back;
  std::getline(io, back);
  EXPECT_EQ(back, "a row");
  // Nameless from the start: nothing of it stands in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A TMPDIR that is no folder leaves the working directory, where the file
// is nameless all the same.
TEST(Scratch, WithoutAFolderForTemporaryFilesTheWorkingOne) {
  test::TempDir dir;
  const TmpDir tmp((dir.path() / "missing").string());
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::string why = "not yet";
  const std::fstream io = scratchfile("listing", why);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(why, "");
  EXPECT_TRUE(io.is_open());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
} // namespace vellum
