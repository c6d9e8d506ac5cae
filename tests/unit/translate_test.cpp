#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <sstream>

#include "base/errors.hpp"
#include "functions/translate.hpp"

namespace vellum {
namespace {

struct Engine {
  std::ostringstream docout, term;
  Document doc{docout, "t.tex"};
  Translator tr{doc, term};
  std::string document() {
    doc.finish();
    return docout.str();
  }
  // The text appended after the "$" of a freshly opened formula.
  std::string appended(const std::string& text) {
    tr.open();
    tr.translate(Line(text), 1);
    return std::string(tr.out().text().substr(1));
  }
  // The records a whole line gives: formula opened, translated, closed.
  std::string records(const std::string& text) {
    tr.open();
    tr.translate(Line(text), 1);
    tr.close();
    return document();
  }
};

TEST(Translate, CharacterTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"-7770.458+130.485235*T", " -7770.458 +130.485235\\,\\,T"},
      {"-24.112392*T*LN(T)", " -24.112392\\,\\,T\\,~\\ln(\\,T)"},
      {"+R*T*LN(1E-05*P)", " +{\\rm R}\\,\\,T\\,\\ln(1\\cdot~10^{-5}\\,\\,P)"},
      {"1*T", "\\,T"}, // unit coefficient dropped
      {"+10*T", " +10\\,\\,T"},
      {"+.1*T", " +.1\\,\\,T"},
      {"2*1*T", "2\\,1\\,\\,T"}, // a product does not reset the digit count
      {"1.*T", "1.\\,\\,T"},     // a decimal point is no unit coefficient
      {"01*T", "01\\,\\,T"},     // two digits, though their value is 1
      {"+12345678901234567.25*T+1*T", " +12345678901234567.25\\,\\,T +\\,T"}, // a number past sixteen columns
      {"+T**2*LN(T)", " +\\,T^{2}~\\,\\ln(\\,T)"},
      {"T**(-9)*T", "\\,T^{-9}\\ \\,\\,T"},
      {"T**(-1)", "\\,T^{-1}\\ "},
      {"T**0.5", "\\,T^{0}\\ .5"}, // only an integer exponent is raised
      {"T**3)", "\\,T^{3}\\ )"},
      {"AB*T", "{\\rm AB}\\,\\,T"},
      {"ABC_1", "{\\rm ABC\\_1}"},
      {"+UN_ASS", " +{\\rm UN\\_ASS}"},
      {"X_", "{\\rm X\\_}"},
      {"TC*T", "\\,T{\\rm C}\\,\\,T"},
      {"1.5E+00+T", "1.5 +\\,T"}, // a zero exponent vanishes
      {"1.29223E-07", "1.29223\\cdot~10^{-7}"},
      {"2.88526E+32", "2.88526\\cdot~10^{32}"},
      {"1E-10", "1\\cdot~10^{-10}"},
      {"8.31451000E+00", "8.31451000"},
      {"3*EXP(-T)", "3\\,~\\exp( -\\,T)"},
      {"EXP(T)", "\\exp(\\,T)"},
      {"LN+EXP", "{\\rm LN} +{\\rm EXP}"}, // without "(" these are names
      {"P*TT", "\\,P\\,\\,T\\,T"},         // TT followed by a blank: T then T
  };
  for (const Case& c : cases) {
    Engine e;
    EXPECT_EQ(e.appended(c.in), c.out) << c.in;
  }
}

TEST(Translate, SignBreakAbove40) {
  Engine e;
  EXPECT_EQ(e.records("-8856.94+157.48*T-26.908*T*LN(T)+.00189435*T**2"),
            "$ -8856.94 +157.48\\,\\,T -26.908\\,\\,T\\,~\\ln(\\,T) + \n"
            ".00189435\\,\\,T^{2}\\ $ \n");
  // A sign that leaves the fill position at 41 breaks: a record of 41
  // characters; at 40 nothing is written.
  Engine at41;
  at41.tr.open();
  at41.tr.translate(Line(std::string(37, '1') + "+"), 1);
  EXPECT_EQ(at41.document(), "$" + std::string(37, '1') + " + \n");
  Engine at40;
  at40.tr.open();
  at40.tr.translate(Line(std::string(36, '1') + "+"), 1);
  EXPECT_EQ(at40.document(), "");
  // A sign break as the line's last token: the close writes "$ ".
  at41.tr.close();
  EXPECT_EQ(at41.document(), "$" + std::string(37, '1') + " + \n$ \n");
}

