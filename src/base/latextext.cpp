/*
 * Turns source text into LaTeX one character at a time. latextext() and latexforeign() cut the
 * text with charsize(); printable ASCII goes through asciiform() or stands as it is, and all else
 * goes to charform(). That looks the code up in the sorted table, then in the Latin letter range,
 * and falls back to a visible code in brackets. The wrapping for text, math or either is added
 * last, by placed() or coded(). Codes that fell back collect in the caller's Unset, whose note()
 * words them for a report.
 */
#include "base/latextext.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/text.hpp"

namespace vellum {

namespace {

// How a character is set. Keep: as it stands (UTF-8), which all three
// engines set with their stock fonts; in math inside \text (\mbox in
// either mode). Text: a text-mode form; in math alike. Math: a math form;
// in text inside \ensuremath, in math inside a group (so that no letter
// after it runs into a command's name).
enum class Kind : std::uint8_t { Keep, Text, Math };

// One row of the table. `latex` is the bare form, without the wrapping its place needs; it is
// empty for Keep, where charform() passes the source character itself.
struct Form {
  char32_t code;
  Kind kind;
  std::string_view latex;
};

// Sorted by code. The letters of Latin-1 and Latin Extended-A that are not
// here are kept as they stand (kUnsetLetters aside).
constexpr Form kForms[] = {
    {0x00A0, Kind::Text, "~"},
    {0x00AB, Kind::Math, "\\ll"},
    {0x00AC, Kind::Math, "\\neg"},
    {0x00AD, Kind::Text, "\\-"},
    {0x00B0, Kind::Math, "{}^{\\circ}"},
    {0x00B1, Kind::Math, "\\pm"},
    {0x00B2, Kind::Math, "{}^{2}"},
    {0x00B3, Kind::Math, "{}^{3}"},
    {0x00B5, Kind::Math, "\\mu"},
    {0x00B7, Kind::Math, "\\cdot"},
    {0x00B9, Kind::Math, "{}^{1}"},
    {0x00BB, Kind::Math, "\\gg"},
    {0x00D7, Kind::Math, "\\times"},
    {0x00F7, Kind::Math, "\\div"},
    {0x013F, Kind::Text, "L\\ensuremath{\\cdot}"},
    {0x0140, Kind::Text, "l\\ensuremath{\\cdot}"},
    {0x0149, Kind::Text, "'n"},
    // Greek: the capitals that look like Latin ones as those, upright.
    {0x0391, Kind::Math, "\\mathrm{A}"},
    {0x0392, Kind::Math, "\\mathrm{B}"},
    {0x0393, Kind::Math, "\\Gamma"},
    {0x0394, Kind::Math, "\\Delta"},
    {0x0395, Kind::Math, "\\mathrm{E}"},
    {0x0396, Kind::Math, "\\mathrm{Z}"},
    {0x0397, Kind::Math, "\\mathrm{H}"},
    {0x0398, Kind::Math, "\\Theta"},
    {0x0399, Kind::Math, "\\mathrm{I}"},
    {0x039A, Kind::Math, "\\mathrm{K}"},
    {0x039B, Kind::Math, "\\Lambda"},
    {0x039C, Kind::Math, "\\mathrm{M}"},
    {0x039D, Kind::Math, "\\mathrm{N}"},
    {0x039E, Kind::Math, "\\Xi"},
    {0x039F, Kind::Math, "\\mathrm{O}"},
    {0x03A0, Kind::Math, "\\Pi"},
    {0x03A1, Kind::Math, "\\mathrm{P}"},
    {0x03A3, Kind::Math, "\\Sigma"},
    {0x03A4, Kind::Math, "\\mathrm{T}"},
    {0x03A5, Kind::Math, "\\Upsilon"},
    {0x03A6, Kind::Math, "\\Phi"},
    {0x03A7, Kind::Math, "\\mathrm{X}"},
    {0x03A8, Kind::Math, "\\Psi"},
    {0x03A9, Kind::Math, "\\Omega"},
    {0x03B1, Kind::Math, "\\alpha"},
    {0x03B2, Kind::Math, "\\beta"},
    {0x03B3, Kind::Math, "\\gamma"},
    {0x03B4, Kind::Math, "\\delta"},
    {0x03B5, Kind::Math, "\\varepsilon"},
    {0x03B6, Kind::Math, "\\zeta"},
    {0x03B7, Kind::Math, "\\eta"},
    {0x03B8, Kind::Math, "\\theta"},
    {0x03B9, Kind::Math, "\\iota"},
    {0x03BA, Kind::Math, "\\kappa"},
    {0x03BB, Kind::Math, "\\lambda"},
    {0x03BC, Kind::Math, "\\mu"},
    {0x03BD, Kind::Math, "\\nu"},
    {0x03BE, Kind::Math, "\\xi"},
    {0x03BF, Kind::Math, "o"},
    {0x03C0, Kind::Math, "\\pi"},
    {0x03C1, Kind::Math, "\\rho"},
    {0x03C2, Kind::Math, "\\varsigma"},
    {0x03C3, Kind::Math, "\\sigma"},
    {0x03C4, Kind::Math, "\\tau"},
    {0x03C5, Kind::Math, "\\upsilon"},
    {0x03C6, Kind::Math, "\\varphi"},
    {0x03C7, Kind::Math, "\\chi"},
    {0x03C8, Kind::Math, "\\psi"},
    {0x03C9, Kind::Math, "\\omega"},
    {0x03D1, Kind::Math, "\\vartheta"},
    {0x03D5, Kind::Math, "\\phi"},
    {0x03D6, Kind::Math, "\\varpi"},
    {0x03F1, Kind::Math, "\\varrho"},
    {0x03F5, Kind::Math, "\\epsilon"},
    // Spaces, dashes, quotes.
    {0x2002, Kind::Text, "\\enspace{}"},
    {0x2003, Kind::Text, "\\quad{}"},
    {0x2009, Kind::Text, "\\,"},
    {0x200A, Kind::Text, "\\,"},
    {0x200B, Kind::Text, "\\hspace{0pt}"},
    {0x2010, Kind::Text, "-"},
    {0x2011, Kind::Text, "-"},
    {0x2012, Kind::Text, "--"},
    {0x2013, Kind::Keep, ""},
    {0x2014, Kind::Keep, ""},
    {0x2015, Kind::Text, "---"},
    {0x2018, Kind::Keep, ""},
    {0x2019, Kind::Keep, ""},
    {0x201A, Kind::Text, ","},
    {0x201C, Kind::Keep, ""},
    {0x201D, Kind::Keep, ""},
    {0x201E, Kind::Text, ",,"},
    {0x2020, Kind::Keep, ""},
    {0x2021, Kind::Keep, ""},
    {0x2022, Kind::Keep, ""},
    {0x2026, Kind::Keep, ""},
    {0x202F, Kind::Text, "\\,"},
    {0x2030, Kind::Math, "{}^{\\circ}\\mkern-3mu/\\mkern-3mu{}_{\\circ\\circ}"},
    {0x2032, Kind::Math, "{}^{\\prime}"},
    {0x2033, Kind::Math, "{}^{\\prime\\prime}"},
    {0x2044, Kind::Text, "/"},
    // Superscripts and subscripts.
    {0x2070, Kind::Math, "{}^{0}"},
    {0x2071, Kind::Math, "{}^{i}"},
    {0x2074, Kind::Math, "{}^{4}"},
    {0x2075, Kind::Math, "{}^{5}"},
    {0x2076, Kind::Math, "{}^{6}"},
    {0x2077, Kind::Math, "{}^{7}"},
    {0x2078, Kind::Math, "{}^{8}"},
    {0x2079, Kind::Math, "{}^{9}"},
    {0x207A, Kind::Math, "{}^{+}"},
    {0x207B, Kind::Math, "{}^{-}"},
    {0x207C, Kind::Math, "{}^{=}"},
    {0x207D, Kind::Math, "{}^{(}"},
    {0x207E, Kind::Math, "{}^{)}"},
    {0x207F, Kind::Math, "{}^{n}"},
    {0x2080, Kind::Math, "{}_{0}"},
    {0x2081, Kind::Math, "{}_{1}"},
    {0x2082, Kind::Math, "{}_{2}"},
    {0x2083, Kind::Math, "{}_{3}"},
    {0x2084, Kind::Math, "{}_{4}"},
    {0x2085, Kind::Math, "{}_{5}"},
    {0x2086, Kind::Math, "{}_{6}"},
    {0x2087, Kind::Math, "{}_{7}"},
    {0x2088, Kind::Math, "{}_{8}"},
    {0x2089, Kind::Math, "{}_{9}"},
    {0x208A, Kind::Math, "{}_{+}"},
    {0x208B, Kind::Math, "{}_{-}"},
    {0x208C, Kind::Math, "{}_{=}"},
    {0x208D, Kind::Math, "{}_{(}"},
    {0x208E, Kind::Math, "{}_{)}"},
    // Letterlike symbols.
    {0x2103, Kind::Math, "{}^{\\circ}\\mathrm{C}"},
    {0x2109, Kind::Math, "{}^{\\circ}\\mathrm{F}"},
    {0x2122, Kind::Keep, ""},
    {0x2126, Kind::Math, "\\Omega"},
    {0x212A, Kind::Text, "K"},
    {0x212B, Kind::Text, "\\AA{}"},
    // Arrows.
    {0x2190, Kind::Math, "\\leftarrow"},
    {0x2191, Kind::Math, "\\uparrow"},
    {0x2192, Kind::Math, "\\rightarrow"},
    {0x2193, Kind::Math, "\\downarrow"},
    {0x2194, Kind::Math, "\\leftrightarrow"},
    {0x21CC, Kind::Math, "\\rightleftharpoons"},
    {0x21D0, Kind::Math, "\\Leftarrow"},
    {0x21D2, Kind::Math, "\\Rightarrow"},
    {0x21D4, Kind::Math, "\\Leftrightarrow"},
    // Mathematical operators.
    {0x2200, Kind::Math, "\\forall"},
    {0x2202, Kind::Math, "\\partial"},
    {0x2203, Kind::Math, "\\exists"},
    {0x2205, Kind::Math, "\\emptyset"},
    {0x2206, Kind::Math, "\\Delta"},
    {0x2207, Kind::Math, "\\nabla"},
    {0x2208, Kind::Math, "\\in"},
    {0x2209, Kind::Math, "\\notin"},
    {0x220F, Kind::Math, "\\prod"},
    {0x2211, Kind::Math, "\\sum"},
    {0x2212, Kind::Math, "-"},
    {0x2213, Kind::Math, "\\mp"},
    {0x2215, Kind::Math, "/"},
    {0x2217, Kind::Math, "\\ast"},
    {0x2218, Kind::Math, "\\circ"},
    {0x2219, Kind::Math, "\\bullet"},
    {0x221A, Kind::Math, "\\surd"},
    {0x221D, Kind::Math, "\\propto"},
    {0x221E, Kind::Math, "\\infty"},
    {0x2220, Kind::Math, "\\angle"},
    {0x2225, Kind::Math, "\\parallel"},
    {0x2227, Kind::Math, "\\wedge"},
    {0x2228, Kind::Math, "\\vee"},
    {0x2229, Kind::Math, "\\cap"},
    {0x222A, Kind::Math, "\\cup"},
    {0x222B, Kind::Math, "\\int"},
    {0x223C, Kind::Math, "\\sim"},
    {0x2243, Kind::Math, "\\simeq"},
    {0x2245, Kind::Math, "\\cong"},
    {0x2248, Kind::Math, "\\approx"},
    {0x2260, Kind::Math, "\\neq"},
    {0x2261, Kind::Math, "\\equiv"},
    {0x2264, Kind::Math, "\\leq"},
    {0x2265, Kind::Math, "\\geq"},
    {0x226A, Kind::Math, "\\ll"},
    {0x226B, Kind::Math, "\\gg"},
    {0x2282, Kind::Math, "\\subset"},
    {0x2283, Kind::Math, "\\supset"},
    {0x2286, Kind::Math, "\\subseteq"},
    {0x2287, Kind::Math, "\\supseteq"},
    {0x22A5, Kind::Math, "\\perp"},
    {0x22C5, Kind::Math, "\\cdot"},
    {0x27E8, Kind::Math, "\\langle"},
    {0x27E9, Kind::Math, "\\rangle"},
};

// formof() searches by halves, so a row out of order could make other rows unfindable; this stops
// the build instead. Equal neighbours pass the test, and the search would then find the first of
// them.
static_assert(std::is_sorted(std::begin(kForms), std::end(kForms),
                             [](const Form& a, const Form& b) { return a.code < b.code; }));

// The letters of Latin-1 and Latin Extended-A that pdflatex's stock
// encoding (OT1) lacks (eth, thorn, ogonek, the stroked D, H and T, eng,
// kra, long s): set as their codes.
constexpr char32_t kUnsetLetters[] = {0x00D0, 0x00DE, 0x00F0, 0x00FE, 0x0104, 0x0105, 0x0110, 0x0111,
                                      0x0118, 0x0119, 0x0126, 0x0127, 0x012E, 0x012F, 0x0138, 0x014A,
                                      0x014B, 0x0166, 0x0167, 0x0172, 0x0173, 0x017F};

// The row for `code`, or null when the table has none. The search gives the first row not below
// `code`, which may be a later character's, hence the test for equality.
const Form* formof(char32_t code) {
  const auto at = std::lower_bound(std::begin(kForms), std::end(kForms), code,
                                   [](const Form& f, char32_t c) { return f.code < c; });
  return at != std::end(kForms) && at->code == code ? at : nullptr;
}

// The code of the UTF-8 character `ch` (as charsize() cuts it).
char32_t decode(std::string_view ch) {
  // Through unsigned char first: where char is signed, a byte from 0x80 up would otherwise widen
  // to a huge value and spoil the bits joined below.
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(ch[i])); };
  switch (ch.size()) {
  case 2:
    // The lead byte gives its low bits and each continuation byte six more: C2 B0 gives 2 << 6 |
    // 0x30, which is 0xB0, the degree sign.
    return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  case 3:
    return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  case 4:
    return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  default:
    return b(0);
  }
}

