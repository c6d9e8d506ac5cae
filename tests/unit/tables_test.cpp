#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "expressions/grammar.hpp"
#include "harness.hpp"
#include "journal/notation.hpp"
#include "journal/tables.hpp"

namespace vellum::journal {
namespace {

using assessment::Assessment;
using assessment::Item;

struct Written {
  std::string doc, term;
  std::vector<Report> notes;
};

// The phases of a list.
class Listed : public assessment::Phases {
public:
  explicit Listed(const std::vector<assessment::Phase>& phases) : phases_(phases) {}
  bool next(assessment::Phase& ph) override {
    if (at_ == phases_.size())
      return false;
    ph = phases_[at_++];
    return true;
  }

private:
  const std::vector<assessment::Phase>& phases_;
  std::size_t at_ = 0;
};

Written write(const Assessment& a, const std::vector<assessment::Phase>& phases, bool fragment = false,
              std::string_view stem = "x") {
  test::TempDir dir;
  std::ofstream(dir.path() / "phnames.lis") << "";
  std::ostringstream term, out;
  std::vector<Report> notes;
  PhaseNames table(dir.path() / "phnames.lis", true, term);
  std::vector<std::string> elements;
  for (const assessment::Element& e : a.elements)
    elements.emplace_back(e.symbol);
  PhaseForms forms(table, elements);
  {
    Document doc(out, "x.tex");
    Style style;
    style.fragment = fragment;
    style.stem = stem;
    std::stringstream scratch, others;
    Listed listed(phases);
    style.notes = &notes;
    EXPECT_FALSE(writejournal(a, listed, forms, doc, scratch, others, style));
    doc.finish();
  }
  return {out.str(), term.str(), std::move(notes)};
}

Item item(std::string_view ident, std::string_view array, std::vector<assessment::Range>& list,
          std::vector<std::array<std::string_view, 3>> ranges, std::string_view ref = "") {
  Item it;
  it.ident = ident;
  it.array = array;
  it.order = "0";
  it.ref = ref;
  it.first = static_cast<std::uint32_t>(list.size());
  for (const auto& [low, high, expr] : ranges)
    list.push_back({assessment::Limit::of(low), assessment::Limit::of(high), expr, 1, {}, false});
  it.count = static_cast<std::uint32_t>(ranges.size());
  return it;
}

struct Sample {
  Assessment a;
  std::vector<assessment::Phase> phases;
};

Sample sample() {
  Sample s;
  Assessment& a = s.a;
  a.keyed = true;
  a.tlow = assessment::Limit::of("298.15");
  a.thigh = assessment::Limit::of("6000.00");
  a.elements = {{"AL", "FCC_A1"}, {"ZN", "HCP_A3"}};
  assessment::Phase liq;
  liq.name = "LIQUID";
  liq.sites = {"1"};
  liq.constituents = {{"AL", "ZN"}};
  liq.parameters.push_back(item("L", "AL,ZN", liq.ranges, {{"298.15", "6000", "+10465.5-3.39259*T"}}, "R2"));
  liq.parameters.push_back(item("TC", "AL", liq.ranges, {{"298.15", "6000", "+1"}}));
  liq.parameters.push_back(item("G", "AL", liq.ranges, {{"298.15", "6000.00", "+11005.029+GHSERAL"}}, "R1"));
  liq.parameters.push_back(
      item("G", "ZN", liq.ranges, {{"298.15", "692.68", "+1"}, {"692.68", "1700.00", "+2"}}, "R1"));
  s.phases.push_back(liq);
  assessment::Phase fcc;
  fcc.name = "FCC_A1";
  fcc.sites = {"1", "1"};
  fcc.constituents = {{"AL", "ZN"}, {"VA"}};
  fcc.magnetic = true;
  fcc.aff = "-3";
  fcc.structure = "0.28";
  s.phases.push_back(fcc);
  a.functions.push_back(item("GHSERAL", "", a.ranges, {{"298.15", "700", "-7976.15"}}, "R3"));
  a.references = {{"R1", "First, 1991"}, {"R3", "Third"}};
  return s;
}

// A phase without parameters has no group row (below): the sample's fcc
// gets one where a test looks at its group row.
void giverow(assessment::Phase& ph) {
  ph.parameters.push_back(item("G", "AL:VA", ph.ranges, {{"298.15", "6000", "+GHSERAL"}}));
}

TEST(JournalWriter, APhaseWithoutParametersHasNoRowButANote) {
  const Sample s = sample(); // its fcc has no parameter
  const Written w = write(s.a, s.phases);
  EXPECT_NE(w.doc.find("{\\raggedright $\\mathrm{Liquid}$"), std::string::npos) << w.doc;
  EXPECT_EQ(w.doc.find("{\\raggedright $\\mathrm{fcc}$"), std::string::npos) << w.doc;
  ASSERT_EQ(w.notes.size(), 1u);
  EXPECT_EQ(w.notes[0].text, "phase FCC_A1 has no parameter in this system; the tables give it no row");
  EXPECT_TRUE(w.notes[0].note);
}

TEST(JournalWriter, RowsGroupsAndReferences) {
  Sample s = sample();
  giverow(s.phases[1]);
  const Written w = write(s.a, s.phases);
  const std::string& d = w.doc;
  EXPECT_EQ(d.rfind("\\documentclass[11pt,a4paper]{article}\n", 0), 0u);
  EXPECT_NE(d.find("\\begin{flushleft}\\Large\\bfseries The Al--\\allowbreak{}Zn system\\end{flushleft}"),
            std::string::npos);
  EXPECT_NE(d.find("reference states at 298.15~K: $\\mathrm{Al}$ $\\mathrm{fcc}$, $\\mathrm{Zn}$ $\\mathrm{hcp}$."),
            std::string::npos);
  // Group row, then the end members (G before TC) and the interactions.
  const std::size_t group =
      d.find("{\\raggedright $\\mathrm{Liquid}$\\quad $(\\mathrm{Al}{,}\\allowbreak \\mathrm{Zn})$}\\\\*");
  const std::size_t gal = d.find("${}^{\\circ}G^{\\mathrm{Liquid}}_{\\mathrm{Al}}$ &  & $11005.029$\\allowbreak${}+ "
                                 "\\mathrm{GHSERAL}$ & R1\\\\");
  const std::size_t gzn =
      d.find("${}^{\\circ}G^{\\mathrm{Liquid}}_{\\mathrm{Zn}}$ & 298.15--\\allowbreak{}692.68 & $1$ & R1\\\\*\n"
             "\\vellumkeep\n & 692.68--\\allowbreak{}1700 & $2$ & \\\\");
  const std::size_t tc = d.find("$T^{\\mathrm{Liquid}}_{\\mathrm{C},\\,\\mathrm{Al}}$ &  & $1$ & \\\\");
  const std::size_t l = d.find("${}^{0}L^{\\mathrm{Liquid}}_{\\mathrm{Al}{,}\\mathrm{Zn}}$ &  & $10465.5$\\allowbreak"
                               "${}- 3.39259\\,T$ & R2\\\\");
  ASSERT_NE(group, std::string::npos) << d;
  ASSERT_NE(gal, std::string::npos) << d;
  ASSERT_NE(gzn, std::string::npos) << d;
  ASSERT_NE(tc, std::string::npos) << d;
  ASSERT_NE(l, std::string::npos) << d;
  EXPECT_LT(group, gal);
  EXPECT_LT(gal, gzn);
  EXPECT_LT(gzn, tc);
  EXPECT_LT(tc, l);
  // A factor stays on one line with its value.
  EXPECT_NE(d.find("(\\mathrm{Va})_{1}$\\quad magnetic contribution, \\mbox{antiferromagnetic factor $-3$}, "
                   "\\mbox{structure factor $p = 0.28$}}"),
            std::string::npos);
  EXPECT_NE(d.find("$\\mathrm{GHSERAL}$ & 298.15--\\allowbreak{}700 & $-7976.15$ & R3\\\\"), std::string::npos);
  // Cited in order of first citation; a key without a text stands alone.
  EXPECT_NE(d.find("\\item[R1] First, 1991\n\\item[R2]\n\\item[R3] Third\n"), std::string::npos) << d;
  EXPECT_EQ(d.substr(d.size() - 15), "\\end{document}\n");
  EXPECT_EQ(w.term, "");
}

TEST(JournalWriter, NoRefColumnWithoutReferencesFragmentWithoutPreamble) {
  Sample s = sample();
  for (auto& ph : s.phases)
    for (auto& p : ph.parameters)
      p.ref = {};
  s.a.functions.clear();
  s.a.keyed = false;
  const Written w = write(s.a, s.phases, true);
  const std::string& d = w.doc;
  EXPECT_EQ(d.rfind("% vellum journal tables; the document needs \\usepackage{amsmath,array,booktabs,longtable}\n", 0),
            0u);
  EXPECT_EQ(d.find("\\documentclass"), std::string::npos);
  EXPECT_EQ(d.find("\\end{document}"), std::string::npos);
  EXPECT_EQ(d.find("Ref."), std::string::npos);
  EXPECT_NE(d.find("Parameter & $T$ (K) & Expression\\\\"), std::string::npos);
  EXPECT_EQ(d.find("Function &"), std::string::npos); // no function table
  EXPECT_EQ(d.find("References"), std::string::npos);
}

// A fragment begins a paragraph of its own, and labels its tables with
// the document's stem, each character a label would not take as "-"; a
// whole document labels none.
TEST(JournalWriter, FragmentLabelsItsTablesAndBeginsAParagraph) {
  Sample s = sample();
  s.phases[1].parameters.push_back(item("V0", "AL:VA", s.phases[1].ranges, {{"298.15", "6000", "+1"}}));
  const std::string d = write(s.a, s.phases, true, "al-fe_v1.2 {x}%#\\\xc3\xa9").doc;
  EXPECT_EQ(d.find("\\par\n"), d.find('\n') + 1) << d;
  std::size_t at = 0;
  for (const std::string label : {"parameters", "functions", "other-parameters"}) {
    const std::size_t found = d.find("}\\label{vellum:al-fe_v1.2--x------:" + label + "}\\\\\n\\toprule", at);
    ASSERT_NE(found, std::string::npos) << label << "\n" << d;
    at = found;
  }
  const std::string whole = write(s.a, s.phases, false, "al-fe").doc;
  EXPECT_EQ(whole.find("\\label"), std::string::npos);
  EXPECT_EQ(whole.find("\\par\n"), std::string::npos);
}

// A table has a Ref. column when one of its rows gives a key: the
// parameters' and the functions' tables each by their own rows.
TEST(JournalWriter, EachTableHasARefColumnWhenItsRowsGiveKeys) {
  const auto heads = [](const std::string& d, const char* head) {
    return std::to_string(d.find(std::string(head) + " & $T$ (K) & Expression & Ref.\\\\") != std::string::npos) +
           std::to_string(d.find(std::string(head) + " & $T$ (K) & Expression\\\\") != std::string::npos);
  };
  Sample keyedfunctions = sample();
  for (auto& ph : keyedfunctions.phases)
    for (auto& p : ph.parameters)
      p.ref = {};
  keyedfunctions.a.keyed = false;
  const std::string d1 = write(keyedfunctions.a, keyedfunctions.phases).doc;
  EXPECT_EQ(heads(d1, "Parameter"), "01") << d1;
  EXPECT_EQ(heads(d1, "Function"), "10") << d1;
  EXPECT_NE(d1.find("\\multicolumn{3}{@{}p{\\linewidth}@{}}{\\raggedright $\\mathrm{Liquid}$"), std::string::npos);
  EXPECT_NE(d1.find("\\item[R3] Third\n"), std::string::npos) << d1;
  Sample keyedparameters = sample();
  keyedparameters.a.functions[0].ref = {};
  const std::string d2 = write(keyedparameters.a, keyedparameters.phases).doc;
  EXPECT_EQ(heads(d2, "Parameter"), "10") << d2;
  EXPECT_EQ(heads(d2, "Function"), "01") << d2;
  EXPECT_NE(d2.find("$\\mathrm{GHSERAL}$ & 298.15--\\allowbreak{}700 & $-7976.15$\\\\"), std::string::npos) << d2;
  // The other kinds' table by its own rows too, whichever way table 1 goes.
  for (const bool parameterkeys : {false, true}) {
    for (const bool otherkeys : {false, true}) {
      Sample s = sample();
      if (!parameterkeys)
        for (auto& ph : s.phases)
          for (auto& p : ph.parameters)
            p.ref = {};
      s.phases[1].parameters.push_back(
          item("V0", "AL:VA", s.phases[1].ranges, {{"298.15", "6000", "+1"}}, otherkeys ? "R3" : ""));
      s.a.keyed = parameterkeys;
      s.a.otherkeyed = otherkeys;
      const std::string d = write(s.a, s.phases).doc;
      const std::size_t functions = d.find("Function & $T$ (K)");
      ASSERT_NE(functions, std::string::npos) << d;
      const std::string table1 = d.substr(0, functions), others = d.substr(functions);
      EXPECT_EQ(heads(table1, "Parameter"), parameterkeys ? "10" : "01") << table1;
      EXPECT_EQ(heads(others, "Parameter"), otherkeys ? "10" : "01") << others;
      EXPECT_NE(others.find(std::string("\\multicolumn{") + (otherkeys ? "4" : "3") +
                            "}{@{}p{\\linewidth}@{}}{\\raggedright $\\mathrm{fcc}$"),
                std::string::npos)
          << others;
    }
  }
}

// Keys are shown as the rows cite them; the list's text is found whatever
// the capitals of its key. Reference states and phases are named alike,
// the reference states of the unary data and formula names included.
TEST(JournalWriter, KeysAsWrittenAndReferenceStatesNamed) {
  Sample s = sample();
  s.phases[0].parameters[0].ref = "08Sun";
  s.a.references = {{"r1", "First, 1991"}, {"08SUN", "Sun, 2008"}, {"Ref:R3", "Third"}};
  s.a.elements = {{"AL", "FCC_A1"}, {"O", "1/2_MOLE_O2(G)"}, {"ZN", "HCP_ZN"}};
  s.phases[1].name = "AL3ZN1";
  giverow(s.phases[1]);
  const Written w = write(s.a, s.phases);
  const std::string& d = w.doc;
  EXPECT_NE(d.find("$10465.5$\\allowbreak${}- 3.39259\\,T$ & 08Sun\\\\"), std::string::npos) << d;
  EXPECT_NE(d.find("\\item[R1] First, 1991\n\\item[08Sun] Sun, 2008\n\\item[R3] Third\n"), std::string::npos) << d;
  EXPECT_NE(d.find("reference states at 298.15~K: $\\mathrm{Al}$ $\\mathrm{fcc}$, $\\mathrm{O}$ "
                   "$\\tfrac{1}{2}\\mathrm{O_{2}}\\ \\mathrm{gas}$, $\\mathrm{Zn}$ $\\mathrm{hcp}$."),
            std::string::npos)
      << d;
  EXPECT_NE(d.find("{\\raggedright $\\mathrm{Al_{3}Zn}$\\quad"), std::string::npos) << d;
  EXPECT_EQ(w.term, "");
}

// A phase's name is its formula only of its own constituents' elements:
// NI3SIH (Ni3Si, high) in a database with hydrogen stays as it is.
TEST(JournalWriter, FormulaNamesOfTheirPhasesElements) {
  Sample s = sample();
  s.a.elements = {{"AL", "FCC_A1"}, {"H", "1/2_MOLE_H2(G)"}, {"NI", "FCC_A1"}, {"SI", "DIAMOND_A4"}};
  s.phases[0].name = "NI3SIH";
  s.phases[0].constituents = {{"NI", "AL"}, {"SI"}};
  s.phases[0].sites = {"3", "1"};
  s.phases[1].name = "AL3NI1";
  s.phases[1].constituents = {{"AL"}, {"NI"}};
  giverow(s.phases[1]);
  const Written w = write(s.a, s.phases);
  EXPECT_NE(w.doc.find("{\\raggedright $\\mathrm{NI3SIH}$\\quad"), std::string::npos) << w.doc;
  EXPECT_NE(w.doc.find("{\\raggedright $\\mathrm{Al_{3}Ni}$\\quad"), std::string::npos) << w.doc;
}

// A row of one range at the default limits shows no limits, and its
// table measures none for it: the T column is as wide as what it shows.
TEST(JournalWriter, LimitsMeasuredAsTheRowsShowThem) {
  Sample s = sample();
  s.a.functions.push_back(item("GHSERZN", "", s.a.ranges, {{"298.15", "6000.00", "-7285.787"}}));
  const std::string d = write(s.a, s.phases).doc;
  const std::size_t functions = d.find("Function & $T$ (K)");
  ASSERT_NE(functions, std::string::npos) << d;
  const std::string head = d.substr(d.rfind("\\begingroup", functions));
  EXPECT_NE(head.find("\\vellumwidest\\vellumlimits{298.15--\\allowbreak{}700}"), std::string::npos) << head;
  EXPECT_EQ(d.find("\\vellumlimits{298.15--\\allowbreak{}6000}"), std::string::npos) << d;
  EXPECT_NE(d.find("$\\mathrm{GHSERZN}$ &  & $-7285.787$"), std::string::npos) << d;
}

// In a narrow column the names and then the limits give way to the
// expressions: a function's name breaks after its "_", a limits cell after
// its dash, and each table measures the widest of those pieces.
TEST(JournalWriter, NamesAndLimitsBreakForTheExpressions) {
  Sample s = sample();
  s.a.functions.push_back(item("G_FCC_LONG", "", s.a.ranges, {{"298.15", "1000", "1"}, {"1000", "3000", "2"}}));
  const std::string d = write(s.a, s.phases).doc;
  EXPECT_NE(
      d.find("$\\mathrm{G\\_}\\allowbreak\\mathrm{FCC\\_}\\allowbreak\\mathrm{LONG}$ & 298.15--\\allowbreak{}1000 & "
             "$1$ & \\\\*"),
      std::string::npos)
      << d;
  const std::size_t functions = d.find("Function & $T$ (K)");
  ASSERT_NE(functions, std::string::npos) << d;
  const std::string head = d.substr(d.rfind("\\begingroup", functions), functions);
  for (const char* measured :
       {"\\vellumwidest\\vellumname{$\\mathrm{G\\_}\\allowbreak\\mathrm{FCC\\_}\\allowbreak"
        "\\mathrm{LONG}$}",
        "\\vellumwidest\\vellumnamemin{$\\mathrm{FCC\\_}$}", "\\vellumwidest\\vellumnamemin{$\\mathrm{LONG}$}",
        "\\vellumwidest\\vellumlimitsmin{298.15--}", "\\vellumwidest\\vellumlimitsmin{3000}",
        "\\tabcolsep\\relax}\\vellumroom"})
    EXPECT_NE(head.find(measured), std::string::npos) << measured << "\n" << head;
  // A parameter's name does not break: its table gives no room of it.
  EXPECT_NE(d.find("\\setlength{\\vellumnamemin}{\\vellumname}"), std::string::npos) << d;
}

TEST(JournalWriter, WideTermsAreMeasured) {
  Sample s = sample();
  s.phases[0].ranges[s.phases[0].parameters[0].first].expr =
      "+1-123456789.123456789*GHSERALUMINIUM*GHSERZINCANDMORE*T**2-3";
  const std::string d = write(s.a, s.phases).doc;
  EXPECT_NE(d.find("$1$\\allowbreak\\vellumterm{{}- 123456789.123456789\\,\\mathrm{GHSERALUMINIUM}\\cdot "
                   "\\mathrm{GHSERZINCANDMORE}\\,T^{2}}\\allowbreak${}- 3$"),
            std::string::npos)
      << d;
}

TEST(JournalWriter, ConstituentsAlikeInTheirPhaseAreToldApartThere) {
  Assessment a;
  a.elements = {{"C", "GRAPHITE"}, {"H", "GAS"}, {"O", "GAS"}};
  a.species = {{"C2H4O1_ACETALDEHYDE", {{"C", "2"}, {"H", "4"}, {"O", ""}}, ""},
               {"C2H4O1_OXIRANE", {{"C", "2"}, {"H", "4"}, {"O", ""}}, ""}};
  std::vector<assessment::Phase> phases(3);
  for (std::size_t i = 0; i < phases.size(); ++i) {
    assessment::Phase& ph = phases[i];
    ph.name = i == 1 ? "GAS" : "ONE";
    ph.sites = {"1"};
    ph.constituents = {{"C2H4O1_OXIRANE"}};
    if (i == 1)
      ph.constituents[0].insert(ph.constituents[0].begin(), "C2H4O1_ACETALDEHYDE");
    for (std::string_view c : ph.constituents[0])
      ph.parameters.push_back(item("G", c, ph.ranges, {{"298.15", "6000", "+1"}}));
  }
  const std::string d = write(a, phases).doc;
  const std::string acet = "\\mathrm{C_{2}H_{4}O\\_ACETALDEHYDE}", oxi = "\\mathrm{C_{2}H_{4}O\\_OXIRANE}",
                    plain = "\\mathrm{C_{2}H_{4}O}";
  // The group rows: the gas's formula tells its two apart.
  EXPECT_NE(d.find("$(" + acet + "{,}\\allowbreak " + oxi + ")$"), std::string::npos) << d;
  EXPECT_EQ(d.find("$(" + oxi + ")$"), std::string::npos) << d;
  // The rows: the gas's two symbols differ; the other phases' one is the
  // formula alone, before the gas and after it.
  std::vector<std::size_t> rows;
  for (std::size_t at = d.find("G^{", d.find("\\endlastfoot")); at != std::string::npos; at = d.find("G^{", at + 1))
    rows.push_back(at);
  ASSERT_EQ(rows.size(), 4u) << d;
  const auto sub = [&](std::size_t row) {
    const std::size_t from = d.find("}_{", rows[row]) + 3, to = d.find("}$ &", from);
    return d.substr(from, to - from);
  };
  EXPECT_EQ(sub(0), plain);
  EXPECT_EQ(sub(1), acet);
  EXPECT_EQ(sub(2), oxi);
  EXPECT_EQ(sub(3), plain);
}

// The caption line of the table whose caption begins with `start`; empty
// when there is none.
std::string captionof(const std::string& d, const std::string& start) {
  const std::size_t at = d.find("\\caption{" + start);
  if (at == std::string::npos)
    return "";
  return d.substr(at, d.find('\n', at) - at);
}

TEST(JournalWriter, CaptionsSayWhatRAndRtlnpAre) {
  const std::string r = "$R = 8.31451$~J/(mol\\,K)";
  const std::string rtlnp = "$\\mathrm{RTLNP} = R\\,T\\ln(P/10^{5}\\,\\mathrm{Pa})$";
  struct Case {
    const char* what;
    std::string parameter, function;
    std::vector<std::array<std::string_view, 3>> own; // the source's R or RTLNP: name, expression
    std::string parameters, functions;                // what the captions end with
  };
  const Case cases[] = {
      {"RTLNP in a parameter", "+F7491T+RTLNP", "-7976.15", {}, " " + r + "; " + rtlnp + ".", "Pa."},
      {"R in a parameter", "+3*R*T", "-7976.15", {}, " " + r + ".", "Pa."},
      {"R written with blanks", "+3* R *T", "-7976.15", {}, " " + r + ".", "Pa."},
      {"names that only hold R", "+GHSERAL+RTLNPX+AR*T+R2", "-R_1", {}, "hcp}$.", "Pa."},
      {"a name joined across a blank", "+GHSE R*T", "+1", {}, "hcp}$.", "Pa."},
      {"R in a function", "+1", "+1.5*R*T", {}, "hcp}$.", "Pa. " + r + "."},
      {"the source's own R", "+R*T", "+1", {{"R", "+8.314", ""}}, " $R = 8.314$~J/(mol\\,K).", "Pa."},
      {"the source's own RTLNP",
       "+RTLNP",
       "+1",
       {{"RTLNP", "+R*T*LN(P/101325)", ""}},
       " " + r + "; $\\mathrm{RTLNP} = R\\,T \\ln(P/101325)$.",
       "Pa. " + r + "."},
  };
  // Each text set down as a source sets it: compacted.
  std::deque<std::string> texts;
  const auto compacted = [&](std::string_view e) -> std::string_view {
    std::string& t = texts.emplace_back(e);
    t.resize(expressions::compact(t.data(), t.size()));
    return t;
  };
  for (const Case& c : cases) {
    Sample s = sample();
    s.phases[0].ranges[s.phases[0].parameters[0].first].expr = compacted(c.parameter);
    s.phases[0].parameters.erase(s.phases[0].parameters.begin() + 1); // no TC: its units are said
    s.a.ranges[s.a.functions[0].first].expr = c.function;
    for (const auto& [name, expr, unused] : c.own)
      s.a.functions.push_back(item(name, "", s.a.ranges, {{"298.15", "6000", expr}}));
    const std::string d = write(s.a, s.phases).doc;
    const std::string table1 = captionof(d, "Parameters"), table2 = captionof(d, "Functions");
    ASSERT_FALSE(table1.empty()) << c.what << "\n" << d;
    EXPECT_EQ(table1.substr(table1.size() - std::min(table1.size(), c.parameters.size() + 3)), c.parameters + "}\\\\")
        << c.what;
    EXPECT_EQ(table2.substr(table2.size() - std::min(table2.size(), c.functions.size() + 3)), c.functions + "}\\\\")
        << c.what;
  }
}

// A phase's rows by rank, each rank in the source's order: G (and L), T_C,
// BMAGN, then the other kinds (in the table after the functions), end
// members before interactions.
TEST(JournalWriter, RowsInRankThenSourceOrder) {
  Sample s = sample();
  assessment::Phase& liq = s.phases[0];
  liq.parameters.clear();
  liq.ranges.clear();
  const auto add = [&](std::string_view ident, std::string_view array, std::string_view value,
                       std::string_view species = "") {
    liq.parameters.push_back(item(ident, array, liq.ranges, {{"298.15", "6000", value}}));
    liq.parameters.back().species = species;
  };
  add("L", "AL,ZN", "+11");
  add("V0", "ZN", "+12");
  add("BMAGN", "AL", "+13");
  add("MQ", "AL", "+14", "ZN");
  add("TC", "ZN", "+15");
  add("G", "ZN", "+16");
  add("THETA", "AL", "+17");
  add("TC", "AL,ZN", "+18");
  add("G", "AL", "+19");
  add("BMAGN", "ZN", "+20");
  const std::string d = write(s.a, s.phases).doc;
  // The values of the rows in the document's order (each is two digits),
  // with "|" where the functions' table stands.
  std::string seen;
  const std::size_t functions = d.find("\\caption{Functions");
  bool past = false;
  for (std::size_t at = d.find(" &  & $"); at != std::string::npos; at = d.find(" &  & $", at + 1)) {
    if (!past && at > functions) {
      seen += "| ";
      past = true;
    }
    seen += d.substr(at + 7, 2) + " ";
  }
  // Table 1: G(ZN) G(AL), TC(ZN), BMAGN(AL) BMAGN(ZN), then the
  // interactions L and TC; the functions; the other kinds: V0, MQ, THETA.
  EXPECT_EQ(seen, "16 19 15 13 20 11 18 | 12 14 17 ") << d;
}

// Random phases of random parameters: the kinds of table 1 (G, L, TC,
// BMAGN, and GD, BM, NT), those of a table of their own (THETA, V0, a
// mobility MQ of a species), end members and interactions of a few
// orders, each row's value (a number of three digits) its own.
struct RandomPhases {
  Assessment a;
  std::vector<assessment::Phase> phases;
  std::deque<std::string> values;
  // The parameter of each value.
  std::map<std::string, std::pair<std::size_t, std::size_t>> of;
};

RandomPhases randomphases(std::mt19937& random) {
  RandomPhases r;
  r.a.tlow = assessment::Limit::of("298.15");
  r.a.thigh = assessment::Limit::of("6000.00");
  r.a.elements = {{"AL", "FCC_A1"}, {"ZN", "HCP_A3"}};
  const auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
  static constexpr std::string_view kinds[] = {"G", "G", "L", "TC", "BMAGN", "GD", "BM", "NT", "THETA", "V0", "MQ"};
  static constexpr std::string_view liquid[] = {"AL", "ZN", "AL,ZN"}, fcc[] = {"AL:VA", "ZN:VA", "AL,ZN:VA"};
  static constexpr std::string_view orders[] = {"0", "1", "2"}, species[] = {"AL", "ZN"};
  const std::size_t nphases = 1 + random() % 3;
  for (std::size_t k = 0; k < nphases; ++k) {
    assessment::Phase ph;
    const bool isliquid = random() % 2;
    ph.name = isliquid ? "LIQUID" : "FCC_A1";
    ph.sites = isliquid ? std::vector<std::string_view>{"1"} : std::vector<std::string_view>{"1", "1"};
    ph.constituents = isliquid ? std::vector<std::vector<std::string_view>>{{"AL", "ZN"}}
                               : std::vector<std::vector<std::string_view>>{{"AL", "ZN"}, {"VA"}};
    const std::size_t n = random() % 14;
    for (std::size_t i = 0; i < n; ++i) {
      r.values.push_back("+" + std::to_string(100 + r.of.size()));
      const std::string_view array = isliquid ? pick(liquid) : pick(fcc);
      Item& p = ph.parameters.emplace_back(item(pick(kinds), array, ph.ranges, {{"298.15", "6000", r.values.back()}}));
      p.order = array.find(',') != std::string_view::npos || random() % 4 == 0 ? pick(orders) : "0";
      p.species = p.ident == "MQ" ? pick(species) : "";
      r.of[r.values.back().substr(1)] = {r.phases.size(), i};
    }
    r.phases.push_back(std::move(ph));
  }
  return r;
}

// The rows of a document as their name cells and values, in its order.
std::vector<std::pair<std::string, std::string>> rowsof(const std::string& d) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::istringstream in(d);
  for (std::string line; std::getline(in, line);)
    if (const std::size_t at = line.find(" &  & $"); at != std::string::npos && line.ends_with("$\\\\"))
      rows.emplace_back(line.substr(0, at), line.substr(at + 7, line.size() - at - 10));
  return rows;
}

// The rows in their plain order: table 1 (the Gibbs energies and the
// magnetic kinds) phase by phase, end members before interactions, G and L
// before TC before BMAGN before the rest, each in the source's order; then
// the other kinds' table, phase by phase in that order too.
std::vector<std::string> plainorder(const RandomPhases& r) {
  const auto rank = [](const Item& p) {
    const std::string_view k = p.ident;
    return (p.interaction() ? 4 : 0) + (k == "G" || k == "L" ? 0 : k == "TC" ? 1 : k == "BMAGN" ? 2 : 3);
  };
  const auto other = [](const Item& p) {
    for (const std::string_view k : {"G", "L", "GD", "TC", "BMAGN", "BM", "NT"})
      if (p.ident == k)
        return false;
    return true;
  };
  std::vector<std::string> order;
  for (const bool others : {false, true})
    for (const assessment::Phase& ph : r.phases)
      for (int k = 0; k < 8; ++k)
        for (const Item& p : ph.parameters)
          if (rank(p) == k && other(p) == others)
            order.emplace_back(ph.ranges[p.first].expr.substr(1));
  return order;
}

TEST(JournalWriter, RowsInThePlainRankOrderOfRandomPhases) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const RandomPhases r = randomphases(random);
    std::vector<std::string> seen;
    for (const auto& row : rowsof(write(r.a, r.phases).doc))
      seen.push_back(row.second);
    ASSERT_EQ(seen, plainorder(r)) << "round " << round;
  }
}

