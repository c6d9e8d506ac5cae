#include "assessment/fromlisting.hpp"

#include <algorithm>

#include "assessment/formula.hpp"
#include "driver/base/listing.hpp"
#include "driver/base/text.hpp"

namespace vellum::assessment {

namespace {

struct Failed {
  ListingError error;
};

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The blank-separated words of a text.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> w;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ')
      ++i;
    const std::size_t a = i;
    while (i < s.size() && s[i] != ' ')
      ++i;
    if (i > a)
      w.push_back(s.substr(a, i - a));
  }
  return w;
}

class Reader {
public:
  Reader(std::istream& in, Assessment& a, int& lines) : in_(in), a_(a), lines_(lines) {}

  void run();

private:
  bool next() {
    if (!in_.read(line_)) {
      ended_ = true;
      text_.clear();
      line_ = Line();
      return false;
    }
    ++lines_;
    text_ = std::string(stripped(line_.view()));
    return true;
  }
  [[noreturn]] void fail(std::string what) const { throw Failed{{lines_, std::move(what)}}; }
  bool blank() const { return text_.empty(); }
  // The first non-blank column of the line, 0 for a blank one.
  int indent() const { return line_.nonblank(); }

  void header();
  void elements();
  void species();
  void phase();
  void parameter(Phase& ph);
  void functions();
  // A piece of a right side: a range that begins ("298.15<T< 1728.00: +3")
  // or more of the expression of the one before.
  void segment(std::string_view s, std::vector<std::string>& exprs, std::vector<std::pair<std::string, std::string>>& limits);
  void item(Item& it, std::vector<std::string>& exprs, std::vector<std::pair<std::string, std::string>>& limits);
  std::string_view keep(std::string_view s) { return a_.keep(std::string(s)); }

  LineReader in_;
  Assessment& a_;
  int& lines_;
  Line line_;
  std::string text_;
  bool ended_ = false;
};

void Reader::header() {
  for (;;) {
    if (!next())
      fail("no element table (a line \"ELEMENT ...\") in the listing");
    if (line_.cols(2, 9) == "ELEMENT ")
      return;
    // FUNCTIONS VALID FOR     298.15<T<  6000.00 K
    if (text_.rfind("FUNCTIONS VALID FOR", 0) == 0) {
      const std::size_t lt = text_.find("<T<");
      if (lt != std::string::npos) {
        const auto low = words(std::string_view(text_).substr(19, lt - 19));
        const auto high = words(std::string_view(text_).substr(lt + 3));
        if (low.size() == 1 && !high.empty()) {
          a_.tlow = keep(low[0]);
          a_.thigh = keep(high[0]);
        }
      }
    }
  }
}

void Reader::elements() {
  while (next() && !blank()) {
    const auto w = words(text_);
    if (w.size() < 3 || !(digits(w[0]) || w[0] == "-1"))
      fail("error reading element data");
    if (w[1] == "VA" || w[1] == "/-")
      continue;
    a_.elements.push_back({keep(w[1]), keep(w[2])});
  }
}

// "SPECIES" and its rows: number, name, stoichiometry (FE/+2, AL2O3).
void Reader::species() {
  while (!(line_.cols(2, 9) == "SPECIES ")) {
    if (!next())
      fail("no species table (a line \"SPECIES ...\") in the listing");
  }
  while (next() && !blank()) {
    const auto w = words(text_);
    if (w.size() < 2 || !digits(w[0]))
      fail("a species line that cannot be read");
    Species s;
    s.name = keep(w[1]);
    std::string_view st = w.size() > 2 ? w[2] : w[1];
    if (const std::size_t slash = st.find('/'); slash != std::string_view::npos) {
      s.charge = keep(st.substr(slash + 1));
      st = st.substr(0, slash);
    }
    // The formula's elements, the longest symbol of the element table
    // first.
    std::size_t i = 0;
    while (i < st.size()) {
      std::size_t len = 0;
      for (const Element& e : a_.elements)
        if (e.symbol.size() > len && st.compare(i, e.symbol.size(), e.symbol) == 0)
          len = e.symbol.size();
      if (len == 0 && st.compare(i, 2, "VA") == 0)
        len = 2;
      if (len == 0) {
        s.formula.clear();
        break;
      }
      const std::size_t a = i + len;
      std::size_t j = a;
      while (j < st.size() && ((st[j] >= '0' && st[j] <= '9') || st[j] == '.' || st[j] == '/'))
        ++j;
      s.formula.emplace_back(keep(st.substr(i, len)), keep(st.substr(a, j - a)));
      i = j;
    }
    a_.species.push_back(std::move(s));
  }
}

