#include "tdb/references.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "base/text.hpp"

namespace vellum::tdb {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// A character of a word, between two of which a quote is an apostrophe
// (O'Neill): a letter, a digit, or a byte of a character beyond ASCII.
bool wordchar(char ch) {
  return isdig(ch) || iscap(ch) || issmall(ch) || static_cast<unsigned char>(ch) >= 0x80;
}

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return isdig(ch); });
}

// The number of a key "REF6" (in any capitals), empty for any other key.
std::string_view refnumber(std::string_view key) {
  if (key.size() > 3 && upcase(key[0]) == 'R' && upcase(key[1]) == 'E' && upcase(key[2]) == 'F' &&
      digits(key.substr(3)))
    return key.substr(3);
  return {};
}

// The number after the last "-" of a key (MatCalc's A00201-0), empty when
// there is none.
std::string_view dashnumber(std::string_view key) {
  const std::size_t dash = key.rfind('-');
  if (dash == kNone || dash == 0 || !digits(key.substr(dash + 1)))
    return {};
  return key.substr(dash + 1);
}

// A key "REF:pov14" without its "REF:" (any capitals), any other as it is.
std::string_view withoutref(std::string_view key) {
  if (key.size() > 4 && upcase(key[0]) == 'R' && upcase(key[1]) == 'E' && upcase(key[2]) == 'F' && key[3] == ':')
    return key.substr(4);
  return key;
}

// Text of a list folded onto an entry's: line ends and runs of blanks one
// blank, a blank between the two.
void fold(std::string& text, std::string_view more) {
  if (!text.empty() && text.back() != ' ' && !stripped(more).empty())
    text += ' ';
  for (char ch : stripped(more)) {
    ch = ch == '\n' ? ' ' : ch;
    if (ch != ' ' || (!text.empty() && text.back() != ' '))
      text += ch;
  }
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
}

bool blanktext(std::string_view s) {
  return s.find_first_not_of(" \n") == kNone;
}

// The keys the database's functions and parameters cite, each once, in
// the order of their first citation.
class Cited {
public:
  explicit Cited(const Database& db) {
    // The functions and the parameters, each in the database's order, met
    // in the order of their lines (a function cited before a parameter on
    // the same line), without a list of all of them.
    const auto& fs = db.functions;
    const auto& ps = db.parameters;
    for (std::size_t i = 0, j = 0; i < fs.size() || j < ps.size();) {
      const bool function = j == ps.size() || (i < fs.size() && fs[i].line <= ps[j].line);
      if (const std::string* key = function ? fs[i++].ref : ps[j++].ref)
        cite(key);
    }
  }
  const std::vector<const std::string*>& keys() const { return keys_; }
  // Whether a list's `word` is a cited key (with "REF:" before it, too),
  // or writes one in another form.
  bool names(std::string_view word) const {
    if (upper_.count(upcased(withoutref(word))))
      return true;
    const std::string_view n = refnumber(word), d = dashnumber(word);
    return (!n.empty() && numbers_.count(std::string(n))) || (!d.empty() && numbers_.count(std::string(d))) ||
           (digits(word) && refs_.count(std::string(word)));
  }

private:
  void cite(const std::string* key) {
    if (!upper_.insert(upcased(*key)).second)
      return;
    keys_.push_back(key);
    if (digits(*key))
      numbers_.insert(*key);
    else if (const std::string_view n = refnumber(*key); !n.empty())
      refs_.insert(std::string(n));
  }
  std::vector<const std::string*> keys_;
  std::set<std::string> upper_;   // the keys in capitals
  std::set<std::string> numbers_; // those that are a number
  std::set<std::string> refs_;    // the numbers of those that are REF and a number
};

// Whether a word is a page range, 92-106: two numbers joined by "-",
// neither beginning with 0 (MatCalc's key 000000-151 is none).
bool pages(std::string_view word) {
  const std::size_t dash = word.find('-');
  if (dash == kNone)
    return false;
  const std::string_view from = word.substr(0, dash), to = word.substr(dash + 1);
  return digits(from) && digits(to) && from[0] != '0' && to[0] != '0';
}

// Whether a line whose first word is `word`, followed by `rest`, begins an
// entry of a list: its word is cited, or it can be a key and a text
// follows it. A key holds a digit, begins with a letter or a digit, ends
// in one or in a ")" whose "(" it holds (A00141-79(=A00101-20)), and is no
// page range; a word of digits alone is a key only in a list whose first
// key is one (`numbered`): elsewhere it begins a volume or a year.
bool beginsentry(std::string_view word, std::string_view rest, const Cited& cited, bool numbered) {
  if (cited.names(word))
    return true;
  if (blanktext(rest) || word.empty() || !wordchar(word.front()))
    return false;
  if (!wordchar(word.back()) && !(word.back() == ')' && word.find('(') != kNone))
    return false;
  if (std::none_of(word.begin(), word.end(), [](char ch) { return isdig(ch); }) || pages(word))
    return false;
  return !digits(word) || numbered;
}

