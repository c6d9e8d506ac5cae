#include "tdb/statements.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <istream>

#include "driver/base/text.hpp"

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

// Each "_"-piece of `word` is a non-empty prefix of the piece of `key` in
// the same place.
bool fits(std::string_view word, std::string_view key) {
  std::size_t w = 0, k = 0;
  while (w < word.size()) {
    const std::size_t we = std::min(word.find('_', w), word.size());
    if (we == w || k > key.size())
      return false;
    const std::size_t ke = std::min(key.find('_', k), key.size());
    if (we - w > ke - k || key.compare(k, we - w, word, w, we - w) != 0)
      return false;
    w = we + 1;
    k = ke + 1;
    if (we == word.size())
      break;
  }
  return word.empty() || word.back() != '_';
}

bool isblank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A command's character as its body keeps it: line breaks, carriage returns
// and tabs are blanks, letters capitals.
constexpr std::array<char, 256> kFold = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] = upcase(static_cast<char>(c));
  t['\n'] = t['\r'] = t['\t'] = ' ';
  return t;
}();

char fold(char c) {
  return kFold[static_cast<unsigned char>(c)];
}

// Folds a command's body in place, eight characters at a time where none
// of them is a control character (most of a body): there only small
// letters change.
void foldbody(char* b, std::size_t len) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t high = 0x8080808080808080ULL;
  std::size_t k = 0;
  for (; k + 8 <= len; k += 8) {
    std::uint64_t x;
    std::memcpy(&x, b + k, sizeof x);
    if (((x - ones * 0x20) & ~x & high) != 0) { // a character below the blank
      for (std::size_t j = k; j < k + 8; ++j)
        b[j] = fold(b[j]);
      continue;
    }
    // A byte a-z: at least "a" and not past "z", below 0x80. Its 0x20 bit
    // goes.
    const std::uint64_t h = x & ~high;
    const std::uint64_t small = (h + ones * (0x80 - 'a')) & ~(h + ones * (0x80 - 'z' - 1)) & ~x & high;
    x ^= small >> 2;
    std::memcpy(b + k, &x, sizeof x);
  }
  for (; k < len; ++k)
    b[k] = fold(b[k]);
}

} // namespace

Keyword keyword(std::string_view word, bool& ambiguous) {
  ambiguous = false;
  std::string w;
  for (char c : word)
    w += c == '-' ? '_' : upcase(c);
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

Scan statements(std::string_view text) {
  Scan scan;
  scan.unterminated = statements(text, [&](Statement& st) { scan.statements.push_back(std::move(st)); });
  return scan;
}

namespace {

// Hands each command of `text` that ends in it to `each`, counting lines
// from `line`. Returns where a command begins that `text` ends inside of
// (text.size() when there is none), with `line` set to its line.
std::size_t scan(std::string_view text, int& line, const std::function<void(Statement&)>& each) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  // After a "!", the rest of its line is reference text unless a command
  // begins there.
  bool afterbang = false;
  // One statement, made anew for each command but keeping its storage.
  Statement st;
  // A database writes few command words, mostly alike: the last one's
  // keyword is kept.
  std::string word, lastword;
  Keyword lastkey = Keyword::Unknown;
  bool lastambiguous = false;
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
    word.assign(text.data() + i, j - i);
    for (char& k : word)
      k = upcase(k);
    if (word != lastword) {
      lastkey = keyword(word, lastambiguous);
      lastword = word;
    }
    const bool ambiguous = lastambiguous;
    const Keyword key = lastkey;
    if (afterbang && key == Keyword::Unknown && !ambiguous) {
      while (i < n && text[i] != '\n')
        ++i;
      continue;
    }
    const std::size_t start = i;
    st.keyword = key;
    st.ambiguous = ambiguous;
    st.word = word;
    st.line = line;
    st.body.clear();
    st.breaks.clear();
    i = j;
    // The body up to "!"; database information may quote text that holds
    // "!" and "$".
    const bool quoting = key == Keyword::DatabaseInfo;
    bool inquote = false;
    bool ended = false;
    // One character of the body: line breaks, carriage returns and tabs
    // are blanks, letters capitals.
    auto keep = [&](char d) {
      st.body += fold(d);
      if (d == '\n') {
        ++line;
        st.breaks.push_back(st.body.size());
      }
    };
    // The common command: no comment and no quote before its "!", copied in
    // one pass.
    if (!quoting) {
      const void* bang = std::memchr(text.data() + i, '!', n - i);
      const std::size_t end = bang ? static_cast<std::size_t>(static_cast<const char*>(bang) - text.data()) : n;
      if (!std::memchr(text.data() + i, '$', end - i)) {
        st.body.assign(text.data() + i, end - i);
        char* const b = st.body.data();
        const std::size_t len = st.body.size();
        for (std::size_t k = 0;;) {
          const void* nl = std::memchr(b + k, '\n', len - k);
          if (!nl)
            break;
          k = static_cast<std::size_t>(static_cast<const char*>(nl) - b) + 1;
          ++line;
          st.breaks.push_back(k);
        }
        foldbody(b, len);
        i = end;
        if (bang) {
          ++i;
          ended = true;
        }
      }
    }
    while (!ended && i < n) {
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
      keep(d);
      ++i;
    }
    if (!ended) {
      line = st.line;
      return start;
    }
    each(st);
    afterbang = true;
  }
  return n;
}

} // namespace

int statements(std::string_view text, const std::function<void(Statement&)>& each) {
  int line = 1;
  return scan(text, line, each) < text.size() ? line : 0;
}

int statements(std::istream& in, const std::function<void(Statement&)>& each, bool& unreadable, std::size_t block) {
  // The text is taken a block at a time, each cut after its last line end;
  // a command that runs past the cut is carried into the next block, which
  // is made at least as large as what is carried, so that a long command is
  // read again only a bounded number of times.
  std::string buf;
  int line = 1;
  unreadable = false;
  for (;;) {
    const std::size_t have = buf.size();
    const std::size_t want = std::max({block, have, std::size_t{1}});
    buf.resize(have + want);
    in.read(buf.data() + have, static_cast<std::streamsize>(want));
    buf.resize(have + static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
      unreadable = true;
      return 0;
    }
    const bool last = !in;
    const std::size_t cut = last ? buf.size() : buf.rfind('\n') + 1; // 0 when no line has ended
    const std::size_t rest = scan(std::string_view(buf).substr(0, cut), line, each);
    if (last)
      return rest < cut ? line : 0;
    buf.erase(0, rest);
  }
}

} // namespace vellum::tdb
