#include "journal/tables.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/recent.hpp"
#include "base/text.hpp"
#include "expressions/gas.hpp"
#include "expressions/grammar.hpp"
#include "journal/notation.hpp"

namespace vellum::journal {

using namespace std::string_view_literals;

namespace {

using assessment::Assessment;
using assessment::Item;
using assessment::Phase;

constexpr std::string_view kPackages = "amsmath,array,booktabs,longtable";

// A term that looks wider than this many characters may be wider than an
// expression column: LaTeX measures it.
constexpr int kWideTerm = 22;

// How wide a term looks, in characters: a character counts one, a capital
// kCapital.
constexpr double kCapital = 1.3;

// What one character that is neither a command, a group nor a script mark
// counts.
double charwidth(char c) {
  return iscap(c) ? kCapital : 1;
}

// At a glance: every character that a command name,
// a brace or a script mark is not counts as charwidth() says, a command
// as one (its backslash), scripts at their full width.
double glance(std::string_view latex) {
  // What each character adds: nothing for a brace or a script mark.
  static const auto widths = [] {
    std::array<double, 256> w{};
    for (std::size_t c = 0; c < w.size(); ++c)
      w[c] = charwidth(static_cast<char>(c));
    for (const char c : {'{', '}', '^', '_'})
      w[static_cast<unsigned char>(c)] = 0;
    return w;
  }();
  double w = 0;
  for (std::size_t i = 0; i < latex.size(); ++i) {
    const char c = latex[i];
    w += widths[static_cast<unsigned char>(c)];
    if (c == '\\')
      while (i + 1 < latex.size() && (iscap(latex[i + 1]) || issmall(latex[i + 1])))
        ++i;
  }
  return w;
}

// A document's stem as a label's part: letters, digits and "-_.+" stay,
// any other character (one that LaTeX or a label would take otherwise, a
// blank, a byte of a UTF-8 character) is "-".
std::string labelstem(std::string_view stem) {
  std::string out;
  for (const char c : stem)
    out += iscap(c) || issmall(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '+' ? c : '-';
  return out;
}

// A reference key that may break after its punctuation and every eight
// characters of a run without any.
std::string breakable(std::string_view key) {
  std::string out;
  std::size_t run = 0;
  for (std::size_t i = 0; i < key.size();) {
    const char c = key[i];
    const std::size_t n = charsize(key, i);
    out += textescaped(key.substr(i, n));
    i += n;
    const bool punct = c == ':' || c == '/' || c == '-' || c == '_' || c == '.' || c == ',' || c == ';';
    run = punct ? 0 : run + 1;
    if (i < key.size() && (punct || run == 8)) {
      out += "\\allowbreak{}"sv;
      run = 0;
    }
  }
  return out;
}

// Texts made once for a text they are made from.
template <class V> using Made = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// The distinct cells of a column, every one of them measured by LaTeX: the
// column takes the widest (a rough width, however good, can miss it among
// cells that look alike).
class Cells {
public:
  // Whether `text` is new among them.
  bool add(std::string_view text) {
    if (seen_.find(text) != seen_.end())
      return false;
    seen_.emplace(std::string(text), true);
    order_.emplace_back(text);
    return true;
  }
  // LaTeX that sets `length` to the widest of them, of the head and of the
  // length `from` (measured before; none when empty).
  void measure(Document& doc, std::string_view length, std::string_view head, std::string_view from) const {
    doc.exact("\\setlength{" + std::string(length) + "}{" + std::string(from.empty() ? "0pt" : from) +
              "}\\vellumwidest" + std::string(length) + "{" + std::string(head) + "}");
    for (const std::string& text : order_)
      doc.exact("\\vellumwidest" + std::string(length) + "{" + text + "}");
  }

private:
  Made<bool> seen_;
  std::vector<std::string> order_;
};

// A limits cell, low--high, which may break after its dash, appended to
// `out` and measured in `cells`; the pieces of a cell new there go to
// `pieces`.
void limitcell(Buffer& out, const std::string& low, const std::string& high, Cells& cells, Cells& pieces) {
  const std::size_t at = out.size();
  out += low;
  out += "--\\allowbreak{}"sv;
  out += high;
  if (cells.add(out.view().substr(at))) {
    pieces.add(low + "--");
    pieces.add(high);
  }
}

// A function's name cell, $\mathrm{GHSERAL}$, which may break after each
// "_" of its name; its pieces go to `pieces`.
std::string functioncell(std::string_view ident, Cells& pieces) {
  if (ident == "R") {
    pieces.add("$R$");
    return "$R$";
  }
  std::string cell = "$";
  for (std::size_t a = 0; a < ident.size();) {
    const std::size_t u = ident.find('_', a);
    const std::size_t b = u == std::string_view::npos ? ident.size() : u + 1;
    const std::string piece = uprightname(ident.substr(a, b - a));
    if (a)
      cell += "\\allowbreak";
    cell += piece;
    pieces.add("$" + piece + "$");
    a = b;
  }
  return cell + "$";
}

// One table's columns: the distinct cells of each, and the reference keys
// already among them; and what its caption says: whether its expressions
// name the gas constant R or RTLNP, and the kinds of its rows that are no
// Gibbs energies, in the order met. The name cells of a parameters' table,
// mostly all distinct and as many as its rows, are not kept: each goes to
// `measures` (the document, whose tables follow all the rows), measured
// into the length `measured`.
struct Columns {
  Cells names, limits, refs;
  // What a name or limits cell may break into, each piece measured: the
  // column gives way to the expressions down to the widest.
  Cells namepieces, limitpieces;
  Document* measures = nullptr;
  std::string_view measured;
  Made<bool> keys;    // the reference keys measured
  bool keyed = false; // the table has a Ref. column: some row of it gives a key
  bool open = false;  // a page may break after the last row written
  bool r = false, rtlnp = false;
  std::vector<std::string> kinds;
};

// Whether two short texts (keys, arrays, identifiers) are the same,
// compared in place: a key or an array mostly differs from another of its
// size in its last characters.
bool sametext(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  if (a.data() == b.data())
    return true; // one text (a database's words are kept once)
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return false;
  return true;
}

using assessment::Family;
using assessment::family;

// The unit of a kind that is no Gibbs energy, as the caption says it:
// empty when the kind's unit is not known (it is the database's).
std::string_view unitof(std::string_view id) {
  // THETA is no kind of known unit: databases hold the Einstein
  // temperature in it, or its logarithm (LN(211.25)).
  if (sametext(id, "TC") || sametext(id, "NT"))
    return "in K";
  if (sametext(id, "BMAGN") || sametext(id, "BM"))
    return "dimensionless";
  if (sametext(id, "V0"))
    return "in m$^{3}$/mol";
  if (sametext(id, "ETA"))
    return "in Pa\\,s";
  return "";
}

// A group row spans its table's columns.
std::string span(const Columns& c) {
  return "\\multicolumn{" + std::string(c.keyed ? "4" : "3") + "}";
}

// The parameters' table and the other kinds' table, as their rows are
// written: their columns and whether the other kinds' has any row.
struct ParameterTables {
  Columns cols, ocols;
  bool others = false;
};

class Writer {
public:
  Writer(const Assessment& a, PhaseForms& names, Document& doc, std::iostream& scratch, std::iostream& others,
         const Style& style)
      : a_(a), names_(names), doc_(doc), scratch_(scratch), others_(others), style_(style), chem_(a) {
    tlow_ = cleannumber(a.tlow.word);
    thigh_ = cleannumber(a.thigh.word);
  }

  void run(assessment::Phases& phases);
  // The first expression it could not read.
  const std::optional<Report>& malformed() const { return malformed_; }

private:
  // The document's stages, in turn.
  void preamble();
  void parameterrows(assessment::Phases& phases, ParameterTables& t);
  std::string grouprow(const Phase& ph, std::string_view form);
  void phaserows(const Phase& ph, const std::string& form, const std::string& group, Document& rowsdoc,
                 Document& othersdoc, ParameterTables& t);
  void functions();

  std::string systemname() const;
  std::string caption(const Columns& cols);
  std::string othercaption(const Columns& cols);
  // What the caption of a table whose expressions are `cols`' says of R
  // and RTLNP: empty when they name neither.
  std::string gasconstants(const Columns& cols);
  // Notes in `cols` whether `expr` names R or RTLNP.
  void gasnames(std::string_view expr, Columns& cols);
  // The symbol of a kind alone, without phase and array.
  std::string kindsymbol(std::string_view ident);
  std::string formula(const Phase& ph);
  // A single range at the default limits: its row shows no limits.
  bool atdefaults(std::span<const assessment::Range> ranges);
  // The elements of a phase's constituents, in capitals: what a name of
  // the phase may be the formula of.
  std::vector<std::string> elementsof(const Phase& ph) const;
  // The note on the characters of item `what` at `line` that have no
  // LaTeX form, when there are any.
  void tell(const Unset& unset, const std::string& what, int line) const;
  // The characters without a LaTeX form that the names set while one
  // lives meet, told as one note on item `what` at `line` when it ends.
  class Told {
  public:
    Told(const Writer& w, std::string what, int line) : w_(w), what_(std::move(what)), line_(line) {}
    ~Told() { w_.tell(unset_, what_, line_); }
    Told(const Told&) = delete;
    Told& operator=(const Told&) = delete;

  private:
    const Writer& w_;
    std::string what_;
    int line_;
    Unset unset_;
    UnsetScope scope_{unset_};
  };
  const std::string& model(const Phase& ph);
  // What a phase's model is said from.
  struct ModelKey {
    bool ionic, magnetic;
    std::string aff, structure, dispart;
    bool operator==(const ModelKey&) const = default;
  };
  // The rows of one parameter or function, its name cell given.
  void rows(Document& out, const assessment::Phase* ph, const Item& item, std::string_view name, Columns& cols);
  void expression(const assessment::Range& r);
  // A limit or a site count as a cell shows it, made once for each text.
  const std::string& cleaned(std::string_view written);
  // A table's head; a fragment's table is labelled vellum:STEM:`label`.
  void head(std::string_view head, const std::string& caption, const Columns& cols, std::string_view label);
  void tail();
  std::string_view refcell(std::string_view key, Columns& cols);
  void references();
  struct Array {
    std::string latex;
  };
  const Array& array(std::string_view array);
  // The symbol of a parameter of the phase being written, in math, into
  // sym_. `form` is the phase's, `arr` the parameter's array.
  void symbol(const Item& p, bool interaction, std::string_view form, const Array& arr);
  // The reference-state terms that a listing's G subtracts, where they are
  // not the usual ones, after the symbol: - 16\,°H^fcc_Al (or that it
  // subtracts none).
  void terms(std::span<const assessment::RefTerm> terms);
  struct Head;
  // The head of the symbol of `p` (all before its array), made anew or
  // one of the last few made in the phase.
  const Head& symbolhead(const Item& p, bool interaction, std::string_view form);

  const Assessment& a_;
  PhaseForms& names_;
  Document& doc_;
  std::iostream &scratch_, &others_;
  std::string measure_; // a name cell's measuring line, made in one room
  const Style& style_;
  Chemistry chem_;
  std::string tlow_, thigh_;
  // The keys in order of first citation.
  std::vector<std::string> cited_;
  // The arrays made last, by their texts: the parameters of a phase that
  // share an array (an interaction's orders, an end member's kinds) mostly
  // stand close together in their rank order.
  struct MadeArray {
    std::string key;
    Array array;
  };
  static constexpr std::size_t kRecentArrays = 8;
  Recent<MadeArray, kRecentArrays> madearrays_;
  Array apartarray_;
  // What the phase before said of its model: mostly what the next says.
  struct SaidModel {
    ModelKey key;
    std::string text;
  };
  Recent<SaidModel, 1> models_;
  Made<std::string> cleaned_, keys_;
  // The keys cited by the last rows of the phase (or table) being written,
  // as the rows gave them, their cells and the columns they were measured
  // in: a source mostly takes turns among a few keys.
  struct RecentRef {
    std::string_view key, cell;
    const Columns* cols = nullptr;
  };
  Recent<RecentRef, 4> lastrefs_;
  // The heads of the symbols made last (all before their arrays) and what
  // they were made for, in the phase being written. The interactions of a
  // phase take turns among a few orders.
  struct Head {
    std::string_view ident, order, species;
    bool interaction = false;
    std::string text;
  };
  Recent<Head, 4> heads_;
  // Room kept from row to row, and from phase to phase: a phase's rows in
  // rank order and their ranks.
  Buffer row_, sym_, cell_;
  std::vector<std::size_t> order_;
  std::vector<int> ranks_;
  Typesetter typesetter_;
  std::optional<Report> malformed_;
};

std::string Writer::systemname() const {
  std::string s;
  for (const assessment::Element& e : a_.elements) {
    if (!s.empty())
      s += "--\\allowbreak{}";
    std::string symbol;
    for (std::size_t i = 0; i < e.symbol.size(); ++i) {
      const char c = e.symbol[i];
      symbol += i == 0 || !iscap(c) ? c : tosmall(c);
    }
    s += textescaped(symbol, scopedunset());
  }
  return s;
}

std::string Writer::caption(const Columns& cols) {
  std::string c = "Parameters of the " + systemname() +
                  " system. Gibbs energies in J/mol of formula unit, $T$ in K, $P$ in Pa, referred to the "
                  "enthalpies of the elements in their reference states at 298.15~K";
  std::string states;
  for (const assessment::Element& e : a_.elements) {
    if (e.refphase.empty())
      continue;
    const Told told(*this, "element " + std::string(e.symbol) + " (its reference state)", 0);
    states += (states.empty() ? ": " : ", ") + std::string("$") + chem_.of(e.symbol) + "$ $" +
              names_.ofreference(e.refphase) + "$";
  }
  c += states + ".";
  // The magnetic model's quantities, each symbol once.
  std::vector<std::string> said;
  std::string units;
  for (const std::string& kind : cols.kinds) {
    std::string sym = kindsymbol(kind);
    if (std::find(said.begin(), said.end(), sym) != said.end())
      continue;
    units += (units.empty() ? " $" : ", $") + sym + "$ " + std::string(unitof(kind));
    said.push_back(std::move(sym));
  }
  if (!units.empty())
    c += units + ".";
  if (const std::string gas = gasconstants(cols); !gas.empty())
    c += " " + gas + ".";
  return c;
}

// The caption of the table of the kinds that are no Gibbs energies nor
// magnetic: each kind's unit where it is known.
std::string Writer::othercaption(const Columns& cols) {
  std::vector<std::string> said;
  std::string known, unknown;
  for (const std::string& kind : cols.kinds) {
    std::string sym = kindsymbol(kind);
    if (std::find(said.begin(), said.end(), sym) != said.end())
      continue;
    if (const std::string_view unit = unitof(kind); !unit.empty())
      known += (known.empty() ? "$" : ", $") + sym + "$ " + std::string(unit);
    else
      unknown += (unknown.empty() ? "$" : ", $") + sym + "$";
    said.push_back(std::move(sym));
  }
  std::string c = "Other parameters of the " + systemname() + " system, $T$ in K, $P$ in Pa: " + known;
  if (!unknown.empty())
    c += (known.empty() ? "" : "; ") + unknown + " in units as in the database";
  c += ".";
  if (const std::string gas = gasconstants(cols); !gas.empty())
    c += " " + gas + ".";
  return c;
}

std::string Writer::kindsymbol(std::string_view ident) {
  Item k;
  k.ident = ident;
  Buffer b;
  putsymbolhead(b, chem_, k, "");
  std::string s(b.view());
  // The head ends in the subscript the array would complete: its own
  // subscript closed, or none.
  if (s.size() >= 3 && s.compare(s.size() - 3, 3, ",\\,") == 0) {
    s.resize(s.size() - 3);
    s += '}';
  } else if (s.size() >= 2 && s.compare(s.size() - 2, 2, "_{") == 0) {
    s.resize(s.size() - 2);
  } else {
    s += '}';
  }
  return s;
}

void Writer::gasnames(std::string_view expr, Columns& cols) {
  if (cols.r && cols.rtlnp)
    return;
  using expressions::kClasses;
  const auto namechar = [](char c) {
    return (kClasses.of[static_cast<unsigned char>(c)] &
            (expressions::kDigit | expressions::kLetter | expressions::kUnderscore)) != 0;
  };
  // Each name that begins with a capital R, told by the text around it
  // (the expression is compacted: nothing joins a name to its neighbours).
  for (std::size_t i = expr.find('R'); i != std::string_view::npos; i = expr.find('R', i + 1)) {
    if (i > 0 && namechar(expr[i - 1]))
      continue;
    std::size_t j = i + 1;
    while (j < expr.size() && namechar(expr[j]))
      ++j;
    // A name, or a function called.
    if (j == expr.size() || expr[j] != '(') {
      const std::string_view word = expr.substr(i, j - i);
      cols.r = cols.r || word == "R";
      cols.rtlnp = cols.rtlnp || word == "RTLNP";
    }
    i = j - 1;
  }
}

std::string Writer::gasconstants(const Columns& cols) {
  const auto own = [&](std::string_view name) -> const Item* {
    for (const Item& f : a_.functions)
      if (f.ident == name)
        return &f;
    return nullptr;
  };
  // A function's one range in math, breakable between its terms; empty
  // when it has more ranges (its rows in the functions' table say them).
  const auto typeset = [&](const Item& f) {
    std::string out;
    const auto ranges = a_.rangesof(f);
    if (ranges.size() != 1 || !typesetter_.read(ranges[0].expr, true))
      return out;
    for (const std::string_view piece : typesetter_.pieces())
      out += (out.empty() ? "" : "$\\allowbreak${}") + std::string(piece);
    return out;
  };
  bool r = cols.r;
  std::string rtlnp;
  if (cols.rtlnp) {
    if (const Item* f = own("RTLNP")) {
      const std::string e = typeset(*f);
      rtlnp = e.empty() ? "$\\mathrm{RTLNP}$ as in the functions' table" : "$\\mathrm{RTLNP} = " + e + "$";
      // Its definition names R mostly.
      Columns defined;
      for (const assessment::Range& range : a_.rangesof(*f))
        gasnames(range.expr, defined);
      r = r || defined.r;
    } else {
      rtlnp = "$\\mathrm{RTLNP} = R\\,T\\ln(P/10^{5}\\,\\mathrm{Pa})$";
      r = true;
    }
  }
  std::string out;
  if (r) {
    const Item* f = own("R");
    const std::string e = f ? typeset(*f) : std::string(expressions::kGasConstantText);
    out = e.empty() ? "$R$ as in the functions' table" : "$R = " + e + "$~J/(mol\\,K)";
  }
  if (!rtlnp.empty())
    out += (out.empty() ? "" : "; ") + rtlnp;
  return out;
}

// The phase's sublattice formula with its site counts, a line able to break
// between constituents.
std::string Writer::formula(const Phase& ph) {
  std::string out;
  const std::size_t n = ph.constituents.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i)
      out += "\\allowbreak"sv;
    out += "$("sv;
    for (std::size_t j = 0; j < ph.constituents[i].size(); ++j) {
      if (j)
        out += "{,}\\allowbreak "sv;
      out += chem_.of(ph.constituents[i][j]);
    }
    out += ")"sv;
    if (ph.ionic && n == 2) {
      out += i == 0 ? "_{P}"sv : "_{Q}"sv;
    } else if (i < ph.sites.size()) {
      // A site count is made clean as a limit is, and mostly one made before.
      if (const std::string& sites = cleaned(ph.sites[i]); !(n == 1 && sites == "1")) {
        out += "_{"sv;
        out += sites;
        out += '}';
      }
    }
    out += "$"sv;
  }
  return out;
}

std::vector<std::string> Writer::elementsof(const Phase& ph) const {
  std::vector<std::string> out;
  for (const auto& sublattice : ph.constituents)
    for (std::string_view c : sublattice) {
      const assessment::Species* sp = a_.findspecies(c);
      if (sp && !sp->formula.empty())
        for (const auto& [element, amount] : sp->formula)
          out.emplace_back(element);
      else
        out.emplace_back(c);
    }
  return out;
}

// What the source says of the phase's model.
const std::string& Writer::model(const Phase& ph) {
  ModelKey key{ph.ionic, ph.magnetic, std::string(ph.aff), std::string(ph.structure), std::string(ph.dispart)};
  if (const SaidModel* said = models_.find([&](const SaidModel& m) { return m.key == key; }))
    return said->text;
  std::vector<std::string> facts;
  if (ph.ionic)
    facts.emplace_back("ionic two-sublattice liquid model");
  if (ph.magnetic) {
    std::string m = "magnetic contribution";
    if (!ph.aff.empty())
      m += ", \\mbox{antiferromagnetic factor $" + cleannumber(ph.aff) + "$}";
    // A factor and its value on one line.
    if (!ph.structure.empty())
      m += ", \\mbox{structure factor $p = " + cleannumber(ph.structure) + "$}";
    facts.push_back(m);
  }
  if (!ph.dispart.empty())
    facts.push_back("disordered part $" + names_.of(ph.dispart, elementsof(ph)) + "$");
  std::string out;
  for (const std::string& f : facts)
    out += (out.empty() ? "" : "; ") + f;
  SaidModel& said = models_.renew();
  said.key = std::move(key);
  said.text = std::move(out);
  return said.text;
}

const Writer::Array& Writer::array(std::string_view array) {
  if (chem_.apart()) {
    // The phase tells some of its constituents apart: its arrays are its
    // own, never kept for another phase.
    apartarray_.latex = chem_.array(array);
    return apartarray_;
  }
  // One made before, or made anew from its constituents' notation (which
  // Chemistry keeps): a small cache of the last few, since a table of all
  // of a large source's arrays costs more memory, and more in the
  // processor's caches, than making an array again.
  if (const MadeArray* m = madearrays_.find([&](const MadeArray& x) { return sametext(x.key, array); }))
    return m->array;
  MadeArray& m = madearrays_.renew();
  m.key.assign(array);
  m.array.latex = chem_.array(array);
  return m.array;
}

const std::string& Writer::cleaned(std::string_view written) {
  auto it = cleaned_.find(written);
  if (it == cleaned_.end()) {
    std::string clean = cleannumber(written);
    // What is no number stands as written: beyond ASCII, as source text
    // that text and math both take (a limit is set in either).
    if (!printableascii(clean))
      clean = latexforeign(clean, TeXMode::Any, scopedunset());
    it = cleaned_.emplace(std::string(written), std::move(clean)).first;
  }
  return it->second;
}

// An expression cell: one formula per top-level term, the line breaking
// only between them. A term that may be wider than its column is measured
// by \vellumterm, which sets one that is in a box of the column's width,
// says so in the log, and lets it stand out on the right.
void Writer::expression(const assessment::Range& r) {
  if (!typesetter_.read(r.expr, true)) {
    if (style_.aswritten && r.expr.empty()) {
      // A range line that ends before its expression.
      style_.aswritten->push_back({r.line, "a range without an expression", true});
      row_ += "\\textit{no expression}"sv;
      return;
    }
    if (style_.aswritten) {
      // Its text as it stands, breaking after its signs.
      style_.aswritten->push_back({r.line,
                                   "an expression that is no arithmetic is set as written (" + typesetter_.error() +
                                       "): " + quote(r.expr, r.expr.size()),
                                   true});
      row_ += "\\texttt{"sv;
      Unset unset;
      for (std::size_t i = 0; i < r.expr.size();) {
        const char c = r.expr[i];
        const std::size_t n = charsize(r.expr, i);
        row_ += textescaped(r.expr.substr(i, n), &unset);
        i += n;
        if (c == '+' || c == '-' || c == '*')
          row_ += "\\allowbreak{}"sv;
      }
      row_ += "}"sv;
      tell(unset, "an expression set as written", r.line);
      return;
    }
    // What the source reader let through: the run stops on it.
    if (!malformed_)
      malformed_ = Report{r.line, "a malformed expression: " + typesetter_.error()};
    return;
  }
  const std::vector<std::string_view>& pieces = typesetter_.pieces();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // A character counts at most kCapital: a short piece cannot look wide.
    const bool wide = kCapital * static_cast<double>(pieces[i].size()) > kWideTerm && glance(pieces[i]) > kWideTerm;
    if (i)
      row_ += "\\allowbreak"sv;
    row_ += wide ? "\\vellumterm{" : "$";
    if (i)
      row_ += "{}"sv;
    row_ += pieces[i];
    row_ += wide ? "}" : "$";
  }
}

