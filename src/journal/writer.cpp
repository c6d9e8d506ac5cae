/*
 * Turns an assessment into LaTeX: a preamble (or, for a fragment, a note of the packages needed),
 * the lengths and macros the tables share, a table of parameters, a table of functions and the
 * references. The rows of a table are collected in memory before any of it is written, because
 * LaTeX must measure the likely widest cells first and give the expression column what is left of
 * the line. A rough character count picks those cells, and also the terms that may overflow.
 * Making rows also records the keys they cite, so the references must be written after the tables.
 */
#include "journal/writer.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "assessment/formula.hpp"
#include "journal/notation.hpp"

namespace vellum::journal {

namespace {

using assessment::Assessment;
using assessment::Item;
using assessment::Phase;
using assessment::Range;

// The preamble and the fragment's note both take this list, so a macro from a further package
// needs only an entry here. The tables take their rules from booktabs, and \arraybackslash and
// \extrarowheight from array.
constexpr std::string_view kPackages = "amsmath,array,booktabs,longtable";

// How many of a column's widest-looking cells LaTeX measures: the column
// takes the widest of them.
constexpr std::size_t kMeasured = 48;

// A term that looks wider than this many characters may be wider than an
// expression column: LaTeX measures it.
constexpr double kWideTerm = 16;

// A rough width of a math or text cell, in characters: what the measure
// picks its candidates by. A superscript and a subscript of one base stand
// one above the other: the wider of them counts.
class Looks {
public:
  // The text is not copied and must outlive the object. The read position only moves forward, so
  // width() gives its answer once per object.
  explicit Looks(std::string_view s) : s_(s) {}
  double width() { return run(false); }

private:
  // Items up to the end or the "}" that closes the group.
  double run(bool group) {
    double w = 0, script = 0; // the scripts of the last base, stacked
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '}') {
        ++i_;
        if (group)
          break;
        // A closing brace without an opening one is skipped at the top level, so the loop still
        // moves on.
        continue;
      }
      if (c == '^' || c == '_') {
        ++i_;
        const double x = 0.7 * item();
        // The scripts wait here until the next base starts and are then added once. For x_{a}^{bc}
        // the base counts 1, the scripts 0.7 and 1.4, and the whole 1 + 1.4 = 2.4.
        script = std::max(script, x);
        continue;
      }
      w += script;
      script = 0;
      w += item();
    }
    return w + script;
  }
  // One character, command or group.
  double item() {
    if (i_ >= s_.size())
      return 0;
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      return run(true);
    }
    if (c == '\\') {
      std::size_t j = i_ + 1;
      while (j < s_.size() && ((s_[j] >= 'a' && s_[j] <= 'z') || (s_[j] >= 'A' && s_[j] <= 'Z')))
        ++j;
      const std::string_view cmd = s_.substr(i_ + 1, j - i_ - 1);
      // A backslash before a non-letter, as in \% or \, is a command of two characters, so the
      // character after it is skipped as well. A backslash at the very end leaves the position
      // past the end, which the bounds checks of run() and item() allow for.
      i_ = cmd.empty() ? j + 1 : j;
      if (cmd.empty() || cmd == "circ")
        return cmd.empty() ? 1 : 0.5;
      // These commands have no width of their own: the group after them is measured in their
      // place.
      if (cmd == "mathrm" || cmd == "text" || cmd == "operatorname")
        return item();
      if (cmd == "allowbreak")
        return 0;
      // The length of a command's name says little about its width, so \ln counts 1 and \Delta
      // 1.5.
      return cmd.size() > 3 ? 1.5 : 1;
    }
    ++i_;
    return c >= 'A' && c <= 'Z' ? 1.3 : (c == '$' ? 0 : 1);
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

double looks(std::string_view latex) {
  return Looks(latex).width();
}

// The widest-looking texts of a column.
class Widest {
public:
  void add(std::string text) {
    const double w = looks(text);
    // The list is kept sorted from wide to narrow, so its last entry is the one to beat once it is
    // full. A tie keeps the earlier text.
    if (best_.size() == kMeasured && w <= best_.back().first)
      return;
    best_.emplace_back(w, std::move(text));
    std::sort(best_.begin(), best_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (best_.size() > kMeasured)
      best_.pop_back();
  }
  // LaTeX that sets `length` to the widest of them.
  void measure(Document& doc, std::string_view length, std::string_view head) const {
    // The length starts from zero and the head is measured first, so a column whose cells are all
    // empty is still as wide as its head.
    doc.exact("\\setlength{" + std::string(length) + "}{0pt}\\vellumwidest" + std::string(length) + "{" +
              std::string(head) + "}");
    for (const auto& [w, text] : best_)
      doc.exact("\\vellumwidest" + std::string(length) + "{" + text + "}");
  }

private:
  std::vector<std::pair<double, std::string>> best_;
};

// One row of a table: a group row, or a parameter's or function's range.
struct Row {
  // A non-empty group makes table() ignore the other fields.
  std::string group; // the whole row, when it is a group row
  std::string name, limits, expr, ref;
};

// A reference key that may break after its punctuation and every eight
// characters of a run without any.
std::string breakable(std::string_view key) {
  std::string out;
  std::size_t run = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = key[i];
    // Characters are escaped one at a time, so that a break falls between two escaped characters
    // and never inside an escape, and the run counts characters of the key, not of the LaTeX.
    out += textescaped(std::string_view(&c, 1));
    const bool punct = c == ':' || c == '/' || c == '-' || c == '_' || c == '.' || c == ',' || c == ';';
    run = punct ? 0 : run + 1;
    // ABCDEFGHIJ may break between H and I, where the run reaches eight. No break follows the last
    // character.
    if (i + 1 < key.size() && (punct || run == 8)) {
      out += "\\allowbreak{}";
      run = 0;
    }
  }
  return out;
}

class Writer {
public:
  Writer(const Assessment& a, PhaseForms& names, Document& doc, const Style& style)
      : a_(a), names_(names), doc_(doc), style_(style), chem_(a) {
    // One flag serves both tables: a single reference anywhere gives each of them the fourth
    // column, even a table whose own items cite nothing.
    refs_ = std::any_of(a.functions.begin(), a.functions.end(), [](const Item& f) { return !f.ref.empty(); });
    for (const Phase& ph : a.phases)
      refs_ |= std::any_of(ph.parameters.begin(), ph.parameters.end(), [](const Item& p) { return !p.ref.empty(); });
    // The overall limits are kept as cleaned text, since rows() compares them with a range's
    // limits in that form.
    tlow_ = cleannumber(a.tlow);
    thigh_ = cleannumber(a.thigh);
  }

