#include "tdb/listingwriter.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

#include "base/text.hpp"
#include "expressions/gas.hpp"
#include "tdb/expression.hpp"

namespace vellum::tdb {

namespace {

// The listing's lines end at column 80: the core reads no further.
constexpr std::size_t kWidth = 80;
// Continuation lines of an item: text from column 8.
constexpr std::string_view kIndent = "       ";
// Continuation lines of a constituent list: text from column 7.
constexpr std::string_view kListIndent = "      ";

// The lines of one item, collected before they are written so that an
// item that does not fit leaves nothing behind; the one place that lays
// text out within the listing's 80 columns. One serves item after item.
class Lines {
public:
  std::string text; // the finished lines, each with its line end
  std::string cur;  // the line being filled

  // Ends the current line, without its trailing blanks.
  void emit() {
    line(trimmed(cur));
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
  bool blank() const { return cur.find_first_not_of(' ') == std::string::npos; }

  // Puts `piece` after the current line's text, `lead` before it; when it
  // does not fit there, on a new line that begins with `indent` (without
  // `lead`). False when it does not fit there either.
  bool put(std::string_view piece, std::string_view indent, std::string_view lead = {}) {
    if (cur.size() + lead.size() + piece.size() > kWidth) {
      emit();
      cur = indent;
    } else {
      cur += lead;
    }
    cur += piece;
    return cur.size() <= kWidth;
  }

  // Lays an expression's listing form out after the current line's text,
  // breaking before a term's sign, further lines from column 8. False for
  // a term longer than a line.
  bool flow(std::string_view t) {
    if (t.size() + cur.size() <= kWidth) {
      // The common case: it fits where it stands.
      cur += t;
      return true;
    }
    const std::vector<std::size_t> breaks = breaksof(t);
    std::size_t pos = 0;
    // The breaks ascend, and so does `pos`: each is passed over once.
    std::size_t next = 0;
    while (pos < t.size()) {
      const std::size_t room = kWidth > cur.size() ? kWidth - cur.size() : 0;
      if (t.size() - pos <= room) {
        cur += t.substr(pos);
        return true;
      }
      while (next < breaks.size() && breaks[next] <= pos)
        ++next;
      std::size_t cut = 0;
      for (std::size_t k = next; k < breaks.size() && breaks[k] - pos <= room; ++k)
        cut = breaks[k];
      if (cut) {
        cur += t.substr(pos, cut - pos);
        pos = cut;
        emit();
        cur = kIndent;
        continue;
      }
      if (blank())
        return false;
      emit();
      cur = kIndent;
    }
    return true;
  }
};

// What stands before a parameter's reference terms or "=": "    " IDENT "("
// PHASE "," ARRAY ";" ORDER ")". The writer lays it out from these pieces
// and fitsalways measures it by them.
std::array<std::string_view, 9> head(std::string_view ident, const Parameter& p) {
  return {"    ", ident, "(", *p.phase, ",", *p.array, ";", *p.order, ")"};
}

std::size_t headwidth(std::string_view ident, const Parameter& p) {
  std::size_t n = 0;
  for (const std::string_view piece : head(ident, p))
    n += piece.size();
  return n;
}

// A head leaves room for "  =" and the expression's first character.
constexpr std::size_t kHeadRoom = 4;
// The amount of a reference term that fitsalways allows for: the site
// counts of most phases give a few digits.
constexpr std::size_t kAmountRoom = 12;

// A reference-state term: -2 H298(FCC_A1,AL;0), the amount left out when
// it is 1.
void referenceterm(std::string& term, const Decimal& amount, const Element& e) {
  term.assign("-");
  if (!amount.one()) {
    amount.put(term);
    term += ' ';
  }
  term += "H298(";
  term += e.refphase;
  term += ',';
  term += e.symbol;
  term += ";0)";
}

std::string right(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}

std::string left(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : s + std::string(w - s.size(), ' ');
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

// A constituent of a listed phase with what follows it: "," before the next
// of its sublattice, " :" before the next sublattice.
std::string constituentpiece(const KeptPhase& k, std::size_t i, std::size_t j) {
  std::string piece = *k.constituents[i][j];
  if (j + 1 < k.constituents[i].size())
    piece += ",";
  else if (i + 1 < k.constituents.size())
    piece += " :";
  return piece;
}

} // namespace

class ListingWriter::Writer {
public:
  Writer(const Chosen& c, const std::string& dbname, std::vector<Report>& errors)
      : db_(c.db), sys_(c.sys), forms_(c.forms), dbname_(dbname), errors_(errors) {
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
  void write(const Lines& b) { *out_ += b.text; }

  void header() {
    put(" OUTPUT FROM GIBBS ENERGY SYSTEM");
    put(" FROM DATABASE: " + dbname_);
    put(" ALL DATA IN SI UNITS");
    put(" FUNCTIONS VALID FOR " + right(db_.tlow->decimal.listinglimit(), 10) + "<T<" +
        right(db_.thigh->decimal.listinglimit(), 9) + " K");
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
    put(" -1  /-   ELECTRON_GAS             " + data(db_.element(kElectron)));
    put("  0  VA   VACUUM                   " + data(db_.element(kVacancy)));
    int i = 0;
    for (const Element* e : sys_.elements) {
      char num[16];
      std::snprintf(num, sizeof num, "%3d", ++i);
      put(std::string(num) + " " + left(e->symbol, 4) + " " + left(e->refphase, kNameWidth) + " " + data(e));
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
      if (c == kVacancy || c == "*")
        return;
      if (const Species* sp = db_.findspecies(c); sp && !db_.element(c)) {
        for (const auto& [el, amount] : sp->formula)
          add(el, times * amount);
      } else {
        add(c, times);
      }
    };
    // The first constituent of each sublattice.
    const std::string_view array = *p.array;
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
        if (firsts[1] == kVacancy || w.zero()) {
          constituent(firsts[1] == kVacancy ? firsts[0] : firsts[1], one);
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
    const auto samelimit = [](const Limit* a, const Limit* b) { return a == b || a->decimal == b->decimal; };
    return r.ranges.size() == 1 && samelimit(r.low, db_.tlow) && samelimit(r.ranges[0].high, db_.thigh);
  }

  // The expression of an item: its ranges shown unless it has one range
  // with the default limits. `b.cur` holds the item's first line so far;
  // the first range may follow on it (`inlinefirst`); the lower bound of a
  // range on a line of its own stands in columns 6-13. The reason when it
  // cannot be laid out.
  std::optional<std::string> expression(Lines& b, const Ranged& r, bool inlinefirst) {
    const bool shown = !defaultlimits(r);
    const Limit* low = r.low;
    for (std::size_t i = 0; i < r.ranges.size(); ++i) {
      const Range& range = r.ranges[i];
      if (!range.written)
        return "an expression that was not read";
      if (shown) {
        const std::string bounds =
            low->decimal.listinglimit() + "<T<" + right(range.high->decimal.listinglimit(), 8) + ": ";
        if (i == 0 && inlinefirst && b.cur.size() + 1 + bounds.size() <= kWidth) {
          b.cur += " " + bounds;
        } else {
          if (!b.blank())
            b.emit();
          b.cur = "     " + right(low->decimal.listinglimit(), 8) + bounds.substr(low->decimal.listinglimit().size());
        }
      } else {
        b.cur += " ";
      }
      if (!b.flow(range.expr()))
        return "a term too long for a listing line";
      low = range.high;
    }
    b.emit();
    return std::nullopt;
  }

  void phase(const KeptPhase& k) {
    const Phase& ph = *k.phase;
    Lines& b = lines_;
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
        errors_.push_back(
            {ph.line, "phase " + quote(ph.name) + ": its site counts do not fit in a listing line; left out"});
        notlaid_.insert(k.parameters.begin(), k.parameters.end());
        return;
      }
      b.line(line);
    }
    // The constituent list, continued after a "," or a " :" when it is
    // long; a sublattice's list after the one before it and a blank.
    b.cur = "    CONSTITUENTS: ";
    for (std::size_t i = 0; i < k.constituents.size(); ++i)
      for (std::size_t j = 0; j < k.constituents[i].size(); ++j)
        if (!b.put(constituentpiece(k, i, j), kListIndent, j == 0 && i > 0 ? " " : "")) {
          errors_.push_back({ph.line, "phase " + quote(ph.name) + ": a constituent name too long for a listing line"});
          notlaid_.insert(k.parameters.begin(), k.parameters.end());
          return;
        }
    b.emit();
    b.line("");
    write(b);
    for (const Parameter* p : k.parameters)
      if (!forms_.leftparameters.count(p))
        parameter(ph, *p);
    put("");
  }