// At least `digits` hexadecimal digits, more when the value needs them: with 4 asked for, 9 gives
// "0009" and 0x1F600 gives "1F600". The digits come out lowest first, so each goes in at the
// front.
std::string hex(std::uint32_t v, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  while (digits-- > 0 || v > 0) {
    out.insert(out.begin(), kDigits[v & 0xF]);
    v >>= 4;
  }
  return out;
}

// A character without a LaTeX form, or a byte that is no character, set
// visibly as its code; in math as text (its "+" no operator).
std::string coded(std::string code, TeXMode mode, Unset* unset) {
  std::string out = "[" + code + "]";
  // Math may use \text because that mode promises amsmath; Any may lack it and takes \mbox, which
  // works in text and math alike.
  if (mode == TeXMode::Math)
    out = "\\text{" + out + "}";
  else if (mode == TeXMode::Any)
    out = "\\mbox{" + out + "}";
  // Moved only here, after `out` has been built from it. The list gets the code without its
  // brackets.
  if (unset)
    unset->add(std::move(code));
  return out;
}

// Wraps a form for its place. A Math form such as \alpha becomes {\alpha} in math and
// \ensuremath{\alpha} in the other two modes. Text and Keep share the last line: a kept é stands
// bare in text, becomes \text{é} in math and \mbox{é} in either.
std::string placed(Kind kind, std::string_view latex, TeXMode mode) {
  const std::string form(latex);
  if (kind == Kind::Math)
    return mode == TeXMode::Math ? "{" + form + "}" : "\\ensuremath{" + form + "}";
  return mode == TeXMode::Math ? "\\text{" + form + "}" : mode == TeXMode::Any ? "\\mbox{" + form + "}" : form;
}

} // namespace

