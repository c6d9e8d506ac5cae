#include "listing/listingfacts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <charconv>

#include "base/errors.hpp"
#include "expressions/gas.hpp"
#include "expressions/grammar.hpp"

namespace vellum {

namespace {

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next blank-separated word of `s` from `i`, which moves past it.
std::string_view word(std::string_view s, std::size_t& i) {
  while (i < s.size() && s[i] == ' ')
    ++i;
  const std::size_t a = i;
  while (i < s.size() && s[i] != ' ')
    ++i;
  return s.substr(a, i - a);
}

// A word that is a number as a listing writes one (the mass, 6.5390E+01,
// where a reference phase should stand).
bool numeric(std::string_view w) {
  std::size_t i = 0;
  const auto run = [&] {
    const std::size_t a = i;
    while (i < w.size() && isdig(w[i]))
      ++i;
    return i > a;
  };
  if (i < w.size() && (w[i] == '+' || w[i] == '-'))
    ++i;
  bool any = run();
  if (i < w.size() && w[i] == '.') {
    ++i;
    any = run() || any;
  }
  if (any && i < w.size() && (w[i] == 'E' || w[i] == 'e')) {
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-'))
      ++i;
    any = run();
  }
  return any && i == w.size();
}

// A number as a listing writes an amount or a site count ("2", ".5");
// an empty amount is 1.
double amountof(std::string_view s) {
  if (s.empty())
    return 1;
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Amounts by element, a few: each element once, in the order of their
// symbols once sorted.
using Amounts = std::vector<std::pair<std::string_view, double>>;

void add(Amounts& amounts, std::string_view element, double n) {
  const auto at = std::find_if(amounts.begin(), amounts.end(), [&](const auto& a) { return a.first == element; });
  if (at == amounts.end())
    amounts.emplace_back(element, n);
  else
    at->second += n;
}

// As a listing's terms say them: "3 AL + CU".
std::string said(const Amounts& amounts) {
  std::string s;
  for (const auto& [el, n] : amounts) {
    char num[32];
    std::snprintf(num, sizeof num, "%.10g", n);
    s += (s.empty() ? "" : " + ") + (n == 1 ? std::string() : std::string(num) + " ") + std::string(el);
  }
  return s;
}

bool sameamounts(const Amounts& a, const Amounts& b) {
  if (a.size() != b.size())
    return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    if (i->first != j->first || std::abs(i->second - j->second) > 1e-9 * std::max(1.0, std::abs(i->second)))
      return false;
  return true;
}

} // namespace

ListingFacts::ListingFacts(Listing& listing, PhaseNames& names, std::ostream& term, assessment::Assessment& a)
    : a_(a), doc_(nowhere_, listing.name()), ctx_{listing, doc_, term, names, {}, {}, {}, *this, false}, walk_(ctx_) {}

ListingFacts::~ListingFacts() = default;

void ListingFacts::begin() {
  walk_.begin();
}

bool ListingFacts::next(assessment::Phase& ph) {
  ph.clear();
  siteamounts_.clear();
  texts_.reset();
  ph_ = &ph;
  const bool more = walk_.phase();
  // The function list's last function ends with the list.
  ended();
  ph_ = nullptr;
  return more;
}

// FUNCTIONS VALID FOR     298.15<T<  6000.00 K
void ListingFacts::skipped(const Line& line) {
  const std::string_view text = line.text();
  if (!text.starts_with("FUNCTIONS VALID FOR"))
    return;
  const std::size_t lt = text.find("<T<");
  if (lt == std::string_view::npos)
    return;
  std::size_t i = 19, j = lt + 3;
  const std::string_view low = word(text.substr(0, lt), i);
  const std::string_view high = word(text, j);
  if (!low.empty() && !high.empty()) {
    a_.tlow = assessment::Limit::of(a_.keep(std::string(low)));
    a_.thigh = assessment::Limit::of(a_.keep(std::string(high)));
  }
}

// "  1 CR   BCC_A2   5.1996E+01 ...": the symbol in columns 5-6, as the
// routines take it, then the reference phase. A row without either would
// give the caption a blank or the element's mass.
void ListingFacts::element(const Line& line, int) {
  const std::string_view symbol = trimmed(line.cols(5, 6));
  std::size_t i = 0;
  const std::string_view rest = line.cols(7, kLineWidth);
  const std::string_view ref = word(rest, i);
  const std::string_view row = line.text();
  if (!wholeelements && (symbol.empty() || ref.empty() || numeric(ref)))
    return;
  if (symbol.empty())
    throw Stop{"an element row without its symbol in columns 5-6: " + quote(row, row.size()), false, true};
  if (ref.empty() || numeric(ref))
    throw Stop{"an element without its reference phase: " + quote(row, row.size()), false, true};
  if (symbol != "VA" && symbol != "/-")
    a_.elements.push_back({a_.keep(std::string(symbol)), a_.keep(std::string(ref))});
}

// A row of the species table: number, name, stoichiometry (FE/+2, AL2O3).
// A row that does not read so gives no species (the routines pass over
// every row alike).
void ListingFacts::species(const Line& line) {
  const std::string_view text = line.text();
  std::size_t i = 0;
  const std::string_view n = word(text, i), name = word(text, i);
  std::string_view st = word(text, i);
  if (name.empty() || !digits(n))
    return;
  if (st.empty())
    st = name;
  assessment::Species s;
  s.name = a_.keep(std::string(name));
  if (const std::size_t slash = st.find('/'); slash != std::string_view::npos) {
    s.charge = a_.keep(std::string(st.substr(slash + 1)));
    st = st.substr(0, slash);
  }
  // The formula's elements, the longest symbol of the element table
  // first.
  for (std::size_t k = 0; k < st.size();) {
    std::size_t len = 0;
    for (const assessment::Element& e : a_.elements)
      if (e.symbol.size() > len && st.substr(k, e.symbol.size()) == e.symbol)
        len = e.symbol.size();
    if (len == 0 && st.substr(k, 2) == "VA")
      len = 2;
    if (len == 0) {
      s.formula.clear();
      break;
    }
    std::size_t j = k + len;
    while (j < st.size() && ((st[j] >= '0' && st[j] <= '9') || st[j] == '.' || st[j] == '/'))
      ++j;
    s.formula.emplace_back(a_.keep(std::string(st.substr(k, len))),
                           a_.keep(std::string(st.substr(k + len, j - k - len))));
    k = j;
  }
  a_.species.push_back(std::move(s));
}

void ListingFacts::phase(const Line& line) {
  std::size_t i = 0;
  ph_->name = keep(word(line.text(), i));
  ph_->line = lines();
  magnetic_function_ = false;
}

void ListingFacts::header(const Line& line) {
  const std::string_view text = line.text();
  if (magnetic_function_) {
    // The structure factor of the two usual magnetic functions.
    magnetic_function_ = false;
    if (text.starts_with("+1-.905299383*TAO**(-1)"))
      ph_->structure = "0.4";
    else if (text.starts_with("+1-.860338755*TAO**(-1)"))
      ph_->structure = "0.28";
  } else if (text.starts_with("ADDITIONAL CONTRIBUTION FROM MAGNETIC ORDERING")) {
    ph_->magnetic = true;
  } else if (text.starts_with("ANTIFERROMAGNETIC FACTOR")) {
    std::size_t i = 24;
    ph_->aff = keep(word(text, i));
    if (word(text, i) == "STRUCTURE" && word(text, i) == "FACTOR")
      ph_->structure = keep(word(text, i));
  } else if (text == "Magnetic function below Curie Temperature") {
    magnetic_function_ = true;
  }
}

// The buffer "(CR,NI)&(VA  ": its sublattices up to its first blank, as the
// title's formula shows them.
void ListingFacts::constituents(int nsub, const std::vector<std::string>& sites, std::string_view buffer) {
  std::string_view list = buffer.substr(1);
  list = list.substr(0, std::min(list.find(' '), list.size()));
  for (std::size_t i = 0; i <= list.size();) {
    const std::size_t j = std::min(list.find(")&(", i), list.size());
    const std::string_view part = list.substr(i, j - i);
    std::vector<std::string_view> sub;
    for (std::size_t k = 0; k <= part.size();) {
      const std::size_t l = std::min(part.find(',', k), part.size());
      if (const std::string_view c = part.substr(k, l - k); !c.empty())
        sub.push_back(keep(c));
      k = l + 1;
    }
    // The site text of the sublattice as the title's subscript gives it;
    // one sublattice has one site.
    const std::size_t n = ph_->constituents.size();
    ph_->sites.push_back(nsub > 1 ? (n < sites.size() ? keep(sites[n]) : std::string_view()) : "1");
    siteamounts_.push_back(amountof(ph_->sites.back()));
    ph_->constituents.push_back(std::move(sub));
    i = j + 3;
  }
}

void ListingFacts::parameter(const Line& line, const ParameterAt& at, int nlines) {
  const std::string_view ident = at.paren ? line.cols(at.ident, at.paren - 1) : std::string_view();
  const std::string_view phase = line.cols(at.paren ? at.paren + 1 : at.ident, at.comma - 1);
  const std::string_view array = line.cols(at.comma + 1, at.end);
  const std::string_view order = at.semi ? line.cols(at.semi + 1, at.semi + at.orderlen) : std::string_view();
  ended();
  open_ = true;
  item_ = {};
  item_.line = nlines;
  terms_.clear();
  termsread_ = false;
  // The texts of the parameter's head are views of one copy of its line.
  linefrom_ = line.data();
  line_ = texts_.keep(line.view()).data();
  item_.ident = ofline(trimmed(ident));
  if (const std::size_t amp = phase.find('&'); amp != std::string_view::npos)
    item_.species = ofline(trimmed(phase.substr(amp + 1)));
  item_.array = ofline(stripped(array));
  item_.order = order.empty() ? std::string_view("0") : ofline(order);
}

void ListingFacts::unfinished() {
  unfinished_ = true;
  while (!item_.array.empty() && (item_.array.back() == ':' || item_.array.back() == ','))
    item_.array.remove_suffix(1);
  notes_.push_back({item_.line,
                    "the constituent array of " + std::string(item_.ident) +
                        " goes on past its line: the parameter has no expression",
                    true});
}

std::vector<Report> ListingFacts::notes() const {
  std::vector<Report> all = notes_;
  if (const int more = ownterms_ - kTermNotes; more > 0)
    all.push_back({0,
                   std::to_string(more) + " more G " + (more == 1 ? "line has" : "lines have") +
                       " reference terms unlike those the sites give; the rows show them as the listing gives them",
                   true});
  return all;
}

void ListingFacts::refterm(std::string_view amount, char id, std::string_view element) {
  terms_.push_back({keep(amount), id, keep(element)});
}

void ListingFacts::refterms() {
  termsread_ = true;
}

bool ListingFacts::unusualterms(std::string* note) {
  if (!termsread_ || item_.ident != "G" || item_.interaction() || ph_->ionic)
    return false;
  Amounts& give = give_;
  Amounts& given = given_;
  give.clear();
  given.clear();
  bool other = false; // a term of another quantity than H298
  std::size_t sub = 0;
  for (std::size_t i = 0; i <= item_.array.size(); ++sub) {
    const std::size_t colon = std::min(item_.array.find(':', i), item_.array.size());
    const std::string_view c = item_.array.substr(i, colon - i);
    i = colon + 1;
    if (sub >= ph_->sites.size() || ph_->sites[sub].empty())
      return false;
    if (c == "VA" || c == "*")
      continue;
    const double n = siteamounts_[sub];
    const assessment::Species* sp = a_.findspecies(c);
    if (sp && !sp->formula.empty()) {
      for (const auto& [el, amount] : sp->formula)
        add(give, el, n * amountof(amount));
    } else {
      add(give, c, n);
    }
  }
  for (const assessment::RefTerm& t : terms_) {
    other = other || t.id != 'H';
    add(given, t.element, amountof(t.amount));
  }
  std::sort(give.begin(), give.end());
  std::sort(given.begin(), given.end());
  if (!other && sameamounts(give, given))
    return false;
  if (!note)
    return true;
  const std::string what = std::string(item_.ident) + "(" + std::string(ph_->name) + "," + std::string(item_.array) +
                           ";" + std::string(item_.order) + ")";
  if (terms_.empty())
    *note = what + " subtracts no reference terms, where its sites give " + said(give) + ": its row says so";
  else
    *note = "the reference terms of " + what + " are " + said(given) + (other ? " (not all H298)" : "") +
            ", where its sites give " + said(give) + ": its row shows them as the listing gives them";
  return true;
}

void ListingFacts::unassessed() {
  item_.unassessed = true;
}

void ListingFacts::function(std::string_view name, int nlines) {
  ended();
  functions_ = true;
  open_ = true;
  item_ = {};
  item_.line = nlines;
  item_.ident = keep(name);
}

void ListingFacts::range(std::string_view low, std::string_view high, int nlines) {
  low = stripped(low);
  high = stripped(high);
  if (high.starts_with("T<"))
    high = stripped(high.substr(2));
  // Both limits from one copy of the line's text between them.
  if (!low.empty() && !high.empty() && low.data() < high.data()) {
    const std::string_view both = keep({low.data(), static_cast<std::size_t>(high.data() + high.size() - low.data())});
    open(assessment::Limit::of(both.substr(0, low.size())),
         assessment::Limit::of(both.substr(static_cast<std::size_t>(high.data() - low.data()))), nlines);
  } else {
    open(assessment::Limit::of(keep(low)), assessment::Limit::of(keep(high)), nlines);
  }
}

void ListingFacts::open(assessment::Limit low, assessment::Limit high, int nlines) {
  expressed_ = true;
  assessment::Range& r = ranges_.emplace_back();
  r.low = low;
  r.high = high;
  r.line = nlines;
  if (exprs_.size() < ranges_.size())
    exprs_.emplace_back();
  exprs_[ranges_.size() - 1].clear();
}

void ListingFacts::expression(const Line& line, int col, int nlines) {
  // The line from `col` up to its last non-blank column, without the
  // blanks before it.
  const std::string_view whole = line.text();
  const char* const from = line.data() + (col - 1);
  const char* const end = whole.data() + whole.size();
  std::string_view text =
      col <= kLineWidth && from < end ? std::string_view(from, static_cast<std::size_t>(end - from)) : "";
  while (!text.empty() && text[0] == ' ')
    text.remove_prefix(1);
  if (!expressed_ && text.starts_with("***")) {
    // "*** UNASSESSED", which the routines mark for a G parameter alone.
    item_.unassessed = true;
    return;
  }
  expressed_ = true;
  if (item_.unassessed)
    return;
  if (ranges_.empty()) {
    // An expression without limits is of the default range; an empty one
    // (a function whose ranges follow) is none yet.
    if (text.empty())
      return;
    open(a_.tlow, a_.thigh, nlines);
  }
  exprs_[ranges_.size() - 1] += text;
}

void ListingFacts::phaseend() {
  ended();
}

void ListingFacts::ended() {
  if (!open_)
    return;
  open_ = false;
  const bool expressed = expressed_, unfinished = unfinished_;
  expressed_ = unfinished_ = false;
  if (!item_.unassessed && !unfinished && ranges_.empty()) {
    if (!expressed) {
      // The listing ended inside a G parameter's reference-state terms:
      // the routines write nothing of it (a function's item always has
      // its expression).
      notes_.push_back(
          {item_.line,
           "the listing ends before the expression of " + std::string(item_.ident) + ": the parameter is left out",
           true});
      return;
    }
    // An expression of nothing: an empty range, which the journal shows
    // as written.
    open(a_.tlow, a_.thigh, item_.line);
  }
  // Each expression kept compacted, as the assessment holds them.
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    std::string& e = exprs_[i];
    e.resize(expressions::compact(e.data(), e.size()));
    ranges_[i].expr = keep(e);
  }
  if (functions_) {
    // The usual gas constant and R*T*ln(P/1E5) are no functions of the
    // assessment's own.
    const bool usual = expressions::usualfunction(
        item_.ident, ranges_, [](const assessment::Range& r) { return std::optional<std::string>(r.expr); });
    if (!usual) {
      item_.first = static_cast<std::uint32_t>(a_.ranges.size());
      item_.count = static_cast<std::uint32_t>(ranges_.size());
      a_.ranges.insert(a_.ranges.end(), ranges_.begin(), ranges_.end());
      a_.functions.push_back(item_);
    }
  } else {
    // The note is worded for the first kTermNotes alone: the rest are
    // counted.
    std::string why;
    if (unusualterms(ownterms_ < kTermNotes ? &why : nullptr)) {
      item_.ownterms = true;
      item_.termfirst = static_cast<std::uint32_t>(ph_->refterms.size());
      item_.termcount = static_cast<std::uint32_t>(terms_.size());
      ph_->refterms.insert(ph_->refterms.end(), terms_.begin(), terms_.end());
      if (++ownterms_ <= kTermNotes)
        notes_.push_back({item_.line, why, true});
    }
    item_.first = static_cast<std::uint32_t>(ph_->ranges.size());
    item_.count = static_cast<std::uint32_t>(ranges_.size());
    ph_->ranges.insert(ph_->ranges.end(), ranges_.begin(), ranges_.end());
    ph_->parameters.push_back(item_);
  }
  ranges_.clear();
}

} // namespace vellum
