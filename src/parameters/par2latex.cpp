#include "parameters/par2latex.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "base/errors.hpp"
#include "functions/fun2latex.hpp"

namespace vellum {

namespace {

constexpr std::string_view kListBegin = "\\begin{description}       %% endmember begin";
constexpr std::string_view kListEnd = "\\end{description}             %% endmember end";
constexpr std::string_view kListClose = "\\end{description}            %% endmembers end";
constexpr std::string_view kTableBegin = "\\begin{tabular}{lcl}  %% excess parameters end";
constexpr std::string_view kTableEnd = "\\end{tabular}         %% excess parameters end";
constexpr std::string_view kPhaseEnd = "%%%%%%%%%%% end of phase %%%%%%%%%%";
constexpr std::string_view kHspace = "$ = \\hspace{3mm}";
// From the order character past ")  = " to the expression's first column.
constexpr int kOrderToExpression = 5;
// A reference-state term goes on in a new document line once the item's
// line is filled past this column.
constexpr int kTermBreak = 50;

// The LaTeX form of an identifier the table does not know: its own text set
// upright, with the characters that are special in LaTeX escaped.
std::string upright(std::string_view ident, Unset& unset) {
  std::string form = "{\\rm ";
  for (char ch : sig(ident)) {
    if (ch == '&' || ch == '#' || ch == '%' || ch == '$')
      form += '\\';
    form += ch;
  }
  // Any character outside printable ASCII as source text, in math of a
  // document without amsmath.
  return (printableascii(form) ? form : latexforeign(form, TeXMode::Any, &unset)) + '}';
}

// A species name with the characters LaTeX takes for its own escaped
// (C4H4_1_3 gives C4H4\_1\_3).
std::string escapedown(std::string_view con) {
  std::string out;
  for (const char ch : con) {
    if (latexown(ch))
      out += '\\';
    out += ch;
  }
  return out;
}

class Parameters {
public:
  Parameters(Context& ctx, const Line& line, int position, int& mode, int& nlines)
      : ctx_(ctx), typeset_(ctx.typeset), q1_(ctx.quire1), q2_(ctx.quire2), cur_(line), p_(position), mode_(mode),
        nlines_(nlines) {}

  // False on an early return: the caller's line then stays as passed in.
  bool run();
  const Line& line() const { return cur_; }
  int position() const { return p_; }

private:
  bool identify();
  void longorder(int semi);
  void head();
  bool constituents();
  void constituent(std::string_view con, char sep);
  void switchtable();
  void rowend();
  void plain();
  bool reference();
  int termstart(int stage, std::string& amount);
  void setterm(char refid, int el);
  void expression();
  void finish();
  void expr(int tab);
  [[noreturn]] void malformed();

  // The end-member list opens just before its first record, so that a phase
  // whose list gets no item leaves the list out (LaTeX rejects an empty one).
  void inlist() {
    if (!table_ && !listopen_) {
      ctx_.doc.exact(kListBegin);
      listopen_ = true;
    }
  }
  void write() {
    inlist();
    ctx_.doc.padded(out_);
  }
  void writeexact() {
    inlist();
    ctx_.doc.exact(out_.text());
  }