// Drops a code already listed, so a character that occurs many times is named once in the note.
// The search is linear, which suits the few codes one item brings.
void Unset::add(std::string code) {
  if (std::find(codes_.begin(), codes_.end(), code) == codes_.end())
    codes_.push_back(std::move(code));
}

std::string Unset::note(std::string_view what) const {
  // The characters first, then the bytes; at most five of each named.
  std::vector<std::string> chars, bytes;
  // Told apart by the prefix that charform() gives: "U+" for a character, "0x" for a raw byte. A
  // change of prefix there must be made here too.
  for (const std::string& c : codes_)
    (c.starts_with("U+") ? chars : bytes).push_back(c);
  // Gives two lists of the same codes, one as named and one as shown in the document. With seven
  // codes both stop at five, and only the first goes on with " and 2 more".
  const auto list = [](const std::vector<std::string>& codes, std::string_view each) {
    std::string named, shown;
    for (std::size_t i = 0; i < codes.size() && i < 5; ++i) {
      named += (i ? ", " : "") + std::string(each) + codes[i];
      shown += (i ? ", [" : "[") + codes[i] + "]";
    }
    if (codes.size() > 5)
      named += " and " + std::to_string(codes.size() - 5) + " more";
    return std::pair{named, shown};
  };
  std::string out(what);
  out += ": ";
  if (!chars.empty()) {
    const auto [named, shown] = list(chars, "");
    out += named + (chars.size() == 1 ? " has" : " have") + " no LaTeX form; set as " + shown;
  }
  if (!bytes.empty()) {
    const auto [named, shown] = list(bytes, "");
    // The semicolon joins this to the part on characters; without one, the bytes follow the item's
    // name and colon directly.
    out += std::string(chars.empty() ? "" : "; ") + (bytes.size() == 1 ? "the byte " : "the bytes ") + named +
           (bytes.size() == 1 ? " is" : " are") + " not UTF-8; set as " + shown;
  }
  return out;
}

