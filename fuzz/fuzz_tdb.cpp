// libFuzzer target: the database front end on the fuzz input as a TDB file,
// for the default system and for a two-element one, and the conversion core
// on every listing it gives, and the journal document of each; and the input's statements read from a stream
// in blocks of a few bytes, which must be those of the whole text; and each
// line of the input as an expression, whose one-pass listing form (when it
// is made) must be the one its terms give, and which the journal's reader
// reads whenever the listing's does; and the listing made as it is
// read (or written to its scratch file), which must be the one written. Runs in a
// private temporary working directory that holds a small fixed phnames.lis;
// document and terminal are discarded.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "check/check.hpp"
#include "driver/run.hpp"
#include "harness.hpp"
#include "tdb/assess.hpp"
#include "tdb/expression.hpp"
#include "tdb/frontend.hpp"
#include "tdb/quickform.hpp"
#include "tdb/source.hpp"
#include "tdb/statements.hpp"

// A database read from a stream in small blocks gives the statements of its
// whole text.
void samestatements(const std::string& text) {
  vellum::tdb::Scan whole = vellum::tdb::statements(text);
  std::vector<vellum::tdb::Statement> streamed;
  std::istringstream in(text);
  bool unreadable = false;
  const int unterminated = vellum::tdb::statements(
      in, [&](vellum::tdb::Statement& st) { streamed.push_back(std::move(st)); }, unreadable, 7);
  if (unreadable || unterminated != whole.unterminated || streamed.size() != whole.statements.size())
    __builtin_trap();
  for (std::size_t i = 0; i < streamed.size(); ++i) {
    const vellum::tdb::Statement& a = whole.statements[i];
    const vellum::tdb::Statement& b = streamed[i];
    if (a.word != b.word || a.body != b.body || a.line != b.line || a.breaks != b.breaks || a.runon != b.runon ||
        a.unended != b.unended)
      __builtin_trap();
  }
}

// Every line of `text` read as an expression: when the one-pass form is
// made, it is the listing form of its terms, with the same names and LOG.
void samequickform(const std::string& text) {
  vellum::tdb::Quick quick;
  std::string scratch;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t nl = text.find('\n', from);
    if (nl == std::string::npos)
      nl = text.size();
    const std::string_view line = std::string_view(text).substr(from, nl - from);
    from = nl + 1;
    if (!vellum::tdb::quickform(line, nullptr, quick, scratch))
      continue;
    const vellum::tdb::Expression e = vellum::tdb::Expression::parse(line);
    if (!e.ok())
      __builtin_trap();
    const vellum::tdb::Printed p = e.print();
    if (!p.error.empty() || p.text != quick.text || e.names() != quick.names || e.usedlog() != quick.log)
      __builtin_trap();
  }
}

// The listing a run reads from its source, made as it is read or written
// to a scratch file first, is the one prepare() writes, with the same
// verdict.
void samesource(const std::string& text) {
  std::istringstream in(text);
  vellum::tdb::Source source(in, "fuzz.tdb", {});
  std::string got;
  if (std::istream* listing = source.given().listing) {
    std::ostringstream all;
    all << listing->rdbuf();
    got = all.str();
  }
  const vellum::tdb::Verdict v = source.verdict();
  std::string written;
  const vellum::tdb::Verdict w = vellum::tdb::prepare(text, "fuzz.tdb", {}, written);
  const bool listed = v.kind == vellum::tdb::Verdict::Complete || v.kind == vellum::tdb::Verdict::Partial;
  if (v.kind != w.kind || v.reports.size() != w.reports.size() || (listed && got != written))
    __builtin_trap();
}

// The check of the whole database reads every expression and evaluates
// every limit without a crash, a hang or a finding without words.
void checks(const std::string& text) {
  vellum::tdb::Request request;
  request.use = vellum::tdb::Request::Use::Check;
  vellum::tdb::Verdict verdict;
  const std::unique_ptr<vellum::tdb::Chosen> c = vellum::tdb::select(text, "fuzz.tdb", request, verdict);
  if (!c)
    return;
  vellum::assessment::Assessment a = vellum::tdb::assess(*c);
  vellum::tdb::ChosenPhases phases(*c);
  const vellum::check::Summary s = vellum::check::check(a, phases);
  for (const vellum::check::Finding& f : s.findings) {
    if (f.text.empty())
      __builtin_trap();
    // A reference's key is the database's own text, in its own case: a
    // key may be named inf.
    if (f.text.starts_with("reference "))
      continue;
    for (const char* number : {" nan", " -nan", " inf", " -inf", "(nan", "(-nan", "(inf", "(-inf"})
      if (f.text.find(number) != std::string::npos)
        __builtin_trap();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Discard sink;
  const std::string text(reinterpret_cast<const char*>(data), size);
  samestatements(text);
  samequickform(text);
  samesource(text);
  checks(text);
  // Both styles, for the default system and for a two-element one.
  for (int pass = 0; pass < 4; ++pass) {
    std::ostream term(&sink);
    std::istringstream in;
    vellum::Environment env{in, term, fuzz::workdir(), {}, {}, {}};
    env.err = &term;
    env.request.keepgoing = true;
    if (pass % 2 == 1)
      env.request.elements = {"AL", "ZN"};
    env.route = pass >= 2 ? vellum::Route::Journal : vellum::Route::Classic;
    env.openlisting = [&](const std::filesystem::path&) { return std::make_unique<std::istringstream>(text); };
    env.createdoc = [](const std::filesystem::path&) { return std::make_unique<std::ostream>(&sink); };
    (void)vellum::convert(env, "fuzz.tdb");
  }
  return 0;
}
