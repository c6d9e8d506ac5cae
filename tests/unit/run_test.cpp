#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include "driver/run.hpp"
#include "harness.hpp"

namespace vellum {
namespace {

TEST(FileNames, ListingDocumentAndTableBesideIt) {
  struct Case {
    std::string name, listing, document, phnames;
  };
  const std::string longdir = std::string(90, 'd') + "/";
  const Case cases[] = {
      {"alzn", "alzn.dat", "alzn.tex", "phnames.lis"},
      {"alzn.lis", "alzn.lis", "alzn.tex", "phnames.lis"},
      {"data.old.txt", "data.old.txt", "data.tex", "phnames.lis"},
      {"./alzn.dat", "./alzn.dat", "./alzn.tex", "./phnames.lis"},
      {"../x/data.old.txt", "../x/data.old.txt", "../x/data.tex", "../x/phnames.lis"},
      {"v1.2/alzn.dat", "v1.2/alzn.dat", "v1.2/alzn.tex", "v1.2/phnames.lis"}, // a dotted folder
      {"../x/alzn", "../x/alzn.dat", "../x/alzn.tex", "../x/phnames.lis"},     // no "." in the file name
      {"my listing", "my listing.dat", "my listing.tex", "phnames.lis"},       // blanks belong to the name
      {longdir + "alzn", longdir + "alzn.dat", longdir + "alzn.tex", longdir + "phnames.lis"},
      {"/abs/.hidden", "/abs/.hidden", "/abs/.tex", "/abs/phnames.lis"},
  };
  for (const Case& c : cases) {
    FileNames names = filenames(c.name);
    EXPECT_EQ(names.listing, c.listing) << '"' << c.name << '"';
    EXPECT_EQ(names.document, c.document) << '"' << c.name << '"';
    EXPECT_EQ(names.phnames, c.phnames) << '"' << c.name << '"';
    EXPECT_FALSE(names.database) << '"' << c.name << '"';
    // A chosen system's tag names only a database's document.
    EXPECT_EQ(filenames(c.name, "-al-zn").document, c.document) << '"' << c.name << '"';
  }
  const FileNames db = filenames("v1.2/X.TdB", "-al-zn");
  EXPECT_TRUE(db.database);
  EXPECT_EQ(db.listing, "v1.2/X.TdB");
  EXPECT_EQ(db.document, "v1.2/X-al-zn.tex");
  EXPECT_EQ(filenames("cost.tdb").document, "cost.tex");
  EXPECT_FALSE(filenames("x.tdbx").database);
  EXPECT_FALSE(filenames("tdb").database); // "tdb.dat"
}

// A database's document drops only its ".tdb", whatever dots come before
// it; a listing's keeps the first-dot rule (above).
TEST(FileNames, DatabaseDocumentDropsOnlyItsLastExtension) {
  struct Case {
    std::string name, tag, document;
  };
  const Case cases[] = {
      {"AlZn_v1.2.tdb", "", "AlZn_v1.2.tex"},
      {"AlZn_v1.3.tdb", "", "AlZn_v1.3.tex"},
      {"AlZn_v1.2.tdb", "-al-zn", "AlZn_v1.2-al-zn.tex"},
      {"v1.2/a.b.c.TDB", "", "v1.2/a.b.c.tex"},
      {"x/.tdb", "", "x/.tex"},
  };
  for (const Case& c : cases) {
    const FileNames names = filenames(c.name, c.tag);
    EXPECT_TRUE(names.database) << c.name;
    EXPECT_EQ(names.document, c.document) << c.name;
  }
}

// Fourteen lines, counting the blank ones; tests below look for "read  14 lines", so a line added
// here must be counted there.
const std::string kListing = " ELEMENT\n -1  /-   ELECTRON_GAS\n  0  VA   VACUUM\n"
                             "  1 AL   FCC_A1\n  2 ZN   HCP_ZN\n\n SPECIES\n   1 AL\n\n"
                             " LIQUID\n    CONSTITUENTS: AL,ZN\n\n    L(LIQUID,AL,ZN;0)  = +1\n\n";

// A device that takes nothing: every write fails, as on a full disk.
class Full : public std::streambuf {
protected:
  // Both ways into the buffer have to refuse, single characters here and blocks in xsputn, so that
  // the stream goes bad however the document is written.
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

struct Session {
  test::TempDir dir;
  std::istringstream in;
  std::ostringstream out;
  // Built from the folder and both streams, so it has to be declared after them: members are
  // initialised in order of declaration.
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

// A document whose stream takes nothing, as on a full disk: a failure, and
// no success report.
TEST(Convert, DocumentThatCannotBeWrittenIsAFailure) {
  // An ostream does not own its buffer, so this one must outlive the streams made from it in the
  // cases.
  Full full;
  struct Case {
    const char* name;
    std::function<std::unique_ptr<std::ostream>()> sink;
    const char* message; // the start of the message
  };
  const Case cases[] = {
      {"a stream that fails every write", [&] { return std::make_unique<std::ostream>(&full); },
       "vellum: alzn.tex: cannot write the document"},
      {"/dev/full", [] { return std::make_unique<std::ofstream>("/dev/full"); }, "vellum: alzn.tex: "},
  };
  for (const Case& c : cases) {
    // Not every system has this device; without it the case is passed over.
    if (std::string(c.name) == "/dev/full" && !std::filesystem::exists("/dev/full"))
      continue;
    Session r;
    r.env.createdoc = [&](const std::filesystem::path&) { return c.sink(); };
    Outcome o = convert(r.env, "alzn");
    EXPECT_EQ(o.status, kFailed) << c.name;
    // rfind from position 0 compares only the start, which leaves the rest of the message open.
    EXPECT_EQ(o.message.rfind(c.message, 0), 0u) << c.name << ": " << o.message;
    EXPECT_EQ(r.out.str().find("read"), std::string::npos) << c.name;
  }
}

TEST(Convert, NeverReplacesItsListing) {
  // The document would be the listing under another name (a hard link).
  Session r;
  std::ofstream(r.dir.path() / "x.lis") << kListing;
  std::filesystem::create_hard_link(r.dir.path() / "x.lis", r.dir.path() / "x.tex");
  // Both names lead to one file, so opening x.tex for writing would empty the listing as well.
  Outcome o = convert(r.env, "x.lis");
  EXPECT_EQ(o.status, 2);
  std::ifstream back(r.dir.path() / "x.lis");
  std::stringstream text;
  text << back.rdbuf();
  EXPECT_EQ(text.str(), kListing);
}

// An earlier classic document: its fixed opening, then what that run or
// its user wrote.
const std::string kClassicOpening = "\\documentclass[12pt]{article}\n\\textwidth 150mm\n\\textheight 220mm\n"
                                    "\\oddsidemargin  5mm\n\\evensidemargin  5mm\n\\topmargin -20pt\n"
                                    "\\usepackage{amssymb}\n%\\usepackage[utopia]{mathdesign}\n%\\pagestyle{empty}\n"
                                    "\\begin{document}\n\\vspace{5mm}\n";

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> folder(const std::filesystem::path& dir);

TEST(Convert, ReadOnlyDocumentsStayAndLinkedOnesAreWrittenThrough) {
  Session r;
  namespace fs = std::filesystem;
  const std::string edited = kClassicOpening + "hand edits\n";
  std::ofstream(r.dir.path() / "alzn.tex") << edited;
  fs::permissions(r.dir.path() / "alzn.tex", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Outcome o = convert(r.env, "alzn");
  EXPECT_EQ(o.status, kFailed);
  EXPECT_EQ(o.message, "vellum: alzn.tex: the document is read-only");
  EXPECT_EQ(slurp(r.dir.path() / "alzn.tex"), edited);

  // A link to a document in another folder: the target is replaced, the
  // link stays.
  fs::create_directory(r.dir.path() / "papers");
  std::ofstream(r.dir.path() / "papers" / "x.tex") << kClassicOpening << "earlier\n";
  std::ofstream(r.dir.path() / "x.dat") << kListing;
  fs::create_symlink("papers/x.tex", r.dir.path() / "x.tex");
  EXPECT_EQ(convert(r.env, "x").status, kCompleted);
  EXPECT_TRUE(fs::is_symlink(r.dir.path() / "x.tex"));
  EXPECT_EQ(slurp(r.dir.path() / "papers" / "x.tex").rfind("\\documentclass", 0), 0u);
  EXPECT_EQ(folder(r.dir.path() / "papers"), std::set<std::string>{"x.tex"});
}

std::set<std::string> folder(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

TEST(Convert, StopLeavesTheEarlierDocumentAndNothingElse) {
  Session r;
  std::ofstream(r.dir.path() / "alzn.tex") << kClassicOpening << "hand edits\n";
  std::ofstream(r.dir.path() / "bad.dat") << " ELEMENT\n\n";
  std::ofstream(r.dir.path() / "bad.tex") << kClassicOpening << "earlier\n";
  std::ofstream(r.dir.path() / "phnames.lis") << "";
  const auto before = folder(r.dir.path());
  Outcome o = convert(r.env, "bad");
  EXPECT_EQ(o.status, kStopped);
  EXPECT_EQ(o.message, "vellum: bad.dat:2: error reading element data");
  EXPECT_EQ(folder(r.dir.path()), before); // no fragment, no temporary file
  EXPECT_EQ(slurp(r.dir.path() / "bad.tex"), kClassicOpening + "earlier\n");

  // A completed run replaces its document.
  EXPECT_EQ(convert(r.env, "alzn").status, kCompleted);
  std::ifstream done(r.dir.path() / "alzn.tex");
  std::stringstream doc;
  doc << done.rdbuf();
  EXPECT_EQ(doc.str().rfind("\\documentclass", 0), 0u);
  EXPECT_EQ(folder(r.dir.path()), before);
}

const std::string kDatabase = " ELEMENT VA VACUUM 0 0 0 !\n ELEMENT AL FCC_A1 26.98 4577.3 28.3 !\n"
                              " ELEMENT ZN HCP_ZN 65.4 5656.8 41.6 !\n PHASE LIQUID % 1 1 !\n"
                              " CONSTITUENT LIQUID :AL,ZN: !\n PARAMETER G(LIQUID,AL;0) 298.15 +1000; 6000 N !\n";

// A binary file is no listing and no database, in every style: the run
// fails on a NUL byte in its first 8000 bytes, writes nothing, and says
// where it is.
TEST(Convert, BinaryFileIsNoTextFile) {
  struct Case {
    const char* name;
    std::string text;
    Route route;
    std::string message;
  };
  const std::string bin("\x7f"
                        "ELF\x02\x01\x01\0\0",
                        9);
  const Case cases[] = {
      {"bin.dat", bin, Route::Classic, "vellum: bin.dat: not a text file: a NUL byte at line 1, column 8"},
      {"bin.dat", bin, Route::Journal, "vellum: bin.dat: not a text file: a NUL byte at line 1, column 8"},
      {"bin.dat", bin, Route::Check, "vellum: bin.dat: not a text file: a NUL byte at line 1, column 8"},
      {"bin.tdb", bin, Route::Classic, "vellum: bin.tdb: not a text file: a NUL byte at line 1, column 8"},
      {"bin.tdb", bin, Route::Fragment, "vellum: bin.tdb: not a text file: a NUL byte at line 1, column 8"},
      {"bin.tdb", bin, Route::Check, "vellum: bin.tdb: not a text file: a NUL byte at line 1, column 8"},
      {"bin.tdb", bin, Route::Listing, "vellum: bin.tdb: not a text file: a NUL byte at line 1, column 8"},
      // Well-formed commands before it do not make it a database.
      {"late.tdb", kDatabase + std::string("\0", 1), Route::Classic,
       "vellum: late.tdb: not a text file: a NUL byte at line 7, column 1"},
      {"empty.dat", "", Route::Classic, "vellum: empty.dat: the listing is empty"},
      {"empty.dat", "", Route::Journal, "vellum: empty.dat: the listing is empty"},
  };
  for (const Case& c : cases) {
    Session r;
    std::ofstream(r.dir.path() / c.name) << c.text;
    const auto before = folder(r.dir.path());
    r.env.route = c.route;
    const Outcome o = convert(r.env, c.name);
    EXPECT_EQ(o.status, kFailed) << c.name;
    EXPECT_EQ(o.message, c.message) << c.name;
    for (const auto& name : folder(r.dir.path()))
      EXPECT_TRUE(before.count(name) || name == "phnames.lis") << c.name << ": " << name;
    EXPECT_EQ(r.out.str().find("wrote"), std::string::npos) << c.name;
  }
}

// What the reading of a file says of its bytes reaches the user in every
// style where the run's other notes do: a database written in Windows-1252
// and a NUL byte past the first 8000 bytes, read as a blank; the run
// completes.
TEST(Convert, NotesOnTheBytesOfTheFileInEveryStyle) {
  const std::string comment = "$ " + std::string(8000, '-') + "\n";
  const std::string latin = comment + "$ Gu\xE9neau\n" + kDatabase;
  const std::string nul = comment + "$ a NUL:" + std::string("\0", 1) + "\n" + kDatabase;
  const std::string windows = "read as Windows-1252, not UTF-8 (first at line 2)";
  const std::string blank = "a NUL byte at line 2, column 9, read as a blank";
  for (const Route route : {Route::Classic, Route::Journal, Route::Fragment, Route::Listing, Route::Check})
    for (const auto& [text, said] : {std::pair{latin, windows}, std::pair{nul, blank}}) {
      Session r;
      std::ofstream(r.dir.path() / "x.tdb") << text;
      std::ostringstream err;
      r.env.err = &err;
      r.env.route = route;
      const Outcome o = convert(r.env, "x.tdb");
      EXPECT_EQ(o.status, kCompleted) << o.message;
      if (route == Route::Check) {
        // A finding of the check, at its line: the NUL byte a warning.
        const std::string finding = "x.tdb:2: " + std::string(text == nul ? "warning: " : "note: ") + said + "\n";
        EXPECT_NE(r.out.str().find(finding), std::string::npos) << r.out.str();
      } else {
        EXPECT_NE(err.str().find("vellum: x.tdb:2: note: " + said + "\n"), std::string::npos) << err.str();
      }
    }
}

// A listing's run that stops tells the notes of its reading once, in
// either style.
TEST(Convert, StoppedListingTellsItsNotesOnce) {
  const std::string listing = " OUTPUT" + std::string(80, ' ') + "past column 80\n" + kListing.substr(0, 34) +
                              "  1 AL\n  2 ZN   HCP_ZN\n\n SPECIES\n";
  for (const bool journal : {false, true}) {
    Session r;
    std::ofstream(r.dir.path() / "cut.dat") << listing;
    std::ostringstream err;
    r.env.err = &err;
    r.env.route = journal ? Route::Journal : Route::Classic;
    const Outcome o = convert(r.env, "cut.dat");
    EXPECT_NE(o.status, kCompleted);
    const std::string note = "vellum: cut.dat:1: note: text past column 80 is not read (first at line 1; 1 line)\n";
    EXPECT_EQ(err.str(), note) << journal << "\n" << o.message;
  }
}

// Each run of a database that writes its document names it on the
// terminal, in both styles, under --output's name too; a listing's run
// keeps its own terminal lines.
TEST(Convert, DatabaseRunNamesTheDocumentItWrote) {
  struct Case {
    Route route;
    std::string tag;
    std::optional<std::string> output;
    std::string document;
  };
  const Case cases[] = {
      {Route::Classic, "", {}, "Al.Zn_v1.2.tex"},        {Route::Classic, "-al-zn", {}, "Al.Zn_v1.2-al-zn.tex"},
      {Route::Journal, "", {}, "Al.Zn_v1.2.tex"},        {Route::Fragment, "", {}, "Al.Zn_v1.2.tex"},
      {Route::Fragment, "", "tables.tex", "tables.tex"}, {Route::Classic, "", "paper/x.tex", "paper/x.tex"},
  };
  for (const Case& c : cases) {
    Session r;
    std::filesystem::create_directory(r.dir.path() / "paper");
    std::ofstream(r.dir.path() / "Al.Zn_v1.2.tdb") << kDatabase;
    r.env.route = c.route;
    r.env.documenttag = c.tag;
    r.env.output = c.output;
    const Outcome o = convert(r.env, "Al.Zn_v1.2.tdb");
    EXPECT_EQ(o.status, kCompleted) << c.document << ": " << o.message;
    EXPECT_EQ(o.document, r.dir.path() / c.document);
    EXPECT_TRUE(std::filesystem::exists(r.dir.path() / c.document)) << c.document;
    const std::string& out = r.out.str();
    EXPECT_TRUE(("\n" + out).ends_with("\nwrote " + c.document + "\n")) << out;
  }
  Session r;
  EXPECT_EQ(convert(r.env, "alzn").status, kCompleted);
  EXPECT_EQ(r.out.str().find("wrote"), std::string::npos);
}

// A run's earlier documents, one of each kind, as vellum writes them.
struct Earlier {
  std::string classic, journal, fragment;
};

Earlier earlier() {
  Session r;
  std::ofstream(r.dir.path() / "alzn.tdb") << kDatabase;
  Earlier made;
  const std::pair<Route, std::string*> kinds[] = {
      {Route::Classic, &made.classic}, {Route::Journal, &made.journal}, {Route::Fragment, &made.fragment}};
  for (const auto& [route, text] : kinds) {
    r.env.route = route;
    r.env.output = "made.tex";
    EXPECT_EQ(convert(r.env, "alzn.tdb").status, kCompleted);
    *text = slurp(r.dir.path() / "made.tex");
  }
  return made;
}

std::string crlf(std::string_view text) {
  std::string out;
  for (const char c : text)
    out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// No run of any style replaces a file that vellum did not write, nor the
// listing or database it reads; without --output a fragment does not
// replace a full document (classic or journal) nor the reverse. A file
// vellum wrote is told by its first lines. What a run refuses stays as it
// was, with nothing left beside it.
TEST(Convert, ReplacesOnlyWhatVellumWrote) {
  const Earlier made = earlier();
  ASSERT_FALSE(made.fragment.empty());
  EXPECT_EQ(made.fragment.substr(0, made.fragment.find('\n')),
            "% Written by vellum from alzn.tdb (the tables for \\input into a manuscript); a run of vellum replaces "
            "this file");
  EXPECT_EQ(made.journal.substr(0, made.journal.find('\n')),
            "% Written by vellum from alzn.tdb (the journal style); a run of vellum replaces this file");
  const std::string manuscript = "\\documentclass{elsarticle}\n\\begin{document}\nText.\n";
  const std::string oldfragment = "% vellum journal tables; the document needs \\usepackage{amsmath}\n";
  const std::string cut = kClassicOpening.substr(0, kClassicOpening.rfind("\\vspace"));
  const std::string foreign = ": not a document vellum wrote; not replaced (use --output)";
  const std::string foreignout = ": not a document vellum wrote; not replaced (remove it, or name another --output)";
  const std::string fragmentthere = ": a fragment of vellum's; a full document does not replace it (use --output)";
  const std::string fullthere = ": a full document of vellum's; a fragment does not replace it (use --output)";
  struct Case {
    const char* what;
    std::optional<std::string> there; // at the document's name; none for a run onto its own input
    std::string input;
    Route route;
    std::optional<std::string> output;
    std::string message; // empty: the run completes
  };
  const Case cases[] = {
      // Files vellum did not write, under the default name and --output's.
      {"manuscript", manuscript, "alzn.tdb", Route::Classic, {}, "vellum: alzn.tex" + foreign},
      {"manuscript", manuscript, "alzn", Route::Classic, {}, "vellum: alzn.tex" + foreign},
      {"manuscript", manuscript, "alzn.tdb", Route::Journal, {}, "vellum: alzn.tex" + foreign},
      {"manuscript", manuscript, "alzn", Route::Fragment, {}, "vellum: alzn.tex" + foreign},
      {"manuscript", manuscript, "alzn.tdb", Route::Fragment, "out.tex", "vellum: out.tex" + foreignout},
      {"another database", kDatabase, "alzn.tdb", Route::Classic, "db2.TDB", "vellum: db2.TDB" + foreignout},
      {"another listing", kListing, "alzn", Route::Journal, "other.dat", "vellum: other.dat" + foreignout},
      {"an empty file", "", "alzn", Route::Classic, {}, "vellum: alzn.tex" + foreign},
      {"the classic opening cut short", cut + "text\n", "alzn", Route::Classic, {}, "vellum: alzn.tex" + foreign},
      {"the mark with no kind",
       "% Written by vellum from alzn.tdb, then edited\n",
       "alzn.tdb",
       Route::Journal,
       {},
       "vellum: alzn.tex" + foreign},
      {"the mark with no line end",
       made.journal.substr(0, made.journal.find('\n')),
       "alzn.tdb",
       Route::Journal,
       {},
       "vellum: alzn.tex" + foreign},
      // The input itself.
      {"the database",
       {},
       "alzn.tdb",
       Route::Classic,
       "alzn.tdb",
       "vellum: alzn.tdb: the document would replace the database itself; nothing written"},
      {"the database",
       {},
       "alzn.tdb",
       Route::Fragment,
       "alzn.tdb",
       "vellum: alzn.tdb: the document would replace the database itself; nothing written"},
      {"the listing",
       {},
       "alzn",
       Route::Journal,
       "alzn.dat",
       "vellum: alzn.dat: the document would replace the listing itself; nothing written"},
      // Full documents replace each other; a fragment, a fragment.
      {"classic", made.classic, "alzn", Route::Classic, {}, ""},
      {"classic, CR LF", crlf(made.classic), "alzn.tdb", Route::Classic, {}, ""},
      {"classic", made.classic, "alzn.tdb", Route::Journal, {}, ""},
      {"journal", made.journal, "alzn", Route::Classic, {}, ""},
      {"journal, CR LF", crlf(made.journal), "alzn.tdb", Route::Journal, {}, ""},
      {"fragment", made.fragment, "alzn.tdb", Route::Fragment, {}, ""},
      {"fragment", made.fragment, "alzn", Route::Fragment, {}, ""},
      {"older fragment", oldfragment, "alzn.tdb", Route::Fragment, {}, ""},
      {"fragment", made.fragment, "alzn.tdb", Route::Journal, {}, "vellum: alzn.tex" + fragmentthere},
      {"fragment", made.fragment, "alzn", Route::Classic, {}, "vellum: alzn.tex" + fragmentthere},
      {"older fragment", oldfragment, "alzn.tdb", Route::Classic, {}, "vellum: alzn.tex" + fragmentthere},
      {"journal", made.journal, "alzn.tdb", Route::Fragment, {}, "vellum: alzn.tex" + fullthere},
      {"classic", made.classic, "alzn", Route::Fragment, {}, "vellum: alzn.tex" + fullthere},
      // --output names the file: one kind replaces the other.
      {"fragment", made.fragment, "alzn.tdb", Route::Journal, "out.tex", ""},
      {"older fragment", oldfragment, "alzn.tdb", Route::Classic, "out.tex", ""},
      {"classic", made.classic, "alzn", Route::Fragment, "out.tex", ""},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.what) + ", " + c.input + " -> " + c.output.value_or("its document");
    Session r;
    const std::filesystem::path dir = r.dir.path();
    std::ofstream(dir / "alzn.tdb") << kDatabase;
    std::ofstream(dir / "phnames.lis") << "";
    const std::string document = c.output.value_or("alzn.tex");
    if (c.there)
      std::ofstream(dir / document) << *c.there;
    const std::string before = slurp(dir / document);
    const auto names = folder(dir);
    r.env.route = c.route;
    r.env.output = c.output;
    const Outcome o = convert(r.env, c.input);
    if (!c.message.empty()) {
      EXPECT_EQ(o.status, kFailed) << label;
      EXPECT_EQ(o.message, c.message) << label;
      EXPECT_EQ(slurp(dir / document), before) << label;
      EXPECT_EQ(folder(dir), names) << label;
      continue;
    }
    EXPECT_EQ(o.status, kCompleted) << label << ": " << o.message;
    const std::string now = slurp(dir / document);
    const std::string source = c.input == "alzn" ? "alzn.dat" : c.input;
    const std::string head = c.route == Route::Classic   ? "\\documentclass[12pt]{article}\n"
                             : c.route == Route::Journal ? "% Written by vellum from " + source + " (the journal style)"
                                                         : "% Written by vellum from " + source + " (the tables for";
    EXPECT_EQ(now.rfind(head, 0), 0u) << label << ": " << now.substr(0, 80);
  }
}

TEST(Dialogue, AnswerLosesTheBlanksAroundIt) {
  Session r;
  r.in.str("   \n");
  Outcome o = dialogue(r.env);
  EXPECT_EQ(o.status, kFailed);
  EXPECT_EQ(o.message, "vellum: no listing name given");
  // str() changes the text but not the stream's state, so flags left by the first reading are
  // cleared before the second.
  r.in.clear();
  r.in.str("  alzn  \n");
  EXPECT_EQ(dialogue(r.env).status, kCompleted);
}

TEST(Dialogue, BannerPromptAndAnswer) {
  Session r;
  // The carriage return must go too, or the name looked for would be "alzn\r".
  r.in.str("alzn\r\n");
  Outcome o = dialogue(r.env);
  EXPECT_EQ(o.status, 0);
  // The banner (pinned by the golden cases) ends with the prompt, and the
  // run's own lines follow it.
  const std::string& out = r.out.str();
  const std::size_t prompt = out.find(" Input file name:\n");
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_EQ(out.rfind(" This is a program reading a LIST-DATA output\n", 0), 0u);
  EXPECT_LT(prompt, out.find("  read  14 lines\n"));
  EXPECT_TRUE(std::filesystem::exists(r.dir.path() / "alzn.tex"));
}

// A terminal: it holds the typed line and would block if asked for more.
class Terminal : public std::streambuf {
public:
  explicit Terminal(std::string line) : line_(std::move(line)) {
    // The whole typed line is ready at once, so underflow is reached only by a read or peek past
    // its newline.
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
  // Session's own input is a string stream, which could not show such a read, so a second
  // Environment takes the terminal and shares the output and folder.
  Environment env{in, r.out, r.dir.path(), {}, {}, {}};
  EXPECT_EQ(dialogue(env).status, 0);
  EXPECT_FALSE(tty.askedformore);
}

} // namespace
} // namespace vellum
