#include "driver/sections.hpp"

#include "driver/elements.hpp"
#include "driver/phaseheader.hpp"
#include "functions/fun2latex.hpp"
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
    if (ctx.reading)
      ctx.reading->species(line);
  }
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
  if (!phasehead(ctx_, line_, nlines_))
    ctx_.listing.need(line_, nlines_);
  int p = 1;
  int mode = 0;
  par2latex(ctx_, line_, p, mode, nlines_);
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
    ctx_.doc.exact("{\\large \\bf Functions}");
    mode = 1;
    ctx_.listing.need(line_, nlines_);
    p = 1;
    const int tabflag = 0;
    fun2latex(ctx_, line_, p, mode, nlines_, tabflag);
    ended_ = true;
  }
  return true;
}

} // namespace vellum