  void run();

private:
  std::string systemname() const;
  std::string caption();
  std::string formula(const Phase& ph);
  std::string model(const Phase& ph);
  void rows(const Item& item, std::string name, std::vector<Row>& out, Widest& names, Widest& limits, Widest& refs);
  std::string expression(const Range& r);
  void table(std::string_view head, const std::string& caption, const std::vector<Row>& rows, const Widest& names,
             const Widest& limits, const Widest& refs);
  void cite(std::string_view key);
  void references();

  // These members are references, so the arguments of the constructor must outlive the writer.
  const Assessment& a_;
  PhaseForms& names_;
  Document& doc_;
  const Style& style_;
  Chemistry chem_;
  bool refs_ = false;
  std::string tlow_, thigh_;
  // Keys in order of first citation, as views into the assessment's own strings.
  std::vector<std::string_view> cited_;
};

std::string Writer::systemname() const {
  std::string s;
  for (const assessment::Element& e : a_.elements) {
    if (!s.empty())
      s += "--\\allowbreak{}";
    std::string symbol;
    for (std::size_t i = 0; i < e.symbol.size(); ++i) {
      const char c = e.symbol[i];
      // Only the first letter keeps its case, so AL and CR give Al--Cr, with a possible line break
      // after the dashes.
      symbol += i == 0 ? c : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    s += textescaped(symbol);
  }
  return s;
}

std::string Writer::caption() {
  std::string c = "Parameters of the " + systemname() +
                  " system. Gibbs energies in J/mol of formula unit, $T$ in K, $P$ in Pa, referred to the "
                  "enthalpies of the elements in their reference states at 298.15~K";
  std::string states;
  for (const assessment::Element& e : a_.elements) {
    if (e.refphase.empty())
      continue;
    // A colon opens the list of reference states and commas continue it. If no element names a
    // reference phase, the sentence ends after the temperature.
    states += (states.empty() ? ": " : ", ") + std::string("$") + chem_.of(e.symbol) + "$ $" +
              names_.of(e.refphase) + "$";
  }
  return c + states + ".";
}

// The phase's sublattice formula with its site counts, a line able to break
// between sublattices.
std::string Writer::formula(const Phase& ph) {
  std::string out;
  const std::size_t n = ph.constituents.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i)
      out += "\\allowbreak";
    // Each sublattice is a formula of its own, which lets the \allowbreak between two of them act
    // in the text outside math.
    out += "$(";
    // The braces around the comma take away the space that math mode puts after punctuation.
    for (std::size_t j = 0; j < ph.constituents[i].size(); ++j)
      out += (j ? "{,}\\allowbreak " : "") + chem_.of(ph.constituents[i][j]);
    out += ")";
    // Two ionic sublattices get the symbols P and Q in place of numbers. Otherwise a site count is
    // shown if there is one, except a count of 1 on a lone sublattice, which says nothing.
    if (ph.ionic && n == 2)
      out += i == 0 ? "_{P}" : "_{Q}";
    else if (i < ph.sites.size() && !(n == 1 && cleannumber(ph.sites[i]) == "1"))
      out += "_{" + cleannumber(ph.sites[i]) + "}";
    out += "$";
  }
  return out;
}