// The entries read, with the line of each, into the database's.
class Entries {
public:
  explicit Entries(Database& db) : db_(db) {}
  void add(std::string key, std::string text, int line) {
    db_.references.emplace_back(std::move(key), std::move(text));
    db_.reflines.push_back(line);
  }
  std::size_t size() const { return db_.references.size(); }
  std::pair<std::string, std::string>& at(std::size_t k) { return db_.references[k]; }
  int lineof(std::size_t k) const { return db_.reflines[k]; }
  void note(int line, std::string text) { db_.refnotes.push_back({line, std::move(text)}); }

private:
  Database& db_;
};

// The lines and columns of places in a list. The places asked for mostly
// follow each other, so the line ends are counted on from the last one.
class Places {
public:
  explicit Places(const ReferenceList& list) : list_(list), lastline_(list.line) {}
  int line(std::size_t at) {
    const std::string_view s = list_.text;
    if (at < lastat_) {
      lastat_ = 0;
      lastline_ = list_.line;
    }
    lastline_ += static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(lastat_),
                                             s.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    lastat_ = at;
    return lastline_;
  }
  // Its column in characters (a UTF-8 character counts once).
  int column(std::size_t at) const {
    const std::string_view s = list_.text;
    // The list's first line begins at the list's own column.
    const bool first = at == 0 || s.rfind('\n', at - 1) == kNone;
    return utf8column(s, at) + (first ? list_.column - 1 : 0);
  }
  std::string said(std::size_t at) {
    const int l = line(at);
    return "line " + std::to_string(l) + ", column " + std::to_string(column(at));
  }

private:
  const ReferenceList& list_;
  std::size_t lastat_ = 0;
  int lastline_;
};

// Whether a list's texts are quoted: some quote opens a text, at a line's
// start or after a blank (a quote inside a word is an apostrophe).
bool quotedlist(std::string_view s) {
  for (std::size_t k = s.find('\''); k != kNone; k = s.find('\'', k + 1))
    if (k == 0 || s[k - 1] == ' ' || s[k - 1] == '\n')
      return true;
  return false;
}

// A reference list whose texts are quoted: each key is followed by its
// text in quotes, which may span lines. What does not fit that form is
// kept where it most likely belongs, with a note: text outside quotes
// (with the entry before it, or with its own key), a quote that does not
// close (its text runs to the end of the list, or to a line that begins a
// new entry, "KEY 'TEXT"), a quote that ends a text early (a second one
// closes it later), a key without a text and a text without a key.
class Quoted {
public:
  Quoted(const ReferenceList& list, const Cited& cited, Entries& out)
      : s_(list.text), places_(list), cited_(cited), out_(out), first_(out.size()) {}
  void read();

private:
  struct Word {
    std::size_t at, end;
    int line;
  };
  // The run before a text, a stray closing quote or the end.
  enum class Next { Text, Close, End };

  int lineat(std::size_t at) { return places_.line(at); }
  bool space(std::size_t at) const { return at >= s_.size() || s_[at] == ' ' || s_[at] == '\n'; }
  // A quote inside a word, which is part of it.
  bool apostrophe(std::size_t at) const {
    return at > 0 && at + 1 < s_.size() && wordchar(s_[at - 1]) && wordchar(s_[at + 1]);
  }
  // The quote that closes a text opened before `from`.
  std::size_t closing(std::size_t from) const {
    std::size_t q = s_.find('\'', from);
    while (q != kNone && apostrophe(q))
      q = s_.find('\'', q + 1);
    return q;
  }
  bool opensentry(std::size_t at) const;
  // A piece of the list for a note, on one line.
  std::string shown(std::size_t a, std::size_t e) const {
    std::string t;
    fold(t, s_.substr(a, e - a));
    return quote(t, 60);
  }
  std::pair<std::string, std::string>* current() { return out_.size() > first_ ? &out_.at(out_.size() - 1) : nullptr; }
  void stray(std::size_t a, std::size_t e, int line);
  void entries(std::size_t from, std::size_t to);
  bool continues();
  void settle(Next next, std::size_t at);
  // The word at i, the quote at i that closes no text, the text whose
  // quote is at i: each returns where the reading goes on.
  std::size_t word(std::size_t i);
  std::size_t closer(std::size_t i);
  std::size_t text(std::size_t i);

