// An in-process run of one routine: the listing's following lines come from
// a string, the document and the terminal go to strings, phnames.lis lives in
// a private temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "base/context.hpp"
#include "phasenames/phnamestex.hpp"

namespace vellum::test {

class TempDir {
public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vellum-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

struct Harness {
  explicit Harness(const std::string& rest = "", const std::string& phnames = "")
      : in(rest), reader(in, "test.dat"), doc(docout, "test.tex"),
        names(dir.path() / "phnames.lis", true, term), ctx{reader, doc, term, names, {}, {}, {}} {
    std::ofstream(dir.path() / "phnames.lis") << phnames;
  }

  // The system's elements by their listed symbols, each with a reference
  // phase typeset as `ref`.
  void system(std::initializer_list<std::string> symbols, const std::string& ref = "fcc") {
    int i = 0;
    for (const std::string& s : symbols) {
      ++i;
      ctx.quire1.elnam.push_back(fit(s, 2));
      ctx.quire1.eltex.push_back(fit(s, 2));
      ctx.quire2.leltex.push_back(s.size() > 1 ? 2 : 1);
      if (s.size() > 1)
        ctx.quire1.eltex.back()[1] = tosmall(s[1]);
      ctx.quire1.refph.push_back(fit("REF", 24));
      ctx.quire1.reftex.push_back(fit(ref, 24));
      ctx.quire2.lreftex.push_back(static_cast<int>(ref.size()));
    }
    ctx.quire2.nel = i;
    indexelements(ctx.quire1, ctx.quire2);
  }
  void phase(const std::string& tex) {
    ctx.quire1.phtex = fit(tex, 24);
    ctx.quire2.lphtex = static_cast<int>(tex.size());
  }

  // What the document holds so far.
  std::string document() {
    doc.finish();
    return docout.str();
  }

  TempDir dir;
  std::istringstream in;
  std::ostringstream docout;
  std::ostringstream term;
  Listing reader;
  Document doc;
  PhaseNames names;
  Context ctx;
};

} // namespace vellum::test
