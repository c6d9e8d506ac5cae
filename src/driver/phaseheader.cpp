#include "driver/phaseheader.hpp"

#include <algorithm>
#include <string>

#include "driver/base/errors.hpp"

namespace vellum {

namespace {

constexpr std::size_t kBuffer = 160;

char at(const std::string& buf, int col) {
  return col >= 1 && col <= static_cast<int>(buf.size()) ? buf[static_cast<std::size_t>(col - 1)] : ' ';
}

// Column of `text` in `buf` at or after `from`, 0 when there is none.
int search(const std::string& buf, std::string_view text, int from = 1) {
  std::size_t k = findtext(buf, text, static_cast<std::size_t>(std::max(from, 1) - 1));
  return k == std::string::npos ? 0 : static_cast<int>(k) + 1;
}

// Columns a..b of `buf`, empty when a > b.
std::string_view part(const std::string& buf, int a, int b) {
  a = std::max(a, 1);
  b = std::min(b, static_cast<int>(buf.size()));
  return a > b ? std::string_view{}
               : std::string_view(buf).substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
}

int firstblank(const std::string& buf, int from = 1) {
  int k = search(buf, " ", from);
  return k ? k : static_cast<int>(buf.size()) + 1;
}

// The site text of sublattice n; numbers past the table share its last entry.
std::size_t siteindex(int n) {
  return static_cast<std::size_t>(std::clamp(n, 1, 64) - 1);
}

// The site counts of a sublattice line, separated by ":"; returns the number
// of sublattices (1 when the line has no ":").
int sitecounts(const Line& line, std::array<std::string, 64>& sites) {
  std::string buf = fit(line.cols(25, 80), kBuffer);
  int count = 0;
  int rc = 1;
  while (int k = search(buf, ":")) {
    ++count;
    sites[siteindex(count)] = std::string(part(buf, rc, k - 1));
    rc = k + 3;
    buf[static_cast<std::size_t>(k - 1)] = ' ';
  }
  const int b = firstblank(buf, rc);
  ++count;
  if (count > 1) {
    sites[siteindex(count)] = std::string(part(buf, rc, b - 1));
    return count;
  }
  return 1;
}

} // namespace

std::string formula(std::string buf, int nsub, const std::array<std::string, 64>& sites) {
  // Small letters: the second capital of every two-letter symbol.
  for (int j = 2;;) {
    const char c = at(buf, j);
    if (c == ' ')
      break;
    if (c >= 'A' && c <= 'Z') {
      const char n = at(buf, j + 1);
      if (n >= 'A' && n <= 'Z') {
        buf[static_cast<std::size_t>(j)] = static_cast<char>(n + 32);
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
  int wc = 1;
  int rc = 1;
  int sub = 1;
  while (int k = search(buf, ")&")) {
    f.resize(static_cast<std::size_t>(wc - 1), ' ');
    f += part(buf, rc, k);
    f += "$_{";
    f += sites[siteindex(sub)];
    f += "}$";
    wc = firstblank(f);
    buf[static_cast<std::size_t>(k)] = '-';
    rc = k + 2;
    ++sub;
  }
  if (nsub == 1) {
    f = std::string(part(buf, 1, firstblank(buf) - 1)) + ")";
    return f;
  }
  const int k = firstblank(buf) - 1;
  f.resize(static_cast<std::size_t>(wc - 1), ' ');
  f += part(buf, rc, k);
  f += ")$_{";
  f += sites[siteindex(sub)];
  f += "}$";
  return f.substr(0, static_cast<std::size_t>(firstblank(f) - 1));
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
      if (line.blank())
        throw Stop{"missing constituent line"};
      if (line.cols(5, 18) == "CONSTITUENTS: ")
        break;
    }
  }
  ctx.quire2.nsub = nsub;

  std::string buf = fit(std::string("(") + std::string(line.cols(19, 80)), kBuffer);
  while (int k = search(buf, " : "))
    buf.replace(static_cast<std::size_t>(k - 1), 3, ")&(");
  ctx.listing.need(line, nlines);
  int p = 1;
  if (!eoline(line, p)) {
    const int b = firstblank(buf);
    std::string_view more = line.cols(p, 80);
    buf.replace(static_cast<std::size_t>(b - 1), more.size(), more);
    buf.resize(kBuffer, ' ');
  }

  std::string title = "{\\large \\bf \\boldmath $\\rm ";
  title.append(ctx.quire1.phtex, 0, static_cast<std::size_t>(ctx.quire2.lphtex));
  title += "$} \\hspace{3mm}";
  title += formula(std::move(buf), nsub, ctx.sites);
  ctx.doc.record(title);
  ctx.term << title << '\n';
}

} // namespace vellum
