/*
 * Turns a phase name into LaTeX math and remembers the result, so the fallback search and its
 * report run once per distinct name. The stored forms are handed out by reference, and the table
 * writer keeps one while asking for others.
 */
#include "journal/phaseforms.hpp"

#include <array>
#include <utility>

#include "driver/base/text.hpp"
#include "journal/notation.hpp"

namespace vellum::journal {

namespace {

// The names of the phases that public databases share most, and how papers
// write them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kCommon = {{
    {"LIQUID", "\\mathrm{Liquid}"},
    {"FCC_A1", "\\mathrm{fcc}"},
    {"BCC_A2", "\\mathrm{bcc}"},
    {"HCP_A3", "\\mathrm{hcp}"},
    {"DIAMOND_A4", "\\mathrm{diamond}"},
    {"GAS", "\\mathrm{Gas}"},
    {"SIGMA", "\\sigma"},
    {"BCC_B2", "\\mathrm{B2}"},
    {"CUB_A13", "\\beta\\text{-}\\mathrm{Mn}"},
    {"CBCC_A12", "\\alpha\\text{-}\\mathrm{Mn}"},
    {"GRAPHITE", "\\mathrm{graphite}"},
    {"LAVES_C15", "\\mathrm{C15}"},
    {"LAVES_C14", "\\mathrm{C14}"},
    {"LAVES_C36", "\\mathrm{C36}"},
    {"AL3NI2", "\\mathrm{Al_{3}Ni_{2}}"},
    {"CR3MN5", "\\mathrm{Cr_{3}Mn_{5}}"},
    {"CHI_A12", "\\chi"},
    {"BCT_A5", "\\mathrm{bct}"},
    {"AL5FE2", "\\mathrm{Al_{5}Fe_{2}}"},
    {"AL3NI5", "\\mathrm{Al_{3}Ni_{5}}"},
    {"AL2FE", "\\mathrm{Al_{2}Fe}"},
    {"AL13FE4", "\\mathrm{Al_{13}Fe_{4}}"},
}};

} // namespace

std::string builtinform(std::string_view name) {
  // Without a "#", find gives npos and the base is the whole name; "BCC_A2#2" gives base "BCC_A2"
  // and the form "\mathrm{bcc}" followed by the escaped "#2".
  const std::size_t hash = name.find('#');
  const std::string_view base = name.substr(0, hash);
  for (const auto& [n, form] : kCommon)
    if (n == base)
      return hash == std::string_view::npos ? std::string(form) : std::string(form) + textescaped(name.substr(hash));
  return "";
}

const std::string& PhaseForms::of(std::string_view name) {
  if (auto it = made_.find(name); it != made_.end())
    return it->second;
  std::string form;
  // A hit here is final even if its text is empty, while an empty built-in form counts as a miss.
  if (const std::string* hit = table_.find(name)) {
    form = *hit;
  } else if (form = builtinform(name); form.empty()) {
    // Short names are padded to kNameWidth; longer ones are reported whole.
    std::string key(name);
    if (key.size() < static_cast<std::size_t>(kNameWidth))
      key.resize(static_cast<std::size_t>(kNameWidth), ' ');
    // The two lines of the report written at once.
    const std::string report = " Phase " + key + " unknown\n Please add in file \"" + table_.label() + "\"\n";
    table_.term().write(report.data(), static_cast<std::streamsize>(report.size()));
    form = uprightname(name);
  }
  // Map nodes stay put on later insertions, so references returned earlier remain valid as long as
  // nothing is erased.
  return made_.emplace(std::string(name), std::move(form)).first->second;
}

} // namespace vellum::journal
