#include "tdb/writer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "driver/base/text.hpp"

namespace vellum::tdb {

namespace {

constexpr std::size_t kWidth = 80;
// The listing goes to its stream in pieces of about this size.
constexpr std::size_t kPiece = std::size_t{1} << 18;
const std::string kIndent = "       "; // continuation lines: text from column 8

struct Laid {
  bool ok = true;
  std::string why;
};

// Lines of one item, collected before they are written so that an item that
// does not fit leaves nothing behind. One block serves item after item.
struct Block {
  std::string text; // the finished lines, each with its line end
  std::string cur;  // the line being filled
  // Ends the current line, without its trailing blanks.
  void emit() {
    while (!cur.empty() && cur.back() == ' ')
      cur.pop_back();
    line(cur);
    cur.clear();
  }
  void line(std::string_view l) {
    text += l;
    text += '\n';
  }
  void clear() {
    text.clear();
    cur.clear();
  }
};

std::string right(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}

std::string left(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : s + std::string(w - s.size(), ' ');
}

// Lays `t` out after what `b.cur` holds, breaking before a term's sign so
// that no line passes column 80; further lines begin in column 8.
Laid flow(Block& b, std::string_view t) {
  if (t.size() + b.cur.size() <= kWidth) {
    // The common case: it fits where it stands.
    b.cur += t;
    return {};
  }
  const std::vector<std::size_t> breaks = breaksof(t);
  std::size_t pos = 0;
  // The breaks ascend, and so does `pos`: each is passed over once.
  std::size_t next = 0;
  while (pos < t.size()) {
    const std::size_t room = kWidth > b.cur.size() ? kWidth - b.cur.size() : 0;
    if (t.size() - pos <= room) {
      b.cur += t.substr(pos);
      return {};
    }
    while (next < breaks.size() && breaks[next] <= pos)
      ++next;
    std::size_t cut = 0;
    for (std::size_t k = next; k < breaks.size() && breaks[k] - pos <= room; ++k)
      cut = breaks[k];
    if (cut) {
      b.cur += t.substr(pos, cut - pos);
      pos = cut;
      b.emit();
      b.cur = kIndent;
      continue;
    }
    if (b.cur.find_first_not_of(' ') == std::string::npos)
      return {false, "a term too long for a listing line"};
    b.emit();
    b.cur = kIndent;
  }
  return {};
}

// The line of a phase's site counts (for more than one sublattice).
std::string siteline(const Phase& ph) {
  char num[16];
  std::snprintf(num, sizeof num, "%3zu", ph.sites.size());
  std::string line = std::string(num) + " SUBLATTICES, SITES  ";
  for (std::size_t i = 0; i < ph.sites.size(); ++i)
    line += (i ? ":  " : "") + ph.sites[i].str();
  return line;
}

} // namespace

class ListingWriter::Writer {
public:
  Writer(const Database& db, const System& sys, const std::string& dbname, std::vector<Report>& errors)
      : db_(db), sys_(sys), dbname_(dbname), errors_(errors) {
    for (std::size_t k = 0; k < sys_.elements.size(); ++k)
      elementat_.emplace(sys_.elements[k]->symbol, k);
  }

  // The head, then each phase, then the function list.
  bool next(std::string& out) {
    out_ = &out;
    if (step_ == 0) {
      header();
      elements();
      species();
    } else if (step_ <= sys_.phases.size()) {
      phase(sys_.phases[step_ - 1]);
    } else if (step_ == sys_.phases.size() + 1) {
      functions();
    } else {
      return false;
    }
    ++step_;
    return true;
  }

private:
  void put(std::string_view line) {
    *out_ += line;
    *out_ += '\n';
  }
  void write(const Block& b) { *out_ += b.text; }

  void header() {
    put(" OUTPUT FROM GIBBS ENERGY SYSTEM");
    put(" FROM DATABASE: " + dbname_);
    put(" ALL DATA IN SI UNITS");
    put(" FUNCTIONS VALID FOR " + right(db_.tlow->limit(), 10) + "<T<" + right(db_.thigh->limit(), 9) + " K");
    put(" UNLESS OTHER LIMITS STATED");
    put("");
  }

  static std::string data(const Element* e) {
    if (!e)
      return "0.0000E+00  0.0000E+00  0.0000E+00";
    return left(e->mass, 10) + "  " + left(e->h298, 10) + "  " + e->s298;
  }