bool Writer::atdefaults(std::span<const assessment::Range> ranges) {
  // Mostly the very texts of the default limits.
  const auto isdefault = [&](std::string_view w, std::string_view d, const std::string& clean) {
    return sametext(w, d) || cleaned(w) == clean;
  };
  return ranges.size() == 1 && isdefault(ranges[0].low.word, a_.tlow.word, tlow_) &&
         isdefault(ranges[0].high.word, a_.thigh.word, thigh_);
}

void Writer::rows(Document& out, const assessment::Phase* ph, const Item& item, std::string_view name, Columns& cols) {
  if (cols.measures) {
    measure_.assign("\\vellumwidest"sv);
    measure_ += cols.measured;
    measure_ += '{';
    measure_ += name;
    measure_ += '}';
    cols.measures->exact(measure_);
  } else
    cols.names.add(name);
  const std::string_view ref = item.ref.empty() ? std::string_view() : refcell(item.ref, cols);
  const auto ranges = ph ? ph->rangesof(item) : a_.rangesof(item);
  // A row that more ranges of its item follow allows no page break after
  // it: the ranges never start a page without their name.
  const auto end = [&](std::string_view cell, bool more = false) {
    if (cols.keyed) {
      row_ += " & "sv;
      row_ += cell;
    }
    row_ += more ? "\\\\*"sv : "\\\\"sv;
    out.exact(row_);
    if (more)
      out.exact("\\vellumkeep");
  };
  if (cols.open)
    out.exact("\\vellumbreak");
  cols.open = true;
  row_.assign(name);
  if (item.unassessed || ranges.empty()) {
    // A listing's parameter whose array ran past its line has none.
    row_ += item.unassessed ? " &  & \\textit{not assessed}"sv : " &  & \\textit{no expression}"sv;
    end(ref);
    return;
  }
  const bool plain = atdefaults(ranges);
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i)
      row_.clear();
    gasnames(ranges[i].expr, cols);
    row_ += " & "sv;
    if (!plain) {
      limitcell(row_, cleaned(ranges[i].low.word), cleaned(ranges[i].high.word), cols.limits, cols.limitpieces);
    }
    row_ += " & "sv;
    expression(ranges[i]);
    end(i == 0 ? ref : std::string_view(), i + 1 < ranges.size());
  }
}

