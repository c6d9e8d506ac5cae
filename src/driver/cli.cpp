#include "driver/cli.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>
#include <system_error>

#include "base/text.hpp"
#include "driver/pdflatex.hpp"
#include "tdb/database.hpp"

namespace vellum {

namespace {

constexpr std::string_view kUsage =
    "usage: vellum [--pdf] [--phnames FILE] [--elements EL,EL,...] [--phases PH,PH,...] [--keep-going]\n"
    "              [--listing] [--style classic|journal] [--fragment] [--] [LISTING|DATABASE.tdb...]\n"
    "       vellum [options] -o|--output FILE [--] [LISTING|DATABASE.tdb]\n"
    "       vellum --check [--elements EL,EL,...] [--phases PH,PH,...] [--phnames FILE]\n"
    "              [--] LISTING|DATABASE.tdb...\n";
constexpr std::string_view kHelp = "Converts LIST-DATA listings of thermodynamic assessments into LaTeX documents.\n"
                                   "\n"
                                   "With no LISTING, asks for the listing's name at the prompt. Each LISTING is\n"
                                   "converted as if its name had been typed there: a file name without \".\" gets\n"
                                   "\".dat\", and the document, in the listing's folder, is its file name up to the\n"
                                   "first \".\" followed by \"tex\". It takes its name only when the run completes.\n"
                                   "\n"
                                   "A name ending in .tdb is a TDB database: the listing of its system (every\n"
                                   "element, or those of --elements) is made from it and converted; the document\n"
                                   "is x.tex for x.tdb (AlZn_v1.2.tex for AlZn_v1.2.tdb), x-al-zn.tex with\n"
                                   "--elements zn,al, and the run says \"wrote x.tex\".\n"
                                   "\n"
                                   "A journal document or fragment begins with a comment naming vellum and its\n"
                                   "source, a classic document with its fixed opening. No run replaces a file\n"
                                   "that vellum did not write, nor the listing or database it reads, nor, unless\n"
                                   "-o names it, a fragment with a full document or the reverse (status 2).\n"
                                   "\n"
                                   "options:\n"
                                   "  --pdf            run pdflatex on each document written (one that\n"
                                   "                   --keep-going wrote without some items too)\n"
                                   "  --phnames FILE   take phase names from FILE, not the phnames.lis beside\n"
                                   "                   the listing\n"
                                   "  --elements EL,EL,...  the system to take from a database (any case)\n"
                                   "  --phases PH,PH,...    the phases to show of a listing or database (any\n"
                                   "                   case), with the functions they reach\n"
                                   "  --keep-going     write the document without the database items that\n"
                                   "                   cannot be written in a listing (status 1 still)\n"
                                   "  --listing        write a database's listing on standard output instead\n"
                                   "  --style classic|journal\n"
                                   "                   classic (the default): the listing's own layout;\n"
                                   "                   journal: the assessment as a paper's parameter tables,\n"
                                   "                   made from a database's own expressions\n"
                                   "  --fragment       journal style: the tables and references alone, for\n"
                                   "                   \\input into a manuscript\n"
                                   "  -o, --output FILE\n"
                                   "                   name the document FILE (of one LISTING or DATABASE)\n"
                                   "  --check          write no document: report what is wrong in the database\n"
                                   "                   or listing (range limits where G, S or Cp jump, functions\n"
                                   "                   used but not defined or never used, end members without\n"
                                   "                   G, negative heat capacities, references without text),\n"
                                   "                   one line each as FILE:LINE: error|warning|note: TEXT;\n"
                                   "                   status 1 when it found an error\n"
                                   "  -h, --help       show this text\n"
                                   "  --version        show the version\n"
                                   "  --               end of options\n"
                                   "\n"
                                   "exit status: 0 completed, 1 stopped on the listing's content, 2 a file,\n"
                                   "stream or pdflatex failed, or a usage error.\n";

// A usage failure: its line on the error stream, before the usage.
struct Usage {
  std::string message;
};

// The options that shape a run, as given.
enum Given : unsigned {
  kCheck = 1u << 0,
  kClassic = 1u << 1, // --style classic
  kJournal = 1u << 2, // --style journal
  kFragment = 1u << 3,
  kListing = 1u << 4,
  kPdf = 1u << 5,
  kKeepGoing = 1u << 6,
  kOutput = 1u << 7,
};
constexpr unsigned kStyle = kClassic | kJournal;

// The options that take no value.
constexpr struct {
  std::string_view name;
  Given given;
} kFlags[] = {
    {"--pdf", kPdf},           {"--keep-going", kKeepGoing}, {"--listing", kListing},
    {"--fragment", kFragment}, {"--check", kCheck},
};

// Two options that exclude each other (one of each set), and why; of the
// pairs given together, the first that the table holds is told.
constexpr struct {
  unsigned one, other;
  std::string_view why;
} kExclusions[] = {
    // The check writes no document: what shapes one is no option of it.
    {kCheck, kStyle, "--check writes no document: --style is none of its options"},
    {kCheck, kFragment, "--check writes no document: --fragment is none of its options"},
    {kCheck, kListing, "--check writes no document: --listing is none of its options"},
    {kCheck, kPdf, "--check writes no document: --pdf is none of its options"},
    {kCheck, kKeepGoing, "--check writes no document: --keep-going is none of its options"},
    {kCheck, kOutput, "--check writes no document: --output is none of its options"},
    // --fragment is of the journal style, which it chooses when no style
    // is given.
    {kFragment, kClassic, "--fragment takes the journal style"},
    {kFragment, kPdf, "--fragment writes no document for --pdf to typeset"},
    {kListing, kJournal | kFragment, "--listing writes a listing, in no style"},
    {kListing, kOutput, "--listing writes on standard output, no document for --output to name"},
    {kListing, kPdf, "--listing writes no document for --pdf to typeset"},
};

// What the command line asks for beyond the run's environment.
struct Command {
  unsigned given = 0;
  std::vector<std::string> listings;
  std::optional<std::string> shown; // what --help or --version shows, in place of a run
  std::string_view showing;         // its name: "help" or "version"
};

// The command line's words, one at a time.
class Words {
public:
  explicit Words(const std::vector<std::string>& args) : args_(args) {}
  bool more() const { return at_ < args_.size(); }
  void next() { ++at_; }
  const std::string& word() const { return args_[at_]; }

