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
// database's document name; the route that --style, --fragment, --check
// and --listing choose.
TEST(Cli, ParsesOptionValuesIntoTheEnvironment) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> elements;
    std::string tag; // of a database's document
    Route route;
  };
  const Case cases[] = {
      {{"--elements", " zn , Al ,,cu\t"}, {"ZN", "AL", "CU"}, "-al-cu-zn", Route::Classic},
      {{"--elements=fE"}, {"FE"}, "-fe", Route::Classic},
      {{"--elements", "zn", "--elements", "va,Al,/-,AL"}, {"VA", "AL", "/-", "AL"}, "-al", Route::Classic}, // the last
      {{"--style", "journal"}, {}, "", Route::Journal},
      {{"--style=classic"}, {}, "", Route::Classic},
      {{"--style", "journal", "--style", "classic"}, {}, "", Route::Classic}, // the last one counts
      {{"--fragment"}, {}, "", Route::Fragment},
      {{"--style", "journal", "--fragment"}, {}, "", Route::Fragment},
      {{"--check", "--elements", "al"}, {"AL"}, "-al", Route::Check},
      {{"--listing", "--style", "classic"}, {}, "", Route::Listing},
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
    EXPECT_EQ(env.route, c.route) << c.args[0];
  }
}

// A usage failure (status 2) is one line and the usage, before anything
// runs: an option without its value, a value it does not take, and of the
// options that exclude each other the first pair the table holds, in
// whatever order they are given.
TEST(Cli, UsageFailures) {
  struct Case {
    std::vector<std::string> args;
    std::string message; // the first line on the error stream
  };
  const Case cases[] = {
      {{"--style"}, "vellum: --style needs classic or journal"},
      {{"--style=plain", "a.dat"}, "vellum: unknown style plain (classic or journal)"},
      {{"--elements", " , ", "a.tdb"}, "vellum: --elements needs a list of elements"},
      {{"--phases="}, "vellum: --phases needs a list of phases"},
      {{"a.dat", "-o"}, "vellum: -o needs a FILE"},
      {{"-o=x.tex", "a.dat"}, "vellum: unknown option -o=x.tex"}, // a short option takes no "="
      {{"--phnames"}, "vellum: --phnames needs a FILE"},
      {{"--style", "bad", "--help"}, "vellum: unknown style bad (classic or journal)"}, // read in order
      {{"--pdf", "--keep-going", "--check", "--style", "journal"},
       "vellum: --check writes no document: --style is none of its options"},
      {{"--fragment", "--check"}, "vellum: --check writes no document: --fragment is none of its options"},
      {{"--listing", "--check"}, "vellum: --check writes no document: --listing is none of its options"},
      {{"--keep-going", "--check"}, "vellum: --check writes no document: --keep-going is none of its options"},
      {{"--fragment", "--pdf", "--style=classic"}, "vellum: --fragment takes the journal style"},
      {{"--pdf", "--fragment"}, "vellum: --fragment writes no document for --pdf to typeset"},
      {{"--listing", "--fragment"}, "vellum: --listing writes a listing, in no style"},
      {{"--style", "journal", "--listing", "--pdf"}, "vellum: --listing writes a listing, in no style"},
      {{"--pdf", "--listing"}, "vellum: --listing writes no document for --pdf to typeset"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::istringstream in;
    std::ostringstream out, err;
    Environment env{in, out, dir.path(), {}, {}, {}};
    EXPECT_EQ(cli(c.args, env, err), kFailed) << c.message;
    const std::string said = err.str();
    EXPECT_EQ(said.substr(0, said.find('\n')), c.message);
    EXPECT_NE(said.find("\nusage: vellum "), std::string::npos) << c.message;
    EXPECT_EQ(out.str(), "") << c.message; // no banner: nothing ran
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

// --help and --version on an output that takes nothing fail as a stream
// does (status 2, one line), and do not claim to have shown anything.
TEST(Cli, HelpAndVersionOnAFailedOutput) {
  for (const std::string option : {"--help", "--version"}) {
    test::TempDir dir;
    std::istringstream in;
    std::ostream out(nullptr); // every write fails
    std::ostringstream err;
    Environment env{in, out, dir.path(), {}, {}, {}};
    EXPECT_EQ(cli({option}, env, err), kFailed) << option;
    EXPECT_EQ(err.str(), "vellum: standard output: cannot write the " + option.substr(2) + "\n");
  }
}

} // namespace
} // namespace vellum