void Reader::segment(std::string_view s, std::vector<std::string>& exprs,
                     std::vector<std::pair<std::string, std::string>>& limits) {
  const std::size_t lt = s.find("<T<");
  const std::size_t colon = lt == std::string_view::npos ? lt : s.find(':', lt);
  if (colon != std::string_view::npos) {
    const auto low = words(s.substr(0, lt));
    const auto high = words(s.substr(lt + 3, colon - lt - 3));
    if (low.size() == 1 && high.size() == 1) {
      limits.emplace_back(std::string(low[0]), std::string(high[0]));
      exprs.emplace_back(stripped(s.substr(colon + 1)));
      return;
    }
  }
  if (exprs.empty()) {
    limits.emplace_back(std::string(a_.tlow), std::string(a_.thigh));
    exprs.emplace_back();
  }
  exprs.back() += stripped(s);
}

// The ranges of a right side, into the assessment.
void Reader::item(Item& it, std::vector<std::string>& exprs,
                  std::vector<std::pair<std::string, std::string>>& limits) {
  it.first = static_cast<std::uint32_t>(a_.ranges.size());
  for (std::size_t i = 0; i < exprs.size(); ++i) {
    const Formula f = readformula(exprs[i]);
    if (!f.ok())
      fail("a malformed expression: " + f.error);
    a_.ranges.push_back({keep(limits[i].first), keep(limits[i].second), keep(exprs[i]), it.line});
  }
  it.count = static_cast<std::uint32_t>(exprs.size());
}

void Reader::parameter(Phase& ph) {
  Item p;
  p.line = lines_;
  const std::size_t open = text_.find('(');
  const std::size_t close = text_.find(')');
  if (open == std::string::npos || close == std::string::npos || close < open || open == 0)
    fail("a parameter line that cannot be read: " + quote(text_));
  p.ident = keep(std::string_view(text_).substr(0, open));
  const std::string_view inside = std::string_view(text_).substr(open + 1, close - open - 1);
  const std::size_t comma = inside.find(',');
  if (comma == std::string_view::npos)
    fail("a parameter without a constituent array: " + quote(text_));
  std::string_view phase = inside.substr(0, comma);
  if (const std::size_t amp = phase.find('&'); amp != std::string_view::npos)
    p.species = keep(phase.substr(amp + 1));
  std::string_view array = inside.substr(comma + 1);
  std::string_view order = "0";
  if (const std::size_t semi = array.find(';'); semi != std::string_view::npos) {
    order = array.substr(semi + 1);
    array = array.substr(0, semi);
  }
  p.array = keep(array);
  p.order = keep(order);
  // The left side may go on over further lines up to its "=".
  std::size_t eq = text_.find('=', close);
  while (eq == std::string::npos) {
    if (!next() || blank())
      fail("a parameter without \"=\"");
    eq = text_.find('=');
  }
  std::vector<std::string> exprs;
  std::vector<std::pair<std::string, std::string>> limits;
  const std::string_view right = stripped(std::string_view(text_).substr(eq + 1));
  if (right.find("UNASSESSED") != std::string_view::npos)
    p.unassessed = true;
  else if (!right.empty())
    segment(right, exprs, limits);
  // Continuation lines stand further in than a parameter's head.
  while (next() && indent() > 5)
    segment(text_, exprs, limits);
  if (!p.unassessed && exprs.empty())
    fail("a parameter without an expression");
  item(p, exprs, limits);
  ph.parameters.push_back(std::move(p));
}