  Context& ctx_;
  // Whether the phase is set (the context's typeset, the same for the
  // whole phase).
  const bool typeset_;
  const Quire1& q1_;
  const Quire2& q2_;
  Line cur_;
  int p_;
  int& mode_;
  int& nlines_;
  OutLine out_;
  bool table_ = false;
  bool listopen_ = false;
  bool coef_ = false;
  // The parameter being read.
  std::string_view form_; // a row of texpid, "L", or uprightform_
  std::string uprightform_;
  std::string phasepart_; // "^{\rm PHASE}_{\rm ", made at the first head
  int entry_ = 0;
  // The order: one character, or the digits up to ")" of an order of two
  // or more (;11)), which the superscript then groups.
  std::array<char, 16> order_{'0'};
  int orderlen_ = 1;
  int headend_ = 0;
  // Where the parameter's texts stand in its line, for the reading; its
  // array begins after at_.comma.
  ParameterAt at_;
  // The parameter told to the reading, its array read up to column `end`.
  void heard(int end) {
    at_.end = end;
    ctx_.reading.parameter(cur_, at_, nlines_);
  }
  // The parameter's characters without a LaTeX form, told as one note on
  // the parameter ("parameter G(LIQUID,AL;0)") at its line.
  // The parameter's text stands in columns at_.ident..itemto_ of its line.
  Unset unset_;
  int itemto_ = 0, itemline_ = 0;
  void tell() {
    if (unset_.empty())
      return;
    tellunset(ctx_, unset_, "parameter " + std::string(trimmed(cur_.cols(at_.ident, itemto_))), itemline_);
    unset_ = Unset();
  }
};

bool Parameters::run() {
  if (!eoline(cur_, p_)) {
    for (;;) {
      if (!identify()) {
        // No phase and array after the identifier: the phase ends here, its
        // list or table closed, and the caller goes on from its own line.
        finish();
        return false;
      }
      const bool whole = constituents();
      tell();
      if (!whole) {
        // The array goes on past the line: what was typeset is written, its
        // subscript group closed, and the next line is read as a parameter
        // of its own.
        heard(kLineWidth);
        ctx_.reading.unfinished();
        if (typeset_) {
          out_ << "}$";
          writeexact();
          out_.clear();
        }
        ctx_.listing.need(cur_, nlines_);
        p_ = 1;
        if (eoline(cur_, p_))
          break;
        continue;
      }
      if (table_) {
        rowend();
      } else if (entry_ != 1) {
        plain();
      } else {
        if (!reference())
          break;
        expression();
      }
      if (eoline(cur_, p_))
        break;
    }
  }
  finish();
  return true;
}

// The identifier up to "(", its LaTeX form, the phase name up to ",", the
// order character and the item or row head.
bool Parameters::identify() {
  // The identifier as an 8-column field: the text before "(", cut to 8.
  std::string_view ident, whole;
  at_.ident = p_;
  const int close = cur_.find(')', p_);
  itemto_ = close ? close : kLineWidth;
  itemline_ = nlines_;
  const int k = cur_.find('(', p_);
  if (k) {
    whole = cur_.cols(p_, k - 1);
    ident = whole.substr(0, 8);
    p_ = k + 1;
  }
  if (!ident.empty() && ident[0] == 'L' && (ident.size() == 1 || ident[1] == ' ')) {
    form_ = "L";
    entry_ = 0;
  } else {
    // Equal as blank-filled fields: the identifier without its trailing
    // blanks equals the row's text.
    const std::string_view id = trimmed(ident);
    const auto row = std::find(tdbpid.begin(), tdbpid.end(), id);
    if (row != tdbpid.end()) {
      entry_ = static_cast<int>(row - tdbpid.begin()) + 1;
      form_ = texpid[static_cast<std::size_t>(entry_ - 1)];
    } else {
      entry_ = 0;
      if (typeset_)
        uprightform_ = upright(ident, unset_);
      form_ = uprightform_;
    }
  }
  const int comma = cur_.find(',', p_);
  if (comma == 0)
    return false;
  const int semi = cur_.find(';');
  order_[0] = semi ? cur_(semi + 1) : '0';
  orderlen_ = 1;
  if (semi && isdig(cur_(semi + 2)))
    longorder(semi);
  at_.paren = k;
  at_.comma = comma;
  at_.semi = semi;
  at_.orderlen = orderlen_;
  if (typeset_)
    head();
  p_ = comma + 1;
  return true;
}

// An order of two digits or more after the ";" at `semi`, up to its ")"
// (one of more digits than the order's room stays its first character).
void Parameters::longorder(int semi) {
  int e = semi + 1;
  while (e <= kLineWidth && isdig(cur_(e)))
    ++e;
  const int n = e - semi - 1;
  if (e <= kLineWidth && cur_(e) == ')' && n <= static_cast<int>(order_.size())) {
    for (int k = 0; k < n; ++k)
      order_[static_cast<std::size_t>(k)] = cur_(semi + 1 + k);
    orderlen_ = n;
  }
}

void Parameters::head() {
  if (phasepart_.empty()) {
    // The same for every parameter of the phase.
    phasepart_ = "^{\\rm ";
    phasepart_.append(q1_.phtex, 0, static_cast<std::size_t>(q2_.lphtex));
    phasepart_ += "}_{\\rm ";
  }
  if (table_) {
    out_.assign("$^");
    if (orderlen_ == 1)
      out_ << order_[0];
    else
      out_ << '{' << std::string_view(order_.data(), static_cast<std::size_t>(orderlen_)) << '}';
    out_ << form_ << phasepart_;
  } else {
    out_.assign("\\item $~^{\\circ}");
    out_ << form_ << phasepart_;
    headend_ = out_.fill();
  }
}

// The constituent array up to its ";" (":" separates sublattices, ","
// constituents within one): elements typeset with their second
// letter small, everything else as listed. False when the line ends first.
bool Parameters::constituents() {
  const bool typeset = typeset_;
  for (;;) {
    const int k = cur_.findany(':', ',', ';', p_);
    if (k == 0)
      return false;
    const char found = cur_(k);
    char sep = '}';
    if (found == ',') {
      if (!table_)
        switchtable();
      sep = ',';
    } else if (found == ':') {
      sep = ':';
    }
    if (typeset)
      constituent(cur_.cols(p_, k - 1).substr(0, kNameWidth), sep);
    p_ = k + 1;
    if (found == ';') {
      heard(k - 1);
      // On the order's last character, as on a one-character order.
      p_ += orderlen_ - 1;
      return true;
    }
  }
}

// A constituent of the array, then the separator after it: an element
// typeset with its second letter small, everything else as listed.
void Parameters::constituent(std::string_view con, char sep) {
  const int el = findelement(q1_, con);
  if (el >= 0)
    out_ << std::string_view(q1_.eltex[static_cast<std::size_t>(el)])
                .substr(0, static_cast<std::size_t>(q2_.leltex[static_cast<std::size_t>(el)]));
  else if (!printableascii(con))
    out_ << latexforeign(escapedown(con), TeXMode::Any, &unset_);
  else if (!haslatexown(con))
    out_ << con;
  else
    out_ << escapedown(con);
  out_ << sep;
}

// The first interaction parameter turns the phase into an excess table; what
// was already typeset of its array is carried over into the row head.
void Parameters::switchtable() {
  table_ = true;
  if (!typeset_)
    return;
  if (listopen_)
    ctx_.doc.listrec(kListClose);
  ctx_.doc.listrec(kTableBegin);
  std::string carry(sig(out_.text().substr(static_cast<std::size_t>(headend_ - 1))));
  head();
  out_ << carry;
}

void Parameters::expr(int tab) {
  mode_ = 2;
  fun2latex(ctx_, cur_, p_, mode_, nlines_, tab);
}

void Parameters::rowend() {
  if (typeset_)
    out_ << "$ & = & ";
  if (entry_ != 1) {
    if (typeset_) {
      ctx_.doc.padded(out_);
      out_.clear();
    }
    p_ += kOrderToExpression;
    expr(1);
  } else {
    expression();
  }
}

void Parameters::plain() {
  if (typeset_) {
    out_ << kHspace;
    writeexact();
    out_.clear();
  }
  p_ += kOrderToExpression;
  expr(0);
}

// Where a reference-state term starts: at its "-" and the amount after it
// (`amount`, empty for none), or, for a term that goes on from the line
// before, where the line does. The column after which its identifier is
// looked for.
int Parameters::termstart(int stage, std::string& amount) {
  if (cur_(p_) != '-') {
    if (coef_ || stage > 1)
      return p_ - 1;
    malformed();
  }
  const char next = cur_(p_ + 1);
  if (typeset_)
    out_ << '-';
  // A coefficient follows the "-" when a blank, a digit or the decimal
  // point of a fraction such as .25 comes next.
  if (next == ' ' || isdig(next) || next == '.') {
    coef_ = true;
    int q = p_ + 2;
    while (q <= kLineWidth && cur_(q) != ' ')
      ++q;
    if (typeset_)
      for (int c = p_ + 1; c < q; ++c) // past column 80 the line reads as blank
        out_ << cur_(c);
    amount = stripped(cur_.cols(p_ + 1, q - 1));
    p_ = q;
  } else {
    coef_ = false;
    amount.clear();
  }
  return p_;
}

// The reference-state terms of a G parameter, such as -2 H298(FCC_A1,AL;0),
// possibly broken over lines. False when the listing ends inside them.
bool Parameters::reference() {
  p_ += 2;
  int stage = 1;
  char refid = ' ';
  // The term being read as the line means it, for the reading: its amount
  // is a copy, since the term may go on on the next line; one that a
  // broken line puts before the identifier (a "-" ending one line,
  // ".5 H298(" beginning the next) is the term's amount too.
  std::string amount;
  char id = 'H';
  for (;;) {
    if (eoline(cur_, p_)) {
      if (!ctx_.listing.next(cur_, nlines_))
        return false;
      p_ = 1;
      continue;
    }
    const char c1 = cur_(p_), c2 = cur_(p_ + 1), c3 = cur_(p_ + 2);
    if (c1 == '0' && c2 == ')' && (c3 == ' ' || c3 == '=' || c3 == '-')) {
      p_ += 2;
      continue;
    }
    if (c1 == '=' || (c1 == '*' && c2 == '*' && c3 == '*')) {
      ctx_.reading.refterms();
      return true;
    }
    const int anchor = termstart(stage, amount);
    const int kp = stage == 1 ? cur_.find('(', anchor + 1) : 0;
    const int kc = stage <= 2 ? cur_.find(',', anchor + 1) : 0;
    const int ks = cur_.find(';', anchor + 1);
    if (stage == 1) {
      if (kp == 0) {
        // The identifier follows on the next line. Text on this line
        // without "(" would bring the scan back here: reject it.
        int rest = anchor + 1;
        if (!eoline(cur_, rest))
          malformed();
        p_ = rest;
        continue;
      }
      refid = kp > anchor + 1 ? cur_(anchor + 1) : ' ';
      id = refid;
      const std::string_view before = stripped(cur_.cols(anchor + 1, kp - 1));
      if (const std::size_t b = before.rfind(' '); b != std::string_view::npos && amount.empty()) {
        amount = stripped(before.substr(0, b));
        id = before[b + 1];
      }
    }
    if (stage <= 2 && kc == 0) {
      stage = 2;
      p_ = kLineWidth + 1;
      continue;
    }
    if (ks == 0) {
      stage = 3;
      p_ = kLineWidth + 1;
      continue;
    }
    const std::string refel = fit(stage == 3 ? cur_.cols(p_, ks - 1) : cur_.cols(kc + 1, ks - 1), 2);
    ctx_.reading.refterm(amount, id, sig(refel));
    const int el = findelement(q1_, refel);
    if (typeset_)
      setterm(refid, el);
    if (el < 0)
      // The listing world's own message, spelling included: users and
      // their scripts know it as it stands.
      throw Stop{"unkown element"};
    p_ = ks + 3;
    stage = 1;
  }
}

// A reference-state term's form after its amount: its quantity, its
// element's reference phase and the element, on a new document line once
// the line is filled past kTermBreak. The line is written out first,
// also for an element the system does not hold (`el` -1), on which the
// reading then stops.
void Parameters::setterm(char refid, int el) {
  if (out_.fill() > kTermBreak) {
    write();
    out_.clear();
  }
  if (el < 0)
    return;
  const auto i = static_cast<std::size_t>(el);
  out_ << "~^{\\circ}" << refid << "^{\\rm "
       << std::string_view(q1_.reftex[i]).substr(0, static_cast<std::size_t>(q2_.lreftex[i])) << "}_{\\rm "
       << std::string_view(q1_.eltex[i]).substr(0, static_cast<std::size_t>(q2_.leltex[i])) << "} ";
}

// The expression of a G parameter: after the line's first "=", or
// UNASSESSED for " ***", searching the following lines for either.
void Parameters::expression() {
  if (!table_ && typeset_) {
    write();
    ctx_.doc.exact(kHspace);
    out_.clear();
  }
  for (;;) {
    if (cur_.find(" ***") != 0) {
      ctx_.reading.unassessed();
      if (typeset_) {
        out_ << " UNASSESSED";
        write();
        out_.clear();
        if (table_)
          ctx_.doc.exact(kRowEnd);
      }
      ctx_.listing.need(cur_, nlines_);
      p_ = 1;
      return;
    }
    if (int eq = cur_.find('=')) {
      if (!out_.empty()) {
        write();
        out_.clear();
      }
      p_ = eq + 1;
      expr(table_ ? 1 : 0);
      return;
    }
    ctx_.listing.need(cur_, nlines_);
    p_ = 1;
  }
}

void Parameters::finish() {
  ctx_.reading.phaseend();
  if (!typeset_)
    return;
  if (table_)
    ctx_.doc.exact(kTableEnd);
  else if (listopen_)
    ctx_.doc.exact(kListEnd);
  ctx_.doc.exact(kPhaseEnd);
  ctx_.doc.exact("\\vspace{3mm}");
  ctx_.doc.exact(" ");
  ctx_.doc.exact("\\noindent");
}

void Parameters::malformed() {
  ctx_.term << " Error in G parameter on line  " << nlines_ << '\n';
  throw Stop{"error in G parameter"};
}

} // namespace

void par2latex(Context& ctx, Line& line, int& position, int& mode, int& nlines) {
  Parameters phase(ctx, line, position, mode, nlines);
  if (phase.run()) {
    line = phase.line();
    position = phase.position();
  }
}

} // namespace vellum