// Both results that stand for no whole sequence become 1, so a loop over the text moves on by at
// least a byte. charform() relies on this as well: a single byte from 0x80 up reaches it only as a
// byte that is no character.
std::size_t charsize(std::string_view s, std::size_t i) {
  const std::size_t n = utf8sequence(reinterpret_cast<const unsigned char*>(s.data() + i), s.size() - i);
  return n == 0 || n == kCut ? 1 : n;
}

// Right whether char is signed or not: a byte from 0x80 up is either negative and fails the first
// test, or large and fails the second. Tab, line end and DEL fail too; an empty text passes.
bool printableascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// An empty result means that the character stands as it is, and putsource() then appends the
// character itself. The results view string literals, so they may be kept.
std::string_view asciiform(char c, TeXMode mode) {
  const bool math = mode != TeXMode::Text;
  switch (c) {
  case '_':
    return "\\_";
  case '#':
    return "\\#";
  case '%':
    return "\\%";
  case '&':
    return "\\&";
  case '$':
    return "\\$";
  case '{':
    return "\\{";
  case '}':
    return "\\}";
  case '\\':
    // The blank ends the command's name, so that a letter after it is not read as part of it; in
    // text the empty group does this. The same holds for the tilde below.
    return math ? "\\backslash " : "\\textbackslash{}";
  case '^':
    return math ? "\\hat{}" : "\\^{}";
  case '~':
    return math ? "\\sim " : "\\~{}";
  case '<':
    // Only text needs a form for this and the next two: the stock text encoding has other glyphs
    // at their places, while math sets them as relations or a bar.
    return math ? "" : "\\textless{}";
  case '>':
    return math ? "" : "\\textgreater{}";
  case '|':
    return math ? "" : "\\textbar{}";
  default:
    return "";
  }
}