// A phase from its name line: its header up to the constituent list, then
// its parameters (heads at column 5) up to the line after them.
void Reader::phase() {
  Phase ph;
  ph.name = keep(words(text_)[0]);
  bool constituents = false;
  while (!constituents) {
    if (!next())
      fail("phase " + quote(ph.name) + ": the listing ends before its constituent line");
    if (text_.rfind("ADDITIONAL CONTRIBUTION FROM MAGNETIC ORDERING", 0) == 0) {
      ph.magnetic = true;
    } else if (text_.rfind("ANTIFERROMAGNETIC FACTOR", 0) == 0) {
      const auto w = words(text_);
      if (w.size() >= 3)
        ph.aff = keep(w[2]);
      if (w.size() >= 6 && w[3] == "STRUCTURE")
        ph.structure = keep(w[5]);
    } else if (text_ == "Magnetic function below Curie Temperature") {
      // The structure factor of the two usual magnetic functions.
      if (!next())
        fail("phase " + quote(ph.name) + ": the listing ends before its constituent line");
      if (text_.rfind("+1-.905299383*TAO**(-1)", 0) == 0)
        ph.structure = "0.4";
      else if (text_.rfind("+1-.860338755*TAO**(-1)", 0) == 0)
        ph.structure = "0.28";
    } else if (text_.find("SUBLATTICES, SITES") != std::string::npos) {
      const std::string_view sites = std::string_view(text_).substr(text_.find("SITES") + 5);
      for (std::string_view w : words(sites)) {
        while (!w.empty() && w.back() == ':')
          w.remove_suffix(1);
        if (!w.empty())
          ph.sites.push_back(keep(w));
      }
    } else if (line_.cols(5, 18) == "CONSTITUENTS: ") {
      constituents = true;
    }
  }
  // The list, continued on the lines up to a blank one.
  std::string list = text_.substr(std::string_view("CONSTITUENTS:").size());
  while (next() && !blank())
    list += " " + text_;
  for (std::size_t i = 0; i <= list.size();) {
    std::size_t j = std::min(list.find(':', i), list.size());
    std::vector<std::string_view> sub;
    const std::string_view part = std::string_view(list).substr(i, j - i);
    for (std::size_t k = 0; k <= part.size();) {
      const std::size_t l = std::min(part.find(',', k), part.size());
      if (const std::string_view c = stripped(part.substr(k, l - k)); !c.empty())
        sub.push_back(keep(c));
      k = l + 1;
    }
    if (sub.empty())
      fail("phase " + quote(ph.name) + ": a sublattice without constituents");
    ph.constituents.push_back(std::move(sub));
    i = j + 1;
  }
  if (ph.sites.empty())
    ph.sites.assign(ph.constituents.size(), "1");
  if (ph.sites.size() != ph.constituents.size())
    fail("phase " + quote(ph.name) + ": " + std::to_string(ph.sites.size()) + " site counts for " +
         std::to_string(ph.constituents.size()) + " sublattices");
  while (!ended_ && blank())
    next();
  while (!ended_ && indent() == 5)
    parameter(ph);
  a_.phases.push_back(std::move(ph));
}

void Reader::functions() {
  next();
  while (!ended_ && !blank()) {
    const auto w = words(text_);
    if (w.size() < 3 || !digits(w[0]) || !digits(w[2]))
      fail("a function line that cannot be read: " + quote(text_));
    Item f;
    f.line = lines_;
    f.ident = keep(w[1]);
    std::vector<std::string> exprs;
    std::vector<std::pair<std::string, std::string>> limits;
    const std::size_t at = text_.find(w[2], text_.find(w[1]) + w[1].size()) + w[2].size();
    if (const std::string_view rest = stripped(std::string_view(text_).substr(at)); !rest.empty())
      segment(rest, exprs, limits);
    while (next() && indent() > 5)
      segment(text_, exprs, limits);
    if (exprs.empty())
      fail("function " + quote(f.ident) + " without an expression");
    // The gas constant and R*T*ln(P/1E5) are no functions of the
    // assessment's own.
    std::string value = exprs[0];
    if (!value.empty() && value[0] == '+')
      value.erase(0, 1);
    if (value.size() > 4 && value.compare(value.size() - 4, 4, "E+00") == 0)
      value.resize(value.size() - 4);
    while (value.find('.') != std::string::npos && value.back() == '0')
      value.pop_back();
    const bool usual = exprs.size() == 1 && ((f.ident == "R" && value == "8.31451") ||
                                             (f.ident == "RTLNP" && exprs[0] == "+R*T*LN(1E-05*P)"));
    item(f, exprs, limits);
    if (!usual)
      a_.functions.push_back(f);
  }
}

void Reader::run() {
  header();
  elements();
  species();
  for (;;) {
    while (!ended_ && blank())
      next();
    if (ended_)
      return;
    if (line_.cols(2, 8) == "SYMBOL ") {
      functions();
      return;
    }
    phase();
  }
}

} // namespace

std::optional<ListingError> readlisting(std::istream& in, Assessment& out, int& lines) {
  lines = 0;
  Reader r(in, out, lines);
  try {
    r.run();
  } catch (const Failed& f) {
    return f.error;
  }
  return std::nullopt;
}

} // namespace vellum::assessment
