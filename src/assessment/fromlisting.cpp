/*
 * Turns a printed listing into the assessment model in one forward pass, one line at a time.
 * header() must run first: it takes the default limits, elements and species, and next() then
 * fills one phase per call until the "SYMBOL " table, whose functions go to the assessment. The
 * steps share the current line: a loop stops on the first line it does not want and leaves it
 * there for the next step. Line texts die with the next read, so what the model keeps is copied
 * first, to the phase's texts or to the assessment's store. An error unwinds to header() or
 * next(), which return false.
 */
#include "assessment/fromlisting.hpp"

#include <algorithm>

#include "driver/base/text.hpp"

namespace vellum::assessment {

namespace {

// An empty word is no number, so a missing column fails the same test as a wrong one.
bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next blank-separated word of `s` from `i`, which moves past it.
std::string_view word(std::string_view s, std::size_t& i) {
  // When nothing but blanks is left the result is empty, which is how callers notice a missing
  // column.
  while (i < s.size() && s[i] == ' ')
    ++i;
  const std::size_t a = i;
  while (i < s.size() && s[i] != ' ')
    ++i;
  return s.substr(a, i - a);
}

bool starts(std::string_view s, std::string_view with) {
  return s.substr(0, with.size()) == with;
}

} // namespace

void ListingReader::fail(std::string what) {
  // The error carries the number of the last line read; once it is set, next() refuses to go on.
  error_ = ListingError{lines_, std::move(what)};
  throw Failed{};
}

bool ListingReader::read() {
  if (!in_.read(line_)) {
    // At the end the line becomes blank as well, so loops that test blank() or ended_ both stop,
    // and lines_ keeps the last real line.
    ended_ = true;
    text_ = {};
    line_ = Line();
    return false;
  }
  ++lines_;
  text_ = line_.text();
  return true;
}

bool ListingReader::header() {
  try {
    for (;;) {
      if (!read())
        fail("no element table (a line \"ELEMENT ...\") in the listing");
      if (line_.cols(2, 9) == "ELEMENT ")
        break;
      // FUNCTIONS VALID FOR     298.15<T<  6000.00 K
      if (starts(text_, "FUNCTIONS VALID FOR")) {
        const std::size_t lt = text_.find("<T<");
        if (lt != std::string_view::npos) {
          // 19 is the length of "FUNCTIONS VALID FOR" and lt + 3 steps over "<T<", so the sample
          // line gives low "298.15" and high "6000.00". Both must be there, or the defaults stay.
          std::size_t i = 19, j = lt + 3;
          const std::string_view low = word(text_.substr(0, lt), i);
          const std::string_view high = word(text_, j);
          if (!low.empty() && !high.empty()) {
            a_.tlow = keep(low);
            a_.thigh = keep(high);
          }
        }
      }
    }
    elements();
    species();
  } catch (const Failed&) {
    return false;
  }
  return true;
}

void ListingReader::elements() {
  while (read() && !blank()) {
    std::size_t i = 0;
    const std::string_view n = word(text_, i), symbol = word(text_, i), ref = word(text_, i);
    if (ref.empty() || !(digits(n) || n == "-1"))
      fail("error reading element data");
    // The vacancy and the electron gas have rows in the table but are no elements of the system;
    // species() therefore has to know VA by itself.
    if (symbol != "VA" && symbol != "/-")
      a_.elements.push_back({keep(symbol), keep(ref)});
  }
}

// "SPECIES" and its rows: number, name, stoichiometry (FE/+2, AL2O3).
void ListingReader::species() {
  // The test comes before the read because the current line is the one that ended the element
  // table.
  while (line_.cols(2, 9) != "SPECIES ")
    if (!read())
      fail("no species table (a line \"SPECIES ...\") in the listing");
  while (read() && !blank()) {
    std::size_t i = 0;
    const std::string_view n = word(text_, i), name = word(text_, i);
    std::string_view st = word(text_, i);
    if (name.empty() || !digits(n))
      fail("a species line that cannot be read");
    // A row without a stoichiometry column is taken to be its own formula, as for a pure element.
    if (st.empty())
      st = name;
    Species s;
    s.name = keep(name);
    // FE/+2 splits into the formula FE and the charge "+2"; without a slash the charge stays
    // empty.
    if (const std::size_t slash = st.find('/'); slash != std::string_view::npos) {
      s.charge = keep(st.substr(slash + 1));
      st = st.substr(0, slash);
    }
    // The formula's elements, the longest symbol of the element table
    // first.
    for (std::size_t k = 0; k < st.size();) {
      std::size_t len = 0;
      // Taking the longest match keeps CR from being read as C followed by an unknown R. AL2O3
      // gives AL with "2", then O with "3"; an amount not written stays empty.
      for (const Element& e : a_.elements)
        if (e.symbol.size() > len && st.substr(k, e.symbol.size()) == e.symbol)
          len = e.symbol.size();
      if (len == 0 && st.substr(k, 2) == "VA")
        len = 2;
      // A piece that matches no symbol drops the whole formula rather than leaving half of one;
      // the species itself is still added.
      if (len == 0) {
        s.formula.clear();
        break;
      }
      std::size_t j = k + len;
      while (j < st.size() && ((st[j] >= '0' && st[j] <= '9') || st[j] == '.' || st[j] == '/'))
        ++j;
      s.formula.emplace_back(keep(st.substr(k, len)), keep(st.substr(k + len, j - k - len)));
      k = j;
    }
    a_.species.push_back(std::move(s));
  }
}

void ListingReader::segment(std::string_view s, std::vector<Range>& out, Texts* texts) {
  const auto begin = [&](std::string_view low, std::string_view high) {
    out.push_back({low, high, {}, lines_});
    // exprs_ runs parallel to `out` but never shrinks, so its strings are reused. Entries past
    // out.size() are leftovers of an earlier item, and a reused one must be cleared.
    if (exprs_.size() < out.size())
      exprs_.emplace_back();
    exprs_[out.size() - 1].clear();
  };
  const std::size_t lt = s.find("<T<");
  const std::size_t colon = lt == std::string_view::npos ? lt : s.find(':', lt);
  if (colon != std::string_view::npos) {
    std::size_t i = 0, j = lt + 3;
    const std::string_view low = word(s.substr(0, lt), i);
    const std::string_view high = word(s.substr(0, colon), j);
    std::size_t k = i, l = j;
    // A new range needs exactly one word on each side of "<T<" before the colon. Further words
    // there mean that the piece is read as expression text instead.
    if (!low.empty() && !high.empty() && word(s.substr(0, lt), k).empty() && word(s.substr(0, colon), l).empty()) {
      // The limits are of the line: kept at once.
      begin(texts ? texts->keep(low) : keep(low), texts ? texts->keep(high) : keep(high));
      exprs_[out.size() - 1].assign(stripped(s.substr(colon + 1)));
      return;
    }
  }
  // An expression that starts without limits gets the listing's default ones. Later pieces are
  // appended with no blank between, so "+3*T" and "-2" become "+3*T-2".
  if (out.empty())
    begin(a_.tlow, a_.thigh);
  exprs_[out.size() - 1] += stripped(s);
}

void ListingReader::ended(std::vector<Range>& out, Texts* texts) {
  // Runs before the next item starts, since that item overwrites the same exprs_ strings.
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i].expr = texts ? texts->keep(exprs_[i]) : keep(exprs_[i]);
}

