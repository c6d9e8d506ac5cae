#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/errors.hpp"
#include "harness.hpp"
#include "phasenames/phnamestex.hpp"

namespace vellum {
namespace {

using test::Harness;

const std::string kTable = "FCC_A1                  fcc\n"
                           "FCC_A1                  second\n"
                           "HCP_ZN\n"
                           "LIQUID                  Liquid                  ignored after column 48\r\n"
                           "LONG                    \\mathrm{Liquid}_{\\mathrm{phase}} after a blank\n";

TEST(PhaseNames, LookupAndFallback) {
  struct Case {
    std::string name, form;
    int length;
    std::string term;
  };
  const Case cases[] = {
      {"FCC_A1", "fcc", 3, ""},
      {"LIQUID", "Liquid", 6, ""}, // CRLF table
      {"HCP_ZN", "", 0, ""},       // a line with only a name
      {"fcc_a1", "fcc-a1", 6, " Phase fcc_a1                   unknown\n Please add in file \"phnames.lis\"\n"},
      {"BCC_A2", "BCC-A2", 6, " Phase BCC_A2                   unknown\n Please add in file \"phnames.lis\"\n"},
      {"LONG", "\\mathrm{Liquid}_{\\mathrm{phase}}", 32, ""}, // past column 48, to its first blank
      {"FCC_A1#2", "FCC-A1\\#2", 9, " Phase FCC_A1#2                 unknown\n Please add in file \"phnames.lis\"\n"},
      {"A%&$^{}~\\B", "A\\%\\&\\$\\mbox{\\textasciicircum}\\{\\}\\mbox{\\textasciitilde}{\\backslash}B", 69,
       " Phase A%&$^{}~\\B               unknown\n Please add in file \"phnames.lis\"\n"},
  };
  for (const Case& c : cases) {
    Harness h("", kTable);
    std::string form;
    std::int32_t length = -1;
    phnamestex(h.names, fit(c.name, 24), form, length);
    EXPECT_EQ(form, c.form) << c.name;
    EXPECT_EQ(length, c.length) << c.name;
    EXPECT_EQ(h.term.str(), c.term) << c.name;
  }
}

// SIGIO counted, as the program counts it for a watched table.
std::atomic<unsigned> signals{0};
void onsigio(int) {
  signals.fetch_add(1, std::memory_order_relaxed);
}

// Every lookup sees the file as it is, whether the table looks at the file
// each time or watches it (with SIGIO counted by its caller).
TEST(PhaseNames, SeesTheFileAsItIsAtEachLookup) {
  struct sigaction act {};
  act.sa_handler = onsigio;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART;
  ASSERT_EQ(::sigaction(SIGIO, &act, nullptr), 0);
  for (const bool watched : {false, true}) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "phnames.lis";
    std::ofstream(file) << "";
    std::ostringstream term;
    PhaseNames names(file, true, term, "phnames.lis", watched ? &signals : nullptr);
    const auto form = [&] {
      std::string f;
      std::int32_t length = 0;
      phnamestex(names, "SIGMA", f, length);
      return std::string(sig(f));
    };
    EXPECT_EQ(form(), "SIGMA") << watched;
    std::ofstream(file) << "SIGMA                   \\sigma\n";
    EXPECT_EQ(form(), "\\sigma") << watched;
    // Replaced by another file, as editors save; then removed and made anew.
    std::ofstream(dir.path() / "new.lis") << "SIGMA                   \\Sigma\n";
    std::filesystem::rename(dir.path() / "new.lis", file);
    EXPECT_EQ(form(), "\\Sigma") << watched;
    std::filesystem::remove(file);
    std::ofstream(file) << "SIGMA                   s\n";
    EXPECT_EQ(form(), "s") << watched;
    // Written by another process: seen as soon as that process has ended.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::ofstream(file) << "SIGMA                   \\varsigma\n";
      std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(form(), "\\varsigma") << watched;
    // Unchanged: no new reading, the same form.
    const std::size_t readings = names.readings();
    EXPECT_EQ(form(), "\\varsigma") << watched;
    EXPECT_EQ(names.readings(), readings) << watched;
  }
  act.sa_handler = SIG_DFL;
  ::sigaction(SIGIO, &act, nullptr);
}

TEST(PhaseNames, MissingFileIsCreatedDirectoryIsAFailure) {
  test::TempDir dir;
  std::ostringstream term;
  PhaseNames made(dir.path() / "phnames.lis", true, term);
  EXPECT_EQ(made.find("X"), nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "phnames.lis"));

  PhaseNames custom(dir.path() / "other.lis", false, term);
  EXPECT_THROW(custom.find("X"), IoFailure);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "other.lis"));

  std::filesystem::create_directory(dir.path() / "sub");
  std::filesystem::create_directory(dir.path() / "sub" / "phnames.lis");
  PhaseNames folder(dir.path() / "sub" / "phnames.lis", true, term);
  EXPECT_THROW(folder.find("X"), IoFailure);
}

} // namespace
} // namespace vellum
