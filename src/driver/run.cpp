#include "driver/run.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "driver/base/context.hpp"
#include "driver/elements.hpp"
#include "driver/base/errors.hpp"
#include "driver/phaseheader.hpp"
#include "phasenames/phnamestex.hpp"
#include "functions/fun2latex.hpp"
#include "parameters/par2latex.hpp"

namespace vellum {

namespace {

constexpr std::string_view kBanner = " This is a program reading a LIST-DATA output\n"
                                     " from Thermo-Calc and generating a LaTeX output\n"
                                     " for nice publishing.  Output will be generated on a\n"
                                     " file with same name as input but with extention tex.\n"
                                     " Please note:\n"
                                     " - Phase names will be taken from file phnames.lis\n"
                                     " - Temperature ranges for interaction parameters ignored\n"
                                     " - UPPER case for all constituents except elements\n"
                                     "\n"
                                     " Input file name:\n";

constexpr std::string_view kPreamble[] = {
    "\\documentclass[12pt]{article}",
    "\\textwidth 150mm",
    "\\textheight 220mm",
    "\\oddsidemargin  5mm",
    "\\evensidemargin  5mm",
    "\\topmargin -20pt",
    "\\usepackage{amssymb}",
    "%\\usepackage[utopia]{mathdesign}",
    "%\\pagestyle{empty}",
    "\\begin{document}",
    "\\vspace{5mm}",
};

std::unique_ptr<std::istream> openfile(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw IoFailure{path.filename().string() + ": cannot open the listing: it is a directory"};
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in)
    throw IoFailure{path.filename().string() + ": cannot open the listing: " + std::strerror(errno)};
  return in;
}

std::unique_ptr<std::ostream> createfile(const std::filesystem::path& path) {
  // The document writer buffers by itself: the file stream need not.
  auto out = std::make_unique<std::ofstream>();
  out->rdbuf()->pubsetbuf(nullptr, 0);
  out->open(path, std::ios::binary | std::ios::trunc);
  if (!*out)
    throw IoFailure{path.filename().string() + ": cannot create the document: " + std::strerror(errno)};
  return out;
}

// Skips to the "SPECIES " header, then past the first blank line after it.
void species(Context& ctx, Line& line, int& nlines) {
  ctx.listing.skipto(line, nlines, "SPECIES ");
  do
    ctx.listing.need(line, nlines);
  while (!line.blank());
}

// The listing's sections in their order, from the element table to the
// function list.
int sections(Context& ctx) {
  int nlines = 0;
  debugs();
  Line line;
  elements(ctx, line, nlines);
  species(ctx, line, nlines);
  int p = 1;
  do {
    ctx.listing.need(line, nlines);
    p = 1;
  } while (eoline(line, p));
  for (;;) {
    if (!phasehead(ctx, line, nlines))
      ctx.listing.need(line, nlines);
    p = 1;
    int mode = 0;
    par2latex(ctx, line, p, mode, nlines);
    // Between phases: blank lines, then the next phase, the function list
    // or the end of the listing.
    while (eoline(line, p)) {
      if (!ctx.listing.next(line, nlines))
        return nlines;
      p = 1;
    }
    if (line.cols(2, 8) == "SYMBOL ") {
      ctx.doc.exact("{\\large \\bf Functions}");
      mode = 1;
      ctx.listing.need(line, nlines);
      p = 1;
      const int tabflag = 0;
      fun2latex(ctx, line, p, mode, nlines, tabflag);
      return nlines;
    }
  }
}

bool samefile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::exists(b, ec) && std::filesystem::equivalent(a, b, ec);
}

} // namespace

void debugs() {}

FileNames filenames(std::string_view answer) {
  std::string f = fit(answer, 80);
  std::size_t col = f.find('.');
  if (col == std::string::npos) {
    col = f.find(' ');
    if (col == std::string::npos) {
      // A name that fills all 80 columns keeps them and gains ".dat".
      col = f.size();
      f += ".dat";
    } else {
      f = fit(f.substr(0, col) + ".dat", 80);
    }
  }
  std::string listing = f.substr(0, f.find_last_not_of(' ') + 1);
  return {listing, f.substr(0, col + 1) + "tex"};
}

Outcome dialogue(Environment& env) {
  env.out << kBanner << std::flush;
  // One line, read character by character: a block read would wait for more
  // than the user types.
  std::string answer;
  if (!std::getline(env.in, answer))
    return {kFailed, "vellum: no listing name: the terminal input ended", {}};
  if (!answer.empty() && answer.back() == '\r')
    answer.pop_back();
  return convert(env, answer);
}

Outcome convert(Environment& env, std::string_view answer) {
  Outcome outcome;
  try {
    const FileNames names = filenames(answer);
    const std::filesystem::path listpath = env.workdir / names.listing;
    const std::filesystem::path docpath = env.workdir / names.document;
    auto listing = (env.openlisting ? env.openlisting : openfile)(listpath);
    if (samefile(listpath, docpath))
      throw IoFailure{names.document + ": the document would replace the listing itself; nothing written"};
    auto docstream = (env.createdoc ? env.createdoc : createfile)(docpath);
    outcome.document = docpath;
    Document doc(*docstream, names.document);
    Listing lines(*listing, names.listing);
    const bool custom = env.phnames.has_value();
    PhaseNames table(env.workdir / (custom ? *env.phnames : "phnames.lis"), !custom, env.out,
                     custom ? env.phnames->string() : "phnames.lis");
    Context ctx{lines, doc, env.out, table, {}, {}, {}};
    for (std::string_view rec : kPreamble)
      doc.exact(rec);
    const int nlines = sections(ctx);
    doc.listrec("\\end{document}");
    doc.finish();
    env.out << "  read  " << nlines << " lines\n" << std::flush;
  } catch (const Stop& stop) {
    env.out.flush();
    outcome.status = kStopped;
    outcome.message = stop.message;
  } catch (const IoFailure& failure) {
    env.out.flush();
    outcome.status = kFailed;
    outcome.message = "vellum: " + failure.what;
  }
  return outcome;
}

} // namespace vellum