void ListingReader::parameter(Phase& ph) {
  Item p;
  p.line = lines_;
  const std::size_t open = text_.find('(');
  const std::size_t close = text_.find(')');
  // The head must close on its first line and have a kind before the "(".
  if (open == std::string_view::npos || close == std::string_view::npos || close < open || open == 0)
    fail("a parameter line that cannot be read: " + quote(text_, text_.size()));
  Texts& t = phasetexts_;
  // The head's texts are views of one copy of it.
  const std::string_view head = t.keep(text_.substr(0, close + 1));
  p.ident = head.substr(0, open);
  const std::string_view inside = head.substr(open + 1, close - open - 1);
  // The first comma ends the phase name; later ones belong to the array. L(LIQUID,AL,ZN;1) gives
  // the kind L, the array "AL,ZN" and the order "1"; without a ";" the order is "0".
  const std::size_t comma = inside.find(',');
  if (comma == std::string_view::npos)
    fail("a parameter without a constituent array: " + quote(text_, text_.size()));
  const std::string_view phase = inside.substr(0, comma);
  // In MQ(BCC_A2&FE,FE:VA;0) the diffusing species is FE.
  if (const std::size_t amp = phase.find('&'); amp != std::string_view::npos)
    p.species = phase.substr(amp + 1);
  std::string_view array = inside.substr(comma + 1);
  std::string_view order = "0";
  if (const std::size_t semi = array.find(';'); semi != std::string_view::npos) {
    order = array.substr(semi + 1);
    array = array.substr(0, semi);
  }
  p.array = array;
  p.order = order;
  // The left side may go on over further lines up to its "=".
  std::size_t eq = text_.find('=', close);
  // A blank line or the end of the listing before the "=" is an error. `close` counts for the
  // first line alone, so further lines are searched from their start.
  while (eq == std::string_view::npos) {
    if (!read() || blank())
      fail("a parameter without \"=\"");
    eq = text_.find('=');
  }
  const std::size_t first = ph.ranges.size();
  // The ranges' expressions gather in exprs_ until the parameter ends.
  std::vector<Range>& mine = ranges_;
  mine.clear();
  const std::string_view right = stripped(text_.substr(eq + 1));
  if (right.find("UNASSESSED") != std::string_view::npos)
    p.unassessed = true;
  else if (!right.empty())
    segment(right, mine, &t);
  // Continuation lines stand further in than a parameter's head.
  while (read() && indent() > 5)
    segment(text_, mine, &t);
  if (!p.unassessed && mine.empty())
    fail("a parameter without an expression");
  ended(mine, &t);
  // The item refers to its ranges by index, not by pointer, so growth of ph.ranges does not upset
  // it.
  p.first = static_cast<std::uint32_t>(first);
  p.count = static_cast<std::uint32_t>(mine.size());
  ph.ranges.insert(ph.ranges.end(), mine.begin(), mine.end());
  ph.parameters.push_back(p);
}