  const std::string_view s_;
  Places places_;
  const Cited& cited_;
  Entries& out_;
  const std::size_t first_; // the list's first entry
  std::vector<Word> run_;   // the words since the last text
  int closed_ = 0;          // the line where the last text closed
  // The quoted text last folded onto an entry: where it begins, the
  // entry's text before it, and its closing quote (kNone when it did not
  // close, or text outside quotes followed it).
  std::size_t textfrom_ = 0, textbefore_ = 0, lastclose_ = kNone;
  // The entries whose quotes held no text, with the line and the quote
  // that say so.
  std::vector<std::tuple<std::size_t, int, std::string>> textless_;
};

// A line that begins a new entry: a word, blanks, and a quote that opens
// a text.
bool Quoted::opensentry(std::size_t at) const {
  while (at < s_.size() && s_[at] == ' ')
    ++at;
  const std::size_t w = at;
  while (at < s_.size() && !space(at) && s_[at] != '\'')
    ++at;
  if (at == w || at >= s_.size() || s_[at] != ' ')
    return false;
  while (at < s_.size() && s_[at] == ' ')
    ++at;
  return at + 1 < s_.size() && s_[at] == '\'' && !space(at + 1);
}

// Text outside quotes, from a to e, kept with the entry before it; on the
// line where its text closed, the quote that closed it is named (it may
// have ended the text early).
void Quoted::stray(std::size_t a, std::size_t e, int line) {
  if (auto* entry = current()) {
    const std::string after = lastclose_ != kNone && lineat(lastclose_) == line
                                  ? " after the quote at " + places_.said(lastclose_) + ","
                                  : "";
    out_.note(line,
              "reference " + entry->first + ": text outside quotes" + after + " kept with its text: " + shown(a, e));
    if (after.empty()) {
      fold(entry->second, s_.substr(a, e - a));
    } else if (a == lastclose_ + 1) {
      // Right after the quote ("'."): the text's own end.
      std::string end;
      fold(end, s_.substr(a, e - a));
      entry->second += end;
    } else {
      // After a blank: the quote most likely belongs to the text.
      entry->second.resize(textbefore_);
      fold(entry->second, s_.substr(textfrom_, e - textfrom_));
    }
  } else {
    out_.note(line, "reference list: text outside quotes before its first entry, ignored: " + shown(a, e));
  }
  lastclose_ = kNone;
}

// The words of the run on lines of their own: each line an entry, its
// first word the key, the rest its text (outside quotes).
void Quoted::entries(std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to;) {
    std::size_t e = k + 1;
    while (e < to && run_[e].line == run_[k].line)
      ++e;
    std::string key(s_.substr(run_[k].at, run_[k].end - run_[k].at));
    std::string text;
    if (e > k + 1) {
      out_.note(run_[k].line, "reference " + key + ": text outside quotes, taken for its text: " +
                                  shown(run_[k + 1].at, run_[e - 1].end));
      fold(text, s_.substr(run_[k + 1].at, run_[e - 1].end - run_[k + 1].at));
    } else {
      out_.note(run_[k].line, "reference " + key + " has no text");
    }
    out_.add(std::move(key), std::move(text), run_[k].line);
    k = e;
  }
}

// Whether the run, before a quote that closes no text, continues the last
// text: none of its lines after the one where that text closed begins an
// entry.
bool Quoted::continues() {
  for (std::size_t k = 0; k < run_.size(); ++k) {
    if (run_[k].line == closed_ || (k > 0 && run_[k - 1].line == run_[k].line))
      continue;
    const std::size_t eol = std::min(s_.find('\n', run_[k].end), s_.size());
    if (beginsentry(s_.substr(run_[k].at, run_[k].end - run_[k].at), s_.substr(run_[k].end, eol - run_[k].end), cited_,
                    false))
      return false;
  }
  return true;
}

