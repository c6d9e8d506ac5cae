#include "tdb/database.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <cstdint>
#include <tuple>
#include <unordered_map>

#include "assessment/assessment.hpp"
#include "base/text.hpp"
#include "tdb/caps.hpp"
#include "tdb/references.hpp"
#include "tdb/statements.hpp"

namespace vellum::tdb {

namespace {

struct Syntax {
  int line;
  std::string what;
};

// What separates words in a statement's body, whose tabs and line ends are
// blanks already.
bool blank(char c) {
  return c == ' ';
}

// A cursor over one statement's body.
class Cursor {
public:
  explicit Cursor(const Statement& st) : st_(st), s_(st.body) {}

  void skip() {
    while (i_ < s_.size() && blank(s_[i_]))
      ++i_;
  }
  bool end() {
    skip();
    return i_ >= s_.size();
  }
  // The next blank-delimited word ("" at the end), a view of the body.
  std::string_view word() {
    skip();
    const std::size_t a = i_;
    while (i_ < s_.size() && !blank(s_[i_]))
      ++i_;
    return std::string_view(s_).substr(a, i_ - a);
  }
  std::string rest() {
    skip();
    std::string r(trimmed(std::string_view(s_).substr(i_)));
    i_ = s_.size();
    return r;
  }
  char peek() {
    skip();
    return i_ < s_.size() ? s_[i_] : '\0';
  }
  std::size_t pos() const { return i_; }
  void seek(std::size_t p) { i_ = p; }
  int line() const { return st_.lineat(i_); }
  int lineat(std::size_t at) const { return st_.lineat(at); }
  const std::string& body() const { return s_; }
  const Statement& statement() const { return st_; }
  [[noreturn]] void fail(const std::string& what) const { throw Syntax{line(), what}; }

private:
  const Statement& st_;
  const std::string& s_;
  std::size_t i_ = 0;
};

std::optional<Decimal> number(std::string_view w) {
  return Decimal::parse(w);
}

// Keeps `item` under its name, unless the name is taken: then the first
// definition is kept, with a note.
template <class T>
void define(std::vector<T>& items, std::unordered_map<std::string, std::size_t>& at, std::string_view kind,
            const std::string& name, T&& item, Database& db) {
  if (!at.emplace(name, items.size()).second) {
    db.notes.push_back(
        {item.line, std::string(kind) + " " + quote(name) + " defined again; the first definition is kept"});
    return;
  }
  items.push_back(std::move(item));
}

// The commonest definition: one range between limits written as numbers,
// "low expr; high N [ref]", read as the general reading below reads it.
// False, with nothing read, for any other.
bool onerange(Cursor& c, Database& db, Ranged& r) {
  const std::string_view s = c.body();
  const std::size_t n = s.size();
  std::size_t i = c.pos();
  const auto blanks = [&] {
    while (i < n && s[i] == ' ')
      ++i;
  };
  const auto word = [&] {
    const std::size_t a = i;
    while (i < n && s[i] != ' ')
      ++i;
    return s.substr(a, i - a);
  };
  // A limit written as a number, with the blanks around it; null for any
  // other word (",," among them).
  const auto limit = [&]() -> const Limit* {
    blanks();
    const std::string_view w = word();
    const Limit* d = w.empty() || w[0] == ',' ? nullptr : db.limit(w);
    blanks();
    return d;
  };
  const Limit* low = limit();
  const std::size_t a = i;
  const std::size_t semi = s.find(';', a);
  if (!low || semi == std::string_view::npos || a == semi)
    return false;
  i = semi + 1;
  const Limit* high = limit();
  if (!high || i == n || s[i] != 'N' || semi - a > UINT32_MAX)
    return false;
  Range range;
  c.seek(a);
  range.line = c.line();
  range.text = db.arena.text(s.substr(a, semi - a)).data();
  range.size = static_cast<std::uint32_t>(semi - a);
  range.high = high;
  r.low = low;
  r.ranges = db.arena.copy(std::span<const Range>(&range, 1));
  c.seek(i); // at the "N": the rest is the reference
  return true;
}

// The number before the second point of a word of digits and points that
// holds two or more; null for any other word.
const Limit* doubled(std::string_view w, Database& db) {
  if (w.find_first_not_of("0123456789.") != std::string_view::npos)
    return nullptr;
  const std::size_t first = w.find('.');
  const std::size_t second = first == std::string_view::npos ? first : w.find('.', first + 1);
  return second == std::string_view::npos ? nullptr : db.limit(w.substr(0, second));
}

// The commas a word begins with: ",," (or more) stands for a default limit.
std::size_t commas(std::string_view w) {
  std::size_t k = 0;
  while (k < w.size() && w[k] == ',')
    ++k;
  return k;
}

// "low expr; high Y expr; ... high N [ref]", read in general.
Ranged generalranged(Cursor& c, Database& db, int start) {
  Ranged r;
  r.low = db.tlow;
  // The ranges go to the arena once all are read; a few wait here, more in
  // a list of their own.
  std::array<Range, 8> few;
  std::size_t nfew = 0;
  std::vector<Range> many;
  const auto add = [&](const Range& x) {
    if (nfew < few.size()) {
      few[nfew++] = x;
      return;
    }
    if (many.empty())
      many.assign(few.begin(), few.end());
    many.push_back(x);
  };
  const auto last = [&]() -> const Range& { return many.empty() ? few[nfew - 1] : many.back(); };
  const auto done = [&] {
    r.ranges = db.arena.copy(many.empty() ? std::span<const Range>(few.data(), nfew) : std::span<const Range>(many));
    return r;
  };
  // The low limit: a number (or ",,") followed by more before the ";".
  {
    const std::size_t at = (c.skip(), c.pos());
    const std::string_view w = c.word();
    const std::size_t semi = c.body().find(';', at);
    if (w.rfind(",,", 0) == 0) {
      c.seek(at + commas(w));
    } else if (const Limit* d = db.limit(w);
               d && semi != std::string::npos && c.body().find_first_not_of(' ', c.pos()) < semi) {
      r.low = d;
    } else {
      c.seek(at);
    }
  }
  for (;;) {
    c.skip();
    Range range;
    range.line = c.line();
    const std::size_t a = c.pos();
    const std::size_t semi = c.body().find(';', a);
    if (semi == std::string::npos)
      c.fail("no \";\" after the expression");
    const std::string_view expr = std::string_view(c.body()).substr(a, semi - a);
    if (expr.size() > UINT32_MAX)
      c.fail("an expression too long");
    range.text = db.arena.text(expr).data();
    range.size = static_cast<std::uint32_t>(expr.size());
    c.seek(semi + 1);
    // The high limit.
    range.high = db.thigh;
    c.skip();
    const std::size_t hp = c.pos();
    const std::string_view w = c.word();
    if (w.rfind(",,", 0) == 0) {
      c.seek(hp + commas(w));
    } else if (const Limit* d = db.limit(w)) {
      range.high = d;
    } else if (w.empty() || w[0] == 'Y' || w[0] == 'N') {
      c.seek(hp); // no limit before the flag: the default one
    } else if (const Limit* cut = doubled(w, db)) {
      // A point typed twice (6000.00.00): the number before the second.
      range.high = cut;
      db.notes.push_back({c.line(), "the limit " + quote(w) + " read as " + cut->decimal.listinglimit()});
    } else {
      c.seek(hp);
      c.fail("the limit " + quote(w) + " is not a number");
    }
    add(range);
    const char flag = c.peek();
    if (flag == 'Y') {
      c.seek(c.pos() + 1);
      continue;
    }
    if (flag == 'N')
      return done(); // the rest is the reference
    const bool more = c.body().find(';', c.pos()) != std::string::npos;
    db.notes.push_back(
        {last().line == 0 ? start : c.line(),
         more ? "no Y after a limit that a further range follows; read as Y" : "no N after the last limit; read as N"});
    if (!more)
      return done();
  }
}

// "low expr; high Y expr; ... high N [ref]": the commonest definition
// read by onerange(), any other in general.
Ranged ranged(Cursor& c, Database& db, int start) {
  Ranged r;
  if (onerange(c, db, r))
    return r;
  return generalranged(c, db, start);
}

// The reference key after a definition's last "N" (or after its last
// limit, when the N is missing); empty when there is none. The first word
// that can be a key is the key: text that cannot (a range's end written
// again, "; 6000.00 N", or a stray ",") and words after the key are
// ignored, with a note.
std::string_view referencekey(Cursor& c, Database& db) {
  if (c.peek() == 'N')
    c.seek(c.pos() + 1);
  if (c.end())
    return {};
  std::string_view key;
  std::string stray;
  int line = 0;
  // Inside a range's end written again, from its ";" to its "N".
  bool range = false;
  while (!c.end()) {
    const std::size_t at = c.pos();
    const std::string_view w = c.word();
    range = range ? w != "N" : w[0] == ';';
    if (!range && key.empty() && w[0] != ';' && w[0] != ',' && w != "N") {
      key = w;
      continue;
    }
    if (stray.empty())
      line = c.lineat(at);
    stray += (stray.empty() ? "" : " ") + std::string(w);
  }
  if (!stray.empty())
    db.notes.push_back({line, "text after the last range that is no reference key ignored: " + quote(stray)});
  return key;
}

// A reference key as the database writes it (08Sun stays 08Sun): its word
// in the text after the definition's last "N" as written, the key in
// capitals where that text does not hold it. MatCalc's "REF:pov14" is the
// key pov14.
std::string_view ownkey(const Statement& st, std::string_view key) {
  std::string_view own = key;
  const std::string_view s = st.owncase;
  // Its line ends are kept.
  const auto apart = [](char ch) { return ch == ' ' || ch == '\n'; };
  for (std::size_t i = 0; i < s.size();) {
    while (i < s.size() && apart(s[i]))
      ++i;
    std::size_t j = i;
    while (j < s.size() && !apart(s[j]))
      ++j;
    bool same = j - i == key.size();
    for (std::size_t k = 0; same && k < key.size(); ++k)
      same = upcase(s[i + k]) == key[k];
    if (same) {
      own = s.substr(i, j - i);
      break;
    }
    i = j;
  }
  if (own.size() > 4 && key.substr(0, 4) == "REF:")
    own.remove_prefix(4);
  return own;
}

// Whether `word` writes `keyword` (parts between "_", or "-"), each part
// abbreviated at most to its first letters: REJ_PH for REJECT_PHASE.
bool writes(std::string_view word, std::string_view keyword) {
  std::size_t i = 0, k = 0;
  while (i <= word.size() && k <= keyword.size()) {
    const std::size_t wi = std::min(word.find_first_of("_-", i), word.size());
    const std::size_t ki = std::min(keyword.find('_', k), keyword.size());
    const std::string_view part = word.substr(i, wi - i), whole = keyword.substr(k, ki - k);
    if (part.empty() || part.size() > whole.size() || whole.substr(0, part.size()) != part)
      return false;
    i = wi + 1;
    k = ki + 1;
    if ((i > word.size()) != (k > keyword.size()))
      return false;
  }
  return true;
}

// DEFAULT_COMMAND: the phases REJECT_PHASE leaves out of every system; the
// other defaults (DEFINE_SYSTEM_ELEMENT...) are the package's own.
void defaults(Cursor& c, Database& db) {
  if (!writes(upcased(c.word()), "REJECT_PHASE"))
    return;
  if (db.rejected.empty())
    db.rejectline = c.line();
  for (std::string_view w = c.word(); !w.empty(); w = c.word())
    db.rejected.push_back(upcased(w));
}

// Each range's limits increase; a range that does not is kept as written,
// with a note.
void increasing(Database& db, const Ranged& r) {
  const Limit* low = r.low;
  for (const Range& range : r.ranges) {
    if (!db.below(low, range.high))
      db.notes.push_back({range.line, "the range from " + low->decimal.listinglimit() + " to " +
                                          range.high->decimal.listinglimit() +
                                          " K does not increase; typeset as written"});
    low = range.high;
  }
}

void element(Cursor& c, Database& db) {
  Element e;
  e.line = c.line();
  e.symbol = c.word();
  if (e.symbol.empty())
    c.fail("ELEMENT without a symbol");
  e.refphase = c.word();
  if (e.refphase.empty())
    c.fail("ELEMENT " + quote(e.symbol) + " without its reference phase");
  e.mass = c.word();
  e.h298 = c.word();
  e.s298 = c.word();
  define(db.elements, db.elementat, "element", e.symbol, std::move(e), db);
}

// SPECIES NAME STOICHIOMETRY: a species and what it is made of (its name,
// when no stoichiometry is written). A quadruplet is kept without one.
void species(Cursor& c, Database& db) {
  Species s;
  s.line = c.line();
  s.name = c.word();
  std::string f(c.word());
  if (s.name.empty())
    c.fail("SPECIES without a name");
  if (f.empty())
    f = s.name;
  if (f.find(',') != std::string::npos) {
    // A quadruplet: its "formula" names other species.
    s.quadruplet = true;
    db.notes.push_back({s.line, "species " + quote(s.name) +
                                    " is a quadruplet of the quasichemical model; left out, with the constituents, "
                                    "phases and parameters that need it"});
    define(db.species, db.speciesat, "species", s.name, std::move(s), db);
    return;
  }
  // A stoichiometry such as AL2O3, FE1/+2, C.5O: element symbols (one or
  // two letters) each followed by an optional amount, then an optional
  // charge.
  const std::size_t slash = f.find('/');
  if (slash != std::string::npos) {
    s.charge = f.substr(slash + 1);
    f.erase(slash);
  }
  for (std::size_t i = 0; i < f.size();) {
    if (!iscap(f[i]))
      c.fail("species " + quote(s.name) + ": cannot read the stoichiometry " + quote(f));
    std::string sym(1, f[i]);
    if (i + 1 < f.size() && iscap(f[i + 1]) && db.element(f.substr(i, 2)))
      sym = f.substr(i, 2);
    else if (i + 1 < f.size() && iscap(f[i + 1]) && !db.element(sym))
      sym = f.substr(i, 2);
    i += sym.size();
    std::size_t j = i;
    while (j < f.size() && (isdig(f[j]) || f[j] == '.'))
      ++j;
    Decimal amount = Decimal::of(1);
    if (j > i) {
      auto d = number(f.substr(i, j - i));
      if (!d)
        c.fail("species " + quote(s.name) + ": cannot read the amount in " + quote(f));
      amount = *d;
    }
    i = j;
    s.formula.emplace_back(sym, amount);
  }
  define(db.species, db.speciesat, "species", s.name, std::move(s), db);
}

void function(Cursor& c, Database& db) {
  Function f;
  f.line = c.line();
  f.name = c.word();
  if (f.name.empty())
    c.fail("FUNCTION without a name");
  f.def = ranged(c, db, f.line);
  if (const std::string_view key = referencekey(c, db); !key.empty())
    f.ref = db.names.intern(ownkey(c.statement(), key));
  increasing(db, f.def);
  define(db.functions, db.functionat, "function", f.name, std::move(f), db);
}

// The phase's name without its options (LIQUID:L is LIQUID).
inline std::string_view phasename(std::string_view w) {
  std::size_t i = 0;
  while (i < w.size() && w[i] != ':')
    ++i;
  return w.substr(0, i);
}

// A short text holds `c` (a plain loop: the texts are a few characters).
inline bool holds(std::string_view s, char c) {
  for (const char x : s)
    if (x == c)
      return true;
  return false;
}

void phase(Cursor& c, Database& db) {
  Phase p;
  p.line = c.line();
  const std::string_view full = c.word();
  p.name = phasename(full);
  if (p.name.empty())
    c.fail("PHASE without a name");
  if (const std::size_t colon = full.find(':'); colon != std::string_view::npos) {
    p.ionic = full.find('Y', colon) != std::string_view::npos;
    p.quasichemical = full.find('Q', colon) != std::string_view::npos;
  }
  std::vector<std::string> words;
  // A ">" after the data begins a description, up to the "!".
  for (std::string_view w = c.word(); !w.empty() && w[0] != '>'; w = c.word())
    words.emplace_back(w);
  std::size_t k = 0;
  if (!words.empty() && !number(words[0]))
    p.types = words[k++];
  std::vector<Decimal> nums;
  for (; k < words.size(); ++k) {
    auto d = number(words[k]);
    if (!d)
      c.fail("phase " + quote(p.name) + ": cannot read the number " + quote(words[k]));
    nums.push_back(*d);
  }
  if (nums.empty())
    c.fail("phase " + quote(p.name) + ": no sublattices");
  // The sublattice count, when it is a whole number that at least as many
  // site counts follow; more numbers are passed over.
  const auto count = nums[0].whole();
  if (count && *count >= 1 && !nums[0].neg && static_cast<std::size_t>(*count) <= nums.size() - 1) {
    const std::size_t n = static_cast<std::size_t>(*count);
    p.sites.assign(nums.begin() + 1, nums.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    if (nums.size() - 1 > n)
      db.notes.push_back({p.line, "phase " + quote(p.name) + ": " + std::to_string(nums.size() - 1 - n) +
                                      (nums.size() - 1 - n == 1 ? " number" : " numbers") +
                                      " after the site counts of its " + std::to_string(n) +
                                      (n == 1 ? " sublattice" : " sublattices") + " ignored"});
  } else {
    p.sites = nums;
    db.notes.push_back({p.line, "phase " + quote(p.name) + ": no sublattice count; the " + std::to_string(nums.size()) +
                                    " numbers given are taken as its site counts"});
  }
  define(db.phases, db.phaseat, "phase", p.name, std::move(p), db);
}

void constituent(Cursor& c, Database& db) {
  const int line = c.line();
  std::string w(c.word());
  std::string lists;
  // The lists may begin inside the first word (NAME:A,B:C:) unless what
  // follows its ":" is only the phase's options (LIQUID:L).
  const std::size_t colon = w.find(':');
  const std::string name = w.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string after = w.substr(colon + 1);
    if (after.find(':') != std::string::npos || after.find(',') != std::string::npos)
      lists = w.substr(colon);
  }
  lists += " " + c.rest();
  // A ">" after the lists begins a description, up to the "!".
  if (const std::size_t gt = lists.find('>'); gt != std::string::npos)
    lists.erase(gt);
  if (name.empty())
    c.fail("CONSTITUENT without a phase name");
  Phase* p = db.phase(name);
  if (!p)
    c.fail("CONSTITUENT for phase " + name + ", which no PHASE defines before it");
  if (p->hasconstituents) {
    db.notes.push_back({line, "constituents of phase " + name + " given again; the first are kept", true, p->line});
    return;
  }
  const std::size_t first = lists.find(':');
  if (first == std::string::npos)
    c.fail("phase " + quote(name) + ": no \":\" before the constituents");
  std::vector<std::vector<std::string>> subs;
  std::string cur;
  std::vector<std::string> sub;
  auto flush = [&] {
    if (!cur.empty())
      sub.push_back(cur);
    cur.clear();
  };
  for (std::size_t i = first + 1; i < lists.size(); ++i) {
    const char ch = lists[i];
    if (ch == ':') {
      flush();
      subs.push_back(sub);
      sub.clear();
    } else if (ch == ',' || ch == ' ') {
      flush();
    } else if (ch != '%') {
      cur += ch;
    }
  }
  flush();
  if (!sub.empty())
    subs.push_back(sub);
  while (!subs.empty() && subs.back().empty())
    subs.pop_back();
  if (subs.size() != p->sites.size())
    c.fail("phase " + quote(name) + ": " + std::to_string(subs.size()) + " constituent lists for " +
           std::to_string(p->sites.size()) + " sublattices");
  for (const auto& s : subs)
    if (s.empty())
      c.fail("phase " + quote(name) + ": a sublattice without constituents");
  p->constituents = std::move(subs);
  p->hasconstituents = true;
}

// The texts of the parameters read last, a few of each kind: the next one
// mostly repeats some (its phase, its identifier and order among a few),
// which are then kept without a search.
class RecentTexts {
public:
  // The last one found first: a phase's parameters follow each other, and
  // so do those of one constituent array. Texts of up to eight characters
  // (most identifiers, orders, phase names and arrays) compare as numbers.
  const std::string* intern(Database& db, std::string_view s) {
    const ShortKey key = ShortKey::of(s);
    if (const Text* t = kept_.find([&](const Text& k) { return key.same(k.key, s, *k.text); }))
      return t->text;
    return kept_.put({db.names.intern(s), key}).text;
  }

private:
  struct Text {
    const std::string* text = nullptr;
    ShortKey key;
  };
  Recent<Text, 4> kept_;
};

struct LastTexts {
  RecentTexts ident, phase, order, array, ref;
  const std::string* l = nullptr; // "L", kept
};

// A phase's own constant (a MatCalc SE(GP_MAT)): no constituent array,
// nothing a listing holds. Counted, and the first kept for the note.
[[gnu::noinline]] void noarray(Database& db, int line, std::string_view ident, std::string_view inside) {
  if (db.noarray++ == 0)
    db.noarrayfirst = {line, std::string(ident) + "(" + std::string(inside) + ")"};
}

// The diffusing species of a mobility, after the phase or after the
// identifier, is kept with its phase (PHASE&SPECIES).
[[gnu::noinline]] void mobility(Database& db, LastTexts& last, Parameter& par, std::string_view ident,
                                std::string_view phase) {
  par.mobility = true;
  if (const std::size_t amp = phase.find('&'); amp != std::string_view::npos) {
    par.phase = last.phase.intern(db, std::string(phasename(phase.substr(0, amp))) + std::string(phase.substr(amp)));
  } else {
    const std::size_t iamp = ident.find('&');
    par.phase = last.phase.intern(db, std::string(phasename(phase)) + std::string(ident.substr(iamp)));
    par.ident = last.ident.intern(db, ident.substr(0, iamp));
  }
}

void parameter(Cursor& c, Database& db, LastTexts& last) {
  Parameter par;
  par.line = c.line();
  c.skip();
  const std::string& s = c.body();
  const std::size_t open = s.find('(', c.pos());
  const std::size_t close = open == std::string::npos ? open : s.find(')', open);
  if (open == std::string::npos || close == std::string::npos)
    c.fail("PARAMETER without its (phase,constituents;order)");
  std::string_view ident = trimmed(std::string_view(s).substr(c.pos(), open - c.pos()));
  if (ident.empty())
    c.fail("PARAMETER without an identifier");
  if (ident == "BM" || ident == "BMAG")
    ident = "BMAGN";
  par.ident = last.ident.intern(db, ident);
  // What stands in the parentheses, without blanks (mostly there are none).
  std::string_view inside = std::string_view(s).substr(open + 1, close - open - 1);
  std::string unblanked;
  if (inside.find(' ') != std::string_view::npos) {
    for (char ch : inside)
      if (ch != ' ')
        unblanked += ch;
    inside = unblanked;
  }
  const std::size_t comma = inside.find(',');
  if (comma == std::string::npos) {
    noarray(db, par.line, ident, inside);
    return;
  }
  const std::string_view phase = std::string_view(inside).substr(0, comma);
  if (holds(phase, '&') || holds(ident, '&'))
    mobility(db, last, par, ident, phase);
  else
    par.phase = last.phase.intern(db, phasename(phase));
  std::string_view array = std::string_view(inside).substr(comma + 1);
  std::string_view order = "0";
  if (const std::size_t semi = array.find(';'); semi != std::string_view::npos) {
    if (semi + 1 < array.size())
      order = array.substr(semi + 1);
    array = array.substr(0, semi);
  }
  par.order = last.order.intern(db, order);
  // Every constituent named: no empty one between the separators.
  for (std::size_t i = 0; i <= array.size(); ++i) {
    const bool sep = i == array.size() || array[i] == ':' || array[i] == ',';
    if (sep && (i == 0 || array[i - 1] == ':' || array[i - 1] == ','))
      c.fail("PARAMETER " + quote(ident) + ": an empty constituent in " + quote(array));
  }
  par.array = last.array.intern(db, array);
  // A G of an interaction is the L of that array: one parameter, one row.
  if (*par.ident == "G" && array.find(',') != std::string_view::npos)
    par.ident = last.l ? last.l : (last.l = db.names.intern("L"));
  c.seek(close + 1);
  par.def = ranged(c, db, par.line);
  // Mostly the key of the parameter before.
  if (const std::string_view key = referencekey(c, db); !key.empty())
    par.ref = last.ref.intern(db, ownkey(c.statement(), key));
  // Mostly one range between the limits of the last.
  if (par.def.ranges.size() != 1 || !db.below(par.def.low, par.def.ranges[0].high))
    increasing(db, par.def);
  db.parameters.push_back(par);
}

// A phase amended by a type definition's words (code GES keyword target
// kind ...); false when the kind is none that is typeset.
bool amend(Phase& p, const std::vector<std::string>& w) {
  if (w.size() >= 5 && w[4].starts_with("MAGNETIC")) {
    p.magnetic = true;
    p.aff = w.size() > 5 ? w[5] : "";
    p.structure = w.size() > 6 ? w[6] : "";
    return true;
  }
  if (w.size() >= 6 && w[4].starts_with("DIS_PART")) {
    p.dispart = phasename(w[5]);
    return true;
  }
  return false;
}

// A type definition, applied once every phase is read (it may come before
// or after its PHASE). Its target is a phase, or "@": every phase whose
// PHASE lists the definition's type code.
void applytype(int line, const std::string& body, Database& db) {
  std::vector<std::string> w;
  std::string cur;
  for (char ch : body) {
    if (ch == ' ' || ch == ',') {
      if (!cur.empty())
        w.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!cur.empty())
    w.push_back(cur);
  if (w.size() >= 2 && w[1] == "SEQ")
    return;
  if (w.size() >= 4 && w[1] == "GES") {
    bool known = w[2] == "A_P_D" || w[2] == "AMEND_PHASE_DESCRIPTION" || abbreviates(w[2], "AMEND_PHASE_DESCRIPTION");
    if (!known && abbreviates(w[2], "AMENED_PHASE_DESCRIPTION")) {
      // A misspelling that a public database writes.
      db.notes.push_back(
          {line, "type definition " + quote(w[0]) + ": " + quote(w[2]) + " read as AMEND_PHASE_DESCRIPTION"});
      known = true;
    }
    if (!known) {
      db.notes.push_back({line, "type definition " + quote(w[0]) + ": the keyword " + quote(w[2]) +
                                    " after GES is not AMEND_PHASE_DESCRIPTION; not used"});
      return;
    }
    if (w[3] == "@") {
      std::size_t named = 0, amended = 0;
      for (Phase& p : db.phases)
        if (w[0].size() == 1 && holds(p.types, w[0][0])) {
          ++named;
          amended += amend(p, w);
        }
      if (named == 0) {
        db.notes.push_back({line, "type definition " + quote(w[0]) + ": no PHASE lists its type code; not used"});
        return;
      }
      if (amended)
        return;
    } else {
      Phase* p = db.phase(phasename(w[3]));
      if (!p) {
        db.notes.push_back({line, "type definition for phase " + quote(w[3]) + ", which is not defined; ignored"});
        return;
      }
      if (amend(*p, w))
        return;
    }
  }
  std::string text;
  for (const std::string& x : w)
    text += (text.empty() ? "" : " ") + x;
  if (text.size() > 40)
    text = text.substr(0, 40) + "...";
  db.notes.push_back({line, "type definition " + text + " is not used"});
}

} // namespace

bool readranges(const Statement& st, Database& db, bool fast, Ranged& r, std::size_t& end) {
  Cursor c(st);
  end = std::string::npos;
  try {
    if (fast && !onerange(c, db, r))
      return false;
    if (!fast)
      r = generalranged(c, db, st.line);
  } catch (const Syntax&) {
    return true;
  }
  end = c.pos();
  return true;
}

std::string describe(const Parameter& p) {
  return quote(*p.ident + "(" + *p.phase + "," + *p.array + ";" + *p.order + ")", kDescribed);
}

Database::Database() {
  tlow = limit("298.15");
  thigh = limit("6000");
}

bool Database::order(const Limit* a, const Limit* b) {
  auto [it, fresh] = below_.try_emplace({a, b}, false);
  if (fresh) {
    const Decimal d = b->decimal + -a->decimal;
    it->second = !d.zero() && !d.neg;
  }
  lastlow_ = a;
  lasthigh_ = b;
  lastbelow_ = it->second;
  return lastbelow_;
}

std::span<const std::string* const> Database::namelist(std::span<const std::string* const> list) {
  if (list.empty())
    return {};
  const std::string_view key(reinterpret_cast<const char*>(list.data()), list.size_bytes());
  auto it = namelists_.find(key);
  if (it == namelists_.end())
    it = namelists_.emplace(std::string(key), arena.copy(list)).first;
  return it->second;
}

const Limit* Database::limit(std::string_view word) {
  // Most limits of a database are a few words written again and again,
  // mostly the last two again.
  const ShortKey key = ShortKey::of(word);
  if (const RecentLimit* r = recent_.find([&](const RecentLimit& k) { return key.same(k.key, word, k.word); }))
    return r->limit;
  if (auto it = limits_.find(word); it != limits_.end())
    return recent_.put({key, it->first, &it->second}).limit;
  auto d = Decimal::parse(word);
  if (!d)
    return nullptr;
  const auto it = limits_.emplace(std::string(word), Limit{{}, std::move(*d)}).first;
  Limit& kept = it->second;
  // The sign of a positive number is no part of what a reader is shown.
  kept.word = it->first;
  if (kept.word[0] == '+')
    kept.word.remove_prefix(1);
  kept.value = assessment::Limit::of(kept.word).value;
  return &kept;
}

const Element* Database::element(std::string_view symbol) const {
  auto it = elementat.find(std::string(symbol));
  return it == elementat.end() ? nullptr : &elements[it->second];
}

const Species* Database::findspecies(std::string_view name) const {
  auto it = speciesat.find(std::string(name));
  return it == speciesat.end() ? nullptr : &species[it->second];
}

Phase* Database::phase(std::string_view name) {
  auto it = phaseat.find(std::string(name));
  return it == phaseat.end() ? nullptr : &phases[it->second];
}

const Phase* Database::phase(std::string_view name) const {
  auto it = phaseat.find(std::string(name));
  return it == phaseat.end() ? nullptr : &phases[it->second];
}

namespace {

// Duplicate parameters: the first is kept, with a note for each other.
// Their texts are kept once, so equal parameters have equal pointers: a
// table of indices, open addressed on a hash of those pointers, finds each
// one's first.
void dropduplicates(Database& db) {
  const auto same = [&](const Parameter& x, const Parameter& y) {
    return x.ident == y.ident && x.phase == y.phase && x.array == y.array && x.order == y.order;
  };
  const auto hash = [](const Parameter& p) {
    std::uint64_t h = p.mobility;
    for (const std::string* s : {p.ident, p.phase, p.array, p.order})
      h = mix(h, reinterpret_cast<std::uintptr_t>(s));
    return h;
  };
  std::size_t slots = 16;
  while (slots < 2 * db.parameters.size())
    slots *= 2;
  constexpr std::uint32_t kFree = UINT32_MAX;
  std::vector<std::uint32_t> table(slots, kFree);
  // The line of the parameter each one repeats; 0 for a first one.
  std::vector<int> again(db.parameters.size());
  for (std::size_t i = 0; i < db.parameters.size(); ++i) {
    const Parameter& p = db.parameters[i];
    for (std::size_t at = hash(p) & (slots - 1);; at = (at + 1) & (slots - 1)) {
      if (table[at] == kFree) {
        table[at] = static_cast<std::uint32_t>(i);
        break;
      }
      if (same(db.parameters[table[at]], p)) {
        again[i] = db.parameters[table[at]].line;
        break;
      }
    }
  }
  table.clear();
  table.shrink_to_fit();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < db.parameters.size(); ++i) {
    const Parameter& p = db.parameters[i];
    if (again[i]) {
      db.notes.push_back({p.line, "parameter " + describe(p) + " given again; the first is kept", true, again[i]});
      continue;
    }
    db.parameters[kept++] = p;
  }
  db.parameters.truncate(kept);
}

// What the whole database says once it is read: the parameters without an
// array, the duplicates.
void finish(Database& db) {
  if (db.noarray)
    db.notes.push_back({db.noarrayfirst.line, std::to_string(db.noarray) +
                                                  (db.noarray == 1 ? " parameter without a constituent array ("
                                                                   : " parameters without a constituent array (") +
                                                  quote(db.noarrayfirst.text) +
                                                  (db.noarray == 1 ? ") left out" : " ...) left out")});
  dropduplicates(db);
}

// The database of the statements that `scan` hands on (it returns the line
// of a command the text ends inside of, or 0).
template <class Scan> Database read(const Scan& scan, std::optional<Report>& error) {
  Database db;
  error.reset();
  std::vector<std::pair<int, std::string>> types;
  // Read once the database is: its citations tell a list's entries.
  std::vector<ReferenceList> lists;
  LastTexts last;
  try {
    scan([&](Statement& st) {
      Cursor c(st);
      if (st.ambiguous)
        throw Syntax{st.line, "the command " + quote(st.word) + " is ambiguous"};
      if (st.runon)
        throw Syntax{st.runon,
                     "the command of line " + std::to_string(st.line) + " has no \"!\" before this " + st.runonword};
      if (st.unended)
        db.notes.push_back({st.line, "the file ends inside this command, without its \"!\"; read as if it had one"});
      if (st.keyword != Keyword::Unknown)
        ++db.commands;
      switch (st.keyword) {
      case Keyword::Element:
        element(c, db);
        break;
      case Keyword::Species:
        species(c, db);
        break;
      case Keyword::Function:
        function(c, db);
        break;
      case Keyword::Phase:
        phase(c, db);
        break;
      case Keyword::Constituent:
        constituent(c, db);
        break;
      case Keyword::Parameter:
        parameter(c, db, last);
        break;
      case Keyword::TypeDefinition:
        types.emplace_back(c.line(), c.body());
        break;
      case Keyword::TemperatureLimits: {
        const Limit* lo = db.limit(c.word());
        const Limit* hi = db.limit(c.word());
        if (!lo || !hi)
          c.fail("TEMPERATURE_LIMITS needs two numbers");
        db.tlow = lo;
        db.thigh = hi;
        break;
      }
      case Keyword::ListOfReferences:
      case Keyword::AddReferences:
        lists.push_back({st.owncase, st.line, st.owncolumn});
        break;
      case Keyword::DefaultCommand:
        defaults(c, db);
        break;
      case Keyword::Unknown:
        db.notes.push_back({st.line, "unknown command " + quote(st.word) + " skipped"});
        break;
      default: // database information, defaults, references: not typeset
        break;
      }
    });
  } catch (const Syntax& s) {
    error = Report{s.line, s.what};
    // The lists read so far, for their notes; the database is not whole.
    readreferences(lists, db, false);
    return db;
  }
  for (const auto& [line, body] : types)
    applytype(line, body, db);
  finish(db);
  readreferences(lists, db, true);
  return db;
}

} // namespace

Database readdatabase(std::string_view text, std::optional<Report>& error) {
  return read([&](const std::function<void(Statement&)>& each) { return statements(text, each); }, error);
}

Database readdatabase(std::istream& in, std::optional<Report>& error, bool& unreadable) {
  return read([&](const std::function<void(Statement&)>& each) { return statements(in, each, unreadable); }, error);
}

} // namespace vellum::tdb