// What the source says of the phase's model.
std::string Writer::model(const Phase& ph) {
  std::vector<std::string> facts;
  if (ph.ionic)
    facts.emplace_back("ionic two-sublattice liquid model");
  if (ph.magnetic) {
    std::string m = "magnetic contribution";
    if (!ph.aff.empty())
      m += ", antiferromagnetic factor $" + cleannumber(ph.aff) + "$";
    if (!ph.structure.empty())
      m += ", structure factor $p = " + cleannumber(ph.structure) + "$";
    facts.push_back(m);
  }
  if (!ph.dispart.empty())
    facts.push_back("disordered part $" + names_.of(ph.dispart) + "$");
  std::string out;
  for (const std::string& f : facts)
    out += (out.empty() ? "" : "; ") + f;
  return out;
}

// An expression cell: one formula per top-level term, the line breaking
// only between them. A term that may be wider than its column is measured
// by \vellumterm, which sets one that is in a box of the column's width,
// says so in the log, and lets it stand out on the right.
std::string Writer::expression(const Range& r) {
  const assessment::Formula f = assessment::readformula(r.expr);
  // Text that cannot be read as a formula is set as written in typewriter type, and the run goes
  // on.
  if (!f.ok())
    return "\\texttt{" + textescaped(r.expr) + "}";
  std::string out;
  const std::vector<std::string> pieces = mathterms(f);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // The empty group gives the leading sign of a later term something on its left, so TeX spaces
    // it as a binary operator. The first term goes without, so that its minus stays a plain sign.
    const std::string math = (i ? "{}" : "") + pieces[i];
    if (i)
      out += "\\allowbreak";
    // \vellumterm opens math mode itself, so its argument carries no dollar signs.
    if (looks(math) > kWideTerm)
      out += "\\vellumterm{" + math + "}";
    else
      out += "$" + math + "$";
  }
  return out;
}

void Writer::rows(const Item& item, std::string name, std::vector<Row>& out, Widest& names, Widest& limits,
                  Widest& refs) {
  // The name is measured before it is moved into the row. It and the reference appear on the
  // item's first row only, and further ranges leave both cells empty.
  names.add(name);
  Row first;
  first.name = std::move(name);
  first.ref = breakable(item.ref);
  if (!item.ref.empty())
    refs.add(first.ref);
  const auto ranges = a_.rangesof(item);
  if (item.unassessed || ranges.empty()) {
    first.expr = "\\textit{not assessed}";
    out.push_back(std::move(first));
    return;
  }
  // A single range that spans the overall limits leaves its limits cell empty. With limits of
  // 298.15 and 6000, an item that stops at 3000 shows 298.15--3000, and an item with two ranges
  // shows both.
  const bool plain = ranges.size() == 1 && cleannumber(ranges[0].low) == tlow_ && cleannumber(ranges[0].high) == thigh_;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    Row r = i == 0 ? std::move(first) : Row{};
    if (!plain) {
      r.limits = cleannumber(ranges[i].low) + "--" + cleannumber(ranges[i].high);
      limits.add(r.limits);
    }
    r.expr = expression(ranges[i]);
    out.push_back(std::move(r));
  }
}