  void parameter(const Phase& ph, const Parameter& p) {
    const std::string& ident = *p.ident;
    // Most parameters are one line: no reference terms, one range with the
    // default limits, "    HEAD  = EXPRESSION" within 80 columns.
    if (ident != "G" && defaultlimits(p.def) && p.def.ranges[0].written && p.def.ranges[0].size > 0) {
      const std::string_view expr = p.def.ranges[0].expr();
      const std::size_t size = headwidth(ident, p) + 4 + expr.size() + 1; // "  = " and the line end
      if (size <= kWidth + 1) {
        std::size_t at = out_->size();
        out_->resize(at + size);
        const auto put = [&](std::string_view piece) {
          std::memcpy(out_->data() + at, piece.data(), piece.size());
          at += piece.size();
        };
        for (const std::string_view piece : head(ident, p))
          put(piece);
        put("  = ");
        put(expr);
        put("\n");
        return;
      }
    }
    Lines& b = lines_;
    b.clear();
    if (headwidth(ident, p) + kHeadRoom > kWidth) {
      errors_.push_back({p.line, "parameter " + describe(p) + ": its head does not fit in a listing line; left out"});
      notlaid_.insert(&p);
      return;
    }
    b.cur.clear();
    for (const std::string_view piece : head(ident, p))
      b.cur += piece;
    if (ident == "G") {
      amounts(ph, p);
      for (const auto& [k, amount] : sum_) {
        referenceterm(term_, amount, *sys_.elements[k]);
        if (!b.put(term_, kIndent)) {
          errors_.push_back(
              {p.line, "parameter " + describe(p) + ": a reference term too long for a listing line; left out"});
          notlaid_.insert(&p);
          return;
        }
      }
      // "  =", or "=" alone on a line of its own.
      if (b.cur.size() + 3 > kWidth) {
        b.emit();
        b.cur.assign(kIndent);
        b.cur += "=";
      } else {
        b.cur += "  =";
      }
    } else {
      b.cur += "  =";
    }
    if (const auto why = expression(b, p.def, true)) {
      errors_.push_back({p.line, "parameter " + describe(p) + ": " + *why + "; left out"});
      notlaid_.insert(&p);
      return;
    }
    write(b);
  }