// The run before a text, a stray closing quote or the end: the words on
// the line where the last text closed belong to it.
void Quoted::settle(Next next, std::size_t at) {
  std::size_t k = 0;
  while (k < run_.size() && closed_ && run_[k].line == closed_)
    ++k;
  // A text that follows on that line has the last of them for its key.
  if (k == run_.size() && k > 0 && next == Next::Text)
    --k;
  if (k > 0)
    stray(run_[0].at, run_[k - 1].end, run_[0].line);
  if (k == run_.size()) {
    run_.clear();
    return;
  }
  if (next == Next::Close) {
    // A quote that closes text never opened: the text of the entry before.
    stray(run_[k].at, at, run_[k].line);
  } else if (next == Next::Text) {
    // The last line's first word is the text's key.
    std::size_t last = run_.size() - 1;
    while (last > k && run_[last - 1].line == run_.back().line)
      --last;
    entries(k, last);
    std::string key(s_.substr(run_[last].at, run_[last].end - run_[last].at));
    std::string text;
    if (last + 1 < run_.size()) {
      out_.note(run_[last].line, "reference " + key + ": text outside quotes, kept with its text: " +
                                     shown(run_[last + 1].at, run_.back().end));
      fold(text, s_.substr(run_[last + 1].at, run_.back().end - run_[last + 1].at));
    }
    out_.add(std::move(key), std::move(text), run_[last].line);
  } else {
    entries(k, run_.size());
  }
  run_.clear();
}

std::size_t Quoted::word(std::size_t i) {
  const std::size_t a = i;
  while (!space(i) && (s_[i] != '\'' || apostrophe(i)))
    ++i;
  const std::string key = upcased(s_.substr(a, i - a));
  // The header "NUMBER SOURCE" is no entry.
  if (!(run_.empty() && !current() && (key == "NUMBER" || key == "SOURCE")))
    run_.push_back({a, i, lineat(a)});
  return i;
}

// A quote that closes no text: where the last text closed and this run
// continues it, the quote there ended it early.
std::size_t Quoted::closer(std::size_t i) {
  if (auto* entry = current(); entry && lastclose_ != kNone && continues()) {
    out_.note(lineat(lastclose_), "reference " + entry->first + ": the quote at " + places_.said(lastclose_) +
                                      " does not end its text, which is taken to the quote at " + places_.said(i));
    entry->second.resize(textbefore_);
    fold(entry->second, s_.substr(textfrom_, i - textfrom_));
    run_.clear();
    lastclose_ = i;
  } else {
    settle(Next::Close, i);
  }
  closed_ = lineat(i);
  return i + 1;
}

// A text, to its closing quote; a quote that does not close ends at the
// end of the list, or before a line that begins an entry.
std::size_t Quoted::text(std::size_t i) {
  const int opened = lineat(i);
  const bool keyed = !run_.empty();
  settle(Next::Text, i);
  std::size_t end = closing(i + 1);
  bool unclosed = end == kNone;
  for (std::size_t nl = s_.find('\n', i + 1); nl < std::min(end, s_.size()); nl = s_.find('\n', nl + 1))
    if (opensentry(nl + 1)) {
      end = nl;
      unclosed = true;
      break;
    }
  if (unclosed && end == kNone)
    end = s_.size();
  const std::string_view text = s_.substr(i + 1, end - i - 1);
  lastclose_ = kNone;
  if (!keyed && blanktext(text)) {
    out_.note(opened, "reference list: " + std::string(unclosed ? "a stray quote" : "quotes around no text") + " at " +
                          places_.said(i) + ", ignored");
  } else if (!keyed) {
    if (auto* entry = current()) {
      out_.note(opened,
                "reference list: a text without a key, kept with that of " + entry->first + ": " + shown(i + 1, end));
      textfrom_ = i + 1;
      textbefore_ = entry->second.size();
      fold(entry->second, text);
      lastclose_ = unclosed ? kNone : end;
    } else {
      out_.note(opened, "reference list: a text without a key, ignored: " + shown(i + 1, end));
    }
  } else {
    auto* entry = current();
    textfrom_ = i + 1;
    textbefore_ = entry->second.size();
    fold(entry->second, text);
    lastclose_ = unclosed ? kNone : end;
    // Told once the list is read: text outside quotes may follow.
    if (entry->second.empty())
      textless_.push_back(
          {out_.size() - 1, opened, unclosed ? ": its quote at " + places_.said(i) + " opens none" : std::string()});
  }
  if (unclosed && !blanktext(text))
    out_.note(opened, "reference " + (current() ? current()->first : std::string("list")) +
                          ": its quote does not close; its text is taken " +
                          (end < s_.size() ? "to the end of its line" : "to the end of the list"));
  closed_ = unclosed ? 0 : lineat(end);
  return unclosed ? end : end + 1;
}

void Quoted::read() {
  for (std::size_t i = 0; i < s_.size();) {
    if (space(i))
      ++i;
    else if (s_[i] != '\'' || apostrophe(i))
      i = word(i);
    else if (i > 0 && !space(i - 1) && space(i + 1))
      i = closer(i);
    else
      i = text(i);
  }
  settle(Next::End, s_.size());
  for (const auto& [k, line, why] : textless_)
    if (out_.at(k).second.empty())
      out_.note(line, "reference " + out_.at(k).first + " has no text" + why);
}

