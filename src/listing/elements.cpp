#include "listing/elements.hpp"

#include <string>

#include "base/errors.hpp"
#include "phasenames/phnamestex.hpp"

namespace vellum {

namespace {

// The forms of element `i` as the document sets them: its symbol with its
// second letter small (a character outside printable ASCII as source
// text, in the title and in math) and its reference phase from the
// phase-name table.
void forms(Context& ctx, std::size_t i, int nlines) {
  Quire1& q1 = ctx.quire1;
  Quire2& q2 = ctx.quire2;
  // (A byte of a UTF-8 character is no capital to be made small.)
  if (q1.eltex[i][1] != ' ' && static_cast<unsigned char>(q1.eltex[i][1]) < 0x80)
    q1.eltex[i][1] = tosmall(q1.eltex[i][1]);
  Unset unset;
  if (const std::string_view symbol = std::string_view(q1.eltex[i]).substr(0, 2); !printableascii(symbol)) {
    q1.eltex[i] = latexforeign(trimmed(symbol), TeXMode::Any, &unset);
    q2.leltex[i] = static_cast<std::int32_t>(q1.eltex[i].size());
  }
  phnamestex(ctx.names, q1.refph[i], q1.reftex[i], q2.lreftex[i], &unset);
  tellunset(ctx, unset, "element " + std::string(trimmed(q1.elnam[i])), nlines);
}

} // namespace

void elements(Context& ctx, Line& line, int& nlines) {
  Quire1& q1 = ctx.quire1;
  Quire2& q2 = ctx.quire2;
  ctx.listing.skipto(line, nlines, "ELEMENT ", ctx.reading);
  // The electron-gas and vacuum rows come first: a row that does not begin
  // with "0" is followed by one more row that is not an element either.
  ctx.listing.need(line, nlines);
  int p = 1;
  if (eoline(line, p))
    throw Stop{"error reading element data"};
  if (line(p) != '0')
    ctx.listing.need(line, nlines);

  q1 = Quire1{};
  q2 = Quire2{}; // nel 0
  for (;;) {
    ctx.listing.need(line, nlines);
    if (line.blank())
      break;
    ctx.reading.element(line, nlines);
    const auto i = static_cast<std::size_t>(q2.nel++);
    q1.elnam.emplace_back(line.cols(5, 6));
    q1.refph.emplace_back(line.cols(10, 33));
    q1.eltex.push_back(q1.elnam[i]);
    q1.reftex.emplace_back();
    q2.lreftex.push_back(0);
    q2.leltex.push_back(q1.eltex[i][1] != ' ' ? 2 : 1);
    if (ctx.typeset)
      forms(ctx, i, nlines);
  }

  indexelements(q1, q2);
  // Two or more elements: the system title names them all, in listing order.
  if (q2.nel >= 2 && ctx.typeset) {
    std::string title = "{\\Large \\bf System ";
    for (int k = 0; k < q2.nel; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (k > 0)
        title += "--";
      title.append(q1.eltex[i], 0, static_cast<std::size_t>(q2.leltex[i]));
    }
    title += '}';
    ctx.doc.exact("\\begin{center}");
    ctx.doc.exact(title);
    ctx.doc.exact("\\end{center}");
  }
}

} // namespace vellum