// The Ref. cell of a key, measured in `cols` once. A key's cell is made
// when the key is first cited.
std::string_view Writer::refcell(std::string_view key, Columns& cols) {
  // Mostly a key of the last rows.
  if (const RecentRef* r = lastrefs_.find([&](const RecentRef& k) { return k.cols == &cols && sametext(k.key, key); }))
    return r->cell;
  auto it = keys_.find(key);
  if (it == keys_.end()) {
    it = keys_.emplace(std::string(key), breakable(key)).first;
    cited_.emplace_back(key);
  }
  if (cols.keys.find(key) == cols.keys.end()) {
    cols.keys.emplace(std::string(key), true);
    cols.refs.add(it->second);
  }
  return lastrefs_.put({key, it->second, &cols}).cell;
}

void Writer::head(std::string_view head, const std::string& caption, const Columns& cols, std::string_view label) {
  const int ncols = cols.keyed ? 4 : 3;
  const std::string span = "\\multicolumn{" + std::to_string(ncols) + "}";
  const std::string heads = std::string(head) + " & $T$ (K) & Expression" + (cols.keyed ? " & Ref." : "") + "\\\\";
  doc_.exact("\\begingroup");
  cols.names.measure(doc_, "\\vellumname", head, cols.measured);
  // A parameter's name, in math with its subscripts, does not break.
  cols.namepieces.measure(doc_, "\\vellumnamemin", head, cols.measured.empty() ? "" : "\\vellumname");
  cols.limits.measure(doc_, "\\vellumlimits", "$T$ (K)", "");
  cols.limitpieces.measure(doc_, "\\vellumlimitsmin", "$T$ (K)", "");
  if (cols.keyed) {
    // Keys break after their punctuation and within long runs, so that a
    // few long keys do not take the expressions' room.
    cols.refs.measure(doc_, "\\vellumref", "Ref.", "");
    doc_.exact("\\ifdim\\vellumref>0.15\\linewidth\\setlength{\\vellumref}{0.15\\linewidth}\\fi");
  } else {
    doc_.exact("\\setlength{\\vellumref}{0pt}");
  }
  doc_.exact("\\setlength{\\vellumexpr}{\\dimexpr\\linewidth-\\vellumname-\\vellumlimits-\\vellumref-" +
             std::to_string(2 * (ncols - 1)) + "\\tabcolsep\\relax}\\vellumroom");
  doc_.exact("\\binoppenalty=10000 \\relpenalty=10000 \\setlength{\\LTcapwidth}{\\linewidth}"
             "\\setlength{\\extrarowheight}{2pt}");
  doc_.exact("\\begin{longtable}{@{}>{\\raggedright\\arraybackslash}p{\\vellumname}"
             ">{\\raggedright\\arraybackslash}p{\\vellumlimits}"
             ">{\\raggedright\\arraybackslash\\hangindent=1.5em\\hangafter=1}p{\\vellumexpr}" +
             std::string(cols.keyed ? ">{\\raggedright\\arraybackslash}p{\\vellumref}" : "") + "@{}}");
  doc_.exact("\\caption{" + caption + "}" +
             (style_.fragment ? "\\label{vellum:" + labelstem(style_.stem) + ":" + std::string(label) + "}" : "") +
             "\\\\");
  doc_.exact("\\toprule");
  doc_.exact(heads);
  doc_.exact("\\midrule");
  doc_.exact("\\endfirsthead");
  doc_.exact(span + "{@{}l}{\\tablename~\\thetable{} (continued)}\\\\");
  doc_.exact("\\toprule");
  doc_.exact(heads);
  doc_.exact("\\midrule");
  doc_.exact("\\endhead");
  doc_.exact("\\bottomrule");
  doc_.exact("\\endlastfoot");
}