  void functions() {
    put(" SYMBOL  STATUS    VALUE/FUNCTION");
    int i = 0;
    // R and RTLNP first: the usual ones, or the database's own.
    for (const auto& [own, name, status, usual] :
         {std::tuple{forms_.ownr, "R", "80000000", expressions::kListingR},
          std::tuple{forms_.ownrtlnp, "RTLNP", "20000000", expressions::kUsualRtlnp}}) {
      if (!own) {
        put(item(++i, name, status) + " " + std::string(usual));
      } else if (!forms_.leftfunctions.count(own)) {
        function(*own, ++i, name, status);
      }
    }
    const std::vector<char> kept = keptreach();
    for (const Function* f : forms_.functions)
      if (!forms_.leftfunctions.count(f) && (kept.empty() || kept[static_cast<std::size_t>(f - db_.functions.data())]))
        function(*f, ++i, sys_.name(f->name), "20000000");
    put("");
  }

  // With parameters that their lines could not hold left out, the
  // functions that the parameters written (and the database's own R and
  // RTLNP) reach, by their place in the database; empty when none was.
  std::vector<char> keptreach() const {
    if (notlaid_.empty())
      return {};
    return tdb::keptreach(db_, sys_, forms_,
                          [&](const Parameter* p) { return !forms_.leftparameters.count(p) && !notlaid_.count(p); });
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
    Lines& b = lines_;
    b.clear();
    b.cur = item(i, name, status);
    // A function's ranges stand on lines of their own: its item line is
    // never read for one.
    if (const auto why = expression(b, f.def, false)) {
      errors_.push_back({f.line, "function " + quote(f.name) + ": " + *why + "; left out"});
      return;
    }
    write(b);
  }