void ListingReader::phase(Phase& ph) {
  Texts& t = phasetexts_;
  std::size_t w = 0;
  ph.name = t.keep(word(text_, w));
  for (bool constituents = false; !constituents;) {
    if (!read())
      fail("phase " + std::string(ph.name) + ": the listing ends before its constituent line");
    if (starts(text_, "ADDITIONAL CONTRIBUTION FROM MAGNETIC ORDERING")) {
      ph.magnetic = true;
    } else if (starts(text_, "ANTIFERROMAGNETIC FACTOR")) {
      std::size_t i = 24;
      ph.aff = t.keep(word(text_, i));
      // The && keeps the order: each word() call moves i on, so the value is read just after
      // "STRUCTURE FACTOR".
      if (word(text_, i) == "STRUCTURE" && word(text_, i) == "FACTOR")
        ph.structure = t.keep(word(text_, i));
    } else if (text_ == "Magnetic function below Curie Temperature") {
      // The structure factor of the two usual magnetic functions.
      if (!read())
        fail("phase " + std::string(ph.name) + ": the listing ends before its constituent line");
      // The function's leading coefficient tells the structure factor when the listing prints the
      // function instead of the number. The literals need no keeping.
      if (starts(text_, "+1-.905299383*TAO**(-1)"))
        ph.structure = "0.4";
      else if (starts(text_, "+1-.860338755*TAO**(-1)"))
        ph.structure = "0.28";
    } else if (const std::size_t at = text_.find("SUBLATTICES, SITES"); at != std::string_view::npos) {
      std::size_t i = at + 18;
      for (std::string_view s = word(text_, i); !s.empty(); s = word(text_, i)) {
        // Sites are separated by colons: "1:" becomes "1", and a colon standing alone becomes
        // empty and is skipped.
        while (!s.empty() && s.back() == ':')
          s.remove_suffix(1);
        if (!s.empty())
          ph.sites.push_back(t.keep(s));
      }
    } else if (line_.cols(5, 18) == "CONSTITUENTS: ") {
      constituents = true;
    }
  }
  // The list, continued on the lines up to a blank one.
  std::string list(text_.substr(std::string_view("CONSTITUENTS:").size()));
  while (read() && !blank()) {
    list += ' ';
    list += text_;
  }
  // The <= lets the empty piece after a trailing colon be seen, so it is reported as a sublattice
  // without constituents. "AL,ZN : VA" gives {AL, ZN} and {VA}.
  for (std::size_t i = 0; i <= list.size();) {
    const std::size_t j = std::min(list.find(':', i), list.size());
    std::vector<std::string_view> sub;
    const std::string_view part = std::string_view(list).substr(i, j - i);
    for (std::size_t k = 0; k <= part.size();) {
      const std::size_t l = std::min(part.find(',', k), part.size());
      if (const std::string_view c = stripped(part.substr(k, l - k)); !c.empty())
        sub.push_back(t.keep(c));
      k = l + 1;
    }
    if (sub.empty())
      fail("phase " + std::string(ph.name) + ": a sublattice without constituents");
    ph.constituents.push_back(std::move(sub));
    i = j + 1;
  }
  // Without a line of site counts each sublattice gets one site; otherwise the two counts must
  // agree.
  if (ph.sites.empty())
    ph.sites.assign(ph.constituents.size(), "1");
  if (ph.sites.size() != ph.constituents.size())
    fail("phase " + std::string(ph.name) + ": " + std::to_string(ph.sites.size()) + " site counts for " +
         std::to_string(ph.constituents.size()) + " sublattices");
  while (!ended_ && blank())
    read();
  // A head starts in column 5 exactly. Any other line ends the phase and stays current for next().
  while (!ended_ && indent() == 5)
    parameter(ph);
}

