#include "tdb/statements.hpp"

#include <algorithm>
#include <array>

namespace vellum::tdb {

namespace {

struct Entry {
  std::string_view name;
  Keyword key;
};

constexpr std::array<Entry, 16> kKeywords = {{
    {"ELEMENT", Keyword::Element},
    {"SPECIES", Keyword::Species},
    {"FUNCTION", Keyword::Function},
    {"PHASE", Keyword::Phase},
    {"CONSTITUENT", Keyword::Constituent},
    {"PARAMETER", Keyword::Parameter},
    {"TYPE_DEFINITION", Keyword::TypeDefinition},
    {"TEMPERATURE_LIMITS", Keyword::TemperatureLimits},
    {"DATABASE_INFO", Keyword::DatabaseInfo},
    {"DEFINE_SYSTEM_DEFAULT", Keyword::DefineSystemDefault},
    {"DEFAULT_COMMAND", Keyword::DefaultCommand},
    {"LIST_OF_REFERENCES", Keyword::ListOfReferences},
    {"ADD_REFERENCES", Keyword::AddReferences},
    {"ASSESSED_SYSTEMS", Keyword::AssessedSystems},
    {"VERSION_DATE", Keyword::VersionDate},
    {"REFERENCE_FILE", Keyword::ReferenceFile},
}};

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::vector<std::string_view> pieces(std::string_view w) {
  std::vector<std::string_view> p;
  std::size_t a = 0;
  for (std::size_t i = 0; i <= w.size(); ++i)
    if (i == w.size() || w[i] == '_') {
      p.push_back(w.substr(a, i - a));
      a = i + 1;
    }
  return p;
}

bool fits(std::string_view word, std::string_view key) {
  const auto wp = pieces(word);
  const auto kp = pieces(key);
  if (wp.size() > kp.size())
    return false;
  for (std::size_t i = 0; i < wp.size(); ++i)
    if (wp[i].empty() || kp[i].substr(0, wp[i].size()) != wp[i])
      return false;
  return true;
}

bool isblank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

Keyword keyword(std::string_view word, bool& ambiguous) {
  ambiguous = false;
  std::string w;
  for (char c : word)
    w += c == '-' ? '_' : upper(c);
  std::size_t letters = 0;
  for (char c : w)
    letters += c != '_';
  if (letters < 3)
    return Keyword::Unknown;
  Keyword found = Keyword::Unknown;
  int n = 0;
  for (const Entry& e : kKeywords) {
    if (w == e.name)
      return e.key; // the full name is never ambiguous
    if (fits(w, e.name)) {
      found = e.key;
      ++n;
    }
  }
  if (n > 1) {
    ambiguous = true;
    return Keyword::Unknown;
  }
  return found;
}

std::string_view keywordname(Keyword k) {
  for (const Entry& e : kKeywords)
    if (e.key == k)
      return e.name;
  return "?";
}

Scan statements(std::string_view text) {
  Scan scan;
  int line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  // After a "!", the rest of its line is reference text unless a command
  // begins there.
  bool afterbang = false;
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
      afterbang = false;
      continue;
    }
    if (isblank(c)) {
      ++i;
      continue;
    }
    if (c == '$') {
      while (i < n && text[i] != '\n')
        ++i;
      continue;
    }
    // A command word.
    std::size_t j = i;
    while (j < n && !isblank(text[j]) && text[j] != '!' && text[j] != '$')
      ++j;
    std::string word;
    for (std::size_t k = i; k < j; ++k)
      word += upper(text[k]);
    bool ambiguous = false;
    const Keyword key = keyword(word, ambiguous);
    if (afterbang && key == Keyword::Unknown && !ambiguous) {
      while (i < n && text[i] != '\n')
        ++i;
      continue;
    }
    Statement st;
    st.keyword = key;
    st.ambiguous = ambiguous;
    st.word = word;
    st.line = line;
    i = j;
    // The body up to "!"; database information may quote text that holds
    // "!" and "$".
    const bool quoting = key == Keyword::DatabaseInfo;
    bool inquote = false;
    bool ended = false;
    while (i < n) {
      const char d = text[i];
      if (quoting && d == '\'') {
        inquote = !inquote;
      } else if (!inquote && d == '!') {
        ++i;
        ended = true;
        break;
      } else if (!inquote && d == '$') {
        while (i < n && text[i] != '\n')
          ++i;
        continue;
      }
      if (d == '\n') {
        ++line;
        st.body += ' ';
        st.lines.push_back(line - 1);
      } else if (d == '\r' || d == '\t') {
        st.body += ' ';
        st.lines.push_back(line);
      } else {
        st.body += upper(d);
        st.lines.push_back(line);
      }
      ++i;
    }
    if (!ended) {
      scan.unterminated = st.line;
      break;
    }
    scan.statements.push_back(std::move(st));
    afterbang = true;
  }
  return scan;
}

} // namespace vellum::tdb
