#include "functions/fun2latex.hpp"

#include <string>

#include "functions/translate.hpp"

namespace vellum {

namespace {

constexpr std::string_view kSymbolsBegin = "\\begin{description}      %% symbol list begin";
constexpr std::string_view kSymbolsEnd = "\\end{description}      %% symbols list end";
constexpr std::string_view kRangeBegin = "\\begin{description}        %% T-range begin";
constexpr std::string_view kRangeEnd = "\\end{description}         %% T-range end";

class Block {
public:
  Block(Context& ctx, Line& line, bool functions, int& nlines, bool table)
      : ctx_(ctx), tr_(ctx.doc, ctx.term, ctx.typeset), line_(line), functions_(functions), nlines_(nlines),
        table_(table) {}

  int run(int position);

private:
  void item();
  void setname(std::string_view name);
  void range(int start);
  void setbounds(int start, int lt, int colon);
  std::string bounds(int start, int lt, int colon) const;
  void rowend();
  // Translates the line from column `col` on, the text told to the
  // listing's reader first.
  void translate(int col) {
    ctx_.reading.expression(line_, col, nlines_);
    tr_.translate(line_, col);
  }
  // The limits of a range line as it writes them, told to the reading:
  // the lower one from column `bound` to the "<" at `lt`, the upper one
  // after it up to the ":" at `colon` (`colon` itself when the line has
  // none).
  void tellrange(int bound, int lt, int colon, bool hascolon) const;
  Context& ctx_;
  Translator tr_;
  Line& line_;
  const bool functions_;
  int& nlines_;
  const bool table_;
  bool rangeopen_ = false;
  // In a table cell: the ranges met so far, and the first one's bounds,
  // shown only once a second range follows.
  int ranges_ = 0;
  std::string firstbounds_;
};

// An item line: the name in 8 columns, then the value from column 24. A
// name that runs past column 13 is read whole, up to its first blank, and
// its value follows the status field after it.
void Block::item() {
  std::string_view name = line_.cols(6, 13);
  int value = 24;
  if (line_(13) != ' ' && line_(14) != ' ') {
    int end = 14;
    while (end <= kLineWidth && line_(end) != ' ')
      ++end;
    name = line_.cols(6, end - 1);
    value = end;
    while (value <= kLineWidth && line_(value) == ' ')
      ++value;
    while (value <= kLineWidth && line_(value) != ' ')
      ++value;
  }
  ctx_.reading.function(trimmed(name), nlines_);
  // A function the run does not show is read as ever and set nowhere.
  if (functions_ && ctx_.shown && !ctx_.shown->functions.empty())
    ctx_.doc.mute(!ctx_.shown->functions.contains(upcased(trimmed(name))));
  if (ctx_.typeset)
    setname(name);
  tr_.clearafternumber();
  translate(value);
}

// The item's head, "\item NAME = $" (an "_" of the name written as "\_" so
// that the text-mode name compiles).
void Block::setname(std::string_view name) {
  std::string set;
  for (char ch : name) {
    if (ch == '_')
      set += '\\';
    set += ch;
  }
  if (!printableascii(set)) {
    // Any character outside printable ASCII as source text.
    Unset unset;
    set = latexforeign(set, TeXMode::Text, &unset);
    tellunset(ctx_, unset, "function " + std::string(trimmed(name)), nlines_);
  }
  tr_.out().assign("\\item ");
  tr_.out() << set << " = $";
}

// A continuation line from its scan start column: a plain continuation, or a
// range with its bounds shown in a nested list (not in a table cell).
void Block::range(int start) {
  const int lt = line_.find('<');
  if (lt == 0) {
    tr_.open();
    translate(6);
    return;
  }
  int colon = line_.find(':', start);
  const bool hascolon = colon != 0;
  if (!hascolon) {
    // No ":" after the upper bound: the whole rest of the line is the
    // bound, and the range gets no expression.
    colon = kLineWidth;
    while (colon > start && line_(colon) == ' ')
      --colon;
  }
  tellrange(functions_ ? 6 : start, lt, colon, hascolon);
  if (ctx_.typeset)
    setbounds(start, lt, colon);
  tr_.open();
  translate(colon + 1);
}

// A range's bounds before its expression: an item of the range list, or
// in a table cell a row of its own.
void Block::setbounds(int start, int lt, int colon) {
  if (!table_) {
    if (!rangeopen_) {
      ctx_.doc.exact(kRangeBegin);
      rangeopen_ = true;
    }
    ctx_.doc.exact("\\item " + bounds(functions_ ? 6 : start, lt, colon));
  } else if (ranges_++ == 0) {
    // A table cell shows its ranges only when there are two or more: the
    // first range's lines wait until a second one comes or the cell ends.
    firstbounds_ = bounds(start, lt, colon);
    ctx_.doc.hold();
  } else {
    if (ranges_ == 2)
      ctx_.doc.release(firstbounds_);
    // One table row per range: the later ones leave the first two columns
    // empty.
    ctx_.doc.exact(kRowEnd);
    ctx_.doc.exact("& & ");
    ctx_.doc.exact(bounds(start, lt, colon));
  }
}

void Block::tellrange(int bound, int lt, int colon, bool hascolon) const {
  ctx_.reading.range(line_.cols(bound, lt - 1), line_.cols(lt + 1, hascolon ? colon - 1 : colon), nlines_);
}

// A range's bounds as math: the lower bound from column `bound`, then the
// upper part up to its ":", such as "$ 298.15 \leq \ T< 1000.00:$ ". A
// character outside printable ASCII is set as source text.
std::string Block::bounds(int bound, int lt, int colon) const {
  std::string low(line_.cols(bound, lt - 1)), high(line_.cols(lt + 1, colon));
  if (!printableascii(low) || !printableascii(high)) {
    Unset unset;
    low = latexforeign(low, TeXMode::Any, &unset);
    high = latexforeign(high, TeXMode::Any, &unset);
    tellunset(ctx_, unset, "a range's limits", nlines_);
  }
  return "$" + low + " \\leq \\ " + high + "$ ";
}

// The end of a table row: a single range's lines as they are, without their
// bounds, then "\\".
void Block::rowend() {
  if (!ctx_.typeset)
    return;
  if (ranges_ == 1)
    ctx_.doc.release("");
  ctx_.doc.exact(kRowEnd);
}

int Block::run(int position) {
  int p = position;
  if (functions_) {
    if (ctx_.typeset)
      ctx_.doc.exact(kSymbolsBegin);
    item();
  } else {
    tr_.open();
    tr_.clearafternumber();
    if (line_.find('<', position) != 0)
      range(position);
    else
      translate(position);
  }
  for (;;) {
    tr_.close();
    ctx_.listing.need(line_, nlines_);
    p = 1;
    if (eoline(line_, p)) {
      if (table_)
        rowend();
      break;
    }
    if (p <= 4) {
      if (rangeopen_) {
        ctx_.doc.exact(kRangeEnd);
        rangeopen_ = false;
      }
      item();
      continue;
    }
    if (!functions_ && line_.find(';') != 0) {
      if (table_)
        rowend();
      break;
    }
    range(p);
  }
  if (rangeopen_)
    ctx_.doc.exact(kRangeEnd);
  if (functions_ && ctx_.shown && !ctx_.shown->functions.empty())
    ctx_.doc.mute(false);
  if (functions_ && ctx_.typeset)
    ctx_.doc.exact(kSymbolsEnd);
  return p;
}

} // namespace

void fun2latex(Context& ctx, Line& line, int& position, const int& mode, int& nlines, const int& tabflag) {
  Block block(ctx, line, mode == 1, nlines, tabflag == 1);
  position = block.run(position);
}

} // namespace vellum