  void elements() {
    put(" ELEMENT STABLE ELEMENT REFERENCE  MASS        H298-H0     S298");
    put(" -1  /-   ELECTRON_GAS             " + data(db_.element("/-")));
    put("  0  VA   VACUUM                   " + data(db_.element("VA")));
    int i = 0;
    for (const Element* e : sys_.elements) {
      char num[16];
      std::snprintf(num, sizeof num, "%3d", ++i);
      put(std::string(num) + " " + left(e->symbol, 4) + " " + left(e->refphase, 24) + " " + data(e));
    }
    put("");
  }

  void species() {
    put(" SPECIES                   STOICHIOMETRY");
    int i = 0;
    for (const std::string& s : sys_.species) {
      std::string formula = s;
      if (const Species* sp = db_.findspecies(s)) {
        formula.clear();
        for (const auto& [el, amount] : sp->formula)
          formula += el + (amount.one() ? "" : amount.str());
        if (!sp->charge.empty())
          formula += "/" + sp->charge;
      }
      char num[16];
      std::snprintf(num, sizeof num, "%4d", ++i);
      put(std::string(num) + " " + left(s, 25) + " " + formula);
    }
    put("");
  }

  // The amount of each system element in an end member, into `sum_` in
  // system order: site count times its amount in each constituent, summed
  // over the sublattices; elements without one are left out.
  void amounts(const Phase& ph, const Parameter& p) {
    sum_.clear();
    // A name that is no system element adds nothing.
    const auto add = [&](std::string_view el, const Decimal& amount) {
      const auto it = elementat_.find(el);
      if (it == elementat_.end())
        return;
      auto at = std::find_if(sum_.begin(), sum_.end(), [&](const auto& s) { return s.first == it->second; });
      if (at == sum_.end())
        at = sum_.insert(sum_.end(), {it->second, Decimal{}});
      at->second = at->second + amount;
    };
    // A constituent's elements, `times` over.
    const auto constituent = [&](std::string_view c, const Decimal& times) {
      if (c == "VA" || c == "*")
        return;
      if (const Species* sp = db_.findspecies(c); sp && !db_.element(c)) {
        for (const auto& [el, amount] : sp->formula)
          add(el, times * amount);
      } else {
        add(c, times);
      }
    };
    // The first constituent of each sublattice.
    const std::string_view array = *p.text;
    std::vector<std::string_view>& firsts = firsts_;
    firsts.clear();
    for (std::size_t a = 0; a < array.size();) {
      const std::size_t colon = std::min(array.find(':', a), array.size());
      firsts.push_back(array.substr(a, std::min(array.find(',', a), colon) - a));
      a = colon + 1;
    }
    if (ph.ionic) {
      // The ionic liquid: cation C of charge v and anion A of charge w make
      // C_w A_v; C with a vacancy, or a neutral species alone, one mole of
      // it.
      const auto charge = [&](std::string_view c) {
        const Species* sp = db_.findspecies(c);
        const auto n = sp && !sp->charge.empty() ? Decimal::parse(sp->charge) : std::nullopt;
        return n ? (n->neg ? -*n : *n) : Decimal{};
      };
      const Decimal one = Decimal::of(1);
      if (firsts.size() == 1) {
        constituent(firsts[0], one);
      } else if (firsts.size() >= 2) {
        const Decimal v = charge(firsts[0]), w = charge(firsts[1]);
        if (firsts[1] == "VA" || w.zero()) {
          constituent(firsts[1] == "VA" ? firsts[0] : firsts[1], one);
        } else {
          constituent(firsts[0], w);
          constituent(firsts[1], v);
        }
      }
    } else {
      for (std::size_t i = 0; i < firsts.size() && i < ph.sites.size(); ++i)
        constituent(firsts[i], ph.sites[i]);
    }
    std::sort(sum_.begin(), sum_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::erase_if(sum_, [](const auto& s) { return s.second.zero(); });
  }

  bool defaultlimits(const Ranged& r) const {
    // Limits are kept once each: mostly the same pointers.
    const auto same = [](const Decimal* a, const Decimal* b) { return a == b || *a == *b; };
    return r.ranges.size() == 1 && same(r.low, db_.tlow) && same(r.ranges[0].high, db_.thigh);
  }

  // The expression of an item: its ranges shown unless it has one range
  // with the default limits. `b.cur` holds the item's first line so far;
  // the first range may follow on it (`inlinefirst`); the lower bound of a
  // range on a line of its own stands in columns 6-13.
  Laid expression(Block& b, const Ranged& r, bool inlinefirst) {
    const bool shown = !defaultlimits(r);
    const Decimal* low = r.low;
    for (std::size_t i = 0; i < r.ranges.size(); ++i) {
      const Range& range = r.ranges[i];
      if (!range.written)
        return {false, "an expression that was not read"};
      if (shown) {
        const std::string bounds = low->limit() + "<T<" + right(range.high->limit(), 8) + ": ";
        if (i == 0 && inlinefirst && b.cur.size() + 1 + bounds.size() <= kWidth) {
          b.cur += " " + bounds;
        } else {
          if (b.cur.find_first_not_of(' ') != std::string::npos)
            b.emit();
          b.cur = "     " + right(low->limit(), 8) + bounds.substr(low->limit().size());
        }
      } else {
        b.cur += " ";
      }
      const Laid l = flow(b, range.expr());
      if (!l.ok)
        return l;
      low = range.high;
    }
    b.emit();
    return {};
  }

  void phase(const KeptPhase& k) {
    const Phase& ph = *k.phase;
    Block& b = block_;
    b.clear();
    b.line(" " + ph.name);
    b.line("                           EXCESS MODEL IS REDLICH-KISTER_MUGGIANU");
    if (ph.magnetic) {
      b.line("                      ADDITIONAL CONTRIBUTION FROM MAGNETIC ORDERING");
      b.line("       ANTIFERROMAGNETIC FACTOR " + ph.aff + "  STRUCTURE FACTOR " + ph.structure);
    }
    if (ph.sites.size() > 1) {
      const std::string line = siteline(ph);
      if (line.size() > kWidth) {
        errors_.push_back({ph.line, "phase " + ph.name + ": its site counts do not fit in a listing line; left out"});
        return;
      }
      b.line(line);
    }
    // The constituent list, continued after a "," or a " :" when it is
    // long.
    b.cur = "    CONSTITUENTS: ";
    for (std::size_t i = 0; i < k.constituents.size(); ++i) {
      for (std::size_t j = 0; j < k.constituents[i].size(); ++j) {
        std::string piece = *k.constituents[i][j];
        if (j + 1 < k.constituents[i].size())
          piece += ",";
        else if (i + 1 < k.constituents.size())
          piece += " :";
        const bool joined = j == 0 && i > 0;
        if (b.cur.size() + (joined ? 1 : 0) + piece.size() > kWidth) {
          b.emit();
          b.cur = "      ";
        } else if (joined) {
          b.cur += ' ';
        }
        if (b.cur.size() + piece.size() > kWidth) {
          errors_.push_back({ph.line, "phase " + ph.name + ": a constituent name too long for a listing line"});
          return;
        }
        b.cur += piece;
      }
    }
    b.emit();
    b.line("");
    write(b);
    for (const Parameter* p : k.parameters)
      if (!sys_.leftparameters.count(p))
        parameter(ph, *p);
    put("");
  }

  void parameter(const Phase& ph, const Parameter& p) {
    const bool interaction = p.interaction();
    static const std::string kL = "L";
    const std::string& ident = *p.ident == "G" && interaction ? kL : *p.ident;
    // Most parameters are one line: no reference terms, one range with the
    // default limits, "    HEAD  = EXPRESSION" within 80 columns.
    if (ident != "G" && defaultlimits(p.def) && p.def.ranges[0].written && p.def.ranges[0].size > 0) {
      const std::string_view pieces[] = {
          "    ", ident, "(", *p.phase, ",", *p.text, ";", *p.order, ")  = ", p.def.ranges[0].expr(), "\n"};
      std::size_t size = 0;
      for (const std::string_view piece : pieces)
        size += piece.size();
      if (size <= kWidth + 1) {
        std::size_t at = out_->size();
        out_->resize(at + size);
        for (const std::string_view piece : pieces) {
          std::memcpy(out_->data() + at, piece.data(), piece.size());
          at += piece.size();
        }
        return;
      }
    }
    Block& b = block_;
    b.clear();
    b.cur.assign("    ");
    b.cur += ident;
    b.cur += '(';
    b.cur += *p.phase;
    b.cur += ',';
    b.cur += *p.text;
    b.cur += ';';
    b.cur += *p.order;
    b.cur += ')';
    const bool g = ident == "G";
    if (b.cur.size() + 4 > kWidth) {
      errors_.push_back({p.line, "parameter " + describe(p) + ": its head does not fit in a listing line; left out"});
      return;
    }
    if (g) {
      amounts(ph, p);
      for (const auto& [k, amount] : sum_) {
        const Element* e = sys_.elements[k];
        std::string& term = term_;
        term.assign("-");
        if (!amount.one()) {
          amount.put(term);
          term += ' ';
        }
        term += "H298(";
        term += e->refphase;
        term += ',';
        term += e->symbol;
        term += ";0)";
        if (b.cur.size() + term.size() > kWidth) {
          b.emit();
          b.cur = kIndent;
        }
        b.cur += term;
      }
      if (b.cur.size() + 3 > kWidth) {
        b.emit();
        b.cur = kIndent + "=";
      } else {
        b.cur += "  =";
      }
    } else {
      b.cur += "  =";
    }
    const Laid l = expression(b, p.def, true);
    if (!l.ok) {
      errors_.push_back({p.line, "parameter " + describe(p) + ": " + l.why + "; left out"});
      return;
    }
    write(b);
  }

  void functions() {
    put(" SYMBOL  STATUS    VALUE/FUNCTION");
    int i = 0;
    // R and RTLNP first: the usual ones, or the database's own.
    for (const auto& [own, name, status, usual] :
         {std::tuple{sys_.ownr, "R", "80000000", "8.31451000E+00"},
          std::tuple{sys_.ownrtlnp, "RTLNP", "20000000", "+R*T*LN(1E-05*P)"}}) {
      if (!own) {
        put(item(++i, name, status) + " " + usual);
      } else if (!sys_.leftfunctions.count(own)) {
        function(*own, ++i, name, status);
      }
    }
    for (const Function* f : sys_.functions)
      if (!sys_.leftfunctions.count(f))
        function(*f, ++i, sys_.name(f->name), "20000000");
    put("");
  }

  // An item line's head: its number (in four columns), name and status.
  static std::string item(int i, const std::string& name, std::string_view status) {
    char num[16];
    if (i < 10000)
      std::snprintf(num, sizeof num, "%4d", i);
    else
      std::snprintf(num, sizeof num, "****");
    return std::string(num) + " " + left(name, 8) + " " + std::string(status);
  }

  void function(const Function& f, int i, const std::string& name, std::string_view status) {
    Block& b = block_;
    b.clear();
    b.cur = item(i, name, status);
    // A function's ranges stand on lines of their own: its item line is
    // never read for one.
    const Laid l = expression(b, f.def, false);
    if (!l.ok) {
      errors_.push_back({f.line, "function " + quote(f.name) + ": " + l.why + "; left out"});
      return;
    }
    write(b);
  }

  const Database& db_;
  const System& sys_;
  const std::string& dbname_;
  std::string* out_ = nullptr;
  std::vector<Report>& errors_;
  std::size_t step_ = 0;
  std::unordered_map<std::string_view, std::size_t> elementat_; // system order
  Block block_;
  std::vector<std::pair<std::size_t, Decimal>> sum_; // amounts by system order
  std::string term_;                                 // one reference-state term, made anew for each
  std::vector<std::string_view> firsts_;             // an end member's constituents, one per sublattice
};

ListingWriter::ListingWriter(const Database& db, const System& sys, const std::string& dbname,
                             std::vector<Report>& errors)
    : w_(std::make_unique<Writer>(db, sys, dbname, errors)) {}

ListingWriter::~ListingWriter() = default;

bool ListingWriter::next(std::string& out) {
  return w_->next(out);
}

void writelisting(const Database& db, const System& sys, const std::string& dbname, std::ostream& out,
                  std::vector<Report>& errors) {
  ListingWriter w(db, sys, dbname, errors);
  std::string text;
  for (bool more = true; more;) {
    more = w.next(text);
    if (text.size() >= kPiece || !more) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
}

bool fitsalways(const System& sys) {
  if (!sys.errors.empty())
    return false;
  // An expression no longer than a continuation line's room always fits:
  // only a term longer than that cannot be laid out.
  const auto fits = [](const Ranged& def) {
    return std::all_of(def.ranges.begin(), def.ranges.end(),
                       [](const Range& r) { return r.written && r.size <= kWidth - kIndent.size(); });
  };
  for (const KeptPhase& k : sys.phases) {
    const Phase& ph = *k.phase;
    if (ph.sites.size() > 1 && siteline(ph).size() > kWidth)
      return false;
    // A constituent with its "," or " :" fits on a continuation line.
    for (const auto& sub : k.constituents)
      for (const std::string* c : sub)
        if (c->size() + 2 > kWidth - 6)
          return false;
    for (const Parameter* p : k.parameters) {
      if (sys.leftparameters.count(p))
        continue;
      // "    " IDENT "(" PHASE "," ARRAY ";" ORDER ")" and room for "  =".
      const std::size_t head =
          4 + std::max<std::size_t>(p->ident->size(), 1) + p->phase->size() + p->text->size() + p->order->size() + 4;
      if (head + 4 > kWidth || !fits(p->def))
        return false;
    }
  }
  for (const Function* f : sys.functions)
    if (!sys.leftfunctions.count(f) && !fits(f->def))
      return false;
  return true;
}

} // namespace vellum::tdb
