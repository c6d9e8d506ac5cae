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

// The commands whose argument sets its own letters (a font, a text), and
// the declarations that set every letter after them.
bool setsargument(std::string_view cmd) {
  static constexpr std::string_view kCommands[] = {
      "mathrm", "mathit", "mathbf", "mathsf", "mathtt", "mathcal", "mathbb",     "mathfrak", "mathup",      "text",
      "textrm", "textit", "textbf", "textsf", "texttt", "textup",  "textnormal", "mbox",     "operatorname"};
  for (std::string_view c : kCommands)
    if (c == cmd)
      return true;
  return false;
}
bool declares(std::string_view cmd) {
  return cmd == "rm" || cmd == "it" || cmd == "bf" || cmd == "sf" || cmd == "tt" || cmd == "cal";
}

} // namespace

std::string uprightletters(std::string_view form) {
  std::string out;
  const std::size_t n = form.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = form[i];
    if (c == '\\') {
      std::size_t j = i + 1;
      while (j < n && (iscap(form[j]) || issmall(form[j])))
        ++j;
      if (j == i + 1 && j < n)
        ++j; // a command of one character other than a letter: \#, \,
      const std::string_view cmd = form.substr(i + 1, j - i - 1);
      out += form.substr(i, j - i);
      i = j;
      if (declares(cmd)) {
        out += form.substr(i);
        break;
      }
      if (setsargument(cmd) && i < n) {
        // Its argument as it stands: a group, or one character.
        std::size_t k = i + 1;
        if (form[i] == '{')
          for (int depth = 1; k < n && depth > 0; ++k)
            depth += form[k] == '{' ? 1 : form[k] == '}' ? -1 : 0;
        out += form.substr(i, k - i);
        i = k;
      }
      continue;
    }
    if (iscap(c) || issmall(c)) {
      std::size_t j = i;
      while (j < n && (iscap(form[j]) || issmall(form[j]) || isdig(form[j])))
        ++j;
      out += "\\mathrm{";
      out += form.substr(i, j - i);
      out += '}';
      i = j;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

std::string builtinform(std::string_view name) {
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
  if (const std::string* hit = table_.find(name)) {
    // In math, as the classic document sets it upright.
    form = uprightletters(*hit);
  } else if (form = builtinform(name); form.empty()) {
    std::string key(name);
    if (key.size() < static_cast<std::size_t>(kNameWidth))
      key.resize(static_cast<std::size_t>(kNameWidth), ' ');
    // The two lines of the report written at once.
    const std::string report = " Phase " + key + " unknown\n Please add in file \"" + table_.label() + "\"\n";
    table_.term().write(report.data(), static_cast<std::streamsize>(report.size()));
    form = uprightname(name);
  }
  return made_.emplace(std::string(name), std::move(form)).first->second;
}

} // namespace vellum::journal
