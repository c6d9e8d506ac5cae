#include "driver/cli.hpp"

#include <algorithm>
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
    "       vellum --check [--elements EL,EL,...] [--phnames FILE] [--] LISTING|DATABASE.tdb...\n";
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

// The options that take their value after "=" in the same word.
constexpr std::string_view kElementsIs = "--elements=";
constexpr std::string_view kPhasesIs = "--phases=";
constexpr std::string_view kPhnamesIs = "--phnames=";
constexpr std::string_view kStyleIs = "--style=";
constexpr std::string_view kOutputIs = "--output=";

// The style --style names; Unset when it is not given.
enum class StyleOption { Unset, Classic, Journal };

// What the command line asks for beyond the run's environment.
struct Command {
  bool pdf = false;
  StyleOption style = StyleOption::Unset;
  std::vector<std::string> listings;
};

} // namespace

int cli(const std::vector<std::string>& args, Environment& env, std::ostream& err) {
  Command opt;
  env.err = &err;
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options || a.empty() || a[0] != '-' || a == "-") {
      opt.listings.push_back(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "-h" || a == "--help") {
      env.out << kUsage << '\n' << kHelp << std::flush;
      return kCompleted;
    } else if (a == "--version") {
      env.out << "vellum " << VELLUM_VERSION << '\n' << std::flush;
      return kCompleted;
    } else if (a == "--pdf") {
      opt.pdf = true;
    } else if (a == "--keep-going") {
      env.request.keepgoing = true;
    } else if (a == "--listing") {
      env.listingonly = true;
    } else if (a == "--fragment") {
      env.fragment = true;
    } else if (a == "--check") {
      env.check = true;
    } else if (a == "--style" || a.starts_with(kStyleIs)) {
      if (a == "--style" && i + 1 == args.size()) {
        err << "vellum: --style needs classic or journal\n" << kUsage;
        return kFailed;
      }
      const std::string style = a == "--style" ? args[++i] : a.substr(kStyleIs.size());
      if (style != "classic" && style != "journal") {
        err << "vellum: unknown style " << style << " (classic or journal)\n" << kUsage;
        return kFailed;
      }
      opt.style = style == "journal" ? StyleOption::Journal : StyleOption::Classic;
    } else if (a == "--elements" || a.starts_with(kElementsIs) || a == "--phases" || a.starts_with(kPhasesIs)) {
      const bool elements = a == "--elements" || a.starts_with(kElementsIs);
      const std::string_view option = elements ? "--elements" : "--phases";
      const char* what = elements ? "a list of elements" : "a list of phases";
      std::string list;
      if (a == option) {
        if (i + 1 == args.size()) {
          err << "vellum: " << option << " needs " << what << '\n' << kUsage;
          return kFailed;
        }
        list = args[++i];
      } else {
        list = a.substr(option.size() + 1);
      }
      std::vector<std::string>& names = elements ? env.request.elements : env.request.phases;
      names.clear();
      // Names between commas, without the blanks around them, in upper
      // case as a database writes its symbols and phases.
      std::size_t start = 0;
      for (std::size_t k = 0; k <= list.size(); ++k)
        if (k == list.size() || list[k] == ',') {
          std::string_view el = std::string_view(list).substr(start, k - start);
          el.remove_prefix(std::min(el.find_first_not_of(" \t"), el.size()));
          el.remove_suffix(el.size() - (el.find_last_not_of(" \t") + 1));
          if (!el.empty()) {
            std::string& name = names.emplace_back(el);
            for (char& c : name)
              c = upcase(c);
          }
          start = k + 1;
        }
      if (names.empty()) {
        err << "vellum: " << option << " needs " << what << '\n' << kUsage;
        return kFailed;
      }
    } else if (a == "-o" || a == "--output" || a.starts_with(kOutputIs)) {
      if (a.starts_with(kOutputIs)) {
        env.output = a.substr(kOutputIs.size());
      } else if (i + 1 == args.size()) {
        err << "vellum: " << a << " needs a FILE\n" << kUsage;
        return kFailed;
      } else {
        env.output = args[++i];
      }
      if (env.output->empty()) {
        err << "vellum: " << a << " needs a FILE\n" << kUsage;
        return kFailed;
      }
    } else if (a == "--phnames" || a.starts_with(kPhnamesIs)) {
      if (a == "--phnames") {
        if (i + 1 == args.size()) {
          err << "vellum: --phnames needs a FILE\n" << kUsage;
          return kFailed;
        }
        env.phnames = args[++i];
      } else {
        env.phnames = a.substr(kPhnamesIs.size());
      }
    } else {
      err << "vellum: unknown option " << a << '\n' << kUsage;
      return kFailed;
    }
  }
  // The chosen system names a database's document: its symbols in lower
  // case, each once, in alphabetical order, without VA and /- (x-al-zn.tex).
  std::set<std::string> symbols;
  for (const std::string& e : env.request.elements)
    if (!tdb::special(e))
      symbols.insert(e);
  env.documenttag.clear();
  for (std::string e : symbols) {
    for (char& c : e)
      if (iscap(c))
        c = tosmall(c);
    env.documenttag += "-" + e;
  }
  // The check writes no document: what shapes one is no option of it.
  if (env.check) {
    const char* other = opt.style != StyleOption::Unset ? "--style"
                        : env.fragment                  ? "--fragment"
                        : env.listingonly               ? "--listing"
                        : opt.pdf                       ? "--pdf"
                        : env.request.keepgoing         ? "--keep-going"
                        : env.output                    ? "--output"
                                                        : nullptr;
    if (other) {
      err << "vellum: --check writes no document: " << other << " is none of its options\n" << kUsage;
      return kFailed;
    }
  }
  // --fragment is of the journal style, which it chooses when no style is
  // given.
  if (env.fragment && opt.style == StyleOption::Classic) {
    err << "vellum: --fragment takes the journal style\n" << kUsage;
    return kFailed;
  }
  env.journal = opt.style == StyleOption::Journal || env.fragment;
  if (env.fragment && opt.pdf) {
    err << "vellum: --fragment writes no document for --pdf to typeset\n" << kUsage;
    return kFailed;
  }
  if (env.listingonly && env.journal) {
    err << "vellum: --listing writes a listing, in no style\n" << kUsage;
    return kFailed;
  }
  if (env.listingonly && env.output) {
    err << "vellum: --listing writes on standard output, no document for --output to name\n" << kUsage;
    return kFailed;
  }
  // One name for one document.
  if (env.output && opt.listings.size() > 1) {
    err << "vellum: --output names the document of one input, not of " << opt.listings.size() << "\n" << kUsage;
    return kFailed;
  }
  if (env.listingonly && opt.pdf) {
    err << "vellum: --listing writes no document for --pdf to typeset\n" << kUsage;
    return kFailed;
  }
  if (env.phnames) {
    std::error_code ec;
    std::filesystem::path file = env.workdir / *env.phnames;
    if (!std::filesystem::is_regular_file(file, ec)) {
      err << "vellum: " << env.phnames->string() << ": no such phase-name file\n";
      return kFailed;
    }
  }

  auto finish = [&](const Outcome& outcome) -> int {
    if (outcome.status != kCompleted && !outcome.message.empty())
      err << outcome.message << '\n';
    // Every document written is typeset: a database's that --keep-going
    // wrote without some items too (its run keeps its status 1). A run
    // that wrote none has said why.
    if (!opt.pdf || outcome.document.empty())
      return outcome.status;
    if (!pdflatex(outcome.document, err))
      return kFailed;
    std::filesystem::path pdf = outcome.document;
    pdf.replace_extension(".pdf");
    env.out << " PDF written: " << pdf.filename().string() << '\n' << std::flush;
    return outcome.status;
  };

  if (opt.listings.empty())
    return finish(dialogue(env));
  int status = kCompleted;
  for (std::size_t i = 0; i < opt.listings.size(); ++i) {
    if (i > 0)
      env.out << " --- " << opt.listings[i] << '\n' << std::flush;
    status = std::max(status, finish(convert(env, opt.listings[i])));
  }
  return status;
}

} // namespace vellum
