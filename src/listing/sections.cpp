#include "listing/sections.hpp"

#include <optional>
#include <string>

#include "functions/fun2latex.hpp"
#include "listing/elements.hpp"
#include "listing/phaseheader.hpp"
#include "parameters/par2latex.hpp"

namespace vellum {

namespace {

// Skips to the "SPECIES " header, then past the first blank line after it.
void species(Context& ctx, Line& line, int& nlines) {
  ctx.listing.skipto(line, nlines, "SPECIES ", ctx.reading);
  for (;;) {
    ctx.listing.need(line, nlines);
    if (line.blank())
      return;
    ctx.reading.species(line);
  }
}

// A phase the run does not show, from its name line to its end: read for
// what stops the run alone and not typeset (nothing of it written, no name
// looked up in the phase-name table), as the context was again afterwards.
class Hidden {
public:
  explicit Hidden(Context& ctx) : ctx_(ctx), typeset_(ctx.typeset) { ctx_.typeset = false; }
  ~Hidden() { ctx_.typeset = typeset_; }
  Hidden(const Hidden&) = delete;
  Hidden& operator=(const Hidden&) = delete;

private:
  Context& ctx_;
  bool typeset_;
};

// The phase's name on its name line, in upper case.
std::string phasename(const Line& line) {
  const std::string_view text = stripped(line.text());
  return upcased(text.substr(0, text.find(' ')));
}

} // namespace

void Sections::begin() {
  elements(ctx_, line_, nlines_);
  species(ctx_, line_, nlines_);
  int p = 1;
  do {
    ctx_.listing.need(line_, nlines_);
    p = 1;
  } while (eoline(line_, p));
}

bool Sections::phase() {
  if (ended_)
    return false;
  int p = 1;
  int mode = 0;
  {
    std::optional<Hidden> hidden;
    if (ctx_.shown && !ctx_.shown->phases.contains(phasename(line_)))
      hidden.emplace(ctx_);
    if (!phasehead(ctx_, line_, nlines_))
      ctx_.listing.need(line_, nlines_);
    par2latex(ctx_, line_, p, mode, nlines_);
  }
  // Between phases: blank lines, then the next phase, the function list
  // or the end of the listing.
  while (eoline(line_, p)) {
    if (!ctx_.listing.next(line_, nlines_)) {
      ended_ = true;
      return true;
    }
    p = 1;
  }
  if (line_.cols(2, 8) == "SYMBOL ") {
    // A run that shows no function of the list shows no list.
    const bool none = ctx_.shown && ctx_.shown->functions.empty();
    ctx_.doc.mute(none);
    if (ctx_.typeset)
      ctx_.doc.exact("{\\large \\bf Functions}");
    mode = 1;
    ctx_.listing.need(line_, nlines_);
    p = 1;
    const int tabflag = 0;
    fun2latex(ctx_, line_, p, mode, nlines_, tabflag);
    ctx_.doc.mute(false);
    ended_ = true;
  }
  return true;
}

} // namespace vellum