void Writer::tail() {
  // The last row stays with the bottom rule.
  doc_.exact("\\vellumkeep");
  doc_.exact("\\end{longtable}");
  doc_.exact("\\endgroup");
}

// Whether a reference list's key is the key `cited`: a list may write it
// in other capitals than the rows that cite it, or with the "REF:" that a
// row's key loses (REF:pov14 for pov14).
bool samekey(std::string_view listed, std::string_view cited) {
  const auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upcase(x) == upcase(y); });
  };
  return same(listed, cited) ||
         (listed.size() > 4 && same(listed.substr(0, 4), "REF:") && same(listed.substr(4), cited));
}

void Writer::references() {
  if (cited_.empty())
    return;
  doc_.exact(style_.fragment ? "\\paragraph*{References}" : "\\section*{References}");
  doc_.exact("\\begingroup\\raggedright");
  doc_.exact("\\begin{description}");
  for (const std::string& key : cited_) {
    const assessment::Reference* listed = nullptr;
    for (const assessment::Reference& r : a_.references)
      if ((!listed || listed->text.empty()) && samekey(r.key, key))
        listed = &r;
    const std::string_view text = listed ? listed->text : std::string_view();
    Unset unset;
    doc_.exact("\\item[" + textescaped(key, &unset) + "]" + (text.empty() ? "" : " " + textescaped(text, &unset)));
    tell(unset, "reference " + std::string(listed ? listed->key : key), listed ? listed->line : 0);
  }
  doc_.exact("\\end{description}");
  doc_.exact("\\par\\endgroup");
}