void ListingReader::functions() {
  read();
  while (!ended_ && !blank()) {
    std::size_t i = 0;
    const std::string_view n = word(text_, i), name = word(text_, i), status = word(text_, i);
    if (!digits(n) || name.empty() || !digits(status))
      fail("a function line that cannot be read: " + quote(text_, text_.size()));
    Item f;
    f.line = lines_;
    f.ident = keep(name);
    std::vector<Range>& mine = ranges_;
    mine.clear();
    // The expression may begin on the row itself, after the status column, or on the lines below
    // it.
    if (const std::string_view rest = stripped(text_.substr(i)); !rest.empty())
      segment(rest, mine, nullptr);
    while (read() && indent() > 5)
      segment(text_, mine, nullptr);
    if (mine.empty())
      fail("function " + std::string(f.ident) + " without an expression");
    // The gas constant and R*T*ln(P/1E5) are no functions of the
    // assessment's own.
    std::string value = exprs_[0];
    // Brings the printed constant to one spelling before comparing: "+8.31451000E+00" becomes
    // "8.31451". Zeros are cut only while there is a point, so "100" would keep its own.
    if (!value.empty() && value[0] == '+')
      value.erase(0, 1);
    if (value.size() > 4 && value.compare(value.size() - 4, 4, "E+00") == 0)
      value.resize(value.size() - 4);
    while (value.find('.') != std::string::npos && value.back() == '0')
      value.pop_back();
    const bool usual = mine.size() == 1 && ((f.ident == "R" && value == "8.31451") ||
                                            (f.ident == "RTLNP" && exprs_[0] == "+R*T*LN(1E-05*P)"));
    ended(mine, nullptr);
    // The current line is already the next row, so skipping here loses nothing.
    if (usual)
      continue;
    f.first = static_cast<std::uint32_t>(a_.ranges.size());
    f.count = static_cast<std::uint32_t>(mine.size());
    a_.ranges.insert(a_.ranges.end(), mine.begin(), mine.end());
    a_.functions.push_back(f);
  }
}

bool ListingReader::next(Phase& ph) {
  ph.clear();
  // Ends the life of the previous phase's texts, so callers must be done with that phase by now.
  phasetexts_.reset();
  if (error_ || ended_)
    return false;
  try {
    // header() stops on the line that ended the species table; the first call moves past it, while
    // later calls start on the line the last phase left.
    if (!started_) {
      started_ = true;
      read();
    }
    while (!ended_ && blank())
      read();
    if (ended_)
      return false;
    if (line_.cols(2, 8) == "SYMBOL ") {
      functions();
      // The function list closes the reading, so further calls return false without touching the
      // input.
      ended_ = true;
      return false;
    }
    phase(ph);
  } catch (const Failed&) {
    return false;
  }
  return true;
}

} // namespace vellum::assessment