// What is wrong between the rows of a document's tables (empty when
// nothing): a row ended by \\* (one that more ranges of its item, or a
// phase's first row, follow) is followed by \vellumkeep; any other row
// by \vellumbreak, or by \vellumkeep when the table ends after it (its
// bottom rule kept with it); \vellumbreak stands before a row or a space
// between phases only.
std::string betweenrows(const std::string& d) {
  std::vector<std::string> lines;
  std::istringstream in(d);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  const auto kept = [](const std::string& l) { return l.ends_with("\\\\*"); };
  const auto plain = [](const std::string& l) { return l.ends_with("\\\\") && !l.ends_with("\\\\*"); };
  bool rows = false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string &l = lines[i], &next = lines[i + 1];
    if (l == "\\endlastfoot")
      rows = true;
    else if (l == "\\end{longtable}")
      rows = false;
    if (!rows)
      continue;
    const std::string at = "line " + std::to_string(i + 1) + ": ";
    if (kept(l) && next != "\\vellumkeep")
      return at + "a row ended by \\\\* and no \\vellumkeep";
    if (plain(l) && next != "\\vellumbreak" &&
        !(next == "\\vellumkeep" && i + 2 < lines.size() && lines[i + 2] == "\\end{longtable}"))
      return at + "a row ended by \\\\ and no \\vellumbreak before the next";
    if (l == "\\vellumbreak" && (!plain(lines[i - 1]) || next == "\\end{longtable}" || next == "\\vellumkeep"))
      return at + "a \\vellumbreak after no row ended by \\\\, or before no row";
    if (next == "\\end{longtable}" && l != "\\vellumkeep")
      return at + "the table's end after no \\vellumkeep";
  }
  return "";
}