void Writer::tell(const Unset& unset, const std::string& what, int line) const {
  if (!unset.empty() && style_.notes)
    style_.notes->push_back({line, unset.note(what), true});
}

// The rank of a parameter in its phase: end members before interactions
// (from kInteraction), G before TC before BMAGN before the other kinds.
constexpr int kInteraction = 4;
int rank(const Item& p) {
  const std::string_view id = p.ident;
  const int kind = sametext(id, "G") || sametext(id, "L") ? 0 : sametext(id, "TC") ? 1 : sametext(id, "BMAGN") ? 2 : 3;
  return (p.interaction() ? kInteraction : 0) + kind;
}

const Writer::Head& Writer::symbolhead(const Item& p, bool interaction, std::string_view form) {
  if (const Head* made = heads_.find([&](const Head& x) {
        return x.interaction == interaction && sametext(x.ident, p.ident) && sametext(x.order, p.order) &&
               sametext(x.species, p.species);
      }))
    return *made;
  sym_.assign("$");
  putsymbolhead(sym_, chem_, p, form);
  Head& h = heads_.renew();
  h.ident = p.ident;
  h.order = p.order;
  h.species = p.species;
  h.interaction = interaction;
  h.text.assign(sym_.view());
  return h;
}

void Writer::symbol(const Item& p, bool interaction, std::string_view form, const Array& arr) {
  const Head& head = symbolhead(p, interaction, form);
  sym_.assign(head.text);
  sym_ += arr.latex;
  sym_ += "}$"sv;
}

