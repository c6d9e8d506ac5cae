#include "driver/documentkind.hpp"

#include <vector>

#include "base/text.hpp"

namespace vellum {

namespace {

// The first line of a journal document and of a fragment begins so.
constexpr std::string_view kMark = "% Written by vellum from ";
// ... and ends with its kind and this.
constexpr std::string_view kJournalEnd = " (the journal style); a run of vellum replaces this file";
constexpr std::string_view kFragmentEnd =
    " (the tables for \\input into a manuscript); a run of vellum replaces this file";
// The first line of a fragment that vellum wrote before its first line
// named its source.
constexpr std::string_view kFragmentHead = "% vellum journal tables;";

// The most of a file read to tell its kind: room for a first line that
// names a source by a long path.
constexpr std::size_t kHead = 64 * 1024;

// The head's lines, without their line ends; a last line without one is
// not among them (the head may have cut it).
std::vector<std::string_view> headlines(std::string_view head) {
  std::vector<std::string_view> lines;
  for (std::size_t end; (end = head.find('\n')) != std::string_view::npos; head.remove_prefix(end + 1)) {
    std::string_view line = head.substr(0, end);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

bool classicopening(const std::vector<std::string_view>& lines) {
  constexpr std::size_t n = std::size(kClassicOpening);
  if (lines.size() < n)
    return false;
  for (std::size_t i = 0; i < n; ++i)
    if (lines[i] != kClassicOpening[i])
      return false;
  return true;
}

} // namespace

std::string markline(std::string_view source, bool fragment) {
  return std::string(kMark) + quote(source, source.size()) + std::string(fragment ? kFragmentEnd : kJournalEnd);
}

DocumentKind kindof(std::istream& in) {
  std::string head(kHead, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(in.bad() ? 0 : static_cast<std::size_t>(in.gcount()));
  const std::vector<std::string_view> lines = headlines(head);
  if (lines.empty())
    return DocumentKind::Other;
  const std::string_view first = lines.front();
  if (first.starts_with(kFragmentHead))
    return DocumentKind::Fragment;
  if (first.starts_with(kMark) && first.ends_with(kFragmentEnd))
    return DocumentKind::Fragment;
  if (first.starts_with(kMark) && first.ends_with(kJournalEnd))
    return DocumentKind::Journal;
  return classicopening(lines) ? DocumentKind::Classic : DocumentKind::Other;
}

} // namespace vellum
