#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "driver/run.hpp"
#include "harness.hpp"

namespace vellum {
namespace {

TEST(FileNames, ListingAndDocumentNames) {
  struct Case {
    std::string answer, listing, document;
  };
  const std::string n80(80, 'n');
  const std::string n77(77, 'n');
  const Case cases[] = {
      {"alzn", "alzn.dat", "alzn.tex"},
      {"alzn.lis", "alzn.lis", "alzn.tex"},
      {"data.old.txt", "data.old.txt", "data.tex"},
      {"../up/x.dat", "../up/x.dat", ".tex"}, // cut at the first "."
      {"", ".dat", ".tex"},
      {"   alzn", ".dat", ".tex"}, // the first blank is column 1
      {"my file", "my.dat", "my.tex"},
      {"alzn.lis   ", "alzn.lis", "alzn.tex"},     // trailing blanks are no part of it
      {n77, n77 + ".da", n77 + ".tex"},            // past 76 characters ".dat" is cut
      {n80, n80 + ".dat", n80 + ".tex"},           // 80 columns without a blank
      {n80 + "x.dat", n80 + ".dat", n80 + ".tex"}, // past column 80 the answer is cut
  };
  for (const Case& c : cases) {
    FileNames names = filenames(c.answer);
    EXPECT_EQ(names.listing, c.listing) << '"' << c.answer << '"';
    EXPECT_EQ(names.document, c.document) << '"' << c.answer << '"';
  }
}

const std::string kListing = " ELEMENT\n -1  /-   ELECTRON_GAS\n  0  VA   VACUUM\n"
                             "  1 AL   FCC_A1\n  2 ZN   HCP_ZN\n\n SPECIES\n   1 AL\n\n"
                             " LIQUID\n    CONSTITUENTS: AL,ZN\n\n    L(LIQUID,AL,ZN;0)  = +1\n\n";

// A device that takes nothing: every write fails, as on a full disk.
class Full : public std::streambuf {
protected:
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

struct Session {
  test::TempDir dir;
  std::istringstream in;
  std::ostringstream out;
  Environment env{in, out, dir.path(), {}, {}, {}};
  Session() { std::ofstream(dir.path() / "alzn.dat") << kListing; }
};

TEST(Convert, CompletesInProcess) {
  Session r;
  Outcome o = convert(r.env, "alzn");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.message, "");
  EXPECT_EQ(o.document, r.dir.path() / "alzn.tex");
  EXPECT_NE(r.out.str().find("  read  14 lines\n"), std::string::npos);
}

TEST(Convert, DocumentThatCannotBeWrittenIsAFailure) {
  Session r;
  Full full;
  r.env.createdoc = [&](const std::filesystem::path&) { return std::make_unique<std::ostream>(&full); };
  Outcome o = convert(r.env, "alzn");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.message, "vellum: alzn.tex: cannot write the document");
  EXPECT_EQ(r.out.str().find("read"), std::string::npos); // no success report
}

TEST(Convert, FullDeviceIsAFailure) {
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full here";
  Session r;
  r.env.createdoc = [](const std::filesystem::path&) { return std::make_unique<std::ofstream>("/dev/full"); };
  Outcome o = convert(r.env, "alzn");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.message.rfind("vellum: alzn.tex: ", 0), 0u);
}

TEST(Convert, NeverReplacesItsListing) {
  // The document would be the listing under another name (a hard link).
  Session r;
  std::ofstream(r.dir.path() / "x.lis") << kListing;
  std::filesystem::create_hard_link(r.dir.path() / "x.lis", r.dir.path() / "x.tex");
  Outcome o = convert(r.env, "x.lis");
  EXPECT_EQ(o.status, 2);
  std::ifstream back(r.dir.path() / "x.lis");
  std::stringstream text;
  text << back.rdbuf();
  EXPECT_EQ(text.str(), kListing);
}

TEST(Dialogue, BannerPromptAndAnswer) {
  Session r;
  r.in.str("alzn\r\n");
  Outcome o = dialogue(r.env);
  EXPECT_EQ(o.status, 0);
  const std::string banner = " This is a program reading a LIST-DATA output\n"
                             " from Thermo-Calc and generating a LaTeX output\n"
                             " for nice publishing.  Output will be generated on a\n"
                             " file with same name as input but with extention tex.\n"
                             " Please note:\n"
                             " - Phase names will be taken from file phnames.lis\n"
                             " - Temperature ranges for interaction parameters ignored\n"
                             " - UPPER case for all constituents except elements\n"
                             "\n"
                             " Input file name:\n";
  EXPECT_EQ(r.out.str().substr(0, banner.size()), banner);
  EXPECT_TRUE(std::filesystem::exists(r.dir.path() / "alzn.tex"));
}

// A terminal: it holds the typed line and would block if asked for more.
class Terminal : public std::streambuf {
public:
  explicit Terminal(std::string line) : line_(std::move(line)) {
    setg(line_.data(), line_.data(), line_.data() + line_.size());
  }
  bool askedformore = false;

protected:
  int_type underflow() override {
    askedformore = true;
    return traits_type::eof();
  }

private:
  std::string line_;
};

TEST(Dialogue, ReadsTheAnswerWithoutWaitingForMore) {
  Session r;
  Terminal tty("alzn\n");
  std::istream in(&tty);
  Environment env{in, r.out, r.dir.path(), {}, {}, {}};
  EXPECT_EQ(dialogue(env).status, 0);
  EXPECT_FALSE(tty.askedformore);
}

} // namespace
} // namespace vellum
