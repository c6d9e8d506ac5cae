#include <gtest/gtest.h>

#include <random>
#include <string>

#include "journal/notation.hpp"

namespace vellum::journal {
namespace {

using assessment::Assessment;

// The exponent is worked into the digits, as 2.98150E+02 gives 298.15; leading zeros go too, a
// bare point gets its 0, and a negative zero loses its sign.
TEST(Notation, CleanNumbersLoseOnlyTrailingZeros) {
  const std::pair<const char*, const char*> cases[] = {
      {"1811.00", "1811"}, {"298.15", "298.15"}, {"933.473", "933.473"}, {"6000", "6000"},  {".5", "0.5"},
      {"2.", "2"},         {"1.0", "1"},         {"0100.10", "100.1"},   {"-3.50", "-3.5"}, {"2.98150E+02", "298.15"},
      {"1E-3", "0.001"},   {"-0.0", "0"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(cleannumber(in), out) << in;
}

// Trailing zeros stay here, unlike in cleannumber: 8.31451000E+00 keeps all its decimals and loses
// only the zero exponent. A mantissa of one is dropped before a power of ten, so 1.0E-05 becomes
// 10^{-5}, and D is read as an exponent letter like E.
TEST(Notation, MathNumbersKeepEveryDigit) {
  const std::pair<const char*, const char*> cases[] = {
      {"11.420225", "11.420225"},
      {".0048407", "0.0048407"},
      {"1.12754E+31", "1.12754\\cdot 10^{31}"},
      {"1E-05", "10^{-5}"},
      {"1.0E-05", "10^{-5}"},
      {"8.31451000E+00", "8.31451000"},
      {"3.5D-00", "3.5"},
      {"2.88526E+032", "2.88526\\cdot 10^{32}"},
      {"7.", "7"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(mathnumber(in), out) << in;
}

// Joins the pieces with " | ", so an expected string also fixes where an expression may be broken.
// The text is copied out while the Typesetter that holds the pieces is still alive.
std::string typeset(const char* expr) {
  Typesetter t;
  EXPECT_TRUE(t.read(expr)) << expr << ": " << t.error();
  std::string out;
  for (std::string_view piece : t.pieces())
    out += (out.empty() ? "" : " | ") + std::string(piece);
  return out;
}

TEST(Notation, ProductsPowersAndFunctions) {
  const std::pair<const char*, const char*> cases[] = {
      {"+24339.955-11.420225*T+GHSERCR", "24339.955 | - 11.420225\\,T | + \\mathrm{GHSERCR}"},
      {"-26.908*T*LN(T)", "-26.908\\,T \\ln T"},
      {"+3*T*T", "3\\,T^{2}"},
      {"+T*T*T", "T^{3}"},
      {"+139250*T**(-1)", "139250\\,T^{-1}"},
      {"+2*3", "2\\cdot 3"},
      {"+GA*GB", "\\mathrm{GA}\\cdot \\mathrm{GB}"},
      {"+2*GHSERAL", "2\\,\\mathrm{GHSERAL}"},
      {"+R*T*LN(1E-05*P)", "R\\,T \\ln(10^{-5}\\,P)"},
      {"+1000*T**0.5", "1000\\,T^{0.5}"},
      {"+GHSERAL/3", "\\mathrm{GHSERAL}/3"},
      {"+50*T/(1+T/1000)", "50\\,T/(1 + T/1000)"},
      {"+EXP(12.5-1E+4/T)", "\\exp(12.5 - 10^{4}/T)"},
      // LOG is read as the natural logarithm: it is set as LN is.
      {"+LOG(T)*T", "\\ln(T)\\,T"},
      {"+T*LOG(T)", "T \\ln T"},
      {"+log(1E-05*P)", "\\ln(10^{-5}\\,P)"},
      // Any other function keeps its parentheses, its name upright; SQRT
      // is a root.
      {"+GEIN(300/T)", "\\operatorname{GEIN}(300/T)"},
      {"+GEIN(401)", "\\operatorname{GEIN}(401)"},
      {"+3*T*GEIN(T)", "3\\,T \\operatorname{GEIN}(T)"},
      {"+SQRT(T)", "\\sqrt{T}"},
      {"+2*SQRT(1+T)", "2 \\sqrt{1 + T}"},
      {"+SQRT(T)**3", "(\\sqrt{T})^{3}"},
      {"+UN_ASS", "\\mathrm{UN\\_ASS}"},
      {"+1.5E+03**2", "(1.5\\cdot 10^{3})^{2}"},
      {"+LN(T)**2", "(\\ln(T))^{2}"},
      // Breaks only between top-level terms: none inside a parenthesis or
      // a function's argument.
      {"+(1+T)*T-3-LN(1-T)", "(1 + T)\\,T | - 3 | - \\ln(1 - T)"},
      {"-3*-T", "3\\,T"},
      {"+3*-T+1", "-3\\,T | + 1"},
      {"+2+3/-T", "2 | - 3/T"},
      // What follows settles a factor: a run, a bare argument, a power.
      {"+T*T*LN(T)", "T^{2} \\ln T"},
      {"+T*T**2*T", "T\\,T^{2}\\,T"},
      {"+LN(T)/2", "\\ln(T)/2"},
      {"+T**LN(T)", "T^{\\ln T}"},
      {"+T**(-1)*P**-(2)", "T^{-1}\\,P^{-(2)}"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(typeset(in), out) << in;
}

TEST(Notation, ADivisionFollowedByAProductKeepsItsOrder) {
  // a/b*c is (a/b)*c: the quotient in parentheses before the next factor.
  const std::pair<const char*, const char*> cases[] = {
      {"+GA/GB*T", "(\\mathrm{GA}/\\mathrm{GB})\\,T"},
      {"+3/T*2", "(3/T)\\,2"},
      {"+GA/GB*T**2", "(\\mathrm{GA}/\\mathrm{GB})\\,T^{2}"},
      {"+2*T/3*T*T", "(2\\,T/3)\\,T^{2}"},
      {"+T/T*T", "(T/T)\\,T"},
      {"+1/T*LN(T)", "(1/T) \\ln T"},
      {"+A/B*C/D*E", "((\\mathrm{A}/\\mathrm{B})\\,\\mathrm{C}/\\mathrm{D})\\,\\mathrm{E}"},
      // The sign stays before the parenthesis, also when a factor turns it.
      {"-3/T*2", "-(3/T)\\,2"},
      {"+3/T*-2", "-(3/T)\\,2"},
      {"+1+3/T*-2", "1 | - (3/T)\\,2"},
      {"+LN(1/T*P)", "\\ln((1/T)\\,P)"},
      // A division alone or last stays as written.
      {"+GA*GB/T", "\\mathrm{GA}\\cdot \\mathrm{GB}/T"},
      {"+3/T**2", "3/T^{2}"},
      // A zero quotient's term is still left out.
      {"+1+0/T*2", "1"},
      {"+0/T*2", "0"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(typeset(in), out) << in;
}

// A term with a zero factor is dropped, and the next one then counts as first: -0*T+5 gives 5,
// without a plus. If all terms go, one 0 is left, and the same holds inside a parenthesis. A
// parenthesis around a zero is not itself taken as zero, so (0)*T stays.
TEST(Notation, ZeroTermsGoTheExpressionZeroStays) {
  EXPECT_EQ(typeset("+3+0*T+0.0*T**2-GHSERAL*0"), "3");
  EXPECT_EQ(typeset("+0"), "0");
  EXPECT_EQ(typeset("0*T-0.0"), "0");
  EXPECT_EQ(typeset("-0*T+5"), "5");
  EXPECT_EQ(typeset("+(0+T)"), "(T)");
  EXPECT_EQ(typeset("+(0*T-3)"), "(-3)");
  EXPECT_EQ(typeset("+(0)*T+(0-0*T)"), "(0)\\,T | + (0)");
  EXPECT_EQ(typeset("-5"), "-5");
  // A coefficient written as zero, in any form; a divisor is none.
  for (const char* z : {"0", "0.0", ".0", "0E+05", "00.00D-3"})
    EXPECT_EQ(typeset(("+1+" + std::string(z) + "*T").c_str()), "1") << z;
  // Zeros among the digits do not make a number zero, so these terms must stay.
  for (const char* n : {"0.001", "1E-05", "10"})
    EXPECT_NE(typeset(("+1+" + std::string(n) + "*T").c_str()), "1") << n;
  EXPECT_EQ(typeset("+1+T/0"), "1 | + T/0");
}

Assessment system() {
  Assessment a;
  a.elements = {{"AL", "FCC_A1"}, {"C", "GRAPHITE"}, {"CO", "HCP_A3"}, {"FE", "BCC_A2"}, {"O", "GAS"}};
  a.species = {{"FE+2", {{"FE", ""}}, "+2"},
               {"O-2", {{"O", ""}}, "-2"},
               {"FEO3/2", {{"FE", ""}, {"O", "1.5"}}, ""},
               {"CO2", {{"C", ""}, {"O", "2"}}, ""},
               {"C1O2", {{"C", ""}, {"O", "2"}}, ""},
               {"ALFEX", {{"AL", ""}, {"FE", ""}}, ""},
               {"FE2+", {{"FE", ""}}, "+2"},
               {"O2-", {{"O", ""}}, "-2"},
               {"O2", {{"O", "2"}}, ""},
               {"FEO1.5", {{"FE", ""}, {"O", "1.5"}}, ""},
               {"CH3COOH", {{"C", "2"}, {"H", "4"}, {"O", "2"}}, ""},
               {"AL2", {{"AL", "2"}}, ""}};
  return a;
}

TEST(Notation, ChemicalNotation) {
  const Assessment a = system();
  const std::pair<const char*, const char*> cases[] = {
      {"AL", "\\mathrm{Al}"},
      {"VA", "\\mathrm{Va}"},
      {"FE+2", "\\mathrm{Fe}^{2+}"},
      {"O-2", "\\mathrm{O}^{2-}"},
      {"FEO3/2", "\\mathrm{FeO_{3/2}}"},
      {"CO2", "\\mathrm{CO_{2}}"}, // C and O of its formula, not Co
      {"C1O2", "\\mathrm{CO_{2}}"},
      {"CO", "\\mathrm{Co}"},
      {"NA+", "\\mathrm{NA}^{+}"}, // no element Na in the system
      {"ALFEX", "\\mathrm{AlFe}"}, // the formula, where the name does not read
      // The species' stoichiometry, not its name: no dimer, no peroxide.
      {"FE2+", "\\mathrm{Fe}^{2+}"},
      {"O2-", "\\mathrm{O}^{2-}"},
      {"O2", "\\mathrm{O_{2}}"},
      {"FEO1.5", "\\mathrm{FeO_{1.5}}"},
      // A name of the same stoichiometry is set as written.
      {"CH3COOH", "\\mathrm{CH_{3}COOH}"},
      {"AL2", "\\mathrm{Al_{2}}"},
      {"/-", "\\mathrm{e}^{-}"},
      {"*", "*"},
      {"WEIRD_ONE", "\\mathrm{WEIRD\\_ONE}"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(chemical(a, in), out) << in;
  Chemistry chem(a);
  EXPECT_EQ(chem.array("FE+2,FE:O-2,VA"), "\\mathrm{Fe}^{2+}{,}\\mathrm{Fe}{:}\\mathrm{O}^{2-}{,}\\mathrm{Va}");
}

// A name's characters without a LaTeX form are told to the scope of each
// item that sets its form, though the form is made once; a species set as
// its formula tells none of its name's.
TEST(Notation, UnsetCharactersToldToEachItemThatSetsThem) {
  Assessment a;
  a.elements = {{"AL", "FCC_A1"}};
  a.species = {{"X\xE6\xAD\x8C", {}, ""}, {"AL\xE6\xAD\x8C", {{"AL", ""}}, ""}};
  Chemistry chem(a);
  Unset first, second, formula;
  {
    const UnsetScope scope(first);
    EXPECT_EQ(chem.of("X\xE6\xAD\x8C"), "\\mathrm{X\\text{[U+6B4C]}}");
  }
  {
    const UnsetScope scope(second);
    chem.of("X\xE6\xAD\x8C");
  }
  {
    const UnsetScope scope(formula);
    EXPECT_EQ(chem.of("AL\xE6\xAD\x8C"), "\\mathrm{Al}");
  }
  EXPECT_EQ(first.codes(), std::vector<std::string>{"U+6B4C"});
  EXPECT_EQ(second.codes(), std::vector<std::string>{"U+6B4C"});
  EXPECT_TRUE(formula.empty());
  EXPECT_EQ(scopedunset(), nullptr);
}

TEST(Notation, SymbolsKeepTheirOwnSubscriptApartFromTheArray) {
  const Assessment a = system();
  Chemistry chem(a);
  struct Case {
    assessment::Item item;
    const char* symbol;
  };
  const auto mk = [](std::string_view ident, std::string_view species, std::string_view array, std::string_view order) {
    assessment::Item it;
    it.ident = ident;
    it.species = species;
    it.array = array;
    it.order = order;
    return it;
  };
  const Case cases[] = {
      {mk("G", "", "AL:VA", "0"), "{}^{\\circ}G^{\\mathrm{fcc}}_{\\mathrm{Al}{:}\\mathrm{Va}}"},
      {mk("L", "", "AL,FE:VA", "2"), "{}^{2}L^{\\mathrm{fcc}}_{\\mathrm{Al}{,}\\mathrm{Fe}{:}\\mathrm{Va}}"},
      {mk("G", "", "AL,FE:VA", "0"), "{}^{0}L^{\\mathrm{fcc}}_{\\mathrm{Al}{,}\\mathrm{Fe}{:}\\mathrm{Va}}"},
      {mk("TC", "", "FE:VA", "0"), "T^{\\mathrm{fcc}}_{\\mathrm{C},\\,\\mathrm{Fe}{:}\\mathrm{Va}}"},
      {mk("TC", "", "AL,FE:VA", "1"),
       "{}^{1}T^{\\mathrm{fcc}}_{\\mathrm{C},\\,\\mathrm{Al}{,}\\mathrm{Fe}{:}\\mathrm{Va}}"},
      {mk("BMAGN", "", "FE:VA", "0"), "\\beta^{\\mathrm{fcc}}_{\\mathrm{Fe}{:}\\mathrm{Va}}"},
      {mk("V0", "", "FE:VA", "0"), "V^{\\mathrm{fcc}}_{0,\\,\\mathrm{Fe}{:}\\mathrm{Va}}"},
      {mk("HMVA", "", "FE:VA", "0"), "\\mathrm{HMVA}^{\\mathrm{fcc}}_{\\mathrm{Fe}{:}\\mathrm{Va}}"},
      {mk("MQ", "AL", "FE:VA", "0"), "\\mathrm{MQ}^{\\mathrm{fcc}}_{\\mathrm{Al},\\,\\mathrm{Fe}{:}\\mathrm{Va}}"},
      {mk("GD", "", "FE:VA", "11"), "{}^{11}\\Delta G^{\\mathrm{fcc}}_{\\mathrm{d},\\,\\mathrm{Fe}{:}\\mathrm{Va}}"},
      // An end member of another order than 0 shows it.
      {mk("G", "", "AL", "1"), "{}^{1}G^{\\mathrm{fcc}}_{\\mathrm{Al}}"},
      {mk("G", "", "AL", "2"), "{}^{2}G^{\\mathrm{fcc}}_{\\mathrm{Al}}"},
      {mk("G", "", "AL", ""), "{}^{\\circ}G^{\\mathrm{fcc}}_{\\mathrm{Al}}"},
      // The Einstein and two-state models' kinds.
      {mk("THETA", "", "AL", "0"), "\\theta^{\\mathrm{fcc}}_{\\mathrm{E},\\,\\mathrm{Al}}"},
      {mk("LNTH", "", "AL", "0"), "\\ln\\theta^{\\mathrm{fcc}}_{\\mathrm{E},\\,\\mathrm{Al}}"},
      {mk("GD", "", "AL", "0"), "\\Delta G^{\\mathrm{fcc}}_{\\mathrm{d},\\,\\mathrm{Al}}"},
      {mk("LNTH", "", "AL,FE", "1"), "{}^{1}\\ln\\theta^{\\mathrm{fcc}}_{\\mathrm{E},\\,\\mathrm{Al}{,}\\mathrm{Fe}}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(symbol(chem, c.item, "\\mathrm{fcc}"), c.symbol) << c.item.ident << "(" << c.item.array << ")";
}

TEST(Notation, ConstituentsThatWouldLookAlikeInAPhaseAreToldApart) {
  Assessment a;
  a.elements = {{"AL", "FCC_A1"}, {"C", "GRAPHITE"}, {"H", "GAS"}, {"O", "GAS"}};
  a.species = {{"C2H4O1_ACETALDEHYDE", {{"C", "2"}, {"H", "4"}, {"O", ""}}, ""},
               {"C2H4O1_OXIRANE", {{"C", "2"}, {"H", "4"}, {"O", ""}}, ""},
               {"C2H4O1", {{"C", "2"}, {"H", "4"}, {"O", ""}}, ""},
               {"AL1O1", {{"AL", ""}, {"O", ""}}, ""},
               {"ALO", {{"AL", ""}, {"O", ""}}, ""},
               {"C1O2", {{"C", ""}, {"O", "2"}}, ""}};
  Chemistry chem(a);
  assessment::Phase gas;
  gas.constituents = {{"C2H4O1_ACETALDEHYDE", "C2H4O1_OXIRANE", "AL1O1", "ALO", "C1O2", "AL", "O"}};
  chem.phase(gas);
  const std::pair<const char*, const char*> apart[] = {
      // The formula and the rest of the name; the name where no rest tells.
      {"C2H4O1_ACETALDEHYDE", "\\mathrm{C_{2}H_{4}O\\_ACETALDEHYDE}"},
      {"C2H4O1_OXIRANE", "\\mathrm{C_{2}H_{4}O\\_OXIRANE}"},
      {"AL1O1", "\\mathrm{AL1O1}"},
      {"ALO", "\\mathrm{ALO}"},
      // The others as ever.
      {"C1O2", "\\mathrm{CO_{2}}"},
      {"AL", "\\mathrm{Al}"},
  };
  for (const auto& [in, out] : apart)
    EXPECT_EQ(chem.of(in), out) << in;
  EXPECT_EQ(chem.array("C2H4O1_OXIRANE,ALO"), "\\mathrm{C_{2}H_{4}O\\_OXIRANE}{,}\\mathrm{ALO}");
  // A name that is all formula keeps it beside one that goes on.
  assessment::Phase two;
  two.constituents = {{"C2H4O1_ACETALDEHYDE", "C2H4O1"}, {"ALO"}};
  chem.phase(two);
  EXPECT_EQ(chem.of("C2H4O1_ACETALDEHYDE"), "\\mathrm{C_{2}H_{4}O\\_ACETALDEHYDE}");
  EXPECT_EQ(chem.of("C2H4O1"), "\\mathrm{C_{2}H_{4}O}");
  EXPECT_EQ(chem.of("ALO"), "\\mathrm{AlO}");
  // A phase where they do not meet: each as its formula.
  assessment::Phase one;
  one.constituents = {{"C2H4O1_OXIRANE", "AL1O1"}, {"VA"}};
  chem.phase(one);
  EXPECT_EQ(chem.of("C2H4O1_OXIRANE"), "\\mathrm{C_{2}H_{4}O}");
  EXPECT_EQ(chem.of("AL1O1"), "\\mathrm{AlO}");
  EXPECT_EQ(chem.array("C2H4O1_OXIRANE:VA"), "\\mathrm{C_{2}H_{4}O}{:}\\mathrm{Va}");
}

// A Buffer is a std::string whose appends are a few instructions: every
// change of it, in any order, at any size across its growth (from empty
// to some thousand characters, its room grown many times), leaves the very
// text the same changes leave in a std::string.
TEST(Buffer, AgreesWithAStringOverRandomChanges) {
  std::mt19937 random(20240611);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int round = 0; round < 200; ++round) {
    Buffer b;
    std::string s;
    // Some rounds grow to a few thousand characters, some stay short.
    const std::size_t most = round % 4 == 0 ? 20 : round % 4 == 1 ? 300 : 5000;
    for (int step = 0; step < 400; ++step) {
      std::string piece(below(round % 2 ? 40 : 600), ' ');
      for (char& c : piece)
        c = static_cast<char>('a' + below(26));
      const std::size_t op = s.size() > most ? 6 + below(3) : below(9);
      if (op <= 2) {
        b += std::string_view(piece);
        s += piece;
      } else if (op == 3) {
        b += piece.empty() ? 'x' : piece[0];
        s += piece.empty() ? 'x' : piece[0];
      } else if (op == 4 && !s.empty()) {
        const std::size_t at = below(s.size() + 1);
        b.insert(at, 'I');
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), 'I');
      } else if (op == 5 && !s.empty()) {
        const std::size_t at = below(s.size());
        b.set(at, 'S');
        s[at] = 'S';
      } else if (op == 6 && !s.empty()) {
        const std::size_t at = below(s.size());
        b.erase(at);
        s.erase(at, 1);
      } else if (op == 7 && !s.empty()) {
        if (below(2)) {
          b.pop_back();
          s.pop_back();
        } else {
          const std::size_t n = below(s.size());
          b.resize(n);
          s.resize(n);
        }
      } else if (op == 8) {
        if (below(8) == 0) {
          b.clear();
          s.clear();
        } else {
          b.assign(piece);
          s = piece;
        }
      }
      ASSERT_EQ(b.size(), s.size()) << "round " << round << " step " << step << " op " << op;
      ASSERT_EQ(b.view(), s) << "round " << round << " step " << step << " op " << op;
    }
  }
}

TEST(Notation, TextEscapes) {
  EXPECT_EQ(textescaped("A_B#C%D&E$F<G>|~^\\"),
            "A\\_B\\#C\\%D\\&E\\$F\\textless{}G\\textgreater{}\\textbar{}\\~{}\\^{}\\textbackslash{}");
  EXPECT_EQ(uprightname("FCC_A1#2"), "\\mathrm{FCC\\_A1\\#2}");
  // A control byte is set visibly, as its code.
  EXPECT_EQ(textescaped(std::string("a\x01z", 3)), "a[U+0001]z");
  // A name in math: a Greek letter in a group, a letter as text.
  EXPECT_EQ(uprightname("SIGMA_\xCF\x83\xC3\xA9"), "\\mathrm{SIGMA\\_{\\sigma}\\text{\xC3\xA9}}");
}

} // namespace
} // namespace vellum::journal