void quoted(const ReferenceList& list, const Cited& cited, Entries& out) {
  Quoted(list, cited, out).read();
}

// A reference list of lines: each entry "KEY TEXT", continued on each
// following line that begins no entry. A header "NUMBER SOURCE" is no
// entry.
void unquoted(const ReferenceList& list, const Cited& cited, Entries& out) {
  const std::string_view s = list.text;
  const std::size_t first = out.size();
  std::size_t keys = kNone; // the column of the list's keys
  bool numbered = false;    // its first key a number
  int n = list.line - 1;
  for (std::size_t a = 0; a < s.size();) {
    std::size_t e = s.find('\n', a);
    if (e == kNone)
      e = s.size();
    const std::string_view line = s.substr(a, e - a);
    a = e + 1;
    ++n;
    const std::size_t at = line.find_first_not_of(' ');
    if (at == kNone)
      continue;
    const std::size_t column = at + (n == list.line ? static_cast<std::size_t>(list.column) : 1);
    const std::size_t end = std::min(line.find(' ', at), line.size());
    const std::string_view key = line.substr(at, end - at);
    const std::string_view rest = line.substr(end);
    if (upcased(key) == "NUMBER" && upcased(stripped(rest)) == "SOURCE")
      continue;
    if (out.size() > first && (column > keys || !beginsentry(key, rest, cited, numbered))) {
      fold(out.at(out.size() - 1).second, line);
      continue;
    }
    if (out.size() == first)
      numbered = digits(key);
    keys = std::min(keys, column);
    std::string text;
    fold(text, rest);
    out.add(std::string(key), std::move(text), n);
  }
  for (std::size_t k = first; k < out.size(); ++k)
    if (out.at(k).second.empty())
      out.note(out.lineof(k), "reference " + out.at(k).first + " has no text");
}

// Each cited key that no entry writes, where one entry writes it in
// another form, is that entry: the key as cited with the entry's text, and
// one note for them all.
void otherforms(const Cited& cited, Entries& out) {
  std::set<std::string> listed; // the keys of the entries in capitals, without "REF:"
  // For each form a key may be cited in (6, REF6), the one entry that
  // writes it so; kNone when two do.
  std::map<std::string, std::size_t> forms;
  const auto form = [&](std::string f, std::size_t k) {
    const auto [it, fresh] = forms.try_emplace(std::move(f), k);
    if (!fresh && it->second != kNone && upcased(out.at(it->second).first) != upcased(out.at(k).first))
      it->second = kNone;
  };
  const std::size_t n = out.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::string& key = out.at(k).first;
    listed.insert(upcased(withoutref(key)));
    if (const std::string_view r = refnumber(key); !r.empty())
      form(std::string(r), k);
    if (const std::string_view d = dashnumber(key); !d.empty())
      form(std::string(d), k);
    if (digits(key))
      form("REF" + key, k);
  }
  std::size_t more = 0;
  std::string said;
  int line = 0;
  for (const std::string* key : cited.keys()) {
    if (listed.count(upcased(*key)))
      continue;
    const std::string_view r = refnumber(*key);
    const auto it = digits(*key) ? forms.find(*key) : !r.empty() ? forms.find("REF" + std::string(r)) : forms.end();
    if (it == forms.end() || it->second == kNone)
      continue;
    const std::size_t k = it->second;
    if (said.empty()) {
      said = "reference cited as " + *key + ", listed as " + out.at(k).first;
      line = out.lineof(k);
    } else {
      ++more;
    }
    std::string text = out.at(k).second;
    out.add(*key, std::move(text), out.lineof(k));
  }
  if (!said.empty())
    out.note(line,
             said + (more == 0   ? ""
                     : more == 1 ? "; and 1 more key cited in another form than listed"
                                 : "; and " + std::to_string(more) + " more keys cited in another form than listed"));
}

} // namespace

void readreferences(const std::vector<ReferenceList>& lists, Database& db, bool whole) {
  const Cited cited(db);
  Entries out(db);
  for (const ReferenceList& list : lists)
    (quotedlist(list.text) ? quoted : unquoted)(list, cited, out);
  if (!db.references.empty()) {
    otherforms(cited, out);
  } else if (const std::size_t n = cited.keys().size(); n && whole) {
    db.notes.push_back(
        {0, std::to_string(n) + (n == 1 ? " key" : " keys") + " cited; the database has no reference list"});
  }
}

} // namespace vellum::tdb