void Writer::terms(std::span<const assessment::RefTerm> terms) {
  sym_.pop_back(); // the closing "$"
  if (terms.empty())
    sym_ += "\\ \\text{(no reference terms)}"sv;
  for (const assessment::RefTerm& t : terms) {
    sym_ += "-"sv;
    if (!t.amount.empty()) {
      if (t.amount[0] == '.')
        sym_ += '0';
      sym_ += t.amount;
      sym_ += "\\,"sv;
    }
    sym_ += "{}^{\\circ}"sv;
    sym_ += textescaped(std::string_view(&t.id, 1));
    const auto e = std::find_if(a_.elements.begin(), a_.elements.end(),
                                [&](const assessment::Element& x) { return x.symbol == t.element; });
    if (e != a_.elements.end() && !e->refphase.empty()) {
      sym_ += "^{"sv;
      sym_ += names_.ofreference(e->refphase);
      sym_ += '}';
    }
    sym_ += "_{"sv;
    sym_ += chem_.of(t.element);
    sym_ += '}';
  }
  sym_ += '$';
}

void Writer::run(assessment::Phases& phases) {
  // What no item's own note tells.
  const Told rest(*this, "the tables", 0);
  if (a_.gives)
    names_.expect(a_.gives);
  preamble();
  ParameterTables t;
  parameterrows(phases, t);
  chem_.nophase();
  // The widths of the names of table 1 and of the other kinds' table, each
  // of their cells measured.
  head("Parameter", caption(t.cols), t.cols, "parameters");
  scratch_.seekg(0);
  doc_.include(scratch_);
  tail();
  if (!a_.functions.empty())
    functions();
  if (t.others) {
    head("Parameter", othercaption(t.ocols), t.ocols, "other-parameters");
    others_.seekg(0);
    doc_.include(others_);
    tail();
  }
  references();
  if (!style_.fragment)
    doc_.exact("\\end{document}");
}

