// The kinds of document vellum writes, and how a file that stands at a
// document's name is told to be one of them: by its first lines alone (a
// classic document's fixed opening, or the first-line comment of a journal
// document or fragment), so that no more than the head of an earlier file
// is read, however large it is.
#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace vellum {

// The fixed opening of a classic document, one record each.
inline constexpr std::string_view kClassicOpening[] = {
    "\\documentclass[12pt]{article}",
    "\\textwidth 150mm",
    "\\textheight 220mm",
    "\\oddsidemargin  5mm",
    "\\evensidemargin  5mm",
    "\\topmargin -20pt",
    "\\usepackage{amssymb}",
    "%\\usepackage[utopia]{mathdesign}",
    "%\\pagestyle{empty}",
    "\\begin{document}",
    "\\vspace{5mm}",
};

// What stands at a document's name: a classic document, a journal
// document, a journal fragment, or a file vellum did not write.
enum class DocumentKind { Classic, Journal, Fragment, Other };

// The first line of a journal document (or, with `fragment`, of a
// fragment): vellum, the source it was made from, and which kind it is.
std::string markline(std::string_view source, bool fragment);

// The kind of the file whose bytes `in` gives, told by its head: a file
// whose first line is longer than that head allows is none of vellum's. A
// CR before a line end belongs to the line end.
DocumentKind kindof(std::istream& in);

// A classic or journal document, which a manuscript cannot \input.
inline bool fulldocument(DocumentKind kind) {
  return kind == DocumentKind::Classic || kind == DocumentKind::Journal;
}

} // namespace vellum
