#include "tdb/forms.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>

#include "base/text.hpp"
#include "expressions/gas.hpp"
#include "tdb/expression.hpp"
#include "tdb/quickform.hpp"
#include "tdb/reach.hpp"

namespace vellum::tdb {

namespace {

// Each range read into its listing form, in place; the others of the
// system's walk are the reach's.
class Former final : public RangeReader {
public:
  Former(Database& db, const System& sys, Forms& out)
      : db_(db), sys_(sys), out_(out), reach_(db, sys, out, *this, true) {
    rename_ = [this](const std::string& n) -> const std::string& { return sys_.name(n); };
    // Names pass through it only when some function is renamed.
    renaming_ = sys_.renames.empty() ? nullptr : &rename_;
  }

  void run() { reach_.run(); }
  void usual();
  void keptonly();
  void renamed();

  bool read(Range& r, const Subject& item) override { return r.written || form(r, item); }

private:
  bool form(Range& r, const Subject& item);
  const Function* usualas(const Function* f, std::string_view usual);

  Database& db_;
  const System& sys_;
  Forms& out_;
  Reach reach_;
  Rename rename_;
  const Rename* renaming_ = nullptr;
  // Room the forms are made in, kept from range to range.
  Quick quick_;
  std::string scratch_;
  std::vector<const std::string*> refs_;
  bool lognoted_ = false;
};

// One range put into its listing form. The commonest expressions are
// written in one pass; the others are read into terms first.
bool Former::form(Range& r, const Subject& item) {
  Printed p;
  std::optional<Expression> read;
  if (!quickform(r.expr(), renaming_, quick_, scratch_)) {
    read = Expression::parse(r.expr());
    if (read->ok())
      p = read->print(renaming_);
    const std::string& why = read->ok() ? p.error : read->error();
    if (read->malformed()) {
      if (!out_.syntax)
        out_.syntax = Report{r.line, item.name() + ": a malformed expression: " + why};
      return false;
    }
    if (!why.empty()) {
      out_.errors.push_back({r.line, item.name() + " cannot be written in a listing: " + why});
      return false;
    }
  }
  const std::string& text = read ? p.text : quick_.text;
  const std::vector<std::string>& used = read ? read->names() : quick_.names;
  const bool usedlog = read ? read->usedlog() : quick_.log;
  if (text.size() > UINT32_MAX) {
    out_.errors.push_back({r.line, item.name() + " cannot be written in a listing: an expression too long"});
    return false;
  }
  // The listing form takes the place of the text it was read from when it
  // fits there, as it mostly does (blanks and "#" are dropped).
  if (text.size() > r.size)
    r.text = db_.arena.text(text).data();
  else if (!text.empty())
    std::memcpy(r.text, text.data(), text.size());
  r.size = static_cast<std::uint32_t>(text.size());
  refs_.clear();
  for (const std::string& n : used)
    refs_.push_back(db_.names.intern(n));
  r.nameat = db_.arena.copy(std::span<const std::string* const>(refs_)).data();
  r.nnames = static_cast<std::uint32_t>(refs_.size());
  r.written = true;
  r.named = true;
  if (usedlog && !lognoted_) {
    out_.notes.push_back({r.line, "LOG read as the natural logarithm"});
    lognoted_ = true;
  }
  return true;
}

// With parameters left out, the functions listed are those that the
// parameters kept (and the database's own R and RTLNP) reach, directly or
// through others; one left out stays among them, to be named.
void Former::keptonly() {
  reach_.keptonly();
}

// The database's function `f` where it is not the usual one; null when it
// is, or is not defined.
const Function* Former::usualas(const Function* f, std::string_view usual) {
  if (!f)
    return nullptr;
  if (out_.leftfunctions.count(f))
    return f; // reported already; left out with --keep-going
  const bool same = expressions::usualfunction(f->name, f->def.ranges, [](const Range& r) {
    return r.written ? std::optional<std::string>(r.expr()) : std::nullopt;
  });
  if (same)
    return nullptr;
  std::string shown;
  for (const Range& r : f->def.ranges)
    shown += (shown.empty() ? "" : "; ") + std::string(r.written ? r.expr() : std::string_view("?"));
  out_.notes.push_back({f->line, "function " + f->name + " is the database's own (" + quote(shown) +
                                     "), not the usual " + std::string(usual) + "; the listing carries it"});
  return f;
}

void Former::usual() {
  out_.ownr = usualas(reach_.defined("R"), "+" + std::string(expressions::kGasConstantText));
  out_.ownrtlnp = usualas(reach_.defined("RTLNP"), expressions::kUsualRtlnp);
}

void Former::renamed() {
  for (const Function* f : out_.functions)
    if (sys_.renames.count(f->name))
      out_.notes.push_back({f->line, "function " + f->name + " is listed as " + sys_.name(f->name) +
                                         ", since a name of one or two characters beginning with " +
                                         f->name.substr(0, 1) + " reads as a variable or an exponent"});
}

} // namespace

Forms forms(Database& db, const System& sys) {
  Forms out;
  // A listing does not link an ordered phase to its disordered part.
  for (const KeptPhase& k : sys.phases)
    if (const Phase& p = *k.phase; !p.dispart.empty())
      out.notes.push_back({p.line, "phase " + quote(p.name) + " and its disordered part " + quote(p.dispart) +
                                       " are listed as two phases; the link between them is not shown"});
  Former f(db, sys, out);
  f.run();
  f.usual();
  f.keptonly();
  f.renamed();
  return out;
}

} // namespace vellum::tdb
