#include "tdb/statements.hpp"

#include <algorithm>
#include <bit>
#include <array>
#include <cstdint>
#include <cstring>
#include <istream>
#include <vector>

#include "base/text.hpp"
#include "tdb/hash.hpp"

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

// What separates words in the database's text: blanks, tabs and line ends.
bool iswhite(char c) {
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

// Copies a command's body of `len` characters from `src` to `b`, folded.
// Each line end counts in `line` and is kept in `breaks` (as the offset
// after it). False, with nothing counted, when the body holds a "$": its
// comments are read character by character.
bool copyfold(const char* src, std::size_t len, char* b, int& line, std::vector<std::size_t>& breaks) {
  const int line0 = line;
  const std::size_t breaks0 = breaks.size();
  const auto comment = [&] {
    line = line0;
    breaks.resize(breaks0);
    return false;
  };
  std::size_t k = 0;
#if VELLUM_SIMD
  // Sixteen characters at a time: small letters lose their 0x20 bit, and
  // line ends, tabs and carriage returns are blanks.
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i dollar = _mm_set1_epi8('$');
  const __m128i nl = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i tab = _mm_set1_epi8('\t');
  for (; k + 16 <= len; k += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
    const __m128i small = small16(x);
    const __m128i newline = _mm_cmpeq_epi8(x, nl);
    const __m128i control = _mm_or_si128(newline, _mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, tab)));
    if (_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(x, dollar))) != 0) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, dollar)) != 0)
        return comment();
      for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(newline)); m; m &= m - 1) {
        ++line;
        breaks.push_back(k + static_cast<std::size_t>(std::countr_zero(m)) + 1);
      }
      x = _mm_or_si128(_mm_andnot_si128(control, x), _mm_and_si128(control, blank));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b + k), _mm_xor_si128(x, _mm_and_si128(small, blank)));
  }
#endif
  // The rest (or all) a character at a time.
  for (; k < len; ++k) {
    const char c = src[k];
    if (c == '$')
      return comment();
    if (c == '\n') {
      ++line;
      breaks.push_back(k + 1);
    }
    b[k] = fold(c);
  }
  return true;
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

bool abbreviates(std::string_view word, std::string_view key) {
  if (word.empty())
    return false;
  std::string w;
  for (char c : word)
    w += c == '-' ? '_' : upcase(c);
  return w == key || fits(w, key);
}

Scan statements(std::string_view text) {
  Scan scan;
  scan.unterminated = statements(text, [&](Statement& st) { scan.statements.push_back(std::move(st)); });
  return scan;
}

