/*
 * Filters a stream of phases down to those asked for, and trims the assessment's function list to
 * what they use. Each phase passed on adds its names to a set; when the stream ends, that set is
 * closed over the functions and the rest are erased. The line ranges left out are kept along the
 * way, so shows() and missing() give their full answer only after next() has returned false.
 */
#include "listing/phasechoice.hpp"

#include <algorithm>
#include <climits>
#include <map>
#include <span>

#include "base/text.hpp"
#include "expressions/formula.hpp"

namespace vellum {

namespace {

// Adds the names that the expressions of `ranges` use to `names`; those
// not there before go on `todo` too, when it is given.
void uses(std::span<const assessment::Range> ranges, expressions::Formula& formula, std::set<std::string>& names,
          std::vector<std::string>* todo) {
  for (const assessment::Range& r : ranges) {
    formula.read(r.expr, true);
    for (std::string_view name : formula.names())
      if (names.insert(upcased(name)).second && todo)
        todo->push_back(upcased(name));
  }
}

} // namespace

PhaseChoice::PhaseChoice(assessment::Phases& all, assessment::Assessment& a, const std::vector<std::string>& names)
    : all_(all), a_(a), names_(names) {}

bool PhaseChoice::asked(std::string_view phase) const {
  const std::string name = upcased(phase);
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

bool PhaseChoice::next(assessment::Phase& ph) {
  expressions::Formula formula;
  while (all_.next(ph)) {
    if (open_)
      hidden_.back().second = ph.line;
    open_ = !asked(ph.name);
    if (open_) {
      hidden_.emplace_back(ph.line, INT_MAX);
      continue;
    }
    seen_.insert(upcased(ph.name));
    for (const assessment::Item& p : ph.parameters)
      uses(ph.rangesof(p), formula, functions_, nullptr);
    return true;
  }
  // The phases have ended and the function list is read: the closure of
  // what they use, through the functions that use further ones.
  std::vector<std::string> todo(functions_.begin(), functions_.end());
  for (const char* own : {"R", "RTLNP"})
    if (functions_.insert(own).second)
      todo.push_back(own);
  std::map<std::string, const assessment::Item*> byname;
  // Of two functions with one name the first is followed. The pointers hold because the vector
  // stays unchanged until the erasing below.
  for (const assessment::Item& f : a_.functions)
    byname.emplace(upcased(f.ident), &f);
  // A name is queued only when first inserted, so functions that use each other still end the
  // loop.
  while (!todo.empty()) {
    const auto f = byname.find(todo.back());
    todo.pop_back();
    if (f != byname.end())
      uses(a_.rangesof(*f->second), formula, functions_, &todo);
  }
  if (open_ && !a_.functions.empty())
    hidden_.back().second = a_.functions.front().line;
  open_ = false;
  // Must precede the erasing: a range ends at its neighbour's line, even when that neighbour goes
  // too.
  for (std::size_t i = 0; i < a_.functions.size(); ++i)
    if (!functions_.contains(upcased(a_.functions[i].ident)))
      hidden_.emplace_back(a_.functions[i].line, i + 1 < a_.functions.size() ? a_.functions[i + 1].line : INT_MAX);
  std::erase_if(a_.functions, [&](const assessment::Item& f) { return !functions_.contains(upcased(f.ident)); });
  return false;
}

bool PhaseChoice::shows(int line) const {
  // Lines before the first phase fall in no range and so show.
  return std::none_of(hidden_.begin(), hidden_.end(),
                      [&](const std::pair<int, int>& h) { return h.first <= line && line < h.second; });
}

std::string PhaseChoice::missing() const {
  for (const std::string& name : names_)
    if (!seen_.contains(name))
      return name;
  return {};
}

} // namespace vellum