// Expects one character as charsize() cuts it, and no printable ASCII, which would come out as a
// code: "A" would give [U+0041]. Callers take that range out first.
std::string charform(std::string_view ch, TeXMode mode, Unset* unset) {
  if (ch.empty())
    return "";
  if (ch.size() == 1) {
    const auto byte = static_cast<unsigned char>(ch[0]);
    // Math ignores a plain blank, so a tab needs the control space there to leave a gap.
    if (byte == '\t')
      return mode != TeXMode::Text ? "\\ " : " ";
    // A control character is valid UTF-8, so it is named as a character: 0x07 gives [U+0007]. The
    // byte 0xE9 standing alone is none and gives [0xE9].
    if (byte < 0x80)
      return coded("U+" + hex(byte, 4), mode, unset);
    return coded("0x" + hex(byte, 2), mode, unset);
  }
  const char32_t code = decode(ch);
  // The table comes before the letter range below because it holds codes inside that range, such
  // as U+00D7, the times sign, which must get its form and not be kept.
  if (const Form* f = formof(code))
    return placed(f->kind, f->kind == Kind::Keep ? ch : f->latex, mode);
  // The range starts after the no-break space, which the table answers, and leaves out the control
  // codes from U+0080 to U+009F, which are therefore set as codes. Within it é (U+00E9) is kept,
  // while đ (U+0111) is among the unset letters and gives [U+0111].
  const bool latin = code >= 0x00A1 && code <= 0x017F;
  if (latin && std::find(std::begin(kUnsetLetters), std::end(kUnsetLetters), code) == std::end(kUnsetLetters))
    return placed(Kind::Keep, ch, mode);
  return coded("U+" + hex(code, 4), mode, unset);
}

// In text mode "a_b°" gives a\_b\ensuremath{{}^{\circ}}: the underscore from asciiform(), the
// degree sign from the table. The size reserved is only a start, since most forms are longer than
// their character.
std::string latextext(std::string_view s, TeXMode mode, Unset* unset) {
  std::string out;
  out.reserve(s.size());
  // No step in the loop head: putsource() returns the index after the character it set, which may
  // be several bytes on.
  for (std::size_t i = 0; i < s.size();)
    i = putsource(out, s, i, mode, unset);
  return out;
}

std::string latexforeign(std::string_view s, TeXMode mode, Unset* unset) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // The difference from latextext(): the specials pass through unescaped, so "a_é" in text mode
    // comes out unchanged and its underscore is left to the caller. Tabs and other control
    // characters fail this test and go to charform().
    if (s[i] >= 0x20 && s[i] < 0x7F) {
      out += s[i++];
      continue;
    }
    const std::size_t n = charsize(s, i);
    out += charform(s.substr(i, n), mode, unset);
    i += n;
  }
  return out;
}

} // namespace vellum