TEST(JournalWriter, RowsOfRandomPhasesSayWhereAPageMayBreak) {
  EXPECT_EQ(betweenrows(write(sample().a, sample().phases).doc), "");
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    RandomPhases r = randomphases(random);
    r.a.keyed = random() % 2;
    // Some parameters of one range, some of two or three, and a few
    // functions likewise.
    static constexpr std::array<std::string_view, 4> limits = {"298.15", "600", "900", "6000"};
    for (assessment::Phase& ph : r.phases)
      for (Item& p : ph.parameters)
        if (const std::size_t n = 1 + random() % 3; n > 1) {
          p.first = static_cast<std::uint32_t>(ph.ranges.size());
          p.count = static_cast<std::uint32_t>(n);
          for (std::size_t k = 0; k < n; ++k)
            ph.ranges.push_back({assessment::Limit::of(limits[k == 0 ? 0 : 3 - n + k]),
                                 assessment::Limit::of(limits[4 - n + k]),
                                 "+1",
                                 1,
                                 {},
                                 false});
        }
    for (const std::string_view f : {"GFA", "GFB"})
      if (random() % 2)
        r.a.functions.push_back(item(f, "", r.a.ranges, {{"298.15", "700", "+1"}, {"700", "6000", "+2"}}));
    const std::string d = write(r.a, r.phases).doc;
    ASSERT_EQ(betweenrows(d), "") << "round " << round << "\n" << d;
  }
}