  // When the word is one of the option's `names`: its value, the next word
  // or, for a long name, what follows "=" in the same word. A name without
  // its value is a usage failure, which `needs` words. Null when the word
  // is another.
  std::optional<std::string> value(std::initializer_list<std::string_view> names, std::string_view needs) {
    const std::string& w = word();
    for (std::string_view name : names) {
      if (name.starts_with("--") && w.size() > name.size() && w.starts_with(name) && w[name.size()] == '=')
        return w.substr(name.size() + 1);
      if (w != name)
        continue;
      if (at_ + 1 == args_.size())
        throw Usage{w + " needs " + std::string(needs)};
      return args_[++at_];
    }
    return std::nullopt;
  }

private:
  const std::vector<std::string>& args_;
  std::size_t at_ = 0;
};

// The names of a list between commas, without the blanks around them, in
// upper case as a database writes its symbols and phases; at least one, or
// `option` needs `what`.
std::vector<std::string> namelist(const std::string& list, std::string_view option, std::string_view what) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t k = 0; k <= list.size(); ++k)
    if (k == list.size() || list[k] == ',') {
      std::string_view el = std::string_view(list).substr(start, k - start);
      el.remove_prefix(std::min(el.find_first_not_of(" \t"), el.size()));
      el.remove_suffix(el.size() - (el.find_last_not_of(" \t") + 1));
      if (!el.empty())
        names.push_back(upcased(el));
      start = k + 1;
    }
  if (names.empty())
    throw Usage{std::string(option) + " needs " + std::string(what)};
  return names;
}

// Reads the word of an option that takes a value into the command or the
// environment; false when the word is no such option.
bool valued(Words& words, Command& c, Environment& env) {
  const std::string word = words.word();
  if (const auto style = words.value({"--style"}, "classic or journal")) {
    if (*style != "classic" && *style != "journal")
      throw Usage{"unknown style " + *style + " (classic or journal)"};
    c.given = (c.given & ~kStyle) | (*style == "journal" ? kJournal : kClassic);
  } else if (const auto elements = words.value({"--elements"}, "a list of elements")) {
    env.request.elements = namelist(*elements, "--elements", "a list of elements");
  } else if (const auto phases = words.value({"--phases"}, "a list of phases")) {
    env.request.phases = namelist(*phases, "--phases", "a list of phases");
  } else if (const auto output = words.value({"-o", "--output"}, "a FILE")) {
    if (output->empty())
      throw Usage{word + " needs a FILE"};
    env.output = *output;
    c.given |= kOutput;
  } else if (const auto phnames = words.value({"--phnames"}, "a FILE")) {
    env.phnames = *phnames;
  } else {
    return false;
  }
  return true;
}

