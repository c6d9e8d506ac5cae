#include "tdb/frontend.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>

#include "driver/base/text.hpp"
#include "tdb/database.hpp"
#include "tdb/system.hpp"
#include "tdb/writer.hpp"

namespace vellum::tdb {

namespace {

std::string upper(std::string s) {
  for (char& c : s)
    c = upcase(c);
  return s;
}

std::string at(const std::string& label, int line) {
  return "vellum: " + label + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
}

// A report as the terminal shows it: no control byte of the database in it.
std::string safe(std::string line) {
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return quote(line, line.size());
  return line;
}

std::string failed(const std::string& label, std::size_t n) {
  return "vellum: " + label + ": " + std::to_string(n) + (n == 1 ? " item cannot" : " items cannot") +
         " be written in a listing; no document (--keep-going leaves them out)";
}

} // namespace

bool isdatabase(std::string_view name) {
  if (name.size() < 4)
    return false;
  return upper(std::string(name.substr(name.size() - 4))) == ".TDB";
}

std::string documentstem(const std::string& stem, const Options& options) {
  std::set<std::string> symbols;
  for (const std::string& e : options.elements) {
    std::string u = upper(e);
    if (u != "VA" && u != "/-")
      symbols.insert(u);
  }
  std::string s = stem;
  for (std::string e : symbols) {
    for (char& c : e)
      if (iscap(c))
        c = tosmall(c);
    s += "-" + e;
  }
  return s;
}

Prepared::Prepared() = default;
Prepared::Prepared(Prepared&&) noexcept = default;
Prepared& Prepared::operator=(Prepared&&) noexcept = default;
Prepared::~Prepared() = default;

namespace {

// The listing as its reader takes it: each time the text made so far is
// read, the writer adds the next phases to it.
class Pulled final : public PulledListing, private std::streambuf {
public:
  Pulled(Database&& db, System&& sys, std::string label)
      : db_(std::move(db)), sys_(std::move(sys)), label_(std::move(label)), writer_(db_, sys_, label_, errors_),
        in_(this) {}

  std::istream& stream() override { return in_; }

  bool failed(std::vector<std::string>& reports, std::string& summary) const override {
    if (errors_.empty())
      return false;
    for (const Report& e : errors_)
      reports.push_back(at(label_, e.line) + safe(e.text));
    summary = vellum::tdb::failed(label_, errors_.size());
    return true;
  }

private:
  int_type underflow() override {
    if (gptr() == egptr()) {
      text_.clear();
      while (text_.size() < kPiece && writer_.next(text_)) {
      }
      setg(text_.data(), text_.data(), text_.data() + text_.size());
    }
    return gptr() == egptr() ? traits_type::eof() : traits_type::to_int_type(*gptr());
  }

  static constexpr std::size_t kPiece = std::size_t{1} << 18;
  Database db_;
  System sys_;
  std::string label_;
  std::vector<Report> errors_;
  ListingWriter writer_;
  std::string text_;
  std::istream in_;
};

// The listing of the system that `options` choose from a database that was
// read (with `error` when it could not be).
Prepared prepare(Database& db, const std::optional<Report>& error, const std::string& label, const Options& options,
                 std::ostream* sink, bool pull) {
  Prepared out;
  if (error) {
    for (const Report& n : db.notes)
      out.reports.push_back(at(label, n.line) + "note: " + safe(n.text));
    out.result = Prepared::Failed;
    out.summary = at(label, error->line) + safe(error->text);
    return out;
  }
  if (db.commands == 0) {
    out.result = Prepared::Failed;
    out.summary = "vellum: " + label + ": the database is empty: it holds no command";
    return out;
  }
  std::vector<std::string> symbols;
  for (const std::string& e : options.elements)
    symbols.push_back(upper(e));
  std::string unknown;
  System sys = choose(db, symbols, unknown);
  if (!unknown.empty()) {
    std::string have;
    for (const Element& e : db.elements)
      if (e.symbol != "VA" && e.symbol != "/-")
        have += (have.empty() ? "" : ", ") + quote(e.symbol);
    out.result = Prepared::NoElement;
    out.summary = "vellum: " + label + ": no element " + quote(unknown) + " (the database has " + have + ")";
    return out;
  }
  // Notes in the order of the database's lines; those on the whole
  // database last.
  std::vector<Report> notes = db.notes;
  notes.insert(notes.end(), sys.notes.begin(), sys.notes.end());
  std::stable_sort(notes.begin(), notes.end(), [](const Report& a, const Report& b) {
    return (a.line == 0 ? INT32_MAX : a.line) < (b.line == 0 ? INT32_MAX : b.line);
  });
  for (const Report& n : notes)
    out.reports.push_back(at(label, n.line) + "note: " + safe(n.text));
  if (sys.syntax) {
    out.result = Prepared::Failed;
    out.summary = at(label, sys.syntax->line) + safe(sys.syntax->text);
    return out;
  }
  if (db.phases.empty()) {
    out.result = Prepared::Failed;
    out.summary = "vellum: " + label +
                  ": the database defines no PHASE (an addition to another database?); nothing to "
                  "typeset";
    return out;
  }
  if (sys.phases.empty()) {
    out.result = Prepared::Failed;
    out.summary = "vellum: " + label + ": no phase of the database has constituents in this system";
    return out;
  }
  std::vector<Report> errors = sys.errors;
  if (!errors.empty() && !options.keepgoing) {
    for (const Report& e : errors)
      out.reports.push_back(at(label, e.line) + safe(e.text));
    out.result = Prepared::Failed;
    out.summary = failed(label, errors.size());
    return out;
  }
  if (pull && fitsalways(sys)) {
    out.pulled = std::make_unique<Pulled>(std::move(db), std::move(sys), label);
    return out;
  }
  std::ostringstream held;
  writelisting(db, sys, label, sink ? *sink : held, errors);
  if (!sink)
    out.listing = std::move(held).str();
  for (const Report& e : errors)
    out.reports.push_back(at(label, e.line) + safe(e.text));
  if (errors.empty())
    return out;
  if (!options.keepgoing) {
    out.result = Prepared::Failed;
    out.summary = failed(label, errors.size());
    return out;
  }
  // What was left out, by name.
  for (const KeptPhase& k : sys.phases)
    for (const Parameter* p : k.parameters)
      if (sys.leftparameters.count(p))
        out.reports.push_back(at(label, p->line) + "left out: parameter " + describe(*p));
  for (const Function* f : sys.functions)
    if (sys.leftfunctions.count(f))
      out.reports.push_back(at(label, f->line) + "left out: function " + quote(f->name));
  out.result = Prepared::Partial;
  out.summary = "vellum: " + label + ": the document lacks what could not be written (" +
                std::to_string(errors.size()) + (errors.size() == 1 ? " item)" : " items)");
  return out;
}

} // namespace

Prepared prepare(std::string_view text, const std::string& label, const Options& options, std::ostream* listing) {
  std::optional<Report> error;
  Database db = readdatabase(text, error);
  return prepare(db, error, label, options, listing, false);
}

Prepared prepare(std::istream& in, const std::string& label, const Options& options, std::ostream* listing, bool pull) {
  std::optional<Report> error;
  bool unreadable = false;
  Database db = readdatabase(in, error, unreadable);
  if (unreadable) {
    Prepared out;
    out.result = Prepared::Unreadable;
    out.summary = "vellum: " + label + ": cannot read the database";
    return out;
  }
  return prepare(db, error, label, options, listing, pull);
}

} // namespace vellum::tdb