// The heads of a phase's symbols are kept from row to row: each symbol is
// the one made anew for its parameter.
TEST(JournalWriter, SymbolsOfRandomPhasesAsMadeAnew) {
  test::TempDir dir;
  std::ofstream(dir.path() / "phnames.lis") << "";
  std::ostringstream term;
  PhaseNames table(dir.path() / "phnames.lis", true, term);
  PhaseForms forms(table, {});
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    const RandomPhases r = randomphases(random);
    Chemistry chem(r.a);
    const auto rows = rowsof(write(r.a, r.phases).doc);
    ASSERT_EQ(rows.size(), r.of.size()) << "round " << round;
    for (const auto& [name, value] : rows) {
      const auto [k, i] = r.of.at(value);
      const assessment::Phase& ph = r.phases[k];
      chem.phase(ph);
      ASSERT_EQ(name, "$" + symbol(chem, ph.parameters[i], forms.of(ph.name, {})) + "$") << "round " << round;
    }
  }
}

// The cells each column is measured from: the name and limit cells measured
// before each table (in its group, or for the parameters' names before all
// tables, into \vellumparname and \vellumothername), and those of its rows.
struct Measured {
  std::set<std::string> names, limits;
  std::vector<std::string> rownames, rowlimits;
};

std::vector<Measured> measuredtables(const std::string& d) {
  std::vector<Measured> tables;
  std::set<std::string> parnames, othernames;
  std::istringstream in(d);
  const auto cell = [](std::string_view line, std::string_view prefix) {
    return std::string(line.substr(prefix.size(), line.size() - prefix.size() - 1));
  };
  bool rows = false;
  for (std::string line; std::getline(in, line);) {
    const std::string_view l = line;
    if (l.starts_with("\\vellumwidest\\vellumparname{")) {
      parnames.insert(cell(l, "\\vellumwidest\\vellumparname{"));
    } else if (l.starts_with("\\vellumwidest\\vellumothername{")) {
      othernames.insert(cell(l, "\\vellumwidest\\vellumothername{"));
    } else if (l == "\\begingroup") {
      tables.emplace_back();
    } else if (l.starts_with("\\setlength{\\vellumname}{\\vellumparname}")) {
      tables.back().names.insert(parnames.begin(), parnames.end());
    } else if (l.starts_with("\\setlength{\\vellumname}{\\vellumothername}")) {
      tables.back().names.insert(othernames.begin(), othernames.end());
    } else if (l.starts_with("\\vellumwidest\\vellumname{")) {
      tables.back().names.insert(cell(l, "\\vellumwidest\\vellumname{"));
    } else if (l.starts_with("\\vellumwidest\\vellumlimits{")) {
      tables.back().limits.insert(cell(l, "\\vellumwidest\\vellumlimits{"));
    } else if (l == "\\endlastfoot") {
      rows = true;
    } else if (l == "\\end{longtable}") {
      rows = false;
    } else if (rows && !l.starts_with("\\multicolumn") && !l.starts_with("\\addlinespace") && l != "\\vellumkeep" &&
               l != "\\vellumbreak") {
      const std::size_t a = l.find(" & "), b = l.find(" & ", a + 3);
      if (a != 0)
        tables.back().rownames.emplace_back(l.substr(0, a));
      tables.back().rowlimits.emplace_back(l.substr(a + 3, b - a - 3));
    }
  }
  return tables;
}

