#include "listing/phaseheader.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/errors.hpp"
#include "phasenames/phnamestex.hpp"

namespace vellum {

namespace {

// The site text of sublattice n, empty for a sublattice that no sublattice
// line has numbered yet.
const std::string& siteof(const Sites& sites, int n) {
  static const std::string none;
  return n >= 1 && static_cast<std::size_t>(n) <= sites.size() ? sites[static_cast<std::size_t>(n - 1)] : none;
}

void setsite(Sites& sites, int n, std::string_view text) {
  if (sites.size() < static_cast<std::size_t>(n))
    sites.resize(static_cast<std::size_t>(n));
  sites[static_cast<std::size_t>(n - 1)] = text;
}

// The site counts of a sublattice line, separated by ":"; returns the number
// of sublattices (1 when the line has no ":").
int sitecounts(const Line& line, Sites& sites) {
  std::string buf;
  buf.reserve(kLineWidth);
  buf += line.cols(25, 80);
  buf += ' ';
  int count = 0;
  int rc = 1;
  while (int k = colfind(buf, ":")) {
    ++count;
    setsite(sites, count, colpart(buf, rc, k - 1));
    rc = k + 3;
    buf[static_cast<std::size_t>(k - 1)] = ' ';
  }
  const int b = colblank(buf, rc);
  ++count;
  if (count > 1) {
    setsite(sites, count, colpart(buf, rc, b - 1));
    return count;
  }
  return 1;
}

// Turns every " : " of the constituent buffer into ")&(", the mark between
// two sublattices.
void separators(std::string& buf) {
  for (int k = colfind(buf, " : "); k != 0; k = colfind(buf, " : ", k))
    buf.replace(static_cast<std::size_t>(k - 1), 3, ")&(");
}

// Puts a continuation line's text at the buffer's first blank. Two blanks
// follow it, so that a " :" at the line's end is a separator too.
void glue(std::string& buf, std::string_view more) {
  buf.resize(static_cast<std::size_t>(colblank(buf) - 1));
  buf += more;
  buf += "  ";
  separators(buf);
}

// A list that ends with a separator goes on in the next line.
bool unfinished(const std::string& buf) {
  const char last = colat(buf, colblank(buf) - 1);
  return last == ',' || last == ':' || last == '(';
}

} // namespace

std::string formula(std::string buf, int nsub, const Sites& sites) {
  // The constituents are set as text: the characters LaTeX takes for its
  // own there are escaped ("C1H2_X" gives "C1H2\_X").
  // ("&" aside: the sublattices' mark holds it).
  const auto own = [](char c) { return latexown(c) && c != '&'; };
  const auto holds = [&](char c) { return std::memchr(buf.data(), c, buf.size()) != nullptr; };
  if (holds('_') || holds('#') || holds('%') || holds('$'))
    for (std::size_t i = 0; i < buf.size(); ++i)
      if (own(buf[i]))
        buf.insert(i++, 1, '\\');
  // Small letters: the second capital of every two-letter symbol.
  for (int j = 2;;) {
    const char c = colat(buf, j);
    if (c == ' ')
      break;
    if (iscap(c)) {
      const char n = colat(buf, j + 1);
      if (iscap(n)) {
        buf[static_cast<std::size_t>(j)] = tosmall(n);
        j += 2;
      } else if (n == ',') {
        j += 2;
      } else if (n == ')') {
        j += 4;
      } else if (n == ' ') {
        break;
      } else {
        j += 1;
      }
    } else {
      j += 1;
    }
  }

  std::string f;
  f.reserve(2 * buf.size() + 16 * static_cast<std::size_t>(nsub));
  int wc = 1;
  int rc = 1;
  int sub = 1;
  while (int k = colfind(buf, ")&")) {
    f.resize(static_cast<std::size_t>(wc - 1), ' ');
    f += colpart(buf, rc, k);
    f += "$_{";
    f += siteof(sites, sub);
    f += "}$";
    wc = colblank(f);
    buf[static_cast<std::size_t>(k)] = '-';
    rc = k + 2;
    ++sub;
  }
  if (nsub == 1) {
    f.assign(colpart(buf, 1, colblank(buf) - 1));
    f += ')';
    return f;
  }
  const int k = colblank(buf) - 1;
  f.resize(static_cast<std::size_t>(wc - 1), ' ');
  f += colpart(buf, rc, k);
  f += ")$_{";
  f += siteof(sites, sub);
  f += "}$";
  f.resize(static_cast<std::size_t>(colblank(f) - 1));
  return f;
}

bool phasehead(Context& ctx, Line& line, int& nlines) {
  ctx.reading.phase(line);
  Unset unset;
  const int headline = nlines;
  const std::string name(sig(line.cols(2, 25)));
  if (ctx.typeset)
    phnamestex(ctx.names, line.cols(2, 25), ctx.quire1.phtex, ctx.quire2.lphtex, &unset);
  int nsub = 1;
  bool sublattices = false;
  for (;;) {
    ctx.listing.need(line, nlines);
    if (line.cols(5, 17) == "SUBLATTICES, ") {
      sublattices = true;
      break;
    }
    if (line.cols(5, 18) == "CONSTITUENTS: ")
      break;
    ctx.reading.header(line);
  }
  if (sublattices) {
    nsub = sitecounts(line, ctx.sites);
    for (;;) {
      ctx.listing.need(line, nlines);
      if (line.blank())
        throw Stop{"missing constituent line"};
      if (line.cols(5, 18) == "CONSTITUENTS: ")
        break;
      ctx.reading.header(line);
    }
  }
  ctx.quire2.nsub = nsub;

  std::string buf;
  buf.reserve(2 * kLineWidth);
  buf += '(';
  buf += line.cols(19, 80);
  buf += "  ";
  separators(buf);
  // A non-blank line after the constituent line continues the list, and so
  // does every further one while the list ends with a separator. The blank
  // line after a continued list belongs to the header; a non-blank one after
  // a finished list is the phase's first parameter line.
  bool pending = false;
  ctx.listing.need(line, nlines);
  int p = 1;
  if (!eoline(line, p)) {
    for (;;) {
      glue(buf, line.cols(p, 80));
      ctx.listing.need(line, nlines);
      p = 1;
      if (eoline(line, p))
        break;
      if (!unfinished(buf)) {
        pending = true;
        break;
      }
    }
  }

  ctx.reading.constituents(nsub, ctx.sites, buf);
  if (!ctx.typeset)
    return pending;
  // The site counts outside printable ASCII as source text (in the
  // subscripts), the constituents after them.
  for (std::string& site : ctx.sites)
    if (!printableascii(site))
      site = latexforeign(site, TeXMode::Any, &unset);
  std::string f = formula(std::move(buf), nsub, ctx.sites);
  if (!printableascii(f))
    f = latexforeign(f, TeXMode::Text, &unset);
  tellunset(ctx, unset, "phase " + name, headline);
  std::string title;
  title.reserve(64 + static_cast<std::size_t>(ctx.quire2.lphtex) + f.size());
  title += "{\\large \\bf \\boldmath $\\rm ";
  title.append(ctx.quire1.phtex, 0, static_cast<std::size_t>(ctx.quire2.lphtex));
  title += "$} \\hspace{3mm}";
  title += f;
  ctx.doc.exact(title);
  ctx.term << title << '\n';
  return pending;
}

} // namespace vellum