namespace {

// The data commands, whose keyword written in full at the start of a line
// inside another data command's body means that the "!" before it is
// missing.
bool datacommand(Keyword k) {
  switch (k) {
  case Keyword::Element:
  case Keyword::Species:
  case Keyword::Function:
  case Keyword::Phase:
  case Keyword::Constituent:
  case Keyword::Parameter:
  case Keyword::TypeDefinition:
  case Keyword::TemperatureLimits:
    return true;
  default:
    return false;
  }
}

// Looks at the first word of each further line of a data command's body.
void runon(Statement& st) {
  if (st.breaks.empty() || !datacommand(st.keyword))
    return;
  const std::string_view body = st.body;
  for (std::size_t b : st.breaks) {
    std::size_t a = b;
    while (a < body.size() && body[a] == ' ')
      ++a;
    // Mostly a sign or a digit: no keyword begins so.
    if (a == body.size() || !iscap(body[a]))
      continue;
    for (const Entry& k : kKeywords) {
      const std::size_t e = a + k.name.size();
      if (datacommand(k.key) && body.compare(a, k.name.size(), k.name) == 0 && (e == body.size() || body[e] == ' ')) {
        st.runon = st.lineat(a);
        st.runonword = k.name;
        return;
      }
    }
  }
}

// Reads a command's body from `i` up to its "!" into `st`, folded, with its
// line ends counted in `line` and kept in its breaks; `i` then stands after
// the "!". False when the text ends first.
bool body(std::string_view text, std::size_t& i, int& line, Statement& st) {
  const std::size_t n = text.size();
  // The common command: no comment before its "!", copied in one pass.
  const void* bang = std::memchr(text.data() + i, '!', n - i);
  const std::size_t end = bang ? static_cast<std::size_t>(static_cast<const char*>(bang) - text.data()) : n;
  st.body.resize(end - i);
  if (copyfold(text.data() + i, end - i, st.body.data(), line, st.breaks)) {
    i = end + (bang ? 1 : 0);
    return bang != nullptr;
  }
  // A comment: a character at a time, line breaks, carriage returns and
  // tabs blanks, letters capitals.
  st.body.clear();
  while (i < n) {
    const char d = text[i];
    if (d == '!') {
      ++i;
      return true;
    }
    if (d == '$') {
      while (i < n && text[i] != '\n')
        ++i;
      continue;
    }
    st.body += fold(d);
    if (d == '\n') {
      ++line;
      st.breaks.push_back(st.body.size());
    }
    ++i;
  }
  return false;
}

// A reference list's body in the database's own case: "$" comments
// dropped, tabs and carriage returns blanks, line ends kept.
void owncase(std::string_view body, std::string& out) {
  for (std::size_t k = 0; k < body.size(); ++k) {
    const char d = body[k];
    if (d == '$') {
      // To the line end, which stays.
      while (k + 1 < body.size() && body[k + 1] != '\n')
        ++k;
      out += ' ';
      continue;
    }
    out += d == '\n' ? d : iswhite(d) ? ' ' : d;
  }
}

// What follows the last "N" of a definition written out, where its
// reference key stands: the text after the last word "N" (in any case)
// that follows a blank or a limit's digit; empty when there is none.
std::string_view lastrange(std::string_view body) {
  for (std::size_t k = body.size(); k-- > 1;) {
    if ((body[k] != 'N' && body[k] != 'n') || (k + 1 < body.size() && !iswhite(body[k + 1])))
      continue;
    const char before = body[k - 1];
    if (iswhite(before) || isdig(before) || before == '.')
      return body.substr(k + 1);
  }
  return {};
}

// Hands each command of `text` that ends in it to `each`, counting lines
// from `line`. Returns where a command begins that `text` ends inside of
// (text.size() when there is none), with `line` set to its line. With
// `last`, `text` is the end of the database: a command it ends inside of
// is handed on as if a "!" ended it, marked `unended`.
std::size_t scan(std::string_view text, int& line, const std::function<void(Statement&)>& each, bool last) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  // After a "!", the rest of its line is reference text unless a command
  // begins there.
  bool afterbang = false;
  // One statement, made anew for each command but keeping its storage.
  Statement st;
  // A database writes few command words, again and again: the keywords of
  // the last few are kept (of words no longer than the longest keyword).
  struct Known {
    std::array<char, 24> word{};
    std::size_t size = 0;
    Keyword key = Keyword::Unknown;
    bool ambiguous = false;
    bool is(std::string_view w) const { return w.size() == size && std::memcmp(w.data(), word.data(), size) == 0; }
  };
  Recent<Known, 8> known;
  std::string word;
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
      afterbang = false;
      continue;
    }
    if (iswhite(c)) {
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
    while (j < n && !iswhite(text[j]) && text[j] != '!' && text[j] != '$')
      ++j;
    word.assign(text.data() + i, j - i);
    for (char& k : word)
      k = upcase(k);
    bool ambiguous = false;
    Keyword key;
    if (const Known* k = known.find([&](const Known& x) { return x.is(word); })) {
      key = k->key;
      ambiguous = k->ambiguous;
    } else {
      key = keyword(word, ambiguous);
      if (word.size() <= Known{}.word.size()) {
        Known fresh{{}, word.size(), key, ambiguous};
        std::memcpy(fresh.word.data(), word.data(), word.size());
        known.put(fresh);
      }
    }
    if (afterbang && key == Keyword::Unknown && !ambiguous) {
      while (i < n && text[i] != '\n')
        ++i;
      continue;
    }
    const std::size_t start = i;
    const int startline = line;
    st.keyword = key;
    st.ambiguous = ambiguous;
    st.word = word;
    st.line = line;
    st.body.clear();
    st.breaks.clear();
    st.runon = 0;
    st.runonword.clear();
    st.unended = false;
    i = j;
    const bool ended = body(text, i, line, st);
    if (!ended && !last) {
      line = startline;
      return start;
    }
    st.unended = !ended;
    st.owncase.clear();
    if (key == Keyword::ListOfReferences || key == Keyword::AddReferences) {
      owncase(text.substr(j, i - j - (ended ? 1 : 0)), st.owncase);
      st.owncolumn = utf8column(text, j);
    } else if (key == Keyword::Parameter || key == Keyword::Function)
      // Mostly a key in capitals, which the body holds as written already.
      if (const std::string_view tail = lastrange(text.substr(j, i - j - (ended ? 1 : 0)));
          std::any_of(tail.begin(), tail.end(), [](char d) { return issmall(d); }))
        owncase(tail, st.owncase);
    runon(st);
    each(st);
    if (!ended) {
      line = startline;
      return start;
    }
    afterbang = true;
  }
  return n;
}

// The text without a UTF-8 byte-order mark before it.
std::string_view unmarked(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

} // namespace

int statements(std::string_view text, const std::function<void(Statement&)>& each) {
  int line = 1;
  text = unmarked(text);
  return scan(text, line, each, true) < text.size() ? line : 0;
}

int statements(std::istream& in, const std::function<void(Statement&)>& each, bool& unreadable, std::size_t block) {
  // The text is taken a block at a time, each cut after its last line end;
  // a command that runs past the cut is carried into the next block, which
  // is made at least as large as what is carried, so that a long command is
  // read again only a bounded number of times. The first blocks are small
  // and each is twice the last up to `block`, so that a small database does
  // not pay for a large buffer.
  std::string buf;
  int line = 1;
  unreadable = false;
  std::size_t size = std::min(block, std::size_t{1} << 14);
  bool first = true;
  for (;;) {
    const std::size_t have = buf.size();
    const std::size_t want = std::max({size, have, std::size_t{1}});
    size = std::min(block, 2 * size);
    buf.resize(have + want);
    in.read(buf.data() + have, static_cast<std::streamsize>(want));
    buf.resize(have + static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
      unreadable = true;
      return 0;
    }
    const bool last = !in;
    if (first) {
      if (buf.size() < 3 && !last)
        continue; // too little yet to tell a byte-order mark
      first = false;
      if (unmarked(buf).size() < buf.size())
        buf.erase(0, 3);
    }
    const std::size_t cut = last ? buf.size() : buf.rfind('\n') + 1; // 0 when no line has ended
    const std::size_t rest = scan(std::string_view(buf).substr(0, cut), line, each, last);
    if (last)
      return rest < cut ? line : 0;
    buf.erase(0, rest);
  }
}

} // namespace vellum::tdb