// Every distinct cell of a name or limits column is measured, however many
// look alike: here sixty end members, functions and ranges of one look.
TEST(JournalWriter, ColumnsAreMeasuredFromEveryDistinctCell) {
  Sample s = sample();
  assessment::Phase& liq = s.phases[0];
  liq.parameters.clear();
  liq.ranges.clear();
  liq.constituents = {{}};
  std::vector<std::string> names, limits, functions;
  for (int i = 0; i < 60; ++i) {
    names.push_back("Q" + std::string(1, static_cast<char>('A' + i / 26)) +
                    std::string(1, static_cast<char>('a' + i % 26)));
    limits.push_back(std::to_string(1000 + i));
    functions.push_back("GQ" + names.back());
  }
  for (std::size_t i = 0; i < 60; ++i) {
    liq.constituents[0].push_back(names[i]);
    liq.parameters.push_back(item("G", names[i], liq.ranges, {{"298.15", limits[i], "+1"}, {limits[i], "6000", "+2"}}));
    liq.parameters.push_back(
        item("V0", names[i], liq.ranges, {{"298.15", limits[i], "+3"}, {limits[i], "6000", "+4"}}));
    s.a.functions.push_back(item(functions[i], "", s.a.ranges, {{"298.15", limits[i], "+5"}}));
  }
  const std::string d = write(s.a, s.phases).doc;
  const std::vector<Measured> tables = measuredtables(d);
  ASSERT_EQ(tables.size(), 3u) << d;
  for (const Measured& t : tables) {
    EXPECT_GE(t.rownames.size(), 60u);
    for (const std::string& name : t.rownames)
      EXPECT_TRUE(t.names.count(name)) << name;
    for (const std::string& limit : t.rowlimits)
      EXPECT_TRUE(t.limits.count(limit)) << limit;
  }
}