TEST(Translate, CloseDropsAnEmptyFormula) {
  Engine e;
  e.tr.open();
  e.tr.translate(Line(""), 1);
  e.tr.close();
  EXPECT_EQ(e.document(), "");
}

TEST(Translate, LongStretchesWithoutSignAreNeverCut) {
  // Forty products of T: far past column 100, all of it written.
  std::string in;
  for (int i = 0; i < 26; ++i)
    in += "T*";
  in += "T";
  Engine e;
  std::string rec = e.records(in);
  std::string want = "$";
  for (int i = 0; i < 26; ++i)
    want += "\\,T\\,";
  want += "\\,T$ \n";
  EXPECT_EQ(rec, want);
  EXPECT_GT(rec.size(), 100u);
}

TEST(Translate, TheDensestLineWholeAfterAnyLengthOfOutput) {
  // One-letter names closed by ")": 4 characters for each column, after an
  // output line that is empty, nearly full or already long.
  std::string in, want;
  for (int i = 0; i < 40; ++i) {
    in += "R)";
    want += "{\\rm R})";
  }
  for (std::size_t before : {0u, 700u, 1000u, 5000u}) {
    Engine e;
    e.tr.open();
    e.tr.out() << std::string(before, 'x');
    e.tr.translate(Line(in), 1);
    EXPECT_EQ(e.tr.out().text(), "$" + std::string(before, 'x') + want) << before;
  }
}

TEST(Translate, UnrecognizedCharacterStops) {
  for (const char* in : {"+(T)", "+t", "A/B", "X=1", "T<", "\t1"}) {
    Engine e;
    e.tr.open();
    try {
      e.tr.translate(Line(in), 1);
      ADD_FAILURE() << in << " was accepted";
    } catch (const Stop& stop) {
      EXPECT_EQ(stop.message, "never here");
    }
    EXPECT_EQ(e.term.str().substr(0, 25), " Unrecognized character: ") << in;
  }
  Engine e;
  EXPECT_THROW(e.appended("+(T)"), Stop);
  EXPECT_EQ(e.term.str(), " Unrecognized character: (\n");
}

TEST(Translate, LookAheadPastColumn80ReadsBlank) {
  // An exponent field and a power cut by the end of the line.
  Engine e;
  EXPECT_EQ(e.appended(std::string(77, ' ') + "1E-"), "1");
  Engine p;
  EXPECT_EQ(p.appended(std::string(77, ' ') + "T**"), "\\,T^{}\\ ");
}

// The translation as its character table reads, a column at a time and
// with none of the translator's fast paths: the records it writes.
class Model {
public:
  std::string records;