void Writer::cite(std::string_view key) {
  // An empty key is no citation, and a repeated one keeps its first place.
  if (!key.empty() && std::find(cited_.begin(), cited_.end(), key) == cited_.end())
    cited_.push_back(key);
}

void Writer::table(std::string_view head, const std::string& caption, const std::vector<Row>& rows,
                   const Widest& names, const Widest& limits, const Widest& refs) {
  const int cols = refs_ ? 4 : 3;
  const std::string span = "\\multicolumn{" + std::to_string(cols) + "}";
  const std::string heads = std::string(head) + " & $T$ (K) & Expression" + (refs_ ? " & Ref." : "") + "\\\\";
  // The group keeps the lengths and penalties set below local to this table.
  doc_.exact("\\begingroup");
  names.measure(doc_, "\\vellumname", head);
  limits.measure(doc_, "\\vellumlimits", "$T$ (K)");
  if (refs_) {
    // Keys break after their punctuation and within long runs, so that a
    // few long keys do not take the expressions' room.
    refs.measure(doc_, "\\vellumref", "Ref.");
    // The reference column takes at most 15% of the line.
    doc_.exact("\\ifdim\\vellumref>0.15\\linewidth\\setlength{\\vellumref}{0.15\\linewidth}\\fi");
  } else
    doc_.exact("\\setlength{\\vellumref}{0pt}");
  // The other lengths must be set by now. Each gap between columns is two \tabcolsep wide and the
  // outer edges have none, so four columns take off 6 and three take off 4.
  doc_.exact("\\setlength{\\vellumexpr}{\\dimexpr\\linewidth-\\vellumname-\\vellumlimits-\\vellumref-" +
             std::to_string(2 * (cols - 1)) + "\\tabcolsep\\relax}");
  // The two penalties forbid breaks at operators and relations, which leaves an expression only
  // the breaks between its terms.
  doc_.exact("\\binoppenalty=10000 \\relpenalty=10000 \\setlength{\\LTcapwidth}{\\linewidth}\\setlength{\\extrarowheight}{2pt}");
  doc_.exact("\\begin{longtable}{@{}>{\\raggedright\\arraybackslash}p{\\vellumname}"
             ">{\\raggedright\\arraybackslash}p{\\vellumlimits}"
             ">{\\raggedright\\arraybackslash\\hangindent=1.5em\\hangafter=1}p{\\vellumexpr}" +
             std::string(refs_ ? ">{\\raggedright\\arraybackslash}p{\\vellumref}" : "") + "@{}}");
  doc_.exact("\\caption{" + caption + "}\\\\");
  doc_.exact("\\toprule");
  doc_.exact(heads);
  doc_.exact("\\midrule");
  // The head up to here stands on the first page. The one up to \endhead, without the caption, is
  // repeated on later pages.
  doc_.exact("\\endfirsthead");
  doc_.exact(span + "{@{}l}{\\tablename~\\thetable{} (continued)}\\\\");
  doc_.exact("\\toprule");
  doc_.exact(heads);
  doc_.exact("\\midrule");
  doc_.exact("\\endhead");
  doc_.exact("\\bottomrule");
  doc_.exact("\\endlastfoot");
  bool firstgroup = true;
  for (const Row& r : rows) {
    if (!r.group.empty()) {
      if (!firstgroup)
        doc_.exact("\\addlinespace");
      firstgroup = false;
      // The star in \\* forbids a page break after the group row, so a phase's heading is not
      // parted from its first parameter.
      doc_.exact(span + "{@{}p{\\linewidth}@{}}{\\raggedright " + r.group + "}\\\\*");
      continue;
    }
    std::string line = r.name + " & " + r.limits + " & " + r.expr;
    if (refs_)
      line += " & " + r.ref;
    doc_.exact(line + "\\\\");
  }
  doc_.exact("\\end{longtable}");
  doc_.exact("\\endgroup");
}

void Writer::references() {
  if (cited_.empty())
    return;
  doc_.exact(style_.fragment ? "\\paragraph*{References}" : "\\section*{References}");
  doc_.exact("\\begingroup\\raggedright");
  doc_.exact("\\begin{description}");
  for (std::string_view key : cited_) {
    std::string_view text;
    // The first entry with this key and a non-empty text wins. A cited key without one is still
    // listed, by the key alone.
    for (const assessment::Reference& r : a_.references)
      if (r.key == key && text.empty())
        text = r.text;
    doc_.exact("\\item[" + textescaped(key) + "]" + (text.empty() ? "" : " " + textescaped(text)));
  }
  doc_.exact("\\end{description}");
  doc_.exact("\\par\\endgroup");
}

