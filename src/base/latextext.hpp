// Source text set as LaTeX: the one escaper for whatever text of a source
// (a reference's text, a title, a name set as written) reaches a document
// of either style. The characters LaTeX takes for its own are escaped; the
// Greek letters and the symbols of the field's texts (- as U+2212, the
// relations, degrees, sub- and superscript digits ...) take their LaTeX
// forms; the letters and typographic characters that pdflatex, xelatex and
// lualatex all set from UTF-8 with the stock fonts stay as they are; any
// other character, and a byte that begins no UTF-8 character, is set
// visibly as its code ("[U+6B4C]", "[0xE9]") and told to the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

// Where the text is set: in running text; inside math (a name in \mathrm,
// a subscript) of a document that loads amsmath, whose \text sets a
// text-mode form at the size of its place; or in either, in a document that
// may lack amsmath (every form then in an \mbox or \ensuremath).
enum class TeXMode { Text, Math, Any };

// The characters of a text that have no LaTeX form, each once, in the
// order met: "U+6B4C", or "0xE9" for a byte that begins no UTF-8 character.
class Unset {
public:
  void add(std::string code);
  bool empty() const { return codes_.empty(); }
  const std::vector<std::string>& codes() const { return codes_; }
  // The note on them for the item `what` ("reference 10WIT"): "reference
  // 10WIT: U+6B4C has no LaTeX form; set as [U+6B4C]".
  std::string note(std::string_view what) const;

private:
  std::vector<std::string> codes_;
};

// The size of the character at s[i]: that of its UTF-8 sequence, 1 for an
// ASCII byte and for a byte that begins no valid sequence (a stray
// continuation byte, an overlong or cut sequence, a surrogate).
std::size_t charsize(std::string_view s, std::size_t i);

// Whether every byte of `s` is printable ASCII: such a text needs no more
// than its specials escaped.
bool printableascii(std::string_view s);

// The form of an ASCII character LaTeX takes for its own ("_" gives "\_",
// "\" gives "\textbackslash{}" in text and "\backslash " in math); empty
// for one that stands as it is. Any takes the math forms.
std::string_view asciiform(char c, TeXMode mode);

// The form of the one character `ch` (as charsize() cuts it) that is not
// printable ASCII, for `mode`; a character without a LaTeX form is set as
// its code and added to `unset` (when given).
std::string charform(std::string_view ch, TeXMode mode, Unset* unset = nullptr);

// Appends the character at s[i] as latextext() sets it; the index after
// it. For writers that set a name into a buffer of their own.
template <class Out> std::size_t putsource(Out& out, std::string_view s, std::size_t i, TeXMode mode, Unset* unset) {
  const char c = s[i];
  if (c >= 0x20 && c < 0x7F) {
    if (const std::string_view form = asciiform(c, mode); !form.empty())
      out += form;
    else
      out += c;
    return i + 1;
  }
  const std::size_t n = charsize(s, i);
  out += charform(s.substr(i, n), mode, unset);
  return i + n;
}

// A source text as LaTeX: its ASCII specials escaped, every other
// character as charform() sets it.
std::string latextext(std::string_view s, TeXMode mode = TeXMode::Text, Unset* unset = nullptr);

// A text whose ASCII the caller sets by rules of its own (the classic
// style's names): printable ASCII as it stands, every other character as
// charform() sets it.
std::string latexforeign(std::string_view s, TeXMode mode, Unset* unset = nullptr);

} // namespace vellum
