#include "driver/cli.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>

namespace vellum {

namespace {

constexpr std::string_view kUsage = "usage: vellum [--pdf] [--phnames FILE] [--] [LISTING...]\n";
constexpr std::string_view kHelp =
    "Converts LIST-DATA listings of thermodynamic assessments into LaTeX documents.\n"
    "\n"
    "With no LISTING, asks for the listing's name at the prompt. Each LISTING is\n"
    "converted as if its name had been typed there: a name without \".\" gets \".dat\",\n"
    "and the document is the name up to its first \".\" followed by \"tex\".\n"
    "\n"
    "options:\n"
    "  --pdf            run pdflatex on each completed document\n"
    "  --phnames FILE   take phase names from FILE instead of ./phnames.lis\n"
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

// Runs pdflatex on `doc` in its folder, never through a shell and never
// with shell escapes: the document carries text from the listing.
bool pdflatex(const std::filesystem::path& doc, std::ostream& err) {
  const char* env = std::getenv("VELLUM_PDFLATEX");
  const std::string program = env && *env ? env : "pdflatex";
  std::string name = doc.filename().string();
  if (!name.empty() && name[0] == '-')
    name = "./" + name;
  const std::filesystem::path dir = doc.parent_path();
  std::vector<std::string> argv = {program, "-no-shell-escape", "-interaction=nonstopmode", "-halt-on-error", name};
  std::vector<char*> cargv;
  for (std::string& a : argv)
    cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) {
    err << "vellum: cannot start " << program << ": " << std::strerror(errno) << '\n';
    return false;
  }
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    if (!dir.empty() && ::chdir(dir.c_str()) != 0)
      ::_exit(126);
    ::execvp(cargv[0], cargv.data());
    ::_exit(errno == ENOENT ? 127 : 126);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    err << "vellum: " << program << " not found; install pdflatex or set VELLUM_PDFLATEX\n";
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::filesystem::path log = doc;
    log.replace_extension(".log");
    err << "vellum: " << program << " failed on " << doc.filename().string() << "; see " << log.filename().string()
        << '\n';
    return false;
  }
  return true;
}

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
      return 0;
    } else if (a == "--version") {
      env.out << "vellum " << VELLUM_VERSION << '\n' << std::flush;
      return 0;
    } else if (a == "--pdf") {
      opt.pdf = true;
    } else if (a == "--phnames" || a.rfind("--phnames=", 0) == 0) {
      if (a == "--phnames") {
        if (i + 1 == args.size()) {
          err << "vellum: --phnames needs a FILE\n" << kUsage;
          return 2;
        }
        env.phnames = args[++i];
      } else {
        env.phnames = a.substr(10);
      }
    } else {
      err << "vellum: unknown option " << a << '\n' << kUsage;
      return 2;
    }
  }
  if (env.phnames) {
    std::error_code ec;
    std::filesystem::path file = env.workdir / *env.phnames;
    if (!std::filesystem::is_regular_file(file, ec)) {
      err << "vellum: " << env.phnames->string() << ": no such phase-name file\n";
      return 2;
    }
  }

  auto finish = [&](const Outcome& outcome) {
    if (outcome.status != 0 && !outcome.message.empty())
      err << outcome.message << '\n';
    if (outcome.status != 0 || !opt.pdf)
      return outcome.status;
    if (!pdflatex(outcome.document, err))
      return 2;
    std::filesystem::path pdf = outcome.document;
    pdf.replace_extension(".pdf");
    env.out << " PDF written: " << pdf.filename().string() << '\n' << std::flush;
    return 0;
  };

  if (opt.listings.empty())
    return finish(dialogue(env));
  int status = 0;
  for (std::size_t i = 0; i < opt.listings.size(); ++i) {
    if (i > 0)
      env.out << " --- " << opt.listings[i] << '\n' << std::flush;
    status = std::max(status, finish(convert(env, opt.listings[i])));
  }
  return status;
}

} // namespace vellum