void Writer::preamble() {
  if (style_.fragment) {
    doc_.exact("% vellum journal tables; the document needs \\usepackage{" + std::string(kPackages) + "}");
    // A paragraph of its own, wherever it is put: the text before it ends
    // there (its last line is not set with what follows).
    doc_.exact("\\par");
  } else {
    doc_.exact("\\documentclass[11pt,a4paper]{article}");
    doc_.exact("\\usepackage[margin=25mm]{geometry}");
    doc_.exact("\\usepackage{" + std::string(kPackages) + "}");
    doc_.exact("\\begin{document}");
    doc_.exact("\\begin{flushleft}\\Large\\bfseries The " + systemname() + " system\\end{flushleft}");
  }
  for (const char* length : {"\\vellumname", "\\vellumlimits", "\\vellumexpr", "\\vellumref", "\\vellumparname",
                             "\\vellumothername", "\\vellumnamemin", "\\vellumlimitsmin"})
    doc_.exact("\\ifdefined" + std::string(length) + "\\else\\newlength{" + length + "}\\fi");
  doc_.exact("\\providecommand{\\vellumwidest}[2]{\\settowidth{\\dimen0}{#2}"
             "\\ifdim\\dimen0>#1\\setlength{#1}{\\dimen0}\\fi}");
  // Between a table's rows, each on a line of its own: \vellumkeep after
  // a row ended by \\* (kept with the next row), \vellumbreak where a page
  // may break. Each takes back the penalty the class put after the row:
  // revtex4-2 puts \penalty0 after every row of a longtable, one ended by
  // \\* too. At \vellumbreak the row's depth is counted in the page
  // (the kern) before the break: revtex4-2 sets the last row of a page of a
  // longtable in the page's height, its depth and all.
  doc_.exact("\\providecommand{\\vellumkeep}{\\noalign{\\unpenalty\\nobreak}}");
  doc_.exact("\\providecommand{\\vellumbreak}{\\noalign{\\unpenalty\\kern0pt\\penalty0}}");
  // A third of the line at least for the expressions, where the name
  // column (down to its widest piece) and then the limits give way: in a
  // narrow manuscript the names and the limits wrap, not every term.
  doc_.exact("\\providecommand{\\vellumroom}{\\ifdim\\vellumexpr<0.34\\linewidth"
             "\\vellumgive\\vellumname\\vellumnamemin\\vellumgive\\vellumlimits\\vellumlimitsmin\\fi}");
  doc_.exact("\\providecommand{\\vellumgive}[2]{\\dimen0=\\dimexpr0.34\\linewidth-\\vellumexpr\\relax"
             "\\dimen2=\\dimexpr#1-#2\\relax\\ifdim\\dimen2>\\dimen0 \\dimen2=\\dimen0 \\fi"
             "\\ifdim\\dimen2>0pt \\advance#1-\\dimen2 \\advance\\vellumexpr\\dimen2 \\fi}");
  doc_.exact("\\providecommand{\\vellumterm}[1]{\\sbox0{$#1$}\\ifdim\\wd0>\\dimexpr\\linewidth-1.5em\\relax"
             "\\typeout{vellum: a term wider than its column, line \\the\\inputlineno}"
             "\\makebox[\\dimexpr\\linewidth-1.5em\\relax][l]{\\usebox0}\\else\\usebox0\\fi}");
}

// Table 1's rows, phase by phase, to the scratch stream: a group row, then
// the end members (G first, then the other kinds) and the interactions,
// each in the source's order. The rows of the kinds that are no Gibbs
// energies nor magnetic go to the other scratch stream, for a table of
// their own after the functions, with a group row for each phase that has
// some. A phase without parameters in the system gets no row: its group
// row would stand alone.
void Writer::parameterrows(assessment::Phases& phases, ParameterTables& t) {
  t.cols.keyed = a_.keyed;
  t.ocols.keyed = a_.otherkeyed;
  Document rowsdoc(scratch_, "the parameters' table");
  Document othersdoc(others_, "the other parameters' table");
  // The names are measured in the document itself, before the tables, as
  // they are met.
  doc_.exact("\\setlength{\\vellumparname}{0pt}\\setlength{\\vellumothername}{0pt}");
  t.cols.measures = t.ocols.measures = &doc_;
  t.cols.measured = "\\vellumparname";
  t.ocols.measured = "\\vellumothername";
  assessment::Phase ph;
  bool firstgroup = true;
  while (phases.next(ph)) {
    if (ph.parameters.empty()) {
      if (style_.notes)
        style_.notes->push_back(
            {ph.line, "phase " + std::string(ph.name) + " has no parameter in this system; the tables give it no row",
             true});
      continue;
    }
    const Told told(*this, "phase " + std::string(ph.name), ph.line);
    const std::string& form = names_.of(ph.name, elementsof(ph));
    chem_.phase(ph);
    if (!firstgroup) {
      if (t.cols.open)
        rowsdoc.exact("\\vellumbreak");
      rowsdoc.exact("\\addlinespace");
    }
    firstgroup = false;
    t.cols.open = false;
    const std::string group = grouprow(ph, form);
    rowsdoc.exact(span(t.cols) + group);
    rowsdoc.exact("\\vellumkeep");
    phaserows(ph, form, group, rowsdoc, othersdoc, t);
  }
  rowsdoc.finish();
  othersdoc.finish();
  t.cols.measures = t.ocols.measures = nullptr;
}

