#include "check/check.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>

#include "assessment/uses.hpp"
#include "base/text.hpp"
#include "base/texthash.hpp"
#include "expressions/evaluate.hpp"
#include "expressions/formula.hpp"
#include "expressions/gas.hpp"

namespace vellum::check {

namespace {

std::string fixed(double x, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  std::string s = buf;
  return s == "-0.00" || s == "-0.000" ? s.substr(1) : s;
}

// A temperature of a sample, without the zeros that end its decimals.
std::string kelvin(double t) {
  std::string s = fixed(t, 2);
  while (s.back() == '0')
    s.pop_back();
  if (s.back() == '.')
    s.pop_back();
  return s;
}

// A limit as the database writes it: its shortest decimal (2128, 298.15),
// whichever number of zeros a listing gives it.
std::string written(double t) {
  char buf[32];
  const auto [end, err] = std::to_chars(buf, buf + sizeof buf, t);
  return err == std::errc() ? std::string(buf, end) : fixed(t, 2);
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

struct Piece {
  double lo = 0, hi = 0; // its limits
  std::string expr;
};

// A function or a parameter, as the checks take it.
struct Entry {
  std::string_view kind; // "function", "parameter"
  std::string name;      // GHSERAL, G(LIQUID,AL;0)
  int line = 0;
  std::vector<Piece> pieces;
  std::vector<std::string> uses; // the names of the functions it uses, once each
  std::vector<int> calls;        // the functions of those names it uses
  std::string malformed;         // why its expression cannot be read
  std::string ref;
  int logline = 0;        // the first range the check read that calls LOG
  bool endmember = false; // a G parameter of one constituent per sublattice
  bool bad = false;       // out of the evaluating checks

  // The item as a finding names it: "function GHSERAL".
  std::string label() const { return std::string(kind) + " " + name; }
};

class Checker final : public expressions::Values {
public:
  explicit Checker(const assessment::Assessment& a);

  // The functions taken and looked at: before the phases where the source
  // gives them whole first, so that each phase's parameters are checked
  // as it comes (and not kept); else at the end.
  void prepare();
  void phase(const assessment::Phase& ph);
  Summary finish();

  bool value(std::string_view name, expressions::Jet& out) override;

private:
  Entry entry(std::string_view kind, std::string name, const assessment::Item& it,
              std::span<const assessment::Range> ranges);
  // The passes of the checks, in the order their findings are told at a
  // line: each phase's own, the names (malformed expressions, names no one
  // defines, functions never used, cycles), the values (the functions',
  // then the parameters'), the references.
  enum class Pass : unsigned char {
    Phase,
    Malformed,
    Undefined,
    Unused,
    Cycle,
    FunctionValues,
    ParameterValues,
    References
  };
  void add(Pass pass, int line, Severity s, std::string text) {
    out_.findings.push_back({line, s, std::move(text)});
    passes_.push_back(pass);
  }
  static Pass values(const Entry& e) { return e.kind == "function" ? Pass::FunctionValues : Pass::ParameterValues; }
  void endmembers(const assessment::Phase& ph, const std::set<std::string>& present);
  void resolve(Entry& e);
  void cycles();
  void parameters();
  void unused();
  void cite(const Entry& e);
  void jumps(const Entry& e);
  void heat(const Entry& e);
  void lognote();
  // Evaluates a text at `t`; false with the reason, when it has no value.
  bool at(const std::string& expr, double t, expressions::Jet& out, std::string& why);
  // The piece of a function that holds `t`: at a limit, the one below.
  static const Piece& piece(const Entry& f, double t);

  const assessment::Assessment& a_;
  std::vector<Entry> functions_;
  std::unordered_map<std::string, int, TextHash, std::equal_to<>> at_;
  assessment::Uses uses_;       // the functions each function uses
  std::vector<char> reached_;   // the functions the parameters reach
  std::vector<int> reachorder_; // those, in the order the database's reach reads them
  bool ready_ = false;          // the functions are taken
  // The parameters not checked yet: a listing's, until its functions come.
  std::vector<Entry> pending_;
  // What the parameters checked leave for the end: the functions they use
  // (each once, in their order), the first line that calls LOG, and each
  // name used but not defined, at its first line, with its first user.
  std::vector<int> roots_;
  std::vector<char> rooted_;
  int parameterlog_ = 0;
  std::map<std::string, std::pair<int, std::string>> undefined_;
  // The reference keys that have a text, and each key cited without one,
  // at its first citation.
  std::set<std::string> texts_;
  std::map<std::string, std::pair<int, std::string>> cited_;
  Summary out_;
  std::vector<Pass> passes_; // the pass of each finding
  // The evaluation at one temperature: the functions' values met at each
  // temperature evaluated (items mostly share their limits), those being
  // evaluated, and the first reason one had none.
  double t_ = 0;
  std::unordered_map<double, std::unordered_map<int, expressions::Jet>> valuesat_;
  std::unordered_map<int, expressions::Jet>* values_ = nullptr;
  std::vector<char> evaluating_;
  std::string fault_;
  expressions::Formula formula_;
};

Checker::Checker(const assessment::Assessment& a) : a_(a) {
  for (const assessment::Reference& r : a_.references)
    if (!r.text.empty())
      texts_.insert(upcased(r.key));
}

Entry Checker::entry(std::string_view kind, std::string name, const assessment::Item& it,
                     std::span<const assessment::Range> ranges) {
  Entry e;
  e.kind = kind;
  e.name = std::move(name);
  e.line = it.line;
  e.ref = std::string(it.ref);
  if (it.unassessed) {
    e.bad = true;
    return e;
  }
  const auto use = [&](std::string_view n) {
    if (std::string u = upcased(n); std::find(e.uses.begin(), e.uses.end(), u) == e.uses.end())
      e.uses.push_back(std::move(u));
  };
  for (const assessment::Range& r : ranges) {
    e.pieces.push_back({r.low.value, r.high.value, std::string(r.expr)});
    if (r.named) {
      for (const std::string* n : r.names)
        use(*n);
      continue;
    }
    formula_.read(r.expr, true);
    if (!formula_.ok()) {
      if (e.malformed.empty())
        e.malformed = formula_.error();
      continue;
    }
    if (formula_.usedlog() && !e.logline)
      e.logline = r.line;
    for (std::string_view n : formula_.names())
      use(n);
  }
  return e;
}

void Checker::phase(const assessment::Phase& ph) {
  std::set<std::string> present;
  bool magnetic = false;
  const std::size_t subl = ph.constituents.size();
  for (const assessment::Item& it : ph.parameters) {
    std::string id = upcased(it.ident);
    std::string name = id + "(" + std::string(ph.name);
    if (!it.species.empty())
      name += "&" + std::string(it.species);
    name += "," + std::string(it.array) + ";" + std::string(it.order) + ")";
    Entry e = entry("parameter", std::move(name), it, ph.rangesof(it));
    const std::size_t colons = static_cast<std::size_t>(std::count(it.array.begin(), it.array.end(), ':'));
    e.endmember = id == "G" && !it.interaction() && colons + 1 == subl && !it.unassessed;
    if (e.endmember)
      present.insert(upcased(it.array));
    magnetic = magnetic || id == "TC" || id == "BMAGN";
    pending_.push_back(std::move(e));
  }
  if (magnetic && !ph.magnetic)
    add(Pass::Phase, ph.line, Severity::Warning,
        "phase " + std::string(ph.name) + " has magnetic parameters but no magnetic model; they are ignored");
  endmembers(ph, present);
  if (ready_)
    parameters();
}

// The end members in the order of the constituents; those without a G
// parameter (`present` holds those with one) counted, the first five named.
void Checker::endmembers(const assessment::Phase& ph, const std::set<std::string>& present) {
  const std::size_t subl = ph.constituents.size();
  std::size_t all = 1;
  for (const auto& list : ph.constituents) {
    if (list.empty() || all > SIZE_MAX / list.size())
      return; // none, or too many to count
    all *= list.size();
  }
  if (subl == 0)
    return;
  // The G parameters of end members that are some combination of the
  // constituents: the others are missing.
  std::size_t valid = 0;
  for (const std::string& key : present) {
    std::size_t s = 0, from = 0;
    bool ok = true;
    for (; s < subl && ok; ++s) {
      const std::size_t to = std::min(key.find(':', from), key.size());
      const std::string_view part = std::string_view(key).substr(from, to - from);
      ok = std::any_of(ph.constituents[s].begin(), ph.constituents[s].end(),
                       [&](std::string_view c) { return upcased(c) == part; });
      from = to + 1;
    }
    valid += ok;
  }
  const std::size_t missing = all - valid;
  std::vector<std::string> named;
  std::vector<std::size_t> pick(subl);
  while (named.size() < std::min<std::size_t>(missing, 5)) {
    std::string key;
    for (std::size_t s = 0; s < subl; ++s)
      key += (s ? ":" : "") + upcased(ph.constituents[s][pick[s]]);
    if (!present.count(key))
      named.push_back(key);
    std::size_t s = subl;
    while (s > 0 && ++pick[s - 1] == ph.constituents[s - 1].size())
      pick[--s] = 0;
    if (s == 0)
      break;
  }
  if (missing == 0)
    return;
  std::string list;
  for (const std::string& k : named)
    list += (list.empty() ? "" : ", ") + k;
  if (missing > named.size())
    list += ", ...";
  add(Pass::Phase, ph.line, Severity::Note,
      "phase " + std::string(ph.name) + ": " + std::to_string(missing) + " of " + std::to_string(all) +
          " end members " + (missing == 1 ? "has" : "have") + " no G parameter (" + list + "); " +
          (missing == 1 ? "it is" : "they are") + " taken as 0 J/mol");
}

// An item's names looked up: those no one defines kept for the end, at
// their first line.
void Checker::resolve(Entry& e) {
  if (!e.malformed.empty()) {
    add(Pass::Malformed, e.line, Severity::Error, e.label() + ": a malformed expression: " + e.malformed);
    e.bad = true;
  }
  for (const std::string& n : e.uses) {
    if (const auto it = at_.find(n); it != at_.end()) {
      e.calls.push_back(it->second);
    } else if (n != "R" && n != "RTLNP") {
      e.bad = true;
      auto [u, fresh] = undefined_.try_emplace(n, e.line, e.label());
      if (!fresh && e.line < u->second.first)
        u->second = {e.line, e.label()};
    }
  }
}

void Checker::prepare() {
  if (ready_)
    return;
  ready_ = true;
  for (const assessment::Item& f : a_.functions) {
    at_.emplace(upcased(f.ident), static_cast<int>(functions_.size()));
    functions_.push_back(entry("function", std::string(f.ident), f, a_.rangesof(f)));
  }
  for (Entry& f : functions_)
    resolve(f);
  uses_.resize(functions_.size());
  for (std::size_t i = 0; i < functions_.size(); ++i)
    uses_[i] = std::move(functions_[i].calls);
  rooted_.assign(functions_.size(), 0);
  cycles();
}

// The parameters waiting checked, each out of the evaluating checks when
// it uses a function that is, and let go.
void Checker::parameters() {
  for (Entry& p : pending_) {
    resolve(p);
    ++out_.parameters;
    for (int f : p.calls) {
      if (!rooted_[static_cast<std::size_t>(f)]) {
        rooted_[static_cast<std::size_t>(f)] = true;
        roots_.push_back(f);
      }
      p.bad = p.bad || functions_[static_cast<std::size_t>(f)].bad;
    }
    if (p.logline && !parameterlog_)
      parameterlog_ = p.logline;
    if (!p.bad) {
      jumps(p);
      if (p.endmember && !p.calls.empty())
        heat(p);
    }
    cite(p);
  }
  pending_.clear();
}

// Each name no one defines, at its first use; a function that no
// parameter reaches.
void Checker::unused() {
  for (const auto& [n, first] : undefined_)
    add(Pass::Undefined, first.first, Severity::Error, assessment::undefineduse(first.second, n));
  reached_.assign(functions_.size(), 0);
  reachorder_ = assessment::closure(uses_, roots_, reached_);
  for (std::size_t i = 0; i < functions_.size(); ++i)
    if (!reached_[i])
      add(Pass::Unused, functions_[i].line, Severity::Note, functions_[i].label() + " is defined but never used");
}

// A function that reaches itself: the chain, once for each cycle, on the
// function of the cycle that the walk in the source's order meets first.
// What reaches a function out of the checks is out of them too.
void Checker::cycles() {
  assessment::cycles(uses_, [&](std::span<const int> path) {
    std::string walked;
    for (std::size_t j = 1; j < path.size(); ++j)
      walked += functions_[static_cast<std::size_t>(path[j])].name + ", ";
    Entry& head = functions_[static_cast<std::size_t>(path[0])];
    walked += head.name;
    add(Pass::Cycle, head.line, Severity::Error, head.label() + " uses itself through " + walked);
    for (int f : path)
      functions_[static_cast<std::size_t>(f)].bad = true;
  });
  std::vector<char> bad(functions_.size());
  for (std::size_t i = 0; i < functions_.size(); ++i)
    bad[i] = functions_[i].bad;
  assessment::spread(uses_, bad);
  for (std::size_t i = 0; i < functions_.size(); ++i)
    functions_[i].bad = bad[i];
}

// Where the check read the ranges itself (its source did not name their
// functions), that LOG is read as the natural logarithm, as the reading of
// a chosen system says it: at the first range that calls it in the order
// the database's reach reads them (the parameters', then the functions'
// they reach).
void Checker::lognote() {
  int line = parameterlog_;
  for (std::size_t k = 0; !line && k < reachorder_.size(); ++k)
    line = functions_[static_cast<std::size_t>(reachorder_[k])].logline;
  if (line)
    out_.reading.push_back({line, Severity::Note, "LOG read as the natural logarithm"});
}

const Piece& Checker::piece(const Entry& f, double t) {
  for (const Piece& p : f.pieces)
    if (t <= p.hi)
      return p;
  return f.pieces.back();
}

bool Checker::value(std::string_view name, expressions::Jet& out) {
  // Names are mostly written in capitals already.
  std::string capitals;
  if (std::any_of(name.begin(), name.end(), issmall))
    name = capitals = upcased(name);
  const std::string_view n = name;
  const auto it = at_.find(n);
  if (it == at_.end()) {
    // The usual gas constant and R*T*ln(P/1E5), which is 0 at 1E5 Pa.
    if (n == "R")
      out = {expressions::kGasConstant, 0, 0};
    else if (n == "RTLNP")
      out = {};
    else
      return false;
    return true;
  }
  const auto f = static_cast<std::size_t>(it->second);
  if (const auto v = values_->find(it->second); v != values_->end()) {
    out = v->second;
    return true;
  }
  const Entry& e = functions_[f];
  if (e.pieces.empty() || evaluating_[f])
    return false;
  evaluating_[f] = true;
  std::string why;
  const bool ok = expressions::evaluatecompacted(piece(e, t_).expr, t_, *this, out, why);
  evaluating_[f] = false;
  if (!ok) {
    if (fault_.empty())
      fault_ = e.label() + ": " + why;
    return false;
  }
  values_->emplace(it->second, out);
  return true;
}

bool Checker::at(const std::string& expr, double t, expressions::Jet& out, std::string& why) {
  if (t != t_ || !values_) {
    t_ = t;
    values_ = &valuesat_[t];
    evaluating_.assign(functions_.size(), 0);
  }
  fault_.clear();
  if (expressions::evaluatecompacted(expr, t, *this, out, why))
    return true;
  if (!fault_.empty())
    why = "in " + fault_;
  return false;
}

// The item's own jump at each of its limits: the range above less the
// range below, with the same values of the functions they use.
void Checker::jumps(const Entry& e) {
  for (std::size_t k = 0; k + 1 < e.pieces.size(); ++k) {
    ++out_.limits;
    const double t = e.pieces[k].hi;
    if (std::isnan(t))
      continue;
    const std::string shown = written(t);
    expressions::Jet below, above;
    std::string why;
    if (!at(e.pieces[k].expr, t, below, why) || !at(e.pieces[k + 1].expr, t, above, why)) {
      add(values(e), e.line, Severity::Warning, e.label() + ": cannot be evaluated at " + shown + " K: " + why);
      return;
    }
    const double dg = above.v - below.v, ds = -(above.d1 - below.d1), dcp = -t * (above.d2 - below.d2);
    if (std::abs(dg) > 1)
      add(values(e), e.line, Severity::Error, e.label() + ": G jumps by " + fixed(dg, 2) + " J/mol at " + shown + " K");
    else if (std::abs(dg) > 0.01)
      add(values(e), e.line, Severity::Warning,
          e.label() + ": G jumps by " + fixed(dg, 2) + " J/mol at " + shown + " K");
    else if (std::abs(ds) > 0.01)
      add(values(e), e.line, Severity::Warning,
          e.label() + ": S jumps by " + fixed(ds, 3) + " J/(mol K) at " + shown + " K");
    else if (std::abs(dcp) > 0.5)
      add(values(e), e.line, Severity::Note,
          e.label() + ": Cp jumps by " + fixed(dcp, 3) + " J/(mol K) at " + shown + " K");
  }
}

// The heat capacity of an end member's whole Gibbs energy, at 20
// temperatures of each range (from 298.15 K at the lowest).
void Checker::heat(const Entry& e) {
  for (const Piece& p : e.pieces) {
    const double lo = std::max(298.15, p.lo);
    if (std::isnan(lo) || std::isnan(p.hi) || lo > p.hi)
      continue;
    for (int i = 0; i < 20; ++i) {
      const double t = i == 19 ? p.hi : lo + (p.hi - lo) * i / 19;
      expressions::Jet g;
      std::string why;
      if (!at(p.expr, t, g, why)) {
        add(values(e), e.line, Severity::Warning, e.label() + ": cannot be evaluated at " + kelvin(t) + " K: " + why);
        return;
      }
      if (const double cp = -t * g.d2; cp < -0.01) {
        add(values(e), e.line, Severity::Warning,
            e.label() + ": Cp is negative from " + kelvin(t) + " K (" + fixed(cp, 3) + " J/(mol K))");
        return;
      }
    }
  }
}

// A cited key without a text in the reference list, kept at its first
// citation.
void Checker::cite(const Entry& e) {
  if (a_.references.empty() || e.ref.empty() || texts_.count(upcased(e.ref)))
    return;
  auto [it, fresh] = cited_.try_emplace(upcased(e.ref), e.line, e.ref);
  if (!fresh && e.line < it->second.first)
    it->second = {e.line, e.ref};
}

Summary Checker::finish() {
  // A listing gives its functions after its phases.
  prepare();
  parameters();
  unused();
  lognote();
  out_.functions = functions_.size();
  for (const Entry& f : functions_) {
    if (!f.bad)
      jumps(f);
    cite(f);
  }
  for (const auto& [key, first] : cited_)
    add(Pass::References, first.first, Severity::Note, "reference " + first.second + " is cited but has no text");
  // In the order of the lines, and at a line in the order of the passes.
  std::vector<std::size_t> order(out_.findings.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const int lx = out_.findings[x].line, ly = out_.findings[y].line;
    return lx != ly ? lx < ly : passes_[x] < passes_[y];
  });
  std::vector<Finding> sorted;
  sorted.reserve(order.size());
  for (std::size_t k : order)
    sorted.push_back(std::move(out_.findings[k]));
  out_.findings = std::move(sorted);
  return std::move(out_);
}

} // namespace

std::size_t Summary::count(Severity s) const {
  return static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.severity == s; }));
}

Summary check(const assessment::Assessment& a, assessment::Phases& phases) {
  Checker c(a);
  if (a.functionsfirst)
    c.prepare();
  assessment::Phase ph;
  while (phases.next(ph))
    c.phase(ph);
  return c.finish();
}

std::string findingline(const std::string& file, const Finding& f) {
  const char* kind = f.severity == Severity::Error ? "error" : f.severity == Severity::Warning ? "warning" : "note";
  return file + (f.line > 0 ? ":" + std::to_string(f.line) : "") + ": " + kind + ": " + f.text;
}

std::string closing(const std::string& file, const Summary& s) {
  return file + ": " + counted(s.count(Severity::Error), "error", "errors") + ", " +
         counted(s.count(Severity::Warning), "warning", "warnings") + ", " +
         counted(s.count(Severity::Note), "note", "notes") + " (" + counted(s.functions, "function", "functions") +
         ", " + counted(s.parameters, "parameter", "parameters") + ", " +
         counted(s.limits, "range limit", "range limits") + ")";
}

} // namespace vellum::check