  void open() { out_ = "$"; }
  void close() {
    if (!out_.empty() && out_.back() == '$') {
      out_.pop_back(); // the "$" that received nothing
      records += out_.empty() ? "" : out_ + "\n";
    } else {
      records += out_ + "$ \n";
    }
    out_.clear();
  }
  // Throws Stop, as the translator does, on a character outside the table.
  void translate(const std::string& line, int start) {
    int col = start;
    while (col <= kLineWidth && at(line, col) == ' ')
      ++col;
    if (col > kLineWidth)
      return;
    reset();
    while (col <= kLineWidth) {
      const char c = at(line, col);
      if (c == ' ') {
        ++col;
      } else if (isdig(c)) {
        out_ += c;
        afternum_ = true;
        ++digits_;
        last_ = c;
        ++col;
      } else if (c == '+' || c == '-') {
        out_ += ' ';
        out_ += c;
        afternum_ = false;
        if (out_.size() + 1 > 40) { // the sign break
          records += out_ + " \n";
          out_.clear();
        }
        reset();
        ++col;
      } else if (c == '.') {
        out_ += '.';
        afternum_ = true;
        dot_ = true;
        ++col;
      } else if (c == ')') {
        out_ += ')';
        afternum_ = false;
        reset();
        ++col;
      } else if (c == '*' && at(line, col + 1) == '*') {
        col = power(line, col + 2);
      } else if (c == '*') {
        if (digits_ == 1 && last_ == '1' && !dot_) {
          out_.pop_back(); // a unit coefficient taken back
          reset();
        } else {
          out_ += "\\,";
        }
        ++col;
      } else if (line.compare(static_cast<std::size_t>(col - 1), 3, "LN(") == 0) {
        out_ += afternum_ ? "~\\ln(" : "\\ln(";
        col += 3;
        reset();
      } else if (line.compare(static_cast<std::size_t>(col - 1), 4, "EXP(") == 0) {
        out_ += afternum_ ? "~\\exp(" : "\\exp(";
        col += 4;
        reset();
      } else if (iscap(c)) {
        col = name(line, col);
        reset();
      } else {
        throw Stop{"never here"};
      }
    }
  }

private:
  static char at(const std::string& line, int col) {
    return col >= 1 && col <= kLineWidth && static_cast<std::size_t>(col) <= line.size()
               ? line[static_cast<std::size_t>(col - 1)]
               : ' ';
  }
  void reset() {
    digits_ = 0;
    last_ = 0;
    dot_ = false;
  }
  int power(const std::string& line, int col) {
    out_ += "^{";
    const bool paren = at(line, col) == '(';
    col += paren;
    if (at(line, col) == '-') {
      out_ += '-';
      ++col;
    }
    while (isdig(at(line, col)))
      out_ += at(line, col++);
    if (at(line, col) == ')' && paren) {
      out_ += "}\\ ";
      ++col;
    } else if (at(line, col) == '*') {
      out_ += "}~";
    } else {
      out_ += "}\\ ";
    }
    return col;
  }
  int name(const std::string& line, int col) {
    int end = col + 1;
    while (iscap(at(line, end)) || isdig(at(line, end)) || at(line, end) == '_')
      ++end;
    const int len = end - col;
    const char first = at(line, col), after = at(line, end);
    if (len <= 2 && first == 'E' && (after == '+' || after == '-')) {
      const std::size_t mark = out_.size();
      out_ += "\\cdot~10^{";
      if (after == '-')
        out_ += '-';
      const char e1 = at(line, end + 1), e2 = at(line, end + 2);
      bool any = false;
      if (e1 >= '1' && e1 <= '9') {
        out_ += e1;
        any = true;
      }
      if ((e2 >= '1' && e2 <= '9') || (e1 != '0' && (e2 == '0' || e2 > '9'))) {
        out_ += e2;
        any = true;
      }
      if (any)
        out_ += '}';
      else
        out_.resize(mark);
      return end + 3;
    }
    if (len <= 2 && (first == 'T' || first == 'P') &&
        (after == '+' || after == '-' || after == '*' || after == ' ' || after == ')')) {
      out_ += "\\,";
      out_ += first;
      return col + 1;
    }
    out_ += "{\\rm ";
    for (int k = col; k < end; ++k) {
      if (at(line, k) == '_')
        out_ += '\\';
      out_ += at(line, k);
    }
    out_ += '}';
    afternum_ = false;
    return end;
  }

  std::string out_;
  bool afternum_ = false;
  int digits_ = 0;
  char last_ = 0;
  bool dot_ = false;
};