// The options and the listings named, in order; --help and --version end
// the reading.
Command options(const std::vector<std::string>& args, Environment& env) {
  Command c;
  bool inoptions = true; // before "--"
  for (Words words(args); words.more(); words.next()) {
    const std::string& a = words.word();
    const auto flag = std::find_if(std::begin(kFlags), std::end(kFlags), [&](const auto& f) { return f.name == a; });
    if (!inoptions || a.empty() || a[0] != '-' || a == "-") {
      c.listings.push_back(a);
    } else if (a == "--") {
      inoptions = false;
    } else if (a == "-h" || a == "--help") {
      c.shown = std::string(kUsage) + '\n' + std::string(kHelp);
      c.showing = "help";
      return c;
    } else if (a == "--version") {
      c.shown = std::string("vellum ") + VELLUM_VERSION + '\n';
      c.showing = "version";
      return c;
    } else if (flag != std::end(kFlags)) {
      c.given |= flag->given;
    } else if (!valued(words, c, env)) {
      throw Usage{"unknown option " + a};
    }
  }
  return c;
}

// The options given together that exclude each other, and one name for one
// document.
void exclusive(const Command& c) {
  for (const auto& x : kExclusions)
    if ((c.given & x.one) && (c.given & x.other))
      throw Usage{std::string(x.why)};
  if ((c.given & kOutput) && c.listings.size() > 1)
    throw Usage{"--output names the document of one input, not of " + std::to_string(c.listings.size())};
}

Route routeof(unsigned given) {
  if (given & kCheck)
    return Route::Check;
  if (given & kListing)
    return Route::Listing;
  if (given & kFragment)
    return Route::Fragment;
  return given & kJournal ? Route::Journal : Route::Classic;
}

// What the chosen system adds to a database's document name: its symbols
// in lower case, each once, in alphabetical order, without VA and /-
// (x-al-zn.tex).
std::string documenttag(const std::vector<std::string>& elements) {
  std::set<std::string> symbols;
  for (const std::string& e : elements)
    if (!tdb::special(e))
      symbols.insert(e);
  std::string tag;
  for (std::string e : symbols) {
    for (char& c : e)
      if (iscap(c))
        c = tosmall(c);
    tag += "-" + e;
  }
  return tag;
}

// The status of one run, its message on the error stream; with --pdf,
// every document written is typeset: a database's that --keep-going wrote
// without some items too (its run keeps its status 1). A run that wrote
// none has said why.
int finished(const Outcome& outcome, bool pdf, Environment& env, std::ostream& err) {
  if (outcome.status != kCompleted && !outcome.message.empty())
    err << outcome.message << '\n';
  if (!pdf || outcome.document.empty())
    return outcome.status;
  if (!pdflatex(outcome.document, err))
    return kFailed;
  std::filesystem::path file = outcome.document;
  file.replace_extension(".pdf");
  env.out << " PDF written: " << file.filename().string() << '\n' << std::flush;
  return outcome.status;
}

} // namespace

int cli(const std::vector<std::string>& args, Environment& env, std::ostream& err) {
  env.err = &err;
  Command c;
  try {
    c = options(args, env);
    if (!c.shown)
      exclusive(c);
  } catch (const Usage& usage) {
    err << "vellum: " << usage.message << '\n' << kUsage;
    return kFailed;
  }
  if (c.shown) {
    env.out << *c.shown << std::flush;
    if (!env.out) {
      err << "vellum: standard output: cannot write the " << c.showing << '\n';
      return kFailed;
    }
    return kCompleted;
  }
  env.route = routeof(c.given);
  if (c.given & kKeepGoing)
    env.request.keepgoing = true;
  env.documenttag = documenttag(env.request.elements);
  if (std::error_code ec; env.phnames && !std::filesystem::is_regular_file(env.workdir / *env.phnames, ec)) {
    err << "vellum: " << env.phnames->string() << ": no such phase-name file\n";
    return kFailed;
  }
  const bool pdf = c.given & kPdf;
  if (c.listings.empty())
    return finished(dialogue(env), pdf, env, err);
  int status = kCompleted;
  for (std::size_t i = 0; i < c.listings.size(); ++i) {
    if (i > 0)
      env.out << " --- " << c.listings[i] << '\n' << std::flush;
    status = std::max(status, finished(convert(env, c.listings[i]), pdf, env, err));
  }
  return status;
}

} // namespace vellum
