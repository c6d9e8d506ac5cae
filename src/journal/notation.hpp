// The journal's notation: clean numbers and limits, species and arrays in
// chemical notation, parameter symbols and expressions as LaTeX math.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assessment/assessment.hpp"
#include "base/latextext.hpp"
#include "base/texthash.hpp"

namespace vellum::journal {

// A temperature limit or a site count without trailing zeros after its
// point (1811.00 is 1811) and with a zero before a leading point (0.5);
// every other digit as written. A limit in E form is written out.
std::string cleannumber(std::string_view written);

// A number of an expression in math: its digits as written, a leading zero
// restored, an exponent field as a power of ten (1.5E-05 is
// 1.5\cdot 10^{-5}, 1E-05 is 10^{-5}, E+00 is nothing).
std::string mathnumber(std::string_view written);

// A constituent in chemical notation (math): element symbols in their case,
// Va, charges as superscripts, amounts as subscripts without 1
// (\mathrm{Fe}^{2+}, \mathrm{CO_{2}}). A species is set from its
// stoichiometry: as its name is written where the name reads as that
// stoichiometry (FeO_{3/2}, CH_{3}COOH), from its formula otherwise (FE2+ of
// FE/+2 is Fe^{2+}). A name of no species is read as elements, and set
// upright as it stands where it cannot be.
std::string chemical(const assessment::Assessment& a, std::string_view name);

// A text written piece by piece, whose appends are a few instructions: the
// journal's commonest work.
class Buffer {
public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  std::size_t size() const { return n_; }
  const char* data() const { return p_.get(); }
  std::string_view view() const { return {p_.get(), n_}; }
  operator std::string_view() const { return view(); }
  void clear() { n_ = 0; }
  void assign(std::string_view s) {
    n_ = 0;
    *this += s;
  }
  void set(std::size_t i, char c) { p_[i] = c; }
  void operator+=(char c) {
    room(1);
    p_[n_++] = c;
  }
  void operator+=(std::string_view s) {
    room(s.size());
    if (!s.empty())
      std::memcpy(p_.get() + n_, s.data(), s.size());
    n_ += s.size();
  }
  void resize(std::size_t n) { n_ = n; }
  void pop_back() { --n_; }
  void insert(std::size_t at, char c) {
    room(1);
    std::memmove(p_.get() + at + 1, p_.get() + at, n_ - at);
    p_[at] = c;
    ++n_;
  }
  void erase(std::size_t at) {
    std::memmove(p_.get() + at, p_.get() + at + 1, n_ - at - 1);
    --n_;
  }

private:
  void room(std::size_t k) {
    if (n_ + k > cap_)
      grow(k);
  }
  void grow(std::size_t k);
  std::unique_ptr<char[]> p_;
  std::size_t n_ = 0, cap_ = 0;
};

// The chemical notation of an assessment's constituents, each made once.
class Chemistry {
public:
  explicit Chemistry(const assessment::Assessment& a) : a_(a) {}
  const std::string& of(std::string_view name) {
    if (!apart_.empty())
      for (const auto& [n, form] : apart_)
        if (n == name)
          return form;
    return plain(name);
  }
  // A constituent array: ":" between sublattices, "," within.
  std::string array(std::string_view array);
  // Until the next call, the constituents of `ph` that would look alike
  // are told apart: by the formula followed by the rest of the name
  // (C_{2}H_{4}O\_OXIRANE), or by the name upright where no rest tells
  // them apart (AL1O1 and ALO). An element keeps its symbol.
  void phase(const assessment::Phase& ph);
  // Each constituent as its notation again.
  void nophase() { apart_.clear(); }
  // Some constituent of the phase is told apart: its notation is not the
  // one of() gives elsewhere.
  bool apart() const { return !apart_.empty(); }

private:
  const std::string& plain(std::string_view name);
  const assessment::Assessment& a_;
  // By the name's own copy: the names a phase's texts hold go with it.
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> made_;
  // The characters without a LaTeX form that a name's form holds, told to
  // the scope of every item that sets the form.
  std::unordered_map<std::string, Unset, TextHash, std::equal_to<>> unset_;
  // The phase's constituents told apart, by name.
  std::vector<std::pair<std::string, std::string>> apart_;
  // Whether some species or elements of the assessment look alike (-1:
  // not known yet); a phase's constituents can only where they do.
  int alike_ = -1;
};

// The symbol of a parameter in math: its kind's letter with its own
// subscript, the order or ° before it, the phase's form as superscript and
// the array as subscript ({}^{\circ}G^{\mathrm{fcc}}_{\mathrm{Al}{:}\mathrm{Va}}).
std::string symbol(Chemistry& chem, const assessment::Item& p, std::string_view phaseform);
// Where the parts of a symbol appended to a text begin: the phase's
// superscript ("^{"), the subscript ("_{") and the array in it.
struct SymbolParts {
  std::size_t phase = 0, sub = 0, array = 0;
};
// The head of the symbol appended to `out`: all before the array, which
// then follows with a closing "}". The parameters of one phase with one
// kind, order and species share it.
SymbolParts putsymbolhead(Buffer& out, Chemistry& chem, const assessment::Item& p, std::string_view phaseform);

// An expression in math, one piece per top-level term: the first without
// "+", each further one beginning with its sign. A line of the expression
// breaks only between pieces. Terms with a zero coefficient are left out;
// an expression of none is "0". LN and LOG (read as the natural logarithm)
// are \ln, EXP \exp, SQRT a root, any other function its upright name with
// its parentheses; a quotient followed by a product is set in parentheses,
// (a/b)\,c. A typesetter keeps its room from expression to expression.
class Typesetter {
public:
  Typesetter();
  ~Typesetter();
  // Reads and sets `expr`: false, error() saying why, when it is no
  // expression. `compacted`: it holds nothing the grammar drops.
  bool read(std::string_view expr, bool compacted = false);
  // The pieces of the expression read last; valid until the next read.
  const std::vector<std::string_view>& pieces() const { return pieces_; }
  const std::string& error() const { return error_; }

private:
  class Sink;
  struct Frame;
  Buffer text_;
  std::string room_, error_;
  std::vector<std::size_t> ends_;
  std::vector<std::string_view> pieces_;
  std::vector<Frame> frames_;
};

// While one lives, the characters without a LaTeX form that the names set
// in math meet (through uprightname() and the forms of species, symbols
// and expressions made like it) go to its Unset, so that the writer tells
// them as a note on the item it sets. The forms made are kept and made
// once; a species' form tells its characters again to each item that
// sets it.
class UnsetScope {
public:
  explicit UnsetScope(Unset& unset);
  ~UnsetScope();
  UnsetScope(const UnsetScope&) = delete;
  UnsetScope& operator=(const UnsetScope&) = delete;

private:
  Unset* outer_;
};
// The Unset of the innermost scope alive; null when there is none.
Unset* scopedunset();

// Source text for text mode, as latextext() sets it; the characters
// without a LaTeX form go to `unset` when given.
std::string textescaped(std::string_view s, Unset* unset = nullptr);
// A name set upright in math (\mathrm{GHSERAL}), its specials escaped.
std::string uprightname(std::string_view name);

} // namespace vellum::journal