TEST(JournalWriter, KindsOtherThanGibbsEnergiesSayTheirUnitsInATableOfTheirOwn) {
  Sample s = sample();
  assessment::Phase& liq = s.phases[0];
  liq.parameters.push_back(item("BMAGN", "AL", liq.ranges, {{"298.15", "6000", "+0.5"}}));
  liq.parameters.push_back(item("GD", "AL", liq.ranges, {{"298.15", "6000", "+100"}}));
  liq.parameters.push_back(item("V0", "AL", liq.ranges, {{"298.15", "6000", "+1E-05"}}));
  liq.parameters.push_back(item("THETA", "ZN", liq.ranges, {{"298.15", "6000", "+300"}}));
  liq.parameters.push_back(item("VA", "ZN", liq.ranges, {{"298.15", "6000", "+6.9E-05*T"}}));
  liq.parameters.push_back(item("ETA", "AL", liq.ranges, {{"298.15", "6000", "+0.001"}}));
  liq.parameters.push_back(item("V0", "ZN", liq.ranges, {{"298.15", "6000", "+9E-06"}}));
  const std::string d = write(s.a, s.phases).doc;
  EXPECT_NE(captionof(d, "Parameters").find("hcp}$. $T_{\\mathrm{C}}$ in K, $\\beta$ dimensionless.}"),
            std::string::npos)
      << d;
  const std::string other = captionof(d, "Other");
  EXPECT_EQ(other,
            "\\caption{Other parameters of the Al--\\allowbreak{}Zn system, $T$ in K, $P$ in Pa: $V_{0}$ in "
            "m$^{3}$/mol, $\\mathrm{ETA}$ in Pa\\,s; $\\theta_{\\mathrm{E}}$, $V_{\\mathrm{A}}$ in units as in the "
            "database.}\\\\");
  // The Gibbs energies and the magnetic kinds in table 1, the others after
  // the functions, under their phase's group row.
  const std::size_t functions = d.find("\\caption{Functions");
  const std::size_t gd = d.find("$\\Delta G^{\\mathrm{Liquid}}_{\\mathrm{d},\\,\\mathrm{Al}}$ &  & $100$");
  const std::size_t beta = d.find("$\\beta^{\\mathrm{Liquid}}_{\\mathrm{Al}}$ &  & $0.5$");
  const std::size_t group = d.find("{\\raggedright $\\mathrm{Liquid}$", d.find("\\caption{Other"));
  const std::size_t v0 = d.find("$V^{\\mathrm{Liquid}}_{0,\\,\\mathrm{Al}}$ &  & $10^{-5}$");
  const std::size_t theta = d.find("$\\theta^{\\mathrm{Liquid}}_{\\mathrm{E},\\,\\mathrm{Zn}}$ &  & $300$");
  const std::size_t refs = d.find("\\section*{References}");
  ASSERT_NE(gd, std::string::npos) << d;
  ASSERT_NE(beta, std::string::npos) << d;
  ASSERT_NE(group, std::string::npos) << d;
  ASSERT_NE(v0, std::string::npos) << d;
  ASSERT_NE(theta, std::string::npos) << d;
  EXPECT_LT(gd, functions);
  EXPECT_LT(beta, functions);
  EXPECT_LT(functions, group);
  EXPECT_LT(group, v0);
  EXPECT_LT(v0, theta);
  EXPECT_LT(theta, refs);
  // No table of other kinds when there are none.
  EXPECT_EQ(captionof(write(sample().a, sample().phases).doc, "Other"), "");
}

} // namespace
} // namespace vellum::journal