// A phase's group row after its span (span()): its name, formula and
// model.
std::string Writer::grouprow(const Phase& ph, std::string_view form) {
  std::string group = "{@{}p{\\linewidth}@{}}{\\raggedright $" + std::string(form) + "$\\quad " + formula(ph);
  if (const std::string& m = model(ph); !m.empty())
    group += "\\quad " + m;
  group += "}\\\\*";
  return group;
}

// A phase's rows by rank, each rank in the source's order; its first row of
// the other kinds opens its group in their table.
void Writer::phaserows(const Phase& ph, const std::string& form, const std::string& group, Document& rowsdoc,
                       Document& othersdoc, ParameterTables& t) {
  bool othergroup = false;
  // What was kept of the phase before, whose texts are gone.
  heads_.clear();
  lastrefs_.clear();
  order_.clear();
  ranks_.clear();
  for (const Item& p : ph.parameters) {
    order_.push_back(ranks_.size());
    ranks_.push_back(rank(p));
  }
  std::stable_sort(order_.begin(), order_.end(), [&](std::size_t x, std::size_t y) { return ranks_[x] < ranks_[y]; });
  for (const std::size_t i : order_) {
    const Item& p = ph.parameters[i];
    const Array& arr = array(p.array);
    symbol(p, ranks_[i] >= kInteraction, form, arr);
    if (p.ownterms)
      terms(ph.termsof(p));
    // G and L, T_C and BMAGN told by their rank already.
    const int kind = ranks_[i] % kInteraction;
    const Family fam = kind == 0 ? Family::Gibbs : kind < 3 ? Family::Magnetic : family(p.ident);
    Columns& c = fam == Family::Other ? t.ocols : t.cols;
    // A kind mostly the row before's.
    if (fam != Family::Gibbs && !(!c.kinds.empty() && sametext(c.kinds.back(), p.ident)) &&
        std::none_of(c.kinds.begin(), c.kinds.end(), [&](const std::string& k) { return sametext(k, p.ident); }))
      c.kinds.emplace_back(p.ident);
    if (fam == Family::Other && !othergroup) {
      if (t.others) {
        othersdoc.exact("\\vellumbreak");
        othersdoc.exact("\\addlinespace");
      }
      t.ocols.open = false;
      othersdoc.exact(span(t.ocols) + group);
      othersdoc.exact("\\vellumkeep");
      t.others = othergroup = true;
    }
    rows(fam == Family::Other ? othersdoc : rowsdoc, &ph, p, sym_, c);
  }
}

// The functions' table: each function's name cell and the limits its rows
// show measured first, then its rows.
void Writer::functions() {
  Columns fcols;
  // A Ref. column when some function gives a key.
  fcols.keyed = std::any_of(a_.functions.begin(), a_.functions.end(), [](const Item& f) { return !f.ref.empty(); });
  std::vector<std::string> names;
  // What each function's name and rows meet, told once for both.
  std::vector<Unset> unset(a_.functions.size());
  for (std::size_t i = 0; i < a_.functions.size(); ++i) {
    const Item& f = a_.functions[i];
    const UnsetScope scope(unset[i]);
    for (const assessment::Range& r : a_.rangesof(f))
      gasnames(r.expr, fcols);
    names.push_back(functioncell(f.ident, fcols.namepieces));
    fcols.names.add(names.back());
    if (!f.ref.empty() && fcols.keys.find(f.ref) == fcols.keys.end()) {
      fcols.keys.emplace(std::string(f.ref), true);
      fcols.refs.add(breakable(f.ref));
    }
    // The limits its rows show: none for one range at the default ones.
    if (!atdefaults(a_.rangesof(f)))
      for (const assessment::Range& r : a_.rangesof(f)) {
        cell_.clear();
        limitcell(cell_, cleaned(r.low.word), cleaned(r.high.word), fcols.limits, fcols.limitpieces);
      }
  }
  std::string c = "Functions of the " + systemname() + " system, in J/mol unless stated, $T$ in K, $P$ in Pa.";
  if (const std::string gas = gasconstants(fcols); !gas.empty())
    c += " " + gas + ".";
  head("Function", c, fcols, "functions");
  // The rows measure the keys they cite: those of the head were measured
  // already.
  Columns unused;
  unused.keys = fcols.keys;
  unused.keyed = fcols.keyed;
  lastrefs_.clear();
  for (std::size_t i = 0; i < a_.functions.size(); ++i) {
    const UnsetScope scope(unset[i]);
    rows(doc_, nullptr, a_.functions[i], names[i], unused);
  }
  tail();
  for (std::size_t i = 0; i < a_.functions.size(); ++i)
    tell(unset[i], "function " + std::string(a_.functions[i].ident), a_.functions[i].line);
}

} // namespace

std::optional<Report> writejournal(const Assessment& a, assessment::Phases& phases, PhaseForms& names, Document& doc,
                                   std::iostream& scratch, std::iostream& others, const Style& style) {
  Writer w(a, names, doc, scratch, others, style);
  w.run(phases);
  return w.malformed();
}

} // namespace vellum::journal