// Lines made of the expression alphabet's pieces at random, run through the
// translator and the model: the same records, and a stop where one stops.
TEST(Translate, AgreesWithAPlainReadingOfItsTable) {
  const char* pieces[] = {"+",   "-",  "*",  "**",    "**(-1)", "**(",  ")",    "1",   "1*",  "0",
                          "7",   ".",  ".5", "12345", "E+05",   "E-07", "E+00", "E-0", "E+",  "1E-10",
                          "T",   "P",  "T*", "TE",    "PT",     "LN(",  "EXP(", "LN",  "EXP", "GHSERAL",
                          "A_B", "X1", " ",  "  ",    "(",      "#",    "e"};
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int trial = 0; trial < 4000; ++trial) {
    Engine e;
    Model m;
    bool stopped = false, modelstopped = false;
    // Three lines of one item: the after-number flag carries over.
    for (int l = 0; l < 3 && !stopped; ++l) {
      std::string line = std::string(next() % 8, ' ');
      while (line.size() < 90)
        line += pieces[next() % std::size(pieces)];
      const int start = 1 + static_cast<int>(next() % 10);
      e.tr.open();
      m.open();
      try {
        e.tr.translate(Line(line), start);
        e.tr.close();
      } catch (const Stop&) {
        stopped = true;
      }
      try {
        m.translate(line.substr(0, 80), start);
        m.close();
      } catch (const Stop&) {
        modelstopped = true;
      }
      ASSERT_EQ(stopped, modelstopped) << line;
    }
    ASSERT_EQ(e.document(), m.records) << trial;
  }
}

// A translator that does not typeset reads a line as one that does: it
// stops on the same lines, with the same words on the terminal, and writes
// nothing. The cases are those where what an item takes with it decides:
// a power's "(", LN( and EXP( after a name or a number, the two columns
// an exponent field takes whatever they hold.
TEST(Translate, OneThatDoesNotTypesetStopsWhereOneThatDoesStops) {
  const char* const cases[] = {
      "+1*T**(-1)", "T***(-1)", "T****(2)", "2**3**(", "1*(T)",   "+(T)", "2LN(T)", "XLN(T)", "X2LN(T)",
      "1E+0LN(T)",  "E+05LN(",  "E+**(",    "E+*(",    "E-0(",    "E+(T", "A_B",    "_A",     "T_",
      "GHSER_AL+1", "EXP(T)",   "XEXP(T)",  "TEXP(",   "PEXP(T)", "TC*T", "T**(",   "**",     "*(",
      "1.5E+00+T",  "T)(",      "-.5*T",    "E+",      "LN(",     "P*TT", "+t",     "A/B",    "X=1"};
  // The pieces of well-formed lines, and those that may stop one.
  const char* pieces[] = {"+", "-", "*",     "**",   "**(-1)", ")",   "1",  "0", ".5", "E+05",
                          "T", "P", "LN(T)", "EXP(", "X",      "A_B", "X2", " ", "*T", "+GHSERAL"};
  const char* risky[] = {"***", "**(", "(", "E+", "E-0", "E+*", "LN", "LN(", "EXP", "_", "#", "e"};
  std::uint32_t seed = 2024;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  std::vector<std::string> lines(std::begin(cases), std::end(cases));
  for (int trial = 0; trial < 20000; ++trial) {
    std::string line = std::string(next() % 4, ' ');
    const std::size_t length = 5 + next() % 80;
    while (line.size() < length)
      line += next() % 16 == 0 ? risky[next() % std::size(risky)] : pieces[next() % std::size(pieces)];
    lines.push_back(line);
  }
  int stops = 0;
  for (const std::string& line : lines) {
    Engine set;
    std::ostringstream docout, term;
    Document doc(docout, "t.tex");
    Translator read(doc, term, false);
    const auto stops_in = [&](Translator& tr) {
      try {
        tr.open();
        tr.translate(Line(line), 1);
        tr.close();
      } catch (const Stop& stop) {
        EXPECT_EQ(stop.message, "never here");
        return true;
      }
      return false;
    };
    const bool setstops = stops_in(set.tr), readstops = stops_in(read);
    stops += setstops;
    ASSERT_EQ(readstops, setstops) << line;
    EXPECT_EQ(term.str(), set.term.str()) << line;
    doc.finish();
    EXPECT_EQ(docout.str(), "") << line;
  }
  // Both kinds of line are many.
  EXPECT_GT(stops, 1000);
  EXPECT_LT(stops, static_cast<int>(lines.size()) - 1000);
}

} // namespace
} // namespace vellum