void Writer::run() {
  if (style_.fragment) {
    doc_.exact("% vellum journal tables; the document needs \\usepackage{" + std::string(kPackages) + "}");
  } else {
    doc_.exact("\\documentclass[11pt,a4paper]{article}");
    doc_.exact("\\usepackage[margin=25mm]{geometry}");
    doc_.exact("\\usepackage{" + std::string(kPackages) + "}");
    doc_.exact("\\begin{document}");
    doc_.exact("\\begin{flushleft}\\Large\\bfseries The " + systemname() + " system\\end{flushleft}");
  }
  // \newlength fails on a name already in use, so the guard lets several fragments be read into
  // one manuscript. The \providecommand lines below allow for the same.
  for (const char* length : {"\\vellumname", "\\vellumlimits", "\\vellumexpr", "\\vellumref"})
    doc_.exact("\\ifdefined" + std::string(length) + "\\else\\newlength{" + length + "}\\fi");
  doc_.exact("\\providecommand{\\vellumwidest}[2]{\\settowidth{\\dimen0}{#2}"
             "\\ifdim\\dimen0>#1\\setlength{#1}{\\dimen0}\\fi}");
  // The 1.5em matches the hanging indent of the expression column: a term on a continued line has
  // that much less room.
  doc_.exact("\\providecommand{\\vellumterm}[1]{\\sbox0{$#1$}\\ifdim\\wd0>\\dimexpr\\linewidth-1.5em\\relax"
             "\\typeout{vellum: a term wider than its column, line \\the\\inputlineno}"
             "\\makebox[\\dimexpr\\linewidth-1.5em\\relax][l]{\\usebox0}\\else\\usebox0\\fi}");

  // Table 1: a group row per phase, then its end members (G first, then
  // the other kinds) and its interactions, each in the source's order.
  std::vector<Row> rows;
  Widest names, limits, refs;
  for (const Phase& ph : a_.phases) {
    const std::string& form = names_.of(ph.name);
    Row g;
    g.group = "$" + form + "$\\quad " + formula(ph);
    if (const std::string m = model(ph); !m.empty())
      g.group += "\\quad " + m;
    rows.push_back(std::move(g));
    std::vector<const Item*> order;
    for (const Item& p : ph.parameters)
      order.push_back(&p);
    // Interactions add 4, which puts even a TC interaction (5) after an end member of an unlisted
    // kind (3). G and L share rank 0, and the stable sort keeps the source's order among equals.
    const auto rank = [](const Item* p) {
      const std::string_view id = p->ident;
      const int kind = id == "G" || id == "L" ? 0 : id == "TC" ? 1 : id == "BMAGN" ? 2 : 3;
      return (p->interaction() ? 4 : 0) + kind;
    };
    std::stable_sort(order.begin(), order.end(), [&](const Item* x, const Item* y) { return rank(x) < rank(y); });
    for (const Item* p : order) {
      // Citing in sorted order makes the references follow the printed rows.
      cite(p->ref);
      // The local vector hides the method of the same name, hence this->.
      this->rows(*p, "$" + symbol(chem_, *p, form) + "$", rows, names, limits, refs);
    }
  }
  table("Parameter", caption(), rows, names, limits, refs);

  if (!a_.functions.empty()) {
    std::vector<Row> frows;
    Widest fnames, flimits, frefs;
    for (const Item& f : a_.functions) {
      cite(f.ref);
      // R is set as a math symbol, in italics, unlike the names of other functions.
      const std::string name = f.ident == "R" ? "R" : uprightname(f.ident);
      this->rows(f, "$" + name + "$", frows, fnames, flimits, frefs);
    }
    table("Function", "Functions of the " + systemname() + " system, in J/mol unless stated, $T$ in K, $P$ in Pa.",
          frows, fnames, flimits, frefs);
  }
  references();
  if (!style_.fragment)
    doc_.exact("\\end{document}");
}

} // namespace

void writejournal(const Assessment& a, PhaseForms& names, Document& doc, const Style& style) {
  Writer w(a, names, doc, style);
  w.run();
}

} // namespace vellum::journal
