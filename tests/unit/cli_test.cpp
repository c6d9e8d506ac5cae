#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/cli.hpp"
#include "harness.hpp"

namespace vellum {
namespace {

// The command line parses each option's value once, into the environment
// the core receives: the symbols of --elements in upper case without the
// blanks around them, in the order given, and what they add to a
// database's document name; the style of --style and --fragment.
TEST(Cli, ParsesOptionValuesIntoTheEnvironment) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> elements;
    std::string tag; // of a database's document
    bool journal, fragment;
  };
  const Case cases[] = {
      {{"--elements", " zn , Al ,,cu\t"}, {"ZN", "AL", "CU"}, "-al-cu-zn", false, false},
      {{"--elements=fE"}, {"FE"}, "-fe", false, false},
      {{"--elements", "zn", "--elements", "va,Al,/-,AL"},
       {"VA", "AL", "/-", "AL"},
       "-al",
       false,
       false}, // the last one counts
      {{"--style", "journal"}, {}, "", true, false},
      {{"--style=classic"}, {}, "", false, false},
      {{"--fragment"}, {}, "", true, true},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::istringstream in; // no answer at the prompt: the run fails after the options
    std::ostringstream out, err;
    Environment env{in, out, dir.path(), {}, {}, {}};
    EXPECT_EQ(cli(c.args, env, err), kFailed) << c.args[0];
    EXPECT_EQ(err.str(), "vellum: no listing name: the terminal input ended\n") << c.args[0];
    EXPECT_EQ(env.request.elements, c.elements) << c.args[0];
    EXPECT_EQ(env.documenttag, c.tag) << c.args[0];
    EXPECT_EQ(env.journal, c.journal) << c.args[0];
    EXPECT_EQ(env.fragment, c.fragment) << c.args[0];
  }
}

// --output takes one FILE for the document of one input: its value in
// either form, and a usage failure (status 2, one line) with several
// inputs, with no FILE, and where no document is written.
TEST(Cli, OutputNamesTheDocumentOfOneInput) {
  struct Case {
    std::vector<std::string> args;
    std::string message; // the first line on the error stream
  };
  const Case cases[] = {
      {{"-o", "x.tex", "a.dat", "b.dat"}, "vellum: --output names the document of one input, not of 2"},
      {{"--output=x.tex", "a.tdb", "b.tdb", "c.tdb"}, "vellum: --output names the document of one input, not of 3"},
      {{"a.dat", "--output"}, "vellum: --output needs a FILE"},
      {{"--output=", "a.dat"}, "vellum: --output= needs a FILE"},
      {{"-o", "x.tex", "--check", "a.tdb"}, "vellum: --check writes no document: --output is none of its options"},
      {{"-o", "x.tex", "--listing", "a.tdb"},
       "vellum: --listing writes on standard output, no document for --output to name"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::istringstream in;
    std::ostringstream out, err;
    Environment env{in, out, dir.path(), {}, {}, {}};
    EXPECT_EQ(cli(c.args, env, err), kFailed) << c.message;
    EXPECT_EQ(err.str().substr(0, err.str().find('\n')), c.message);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.message; // nothing was run
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", "p/x.tex"}, std::vector<std::string>{"--output", "p/x.tex"},
        std::vector<std::string>{"--output=p/x.tex"}}) {
    test::TempDir dir;
    std::istringstream in; // no answer at the prompt: the run fails after the options
    std::ostringstream out, err;
    Environment env{in, out, dir.path(), {}, {}, {}};
    EXPECT_EQ(cli(args, env, err), kFailed);
    EXPECT_EQ(env.output, std::optional<std::string>("p/x.tex")) << args[0];
  }
}

} // namespace
} // namespace vellum
