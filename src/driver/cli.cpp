#include "driver/cli.hpp"

#include <algorithm>
#include <system_error>

#include "driver/pdflatex.hpp"

namespace vellum {

namespace {

constexpr std::string_view kUsage = "usage: vellum [--pdf] [--phnames FILE] [--] [LISTING...]\n";
constexpr std::string_view kHelp = "Converts LIST-DATA listings of thermodynamic assessments into LaTeX documents.\n"
                                   "\n"
                                   "With no LISTING, asks for the listing's name at the prompt. Each LISTING is\n"
                                   "converted as if its name had been typed there: a file name without \".\" gets\n"
                                   "\".dat\", and the document, in the listing's folder, is its file name up to the\n"
                                   "first \".\" followed by \"tex\". It takes its name only when the run completes.\n"
                                   "\n"
                                   "options:\n"
                                   "  --pdf            run pdflatex on each completed document\n"
                                   "  --phnames FILE   take phase names from FILE, not the phnames.lis beside\n"
                                   "                   the listing\n"
                                   "  -h, --help       show this text\n"
                                   "  --version        show the version\n"
                                   "  --               end of options\n"
                                   "\n"
                                   "exit status: 0 completed, 1 stopped on the listing's content, 2 a file,\n"
                                   "stream or pdflatex failed, or a usage error.\n";

struct Options {
  bool pdf = false;
  std::vector<std::string> listings;
};

} // namespace

int cli(const std::vector<std::string>& args, Environment& env, std::ostream& err) {
  Options opt;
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
    } else if (a == "--phnames" || a.rfind("--phnames=", 0) == 0) {
      if (a == "--phnames") {
        if (i + 1 == args.size()) {
          err << "vellum: --phnames needs a FILE\n" << kUsage;
          return kFailed;
        }
        env.phnames = args[++i];
      } else {
        env.phnames = a.substr(10);
      }
    } else {
      err << "vellum: unknown option " << a << '\n' << kUsage;
      return kFailed;
    }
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
    if (outcome.status != kCompleted || !opt.pdf)
      return outcome.status;
    if (!pdflatex(outcome.document, err))
      return kFailed;
    std::filesystem::path pdf = outcome.document;
    pdf.replace_extension(".pdf");
    env.out << " PDF written: " << pdf.filename().string() << '\n' << std::flush;
    return kCompleted;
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
