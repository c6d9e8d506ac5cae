/*
 * Turns a phase's header lines into its LaTeX title line. phasehead reads forward from the name
 * line, lets sitecounts fill the site counts in the context, joins the constituent text into one
 * fixed-width buffer, and passes buffer and counts to formula. Columns count from 1 here, so an
 * index into the string is the column less one.
 */
#include "driver/phaseheader.hpp"

#include <algorithm>
#include <string>

#include "driver/base/errors.hpp"
#include "phasenames/phnamestex.hpp"

namespace vellum {

namespace {

// One "(", 62 columns of constituents and at most 80 of continuation make 143, so a blank still
// ends the text.
constexpr std::size_t kBuffer = 160;

// The site text of sublattice n; numbers past the table share its last entry.
std::size_t siteindex(int n) {
  return static_cast<std::size_t>(std::clamp(n, 1, static_cast<int>(kSiteTable)) - 1);
}

// The site counts of a sublattice line, separated by ":"; returns the number
// of sublattices (1 when the line has no ":").
int sitecounts(const Line& line, Sites& sites) {
  std::string buf = fit(line.cols(25, 80), kBuffer);
  int count = 0;
  int rc = 1;
  while (int k = colfind(buf, ":")) {
    ++count;
    sites[siteindex(count)] = std::string(colpart(buf, rc, k - 1));
    // Skips the colon and the two columns after it.
    rc = k + 3;
    buf[static_cast<std::size_t>(k - 1)] = ' ';
  }
  const int b = colblank(buf, rc);
  ++count;
  if (count > 1) {
    sites[siteindex(count)] = std::string(colpart(buf, rc, b - 1));
    return count;
  }
  // Without a ":" no count is stored; old entries stay in sites, and formula ignores them when
  // nsub is 1.
  return 1;
}

} // namespace

std::string formula(std::string buf, int nsub, const Sites& sites) {
  // Small letters: the second capital of every two-letter symbol.
  for (int j = 2;;) {
    const char c = colat(buf, j);
    if (c == ' ')
      break;
    if (iscap(c)) {
      const char n = colat(buf, j + 1);
      if (iscap(n)) {
        // Index j is column j + 1, the capital after c: "(AL,C)&(VA" becomes "(Al,C)&(Va".
        buf[static_cast<std::size_t>(j)] = tosmall(n);
        j += 2;
      } else if (n == ',') {
        j += 2;
      } else if (n == ')') {
        // Steps over ")&(" to the next sublattice's first letter.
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
  int wc = 1;
  int rc = 1;
  int sub = 1;
  while (int k = colfind(buf, ")&")) {
    f.resize(static_cast<std::size_t>(wc - 1), ' ');
    f += colpart(buf, rc, k);
    f += "$_{";
    f += sites[siteindex(sub)];
    f += "}$";
    wc = colblank(f);
    // Overwrites the "&" so that the next search finds the following ")&".
    buf[static_cast<std::size_t>(k)] = '-';
    rc = k + 2;
    ++sub;
  }
  if (nsub == 1) {
    f = std::string(colpart(buf, 1, colblank(buf) - 1)) + ")";
    return f;
  }
  const int k = colblank(buf) - 1;
  f.resize(static_cast<std::size_t>(wc - 1), ' ');
  f += colpart(buf, rc, k);
  // The last list has no ")" in the buffer, so it is added here.
  f += ")$_{";
  f += sites[siteindex(sub)];
  f += "}$";
  return f.substr(0, static_cast<std::size_t>(colblank(f) - 1));
}

void phasehead(Context& ctx, Line& line, int& nlines) {
  phnamestex(ctx.names, line.cols(2, 25), ctx.quire1.phtex, ctx.quire2.lphtex);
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
  }
  if (sublattices) {
    nsub = sitecounts(line, ctx.sites);
    for (;;) {
      ctx.listing.need(line, nlines);
      // Blank lines are passed over before the sublattice line, but here one stops the run.
      if (line.blank())
        throw Stop{"missing constituent line"};
      if (line.cols(5, 18) == "CONSTITUENTS: ")
        break;
    }
  }
  ctx.quire2.nsub = nsub;

  std::string buf = fit(std::string("(") + std::string(line.cols(19, 80)), kBuffer);
  // Same length, and it removes the inner blanks, so the first blank marks where the continuation
  // joins.
  while (int k = colfind(buf, " : "))
    buf.replace(static_cast<std::size_t>(k - 1), 3, ")&(");
  ctx.listing.need(line, nlines);
  int p = 1;
  if (!eoline(line, p)) {
    const int b = colblank(buf);
    std::string_view more = line.cols(p, 80);
    buf.replace(static_cast<std::size_t>(b - 1), more.size(), more);
    buf.resize(kBuffer, ' ');
  }

  std::string title = "{\\large \\bf \\boldmath $\\rm ";
  title.append(ctx.quire1.phtex, 0, static_cast<std::size_t>(ctx.quire2.lphtex));
  title += "$} \\hspace{3mm}";
  title += formula(std::move(buf), nsub, ctx.sites);
  ctx.doc.exact(title);
  ctx.term << title << '\n';
}

} // namespace vellum
