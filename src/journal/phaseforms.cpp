#include "journal/phaseforms.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/latextext.hpp"
#include "base/text.hpp"
#include "journal/notation.hpp"

namespace vellum::journal {

namespace {

// How papers write the phases that ten or more files of the public
// databases name (as a phase, in a parameter or as an element's reference
// phase), the reference states of the SGTE unary data and a few other
// common phases. A name made of element symbols and amounts (V3C2) is set
// as its formula by formulaform() and needs no line here.
constexpr std::array<std::pair<std::string_view, std::string_view>, 50> kCommon = {{
    {"LIQUID", "\\mathrm{Liquid}"},
    {"IONIC_LIQ", "\\mathrm{Liquid}"},
    {"FCC_A1", "\\mathrm{fcc}"},
    {"BCC_A2", "\\mathrm{bcc}"},
    {"HCP_A3", "\\mathrm{hcp}"},
    {"HCP_ZN", "\\mathrm{hcp}"},
    {"DHCP", "\\mathrm{dhcp}"},
    {"DOUBLE_HCP(ABAC)", "\\mathrm{dhcp}"},
    {"DIAMOND_A4", "\\mathrm{diamond}"},
    {"GAS", "\\mathrm{Gas}"},
    {"SIGMA", "\\sigma"},
    {"BCC_B2", "\\mathrm{B2}"},
    {"FCC_L12", "\\mathrm{L1_{2}}"},
    {"CUB_A13", "\\beta\\text{-}\\mathrm{Mn}"},
    {"CBCC_A12", "\\alpha\\text{-}\\mathrm{Mn}"},
    {"GRAPHITE", "\\mathrm{graphite}"},
    {"BCT_A5", "\\mathrm{bct}"},
    {"RHOMBOHEDRAL_A7", "\\mathrm{rhombohedral}"},
    {"ORTHORHOMBIC_A20", "\\mathrm{orthorhombic}"},
    {"TETRAGONAL_A6", "\\mathrm{tetragonal}"},
    {"BETA_RHOMBO_B", "\\beta\\text{-}\\mathrm{B}"},
    {"1/2_MOLE_O2(G)", "\\tfrac{1}{2}\\mathrm{O_{2}}\\ \\mathrm{gas}"},
    {"1/2_MOLE_O2(GAS)", "\\tfrac{1}{2}\\mathrm{O_{2}}\\ \\mathrm{gas}"},
    {"1/2_MOLE_N2(G)", "\\tfrac{1}{2}\\mathrm{N_{2}}\\ \\mathrm{gas}"},
    {"1/2_MOLE_N2(GAS)", "\\tfrac{1}{2}\\mathrm{N_{2}}\\ \\mathrm{gas}"},
    {"1/2_MOLE_H2(G)", "\\tfrac{1}{2}\\mathrm{H_{2}}\\ \\mathrm{gas}"},
    {"1/2_MOLE_H2(GAS)", "\\tfrac{1}{2}\\mathrm{H_{2}}\\ \\mathrm{gas}"},
    {"LAVES_C15", "\\mathrm{C15}"},
    {"LAVES_C14", "\\mathrm{C14}"},
    {"LAVES_C36", "\\mathrm{C36}"},
    {"CHI_A12", "\\chi"},
    {"MU_PHASE", "\\mu"},
    {"R_PHASE", "\\mathrm{R}"},
    {"KSI_CARBIDE", "\\xi"},
    {"CEMENTITE", "\\mathrm{cementite}"},
    {"CEMENTITE_D011", "\\mathrm{cementite}"},
    {"M23C6", "\\mathrm{M_{23}C_{6}}"},
    {"M7C3", "\\mathrm{M_{7}C_{3}}"},
    {"M6C", "\\mathrm{M_{6}C}"},
    {"M5C2", "\\mathrm{M_{5}C_{2}}"},
    {"M3C2", "\\mathrm{M_{3}C_{2}}"},
    {"HALITE", "\\mathrm{halite}"},
    {"SPINEL", "\\mathrm{spinel}"},
    {"AL3NI2", "\\mathrm{Al_{3}Ni_{2}}"},
    {"CR3MN5", "\\mathrm{Cr_{3}Mn_{5}}"},
    {"AL5FE2", "\\mathrm{Al_{5}Fe_{2}}"},
    {"AL3NI5", "\\mathrm{Al_{3}Ni_{5}}"},
    {"AL2FE", "\\mathrm{Al_{2}Fe}"},
    {"AL13FE4", "\\mathrm{Al_{13}Fe_{4}}"},
    {"ALPHA_MN", "\\alpha\\text{-}\\mathrm{Mn}"},
}};

// The element symbols, for reading a name as a formula.
constexpr std::string_view kSymbols[] = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",  "Cl", "Ar",
    "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge", "As", "Se", "Br", "Kr",
    "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe",
    "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf",
    "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr"};

// The symbol that the `len` capitals at `at` of `name` spell, one of
// `elements`; empty when they spell none.
std::string_view symbolat(std::string_view name, std::size_t at, std::size_t len,
                          const std::vector<std::string>& elements) {
  if (at + len > name.size())
    return {};
  if (std::find(elements.begin(), elements.end(), name.substr(at, len)) == elements.end())
    return {};
  for (std::string_view s : kSymbols) {
    if (s.size() != len)
      continue;
    bool same = true;
    for (std::size_t k = 0; k < len; ++k)
      same = same && iscap(name[at + k]) && name[at + k] == upcase(s[k]);
    if (same)
      return s;
  }
  return {};
}

// The formula `name` from `at` spells, symbol by symbol, each with the
// amount after it: the two-letter symbol first, the one-letter one where
// the rest does not read with it. False where no reading takes it whole.
bool readformula(std::string_view name, std::size_t at, const std::vector<std::string>& elements, std::string& out,
                 int& symbols, bool& amounts) {
  if (at == name.size())
    return true;
  for (std::size_t len : {std::size_t{2}, std::size_t{1}}) {
    const std::string_view s = symbolat(name, at, len, elements);
    if (s.empty())
      continue;
    std::size_t j = at + len;
    while (j < name.size() && isdig(name[j]))
      ++j;
    const std::string_view amount = name.substr(at + len, j - at - len);
    std::string piece(s);
    if (!amount.empty() && amount != "1")
      piece += "_{" + std::string(amount) + "}";
    const std::size_t made = out.size();
    const int before = symbols;
    const bool hadamounts = amounts;
    out += piece;
    ++symbols;
    amounts = amounts || !amount.empty();
    if (readformula(name, j, elements, out, symbols, amounts))
      return true;
    out.resize(made);
    symbols = before;
    amounts = hadamounts;
  }
  return false;
}

// Half a mole of a diatomic gas as an element's reference state, in a
// spelling other than the table's: the gas said before or after
// (GAS_1/2_MOLE_O2, 1/2_MOLE_O2_GAS, 1/2_MOLE_N2(GAS), 1/2_MOLE_H2(G)) or
// not at all (1/2_MOLE_O2). Its form is the table's; empty for any other
// name.
std::string halfmole(std::string_view name) {
  bool gas = false;
  if (name.starts_with("GAS_")) {
    name.remove_prefix(4);
    gas = true;
  }
  for (std::string_view mark : {"(GAS)", "(G)", "_GAS", "_G"})
    if (!gas && name.ends_with(mark)) {
      name.remove_suffix(mark.size());
      gas = true;
    }
  constexpr std::string_view kHalf = "1/2_MOLE_";
  if (!name.starts_with(kHalf) || !name.ends_with("2"))
    return "";
  const std::string_view symbol = name.substr(kHalf.size(), name.size() - kHalf.size() - 1);
  static constexpr std::string_view kDiatomic[] = {"H", "D", "T", "N", "O", "F", "Cl", "Br", "I"};
  for (std::string_view s : kDiatomic)
    if (named(symbol, upcased(s)))
      return "\\tfrac{1}{2}\\mathrm{" + std::string(s) + "_{2}}" + (gas ? "\\ \\mathrm{gas}" : "");
  return "";
}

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

std::string formulaform(std::string_view name, const std::vector<std::string>& elements) {
  const std::size_t hash = name.find('#');
  const std::string_view base = name.substr(0, hash);
  std::string out;
  int symbols = 0;
  bool amounts = false;
  if (base.empty() || !readformula(base, 0, elements, out, symbols, amounts) || symbols < 2 || !amounts)
    return "";
  out = "\\mathrm{" + out + "}";
  return hash == std::string_view::npos ? out : out + latextext(name.substr(hash), TeXMode::Math, scopedunset());
}

std::string builtinform(std::string_view name) {
  const std::size_t hash = name.find('#');
  const std::string_view base = name.substr(0, hash);
  std::string form;
  for (const auto& [n, f] : kCommon)
    if (form.empty() && n == base)
      form = f;
  if (form.empty())
    form = halfmole(base);
  if (form.empty() || hash == std::string_view::npos)
    return form;
  return form + latextext(name.substr(hash), TeXMode::Math, scopedunset());
}

void PhaseForms::expect(const std::function<bool(std::string_view)>& gives) {
  // The table's order: a shared form goes to its first name given.
  for (const auto& [name, form] : kCommon)
    if (!table_.find(name) && gives(name))
      given_.try_emplace(std::string(form), name);
}

PhaseForms::Made& PhaseForms::made(std::string_view name, const std::vector<std::string>& elements) {
  if (auto it = made_.find(name); it != made_.end())
    return it->second;
  if (const std::string* hit = table_.find(name))
    // In math, as the classic document sets it upright.
    return made_.emplace(std::string(name), Made{uprightletters(*hit)}).first->second;
  std::string form = builtinform(name);
  if (form.empty())
    form = formulaform(name, elements);
  // A form built in for another phase of the source already (HCP_A3 and
  // HCP_ZN are both hcp) is not given again: this one is told apart by
  // its own name.
  if (!form.empty())
    if (auto [given, fresh] = given_.try_emplace(form, name); !fresh && given->second != name)
      form.clear();
  if (form.empty())
    return made_.emplace(std::string(name), Made{uprightname(name), true}).first->second;
  return made_.emplace(std::string(name), Made{std::move(form)}).first->second;
}

const std::string& PhaseForms::of(std::string_view name, const std::vector<std::string>& elements) {
  Made& m = made(name, elements);
  // Told once for all of them, when the document is made.
  if (m.upright && !m.told) {
    unnamed_.emplace_back(name);
    m.told = true;
  }
  return m.form;
}

const std::string& PhaseForms::ofreference(std::string_view name) {
  return made(name, elements_).form;
}

} // namespace vellum::journal