  const Database& db_;
  const System& sys_;
  const Forms& forms_;
  const std::string& dbname_;
  std::string* out_ = nullptr;
  std::vector<Report>& errors_;
  // Parameters left out for what their lines could not hold.
  std::set<const Parameter*> notlaid_;
  std::size_t step_ = 0;
  std::unordered_map<std::string_view, std::size_t> elementat_; // system order
  Lines lines_;
  std::vector<std::pair<std::size_t, Decimal>> sum_; // amounts by system order
  std::string term_;                                 // one reference-state term, made anew for each
  std::vector<std::string_view> firsts_;             // an end member's constituents, one per sublattice
};

ListingWriter::ListingWriter(const Chosen& c, const std::string& dbname, std::vector<Report>& errors)
    : w_(std::make_unique<Writer>(c, dbname, errors)) {}

ListingWriter::~ListingWriter() = default;

bool ListingWriter::next(std::string& out) {
  return w_->next(out);
}

void writelisting(const Chosen& c, const std::string& dbname, std::ostream& out, std::vector<Report>& errors) {
  ListingWriter w(c, dbname, errors);
  std::string text;
  for (bool more = true; more;) {
    more = w.next(text);
    if (text.size() >= kPiece || !more) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
}

bool fitsalways(const Chosen& c) {
  const Forms& forms = c.forms;
  if (!forms.errors.empty())
    return false;
  // An expression no longer than a continuation line's room always fits:
  // only a term longer than that cannot be laid out; so does a piece that
  // fits on a continuation line of its own.
  const std::size_t room = kWidth - kIndent.size();
  const auto fits = [&](const Ranged& def) {
    return std::all_of(def.ranges.begin(), def.ranges.end(),
                       [&](const Range& r) { return r.written && r.size <= room; });
  };
  // A reference term, "-" AMOUNT " H298(" PHASE "," SYMBOL ";0)", with room
  // for an amount of up to kAmountRoom characters (a longer one is found
  // only by writing the listing).
  for (const Element* e : c.sys.elements)
    if (1 + kAmountRoom + 6 + e->refphase.size() + 1 + e->symbol.size() + 3 > room)
      return false;
  for (const KeptPhase& k : c.sys.phases) {
    const Phase& ph = *k.phase;
    if (ph.sites.size() > 1 && siteline(ph).size() > kWidth)
      return false;
    for (const auto& sub : k.constituents)
      for (const std::string* s : sub)
        if (s->size() + 2 > kWidth - kListIndent.size()) // with its "," or " :"
          return false;
    for (const Parameter* p : k.parameters) {
      if (forms.leftparameters.count(p))
        continue;
      if (headwidth(*p->ident, *p) + kHeadRoom > kWidth || !fits(p->def))
        return false;
    }
  }
  for (const Function* f : forms.functions)
    if (!forms.leftfunctions.count(f) && !fits(f->def))
      return false;
  return true;
}

} // namespace vellum::tdb
